#include "BankCommands.h"

#include "ByteStream.h"
#include "FileQuestions.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "PresetOverview.h"
#include "Synth.h"

#include <utility>
#include <vector>

namespace velcora {

namespace {

bool IsUserBank(int bank, size_t count) {
    return bank >= 0 && static_cast<size_t>(bank) < count;
}

} // namespace

TBankCommands::TBankCommands(const TBankCommandRecords& records, TBankCommandHooks hooks)
    : FWorld(records.World), FDialogs(records.Dialogs), FIni(records.Ini), FSynth(records.Synth),
      FUserBanks(records.UserBanks), FHooks(std::move(hooks)), FOptions(TOptionGroups::Read(FIni)) {
}

TPatchBank& TBankCommands::CurUserBank() const {
    return *FUserBanks.at(static_cast<size_t>(FWorld.Context().CurUserBank));
}

void TBankCommands::Get(bool onlyMarked) {
    FHooks.StartGet(CurUserBank(), onlyMarked);
    // At once, before anything arrived: whatever comes replaces what the bank held. A
    // fetch that did not start (nothing marked, or refused) changes nothing.
    if (FHooks.TransferOn(CurUserBank())) {
        FHooks.MarkDirty(CurUserBank());
    }
}

void TBankCommands::SendBankClick() {
    StartSendAfterRomCheck(false);
}

void TBankCommands::SendSelectedClick() {
    StartSendAfterRomCheck(true);
}

void TBankCommands::StartSendAfterRomCheck(bool onlyMarked) {
    TPatchBank& bank = CurUserBank();
    // A preset whose instruments live on a ROM the synth lacks plays silence or another
    // sound there: the person decides before the synth's bank is overwritten.
    // The send builds the bank's list itself once it starts; this reads only the marks.
    std::vector<const TPatchRec*> patches;
    for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
        if (!onlyMarked || bank.Slot(slot).Selected()) {
            patches.push_back(&bank.Slot(slot));
        }
    }
    if (FHooks.Running() == TRunning::None &&
        !ConfirmRomsForSend(FDialogs, patches, FSynth, FWorld.Context())) {
        return;
    }
    FHooks.StartSend(bank, onlyMarked);
}

void TBankCommands::AllSoundOffClick() {
    FSynth.AllSoundOff();
}

void TBankCommands::CancelClick() {
    if (FHooks.Running() == TRunning::Import) {
        FHooks.CancelImport();
        return;
    }
    FHooks.CancelTransfer();
}

bool TBankCommands::UserBankChange(int tab) {
    if (tab < 0 || tab > RomTab) {
        return false;
    }
    // The fetch machine asks for and fills the current user bank's slots: a bank changed
    // under it would take the rest of the fetch unmarked. Sends and ROM fetches keep their
    // own bank.
    if (tab != RomTab && FHooks.FetchingUserBank() && tab != FWorld.Context().CurUserBank) {
        return false;
    }
    if (tab == RomTab) {
        FHooks.ShowTab(tab);
        return true;
    }
    FWorld.SetCurUserBank(tab);
    FHooks.ShowTab(tab);
    // The user tab applies these three groups as if they had been clicked, keys included.
    // Of their effects the window shows and hides the buttons from Options() itself; the
    // selection commands follow the new current bank's selection, and the focus its view.
    FOptions.Choose(FIni, TOptionGroups::TGroup::FromTo, FOptions.FromTo);
    FOptions.Choose(FIni, TOptionGroups::TGroup::LoadSave, FOptions.LoadSave);
    FOptions.Choose(FIni, TOptionGroups::TGroup::UserToLib, FOptions.UserToLib);
    CurUserBank().CountSelected();
    UpdateSelectionButtons();
    FHooks.RestoreFocus();
    return true;
}

void TBankCommands::ChooseOption(TOptionGroups::TGroup group, int item) {
    FOptions.Choose(FIni, group, item);
}

void TBankCommands::OptionClick(TOptionGroups::TGroup group, int item) {
    ChooseOption(group, item);
    if (group == TOptionGroups::TGroup::UserToLib) {
        CurUserBank().CountSelected();
        UpdateSelectionButtons();
        return;
    }
    FHooks.RestoreFocus();
}

void TBankCommands::UpdateSelectionButtons() {
    // From the marks as they are and what runs: enabled under a transfer, Get Selected would
    // start a second fetch over the running one.
    FHooks.EnableCommands();
}

TOpResult TBankCommands::GetBank(int bank) {
    if (!IsUserBank(bank, FUserBanks.size())) {
        return TOpResult::BadBank;
    }
    if (FHooks.TransferRefused() || !UserBankChange(bank)) {
        return TOpResult::Refused;
    }
    GetBankClick();
    return TOpResult::Started;
}

TOpResult TBankCommands::SendBank(int bank, std::span<const uint8_t> bytes) {
    if (!IsUserBank(bank, FUserBanks.size())) {
        return TOpResult::BadBank;
    }
    // Before the bytes are taken: a running fetch may be filling this very bank.
    if (FHooks.TransferRefused()) {
        return TOpResult::Refused;
    }
    // The bank read takes the number of the tab showing.
    if (!UserBankChange(bank)) {
        return TOpResult::Refused;
    }
    TPatchBank& target = *FUserBanks.at(static_cast<size_t>(bank));
    if (!ShowLoadOutcome(FDialogs, target.LoadBytes(bytes))) {
        return TOpResult::BadBytes;
    }
    // The bank no longer holds what its own file does.
    FHooks.MarkDirty(target);
    FHooks.CommitUndoStep("Load Bank");
    SendBankClick();
    return TOpResult::Started;
}

std::vector<uint8_t> TBankCommands::BankBytes(int bank) const {
    if (!IsUserBank(bank, FUserBanks.size())) {
        return {};
    }
    TByteWriter bytes;
    FUserBanks.at(static_cast<size_t>(bank))->WriteBank(bytes);
    return bytes.Bytes();
}

std::vector<uint8_t> TBankCommands::AllUserBanksBytes() const {
    return AllBanksBytes(FWorld.Context(), FUserBanks);
}

void TBankCommands::FillStatus(TWorkspaceStatus& s) const {
    const bool idle = FHooks.Running() == TRunning::None;
    const TPatchBank& bank = CurUserBank();
    bool marked = false;
    for (int i = 0; i < TPatchBank::SlotCount && !marked; ++i) {
        marked = bank.Slot(i).Selected();
    }
    s.CommandsEnabled = idle;
    s.GetSendSelectedEnabled = idle && marked;
    s.UserToLibEnabled = idle && (FOptions.UserToLib == 0 || marked);
}

} // namespace velcora
