/*
 * Finds a MIDI system, keeps one listing client for inputs and one for outputs, and turns a device
 * id into a port name that handles open. Ids count only ports that are not the program's own, and
 * the list is rebuilt on every call, so an id stands for the device at that index right now.
 * Opening hands the new handle the port's listed name rather than its number, together with the
 * driver's shared error table. ErrorText looks up a code in that table first and in the standard
 * texts after it.
 */
#include "RtMidiDriver.h"

#include "MidiErrorText.h"
#include "MidiResult.h"
#include "PortNames.h"
#include "RtMidiErrorTable.h"
#include "RtMidiInHandle.h"
#include "RtMidiOutHandle.h"

#include <RtMidi.h>
#include <cstdlib>
#include <unistd.h>

namespace velcora {

namespace {

#ifdef __linux__
// The server name comes from JACK_DEFAULT_SERVER or is "default", so with the variable unset and
// uid 1000 the socket looked for is "jack_default_1000_0", first in /dev/shm/ and then in /tmp/.
bool JackServerRunning() {
    // Looking for the server's socket avoids a connection attempt, which prints complaints
    // when no server runs.
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // A variable set to an empty string counts as unset.
    const std::string name = (server && *server) ? server : "default";
    const std::string socket = "jack_" + name + "_" + std::to_string(getuid()) + "_0";
    for (const char* dir : {"/dev/shm/", "/tmp/"}) {
        if (access((dir + socket).c_str(), F_OK) == 0) {
            return true;
        }
    }
    return false;
}

// A sequencer device that exists but cannot be both read and written counts as absent.
bool AlsaSequencerPresent() {
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}
#endif

// An explicit choice wins, then VELCORA_MIDI_API, then the Linux probes with JACK tried before
// ALSA. Only the exact texts "alsa" and "jack" count; any other value falls through to the probes.
// Off Linux, Auto stays Auto, which ToRtMidi turns into RtMidi's own choice.
TRtMidiApi Resolve(TRtMidiApi api) {
    if (api != TRtMidiApi::Auto) {
        return api;
    }
    if (const char* forced = std::getenv("VELCORA_MIDI_API")) {
        const std::string value = forced;
        if (value == "alsa") {
            return TRtMidiApi::Alsa;
        }
        if (value == "jack") {
            return TRtMidiApi::Jack;
        }
    }
#ifdef __linux__
    if (JackServerRunning()) {
        return TRtMidiApi::Jack;
    }
    if (AlsaSequencerPresent()) {
        return TRtMidiApi::Alsa;
    }
    // The constructor makes no clients for None, so no device is listed.
    return TRtMidiApi::None;
#else
    return TRtMidiApi::Auto;
#endif
}

// None never gets here from the driver: the constructor returns before making clients, and without
// them no id passes the caps check.
RtMidi::Api ToRtMidi(TRtMidiApi api) {
    switch (api) {
    case TRtMidiApi::Alsa:
        return RtMidi::LINUX_ALSA;
    case TRtMidiApi::Jack:
        return RtMidi::UNIX_JACK;
    default:
        return RtMidi::UNSPECIFIED;
    }
}

// Installed on both listing clients so that errors RtMidi reports through the callback are dropped
// instead of shown.
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

TRtMidiDriver::TRtMidiDriver(TRtMidiApi api, std::string clientName)
    : FApi(Resolve(api)), FClientName(std::move(clientName)),
      FErrors(std::make_shared<TRtMidiErrorTable>()) {
    if (FApi == TRtMidiApi::None) {
        return;
    }
    // A MIDI system that cannot be reached leaves the driver without devices; the program
    // still starts.
    try {
        // Each client is tried on its own, so outputs can still be listed when the input client
        // fails, and the other way round.
        FInList = std::make_unique<RtMidiIn>(ToRtMidi(FApi), FClientName);
        FInList->setErrorCallback(&IgnoreError, nullptr);
    } catch (const RtMidiError&) {
        FInList.reset();
    }
    try {
        FOutList = std::make_unique<RtMidiOut>(ToRtMidi(FApi), FClientName);
        FOutList->setErrorCallback(&IgnoreError, nullptr);
    } catch (const RtMidiError&) {
        FOutList.reset();
    }
}

TRtMidiDriver::~TRtMidiDriver() = default;

// Names are collected in port order and include the program's own ports, so the index FindPortName
// returns is RtMidi's port number. Returns none when the device is gone or more than one name
// reads like it.
std::optional<unsigned int> TRtMidiDriver::PortNumber(RtMidi& client, const std::string& device) {
    std::vector<std::string> names;
    const unsigned int count = client.getPortCount();
    for (unsigned int port = 0; port < count; ++port) {
        names.push_back(client.getPortName(port));
    }
    // ALSA numbers a device anew when it is plugged in again between its listing and its
    // opening; the name alone still finds it when no other device reads the same.
    const std::optional<size_t> found = FindPortName(names, device);
    if (!found) {
        return std::nullopt;
    }
    // The index is below count, an unsigned int, so it fits.
    return static_cast<unsigned int>(*found);
}

bool TRtMidiDriver::IsOwnPort(const std::string& device, const std::string& clientName) {
    return IsOwnPortName(device, clientName);
}

// An id is an index into the returned list: if port 0 is one of the program's own and ports 1 and
// 2 are devices, the list is {1, 2} and id 0 means port 1. A missing client gives an empty list.
std::vector<unsigned int> TRtMidiDriver::DevicePorts(bool input) const {
    std::vector<unsigned int> ports;
    // The cast gives both branches of the conditional one pointer type.
    RtMidi* list = input ? static_cast<RtMidi*>(FInList.get()) : FOutList.get();
    if (list == nullptr) {
        return ports;
    }
    const unsigned int count = list->getPortCount();
    for (unsigned int port = 0; port < count; ++port) {
        if (!IsOwnPort(list->getPortName(port), FClientName)) {
            ports.push_back(port);
        }
    }
    return ports;
}

// Recounted on every call, so the count follows ports as they come and go.
uint32_t TRtMidiDriver::InDeviceCount() {
    return static_cast<uint32_t>(DevicePorts(true).size());
}

uint32_t TRtMidiDriver::OutDeviceCount() {
    return static_cast<uint32_t>(DevicePorts(false).size());
}

// FInList is set whenever the id passes the check, since an empty list is returned without a
// client. Only Name is filled; every other field keeps its default.
uint32_t TRtMidiDriver::InDeviceCaps(uint32_t id, TMidiInCaps& caps) {
    const std::vector<unsigned int> ports = DevicePorts(true);
    if (id >= ports.size()) {
        return TMidiResult::BadDeviceId;
    }
    caps = TMidiInCaps{};
    caps.Name = FInList->getPortName(ports[id]);
    return TMidiResult::NoError;
}

uint32_t TRtMidiDriver::OutDeviceCaps(uint32_t id, TMidiOutCaps& caps) {
    const std::vector<unsigned int> ports = DevicePorts(false);
    if (id >= ports.size()) {
        return TMidiResult::BadDeviceId;
    }
    caps = TMidiOutCaps{};
    caps.Name = FOutList->getPortName(ports[id]);
    return TMidiResult::NoError;
}

// The caller's handle is replaced only once the port has opened, so a failed open leaves it
// untouched and returns the handle's own code.
uint32_t TRtMidiDriver::InOpen(std::unique_ptr<IMidiInHandle>& handle, uint32_t id,
                               TMidiCallback callback, uintptr_t instance) {
    TMidiInCaps caps;
    if (InDeviceCaps(id, caps) != TMidiResult::NoError) {
        return TMidiResult::BadDeviceId;
    }
    // The handle shares the driver's error table, the one ErrorText consults first.
    auto opened = std::make_unique<TRtMidiInHandle>(FErrors, callback, instance);
    if (const uint32_t code = opened->Open(ToRtMidi(FApi), FClientName, caps.Name);
        code != TMidiResult::NoError) {
        return code;
    }
    handle = std::move(opened);
    return TMidiResult::NoError;
}

uint32_t TRtMidiDriver::OutOpen(std::unique_ptr<IMidiOutHandle>& handle, uint32_t id,
                                TMidiCallback callback, uintptr_t instance) {
    TMidiOutCaps caps;
    if (OutDeviceCaps(id, caps) != TMidiResult::NoError) {
        return TMidiResult::BadDeviceId;
    }
    auto opened = std::make_unique<TRtMidiOutHandle>(FErrors, callback, instance);
    if (const uint32_t code = opened->Open(ToRtMidi(FApi), FClientName, caps.Name);
        code != TMidiResult::NoError) {
        return code;
    }
    handle = std::move(opened);
    return TMidiResult::NoError;
}

// Returns false only when neither the driver's table nor the standard texts know the code.
bool TRtMidiDriver::ErrorText(uint32_t code, std::string& text) {
    return FErrors->Text(code, text) || StandardMidiErrorText(code, text);
}

} // namespace velcora
