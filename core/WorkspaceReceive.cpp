// Receiving from the synth: the session's dispatcher offers dumps, handshakes and the synth's
// cancel to the transfers through these.
#include "Workspace.h"
#include "WorkspaceViews.h"

namespace velcora {

// The session's dispatcher reaches the workspace only through the hooks SessionHooks builds. Each
// lambda captures this and forwards to the transfers, the edit buffer or the error boundary, so
// the workspace must outlive whatever holds them. The MIDI callbacks and SysEx entry points pass
// straight to the session, which then calls back through these hooks. Cancel chooses between the
// import and the transfers. CommandStates works out the enabled flags that the windows read from
// the status.
TSessionHooks TWorkspace::SessionHooks() {
    TSessionHooks h;
    h.OfferHandshake = [this](std::span<const uint8_t> m) { return HandleHandshake(m); };
    h.AwaitingDump = [this] { return FTransfers->AwaitingDump(); };
    h.OfferDump = [this](std::span<uint8_t> m) { return HandlePresetDump(m); };
    h.OfferCancel = [this](std::span<const uint8_t> m) { return HandleCancel(m); };
    h.AwaitDump = [this](bool editBuffer) { FTransfers->AwaitDump(editBuffer); };
    h.Identity = [this](std::span<const uint8_t> m) { return HandleIdentity(m); };
    h.HwConfig = [this](std::span<const uint8_t> m) { return HandleHwConfig(m); };
    h.FlushAudition = [this] { FEditBuffer->FlushAudition(); };
    // Lets the dispatcher run each handler under RunGuarded: a throw ends the transfer with an
    // error box instead of leaving the handler, and the commands are re-enabled either way.
    h.Guarded = [this](const std::function<void()>& handler) { RunGuarded(handler); };
    return h;
}

void TWorkspace::MidiSynthToPCMidiInput() {
    FSession.MidiSynthToPCMidiInput();
}

void TWorkspace::MidiSynthToPCOverflow() {
    FSession.MidiSynthToPCOverflow();
}

void TWorkspace::MidiKbdToPCMidiInput() {
    FSession.MidiKbdToPCMidiInput();
}

void TWorkspace::ReceiveSysex(std::span<const uint8_t> message) {
    FSession.ReceiveSysex(message);
}

void TWorkspace::DispatchSysex() {
    FSession.DispatchSysex();
}

bool TWorkspace::HandlePresetDump(std::span<uint8_t> message) {
    return FTransfers->HandlePresetDump(message);
}

bool TWorkspace::HandleCancel(std::span<const uint8_t> message) {
    return FTransfers->HandleCancel(message);
}

bool TWorkspace::HandleHandshake(std::span<const uint8_t> message) {
    return FTransfers->HandleHandshake(message);
}

void TWorkspace::bbCancelGetClick() {
    // Cancel goes to the import when that is the job under way; otherwise it goes to the
    // transfers, which also get the call when nothing runs.
    if (Running() == TRunning::Import) {
        FImportRun->Cancel();
        return;
    }
    FTransfers->Cancel();
}

void TWorkspace::CommandStates(TWorkspaceStatus& s) const {
    const bool idle = Running() == TRunning::None;
    // at() throws when CurUserBank is not a user bank; a negative number cast to size_t is out of
    // range too.
    const TPatchBank& bank = *FUserBank.at(static_cast<size_t>(FCtx.CurUserBank));
    bool marked = false;
    // Stops at the first marked slot; marked stays false for a bank without marks.
    for (int i = 0; i < TPatchBank::SlotCount && !marked; ++i) {
        marked = bank.Slot(i).Selected();
    }
    s.CommandsEnabled = idle;
    s.GetSendSelectedEnabled = idle && marked;
    // UserToLib 0 adds the whole bank, so it needs no marks; any other value needs at least one.
    s.UserToLibEnabled = idle && (FOptions.UserToLib == 0 || marked);
    s.MixEnabled = idle && FLibrary->MixOn();
    s.MorphEnabled = idle && FLibrary->MorphOn();
    // Depends only on a ROM fetch, not on idle.
    s.RomListsEnabled = !FTransfers->RomGet();
}

void TWorkspace::EnableCommands() {
    // The windows work the enabled states out of the status themselves.
    FViews.Changed();
}

TPatchBank* TWorkspace::BankOf(int bankNumber) {
    // For example, 2 gives user bank 2, RomBankNumber gives the ROM bank, and 7 gives nullptr.
    if (bankNumber >= 0 && bankNumber < 4) {
        return &UserBank(bankNumber);
    }
    return bankNumber == TPatchBank::RomBankNumber ? FRomBank.get() : nullptr;
}

} // namespace velcora
