// The transfer machines: fetching a bank slot by slot (paced by the bank timer and watched by
// the time-out), sending one slot by slot (paced by the send timer), and checked sends, where
// every packet of a patch goes closed loop and the next leaves when the synth has
// acknowledged it. A packet answered with NAK, or not at all, goes again; a patch the synth did
// not take is sent again whole after the others, and one that never is named at the end
// instead of success.
#include "Transfers.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "MidiWire.h"
#include "Patchdata.h"
#include "PresetNumber.h"
#include "TransferGuard.h"

#include <algorithm>
#include <cstring>

namespace velcora {

namespace {

// After every tenth patch sent the synth gets a longer breath.
constexpr int LongPause = 1000;

/// A packet refused or unanswered this often more is given up, with its patch.
constexpr int MaxResends = 3;
/// The first pass over the bank and the two that send again what it did not take.
constexpr int Passes = 3;
/// Beyond the packet's own time on the cable: the synth checks it within a few milliseconds
/// of its last byte, and its nine-byte answer takes 3 ms on the cable back; interfaces and a
/// busy computer add a few more. A synth that needs longer holds the send with WAIT. Every
/// packet or answer lost on the way costs this wait once, so it is kept short.
constexpr int ReplyWaitMs = 50;
/// At most this many slots are named in the report; the rest are counted.
constexpr size_t NamedSlots = 12;

const std::string CancelledText = "The synth cancelled the send at slot ";

const std::string CancelWarning =
    "         The synth cancelled the dump.\n\nThis can be due to sending patches too "
    "quickly.\nSlow it down by increasing the \"Time Between Patches\"\n             on the "
    "Setup Midi Page\n\nThis has also occured to me on a Command Station\n   when getting ROM "
    "banks greater than Bank 3.\nSwap the \"Method\" to \"Edit Buffer\" and try again\n";

} // namespace

TTransfers::TTransfers(const TTransferRecords& records, TTransferHooks hooks)
    : FWorld(records.World), FCtx(records.World.Context()), FDialogs(records.Dialogs),
      FSynth(records.Synth), FIni(records.Ini), FUserBanks(records.UserBanks),
      FRomBank(records.RomBank), FEditPatch(records.EditPatch), FHooks(std::move(hooks)) {
    FBankTimer.setInterval(20);
    FTimedOut.setInterval(5000);
    FSendTimer.setInterval(200);
    FCkStepTimer.setInterval(0);
    const auto wire = [this](QTimer& timer, void (TTransfers::*step)()) {
        QObject::connect(&timer, &QTimer::timeout, &timer,
                         [this, step] { FHooks.Guarded([this, step] { (this->*step)(); }); });
    };
    wire(FCkReplyTimer, &TTransfers::CheckedReplyTimeOut);
    wire(FCkStepTimer, &TTransfers::CheckedStep);
    wire(FBankTimer, &TTransfers::BankTimerTimer);
    wire(FTimedOut, &TTransfers::TimedOutTimer);
    wire(FSendTimer, &TTransfers::SendTimerTimer);
    SelectRxView(FCtx.CurUserBank);
}

TTransfers::~TTransfers() = default;

bool TTransfers::TransferOn(const TPatchBank& bank) const {
    return FRunning == TRunning::Transfer && FXferBank == &bank;
}

void TTransfers::FillStatus(TWorkspaceStatus& s) const {
    s.AwaitingDump = FExpectDump;
    s.Running = FRunning;
    s.TransferRunning = FRunning == TRunning::Transfer;
    s.RomListsEnabled = !FRomXfer;
}

bool TTransfers::TransferRefused() {
    if (FRunning == TRunning::Import) {
        FDialogs.MessageBox(TMessageKind::Warning, TransferDuringImport, TButtons::Ok);
    }
    // A second transfer would walk over the first one's bank and replies; its buttons are
    // disabled, so only a stray call gets here.
    return FRunning != TRunning::None;
}

bool TTransfers::RefusedOnTransferBank(const TPatchBank& bank, const std::string& warning) {
    return velcora::RefusedOnTransferBank(FDialogs, TransferOn(bank), warning);
}

bool TTransfers::HalfFetched(int bankNumber) const {
    return bankNumber >= 0 && bankNumber < 4 && FHalfFetched[static_cast<size_t>(bankNumber)];
}

void TTransfers::SetHalfFetched(int bankNumber, bool half) {
    if (bankNumber >= 0 && bankNumber < 4) {
        FHalfFetched[static_cast<size_t>(bankNumber)] = half;
    }
}

TPatchBank* TTransfers::BankOf(int bankNumber) {
    if (bankNumber >= 0 && bankNumber < 4) {
        return FUserBanks.at(static_cast<size_t>(bankNumber));
    }
    return bankNumber == TPatchBank::RomBankNumber ? &FRomBank : nullptr;
}

void TTransfers::SelectRxView(int bankNumber) {
    if (bankNumber >= 0 && bankNumber <= 3) {
        FRxView = bankNumber;
        FBankLabel = "User Bank " + std::to_string(bankNumber);
    } else if (bankNumber == TPatchBank::RomBankNumber) {
        FRxView = bankNumber;
        FBankLabel = "ROM Bank";
    }
}

std::optional<TSynth::TRomSource> TTransfers::DirectRom() const {
    if (!FRomXfer || FRomViaEditBuffer) {
        return std::nullopt;
    }
    return TSynth::TRomSource{FRomIndex, FRomBankNo};
}

void TTransfers::ShowProgress(int count) {
    FRunning = TRunning::Transfer;
    FHooks.ShowProgress(true, count, 1);
    FHooks.EnableCommands();
    FHooks.ShowMixAndMorph();
}

void TTransfers::PrepareRomGet(int romIndex, int bankNo, bool viaEditBuffer) {
    SelectRxView(TPatchBank::RomBankNumber);
    FRomIndex = romIndex;
    FRomBankNo = bankNo;
    FRomXfer = true;
    FRomViaEditBuffer = viaEditBuffer;
}

void TTransfers::ForgetRomGet() {
    // Outside a transfer the flag is already clear; inside one, clearing it would send the
    // rest of a ROM fetch into the current user bank.
    if (FRunning != TRunning::Transfer) {
        FRomXfer = false;
    }
}

void TTransfers::StartGet(TPatchBank& bank, bool onlyMarked) {
    if (TransferRefused()) {
        return;
    }
    FXferBank = &bank;
    FSending = false;
    bank.BuildSelection(onlyMarked);
    if (bank.SelectionCount() == 0) {
        return;
    }
    bank.SetXferPos(0);
    BeginGet(bank.SelectionCount());
}

void TTransfers::BeginGet(int count) {
    FHooks.ReopenSynthInput();
    ShowProgress(count);
    FRequestNext = FRomViaEditBuffer ? TRequestNext::ViaProgramChange : TRequestNext::Preset;
    TPatchBank& bank = FRomXfer ? FRomBank : CurUserBank();
    FCurPreset = bank.Selection().empty() ? 0 : bank.Selection().front();
    FRxMode = TRxMode::Bank;
    FRxPatch = &bank.Slot(FCurPreset);
    RequestCurrent();
}

void TTransfers::RequestCurrent() {
    if (FRequestNext == TRequestNext::ViaProgramChange) {
        FSynth.RequestViaProgramChange(FCtx.DeviceId, FHooks.SynthChannel(),
                                       static_cast<uint8_t>(FCurPreset & 0x7F));
    } else {
        FSynth.RequestPreset(FCtx.DeviceId, static_cast<uint8_t>(FCurPreset),
                             static_cast<uint8_t>(FCtx.CurUserBank), DirectRom());
    }
}

void TTransfers::BankTimerTimer() {
    FBankTimer.stop();
    FHooks.ShowCursor(FRxView, FCurPreset);
    if (FXferBank == nullptr) {
        return;
    }
    FXferBank->SetXferPos(FXferBank->XferPos() + 1);
    FTimedOut.stop();
    const int pos = FXferBank->XferPos();
    if (pos < FXferBank->SelectionCount()) {
        FTimedOut.start();
        FCurPreset = FXferBank->Selection()[static_cast<size_t>(pos)];
        if (FRxMode == TRxMode::Bank) {
            FRxPatch = &(FRomXfer ? FRomBank : CurUserBank()).Slot(FCurPreset);
        }
        RequestCurrent();
        FHooks.ShowProgress(true, FXferBank->SelectionCount(), pos);
        return;
    }
    for (int n = 0; n < 4; ++n) {
        FHooks.ShowCursor(n, 0);
    }
    // A dump asked for before a cancel or a failure may still complete after it: that fetch
    // did not finish, and the caption must not say it did.
    if (FRunning == TRunning::Transfer) {
        FHooks.SetCaption(FSynth.Caption());
        if (FRomXfer) {
            FHooks.RomBankFetched();
        }
        const int n = FXferBank->BankNumber();
        if (n >= 0 && n < 4 && FXferBank->SelectionCount() == TPatchBank::SlotCount) {
            FHalfFetched[static_cast<size_t>(n)] = false; // every slot came anew
        }
    }
    EndFetch();
}

void TTransfers::TimedOutTimer() {
    FDialogs.MessageBox(TMessageKind::Warning, TimedOutWarning, TButtons::Ok);
    // The time-out of a fetch cancelled before may fire under the import started since: it
    // is the fetch's, and must not cancel the import.
    if (FRunning != TRunning::Import) {
        Cancel();
    }
    FTimedOut.stop();
}

void TTransfers::Fail() {
    // Ended before the caller's box is shown: its event loop must not run the machine's next
    // step.
    if (FRunning != TRunning::Transfer && !FRomXfer) {
        return;
    }
    FBankTimer.stop();
    FSendTimer.stop();
    FTimedOut.stop();
    StopCheckedSend();
    NoteFetchCut();
    if (FXferBank != nullptr) {
        FXferBank->SetXferPos(FXferBank->SelectionCount());
    }
    if (FSending) {
        FRunning = TRunning::None;
        FHooks.ShowProgress(false, 0, 0);
        FHooks.EnableCommands();
        FHooks.ShowMixAndMorph();
    } else {
        EndFetch();
    }
}

void TTransfers::StartSend(TPatchBank& bank, bool onlyMarked) {
    if (TransferRefused()) {
        return;
    }
    FXferBank = &bank;
    FSending = true;
    bank.BuildSelection(onlyMarked);
    if (bank.SelectionCount() == 0) {
        return;
    }
    ShowProgress(bank.SelectionCount());
    bank.SetXferPos(0);
    StopCheckedSend();
    FCkRunning = FSynth.CheckedSends;
    FCkUnacked.clear();
    FCkPass = 1;
    FCkPassSlots = bank.Selection();
    FCkPassPos = 0;
    FCkOutcome = {};
    if (FCkRunning) {
        FCkOutcome.Total = bank.SelectionCount();
        FCkOutcome.Unconfirmed = bank.Selection();
    }
    SendNext();
}

void TTransfers::SendNext() {
    TPatchBank& bank = *FXferBank;
    const int pos = bank.XferPos();
    const int slot = bank.Selection()[static_cast<size_t>(pos)];
    FHooks.SetCaption(FSynth.Caption() + "  : " + bank.DisplayName() +
                      " - Sending Patch : " + std::to_string(slot));
    FHooks.ShowProgress(true, bank.SelectionCount(), pos + 1);
    if (FCkRunning) {
        StartCheckedPatch(bank.Slot(slot), slot, bank.BankNumber());
        return;
    }
    // Every patch goes to its own slot, also when only the marked ones are sent.
    FSynth.SendToSlot(bank.Slot(slot), static_cast<uint8_t>(slot),
                      static_cast<uint8_t>(bank.BankNumber()), FCtx.DeviceId, FCtx.Sizes);
    FSendTimer.start();
}

void TTransfers::SendTimerTimer() {
    FSendTimer.stop();
    if (FXferBank == nullptr) {
        return;
    }
    const int pos = FXferBank->XferPos();
    // The interval chosen now is the wait after the next patch.
    FSendTimer.setInterval(pos % 10 == 0 ? LongPause : FSynth.TimeBetweenPatches);
    FXferBank->SetXferPos(pos + 1);
    if (pos + 1 < FXferBank->SelectionCount()) {
        SendNext();
    } else {
        EndSend();
    }
}

void TTransfers::NoteFetchCut() {
    // Slots not reached keep what they held before: the bank is a mixture, never to be taken
    // for a saved one.
    if (FRunning == TRunning::Transfer && !FSending && FXferBank != nullptr) {
        const int n = FXferBank->BankNumber();
        if (n >= 0 && n < 4) {
            FHalfFetched[static_cast<size_t>(n)] = true;
        }
    }
}

void TTransfers::Cancel() {
    FBankTimer.stop();
    FSendTimer.stop();
    if (FCkRunning && !FHooks.Dispatching() && FCkPacket < FCkPackets.size()) {
        // The synth holds part of a patch: it is told to drop it.
        FSynth.SendUnpaused(sysex::Handshake(FCtx.DeviceId, sysex::THandshakeKind::Cancel));
    }
    StopCheckedSend();
    NoteFetchCut();
    if (FXferBank != nullptr) {
        FXferBank->SetXferPos(FXferBank->SelectionCount());
    }
    // The time-out keeps running: if no dump comes it still says so, and cancels again.
    if (FSending) {
        EndSend();
    } else {
        EndFetch();
    }
}

void TTransfers::EndFetch() {
    SelectRxView(FCtx.CurUserBank);
    FRomXfer = false;
    FRomViaEditBuffer = false;
    // A dump asked for before a cancel can complete after it and end the fetch once more:
    // by then another job may own the progress bar.
    if (FRunning == TRunning::Transfer) {
        FRunning = TRunning::None;
        FHooks.ShowProgress(false, 0, 0);
    }
    FHooks.EnableCommands();
    FHooks.ShowMixAndMorph();
    FHooks.FetchEnded();
}

void TTransfers::EndSend() {
    FRunning = TRunning::None;
    FHooks.ShowProgress(false, 0, 0);
    FHooks.EnableCommands();
    FHooks.ShowMixAndMorph();
    FHooks.SetCaption(FSynth.Caption() + " ");
    FHooks.SendEnded();
}

// Receiving dumps.

void TTransfers::AwaitDump(bool editBuffer) {
    // The ROM preset fetched through the edit buffer goes to its ROM bank slot instead.
    if (editBuffer && !FRomViaEditBuffer) {
        FRxMode = TRxMode::Single;
        FRxPatch = &FEditPatch;
    }
    FExpectDump = true;
}

bool TTransfers::HandlePresetDump(std::span<uint8_t> message) {
    if (!sysex::IsPresetDump(message)) {
        return false;
    }
    const auto packet = sysex::DumpPacketNumber(message);
    if (packet == 0) {
        if (FRomViaEditBuffer) {
            // The edit buffer holds the ROM preset asked for: store it as that preset.
            message[7] = static_cast<uint8_t>(FCurPreset & 0x7F);
            message[8] = static_cast<uint8_t>(FRomBankNo & 0x7F);
            FRxPatch = &FRomBank.Slot(std::clamp(FCurPreset, 0, TPatchBank::SlotCount - 1));
        }
        if (FRxPatch != nullptr) {
            TDumpSizes sizes = FCtx.Sizes;
            FSynth.ApplyHeaderByteCount(message, sizes);
            FWorld.SetSizes(sizes);
            Stage(0, message);
        }
        return true;
    }
    if (!packet || FRxPatch == nullptr) {
        return true; // a message that fits no slot is ignored
    }
    Stage(*packet, message);
    if (*packet != 7) {
        return true;
    }
    const bool whole = FRxSeen == 0xFF && StagedDumpFits();
    FRxSeen = 0;
    if (!whole) {
        // A packet was lost or cut short, or the dump has another shape than the one in use:
        // the patch keeps what it held, and the request is still open, so the time-out tells
        // the person.
        return true;
    }
    FRxStage.CopyTo(FRxPatch->Dump());
    FRxPatch->ReadName();
    if (FRxPatch == &FEditPatch) {
        FHooks.ShowEditBufferName();
    }
    FExpectDump = false;
    const auto header = FRxPatch->Dump().Slot(0);
    const int pl = header[7];
    const int pm = header[8];
    const std::string version = FSynth.Caption();
    if (pm == EditBufferNumber || pl >= 128) {
        FHooks.SetCaption(version + " ");
    } else {
        if (!FRomXfer) {
            SelectRxView(pm);
        }
        if (TPatchBank* view = BankOf(FRxView)) {
            view->ShowName(pl);
        }
        FBankTimer.start();
        FHooks.SetCaption(version + "  : " + FBankLabel + " : " + std::to_string(pl) + " " +
                          FRxPatch->Name());
    }
    if (FRxPatch == &FEditPatch) {
        TDumpSizes sizes = FCtx.Sizes;
        FSynth.MeasureSizes(FEditPatch, sizes, FIni);
        FWorld.SetSizes(sizes);
    }
    return true;
}

void TTransfers::Stage(int packet, std::span<const uint8_t> message) {
    const auto slot = FRxStage.Slot(packet);
    if (packet == 0) {
        FRxStage.Clear();
        FRxSeen = 0;
    }
    std::memcpy(slot.data(), message.data(), message.size());
    // A shorter packet than the last one in this slot leaves none of that one's bytes behind.
    std::fill(slot.begin() + static_cast<std::ptrdiff_t>(message.size()), slot.end(), uint8_t{0});
    FRxLengths[static_cast<size_t>(packet)] = static_cast<int>(message.size());
    const bool whole = sysex::DumpPacketWhole(message);
    const auto bit = static_cast<uint8_t>(1u << packet);
    FRxSeen = whole ? static_cast<uint8_t>(FRxSeen | bit) : static_cast<uint8_t>(FRxSeen & ~bit);
}

bool TTransfers::StagedDumpFits() const {
    const auto sizes = sysex::GatheredDumpSizes(FRxStage.Slot(0), FRxLengths);
    if (!sizes) {
        return false;
    }
    // Every file a patch is written to is sized by the dump sizes: a patch of another shape
    // would be written cut or padded. The edit-buffer dump awaited after a request is the one
    // that sets the sizes (MeasureSizes, right after it lands).
    const bool measuring = FRxPatch == &FEditPatch && !FSynth.SizesMeasured;
    return measuring || *sizes == FCtx.Sizes;
}

bool TTransfers::HandleCancel(std::span<const uint8_t> message) {
    if (!sysex::IsCancel(message)) {
        return false;
    }
    FDialogs.MessageBox(TMessageKind::Warning, CancelWarning, TButtons::Ok);
    if (FRunning == TRunning::Transfer) {
        Cancel();
    }
    return true;
}

// Checked sends.

std::string TTransfers::CheckedSendReport(int sent, int total, const std::vector<int>& unacked) {
    std::string text = "Sent " + std::to_string(sent) + " of " + std::to_string(total);
    if (unacked.empty()) {
        return text;
    }
    text += unacked.size() == 1 ? "; slot " : "; slots ";
    for (size_t i = 0; i < unacked.size() && i < NamedSlots; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(unacked[i]);
    }
    if (unacked.size() > NamedSlots) {
        text += " and " + std::to_string(unacked.size() - NamedSlots) + " more";
    }
    text += unacked.size() == 1 ? " was not acknowledged" : " were not acknowledged";
    return text;
}

void TTransfers::StartCheckedPatch(TPatchRec& patch, int slot, int bankNumber) {
    // Addressed as the timed send addresses it: to its own slot, with the synth's device id.
    patch.SetPresetNumber(static_cast<uint8_t>(slot), static_cast<uint8_t>(bankNumber));
    patch.SetDeviceId(FCtx.DeviceId, FCtx.Sizes);
    FCkPackets.clear();
    FCkPacket = 0;
    FCkResends = 0;
    FCkAcked = true;
    FCkGiveUp = false;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        auto packet = sysex::ClosedLoopPacket(patch.Dump().Slot(p));
        if (!packet) {
            // Not a dump the synth could take: nothing of it is sent, and the slot is named.
            FCkPackets.clear();
            FCkAcked = false;
            FCkStepTimer.start();
            return;
        }
        FCkPackets.push_back(std::move(*packet));
    }
    SendCheckedPacket();
}

