/*
 * Turns presses, clicks, keys and popup commands in the five bank views into selection changes,
 * auditions and edits of the bank they act on. A press records its button, keys and slot here and
 * its view in the shared FPress, and it sets FActionBank. The Click that follows then applies the
 * selection, so it must come after MouseDown for the same view. A right press on a selected slot
 * fixes the rename target and prepares the rename box, which EditClick shows and EditKeyUp
 * commits. Paste, Delete and Swap are refused while a transfer walks their bank; otherwise they
 * mark it modified and commit an undo step.
 */
#include "BankViewsController.h"

#include "Dialogs.h"
#include "OptionGroups.h"
#include "PatchContext.h"
#include "Patchbank.h"
#include "Patchrec.h"
#include "PresetOverview.h"
#include "RecordMessages.h"
#include "SelectionRules.h"
#include "TransferGuard.h"
#include "WorkspaceViews.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velcora {

namespace {

/// The focus view of a bank view: 1..4 the user banks' views, 5 the ROM view.
int FocusViewOf(int view) {
    // View 2 gives focus view 3 and RomTab gives 5, which leaves 0 for the library grid.
    return view == RomTab ? 5 : view + 1;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < TPatchBank::SlotCount;
}

/// The 16 characters a row shows of a patch's name.
std::string RowName(const TPatchRec& patch) {
    // substr returns the whole name when it is shorter than NameLength.
    return patch.Name().substr(0, TPatchData::NameLength);
}

} // namespace

TBankViewsController::TBankViewsController(TBankViewsHooks hooks, TWorkspaceViews& windows,
                                           const TPatchContext& ctx, IDialogs& dialogs,
                                           const TOptionGroups& options,
                                           std::array<TPatchBank*, 5> views, TViewPress& press)
    : FHooks(std::move(hooks)), FWindows(windows), FCtx(ctx), FDialogs(dialogs), FOptions(options),
      FViews(views), FPress(press), FActionBank(&ActionBankOf(ctx.CurUserBank)) {}

TPatchBank* TBankViewsController::ViewBank(int view) const {
    // A view number outside 0..RomTab answers null, and each entry point checks for that before
    // using the view.
    return view >= 0 && view <= RomTab ? FViews[static_cast<size_t>(view)] : nullptr;
}

TPatchBank& TBankViewsController::ActionBankOf(int view) const {
    // Any view other than RomTab resolves to the current user bank, whatever its own index. An
    // out-of-range number also lands there, so callers check ViewBank first.
    return *FViews[static_cast<size_t>(view == RomTab ? RomTab : FCtx.CurUserBank)];
}

void TBankViewsController::AuditionSlot(TPatchBank& bank, int slot) {
    // AuditionAllowed judges the running job; when it refuses, the slot is not sounded and the
    // caller still changes the selection.
    if (selection::AuditionAllowed(FHooks.Running())) {
        FHooks.Audition(bank.Slot(slot));
    }
}

bool TBankViewsController::RefusedOnTransferBank(const TPatchBank& bank,
                                                 const std::string& warning) {
    return velcora::RefusedOnTransferBank(FDialogs, FHooks.TransferOn(bank), warning);
}

void TBankViewsController::MouseDown(int view, TMouseButton button, TShiftState shift, int slot) {
    if (ViewBank(view) == nullptr) {
        return;
    }
    // While the rename box shows, a press neither selects nor prepares the box again, so its
    // target stays fixed and the focus goes back to it.
    if (FRenameShowing) {
        FPress.PressAgain();
        FWindows.BankPanel().FocusRenameBox();
        return;
    }
    FPress.Press(view);
    FPressButton = button;
    FPressShift = shift;
    // A slot outside 0..SlotCount-1, such as the title row or a place past the rows, is kept as
    // -1, so both Click and the right-button branch below do nothing with it.
    FPressSlot = ValidSlot(slot) ? slot : -1;
    // The action bank follows every press, so later menu and keyboard commands act on the bank of
    // the view pressed last.
    FActionBank = &ActionBankOf(view);
    if (button != TMouseButton::Right || FPressSlot < 0) {
        return;
    }
    TPatchBank& bank = *FActionBank;
    TPatchRec& patch = bank.Slot(FPressSlot);
    // A right press on an unselected slot only auditions it and opens no menu.
    if (!patch.Selected()) {
        AuditionSlot(bank, FPressSlot);
        return;
    }
    // The rename target is fixed here, before the menu opens, so EditClick, DetailsClick and
    // CompareClick keep using this slot even after the tab changes.
    FRenameBank = &bank;
    FRenameSlot = FPressSlot;
    FWindows.BankPanel().PrepareRenameBox(bank.BankNumber(), FPressSlot, RowName(patch));
    // Swap is listed only when exactly two slots of this bank are marked, for example slots 3 and
    // 7.
    FWindows.BankPanel().ShowBankMenu(bank.CountSelected() == 2);
}

