// The history of changes on its own: a step taken back and done again puts the banks, the
// library, their marks and the files they name back; no step moves while a job runs; a bank a
// fetch is filling stays out of the steps recorded meanwhile.
#include "BankPartsRig.h"
#include "ShiftKeys.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// The ROM bank's tab, handled beside user tabs 0 to 3. Its saved file comes out as bank4.syx in
// ALoadTakenBackNamesTheOldFileAgain, so its value is 4.
constexpr int Rom = TBankPartsRig::Rom;

class ChangeHistoryTest : public ::testing::Test {
protected:
    // Each bank is renamed before MarkClean, so the mark records the renamed contents as saved.
    // Clearing the history afterwards keeps this setup from being a step, and clearing Calls
    // leaves each test only the notifications it causes itself.
    void SetUp() override {
        // Saved work: every bank names a file and its slot 0 a patch of its own.
        for (int tab : {0, 1, 2, 3, Rom}) {
            Rig.Rename(tab, 0, "Old:Bank " + std::to_string(tab));
            Rig.Bank(tab).SetFileName("bank" + std::to_string(tab) + ".syx");
            Rig.Marks.MarkClean(Rig.Bank(tab));
        }
        Rig.History.ClearUndoHistory();
        Rig.Calls.clear();
    }
    // One rename followed by one commit makes exactly one step. Its label is what UndoText and
    // RedoText then report.
    void Edit(int tab, const std::string& name, const std::string& label = "Rename") {
        Rig.Rename(tab, 0, name);
        Rig.History.CommitUndoStep(label);
    }
    // Slot names come back 16 characters wide, filled with spaces: "New:Name" has 8 characters and
    // gains 8 spaces. Expected names must pass through here before they are compared.
    static std::string Padded(std::string name) {
        name.resize(16, ' ');
        return name;
    }

    TBankPartsRig Rig;
    // Tests queue the warnings they expect on these dialogs with ExpectMessage and check
    // ScriptDone afterwards.
    TScriptedDialogs& Dialogs = Rig.Dialogs;
};

TEST_F(ChangeHistoryTest, AStepTakenBackAndDoneAgainRestoresTheBankAndItsMark) {
    Edit(2, "New:Name");
    EXPECT_EQ(Rig.History.UndoText(), "Rename");
    EXPECT_EQ(Rig.History.RedoText(), "");

    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(2, 0), Padded("Old:Bank 2"));
    EXPECT_FALSE(Rig.Dirty(2)) << "back to what the file holds";
    // The caption carries a leading star only while the bank differs from its mark: "User 2" here,
    // "*User 2" after the redo.
    EXPECT_EQ(Rig.Captions[2], "User 2");
    EXPECT_EQ(Rig.History.UndoText(), "");
    EXPECT_EQ(Rig.History.RedoText(), "Rename");

    Rig.History.Redo();
    EXPECT_EQ(Rig.Name(2, 0), Padded("New:Name"));
    EXPECT_TRUE(Rig.Dirty(2));
    EXPECT_EQ(Rig.Captions[2], "*User 2");
    // Only bank 2 was edited, so every other bank keeps its saved name and stays clean through
    // both moves.
    for (int tab : {0, 1, 3, Rom}) {
        EXPECT_EQ(Rig.Name(tab, 0), Padded("Old:Bank " + std::to_string(tab))) << tab;
        EXPECT_FALSE(Rig.Dirty(tab)) << tab;
    }
}

// With user bank 1 current, only taking back an edit to bank 1 refreshes the selection buttons,
// while tab 2 and the ROM tab do not. Every undo closes the editors first and reports the change
// last.
TEST_F(ChangeHistoryTest, TheSelectionCommandsFollowOnlyTheCurrentUserBank) {
    Rig.World.SetCurUserBank(1);
    const struct {
        int Tab;
        bool Follows;
    } cases[] = {{1, true}, {2, false}, {Rom, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tab);
        Edit(c.Tab, "New:Name");
        Rig.Calls.clear();
        Rig.History.Undo();
        const bool followed =
            std::find(Rig.Calls.begin(), Rig.Calls.end(), "selection buttons") != Rig.Calls.end();
        EXPECT_EQ(followed, c.Follows);
        EXPECT_EQ(Rig.Calls.front(), "close editors") << "their text was meant for the old patch";
        EXPECT_EQ(Rig.Calls.back(), "changed") << "the windows re-read the undo texts";
    }
}

