// The library grid's handlers, each a call into its controller, and what the controller asks
// of the run; the library's buttons: load, save, duplicates, Mix, Morph and the additions.
#include "Dialogs.h"
#include "Workspace.h"
#include "WorkspaceViews.h"

#include <algorithm>

namespace velcora {

namespace {

/// The grid rows a bank added last stay in view when the grid is longer than this.
constexpr int RowsBeforeScroll = 50;
/// How far above the end the grid's top row goes after a bank was added.
constexpr int RowsShownAfterAdd = 129;

} // namespace

std::string TWorkspace::DuplicatesQuestion(int count) {
    return std::to_string(count) +
           " Selected duplicates ignoring the name\n\n             Press OK to delete.";
}

std::string TWorkspace::LibraryFullText(int leftOut) {
    return "The library is full: it holds at most " + std::to_string(TPatchLib::MaxPatches) +
           " patches.\n" + std::to_string(leftOut) +
           (leftOut == 1 ? " patch was not added." : " patches were not added.");
}

class TWorkspace::TLibraryGridHost final : public ILibraryGridHost {
public:
    explicit TLibraryGridHost(TWorkspace& workspace) : W(workspace) {}

    TRunning Running() const override { return W.Running(); }
    void Audition(const TPatchRec& patch) override {
        W.RunGuarded([&] { W.AuditionCopy(patch); });
    }
    void ForgetRomFetch() override { W.FTransfers->ForgetRomGet(); }
    void LeaveBanks() override {
        W.FBankViews->DeselectAll();
        W.UpdateSelectionButtons();
        W.FBankViews->FocusLibrary();
    }
    bool RefusedDuringImport() override { return W.RefusedDuringImport(); }
    void ReapplyFilter() override { W.ReapplyLibraryFilter(); }
    void CommitUndoStep(const std::string& label) override { W.CommitUndoStep(label); }
    void HistoryKey(int key, TShiftState shift) override { W.HistoryKey(key, shift); }
    void LoadLibrary() override { W.bbLoadLibClick(); }
    void SaveLibrary() override { W.bbSaveLibClick(); }
    void SetMixMorph(bool mix, bool morph) override { W.SetMixMorph(mix, morph); }

private:
    TWorkspace& W;
};

void TWorkspace::TLibraryGridHostEnd::operator()(TLibraryGridHost* host) const {
    std::default_delete<TLibraryGridHost>()(host);
}

void TWorkspace::MakeLibraryGrid() {
    FLibGridHost.reset(new TLibraryGridHost(*this));
    FLibGrid = std::make_unique<TLibraryGridController>(*FLibGridHost, FViews, FCtx, *FLib,
                                                        *FLibraryFilter, FViewPress);
}

bool TWorkspace::RefusedDuringImport() {
    // The import adds to the library as it goes, and knows its duplicates by their rows: a
    // command that changes the library under it would reach rows it adds meanwhile.
    if (Running() != TRunning::Import) {
        return false;
    }
    FCtx.Dialogs.MessageBox(TMessageKind::Warning, LibraryDuringImport, TButtons::Ok);
    return true;
}

void TWorkspace::sgLibMouseDown(TMouseButton button, TShiftState shift, int column, int row) {
    FLibGrid->MouseDown(button, shift, column, row);
}

void TWorkspace::sgLibClick() {
    FLibGrid->Click();
}

void TWorkspace::sgLibMenuKey(int column, int row) {
    FLibGrid->MenuKey(column, row);
}

void TWorkspace::sgLibDblClick(int row) {
    FLibGrid->DoubleClick(row);
}

bool TWorkspace::sgLibKeyDown(int key, TShiftState shift, int row) {
    return FLibGrid->KeyDown(key, shift, row);
}

void TWorkspace::pmLibEditClick() {
    FLibGrid->EditClick();
}

void TWorkspace::pmLibCopyClick() {
    FLibGrid->CopyClick();
}

void TWorkspace::pmLibPasteClick() {
    FLibGrid->PasteClick();
}

void TWorkspace::pmLibDeleteClick() {
    FLibGrid->DeleteClick();
}

void TWorkspace::pmLibSwapClick() {
    FLibGrid->SwapClick();
}

void TWorkspace::eGridEditKeyUp(const std::string& text, int key) {
    FLibGrid->EditKeyUp(text, key);
}

void TWorkspace::bbLoadLibClick() {
    if (RefusedDuringImport()) {
        return;
    }
    // The library marks itself saved only when a file was read: a cancelled or failed load
    // leaves unsaved work unsaved.
    FLib->LoadFileDialog();
    ReapplyLibraryFilter();
    CommitUndoStep("Load Library");
}

void TWorkspace::bbSaveLibClick() {
    // Saved under the import, the library would be marked saved while it goes on growing.
    if (RefusedDuringImport()) {
        return;
    }
    FLib->SaveFileDialog();
    AbsorbUndoState();
}

void TWorkspace::bbDeDupClick() {
    if (RefusedDuringImport()) {
        return;
    }
    // Among the rows that show only: a duplicate the person cannot see must not be marked,
    // nor one whose earlier equal is hidden.
    const int duplicates = FLib->DeDup([this](int index) { return LibRowVisible(index + 1); });
    if (duplicates == 0) {
        FCtx.Dialogs.MessageBox(TMessageKind::Information, NoDuplicates, TButtons::Ok);
        return;
    }
    if (FCtx.Dialogs.MessageBox(TMessageKind::Confirmation, DuplicatesQuestion(duplicates),
                                TButtons::OkCancel) == TAnswer::Ok &&
        !RefusedDuringImport()) {
        FLib->DeleteSelected();
        ReapplyLibraryFilter();
        CommitUndoStep("Delete Duplicates");
    }
}

void TWorkspace::bbMixPatchesClick() {
    if (RefusedDuringImport()) {
        return;
    }
    TPatchBank& target = FBankViews->Tab() == RomTab ? *FRomBank : CurUserBank();
    FLib->BuildSelection();
    const size_t marked = FLib->Selection().size();
    // The buttons follow clicks only: deleting, sorting or pasting can leave this one
    // enabled over a selection that no longer suits.
    if (marked < 2) {
        SetMixMorph(false, false);
        return;
    }
    if (TransferOn(target)) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning, GenerateDuringTransfer, TButtons::Ok);
        return;
    }
    if (FLib->Mix(target)) {
        MarkDirty(target);
        CommitUndoStep("Mix");
    }
}

