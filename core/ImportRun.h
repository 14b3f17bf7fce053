#pragma once

#include "WorkspaceStatus.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TIniFile;
class TLibraryImport;
class TPatchLib;
struct TPatchContext;

/// What the import run reaches of the rest of the run. The workspace wires every entry.
struct TImportHooks {
    /// The one record of the long job under way, which the transfers keep.
    std::function<TRunning()> Running;
    /// The import took the progress bar and the cancel button, or gave them back.
    std::function<void()> Started;
    std::function<void()> Ended;
    /// The commands, Mix and Morph among them, follow the job under way.
    std::function<void()> EnableCommands;
    std::function<void()> ShowMixAndMorph;
    /// The filter decides anew after the library grew.
    std::function<void()> ReapplyFilter;
    /// The last rows added stay in view.
    std::function<void()> ScrollToEnd;
    /// Records what the import added as one step of the history.
    std::function<void(const std::string& label)> CommitUndoStep;
    /// Runs a timer's step inside the run's error boundary.
    std::function<void(const std::function<void()>& step)> Guarded;
};

/// Imports preset collections into the library: files and folders of dumps, a few files per
/// tick of its timer so that the window stays live and the cancel button works. Only one
/// import runs at a time, never beside a transfer; what runs is recorded where the transfers
/// keep it, so that each refuses the other.
class TImportRun {
public:
    /// What importing says while an import or a transfer runs.
    static inline const std::string ImportDuringImport =
        "An import is running.\nWait for it to end, or cancel it, before importing more.";
    static inline const std::string ImportDuringTransfer =
        "A transfer is running. Import when it has ended or been cancelled.";

    /// ini: where the "Skip duplicates" option is kept.
    TImportRun(const TPatchContext& ctx, IDialogs& dialogs, TPatchLib& lib, TIniFile& ini,
               TWorkspaceViews& views, TImportHooks hooks);
    TImportRun(const TImportRun&) = delete;
    TImportRun& operator=(const TImportRun&) = delete;
    ~TImportRun();

    /// "Import...": files chosen in a dialog.
    void ChooseFiles();
    /// "Import..." as a folder: one folder chosen in a dialog, searched recursively.
    void ChooseFolder();
    /// Files and folders (searched recursively) to import, as dropped on the grid. Refused
    /// with a warning while an import or a transfer runs.
    void ImportPaths(const std::vector<std::string>& paths);
    /// The option "Skip duplicates" (a preset equal to one in the library apart from its
    /// name is not added again); written to the settings at once.
    void SetSkipDuplicates(bool on);
    bool SkipDuplicates() const;
    /// Reads files until the tick's budget is spent; ends the import after the last one.
    void TimerTimer();
    /// Stops before the next file and ends the import: what was added stays.
    void Cancel();
    /// Whether an import is under way, and the option, as the windows read them.
    void FillStatus(TWorkspaceStatus& s) const;
    const QTimer& Timer() const { return FTimer; }

private:
    void Start(const std::vector<std::string>& paths);
    /// Progress hidden, commands back, one step of the history, the summary.
    void End();

    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TPatchLib& FLib;
    TIniFile& FIni;
    TWorkspaceViews& FViews;
    TImportHooks FHooks;
    /// The import under way; none between imports.
    std::unique_ptr<TLibraryImport> FImport;
    QTimer FTimer;
};

} // namespace velcora
