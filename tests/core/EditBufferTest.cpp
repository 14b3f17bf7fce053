// The edit buffer's commands as its panel drives them: the single-patch file and its
// remembered name, a rename on the synth and in the program, and a random patch.
#include "ByteStream.h"
#include "DumpBuilder.h"
#include "PatchWorld.h"
#include "Patchrec.h"
#include "VirtualSynthWorkspace.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace velcora;
using namespace velcora::test;

namespace {

// Runs the edit-buffer buttons against a workspace and a virtual synth. The helpers read the
// program's copy of the edit buffer back through a saved file, and the synth's copy from the
// virtual synth.
class EditBufferTest : public TVirtualSynthWorkspace {
protected:
    /// The name the program's edit buffer holds, as a saved file of it carries it.
    std::string ProgramCopyName(const std::string& file) {
        // The category and name given to the save only shape the proposal; the scripted answer
        // decides where the bytes go.
        Dialogs.ExpectSave("Save Patch Bank File", file);
        Ws->bbSaveEditBufClick("Any", "Name");
        const std::vector<uint8_t> bytes = ReadBytes(file);
        TPatchRec saved;
        TByteReader in(bytes);
        // A fresh world of Proteus sizes reads the file, so the name comes from the saved bytes
        // alone.
        const TPatchWorld world(Sizes);
        EXPECT_EQ(saved.ReadDump(in, world.Context()), TReadResult::Ok);
        return saved.Name();
    }
    std::string SynthEditBufferName() {
        Synth.Drain();
        return SynthEditBuffer();
    }

    // Proteus sizes are used both to build dumps and to read saved files back.
    const TDumpSizes Sizes = TDumpSizes::ForModelClass(TModelClass::Proteus);
    const std::string LoadTitle = "Load Patch Bank File";
    const std::string SaveTitle = "Save Patch Bank File";
    // The settings section the tests check keys under once a synth is connected.
    const std::string Section = "Proteus 2000_0";
};

} // namespace

// Both cases run on one connection, so the second rename replaces the first on both copies.
TEST_F(EditBufferTest, RenameNamesTheSynthsEditBufferAndTheProgramsCopyAlike) {
    Connect();
    const struct {
        std::string Category;
        std::string Name;
        std::string Result;
    } cases[] = {
        {"Pa", "Lead", "Pa :Lead        "},
        // A name crosses to the synth and into the dump only as 7-bit text.
        {"Pad", "Caf\xE9 Noir", "Pad:Cafe Noir   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        Ws->bbRenameEditBufClick(c.Category, c.Name);
        // The synth receives the rename asynchronously, so the name is polled; on failure the name
        // actually seen is printed.
        EXPECT_TRUE(PumpUntil([&] { return SynthEditBufferName() == c.Result; }))
            << SynthEditBufferName();
        // The file is named after the category, so each case saves to its own file.
        EXPECT_EQ(ProgramCopyName(Dir.File(c.Category + ".syx")), c.Result);
    }
}

// The edit buffer's name is captured first; the wait ends only when the synth holds a different
// one and the view shows it, allowing up to ten seconds.
TEST_F(EditBufferTest, ARandomPatchArrivesInTheEditBuffer) {
    Connect();
    const std::string before = SynthEditBufferName();
    Ws->bbRandEditBufClick();
    ASSERT_TRUE(PumpUntil([&] { return SynthEditBufferName() != before && ShowsSynthEditBuffer(); },
                          std::chrono::seconds(10)));
    // The program's copy has to match the synth's new edit buffer, not just the view.
    EXPECT_EQ(ProgramCopyName(Dir.File("Random.syx")), SynthEditBufferName());
}

TEST_F(EditBufferTest, EditBufferRequestsWaitForARunningFetch) {
    // Each asks for the edit buffer, which would take the fetch's receive target, or renames
    // it between the fetch's requests (Enter in a name field, whose button is disabled).
    const struct {
        const char* What;
        std::function<void(TWorkspace&)> Command;
        const char* Warning;
    } cases[] = {
        {"random patch", [](TWorkspace& ws) { ws.bbRandEditBufClick(); },
         "A transfer is running.\nWait for it to end, or cancel it, before asking for a random "
         "patch."},
        {"get edit buffer", [](TWorkspace& ws) { ws.bbGetEditBufClick(); },
         "A transfer is running.\nWait for it to end, or cancel it, before getting the edit "
         "buffer."},
        {"rename edit buffer", [](TWorkspace& ws) { ws.bbRenameEditBufClick("Ren", "Renamed"); },
         "A transfer is running.\nWait for it to end, or cancel it, before renaming the edit "
         "buffer."},
    };
    // Each case connects anew, starts a bank fetch and issues its command during it; the workspace
    // is reset at the end so the next Connect starts clean.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Connect();
        const std::string editBuffer = View.EditCategory + ":" + View.EditName;
        const std::string programCopy = Ws->EditPatch().Name();
        Ws->bbGetBankClick();
        // The fetch has to be running when the command arrives, or the warning would not be shown.
        ASSERT_TRUE(Ws->Status().TransferRunning);
        Dialogs.ExpectMessage(TMessageKind::Warning, c.Warning);
        c.Command(*Ws);
        ASSERT_TRUE(
            PumpUntil([&] { return !Ws->Status().TransferRunning; }, std::chrono::seconds(60)));
        // Three slots spread over user bank 0 have to match the synth, so the command did not
        // redirect what the fetch received.
        for (int slot : {0, 64, 127}) {
            EXPECT_EQ(Ws->UserBank(0).Slot(slot).Name(), Synth.With([&](emu::TVirtualSynth& s) {
                return s.UserPreset(0, slot).Name();
            })) << "the fetch filled its own bank, slot "
                << slot;
        }
        // Both the view and the program's copy keep what they showed before the fetch.
        EXPECT_EQ(View.EditCategory + ":" + View.EditName, editBuffer);
        EXPECT_EQ(Ws->EditPatch().Name(), programCopy);
        Ws.reset();
    }
}

