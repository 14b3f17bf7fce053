// The synth session: the ports and the devices chosen for them, the synth record's link, and
// the dispatcher that offers each message the synth sends to the handler awaiting it.
#include "SynthSession.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "MidiCaps.h"
#include "MidiDriver.h"
#include "MidiOutputError.h"
#include "Midiin.h"
#include "Midiout.h"
#include "PortNames.h"
#include "SysexMessages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

namespace velcora {

namespace {

const std::string StillDispatching = "Can't transmit sysex.\nStill sorting out input data.";
const std::string OverflowWarning = "Midi input data overflow from Synth.";
const std::string DevicesSection = "MidiDevices";
const std::string KbdHasDevice = "The keyboard has this device.\nReset the keyboard?";
const std::string InputHasDevice = "The Midi input has this device.\nReset the Midi Input?";

constexpr uint8_t ActiveSensing = 0xFE;

/// Sets the flag for the duration of a dispatch, and clears it also when a handler raises.
class TBusy {
public:
    explicit TBusy(bool& busy) : FBusy(busy) { FBusy = true; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    ~TBusy() { FBusy = false; }

private:
    bool& FBusy;
};

const std::string& KeyOf(TPort port) {
    static const std::string Input = "Input";
    static const std::string Output = "Output";
    static const std::string KbdInput = "KbdInput";
    switch (port) {
    case TPort::SynthInput:
        return Input;
    case TPort::SynthOutput:
        return Output;
    case TPort::KbdInput:
        break;
    }
    return KbdInput;
}

} // namespace

TSynthSession::TSynthSession(const TPatchContext& ctx, IDialogs& dialogs, TIniFile& ini,
                             IMidiDriver* driver, TSessionHooks hooks)
    : FCtx(ctx), FDialogs(dialogs), FIni(ini), FDriver(driver), FHooks(std::move(hooks)) {
    FRxBuffer.resize(RxBufferSize);
    FSynth.Pause = [](int ms) {
        if (ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    };
    if (driver == nullptr) {
        return;
    }
    FMidiSynthToPC = std::make_unique<TMidiInput>(*driver);
    // A whole bank's replies can queue while the GUI thread pauses between messages.
    FMidiSynthToPC->SetCapacity(64000);
    FMidiSynthToPC->SetSysexBufferCount(64);
    FMidiSynthToPC->SetSysexBufferSize(1024);
    FMidiSynthToPC->SetSysexOnly(true);
    FMidiKbdToPC = std::make_unique<TMidiInput>(*driver);
    FMidiPCToSynth = std::make_unique<TMidiOutput>(*driver);
    FMidiSynthToPC->OnMidiInput = [this](TMidiInput*) {
        FHooks.Guarded([this] { MidiSynthToPCMidiInput(); });
    };
    FMidiSynthToPC->OnOverflow = [this](TMidiInput*) {
        FHooks.Guarded([this] { MidiSynthToPCOverflow(); });
    };
    FMidiKbdToPC->OnMidiInput = [this](TMidiInput*) {
        FHooks.Guarded([this] { MidiKbdToPCMidiInput(); });
    };
}

TSynthSession::~TSynthSession() = default;

void TSynthSession::ReopenSynthInput() {
    if (!FMidiSynthToPC || FSynthInDev == -1) {
        return;
    }
    if (FMidiSynthToPC->State() == TMidiInputState::misOpen) {
        FMidiSynthToPC->StopAndClose();
    }
    FMidiSynthToPC->OpenAndStart();
}

bool TSynthSession::SendLong(std::span<const uint8_t> message) {
    if (FBusy) {
        FDialogs.MessageBox(TMessageKind::Error, StillDispatching, TButtons::Ok);
        return false;
    }
    if (message.empty() || FSynthOutDev == -1 || !FMidiPCToSynth) {
        return false;
    }
    FHooks.FlushAudition();
    FMidiPCToSynth->PutLong(message);
    return true;
}

void TSynthSession::SendShort(uint8_t status, uint8_t data1, uint8_t data2) {
    // A session made without a driver has no port: it answers as a port never opened.
    if (!FMidiPCToSynth) {
        throw EMidiOutputError("(Short Msg) Device not opened.");
    }
    FMidiPCToSynth->PutShort(status, data1, data2);
}

void TSynthSession::Await(TReply reply) {
    switch (reply) {
    case TReply::Identity:
        FExpectIdentity = true;
        break;
    case TReply::HwConfig:
        FExpectHwConfig = true;
        break;
    case TReply::Channel:
        FExpectChannel = true;
        break;
    case TReply::EditBufferDump:
        FHooks.AwaitDump(true);
        break;
    case TReply::Dump:
        FHooks.AwaitDump(false);
        break;
    }
}

// The ports.

std::vector<std::string> TSynthSession::PortEntries(TPort port) const {
    std::vector<std::string> entries;
    if (FDriver != nullptr) {
        if (port == TPort::SynthOutput) {
            for (uint32_t id = 0; id < FDriver->OutDeviceCount(); ++id) {
                TMidiOutCaps caps;
                entries.push_back(FDriver->OutDeviceCaps(id, caps) == 0 ? caps.Name : "");
            }
        } else {
            for (uint32_t id = 0; id < FDriver->InDeviceCount(); ++id) {
                TMidiInCaps caps;
                entries.push_back(FDriver->InDeviceCaps(id, caps) == 0 ? caps.Name : "");
            }
        }
    }
    entries.push_back(NoDevice);
    FPortLists[port == TPort::SynthOutput ? 1 : 0] = entries;
    return entries;
}

const std::vector<std::string>& TSynthSession::ShownEntries(TPort port) const {
    const std::optional<std::vector<std::string>>& kept =
        FPortLists[port == TPort::SynthOutput ? 1 : 0];
    if (!kept) {
        PortEntries(port);
    }
    return *kept;
}

int TSynthSession::EntryIndex(const std::vector<std::string>& entries, const std::string& text) {
    const std::optional<size_t> found = FindPortName(entries, text);
    return found ? static_cast<int>(*found) : static_cast<int>(entries.size()) - 1;
}

int TSynthSession::SavedEntry(TPort port) {
    const std::vector<std::string> entries = ShownEntries(port);
    const int entry = EntryIndex(entries, FIni.ReadString(DevicesSection, KeyOf(port), NoDevice));
    int& device = port == TPort::SynthInput    ? FSynthInDev
                  : port == TPort::SynthOutput ? FSynthOutDev
                                               : FKbdInDev;
    device = entry + 1 < static_cast<int>(entries.size()) ? entry : -1;
    return entry;
}

bool TSynthSession::ChooseInput(TPort port, int entry) {
    // The synth's replies and a keyboard cannot share one device: taking it from the other
    // port needs the person's word.
    const bool synth = port == TPort::SynthInput;
    TMidiInput* in = synth ? FMidiSynthToPC.get() : FMidiKbdToPC.get();
    TMidiInput* other = synth ? FMidiKbdToPC.get() : FMidiSynthToPC.get();
    int& device = synth ? FSynthInDev : FKbdInDev;
    int& otherDevice = synth ? FKbdInDev : FSynthInDev;
    const TPort otherPort = synth ? TPort::KbdInput : TPort::SynthInput;
    // The entry is one of the list the person saw: the driver's list may have moved since.
    const std::vector<std::string> entries = ShownEntries(port);
    if (entry < 0 || entry >= static_cast<int>(entries.size()) || in == nullptr) {
        return false;
    }
    const std::string& text = entries[static_cast<size_t>(entry)];
    if (entry + 1 == static_cast<int>(entries.size())) {
        device = -1;
        in->StopAndClose();
        RememberDevice(port, NoDevice);
        return false;
    }
    if (entry == otherDevice) {
        if (FDialogs.MessageBox(TMessageKind::Error, synth ? KbdHasDevice : InputHasDevice,
                                TButtons::YesNo) != TAnswer::Yes) {
            return false;
        }
        otherDevice = -1;
        other->StopAndClose();
        RememberDevice(otherPort, NoDevice);
    }
    in->StopAndClose();
    // The choice names the device before it opens: a device that fails to open stays
    // chosen, closed, and its key keeps the old name.
    device = entry;
    // By name: the driver numbers its devices anew as they come and go, so the entry's
    // index may now be another device's. A device gone since raises its own error.
    in->SetProductName(text);
    in->OpenAndStart();
    RememberDevice(port, text);
    return true;
}

bool TSynthSession::ChooseOutput(int entry) {
    const std::vector<std::string> entries = ShownEntries(TPort::SynthOutput);
    if (entry < 0 || entry >= static_cast<int>(entries.size()) || !FMidiPCToSynth) {
        return false;
    }
    const std::string& text = entries[static_cast<size_t>(entry)];
    if (entry + 1 == static_cast<int>(entries.size())) {
        FSynthOutDev = -1;
        FMidiPCToSynth->Close();
        RememberDevice(TPort::SynthOutput, NoDevice);
        return false;
    }
    FMidiPCToSynth->Close();
    FSynthOutDev = entry;
    // An output that cannot be opened, gone since it was listed among them, stays closed
    // without a word; the search then sends nothing. It is found by name, as the driver's
    // numbers move when devices come and go.
    bool listed = true;
    try {
        FMidiPCToSynth->SetProductName(text);
    } catch (const EMidiOutputError&) {
        listed = false;
    }
    if (listed) {
        FMidiPCToSynth->Open();
    }
    RememberDevice(TPort::SynthOutput, text);
    return true;
}

void TSynthSession::RememberDevice(TPort port, const std::string& text) {
    if (FRememberDevices) {
        FIni.WriteString(DevicesSection, KeyOf(port), text);
    }
}

void TSynthSession::WriteDeviceChoices() {
    // A run that picked its ports for itself leaves the devices the person saved alone.
    if (!FRememberDevices) {
        return;
    }
    const auto write = [this](TPort port, int device) {
        const std::vector<std::string>& entries = ShownEntries(port);
        if (device >= 0 && device + 1 < static_cast<int>(entries.size())) {
            FIni.WriteString(DevicesSection, KeyOf(port), entries[static_cast<size_t>(device)]);
        }
    };
    write(TPort::SynthInput, FSynthInDev);
    write(TPort::SynthOutput, FSynthOutDev);
    write(TPort::KbdInput, FKbdInDev);
}

TPortStatus TSynthSession::PortStatus(TPort port) const {
    const std::optional<std::vector<std::string>>& kept =
        FPortLists[port == TPort::SynthOutput ? 1 : 0];
    const std::vector<std::string>& entries = kept ? *kept : PortEntries(port);
    const auto inputOpen = [](const std::unique_ptr<TMidiInput>& in) {
        return in && in->State() == TMidiInputState::misOpen;
    };
    TPortStatus ps;
    switch (port) {
    case TPort::SynthInput:
        ps.Device = FSynthInDev;
        ps.Open = inputOpen(FMidiSynthToPC);
        break;
    case TPort::SynthOutput:
        ps.Device = FSynthOutDev;
        ps.Open = FMidiPCToSynth && FMidiPCToSynth->State() == TMidiOutputState::mosOpen;
        break;
    case TPort::KbdInput:
        ps.Device = FKbdInDev;
        ps.Open = inputOpen(FMidiKbdToPC);
        break;
    }
    const bool listed = ps.Device >= 0 && ps.Device + 1 < static_cast<int>(entries.size());
    ps.Entry = listed ? ps.Device : static_cast<int>(entries.size()) - 1;
    ps.Name = entries[static_cast<size_t>(ps.Entry)];
    return ps;
}

void TSynthSession::FillStatus(TWorkspaceStatus& s) const {
    s.SynthFound = FSynthFound;
    s.AwaitingSynthDetails = FExpectHwConfig || FExpectChannel;
    s.OutputPending = OutputPending();
    s.SynthInput = PortStatus(TPort::SynthInput);
    s.SynthOutput = PortStatus(TPort::SynthOutput);
    s.KbdInput = PortStatus(TPort::KbdInput);
    s.TimeBetweenSysex = FSynth.TimeBetweenSysex;
    s.TimeBetweenPatches = FSynth.TimeBetweenPatches;
    s.CheckedSends = FSynth.CheckedSends;
    s.EditFile = FSynth.FileNames[TSynth::EditFile];
}

size_t TSynthSession::OutputPending() const {
    return FMidiPCToSynth ? FMidiPCToSynth->PendingBuffers() : 0;
}

// Receiving.

void TSynthSession::MidiSynthToPCMidiInput() {
    if (!FMidiSynthToPC) {
        return;
    }
    while (auto event = FMidiSynthToPC->GetMidiEvent()) {
        if (event->StatusByte == ActiveSensing || event->SysexByteCount == 0) {
            continue;
        }
        ReceiveSysex({event->SysexBytes.get(), event->SysexByteCount});
    }
}

void TSynthSession::MidiSynthToPCOverflow() {
    FDialogs.MessageBox(TMessageKind::Warning, OverflowWarning, TButtons::Ok);
}

void TSynthSession::MidiKbdToPCMidiInput() {
    if (!FMidiKbdToPC) {
        return;
    }
    while (auto event = FMidiKbdToPC->GetMidiEvent()) {
        if (event->StatusByte != ActiveSensing && FSynthOutDev != -1 && FMidiPCToSynth) {
            FMidiPCToSynth->PutMidiEvent(*event);
        }
    }
}

void TSynthSession::ReceiveSysex(std::span<const uint8_t> message) {
    if (message.empty() || message.size() > FRxBuffer.size()) {
        return;
    }
    std::memcpy(FRxBuffer.data(), message.data(), message.size());
    FRxLength = message.size();
    DispatchSysex();
}

void TSynthSession::DispatchSysex() {
    TBusy busy(FBusy);
    const std::span<const uint8_t> m(FRxBuffer.data(), FRxLength);
    if (sysex::IsEmuMessage(m)) {
        // Before the device check: an acknowledgement may carry its device id after the 55.
        if (FHooks.OfferHandshake(m)) {
            return;
        }
        if (!sysex::AcceptedFrom(m, FCtx.DeviceId)) {
            return;
        }
        if (FExpectChannel && HandleChannel(m)) {
            return;
        }
        if (FHooks.AwaitingDump() && FHooks.OfferDump({FRxBuffer.data(), FRxLength})) {
            return;
        }
        if (FExpectHwConfig) {
            // The first E-mu message uses up the expectation, reply or not.
            FExpectHwConfig = false;
            if (FHooks.HwConfig(m)) {
                return;
            }
        }
        FHooks.OfferCancel(m);
        return;
    }
    if (FExpectIdentity && FHooks.Identity(m)) {
        FExpectIdentity = false;
        FSynthFound = true;
    }
}

bool TSynthSession::HandleChannel(std::span<const uint8_t> message) {
    FExpectChannel = false;
    const auto channel = sysex::ParseChannelReply(message);
    if (!channel) {
        return false;
    }
    FSynthChannel = *channel;
    return true;
}

} // namespace velcora
