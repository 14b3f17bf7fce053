#include "Workspace.h"

#include "Dialogs.h"
#include "FileSave.h"
#include "Midiin.h"
#include "Midiout.h"
#include "PatchMessages.h"
#include "SafeFile.h"
#include "WorkspaceViews.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace velcora {

namespace {

const std::string BackupNotCreated = "Backup Directory not created!";
/// The user banks of the newest end-of-run backup that a cancelled or failed fetch had left
/// half-filled, as their numbers ("02": banks 0 and 2); restored, they stay unsaved.
const std::string HalfFetchedKey = "EndBanksHalfFetched";

} // namespace

TWorkspace::TWorkspace(IDialogs& dialogs, TWorkspaceViews& views, const std::string& iniPath,
                       const std::string& startDir, const std::string& documentsDir,
                       IMidiDriver* driver)
    : FWorld(dialogs), FIni(iniPath), FSession(FCtx, FIni, driver, SessionHooks()),
      FStartDir(startDir), FDocumentsDir(documentsDir), FViews(views) {
    FWorld.SetCreating(true);
    FReqTimer.setInterval(500);
    QObject::connect(&FReqTimer, &QTimer::timeout, &FReqTimer,
                     [this] { RunGuarded([this] { ReqTimerTimer(); }); });
    if (!FStartDir.empty() && FStartDir.back() != '/') {
        FStartDir.push_back('/');
    }
    FOptions = TOptionGroups::Read(FIni);

    FEditPatch = std::make_unique<TPatchRec>();
    FLib = std::make_unique<TPatchLib>(FCtx);
    FLibraryFilter = std::make_unique<TLibraryFilter>(*FLib);
    MakeLibraryGrid();
    for (int n = 0; n < 4; ++n) {
        FUserBank[static_cast<size_t>(n)] =
            std::make_unique<TPatchBank>(FCtx, n, "User " + std::to_string(n), true);
    }
    FRomBank = std::make_unique<TPatchBank>(FCtx, TPatchBank::RomBankNumber, "ROM", true);
    FWorld.SetSettings(&FSection);
    MakeBankViews();
    FTransfers = std::make_unique<TTransfers>(
        TTransferRecords{FWorld, FSynth, FIni, UserBanks(), *FRomBank, *FEditPatch},
        TransferHooks());
    ShowRomBankLabel(FileNameOnly(FRomBank->FileName()));
    FWorld.SetCreating(false);
    ClearUndoHistory();
}

TWorkspace::~TWorkspace() = default;

void TWorkspace::ReopenSynthInput() {
    FSession.ReopenSynthInput();
}

TUserBanks TWorkspace::UserBanks() {
    return {FUserBank[0].get(), FUserBank[1].get(), FUserBank[2].get(), FUserBank[3].get()};
}

void TWorkspace::BuildWorkFolders(TModelClass modelClass) {
    FFolders =
        velcora::BuildWorkFolders(modelClass, FDocumentsDir, FStartDir, FCtx, FWorld.Blank());
    FWorld.SetFolders(
        {FFolders.PatchesDir, FFolders.BanksDir, FFolders.AllBanksDir, FFolders.LibrariesDir});
}

void TWorkspace::ReloadWorkspace() {
    for (auto& bank : FUserBank) {
        bank->Reset();
    }
    FRomBank->Reset();
    FRomOrigin.reset();
    FTransfers->ForgetHalfFetched();
    FLib->NewLibrary();
    FEditPatch->Dump().Clear();

    // The edit-buffer dialogs start where the person last loaded or saved an edit buffer,
    // while that folder is there; else in the synth's Patches work folder, since the
    // program's own folder may be read-only or have no Patches folder.
    const std::string editFile = FSection.ReadString("EditFile", "");
    std::error_code error;
    if (!editFile.empty() &&
        std::filesystem::is_directory(std::filesystem::path(editFile).parent_path(), error)) {
        FSynth.FileNames[TSynth::EditFile] = editFile;
    } else {
        const std::string patchFile = FSection.ReadString("PatchFile", "Patch.syx");
        FSynth.FileNames[TSynth::EditFile] = FFolders.PatchesDir + FileNameOnly(patchFile);
    }
    for (int n = 0; n < 4; ++n) {
        FSynth.FileNames[static_cast<size_t>(n)] = UserBank(n).LoadDefaultFile();
    }
    FSynth.FileNames[TSynth::RomBankFile] = FRomBank->LoadDefaultFile();
    FSynth.FileNames[TSynth::PatchLibFile] = FLib->LoadDefault();
    ReapplyLibraryFilter();

    FEditPatch->MakeBlank(FCtx);
    ShowEditBufferName();
    FViews.BankPanel().ShowUserTab(0);
    ClearUndoHistory();
}

