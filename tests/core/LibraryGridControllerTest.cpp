// The library grid's controller on its own: what a click marks among the rows that show,
// which keys are commands, when a press sounds a patch, sorting by a title and the cell
// editor's column. The rest of the run is a recording host.
#include "LibraryGridController.h"

#include "DumpBuilder.h"
#include "LibraryFilter.h"
#include "Patchlib.h"
#include "RecordingView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

/// What the controller asked of the run, in order.
class TRecordingHost final : public ILibraryGridHost {
public:
    // Tests set Runs to choose whether the controller may sound a patch or sort while a transfer
    // or an import runs.
    TRunning Running() const override { return Runs; }
    // The name proper comes padded with spaces, so it is trimmed before recording: "P2" plus
    // padding becomes "audition P2". If the name were all spaces, find_last_not_of gives npos,
    // npos + 1 wraps to 0, and the whole name is erased.
    void Audition(const TPatchRec& patch) override {
        std::string name = patch.NamePart();
        name.erase(name.find_last_not_of(' ') + 1);
        Calls.push_back("audition " + name);
    }
    // Records nothing, so it never appears in Calls and the expected call lists leave it out.
    void ForgetRomFetch() override {}
    void LeaveBanks() override { Calls.push_back("leave banks"); }
    // Only an import refuses; TheTitleRowSortsEachColumnUpThenDown relies on this to show that a
    // sort is refused.
    bool RefusedDuringImport() override { return Runs == TRunning::Import; }
    void ReapplyFilter() override { Calls.push_back("filter"); }
    void CommitUndoStep(const std::string& label) override { Calls.push_back("step " + label); }
    // Only the key's number is recorded; the shift state is dropped, so Ctrl+Z shows as "history "
    // followed by that number.
    void HistoryKey(int key, TShiftState) override {
        Calls.push_back("history " + std::to_string(key));
    }
    void LoadLibrary() override { Calls.push_back("load library"); }
    void SaveLibrary() override { Calls.push_back("save library"); }
    // Keeps only the last flags passed. Tests reset both to false before each click, so a case
    // where the controller never calls this reads as false.
    void SetMixMorph(bool mix, bool morph) override {
        Mix = mix;
        Morph = morph;
    }
    // A default TPatchRec until a test sets it; the Compare test blanks it first so a single mark
    // has something to stand beside.
    const TPatchRec& EditBufferPatch() const override { return EditBuffer; }

    TPatchRec EditBuffer;

    TRunning Runs = TRunning::None;
    std::vector<std::string> Calls;
    bool Mix = false;
    bool Morph = false;
};

class LibraryGridControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each seed is the count before the add plus one, so the six patches get seeds 1 to 6 and
        // distinct data. Pad sits at indices 0, 2 and 4, which the "pad" filter shows. Grid row r
        // holds library index r - 1, and row 0 is the title.
        for (const char* name : {"Pad:P0", "Bas:B1", "Pad:P2", "Led:L3", "Pad:P4", "Bas:B5"}) {
            TPatchRec rec;
            TMadeDump made;
            made.Seed = static_cast<uint32_t>(Lib.Count() + 1);
            made.Name = name;
            W.Fill(rec, made);
            ASSERT_TRUE(Lib.Add(rec));
        }
        // Every test then starts with no marks.
        Lib.DeselectAll();
    }
    std::vector<int> Marked() const {
        std::vector<int> marked;
        for (int i = 0; i < Lib.Count(); ++i) {
            if (Lib.Patch(i).Selected()) {
                marked.push_back(i);
            }
        }
        return marked;
    }
    // Replaces all marks with exactly the listed library indices.
    void Mark(std::vector<int> patches) {
        Lib.DeselectAll();
        for (int i : patches) {
            Lib.Patch(i).SetSelected(true);
        }
    }
    // Sets the filter text and applies it, so the controller afterwards sees only the matching
    // rows.
    void ShowOnly(const std::string& text) {
        Filter.SetText(text);
        Filter.Apply();
    }
    // Sends a press and then a click, because a click acts only on a press of its own (see
    // AClickNeedsItsOwnPress).
    void Click(int row, TShiftState shift = {}) {
        Grid.MouseDown(TMouseButton::Left, shift, 1, row);
        Grid.Click();
    }

    TTestWorld W;
    TPatchLib Lib{W.Ctx};
    TLibraryFilter Filter{Lib};
    TRecordingHost Host;
    TRecordingView View;
    TRecordedViews Views{View};
    TViewPress Press;
    // Declared last because members are built in declaration order and the controller takes
    // references to every member above it.
    TLibraryGridController Grid{Host, Views, W.Ctx, W.Dialogs, Lib, Filter, Press};
};

} // namespace

