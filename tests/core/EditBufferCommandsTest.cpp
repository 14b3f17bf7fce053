// The edit buffer's commands on their own: the synth record talks to a link that only
// records, the rest of the run is a few hooks, and the dialogs are scripted.
#include "EditBufferCommands.h"

#include "ByteStream.h"
#include "DumpBuilder.h"
#include "IniFile.h"
#include "IniSection.h"
#include "PresetNumber.h"
#include "RecordingSynthLink.h"
#include "RecordingView.h"
#include "SafeFile.h"
#include "Synth.h"
#include "SysexMessages.h"
#include "TempDir.h"
#include "TestApp.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;

// Builds one TEditBufferCommands over a link that only records, a settings file in a temporary
// folder and a recording view. Members are constructed in declaration order, so Link exists before
// Synth and Ini before Section. Commands is made last, in the constructor body, once everything it
// is handed already exists.
struct TRig {
    TRig() {
        EnsureApp();
        // The pause hook only records the requested milliseconds, so paced sending can be checked
        // through Pauses without any real waiting.
        Synth.Pause = [this](int milliseconds) { Pauses.push_back(milliseconds); };
        // Each rig starts with this remembered edit file inside its own temporary folder; tests
        // capture it as start to see whether a command replaced it.
        Synth.FileNames[TSynth::EditFile] = Dir.File("Patches/Patch.syx");
        TEditBufferHooks h;
        // The hooks capture this and read Running and Dispatching when called, so a test may
        // change those fields after the commands exist.
        h.Running = [this] { return Running; };
        h.Dispatching = [this] { return Dispatching; };
        // The boundary hook runs each step at once and counts it; the audition test needs the
        // count above zero to show that timer steps went through it.
        h.Guarded = [this](const std::function<void()>& step) {
            ++GuardedSteps;
            step();
        };
        // Commands is held by unique_ptr so it can be built here, after all the members it takes
        // by reference are constructed.
        Commands = std::make_unique<TEditBufferCommands>(Views, W.Ctx, W.Dialogs, Synth, Section,
                                                         Edit, std::move(h));
    }
    /// The synth as identification leaves it: a section of its own in the settings file.
    void Identify() { Synth.Section = "Proteus 2000_0"; }
    // "(absent)" as the default tells a missing key apart from a key written with an empty value.
    std::string EditFileKey() { return Ini.ReadString("Proteus 2000_0", "EditFile", "(absent)"); }
    // The view's two fields are joined with ':' as ComposeName joins them, so the result compares
    // directly with a 16-character patch name.
    std::string Shown() const { return View.EditCategory + ":" + View.EditName; }

    TTempDir Dir;
    TTestWorld W;
    TRecordingSynthLink Link;
    TSynth Synth{Link};
    TIniFile Ini{Dir.File("Velcora.INI")};
    TIniSection Section{Ini, Synth.Section};
    TRecordingView View;
    TRecordedViews Views{View};
    TPatchRec Edit;
    // None by default, so commands run unless a test sets Import or Transfer.
    TRunning Running = TRunning::None;
    bool Dispatching = false;
    int GuardedSteps = 0;
    std::vector<int> Pauses;
    std::unique_ptr<TEditBufferCommands> Commands;
};

// Fills only the name and seed of a dump description; tests that need two different dumps in one
// rig pass another seed, as with 11 and 3 below.
TMadeDump Made(const std::string& name, uint32_t seed = 7) {
    TMadeDump made;
    made.Name = name;
    made.Seed = seed;
    return made;
}

} // namespace

// The category is padded or cut to three characters and the name to twelve, joined by ':'. For
// example, "Pads" gives "Pad", and "A Name Too Long To Fit" keeps its first twelve characters, "A
// Name Too L". Inner spaces survive, so " Deep " becomes " Deep " plus six spaces.
TEST(EditBufferName, TheTwoFieldsMakeSixteenCharacters) {
    const struct {
        const char* Category;
        const char* Name;
        const char* Composed;
    } cases[] = {
        {"Pa", "Lead", "Pa :Lead        "},   {"Pads", "Warm", "Pad:Warm        "},
        {"", "", "   :            "},         {"Syn", "A Name Too Long To Fit", "Syn:A Name Too L"},
        {"Bs", " Deep ", "Bs : Deep       "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TEditBufferCommands::ComposeName(c.Category, c.Name), c.Composed) << c.Composed;
    }
}

