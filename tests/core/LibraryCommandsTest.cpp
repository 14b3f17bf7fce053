// The library's commands on their own: the refusals while an import or a transfer runs,
// which bank Mix and Morph fill, what the additions add and say, the duplicates question,
// and the filter's hold on the marks. The rest of the run is a recording rig.
#include "LibraryCommands.h"

#include "DumpBuilder.h"
#include "Patchbank.h"
#include "Patchlib.h"
#include "RecordingView.h"
#include "TempDir.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// A user bank, a ROM bank, an edit buffer and a four-patch library are built around
// TLibraryCommands. The hooks record each side effect as a string in Calls.
class LibraryCommandsTest : public ::testing::Test {
protected:
    // Distinct seeds and names tell each patch's source apart: slot i of user bank 0 is "Usr:i",
    // of bank 1 "Two:i", of the ROM "Rom:i". Library patches get seeds 1 to 4 from the count
    // before each add. DeselectAll makes every test start without marks.
    LibraryCommandsTest() {
        FillBank(*Banks[0], "Usr", 100);
        FillBank(*Banks[1], "Two", 300);
        FillBank(Rom, "Rom", 500);
        TMadeDump made;
        made.Seed = 900;
        made.Name = "Edt:Edit";
        W.Fill(Edit, made);
        for (const char* name : {"Pad:P0", "Bas:B1", "Pad:P2", "Led:L3"}) {
            AddToLibrary(name, static_cast<uint32_t>(Lib.Count() + 1));
        }
        Lib.DeselectAll();
    }

    void FillBank(TPatchBank& bank, const std::string& type, uint32_t seed) {
        for (int i = 0; i < TPatchBank::SlotCount; ++i) {
            TMadeDump made;
            // Seed 100 and slot 3 give seed 103 and the name "Usr:3".
            made.Seed = seed + static_cast<uint32_t>(i);
            made.Name = type + ":" + std::to_string(i);
            W.Fill(bank.Slot(i), made);
        }
    }
    void AddToLibrary(const std::string& name, uint32_t seed) {
        TPatchRec rec;
        TMadeDump made;
        made.Seed = seed;
        made.Name = name;
        W.Fill(rec, made);
        // A fatal assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(Lib.Add(rec));
    }
    void Mark(const std::vector<int>& patches) {
        // Clearing first makes the listed rows the only marks.
        Lib.DeselectAll();
        for (int i : patches) {
            Lib.Patch(i).SetSelected(true);
        }
    }
    std::vector<std::string> LibraryNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < Lib.Count(); ++i) {
            std::string name = Lib.Patch(i).Name();
            // Trailing spaces are cut. If the name has nothing but spaces, find_last_not_of gives
            // npos, npos + 1 wraps to 0, and the name becomes empty.
            names.push_back(name.erase(name.find_last_not_of(' ') + 1));
        }
        return names;
    }
    static std::string Name(const TPatchRec& rec) {
        std::string name = rec.Name();
        return name.erase(name.find_last_not_of(' ') + 1);
    }
    // Each query hook reads a fixture field through this. Tests can then change Runs, RomTab,
    // MarkedOnly or TransferBank between commands without building Cmds again.
    TLibraryHooks Hooks() {
        TLibraryHooks h;
        h.Running = [this] { return Runs; };
        h.RomTabShowing = [this] { return RomTab; };
        h.UserToLibMarkedOnly = [this] { return MarkedOnly; };
        // The test compares addresses, so only that very bank object counts as being walked by a
        // transfer.
        h.TransferOn = [this](const TPatchBank& bank) { return &bank == TransferBank; };
        h.MarkDirty = [this](const TPatchBank& bank) {
            Calls.push_back("dirty " + std::to_string(bank.BankNumber()));
        };
        h.CommitUndoStep = [this](const std::string& label) { Calls.push_back("step " + label); };
        h.AbsorbUndoState = [this] { Calls.push_back("absorb"); };
        h.Audition = [this](const TPatchRec& patch) { Calls.push_back("audition " + Name(patch)); };
        // Forgetting a ROM fetch leaves no trace in Calls.
        h.ForgetRomFetch = [] {};
        h.LeaveBanks = [this] { Calls.push_back("leave banks"); };
        h.HistoryKey = [this](int key, TShiftState) {
            Calls.push_back("history " + std::to_string(key));
        };
        return h;
    }

    // W comes first because the library, the banks and Cmds all take W.Ctx.
    TTestWorld W;
    TPatchLib Lib{W.Ctx};
    TPatchBank User0{W.Ctx, 0, "User 0", true};
    TPatchBank User1{W.Ctx, 1, "User 1", true};
    TPatchBank User2{W.Ctx, 2, "User 2", true};
    TPatchBank User3{W.Ctx, 3, "User 3", true};
    // Banks[i] is the pointer to User i.
    TUserBanks Banks{&User0, &User1, &User2, &User3};
    TPatchBank Rom{W.Ctx, TPatchBank::RomBankNumber, "ROM", true};
    TPatchRec Edit;
    TRecordingView View;
    TRecordedViews Views{View};
    TViewPress Press;

    TRunning Runs = TRunning::None;
    bool RomTab = false;
    bool MarkedOnly = false;
    const TPatchBank* TransferBank = nullptr;
    std::vector<std::string> Calls;

    // Cmds is declared last so that everything it refers to, and the fields its hooks read, are
    // built before it.
    TLibraryCommands Cmds{TLibraryRecords{W.Ctx, Lib, Banks, Rom, Edit, W.Dialogs}, Views, Press,
                          Hooks()};
};

} // namespace

