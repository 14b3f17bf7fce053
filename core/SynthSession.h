#pragma once

#include "PatchContext.h"
#include "Synth.h"
#include "SynthLink.h"
#include "WorkspaceStatus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class IMidiDriver;
class TIniFile;
class TMidiInput;
class TMidiOutput;

/// What the session reaches of the rest of the run. The workspace wires every entry.
struct TSessionHooks {
    /// The synth's answer to a packet of a checked send; false when none runs.
    std::function<bool(std::span<const uint8_t> message)> OfferHandshake;
    /// Whether a preset dump is awaited, and one packet of it.
    std::function<bool()> AwaitingDump;
    std::function<bool(std::span<uint8_t> message)> OfferDump;
    /// The synth's CANCEL; false for any other message.
    std::function<bool(std::span<const uint8_t> message)> OfferCancel;
    /// A request asks for a preset dump (into the edit buffer when editBuffer).
    std::function<void(bool editBuffer)> AwaitDump;
    /// The Device Inquiry reply and the ROM list: what they do to the rest of the run.
    /// False when the message is not that reply.
    std::function<bool(std::span<const uint8_t> message)> Identity;
    std::function<bool(std::span<const uint8_t> message)> HwConfig;
    /// Sends what an audition still holds: the synth must not take another message in the
    /// middle of a preset dump.
    std::function<void()> FlushAudition;
    /// Runs a port's notification inside the run's error boundary.
    std::function<void(const std::function<void()>& handler)> Guarded;
};

/// The synth on the other end of the cables: its record, the three ports with the devices
/// chosen for them, the dispatcher of what the synth sends, the replies awaited, and the
/// keyboard passed through to the synth. The record sends through it.
class TSynthSession final : private ISynthLink {
public:
    /// The longest message the receive buffer takes.
    static constexpr size_t RxBufferSize = 64000;
    /// The last entry of every port list.
    static inline const std::string NoDevice = "None";

    /// driver: where the three ports live; without one the session has no ports.
    TSynthSession(const TPatchContext& ctx, IDialogs& dialogs, TIniFile& ini, IMidiDriver* driver,
                  TSessionHooks hooks);
    TSynthSession(const TSynthSession&) = delete;
    TSynthSession& operator=(const TSynthSession&) = delete;
    ~TSynthSession();

    TSynth& Record() { return FSynth; }
    const TSynth& Record() const { return FSynth; }

    // The ports.
    /// The entries of the port's list: the devices in device order, then "None". Asks the
    /// driver anew; the choices and the status take their entries from the lists as last asked.
    std::vector<std::string> PortEntries(TPort port) const;
    /// The port's list as last asked (asked now when it never was).
    const std::vector<std::string>& ShownEntries(TPort port) const;
    /// The entry of the list a saved device name finds (FindPortName: the same name, letter
    /// case aside, else the one device that reads the same without ALSA's numbers), else the
    /// index of "None".
    static int EntryIndex(const std::vector<std::string>& entries, const std::string& text);
    /// The entry the MidiDevices section names for the port; the port's device becomes it
    /// before the choice runs, so the sharing questions compare with it.
    int SavedEntry(TPort port);
    /// Opens the chosen device (or "None") on one of the two inputs, after the sharing
    /// question where the other input has it. True when a device was chosen and opened.
    bool ChooseInput(TPort port, int entry);
    /// Opens the chosen device (or "None") on the output; a device gone since it was listed
    /// stays closed without a word. True when a device was chosen.
    bool ChooseOutput(int entry);
    /// Writes the chosen devices' names; nothing when choices are not remembered.
    void WriteDeviceChoices();
    /// Whether a device chosen in a port's list is written to the settings file at once (on
    /// by default, as the setup dialog remembers its choices). A run that picks its ports
    /// for itself alone, the command-line program's, turns it off and so leaves the devices
    /// the setup dialog saved as they were.
    void SetRememberDevices(bool remember) { FRememberDevices = remember; }
    /// One port as the setup dialog's list shows it.
    TPortStatus PortStatus(TPort port) const;
    /// Messages handed to the output port and not yet on the cable.
    size_t OutputPending() const;
    /// Stops and closes the synth input port unless closed, then opens and starts it again
    /// (when a device is selected for it).
    void ReopenSynthInput() override;
    /// One short message to the synth output, without a pause. Raises the port's error when
    /// the port is not open.
    void SendShort(uint8_t status, uint8_t data1, uint8_t data2) override;

    // Receiving (the synth input port's events run these on the GUI thread).
    void MidiSynthToPCMidiInput();
    void MidiSynthToPCOverflow();
    void MidiKbdToPCMidiInput();
    /// Dispatches one received SysEx message (copied into the receive buffer first). A message
    /// longer than the receive buffer is dropped whole: the synth sends none that long.
    void ReceiveSysex(std::span<const uint8_t> message);
    /// Offers the receive buffer to the handlers of the replies awaited.
    void DispatchSysex();
    /// The synth's basic channel; used up like the ROM list's expectation.
    bool HandleChannel(std::span<const uint8_t> message);

    // Identification.
    bool Found() const { return FSynthFound; }
    void NoteFound() { FSynthFound = true; }
    uint8_t Channel() const { return FSynthChannel; }
    /// A received message is being dispatched: nothing may be sent.
    bool Dispatching() const { return FBusy; }
    /// A handler that answers the synth from inside the dispatch lets its request leave.
    void LetRequestsLeave() { FBusy = false; }
    bool ExpectIdentity() const { return FExpectIdentity; }
    bool ExpectHwConfig() const { return FExpectHwConfig; }
    bool ExpectChannel() const { return FExpectChannel; }

    /// The synth's state, its ports and what its record holds of the setup dialog's choices.
    void FillStatus(TWorkspaceStatus& s) const;

    /// The ports, as tests read them.
    const TMidiInput* SynthInput() const { return FMidiSynthToPC.get(); }
    const TMidiInput* KbdInput() const { return FMidiKbdToPC.get(); }
    const TMidiOutput* SynthOutput() const { return FMidiPCToSynth.get(); }

private:
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TIniFile& FIni;
    IMidiDriver* FDriver;
    TSessionHooks FHooks;
    TSynth FSynth{*this};

    /// The synth's replies (64000-item ring, 64 SysEx buffers of 1024 bytes, SysEx only),
    /// a keyboard passed through to the synth, and the messages to the synth.
    std::unique_ptr<TMidiInput> FMidiSynthToPC;
    std::unique_ptr<TMidiInput> FMidiKbdToPC;
    std::unique_ptr<TMidiOutput> FMidiPCToSynth;
    int FSynthInDev = -1;
    int FKbdInDev = -1;
    int FSynthOutDev = -1;
    bool FRememberDevices = true;
    /// The port lists' texts, inputs then outputs, as last listed. The setup dialog's lists
    /// are built once; the status reads these instead of asking the driver each time.
    mutable std::array<std::optional<std::vector<std::string>>, 2> FPortLists;

    /// The SysEx message being dispatched.
    std::vector<uint8_t> FRxBuffer;
    size_t FRxLength = 0;
    bool FBusy = false;
    bool FSynthFound = false;
    bool FExpectIdentity = false;
    bool FExpectHwConfig = false;
    bool FExpectChannel = false;
    uint8_t FSynthChannel = 0;

    // The synth record's link.
    bool SendLong(std::span<const uint8_t> message) override;
    void Await(TReply reply) override;

    /// Writes a port's key in the MidiDevices section, unless choices are not remembered.
    void RememberDevice(TPort port, const std::string& text);
};

} // namespace velcora
