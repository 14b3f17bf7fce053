// The operations a program without windows drives the workspace through, against the virtual
// synth on the in-process driver: the devices chosen for one run, banks and the edit buffer
// fetched and sent, and every refusal leaving what the workspace holds as it was.
#include "DumpBuilder.h"
#include "PatchMessages.h"
#include "VirtualSynthWorkspace.h"

#include <chrono>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

using TOp = TWorkspace::TOpResult;

// Each test builds the workspace with Make() or ConnectForRun() before touching Ws, and all of
// them share the Proteus dump sizes and the 128-preset Bank below.
class OperationsTest : public TVirtualSynthWorkspace {
protected:
    /// Connected through the operations, as velcora-cli connects: input first, then output.
    void ConnectForRun() {
        // The devices can only be chosen once the workspace exists.
        Make();
        ASSERT_TRUE(Ws->UseDeviceForRun(TPort::SynthInput, SynthPort));
        ASSERT_TRUE(Ws->UseDeviceForRun(TPort::SynthOutput, SynthPort));
        // The synth counts as connected once it is found and its ROM list has reached the view; if
        // that takes longer than 20 seconds, the test stops here.
        ASSERT_TRUE(PumpUntil([&] { return Ws->Status().SynthFound && !View.RomList.empty(); },
                              std::chrono::seconds(20)));
        // Transfers are started only after the synth's edit buffer shows, so no test races the
        // connection's own traffic.
        ASSERT_TRUE(PumpUntil([&] { return ShowsSynthEditBuffer(); }, std::chrono::seconds(20)));
        // These pauses are set only after the connection has settled, so they apply to the
        // transfers the tests start.
        Ws->SetTimeBetweenSysex(0);
        Ws->SetTimeBetweenPatches(1);
    }
    // Returns false if a transfer still runs after 60 seconds; callers assert on it rather than
    // read bytes that are half transferred.
    bool WaitForTransferEnd() {
        return PumpUntil([&] { return !Ws->Status().TransferRunning; }, std::chrono::seconds(60));
    }
    // Reads the name from the virtual synth's own user preset, not from the workspace's copy, so a
    // check shows what actually reached the synth.
    std::string SynthName(int bank, int slot) {
        return Synth.With([&](emu::TVirtualSynth& s) { return s.UserPreset(bank, slot).Name(); });
    }

    const TDumpSizes Sizes = TDumpSizes::ForModelClass(TModelClass::Proteus);
    // One bank's bytes: 128 Proteus-sized dumps in a row. Another last argument (900 below) gives
    // a second bank that can be told apart from this one.
    const std::vector<uint8_t> Bank = MakeDumps(Sizes, 128, 500);
};

TEST_F(OperationsTest, DevicesAreFoundByNameAndChosenWithoutTouchingTheSavedOnes) {
    Make();
    const struct {
        const char* What;
        TPort Port;
        std::string Name;
        bool Listed;
    } cases[] = {
        {"the synth as input", TPort::SynthInput, SynthPort, true},
        {"the synth as output", TPort::SynthOutput, SynthPort, true},
        {"letter case aside", TPort::SynthOutput, "VELCORA virtual SYNTH", true},
        {"the keyboard", TPort::KbdInput, KeyboardPort, true},
        {"None is no device", TPort::SynthInput, TWorkspace::NoDevice, false},
        {"an unknown name", TPort::SynthOutput, "Nowhere", false},
        {"an empty name", TPort::SynthInput, "", false},
    };
    // This first pass only asks whether a name is listed; the refusals are tried in the second
    // pass, once every name has been checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Ws->DeviceListed(c.Port, c.Name), c.Listed);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.Listed) {
            EXPECT_FALSE(Ws->UseDeviceForRun(c.Port, c.Name));
        }
    }
    // After every refused name has been tried, the synth input is still closed.
    EXPECT_FALSE(Ws->Status().SynthInput.Open) << "a refused name opens nothing";

    ASSERT_TRUE(Ws->UseDeviceForRun(TPort::SynthInput, SynthPort));
    // The name in lower case still opens the synth port, so names match without regard to letter
    // case.
    ASSERT_TRUE(Ws->UseDeviceForRun(TPort::SynthOutput, "velcora virtual synth"));
    EXPECT_TRUE(Ws->Status().SynthInput.Open);
    EXPECT_TRUE(Ws->Status().SynthOutput.Open);
    ASSERT_TRUE(PumpUntil([&] { return Ws->Status().SynthFound; }, std::chrono::seconds(20)));
    // Choices made for one run are not saved: after the write, each of the three keys is still
    // absent from the INI.
    Ws->WriteDeviceChoices();
    for (TPort port : {TPort::SynthInput, TPort::SynthOutput, TPort::KbdInput}) {
        EXPECT_EQ(Ini("MidiDevices", KeyOf(port)), "(absent)") << KeyOf(port);
    }
}

