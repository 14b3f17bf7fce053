// The operations a program without windows drives the workspace through: each one is the
// command the window's button runs, with the checks a button's disabled state gives a window.
#include "ByteStream.h"
#include "FileQuestions.h"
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
    if (!ShowLoadOutcome(FDialogs, target.LoadBytes(bytes))) {
        return TOpResult::BadBytes;
    }
    // The bank no longer holds what its own file does.
    MarkDirty(target);
    CommitUndoStep("Load Bank");
    bbSendBankClick();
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

} // namespace velcora
