// The bank panel's commands on their own: when a fetch marks its bank, which job a cancel
// ends, and the enabled states the commands report. The rest of the run is a recording
// stand-in; the tabs, the option groups and the operations are tested through the workspace.
#include "BankCommands.h"

#include "ByteStream.h"
#include "DumpBuilder.h"
#include "IniFile.h"
#include "Patchbank.h"
#include "RecordingSynthLink.h"
#include "Synth.h"
#include "TempDir.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

class BankCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 0; n < 4; ++n) {
            Banks[static_cast<size_t>(n)] =
                std::make_unique<TPatchBank>(W.Ctx, n, "User " + std::to_string(n), true);
        }
        // The commands act on the current user bank: user bank 1 here.
        W.World.SetCurUserBank(1);
        Commands = std::make_unique<TBankCommands>(
            TBankCommandRecords{W.World,
                                Ini,
                                Synth,
                                {Banks[0].get(), Banks[1].get(), Banks[2].get(), Banks[3].get()},
                                W.Dialogs},
            Hooks());
    }

    TBankCommandHooks Hooks() {
        const auto number = [](const TPatchBank& bank) {
            return std::to_string(bank.BankNumber());
        };
        TBankCommandHooks h;
        h.Running = [this] { return Runs; };
        h.TransferOn = [this](const TPatchBank& bank) {
            return Runs == TRunning::Transfer && &bank == XferBank;
        };
        h.TransferRefused = [this] { return Runs != TRunning::None; };
        h.FetchingUserBank = [] { return false; };
        h.StartGet = [this, number](TPatchBank& bank, bool onlyMarked) {
            Calls.push_back("get " + number(bank) + (onlyMarked ? " marked" : " all"));
            if (Starts) {
                Runs = TRunning::Transfer;
                XferBank = &bank;
            }
        };
        h.StartSend = [this, number](TPatchBank& bank, bool onlyMarked) {
            Calls.push_back("send " + number(bank) + (onlyMarked ? " marked" : " all"));
        };
        h.CancelTransfer = [this] { Calls.push_back("cancel transfer"); };
        h.CancelImport = [this] { Calls.push_back("cancel import"); };
        h.MarkDirty = [this, number](const TPatchBank& bank) {
            Calls.push_back("dirty " + number(bank));
        };
        h.CommitUndoStep = [this](const std::string& label) { Calls.push_back("step " + label); };
        h.ShowTab = [this](int tab) { Calls.push_back("tab " + std::to_string(tab)); };
        h.RestoreFocus = [this] { Calls.push_back("focus"); };
        h.EnableCommands = [this] { Calls.push_back("commands"); };
        return h;
    }

    TPatchBank& Bank(int n) { return *Banks[static_cast<size_t>(n)]; }

    TTempDir Dir;
    TIniFile Ini{Dir.File("velcora.ini")};
    TTestWorld W;
    TRecordingSynthLink Link;
    TSynth Synth{Link};
    std::array<std::unique_ptr<TPatchBank>, 4> Banks;
    std::unique_ptr<TBankCommands> Commands;

    TRunning Runs = TRunning::None;
    const TPatchBank* XferBank = nullptr;
    /// Whether the transfers take the next fetch.
    bool Starts = true;
    std::vector<std::string> Calls;
};