// Before and After are library indices and Row is a grid row. For example, "range skips hidden
// rows" shows 0, 2 and 4 and marks 0; a Shift click on row 5 (index 4) marks {0, 2, 4}. In these
// cases Mix turns on with two or more marks, and Morph only with exactly two.
TEST_F(LibraryGridControllerTest, AClickMarksAmongTheRowsThatShow) {
    const struct {
        const char* What;
        const char* Filter;
        std::vector<int> Before;
        int Row;
        TShiftState Shift;
        std::vector<int> After;
        bool Mix;
        bool Morph;
    } cases[] = {
        {"plain", "", {1, 2}, 4, {}, {3}, false, false},
        {"ctrl adds", "", {1}, 4, {.Ctrl = true}, {1, 3}, true, true},
        {"ctrl takes away", "", {1, 3}, 4, {.Ctrl = true}, {1}, false, false},
        {"shift range", "", {1}, 4, {.Shift = true}, {1, 2, 3}, true, false},
        {"shift range upwards", "", {4}, 2, {.Shift = true}, {1, 2, 3, 4}, true, false},
        {"range skips hidden rows", "pad", {0}, 5, {.Shift = true}, {0, 2, 4}, true, false},
        {"a hidden row takes no click", "pad", {0}, 2, {}, {0}, false, false},
        {"ctrl shift is not a click", "", {1}, 4, {.Shift = true, .Ctrl = true}, {1}, false, false},
        {"alt is not a click", "", {1}, 4, {.Alt = true}, {1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ShowOnly(c.Filter);
        Mark(c.Before);
        // Clears any flags left by the previous case, so a case that sets nothing reads false.
        Host.Mix = Host.Morph = false;
        Click(c.Row, c.Shift);
        EXPECT_EQ(Marked(), c.After);
        EXPECT_EQ(Host.Mix, c.Mix);
        EXPECT_EQ(Host.Morph, c.Morph);
    }
}

TEST_F(LibraryGridControllerTest, AClickNeedsItsOwnPress) {
    Mark({1});
    Grid.MouseDown(TMouseButton::Left, {}, 1, 4);
    // Stands for another view taking the press; the click that follows finds no press and leaves
    // the mark on 1.
    Press.Drop(); // then a key in a bank view
    Grid.Click();
    EXPECT_EQ(Marked(), std::vector<int>{1});

    Grid.MouseDown(TMouseButton::Left, {}, 1, 4);
    // A modifier key keeps the press, so the click on row 4 then marks index 3 alone.
    Grid.KeyDown(TKey::Ctrl, {.Ctrl = true}, 4); // a modifier keeps the press
    Grid.Click();
    EXPECT_EQ(Marked(), std::vector<int>{3});

    Grid.MouseDown(TMouseButton::Left, {}, 1, 5);
    Grid.KeyDown(TKey::Enter, {}, 5); // any other key drops it
    Grid.Click();
    EXPECT_EQ(Marked(), std::vector<int>{3});
}

// Only a transfer silences auditions; None and Import sound the same three patches. The marks move
// in all three cases.
TEST_F(LibraryGridControllerTest, NoPatchSoundsWhileATransferRuns) {
    const struct {
        TRunning Runs;
        std::vector<std::string> Sounded;
    } cases[] = {
        {TRunning::None, {"audition B1", "audition P2", "audition P4"}},
        {TRunning::Import, {"audition B1", "audition P2", "audition P4"}},
        {TRunning::Transfer, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Runs));
        ShowOnly("");
        Lib.DeselectAll();
        Host.Runs = c.Runs;
        Host.Calls.clear();
        // A right press on unmarked row 2 sounds B1, the double click on row 3 sounds P2, and Down
        // from row 3 lands on row 5 and sounds P4.
        Grid.MouseDown(TMouseButton::Right, {}, 1, 2); // an unmarked row
        Grid.DoubleClick(3);
        // "pad" hides row 4 (L3), so Down from row 3 goes to row 5 and marks index 4.
        ShowOnly("pad"); // Down skips the hidden row 4
        Grid.KeyDown(TKey::Down, {}, 3);
        std::vector<std::string> sounded;
        for (const auto& call : Host.Calls) {
            // rfind from position 0 succeeds only at the start, so this keeps just the calls that
            // begin with "audition".
            if (call.rfind("audition", 0) == 0) {
                sounded.push_back(call);
            }
        }
        EXPECT_EQ(sounded, c.Sounded);
        EXPECT_EQ(Marked(), std::vector<int>{4}) << "the marks move all the same";
    }
}

// Command is what KeyDown returns. Ctrl+C counts as a command but asks nothing of the host. Delete
// and Paste reapply the filter before committing their undo step, and this order is asserted.
TEST_F(LibraryGridControllerTest, KeysRunTheirCommands) {
    const struct {
        int Key;
        TShiftState Shift;
        bool Command;
        std::vector<std::string> Calls;
    } cases[] = {
        {TKey::Delete, {}, true, {"filter", "step Delete"}},
        {TKey::V, {.Ctrl = true}, true, {"filter", "step Paste"}},
        {TKey::C, {.Ctrl = true}, true, {}},
        {TKey::L, {.Ctrl = true}, true, {"load library"}},
        {TKey::O, {.Ctrl = true}, true, {"load library"}},
        {TKey::S, {.Ctrl = true}, true, {"save library"}},
        {TKey::Z, {.Ctrl = true}, true, {"history 90"}},
        {TKey::A, {.Ctrl = true}, false, {}}, // no select-all in the grid
        {TKey::V, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.Key) + " ctrl " + std::to_string(c.Shift.Ctrl));
        // Index 0 is marked so that Delete and Paste have a patch to act on; the key goes to row
        // 1.
        Mark({0});
        Host.Calls.clear();
        EXPECT_EQ(Grid.KeyDown(c.Key, c.Shift, 1), c.Command);
        EXPECT_EQ(Host.Calls, c.Calls);
    }
}

