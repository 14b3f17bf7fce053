#pragma once

#include "EndBanks.h"
#include "WorkspaceStatus.h"

#include <functional>
#include <string>

namespace velcora {

class IDialogs;

/// What closing reaches of the run.
struct TRunCloseHooks {
    /// The long job under way, and the cancel button's end of it.
    std::function<TRunning()> Running;
    std::function<void()> Cancel;
    /// Stops the fetch's time-out: nothing may come in once closing.
    std::function<void()> StopTimeOut;
    /// The unsaved items the close question lists.
    std::function<TDirtyFlags()> Dirty;
    /// The ten end-of-run backups.
    std::function<void()> WriteEndBackups;
};

/// The questions asked before closing while a job runs.
inline const std::string CloseDuringTransfer = "A transfer is running. Cancel it and close?";
inline const std::string CloseDuringImport = "An import is running. Cancel it and close?";

/// The close question, then the end-of-run backups. False when the person said No. A
/// transfer or an import still running is cancelled first, after its own question.
bool CloseRun(IDialogs& dialogs, const TRunCloseHooks& hooks);

} // namespace velcora
