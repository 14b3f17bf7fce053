#include "BankFiles.h"

#include "BankMarks.h"
#include "Dialogs.h"
#include "EndBanks.h"
#include "FileSave.h"
#include "PatchMessages.h"
#include "PatchWorld.h"
#include "Patchbank.h"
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

TPatchBank& TBankFiles::CurUserBank() const {
    return *FRecords.UserBanks.at(static_cast<size_t>(FRecords.World.Context().CurUserBank));
}

void TBankFiles::bbLoadBankClick() {
    TPatchBank& bank = CurUserBank();
    if (bank.LoadFileDialog()) {
        FRecords.Marks.MarkClean(bank);
    }
    FHooks.CommitUndoStep("Load Bank");
    FHooks.SelectRxView(FRecords.World.Context().CurUserBank);
}

void TBankFiles::bbSaveBankClick() {
    TPatchBank& bank = CurUserBank();
    if (bank.SaveFileDialog()) {
        FRecords.Marks.MarkClean(bank);
    }
    FHooks.AbsorbUndoState();
}

void TBankFiles::bbLoadAllClick() {
    if (LoadAllBanksDialog(FRecords.World, FRecords.UserBanks)) {
        FRecords.Marks.MarkUserBanksClean();
    }
    FHooks.CommitUndoStep("Load All Banks");
}

void TBankFiles::bbSaveAllClick() {
    if (SaveAllBanksDialog(FRecords.World, FRecords.UserBanks)) {
        FRecords.Marks.MarkUserBanksClean();
    }
    FHooks.AbsorbUndoState();
}

void TBankFiles::bbROMLoadBankClick() {
    // The label keeps naming what the bank holds ("From synth" after a fetch) unless a file
    // replaced it.
    TPatchBank& rom = FRecords.RomBank;
    if (rom.LoadFileDialog()) {
        FHooks.ShowRomBankLabel(FileNameOnly(rom.FileName()));
        FRecords.Marks.MarkClean(rom);
    }
    FHooks.CommitUndoStep("Load Bank");
}

void TBankFiles::bbROMSaveBankClick() {
    if (FRecords.RomBank.SaveFileDialog()) {
        FRecords.Marks.MarkClean(FRecords.RomBank);
    }
    FHooks.AbsorbUndoState();
}

bool TBankFiles::LoadEndBanks(const std::string& path) {
    if (!ReadAllBanksFile(FRecords.World.Context(), FRecords.UserBanks, path, false)) {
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
    if (!velcora::WriteAllBanks(FRecords.World, FRecords.UserBanks, path)) {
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
        ctx.Dialogs.MessageBox(TMessageKind::Error, BackupNotCreated, TButtons::Ok);
        return;
    }
    // A backup that would hold the blank in place of a patch is no backup: the older ones
    // stay as they are, and the person learns which patches it could not hold.
    if (RefuseUnfitPatches(ctx, UnfitPatches(FRecords.UserBanks))) {
        return;
    }
    const std::string newest = EndBanksFile(folders.EndBanksBase, 1);
    const TFileWrite w =
        WriteEndBanks(folders.EndBanksBase, AllBanksBytes(ctx, FRecords.UserBanks));
    if (!w.Ok) {
        ctx.Dialogs.MessageBox(TMessageKind::Error, msg::CantSave(newest, w.Error), TButtons::Ok);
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
    for (size_t n = 0; n < FRecords.UserBanks.size(); ++n) {
        files[n] = FRecords.UserBanks[n]->LoadDefaultFile();
    }
    files[4] = FRecords.RomBank.LoadDefaultFile();
    return files;
}

} // namespace velcora
