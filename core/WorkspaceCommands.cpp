// The transfer commands the buttons call: banks and selected slots.
#include "Workspace.h"

namespace velcora {

void TWorkspace::bbGetBankClick() {
    StartGet(CurUserBank(), false);
    // At once, before anything arrived: whatever comes replaces what the bank held. A
    // fetch that did not start (nothing marked, or refused) changes nothing.
    if (TransferOn(CurUserBank())) {
        MarkDirty(CurUserBank());
    }
}

void TWorkspace::bbGetSelectedClick() {
    StartGet(CurUserBank(), true);
    if (TransferOn(CurUserBank())) {
        MarkDirty(CurUserBank());
    }
}

void TWorkspace::bbSendBankClick() {
    StartSend(CurUserBank(), false);
}

void TWorkspace::bbSendSelectedClick() {
    StartSend(CurUserBank(), true);
}

void TWorkspace::bbAllSoundOffClick() {
    FSynth.AllSoundOff();
}

} // namespace velcora