// Every command is tried under each run state, each time with a fresh rig. Only Transfer refuses,
// showing that command's warning with nothing sent and no reply awaited. Import goes ahead like
// None, and one EditBufferDump reply is awaited.
TEST(EditBufferCommands, WhatAsksForTheEditBufferWaitsOnlyForATransfer) {
    const struct {
        const char* What;
        void (*Run)(TEditBufferCommands&);
        const std::string& Warning;
        size_t MessagesSent; ///< before the request, when not refused
    } commands[] = {
        {"random patch", [](TEditBufferCommands& c) { c.RandClick(); },
         TEditBufferCommands::RandomDuringTransfer, 2},
        {"get edit buffer", [](TEditBufferCommands& c) { c.GetClick(); },
         TEditBufferCommands::EditBufferDuringTransfer, 1},
        {"get edit buffer operation", [](TEditBufferCommands& c) { c.GetEditBuffer(); },
         TEditBufferCommands::EditBufferDuringTransfer, 1},
    };
    for (const auto& c : commands) {
        // Import is in the list to show that only a transfer, not every running job, blocks these
        // requests.
        for (const TRunning running : {TRunning::None, TRunning::Import, TRunning::Transfer}) {
            SCOPED_TRACE(std::string(c.What) + ", running " +
                         std::to_string(static_cast<int>(running)));
            TRig rig;
            rig.Running = running;
            const bool refused = running == TRunning::Transfer;
            if (refused) {
                // A scripted dialog fails ScriptDone unless it was shown, so a refusal must show
                // exactly this warning and a command that goes ahead must show no dialog at all.
                rig.W.Dialogs.ExpectMessage(TMessageKind::Warning, c.Warning);
            }
            c.Run(*rig.Commands);
            EXPECT_TRUE(rig.W.Dialogs.ScriptDone());
            if (refused) {
                EXPECT_TRUE(rig.Link.Sent.empty());
                EXPECT_TRUE(rig.Link.Awaited.empty());
                continue;
            }
            // ASSERT rather than EXPECT, because front() below needs at least one message.
            ASSERT_EQ(rig.Link.Sent.size(), c.MessagesSent);
            EXPECT_EQ(rig.Link.Awaited,
                      std::vector<ISynthLink::TReply>{ISynthLink::TReply::EditBufferDump});
            // Only the random patch sends two messages: the Randomize message first, then the
            // edit-buffer request counted in MessagesSent.
            if (c.MessagesSent == 2) {
                EXPECT_EQ(rig.Link.Sent.front(), sysex::Randomize(rig.W.Ctx.DeviceId));
            }
        }
    }
}

// One rig serves both calls; only Running changes between them, so the switch from Started to
// Refused comes from the running transfer alone.
TEST(EditBufferCommands, TheGetOperationTellsWhetherItWasRefused) {
    TRig rig;
    EXPECT_EQ(rig.Commands->GetEditBuffer(), TOpResult::Started);
    rig.Running = TRunning::Transfer;
    rig.W.Dialogs.ExpectMessage(TMessageKind::Warning,
                                TEditBufferCommands::EditBufferDuringTransfer);
    EXPECT_EQ(rig.Commands->GetEditBuffer(), TOpResult::Refused);
}