// Whatever a fetch brings replaces what its bank held, so the bank is marked modified the
// moment the fetch runs; a fetch that did not start, or a transfer on another bank, leaves
// the mark alone.
TEST_F(BankCommandsTest, AFetchMarksItsBankOnceItRuns) {
    const struct {
        const char* What;
        bool Selected;
        bool Starts;
        bool OtherBankBusy;
        std::vector<std::string> Calls;
    } cases[] = {
        {"Get Bank", false, true, false, {"get 1 all", "dirty 1"}},
        {"Get Selected", true, true, false, {"get 1 marked", "dirty 1"}},
        {"Get Bank refused", false, false, false, {"get 1 all"}},
        {"Get Selected with nothing marked", true, false, false, {"get 1 marked"}},
        {"a transfer on user bank 2 runs on", false, false, true, {"get 1 all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Runs = c.OtherBankBusy ? TRunning::Transfer : TRunning::None;
        XferBank = c.OtherBankBusy ? &Bank(2) : nullptr;
        Starts = c.Starts;
        Calls.clear();
        if (c.Selected) {
            Commands->GetSelectedClick();
        } else {
            Commands->GetBankClick();
        }
        EXPECT_EQ(Calls, c.Calls);
    }
}

// The one cancel button ends whichever job runs: an import's own cancel, else the
// transfers' (which ends nothing when nothing runs).
TEST_F(BankCommandsTest, TheCancelEndsTheJobUnderWay) {
    const struct {
        TRunning Runs;
        const char* Call;
    } cases[] = {
        {TRunning::None, "cancel transfer"},
        {TRunning::Transfer, "cancel transfer"},
        {TRunning::Import, "cancel import"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Runs));
        Runs = c.Runs;
        Calls.clear();
        Commands->CancelClick();
        EXPECT_EQ(Calls, std::vector<std::string>{c.Call});
    }
}

// Every command waits while a job runs; the selection commands want marks in the current
// user bank, and "User to Lib" only when it adds the marked slots alone.
TEST_F(BankCommandsTest, TheCommandsFollowTheJobAndTheCurrentBanksMarks) {
    const struct {
        const char* What;
        TRunning Runs;
        bool Marked;
        int UserToLib;
        bool Commands;
        bool GetSendSelected;
        bool UserToLibOn;
    } cases[] = {
        {"idle, whole bank to the library", TRunning::None, false, 0, true, false, true},
        {"idle, marked slots to the library", TRunning::None, false, 1, true, false, false},
        {"idle with marks", TRunning::None, true, 1, true, true, true},
        {"a transfer runs", TRunning::Transfer, true, 0, false, false, false},
        {"an import runs", TRunning::Import, true, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Runs = c.Runs;
        Bank(1).DeselectAll();
        // Marks in another bank do not count.
        Bank(2).Slot(3).SetSelected(true);
        if (c.Marked) {
            Bank(1).Slot(127).SetSelected(true);
        }
        Commands->ChooseOption(TOptionGroups::TGroup::UserToLib, c.UserToLib);
        TWorkspaceStatus s;
        Commands->FillStatus(s);
        EXPECT_EQ(s.CommandsEnabled, c.Commands);
        EXPECT_EQ(s.GetSendSelectedEnabled, c.GetSendSelected);
        EXPECT_EQ(s.UserToLibEnabled, c.UserToLibOn);
    }
}

} // namespace

// A preset whose instruments live on a ROM the synth lacks would play silence there: the
// person hears of it before the synth's bank is overwritten, and only of the slots that go.
TEST_F(BankCommandsTest, ASendOfPresetsNeedingMissingRomsWaitsForAYes) {
    const auto put = [this](int slot, int rom) {
        TMadePreset made;
        made.Name = "Pad:Slot " + std::to_string(slot);
        made.Instrument[0] = 1;
        made.InstrumentRom[0] = rom;
        const auto bytes = MakePresetDump(W.Ctx.Sizes, made);
        TByteReader in(bytes);
        ASSERT_EQ(Bank(1).Slot(slot).ReadDump(in, W.Ctx), TReadResult::Ok);
    };
    put(0, 4);
    put(5, 14);
    Bank(1).Slot(0).SetSelected(true);
    Synth.RomCount = 1;
    Synth.Roms[0].Id = 4;
    const std::string question =
        "1 preset needs ROMs this synth does not have:\nPad:Slot 5 (XL-2)\nSend anyway?";
    const struct {
        const char* What;
        bool Selected;
        bool Asked;
        TAnswer Answer;
        std::vector<std::string> Calls;
    } cases[] = {
        {"Send Bank, No", false, true, TAnswer::No, {}},
        {"Send Bank, Yes", false, true, TAnswer::Yes, {"send 1 all"}},
        {"Send Selected: slot 5 stays behind", true, false, TAnswer::Ok, {"send 1 marked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Calls.clear();
        if (c.Asked) {
            W.Dialogs.ExpectMessage(TMessageKind::Confirmation, question, c.Answer);
        }
        if (c.Selected) {
            Commands->SendSelectedClick();
        } else {
            Commands->SendBankClick();
        }
        EXPECT_EQ(Calls, c.Calls);
    }
    // Another job refuses the send with its own words: no question comes first.
    Runs = TRunning::Import;
    Calls.clear();
    Commands->SendBankClick();
    EXPECT_EQ(Calls, std::vector<std::string>{"send 1 all"});
}
