/*
 * Builds and wires every part of a run over one patch world, one settings file and one synth
 * session, then forwards events between them. Each part gets a hooks record of lambdas that
 * capture this and reach the other parts through the workspace's pointers, so a part never holds
 * another part directly. The lambdas dereference their parts only when called, which lets parts be
 * made in any order as long as no hook runs before its target exists. RunGuarded is the common
 * boundary: it turns any error into a failed transfer plus an error box, then refreshes the
 * commands.
 */
#include "Workspace.h"

#include "Dialogs.h"
#include "FileQuestions.h"
#include "SafeFile.h"
#include "WorkspaceViews.h"

namespace velcora {

// FSession is built in the initializer list with SessionHooks(), whose lambdas use FTransfers,
// FIdent and FEditBuffer; those are only made further down the body, so no session hook may fire
// while the constructor runs.
TWorkspace::TWorkspace(IDialogs& dialogs, TWorkspaceViews& views, const std::string& iniPath,
                       const std::string& startDir, const std::string& documentsDir,
                       IMidiDriver* driver)
    : FDialogs(dialogs), FIni(iniPath), FSession(FCtx, FDialogs, FIni, driver, SessionHooks()),
      FStartDir(startDir), FDocumentsDir(documentsDir), FViews(views) {
    // The world is flagged as creating for the whole body and cleared just before the undo history
    // is emptied.
    FWorld.SetCreating(true);
    MakeSynthSetup();
    // Makes appended names join correctly, e.g. "start" becomes "start/"; an empty start folder
    // stays empty.
    if (!FStartDir.empty() && FStartDir.back() != '/') {
        FStartDir.push_back('/');
    }
    FEditPatch = std::make_unique<TPatchRec>();
    FLib = std::make_unique<TPatchLib>(FCtx);
    FImportRun = std::make_unique<TImportRun>(FCtx, FDialogs, *FLib, FIni, FViews, ImportHooks());
    // Four user banks numbered 0..3, named "User 0" to "User 3"; the ROM bank gets its own number
    // so BankOf can tell it apart.
    for (int n = 0; n < 4; ++n) {
        FUserBank[static_cast<size_t>(n)] =
            std::make_unique<TPatchBank>(FCtx, n, "User " + std::to_string(n), true);
    }
    FRomBank = std::make_unique<TPatchBank>(FCtx, TPatchBank::RomBankNumber, "ROM", true);
    FWorld.SetSettings(&FSection);
    // Must come before MakeBankViews: the bank views' controller receives Options(), which reads
    // FBankCommands at once rather than through a hook.
    MakeBankCommands();
    // The library and the bank views share FViewPress, so a press in one and a click in the other
    // are seen as one pending press.
    FLibrary = std::make_unique<TLibraryCommands>(
        TLibraryRecords{FCtx, *FLib, UserBanks(), *FRomBank, *FEditPatch, FDialogs}, FViews,
        FViewPress, LibraryHooks());
    MakeBankParts();
    MakeBankViews();
    FTransfers = std::make_unique<TTransfers>(
        TTransferRecords{FWorld, FSynth, FIni, UserBanks(), *FRomBank, *FEditPatch, FDialogs},
        TransferHooks());
    // The ROM label can only be shown once FRomChoice exists; it shows the file name of whatever
    // the ROM bank was created with.
    MakeEditBufferAndRomChoice();
    FRomChoice->ShowLabel(FileNameOnly(FRomBank->FileName()));
    FWorld.SetCreating(false);
    // Creation leaves no undo steps, so the first Undo cannot return to a half-built state.
    ClearUndoHistory();
}

TWorkspace::~TWorkspace() = default;

void TWorkspace::MakeSynthSetup() {
    TSetupHooks setup;
    // These lambdas run later, after FTransfers is made, even though MakeSynthSetup runs before
    // it.
    setup.LookForSynth = [this] { bCheckIdClick(); };
    setup.SetSendInterval = [this](int milliseconds) { FTransfers->SetSendInterval(milliseconds); };
    setup.Guarded = [this](const std::function<void()>& command) { RunGuarded(command); };
    FSetup = std::make_unique<TSetupCommands>(FWorld, FDialogs, FSession, FIni, FSection, FViews,
                                              std::move(setup));

    TIdentificationHooks id;
    id.Running = [this] { return Running(); };
    id.Dirty = [this] { return Dirty(); };
    // Calls the member BuildWorkFolders, which also passes the new folders to the world.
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
    // The user-to-library command adds only marked patches when the UserToLib option group has
    // item 1 chosen.
    h.UserToLibMarkedOnly = [this] { return Options().UserToLib == 1; };
    h.TransferOn = [this](const TPatchBank& bank) { return TransferOn(bank); };
    h.MarkDirty = [this](const TPatchBank& bank) { MarkDirty(bank); };
    h.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    h.AbsorbUndoState = [this] { FHistory->AbsorbUndoState(); };
    // The audition goes through RunGuarded so that a port error while sounding the patch becomes
    // an error box; capturing patch by reference is sound because the guarded call runs before the
    // lambda returns.
    h.Audition = [this](const TPatchRec& patch) {
        RunGuarded([&] { FEditBuffer->Audition(patch); });
    };
    h.ForgetRomFetch = [this] { FTransfers->ForgetRomGet(); };
    // Leaving the banks clears their selection before focus moves to the library, so the selection
    // buttons reflect an empty bank selection.
    h.LeaveBanks = [this] {
        FBankViews->DeselectAll();
        UpdateSelectionButtons();
        FBankViews->FocusLibrary();
    };
    h.HistoryKey = [this](int key, TShiftState shift) { FHistory->HistoryKey(key, shift); };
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
    rom.TransferRefused = [this] { return FTransfers->TransferRefused(); };
    rom.ChooseRomBank = [this](int bankNo) { FTransfers->ChooseRomBank(bankNo); };
    rom.PrepareRomGet = [this](int romIndex, int bankNo, bool viaEditBuffer) {
        FTransfers->PrepareRomGet(romIndex, bankNo, viaEditBuffer);
    };
    // A ROM fetch always fetches the whole ROM bank, never only the marked slots.
    rom.StartRomGet = [this] { StartGet(*FRomBank, false); };
    rom.SynthChannel = [this] { return FSession.Channel(); };
    rom.SendShort = [this](uint8_t status, uint8_t data1, uint8_t data2) {
        FSession.SendShort(status, data1, data2);
    };
    rom.FocusView = [this] { return FBankViews->FocusView(); };
    FRomChoice =
        std::make_unique<TRomChoice>(FViews, FCtx, FDialogs, FSynth, *FRomBank, std::move(rom));
}

// Non-owning pointers to the four user banks; they stay valid as long as the workspace does.
TUserBanks TWorkspace::UserBanks() {
    return {FUserBank[0].get(), FUserBank[1].get(), FUserBank[2].get(), FUserBank[3].get()};
}

void TWorkspace::BuildWorkFolders(TModelClass modelClass) {
    // The velcora:: qualifier is needed because this member function hides the free function of
    // the same name.
    FFolders =
        velcora::BuildWorkFolders(modelClass, FDocumentsDir, FStartDir, FCtx, FWorld.Blank());
    FWorld.SetFolders(
        {FFolders.PatchesDir, FFolders.BanksDir, FFolders.AllBanksDir, FFolders.LibrariesDir});
}

// The parts are reset first, so nothing remembered from the previous synth survives: ROM origin,
// half-fetched flags, library and edit buffer.
void TWorkspace::ReloadWorkspace() {
    FBankFiles->ResetBanks();
    FRomChoice->ForgetOrigin();
    FTransfers->ForgetHalfFetched();
    FLib->NewLibrary();
    FEditPatch->Dump().Clear();

    // The edit-buffer dialogs start where the person last loaded or saved an edit buffer.
    FEditBuffer->ChooseStartFile(FFolders.PatchesDir);
    // The five remembered files are the four user banks in order, then the ROM bank at index 4.
    const std::array<std::string, 5> bankFiles = FBankFiles->LoadRememberedFiles();
    for (int n = 0; n < 4; ++n) {
        FSynth.FileNames[static_cast<size_t>(n)] = bankFiles[static_cast<size_t>(n)];
    }
    FSynth.FileNames[TSynth::RomBankFile] = bankFiles[4];
    TLoadOutcome libraryLoaded;
    // LoadDefault returns the library's file name and reports success or failure through
    // libraryLoaded, which is shown afterwards.
    FSynth.FileNames[TSynth::PatchLibFile] = FLib->LoadDefault(libraryLoaded);
    ShowLoadOutcome(FDialogs, libraryLoaded);
    ReapplyLibraryFilter();

    // The edit buffer becomes blank after the library loads, and the undo history is cleared last
    // so the reload itself cannot be undone.
    FEditPatch->MakeBlank(FCtx);
    ShowEditBufferName();
    FViews.BankPanel().ShowUserTab(0);
    ClearUndoHistory();
}

// The close hooks let CloseRun cancel a running job and stop its time-out before the dirty
// question, and write the end backups only after it.
bool TWorkspace::FormClose() {
    TRunCloseHooks h;
    h.Running = [this] { return Running(); };
    h.Cancel = [this] { bbCancelGetClick(); };
    h.StopTimeOut = [this] { FTransfers->StopTimeOut(); };
    h.Dirty = [this] { return Dirty(); };
    h.WriteEndBackups = [this] { FBankFiles->WriteEndBackups(); };
    return CloseRun(FDialogs, h);
}

// Called from FMarks' default member initializer while the workspace is being constructed; its
// lambdas reach FTransfers and FLib only when they are called.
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
    // A bank counts as filling while a transfer involves it but is not sending, i.e. a fetch is
    // writing into it.
    history.Filling = [this](const TPatchBank& bank) {
        return TransferOn(bank) && !FTransfers->Sending();
    };
    // Open editors are closed before the history changes the banks or the library, so no edit box
    // holds stale text.
    history.CloseEditors = [this] {
        FBankViews->CloseRenameBox();
        FLibrary->Grid().CloseEditor();
    };
    history.RomBankLabel = [this] { return FRomChoice->Label(); };
    history.ShowRomBankLabel = [this](const std::string& text) { FRomChoice->ShowLabel(text); };
    history.ReapplyLibraryFilter = [this] { FLibrary->ReapplyFilter(); };
    history.UpdateSelectionButtons = [this] { UpdateSelectionButtons(); };
    history.Changed = [this] { FViews.Changed(); };
    FHistory = std::make_unique<TChangeHistory>(
        TChangeRecords{FCtx, UserBanks(), *FRomBank, *FLib, FMarks, FDialogs}, std::move(history));

