// The bank views' controller on its own: what a click marks, which keys are commands, when a
// press sounds a patch, the rename box's target and the commands a transfer on the bank
// refuses. The rest of the run is a recording host.
#include "BankViewsController.h"

#include "DumpBuilder.h"
#include "OptionGroups.h"
#include "Patchbank.h"
#include "RecordingView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// Serves both as the ROM view's tab and as the index where SetUp builds the ROM bank.
constexpr int Rom = RomTab;

/// What the controller asked of the run, in order.
struct TRecordingHost {
    // Every hook either logs a fixed string to Calls or reads a host field; the cases compare
    // Calls word for word, so these formats are what they spell.
    TBankViewsHooks Hooks() {
        TBankViewsHooks h;
        h.Running = [this] { return Runs; };
        h.TransferOn = [this](const TPatchBank& bank) {
            // Only a transfer, not an import, on the very bank held in XferBank counts; with
            // XferBank null, no bank is ever under a transfer.
            return Runs == TRunning::Transfer && &bank == XferBank;
        };
        h.Audition = [this](const TPatchRec& patch) {
            std::string name = patch.NamePart();
            // Cuts the trailing padding: slot "Tst:B1S1" padded to 16 logs as "audition B1S1". An
            // all-space name gives npos + 1, which wraps to 0 and empties the string.
            name.erase(name.find_last_not_of(' ') + 1);
            Calls.push_back("audition " + name);
        };
        h.ForgetRomFetch = [this] { Calls.push_back("forget rom fetch"); };
        h.LeaveLibrary = [this] { Calls.push_back("leave library"); };
        h.MarkDirty = [this](const TPatchBank& bank) {
            // Logs BankNumber, so a user bank logs its own number and the ROM bank logs
            // RomBankNumber.
            Calls.push_back("dirty " + std::to_string(bank.BankNumber()));
        };
        h.CommitUndoStep = [this](const std::string& label) { Calls.push_back("step " + label); };
        h.HistoryKey = [this](int key, TShiftState) {
            // The shift state is dropped; only the key code is logged.
            Calls.push_back("history " + std::to_string(key));
        };
        h.LoadBank = [this] { Calls.push_back("load bank"); };
        h.SaveBank = [this] { Calls.push_back("save bank"); };
        h.UpdateSelectionButtons = [this] { Calls.push_back("selection buttons"); };
        // Hands back the host's own EditBuffer, so whatever a test sets there is what Compare puts
        // beside a single mark.
        h.EditBufferPatch = [this]() -> const TPatchRec& { return EditBuffer; };
        return h;
    }

    TRunning Runs = TRunning::None;
    const TPatchBank* XferBank = nullptr;
    TPatchRec EditBuffer;
    std::vector<std::string> Calls;
};

class BankViewsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds one bank per view; the ROM bank goes at index Rom with TPatchBank::RomBankNumber,
        // and the others take their index as their number.
        for (int n = 0; n < 5; ++n) {
            const int number = n == Rom ? TPatchBank::RomBankNumber : n;
            Banks.push_back(std::make_unique<TPatchBank>(W.Ctx, number, "Bank", true));
            for (int s = 0; s < 4; ++s) {
                // Only slots 0 to 3 get names, each carrying the loop index; that is why the ROM
                // bank's slot 0 reads Tst:B4S0 in the details test.
                std::string name = "Tst:B" + std::to_string(n) + "S" + std::to_string(s);
                name.resize(16, ' ');
                Banks.back()->Slot(s).SetName(name, W.Ctx.Sizes);
            }
        }
        // The views' commands act on the current user bank: user bank 1 here.
        W.World.SetCurUserBank(1);
        // Built last, after the current user bank is set. Press belongs to the fixture, so a test
        // can record a press elsewhere, as the library press does.
        Views = std::make_unique<TBankViewsController>(
            Host.Hooks(), Windows, W.Ctx, W.Dialogs, Options,
            std::array<TPatchBank*, 5>{Banks[0].get(), Banks[1].get(), Banks[2].get(),
                                       Banks[3].get(), Banks[4].get()},
            Press);
    }
    TPatchBank& Bank(int view) { return *Banks[static_cast<size_t>(view)]; }
    // Walks the slots upward, so the result is always sorted and the cases list marks in ascending
    // order.
    std::vector<int> Marked(int view) {
        std::vector<int> marked;
        for (int s = 0; s < TPatchBank::SlotCount; ++s) {
            if (Bank(view).Slot(s).Selected()) {
                marked.push_back(s);
            }
        }
        return marked;
    }
    // Deselects first, so exactly the given slots end up marked; an empty list clears the bank.
    void Mark(int view, std::vector<int> slots) {
        Bank(view).DeselectAll();
        for (int s : slots) {
            Bank(view).Slot(s).SetSelected(true);
        }
    }
    // A press followed by the click the view raises; the controller acts only on a click that
    // follows its own press in that view.
    void Click(int view, int slot, TShiftState shift = {},
               TMouseButton button = TMouseButton::Left) {
        Views->MouseDown(view, button, shift, slot);
        Views->Click(view);
    }

    TTestWorld W;
    TOptionGroups Options;
    TRecordingHost Host;
    TRecordingView View;
    TRecordedViews Windows{View};
    TViewPress Press;
    std::vector<std::unique_ptr<TPatchBank>> Banks;
    std::unique_ptr<TBankViewsController> Views;
};

} // namespace

