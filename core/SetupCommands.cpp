// What the MIDI setup dialog asks of the run: the three ports chosen by device, the blank
// file, the two pauses and the send mode.
#include "SetupCommands.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "IniSection.h"
#include "PatchWorld.h"
#include "RecordMessages.h"
#include "SafeFile.h"
#include "Synth.h"
#include "SynthSession.h"
#include "WorkspaceViews.h"

namespace velcora {

TSetupCommands::TSetupCommands(TPatchWorld& world, IDialogs& dialogs, TSynthSession& session,
                               TIniFile& ini, TIniSection& section, TWorkspaceViews& views,
                               TSetupHooks hooks)
    : FWorld(world), FDialogs(dialogs), FSession(session), FIni(ini), FSection(section),
      FViews(views), FHooks(std::move(hooks)) {}

std::vector<std::string> TSetupCommands::PortEntries(TPort port) const {
    return FSession.PortEntries(port);
}

const std::vector<std::string>& TSetupCommands::ShownEntries(TPort port) const {
    return FSession.ShownEntries(port);
}

int TSetupCommands::EntryIndex(const std::vector<std::string>& entries, const std::string& text) {
    return TSynthSession::EntryIndex(entries, text);
}

void TSetupCommands::OpenSavedPorts() {
    // Each device is noted before its choice runs, so the sharing questions compare with it.
    // Each port on its own: a device that fails to open says so in its error box and stays
    // closed, while the other ports still open and the search still runs.
    const int input = FSession.SavedEntry(TPort::SynthInput);
    // Each port's choice runs in its own Guarded call, so a failure on one port does not skip the
    // next. Each saved entry is read just before its own choice.
    FHooks.Guarded([this, input] { lbMidiInClick(input); });
    const int output = FSession.SavedEntry(TPort::SynthOutput);
    FHooks.Guarded([this, output] { lbMidiOutClick(output); });
    const int keyboard = FSession.SavedEntry(TPort::KbdInput);
    FHooks.Guarded([this, keyboard] { lbKbdInClick(keyboard); });
    // The search runs here once more, even when a synth port's successful choice above already ran
    // it, and also when neither synth port opened.
    FHooks.Guarded([this] { FHooks.LookForSynth(); });
}

void TSetupCommands::lbMidiInClick(int entry) {
    // Only a choice that succeeds starts the search. The keyboard port never starts it.
    if (FSession.ChooseInput(TPort::SynthInput, entry)) {
        FHooks.LookForSynth();
    }
}

void TSetupCommands::lbMidiOutClick(int entry) {
    if (FSession.ChooseOutput(entry)) {
        FHooks.LookForSynth();
    }
}

void TSetupCommands::lbKbdInClick(int entry) {
    FSession.ChooseInput(TPort::KbdInput, entry);
}

void TSetupCommands::WriteDeviceChoices() {
    FSession.WriteDeviceChoices();
}

bool TSetupCommands::DeviceListed(TPort port, const std::string& name) const {
    const std::vector<std::string> entries = PortEntries(port);
    // EntryIndex falls back to the index of "None", the last entry, so only an index below the
    // last is a device. For example, with three devices plus None, a match at 0 to 2 answers true
    // and the fallback 3 answers false.
    return EntryIndex(entries, name) + 1 < static_cast<int>(entries.size());
}

bool TSetupCommands::UseDeviceForRun(TPort port, const std::string& name) {
    if (!DeviceListed(port, name)) {
        return false;
    }
    // This is turned off before the choice runs, so nothing this choice opens is remembered. It is
    // never turned back on in this class.
    FSession.SetRememberDevices(false);
    // The index is taken from the list as last asked, which the click handlers count in, rather
    // than from the list DeviceListed just asked anew.
    const int entry = EntryIndex(ShownEntries(port), name);
    switch (port) {
    case TPort::SynthInput:
        lbMidiInClick(entry);
        break;
    case TPort::SynthOutput:
        lbMidiOutClick(entry);
        break;
    case TPort::KbdInput:
        lbKbdInClick(entry);
        break;
    }
    return true;
}

void TSetupCommands::bBlankFileClick() {
    const TPatchContext& ctx = FWorld.Context();
    TSynth& synth = FSession.Record();
    // The dialog starts in the patches folder, with the current blank file's name as its
    // suggestion.
    const TFileChoice choice = FDialogs.OpenFile(BlankTitle, msg::SysexFilter, ctx.PatchesDir,
                                                 synth.FileNames[TSynth::BlankFile]);
    if (!choice.Accepted) {
        return;
    }
    // The record, the settings and the shown name change only after the file has loaded, so a
    // refused file leaves all three as they were.
    if (!LoadBlankFile(choice.FileName)) {
        FDialogs.MessageBox(TMessageKind::Warning, BlankForOtherSynth, TButtons::Ok);
        return;
    }
    synth.FileNames[TSynth::BlankFile] = choice.FileName;
    // Without a synth section nothing is written, but the record still takes the new file for this
    // run.
    if (!synth.Section.empty()) {
        FSection.WriteString("BlankFile", choice.FileName);
    }
    FBlankName = FileBaseName(choice.FileName);
    FViews.Setup().ShowSetupBlankName(FBlankName);
}

bool TSetupCommands::LoadBlankFile(const std::string& path) {
    // The blank patch fills every hole a deletion leaves: a file that does not suit the synth
    // must leave it whole, not half read.
    const TPatchContext& ctx = FWorld.Context();
    // No more than ctx.Sizes.TotalSize() bytes are read from the file.
    const TFileRead file = ReadFilePrefix(path, ctx.Sizes.TotalSize());
    // The bytes are only handed to the blank patch when the read succeeded, and a failed read
    // never touches it.
    return file.Ok && FWorld.Blank().LoadEditBufferBytes(file.Bytes, ctx);
}

bool TSetupCommands::LoadChosenBlank() {
    const std::string chosen = FSection.ReadString("BlankFile", DefaultBlankFile);
    // The default name answers false without reading, leaving the blank patch as it is.
    return chosen != DefaultBlankFile && LoadBlankFile(chosen);
}

void TSetupCommands::ShowChosenBlank() {
    std::string& blankFile = FSession.Record().FileNames[TSynth::BlankFile];
    // The record takes the section's value even when it is the default name. FBlankName then keeps
    // the last chosen name, which the dialog shows.
    blankFile = FSection.ReadString("BlankFile", DefaultBlankFile);
    if (blankFile != DefaultBlankFile) {
        FBlankName = FileBaseName(blankFile);
    }
    FViews.Setup().ShowSetupBlankName(FBlankName);
}

void TSetupCommands::SetTimeBetweenSysex(int milliseconds) {
    TSynth& synth = FSession.Record();
    // Values outside the allowed range are clamped before they are stored or written.
    synth.TimeBetweenSysex = TSynth::ClampPause(milliseconds);
    if (!synth.Section.empty()) {
        FIni.WriteInteger(synth.Section, "TimeBetweenSysex", synth.TimeBetweenSysex);
    }
}

void TSetupCommands::SetTimeBetweenPatches(int milliseconds) {
    TSynth& synth = FSession.Record();
    synth.TimeBetweenPatches = TSynth::ClampPause(milliseconds);
    // The timed send takes the clamped value at once, even when no synth section exists to save
    // it.
    FHooks.SetSendInterval(synth.TimeBetweenPatches);
    if (!synth.Section.empty()) {
        FIni.WriteInteger(synth.Section, "TimeBetweenPatches", synth.TimeBetweenPatches);
    }
}

void TSetupCommands::SetCheckedSends(bool on) {
    TSynth& synth = FSession.Record();
    synth.CheckedSends = on;
    if (!synth.Section.empty()) {
        // Stored in the settings file as 1 or 0.
        FIni.WriteInteger(synth.Section, "CheckedSends", on ? 1 : 0);
    }
}

void TSetupCommands::SetPause(std::function<void(int milliseconds)> pause) {
    // The synth record holds the pause function from now on, replacing any earlier one.
    FSession.Record().Pause = std::move(pause);
}

} // namespace velcora
