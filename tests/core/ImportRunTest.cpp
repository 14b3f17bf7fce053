// The import run on its own: what it refuses while another job runs, the one record of the
// job it keeps through the transfers' hooks, its timer, its end (one step, the summary) and
// its kept option. The rest of the run is a recording rig.
#include "ImportRun.h"

#include "DumpBuilder.h"
#include "DumpMaker.h"
#include "IniFile.h"
#include "LibraryImport.h"
#include "Patchlib.h"
#include "RecordingView.h"
#include "TempDir.h"
#include "TestApp.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// Every dump these tests write is built for this model class, the same class the test world's
// library takes, so each one counts as a preset of this model.
const TDumpSizes Proteus = TDumpSizes::ForModelClass(TModelClass::Proteus);

// Builds one preset dump from a seed and a name. The seed alone decides what the duplicate test
// compares: a dump of seed 1 under another name is still skipped as a duplicate of a.syx.
std::vector<uint8_t> Dump(uint32_t seed, const std::string& name) {
    TMadeDump made;
    made.Seed = seed;
    made.Name = name;
    return MakeDump(Proteus, made);
}

// The constructor puts two presets in in/ and a text file beside that folder, so importing in/
// sees exactly two files and never notes.txt.
class ImportRunTest : public ::testing::Test {
protected:
    ImportRunTest() {
        std::filesystem::create_directories(Dir.File("in"));
        WriteBytes(Dir.File("in/a.syx"), Dump(1, "Pad:One"));
        WriteBytes(Dir.File("in/b.syx"), Dump(2, "Pad:Two"));
        WriteBytes(Dir.File("notes.txt"), {'n', 'o', '\n'});
    }

    // Each hook appends its name to Calls, so a test can compare the order of the run's calls as
    // one list. Started and Ended update Runs, and Running reads Runs back, so the run sees the
    // job it started itself. A test can also set Runs by hand to stand for another job.
    TImportHooks Hooks() {
        TImportHooks h;
        h.Running = [this] { return Runs; };
        h.Started = [this] {
            Runs = TRunning::Import;
            Calls.push_back("started");
        };
        h.Ended = [this] {
            Runs = TRunning::None;
            Calls.push_back("ended");
        };
        h.EnableCommands = [this] { Calls.push_back("commands"); };
        h.ShowMixAndMorph = [this] { Calls.push_back("mix and morph"); };
        h.ReapplyFilter = [this] { Calls.push_back("filter"); };
        h.ScrollToEnd = [this] { Calls.push_back("scroll"); };
        h.CommitUndoStep = [this](const std::string& label) { Calls.push_back("step " + label); };
        // Counts each step and then runs it at once, so the timer's work still happens and a test
        // can see that it went through the boundary.
        h.Guarded = [this](const std::function<void()>& step) {
            ++GuardedSteps;
            step();
        };
        return h;
    }
    /// What a TLibraryImport of these paths, cancelled before its first file, says.
    std::string CancelledSummary(const std::vector<std::string>& paths) {
        TPatchLib scratch(W.Ctx);
        TLibraryImport import(scratch, W.Ctx, true);
        import.CollectFiles(paths);
        import.Cancel();
        return import.Summary().Text();
    }
    // Returns false if the timer is still active after 10 seconds, and the callers' ASSERT_TRUE
    // then stops the test instead of checking a half-done import.
    bool WaitForTheEnd() {
        return PumpUntil([&] { return !Run.Timer().isActive(); }, std::chrono::seconds(10));
    }

    // Members are built in the order they are declared. Run comes last because its initializer
    // takes W, Lib, Ini and Views, which must already exist, and Hooks() captures this.
    QCoreApplication& App = EnsureApp();
    TTempDir Dir;
    TTestWorld W;
    TPatchLib Lib{W.Ctx};
    TIniFile Ini{Dir.File("Velcora.INI")};
    TRecordingView View;
    TRecordedViews Views{View};
    TRunning Runs = TRunning::None;
    std::vector<std::string> Calls;
    int GuardedSteps = 0;
    TImportRun Run{W.Ctx, W.Dialogs, Lib, Ini, Views, Hooks()};
};

} // namespace

