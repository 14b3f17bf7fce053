#pragma once

#include "AllBanks.h"
#include "BankCommands.h"
#include "BankFiles.h"
#include "BankMarks.h"
#include "BankViewsController.h"
#include "ChangeHistory.h"
#include "EditBufferCommands.h"
#include "EndBanks.h"
#include "Identification.h"
#include "ImportRun.h"
#include "IniFile.h"
#include "IniSection.h"
#include "LibraryCommands.h"
#include "LibraryFilter.h"
#include "OpResult.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchlib.h"
#include "Patchrec.h"
#include "RomChoice.h"
#include "RunClose.h"
#include "SetupCommands.h"
#include "Synth.h"
#include "SynthSession.h"
#include "Transfers.h"
#include "ViewInput.h"
#include "ViewPress.h"
#include "WorkFolders.h"
#include "WorkspaceStatus.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class IMidiDriver;
class TWorkspaceViews;

/// The state of the whole run: the banks, the library, the program's own patches, the
/// clipboard, the working folders, the run's flags and the synth record, with the settings
/// file. It lives as long as the main window; creating it builds every record, as the main
/// window's creation does. It owns and wires the parts; its handlers call into them.
class TWorkspace final {
public:
    /// What a fetch receives: one dump into the edit buffer, or the dumps of a bank.
    using TRxMode = TTransfers::TRxMode;
    /// Index of the tab or the modified flag of the ROM bank in the bank panel.
    static constexpr int RomTab = velcora::RomTab;
    /// What a fetch that waited in vain for a dump says.
    static inline const std::string TimedOutWarning = TTransfers::TimedOutWarning;

    /// iniPath: the settings file; startDir: where the shipped blank presets lie;
    /// documentsDir: the person's documents folder, root of the working folders.
    /// driver: where the three MIDI ports live; without one the workspace has no ports.
    /// views: the windows it talks to; they must outlive it.
    TWorkspace(IDialogs& dialogs, TWorkspaceViews& views, const std::string& iniPath,
               const std::string& startDir, const std::string& documentsDir,
               IMidiDriver* driver = nullptr);
    TWorkspace(const TWorkspace&) = delete;
    TWorkspace& operator=(const TWorkspace&) = delete;
    ~TWorkspace();

    TPatchBank& UserBank(int n) { return *FUserBank.at(static_cast<size_t>(n)); }
    TPatchBank& CurUserBank() { return UserBank(FCtx.CurUserBank); }
    TUserBanks UserBanks();

    /// Makes the model's working folders and loads the blank patch from them.
    void BuildWorkFolders(TModelClass modelClass);
    /// Resets every bank and the library to the blank patch, then reloads the remembered
    /// bank and library files of the identified synth, and the edit buffer.
    void ReloadWorkspace();
    // The all-banks file and the end-of-run backups (TBankFiles).
    bool LoadEndBanks(const std::string& path) { return FBankFiles->LoadEndBanks(path); }
    bool WriteAllBanks(const std::string& path) { return FBankFiles->WriteAllBanks(path); }
    /// The close question, then the ten end-of-run backups. False when the person said No.
    /// A transfer or an import still running is cancelled first, after its own question.
    bool FormClose();

    // The modified marks of the banks, shown on their tabs (TBankMarks).
    void MarkDirty(const TPatchBank& bank) { FMarks.MarkDirty(bank); }
    void MarkClean(const TPatchBank& bank) { FMarks.MarkClean(bank); }
    void MarkUserBanksClean() { FMarks.MarkUserBanksClean(); }
    TDirtyFlags Dirty() const { return FMarks.Dirty(); }
    /// Stops and closes the synth input port unless closed, then opens and starts it again
    /// (when a device is selected for it).
    void ReopenSynthInput() { FSession.ReopenSynthInput(); }
    TWorkspaceViews& Views() { return FViews; }

    // Receiving (TSynthSession; the synth input port's events run these on the GUI thread).
    void MidiSynthToPCMidiInput() { FSession.MidiSynthToPCMidiInput(); }
    void MidiSynthToPCOverflow() { FSession.MidiSynthToPCOverflow(); }
    void MidiKbdToPCMidiInput() { FSession.MidiKbdToPCMidiInput(); }
    void ReceiveSysex(std::span<const uint8_t> message) { FSession.ReceiveSysex(message); }
    void DispatchSysex() { FSession.DispatchSysex(); }
    /// Ends the running transfer or import (the cancel button, the time-out and the synth's
    /// cancel).
    void bbCancelGetClick() { FBankCommands->CancelClick(); }
    /// The long job under way: nothing, a transfer or an import. Every command that a job
    /// would cross asks this first.
    TRunning Running() const { return FTransfers->Running(); }
    /// The transfer machines' bookkeeping, as tests read it.
    const TTransfers& Transfers() const { return *FTransfers; }
    /// The synth session's bookkeeping, as tests read it.
    const TSynthSession& Session() const { return FSession; }

