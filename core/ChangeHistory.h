#pragma once

#include "AllBanks.h"
#include "UndoHistory.h"
#include "ViewInput.h"
#include "WorkspaceStatus.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace velcora {

class TBankMarks;
class TPatchBank;
class TPatchLib;
struct TPatchContext;

/// The records the history watches: the four user banks, the ROM bank and the library.
/// ctx: the dialogs it warns through and the current user bank.
class IDialogs;
struct TChangeRecords {
    const TPatchContext& Ctx;
    TUserBanks UserBanks;
    TPatchBank& RomBank;
    TPatchLib& Library;
    /// The banks' modified marks, which a step taken back or done again follows.
    TBankMarks& Marks;
    IDialogs& Dialogs;
};

/// What the history reaches of the rest of the run.
struct TChangeHooks {
    /// The long job under way: no step moves while one runs.
    std::function<TRunning()> Running;
    /// Whether a fetch is filling the bank slot by slot: it becomes one step when it ends.
    std::function<bool(const TPatchBank& bank)> Filling;
    /// The rename box and the grid's cell editor close: their text was meant for a patch
    /// that the step may move or take away.
    std::function<void()> CloseEditors;
    /// What the ROM tab's label shows, and showing another one.
    std::function<std::string()> RomBankLabel;
    std::function<void(const std::string& text)> ShowRomBankLabel;
    /// The library changed under its filter.
    std::function<void()> ReapplyLibraryFilter;
    /// The current user bank's marks changed.
    std::function<void()> UpdateSelectionButtons;
    /// The undo and redo texts changed: the windows re-read the status.
    std::function<void()> Changed;
};

/// The history of changes to the banks and the library. Every change of a bank or the
/// library a command makes ends with CommitUndoStep, which records what changed since the
/// last step as one step named by label; a command that changed nothing records none. Undo
/// and Redo put the records back and the modified marks follow, as do the files they name.
class TChangeHistory {
public:
    /// What Undo and Redo say while a transfer runs: it walks a bank they would rewrite.
    static inline const std::string UndoDuringTransfer =
        "A transfer or an import is running.\nWait for it to end, or cancel it, before undoing "
        "or redoing a change.";

    TChangeHistory(const TChangeRecords& records, TChangeHooks hooks);
    TChangeHistory(const TChangeHistory&) = delete;
    TChangeHistory& operator=(const TChangeHistory&) = delete;

    /// Records what changed since the last step as one step named by label.
    void CommitUndoStep(const std::string& label);
    /// Takes back the last step, or does again the last step taken back; nothing while a
    /// transfer runs or when there is none. The modified marks follow.
    void Undo();
    void Redo();
    /// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y in a bank view or the library grid.
    void HistoryKey(int key, TShiftState shift);
    /// Forgets every step: the present contents become the base (identification's reload).
    void ClearUndoHistory();
    /// After a save or a send: what it rewrote in the dumps (their addresses) becomes the
    /// recorded contents without a step, and the marks it cleared are noted as saved.
    void AbsorbUndoState();

    std::string UndoText() const { return FUndo.UndoText(); }
    std::string RedoText() const { return FUndo.RedoText(); }
    /// What Undo and Redo would act on.
    void FillStatus(TWorkspaceStatus& s) const {
        s.UndoText = UndoText();
        s.RedoText = RedoText();
    }
    /// How many steps the history keeps; older ones are forgotten.
    int UndoLimit() const { return FUndo.Limit(); }
    /// Bytes of patch contents the history holds (each shared snapshot once).
    size_t UndoHistoryBytes() const { return FUndo.SnapshotBytes(); }

private:
    /// The containers' present lists; a bank a fetch is filling is left out until it ends.
    std::array<std::optional<TUndoHistory::TSnapList>, TUndoHistory::ContainerCount>
    CaptureContainers();
    /// Which containers' modified marks are clear.
    std::array<bool, TUndoHistory::ContainerCount> CleanMarks() const;
    /// The files the containers name now.
    TUndoHistory::TSources Sources() const;
    TPatchBank& UndoBank(int container) const;
    void RestoreContainer(int container, const TUndoHistory::TSnapList& list, bool modified,
                          const TUndoHistory::TSource* source);
    /// Undo (back) or Redo, after the checks both make.
    void StepHistory(bool back);
    void ReportUndoState();

    TChangeRecords FRecords;
    TChangeHooks FHooks;
    TUndoHistory FUndo{[this](int container, const TUndoHistory::TSnapList& list, bool modified,
                              const TUndoHistory::TSource* source) {
        RestoreContainer(container, list, modified, source);
    }};
};

} // namespace velcora