void TBankViewsController::Click(int view) {
    if (!FPress.TakeClick()) {
        return;
    }
    if (FRenameShowing) {
        FWindows.BankPanel().FocusRenameBox();
        return;
    }
    TPatchBank* bank = ViewBank(view);
    // The click must land in the view that was pressed and on a row. A press that started in
    // another view, or on the title row, changes nothing.
    if (bank == nullptr || view != FPress.Where() || FPressSlot < 0) {
        return;
    }
    const int slot = FPressSlot;
    FHooks.LeaveLibrary();
    // Marks live in one view at a time: every other view, the ROM view included, loses its marks
    // and is repainted.
    for (int other = 0; other <= RomTab; ++other) {
        if (other != view) {
            ViewBank(other)->DeselectAllAndRepaint();
        }
    }
    FFocusView = FocusViewOf(view);

    const selection::TClick click = selection::ClickOf(FPressButton, FPressShift);
    if (click == selection::TClick::Toggle) {
        bank->Slot(slot).SetSelected(!bank->Slot(slot).Selected());
    } else {
        // Only a range click looks for an anchor, because the loop condition stops a plain click
        // at once and firstMarked stays -1. For example, with slot 4 marked, a range click on slot
        // 9 hands SpanOf 4 and 9, taken before DeselectAll clears the mark.
        int firstMarked = -1;
        for (int i = 0; i < TPatchBank::SlotCount && click == selection::TClick::Range; ++i) {
            if (bank->Slot(i).Selected()) {
                firstMarked = i;
                break;
            }
        }
        bank->DeselectAll();
        const selection::TSpan span = selection::SpanOf(click, firstMarked, slot);
        for (int i = span.First; i <= span.Last; ++i) {
            bank->Slot(i).SetSelected(true);
        }
    }
    // The count is refreshed for the bank before the names repaint and the selection buttons
    // update; its answer is not used here.
    bank->CountSelected();
    bank->ShowNames();
    FHooks.UpdateSelectionButtons();
}

void TBankViewsController::DoubleClick(int view, int slot) {
    if (ViewBank(view) == nullptr || !ValidSlot(slot)) {
        return;
    }
    FHooks.ForgetRomFetch();
    TPatchBank& bank = ActionBankOf(view);
    AuditionSlot(bank, slot);
    // The double-clicked slot joins the selection without clearing the other marks, and only its
    // row repaints.
    bank.Slot(slot).SetSelected(true);
    bank.ShowName(slot);
}

bool TBankViewsController::KeyDown(int view, int key, TShiftState shift, int slot) {
    if (ViewBank(view) == nullptr) {
        return false;
    }
    // Keys retarget the action bank as a press does, so the shortcuts act on the bank of the view
    // that has the key.
    FActionBank = &ActionBankOf(view);
    if (selection::KeyEndsPress(key)) {
        FPress.Drop();
    }
    TPatchBank& bank = *FActionBank;
    if (const int step = selection::StepOf(key); step != 0) {
        // Both the current row and the target row must be slots. For example, a step of -1 on slot
        // 0 gives next -1 and returns at once, leaving the key to the view.
        const int next = slot + step;
        if (!ValidSlot(slot) || !ValidSlot(next)) {
            return false;
        }
        AuditionSlot(bank, next);
        bank.DeselectAll();
        bank.Slot(next).SetSelected(true);
        // A transfer walks the list of its bank: rebuilt now, it would end the transfer early.
        if (FHooks.TransferOn(bank)) {
            bank.CountSelected();
        } else {
            bank.BuildSelection(true);
        }
        bank.ShowNames();
        return false;
    }
    switch (selection::CommandOf(key, shift)) {
    case selection::TCommand::Delete:
        DeleteClick();
        return true;
    case selection::TCommand::SelectAll:
        bank.SelectAll();
        bank.ShowNames();
        return true;
    case selection::TCommand::Copy:
        CopyClick();
        return true;
    case selection::TCommand::Paste:
        PasteClick();
        return true;
    case selection::TCommand::Load:
        // The file commands' buttons are disabled while a transfer runs: a bank loaded or
        // saved under it would be marked saved while the transfer goes on changing it.
        if (FHooks.Running() != TRunning::Transfer) {
            FHooks.LoadBank();
        }
        return true;
    case selection::TCommand::Save:
        if (FHooks.Running() != TRunning::Transfer) {
            FHooks.SaveBank();
        }
        return true;
    case selection::TCommand::History:
        FHooks.HistoryKey(key, shift);
        return true;
    case selection::TCommand::None:
        return false;
    }
    // Reached only when CommandOf answers a value the switch does not list.
    return false;
}