    /// The error boundary: runs the handler of an event (a timer, a port's notification, a
    /// window's command) so that an error it raises, a port's above all, never reaches the
    /// event loop. Its text is shown in an error box, and a transfer that was running ends as
    /// failed. The operations themselves let their errors through to it; the windows reach it
    /// through RunCommand, the workspace's own timers and ports directly.
    void RunGuarded(const std::function<void()>& handler) noexcept;
    /// Ends the running transfer, if any, without the caption of a finished one, and shows
    /// the text in an error box.
    void FailTransfer(const std::string& text);

    // The transfer commands (TBankCommands).
    void bbGetBankClick() { FBankCommands->GetBankClick(); }
    void bbGetSelectedClick() { FBankCommands->GetSelectedClick(); }
    void bbSendBankClick() { FBankCommands->SendBankClick(); }
    void bbSendSelectedClick() { FBankCommands->SendSelectedClick(); }
    void bbGetEditBufClick() { FEditBuffer->GetClick(); }
    void bbSendEditBufClick() { FEditBuffer->SendClick(); }
    void bbAllSoundOffClick() { FBankCommands->AllSoundOffClick(); }
    void bbROMGetBankClick() { FRomChoice->GetBankClick(); }
    void cbROMBankListChange(int index) { FRomChoice->RomBankListChange(index); }

    // The transfer machines (TTransfers).
    void StartGet(TPatchBank& bank, bool onlyMarked) { FTransfers->StartGet(bank, onlyMarked); }
    void StartSend(TPatchBank& bank, bool onlyMarked) { FTransfers->StartSend(bank, onlyMarked); }
    void BankTimerTimer() { FTransfers->BankTimerTimer(); }
    void TimedOutTimer() { FTransfers->TimedOutTimer(); }
    void SendTimerTimer() { FTransfers->SendTimerTimer(); }
    /// Tells the windows that the status changed (TWorkspaceViews::Changed): they show the
    /// enabled state of every command as Status() has it now. Runs after every handler
    /// (RunGuarded) and whenever a job starts or ends.
    void EnableCommands();
    /// The bank a bank number shows in: 0..3 the user banks, 99 the ROM bank, else none.
    TPatchBank* BankOf(int bankNumber);
    /// 0..3 or 99: the view that fetched presets fill, and its label in captions.
    void SelectRxView(int bankNumber) { FTransfers->SelectRxView(bankNumber); }
    void ShowEditBufferName() { FEditBuffer->ShowName(); }

    /// The run's state as the windows read it.
    TWorkspaceStatus Status() const;

    // The records the windows show. Banks, the library and the edit buffer are changed
    // through their own operations; the workspace's bookkeeping only through its own.
    const TPatchContext& Context() const { return FCtx; }
    const TSynth& Synth() const { return FSynth; }
    const TIniFile& Settings() const { return FIni; }
    const TOptionGroups& Options() const { return FBankCommands->Options(); }
    const TWorkFolders& Folders() const { return FFolders; }
    TPatchRec& EditPatch() { return *FEditPatch; }
    const TPatchRec& BlankPatch() const { return FWorld.Blank(); }
    TPatchLib& Library() { return *FLib; }
    /// Which library patches show under the filter; the grid's model listens to it.
    TLibraryFilter& LibraryFilter() { return FLibrary->Filter(); }
    TPatchBank& RomBank() { return *FRomBank; }
    TPatchBank& Clipboard() { return FWorld.Clipboard().Bank(); }
    /// One option group's item chosen by the person; its key is written at once.
    void ChooseOption(TOptionGroups::TGroup group, int item) {
        FBankCommands->ChooseOption(group, item);
    }
    void SetPause(std::function<void(int)> pause) { FSetup->SetPause(std::move(pause)); }

    /// The bank tab chosen by the person (TBankCommands): 0..3 a user bank, RomTab the ROM
    /// bank. False when refused or out of range.
    bool pcUserBankChange(int tab) { return FBankCommands->UserBankChange(tab); }
    // The ROM tab's choices (TRomChoice).
    void cbROMListChange(int index) { FRomChoice->RomListChange(index); }
    std::optional<TRomChoice::TRomBankOrigin> RomBankOrigin() const { return FRomChoice->Origin(); }
    void rgLoadMethodClick(int item) { FRomChoice->LoadMethodClick(item); }

