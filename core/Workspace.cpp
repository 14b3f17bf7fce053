#include "Workspace.h"

#include "Dialogs.h"
#include "FileQuestions.h"
#include "Midiin.h"
#include "Midiout.h"
#include "SafeFile.h"
#include "WorkspaceViews.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace velcora {

TWorkspace::TWorkspace(IDialogs& dialogs, TWorkspaceViews& views, const std::string& iniPath,
                       const std::string& startDir, const std::string& documentsDir,
                       IMidiDriver* driver)
    : FDialogs(dialogs), FIni(iniPath), FSession(FCtx, FDialogs, FIni, driver, SessionHooks()),
      FStartDir(startDir), FDocumentsDir(documentsDir), FViews(views) {
    FWorld.SetCreating(true);
    MakeSynthSetup();
    if (!FStartDir.empty() && FStartDir.back() != '/') {
        FStartDir.push_back('/');
    }
    FOptions = TOptionGroups::Read(FIni);

    FEditPatch = std::make_unique<TPatchRec>();
    FLib = std::make_unique<TPatchLib>(FCtx);
    FImportRun = std::make_unique<TImportRun>(FCtx, FDialogs, *FLib, FIni, FViews, ImportHooks());
    for (int n = 0; n < 4; ++n) {
        FUserBank[static_cast<size_t>(n)] =
            std::make_unique<TPatchBank>(FCtx, n, "User " + std::to_string(n), true);
    }
    FRomBank = std::make_unique<TPatchBank>(FCtx, TPatchBank::RomBankNumber, "ROM", true);
    FWorld.SetSettings(&FSection);
    FLibrary = std::make_unique<TLibraryCommands>(
        TLibraryRecords{FCtx, *FLib, UserBanks(), *FRomBank, *FEditPatch, FDialogs}, FViews,
        FViewPress, LibraryHooks());
    MakeBankParts();
    MakeBankViews();
    FTransfers = std::make_unique<TTransfers>(
        TTransferRecords{FWorld, FSynth, FIni, UserBanks(), *FRomBank, *FEditPatch, FDialogs},
        TransferHooks());
    MakeEditBufferAndRomChoice();
    ShowRomBankLabel(FileNameOnly(FRomBank->FileName()));
    FWorld.SetCreating(false);
    ClearUndoHistory();
}

TWorkspace::~TWorkspace() = default;

void TWorkspace::MakeSynthSetup() {
    TSetupHooks setup;
    setup.LookForSynth = [this] { bCheckIdClick(); };
    setup.SetSendInterval = [this](int milliseconds) { FTransfers->SetSendInterval(milliseconds); };
    setup.Guarded = [this](const std::function<void()>& command) { RunGuarded(command); };
    FSetup = std::make_unique<TSetupCommands>(FWorld, FDialogs, FSession, FIni, FSection, FViews,
                                              std::move(setup));

    TIdentificationHooks id;
    id.Running = [this] { return Running(); };
    id.Dirty = [this] { return Dirty(); };
    id.BuildWorkFolders = [this](TModelClass modelClass) { BuildWorkFolders(modelClass); };
    id.LoadChosenBlank = [this] { return FSetup->LoadChosenBlank(); };
    id.ReloadWorkspace = [this] { ReloadWorkspace(); };
    id.ShowChosenBlank = [this] { FSetup->ShowChosenBlank(); };
    id.SetSendInterval = [this](int milliseconds) { FTransfers->SetSendInterval(milliseconds); };
    id.LoadEndBanks = [this](const std::string& path) { return LoadEndBanks(path); };
    id.ChooseRom = [this](int index) { cbROMListChange(index); };
    id.Guarded = [this](const std::function<void()>& step) { RunGuarded(step); };
    FIdent = std::make_unique<TIdentification>(FWorld, FDialogs, FSession, FIni, FSection, FFolders,
                                               FViews, std::move(id));
}

TLibraryHooks TWorkspace::LibraryHooks() {
    TLibraryHooks h;
    h.Running = [this] { return Running(); };
    h.RomTabShowing = [this] { return FBankViews->Tab() == RomTab; };
    h.UserToLibMarkedOnly = [this] { return FOptions.UserToLib == 1; };
    h.TransferOn = [this](const TPatchBank& bank) { return TransferOn(bank); };
    h.MarkDirty = [this](const TPatchBank& bank) { MarkDirty(bank); };
    h.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    h.AbsorbUndoState = [this] { AbsorbUndoState(); };
    h.Audition = [this](const TPatchRec& patch) { RunGuarded([&] { AuditionCopy(patch); }); };
    h.ForgetRomFetch = [this] { FTransfers->ForgetRomGet(); };
    h.LeaveBanks = [this] {
        FBankViews->DeselectAll();
        UpdateSelectionButtons();
        FBankViews->FocusLibrary();
    };
    h.HistoryKey = [this](int key, TShiftState shift) { HistoryKey(key, shift); };
    return h;
}

TImportHooks TWorkspace::ImportHooks() {
    TImportHooks h;
    h.Running = [this] { return Running(); };
    h.Started = [this] { FTransfers->ImportStarted(); };
    h.Ended = [this] { FTransfers->ImportEnded(); };
    h.EnableCommands = [this] { EnableCommands(); };
    h.ShowMixAndMorph = [this] { FLibrary->ShowMixMorph(); };
    h.ReapplyFilter = [this] { FLibrary->ReapplyFilter(); };
    h.ScrollToEnd = [this] { FLibrary->ScrollToEnd(); };
    h.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    h.Guarded = [this](const std::function<void()>& step) { RunGuarded(step); };
    return h;
}