// Each case expects one PresetNameEdit message carrying the composed name, and the same name in
// the program's record. The Latin-1 byte \xE9 arrives as 'e', and "Synths" is cut to "Syn".
TEST(EditBufferCommands, RenameSendsTheSevenBitNameAndGivesItToTheProgramsCopy) {
    const struct {
        std::string Category;
        std::string Name;
        std::string Result;
    } cases[] = {
        {"Pa", "Lead", "Pa :Lead        "},
        {"Pad", "Caf\xE9 Noir", "Pad:Cafe Noir   "},
        {"Synths", "A Name Too Long To Fit", "Syn:A Name Too L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        TRig rig;
        // The record starts with a different name, so the check below can only pass if the rename
        // changed it.
        rig.W.Fill(rig.Edit, Made("Old:Name        "));
        rig.Commands->RenameClick(c.Category, c.Name);
        ASSERT_EQ(rig.Link.Sent.size(), 1u);
        EXPECT_EQ(rig.Link.Sent[0], sysex::PresetNameEdit(rig.W.Ctx.DeviceId, c.Result));
        EXPECT_EQ(rig.Edit.TypePart() + ":" + rig.Edit.NamePart(), c.Result);
    }
}

// Enter in a name field renames even while the disabled button does not: the name edit would
// cross a transfer, and a ROM preset fetched through the edit buffer would take the name.
TEST(EditBufferCommands, ARenameWaitsOnlyForATransfer) {
    for (const TRunning running : {TRunning::None, TRunning::Import, TRunning::Transfer}) {
        SCOPED_TRACE(static_cast<int>(running));
        TRig rig;
        rig.W.Fill(rig.Edit, Made("Old:Name        "));
        rig.Running = running;
        const bool refused = running == TRunning::Transfer;
        if (refused) {
            rig.W.Dialogs.ExpectMessage(TMessageKind::Warning,
                                        TEditBufferCommands::RenameEditBufferDuringTransfer);
        }
        rig.Commands->RenameClick("New", "Name");
        EXPECT_TRUE(rig.W.Dialogs.ScriptDone());
        EXPECT_EQ(rig.Link.Sent.size(), refused ? 0u : 1u);
        // A refused rename leaves the program's copy at "Old" as well as sending nothing.
        EXPECT_EQ(rig.Edit.TypePart(), refused ? "Old" : "New");
    }
}

// Three loads on one rig: one before Identify, one cancelled after it, and one of a truncated
// file.
TEST(EditBufferCommands, LoadingRemembersTheFileAndWritesItOnlyToAKnownSynthsSection) {
    TRig rig;
    const TBytes good = MakeDump(rig.W.Ctx.Sizes, Made("Ld :From A File "));
    WriteBytes(rig.Dir.File("Good.syx"), good);
    // The first 100 bytes of a good dump make a file that the load refuses with the
    // different-synth warning checked below.
    WriteBytes(rig.Dir.File("Cut.syx"), {good.begin(), good.begin() + 100});
    const std::string start = rig.Synth.FileNames[TSynth::EditFile];
    const std::string title = "Load Patch Bank File";

    // Before identification: remembered for the run, no key written.
    rig.W.Dialogs.ExpectOpen(title, rig.Dir.File("Good.syx"));
    rig.Commands->LoadClick();
    EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], rig.Dir.File("Good.syx"));
    EXPECT_EQ(rig.Ini.ReadString("", "EditFile", "(absent)"), "(absent)");
    EXPECT_EQ(rig.Shown(), "Ld :From A File ");

    // Identify gives the synth its settings section. The remembered name is then put back to the
    // starting one, so the cancelled load below shows that name written rather than Good.syx.
    rig.Identify();
    rig.Synth.FileNames[TSynth::EditFile] = start;
    // A cancelled dialog still writes the name remembered.
    rig.W.Dialogs.ExpectOpen(title, "");
    rig.Commands->LoadClick();
    EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], start);
    EXPECT_EQ(rig.EditFileKey(), start);
    ASSERT_FALSE(rig.W.Dialogs.Shown().empty());
    // The dialog is shown with the remembered name as its starting file.
    EXPECT_EQ(rig.W.Dialogs.Shown().back().FileName, start);

    // A file refused keeps both the patch and the name remembered.
    rig.W.Dialogs.ExpectOpen(title, rig.Dir.File("Cut.syx"));
    rig.W.Dialogs.ExpectMessage(TMessageKind::Warning, "This file is for a different synth.\n   "
                                                       "Can't load this file for connected synth.");
    rig.Commands->LoadClick();
    EXPECT_TRUE(rig.W.Dialogs.ScriptDone());
    EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], start);
    EXPECT_EQ(rig.EditFileKey(), start);
    // The name still comes from Good.syx, loaded in the first phase.
    EXPECT_EQ(rig.Edit.Name(), "Ld :From A File ");
}