TEST_F(OperationsTest, ADeviceThatFailsToOpenIsListedButStaysClosedWithItsError) {
    Make();
    ASSERT_TRUE(Ws->DeviceListed(TPort::SynthInput, BusyPort));
    Dialogs.ExpectMessage(TMessageKind::Error,
                          "The MIDI device is already in use by another program.");
    // Through the error boundary, as every caller runs an operation: the port's error is
    // shown there.
    Ws->RunGuarded([this] { Ws->UseDeviceForRun(TPort::SynthInput, BusyPort); });
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_FALSE(Ws->Status().SynthInput.Open);
    // A device that failed to open leaves no saved choice behind.
    EXPECT_EQ(Ini("MidiDevices", "Input"), "(absent)");
}

TEST_F(OperationsTest, ABankSentIsOnTheSynthAndFetchedBackTheSame) {
    ConnectForRun();
    // SendBank returns as soon as the transfer starts; TransferRunning and CurUserBank are already
    // set before any patch has been sent.
    ASSERT_EQ(Ws->SendBank(2, Bank), TOp::Started);
    EXPECT_TRUE(Ws->Status().TransferRunning);
    EXPECT_EQ(Ws->Status().CurUserBank, 2);
    ASSERT_TRUE(WaitForTransferEnd());
    // Drain runs before the synth's presets are read.
    Synth.Drain();
    for (int slot : {0, 64, 127}) {
        EXPECT_EQ(SynthName(2, slot), MadeName(slot)) << slot;
    }
    // In Status().Dirty, bank n sits at index n + 2, so bank 2 is index 4.
    EXPECT_TRUE(Ws->Status().Dirty[2 + 2]) << "bank 2 no longer holds its own file";
    EXPECT_EQ(Ws->Status().UndoText, "Load Bank");

    // Bank 2 is fetched back into the program's bank 1 by sending it there first, so that a
    // fetch that wrote nothing would show.
    ASSERT_EQ(Ws->SendBank(1, MakeDumps(Sizes, 128, 900)), TOp::Started);
    ASSERT_TRUE(WaitForTransferEnd());
    ASSERT_EQ(Ws->GetBank(2), TOp::Started);
    EXPECT_TRUE(Ws->Status().TransferRunning);
    ASSERT_TRUE(WaitForTransferEnd());
    EXPECT_TRUE(Dialogs.Shown().empty());
    // The stamped parts of each dump may differ; the exact size is checked on the next line.
    ExpectSameExceptStamped(Bank, Ws->BankBytes(2), Sizes, true);
    EXPECT_EQ(Ws->BankBytes(2).size(), Bank.size());
}

TEST_F(OperationsTest, TheFourBanksMakeOneAllBanksFile) {
    ConnectForRun();
    std::vector<uint8_t> all;
    for (int n = 0; n < 4; ++n) {
        // The all-banks file is banks 0 to 3 joined in that order, with nothing between them.
        Append(all, Ws->BankBytes(n));
    }
    EXPECT_EQ(Ws->AllUserBanksBytes(), all);
}