    // The bank panel's file commands (TBankFiles).
    void bbLoadBankClick() { FBankFiles->bbLoadBankClick(); }
    void bbSaveBankClick() { FBankFiles->bbSaveBankClick(); }
    void bbLoadAllClick() { FBankFiles->bbLoadAllClick(); }
    void bbSaveAllClick() { FBankFiles->bbSaveAllClick(); }
    void bbROMLoadBankClick() { FBankFiles->bbROMLoadBankClick(); }
    void bbROMSaveBankClick() { FBankFiles->bbROMSaveBankClick(); }

    // The edit buffer's commands (TEditBufferCommands).
    void bbLoadEditBufClick() { FEditBuffer->LoadClick(); }
    void bbSaveEditBufClick(const std::string& category, const std::string& name) {
        FEditBuffer->SaveClick(category, name);
    }
    void bbRandEditBufClick() { FEditBuffer->RandClick(); }
    void bbRenameEditBufClick(const std::string& category, const std::string& name) {
        FEditBuffer->RenameClick(category, name);
    }

    // The MIDI setup dialog (TSetupCommands) and the search for the synth (TIdentification).
    std::vector<std::string> PortEntries(TPort port) const { return FSetup->PortEntries(port); }
    const std::vector<std::string>& ShownEntries(TPort p) const { return FSetup->ShownEntries(p); }
    static int EntryIndex(const std::vector<std::string>& entries, const std::string& text) {
        return TSetupCommands::EntryIndex(entries, text);
    }
    void OpenSavedPorts() { FSetup->OpenSavedPorts(); }
    void lbMidiInClick(int entry) { FSetup->lbMidiInClick(entry); }
    void lbMidiOutClick(int entry) { FSetup->lbMidiOutClick(entry); }
    void lbKbdInClick(int entry) { FSetup->lbKbdInClick(entry); }
    void bCheckIdClick() { FIdent->bCheckIdClick(); }
    void ReqTimerTimer() { FIdent->ReqTimerTimer(); }
    void RequestIdentity() { FIdent->RequestIdentity(); }
    void SendInitParam() { FIdent->SendInitParam(); }
    void bBlankFileClick() { FSetup->bBlankFileClick(); }
    void SetTimeBetweenSysex(int milliseconds) { FSetup->SetTimeBetweenSysex(milliseconds); }
    void SetTimeBetweenPatches(int milliseconds) { FSetup->SetTimeBetweenPatches(milliseconds); }
    void WriteDeviceChoices() { FSetup->WriteDeviceChoices(); }
    void SetRememberDevices(bool remember) { FSession.SetRememberDevices(remember); }

    /// The last entry of every port list.
    static inline const std::string NoDevice = TSynthSession::NoDevice;

    // The library grid (TLibraryGridController). Rows are the grid's: 0 the title row, row r
    // (1..) the library's patch r - 1; -1 outside the rows. Columns 0 Type, 1 Name, 2..4
    // Note 1..3.
    void sgLibMouseDown(TMouseButton button, TShiftState shift, int column, int row) {
        FLibrary->Grid().MouseDown(button, shift, column, row);
    }
    void sgLibClick() { FLibrary->Grid().Click(); }
    void sgLibDblClick(int row) { FLibrary->Grid().DoubleClick(row); }
    bool sgLibKeyDown(int key, TShiftState shift, int row) {
        return FLibrary->Grid().KeyDown(key, shift, row);
    }
    void pmLibEditClick() { FLibrary->Grid().EditClick(); }
    void pmLibCopyClick() { FLibrary->Grid().CopyClick(); }
    void pmLibPasteClick() { FLibrary->Grid().PasteClick(); }
    void pmLibDeleteClick() { FLibrary->Grid().DeleteClick(); }
    void pmLibSwapClick() { FLibrary->Grid().SwapClick(); }
    void pmLibDetailsClick() { FLibrary->Grid().DetailsClick(); }
    void pmLibCompareClick() { FLibrary->Grid().CompareClick(); }
    void sgLibDetails(int row) { FLibrary->Grid().ShowDetails(row); }
    void eGridEditKeyUp(const std::string& text, int key) { FLibrary->Grid().EditKeyUp(text, key); }
    void sgLibMenuKey(int column, int row) { FLibrary->Grid().MenuKey(column, row); }
    // The library's buttons (TLibraryCommands).
    void bbLoadLibClick() { FLibrary->Load(); }
    void bbSaveLibClick() { FLibrary->Save(); }
    void bbDeDupClick() { FLibrary->DeleteDuplicates(); }
    void bbMixPatchesClick() { FLibrary->Mix(); }
    void bbMorphPatchesClick() { FLibrary->Morph(); }
    void bbUserToLibClick() { FLibrary->AddUserBank(); }
    void bbRomToLibClick() { FLibrary->AddRomBank(); }
    void bbEditToLibClick() { FLibrary->AddEditBuffer(); }
    void pcPatchChange(int page) { FLibrary->PageChange(page); }

