/*
 * Forwards each call of the workspace's view interface to one of four windows held as raw pointers
 * (main window, splash, setup dialog, sequence rename), which the program hands in through the
 * setters and may clear again with null. Calls about banks go one step further, to the main
 * window's bank panel, so they too depend on the main window being set. A call made while its
 * window is unset is dropped, not kept: the window only learns of values sent after it was
 * attached.
 */
#include "WindowsView.h"

#include "BankPanel.h"
#include "MainWindow.h"
#include "SeqRename.h"
#include "SetMidi.h"
#include "Splash.h"

namespace velcora {

// The tab number goes to the bank panel unchanged; no range check is made here.
void TWindowsView::SetBankTabCaption(int tab, const std::string& caption) {
    if (FMain) {
        FMain->BankPanel().SetBankTabCaption(tab, caption);
    }
}

void TWindowsView::ShowEditBufferName(const std::string& category, const std::string& name) {
    if (FMain) {
        FMain->ShowEditBufferName(category, name);
    }
}

void TWindowsView::ShowUserTab(int bank) {
    if (FMain) {
        FMain->BankPanel().ShowUserTab(bank);
    }
}

void TWindowsView::ShowRomBankFile(const std::string& fileName) {
    if (FMain) {
        FMain->BankPanel().ShowRomBankFile(fileName);
    }
}

void TWindowsView::SetCaption(const std::string& caption) {
    if (FMain) {
        FMain->SetCaption(caption);
    }
}

// Only the splash takes the model name; after SetSplash(nullptr) the name goes nowhere, even with
// the main window up.
void TWindowsView::ShowSplashModel(const std::string& modelName) {
    if (FSplash) {
        FSplash->ShowSplashModel(modelName);
    }
}

// The setup dialog's three calls keep nothing here: with no dialog attached the synth name, blank
// name and times are lost.
void TWindowsView::ShowSetupSynth(const std::string& synthName) {
    if (FSetMidi) {
        FSetMidi->ShowSetupSynth(synthName);
    }
}

void TWindowsView::ShowSetupBlankName(const std::string& blankName) {
    if (FSetMidi) {
        FSetMidi->ShowSetupBlankName(blankName);
    }
}

void TWindowsView::ShowSetupTimes(int timeBetweenSysex, int timeBetweenPatches) {
    if (FSetMidi) {
        FSetMidi->ShowSetupTimes(timeBetweenSysex, timeBetweenPatches);
    }
}

void TWindowsView::SetRomList(const std::vector<std::string>& items, int selected) {
    if (FMain) {
        FMain->BankPanel().SetRomList(items, selected);
    }
}

void TWindowsView::SetRomBankList(const std::vector<std::string>& items, int selected) {
    if (FMain) {
        FMain->BankPanel().SetRomBankList(items, selected);
    }
}

void TWindowsView::ShowProgress(bool visible, int maximum, int position) {
    if (FMain) {
        FMain->ShowProgress(visible, maximum, position);
    }
}

void TWindowsView::ShowLoadMethod(TLoadMethod method) {
    if (FMain) {
        FMain->BankPanel().ShowLoadMethod(method);
    }
}

void TWindowsView::ShowCursor(int bankNumber, int slot) {
    if (FMain) {
        FMain->BankPanel().ShowCursor(bankNumber, slot);
    }
}

void TWindowsView::ShowBankMenu(bool swapVisible) {
    if (FMain) {
        FMain->BankPanel().ShowBankMenu(swapVisible);
    }
}

void TWindowsView::PrepareRenameBox(int bankNumber, int slot, const std::string& text) {
    if (FMain) {
        FMain->BankPanel().PrepareRenameBox(bankNumber, slot, text);
    }
}

void TWindowsView::ShowRenameBox() {
    if (FMain) {
        FMain->BankPanel().ShowRenameBox();
    }
}

void TWindowsView::HideRenameBox() {
    if (FMain) {
        FMain->BankPanel().HideRenameBox();
    }
}

void TWindowsView::FocusRenameBox() {
    if (FMain) {
        FMain->BankPanel().FocusRenameBox();
    }
}

void TWindowsView::RestoreFocus(int focusView) {
    if (FMain) {
        FMain->RestoreFocus(focusView);
    }
}

void TWindowsView::ShowLibMenu(bool swapVisible) {
    if (FMain) {
        FMain->ShowLibMenu(swapVisible);
    }
}

void TWindowsView::ShowGridEditor(int column, int row, const std::string& text) {
    if (FMain) {
        FMain->ShowGridEditor(column, row, text);
    }
}

void TWindowsView::HideGridEditor() {
    if (FMain) {
        FMain->HideGridEditor();
    }
}

void TWindowsView::FocusGridEditor() {
    if (FMain) {
        FMain->FocusGridEditor();
    }
}

void TWindowsView::ScrollLibraryTo(int row) {
    if (FMain) {
        FMain->ScrollLibraryTo(row);
    }
}

void TWindowsView::ShowLibraryPage() {
    if (FMain) {
        FMain->ShowLibraryPage();
    }
}

// The && stops before Ask when there is no rename dialog: the answer is then false and start and
// width keep whatever the caller put in them.
bool TWindowsView::AskSequenceRename(const std::string& baseName, int count, int& start,
                                     int& width) {
    return FSeqRename != nullptr && FSeqRename->Ask(baseName, count, start, width);
}

void TWindowsView::ShowLibraryFilter(int visible, int total) {
    if (FMain) {
        FMain->ShowLibraryFilter(visible, total);
    }
}

// The main window re-reads before its bank panel, then the setup dialog; the splash and the rename
// dialog get no Stabilize. Without the main window both of its steps are skipped, yet the setup
// dialog still runs.
void TWindowsView::Changed() {
    if (FMain) {
        FMain->Stabilize();
        FMain->BankPanel().Stabilize();
    }
    if (FSetMidi) {
        FSetMidi->Stabilize();
    }
}

} // namespace velcora
