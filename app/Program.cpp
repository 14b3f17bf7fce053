/*
 * Builds the workspace and the program's windows, wires them together, and unmakes them in
 * reverse. The splash's callback brings up the main window, and the bank panel's patch-list signal
 * opens the patch list dialog.
 */
#include "Program.h"

#include "BankPanel.h"
#include "MainWindow.h"
#include "PatchList.h"
#include "QtDialogs.h"
#include "SeqRename.h"
#include "SetMidi.h"
#include "Splash.h"
#include "Workspace.h"

#include <QApplication>
#include <QIcon>

namespace velcora {

TProgram::TProgram(IDialogs& dialogs, IMidiDriver& driver, const TProgramPlaces& places,
                   const std::string& synthDevice) {
    QApplication::setApplicationName("velcora");
    QApplication::setApplicationDisplayName(AppTitle);
    QApplication::setWindowIcon(QIcon(":/data/velcora.svg"));

    FWorkspace = std::make_unique<TWorkspace>(dialogs, FViews, places.IniPath, places.StartDir,
                                              places.DocumentsDir, &driver);
    if (!synthDevice.empty()) {
        // The devices of this run are not the person's choice: the saved ones stay saved.
        FWorkspace->SetRememberDevices(false);
    }
    FSplash = std::make_unique<TfSplash>(*FWorkspace,
                                         [this](bool withSetup) { SplashFinished(withSetup); });
    FMain = std::make_unique<TfMain>(*FWorkspace);
    FSetMidi = std::make_unique<TfSetMidi>(*FWorkspace, FMain.get());
    // The main window keeps a pointer to the setup dialog, so the destructor clears it before that
    // dialog goes.
    FMain->SetSetupDialog(FSetMidi.get());
    FPatchList = std::make_unique<TfPatchList>(*FWorkspace, dialogs, FMain.get());
    QObject::connect(&FMain->BankPanel(), &TBankPanel::patchListClicked, FPatchList.get(),
                     &TfPatchList::Open);
    FSeqRename = std::make_unique<TfSeqRename>(FViews, FMain.get());
    if (!synthDevice.empty()) {
        // Picked in the dialog as the person would, so that its lists show the choice.
        FSetMidi->ChooseDevices(synthDevice, synthDevice);
    }
}

TProgram::~TProgram() {
    FSeqRename.reset();
    FPatchList.reset();
    // Cleared before FSetMidi is destroyed so the main window never holds a pointer to a deleted
    // dialog.
    FMain->SetSetupDialog(nullptr);
    FSetMidi.reset();
    FMain.reset();
    FSplash.reset();
    FWorkspace.reset();
}

void TProgram::Start() {
    FSplash->show();
}

// withSetup comes from the splash; the setup dialog opens as though its button had been clicked.
void TProgram::SplashFinished(bool withSetup) {
    FMain->show();
    FMain->raise();
    FMain->activateWindow();
    if (withSetup) {
        FMain->bSetupMidiClick();
    }
}

} // namespace velcora