void TBankViewsController::EditClick() {
    // The fetch would overwrite the new name, or the send carry half of it.
    if (FRenameBank == nullptr || RefusedOnTransferBank(*FRenameBank, RenameDuringTransfer)) {
        return;
    }
    // The bank is marked modified as soon as the box opens, so a rename abandoned with Escape
    // still leaves the mark.
    FRenameShowing = true;
    FWindows.BankPanel().ShowRenameBox();
    FHooks.MarkDirty(*FRenameBank);
}

void TBankViewsController::CopyClick() {
    // Copy changes no slot, so it runs even while a transfer walks the bank and commits no undo
    // step.
    FActionBank->CopySelection();
}

void TBankViewsController::PasteClick() {
    // The fetch would overwrite what is pasted, and a push-down moves slots it walks.
    if (RefusedOnTransferBank(*FActionBank, PasteDuringTransfer)) {
        return;
    }
    // InsertMode 0 chooses Overwrite and any other value Pushdown.
    FActionBank->Paste(FOptions.InsertMode == 0 ? TInsertMode::Overwrite : TInsertMode::Pushdown);
    FHooks.MarkDirty(*FActionBank);
    FHooks.CommitUndoStep("Paste");
}

void TBankViewsController::DeleteClick() {
    // A send would carry blanks, and a pull-up leaves an unfetched patch in a fetched slot.
    if (RefusedOnTransferBank(*FActionBank, DeleteDuringTransfer)) {
        return;
    }
    // DeleteMode 0 chooses PutBlank and any other value PullUp.
    FActionBank->DeleteSelected(FOptions.DeleteMode == 0 ? TDeleteMode::PutBlank
                                                         : TDeleteMode::PullUp);
    FHooks.MarkDirty(*FActionBank);
    FHooks.CommitUndoStep("Delete");
}

void TBankViewsController::SwapClick() {
    // The swap rebuilds the bank's list of slots, which the transfer walks.
    if (RefusedOnTransferBank(*FActionBank, SwapDuringTransfer)) {
        return;
    }
    if (!FActionBank->SwapTwo()) {
        FDialogs.MessageBox(TMessageKind::Error, msg::SwapTwoInBank, TButtons::Ok);
    }
    FHooks.MarkDirty(*FActionBank);
    FHooks.CommitUndoStep("Swap");
}

namespace {

// For example, user bank 2 and slot 5 give "User bank 2, slot 5", and the ROM bank gives "ROM
// bank, slot 5".
std::string SlotPlace(const TPatchBank& bank, int slot) {
    const std::string name = bank.BankNumber() == TPatchBank::RomBankNumber
                                 ? std::string("ROM bank")
                                 : "User bank " + std::to_string(bank.BankNumber());
    return name + ", slot " + std::to_string(slot);
}

} // namespace

void TBankViewsController::DetailsClick() {
    // Uses the slot fixed by the last right press on a selected slot, not the present marks;
    // before any such press it shows nothing.
    if (FRenameBank != nullptr && ValidSlot(FRenameSlot)) {
        ShowPresetDetails(FDialogs, FRenameBank->Slot(FRenameSlot),
                          SlotPlace(*FRenameBank, FRenameSlot));
    }
}

void TBankViewsController::ShowDetails(int view, int slot) {
    if (ViewBank(view) != nullptr && ValidSlot(slot)) {
        // Goes through ActionBankOf, so a user view shows the slot of the current user bank.
        const TPatchBank& bank = ActionBankOf(view);
        ShowPresetDetails(FDialogs, bank.Slot(slot), SlotPlace(bank, slot));
    }
}

