// The transfers on their own: the record of the job under way and the refusals it decides,
// the assembly of a fetched dump, and the synth's cancel. The synth record talks to a link
// that only records; the rest of the run is a set of recording hooks.
#include "Transfers.h"

#include "DumpMaker.h"
#include "IniFile.h"
#include "PatchWorld.h"
#include "PresetNumber.h"
#include "RecordingSynthLink.h"
#include "ScriptedDialogs.h"
#include "SynthTexts.h"
#include "TempDir.h"
#include "TestApp.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;

/// The transfers with everything they reach.
struct TRig {
    // Builds four user banks, the hooks and then the transfers over all of them, so T is made last
    // and can hold the members declared before it. Hooks the tests check write into
    // ProgressVisible, Caption and the two end counters; the others do nothing. Dispatching always
    // answers false, so the refusal while a message is dispatched never applies here.
    TRig() {
        EnsureApp();
        // Pauses return at once, so no test waits in real time.
        Synth.Pause = [](int) {};
        Synth.ModelName = "Proteus 2000";
        Synth.Version = "1.04";
        for (int n = 0; n < 4; ++n) {
            Banks[static_cast<size_t>(n)] =
                std::make_unique<TPatchBank>(Ctx, n, "User " + std::to_string(n), true);
        }
        TTransferHooks h;
        h.ShowProgress = [this](bool visible, int, int) { ProgressVisible = visible; };
        h.ShowCursor = [](int, int) {};
        h.SetCaption = [this](const std::string& caption) { Caption = caption; };
        h.EnableCommands = [] {};
        h.ShowMixAndMorph = [] {};
        h.ShowEditBufferName = [] {};
        h.ReopenSynthInput = [] {};
        h.SynthChannel = [] { return uint8_t{0}; };
        h.Dispatching = [] { return false; };
        h.FetchEnded = [this] { ++FetchesEnded; };
        h.SendEnded = [this] { ++SendsEnded; };
        h.RomBankFetched = [] {};
        // Each guarded step runs straight away with no wrapper, so whatever a step throws reaches
        // the test.
        h.Guarded = [](const std::function<void()>& step) { step(); };
        T = std::make_unique<TTransfers>(
            TTransferRecords{
                World, Synth, Ini,
                TUserBanks{Banks[0].get(), Banks[1].get(), Banks[2].get(), Banks[3].get()}, Rom,
                Edit, Dialogs},
            std::move(h));
        // The dumps awaited go to the transfers, as the session hands them on.
        Link.OnAwait = [this](ISynthLink::TReply reply) {
            if (reply == ISynthLink::TReply::Dump || reply == ISynthLink::TReply::EditBufferDump) {
                T->AwaitDump(reply == ISynthLink::TReply::EditBufferDump);
            }
        };
    }

    // n must be 0 to 3; there is no range check.
    TPatchBank& Bank(int n) { return *Banks[static_cast<size_t>(n)]; }