// The import knows its duplicates by their rows: no command may change the library under it.
TEST_F(LibraryCommandsTest, EveryCommandThatChangesTheLibraryWaitsForTheImport) {
    const struct {
        const char* What;
        std::function<void()> Command;
    } commands[] = {
        {"Load", [&] { Cmds.Load(); }},
        {"Save", [&] { Cmds.Save(); }},
        {"DeDup", [&] { Cmds.DeleteDuplicates(); }},
        {"Mix", [&] { Cmds.Mix(); }},
        {"Morph", [&] { Cmds.Morph(); }},
        {"User to Lib", [&] { Cmds.AddUserBank(); }},
        {"ROM to Lib", [&] { Cmds.AddRomBank(); }},
        {"Edit to Lib", [&] { Cmds.AddEditBuffer(); }},
        {"New Library", [&] { Cmds.PageChange(1); }},
    };
    // Marks on rows 0 and 2 would let Mix and Morph act. Each command must warn, then leave the
    // library, user bank 0 and Calls untouched.
    Runs = TRunning::Import;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.What);
        Mark({0, 2});
        W.Dialogs.ExpectMessage(TMessageKind::Warning, TLibraryCommands::LibraryDuringImport);
        c.Command();
        EXPECT_TRUE(W.Dialogs.ScriptDone());
        EXPECT_EQ(Lib.Count(), 4);
        EXPECT_EQ(Name(Banks[0]->Slot(0)), "Usr:0");
        EXPECT_TRUE(Calls.empty());
    }
    // The refused PageChange(1) still sets the shown page to 1.
    EXPECT_EQ(View.LibraryPageShown, 1) << "the refused New Library still shows the library";
    Runs = TRunning::Transfer;
    // Only an import counts as a refusal here; a transfer does not.
    EXPECT_FALSE(Cmds.RefusedDuringImport()) << "a transfer leaves the library to the person";
}