TEST_F(ChangeHistoryTest, NoStepMovesWhileAJobRuns) {
    Edit(0, "New:Name");
    Rig.Calls.clear();
    // Both kinds of job block the history the same way: a warning, the name unchanged and no call
    // made.
    for (TRunning job : {TRunning::Transfer, TRunning::Import}) {
        Rig.Runs = job;
        Dialogs.ExpectMessage(TMessageKind::Warning, TChangeHistory::UndoDuringTransfer);
        Rig.History.Undo();
        EXPECT_EQ(Rig.Name(0, 0), Padded("New:Name"));
        EXPECT_TRUE(Rig.Calls.empty()) << "nothing closed, nothing reported";
    }
    // Once the job ends, the undo goes through. The redo that follows during a new transfer is
    // refused, so bank 0 stays at its old name.
    Rig.Runs = TRunning::None;
    Rig.History.Undo();
    Rig.Runs = TRunning::Transfer;
    Dialogs.ExpectMessage(TMessageKind::Warning, TChangeHistory::UndoDuringTransfer);
    Rig.History.Redo();
    EXPECT_EQ(Rig.Name(0, 0), Padded("Old:Bank 0"));
    EXPECT_TRUE(Dialogs.ScriptDone());
}

// An empty history wins over the running job: neither move shows the warning or makes a call.
TEST_F(ChangeHistoryTest, WithNothingToTakeBackNothingHappensEvenDuringAJob) {
    Rig.Runs = TRunning::Transfer;
    Rig.History.Undo();
    Rig.History.Redo();
    EXPECT_TRUE(Rig.Calls.empty());
    EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(ChangeHistoryTest, TheHistoryKeys) {
    // Ctrl+Z takes back; Ctrl+Shift+Z and Ctrl+Y do again. For those two, the step is first taken
    // back so the key has something to redo.
    const struct {
        int Key;
        TShiftState Shift;
        bool Redoes;
    } cases[] = {
        {TKey::Z, CtrlKey(), false}, {TKey::Z, CtrlShift(), true}, {TKey::Y, CtrlKey(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        Edit(1, "New:Name");
        if (c.Redoes) {
            Rig.History.Undo();
        }
        Rig.History.HistoryKey(c.Key, c.Shift);
        EXPECT_EQ(Rig.Name(1, 0), Padded(c.Redoes ? "New:Name" : "Old:Bank 1"));
        // Back to the saved work for the next key.
        Rig.Rename(1, 0, "Old:Bank 1");
        Rig.Marks.MarkClean(Rig.Bank(1));
        Rig.History.ClearUndoHistory();
    }
}

TEST_F(ChangeHistoryTest, ABankAFetchIsFillingStaysOutOfStepsUntilTheFetchEnds) {
    // Filled names bank 3 as the one a fetch is filling, so its rename below is left out of the
    // Paste step. Undoing Paste reverts bank 0 only, and the redo puts New:Name back.
    Rig.Filled = &Rig.Bank(3);
    Rig.Rename(3, 0, "Fet:Ched");
    Edit(0, "New:Name", "Paste");
    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(0, 0), Padded("Old:Bank 0"));
    EXPECT_EQ(Rig.Name(3, 0), Padded("Fet:Ched")) << "the fetch's slot is not taken back";
    Rig.History.Redo();

    // With the fetch over, the next commit takes in bank 3's change as its own step. Undoing it
    // reverts bank 3, while bank 0 keeps the redone New:Name.
    Rig.Filled = nullptr;
    Rig.History.CommitUndoStep("Fetch Bank");
    EXPECT_EQ(Rig.History.UndoText(), "Fetch Bank");
    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(3, 0), Padded("Old:Bank 3"));
    EXPECT_EQ(Rig.Name(0, 0), Padded("New:Name"));
}

TEST_F(ChangeHistoryTest, WhatASaveRewroteIsNoStep) {
    Rig.Rename(2, 0, "New:Name");
    Rig.Marks.MarkClean(Rig.Bank(2));
    // Absorbing takes the saved rename as the new base without recording a step, so there is
    // nothing to take back yet.
    Rig.History.AbsorbUndoState();
    EXPECT_EQ(Rig.History.UndoText(), "");
    // The saved contents are the new base: an edit taken back comes back to them, saved.
    Edit(2, "Ano:Ther");
    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(2, 0), Padded("New:Name"));
    EXPECT_FALSE(Rig.Dirty(2));
}