void TWorkspace::MakeEditBufferAndRomChoice() {
    TEditBufferHooks edit;
    edit.Running = [this] { return Running(); };
    edit.Dispatching = [this] { return FSession.Dispatching(); };
    edit.Guarded = [this](const std::function<void()>& step) { RunGuarded(step); };
    FEditBuffer = std::make_unique<TEditBufferCommands>(FViews, FCtx, FDialogs, FSynth, FSection,
                                                        *FEditPatch, std::move(edit));
    TRomChoiceHooks rom;
    rom.TransferRefused = [this] { return TransferRefused(); };
    rom.ChooseRomBank = [this](int bankNo) { FTransfers->ChooseRomBank(bankNo); };
    rom.PrepareRomGet = [this](int romIndex, int bankNo, bool viaEditBuffer) {
        FTransfers->PrepareRomGet(romIndex, bankNo, viaEditBuffer);
    };
    rom.StartRomGet = [this] { StartGet(*FRomBank, false); };
    rom.SynthChannel = [this] { return FSession.Channel(); };
    rom.SendShort = [this](uint8_t status, uint8_t data1, uint8_t data2) {
        FSession.SendShort(status, data1, data2);
    };
    rom.FocusView = [this] { return FBankViews->FocusView(); };
    FRomChoice =
        std::make_unique<TRomChoice>(FViews, FCtx, FDialogs, FSynth, *FRomBank, std::move(rom));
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
    FRomChoice->ForgetOrigin();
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
    TLoadOutcome libraryLoaded;
    FSynth.FileNames[TSynth::PatchLibFile] = FLib->LoadDefault(libraryLoaded);
    ShowLoadOutcome(FDialogs, libraryLoaded);
    ReapplyLibraryFilter();

    FEditPatch->MakeBlank(FCtx);
    ShowEditBufferName();
    FViews.BankPanel().ShowUserTab(0);
    ClearUndoHistory();
}

bool TWorkspace::FormClose() {
    // A send stopped half-way without a word, or a bank half-fetched backed up as if whole,
    // would betray the person: the job is cancelled the normal way first, after asking.
    if (Running() != TRunning::None) {
        const std::string& question =
            Running() == TRunning::Transfer ? CloseDuringTransfer : CloseDuringImport;
        if (FDialogs.MessageBox(TMessageKind::Confirmation, question, TButtons::YesNo) !=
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
        FDialogs.MessageBox(TMessageKind::Confirmation, ClosePrompt(Dirty()), TButtons::YesNo);
    if (answer != TAnswer::Yes) {
        return false;
    }
    FBankFiles->WriteEndBackups();
    return true;
}

TBankMarksHooks TWorkspace::BankMarksHooks() {
    TBankMarksHooks h;
    h.ShowTabCaption = [this](int tab, const std::string& caption) {
        FViews.BankPanel().SetBankTabCaption(tab, caption);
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
        FLibrary->Grid().CloseEditor();
    };
    history.RomBankLabel = [this] { return FRomChoice->Label(); };
    history.ShowRomBankLabel = [this](const std::string& text) { ShowRomBankLabel(text); };
    history.ReapplyLibraryFilter = [this] { FLibrary->ReapplyFilter(); };
    history.UpdateSelectionButtons = [this] { UpdateSelectionButtons(); };
    history.Changed = [this] { FViews.Changed(); };
    FHistory = std::make_unique<TChangeHistory>(
        TChangeRecords{FCtx, UserBanks(), *FRomBank, *FLib, FMarks, FDialogs}, std::move(history));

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
        TBankFileRecords{FWorld, UserBanks(), *FRomBank, FMarks, FSection, FFolders, FDialogs},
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
    FImportRun->Status(s);
    CommandStates(s);
    s.OutputPending = FSession.OutputPending();
    s.Tab = FBankViews->Tab();
    s.CurUserBank = FCtx.CurUserBank;
    s.ActionBank = FBankViews->ActionBank().BankNumber();
    s.FocusView = FBankViews->FocusView();
    s.LoadMethod = FRomChoice->LoadMethod();
    s.RomIndex = FRomChoice->RomIndex();
    s.RomBankListIndex = FRomChoice->RomBankListIndex();
    s.TimeBetweenSysex = FSynth.TimeBetweenSysex;
    s.TimeBetweenPatches = FSynth.TimeBetweenPatches;
    s.CheckedSends = FSynth.CheckedSends;
    s.RenameBoxShowing = FBankViews->RenameBoxShowing();
    s.PressedInView = FViewPress.Pending();
    s.GridEditorShowing = FLibrary->Grid().EditorShowing();
    s.UndoText = FHistory->UndoText();
    s.RedoText = FHistory->RedoText();
    s.LibSortColumn = FLibrary->Grid().SortColumn();
    s.LibSortDescending = FLibrary->Grid().SortDescending();
    s.SynthInput = FSession.PortStatus(TPort::SynthInput);
    s.SynthOutput = FSession.PortStatus(TPort::SynthOutput);
    s.KbdInput = FSession.PortStatus(TPort::KbdInput);
    s.Dirty = Dirty();
    s.BlankName = FSetup->BlankName();
    s.EditFile = FSynth.FileNames[TSynth::EditFile];
    s.LibFilter = FLibrary->Filter().Text();
    s.LibVisibleCount = FLibrary->Filter().VisibleCount();
    return s;
}

} // namespace velcora