    TBankFileHooks files;
    files.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    files.AbsorbUndoState = [this] { FHistory->AbsorbUndoState(); };
    files.ClearUndoHistory = [this] { ClearUndoHistory(); };
    files.SelectRxView = [this](int bankNumber) { FTransfers->SelectRxView(bankNumber); };
    files.ShowRomBankLabel = [this](const std::string& text) { FRomChoice->ShowLabel(text); };
    files.HalfFetched = [this](int bankNumber) { return FTransfers->HalfFetched(bankNumber); };
    files.SetHalfFetched = [this](int bankNumber, bool half) {
        FTransfers->SetHalfFetched(bankNumber, half);
    };
    FBankFiles = std::make_unique<TBankFiles>(
        TBankFileRecords{FWorld, UserBanks(), *FRomBank, FMarks, FSection, FFolders, FDialogs},
        std::move(files));
}

void TWorkspace::MakeBankCommands() {
    TBankCommandHooks h;
    h.Running = [this] { return Running(); };
    h.TransferOn = [this](const TPatchBank& bank) { return TransferOn(bank); };
    h.TransferRefused = [this] { return FTransfers->TransferRefused(); };
    h.FetchingUserBank = [this] { return FTransfers->FetchingUserBank(); };
    h.StartGet = [this](TPatchBank& bank, bool onlyMarked) { StartGet(bank, onlyMarked); };
    h.StartSend = [this](TPatchBank& bank, bool onlyMarked) { StartSend(bank, onlyMarked); };
    h.CancelTransfer = [this] { FTransfers->Cancel(); };
    h.CancelImport = [this] { FImportRun->Cancel(); };
    h.MarkDirty = [this](const TPatchBank& bank) { MarkDirty(bank); };
    h.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    h.ShowTab = [this](int tab) { FBankViews->ShowTab(tab); };
    h.RestoreFocus = [this] { FViews.MainWindow().RestoreFocus(FBankViews->FocusView()); };
    h.EnableCommands = [this] { EnableCommands(); };
    FBankCommands = std::make_unique<TBankCommands>(
        TBankCommandRecords{FWorld, FIni, FSynth, UserBanks(), FDialogs}, std::move(h));
}

