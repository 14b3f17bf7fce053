#pragma once

#include "AllBanks.h"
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
#include "LibraryGridController.h"
#include "LoadMethod.h"
#include "OpResult.h"
#include "OptionGroups.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchlib.h"
#include "Patchrec.h"
#include "RomChoice.h"
#include "SetupCommands.h"
#include "Synth.h"
#include "SynthSession.h"
#include "Transfers.h"
#include "UndoHistory.h"
#include "ViewInput.h"
#include "ViewPress.h"
#include "WorkFolders.h"
#include "WorkspaceStatus.h"

#include <QTimer>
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
class TMidiInput;
class TMidiOutput;

/// The state of the whole run: the banks, the library, the program's own patches, the
/// clipboard, the working folders, the run's flags and the synth record, with the settings
/// file. It lives as long as the main window; creating it builds every record, as the main
/// window's creation does. It composes the synth session and the transfers.
class TWorkspace final {
public:
    /// What a fetch receives: one dump into the edit buffer, or the dumps of a bank.
    using TRxMode = TTransfers::TRxMode;
    /// Index of the tab or the modified flag of the ROM bank in the bank panel.
    static constexpr int RomTab = TBankViewsController::RomTab;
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

    // Receiving (the synth input port's events run these on the GUI thread).
    /// Takes every waiting event of the synth input port and dispatches its SysEx.
    void MidiSynthToPCMidiInput();
    void MidiSynthToPCOverflow();
    /// Passes a keyboard's events to the synth while an output device is selected.
    void MidiKbdToPCMidiInput();
    /// Dispatches one received SysEx message (copied into the receive buffer first). A message
    /// longer than the receive buffer is dropped whole: the synth sends none that long.
    void ReceiveSysex(std::span<const uint8_t> message);
    /// Offers the receive buffer to the handlers of the replies awaited.
    void DispatchSysex();
    // The synth's answers about itself (TIdentification).
    bool HandleIdentity(std::span<const uint8_t> m) { return FIdent->HandleIdentity(m); }
    bool HandleHwConfig(std::span<const uint8_t> m) { return FIdent->HandleHwConfig(m); }
    bool HandleChannel(std::span<const uint8_t> m) { return FIdent->HandleChannel(m); }
    /// One packet of a preset dump, for the transfers to gather (see TTransfers).
    bool HandlePresetDump(std::span<uint8_t> message);
    bool HandleCancel(std::span<const uint8_t> message);
    /// The synth's answer to a packet of a checked send; false when none runs.
    bool HandleHandshake(std::span<const uint8_t> message);
    /// Ends the running transfer or import (the cancel button, the time-out and the synth's
    /// cancel).
    void bbCancelGetClick();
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

    // The transfer commands.
    void bbGetBankClick();
    void bbGetSelectedClick();
    void bbSendBankClick();
    void bbSendSelectedClick();
    void bbGetEditBufClick() { FEditBuffer->GetClick(); }
    void bbSendEditBufClick() { FEditBuffer->SendClick(); }
    void bbAllSoundOffClick();
    void bbROMGetBankClick() { FRomChoice->GetBankClick(); }
    void cbROMBankListChange(int index) { FRomChoice->RomBankListChange(index); }

    // The transfer machines.
    /// Fetches the bank's slots (all, or only the marked ones) one by one from the synth.
    void StartGet(TPatchBank& bank, bool onlyMarked);
    /// Sends the bank's slots (all, or only the marked ones), each to its own slot.
    void StartSend(TPatchBank& bank, bool onlyMarked);
    void BankTimerTimer();
    void TimedOutTimer();
    void SendTimerTimer();
    /// Tells the windows that the status changed (TWorkspaceViews::Changed): they show the
    /// enabled state of every command as Status() has it now. Runs after every handler
    /// (RunGuarded) and whenever a job starts or ends.
    void EnableCommands();
    /// The bank a bank number shows in: 0..3 the user banks, 99 the ROM bank, else none.
    TPatchBank* BankOf(int bankNumber);
    /// 0..3 or 99: the view that fetched presets fill, and its label in captions.
    void SelectRxView(int bankNumber);
    void ShowEditBufferName() { FEditBuffer->ShowName(); }

    /// The run's state as the windows read it.
    TWorkspaceStatus Status() const;

