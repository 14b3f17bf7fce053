#pragma once

#include "Workspace.h"

namespace velcora {

/// What tests read of the transfer machine's bookkeeping, which no window needs. Read only:
/// tests bring the workspace into a state through its operations and the synth's replies.
struct TWorkspaceProbe {
    explicit TWorkspaceProbe(const TWorkspace& ws) : W(ws) {}

    bool ExpectIdentity() const { return W.FExpectIdentity; }
    bool ExpectHwConfig() const { return W.FExpectHwConfig; }
    bool ExpectChannel() const { return W.FExpectChannel; }
    bool ExpectDump() const { return W.Transfers().AwaitingDump(); }
    bool Busy() const { return W.FBusy; }
    const TPatchRec* RxPatch() const { return W.Transfers().RxPatch(); }
    TWorkspace::TRxMode RxMode() const { return W.Transfers().RxMode(); }
    int RxView() const { return W.Transfers().RxView(); }
    const std::string& BankLabel() const { return W.Transfers().BankLabel(); }
    int CurPreset() const { return W.Transfers().CurPreset(); }
    bool RomXfer() const { return W.Transfers().RomGet(); }
    bool RomViaEditBuffer() const { return W.Transfers().RomViaEditBuffer(); }
    int RomBankNo() const { return W.Transfers().RomBankNo(); }
    uint8_t SynthChannel() const { return W.FSynthChannel; }
    const QTimer& BankTimer() const { return W.Transfers().BankTimer(); }
    const QTimer& TimedOut() const { return W.Transfers().TimedOut(); }
    const QTimer& SendTimer() const { return W.Transfers().SendTimer(); }
    const TMidiInput* SynthInput() const { return W.FMidiSynthToPC.get(); }
    const TMidiInput* KbdInput() const { return W.FMidiKbdToPC.get(); }
    const TMidiOutput* SynthOutput() const { return W.FMidiPCToSynth.get(); }

    /// The search's edit-buffer request waits on it.
    const QTimer& ReqTimer() const { return W.FReqTimer; }
    /// The longest message the receive buffer takes.
    static constexpr size_t RxBufferSize() { return TWorkspace::RxBufferSize; }

private:
    const TWorkspace& W;
};

} // namespace velcora
