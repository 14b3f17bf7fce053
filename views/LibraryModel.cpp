/*
 * Presents the filter's library as a table model. Each shown row goes through the filter's row map
 * to a patch index, and cells read that patch's text, converted from Cp1252. The model is the
 * filter's listener from construction to destruction. The filter calls the begin and end pairs
 * around library changes. While filtered, inserts and removals become full resets, because the
 * library's row numbers are not the shown rows.
 */
#include "LibraryModel.h"

#include "Cp1252.h"
#include "Patchlib.h"

namespace velcora {

namespace {

constexpr int ColumnCount = TPatchLib::ColumnCount;

} // namespace

TLibraryModel::TLibraryModel(TLibraryFilter& rows, QObject* parent)
    : QAbstractTableModel(parent), FFilter(rows), FLib(rows.Library()) {
    FFilter.SetListener(this);
}

TLibraryModel::~TLibraryModel() {
    // Unregisters so the filter never calls a destroyed model.
    FFilter.SetListener(nullptr);
}

int TLibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows().RowCount(FLib.Count());
}

int TLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TLibraryModel::data(const QModelIndex& index, int role) const {
    // PatchAt turns a shown row into a library index; a negative result means no patch, and every
    // role then answers empty.
    const int patchIndex = index.isValid() ? Rows().PatchAt(index.row(), FLib.Count()) : -1;
    if (patchIndex < 0) {
        return {};
    }
    const TPatchRec& patch = FLib.Patch(patchIndex);
    if (role == SelectedRole) {
        return patch.Selected();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case 0:
        return FromCp1252(patch.TypePart());
    case 1:
        return FromCp1252(patch.NamePart());
    case TPatchLib::RomsColumn:
        return FromCp1252(TPatchLib::RomsText(patch));
    default:
        // Columns 2 to 4 are the notes: column 3, for example, reads Note(1).
        return FromCp1252(patch.Note(index.column() - 2));
    }
}

QVariant TLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    static const char* const titles[ColumnCount] = {"Type",   "Name",   "Note 1",
                                                    "Note 2", "Note 3", "ROMs"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

// While filtered, the rows that come or go are not the library's: the rows are reset, and
// the filter's map follows the patches until the filter is applied again.
void TLibraryModel::RowsAboutToBeInserted(int first, int last) {
    // The matching end call checks Filtered() again, so the filter state must not change between
    // the two calls, or the begin and end would not pair.
    if (Rows().Filtered()) {
        beginResetModel();
    } else {
        beginInsertRows({}, first, last);
    }
}
void TLibraryModel::RowsInserted() {
    if (Rows().Filtered()) {
        endResetModel();
    } else {
        endInsertRows();
    }
}
void TLibraryModel::RowsAboutToBeRemoved(int first, int last) {
    if (Rows().Filtered()) {
        beginResetModel();
    } else {
        beginRemoveRows({}, first, last);
    }
}
void TLibraryModel::RowsRemoved() {
    if (Rows().Filtered()) {
        endResetModel();
    } else {
        endRemoveRows();
    }
}
void TLibraryModel::AboutToReset() {
    beginResetModel();
}
void TLibraryModel::ResetDone() {
    endResetModel();
}

void TLibraryModel::RowsChanged(int first, int last) {
    if (Rows().Filtered()) {
        // Which shown rows the patches are on is not worth finding: repaint them all.
        Repaint();
        return;
    }
    // Unfiltered, library rows are the shown rows, so first and last are used as they are.
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void TLibraryModel::Repaint() {
    const int rows = rowCount();
    if (rows > 0) {
        // Only SelectedRole is named, so views redraw the marks; the guard skips an empty model,
        // where rows - 1 would be -1.
        emit dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1), {SelectedRole});
    }
}

void TLibraryModel::ShownRowsAboutToChange() {
    // Raised before the reset, so receivers still see the old rows.
    emit shownRowsAboutToChange();
    beginResetModel();
}

void TLibraryModel::ShownRowsChanged() {
    endResetModel();
    emit shownRowsChanged();
}

void TLibraryModel::CaptionChanged(const std::string& caption) {
    emit captionChanged(FromCp1252(caption));
}

} // namespace velcora
