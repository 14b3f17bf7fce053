// The bank panel: choosing a bank tab.
#include "Workspace.h"
#include "WorkspaceViews.h"

namespace velcora {

void TWorkspace::ChooseOption(TOptionGroups::TGroup group, int item) {
    FOptions.Choose(FIni, group, item);
}

bool TWorkspace::pcUserBankChange(int tab) {
    if (tab < 0 || tab > RomTab) {
        return false;
    }
    // The fetch machine asks for and fills the current user bank's slots: a bank changed
    // under it would take the rest of the fetch unmarked. Sends and ROM fetches keep their
    // own bank.
    if (tab != RomTab && Running() == TRunning::Transfer && !FTransfers->Sending() &&
        !FTransfers->RomGet() && tab != FCtx.CurUserBank) {
        return false;
    }
    if (tab == RomTab) {
        FBankViews->ShowTab(tab);
        return true;
    }
    FWorld.SetCurUserBank(tab);
    FBankViews->ShowTab(tab);
    // The user tab applies these three groups as if they had been clicked, keys included.
    // Of their effects the window shows and hides the buttons from Options() itself; the
    // selection commands follow the new current bank's selection, and the focus its view.
    FOptions.Choose(FIni, TOptionGroups::TGroup::FromTo, FOptions.FromTo);
    FOptions.Choose(FIni, TOptionGroups::TGroup::LoadSave, FOptions.LoadSave);
    FOptions.Choose(FIni, TOptionGroups::TGroup::UserToLib, FOptions.UserToLib);
    CurUserBank().CountSelected();
    UpdateSelectionButtons();
    FViews.MainWindow().RestoreFocus(FBankViews->FocusView());
    return true;
}

} // namespace velcora
