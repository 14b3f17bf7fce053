// The operations a program without windows drives the workspace through: each one is the
// command the window's button runs, with the checks a button's disabled state gives a window.
#include "ByteStream.h"
#include "Workspace.h"

namespace velcora {

namespace {

bool IsUserBank(int bank, size_t count) {
    return bank >= 0 && static_cast<size_t>(bank) < count;
}

} // namespace

void TWorkspace::CancelTransfer() {
    bbCancelGetClick();
}

TWorkspace::TOpResult TWorkspace::GetBank(int bank) {
    if (!IsUserBank(bank, FUserBank.size())) {
        return TOpResult::BadBank;
    }
    if (TransferRefused() || !pcUserBankChange(bank)) {
        return TOpResult::Refused;
    }
    bbGetBankClick();
    return TOpResult::Started;
}

TWorkspace::TOpResult TWorkspace::SendBank(int bank, std::span<const uint8_t> bytes) {
    if (!IsUserBank(bank, FUserBank.size())) {
        return TOpResult::BadBank;
    }
    // Before the bytes are taken: a running fetch may be filling this very bank.
    if (TransferRefused()) {
        return TOpResult::Refused;
    }
    // The bank read takes the number of the tab showing.
    if (!pcUserBankChange(bank)) {
        return TOpResult::Refused;
    }
    TPatchBank& target = UserBank(bank);
    if (!target.LoadBytes(bytes)) {
        return TOpResult::BadBytes;
    }
    // The bank no longer holds what its own file does.
    MarkDirty(target);
    CommitUndoStep("Load Bank");
    bbSendBankClick();
    return TOpResult::Started;
}

TWorkspace::TOpResult TWorkspace::GetEditBuffer() {
    const bool refused = Running() == TRunning::Transfer;
    bbGetEditBufClick(); // refused with its warning while a transfer runs
    return refused ? TOpResult::Refused : TOpResult::Started;
}

TWorkspace::TOpResult TWorkspace::SendEditBuffer(std::span<const uint8_t> bytes) {
    // The send would cross the replies the transfer awaits, and a ROM fetch through the edit
    // buffer reads it back as a ROM preset.
    if (Running() == TRunning::Transfer) {
        return TOpResult::Refused;
    }
    if (!FEditPatch->LoadEditBufferBytes(bytes, FCtx)) {
        return TOpResult::BadBytes;
    }
    ShowEditBufferName();
    bbSendEditBufClick();
    return TOpResult::Started;
}

std::vector<uint8_t> TWorkspace::BankBytes(int bank) {
    if (!IsUserBank(bank, FUserBank.size())) {
        return {};
    }
    TByteWriter bytes;
    UserBank(bank).WriteBank(bytes);
    return bytes.Bytes();
}

std::vector<uint8_t> TWorkspace::AllUserBanksBytes() {
    return AllBanksBytes(FCtx, UserBanks());
}

std::vector<uint8_t> TWorkspace::EditBufferBytes() {
    TByteWriter bytes;
    FEditPatch->WriteDump(bytes, FCtx);
    return bytes.Bytes();
}

} // namespace velcora