    // The bank views (TBankViewsController). A view is named by its tab: 0..3 the user banks'
    // views, RomTab the ROM view. A slot of -1 stands for the title row or a place outside
    // the rows.
    void vleUserMouseDown(int view, TMouseButton button, TShiftState shift, int slot) {
        FBankViews->MouseDown(view, button, shift, slot);
    }
    void vleUserClick(int view) { FBankViews->Click(view); }
    void vleUser0DblClick(int view, int slot) { FBankViews->DoubleClick(view, slot); }
    bool vleUserKeyDown(int view, int key, TShiftState shift, int slot) {
        return FBankViews->KeyDown(view, key, shift, slot);
    }
    void pmBankEditClick() { FBankViews->EditClick(); }
    void pmBankCopyClick() { FBankViews->CopyClick(); }
    void pmBankPasteClick() { FBankViews->PasteClick(); }
    void pmBankDeleteClick() { FBankViews->DeleteClick(); }
    void pmBankSwapClick() { FBankViews->SwapClick(); }
    void pmBankDetailsClick() { FBankViews->DetailsClick(); }
    void pmBankCompareClick() { FBankViews->CompareClick(); }
    void vleDetails(int view, int slot) { FBankViews->ShowDetails(view, slot); }
    std::string eUserEditKeyUp(const std::string& text, int key) {
        return FBankViews->EditKeyUp(text, key);
    }
    void CloseRenameBox() { FBankViews->CloseRenameBox(); }
    void vleUserMenuKey(int view, int slot) { FBankViews->MenuKey(view, slot); }
    // The bank panel's selection commands and option groups (TBankCommands).
    void UpdateSelectionButtons() { FBankCommands->UpdateSelectionButtons(); }
    void rgOptionClick(TOptionGroups::TGroup group, int item) {
        FBankCommands->OptionClick(group, item);
    }
    // The history of changes (TChangeHistory).
    void CommitUndoStep(const std::string& label) { FHistory->CommitUndoStep(label); }
    void Undo() { FHistory->Undo(); }
    void Redo() { FHistory->Redo(); }
    void ClearUndoHistory() { FHistory->ClearUndoHistory(); }
    int UndoLimit() const { return FHistory->UndoLimit(); }
    size_t UndoHistoryBytes() const { return FHistory->UndoHistoryBytes(); }

    // The library filter (TLibraryCommands).
    void edLibFilterChange(const std::string& text) { FLibrary->SetFilterText(text); }
    void ReapplyLibraryFilter() { FLibrary->ReapplyFilter(); }
    bool LibRowVisible(int row) const { return FLibrary->RowVisible(row); }

    // Importing preset collections into the library (TImportRun).
    void bbImportLibClick() { FImportRun->ChooseFiles(); }
    void ImportPaths(const std::vector<std::string>& paths) { FImportRun->ImportPaths(paths); }
    void bbImportFolderClick() { FImportRun->ChooseFolder(); }
    void cbImportSkipDuplicatesClick(bool on) { FImportRun->SetSkipDuplicates(on); }

    // Checked sends: each packet of a send waits for the synth's acknowledgement. The send
    // mode is stored in the synth's section; the report and the outcome are the transfers'.
    void SetCheckedSends(bool on) { FSetup->SetCheckedSends(on); }
    static std::string CheckedSendReport(int sent, int total, const std::vector<int>& unacked) {
        return TTransfers::CheckedSendReport(sent, total, unacked);
    }
    using TCheckedSendOutcome = TTransfers::TCheckedSendOutcome;
    const TCheckedSendOutcome& LastCheckedSend() const { return FTransfers->LastCheckedSend(); }

    static inline const std::string& SwapDuringTransfer = TBankViewsController::SwapDuringTransfer;