// A second press on the same title reverses the order, and a press on another title starts
// ascending. Column 9 is past the columns and changes nothing, so the sort stays on column 1
// ascending.
TEST_F(LibraryGridControllerTest, TheTitleRowSortsEachColumnUpThenDown) {
    const struct {
        int Column;
        int SortColumn;
        bool Descending;
        const char* First;
    } steps[] = {
        {0, 0, false, "Bas"},
        {0, 0, true, "Pad"},
        {1, 1, false, "Bas"},
        {9, 1, false, "Bas"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("column " + std::to_string(step.Column));
        Grid.MouseDown(TMouseButton::Left, {}, step.Column, 0);
        EXPECT_EQ(Grid.SortColumn(), step.SortColumn);
        EXPECT_EQ(Grid.SortDescending(), step.Descending);
        EXPECT_EQ(Lib.Patch(0).TypePart(), step.First);
    }
    // The refused press leaves the sort column at 1 instead of switching to 0.
    Host.Runs = TRunning::Import; // refused while an import adds rows
    Grid.MouseDown(TMouseButton::Left, {}, 0, 0);
    EXPECT_EQ(Grid.SortColumn(), 1);
}

// Grid column 2 is note 1, stored as Note(0). Enter writes the typed text to every marked patch (1
// and 3), a plain letter keeps the editor open, and Escape discards the text.
TEST_F(LibraryGridControllerTest, TheCellEditorKeepsTheColumnItWasShownFor) {
    Mark({1, 3});
    Grid.MouseDown(TMouseButton::Right, {}, 2, 2); // note 1 of a marked row: the menu
    EXPECT_EQ(View.LibMenusOpened, 1);
    Grid.EditClick();
    EXPECT_TRUE(Grid.EditorShowing());
    EXPECT_EQ(View.GridEditorColumn, 2);
    // A press in another cell leaves the editor open and on column 2, and only gives it the focus
    // again.
    Grid.MouseDown(TMouseButton::Left, {}, 0, 4); // a press elsewhere only gives it the focus
    EXPECT_EQ(View.GridEditorFocused, 1);
    Grid.EditKeyUp("a note", 'A'); // typing
    EXPECT_TRUE(Grid.EditorShowing());
    Grid.EditKeyUp("a note", TKey::Enter);
    EXPECT_FALSE(Grid.EditorShowing());
    EXPECT_EQ(Lib.Patch(1).Note(0), "a note");
    EXPECT_EQ(Lib.Patch(3).Note(0), "a note");
    EXPECT_EQ(Lib.Patch(1).TypePart(), "Bas") << "the type column was not the one edited";

    Grid.EditClick();
    Grid.EditKeyUp("discarded", TKey::Escape);
    EXPECT_EQ(Lib.Patch(1).Note(0), "a note");
}

// The ROMs are the dump's to say: the menu's Edit over their column opens no editor.
TEST_F(LibraryGridControllerTest, TheRomsColumnHasNoEditor) {
    // After Edit, GridEditorColumn still reads -1, so the view was never asked to show an editor.
    Mark({1});
    Grid.MouseDown(TMouseButton::Right, {}, TPatchLib::RomsColumn, 2);
    EXPECT_EQ(View.LibMenusOpened, 1);
    Grid.EditClick();
    EXPECT_FALSE(Grid.EditorShowing());
    EXPECT_EQ(View.GridEditorColumn, -1);
}

// Details shows the row the menu was opened over (or the row double clicked with Alt);
// Compare sets two marked rows side by side, or one marked row beside the edit buffer.
TEST_F(LibraryGridControllerTest, DetailsAndCompareTakeTheirPresetsFromTheMarks) {
    // The menu opened over row 4 makes Details show index 3, "Led:L3". ShowDetails on the title
    // row or on row 99 adds no dialog, so the count stays at 2. Compare with marks {1, 3} pairs
    // rows 2 and 4.
    Mark({1, 3});
    Grid.MouseDown(TMouseButton::Right, {}, 1, 4);
    Grid.DetailsClick();
    ASSERT_EQ(W.Dialogs.Details.size(), 1u);
    EXPECT_EQ(W.Dialogs.Details[0].Title, "Details: Led:L3");
    EXPECT_EQ(W.Dialogs.Details[0].Facts.at(1).second, "Library row 4");

    Grid.ShowDetails(2);
    Grid.ShowDetails(0);  // the title row
    Grid.ShowDetails(99); // beyond the last
    ASSERT_EQ(W.Dialogs.Details.size(), 2u);
    EXPECT_EQ(W.Dialogs.Details[1].Title, "Details: Bas:B1");

    Grid.CompareClick();
    ASSERT_EQ(W.Dialogs.Comparisons.size(), 1u);
    EXPECT_EQ(W.Dialogs.Comparisons[0].LeftTitle, "Library row 2");
    EXPECT_EQ(W.Dialogs.Comparisons[0].RightTitle, "Library row 4");

    Host.EditBuffer.SetBuiltInBlank(W.Ctx.Sizes);
    Mark({3});
    Grid.MouseDown(TMouseButton::Right, {}, 1, 4);
    Grid.CompareClick();
    ASSERT_EQ(W.Dialogs.Comparisons.size(), 2u);
    EXPECT_EQ(W.Dialogs.Comparisons[1].LeftTitle, "Library row 4");
    EXPECT_EQ(W.Dialogs.Comparisons[1].RightTitle, "Edit buffer");

    // Row 2 (Bas:B1) is hidden under "pad", so ShowDetails(2) opens nothing.
    ShowOnly("pad"); // a hidden row is out of reach
    Grid.ShowDetails(2);
    EXPECT_EQ(W.Dialogs.Details.size(), 2u);
}