TEST_F(ImportRunTest, AFolderIsImportedOnTheTimerAndEndsAsOneStepWithItsSummary) {
    Run.ImportPaths({Dir.File("in")});
    EXPECT_EQ(Runs, TRunning::Import) << "the one record of the job says so";
    EXPECT_EQ(Calls, (std::vector<std::string>{"started", "commands", "mix and morph"}));
    EXPECT_TRUE(View.ProgressVisible);
    // The value 2 is the count of files in in/. The text file beside that folder is not counted.
    EXPECT_EQ(View.ProgressMax, 2);
    EXPECT_EQ(View.ProgressPosition, 0);
    EXPECT_TRUE(Run.Timer().isActive());
    EXPECT_EQ(Lib.Count(), 0) << "nothing is read before the timer runs";
    TWorkspaceStatus s;
    Run.FillStatus(s);
    EXPECT_TRUE(s.ImportRunning);

    // Calls is cleared so the end sequence is compared on its own. The summary box is expected
    // before the wait because it appears when the run ends.
    Calls.clear();
    W.Dialogs.ExpectMessage(TMessageKind::Information,
                            "Imported 2 presets from 2 files.\nDuplicates skipped: 0");
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_GT(GuardedSteps, 0) << "the timer's steps run inside the error boundary";
    // The entries "scroll" and "step Import" come only when something was added. The next test,
    // with nothing added, ends without them.
    EXPECT_EQ(Calls, (std::vector<std::string>{"ended", "commands", "mix and morph", "scroll",
                                               "step Import", "filter"}));
    EXPECT_EQ(Runs, TRunning::None);
    EXPECT_FALSE(View.ProgressVisible);
    EXPECT_EQ(Lib.Count(), 2);
    EXPECT_TRUE(Lib.Modified());
    Run.FillStatus(s);
    EXPECT_FALSE(s.ImportRunning);
}

TEST_F(ImportRunTest, AnImportThatAddsNothingIsNoStep) {
    Run.ImportPaths({Dir.File("notes.txt")});
    Calls.clear();
    W.Dialogs.ExpectMessage(TMessageKind::Information,
                            "Imported 0 presets from 1 file.\nDuplicates skipped: 0\n"
                            "Files skipped: 1 not SysEx");
    ASSERT_TRUE(WaitForTheEnd());
    // Nothing was added, so there is no scroll, no undo step and no change to the library; the
    // re-filter still runs.
    EXPECT_EQ(Calls, (std::vector<std::string>{"ended", "commands", "mix and morph", "filter"}));
    EXPECT_FALSE(Lib.Modified());
}

TEST_F(ImportRunTest, NothingStartsWhileAJobRunsOrWithoutPaths) {
    // Warning binds to TImportRun's static strings, so the expected box text is the run's own
    // constant.
    const struct {
        TRunning Running;
        const std::string& Warning;
    } cases[] = {
        {TRunning::Import, TImportRun::ImportDuringImport},
        {TRunning::Transfer, TImportRun::ImportDuringTransfer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Warning);
        Runs = c.Running;
        W.Dialogs.ExpectMessage(TMessageKind::Warning, c.Warning);
        Run.ImportPaths({Dir.File("in")});
        EXPECT_TRUE(W.Dialogs.ScriptDone());
        // A refused import leaves the job record as it was: nothing calls Started or Ended, and
        // the timer stays off.
        EXPECT_EQ(Runs, c.Running);
        EXPECT_FALSE(Run.Timer().isActive());
        EXPECT_TRUE(Calls.empty());
    }
    Runs = TRunning::None;
    Run.ImportPaths({});
    EXPECT_FALSE(Run.Timer().isActive());
    EXPECT_TRUE(Calls.empty());
    // The two boxes are the two warnings above. An empty path list returns without adding a box.
    EXPECT_EQ(W.Dialogs.Shown().size(), 2u) << "no box for nothing dropped";
}

