/*
 * Turns load and save outcomes into message boxes and carries out a save the person asked for.
 * SaveThroughDialog gets a path from a save dialog and hands it to SaveWithBackupQuestion. That
 * function asks the backup question only over an existing file, runs the caller's save function
 * and reports its outcome through ShowSaveOutcome. The Show functions return whether the outcome
 * succeeded, so callers can branch on it.
 */
#include "FileQuestions.h"

#include "Dialogs.h"
#include "RecordMessages.h"
#include "SafeFile.h"

namespace velcora {

bool ShowLoadOutcome(IDialogs& dialogs, const TLoadOutcome& outcome) {
    // A failed load with an empty message shows nothing at all; Error picks the error box,
    // otherwise a warning box is shown.
    if (!outcome.Ok && !outcome.Message.empty()) {
        dialogs.MessageBox(outcome.Error ? TMessageKind::Error : TMessageKind::Warning,
                           outcome.Message, TButtons::Ok);
    }
    return outcome.Ok;
}

bool RefuseUnfitPatches(IDialogs& dialogs, const std::vector<std::string>& unfit) {
    if (unfit.empty()) {
        return false;
    }
    dialogs.MessageBox(TMessageKind::Error, msg::PatchesDoNotFit(unfit), TButtons::Ok);
    return true;
}

bool ShowSaveOutcome(IDialogs& dialogs, const TSaveOutcome& outcome) {
    if (!outcome.Ok) {
        dialogs.MessageBox(TMessageKind::Error, outcome.Error, TButtons::Ok);
    }
    return outcome.Ok;
}

TSaveResult SaveWithBackupQuestion(IDialogs& dialogs, const std::string& path,
                                   const std::string& question, const TSaveTo& save) {
    bool backup = false;
    // With no file at the path there is nothing to keep, so the question is skipped and backup
    // stays false.
    if (FileExists(path)) {
        const TAnswer a =
            dialogs.MessageBox(TMessageKind::Confirmation, question, TButtons::YesNoCancel);
        if (a == TAnswer::Cancel) {
            return TSaveResult::Cancelled;
        }
        // No overwrites the old file without keeping a backup.
        backup = a == TAnswer::Yes;
    }
    return ShowSaveOutcome(dialogs, save(path, backup)) ? TSaveResult::Saved : TSaveResult::Failed;
}

TDialogSave SaveThroughDialog(IDialogs& dialogs, const std::string& title,
                              const std::string& filter, const std::string& folder,
                              const std::string& proposed, const std::string& question,
                              const TSaveTo& save) {
    const TFileChoice choice = dialogs.SaveFile(title, filter, folder, proposed);
    // Result starts as Cancelled, so a declined dialog reports Chosen false, Cancelled and the
    // dialog's file name without calling save.
    TDialogSave result{choice.Accepted, choice.FileName, TSaveResult::Cancelled};
    if (choice.Accepted) {
        result.Result = SaveWithBackupQuestion(dialogs, choice.FileName, question, save);
    }
    return result;
}

} // namespace velcora
