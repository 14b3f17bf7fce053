// The bank files on their own: what each of the bank panel's file commands tells the run
// (the mark, the history, the ROM label), the all-banks file, the end-of-run backups and the
// half-fetched banks they carry over, and the banks the settings remember.
#include "BankPartsRig.h"
#include "SafeFile.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// The ROM bank's tab in the rig; every list of marks puts it after user banks 0 to 3.
constexpr int Rom = TBankPartsRig::Rom;

// Dialog titles the scripted dialogs match exactly, including the double space in SaveAll.
const std::string LoadBank = "Load Patch Bank File";
const std::string SaveBank = "Save Patch Bank File";
const std::string LoadAll = "Load All User Patch Bank Files";
const std::string SaveAll = "Save All User  Patch Bank File";

class BankFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bank.syx holds 128 dumps, one bank. All.syx holds 512, four banks of 128, so slot 127 of
        // bank 3 gets dump 3*128+127 = 511.
        WriteBytes(Rig.Dir.File("Bank.syx"), MakeDumps(Rig.Ctx.Sizes, 128, 500));
        WriteBytes(Rig.Dir.File("All.syx"), MakeDumps(Rig.Ctx.Sizes, 512, 900));
        // The base is joined to the folder directly, so generation 1 of the backup becomes
        // Backup/EndBanks1.syx.
        Rig.Folders.BackupDir = Rig.Dir.File("Backup/");
        Rig.Folders.EndBanksBase = Rig.Folders.BackupDir + "EndBanks";
        // Load Bank and Save Bank act on the current user bank, so their cases touch only mark 1.
        Rig.World.SetCurUserBank(1);
    }
    /// Every bank edited and unsaved; the history starts here.
    void EditAll() {
        for (int tab : {0, 1, 2, 3, Rom}) {
            Rig.Rename(tab, 0, "Edi:Ted");
        }
        Rig.History.ClearUndoHistory();
        Rig.Calls.clear();
    }
    // User banks 0 to 3 first, then the ROM bank, the order every expected list uses.
    std::vector<bool> Marks() {
        return {Rig.Dirty(0), Rig.Dirty(1), Rig.Dirty(2), Rig.Dirty(3), Rig.Dirty(Rom)};
    }

    TBankPartsRig Rig;
    TScriptedDialogs& Dialogs = Rig.Dialogs;
};

