#pragma once

#include "AllBanks.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchrec.h"
#include "Synth.h"
#include "SysexMessages.h"
#include "WorkspaceStatus.h"

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TIniFile;

/// What the transfers reach of the rest of the run. The workspace wires every entry; the
/// transfers know no window and no port.
struct TTransferHooks {
    std::function<void(bool visible, int maximum, int position)> ShowProgress;
    /// The row a bank view shows as current: 0..3 a user bank's view, 99 the ROM bank's.
    std::function<void(int bankNumber, int slot)> ShowCursor;
    std::function<void(const std::string& caption)> SetCaption;
    /// The commands follow the job under way: run when one starts or ends.
    std::function<void()> EnableCommands;
    /// Mix and Morph follow the job under way as the commands do.
    std::function<void()> ShowMixAndMorph;
    std::function<void()> ShowEditBufferName;
    /// Clears what an earlier run of requests left in the synth input port.
    std::function<void()> ReopenSynthInput;
    /// The synth's basic channel, which a fetch through the edit buffer selects programs on.
    std::function<uint8_t()> SynthChannel;
    /// A received message is being dispatched: nothing may be sent from inside it.
    std::function<bool()> Dispatching;
    /// A fetch ended, whole or not: what it filled becomes one step of the history.
    std::function<void()> FetchEnded;
    /// A send ended: what it rewrote in the dumps becomes the recorded contents.
    std::function<void()> SendEnded;
    /// A whole ROM bank came from the synth.
    std::function<void()> RomBankFetched;
    /// Runs a timer's step inside the run's error boundary.
    std::function<void(const std::function<void()>& step)> Guarded;
};

/// The banks the transfers fill and send. The user banks are taken by the tab showing
/// (ctx.CurUserBank), as the fetch machine fills the current user bank. The world's dump
/// sizes change when a dump measures them.
struct TTransferRecords {
    TPatchWorld& World;
    TSynth& Synth;
    TIniFile& Ini;
    TUserBanks UserBanks;
    TPatchBank& RomBank;
    TPatchRec& EditPatch;
    IDialogs& Dialogs;
};

/// The fetch, send and checked-send machines with their timers, the dumps being gathered,
/// and the one record of the long job under way (a transfer or an import) that every command
/// consults. It sends through the synth record and learns the synth's replies from the
/// dispatcher; everything else of the run it reaches through its hooks.
class TTransfers {
public:
    /// What a fetch receives: one dump into the edit buffer, or the dumps of a bank.
    enum class TRxMode { None = 0, Single = 1, Bank = 2 };
    /// Where the last checked send stands: the presets the synth acknowledged, of how many,
    /// and the slots it has not (also those an early end left unsent). Total is 0 when the
    /// last send was a timed one.
    struct TCheckedSendOutcome {
        int Confirmed = 0;
        int Total = 0;
        std::vector<int> Unconfirmed;
    };
    /// What a fetch that waited in vain for a dump says.
    static inline const std::string TimedOutWarning = "Timed out : didn't receive data from synth.";
    /// What starting a transfer says while an import runs.
    static inline const std::string TransferDuringImport =
        "An import is running.\nWait for it to end, or cancel it, before starting a transfer.";

    TTransfers(const TTransferRecords& records, TTransferHooks hooks);
    TTransfers(const TTransfers&) = delete;
    TTransfers& operator=(const TTransfers&) = delete;
    ~TTransfers();

    // The record of the job under way.
    TRunning Running() const { return FRunning; }
    /// An import took the progress bar and the cancel button, or gave them back.
    void ImportStarted() { FRunning = TRunning::Import; }
    void ImportEnded() { FRunning = TRunning::None; }
    /// Whether a transfer is walking the bank's list of slots.
    bool TransferOn(const TPatchBank& bank) const;
    /// Whether a fetch into the current user bank runs: the bank must not change under it.
    /// Sends and ROM fetches keep their own bank.
    bool FetchingUserBank() const {
        return FRunning == TRunning::Transfer && !FSending && !FRomXfer;
    }
    /// Whether a transfer must not start now: another job runs. An import says so in a
    /// warning; a transfer running already is refused without one (its buttons are disabled).
    bool TransferRefused();
    /// Shows the warning and answers true when a transfer walks the bank.
    bool RefusedOnTransferBank(const TPatchBank& bank, const std::string& warning);