void TTransfers::SendCheckedSlot() {
    TPatchBank& bank = *FXferBank;
    const int slot = FCkPassSlots[FCkPassPos];
    FHooks.SetCaption(FSynth.Caption() + "  : " + bank.DisplayName() +
                      " - Sending Patch : " + std::to_string(slot));
    FHooks.ShowProgress(true, static_cast<int>(FCkPassSlots.size()),
                        static_cast<int>(FCkPassPos) + 1);
    StartCheckedPatch(bank.Slot(slot), slot, bank.BankNumber());
}

void TTransfers::SendCheckedPacket() {
    const sysex::TBytes& packet = FCkPackets[FCkPacket];
    // The wait starts as the packet is handed over; the answer comes after its last byte.
    const auto onWire = std::chrono::duration_cast<std::chrono::milliseconds>(
        MidiWireByteTime * static_cast<int64_t>(packet.size()));
    FCkReplyTimer.setInterval(static_cast<int>(onWire.count()) + ReplyWaitMs);
    FCkReplyTimer.start();
    FSynth.SendUnpaused(packet);
}

bool TTransfers::HandleHandshake(std::span<const uint8_t> message) {
    if (!FCkRunning) {
        return false;
    }
    const auto answer = sysex::ParseHandshake(message, FCtx.DeviceId);
    if (!answer) {
        return false;
    }
    if (answer->Kind == sysex::THandshakeKind::Cancel) {
        CheckedSendCancelled();
        return true;
    }
    // Answers that come while nothing is awaited (late, or for a packet already given up)
    // are taken and dropped.
    if (!FCkReplyTimer.isActive() || FCkPacket >= FCkPackets.size()) {
        return true;
    }
    const int awaited = sysex::ClosedLoopPacketNumber(FCkPackets[FCkPacket]);
    switch (answer->Kind) {
    case sysex::THandshakeKind::Ack:
        if (answer->Packet == awaited) {
            FCkReplyTimer.stop();
            ++FCkPacket;
            FCkResends = 0;
            FCkStepTimer.start();
        }
        break;
    case sysex::THandshakeKind::Nak:
        if (answer->Packet == awaited) {
            FCkReplyTimer.stop();
            ResendOrGiveUp();
            FCkStepTimer.start();
        }
        break;
    case sysex::THandshakeKind::Wait:
        FCkReplyTimer.start();
        break;
    case sysex::THandshakeKind::Cancel: // taken above
    case sysex::THandshakeKind::Eof:
        break;
    }
    return true;
}