    // The records the windows show. Banks, the library and the edit buffer are changed
    // through their own operations; the workspace's bookkeeping only through its own.
    const TPatchContext& Context() const { return FCtx; }
    const TSynth& Synth() const { return FSynth; }
    const TIniFile& Settings() const { return FIni; }
    const TOptionGroups& Options() const { return FOptions; }
    const TWorkFolders& Folders() const { return FFolders; }
    TPatchRec& EditPatch() { return *FEditPatch; }
    const TPatchRec& BlankPatch() const { return FWorld.Blank(); }
    TPatchLib& Library() { return *FLib; }
    /// Which library patches show under the filter; the grid's model listens to it.
    TLibraryFilter& LibraryFilter() { return FLibrary->Filter(); }
    TPatchBank& RomBank() { return *FRomBank; }
    TPatchBank& Clipboard() { return FWorld.Clipboard().Bank(); }
    /// One option group's item chosen by the person; its key is written at once.
    void ChooseOption(TOptionGroups::TGroup group, int item);
    void SetPause(std::function<void(int)> pause) { FSetup->SetPause(std::move(pause)); }

    // The bank panel: tabs and the ROM tab's choices.
    /// The bank tab chosen by the person: 0..3 a user bank, RomTab the ROM bank. A user tab
    /// becomes the current user bank and rewrites the keys of the three option groups it
    /// applies; another user bank is refused while a user bank is fetched, since the fetch
    /// machine fills the current user bank (the window then shows Status().Tab again). False
    /// when refused or out of range.
    bool pcUserBankChange(int tab);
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
    /// Whether a device chosen in a port's list is written to the settings file at once (on
    /// by default, as the setup dialog remembers its choices). A run that picks its ports
    /// for itself alone, the command-line program's, turns it off and so leaves the devices
    /// the setup dialog saved as they were.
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

    // The bank views: selection, audition, navigation and the editing commands. A view is
    // named by its tab: 0..3 the user banks' views, RomTab the ROM view. A slot of -1 stands
    // for the title row or a place outside the rows.
    // An audition (a right press on an unselected slot, a double click, Up and Down) sends
    // nothing while a transfer runs: a dump into the synth's edit buffer would cross the
    // replies awaited, and a ROM fetch through the edit buffer would read it back as a ROM
    // preset. The selection still changes as without a transfer.
    /// A mouse press in a bank view; the right button auditions an unselected slot or opens
    /// the bank menu over a selected one.
    void vleUserMouseDown(int view, TMouseButton button, TShiftState shift, int slot);
    /// The click the view raises after a press: selection by the press's button and keys.
    /// Does nothing when no press in a view came before it (a keyboard move's click).
    void vleUserClick(int view);
    void vleUser0DblClick(int view, int slot);
    /// A key pressed in a bank view whose current row shows slot. True when the key was a
    /// command of the program (Delete and the Ctrl shortcuts). Up and Down answer false: they
    /// are the view's own keys, which still moves its current row. Ctrl+L, Ctrl+O and Ctrl+S
    /// do nothing while a transfer runs, as their buttons are disabled then.
    bool vleUserKeyDown(int view, int key, TShiftState shift, int slot);
    /// Shows the rename box prepared by the last right press on a selected slot.
    void pmBankEditClick();
    void pmBankCopyClick();
    void pmBankPasteClick();
    void pmBankDeleteClick();
    /// Refused with a warning while a transfer runs on the bank acted on: the swap rebuilds
    /// the bank's list of slots, which the transfer walks.
    void pmBankSwapClick();
    /// A key released in the rename box holding text, one byte per character as names are
    /// held (Windows-1252); returns the text the box must show. Enter renames the slot the
    /// box was prepared for and hides the box; Escape hides it without renaming.
    std::string eUserEditKeyUp(const std::string& text, int key);
    /// Hides the rename box without renaming: the row it covered moved away from under it (a
    /// tab change, a scroll, a resize), so Enter would rename a patch no longer in sight.
    void CloseRenameBox();
    /// The menu key (or Shift+F10) in a bank view whose current row shows slot: the bank menu
    /// opens over that slot as for a right press on it; an unselected slot is first selected
    /// as a plain click selects it.
    void vleUserMenuKey(int view, int slot);
    /// The marks changed: the windows re-read the selection-dependent commands' states from
    /// the status (enabled by the current user bank's marks; disabled while a job runs).
    void UpdateSelectionButtons();
    /// The option groups' click: writes the key, applies the group, gives the focus back.
    /// (ChooseOption writes the key only.)
    void rgOptionClick(TOptionGroups::TGroup group, int item);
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

    // Checked sends: each packet of a send waits for the synth's acknowledgement.
    /// The send mode chosen in the setup dialog, stored in the synth's section.
    void SetCheckedSends(bool on) { FSetup->SetCheckedSends(on); }
    /// What a checked send reports at its end: "Sent 127 of 128; slot 42 was not
    /// acknowledged"; just "Sent 128 of 128" when every patch was.
    static std::string CheckedSendReport(int sent, int total, const std::vector<int>& unacked);
    /// Where the last checked send stands: the presets the synth acknowledged, of how many,
    /// and the slots it has not (also those an early end left unsent). Total is 0 when the
    /// last send was a timed one.
    using TCheckedSendOutcome = TTransfers::TCheckedSendOutcome;
    const TCheckedSendOutcome& LastCheckedSend() const { return FTransfers->LastCheckedSend(); }