// The proposal is the remembered file's folder, then the category, '_', the name with outer spaces
// trimmed, and ".syx". With "/data/Patches/Old.syx", "Pad" and "  Warm Strings " this gives
// "/data/Patches/Pad_Warm Strings.syx". A backslash folder is kept as it is, a bare file name
// gives no folder, and a blank name leaves "Pad_".
TEST(EditBufferCommands, SavingProposesCategoryAndTrimmedNameBesideTheRememberedFile) {
    const struct {
        const char* What;
        std::string Remembered;
        std::string Category;
        std::string Name;
        std::string Proposed;
    } cases[] = {
        {"a folder", "/data/Patches/Old.syx", "Pad", "  Warm Strings ",
         "/data/Patches/Pad_Warm "
         "Strings.syx"},
        {"Windows separators", "C:\\Patches\\Old.syx", "Bs", "Deep", "C:\\Patches\\Bs_Deep.syx"},
        {"no folder", "Old.syx", "Ld", "Solo", "Ld_Solo.syx"},
        {"a blank name", "/p/Old.syx", "Pad", "    ", "/p/Pad_.syx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRig rig;
        rig.Identify();
        rig.W.Fill(rig.Edit, Made("Pad:Warm        "));
        rig.Synth.FileNames[TSynth::EditFile] = c.Remembered;
        // The empty answer cancels the save dialog, so only the proposal is examined.
        rig.W.Dialogs.ExpectSave("Save Patch Bank File", "");
        rig.Commands->SaveClick(c.Category, c.Name);
        ASSERT_EQ(rig.W.Dialogs.Shown().size(), 1u);
        EXPECT_EQ(rig.W.Dialogs.Shown()[0].FileName, c.Proposed);
        // A cancelled dialog leaves its proposal as the name remembered.
        EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], c.Proposed);
        EXPECT_EQ(rig.EditFileKey(), c.Proposed);
    }
}

// The file exists when Save is answered. Yes copies the old bytes to Kept.BAK, replacing the
// extension, and then writes. No overwrites without a backup. Cancel writes nothing.
TEST(EditBufferCommands, ASaveOverAnExistingFileFollowsTheAnswerToTheBackupQuestion) {
    const TBytes old = {1, 2, 3};
    const struct {
        TAnswer Answer;
        bool NewFile;
        bool Backup;
    } cases[] = {
        {TAnswer::Yes, true, true}, {TAnswer::No, true, false}, {TAnswer::Cancel, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        TRig rig;
        rig.Identify();
        rig.W.Fill(rig.Edit, Made("Pad:Warm        "));
        // Captured before the save, so the Cancel case can show that the remembered name did not
        // move.
        const std::string start = rig.Synth.FileNames[TSynth::EditFile];
        const std::string path = rig.Dir.File("Kept.syx");
        WriteBytes(path, old);
        rig.W.Dialogs.ExpectSave("Save Patch Bank File", path);
        rig.W.Dialogs.ExpectMessage(
            TMessageKind::Confirmation,
            "   File exists !\n\nShall I make a backup? (*.BAK)\n\n(NO to overwrite)", c.Answer);
        rig.Commands->SaveClick("Pad", "Warm");
        // On Yes or No the file holds exactly the bytes EditBufferBytes returns; on Cancel it
        // keeps its three old bytes.
        EXPECT_EQ(ReadBytes(path), c.NewFile ? rig.Commands->EditBufferBytes() : old);
        EXPECT_EQ(FileExists(rig.Dir.File("Kept.BAK")), c.Backup);
        if (c.Backup) {
            EXPECT_EQ(ReadBytes(rig.Dir.File("Kept.BAK")), old);
        }
        // A save cancelled at the question remembers nothing.
        EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], c.NewFile ? path : start);
        // After Cancel no key exists at all, not even the starting name.
        EXPECT_EQ(rig.EditFileKey(), c.NewFile ? path : "(absent)");
    }
}

// No file exists at the chosen path, so no backup question is asked; the save writes the bytes,
// remembers the path and stores it under the synth's key.
TEST(EditBufferCommands, ASavedFileIsRememberedAndHoldsTheEditBuffer) {
    TRig rig;
    rig.Identify();
    rig.W.Fill(rig.Edit, Made("Pad:Warm        "));
    rig.W.Dialogs.ExpectSave("Save Patch Bank File", rig.Dir.File("Saved.syx"));
    rig.Commands->SaveClick("Pad", "Warm");
    EXPECT_EQ(rig.Synth.FileNames[TSynth::EditFile], rig.Dir.File("Saved.syx"));
    EXPECT_EQ(rig.EditFileKey(), rig.Dir.File("Saved.syx"));
    EXPECT_EQ(ReadBytes(rig.Dir.File("Saved.syx")), rig.Commands->EditBufferBytes());
}

