#pragma once

#include "BankTabs.h"
#include "ViewInput.h"
#include "ViewPress.h"
#include "WorkspaceStatus.h"

#include <array>
#include <functional>
#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
struct TOptionGroups;
class TPatchBank;
class TPatchRec;
struct TPatchContext;

/// What the bank views' controller reaches of the rest of the run. The workspace wires every
/// entry.
struct TBankViewsHooks {
    /// The long job under way.
    std::function<TRunning()> Running;
    /// Whether a transfer is walking the bank's list of slots.
    std::function<bool(const TPatchBank& bank)> TransferOn;
    /// Sounds a copy of the patch on the synth's edit buffer (the controller decided it may).
    std::function<void(const TPatchRec& patch)> Audition;
    /// A double click outside a transfer: no ROM fetch is left to continue.
    std::function<void()> ForgetRomFetch;
    /// A click in a bank view: the library's marks go, and Mix and Morph with them.
    std::function<void()> LeaveLibrary;
    std::function<void(const TPatchBank& bank)> MarkDirty;
    /// Records what the command changed as one step of the history.
    std::function<void(const std::string& label)> CommitUndoStep;
    /// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y.
    std::function<void(int key, TShiftState shift)> HistoryKey;
    /// The bank panel's Load and Save of the current user bank.
    std::function<void()> LoadBank;
    std::function<void()> SaveBank;
    /// The selection-dependent commands follow the marks.
    std::function<void()> UpdateSelectionButtons;
    /// What Compare sets beside a single marked patch.
    std::function<const TPatchRec&()> EditBufferPatch;
};

/// The five bank views (the four user banks' and the ROM bank's): selection by mouse and
/// keyboard, audition, the popup menu's commands, the rename box and the shortcuts, the tab
/// shown, the bank the commands act on and the view the focus goes back to. A view is named
/// by its tab: 0..3 the user banks' views, RomTab the ROM view. A slot of -1 stands for the
/// title row or a place outside the rows.
class TBankViewsController {
public:
    /// The focus view of the library grid (1..4 the user views, 5 the ROM view).
    static constexpr int LibraryFocus = 0;

    /// windows: where the bank panel is shown. views: the user banks 0..3, then the ROM
    /// bank. press: shared with the library grid.
    TBankViewsController(TBankViewsHooks hooks, TWorkspaceViews& windows, const TPatchContext& ctx,
                         IDialogs& dialogs, const TOptionGroups& options,
                         std::array<TPatchBank*, 5> views, TViewPress& press);

    // An audition (a right press on an unselected slot, a double click, Up and Down) sends
    // nothing while a transfer runs: a dump into the synth's edit buffer would cross the
    // replies awaited, and a ROM fetch through the edit buffer would read it back as a ROM
    // preset. The selection still changes as without a transfer.
    /// A mouse press; the right button auditions an unselected slot or opens the bank menu
    /// over a selected one.
    void MouseDown(int view, TMouseButton button, TShiftState shift, int slot);
    /// The click the view raises after a press: selection by the press's button and keys.
    /// Nothing when no press in a view came before it (a keyboard move's click).
    void Click(int view);
    void DoubleClick(int view, int slot);
    /// A key in a view whose current row shows slot. True when the key was a command of the
    /// program (Delete and the Ctrl shortcuts). Up and Down answer false: they are the view's
    /// own keys, which still moves its current row. Ctrl+L, Ctrl+O and Ctrl+S do nothing while
    /// a transfer runs, as their buttons are disabled then.
    bool KeyDown(int view, int key, TShiftState shift, int slot);
    /// The menu key (or Shift+F10) in a view whose current row shows slot: the bank menu
    /// opens over that slot as for a right press on it; an unselected slot is first selected
    /// as a plain click selects it.
    void MenuKey(int view, int slot);

    // The popup menu.
    /// Shows the rename box prepared by the last right press on a selected slot.
    void EditClick();
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    /// Refused with a warning while a transfer runs on the bank acted on: the swap rebuilds
    /// the bank's list of slots, which the transfer walks.
    void SwapClick();
    /// The details window of the slot the menu was opened over.
    void DetailsClick();
    /// Two marked slots of the bank side by side, or the slot the menu was opened over beside
    /// the edit buffer.
    void CompareClick();
    /// The details window of a slot (a double click with Alt held).
    void ShowDetails(int view, int slot);
    /// A key released in the rename box holding text, one byte per character as names are
    /// held (Windows-1252); returns the text the box must show. Enter renames the slot the
    /// box was prepared for and hides the box; Escape hides it without renaming.
    std::string EditKeyUp(const std::string& text, int key);
    /// Hides the rename box without renaming: the row it covered moved away from under it (a
    /// tab change, a scroll, a resize), so Enter would rename a patch no longer in sight.
    void CloseRenameBox();

    /// The tab shown: 0..3 a user bank (already made the current one), RomTab the ROM bank.
    void ShowTab(int tab);
    /// A press in the library grid takes the focus there.
    void FocusLibrary() { FFocusView = LibraryFocus; }
    /// Every view's marks cleared, as a press in the library grid does.
    void DeselectAll();

    int Tab() const { return FTab; }
    /// 0 the library grid, 1..4 the user views, 5 the ROM view.
    int FocusView() const { return FFocusView; }
    /// The bank the popup and keyboard commands act on.
    const TPatchBank& ActionBank() const { return *FActionBank; }
    bool RenameBoxShowing() const { return FRenameShowing; }
    /// The tab, the action bank, the focus view and the rename box.
    void FillStatus(TWorkspaceStatus& s) const;

    /// What a command refused on the bank a transfer walks says.
    static inline const std::string SwapDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before swapping patches of "
        "its bank.";
    static inline const std::string PasteDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before pasting into its bank.";
    static inline const std::string DeleteDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before deleting patches of "
        "its bank.";
    static inline const std::string RenameDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before renaming patches of "
        "its bank.";

private:
    /// The bank a view shows, or none.
    TPatchBank* ViewBank(int view) const;
    /// The bank the commands take for a press in a view: the ROM bank or the current user
    /// bank.
    TPatchBank& ActionBankOf(int view) const;
    void AuditionSlot(TPatchBank& bank, int slot);
    /// Shows the warning and answers true when a transfer walks the bank.
    bool RefusedOnTransferBank(const TPatchBank& bank, const std::string& warning);

    TBankViewsHooks FHooks;
    TWorkspaceViews& FWindows;
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    const TOptionGroups& FOptions;
    std::array<TPatchBank*, 5> FViews;
    TViewPress& FPress;

    int FTab = 0;
    int FFocusView = 1;
    TPatchBank* FActionBank;
    // The last press in a bank view: its button, keys and slot (-1 for the title row or
    // outside); its view is FPress's.
    TMouseButton FPressButton = TMouseButton::Left;
    TShiftState FPressShift;
    int FPressSlot = -1;
    /// The rename box: showing, and the slot it renames. The target is fixed when the box is
    /// prepared, so a tab change or a key in a view while it shows cannot move the rename to
    /// another patch.
    bool FRenameShowing = false;
    TPatchBank* FRenameBank = nullptr;
    int FRenameSlot = -1;
};

} // namespace velcora