// Filled is the current user bank, or the ROM bank when its tab shows. Mix needs at least two
// marks and Morph exactly two. Three marks keep Mix on but turn Morph off, and fewer than two turn
// both off and fill nothing.
TEST_F(LibraryCommandsTest, MixAndMorphFillTheBankOfTheTabShowingFromTheirMarks) {
    const struct {
        const char* What;
        bool Morph;
        bool RomTab;
        int CurUserBank;
        std::vector<int> Marked;
        int Filled; ///< bank number filled, or -1 none
        bool MixOn;
        bool MorphOn;
    } cases[] = {
        {"mix into the current user bank", false, false, 1, {0, 1, 3}, 1, true, true},
        {"mix into the ROM bank", false, true, 0, {0, 1}, TPatchBank::RomBankNumber, true, true},
        {"mix of one turns both off", false, false, 0, {2}, -1, false, false},
        {"mix of none turns both off", false, false, 0, {}, -1, false, false},
        {"morph of two", true, false, 0, {1, 2}, 0, true, true},
        {"morph into the ROM bank", true, true, 0, {0, 3}, TPatchBank::RomBankNumber, true, true},
        {"morph of three leaves Mix on", true, false, 0, {0, 1, 2}, -1, true, false},
        {"morph of one turns both off", true, false, 0, {1}, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Refilling undoes the previous case's overwrite, so the name checks below see only this
        // case.
        FillBank(*Banks[0], "Usr", 100);
        FillBank(*Banks[1], "Two", 300);
        FillBank(Rom, "Rom", 500);
        Calls.clear();
        RomTab = c.RomTab;
        W.World.SetCurUserBank(c.CurUserBank);
        // Both start on, so each case shows what the command itself turns off.
        Cmds.SetMixMorph(true, true);
        Mark(c.Marked);
        c.Morph ? Cmds.Morph() : Cmds.Mix();
        const std::string label = c.Morph ? "Morph" : "Mix";
        if (c.Filled < 0) {
            EXPECT_TRUE(Calls.empty());
        } else {
            EXPECT_EQ(Calls, (std::vector<std::string>{"dirty " + std::to_string(c.Filled),
                                                       "step " + label}));
        }
        // Only slot 0 of the filled bank may change name; the other banks keep theirs.
        EXPECT_EQ(Name(Banks[0]->Slot(0)) != "Usr:0", c.Filled == 0);
        EXPECT_EQ(Name(Banks[1]->Slot(0)) != "Two:0", c.Filled == 1);
        EXPECT_EQ(Name(Rom.Slot(0)) != "Rom:0", c.Filled == TPatchBank::RomBankNumber);
        EXPECT_EQ(Cmds.MixOn(), c.MixOn);
        EXPECT_EQ(Cmds.MorphOn(), c.MorphOn);
    }
}

TEST_F(LibraryCommandsTest, MixAndMorphLeaveABankATransferWalks) {
    for (const bool morph : {false, true}) {
        SCOPED_TRACE(morph ? "Morph" : "Mix");
        for (const bool romTab : {false, true}) {
            RomTab = romTab;
            // The transfer is put on the very bank that Mix or Morph would fill on this tab.
            TransferBank = romTab ? &Rom : Banks[0];
            Mark({0, 1});
            W.Dialogs.ExpectMessage(TMessageKind::Warning,
                                    TLibraryCommands::GenerateDuringTransfer);
            morph ? Cmds.Morph() : Cmds.Mix();
            EXPECT_EQ(Name(Banks[0]->Slot(0)), "Usr:0");
            EXPECT_EQ(Name(Rom.Slot(0)), "Rom:0");
            EXPECT_TRUE(Calls.empty());
        }
    }
    // A transfer on another bank does not stand in the way.
    RomTab = false;
    TransferBank = &Rom;
    Mark({0, 1});
    // With the transfer on the ROM and the user tab showing, Mix fills user bank 0.
    Cmds.Mix();
    EXPECT_NE(Name(Banks[0]->Slot(0)), "Usr:0");
}

TEST_F(LibraryCommandsTest, TheAdditionsAddTheirPatchesAsOneStepAndKeepTheEndInView) {
    // These two marks are what the marked-only addition takes.
    Banks[0]->Slot(3).SetSelected(true);
    Banks[0]->Slot(70).SetSelected(true);
    const struct {
        const char* What;
        bool MarkedOnly;
        std::function<void()> Command;
        std::vector<std::string> Added;
        int TopRow; ///< the row the grid scrolls to, or -1 none
    } cases[] = {
        {"the marked slots of the current user bank",
         true,
         [&] { Cmds.AddUserBank(); },
         {"Usr:3", "Usr:70"},
         -1},
        {"the whole current user bank", false, [&] { Cmds.AddUserBank(); }, {}, 4},
        {"the ROM bank", false, [&] { Cmds.AddRomBank(); }, {}, 4},
        {"the edit buffer", false, [&] { Cmds.AddEditBuffer(); }, {"Edt:Edit"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case rebuilds the same four patches, so the added patches start at index 4.
        Lib.Clear();
        for (const char* name : {"Pad:P0", "Bas:B1", "Pad:P2", "Led:L3"}) {
            AddToLibrary(name, static_cast<uint32_t>(Lib.Count() + 1));
        }
        Calls.clear();
        // -1 stands for a grid that did not scroll, as the TopRow column says.
        View.LibraryTopRow = -1;
        MarkedOnly = c.MarkedOnly;
        c.Command();
        const std::vector<std::string> names = LibraryNames();
        if (!c.Added.empty()) {
            EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()), c.Added);
        } else {
            // A whole bank adds 128 patches behind the four.
            EXPECT_EQ(names.size(), 4u + 128u);
        }
        EXPECT_EQ(Calls, std::vector<std::string>{"step Add to Library"});
        EXPECT_EQ(View.LibraryTopRow, c.TopRow);
        // The filter's total must follow the new count.
        EXPECT_EQ(View.FilterTotal, Lib.Count()) << "the filter's count follows";
    }
}

TEST_F(LibraryCommandsTest, AFullLibraryTakesWhatFitsAndSaysHowManyDidNot) {
    EXPECT_EQ(TLibraryCommands::LibraryFullText(1),
              "The library is full: it holds at most 20000 patches.\n1 patch was not added.");
    EXPECT_EQ(TLibraryCommands::LibraryFullText(125),
              "The library is full: it holds at most 20000 patches.\n125 patches were not added.");
    // Three places stay free. The ROM bank then adds 3 of its 128 patches, so 125 are not added.
    // Its slots go in order, so the last patch is "Rom:2".
    while (Lib.Count() < TPatchLib::MaxPatches - 3) {
        ASSERT_TRUE(Lib.Add(Edit));
    }
    W.Dialogs.ExpectMessage(TMessageKind::Warning, TLibraryCommands::LibraryFullText(125));
    Cmds.AddRomBank();
    EXPECT_EQ(Lib.Count(), TPatchLib::MaxPatches);
    EXPECT_EQ(Name(Lib.Patch(TPatchLib::MaxPatches - 1)), "Rom:2");
    EXPECT_EQ(Calls, std::vector<std::string>{"step Add to Library"}) << "what fitted is a step";

    // With the library full, the edit buffer's single patch is the one not added.
    W.Dialogs.ExpectMessage(TMessageKind::Warning, TLibraryCommands::LibraryFullText(1));
    Cmds.AddEditBuffer();
    EXPECT_EQ(Lib.Count(), TPatchLib::MaxPatches);
}

TEST_F(LibraryCommandsTest, DuplicatesAreAskedAboutAndOnlyThoseThatShowAreDeleted) {
    W.Dialogs.ExpectMessage(TMessageKind::Information, TLibraryCommands::NoDuplicates);
    Cmds.DeleteDuplicates();
    EXPECT_EQ(Lib.Count(), 4);
    EXPECT_TRUE(Calls.empty());

    // Copies of P0 and B1 under other names; B1's copy is hidden by the filter.
    AddToLibrary("Pad:P0 again", 1);
    // Seeds 1 and 2 match those P0 and B1 got in the fixture, so these are copies under other
    // names.
    AddToLibrary("Bas:B1 again", 2);
    // "pad" shows P0, P2 and "Pad:P0 again" but hides "Bas:B1 again", so the question counts one
    // duplicate.
    Cmds.SetFilterText("pad");
    W.Dialogs.ExpectMessage(TMessageKind::Confirmation, TLibraryCommands::DuplicatesQuestion(1),
                            TAnswer::Cancel);
    Cmds.DeleteDuplicates();
    EXPECT_EQ(Lib.Count(), 6) << "cancelled";
    EXPECT_TRUE(Calls.empty());

    W.Dialogs.ExpectMessage(TMessageKind::Confirmation, TLibraryCommands::DuplicatesQuestion(1));
    // Only the shown copy goes; the hidden B1 copy stays, leaving 2 of 5 patches shown.
    Cmds.DeleteDuplicates();
    EXPECT_EQ(LibraryNames(),
              (std::vector<std::string>{"Pad:P0", "Bas:B1", "Pad:P2", "Led:L3", "Bas:B1 again"}));
    EXPECT_EQ(Calls, std::vector<std::string>{"step Delete Duplicates"});
    EXPECT_EQ(View.FilterVisible, 2);
    EXPECT_EQ(View.FilterTotal, 5);
}

TEST_F(LibraryCommandsTest, AnImportStartedWhileTheDuplicatesQuestionWasOpenKeepsThem) {
    AddToLibrary("Pad:P0 again", 1);
    // The question's event loop runs the drop that starts the import.
    int asked = 0;
    TLibraryHooks hooks = Hooks();
    // The first query gives None, so the question opens. The second gives Import, so after the
    // answer the command warns and deletes nothing (asked 0 then 1).
    hooks.Running = [&] { return asked++ == 0 ? TRunning::None : TRunning::Import; };
    TLibraryCommands cmds(TLibraryRecords{W.Ctx, Lib, Banks, Rom, Edit, W.Dialogs}, Views, Press,
                          hooks);
    W.Dialogs.ExpectMessage(TMessageKind::Confirmation, TLibraryCommands::DuplicatesQuestion(1));
    W.Dialogs.ExpectMessage(TMessageKind::Warning, TLibraryCommands::LibraryDuringImport);
    cmds.DeleteDuplicates();
    EXPECT_EQ(Lib.Count(), 5);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(LibraryCommandsTest, TheFilterClearsTheMarksItHidesAndMixAndMorphFollow) {
    Cmds.SetMixMorph(true, false);
    // The filter hides "Bas:B1" on index 1 and clears its mark. That leaves two marks, enough to
    // turn Morph on after SetMixMorph left it off.
    Mark({0, 1, 2});
    Cmds.SetFilterText("pad");
    EXPECT_EQ(Lib.Patch(1).Selected(), false) << "hidden, so unmarked";
    EXPECT_TRUE(Lib.Patch(0).Selected());
    EXPECT_TRUE(Lib.Patch(2).Selected());
    EXPECT_TRUE(Cmds.MixOn());
    EXPECT_TRUE(Cmds.MorphOn()) << "two marks left";
    EXPECT_EQ(View.FilterVisible, 2);
    EXPECT_EQ(View.FilterTotal, 4);
    // The values fit patch i on row i + 1 with row 0 shown: rows 1 and 3 hold P0 and P2, and row 5
    // is past the four patches.
    const bool expected[] = {true, true, false, true, false, false};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(Cmds.RowVisible(row), expected[row]) << row;
    }

    // Marks the filter leaves alone leave Mix and Morph as the last click set them.
    Cmds.SetMixMorph(false, false);
    // Clearing the filter hides nothing, so no mark changes and Mix stays off as set just before.
    Cmds.SetFilterText("");
    EXPECT_FALSE(Cmds.MixOn());
    EXPECT_EQ(View.FilterVisible, 4);
}

TEST_F(LibraryCommandsTest, NewLibraryIsTheSecondTabAndClosesTheCellEditor) {
    // Page 0 is the library tab itself, so nothing happens.
    Cmds.PageChange(0);
    EXPECT_EQ(Lib.Count(), 4);
    EXPECT_TRUE(Calls.empty());

    Mark({0});
    // A right click on row 1, patch 0, followed by EditClick opens the cell editor.
    Cmds.Grid().MouseDown(TMouseButton::Right, {}, 1, 1);
    Cmds.Grid().EditClick();
    ASSERT_TRUE(Cmds.Grid().EditorShowing());
    Calls.clear();
    Cmds.PageChange(1);
    EXPECT_FALSE(Cmds.Grid().EditorShowing());
    // The new library holds only the blank patch and is one undo step.
    EXPECT_EQ(LibraryNames(), std::vector<std::string>{Name(W.Blank)}) << "the blank alone";
    EXPECT_EQ(Calls, std::vector<std::string>{"step New Library"});
    EXPECT_EQ(View.LibraryPageShown, 1);
}

TEST_F(LibraryCommandsTest, ACancelledSaveKeepsTheLibraryMarkedUnsaved) {
    ASSERT_TRUE(Lib.Modified());
    // An empty file name stands for a cancelled save dialog.
    W.Dialogs.ExpectSave("Save Patch Library File", "");
    Cmds.Save();
    EXPECT_TRUE(Lib.Modified());
    // The caption keeps the unsaved marker and the count of 4.
    EXPECT_EQ(Lib.Caption(), "* : 4");
}

TEST_F(LibraryCommandsTest, ARefusedLoadIsToldAndLeavesTheLibrary) {
    TTempDir dir;
    WriteBytes(dir.File("empty.lib"), {});
    const std::string missing = dir.File("missing.lib");
    const struct {
        std::string File;
        std::string Text;
    } cases[] = {
        {dir.File("empty.lib"), "This file is empty.\n   Nothing was loaded."},
        {missing, "Can't read the file\n" + missing + "\n\n" + std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Calls.clear();
        W.Dialogs.ExpectOpen("Load Patch Library File", c.File);
        W.Dialogs.ExpectMessage(TMessageKind::Warning, c.Text);
        Cmds.Load();
        EXPECT_TRUE(W.Dialogs.ScriptDone());
        EXPECT_EQ(LibraryNames(),
                  (std::vector<std::string>{"Pad:P0", "Bas:B1", "Pad:P2", "Led:L3"}));
        EXPECT_EQ(Lib.FileName(), "");
        // A refused load still leaves its undo step, while the library and its file name stay as
        // they were.
        EXPECT_EQ(Calls, std::vector<std::string>{"step Load Library"});
    }
}

TEST_F(LibraryCommandsTest, SaveAndLoadGoThroughTheirDialogsAndTheHistory) {
    TTempDir dir;
    const std::string file = dir.File("mine.lib");
    W.Dialogs.ExpectSave("Save Patch Library File", file);
    Cmds.Save();
    // A save absorbs the undo state rather than adding a step, and it clears Modified.
    EXPECT_EQ(Calls, std::vector<std::string>{"absorb"});
    EXPECT_FALSE(Lib.Modified());

    Lib.Clear();
    Cmds.SetFilterText("pad");
    Calls.clear();
    W.Dialogs.ExpectOpen("Load Patch Library File", file);
    Cmds.Load();
    EXPECT_EQ(Lib.Count(), 4);
    // The filter set before loading is applied to the patches read.
    EXPECT_EQ(View.FilterVisible, 2) << "the filter applies to what was read";
    EXPECT_EQ(Calls, std::vector<std::string>{"step Load Library"});

    // The grid's Ctrl+L and Ctrl+S are the same commands.
    Calls.clear();
    W.Dialogs.ExpectOpen("Load Patch Library File", "");
    // The empty file name cancels the open dialog. KeyDown still reports the key handled, and the
    // step is recorded as for Load.
    EXPECT_TRUE(Cmds.Grid().KeyDown(TKey::L, {.Ctrl = true}, 1));
    EXPECT_EQ(Calls, std::vector<std::string>{"step Load Library"});
}