// Shift extends from the lowest mark: {3, 7} clicked at 9 gives 3 to 9, and {6} clicked at 2 gives
// 2 to 6. Ctrl and Shift together mark the clicked slot alone.
TEST_F(BankViewsControllerTest, AClickMarksByItsButtonAndKeys) {
    const struct {
        const char* What;
        std::vector<int> Before;
        int Slot;
        TShiftState Shift;
        TMouseButton Button;
        std::vector<int> After;
    } cases[] = {
        {"plain", {1, 2}, 5, {}, TMouseButton::Left, {5}},
        {"ctrl adds", {1}, 5, {.Ctrl = true}, TMouseButton::Left, {1, 5}},
        {"ctrl takes away", {1, 5}, 5, {.Ctrl = true}, TMouseButton::Left, {1}},
        {"shift below", {3, 7}, 9, {.Shift = true}, TMouseButton::Left, {3, 4, 5, 6, 7, 8, 9}},
        {"shift above", {6}, 2, {.Shift = true}, TMouseButton::Left, {2, 3, 4, 5, 6}},
        {"shift on nothing", {}, 4, {.Shift = true}, TMouseButton::Left, {4}},
        {"ctrl shift", {1}, 3, {.Shift = true, .Ctrl = true}, TMouseButton::Left, {3}},
        {"right extends", {2}, 4, {}, TMouseButton::Right, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Mark(1, c.Before);
        // A mark in another view, to show that each click clears every other view.
        Bank(2).Slot(0).SetSelected(true);
        Host.Calls.clear();
        Click(1, c.Slot, c.Shift, c.Button);
        EXPECT_EQ(Marked(1), c.After);
        EXPECT_EQ(Marked(2), std::vector<int>{}) << "the other views lose their marks";
        // The focus index is the view plus one: view 1 gives 2, and the tab cases below give 1, 4
        // and 5.
        EXPECT_EQ(Views->FocusView(), 2);
        EXPECT_NE(std::find(Host.Calls.begin(), Host.Calls.end(), "leave library"),
                  Host.Calls.end());
        ASSERT_FALSE(Host.Calls.empty());
        // The selection buttons are refreshed last, after the marks have settled.
        EXPECT_EQ(Host.Calls.back(), "selection buttons");
    }
}

TEST_F(BankViewsControllerTest, AClickWithoutItsOwnPressChangesNothing) {
    Mark(1, {2});
    Views->Click(1); // a keyboard move's click
    EXPECT_EQ(Marked(1), std::vector<int>{2});

    // Up from row 5 marks row 4 and drops the press, so the click that follows is taken as the key
    // move's and slot 5 stays unmarked.
    Views->MouseDown(1, TMouseButton::Left, {}, 5);
    Views->KeyDown(1, TKey::Up, {}, 5); // the press is dropped by a key
    Views->Click(1);
    EXPECT_EQ(Marked(1), std::vector<int>{4}) << "the move marked 4; no click marked 5";

    Views->MouseDown(1, TMouseButton::Left, {}, 6);
    // A press recorded in the library grid replaces the pending view press.
    Press.Press(TViewPress::InLibrary); // then a press in the library grid
    Views->Click(1);
    EXPECT_EQ(Marked(1), std::vector<int>{4}) << "only the Up key's move marked";

    Views->MouseDown(1, TMouseButton::Left, {}, 6);
    // A press in view 1 released as a click on view 2 marks nothing in view 1.
    Views->Click(2); // released over another view
    EXPECT_EQ(Marked(1), std::vector<int>{4});
}

TEST_F(BankViewsControllerTest, NoPatchSoundsWhileATransferRuns) {
    const struct {
        TRunning Runs;
        bool Sounds;
    } cases[] = {{TRunning::None, true}, {TRunning::Import, true}, {TRunning::Transfer, false}};
    // XferBank stays null, so TransferOn is false for every bank, yet the Transfer case sounds
    // nothing: auditions are refused on the running state alone, while an import still lets them
    // sound.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Runs));
        Host.Runs = c.Runs;
        Bank(1).DeselectAll();
        Host.Calls.clear();
        // The right press on unmarked slot 1 sounds it, the double click on 2 sounds and marks it,
        // and Down from 2 sounds 3 and marks it alone, leaving {3}.
        Views->MouseDown(1, TMouseButton::Right, {}, 1); // an unmarked slot
        Views->DoubleClick(1, 2);
        Views->KeyDown(1, TKey::Down, {}, 2);
        const std::vector<std::string> sounded = {"audition B1S1", "audition B1S2",
                                                  "audition B1S3"};
        std::vector<std::string> auditions;
        for (const auto& call : Host.Calls) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            if (call.rfind("audition", 0) == 0) {
                auditions.push_back(call);
            }
        }
        EXPECT_EQ(auditions, c.Sounds ? sounded : std::vector<std::string>{});
        EXPECT_EQ(Marked(1), std::vector<int>{3}) << "the marks move all the same";
    }
}

TEST_F(BankViewsControllerTest, KeysRunTheirCommandsOnTheViewsBank) {
    const struct {
        int Key;
        TShiftState Shift;
        TRunning Runs;
        bool Command;
        std::vector<std::string> Calls;
    } cases[] = {
        {TKey::Delete, {}, TRunning::None, true, {"dirty 1", "step Delete"}},
        {TKey::V, {.Ctrl = true}, TRunning::None, true, {"dirty 1", "step Paste"}},
        {TKey::L, {.Ctrl = true}, TRunning::None, true, {"load bank"}},
        {TKey::O, {.Ctrl = true}, TRunning::Import, true, {"load bank"}},
        {TKey::S, {.Ctrl = true}, TRunning::None, true, {"save bank"}},
        {TKey::L, {.Ctrl = true}, TRunning::Transfer, true, {}}, // its button is disabled
        {TKey::S, {.Ctrl = true}, TRunning::Transfer, true, {}},
        {TKey::Z, {.Ctrl = true}, TRunning::None, true, {"history 90"}},
        {TKey::Y, {.Ctrl = true}, TRunning::None, true, {"history 89"}},
        {TKey::C, {.Ctrl = true}, TRunning::None, true, {}},
        {TKey::C, {}, TRunning::None, false, {}},
        {TKey::Enter, {}, TRunning::None, false, {}},
    };
    // A true result means the key was taken as a command. Ctrl+C returns true yet asks nothing of
    // the host, while plain C and Enter return false and are left to the view. With XferBank null,
    // Ctrl+L and Ctrl+S are still refused under Transfer.
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.Key) + " ctrl " + std::to_string(c.Shift.Ctrl));
        Host.Runs = c.Runs;
        Host.Calls.clear();
        EXPECT_EQ(Views->KeyDown(1, c.Key, c.Shift, 0), c.Command);
        EXPECT_EQ(Host.Calls, c.Calls);
    }
    Host.Runs = TRunning::None;
    // Ctrl+A marks every slot, SlotCount of them.
    EXPECT_TRUE(Views->KeyDown(1, TKey::A, {.Ctrl = true}, 0));
    EXPECT_EQ(static_cast<int>(Marked(1).size()), TPatchBank::SlotCount);
}

