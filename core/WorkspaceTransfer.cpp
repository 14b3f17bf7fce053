// The workspace's side of the transfers: the handlers the timers and tests call, and the
// error boundary that ends a failed transfer.
#include "Dialogs.h"
#include "Workspace.h"
#include "WorkspaceViews.h"

namespace velcora {

namespace {

// Shown when a handler throws something not derived from std::exception.
const std::string UnknownError = "An unknown error occurred.";

} // namespace

// The transfers call back through these lambdas, which capture this. A fetch becomes one undo
// step, "Fetch Bank", only when it ends; a send adds no step, and its end folds the current state
// into the history.
TTransferHooks TWorkspace::TransferHooks() {
    TTransferHooks h;
    h.ShowProgress = [this](bool visible, int maximum, int position) {
        FViews.MainWindow().ShowProgress(visible, maximum, position);
    };
    h.ShowCursor = [this](int bankNumber, int slot) {
        FViews.BankPanel().ShowCursor(bankNumber, slot);
    };
    h.SetCaption = [this](const std::string& caption) { FViews.MainWindow().SetCaption(caption); };
    h.EnableCommands = [this] { EnableCommands(); };
    h.ShowMixAndMorph = [this] { FLibrary->ShowMixMorph(); };
    h.ShowEditBufferName = [this] { ShowEditBufferName(); };
    h.ReopenSynthInput = [this] { ReopenSynthInput(); };
    h.SynthChannel = [this] { return FSession.Channel(); };
    h.Dispatching = [this] { return FSession.Dispatching(); };
    h.FetchEnded = [this] { CommitUndoStep("Fetch Bank"); };
    h.SendEnded = [this] { AbsorbUndoState(); };
    // Reads the bank number from the transfers at the moment the fetch ends.
    h.RomBankFetched = [this] { FRomChoice->NoteOrigin(FTransfers->RomBankNo()); };
    h.Guarded = [this](const std::function<void()>& step) { RunGuarded(step); };
    return h;
}

bool TWorkspace::TransferRefused() {
    return FTransfers->TransferRefused();
}

void TWorkspace::StartGet(TPatchBank& bank, bool onlyMarked) {
    FTransfers->StartGet(bank, onlyMarked);
}

void TWorkspace::StartSend(TPatchBank& bank, bool onlyMarked) {
    FTransfers->StartSend(bank, onlyMarked);
}

void TWorkspace::BankTimerTimer() {
    FTransfers->BankTimerTimer();
}

void TWorkspace::TimedOutTimer() {
    FTransfers->TimedOutTimer();
}

void TWorkspace::SendTimerTimer() {
    FTransfers->SendTimerTimer();
}

// Catches every exception, so a failed handler ends the transfer with an error box. EnableCommands
// runs after both success and failure.
void TWorkspace::RunGuarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        FailTransfer(e.what());
    } catch (...) {
        FailTransfer(UnknownError);
    }
    // The commands follow the marks and the job under way after every handler, whichever
    // of them changed.
    EnableCommands();
}

// The transfer is ended before the message box opens, so the box shows over a stopped transfer.
void TWorkspace::FailTransfer(const std::string& text) {
    FTransfers->Fail();
    FDialogs.MessageBox(TMessageKind::Error, text, TButtons::Ok);
}

// Static, so it is usable without a running transfer.
std::string TWorkspace::CheckedSendReport(int sent, int total, const std::vector<int>& unacked) {
    return TTransfers::CheckedSendReport(sent, total, unacked);
}

} // namespace velcora