TEST_F(BankFilesTest, EachFileCommandClearsItsMarksOnlyWhenAFileWasReadOrWritten) {
    using TCommand = void (TBankFiles::*)();
    // A cancelled and a completed Load Bank record the same calls, so only the marks tell whether
    // a file was read.
    const std::vector<std::string> loadBank = {"step Load Bank", "changed", "rx view 1"};
    const std::vector<std::string> saved = {"absorb"};
    // All five marks still set: what each cancelled case expects.
    const std::vector<bool> all = {true, true, true, true, true};
    const struct {
        const char* Name;
        TCommand Command;
        std::function<void(TScriptedDialogs&, const TTempDir&)> Script;
        std::vector<bool> Marks; ///< afterwards
        std::vector<std::string> Calls;
    } cases[] = {
        {"Load Bank cancelled", &TBankFiles::bbLoadBankClick,
         [](auto& d, auto&) { d.ExpectOpen(LoadBank, ""); }, all, loadBank},
        {"Load Bank",
         &TBankFiles::bbLoadBankClick,
         [](auto& d, auto& dir) { d.ExpectOpen(LoadBank, dir.File("Bank.syx")); },
         {true, false, true, true, true},
         loadBank},
        {"Save Bank cancelled", &TBankFiles::bbSaveBankClick,
         [](auto& d, auto&) { d.ExpectSave(SaveBank, ""); }, all, saved},
        {"Save Bank",
         &TBankFiles::bbSaveBankClick,
         [](auto& d, auto& dir) { d.ExpectSave(SaveBank, dir.File("Saved.syx")); },
         {true, false, true, true, true},
         saved},
        {"Load All cancelled",
         &TBankFiles::bbLoadAllClick,
         [](auto& d, auto&) { d.ExpectOpen(LoadAll, ""); },
         all,
         {"step Load All Banks", "changed"}},
        {"Load All",
         &TBankFiles::bbLoadAllClick,
         [](auto& d, auto& dir) { d.ExpectOpen(LoadAll, dir.File("All.syx")); },
         {false, false, false, false, true},
         {"step Load All Banks", "changed"}},
        {"Save All cancelled", &TBankFiles::bbSaveAllClick,
         [](auto& d, auto&) { d.ExpectSave(SaveAll, ""); }, all, saved},
        {"Save All",
         &TBankFiles::bbSaveAllClick,
         [](auto& d, auto& dir) { d.ExpectSave(SaveAll, dir.File("SavedAll.syx")); },
         {false, false, false, false, true},
         saved},
        {"ROM Load Bank cancelled",
         &TBankFiles::bbROMLoadBankClick,
         [](auto& d, auto&) { d.ExpectOpen(LoadBank, ""); },
         all,
         {"step Load Bank", "changed"}},
        {"ROM Load Bank",
         &TBankFiles::bbROMLoadBankClick,
         [](auto& d, auto& dir) { d.ExpectOpen(LoadBank, dir.File("Bank.syx")); },
         {true, true, true, true, false},
         {"rom label Bank.syx", "step Load Bank", "changed"}},
        {"ROM Save Bank cancelled", &TBankFiles::bbROMSaveBankClick,
         [](auto& d, auto&) { d.ExpectSave(SaveBank, ""); }, all, saved},
        {"ROM Save Bank",
         &TBankFiles::bbROMSaveBankClick,
         [](auto& d, auto& dir) { d.ExpectSave(SaveBank, dir.File("Rom.syx")); },
         {true, true, true, true, false},
         saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from five marked banks, so the expected marks show exactly which ones
        // the command cleared.
        EditAll();
        c.Script(Dialogs, Rig.Dir);
        (Rig.Files.*c.Command)();
        // The command must have asked for exactly the dialogs scripted, no more and no fewer.
        EXPECT_TRUE(Dialogs.ScriptDone());
        EXPECT_EQ(Marks(), c.Marks);
        EXPECT_EQ(Rig.Calls, c.Calls);
    }
}

TEST_F(BankFilesTest, ASaveCancelledChangesNeitherTheBankNorTheFileThere) {
    // The all-banks file asks its backup question with its own wording.
    const std::string path = Rig.Dir.File("Old.syx");
    WriteBytes(path, {1});
    Dialogs.ExpectSave(SaveAll, path);
    // Cancel at the backup question leaves the one-byte file as it was and does not record the
    // path as the all-banks file.
    Dialogs.ExpectMessage(TMessageKind::Confirmation,
                          "   File exists !\nShall I make a backup? (*.BAK)\n\n(NO to overwrite)",
                          TAnswer::Cancel);
    Rig.Files.bbSaveAllClick();
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>{1});
    EXPECT_EQ(Rig.Ctx.AllBanksFile, "");

    const std::string before = Rig.Bank(1).FileName();
    // An empty name from the save dialog cancels, so the bank keeps its earlier file name.
    Dialogs.ExpectSave(SaveBank, "");
    Rig.Files.bbSaveBankClick();
    EXPECT_EQ(Rig.Bank(1).FileName(), before);
    EXPECT_TRUE(Dialogs.ScriptDone());
}