bool TWorkspace::LoadEndBanks(const std::string& path) {
    if (!ReadAllBanksFile(FCtx, UserBanks(), path, false)) {
        return false;
    }
    MarkUserBanksClean();
    if (path == EndBanksFile(FFolders.EndBanksBase, 1)) {
        for (const char c : FSection.ReadString(HalfFetchedKey, "")) {
            const int n = c - '0';
            if (n >= 0 && n < 4) {
                FTransfers->SetHalfFetched(n, true);
                MarkDirty(UserBank(n));
            }
        }
    }
    // Identification restores the backup right after reloading: together they are the base.
    ClearUndoHistory();
    return true;
}

bool TWorkspace::WriteAllBanks(const std::string& path) {
    if (!velcora::WriteAllBanks(FWorld, UserBanks(), path)) {
        return false;
    }
    MarkUserBanksClean();
    AbsorbUndoState();
    return true;
}

bool TWorkspace::FormClose() {
    // A send stopped half-way without a word, or a bank half-fetched backed up as if whole,
    // would betray the person: the job is cancelled the normal way first, after asking.
    if (Running() != TRunning::None) {
        const std::string& question =
            Running() == TRunning::Transfer ? CloseDuringTransfer : CloseDuringImport;
        if (FCtx.Dialogs.MessageBox(TMessageKind::Confirmation, question, TButtons::YesNo) !=
            TAnswer::Yes) {
            return false;
        }
        if (Running() != TRunning::None) {
            bbCancelGetClick();
        }
        // What the cancel stopped may still answer: nothing may come in once closing.
        FTransfers->StopTimeOut();
    }
    const TAnswer answer =
        FCtx.Dialogs.MessageBox(TMessageKind::Confirmation, ClosePrompt(Dirty()), TButtons::YesNo);
    if (answer != TAnswer::Yes) {
        return false;
    }
    // Before any synth was identified there is no backup folder: the backups are then not
    // written at all, rather than into whatever folder the program was started from.
    if (FFolders.BackupDir.empty() || !MakeFolder(FFolders.BackupDir)) {
        FCtx.Dialogs.MessageBox(TMessageKind::Error, BackupNotCreated, TButtons::Ok);
        return true;
    }
    // A backup that would hold the blank in place of a patch is no backup: the older ones
    // stay as they are, and the person learns which patches it could not hold.
    if (RefuseUnfitPatches(FCtx, UnfitPatches(UserBanks()))) {
        return true;
    }
    const std::string newest = EndBanksFile(FFolders.EndBanksBase, 1);
    const TFileWrite w = WriteEndBanks(FFolders.EndBanksBase, AllBanksBytes(FCtx, UserBanks()));
    if (!w.Ok) {
        FCtx.Dialogs.MessageBox(TMessageKind::Error, msg::CantSave(newest, w.Error), TButtons::Ok);
        return true;
    }
    FWorld.SetAllBanksFile(newest);
    std::string halfFetched;
    for (int n = 0; n < 4; ++n) {
        if (FTransfers->HalfFetched(n)) {
            halfFetched += static_cast<char>('0' + n);
        }
    }
    FSection.WriteString(HalfFetchedKey, halfFetched);
    MarkUserBanksClean();
    AbsorbUndoState();
    return true;
}

