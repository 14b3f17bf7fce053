#pragma once

#include "Workspace.h"

namespace velcora {

/// What tests read of the transfer machine's bookkeeping, which no window needs. Read only:
/// tests bring the workspace into a state through its operations and the synth's replies.
struct TWorkspaceProbe {
    explicit TWorkspaceProbe(const TWorkspace& ws) : W(ws) {}

    bool ExpectIdentity() const { return W.Session().ExpectIdentity(); }
    bool ExpectHwConfig() const { return W.Session().ExpectHwConfig(); }
    bool ExpectChannel() const { return W.Session().ExpectChannel(); }
    bool ExpectDump() const { return W.Transfers().AwaitingDump(); }
    bool Busy() const { return W.Session().Dispatching(); }
    const TPatchRec* RxPatch() const { return W.Transfers().RxPatch(); }
    TWorkspace::TRxMode RxMode() const { return W.Transfers().RxMode(); }
    int RxView() const { return W.Transfers().RxView(); }
    const std::string& BankLabel() const { return W.Transfers().BankLabel(); }
    int CurPreset() const { return W.Transfers().CurPreset(); }
    bool RomXfer() const { return W.Transfers().RomGet(); }
    bool RomViaEditBuffer() const { return W.Transfers().RomViaEditBuffer(); }
    int RomBankNo() const { return W.Transfers().RomBankNo(); }
    uint8_t SynthChannel() const { return W.Session().Channel(); }
    const QTimer& BankTimer() const { return W.Transfers().BankTimer(); }
    const QTimer& TimedOut() const { return W.Transfers().TimedOut(); }
    const QTimer& SendTimer() const { return W.Transfers().SendTimer(); }
    const TMidiInput* SynthInput() const { return W.Session().SynthInput(); }
    const TMidiInput* KbdInput() const { return W.Session().KbdInput(); }
    const TMidiOutput* SynthOutput() const { return W.Session().SynthOutput(); }

    /// The search's edit-buffer request waits on it.
    const QTimer& ReqTimer() const { return W.FIdent->ReqTimer(); }
    /// The longest message the receive buffer takes.
    static constexpr size_t RxBufferSize() { return TSynthSession::RxBufferSize; }

private:
    const TWorkspace& W;
};

} // namespace velcora
