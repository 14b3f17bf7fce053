// What the MIDI setup dialog asks of the run: the three ports chosen by device, the search
// for the synth, the blank file and the two pauses.
#include "Dialogs.h"
#include "MidiCaps.h"
#include "MidiDriver.h"
#include "MidiOutputError.h"
#include "Midiin.h"
#include "Midiout.h"
#include "PatchMessages.h"
#include "SafeFile.h"
#include "Workspace.h"
#include "WorkspaceViews.h"

#include <algorithm>
#include <cctype>

namespace velcora {

namespace {

const std::string BlankTitle = "Select Patch File as the Default patch";
const std::string BlankForOtherSynth =
    "The file is for a different Emu synth\n\nYou need to have a default file !\nPlease press "
    "the button again.";
const std::string SearchDuringTransfer =
    "A transfer is running.\nWait for it to end, or cancel it, before looking for the synth.";
const std::string SearchDuringImport =
    "An import is running.\nWait for it to end, or cancel it, before looking for the synth.";

} // namespace

std::vector<std::string> TWorkspace::PortEntries(TPort port) const {
    return FSession.PortEntries(port);
}

const std::vector<std::string>& TWorkspace::ShownEntries(TPort port) const {
    return FSession.ShownEntries(port);
}

int TWorkspace::EntryIndex(const std::vector<std::string>& entries, const std::string& text) {
    return TSynthSession::EntryIndex(entries, text);
}

void TWorkspace::OpenSavedPorts() {
    // Each device is noted before its choice runs, so the sharing questions compare with it.
    // Each port on its own: a device that fails to open says so in its error box and stays
    // closed, while the other ports still open and the search still runs.
    const int input = FSession.SavedEntry(TPort::SynthInput);
    RunGuarded([this, input] { lbMidiInClick(input); });
    const int output = FSession.SavedEntry(TPort::SynthOutput);
    RunGuarded([this, output] { lbMidiOutClick(output); });
    const int keyboard = FSession.SavedEntry(TPort::KbdInput);
    RunGuarded([this, keyboard] { lbKbdInClick(keyboard); });
    RunGuarded([this] { bCheckIdClick(); });
}

void TWorkspace::lbMidiInClick(int entry) {
    if (FSession.ChooseInput(TPort::SynthInput, entry)) {
        bCheckIdClick();
    }
}

void TWorkspace::lbMidiOutClick(int entry) {
    if (FSession.ChooseOutput(entry)) {
        bCheckIdClick();
    }
}

void TWorkspace::lbKbdInClick(int entry) {
    FSession.ChooseInput(TPort::KbdInput, entry);
}

void TWorkspace::WriteDeviceChoices() {
    FSession.WriteDeviceChoices();
}

void TWorkspace::bCheckIdClick() {
    // The answer rebuilds the workspace and the edit-buffer request takes over the receive
    // target: either would wreck the bank being fetched or sent.
    // An answer reloads the library under an import, too.
    if (Running() != TRunning::None) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning,
                                Running() == TRunning::Import ? SearchDuringImport
                                                              : SearchDuringTransfer,
                                TButtons::Ok);
        return;
    }
    FViews.Setup().ShowSetupSynth("");
    FSynth.RequestIdentity();
    FReqTimer.start();
}

void TWorkspace::ReqTimerTimer() {
    FReqTimer.stop();
    if (Running() == TRunning::Transfer) {
        return; // a transfer started since the search: its replies are not the edit buffer
    }
    FSynth.RequestEditBuffer(FCtx.DeviceId);
}

void TWorkspace::RequestIdentity() {
    // The answer rebuilds the workspace: never under a transfer or an import.
    if (Running() != TRunning::None) {
        return;
    }
    FSynth.RequestIdentity();
}

void TWorkspace::SendInitParam() {
    FSynth.SendInitParam(FCtx.DeviceId);
}

void TWorkspace::bBlankFileClick() {
    const TFileChoice choice = FCtx.Dialogs.OpenFile(BlankTitle, msg::SysexFilter, FCtx.PatchesDir,
                                                     FSynth.FileNames[TSynth::BlankFile]);
    if (!choice.Accepted) {
        return;
    }
    if (!LoadBlankFile(choice.FileName)) {
        FCtx.Dialogs.MessageBox(TMessageKind::Warning, BlankForOtherSynth, TButtons::Ok);
        return;
    }
    FSynth.FileNames[TSynth::BlankFile] = choice.FileName;
    if (!FSynth.Section.empty()) {
        FSection.WriteString("BlankFile", choice.FileName);
    }
    FBlankName = FileBaseName(choice.FileName);
    FViews.Setup().ShowSetupBlankName(FBlankName);
}

bool TWorkspace::LoadBlankFile(const std::string& path) {
    // The blank patch fills every hole a deletion leaves: a file that does not suit the synth
    // must leave it whole, not half read.
    const TFileRead file = ReadFilePrefix(path, FCtx.Sizes.TotalSize());
    return file.Ok && FWorld.Blank().LoadEditBufferBytes(file.Bytes, FCtx);
}

void TWorkspace::SetPause(std::function<void(int milliseconds)> pause) {
    FSynth.Pause = std::move(pause);
}

void TWorkspace::SetTimeBetweenSysex(int milliseconds) {
    FSynth.TimeBetweenSysex = TSynth::ClampPause(milliseconds);
    if (!FSynth.Section.empty()) {
        FIni.WriteInteger(FSynth.Section, "TimeBetweenSysex", FSynth.TimeBetweenSysex);
    }
}

void TWorkspace::SetTimeBetweenPatches(int milliseconds) {
    FSynth.TimeBetweenPatches = TSynth::ClampPause(milliseconds);
    FTransfers->SetSendInterval(FSynth.TimeBetweenPatches);
    if (!FSynth.Section.empty()) {
        FIni.WriteInteger(FSynth.Section, "TimeBetweenPatches", FSynth.TimeBetweenPatches);
    }
}

} // namespace velcora
