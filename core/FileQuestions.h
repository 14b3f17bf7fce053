#pragma once

#include "FileSave.h"
#include "ReadResult.h"

#include <functional>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;

enum class TSaveResult { Saved, Cancelled, Failed };

/// How a record saves itself to a path, keeping the old file as its .BAK when backup is set.
using TSaveTo = std::function<TSaveOutcome(const std::string& path, bool backup)>;

/// Tells the person why a load was refused, as a warning or an error box (nothing when it
/// loaded or had nothing to say); true when loaded.
bool ShowLoadOutcome(IDialogs& dialogs, const TLoadOutcome& outcome);

/// Refuses a save among whose patches some do not fit a file of the current sizes
/// (TPatchRec::FitsFile), naming them in an error box; unfit holds one entry per patch.
/// True when refused: the caller then writes nothing and asks nothing.
bool RefuseUnfitPatches(IDialogs& dialogs, const std::vector<std::string>& unfit);

/// Shows why a save failed in an error box; true when it did not fail.
bool ShowSaveOutcome(IDialogs& dialogs, const TSaveOutcome& outcome);

/// Every save of a file the person chose: over an existing file it first asks the backup
/// question (Yes keeps the old file under its .BAK name, No overwrites, Cancel writes
/// nothing), then saves, and shows a failure in an error box.
TSaveResult SaveWithBackupQuestion(IDialogs& dialogs, const std::string& path,
                                   const std::string& question, const TSaveTo& save);

/// What a save through a file dialog came to: whether a file was chosen, the dialog's file
/// name (the proposed one when cancelled), and the save's result.
struct TDialogSave {
    bool Chosen = false;
    std::string FileName;
    TSaveResult Result = TSaveResult::Cancelled;
};

/// Asks for the file in a save dialog (title, filter, folder, proposed name), then saves
/// there as SaveWithBackupQuestion does; a cancelled dialog saves nothing.
TDialogSave SaveThroughDialog(IDialogs& dialogs, const std::string& title,
                              const std::string& filter, const std::string& folder,
                              const std::string& proposed, const std::string& question,
                              const TSaveTo& save);

} // namespace velcora
