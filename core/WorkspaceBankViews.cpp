// The bank views' handlers, each a call into their controller, and what the controller asks
// of the run: the transfers, the audition, the library, the history and the bank commands.
#include "Dialogs.h"
#include "Workspace.h"
#include "WorkspaceViews.h"

namespace velcora {

class TWorkspace::TBankViewsHost final : public IBankViewsHost {
public:
    explicit TBankViewsHost(TWorkspace& workspace) : W(workspace) {}

    TRunning Running() const override { return W.Running(); }
    bool TransferOn(const TPatchBank& bank) const override { return W.TransferOn(bank); }
    // The audition goes through RunGuarded, as the import timer's tick does, rather than being
    // called straight from the controller.
    void Audition(const TPatchRec& patch) override {
        W.RunGuarded([&] { W.AuditionCopy(patch); });
    }
    void ForgetRomFetch() override { W.FTransfers->ForgetRomGet(); }
    // Leaving the library for the banks clears the library's marks and turns off Mix and Morph,
    // whose buttons act on the library's selection.
    void LeaveLibrary() override {
        W.FLib->DeselectAllAndRepaint();
        W.FLibrary->SetMixMorph(false, false);
    }
    void MarkDirty(const TPatchBank& bank) override { W.MarkDirty(bank); }
    void CommitUndoStep(const std::string& label) override { W.CommitUndoStep(label); }
    void HistoryKey(int key, TShiftState shift) override { W.HistoryKey(key, shift); }
    void LoadBank() override { W.bbLoadBankClick(); }
    void SaveBank() override { W.bbSaveBankClick(); }
    void UpdateSelectionButtons() override { W.UpdateSelectionButtons(); }

private:
    // Held by reference, so the host must not outlive the workspace that owns it through
    // FBankViewsHost.
    TWorkspace& W;
};

// Defined here, where TBankViewsHost is a complete type, so the owning pointer can be declared
// where the class is still incomplete.
void TWorkspace::TBankViewsHostEnd::operator()(TBankViewsHost* host) const {
    std::default_delete<TBankViewsHost>()(host);
}

void TWorkspace::MakeBankViews() {
    // The host is made first because the controller is built over a reference to it. The banks go
    // in as the four user banks followed by the ROM bank, as pointers taken with get(), so
    // FUserBank and FRomBank keep owning them.
    FBankViewsHost.reset(new TBankViewsHost(*this));
    FBankViews = std::make_unique<TBankViewsController>(
        *FBankViewsHost, FViews, FCtx, FDialogs, FOptions,
        std::array<TPatchBank*, 5>{FUserBank[0].get(), FUserBank[1].get(), FUserBank[2].get(),
                                   FUserBank[3].get(), FRomBank.get()},
        FViewPress);
}

bool TWorkspace::TransferOn(const TPatchBank& bank) const {
    return FTransfers->TransferOn(bank);
}

void TWorkspace::vleUserMouseDown(int view, TMouseButton button, TShiftState shift, int slot) {
    FBankViews->MouseDown(view, button, shift, slot);
}

void TWorkspace::vleUserClick(int view) {
    FBankViews->Click(view);
}

void TWorkspace::vleUser0DblClick(int view, int slot) {
    FBankViews->DoubleClick(view, slot);
}

bool TWorkspace::vleUserKeyDown(int view, int key, TShiftState shift, int slot) {
    return FBankViews->KeyDown(view, key, shift, slot);
}

void TWorkspace::pmBankEditClick() {
    FBankViews->EditClick();
}

void TWorkspace::pmBankCopyClick() {
    FBankViews->CopyClick();
}

void TWorkspace::pmBankPasteClick() {
    FBankViews->PasteClick();
}

void TWorkspace::pmBankDeleteClick() {
    FBankViews->DeleteClick();
}

void TWorkspace::pmBankSwapClick() {
    FBankViews->SwapClick();
}

std::string TWorkspace::eUserEditKeyUp(const std::string& text, int key) {
    return FBankViews->EditKeyUp(text, key);
}

void TWorkspace::CloseRenameBox() {
    FBankViews->CloseRenameBox();
}

void TWorkspace::vleUserMenuKey(int view, int slot) {
    FBankViews->MenuKey(view, slot);
}

void TWorkspace::UpdateSelectionButtons() {
    // From the marks as they are and what runs: enabled under a transfer, Get Selected would
    // start a second fetch over the running one.
    EnableCommands();
}

void TWorkspace::rgOptionClick(TOptionGroups::TGroup group, int item) {
    ChooseOption(group, item);
    // For the UserToLib group the marks are recounted and the selection buttons refreshed, and the
    // focus stays where it is. Any other group sends the focus back to the current bank's view.
    if (group == TOptionGroups::TGroup::UserToLib) {
        CurUserBank().CountSelected();
        UpdateSelectionButtons();
        return;
    }
    FViews.MainWindow().RestoreFocus(FBankViews->FocusView());
}

} // namespace velcora