    // Starting and ending.
    /// Fetches the bank's slots (all, or only the marked ones) one by one from the synth.
    void StartGet(TPatchBank& bank, bool onlyMarked);
    /// Sends the bank's slots (all, or only the marked ones), each to its own slot.
    void StartSend(TPatchBank& bank, bool onlyMarked);
    /// Makes the next fetch a ROM bank's: romIndex and bankNo name it; through the edit
    /// buffer (program changes) or by direct requests. The ROM lists are disabled until the
    /// fetch ends.
    void PrepareRomGet(int romIndex, int bankNo, bool viaEditBuffer);
    /// The ROM bank list's choice: the bank a ROM fetch names.
    void ChooseRomBank(int bankNo) { FRomBankNo = bankNo; }
    /// Ends the running transfer (the cancel button, the time-out, the synth's cancel).
    void Cancel();
    /// Ends the running transfer, if any, as failed: nothing of it runs on. The caller shows
    /// why.
    void Fail();
    /// A fetch that clicked away from a ROM fetch that is no longer running forgets it.
    void ForgetRomGet();

    // The timers' steps (public for the tests that step the machines by hand).
    void BankTimerTimer();
    void TimedOutTimer();
    void SendTimerTimer();
    /// The wait after each patch a timed send sends.
    void SetSendInterval(int milliseconds) { FSendTimer.setInterval(milliseconds); }

    // What the dispatcher offers.
    /// The next preset dump is awaited: into the edit buffer (editBuffer, unless a ROM bank
    /// is fetched through it) or into the slot the fetch asked for.
    void AwaitDump(bool editBuffer);
    bool AwaitingDump() const { return FExpectDump; }
    /// One packet of a preset dump. The message may be rewritten in place (a ROM preset
    /// fetched through the edit buffer is addressed to its ROM slot). False when the message
    /// is not a preset dump.
    bool HandlePresetDump(std::span<uint8_t> message);
    /// The synth's CANCEL: a warning, and the running transfer ends. False for any other
    /// message.
    bool HandleCancel(std::span<const uint8_t> message);
    /// The synth's answer to a packet while a checked send runs; false for any other message
    /// and whenever no checked send runs.
    bool HandleHandshake(std::span<const uint8_t> message);

    /// 0..3 or 99: the view that fetched presets fill, and its label in captions.
    void SelectRxView(int bankNumber);

    // Bookkeeping, read by the workspace and the tests.
    TRxMode RxMode() const { return FRxMode; }
    const TPatchRec* RxPatch() const { return FRxPatch; }
    int RxView() const { return FRxView; }
    const std::string& BankLabel() const { return FBankLabel; }
    int CurPreset() const { return FCurPreset; }
    bool Sending() const { return FSending; }
    bool RomGet() const { return FRomXfer; }
    bool RomViaEditBuffer() const { return FRomViaEditBuffer; }
    int RomBankNo() const { return FRomBankNo; }
    const QTimer& BankTimer() const { return FBankTimer; }
    const QTimer& TimedOut() const { return FTimedOut; }
    const QTimer& SendTimer() const { return FSendTimer; }
    /// The job under way, the dump awaited and whether the ROM lists may change.
    void FillStatus(TWorkspaceStatus& s) const;
    /// Stops the time-out: nothing may come in any more (the run is closing).
    void StopTimeOut() { FTimedOut.stop(); }

    /// Half-filled user banks: a fetch into them was cancelled or failed. Their contents are
    /// never taken for saved ones.
    bool HalfFetched(int bankNumber) const;
    void SetHalfFetched(int bankNumber, bool half);
    void ForgetHalfFetched() { FHalfFetched = {}; }

    /// What a checked send reports at its end: "Sent 127 of 128; slot 42 was not
    /// acknowledged"; just "Sent 128 of 128" when every patch was.
    static std::string CheckedSendReport(int sent, int total, const std::vector<int>& unacked);
    const TCheckedSendOutcome& LastCheckedSend() const { return FCkOutcome; }

private:
    TPatchWorld& FWorld;
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TSynth& FSynth;
    TIniFile& FIni;
    TUserBanks FUserBanks;
    TPatchBank& FRomBank;
    TPatchRec& FEditPatch;
    TTransferHooks FHooks;