    /// A fetch of slot 5 of user bank 1, whose request is out.
    void FetchSlot5OfBank1() {
        World.SetCurUserBank(1);
        Bank(1).DeselectAll();
        Bank(1).Slot(5).SetSelected(true);
        T->StartGet(Bank(1), true);
        ASSERT_EQ(T->Running(), TRunning::Transfer);
        ASSERT_TRUE(T->AwaitingDump());
    }
    void Receive(const std::vector<TBytes>& messages) {
        // Each message is copied first, so the caller's vectors stay unchanged whatever the
        // handler does with its argument.
        for (TBytes m : messages) {
            T->HandlePresetDump(m);
        }
    }
    static std::vector<TBytes> DumpOf(TModelClass modelClass, const std::string& name) {
        TMadeDump made;
        made.Name = name;
        // Low 5 and High 1 match slot 5 of bank 1, the address FetchSlot5OfBank1 asks for.
        made.Low = 5;
        made.High = 1;
        // Packet sizes follow the model class, so dumps of different classes differ in shape.
        return MakeOpenLoopPackets(TDumpSizes::ForModelClass(modelClass), made);
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TPatchWorld World;
    // Bound to World, which is declared before it and so already exists.
    const TPatchContext& Ctx = World.Context();
    TRecordingSynthLink Link;
    TSynth Synth{Link};
    TIniFile Ini{Dir.File("Velcora.INI")};
    std::array<std::unique_ptr<TPatchBank>, 4> Banks;
    TPatchBank Rom{Ctx, TPatchBank::RomBankNumber, "ROM", true};
    TPatchRec Edit;
    // Declared last and built in the constructor body, after everything it refers to.
    std::unique_ptr<TTransfers> T;

    bool ProgressVisible = false;
    std::string Caption;
    int FetchesEnded = 0;
    int SendsEnded = 0;
};

// gtest builds a new fixture for each test, so each test gets its own rig.
class TransfersTest : public ::testing::Test, protected TRig {};

TEST_F(TransfersTest, TheJobUnderWayDecidesWhatIsRefused) {
    const std::string warning = "A transfer walks this bank.";
    enum class TJob { None, Import, FetchBank1 };
    const struct {
        const char* What;
        TJob Job;
        bool TransferRefused;
        bool ImportWarning;
        bool OnBank1;
    } cases[] = {
        {"nothing runs", TJob::None, false, false, false},
        {"an import runs", TJob::Import, true, true, false},
        {"a fetch of bank 1 runs", TJob::FetchBank1, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A second rig, apart from the fixture's own, so no case sees the previous case's import
        // or fetch.
        TRig fresh; // a record that starts from nothing each time
        TTransfers& t = *fresh.T;
        if (c.Job == TJob::Import) {
            t.ImportStarted();
        } else if (c.Job == TJob::FetchBank1) {
            fresh.FetchSlot5OfBank1();
        }
        // The warning must be scripted before TransferRefused, which shows it during an import; a
        // running fetch refuses without a dialog.
        if (c.ImportWarning) {
            fresh.Dialogs.ExpectMessage(TMessageKind::Warning, TTransfers::TransferDuringImport);
        }
        EXPECT_EQ(t.TransferRefused(), c.TransferRefused);
        EXPECT_EQ(t.TransferOn(fresh.Bank(1)), c.OnBank1);
        EXPECT_FALSE(t.TransferOn(fresh.Bank(2)));
        // Bank 2 is never walked, so it is never refused and no warning is scripted for it.
        EXPECT_FALSE(t.RefusedOnTransferBank(fresh.Bank(2), warning));
        if (c.OnBank1) {
            fresh.Dialogs.ExpectMessage(TMessageKind::Warning, warning);
        }
        EXPECT_EQ(t.RefusedOnTransferBank(fresh.Bank(1), warning), c.OnBank1);
        EXPECT_TRUE(fresh.Dialogs.ScriptDone());
    }
}

// The bank tabs follow the person except while a fetch fills the current user bank: a send
// and a ROM fetch walk their own bank, an import none.
TEST_F(TransfersTest, OnlyAFetchIntoAUserBankHoldsTheCurrentBank) {
    const struct {
        const char* What;
        std::function<void()> Start;
        bool Holds;
    } cases[] = {
        {"nothing runs", [] {}, false},
        {"a fetch into user bank 1",
         [this] {
             World.SetCurUserBank(1);
             T->StartGet(Bank(1), false);
         },
         true},
        {"a send of user bank 1", [this] { T->StartSend(Bank(1), false); }, false},
        {"a ROM fetch",
         [this] {
             T->PrepareRomGet(0, 2, true);
             T->StartGet(Rom, false);
         },
         false},
        {"an import", [this] { T->ImportStarted(); }, false},
    };
    // All cases share one rig, so each ends its job and checks for None before the next begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Start();
        EXPECT_EQ(T->FetchingUserBank(), c.Holds);
        if (T->Running() == TRunning::Import) {
            T->ImportEnded();
        } else {
            T->Cancel();
        }
        ASSERT_EQ(T->Running(), TRunning::None);
    }
}

TEST_F(TransfersTest, AnImportKeepsTheRecordUntilItEnds) {
    T->ImportStarted();
    Dialogs.ExpectMessage(TMessageKind::Warning, TTransfers::TransferDuringImport);
    // During an import, StartGet shows the warning and leaves the import as the running job.
    T->StartGet(Bank(0), false);
    EXPECT_EQ(T->Running(), TRunning::Import);
    EXPECT_TRUE(Link.Sent.empty()) << "no request left";
    T->ImportEnded();
    EXPECT_EQ(T->Running(), TRunning::None);
    EXPECT_FALSE(T->TransferRefused());
}

TEST_F(TransfersTest, AWholeDumpLandsInTheSlotAskedFor) {
    FetchSlot5OfBank1();
    Receive(DumpOf(TModelClass::Proteus, "Brs:Horn Sect   "));
    EXPECT_EQ(Bank(1).Slot(5).Name(), "Brs:Horn Sect   ");
    EXPECT_FALSE(T->AwaitingDump());
    // The fetch does not end on storing; it ends when the bank timer fires and finds nothing more
    // selected.
    EXPECT_TRUE(T->BankTimer().isActive());
    EXPECT_EQ(Caption, "Proteus 2000 (Ver: 1.04 )  : User Bank 1 : 5 Brs:Horn Sect   ");
    T->BankTimerTimer();
    EXPECT_EQ(T->Running(), TRunning::None);
    EXPECT_EQ(FetchesEnded, 1);
    EXPECT_FALSE(ProgressVisible);
}

TEST_F(TransfersTest, ADumpThatIsNotWholeLeavesThePatchAsItWas) {
    const auto whole = DumpOf(TModelClass::Proteus, "Brs:Horn Sect   ");
    // Drops the fourth message entirely.
    auto lost = whole;
    lost.erase(lost.begin() + 3);
    auto cut = whole;
    // A packet of n bytes keeps its first n/2 (255 gives 127) and is closed again with 0xF7, the
    // SysEx end byte.
    cut[3].resize(cut[3].size() / 2);
    cut[3].push_back(0xF7);
    const struct {
        const char* What;
        std::vector<TBytes> Messages;
    } cases[] = {
        {"packet 3 lost", lost},
        {"packet 3 cut short", cut},
        {"a dump of another model class's shape",
         DumpOf(TModelClass::CommandStation, "Brs:Horn Sect   ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPatchRec& slot = Bank(1).Slot(5);
        // The slot is reset every case, so its header and name can be compared after the bad dump.
        slot.Init(Ctx);
        const auto before = slot.Dump().Slot(0);
        const TBytes header(before.begin(), before.end());
        const std::string name = slot.Name();
        FetchSlot5OfBank1();
        Receive(c.Messages);
        const auto after = slot.Dump().Slot(0);
        EXPECT_EQ(TBytes(after.begin(), after.end()), header);
        EXPECT_EQ(slot.Name(), name);
        // Since a bad dump leaves the request open, Cancel is needed to reset the running job for
        // the next case.
        EXPECT_TRUE(T->AwaitingDump()) << "the request stays open for the time-out";
        EXPECT_FALSE(T->BankTimer().isActive());
        EXPECT_EQ(T->Running(), TRunning::Transfer);
        T->Cancel();
        EXPECT_EQ(T->Running(), TRunning::None);
    }
}

TEST_F(TransfersTest, OnlyPresetDumpsAreTaken) {
    FetchSlot5OfBank1();
    TBytes cancel = sysex::Handshake(0, sysex::THandshakeKind::Cancel);
    // Each handler accepts only its own kind and returns false for anything else.
    EXPECT_FALSE(T->HandlePresetDump(cancel));
    EXPECT_FALSE(T->HandleHandshake(sysex::Handshake(0, sysex::THandshakeKind::Eof)))
        << "no checked send runs";
    EXPECT_FALSE(T->HandleCancel(DumpOf(TModelClass::Proteus, "Brs:Horn Sect   ")[0]));
}

TEST_F(TransfersTest, TheSynthsCancelEndsAFetchAndLeavesItsBankHalfFetched) {
    FetchSlot5OfBank1();
    Dialogs.ExpectMessage(TMessageKind::Warning, SynthCancelled);
    EXPECT_TRUE(T->HandleCancel(sysex::Handshake(0, sysex::THandshakeKind::Cancel)));
    EXPECT_EQ(T->Running(), TRunning::None);
    // Only the bank being fetched is marked half fetched.
    EXPECT_TRUE(T->HalfFetched(1));
    EXPECT_FALSE(T->HalfFetched(0));
    EXPECT_EQ(FetchesEnded, 1);
}

TEST_F(TransfersTest, AFailureEndsOnlyARunningTransfer) {
    // With nothing running, Fail does nothing and the end hook is not called.
    T->Fail();
    EXPECT_EQ(FetchesEnded, 0) << "nothing ran: nothing ends";
    FetchSlot5OfBank1();
    T->Fail();
    EXPECT_EQ(T->Running(), TRunning::None);
    EXPECT_TRUE(T->HalfFetched(1));
    EXPECT_EQ(FetchesEnded, 1);
    // Failing also stops the time-out timer, so it cannot fire later.
    EXPECT_FALSE(T->TimedOut().isActive());
}

TEST_F(TransfersTest, ARomPresetFetchedThroughTheEditBufferIsStoredAsThatPreset) {
    // ROM index 0, bank 2, through the edit buffer; RomGet stays true until the job ends.
    T->PrepareRomGet(0, 2, true);
    EXPECT_TRUE(T->RomGet()) << "the ROM lists are disabled while it runs";
    T->StartGet(Rom, false);
    ASSERT_EQ(T->Running(), TRunning::Transfer);
    TMadeDump made;
    made.Name = "Org:Full Draw   ";
    // The dump carries the edit buffer's address, as the synth answers an edit-buffer request.
    made.Low = EditBufferNumber;
    made.High = EditBufferNumber;
    Receive(MakeOpenLoopPackets(Ctx.Sizes, made));
    EXPECT_EQ(Rom.Slot(0).Name(), "Org:Full Draw   ");
    const auto header = Rom.Slot(0).Dump().Slot(0);
    // The header is rewritten to slot 0 and bank 2, the place prepared above, not the edit
    // buffer's address.
    EXPECT_EQ(header[7], 0);
    EXPECT_EQ(header[8], 2);
    EXPECT_EQ(Edit.Name(), TPatchRec().Name()) << "the edit buffer keeps what it held";
    T->Cancel();
    EXPECT_FALSE(T->RomGet()) << "the ROM lists are enabled again";
}

} // namespace