TEST_F(ChangeHistoryTest, ALoadTakenBackNamesTheOldFileAgain) {
    Rig.Rename(Rom, 0, "Loa:Ded");
    Rig.Bank(Rom).SetFileName("loaded.syx");
    Rig.RomLabel = "loaded.syx";
    Rig.Marks.MarkClean(Rig.Bank(Rom));
    // One load step covers the slot name, the file name, the shown label and the clean mark
    // together.
    Rig.History.CommitUndoStep("Load Bank");

    Rig.History.Undo();
    EXPECT_EQ(Rig.Bank(Rom).FileName(), "bank4.syx");
    EXPECT_EQ(Rig.RomLabel, "NoBank.syx") << "the label the bank had before the load";
    EXPECT_FALSE(Rig.Dirty(Rom));
    Rig.History.Redo();
    EXPECT_EQ(Rig.Bank(Rom).FileName(), "loaded.syx");
    EXPECT_EQ(Rig.RomLabel, "loaded.syx");
    EXPECT_EQ(Rig.Name(Rom, 0), Padded("Loa:Ded"));
}

TEST_F(ChangeHistoryTest, TheLibraryComesBackWithItsMarkAndItsFilter) {
    ASSERT_TRUE(Rig.Lib.Add(Rig.Bank(1).Slot(0)));
    Rig.History.CommitUndoStep("Add to Library");
    ASSERT_TRUE(Rig.Lib.Modified());
    Rig.Calls.clear();

    // Undo empties the library, clears its modified mark and re-runs the filter so its shown rows
    // match.
    Rig.History.Undo();
    EXPECT_EQ(Rig.Lib.Count(), 0);
    EXPECT_FALSE(Rig.Lib.Modified());
    EXPECT_NE(std::find(Rig.Calls.begin(), Rig.Calls.end(), "filter"), Rig.Calls.end())
        << "the rows the filter shows follow";
    Rig.History.Redo();
    // ASSERT stops the test here rather than let Patch(0) be read from an empty library.
    ASSERT_EQ(Rig.Lib.Count(), 1);
    EXPECT_EQ(Rig.Lib.Patch(0).Name(), Padded("Old:Bank 1"));
    EXPECT_TRUE(Rig.Lib.Modified());
}

TEST_F(ChangeHistoryTest, ClearingForgetsEveryStep) {
    Edit(0, "New:Name");
    Edit(1, "New:Name");
    Rig.Calls.clear();
    // Clearing reports a single "changed". Afterwards Undo has nothing to act on, so bank 1 keeps
    // New:Name, and the step limit stays at its default.
    Rig.History.ClearUndoHistory();
    EXPECT_EQ(Rig.History.UndoText(), "");
    EXPECT_EQ(Rig.Calls, std::vector<std::string>{"changed"});
    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(1, 0), Padded("New:Name"));
    EXPECT_EQ(Rig.History.UndoLimit(), TUndoHistory::DefaultLimit);
}

} // namespace
