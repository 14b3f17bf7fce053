#pragma once

#include "AllBanks.h"

#include <array>
#include <functional>
#include <string>

namespace velcora {

class IDialogs;
class ISectionSettings;
class TBankMarks;
class TPatchBank;
class TPatchWorld;
struct TWorkFolders;

/// The records the bank files fill and write: the four user banks and the ROM bank of the
/// world, their modified marks, the identified synth's section of the settings and the
/// working folders, which identification fills later.
struct TBankFileRecords {
    TPatchWorld& World;
    TUserBanks UserBanks;
    TPatchBank& RomBank;
    TBankMarks& Marks;
    ISectionSettings& Section;
    const TWorkFolders& Folders;
    IDialogs& Dialogs;
};

/// What the bank files reach of the rest of the run.
struct TBankFileHooks {
    /// What the command changed becomes one step of the history.
    std::function<void(const std::string& label)> CommitUndoStep;
    /// What a save rewrote in the dumps (their addresses) becomes the recorded contents.
    std::function<void()> AbsorbUndoState;
    /// The present contents become the base of the history.
    std::function<void()> ClearUndoHistory;
    /// 0..3 or 99: the view that fetched presets fill.
    std::function<void(int bankNumber)> SelectRxView;
    /// What the ROM tab's label shows.
    std::function<void(const std::string& text)> ShowRomBankLabel;
    /// The user banks a cancelled or failed fetch left half-filled (0..3).
    std::function<bool(int bankNumber)> HalfFetched;
    std::function<void(int bankNumber, bool half)> SetHalfFetched;
};

/// The bank panel's file commands, the all-banks file, the banks the settings remember, and
/// the end-of-run backups. The modified mark is cleared only when a file was actually read
/// or written: a cancelled or failed dialog leaves the bank unsaved.
class TBankFiles {
public:
    /// What the end-of-run backups say when their folder cannot be made.
    static inline const std::string BackupNotCreated = "Backup Directory not created!";

    TBankFiles(const TBankFileRecords& records, TBankFileHooks hooks);

    // The bank panel's commands on the current user bank, the four user banks, the ROM bank.
    void bbLoadBankClick();
    void bbSaveBankClick();
    void bbLoadAllClick();
    void bbSaveAllClick();
    void bbROMLoadBankClick();
    void bbROMSaveBankClick();

    /// Reads an all-banks file (an end-of-run backup) into the four user banks; a file that
    /// does not suit the synth changes nothing and says nothing. The newest backup also
    /// brings back which banks it held half-fetched: they stay unsaved. The history starts
    /// from what was read.
    bool LoadEndBanks(const std::string& path);
    /// Writes the four user banks to one all-banks file; marks them saved when it worked.
    bool WriteAllBanks(const std::string& path);
    /// The end-of-run backup of the four user banks, once the person agreed to close: the
    /// newest of the ten generations, noting which banks were half-fetched. Every failure
    /// is shown and leaves the older generations as they were.
    void WriteEndBackups();

    /// Empties the user banks and the ROM bank (before the remembered files reload).
    void ResetBanks();
    /// Loads the bank files the settings remember into the user banks and the ROM bank;
    /// answers the file each names now: user banks 0..3, then the ROM bank.
    std::array<std::string, 5> LoadRememberedFiles();

private:
    IDialogs& Dialogs() const;
    TPatchBank& CurUserBank() const;
    /// Loads the file chosen in the dialog into the bank, telling why not; true when loaded.
    bool LoadBank(TPatchBank& bank);
    bool LoadAllBanks();
    /// Refuses patches that do not fit, then saves through the dialog; true when written.
    bool SaveBank(TPatchBank& bank);
    bool SaveAllBanks();

    TBankFileRecords FRecords;
    TBankFileHooks FHooks;
};

} // namespace velcora
