// Receiving from the synth: draining the input port, the dispatcher (which offers dumps,
// handshakes and the synth's cancel to the transfers), and the keyboard passed through.
#include "Dialogs.h"
#include "LibraryImport.h"
#include "Midiin.h"
#include "Midiout.h"
#include "Workspace.h"
#include "WorkspaceView.h"

#include <cstring>

namespace velcora {

namespace {

const std::string OverflowWarning = "Midi input data overflow from Synth.";

constexpr uint8_t ActiveSensing = 0xFE;

/// Sets the flag for the duration of a dispatch, and clears it also when a handler raises.
class TBusy {
public:
    explicit TBusy(bool& busy) : FBusy(busy) { FBusy = true; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    ~TBusy() { FBusy = false; }

private:
    bool& FBusy;
};

} // namespace

void TWorkspace::MidiSynthToPCMidiInput() {
    if (!FMidiSynthToPC) {
        return;
    }
    while (auto event = FMidiSynthToPC->GetMidiEvent()) {
        if (event->StatusByte == ActiveSensing || event->SysexByteCount == 0) {
            continue;
        }
        ReceiveSysex({event->SysexBytes.get(), event->SysexByteCount});
    }
}

void TWorkspace::MidiSynthToPCOverflow() {
    FCtx.Dialogs.MessageBox(TMessageKind::Warning, OverflowWarning, TButtons::Ok);
}

void TWorkspace::MidiKbdToPCMidiInput() {
    if (!FMidiKbdToPC) {
        return;
    }
    while (auto event = FMidiKbdToPC->GetMidiEvent()) {
        if (event->StatusByte != ActiveSensing && FSynthOutDev != -1 && FMidiPCToSynth) {
            FMidiPCToSynth->PutMidiEvent(*event);
        }
    }
}

void TWorkspace::ReceiveSysex(std::span<const uint8_t> message) {
    if (message.empty() || message.size() > FRxBuffer.size()) {
        return;
    }
    std::memcpy(FRxBuffer.data(), message.data(), message.size());
    FRxLength = message.size();
    DispatchSysex();
}

void TWorkspace::DispatchSysex() {
    TBusy busy(FBusy);
    const std::span<const uint8_t> m(FRxBuffer.data(), FRxLength);
    if (sysex::IsEmuMessage(m)) {
        // Before the device check: an acknowledgement may carry its device id after the 55.
        if (FTransfers->HandleHandshake(m)) {
            return;
        }
        if (!sysex::AcceptedFrom(m, FCtx.DeviceId)) {
            return;
        }
        if (FExpectChannel && HandleChannel(m)) {
            return;
        }
        if (FTransfers->AwaitingDump() && HandlePresetDump({FRxBuffer.data(), FRxLength})) {
            return;
        }
        if (FExpectHwConfig && HandleHwConfig(m)) {
            return;
        }
        HandleCancel(m);
        return;
    }
    if (FExpectIdentity && HandleIdentity(m)) {
        FExpectIdentity = false;
        FSynthFound = true;
    }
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
    if (Running() == TRunning::Import) {
        FImport->Cancel();
        EndImport();
        return;
    }
    FTransfers->Cancel();
}

void TWorkspace::CommandStates(TWorkspaceStatus& s) const {
    const bool idle = Running() == TRunning::None;
    const TPatchBank& bank = *FUserBank.at(static_cast<size_t>(FCtx.CurUserBank));
    bool marked = false;
    for (int i = 0; i < TPatchBank::SlotCount && !marked; ++i) {
        marked = bank.Slot(i).Selected();
    }
    s.CommandsEnabled = idle;
    s.GetSendSelectedEnabled = idle && marked;
    s.UserToLibEnabled = idle && (FOptions.UserToLib == 0 || marked);
    s.MixEnabled = idle && FMixOn;
    s.MorphEnabled = idle && FMorphOn;
}

void TWorkspace::EnableCommands() {
    TWorkspaceStatus s;
    CommandStates(s);
    FView.EnableCommands(s.CommandsEnabled, s.GetSendSelectedEnabled);
    FView.EnableSelectionCommands(s.UserToLibEnabled, s.GetSendSelectedEnabled);
}

void TWorkspace::SetMixMorph(bool mix, bool morph) {
    // Shown when a click in the library sets them and when a job starts or ends: they
    // follow the clicks, not the keys.
    FMixOn = mix;
    FMorphOn = morph;
    TWorkspaceStatus s;
    CommandStates(s);
    FView.EnableMixAndMorph(s.MixEnabled, s.MorphEnabled);
}

TPatchBank* TWorkspace::BankOf(int bankNumber) {
    if (bankNumber >= 0 && bankNumber < 4) {
        return &UserBank(bankNumber);
    }
    return bankNumber == TPatchBank::RomBankNumber ? FRomBank.get() : nullptr;
}

} // namespace velcora
