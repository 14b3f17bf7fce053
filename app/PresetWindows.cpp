/*
 * Shows two read-only windows for pages the core has already made. The details window lays out a
 * preset's facts, a layers table sized to its rows, and a tree of every parameter by section, with
 * a search field that hides rows that fail to match as the text changes. Each tree row keeps its
 * row index, so ApplySearch hands DetailsRowMatches the page's own row, which is why the window
 * holds its page. The comparison window shows the differing parameters in a three-column table.
 * Both Open functions make their window delete itself when closed.
 */
#include "PresetWindows.h"

#include "Cp1252.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velcora {

namespace {

/// The tree's rows keep the place of their parameter in the page, so the search asks the core
/// about the parameter itself rather than the texts the tree shows.
constexpr int SectionRole = Qt::UserRole + 1;
// Both roles sit above Qt::UserRole, the first role Qt leaves for the program's own data.
constexpr int RowRole = Qt::UserRole + 2;

// Builds a read-only table with one row per rows entry and one column per columns entry, selecting
// whole rows. Cells past the column count are dropped, and a short row leaves its last cells
// without an item; columns fit their contents, the last stretched to the table's width.
QTableWidget* MakeTable(QWidget* parent, const std::vector<std::string>& columns,
                        const std::vector<std::vector<std::string>>& rows, const char* name) {
    auto* table =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(columns.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    QStringList titles;
    for (const std::string& column : columns) {
        titles << FromCp1252(column);
    }
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size() && c < columns.size(); ++c) {
            table->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(FromCp1252(rows[r][c])));
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Close raises rejected, which closes the window; with the delete-on-close attribute the Open
// functions set, that also deletes it.
QDialogButtonBox* CloseButton(QWidget* window) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("bbClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    return buttons;
}

} // namespace

// The page is taken by value and moved in, since ApplySearch reads its rows for as long as the
// window lives.
TPresetDetailsWindow::TPresetDetailsWindow(TDetailsPage page, QWidget* parent)
    : QWidget(parent, Qt::Window), FPage(std::move(page)) {
    setObjectName(QStringLiteral("fmDetails"));
    setWindowTitle(FromCp1252(FPage.Title));
    setAccessibleName(QStringLiteral("Preset details"));
    auto* layout = new QVBoxLayout(this);

    auto* facts = new QFormLayout;
    // One form row per fact, the caption followed by a colon; the value can be selected with the
    // mouse.
    for (const auto& [caption, value] : FPage.Facts) {
        auto* label = new QLabel(FromCp1252(value), this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(FromCp1252(caption));
        facts->addRow(FromCp1252(caption) + QLatin1Char(':'), label);
    }
    layout->addLayout(facts);

    QTableWidget* layers = MakeTable(this, FPage.LayerColumns, FPage.Layers, "sgLayers");
    layers->setAccessibleName(QStringLiteral("Layers"));
    // Four layers at most: the table is as tall as its rows, the tree takes the rest.
    int height = layers->horizontalHeader()->sizeHint().height() + 2 * layers->frameWidth();
    for (int r = 0; r < layers->rowCount(); ++r) {
        height += layers->rowHeight(r);
    }
    layers->setFixedHeight(height);
    layout->addWidget(layers);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Search:"), this);
    FSearch = new QLineEdit(this);
    FSearch->setObjectName(QStringLiteral("edSearch"));
    FSearch->setAccessibleName(QStringLiteral("Search parameters"));
    FSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(FSearch);
    FMatches = new QLabel(this);
    FMatches->setObjectName(QStringLiteral("lbMatches"));
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(FSearch, 1);
    searchRow->addWidget(FMatches);
    layout->addLayout(searchRow);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvParameters"));
    FTree->setAccessibleName(QStringLiteral("Parameters"));
    FTree->setColumnCount(3);
    FTree->setHeaderLabels(
        {QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Id")});
    // Sections become top-level items in page order and their rows children, each row storing its
    // indexes; ApplySearch relies on that order.
    for (size_t s = 0; s < FPage.Sections.size(); ++s) {
        const TDetailsSection& section = FPage.Sections[s];
        auto* branch = new QTreeWidgetItem(FTree, {FromCp1252(section.Title)});
        for (size_t r = 0; r < section.Rows.size(); ++r) {
            const TDetailsRow& row = section.Rows[r];
            auto* item = new QTreeWidgetItem(
                branch, {FromCp1252(row.Name), FromCp1252(row.Value), QString::number(row.Id)});
            item->setData(0, SectionRole, static_cast<int>(s));
            item->setData(0, RowRole, static_cast<int>(r));
        }
    }
    // The name column fits its text and the value column takes the spare width; the Id column
    // keeps its own size.
    FTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FTree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    FTree->header()->setStretchLastSection(false);
    layout->addWidget(FTree, 1);

    // Any warnings are shown together in one wrapping label, one per line.
    if (!FPage.Warnings.empty()) {
        QString text;
        for (const std::string& warning : FPage.Warnings) {
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + FromCp1252(warning);
        }
        auto* warnings = new QLabel(text, this);
        warnings->setObjectName(QStringLiteral("lbWarnings"));
        warnings->setWordWrap(true);
        layout->addWidget(warnings);
    }
    layout->addWidget(CloseButton(this));

    connect(FSearch, &QLineEdit::textChanged, this, &TPresetDetailsWindow::ApplySearch);
    // The first call, with no text, fills in the parameter count and opens only the first section.
    ApplySearch({});
    resize(620, 640);
}

// Walks every section and row, asking the core whether the page row behind each item matches. The
// row index comes from RowRole and the section from the branch's position, which lines up with
// FPage.Sections because the constructor built them in that order; at() throws otherwise. A
// section with no match is hidden. The count reads, say, "42 parameters" without a search and "5
// of 42" with one.
void TPresetDetailsWindow::ApplySearch(const QString& text) {
    const std::string search = ToCp1252(text);
    int shown = 0;
    int total = 0;
    for (int s = 0; s < FTree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* branch = FTree->topLevelItem(s);
        const TDetailsSection& section = FPage.Sections.at(static_cast<size_t>(s));
        int shownHere = 0;
        for (int r = 0; r < branch->childCount(); ++r) {
            QTreeWidgetItem* item = branch->child(r);
            const bool match = DetailsRowMatches(
                section, section.Rows.at(static_cast<size_t>(item->data(0, RowRole).toInt())),
                search);
            item->setHidden(!match);
            shownHere += match ? 1 : 0;
        }
        branch->setHidden(shownHere == 0);
        // A search opens what it found; without one the sections start closed but the first.
        branch->setExpanded(search.empty() ? s == 0 : shownHere > 0);
        shown += shownHere;
        total += branch->childCount();
    }
    FMatches->setText(search.empty() ? QStringLiteral("%1 parameters").arg(total)
                                     : QStringLiteral("%1 of %2").arg(shown).arg(total));
}

// Copies the first three cells of each row into the table. With no rows a note says the presets
// hold the same parameters, and the table still shows its headers.
TComparisonWindow::TComparisonWindow(const TComparisonPage& page, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("fmCompare"));
    setWindowTitle(FromCp1252(page.Title));
    setAccessibleName(QStringLiteral("Compare presets"));
    auto* layout = new QVBoxLayout(this);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : page.Rows) {
        rows.push_back({row[0], row[1], row[2]});
    }
    if (rows.empty()) {
        auto* same = new QLabel(QStringLiteral("The two presets hold the same parameters."), this);
        same->setObjectName(QStringLiteral("lbSame"));
        layout->addWidget(same);
    }
    QTableWidget* table =
        MakeTable(this, {"Parameter", page.LeftTitle, page.RightTitle}, rows, "sgDifferences");
    table->setAccessibleName(QStringLiteral("Differences"));
    layout->addWidget(table, 1);
    layout->addWidget(CloseButton(this));
    resize(620, 480);
}

// The window gets its own copy of the page and the parent; no pointer is kept, and Qt deletes the
// window on closing.
void OpenDetailsWindow(const TDetailsPage& page, QWidget* parent) {
    auto* window = new TPresetDetailsWindow(page, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void OpenComparisonWindow(const TComparisonPage& page, QWidget* parent) {
    auto* window = new TComparisonWindow(page, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace velcora