TEST_F(BankFilesTest, ARefusedLoadIsToldInItsOwnBoxAndChangesNothing) {
    TMadeDump notEmu;
    notEmu.Emu = false;
    WriteBytes(Rig.Dir.File("NotEmu.syx"), MakeDump(Rig.Ctx.Sizes, notEmu));
    // A dump sized for another model class, which the load must refuse as a different synth.
    WriteBytes(Rig.Dir.File("Other.syx"),
               MakeDumps(TDumpSizes::ForModelClass(TModelClass::Audity), 128));
    WriteBytes(Rig.Dir.File("Empty.syx"), {});
    // Ten bytes short, so the last preset is incomplete.
    auto cut = MakeDumps(Rig.Ctx.Sizes, 512, 900);
    cut.resize(cut.size() - 10);
    WriteBytes(Rig.Dir.File("Cut.syx"), cut);
    using TCommand = void (TBankFiles::*)();
    const struct {
        const char* What;
        TCommand Command;
        std::string Title;
        std::string File;
        TMessageKind Kind;
        std::string Text;
    } cases[] = {
        {"a bank file that cannot be opened", &TBankFiles::bbLoadBankClick, LoadBank, "Missing.syx",
         TMessageKind::Warning, "Can't open Bank Sysex file."},
        {"no E-mu dump", &TBankFiles::bbLoadBankClick, LoadBank, "NotEmu.syx", TMessageKind::Error,
         "         Can't load file !\nDoes not appear to be an Proteus 2k\n      or Proteus type "
         "sysex file."},
        {"another synth's bank", &TBankFiles::bbLoadBankClick, LoadBank, "Other.syx",
         TMessageKind::Warning,
         "This file is for a different synth.\n   Can't load this file for connected synth."},
        {"an empty file into the ROM bank", &TBankFiles::bbROMLoadBankClick, LoadBank, "Empty.syx",
         TMessageKind::Warning, "This file is empty.\n   Nothing was loaded."},
        {"an all-banks file cut short", &TBankFiles::bbLoadAllClick, LoadAll, "Cut.syx",
         TMessageKind::Warning,
         "This file ends in the middle of a preset.\n   Nothing was loaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EditAll();
        Dialogs.ExpectOpen(c.Title, Rig.Dir.File(c.File));
        Dialogs.ExpectMessage(c.Kind, c.Text);
        (Rig.Files.*c.Command)();
        EXPECT_TRUE(Dialogs.ScriptDone());
        EXPECT_EQ(Marks(), std::vector<bool>(5, true));
        for (int tab : {0, 1, 2, 3, Rom}) {
            // Names stay as edited: "Edi:Ted" padded with spaces to 16 characters.
            EXPECT_EQ(Rig.Name(tab, 0), "Edi:Ted         ") << tab;
        }
        EXPECT_EQ(Rig.Bank(1).FileName(), "");
        EXPECT_EQ(Rig.Bank(Rom).FileName(), "");
    }
    // The all-banks file chosen is the one proposed next time, even one that was refused.
    EXPECT_EQ(Rig.Ctx.AllBanksFile, Rig.Dir.File("Cut.syx"));
}

TEST_F(BankFilesTest, ALoadTakenBackBringsBackTheEditsItReplacedAndTheirMark) {
    EditAll();
    Dialogs.ExpectOpen(LoadBank, Rig.Dir.File("Bank.syx"));
    Rig.Files.bbLoadBankClick();
    ASSERT_EQ(Rig.Name(1, 0), MadeName(0));
    ASSERT_FALSE(Rig.Dirty(1));
    // Undo restores the replaced edit, the mark and the caption's leading star; redo takes them
    // away again.
    Rig.History.Undo();
    EXPECT_EQ(Rig.Name(1, 0), "Edi:Ted         ");
    EXPECT_TRUE(Rig.Dirty(1));
    EXPECT_EQ(Rig.Captions[1], "*User 1");
    Rig.History.Redo();
    EXPECT_EQ(Rig.Name(1, 0), MadeName(0));
    EXPECT_FALSE(Rig.Dirty(1));
}

// Generation 1 is the newest backup and generation 2 the older one.
TEST_F(BankFilesTest, TheNewestBackupBringsBackItsHalfFetchedBanks) {
    const std::string newest = EndBanksFile(Rig.Folders.EndBanksBase, 1);
    const std::string older = EndBanksFile(Rig.Folders.EndBanksBase, 2);
    std::filesystem::create_directories(Rig.Folders.BackupDir);
    WriteBytes(newest, MakeDumps(Rig.Ctx.Sizes, 512, 900));
    WriteBytes(older, MakeDumps(Rig.Ctx.Sizes, 512, 900));
    const struct {
        const char* What;
        std::string File;
        std::string Key;
        // Key "02" marks banks 0 and 2 as half-fetched and modified. In "49x" neither 4 nor 9 is a
        // user bank and x is no digit, so nothing is marked. The older generation ignores the key
        // altogether.
        std::vector<bool> Marks; ///< user banks 0..3 and the ROM bank afterwards
    } cases[] = {
        {"whole", newest, "", {false, false, false, false, true}},
        {"two half-fetched", newest, "02", {true, false, true, false, true}},
        {"numbers out of range are no banks", newest, "49x", {false, false, false, false, true}},
        {"an older generation", older, "02", {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EditAll();
        Rig.Section.Values["EndBanksHalfFetched"] = c.Key;
        ASSERT_TRUE(Rig.Files.LoadEndBanks(c.File));
        EXPECT_EQ(Rig.Name(3, 127), MadeName(511));
        EXPECT_EQ(Marks(), c.Marks);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(Rig.Half[static_cast<size_t>(n)], c.Marks[static_cast<size_t>(n)]) << n;
        }
        // The history is cleared once, and "changed" comes last, so the backup becomes the new
        // starting point.
        EXPECT_EQ(Rig.Calls.back(), "changed") << "the history starts from the backup";
        EXPECT_EQ(std::count(Rig.Calls.begin(), Rig.Calls.end(), "clear history"), 1);
        EXPECT_EQ(Rig.History.UndoText(), "");
    }
}

TEST_F(BankFilesTest, ABackupThatDoesNotSuitChangesNothingAndSaysNothing) {
    EditAll();
    std::vector<uint8_t> cut = MakeDumps(Rig.Ctx.Sizes, 512, 900);
    cut.resize(cut.size() - 100);
    WriteBytes(Rig.Dir.File("Cut.syx"), cut);
    // A short system-exclusive message that holds no dump.
    WriteBytes(Rig.Dir.File("Other.syx"), {0xF0, 0x7E, 0x00, 0xF7});
    Rig.Section.Values["EndBanksHalfFetched"] = "1";
    for (const char* name : {"Cut.syx", "Other.syx", "Gone.syx"}) {
        EXPECT_FALSE(Rig.Files.LoadEndBanks(Rig.Dir.File(name))) << name;
    }
    EXPECT_EQ(Marks(), std::vector<bool>(5, true));
    EXPECT_EQ(Rig.Name(1, 0), "Edi:Ted         ");
    EXPECT_TRUE(Rig.Calls.empty());
    // None of the three files changes any bank, records a call or shows a box.
    EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(BankFilesTest, TheAllBanksFileMarksTheUserBanksSavedOnlyWhenWritten) {
    EditAll();
    Rig.Half = {true, false, false, false};
    const std::string path = Rig.Dir.File("All out.syx");
    ASSERT_TRUE(Rig.Files.WriteAllBanks(path));
    // The same size as the 512-dump file, so all four user banks were written.
    EXPECT_EQ(ReadBytes(path).size(), ReadBytes(Rig.Dir.File("All.syx")).size());
    EXPECT_EQ(Rig.Ctx.AllBanksFile, path);
    // Only the user banks lose their marks, and the half-fetched flags are cleared; the ROM bank
    // keeps its mark.
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(Rig.Half, (std::array<bool, 4>{}));
    EXPECT_EQ(Rig.Calls, std::vector<std::string>{"absorb"});

    EditAll();
    const std::string full = Rig.Dir.File("Full.syx");
    Dialogs.ExpectMessage(TMessageKind::Error, "Can't save the file\n" + full +
                                                   "\n\nNo space left on device\nThe old file "
                                                   "is unchanged.");
    // The hook makes the write fail partway, reported as a full disk. The old file and the
    // recorded path stay as they were.
    test_hooks::FailWritesAfter(1000);
    EXPECT_FALSE(Rig.Files.WriteAllBanks(full));
    // Resets the hook, so later writes succeed again.
    test_hooks::FailWritesAfter(std::nullopt);
    EXPECT_EQ(Marks(), std::vector<bool>(5, true));
    EXPECT_TRUE(Rig.Calls.empty()) << "nothing was saved: the history keeps the edits as changes";
    EXPECT_EQ(Rig.Ctx.AllBanksFile, path);
}

TEST_F(BankFilesTest, TheEndOfRunBackupCarriesTheHalfFetchedBanks) {
    EditAll();
    Rig.Half = {false, true, false, true};
    Rig.Files.WriteEndBackups();
    const std::string newest = EndBanksFile(Rig.Folders.EndBanksBase, 1);
    EXPECT_EQ(ReadBytes(newest).size(), ReadBytes(Rig.Dir.File("All.syx")).size());
    EXPECT_EQ(Rig.Ctx.AllBanksFile, newest);
    // Banks 1 and 3 are half-fetched, so the key lists their digits: "13".
    EXPECT_EQ(Rig.Section.Written, std::vector<std::string>{"EndBanksHalfFetched=13"});
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(Rig.Calls, std::vector<std::string>{"absorb"});

    // The next run's identification reads it back, half-fetched banks and all.
    Rig.Half = {};
    ASSERT_TRUE(Rig.Files.LoadEndBanks(newest));
    EXPECT_EQ(Rig.Half, (std::array<bool, 4>{false, true, false, true}));
    // The backup held the edits, so reading it back restores the edited name together with the
    // half-fetched flags.
    EXPECT_EQ(Rig.Name(1, 0), "Edi:Ted         ");
}

TEST_F(BankFilesTest, AnEndOfRunBackupThatCannotBeWrittenLeavesTheMarks) {
    const struct {
        const char* What;
        std::string BackupDir;
        std::optional<size_t> FailWritesAfter;
        std::string Error;
    } cases[] = {
        {"no synth identified yet", "", std::nullopt, TBankFiles::BackupNotCreated},
        {"the disk fills up", Rig.Dir.File("Backup/"), 1000,
         "Can't save the file\n" + Rig.Dir.File("Backup/EndBanks1.syx") +
             "\n\nNo space left on device\nThe old file is unchanged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EditAll();
        Rig.Half = {true, false, false, false};
        Rig.Folders.BackupDir = c.BackupDir;
        Dialogs.ExpectMessage(TMessageKind::Error, c.Error);
        test_hooks::FailWritesAfter(c.FailWritesAfter);
        Rig.Files.WriteEndBackups();
        test_hooks::FailWritesAfter(std::nullopt);
        EXPECT_TRUE(Dialogs.ScriptDone());
        // A failed backup leaves all marks and half-fetched flags, writes no key and creates no
        // file.
        EXPECT_EQ(Marks(), std::vector<bool>(5, true));
        EXPECT_TRUE(Rig.Half[0]);
        EXPECT_TRUE(Rig.Section.Written.empty());
        EXPECT_TRUE(Rig.Calls.empty());
        EXPECT_FALSE(std::filesystem::exists(EndBanksFile(Rig.Folders.EndBanksBase, 1)));
    }
}

TEST_F(BankFilesTest, TheRememberedFilesReloadIntoEmptiedBanks) {
    EditAll();
    Rig.Section.Values["UserBank2"] = Rig.Dir.File("Bank.syx");
    Rig.Section.Values["RomBank"] = Rig.Dir.File("Bank.syx");
    // ResetBanks empties every bank to the blank preset before the remembered files are read.
    Rig.Files.ResetBanks();
    EXPECT_EQ(Rig.Name(0, 0), Rig.W.Blank.Name());
    EXPECT_EQ(Rig.Name(Rom, 0), Rig.W.Blank.Name());

    const std::array<std::string, 5> files = Rig.Files.LoadRememberedFiles();
    const std::string none = TPatchBank::NoBankFile;
    // Banks with no remembered file report NoBankFile; user bank 2 and the ROM bank report
    // Bank.syx.
    EXPECT_EQ(files, (std::array<std::string, 5>{none, none, Rig.Dir.File("Bank.syx"), none,
                                                 Rig.Dir.File("Bank.syx")}));
    EXPECT_EQ(Rig.Name(2, 0), MadeName(0));
    EXPECT_EQ(Rig.Bank(2).FileName(), Rig.Dir.File("Bank.syx"));
    EXPECT_EQ(Rig.Name(Rom, 0), Rig.W.Blank.Name())
        << "the ROM bank only names its file: its contents come from the synth";
    EXPECT_EQ(Rig.Bank(Rom).FileName(), Rig.Dir.File("Bank.syx"));
    EXPECT_EQ(Rig.Name(0, 0), Rig.W.Blank.Name());
    EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(BankFilesTest, ARememberedFileThatIsDamagedIsToldAndOneThatIsGoneIsNot) {
    auto cut = MakeDumps(Rig.Ctx.Sizes, 128, 500);
    cut.resize(cut.size() - 10);
    WriteBytes(Rig.Dir.File("Cut.syx"), cut);
    // A missing file is passed over silently, but a damaged one gets a warning and leaves user
    // bank 3 blank.
    Rig.Section.Values["UserBank1"] = Rig.Dir.File("Gone.syx");
    Rig.Section.Values["UserBank3"] = Rig.Dir.File("Cut.syx");
    Rig.Files.ResetBanks();
    Dialogs.ExpectMessage(TMessageKind::Warning,
                          "This file ends in the middle of a preset.\n   Nothing was loaded.");
    Rig.Files.LoadRememberedFiles();
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_EQ(Rig.Name(3, 0), Rig.W.Blank.Name());
}

} // namespace
