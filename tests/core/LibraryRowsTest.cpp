// The library filter as an object: which patches pass, the marks it clears, the grid rows it
// maps, and how it follows the library's changes between two applications, telling the
// grid's model in the order a Qt model needs.
#include "DumpBuilder.h"
#include "LibraryFilter.h"
#include "Patchlib.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

/// What the grid's model would hear, in order.
class TRecordingRows final : public ILibraryRowsListener {
public:
    explicit TRecordingRows(const TLibraryFilter& filter) : Filter(filter) {}
    void RowsAboutToBeInserted(int first, int last) override {
        Heard.push_back("about to insert " + std::to_string(first) + ".." + std::to_string(last));
    }
    void RowsInserted() override { Heard.push_back("inserted " + Shown()); }
    void RowsAboutToBeRemoved(int first, int last) override {
        Heard.push_back("about to remove " + std::to_string(first) + ".." + std::to_string(last));
    }
    void RowsRemoved() override { Heard.push_back("removed " + Shown()); }
    void RowsChanged(int, int) override {}
    void AboutToReset() override { Heard.push_back("about to reset"); }
    void ResetDone() override { Heard.push_back("reset " + Shown()); }
    void Repaint() override {}
    void CaptionChanged(const std::string&) override {}
    void ShownRowsAboutToChange() override { Heard.push_back("rows about to change " + Shown()); }
    void ShownRowsChanged() override { Heard.push_back("rows changed " + Shown()); }

    /// The patches the rows show, as the model reads them at that moment.
    std::string Shown() const {
        const TLibraryRowMap& rows = Filter.Rows();
        const int count = Filter.Library().Count();
        if (!rows.Filtered()) {
            return "all";
        }
        std::string shown;
        for (int r = 0; r < rows.RowCount(count); ++r) {
            shown += (shown.empty() ? "" : ",") + std::to_string(rows.PatchAt(r, count));
        }
        return "[" + shown + "]";
    }

    const TLibraryFilter& Filter;
    std::vector<std::string> Heard;
};

class LibraryRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Names and notes whose words lie in different cells.
        Add("Pad:Warm", "soft");     // 0
        Add("Bas:Deep", "warm end"); // 1
        Add("Led:Saw", "");          // 2
        Add("Pad:Glass", "");        // 3
        Lib.DeselectAll();
        Filter.SetListener(&Heard);
    }
    void Add(const std::string& name, const std::string& note) {
        TPatchRec rec;
        TMadeDump made;
        made.Seed = static_cast<uint32_t>(Lib.Count() + 1);
        made.Name = name;
        W.Fill(rec, made);
        rec.SetNote(0, note);
        ASSERT_TRUE(Lib.Add(rec));
    }
    std::vector<int> Visible() const {
        std::vector<int> rows;
        for (int r = 1; r <= Lib.Count(); ++r) {
            if (Filter.RowVisible(r)) {
                rows.push_back(r);
            }
        }
        return rows;
    }
    /// Marks only these patches, as a paste or a delete takes them.
    void MarkOnly(std::initializer_list<int> patches) {
        Lib.DeselectAll();
        for (int i : patches) {
            Lib.Patch(i).SetSelected(true);
        }
        Lib.BuildSelection();
    }

    TTestWorld W;
    TPatchLib Lib{W.Ctx};
    TLibraryFilter Filter{Lib};
    TRecordingRows Heard{Filter};
};

} // namespace

TEST_F(LibraryRowsTest, TheWordsDecideWhichRowsShow) {
    const struct {
        const char* Text;
        std::vector<int> Rows; ///< grid rows
        bool Filtered;         ///< the grid maps its rows (some patch hidden)
    } cases[] = {
        {"", {1, 2, 3, 4}, false},    {"pad", {1, 4}, true},      {"WARM", {1, 2}, true},
        {"warm soft", {1}, true},     {"d:w", {}, true},          {"zzz", {}, true},
        {" \t", {1, 2, 3, 4}, false}, {"a", {1, 2, 3, 4}, false}, // all pass: no map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("filter \"") + c.Text + "\"");
        Filter.SetText(c.Text);
        Filter.Apply();
        EXPECT_EQ(Filter.Text(), c.Text);
        EXPECT_EQ(Visible(), c.Rows);
        EXPECT_EQ(Filter.VisibleCount(), static_cast<int>(c.Rows.size()));
        EXPECT_EQ(Filter.Rows().Filtered(), c.Filtered);
        EXPECT_TRUE(Filter.RowVisible(0)) << "the title row";
        EXPECT_FALSE(Filter.RowVisible(-1));
        EXPECT_FALSE(Filter.RowVisible(Lib.Count() + 1));
    }
}