TEST_F(ImportRunTest, CancelEndsTheImportAtOnceAndSaysWhatWasNotRead) {
    // Nothing to cancel: no box, no step.
    Run.Cancel();
    EXPECT_TRUE(Calls.empty());

    Run.ImportPaths({Dir.File("in")});
    Calls.clear();
    W.Dialogs.ExpectMessage(TMessageKind::Information, CancelledSummary({Dir.File("in")}));
    Run.Cancel();
    // Cancel ends the run at once, without scroll or step, because nothing was added.
    EXPECT_EQ(Calls, (std::vector<std::string>{"ended", "commands", "mix and morph", "filter"}));
    EXPECT_EQ(Runs, TRunning::None);
    EXPECT_FALSE(Run.Timer().isActive());
    EXPECT_FALSE(View.ProgressVisible);
    EXPECT_EQ(Lib.Count(), 0);

    // A tick the event loop still delivers finds no import and stops the timer.
    Run.TimerTimer();
    EXPECT_FALSE(Run.Timer().isActive());
    // Still the four calls made by Cancel, so the late tick started nothing.
    EXPECT_EQ(Calls.size(), 4u);
}

TEST_F(ImportRunTest, SkipDuplicatesIsAKeptOptionThatTheNextImportFollows) {
    EXPECT_TRUE(Run.SkipDuplicates()) << "on until the person turns it off";
    TPatchRec rec;
    TMadeDump made;
    made.Seed = 1;
    made.Name = "Pad:Kept";
    // Made with the same seed as a.syx but under another name, so with skipping on, a.syx is the
    // one duplicate.
    W.Fill(rec, made);
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        Run.SetSkipDuplicates(skip);
        // Opens a fresh TIniFile, so the check reads the value written to the file, not the run's
        // copy in memory.
        EXPECT_EQ(TIniFile(Dir.File("Velcora.INI")).ReadInteger("Import", "SkipDuplicates", -1),
                  skip ? 1 : 0);
        TWorkspaceStatus s;
        Run.FillStatus(s);
        EXPECT_EQ(s.ImportSkipDuplicates, skip);

        Lib.Clear();
        ASSERT_TRUE(Lib.Add(rec));
        W.Dialogs.ExpectMessage(TMessageKind::Information,
                                skip ? "Imported 1 preset from 2 files.\nDuplicates skipped: 1"
                                     : "Imported 2 presets from 2 files.\nDuplicates skipped: 0");
        Run.ImportPaths({Dir.File("in")});
        ASSERT_TRUE(WaitForTheEnd());
        // With skipping on, the library holds rec plus b: 2. With skipping off, it holds rec, a
        // and b: 3.
        EXPECT_EQ(Lib.Count(), skip ? 2 : 3);
    }
}

TEST_F(ImportRunTest, TheDialogsChooseFilesOrAFolder) {
    W.Dialogs.ExpectOpenPaths("Import Presets", false, {Dir.File("in/a.syx")});
    Run.ChooseFiles();
    EXPECT_EQ(Runs, TRunning::Import);
    W.Dialogs.ExpectMessage(TMessageKind::Information,
                            "Imported 1 preset from 1 file.\nDuplicates skipped: 0");
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(Lib.Count(), 1);

    // An empty list stands for a cancelled dialog, so no import starts and no box is expected.
    W.Dialogs.ExpectOpenPaths("Import a Folder of Presets", true, {});
    Run.ChooseFolder();
    EXPECT_EQ(Runs, TRunning::None) << "cancelled";
    W.Dialogs.ExpectOpenPaths("Import a Folder of Presets", true, {Dir.File("in")});
    Run.ChooseFolder();
    // a.syx is already in the library from the first import, so the folder adds only b: 1 added, 1
    // duplicate, 2 in all.
    W.Dialogs.ExpectMessage(TMessageKind::Information,
                            "Imported 1 preset from 2 files.\nDuplicates skipped: 1");
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(Lib.Count(), 2);
}