void TWorkspace::bbMorphPatchesClick() {
    if (RefusedDuringImport()) {
        return;
    }
    TPatchBank& target = FBankViews->Tab() == RomTab ? *FRomBank : CurUserBank();
    FLib->BuildSelection();
    const size_t marked = FLib->Selection().size();
    if (marked != 2) {
        SetMixMorph(marked >= 2, false);
        return;
    }
    if (TransferOn(target)) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning, GenerateDuringTransfer, TButtons::Ok);
        return;
    }
    if (FLib->Morph(target)) {
        MarkDirty(target);
        CommitUndoStep("Morph");
    }
}

void TWorkspace::AddBankToLibrary(TPatchBank& bank, bool onlyMarked) {
    FLib->DeselectAllAndRepaint();
    std::vector<int> wanted;
    for (int i = 0; i < TPatchBank::SlotCount; ++i) {
        if (!onlyMarked || bank.Slot(i).Selected()) {
            wanted.push_back(i);
        }
    }
    int leftOut = 0;
    for (int slot : wanted) {
        if (!FLib->Add(bank.Slot(slot))) {
            ++leftOut;
        }
    }
    ReapplyLibraryFilter();
    const int rows = FLib->Count() + 1;
    if (rows > RowsBeforeScroll) {
        FViews.LibraryGrid().ScrollLibraryTo(std::max(1, rows - RowsShownAfterAdd));
    }
    CommitUndoStep("Add to Library");
    if (leftOut > 0) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning, LibraryFullText(leftOut), TButtons::Ok);
    }
}

void TWorkspace::bbUserToLibClick() {
    if (RefusedDuringImport()) {
        return;
    }
    AddBankToLibrary(CurUserBank(), FOptions.UserToLib == 1);
}

void TWorkspace::bbRomToLibClick() {
    if (RefusedDuringImport()) {
        return;
    }
    AddBankToLibrary(*FRomBank, false);
}

void TWorkspace::bbEditToLibClick() {
    if (RefusedDuringImport()) {
        return;
    }
    if (!FLib->Add(*FEditPatch)) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning, LibraryFullText(1), TButtons::Ok);
    }
    ReapplyLibraryFilter();
    CommitUndoStep("Add to Library");
    FViews.LibraryGrid().ScrollLibraryTo(FLib->Count());
}

void TWorkspace::pcPatchChange(int page) {
    if (page != 1) {
        return;
    }
    if (RefusedDuringImport()) {
        FViews.MainWindow().ShowLibraryPage();
        return;
    }
    // The editor's text was meant for a patch of the library being replaced.
    FLibGrid->CloseEditor();
    FLib->NewLibrary();
    ReapplyLibraryFilter();
    CommitUndoStep("New Library");
    FViews.MainWindow().ShowLibraryPage();
}

} // namespace velcora
