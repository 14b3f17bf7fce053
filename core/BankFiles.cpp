#include "BankFiles.h"

#include "BankMarks.h"
#include "Dialogs.h"
#include "EndBanks.h"
#include "FileQuestions.h"
#include "PatchMessages.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "RecordMessages.h"
#include "SafeFile.h"
#include "SectionSettings.h"
#include "WorkFolders.h"

#include <utility>

namespace velcora {

namespace {

/// The user banks of the newest end-of-run backup that a cancelled or failed fetch had left
/// half-filled, as their numbers ("02": banks 0 and 2); restored, they stay unsaved.
const std::string HalfFetchedKey = "EndBanksHalfFetched";

} // namespace

TBankFiles::TBankFiles(const TBankFileRecords& records, TBankFileHooks hooks)
    : FRecords(records), FHooks(std::move(hooks)) {}

IDialogs& TBankFiles::Dialogs() const {
    return FRecords.Dialogs;
}

TPatchBank& TBankFiles::CurUserBank() const {
    return *FRecords.UserBanks.at(static_cast<size_t>(FRecords.World.Context().CurUserBank));
}

bool TBankFiles::LoadBank(TPatchBank& bank) {
    const TPatchContext& ctx = FRecords.World.Context();
    const TFileChoice choice =
        Dialogs().OpenFile(msg::LoadBankTitle, msg::SysexFilter, ctx.BanksDir, bank.FileName());
    return choice.Accepted && ShowLoadOutcome(Dialogs(), bank.LoadFile(choice.FileName));
}

bool TBankFiles::LoadAllBanks() {
    const TPatchContext& ctx = FRecords.World.Context();
    const TFileChoice choice =
        Dialogs().OpenFile(msg::LoadAllTitle, msg::SysexFilter, ctx.AllBanksDir, ctx.AllBanksFile);
    if (!choice.Accepted) {
        return false;
    }
    // The file chosen is the all-banks file from now on, even one that could not be read.
    FRecords.World.SetAllBanksFile(choice.FileName);
    return ShowLoadOutcome(Dialogs(), ReadAllBanksFile(ctx, FRecords.UserBanks, choice.FileName));
}

void TBankFiles::bbLoadBankClick() {
    TPatchBank& bank = CurUserBank();
    if (LoadBank(bank)) {
        FRecords.Marks.MarkClean(bank);
    }
    FHooks.CommitUndoStep("Load Bank");
    FHooks.SelectRxView(FRecords.World.Context().CurUserBank);
}

bool TBankFiles::SaveBank(TPatchBank& bank) {
    std::vector<std::string> unfit;
    bank.ListUnfit(unfit);
    if (RefuseUnfitPatches(Dialogs(), unfit)) {
        return false;
    }
    const TPatchContext& ctx = FRecords.World.Context();
    return SaveThroughDialog(Dialogs(), msg::SaveBankTitle, msg::SysexFilter, ctx.BanksDir,
                             bank.FileName(), msg::BackupQuestion,
                             [&bank](const std::string& path, bool backup) {
                                 return bank.SaveFile(path, backup);
                             })
               .Result == TSaveResult::Saved;
}

bool TBankFiles::SaveAllBanks() {
    if (RefuseUnfitPatches(Dialogs(), UnfitPatches(FRecords.UserBanks))) {
        return false;
    }
    const TPatchContext& ctx = FRecords.World.Context();
    return SaveThroughDialog(Dialogs(), msg::SaveAllTitle, msg::SysexFilter, ctx.AllBanksDir,
                             ctx.AllBanksFile, msg::BackupQuestionAllBanks,
                             [this](const std::string& path, bool backup) {
                                 return SaveAllBanksFile(FRecords.World, FRecords.UserBanks, path,
                                                         backup);
                             })
               .Result == TSaveResult::Saved;
}

void TBankFiles::bbSaveBankClick() {
    TPatchBank& bank = CurUserBank();
    if (SaveBank(bank)) {
        FRecords.Marks.MarkClean(bank);
    }
    FHooks.AbsorbUndoState();
}

void TBankFiles::bbLoadAllClick() {
    if (LoadAllBanks()) {
        FRecords.Marks.MarkUserBanksClean();
    }
    FHooks.CommitUndoStep("Load All Banks");
}

void TBankFiles::bbSaveAllClick() {
    if (SaveAllBanks()) {
        FRecords.Marks.MarkUserBanksClean();
    }
    FHooks.AbsorbUndoState();
}

void TBankFiles::bbROMLoadBankClick() {
    // The label keeps naming what the bank holds ("From synth" after a fetch) unless a file
    // replaced it.
    TPatchBank& rom = FRecords.RomBank;
    if (LoadBank(rom)) {
        FHooks.ShowRomBankLabel(FileNameOnly(rom.FileName()));
        FRecords.Marks.MarkClean(rom);
    }
    FHooks.CommitUndoStep("Load Bank");
}

void TBankFiles::bbROMSaveBankClick() {
    if (SaveBank(FRecords.RomBank)) {
        FRecords.Marks.MarkClean(FRecords.RomBank);
    }
    FHooks.AbsorbUndoState();
}

bool TBankFiles::LoadEndBanks(const std::string& path) {
    // The backups are read silently: one that does not suit the synth is simply passed over.
    if (!ReadAllBanksFile(FRecords.World.Context(), FRecords.UserBanks, path).Ok) {
        return false;
    }
    FRecords.Marks.MarkUserBanksClean();
    if (path == EndBanksFile(FRecords.Folders.EndBanksBase, 1)) {
        for (const char c : FRecords.Section.ReadString(HalfFetchedKey, "")) {
            const int n = c - '0';
            if (n >= 0 && n < 4) {
                FHooks.SetHalfFetched(n, true);
                FRecords.Marks.MarkDirty(*FRecords.UserBanks[static_cast<size_t>(n)]);
            }
        }
    }
    // Identification restores the backup right after reloading: together they are the base.
    FHooks.ClearUndoHistory();
    return true;
}

bool TBankFiles::WriteAllBanks(const std::string& path) {
    if (RefuseUnfitPatches(Dialogs(), UnfitPatches(FRecords.UserBanks)) ||
        !ShowSaveOutcome(Dialogs(),
                         SaveAllBanksFile(FRecords.World, FRecords.UserBanks, path, false))) {
        return false;
    }
    FRecords.Marks.MarkUserBanksClean();
    FHooks.AbsorbUndoState();
    return true;
}

void TBankFiles::WriteEndBackups() {
    const TPatchContext& ctx = FRecords.World.Context();
    const TWorkFolders& folders = FRecords.Folders;
    // Before any synth was identified there is no backup folder: the backups are then not
    // written at all, rather than into whatever folder the program was started from.
    if (folders.BackupDir.empty() || !MakeFolder(folders.BackupDir)) {
        Dialogs().MessageBox(TMessageKind::Error, BackupNotCreated, TButtons::Ok);
        return;
    }
    // A backup that would hold the blank in place of a patch is no backup: the older ones
    // stay as they are, and the person learns which patches it could not hold.
    if (RefuseUnfitPatches(Dialogs(), UnfitPatches(FRecords.UserBanks))) {
        return;
    }
    const std::string newest = EndBanksFile(folders.EndBanksBase, 1);
    const TFileWrite w =
        WriteEndBanks(folders.EndBanksBase, AllBanksBytes(ctx, FRecords.UserBanks));
    if (!w.Ok) {
        Dialogs().MessageBox(TMessageKind::Error, msg::CantSave(newest, w.Error), TButtons::Ok);
        return;
    }
    FRecords.World.SetAllBanksFile(newest);
    std::string halfFetched;
    for (int n = 0; n < 4; ++n) {
        if (FHooks.HalfFetched(n)) {
            halfFetched += static_cast<char>('0' + n);
        }
    }
    FRecords.Section.WriteString(HalfFetchedKey, halfFetched);
    FRecords.Marks.MarkUserBanksClean();
    FHooks.AbsorbUndoState();
}

void TBankFiles::ResetBanks() {
    for (TPatchBank* bank : FRecords.UserBanks) {
        bank->Reset();
    }
    FRecords.RomBank.Reset();
}

std::array<std::string, 5> TBankFiles::LoadRememberedFiles() {
    std::array<std::string, 5> files;
    TLoadOutcome loaded;
    for (size_t n = 0; n < FRecords.UserBanks.size(); ++n) {
        files[n] = FRecords.UserBanks[n]->LoadDefaultFile(loaded);
        ShowLoadOutcome(Dialogs(), loaded);
    }
    files[4] = FRecords.RomBank.LoadDefaultFile(loaded);
    ShowLoadOutcome(Dialogs(), loaded);
    return files;
}

} // namespace velcora