TEST_F(OperationsTest, TheEditBufferSentIsOnTheSynthAndFetchedBackTheSame) {
    ConnectForRun();
    TMadeDump made;
    made.Seed = 77;
    made.Name = "Pad:Round Trip";
    const std::vector<uint8_t> dump = MakeDump(Sizes, made);
    ASSERT_EQ(Ws->SendEditBuffer(dump), TOp::Started);
    // The view shows category and name as one 16-character name: "Pad:Round Trip" is 14
    // characters, so two blanks follow it.
    EXPECT_EQ(View.EditCategory + ":" + View.EditName, "Pad:Round Trip  ");
    // Only the first 14 characters are compared, which leaves out the synth's padding.
    ASSERT_TRUE(PumpUntil([&] { return SynthEditBuffer().substr(0, 14) == "Pad:Round Trip"; },
                          std::chrono::seconds(10)));

    // The program's copy renamed only, so that a fetch that took nothing would show.
    Ws->EditPatch().SetName("Led:Local Only", Sizes);
    ASSERT_EQ(Ws->GetEditBuffer(), TOp::Started);
    // GetEditBuffer sets AwaitingDump at once; it clears when the dump has arrived.
    EXPECT_TRUE(Ws->Status().AwaitingDump);
    ASSERT_TRUE(PumpUntil([&] { return !Ws->Status().AwaitingDump; }, std::chrono::seconds(10)));
    ExpectSameExceptStamped(dump, Ws->EditBufferBytes(), Sizes, true);
    EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(OperationsTest, BytesOrBanksRefusedChangeNothing) {
    ConnectForRun();
    ASSERT_EQ(Ws->SendBank(0, Bank), TOp::Started);
    ASSERT_TRUE(WaitForTransferEnd());
    std::vector<uint8_t> cut = Bank;
    // Dropping the last 100 bytes leaves the final preset incomplete, which is reported as a
    // truncated file.
    cut.resize(cut.size() - 100);
    std::vector<uint8_t> damaged = Bank;
    // The first packet of preset 6 without its end byte.
    damaged[5 * static_cast<size_t>(Sizes.TotalSize()) + static_cast<size_t>(Sizes.PacketSize(0)) -
            1] = 0x00;
    const std::vector<uint8_t> otherSynth =
        MakeDumps(TDumpSizes::ForModelClass(TModelClass::Audity), 128);
    const struct {
        const char* What;
        int Bank;
        std::vector<uint8_t> Bytes;
        TOp Result;
        TMessageKind Kind;
        std::string Said; ///< empty: no box
    } cases[] = {
        {"bank -1", -1, Bank, TOp::BadBank, {}, ""},
        {"bank 4, the ROM tab's number", 4, Bank, TOp::BadBank, {}, ""},
        {"bank 99, the ROM bank's number", 99, Bank, TOp::BadBank, {}, ""},
        {"empty bytes", 0, {}, TOp::BadBytes, TMessageKind::Warning, msg::EmptyFile},
        {"a file cut in a preset", 0, cut, TOp::BadBytes, TMessageKind::Warning,
         msg::TruncatedFile},
        {"a damaged preset", 0, damaged, TOp::BadBytes, TMessageKind::Warning,
         msg::DamagedPreset(6)},
        {"another model's sizes", 0, otherSynth, TOp::BadBytes, TMessageKind::Warning,
         msg::DifferentSynth},
        {"not a dump at all",
         0,
         {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
         TOp::BadBytes,
         TMessageKind::Warning,
         msg::DifferentSynth},
    };
    // Each refusal is compared against this snapshot of bank 0, so a partly applied send would
    // show.
    const std::vector<uint8_t> before = Ws->BankBytes(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A bad bank number is refused without any box; only the refusals of bad bytes expect a
        // warning.
        if (!c.Said.empty()) {
            Dialogs.ExpectMessage(c.Kind, c.Said);
        }
        EXPECT_EQ(Ws->SendBank(c.Bank, c.Bytes), c.Result);
        EXPECT_TRUE(Dialogs.ScriptDone());
        EXPECT_FALSE(Ws->Status().TransferRunning);
        EXPECT_EQ(Ws->BankBytes(0), before) << "the bank is as it was";
        // A bank number that cannot be sent to cannot be fetched either, and it has no bytes to
        // read.
        if (c.Result == TOp::BadBank) {
            EXPECT_EQ(Ws->GetBank(c.Bank), TOp::BadBank);
            EXPECT_FALSE(Ws->Status().TransferRunning);
            EXPECT_TRUE(Ws->BankBytes(c.Bank).empty());
        }
    }

    // A single patch is refused without a box, as the window's own load of one is.
    const std::vector<uint8_t> patch = MakeDump(Sizes);
    std::vector<uint8_t> unframed = patch;
    // Zeroes the end byte of the first packet.
    unframed[static_cast<size_t>(Sizes.PacketSize(0)) - 1] = 0x00;
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } patches[] = {
        {"empty bytes", {}},
        {"not a dump at all", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {"a dump cut short", std::vector<uint8_t>(patch.begin(), patch.begin() + 700)},
        {"a packet without its end", unframed},
    };
    const std::vector<uint8_t> editBefore = Ws->EditBufferBytes();
    // Counts the boxes shown so far, so any box raised by the edit-buffer refusals below would
    // show.
    const size_t boxes = Dialogs.Shown().size();
    for (const auto& c : patches) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Ws->SendEditBuffer(c.Bytes), TOp::BadBytes);
        EXPECT_EQ(Ws->EditBufferBytes(), editBefore) << "the edit buffer is as it was";
    }
    EXPECT_EQ(Dialogs.Shown().size(), boxes) << "no box";
}

