/*
 * Turns the library grid's presses, clicks, keys, menu items and cell editor into changes of the
 * library's patches. Every command reaches a patch only through PatchAt, which asks the filter, so
 * a hidden row acts like one beyond the last. MouseDown records the press (button, shift, column,
 * row) and claims the press shared with the bank views; Click, the menu items and the editor then
 * work from what it recorded. Each command that changes the library first asks the host whether an
 * import refuses it, then marks the library modified, has the filter reapplied and commits one
 * undo step.
 */
#include "LibraryGridController.h"

#include "Dialogs.h"
#include "LibraryFilter.h"
#include "PatchContext.h"
#include "Patchlib.h"
#include "Patchrec.h"
#include "PresetOverview.h"
#include "RecordMessages.h"
#include "SelectionRules.h"
#include "WorkspaceViews.h"

#include <algorithm>
#include <cstdio>

namespace velcora {

namespace {

constexpr size_t TypeLength = 3;
constexpr size_t NameLength = 12;

/// A running number with leading zeros to width digits.
std::string Numbered(int number, int width) {
    char text[32];
    // The star takes the width from the arguments: Numbered(7, 3) gives "007", and a number wider
    // than width is not cut, so Numbered(1234, 2) gives "1234".
    std::snprintf(text, sizeof text, "%0*d", width, number);
    return text;
}

/// Alt, or Ctrl with Shift: the grid leaves such a press to the window.
bool IgnoredPress(TShiftState shift) {
    return shift.Alt || (shift.Ctrl && shift.Shift);
}

} // namespace

TLibraryGridController::TLibraryGridController(ILibraryGridHost& host, TWorkspaceViews& views,
                                               const TPatchContext& ctx, IDialogs& dialogs,
                                               TPatchLib& lib, const TLibraryFilter& filter,
                                               TViewPress& press)
    : FHost(host), FViews(views), FCtx(ctx), FDialogs(dialogs), FLib(lib), FFilter(filter),
      FPress(press) {}

// Row r names library index r - 1; the title row 0 passes RowVisible but fails row >= 1, so it
// gives null, as does -1.
TPatchRec* TLibraryGridController::PatchAt(int row) {
    // A row the filter hides is out of every command's reach, as if beyond the last.
    return FFilter.RowVisible(row) && row >= 1 ? &FLib.Patch(row - 1) : nullptr;
}

void TLibraryGridController::AuditionRow(int row) {
    TPatchRec* patch = PatchAt(row);
    if (patch != nullptr && selection::AuditionAllowed(FHost.Running())) {
        FHost.Audition(*patch);
    }
}

void TLibraryGridController::Sort(int column) {
    // A refused sort leaves FSortColumn and the direction untouched, so the next press sorts as
    // this one would have.
    if (column < 0 || column >= TPatchLib::ColumnCount || FHost.RefusedDuringImport()) {
        return;
    }
    // The first press on a column sorts ascending and each further press on it flips the
    // direction: column 2, 2, 2 gives ascending, descending, ascending; moving to column 3 starts
    // ascending again.
    if (column != FSortColumn) {
        FNextDescending = false;
    }
    FSortColumn = column;
    FLib.Sort(column, FNextDescending);
    FNextDescending = !FNextDescending;
    // The sort moved patches under their rows, so the filter decides again which indices pass.
    FHost.ReapplyFilter();
    FHost.CommitUndoStep("Sort");
}

void TLibraryGridController::MouseDown(TMouseButton button, TShiftState shift, int column,
                                       int row) {
    // The shift is kept even for an ignored press, so the Click that follows sees IgnoredPress and
    // does nothing.
    FPressShift = shift;
    if (IgnoredPress(shift)) {
        return;
    }
    // A click in a bank view must not take this press for one of its own.
    FPress.Press(TViewPress::InLibrary);
    // Click acts only while both this flag and the shared press are pending, so a press taken by a
    // bank view is not acted on here.
    FPressPending = true;
    FPressButton = button;
    FPressColumn = column;
    FPressRow = row;
    // A press on the title row only sorts by its column; it marks nothing.
    if (row == 0) {
        Sort(column);
        return;
    }
    // While the editor shows, a press only gives it the focus back; marks stay as they are.
    if (FEditorShowing) {
        FViews.LibraryGrid().FocusGridEditor();
        return;
    }
    FHost.LeaveBanks();
    TPatchRec* patch = PatchAt(row);
    if (button != TMouseButton::Right || patch == nullptr) {
        return;
    }
    // A right press on a marked patch opens the menu, told whether exactly two are marked; on an
    // unmarked one it auditions that patch and leaves the marks alone.
    if (patch->Selected()) {
        FLib.BuildSelection();
        FViews.LibraryGrid().ShowLibMenu(FLib.Selection().size() == 2);
        return;
    }
    FHost.ForgetRomFetch();
    AuditionRow(row);
}

void TLibraryGridController::Click() {
    if (!FPress.Pending() || !FPressPending) {
        return;
    }
    FPress.TakeClick();
    FPressPending = false;
    // Only a left click marks; a right press did its work in MouseDown.
    if (IgnoredPress(FPressShift) || FPressButton != TMouseButton::Left || FEditorShowing) {
        return;
    }
    TPatchRec* patch = PatchAt(FPressRow);
    if (patch == nullptr) {
        return;
    }
    const int index = FPressRow - 1;
    const selection::TClick click = selection::ClickOf(FPressButton, FPressShift);
    // Toggle flips one patch and keeps the other marks. Otherwise every mark is cleared and the
    // span from SpanOf is marked; for a range its anchor is the lowest marked index, or -1 when
    // none was marked.
    if (click == selection::TClick::Toggle) {
        patch->SetSelected(!patch->Selected());
    } else {
        int firstMarked = -1;
        for (int i = 0; i < FLib.Count() && click == selection::TClick::Range; ++i) {
            if (FLib.Patch(i).Selected()) {
                firstMarked = i;
                break;
            }
        }
        FLib.DeselectAll();
        const selection::TSpan span = selection::SpanOf(click, firstMarked, index);
        // A range takes only the rows that show: the hidden ones between stay unmarked.
        for (int i = span.First; i <= span.Last; ++i) {
            // i is a library index, so its grid row is i + 1.
            if (FFilter.RowVisible(i + 1)) {
                FLib.Patch(i).SetSelected(true);
            }
        }
    }
    FLib.Repaint();
    FLib.BuildSelection();
    const size_t marked = FLib.Selection().size();
    // Mix needs two or more marked patches, Morph exactly two.
    FHost.SetMixMorph(marked >= 2, marked == 2);
}

void TLibraryGridController::MenuKey(int column, int row) {
    TPatchRec* patch = PatchAt(row);
    if (patch == nullptr) {
        return;
    }
    if (FEditorShowing) {
        FViews.LibraryGrid().FocusGridEditor();
        return;
    }
    // The menu opens only on a marked patch, so an unmarked row is first marked alone by a left
    // press and click.
    if (!patch->Selected()) {
        MouseDown(TMouseButton::Left, {}, column, row);
        Click();
    }
    MouseDown(TMouseButton::Right, {}, column, row);
    // A right press leaves its click to come; a key has none.
    FPress.Drop();
    FPressPending = false;
}

void TLibraryGridController::DoubleClick(int row) {
    TPatchRec* patch = PatchAt(row);
    if (patch == nullptr) {
        return;
    }
    FHost.ForgetRomFetch();
    AuditionRow(row);
    FLib.DeselectAllAndRepaint();
    patch->SetSelected(true);
    FLib.Repaint();
}

bool TLibraryGridController::KeyDown(int key, TShiftState shift, int row) {
    if (selection::KeyEndsPress(key)) {
        FPress.Drop();
        FPressPending = false;
    }
    // An arrow key moves the single mark. Example: from row 5 with rows 6 and 7 hidden, a step
    // down lands on row 8, auditions it and marks it alone.
    if (const int step = selection::StepOf(key); step != 0) {
        // The next row that shows: the grid's neighbour under the filter.
        const int next = FFilter.NextVisibleRow(row + step, step);
        // At either end NextVisibleRow answers -1, PatchAt gives null, and nothing changes.
        if (PatchAt(row) == nullptr || PatchAt(next) == nullptr) {
            return false;
        }
        AuditionRow(next);
        FLib.DeselectAll();
        PatchAt(next)->SetSelected(true);
        FLib.BuildSelection();
        FLib.Repaint();
        return false;
    }
    switch (selection::CommandOf(key, shift)) {
    case selection::TCommand::Delete:
        DeleteClick();
        return true;
    case selection::TCommand::Copy:
        CopyClick();
        return true;
    case selection::TCommand::Paste:
        PasteClick();
        return true;
    case selection::TCommand::Load:
        FHost.LoadLibrary();
        return true;
    case selection::TCommand::Save:
        FHost.SaveLibrary();
        return true;
    case selection::TCommand::History:
        FHost.HistoryKey(key, shift);
        return true;
    case selection::TCommand::SelectAll: // the grid has no Ctrl+A of its own
    case selection::TCommand::None:
        return false;
    }
    return false;
}

void TLibraryGridController::EditClick() {
    if (FHost.RefusedDuringImport()) {
        return;
    }
    const TPatchRec* patch = PatchAt(FPressRow);
    // The ROMs are the dump's to say: their column has no editor.
    if (patch == nullptr || !patch->Selected() || FPressColumn < 0 ||
        FPressColumn >= TPatchLib::RomsColumn) {
        return;
    }
    FEditorShowing = true;
    // The column is kept apart from FPressColumn, which later presses overwrite before Enter
    // arrives.
    FEditColumn = FPressColumn;
    FViews.LibraryGrid().ShowGridEditor(FPressColumn, FPressRow,
                                        TPatchLib::CellText(*patch, FPressColumn));
    FLib.MarkModified();
}

void TLibraryGridController::DetailsClick() {
    ShowDetails(FPressRow);
}

void TLibraryGridController::ShowDetails(int row) {
    if (const TPatchRec* patch = PatchAt(row)) {
        ShowPresetDetails(FDialogs, *patch, "Library row " + std::to_string(row));
    }
}

void TLibraryGridController::CompareClick() {
    FLib.BuildSelection();
    const std::vector<int>& marked = FLib.Selection();
    // Exactly two marked patches are compared with each other; otherwise the pressed row is
    // compared with the edit buffer. Labels give grid rows, index + 1.
    if (marked.size() == 2) {
        ShowPresetComparison(FDialogs, FLib.Patch(marked[0]),
                             "Library row " + std::to_string(marked[0] + 1), FLib.Patch(marked[1]),
                             "Library row " + std::to_string(marked[1] + 1));
        return;
    }
    if (const TPatchRec* patch = PatchAt(FPressRow)) {
        ShowPresetComparison(FDialogs, *patch, "Library row " + std::to_string(FPressRow),
                             FHost.EditBufferPatch(), "Edit buffer");
    }
}

void TLibraryGridController::CopyClick() {
    FLib.CopySelection();
}

void TLibraryGridController::PasteClick() {
    if (FHost.RefusedDuringImport()) {
        return;
    }
    FLib.Paste();
    FLib.MarkModified();
    FHost.ReapplyFilter();
    FHost.CommitUndoStep("Paste");
}

void TLibraryGridController::DeleteClick() {
    if (FHost.RefusedDuringImport()) {
        return;
    }
    FLib.DeleteSelected();
    FLib.MarkModified();
    FHost.ReapplyFilter();
    FHost.CommitUndoStep("Delete");
}

void TLibraryGridController::SwapClick() {
    if (FHost.RefusedDuringImport()) {
        return;
    }
    // SwapTwo answers false when it could not swap, and the error then says so.
    if (!FLib.SwapTwo()) {
        FDialogs.MessageBox(TMessageKind::Error, msg::SwapTwoInLibrary, TButtons::Ok);
    }
    FLib.MarkModified();
    FHost.ReapplyFilter();
    FHost.CommitUndoStep("Swap");
}

void TLibraryGridController::EditKeyUp(const std::string& text, int key) {
    // Escape closes the editor and drops the text; Enter closes it and applies the text unless an
    // import refuses it.
    if (!FEditorShowing || (key != TKey::Escape && key != TKey::Enter)) {
        return;
    }
    FEditorShowing = false;
    FViews.LibraryGrid().HideGridEditor();
    if (key == TKey::Enter && !FHost.RefusedDuringImport()) {
        ApplyEdit(text);
    }
}

void TLibraryGridController::CloseEditor() {
    if (!FEditorShowing) {
        return;
    }
    FEditorShowing = false;
    FViews.LibraryGrid().HideGridEditor();
}

// The text goes to every marked patch, not just the row that was edited: column 0 sets the type, 1
// the name, 2 and on the note column - 2.
void TLibraryGridController::ApplyEdit(const std::string& text) {
    FLib.BuildSelection();
    const std::vector<int> marked = FLib.Selection();
    const int column = FEditColumn;
    std::string cell = text;
    bool numbering = false;
    int number = 0;
    int width = 1;
    if (column == 0) {
        cell = cell.substr(0, TypeLength);
    } else if (column == 1) {
        cell = cell.substr(0, NameLength);
        // Example: cell "Pad", three marked, number 1, width 2 gives "Pad 01", "Pad 02", "Pad 03";
        // the cell is first cut to 12 - 1 - 2 = 9 characters, so the result never passes 12.
        if (marked.size() > 1 && FViews.SequenceRename().AskSequenceRename(
                                     cell, static_cast<int>(marked.size()), number, width)) {
            numbering = true;
            // The numbers and the blank before them must fit the 12 characters of a name.
            width = std::clamp(width, 1, static_cast<int>(NameLength) - 1);
            number = std::max(number, 0);
        }
    } else {
        cell = cell.substr(0, TPatchRec::MaxNoteLength);
    }
    for (int index : marked) {
        TPatchRec& patch = FLib.Patch(index);
        if (column >= 2) {
            patch.SetNote(column - 2, cell);
            continue;
        }
        std::string type = column == 0 ? cell : patch.TypePart();
        std::string name = patch.NamePart();
        if (column == 1) {
            name = numbering ? cell.substr(0, NameLength - 1 - static_cast<size_t>(width)) + " " +
                                   Numbered(number++, width)
                             : cell;
        }
        // The type is padded to three characters so the colon stands at position 3, where the
        // filter splits type from name proper.
        type.resize(TypeLength, ' ');
        patch.SetName(type + ":" + name, FCtx.Sizes);
    }
    if (!marked.empty()) {
        FLib.ShowRows(marked.front(), marked.back());
    }
    // A new name or note may no longer hold the filter's words.
    FHost.ReapplyFilter();
    FHost.CommitUndoStep("Edit");
    FViews.MainWindow().RestoreFocus(0);
}

} // namespace velcora