void TWorkspace::MakeBankViews() {
    TBankViewsHooks h;
    h.Running = [this] { return Running(); };
    h.TransferOn = [this](const TPatchBank& bank) { return TransferOn(bank); };
    h.Audition = [this](const TPatchRec& patch) {
        RunGuarded([&] { FEditBuffer->Audition(patch); });
    };
    h.ForgetRomFetch = [this] { FTransfers->ForgetRomGet(); };
    h.LeaveLibrary = [this] {
        FLib->DeselectAllAndRepaint();
        FLibrary->SetMixMorph(false, false);
    };
    h.MarkDirty = [this](const TPatchBank& bank) { MarkDirty(bank); };
    h.CommitUndoStep = [this](const std::string& label) { CommitUndoStep(label); };
    h.HistoryKey = [this](int key, TShiftState shift) { FHistory->HistoryKey(key, shift); };
    h.LoadBank = [this] { bbLoadBankClick(); };
    h.SaveBank = [this] { bbSaveBankClick(); };
    h.UpdateSelectionButtons = [this] { UpdateSelectionButtons(); };
    h.EditBufferPatch = [this]() -> const TPatchRec& { return *FEditPatch; };
    FBankViews = std::make_unique<TBankViewsController>(
        std::move(h), FViews, FCtx, FDialogs, Options(),
        std::array<TPatchBank*, 5>{FUserBank[0].get(), FUserBank[1].get(), FUserBank[2].get(),
                                   FUserBank[3].get(), FRomBank.get()},
        FViewPress);
}