TEST_F(EditBufferTest, SendingTheEditBufferWithoutPortsSaysSo) {
    // A workspace made without a MIDI driver has no ports at all.
    Ws = std::make_unique<TWorkspace>(Dialogs, Views, IniPath(), Dir.Path(), Dir.Path());
    // The error comes from the boundary around the click, which is why the click runs inside
    // RunGuarded.
    Dialogs.ExpectMessage(TMessageKind::Error, "(Short Msg) Device not opened.");
    Ws->RunGuarded([&] { Ws->bbSendEditBufClick(); });
    EXPECT_FALSE(Ws->Status().TransferRunning);
}

// Cancel, a truncated file, then a good file: only the good file changes the remembered name and
// the view.
TEST_F(EditBufferTest, LoadingRemembersTheFileOnlyWhenOneWasRead) {
    Connect();
    TMadeDump made;
    made.Name = "Ld :From A File ";
    WriteBytes(Dir.File("Good.syx"), MakeDump(Sizes, made));
    const std::vector<uint8_t> good = MakeDump(Sizes, made);
    WriteBytes(Dir.File("Cut.syx"), {good.begin(), good.begin() + 100});
    const std::string shown = View.EditCategory + ":" + View.EditName;
    const std::string start = Ws->Status().EditFile;
    // Identification has already set a remembered name, so the cancel has something to write.
    ASSERT_FALSE(start.empty());

    // A cancelled dialog still writes the remembered name.
    Dialogs.ExpectOpen(LoadTitle, "");
    Ws->bbLoadEditBufClick();
    EXPECT_EQ(Ws->Status().EditFile, start);
    EXPECT_EQ(Ini(Section, "EditFile"), start);

    Dialogs.ExpectOpen(LoadTitle, Dir.File("Cut.syx"));
    Dialogs.ExpectMessage(TMessageKind::Warning, "This file is for a different synth.\n   Can't "
                                                 "load this file for connected synth.");
    Ws->bbLoadEditBufClick();
    EXPECT_EQ(Ws->Status().EditFile, start);
    EXPECT_EQ(View.EditCategory + ":" + View.EditName, shown);

    Dialogs.ExpectOpen(LoadTitle, Dir.File("Good.syx"));
    Ws->bbLoadEditBufClick();
    EXPECT_EQ(Ws->Status().EditFile, Dir.File("Good.syx"));
    EXPECT_EQ(Ini(Section, "EditFile"), Dir.File("Good.syx"));
    // The 16-character name splits into the three-character category and the rest after ':'.
    EXPECT_EQ(View.EditCategory, "Ld ");
    EXPECT_EQ(View.EditName, "From A File ");
}