// Only Started loads the bytes into the record and view and sends them. Refused and BadBytes leave
// record, view and link untouched. A transfer refuses, while 100 cut bytes or no bytes at all give
// BadBytes; an import does not block.
TEST(EditBufferCommands, SendEditBufferLoadsTheBytesOnlyWhenItMaySendThem) {
    const TDumpSizes sizes = TDumpSizes::ForModelClass(TModelClass::Proteus);
    const TBytes good = MakeDump(sizes, Made("New:Sent Patch  ", 11));
    const TBytes cut(good.begin(), good.begin() + 100);
    const struct {
        const char* What;
        TRunning Running;
        TBytes Bytes;
        TOpResult Result;
    } cases[] = {
        {"sent", TRunning::None, good, TOpResult::Started},
        {"sent during an import", TRunning::Import, good, TOpResult::Started},
        {"during a transfer", TRunning::Transfer, good, TOpResult::Refused},
        {"cut bytes", TRunning::None, cut, TOpResult::BadBytes},
        {"no bytes", TRunning::None, {}, TOpResult::BadBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRig rig;
        rig.W.Fill(rig.Edit, Made("Old:Kept Patch  "));
        // ShowName puts the old name on the view first, so the failing cases can show that the
        // view did not change.
        rig.Commands->ShowName();
        rig.Running = c.Running;
        EXPECT_EQ(rig.Commands->SendEditBuffer(c.Bytes), c.Result);
        if (c.Result != TOpResult::Started) {
            EXPECT_EQ(rig.Edit.Name(), "Old:Kept Patch  ");
            EXPECT_EQ(rig.Shown(), "Old:Kept Patch  ");
            EXPECT_TRUE(rig.Link.Sent.empty());
            EXPECT_TRUE(rig.Link.Short.empty());
            continue;
        }
        EXPECT_EQ(rig.Edit.Name(), "New:Sent Patch  ");
        EXPECT_EQ(rig.Shown(), "New:Sent Patch  ");
        // All Sound Off on every channel, then the dump into the synth's edit buffer.
        EXPECT_EQ(rig.Link.Short.size(), 16u);
        // The dump goes out as one message per packet, so a whole send is PacketCount messages.
        ASSERT_EQ(rig.Link.Sent.size(), static_cast<size_t>(TDumpSizes::PacketCount));
        // Bytes 7 and 8 of the first packet both carry EditBufferNumber in what the synth
        // receives.
        EXPECT_EQ(rig.Link.Sent[0][7], EditBufferNumber);
        EXPECT_EQ(rig.Link.Sent[0][8], EditBufferNumber);
        // The kept bytes must equal the input except where the helper allows for stamping, judged
        // with these sizes.
        ExpectSameExceptStamped(rig.Commands->EditBufferBytes(), good, sizes);
    }
}

// The made dump's High value is 2, so the end can show that the record keeps 2 at byte 8 while the
// copy sent carried EditBufferNumber there.
TEST(EditBufferCommands, AnAuditionSendsACopyPacedAndLeavesThePatchAsItWas) {
    TRig rig;
    rig.Synth.TimeBetweenSysex = 5;
    TPatchRec patch;
    TMadeDump made = Made("Aud:Heard       ");
    made.Low = 12;
    made.High = 2;
    rig.W.Fill(patch, made);
    // The record's own dump is written before the audition so it can be compared byte for byte
    // afterwards.
    TByteWriter before;
    patch.WriteDump(before, rig.W.Ctx);

    rig.Commands->Audition(patch);
    // Silence and the first message at once, the rest on the event loop, a pause apart.
    EXPECT_EQ(rig.Link.Short.size(), 16u);
    ASSERT_EQ(rig.Link.Sent.size(), 1u);
    EXPECT_EQ(rig.Link.Sent[0][7], EditBufferNumber);
    EXPECT_EQ(rig.Link.Sent[0][8], EditBufferNumber);
    // One packet has left, so PacketCount minus one remain queued for the event loop.
    EXPECT_EQ(rig.Commands->AuditionPending(), static_cast<size_t>(TDumpSizes::PacketCount - 1));
    // PumpUntil runs the event loop until the condition holds; ASSERT stops the test if the queue
    // never empties.
    ASSERT_TRUE(PumpUntil([&] { return rig.Commands->AuditionPending() == 0; }));
    EXPECT_EQ(rig.Link.Sent.size(), static_cast<size_t>(TDumpSizes::PacketCount));
    EXPECT_GT(rig.GuardedSteps, 0) << "the timer's steps run inside the error boundary";

    TByteWriter after;
    patch.WriteDump(after, rig.W.Ctx);
    EXPECT_EQ(after.Bytes(), before.Bytes());
    EXPECT_EQ(patch.Dump().Slot(0)[8], 2) << "the stored record keeps its own address";
}

// Three separate rigs: a flush, a send held back during dispatch, and a send of the edit buffer
// that cuts an audition short.
TEST(EditBufferCommands, WhatFollowsAnAuditionFindsItWholeOrReplacesIt) {
    {
        SCOPED_TRACE("a flush sends the rest at once, with the pauses");
        TRig rig;
        rig.Synth.TimeBetweenSysex = 5;
        TPatchRec patch;
        rig.W.Fill(patch, Made("Aud:Heard       "));
        rig.Commands->Audition(patch);
        // The flush sends the queued packets at once. With 5 ms between messages the pause hook is
        // called, which shows in Pauses.
        rig.Commands->FlushAudition();
        EXPECT_EQ(rig.Commands->AuditionPending(), 0u);
        EXPECT_EQ(rig.Link.Sent.size(), static_cast<size_t>(TDumpSizes::PacketCount));
        EXPECT_FALSE(rig.Pauses.empty());
    }
    {
        SCOPED_TRACE("no message leaves while a received message is dispatched");
        TRig rig;
        // A zero gap means only the Dispatching flag can be holding messages back here.
        rig.Synth.TimeBetweenSysex = 0;
        TPatchRec patch;
        rig.W.Fill(patch, Made("Aud:Heard       "));
        // While dispatching, not even the first packet leaves; it goes later from the event loop.
        rig.Dispatching = true;
        rig.Commands->Audition(patch);
        EXPECT_TRUE(rig.Link.Sent.empty());
        rig.Dispatching = false;
        ASSERT_TRUE(PumpUntil([&] { return rig.Commands->AuditionPending() == 0; }));
        EXPECT_EQ(rig.Link.Sent.size(), static_cast<size_t>(TDumpSizes::PacketCount));
    }
    {
        SCOPED_TRACE("the edit buffer sent drops the rest of the audition");
        TRig rig;
        // A 50 ms gap keeps the audition's second packet from leaving before SendClick runs.
        rig.Synth.TimeBetweenSysex = 50;
        TPatchRec patch;
        rig.W.Fill(patch, Made("Aud:Heard       "));
        rig.W.Fill(rig.Edit, Made("Edt:Sent        ", 3));
        rig.Commands->Audition(patch);
        ASSERT_EQ(rig.Link.Sent.size(), 1u);
        rig.Commands->SendClick();
        EXPECT_EQ(rig.Commands->AuditionPending(), 0u);
        // One audition packet plus the edit buffer's full PacketCount; the audition's remaining
        // packets are gone.
        ASSERT_EQ(rig.Link.Sent.size(), static_cast<size_t>(1 + TDumpSizes::PacketCount));
        // The condition is never true, so this only runs the event loop for 120 ms, longer than
        // two gaps, to let any leftover packet show up.
        PumpUntil([] { return false; }, std::chrono::milliseconds(120));
        EXPECT_EQ(rig.Link.Sent.size(), static_cast<size_t>(1 + TDumpSizes::PacketCount));
    }
}

// The edit buffer whose instruments live on a ROM the synth lacks would play silence there:
// Send asks first and sends nothing on No.
TEST(EditBufferCommands, SendAsksAboutRomsTheSynthLacks) {
    // The preset's first instrument lives on ROM id 14, and the synth is given one ROM with id 4,
    // so the edit buffer needs a ROM the synth lacks.
    TRig rig;
    TMadePreset made;
    made.Name = "Pad:Needs XL-2";
    made.Instrument[0] = 3;
    made.InstrumentRom[0] = 14;
    const auto bytes = MakePresetDump(rig.W.Ctx.Sizes, made);
    TByteReader in(bytes);
    // The record is read straight from the preset dump, so the ROM fields reach the edit buffer
    // unchanged.
    ASSERT_EQ(rig.Edit.ReadDump(in, rig.W.Ctx), TReadResult::Ok);
    rig.Synth.RomCount = 1;
    rig.Synth.Roms[0].Id = 4;
    const std::string question =
        "1 preset needs ROMs this synth does not have:\nPad:Needs XL-2 (XL-2)\nSend anyway?";
    rig.W.Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::No);
    // Answering No sends nothing; nothing has changed, so the same question comes again and Yes
    // lets the send go out.
    rig.Commands->SendClick();
    EXPECT_TRUE(rig.Link.Sent.empty());
    rig.W.Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::Yes);
    rig.Commands->SendClick();
    EXPECT_FALSE(rig.Link.Sent.empty());
    EXPECT_TRUE(rig.W.Dialogs.ScriptDone());
}