void TBankViewsController::CompareClick() {
    const TPatchBank& bank = *FActionBank;
    // The marks are read, not built into the bank's list (BuildSelection): a transfer may be
    // walking that list while the person compares.
    std::vector<int> marked;
    for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
        if (bank.Slot(slot).Selected()) {
            marked.push_back(slot);
        }
    }
    // Exactly two marks are compared in slot order. One mark, three marks or none fall through to
    // the menu's slot beside the edit buffer, which needs a rename target.
    if (marked.size() == 2) {
        ShowPresetComparison(FDialogs, bank.Slot(marked[0]), SlotPlace(bank, marked[0]),
                             bank.Slot(marked[1]), SlotPlace(bank, marked[1]));
        return;
    }
    if (FRenameBank != nullptr && ValidSlot(FRenameSlot)) {
        ShowPresetComparison(FDialogs, FRenameBank->Slot(FRenameSlot),
                             SlotPlace(*FRenameBank, FRenameSlot), FHooks.EditBufferPatch(),
                             "Edit buffer");
    }
}

std::string TBankViewsController::EditKeyUp(const std::string& text, int key) {
    // A name is a three-character type, a colon, then the rest; the rest is capped at MaxAfterType
    // only when the text is rebuilt below.
    constexpr size_t TypeLength = 3;
    constexpr size_t MaxAfterType = 20;
    std::string shown = text;
    if (key == TKey::Escape) {
        CloseRenameBox();
        return shown;
    }
    // The colon appears as soon as the text reaches three characters, for example "Pad" shows
    // "Pad:".
    if (shown.size() == TypeLength) {
        shown += ':';
    }
    // Other keys, and an Enter while no box shows, only return the text to show.
    if (key != TKey::Enter || !FRenameShowing) {
        return shown;
    }
    // Text that is too short or has no colon in place is rebuilt: "Bass1" becomes "Bas:s1", and
    // "Ab" becomes "Ab:".
    if (shown.size() <= TypeLength || shown[TypeLength] != ':') {
        const std::string type = shown.substr(0, TypeLength);
        const std::string rest =
            shown.size() > TypeLength ? shown.substr(TypeLength, MaxAfterType) : "";
        shown = type + ":" + rest;
    }
    shown.resize(std::min(shown.size(), size_t{TPatchData::NameLength}));
    // The box hides before the transfer check, so a refused rename still closes it and returns the
    // text.
    FRenameShowing = false;
    FWindows.BankPanel().HideRenameBox();
    // A box opened before the transfer began: its name must not go into the bank it walks.
    if (FRenameBank != nullptr && RefusedOnTransferBank(*FRenameBank, RenameDuringTransfer)) {
        return shown;
    }
    // Only the slot fixed when the box was prepared is renamed, and only its row repaints.
    if (FRenameBank != nullptr && ValidSlot(FRenameSlot)) {
        FRenameBank->Slot(FRenameSlot).SetName(shown, FCtx.Sizes);
        FRenameBank->ShowName(FRenameSlot);
    }
    FHooks.CommitUndoStep("Rename");
    return shown;
}

void TBankViewsController::CloseRenameBox() {
    if (!FRenameShowing) {
        return;
    }
    FRenameShowing = false;
    FWindows.BankPanel().HideRenameBox();
}

void TBankViewsController::MenuKey(int view, int slot) {
    if (ViewBank(view) == nullptr || !ValidSlot(slot)) {
        return;
    }
    if (FRenameShowing) {
        FWindows.BankPanel().FocusRenameBox();
        return;
    }
    // An unselected slot first gets a full left press and click, which clears the other views and
    // marks this slot as a plain click does. The right press below then finds it selected and
    // opens the menu.
    if (!ActionBankOf(view).Slot(slot).Selected()) {
        MouseDown(view, TMouseButton::Left, {}, slot);
        Click(view);
    }
    MouseDown(view, TMouseButton::Right, {}, slot);
    // A right press leaves its click to come; a key has none.
    FPress.Drop();
}

void TBankViewsController::ShowTab(int tab) {
    // Another view takes the place of the row under the rename box.
    if (tab != FTab) {
        CloseRenameBox();
    }
    FTab = tab;
    // The focus view and the action bank follow the tab, so after the ROM tab is shown the
    // commands act on the ROM bank.
    FFocusView = FocusViewOf(tab);
    FActionBank = &ActionBankOf(tab);
}

void TBankViewsController::DeselectAll() {
    // Walks all five views, the ROM view included, clearing and repainting each.
    for (TPatchBank* bank : FViews) {
        bank->DeselectAllAndRepaint();
    }
}

void TBankViewsController::FillStatus(TWorkspaceStatus& s) const {
    s.Tab = FTab;
    // The action bank is reported by its number, so the ROM bank gives RomBankNumber.
    s.ActionBank = FActionBank->BankNumber();
    s.FocusView = FFocusView;
    s.RenameBoxShowing = FRenameShowing;
}

} // namespace velcora