    static inline const std::string& SwapDuringTransfer = TBankViewsController::SwapDuringTransfer;
    static inline const std::string& PasteDuringTransfer =
        TBankViewsController::PasteDuringTransfer;
    static inline const std::string& DeleteDuringTransfer =
        TBankViewsController::DeleteDuringTransfer;
    static inline const std::string& RenameDuringTransfer =
        TBankViewsController::RenameDuringTransfer;
    /// The questions asked before closing while a job runs.
    static inline const std::string CloseDuringTransfer =
        "A transfer is running. Cancel it and close?";
    static inline const std::string CloseDuringImport =
        "An import is running. Cancel it and close?";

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
    /// Ends the running transfer or import as the cancel button does.
    void CancelTransfer();
    /// Fetches user bank 0..3 whole from the synth; it becomes the current user bank.
    TOpResult GetBank(int bank);
    /// Loads bank-file bytes into user bank 0..3 (a bank refused leaves it as it was) and
    /// sends it to the synth, timed or checked as the synth's send mode says.
    TOpResult SendBank(int bank, std::span<const uint8_t> bytes);
    TOpResult GetEditBuffer() { return FEditBuffer->GetEditBuffer(); }
    TOpResult SendEditBuffer(std::span<const uint8_t> bytes) {
        return FEditBuffer->SendEditBuffer(bytes);
    }
    /// The bank-file bytes of user bank 0..3, each slot addressed to itself; empty for
    /// another number.
    std::vector<uint8_t> BankBytes(int bank);
    /// The all-banks file bytes of the four user banks.
    std::vector<uint8_t> AllUserBanksBytes();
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
    TOptionGroups FOptions;

    std::unique_ptr<TPatchRec> FEditPatch;
    std::unique_ptr<TPatchLib> FLib;
    std::array<std::unique_ptr<TPatchBank>, 4> FUserBank;
    std::unique_ptr<TPatchBank> FRomBank;
    std::string FStartDir;
    std::string FDocumentsDir;
    TWorkFolders FFolders;

    /// Tests read the transfer machine's bookkeeping through it, never write it.
    friend struct TWorkspaceProbe;

    void AuditionCopy(const TPatchRec& patch) { FEditBuffer->Audition(patch); }
    /// Makes the bank views' controller over the banks (creation).
    void MakeBankViews();
    /// The edit buffer's commands and the audition; made with the edit-buffer patch.
    std::unique_ptr<TEditBufferCommands> FEditBuffer;
    /// Whether a transfer is walking the bank's list of slots.
    bool TransferOn(const TPatchBank& bank) const;
    /// Whether a transfer must not start now: another job runs. An import says so in a
    /// warning; a transfer running already is refused without one (its buttons are disabled).
    bool TransferRefused();
    /// The enabled states of the commands, as Status() reports them.
    void CommandStates(TWorkspaceStatus& s) const;

    TWorkspaceViews& FViews;
    // Finding the synth, and the setup dialog's commands; made with the workspace.
    std::unique_ptr<TSetupCommands> FSetup;
    std::unique_ptr<TIdentification> FIdent;
    void MakeSynthSetup();

    /// The last press in a bank view or the library grid: a click without one is a keyboard
    /// move's.
    TViewPress FViewPress;
    // The bank views (WorkspaceBankViews.cpp): their controller, and what it asks of the run.
    class TBankViewsHost;
    struct TBankViewsHostEnd {
        void operator()(TBankViewsHost* host) const;
    };
    std::unique_ptr<TBankViewsHost, TBankViewsHostEnd> FBankViewsHost;
    std::unique_ptr<TBankViewsController> FBankViews;

    // The library's commands, its filter and the grid's controller; made once the banks
    // exist, gone before them and the library.
    std::unique_ptr<TLibraryCommands> FLibrary;
    TLibraryHooks LibraryHooks();

    /// The ROM tab's choices and what the ROM bank holds; made with the ROM bank.
    std::unique_ptr<TRomChoice> FRomChoice;
    void ShowRomBankLabel(const std::string& text) { FRomChoice->ShowLabel(text); }
    /// The two parts above and what they reach of the run (creation).
    void MakeEditBufferAndRomChoice();

    // The banks' marks, the history of changes and the bank files: made with the banks.
    TBankMarks FMarks{BankMarksHooks()};
    std::unique_ptr<TChangeHistory> FHistory;
    std::unique_ptr<TBankFiles> FBankFiles;
    TBankMarksHooks BankMarksHooks();
    /// Makes the history and the bank files over the banks and the library (creation).
    void MakeBankParts();
    void HistoryKey(int key, TShiftState shift) { FHistory->HistoryKey(key, shift); }
    void AbsorbUndoState() { FHistory->AbsorbUndoState(); }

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
