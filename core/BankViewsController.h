#pragma once

#include "ViewInput.h"
#include "ViewPress.h"
#include "WorkspaceStatus.h"

#include <array>
#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
struct TOptionGroups;
class TPatchBank;
class TPatchRec;
struct TPatchContext;

/// What the bank views' controller asks of the rest of the run.
class IBankViewsHost {
public:
    virtual ~IBankViewsHost() = default;
    /// The long job under way.
    virtual TRunning Running() const = 0;
    /// Whether a transfer is walking the bank's list of slots.
    virtual bool TransferOn(const TPatchBank& bank) const = 0;
    /// Sounds a copy of the patch on the synth's edit buffer (the controller decided it may).
    virtual void Audition(const TPatchRec& patch) = 0;
    /// A double click outside a transfer: no ROM fetch is left to continue.
    virtual void ForgetRomFetch() = 0;
    /// A click in a bank view: the library's marks go, and Mix and Morph with them.
    virtual void LeaveLibrary() = 0;
    virtual void MarkDirty(const TPatchBank& bank) = 0;
    /// Records what the command changed as one step of the history.
    virtual void CommitUndoStep(const std::string& label) = 0;
    /// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y.
    virtual void HistoryKey(int key, TShiftState shift) = 0;
    /// The bank panel's Load and Save of the current user bank.
    virtual void LoadBank() = 0;
    virtual void SaveBank() = 0;
    /// The selection-dependent commands follow the marks.
    virtual void UpdateSelectionButtons() = 0;
};

/// The five bank views (the four user banks' and the ROM bank's): selection by mouse and
/// keyboard, audition, the popup menu's commands, the rename box and the shortcuts, the tab
/// shown, the bank the commands act on and the view the focus goes back to. A view is named
/// by its tab: 0..3 the user banks' views, RomTab the ROM view. A slot of -1 stands for the
/// title row or a place outside the rows.
class TBankViewsController {
public:
    static constexpr int RomTab = 4;
    /// The focus view of the library grid (1..4 the user views, 5 the ROM view).
    static constexpr int LibraryFocus = 0;

    /// windows: where the bank panel is shown. views: the user banks 0..3, then the ROM
    /// bank. press: shared with the library grid.
    TBankViewsController(IBankViewsHost& host, TWorkspaceViews& windows, const TPatchContext& ctx,
                         IDialogs& dialogs, const TOptionGroups& options,
                         std::array<TPatchBank*, 5> views, TViewPress& press);

    /// A mouse press; the right button auditions an unselected slot or opens the bank menu
    /// over a selected one.
    void MouseDown(int view, TMouseButton button, TShiftState shift, int slot);
    /// The click the view raises after a press: selection by the press's button and keys.
    /// Nothing when no press in a view came before it (a keyboard move's click).
    void Click(int view);
    void DoubleClick(int view, int slot);
    /// A key in a view whose current row shows slot; true when it was a command.
    bool KeyDown(int view, int key, TShiftState shift, int slot);
    /// The menu key: the bank menu over slot, which is first selected when it is not.
    void MenuKey(int view, int slot);

    // The popup menu.
    void EditClick();
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    void SwapClick();
    /// A key released in the rename box holding text; returns the text the box must show.
    std::string EditKeyUp(const std::string& text, int key);
    /// Hides the rename box without renaming.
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

    IBankViewsHost& FHost;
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