namespace {

int TabOf(const TPatchBank& bank) {
    return bank.BankNumber() == TPatchBank::RomBankNumber ? TWorkspace::RomTab : bank.BankNumber();
}

} // namespace

void TWorkspace::MarkDirty(const TPatchBank& bank) {
    const int tab = TabOf(bank);
    if (tab < 0 || tab > RomTab) {
        return; // the clipboard has no tab
    }
    FBankDirty[static_cast<size_t>(tab)] = true;
    FViews.BankPanel().SetBankTabCaption(tab,
                                         tab == RomTab ? "*ROM" : "*User " + std::to_string(tab));
}

void TWorkspace::MarkClean(const TPatchBank& bank) {
    const int tab = TabOf(bank);
    if (tab < 0 || tab > RomTab) {
        return;
    }
    FBankDirty[static_cast<size_t>(tab)] = false;
    FTransfers->SetHalfFetched(tab, false);
    FViews.BankPanel().SetBankTabCaption(tab,
                                         tab == RomTab ? "ROM" : "User " + std::to_string(tab));
}

void TWorkspace::MarkUserBanksClean() {
    for (int n = 0; n < 4; ++n) {
        FBankDirty[static_cast<size_t>(n)] = false;
        FTransfers->SetHalfFetched(n, false);
        FViews.BankPanel().SetBankTabCaption(n, "User " + std::to_string(n));
    }
}

TDirtyFlags TWorkspace::Dirty() const {
    return {FLib->Modified(), FBankDirty[RomTab], FBankDirty[0],
            FBankDirty[1],    FBankDirty[2],      FBankDirty[3]};
}

void TWorkspace::SelectRxView(int bankNumber) {
    FTransfers->SelectRxView(bankNumber);
}

TWorkspaceStatus TWorkspace::Status() const {
    TWorkspaceStatus s;
    s.SynthFound = FSession.Found();
    s.AwaitingSynthDetails = FSession.ExpectHwConfig() || FSession.ExpectChannel();
    s.AwaitingDump = FTransfers->AwaitingDump();
    s.Running = Running();
    s.TransferRunning = Running() == TRunning::Transfer;
    ImportStatus(s);
    CommandStates(s);
    s.OutputPending = FSession.OutputPending();
    s.Tab = FBankViews->Tab();
    s.CurUserBank = FCtx.CurUserBank;
    s.ActionBank = FBankViews->ActionBank().BankNumber();
    s.FocusView = FBankViews->FocusView();
    s.LoadMethod = FLoadMethod;
    s.RomIndex = FRomIndex;
    s.RomBankListIndex = FRomBankListIndex;
    s.TimeBetweenSysex = FSynth.TimeBetweenSysex;
    s.TimeBetweenPatches = FSynth.TimeBetweenPatches;
    s.CheckedSends = FSynth.CheckedSends;
    s.RenameBoxShowing = FBankViews->RenameBoxShowing();
    s.PressedInView = FViewPress.Pending();
    s.GridEditorShowing = FLibGrid->EditorShowing();
    s.UndoText = FUndo.UndoText();
    s.RedoText = FUndo.RedoText();
    s.LibSortColumn = FLibGrid->SortColumn();
    s.LibSortDescending = FLibGrid->SortDescending();
    s.SynthInput = FSession.PortStatus(TPort::SynthInput);
    s.SynthOutput = FSession.PortStatus(TPort::SynthOutput);
    s.KbdInput = FSession.PortStatus(TPort::KbdInput);
    s.Dirty = Dirty();
    s.BlankName = FBlankName;
    s.EditFile = FSynth.FileNames[TSynth::EditFile];
    s.LibFilter = FLibraryFilter->Text();
    s.LibVisibleCount = FLibraryFilter->VisibleCount();
    return s;
}

void TWorkspace::ShowEditBufferName() {
    FViews.MainWindow().ShowEditBufferName(FEditPatch->TypePart(), FEditPatch->NamePart());
}

} // namespace velcora