// Dumps are offered as a mutable span, handshakes and cancels as read-only ones; each handler
// returns whether it took the message.
TSessionHooks TWorkspace::SessionHooks() {
    TSessionHooks h;
    h.OfferHandshake = [this](std::span<const uint8_t> m) {
        return FTransfers->HandleHandshake(m);
    };
    h.AwaitingDump = [this] { return FTransfers->AwaitingDump(); };
    h.OfferDump = [this](std::span<uint8_t> m) { return FTransfers->HandlePresetDump(m); };
    h.OfferCancel = [this](std::span<const uint8_t> m) { return FTransfers->HandleCancel(m); };
    h.AwaitDump = [this](bool editBuffer) { FTransfers->AwaitDump(editBuffer); };
    h.Identity = [this](std::span<const uint8_t> m) { return FIdent->HandleIdentity(m); };
    h.HwConfig = [this](std::span<const uint8_t> m) { return FIdent->HandleHwConfig(m); };
    h.FlushAudition = [this] { FEditBuffer->FlushAudition(); };
    h.Guarded = [this](const std::function<void()>& handler) { RunGuarded(handler); };
    return h;
}

TTransferHooks TWorkspace::TransferHooks() {
    TTransferHooks h;
    h.ShowProgress = [this](bool visible, int maximum, int position) {
        FViews.MainWindow().ShowProgress(visible, maximum, position);
    };
    h.ShowCursor = [this](int bankNumber, int slot) {
        FViews.BankPanel().ShowCursor(bankNumber, slot);
    };
    h.SetCaption = [this](const std::string& caption) { FViews.MainWindow().SetCaption(caption); };
    h.EnableCommands = [this] { EnableCommands(); };
    h.ShowMixAndMorph = [this] { FLibrary->ShowMixMorph(); };
    h.ShowEditBufferName = [this] { ShowEditBufferName(); };
    h.ReopenSynthInput = [this] { ReopenSynthInput(); };
    h.SynthChannel = [this] { return FSession.Channel(); };
    h.Dispatching = [this] { return FSession.Dispatching(); };
    // A finished fetch becomes one undo step labelled "Fetch Bank"; a finished send changes no
    // patch data, so its state is only absorbed, with no step.
    h.FetchEnded = [this] { CommitUndoStep("Fetch Bank"); };
    h.SendEnded = [this] { FHistory->AbsorbUndoState(); };
    // Records which ROM bank number the fetched ROM bank came from.
    h.RomBankFetched = [this] { FRomChoice->NoteOrigin(FTransfers->RomBankNo()); };
    h.Guarded = [this](const std::function<void()>& step) { RunGuarded(step); };
    return h;
}

// Both catch branches end the running transfer before the box is shown, and EnableCommands runs
// whether or not the handler threw.
void TWorkspace::RunGuarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        FailTransfer(e.what());
    } catch (...) {
        FailTransfer("An unknown error occurred.");
    }
    // The commands follow the marks and the job under way after every handler, whichever
    // of them changed.
    EnableCommands();
}

// The transfer is failed before the modal box opens, so its timers and state are already stopped
// while the box waits.
void TWorkspace::FailTransfer(const std::string& text) {
    FTransfers->Fail();
    FDialogs.MessageBox(TMessageKind::Error, text, TButtons::Ok);
}

void TWorkspace::EnableCommands() {
    // The windows work the enabled states out of the status themselves.
    FViews.Changed();
}

// Example: 2 gives user bank 2, TPatchBank::RomBankNumber gives the ROM bank, and 4 or -1 give
// nullptr, which callers must check.
TPatchBank* TWorkspace::BankOf(int bankNumber) {
    if (bankNumber >= 0 && bankNumber < 4) {
        return &UserBank(bankNumber);
    }
    return bankNumber == TPatchBank::RomBankNumber ? FRomBank.get() : nullptr;
}

// Each part fills the status fields it owns; the workspace then adds the current user bank,
// whether a view press is pending and the dirty flags.
TWorkspaceStatus TWorkspace::Status() const {
    TWorkspaceStatus s;
    FSession.FillStatus(s);
    FTransfers->FillStatus(s);
    FImportRun->FillStatus(s);
    FBankCommands->FillStatus(s);
    FLibrary->FillStatus(s);
    FBankViews->FillStatus(s);
    FRomChoice->FillStatus(s);
    FHistory->FillStatus(s);
    FSetup->FillStatus(s);
    s.CurUserBank = FCtx.CurUserBank;
    s.PressedInView = FViewPress.Pending();
    s.Dirty = Dirty();
    return s;
}

} // namespace velcora