    // Operations: what a program without windows does (velcora-cli), through the machinery
    // the windows' commands use; warnings and errors go to the dialogs as the commands' do.
    // A program that uses them reads the run's state through the const accessors only.
    using TOpResult = velcora::TOpResult;
    bool DeviceListed(TPort p, const std::string& name) const {
        return FSetup->DeviceListed(p, name);
    }
    bool UseDeviceForRun(TPort p, const std::string& name) {
        return FSetup->UseDeviceForRun(p, name);
    }
    void LookForSynth() { FIdent->bCheckIdClick(); }
    // The bank transfers' operations (TBankCommands).
    void CancelTransfer() { FBankCommands->CancelClick(); }
    TOpResult GetBank(int bank) { return FBankCommands->GetBank(bank); }
    TOpResult SendBank(int bank, std::span<const uint8_t> bytes) {
        return FBankCommands->SendBank(bank, bytes);
    }
    TOpResult GetEditBuffer() { return FEditBuffer->GetEditBuffer(); }
    TOpResult SendEditBuffer(std::span<const uint8_t> bytes) {
        return FEditBuffer->SendEditBuffer(bytes);
    }
    std::vector<uint8_t> BankBytes(int bank) { return FBankCommands->BankBytes(bank); }
    std::vector<uint8_t> AllUserBanksBytes() { return FBankCommands->AllUserBanksBytes(); }
    std::vector<uint8_t> EditBufferBytes() { return FEditBuffer->EditBufferBytes(); }

private:
    /// Where every message box and file dialog of the run is shown.
    IDialogs& FDialogs;
    TPatchWorld FWorld;
    /// What the records read; it changes only through FWorld's operations.
    const TPatchContext& FCtx = FWorld.Context();
    TIniFile FIni;
    /// The synth, its ports and the dispatcher of its replies; FSynth is its record.
    TSynthSession FSession;
    TSynth& FSynth{FSession.Record()};
    TIniSection FSection{FIni, FSynth.Section};

    std::unique_ptr<TPatchRec> FEditPatch;
    std::unique_ptr<TPatchLib> FLib;
    std::array<std::unique_ptr<TPatchBank>, 4> FUserBank;
    std::unique_ptr<TPatchBank> FRomBank;
    std::string FStartDir;
    std::string FDocumentsDir;
    TWorkFolders FFolders;

    /// Tests read the transfer machine's bookkeeping through it, never write it.
    friend struct TWorkspaceProbe;

    /// Makes the bank views' controller over the banks (creation).
    void MakeBankViews();
    /// The edit buffer's commands and the audition; made with the edit-buffer patch.
    std::unique_ptr<TEditBufferCommands> FEditBuffer;
    bool TransferOn(const TPatchBank& bank) const { return FTransfers->TransferOn(bank); }

    TWorkspaceViews& FViews;
    // Finding the synth, and the setup dialog's commands; made with the workspace.
    std::unique_ptr<TSetupCommands> FSetup;
    std::unique_ptr<TIdentification> FIdent;
    void MakeSynthSetup();

    /// The last press in a bank view or the library grid: a click without one is a keyboard
    /// move's.
    TViewPress FViewPress;
    /// The bank panel's transfer commands, tabs and option groups; made with the banks,
    /// before the bank views that read the options.
    std::unique_ptr<TBankCommands> FBankCommands;
    void MakeBankCommands();
    /// The bank views' controller over the five banks.
    std::unique_ptr<TBankViewsController> FBankViews;

    // The library's commands, its filter and the grid's controller; made once the banks
    // exist, gone before them and the library.
    std::unique_ptr<TLibraryCommands> FLibrary;
    TLibraryHooks LibraryHooks();

    /// The ROM tab's choices and what the ROM bank holds; made with the ROM bank.
    std::unique_ptr<TRomChoice> FRomChoice;
    /// The two parts above and what they reach of the run (creation).
    void MakeEditBufferAndRomChoice();

    // The banks' marks, the history of changes and the bank files: made with the banks.
    TBankMarks FMarks{BankMarksHooks()};
    std::unique_ptr<TChangeHistory> FHistory;
    std::unique_ptr<TBankFiles> FBankFiles;
    TBankMarksHooks BankMarksHooks();
    /// Makes the history and the bank files over the banks and the library (creation).
    void MakeBankParts();

    // Importing (ImportRun.h); made with the library, gone before it.
    std::unique_ptr<TImportRun> FImportRun;
    TImportHooks ImportHooks();

    // The transfers (Transfers.h); made once the banks exist, gone before them.
    std::unique_ptr<TTransfers> FTransfers;
    /// How the transfers and the synth session reach the rest of the run.
    TTransferHooks TransferHooks();
    TSessionHooks SessionHooks();
};

} // namespace velcora
