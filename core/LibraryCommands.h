#pragma once

#include "AllBanks.h"
#include "LibraryFilter.h"
#include "LibraryGridController.h"
#include "ViewInput.h"
#include "WorkspaceStatus.h"

#include <functional>
#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TPatchBank;
class TPatchLib;
class TPatchRec;
class TViewPress;
struct TPatchContext;

/// What the library's commands reach of the rest of the run. The workspace wires every entry.
struct TLibraryHooks {
    /// The long job under way.
    std::function<TRunning()> Running;
    /// Whether the ROM bank's tab shows: Mix and Morph then fill the ROM bank, else the
    /// current user bank.
    std::function<bool()> RomTabShowing;
    /// Whether "User to Lib" adds only the marked slots of the current user bank.
    std::function<bool()> UserToLibMarkedOnly;
    /// Whether a transfer walks the bank's list of slots.
    std::function<bool(const TPatchBank& bank)> TransferOn;
    /// The modified mark of a bank that Mix or Morph filled.
    std::function<void(const TPatchBank& bank)> MarkDirty;
    /// Records what the command changed as one step of the history.
    std::function<void(const std::string& label)> CommitUndoStep;
    /// After a save: what it wrote becomes the recorded contents without a step.
    std::function<void()> AbsorbUndoState;
    /// Sounds a copy of the patch on the synth's edit buffer (the grid decided it may).
    std::function<void(const TPatchRec& patch)> Audition;
    /// An audition outside a transfer: no ROM fetch is left to continue.
    std::function<void()> ForgetRomFetch;
    /// A press in the grid: the bank views lose their marks and the focus comes here.
    std::function<void()> LeaveBanks;
    /// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y in the grid.
    std::function<void(int key, TShiftState shift)> HistoryKey;
};

/// The records the library's commands work on. The user banks are taken by the tab showing
/// (ctx.CurUserBank).
struct TLibraryRecords {
    const TPatchContext& Ctx;
    TPatchLib& Lib;
    TUserBanks UserBanks;
    TPatchBank& RomBank;
    const TPatchRec& EditPatch;
    IDialogs& Dialogs;
};

/// The library's buttons (load, save, duplicates, Mix, Morph, the additions from the banks
/// and the edit buffer, New Library), the filter over the library with the grid rows it
/// shows, and the grid's controller. While an import adds to the library, every command that
/// would change it is refused with LibraryDuringImport: the import knows its duplicates by
/// their rows, and a command that changed the library under it would reach rows it adds
/// meanwhile.
class TLibraryCommands final : private ILibraryGridHost {
public:
    /// view: where the grid scrolls, its page and the filter's count show; press: shared
    /// with the bank views.
    TLibraryCommands(const TLibraryRecords& records, TWorkspaceViews& views, TViewPress& press,
                     TLibraryHooks hooks);
    TLibraryCommands(const TLibraryCommands&) = delete;
    TLibraryCommands& operator=(const TLibraryCommands&) = delete;
    ~TLibraryCommands() override;

    static inline const std::string NoDuplicates = "No duplicate patches \n(ignoring patch names)";
    /// The question before the duplicates found are deleted.
    static std::string DuplicatesQuestion(int count);
    /// What adding to a full library says: how many patches found no room.
    static std::string LibraryFullText(int leftOut);
    /// What the commands that change the library say while an import adds to it.
    static inline const std::string LibraryDuringImport =
        "An import is running.\nWait for it to end, or cancel it, before changing the library.";
    static inline const std::string GenerateDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before filling its bank with "
        "Mix or Morph.";

    // The library's buttons.
    /// Marks the library saved only when a file was read: a cancelled or failed load leaves
    /// unsaved work unsaved.
    void Load();
    void Save();
    /// Marks the duplicates among the rows that show and deletes them once the person agrees.
    void DeleteDuplicates();
    /// Fills the bank of the tab showing from two or more marked patches; a selection that
    /// no longer suits turns the button off instead.
    void Mix();
    /// Fills the bank of the tab showing from exactly two marked patches.
    void Morph();
    /// Adds the current user bank (all slots, or the marked ones as the option says).
    void AddUserBank();
    void AddRomBank();
    void AddEditBuffer();
    /// Adds a bank's slots (only the marked ones when onlyMarked); the patches that find the
    /// library full are counted in one warning.
    void AddBank(TPatchBank& bank, bool onlyMarked);
    /// The library tabs: 0 " Patch Library ", 1 "New Library" (a command).
    void PageChange(int page);
    /// Shows the warning and answers true when an import runs.
    bool RefusedDuringImport() override;
    /// Keeps the last rows added in view when the grid is longer than a screen.
    void ScrollToEnd();

    // The filter. Rows are the grid's, as for the grid's commands.
    /// The text typed in the filter field: rows whose type, name or notes hold every word of
    /// it (letter case ignored) stay visible. Marks on rows it hides are cleared.
    void SetFilterText(const std::string& text);
    /// Applies the filter again after the library changed under it.
    void ReapplyFilter() override;
    /// Whether a grid row shows under the filter (the title row always does).
    bool RowVisible(int row) const { return FFilter.RowVisible(row); }
    TLibraryFilter& Filter() { return FFilter; }
    const TLibraryFilter& Filter() const { return FFilter; }

    // Mix and Morph: enabled as the last click in the library or a bank view left them.
    /// Set by a click: Mix for two or more marked, Morph for exactly two.
    void SetMixMorph(bool mix, bool morph) override;
    /// Tells the windows again: a job started or ended, which disables or enables both.
    void ShowMixMorph();
    bool MixOn() const { return FMixOn; }
    bool MorphOn() const { return FMorphOn; }

    /// Mix and Morph (both off while a job runs), the grid's editor and sort, the filter.
    void FillStatus(TWorkspaceStatus& s) const;

    /// The grid's mouse, keys, menu and cell editor.
    TLibraryGridController& Grid() { return FGrid; }
    const TLibraryGridController& Grid() const { return FGrid; }

private:
    // What the grid's controller asks; the rest is answered above.
    TRunning Running() const override { return FHooks.Running(); }
    void Audition(const TPatchRec& patch) override { FHooks.Audition(patch); }
    void ForgetRomFetch() override { FHooks.ForgetRomFetch(); }
    void LeaveBanks() override { FHooks.LeaveBanks(); }
    void CommitUndoStep(const std::string& label) override { FHooks.CommitUndoStep(label); }
    void HistoryKey(int key, TShiftState shift) override { FHooks.HistoryKey(key, shift); }
    void LoadLibrary() override { Load(); }
    void SaveLibrary() override { Save(); }
    const TPatchRec& EditBufferPatch() const override { return FEditPatch; }

    /// The bank Mix and Morph fill.
    TPatchBank& GenerateTarget();
    /// Shows the warning and answers true when a transfer walks the bank Mix or Morph would
    /// fill.
    bool RefusedOnTransfer(const TPatchBank& target);

    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TPatchLib& FLib;
    TUserBanks FUserBanks;
    TPatchBank& FRomBank;
    const TPatchRec& FEditPatch;
    TWorkspaceViews& FViews;
    TLibraryHooks FHooks;
    /// The library's listener from here on: made after the library, gone before it.
    TLibraryFilter FFilter;
    TLibraryGridController FGrid;
    bool FMixOn = false;
    bool FMorphOn = false;
};

} // namespace velcora
