// The details and comparison windows as a person uses them: what they show of a page, the
// search typed into the details window, the Close button, and the names a screen reader says.
#include "PresetWindows.h"

#include "QtDialogs.h"
#include "WidgetApp.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// Gives every test in this file the one widget application.
[[maybe_unused]] ::testing::Environment* const AppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TWidgetApp);

// A page with two layers, four facts and three sections of two parameters each, six parameter rows
// in all, which is the total the search counts are measured against.
TDetailsPage Page() {
    TDetailsPage page;
    page.Title = "Details: Pad:Two Layers";
    page.Facts = {{"Name", "Pad:Two Layers"},
                  {"Place", "User bank 1, slot 5"},
                  {"Preset ROM", "User"},
                  {"Needs ROMs", "Composer, XL-2"}};
    page.LayerColumns = {"Layer",    "Instrument", "Instrument ROM", "Keys",
                         "Velocity", "Volume",     "Filter"};
    page.Layers = {{"1", "10", "Composer", "C-2 - G8", "0 - 127", "0 dB", "Classic 4 pole"},
                   {"2", "(empty)", "", "", "", "", ""}};
    page.Sections = {
        {"General", {{915, "Initial controller A", "10"}, {928, "Riff", "off"}}},
        {"Layer 1: General",
         {{1409, "Instrument", "ROM 4, instrument 10"}, {1413, "Key low", "C-2"}}},
        {"Layer 1: Filter",
         {{1537, "Filter type", "Classic 4 pole"}, {1538, "Filter frequency", "255"}}}};
    return page;
}

/// The parameter rows the tree shows, as "section / name".
std::vector<std::string> ShownRows(QTreeWidget& tree) {
    std::vector<std::string> rows;
    for (int s = 0; s < tree.topLevelItemCount(); ++s) {
        QTreeWidgetItem* branch = tree.topLevelItem(s);
        for (int r = 0; r < branch->childCount(); ++r) {
            if (!branch->isHidden() && !branch->child(r)->isHidden()) {
                rows.push_back(branch->text(0).toStdString() + " / " +
                               branch->child(r)->text(0).toStdString());
            }
        }
    }
    return rows;
}

} // namespace

TEST(PresetWindowsTest, TheDetailsWindowShowsThePageAndItsSearchKeepsWhatMatches) {
    TPresetDetailsWindow window(Page());
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "Details: Pad:Two Layers");
    auto* layers = window.findChild<QTableWidget*>("sgLayers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->rowCount(), 2);
    EXPECT_EQ(layers->columnCount(), 7);
    EXPECT_EQ(layers->item(0, 2)->text().toStdString(), "Composer");
    EXPECT_EQ(layers->item(1, 1)->text().toStdString(), "(empty)");
    std::vector<std::string> facts;
    // Exactly one label may carry the accessible name "Needs ROMs", and it must be the one holding
    // the value.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->accessibleName() == "Needs ROMs") {
            facts.push_back(label->text().toStdString());
        }
    }
    EXPECT_EQ(facts, std::vector<std::string>{"Composer, XL-2"});

    auto* tree = window.findChild<QTreeWidget*>("tvParameters");
    auto* search = window.findChild<QLineEdit*>("edSearch");
    auto* matches = window.findChild<QLabel*>("lbMatches");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(ShownRows(*tree).size(), 6u);
    EXPECT_EQ(matches->text().toStdString(), "6 parameters");
    // Only the first section opens expanded; the others start collapsed.
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());

    // Every typed word must appear, ignoring case, in a row's section, name or value; "ROM 4"
    // keeps only the instrument row, whose value is "ROM 4, instrument 10", and leaves hidden
    // "Filter type", whose value "Classic 4 pole" holds the 4 but not ROM.
    const struct {
        const char* Typed;
        std::vector<std::string> Rows;
        const char* Count;
    } cases[] = {
        {"filter",
         {"Layer 1: Filter / Filter type", "Layer 1: Filter / Filter frequency"},
         "2 of 6"},
        {"layer 1 key", {"Layer 1: General / Key low"}, "1 of 6"},
        {"ROM 4", {"Layer 1: General / Instrument"}, "1 of 6"},
        {"nothing like it", {}, "0 of 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // keyClicks appends, so the previous search is cleared first.
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(c.Typed));
        EXPECT_EQ(ShownRows(*tree), c.Rows);
        EXPECT_EQ(matches->text().toStdString(), c.Count);
        for (int s = 0; s < tree->topLevelItemCount(); ++s) {
            QTreeWidgetItem* branch = tree->topLevelItem(s);
            if (!branch->isHidden()) {
                EXPECT_TRUE(branch->isExpanded()) << "a search opens what it found";
            }
        }
    }
    // An empty search shows all six rows again.
    search->clear();
    EXPECT_EQ(ShownRows(*tree).size(), 6u);

    for (QWidget* control : std::vector<QWidget*>{layers, tree, search}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    // Saves an image of the filled window for viewing outside the test.
    SaveScreenshot(window, "preset-details.png");

    auto* close = window.findChild<QPushButton*>("bbClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName().toStdString(), "Close");
    // Clicking Close hides the window.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST(PresetWindowsTest, TheComparisonWindowSetsTheValuesSideBySide) {
    TComparisonPage page;
    page.Title = "Compare: Pad:Left / Pad:Right";
    page.LeftTitle = "Library row 1";
    page.RightTitle = "Edit buffer";
    page.Rows = {{"Name", "Pad:Left", "Pad:Right"},
                 {"Layer 2: General: Instrument ROM", "ROM 14", "ROM 11"}};
    TComparisonWindow window(page);
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "Compare: Pad:Left / Pad:Right");
    auto* table = window.findChild<QTableWidget*>("sgDifferences");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->accessibleName().isEmpty());
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text().toStdString(), "Library row 1");
    EXPECT_EQ(table->horizontalHeaderItem(2)->text().toStdString(), "Edit buffer");
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), "Layer 2: General: Instrument ROM");
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "ROM 11");
    // The "same parameters" label exists only when there are no differing rows.
    EXPECT_EQ(window.findChild<QLabel*>("lbSame"), nullptr);
    SaveScreenshot(window, "preset-compare.png");

    page.Rows.clear();
    // The window is never shown; findChild works on an unshown window.
    TComparisonWindow same(page);
    auto* label = same.findChild<QLabel*>("lbSame");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "The two presets hold the same parameters.");
}

// The program's dialogs open each window on its own, left open beside the main window and
// gone once closed.
TEST(PresetWindowsTest, TheDialogsOpenAWindowOfItsOwnThatGoesWhenClosed) {
    QWidget main;
    main.show();
    TQtDialogs dialogs(&main);
    dialogs.ShowDetails(Page());
    // The window is a child of main yet isWindow holds, so it opens as a separate window tied to
    // the main one.
    auto* window = main.findChild<TPresetDetailsWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    QPointer<TPresetDetailsWindow> watched(window);
    window->close();
    // The window's deletion is posted rather than done at once, so deferred deletes are flushed
    // before QPointer can show it is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());

    // Filled as title, left title, right title and an empty list of rows; this window stays open
    // and goes with main at the end of the test.
    dialogs.ShowComparison(TComparisonPage{"Compare: A / B", "A", "B", {}});
    EXPECT_NE(main.findChild<TComparisonWindow*>(), nullptr);
}