TEST_F(LibraryRowsTest, ApplyClearsTheMarksOfHiddenPatchesOnly) {
    MarkOnly({0, 2});
    Filter.SetText("pad");
    EXPECT_TRUE(Filter.Apply()) << "patch 2 was marked and hides";
    EXPECT_TRUE(Lib.Patch(0).Selected());
    EXPECT_FALSE(Lib.Patch(2).Selected());
    EXPECT_FALSE(Filter.Apply()) << "nothing hidden is marked any more";
    Filter.SetText("");
    EXPECT_FALSE(Filter.Apply());
    EXPECT_TRUE(Lib.Patch(0).Selected());
}

TEST_F(LibraryRowsTest, TheGridHearsOfNewRowsOnlyWhenTheyChange) {
    const struct {
        const char* Text;
        std::vector<std::string> Heard;
    } steps[] = {
        {"pad", {"rows about to change all", "rows changed [0,3]"}},
        {"PAD ", {}}, // the same rows
        {"glass", {"rows about to change [0,3]", "rows changed [3]"}},
        {"a", {"rows about to change [3]", "rows changed all"}},
        {"", {}}, // all, as before
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string("filter \"") + step.Text + "\"");
        Heard.Heard.clear();
        Filter.SetText(step.Text);
        Filter.Apply();
        EXPECT_EQ(Heard.Heard, step.Heard);
    }
}

TEST_F(LibraryRowsTest, RowsFollowTheirPatchesUntilTheNextApply) {
    Filter.SetText("pad");
    Filter.Apply();
    Heard.Heard.clear();

    // A patch pasted before patch 1 moves the shown patch 3 to 4; the new one has not passed.
    MarkOnly({2});
    Lib.CopySelection();
    MarkOnly({1});
    Lib.Paste();
    EXPECT_EQ(Visible(), (std::vector<int>{1, 5}));
    ASSERT_GE(Heard.Heard.size(), 2u);
    EXPECT_EQ(Heard.Heard[0], "about to insert 1..1");
    EXPECT_EQ(Heard.Heard[1], "inserted [0,4]") << "the model reads the rows already moved";

    Heard.Heard.clear();
    MarkOnly({0});
    Lib.DeleteSelected();
    EXPECT_EQ(Visible(), (std::vector<int>{4}));
    ASSERT_GE(Heard.Heard.size(), 2u);
    EXPECT_EQ(Heard.Heard[0], "about to remove 0..0");
    EXPECT_EQ(Heard.Heard[1], "removed [3]");

    // The next Apply decides anew, the pasted "Led:Saw" included.
    Filter.SetText("saw");
    Filter.Apply();
    EXPECT_EQ(Visible(), (std::vector<int>{1, 3}));
}

TEST_F(LibraryRowsTest, AResetDropsTheRowsOfPatchesGone) {
    Filter.SetText("pad");
    Filter.Apply();
    Heard.Heard.clear();
    Lib.NewLibrary(); // cleared, then one blank patch added
    EXPECT_EQ(Heard.Heard.front(), "about to reset");
    EXPECT_EQ(Heard.Heard[1], "reset []");
    EXPECT_EQ(Heard.Heard.back(), "reset []");
    EXPECT_FALSE(Filter.RowVisible(1)) << "the blank patch came after the filter was applied";
    Filter.Apply();
    EXPECT_EQ(Visible(), std::vector<int>{});
}

TEST_F(LibraryRowsTest, NextVisibleRowSkipsHiddenRows) {
    Filter.SetText("pad"); // rows 1 and 4
    Filter.Apply();
    const struct {
        int Row;
        int Step;
        int Next;
    } cases[] = {
        {1, 1, 1}, {2, 1, 4}, {5, 1, -1}, {3, -1, 1}, {0, -1, -1}, {4, -1, 4}, {-1, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.Row) + " step " + std::to_string(c.Step));
        EXPECT_EQ(Filter.NextVisibleRow(c.Row, c.Step), c.Next);
    }
}

TEST_F(LibraryRowsTest, TheFilterLeavesTheLibraryWhenItGoes) {
    { TLibraryFilter other(Lib); }
    Add("Arp:Pulse", ""); // would reach a listener gone
    EXPECT_EQ(Lib.Count(), 5);
}
