// The library's buttons, its filter and the grid's controller over it.
#include "LibraryCommands.h"

#include "Dialogs.h"
#include "FileQuestions.h"
#include "PatchContext.h"
#include "Patchbank.h"
#include "Patchlib.h"
#include "RecordMessages.h"
#include "TransferGuard.h"
#include "WorkspaceViews.h"

#include <algorithm>
#include <utility>

namespace velcora {

namespace {

/// The grid rows added last stay in view when the grid is longer than this.
constexpr int RowsBeforeScroll = 50;
/// How far above the end the grid's top row goes after rows were added.
constexpr int RowsShownAfterAdd = 129;

} // namespace

TLibraryCommands::TLibraryCommands(const TLibraryRecords& records, TWorkspaceViews& views,
                                   TViewPress& press, TLibraryHooks hooks)
    : FCtx(records.Ctx), FDialogs(records.Dialogs), FLib(records.Lib),
      FUserBanks(records.UserBanks), FRomBank(records.RomBank), FEditPatch(records.EditPatch),
      FViews(views), FHooks(std::move(hooks)), FFilter(records.Lib),
      FGrid(*this, views, records.Ctx, records.Dialogs, records.Lib, FFilter, press) {}

TLibraryCommands::~TLibraryCommands() = default;

std::string TLibraryCommands::DuplicatesQuestion(int count) {
    return std::to_string(count) +
           " Selected duplicates ignoring the name\n\n             Press OK to delete.";
}

std::string TLibraryCommands::LibraryFullText(int leftOut) {
    return "The library is full: it holds at most " + std::to_string(TPatchLib::MaxPatches) +
           " patches.\n" + std::to_string(leftOut) +
           (leftOut == 1 ? " patch was not added." : " patches were not added.");
}

bool TLibraryCommands::RefusedDuringImport() {
    if (FHooks.Running() != TRunning::Import) {
        return false;
    }
    FDialogs.MessageBox(TMessageKind::Warning, LibraryDuringImport, TButtons::Ok);
    return true;
}

void TLibraryCommands::Load() {
    if (RefusedDuringImport()) {
        return;
    }
    const TFileChoice choice = FDialogs.OpenFile(msg::LoadLibraryTitle, msg::LibraryFilter,
                                                 FCtx.LibrariesDir, FLib.FileName());
    if (choice.Accepted) {
        ShowLoadOutcome(FDialogs, FLib.LoadFile(choice.FileName));
    }
    ReapplyFilter();
    FHooks.CommitUndoStep("Load Library");
}

void TLibraryCommands::Save() {
    // Saved under the import, the library would be marked saved while it goes on growing.
    if (RefusedDuringImport()) {
        return;
    }
    if (!RefuseUnfitPatches(FDialogs, FLib.UnfitPatches())) {
        SaveThroughDialog(
            FDialogs, msg::SaveLibraryTitle, msg::LibraryFilter, FCtx.LibrariesDir, FLib.FileName(),
            msg::BackupQuestion,
            [this](const std::string& path, bool backup) { return FLib.SaveFile(path, backup); });
    }
    FHooks.AbsorbUndoState();
}

void TLibraryCommands::DeleteDuplicates() {
    if (RefusedDuringImport()) {
        return;
    }
    // Among the rows that show only: a duplicate the person cannot see must not be marked,
    // nor one whose earlier equal is hidden.
    const int duplicates = FLib.DeDup([this](int index) { return RowVisible(index + 1); });
    if (duplicates == 0) {
        FDialogs.MessageBox(TMessageKind::Information, NoDuplicates, TButtons::Ok);
        return;
    }
    // An import may have started while the question was open.
    if (FDialogs.MessageBox(TMessageKind::Confirmation, DuplicatesQuestion(duplicates),
                            TButtons::OkCancel) == TAnswer::Ok &&
        !RefusedDuringImport()) {
        FLib.DeleteSelected();
        ReapplyFilter();
        FHooks.CommitUndoStep("Delete Duplicates");
    }
}

TPatchBank& TLibraryCommands::GenerateTarget() {
    return FHooks.RomTabShowing() ? FRomBank
                                  : *FUserBanks.at(static_cast<size_t>(FCtx.CurUserBank));
}

bool TLibraryCommands::RefusedOnTransfer(const TPatchBank& target) {
    return RefusedOnTransferBank(FDialogs, FHooks.TransferOn(target), GenerateDuringTransfer);
}

void TLibraryCommands::Mix() {
    if (RefusedDuringImport()) {
        return;
    }
    TPatchBank& target = GenerateTarget();
    FLib.BuildSelection();
    const size_t marked = FLib.Selection().size();
    // The buttons follow clicks only: deleting, sorting or pasting can leave this one
    // enabled over a selection that no longer suits.
    if (marked < 2) {
        SetMixMorph(false, false);
        return;
    }
    if (RefusedOnTransfer(target)) {
        return;
    }
    if (FLib.Mix(target)) {
        FHooks.MarkDirty(target);
        FHooks.CommitUndoStep("Mix");
    }
}

void TLibraryCommands::Morph() {
    if (RefusedDuringImport()) {
        return;
    }
    TPatchBank& target = GenerateTarget();
    FLib.BuildSelection();
    const size_t marked = FLib.Selection().size();
    if (marked != 2) {
        SetMixMorph(marked >= 2, false);
        return;
    }
    if (RefusedOnTransfer(target)) {
        return;
    }
    if (FLib.Morph(target)) {
        FHooks.MarkDirty(target);
        FHooks.CommitUndoStep("Morph");
    }
}

void TLibraryCommands::ScrollToEnd() {
    const int rows = FLib.Count() + 1;
    if (rows > RowsBeforeScroll) {
        FViews.LibraryGrid().ScrollLibraryTo(std::max(1, rows - RowsShownAfterAdd));
    }
}

void TLibraryCommands::AddBank(TPatchBank& bank, bool onlyMarked) {
    FLib.DeselectAllAndRepaint();
    std::vector<int> wanted;
    for (int i = 0; i < TPatchBank::SlotCount; ++i) {
        if (!onlyMarked || bank.Slot(i).Selected()) {
            wanted.push_back(i);
        }
    }
    int leftOut = 0;
    for (int slot : wanted) {
        if (!FLib.Add(bank.Slot(slot))) {
            ++leftOut;
        }
    }
    ReapplyFilter();
    ScrollToEnd();
    FHooks.CommitUndoStep("Add to Library");
    if (leftOut > 0) {
        FDialogs.MessageBox(TMessageKind::Warning, LibraryFullText(leftOut), TButtons::Ok);
    }
}

void TLibraryCommands::AddUserBank() {
    if (RefusedDuringImport()) {
        return;
    }
    AddBank(*FUserBanks.at(static_cast<size_t>(FCtx.CurUserBank)), FHooks.UserToLibMarkedOnly());
}

void TLibraryCommands::AddRomBank() {
    if (RefusedDuringImport()) {
        return;
    }
    AddBank(FRomBank, false);
}

void TLibraryCommands::AddEditBuffer() {
    if (RefusedDuringImport()) {
        return;
    }
    if (!FLib.Add(FEditPatch)) {
        FDialogs.MessageBox(TMessageKind::Warning, LibraryFullText(1), TButtons::Ok);
    }
    ReapplyFilter();
    FHooks.CommitUndoStep("Add to Library");
    FViews.LibraryGrid().ScrollLibraryTo(FLib.Count());
}

void TLibraryCommands::PageChange(int page) {
    if (page != 1) {
        return;
    }
    if (RefusedDuringImport()) {
        FViews.MainWindow().ShowLibraryPage();
        return;
    }
    // The editor's text was meant for a patch of the library being replaced.
    FGrid.CloseEditor();
    FLib.NewLibrary();
    ReapplyFilter();
    FHooks.CommitUndoStep("New Library");
    FViews.MainWindow().ShowLibraryPage();
}

void TLibraryCommands::SetFilterText(const std::string& text) {
    FFilter.SetText(text);
    ReapplyFilter();
}

void TLibraryCommands::ReapplyFilter() {
    // Marks on rows gone out of sight were cleared: Mix and Morph follow what is left.
    if (FFilter.Apply()) {
        FLib.BuildSelection();
        FLib.Repaint();
        const size_t marked = FLib.Selection().size();
        SetMixMorph(marked >= 2, marked == 2);
    }
    FViews.LibraryGrid().ShowLibraryFilter(FFilter.VisibleCount(), FLib.Count());
}

void TLibraryCommands::SetMixMorph(bool mix, bool morph) {
    // Set when a click in the library or a bank view sets them, and shown again when a job
    // starts or ends: they follow the clicks, not the keys.
    FMixOn = mix;
    FMorphOn = morph;
    FViews.Changed();
}

void TLibraryCommands::ShowMixMorph() {
    SetMixMorph(FMixOn, FMorphOn);
}

void TLibraryCommands::FillStatus(TWorkspaceStatus& s) const {
    const bool idle = FHooks.Running() == TRunning::None;
    s.MixEnabled = idle && FMixOn;
    s.MorphEnabled = idle && FMorphOn;
    s.GridEditorShowing = FGrid.EditorShowing();
    s.LibSortColumn = FGrid.SortColumn();
    s.LibSortDescending = FGrid.SortDescending();
    s.LibFilter = FFilter.Text();
    s.LibVisibleCount = FFilter.VisibleCount();
}

} // namespace velcora
