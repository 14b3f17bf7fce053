#include "RunClose.h"

#include "Dialogs.h"

namespace velcora {

bool CloseRun(IDialogs& dialogs, const TRunCloseHooks& hooks) {
    // A send stopped half-way without a word, or a bank half-fetched backed up as if whole,
    // would betray the person: the job is cancelled the normal way first, after asking.
    if (hooks.Running() != TRunning::None) {
        const std::string& question =
            hooks.Running() == TRunning::Transfer ? CloseDuringTransfer : CloseDuringImport;
        if (dialogs.MessageBox(TMessageKind::Confirmation, question, TButtons::YesNo) !=
            TAnswer::Yes) {
            return false;
        }
        if (hooks.Running() != TRunning::None) {
            hooks.Cancel();
        }
        // What the cancel stopped may still answer: nothing may come in once closing.
        hooks.StopTimeOut();
    }
    const TAnswer answer =
        dialogs.MessageBox(TMessageKind::Confirmation, ClosePrompt(hooks.Dirty()), TButtons::YesNo);
    if (answer != TAnswer::Yes) {
        return false;
    }
    hooks.WriteEndBackups();
    return true;
}

} // namespace velcora