TEST_F(OperationsTest, WhileAFetchRunsEveryOtherTransferIsRefusedAndNothingIsLoaded) {
    ConnectForRun();
    // The fetch fills program bank 1 while the refusals below are tried.
    ASSERT_EQ(Ws->GetBank(1), TOp::Started);
    ASSERT_TRUE(Ws->Status().TransferRunning);
    const std::vector<uint8_t> editBefore = Ws->EditBufferBytes();

    // Both the bank being fetched and a different one are refused.
    for (int bank : {1, 0}) {
        SCOPED_TRACE(bank);
        EXPECT_EQ(Ws->SendBank(bank, Bank), TOp::Refused);
        EXPECT_EQ(Ws->GetBank(bank), TOp::Refused);
    }
    EXPECT_EQ(Ws->Status().CurUserBank, 1) << "the fetch keeps filling its bank";
    // The fetch has not reached its last slot yet: the refused bytes would show there.
    EXPECT_NE(Ws->UserBank(1).Slot(127).Name(), MadeName(127));
    // Only one message is scripted for the two edit-buffer calls that follow, and only
    // GetEditBuffer's text is given.
    Dialogs.ExpectMessage(TMessageKind::Warning, "A transfer is running.\nWait for it to end, or "
                                                 "cancel it, before getting the edit buffer.");
    EXPECT_EQ(Ws->GetEditBuffer(), TOp::Refused);
    EXPECT_EQ(Ws->SendEditBuffer(MakeDump(Sizes)), TOp::Refused);
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_EQ(Ws->EditBufferBytes(), editBefore);

    ASSERT_TRUE(WaitForTransferEnd());
    // Once the fetch has ended, neither bank holds the made names, so none of the refused sends
    // wrote to them.
    for (int slot : {0, 127}) {
        EXPECT_NE(Ws->UserBank(1).Slot(slot).Name(), MadeName(slot))
            << "the refused bytes never reached the bank being fetched";
        EXPECT_NE(Ws->UserBank(0).Slot(slot).Name(), MadeName(slot));
    }
}

TEST_F(OperationsTest, ASendRunningIsCancelled) {
    ConnectForRun();
    ASSERT_EQ(Ws->SendBank(3, Bank), TOp::Started);
    ASSERT_TRUE(Ws->Status().TransferRunning);
    // The cancel takes effect at once: TransferRunning is already false on the next line.
    Ws->CancelTransfer();
    EXPECT_FALSE(Ws->Status().TransferRunning);
    // The fetch this starts is waited out, so the test does not end with a transfer still running.
    EXPECT_EQ(Ws->GetBank(0), TOp::Started) << "a transfer may start again";
    ASSERT_TRUE(WaitForTransferEnd());
}

TEST_F(OperationsTest, WhileAnImportRunsTheTransfersAreRefusedWithAWarning) {
    ConnectForRun();
    WriteBytes(Dir.File("a.syx"), MakeDump(Sizes));
    WriteBytes(Dir.File("b.syx"), MakeDump(Sizes, {.Seed = 2}));
    // The import is still running after ImportPaths returns, which lets the transfers below
    // collide with it.
    Ws->ImportPaths({Dir.File("a.syx"), Dir.File("b.syx")});
    ASSERT_TRUE(Ws->Status().ImportRunning);
    const std::vector<uint8_t> before = Ws->BankBytes(2);
    // Each refused transfer raises its own warning, so one is scripted before each call.
    Dialogs.ExpectMessage(TMessageKind::Warning, TTransfers::TransferDuringImport);
    EXPECT_EQ(Ws->SendBank(2, Bank), TOp::Refused);
    Dialogs.ExpectMessage(TMessageKind::Warning, TTransfers::TransferDuringImport);
    EXPECT_EQ(Ws->GetBank(2), TOp::Refused);
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_EQ(Ws->BankBytes(2), before);
    EXPECT_FALSE(Ws->Status().TransferRunning);

    // Cancelling the import before any file is read reports both files as not read.
    Dialogs.ExpectMessage(TMessageKind::Information, "Imported 0 presets from 0 files.\n"
                                                     "Import cancelled: 2 files not read.\n"
                                                     "Duplicates skipped: 0");
    Ws->CancelTransfer();
    EXPECT_FALSE(Ws->Status().ImportRunning);
}

} // namespace
