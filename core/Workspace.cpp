#include "Workspace.h"

#include "Dialogs.h"
#include "Midiin.h"
#include "Midiout.h"
#include "SafeFile.h"
#include "WorkspaceView.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace velcora {

TWorkspace::TWorkspace(IDialogs& dialogs, IWorkspaceView& view, const std::string& iniPath,
                       const std::string& startDir, const std::string& documentsDir,
                       IMidiDriver* driver)
    : FWorld(dialogs), FIni(iniPath), FSession(FCtx, FIni, driver, SessionHooks()),
      FStartDir(startDir), FDocumentsDir(documentsDir), FView(view) {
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
    MakeBankParts();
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
    FBankFiles->ResetBanks();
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
    const std::array<std::string, 5> bankFiles = FBankFiles->LoadRememberedFiles();
    for (int n = 0; n < 4; ++n) {
        FSynth.FileNames[static_cast<size_t>(n)] = bankFiles[static_cast<size_t>(n)];
    }
    FSynth.FileNames[TSynth::RomBankFile] = bankFiles[4];
    FSynth.FileNames[TSynth::PatchLibFile] = FLib->LoadDefault();
    ReapplyLibraryFilter();

    FEditPatch->MakeBlank(FCtx);
    ShowEditBufferName();
    FView.ShowUserTab(0);
    ClearUndoHistory();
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
    FBankFiles->WriteEndBackups();
    return true;
}

TBankMarksHooks TWorkspace::BankMarksHooks() {
    TBankMarksHooks h;
    h.ShowTabCaption = [this](int tab, const std::string& caption) {
        FView.SetBankTabCaption(tab, caption);
    };
    h.ForgetHalfFetched = [this](int bankNumber) { FTransfers->SetHalfFetched(bankNumber, false); };
    h.LibraryModified = [this] { return FLib->Modified(); };
    return h;
}

void TWorkspace::MakeBankParts() {
    TChangeHooks history;
    history.Running = [this] { return Running(); };
    history.Filling = [this](const TPatchBank& bank) {
        return TransferOn(bank) && !FTransfers->Sending();
    };
    history.CloseEditors = [this] {
        FBankViews->CloseRenameBox();
        FLibGrid->CloseEditor();
    };
    history.RomBankLabel = [this] { return FRomBankLabel; };
    history.ShowRomBankLabel = [this](const std::string& text) { ShowRomBankLabel(text); };
    history.ReapplyLibraryFilter = [this] { ReapplyLibraryFilter(); };
    history.UpdateSelectionButtons = [this] { UpdateSelectionButtons(); };
    history.Changed = [this] { FView.Changed(); };
    FHistory = std::make_unique<TChangeHistory>(
        TChangeRecords{FCtx, UserBanks(), *FRomBank, *FLib, FMarks}, std::move(history));

    TBankFileHooks files;
    files.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    files.AbsorbUndoState = [this] { AbsorbUndoState(); };
    files.ClearUndoHistory = [this] { ClearUndoHistory(); };
    files.SelectRxView = [this](int bankNumber) { SelectRxView(bankNumber); };
    files.ShowRomBankLabel = [this](const std::string& text) { ShowRomBankLabel(text); };
    files.HalfFetched = [this](int bankNumber) { return FTransfers->HalfFetched(bankNumber); };
    files.SetHalfFetched = [this](int bankNumber, bool half) {
        FTransfers->SetHalfFetched(bankNumber, half);
    };
    FBankFiles = std::make_unique<TBankFiles>(
        TBankFileRecords{FWorld, UserBanks(), *FRomBank, FMarks, FSection, FFolders},
        std::move(files));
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
    s.UndoText = FHistory->UndoText();
    s.RedoText = FHistory->RedoText();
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
    FView.ShowEditBufferName(FEditPatch->TypePart(), FEditPatch->NamePart());
}

} // namespace velcora