void TTransfers::ResendOrGiveUp() {
    if (FCkResends < MaxResends) {
        ++FCkResends;
    } else {
        FCkAcked = false;
        FCkGiveUp = true;
    }
}

void TTransfers::CheckedSendCancelled() {
    TPatchBank& bank = *FXferBank;
    const int slot = FCkPassSlots[FCkPassPos];
    // Besides the slots this pass found unacknowledged, a later pass still owes the ones it
    // has not reached; the slot cancelled is named on the first line.
    std::vector<int> unacked = FCkUnacked;
    if (FCkPass > 1) {
        unacked.insert(unacked.end(), FCkPassSlots.begin() + static_cast<long>(FCkPassPos) + 1,
                       FCkPassSlots.end());
    }
    const std::string text =
        CancelledText + std::to_string(slot) + ".\n" +
        CheckedSendReport(FCkOutcome.Confirmed, bank.SelectionCount(), unacked);
    // Ended before the box shows: its event loop must not run the send's next step.
    StopCheckedSend();
    FSendTimer.stop();
    bank.SetXferPos(bank.SelectionCount());
    EndSend();
    FDialogs.MessageBox(TMessageKind::Error, text, TButtons::Ok);
}

void TTransfers::CheckedReplyTimeOut() {
    FCkReplyTimer.stop();
    if (!FCkRunning) {
        return;
    }
    // No answer: the packet, or the answer, was lost on the way; either way it goes again
    // (a synth that took it acknowledges the copy without taking it twice).
    ResendOrGiveUp();
    CheckedStep();
}