// The program's own folder may be read-only or hold no Patches folder: the edit-buffer file
// dialogs start where the person last loaded or saved an edit buffer, else in the synth's
// Patches work folder.
TEST_F(EditBufferTest, TheFileDialogsStartAtTheLastEditBufferFileElseInThePatchesFolder) {
    // Mine exists and Gone does not, so one remembered folder is usable and the other is not.
    std::filesystem::create_directories(Dir.File("Mine"));
    const struct {
        const char* What;
        std::string EditFile;  ///< empty: no key
        std::string PatchFile; ///< empty: no key
        std::string Start;     ///< relative to the Patches work folder when not absolute
    } cases[] = {
        {"nothing remembered", "", "", "Patch.syx"},
        {"the last file, in a folder still there", Dir.File("Mine/Warm.syx"), "",
         Dir.File("Mine/Warm.syx")},
        {"the last file's folder gone", Dir.File("Gone/Warm.syx"), "", "Patch.syx"},
        {"a name of the synth's own", "", "Own.syx", "Own.syx"},
        {"a name with folders of its own", "", "Elsewhere/Own.syx", "Own.syx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from a settings file holding only its own keys; the inner block ends
        // the TIniFile's lifetime before Connect.
        std::filesystem::remove(IniPath());
        {
            TIniFile ini(IniPath());
            if (!c.EditFile.empty()) {
                ini.WriteString(Section, "EditFile", c.EditFile);
            }
            if (!c.PatchFile.empty()) {
                ini.WriteString(Section, "PatchFile", c.PatchFile);
            }
        }
        Connect();
        // Connect may fail fatally; returning here stops the later cases from running on a broken
        // workspace.
        if (HasFatalFailure()) {
            return;
        }
        // Starts beginning with '/' are used as they are; the others are joined to the Patches
        // work folder, so "Elsewhere/Own.syx" ends up as Own.syx there.
        const std::string start =
            c.Start.front() == '/' ? c.Start : Ws->Folders().PatchesDir + c.Start;
        EXPECT_EQ(Ws->Status().EditFile, start);
        Dialogs.ExpectOpen(LoadTitle, "");
        Ws->bbLoadEditBufClick();
        ASSERT_FALSE(Dialogs.Shown().empty());
        EXPECT_EQ(Dialogs.Shown().back().FileName, start);
        Dialogs.ExpectSave(SaveTitle, "");
        Ws->bbSaveEditBufClick("Pad", "Warm");
        // The folder keeps everything up to its last '/', so a start of ".../Mine/Warm.syx" gives
        // the proposal ".../Mine/Pad_Warm.syx".
        const std::string folder = start.substr(0, start.find_last_of('/') + 1);
        EXPECT_EQ(Dialogs.Shown().back().FileName, folder + "Pad_Warm.syx");
        Ws.reset();
    }
}

// Make builds the workspace without connecting a synth, so no section is known; the saved file is
// still remembered for this run.
TEST_F(EditBufferTest, NoSynthSectionIsWrittenBeforeASynthIsKnown) {
    Make();
    Dialogs.ExpectOpen(LoadTitle, "");
    Ws->bbLoadEditBufClick();
    Dialogs.ExpectSave(SaveTitle, Dir.File("Early.syx"));
    Ws->bbSaveEditBufClick("Pad", "Early");
    EXPECT_EQ(Ws->Status().EditFile, Dir.File("Early.syx"));
    EXPECT_EQ(Ini("", "EditFile"), "(absent)");
}

TEST_F(EditBufferTest, SavingProposesTheNameBesideTheRememberedFile) {
    Connect();
    WriteBytes(Dir.File("Kept.syx"), {1, 2, 3});
    Dialogs.ExpectOpen(LoadTitle, "");
    Ws->bbLoadEditBufClick(); // the remembered name as identification left it
    const std::string start = Ws->Status().EditFile;
    const std::string folder = start.substr(0, start.find_last_of('/') + 1);

    // Cancelled at the backup question: nothing written, nothing remembered.
    Dialogs.ExpectSave(SaveTitle, Dir.File("Kept.syx"));
    Dialogs.ExpectMessage(TMessageKind::Confirmation,
                          "   File exists !\n\nShall I make a backup? (*.BAK)\n\n(NO to overwrite)",
                          TAnswer::Cancel);
    Ws->bbSaveEditBufClick("Pad", "  Warm Strings ");
    // The save dialog is searched for because the backup question is shown too, so it need not be
    // the last dialog.
    const auto save =
        std::find_if(Dialogs.Shown().begin(), Dialogs.Shown().end(),
                     [](const auto& d) { return d.Type == TShownDialog::TType::Save; });
    ASSERT_NE(save, Dialogs.Shown().end());
    // The proposal trims the name's outer spaces but keeps the inner one.
    EXPECT_EQ(save->FileName, folder + "Pad_Warm Strings.syx");
    EXPECT_EQ(ReadBytes(Dir.File("Kept.syx")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Ws->Status().EditFile, start);

    Dialogs.ExpectSave(SaveTitle, Dir.File("Saved.syx"));
    Ws->bbSaveEditBufClick("Pad", "Warm Strings");
    // The saved file is one whole edit-buffer dump, TotalSize bytes long.
    EXPECT_EQ(ReadBytes(Dir.File("Saved.syx")).size(), static_cast<size_t>(Sizes.TotalSize()));
    EXPECT_EQ(Ws->Status().EditFile, Dir.File("Saved.syx"));
    EXPECT_EQ(Ini(Section, "EditFile"), Dir.File("Saved.syx"));
}
