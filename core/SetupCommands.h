#pragma once

#include "WorkspaceStatus.h"

#include <functional>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TIniFile;
class TIniSection;
class TPatchWorld;
class TSynthSession;

/// What the MIDI setup dialog's commands reach of the rest of the run. The workspace wires
/// every entry.
struct TSetupHooks {
    /// "Look for Synth", run after a synth port got its device.
    std::function<void()> LookForSynth;
    /// The wait after each patch a timed send sends.
    std::function<void(int milliseconds)> SetSendInterval;
    /// Runs a command inside the run's error boundary.
    std::function<void(const std::function<void()>& command)> Guarded;
};

/// The MIDI setup dialog's commands over the synth session: the three ports chosen by device
/// (also by name, for a run that picks its own), the blank patch's file, the two pauses and
/// the send mode, written to the settings file as they are chosen.
class TSetupCommands {
public:
    /// The blank file the synth's section names until one is chosen.
    static inline const std::string DefaultBlankFile = "int_Blank Preset.SYX";
    /// What choosing the blank file says.
    static inline const std::string BlankTitle = "Select Patch File as the Default patch";
    static inline const std::string BlankForOtherSynth =
        "The file is for a different Emu synth\n\nYou need to have a default file !\nPlease press "
        "the button again.";

    TSetupCommands(TPatchWorld& world, IDialogs& dialogs, TSynthSession& session, TIniFile& ini,
                   TIniSection& section, TWorkspaceViews& views, TSetupHooks hooks);
    TSetupCommands(const TSetupCommands&) = delete;
    TSetupCommands& operator=(const TSetupCommands&) = delete;

    // The ports.
    /// The entries of the port's list: the devices in device order, then "None". Asks the
    /// driver anew; the choices and the status take their entries from the lists as last asked.
    std::vector<std::string> PortEntries(TPort port) const;
    /// The port's list as last asked (asked now when it never was): the list a choice's
    /// entry counts in.
    const std::vector<std::string>& ShownEntries(TPort port) const;
    /// The entry of the list a saved device name finds (FindPortName: the same name, letter
    /// case aside, else the one device that reads the same without ALSA's numbers), else the
    /// index of "None".
    static int EntryIndex(const std::vector<std::string>& entries, const std::string& text);
    /// Opens the ports named in the MidiDevices section, as the setup dialog's creation does,
    /// then looks for the synth.
    void OpenSavedPorts();
    /// The person chose an entry of a port's list as last asked (the last one is "None"); the
    /// port opens the device of that name. A port that fails to open stays closed; its error
    /// is shown and its key keeps its old value. A synth port that got a device looks for
    /// the synth.
    void lbMidiInClick(int entry);
    void lbMidiOutClick(int entry);
    void lbKbdInClick(int entry);
    /// Writes the chosen devices' names, as the setup dialog does when it is destroyed;
    /// nothing when the devices are not remembered.
    void WriteDeviceChoices();
    /// Whether the port's list holds a device of that name, found as the setup dialog finds
    /// saved names (EntryIndex); "None" is not a device.
    bool DeviceListed(TPort port, const std::string& name) const;
    /// Opens the named device on a port as a choice in its list does, but for this run
    /// alone: from now on no device choice is written to the settings file. False when the
    /// device is not listed; whether it opened, the port's status says.
    bool UseDeviceForRun(TPort port, const std::string& name);

    // The blank patch.
    /// Chooses the blank patch's file; a file that does not suit the synth changes nothing.
    void bBlankFileClick();
    /// Reads a single-patch file into the blank patch; a file that does not frame at the
    /// synth's sizes leaves it as it was and answers false.
    bool LoadBlankFile(const std::string& path);
    /// Loads the blank file the synth's section names, unless it names the default one;
    /// true when it gave the blank patch.
    bool LoadChosenBlank();
    /// The synth record takes the blank file its section names; the dialog shows its name
    /// (the last one chosen while the section names the default).
    void ShowChosenBlank();
    /// The name the setup dialog shows for the blank file.
    const std::string& BlankName() const { return FBlankName; }
    void FillStatus(TWorkspaceStatus& s) const { s.BlankName = FBlankName; }

    // The pauses and the send mode, written to the synth's section only once a synth has
    // been identified.
    /// Clamped to 0..TSynth::MaxPause.
    void SetTimeBetweenSysex(int milliseconds);
    void SetTimeBetweenPatches(int milliseconds);
    /// Checked sends: each packet of a send waits for the synth's acknowledgement.
    void SetCheckedSends(bool on);
    /// How the pause after each message waits; the program blocks, tests record it.
    void SetPause(std::function<void(int milliseconds)> pause);

private:
    TPatchWorld& FWorld;
    IDialogs& FDialogs;
    TSynthSession& FSession;
    TIniFile& FIni;
    TIniSection& FSection;
    TWorkspaceViews& FViews;
    TSetupHooks FHooks;
    std::string FBlankName;
};

} // namespace velcora
