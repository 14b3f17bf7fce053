// Importing preset collections: files and folders of dumps added to the library a few files
// at a time on a timer, so the window stays live and the cancel button works.
#include "ImportRun.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "LibraryImport.h"
#include "PatchContext.h"
#include "Patchlib.h"
#include "WorkspaceViews.h"

#include <chrono>
#include <utility>

namespace velcora {

namespace {

const std::string ImportFilesTitle = "Import Presets";
const std::string ImportFolderTitle = "Import a Folder of Presets";
const std::string ImportFilter = "Sysex files (*.syx)|*.SYX|All files (*)|*";
const std::string ImportSection = "Import";
const std::string SkipDuplicatesKey = "SkipDuplicates";
/// How long one tick of the timer may read files before the window gets its turn.
constexpr auto TickBudget = std::chrono::milliseconds(40);

} // namespace

TImportRun::TImportRun(const TPatchContext& ctx, IDialogs& dialogs, TPatchLib& lib, TIniFile& ini,
                       TWorkspaceViews& views, TImportHooks hooks)
    : FCtx(ctx), FDialogs(dialogs), FLib(lib), FIni(ini), FViews(views), FHooks(std::move(hooks)) {
    // An interval of 0 fires the timer whenever the event loop is idle, so ticks follow each other
    // while input and painting still get their turn in between.
    FTimer.setInterval(0);
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer,
                     [this] { FHooks.Guarded([this] { TimerTimer(); }); });
}

TImportRun::~TImportRun() = default;

void TImportRun::ChooseFiles() {
    const TPathsChoice choice =
        FDialogs.OpenPaths(ImportFilesTitle, ImportFilter, FCtx.PatchesDir, false);
    if (choice.Accepted) {
        ImportPaths(choice.Paths);
    }
}

void TImportRun::ChooseFolder() {
    const TPathsChoice choice =
        FDialogs.OpenPaths(ImportFolderTitle, ImportFilter, FCtx.PatchesDir, true);
    if (choice.Accepted) {
        ImportPaths(choice.Paths);
    }
}

void TImportRun::ImportPaths(const std::vector<std::string>& paths) {
    // An empty list is ignored silently, with no warning.
    if (paths.empty()) {
        return;
    }
    // Files dropped meanwhile are not taken: the person is told why.
    const TRunning running = FHooks.Running();
    if (running == TRunning::Import) {
        FDialogs.MessageBox(TMessageKind::Warning, ImportDuringImport, TButtons::Ok);
        return;
    }
    if (running == TRunning::Transfer) {
        FDialogs.MessageBox(TMessageKind::Warning, ImportDuringTransfer, TButtons::Ok);
        return;
    }
    Start(paths);
}

void TImportRun::SetSkipDuplicates(bool on) {
    FIni.WriteInteger(ImportSection, SkipDuplicatesKey, on ? 1 : 0);
}

bool TImportRun::SkipDuplicates() const {
    // The default of 1 means duplicates are skipped until the option is written; any nonzero value
    // counts as on.
    return FIni.ReadInteger(ImportSection, SkipDuplicatesKey, 1) != 0;
}

void TImportRun::FillStatus(TWorkspaceStatus& s) const {
    s.ImportRunning = FHooks.Running() == TRunning::Import;
    s.ImportSkipDuplicates = SkipDuplicates();
}

void TImportRun::Start(const std::vector<std::string>& paths) {
    // The option is read once here, so changing it during an import does not affect the running
    // one.
    auto import = std::make_unique<TLibraryImport>(FLib, FCtx, SkipDuplicates());
    import->CollectFiles(paths);
    FImport = std::move(import);
    // The progress bar and the cancel button are the transfers': none may start meanwhile.
    FHooks.Started();
    FViews.MainWindow().ShowProgress(true, FImport->FileCount(), 0);
    FHooks.EnableCommands();
    FHooks.ShowMixAndMorph();
    FTimer.start();
}

void TImportRun::TimerTimer() {
    // A tick that arrives after End reset the import only stops the timer.
    if (!FImport) {
        FTimer.stop();
        return;
    }
    const auto until = std::chrono::steady_clock::now() + TickBudget;
    // The clock is checked before each file, so a file begun at 39 ms finishes past the 40 ms
    // budget; one slow file can overrun a tick.
    while (!FImport->Finished() && std::chrono::steady_clock::now() < until) {
        FImport->ImportNext();
    }
    // Checked again because the loop may have stopped on the budget rather than on the last file.
    if (FImport->Finished()) {
        End();
        return;
    }
    // For example, 120 files with 30 read shows the bar a quarter full.
    FViews.MainWindow().ShowProgress(true, FImport->FileCount(), FImport->FilesDone());
}

void TImportRun::Cancel() {
    if (FImport) {
        FImport->Cancel();
    }
    // End runs even without an import, and then only stops the timer.
    End();
}

void TImportRun::End() {
    FTimer.stop();
    if (!FImport) {
        return;
    }
    // The summary is taken before reset destroys the import that holds it.
    const TImportSummary summary = FImport->Summary();
    FImport.reset();
    FHooks.Ended();
    FViews.MainWindow().ShowProgress(false, 0, 0);
    FHooks.EnableCommands();
    FHooks.ShowMixAndMorph();
    FLib.Redraw();
    // When nothing was added, the library is not marked modified and no undo step is recorded, but
    // the filter and the summary still follow.
    if (summary.Added > 0) {
        FLib.MarkModified();
        FHooks.ScrollToEnd();
        FHooks.CommitUndoStep("Import");
    }
    FHooks.ReapplyFilter();
    FDialogs.MessageBox(TMessageKind::Information, summary.Text(), TButtons::Ok);
}

} // namespace velcora