TEST_F(BankViewsControllerTest, TheRenameBoxRenamesTheSlotItWasPreparedFor) {
    Mark(1, {2});
    // A right press on a marked slot opens the menu and fixes the rename target on that slot.
    Views->MouseDown(1, TMouseButton::Right, {}, 2);
    EXPECT_EQ(View.MenusOpened, 1);
    EXPECT_EQ(View.RenameSlot, 2);
    Views->EditClick();
    EXPECT_TRUE(Views->RenameBoxShowing());
    // A key in another view while the box shows does not move its target.
    Views->KeyDown(3, TKey::Down, {}, 0);
    // The colon goes in after the first three characters, so "Pad" shows as "Pad:".
    EXPECT_EQ(Views->EditKeyUp("Pad", 'D'), "Pad:") << "the colon comes after the type";
    // Enter inserts the colon and cuts the text to 16 characters: "Pad:" plus "Warm Strings" makes
    // 16, so " And More" is dropped.
    EXPECT_EQ(Views->EditKeyUp("PadWarm Strings And More", TKey::Enter), "Pad:Warm Strings");
    EXPECT_FALSE(Views->RenameBoxShowing());
    EXPECT_EQ(Bank(1).Slot(2).Name().substr(0, 16), "Pad:Warm Strings");
    EXPECT_EQ(Host.Calls.back(), "step Rename");

    // A tab change closes the box without renaming.
    Views->EditClick();
    // Changing tab closes the box; the Enter that follows returns its text unchanged and renames
    // nothing.
    Views->ShowTab(Rom);
    EXPECT_FALSE(Views->RenameBoxShowing());
    EXPECT_EQ(Views->EditKeyUp("Xyz:Nothing", TKey::Enter), "Xyz:Nothing");
    EXPECT_EQ(Bank(1).Slot(2).Name().substr(0, 16), "Pad:Warm Strings");
}

TEST_F(BankViewsControllerTest, ATransferOnTheBankRefusesWhatWouldCrossIt) {
    const struct {
        const char* What;
        // A pointer to a member command, called below through ->*.
        void (TBankViewsController::*Command)();
        // Binds to the controller's static message, so each case names the exact text the dialog
        // must show.
        const std::string& Warning;
    } cases[] = {
        {"paste", &TBankViewsController::PasteClick, TBankViewsController::PasteDuringTransfer},
        {"delete", &TBankViewsController::DeleteClick, TBankViewsController::DeleteDuringTransfer},
        {"swap", &TBankViewsController::SwapClick, TBankViewsController::SwapDuringTransfer},
        {"rename", &TBankViewsController::EditClick, TBankViewsController::RenameDuringTransfer},
    };
    Mark(1, {2, 3});
    // The right press on marked slot 2 makes bank 1 the one acted on and prepares the rename box,
    // before the transfer is set running.
    Views->MouseDown(1, TMouseButton::Right, {}, 2);
    Host.Runs = TRunning::Transfer;
    Host.XferBank = &Bank(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Host.Calls.clear();
        // Scripts the warning each command must raise; ScriptDone then checks it was shown, and
        // the empty Calls checks that nothing was marked or stepped.
        W.Dialogs.ExpectMessage(TMessageKind::Warning, c.Warning);
        (Views.get()->*c.Command)();
        EXPECT_TRUE(W.Dialogs.ScriptDone());
        EXPECT_EQ(Host.Calls, std::vector<std::string>{});
    }
    // A transfer on another bank refuses nothing.
    Host.XferBank = &Bank(0);
    Host.Calls.clear();
    // With the transfer on bank 0, the swap of marks 2 and 3 goes ahead and logs its mark and undo
    // step.
    Views->SwapClick();
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"dirty 1", "step Swap"}));
}