void TTransfers::CheckedStep() {
    FCkStepTimer.stop();
    if (!FCkRunning || FXferBank == nullptr) {
        return;
    }
    if (FCkGiveUp) {
        FSynth.SendUnpaused(sysex::Handshake(FCtx.DeviceId, sysex::THandshakeKind::Cancel));
        NextCheckedPatch();
        return;
    }
    if (FCkPacket < FCkPackets.size()) {
        SendCheckedPacket();
        return;
    }
    if (!FCkPackets.empty()) {
        FSynth.SendUnpaused(sysex::Handshake(FCtx.DeviceId, sysex::THandshakeKind::Eof));
    }
    NextCheckedPatch();
}

void TTransfers::NextCheckedPatch() {
    TPatchBank& bank = *FXferBank;
    if (FCkAcked) {
        ++FCkOutcome.Confirmed;
        std::erase(FCkOutcome.Unconfirmed, FCkPassSlots[FCkPassPos]);
    } else {
        FCkUnacked.push_back(FCkPassSlots[FCkPassPos]);
    }
    ++FCkPassPos;
    if (FCkPass == 1) {
        bank.SetXferPos(static_cast<int>(FCkPassPos));
    }
    if (FCkPassPos < FCkPassSlots.size()) {
        SendCheckedSlot();
        return;
    }
    if (!FCkUnacked.empty() && FCkPass < Passes) {
        // What the synth did not take goes again whole, in the order it went the first time.
        ++FCkPass;
        FCkPassSlots = std::move(FCkUnacked);
        FCkUnacked.clear();
        FCkPassPos = 0;
        SendCheckedSlot();
        return;
    }
    const std::vector<int> unacked = FCkUnacked;
    const int sent = FCkOutcome.Confirmed;
    bank.SetXferPos(bank.SelectionCount());
    StopCheckedSend();
    EndSend();
    if (!unacked.empty()) {
        FDialogs.MessageBox(TMessageKind::Warning,
                            CheckedSendReport(sent, bank.SelectionCount(), unacked), TButtons::Ok);
    }
}

void TTransfers::StopCheckedSend() {
    FCkRunning = false;
    FCkReplyTimer.stop();
    FCkStepTimer.stop();
    FCkPackets.clear();
    FCkPacket = 0;
}

} // namespace velcora
