#pragma once

#include "AllBanks.h"
#include "BankTabs.h"
#include "OpResult.h"
#include "OptionGroups.h"
#include "WorkspaceStatus.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TIniFile;
class TPatchBank;
class TPatchWorld;
struct TSynth;

/// What the bank panel's commands reach of the rest of the run. The workspace wires every
/// entry.
struct TBankCommandHooks {
    /// The long job under way.
    std::function<TRunning()> Running;
    /// Whether a transfer is walking the bank's list of slots.
    std::function<bool(const TPatchBank& bank)> TransferOn;
    /// Whether a transfer must not start now: another job runs (an import says so).
    std::function<bool()> TransferRefused;
    /// Whether a running fetch fills the current user bank.
    std::function<bool()> FetchingUserBank;
    /// The transfer machines over the bank's slots, all of them or only the marked ones.
    std::function<void(TPatchBank& bank, bool onlyMarked)> StartGet;
    std::function<void(TPatchBank& bank, bool onlyMarked)> StartSend;
    /// Ends the running transfer; ends the running import.
    std::function<void()> CancelTransfer;
    std::function<void()> CancelImport;
    std::function<void(const TPatchBank& bank)> MarkDirty;
    /// Records what the command changed as one step of the history.
    std::function<void(const std::string& label)> CommitUndoStep;
    /// Shows the bank tab: 0..3 a user bank (already made the current one), RomTab the ROM's.
    std::function<void(int tab)> ShowTab;
    /// Gives the focus back to the view that had it.
    std::function<void()> RestoreFocus;
    /// The windows re-read the commands' enabled states from the status.
    std::function<void()> EnableCommands;
};

/// The records the bank panel's commands work on. The user banks are taken by the tab showing
/// (the world's CurUserBank).
struct TBankCommandRecords {
    TPatchWorld& World;
    TIniFile& Ini;
    TSynth& Synth;
    TUserBanks UserBanks;
    IDialogs& Dialogs;
};

/// The bank panel's transfer commands (get and send, bank or selected slots, cancel, all
/// sound off), the bank tabs, the five option groups with their keys, and the operations a
/// program without windows drives the bank transfers through, with the checks a button's
/// disabled state gives a window.
class TBankCommands {
public:
    TBankCommands(const TBankCommandRecords& records, TBankCommandHooks hooks);

    const TOptionGroups& Options() const { return FOptions; }

    // The buttons.
    /// Get marks the bank modified at once, as whatever arrives replaces what it held; a
    /// fetch that did not start changes nothing.
    void GetBankClick() { Get(false); }
    void GetSelectedClick() { Get(true); }
    void SendBankClick();
    void SendSelectedClick();
    void AllSoundOffClick();
    /// Ends the running transfer or import.
    void CancelClick();

    /// The bank tab chosen by the person: 0..3 a user bank, RomTab the ROM bank. A user tab
    /// becomes the current user bank and rewrites the keys of the three option groups it
    /// applies; another user bank is refused while a user bank is fetched, since the fetch
    /// machine fills the current user bank (the window then shows Status().Tab again). False
    /// when refused or out of range.
    bool UserBankChange(int tab);
    /// One option group's item chosen; its key is written at once.
    void ChooseOption(TOptionGroups::TGroup group, int item);
    /// The option groups' click: writes the key, applies the group, gives the focus back
    /// (ChooseOption writes the key only).
    void OptionClick(TOptionGroups::TGroup group, int item);
    /// The marks changed: the windows re-read the selection-dependent commands' states from
    /// the status (enabled by the current user bank's marks; disabled while a job runs).
    void UpdateSelectionButtons();

    // Operations.
    /// Fetches user bank 0..3 whole from the synth; it becomes the current user bank.
    TOpResult GetBank(int bank);
    /// Loads bank-file bytes into user bank 0..3 (a bank refused leaves it as it was) and
    /// sends it to the synth, timed or checked as the synth's send mode says.
    TOpResult SendBank(int bank, std::span<const uint8_t> bytes);
    /// The bank-file bytes of user bank 0..3, each slot addressed to itself; empty for
    /// another number.
    std::vector<uint8_t> BankBytes(int bank) const;
    /// The all-banks file bytes of the four user banks.
    std::vector<uint8_t> AllUserBanksBytes() const;

    /// The commands' enabled states: by the job under way, the current user bank's marks and
    /// "User to Lib"'s option.
    void FillStatus(TWorkspaceStatus& s) const;

private:
    /// Asks about presets that need ROMs the synth lacks, then starts the send.
    void StartSendAfterRomCheck(bool onlyMarked);
    TPatchBank& CurUserBank() const;
    void Get(bool onlyMarked);

    TPatchWorld& FWorld;
    IDialogs& FDialogs;
    TIniFile& FIni;
    TSynth& FSynth;
    TUserBanks FUserBanks;
    TBankCommandHooks FHooks;
    TOptionGroups FOptions;
};

} // namespace velcora