TEST_F(BankViewsControllerTest, TheTabDecidesTheActionBankAndTheFocus) {
    const struct {
        int Tab;
        int CurUserBank;
        int ActionBank;
        int Focus;
    } cases[] = {{0, 0, 0, 1}, {3, 3, 3, 4}, {Rom, 3, TPatchBank::RomBankNumber, 5}, {1, 1, 1, 2}};
    // A user tab acts on its own bank; the ROM tab acts on the ROM bank whatever the current user
    // bank is, 3 in that case.
    for (const auto& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.Tab));
        W.World.SetCurUserBank(c.CurUserBank);
        Views->ShowTab(c.Tab);
        EXPECT_EQ(Views->Tab(), c.Tab);
        EXPECT_EQ(Views->ActionBank().BankNumber(), c.ActionBank);
        EXPECT_EQ(Views->FocusView(), c.Focus);
    }
    Views->FocusLibrary();
    EXPECT_EQ(Views->FocusView(), TBankViewsController::LibraryFocus);
}

// Details shows the slot the menu was opened over (or the slot double clicked with Alt);
// Compare sets two marked slots side by side, or one marked slot beside the edit buffer.
TEST_F(BankViewsControllerTest, DetailsAndCompareTakeTheirPresetsFromTheMarks) {
    // A blank edit buffer gives Compare a right side when only one slot is marked.
    Host.EditBuffer.SetBuiltInBlank(W.Ctx.Sizes);
    Mark(1, {1, 3});
    // The marks are 1 and 3, but the menu opens over 3, and Details follows the menu's slot rather
    // than the first mark.
    Views->MouseDown(1, TMouseButton::Right, {}, 3);
    Views->DetailsClick();
    ASSERT_EQ(W.Dialogs.Details.size(), 1u);
    EXPECT_EQ(W.Dialogs.Details[0].Title, "Details: Tst:B1S3");
    EXPECT_EQ(W.Dialogs.Details[0].Facts.at(1).second, "User bank 1, slot 3");
    // Two marks are compared side by side, with the lower slot on the left.
    Views->CompareClick();
    ASSERT_EQ(W.Dialogs.Comparisons.size(), 1u);
    EXPECT_EQ(W.Dialogs.Comparisons[0].LeftTitle, "User bank 1, slot 1");
    EXPECT_EQ(W.Dialogs.Comparisons[0].RightTitle, "User bank 1, slot 3");

    Mark(Rom, {2});
    Views->MouseDown(Rom, TMouseButton::Right, {}, 2);
    // A single mark, in the ROM bank, is compared against the edit buffer.
    Views->CompareClick();
    ASSERT_EQ(W.Dialogs.Comparisons.size(), 2u);
    EXPECT_EQ(W.Dialogs.Comparisons[1].LeftTitle, "ROM bank, slot 2");
    EXPECT_EQ(W.Dialogs.Comparisons[1].RightTitle, "Edit buffer");

    Views->ShowDetails(Rom, 0);
    // Rows -1 and 500 open no dialog, so only slot 0 adds one.
    Views->ShowDetails(Rom, -1);  // the title row
    Views->ShowDetails(Rom, 500); // no such slot
    ASSERT_EQ(W.Dialogs.Details.size(), 2u);
    EXPECT_EQ(W.Dialogs.Details[1].Title, "Details: Tst:B4S0");
}