    /// The long job under way; a transfer's bank is FXferBank.
    TRunning FRunning = TRunning::None;
    TPatchBank* FXferBank = nullptr;
    TPatchRec* FRxPatch = nullptr;
    /// The dump being received is gathered here and reaches FRxPatch only when all eight
    /// packets came whole: a lost or cut packet must not leave a patch that mixes two presets.
    TPatchData FRxStage;
    /// Bit p set: packet p of the dump being gathered came whole.
    uint8_t FRxSeen = 0;
    /// Length of each packet gathered, F0 to F7.
    std::array<int, TDumpSizes::PacketCount> FRxLengths{};
    TRxMode FRxMode = TRxMode::None;
    bool FExpectDump = false;
    QTimer FBankTimer;
    QTimer FTimedOut;
    QTimer FSendTimer;

    /// How the fetch machine asks for the next preset.
    enum class TRequestNext { Preset, ViaProgramChange };
    TRequestNext FRequestNext = TRequestNext::Preset;

    int FCurPreset = 0;
    bool FRomXfer = false;
    bool FRomViaEditBuffer = false;
    int FRomIndex = 0;
    int FRomBankNo = 0;
    bool FSending = false;
    /// The receive view: 0..3 a user bank's, 99 the ROM bank's.
    int FRxView = 0;
    std::string FBankLabel;
    std::array<bool, 4> FHalfFetched{};

    TPatchBank& CurUserBank() { return *FUserBanks.at(static_cast<size_t>(FCtx.CurUserBank)); }
    /// The bank a bank number shows in: 0..3 the user banks, 99 the ROM bank, else none.
    TPatchBank* BankOf(int bankNumber);
    /// The ROM and bank a direct ROM fetch names in its requests; none for other fetches.
    std::optional<TSynth::TRomSource> DirectRom() const;
    void BeginGet(int count);
    void RequestCurrent();
    void SendNext();
    void ShowProgress(int count);
    void EndFetch();
    void EndSend();
    /// A fetch into a user bank is being cut short: the bank is left half-filled.
    void NoteFetchCut();
    /// Copies the message into packet slot p of FRxStage (the header starts a new dump) and
    /// notes whether it came whole: framed, F0 to a single F7, 7-bit bytes between.
    void Stage(int packet, std::span<const uint8_t> message);
    /// Whether the eight packets gathered make one dump that FRxPatch may take: their lengths
    /// are usable dump sizes, they carry the data bytes their header announced (a packet cut
    /// short cannot), and they are the sizes in use, unless this is the edit-buffer dump that
    /// measures them.
    bool StagedDumpFits() const;

    // Checked sends: each packet of a send waits for the synth's acknowledgement.
    /// A send that waits for the synth's answers runs; taken from the mode when it starts.
    bool FCkRunning = false;
    /// The closed-loop packets of the patch being sent, header first, and the one awaiting
    /// its answer (its index; Size() when all were answered).
    std::vector<sysex::TBytes> FCkPackets;
    size_t FCkPacket = 0;
    /// Times the awaited packet was sent again after a NAK or for want of an answer.
    int FCkResends = 0;
    /// Every packet of the patch being sent was acknowledged so far.
    bool FCkAcked = true;
    /// The patch is given up after too many NAKs or silences: the synth is told to drop it.
    bool FCkGiveUp = false;
    /// The slots of this pass that were not acknowledged, in the order sent.
    std::vector<int> FCkUnacked;
    /// The pass over the bank (1 the first; the later ones send again what was not
    /// acknowledged), its slots in order and the place of the patch being sent among them.
    int FCkPass = 0;
    std::vector<int> FCkPassSlots;
    size_t FCkPassPos = 0;
    TCheckedSendOutcome FCkOutcome;
    /// How long an answer is awaited before the packet is sent again.
    QTimer FCkReplyTimer;
    /// Runs the next step once the dispatch of the answer has ended (nothing may be sent
    /// from inside it).
    QTimer FCkStepTimer;

    void StartCheckedPatch(TPatchRec& patch, int slot, int bankNumber);
    /// Sends the patch at the pass's place, with its caption and progress.
    void SendCheckedSlot();
    /// A NAK or a silence: the packet goes again, or the patch is given up.
    void ResendOrGiveUp();
    void SendCheckedPacket();
    void CheckedStep();
    void CheckedReplyTimeOut();
    void NextCheckedPatch();
    /// The synth's CANCEL: the send ends with the error box that says where.
    void CheckedSendCancelled();
    /// Stops the checked send's timers and state, as a cancel or a failure ends the send.
    void StopCheckedSend();
};

} // namespace velcora
