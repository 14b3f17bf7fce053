#pragma once

#include "LibraryFilter.h"

#include <QAbstractTableModel>

namespace velcora {

class TPatchLib;

/// The rows of the library grid: one a patch, with its type, name and three notes. A thin
/// model over the library, which tells it (through its filter) which rows came, went or
/// changed. While the filter hides patches, its rows are only the patches that show, as the
/// filter maps them.
class TLibraryModel : public QAbstractTableModel, public ILibraryRowsListener {
    Q_OBJECT

public:
    static constexpr int SelectedRole = Qt::UserRole + 1;

    /// Shows the filter's library as the filter's rows; it listens to the filter for as long
    /// as it lives.
    explicit TLibraryModel(TLibraryFilter& rows, QObject* parent = nullptr);
    ~TLibraryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void RowsAboutToBeInserted(int first, int last) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int last) override;
    void RowsRemoved() override;
    void RowsChanged(int first, int last) override;
    void AboutToReset() override;
    void ResetDone() override;
    void Repaint() override;
    void CaptionChanged(const std::string& caption) override;
    void ShownRowsAboutToChange() override;
    void ShownRowsChanged() override;

    const TLibraryRowMap& Rows() const { return FFilter.Rows(); }

signals:
    /// The library tab's caption changed.
    void captionChanged(const QString& caption);
    /// The filter is about to show other rows, before the reset that follows; and after it.
    void shownRowsAboutToChange();
    void shownRowsChanged();

private:
    /// Listened to; read only through its const side.
    TLibraryFilter& FFilter;
    const TPatchLib& FLib;
};

} // namespace velcora
