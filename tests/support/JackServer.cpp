/*
 * Runs a private jackd for each test and provides MIDI helpers around it. TJackServer gives each
 * server a name unique to this process, sweeps stale registry slots, and starts jackd on the dummy
 * back end. It then polls for up to 15 s until the server's socket exists and a probe client
 * connects. Only then does it set JACK_DEFAULT_SERVER, which later clients opened in this process
 * use; Stop undoes this and deletes the log. TJackThrough copies MIDI from its input port to its
 * output port each cycle, and JackMidiPorts and JackConnections open a short-lived probe client on
 * the default server.
 */
#include "JackServer.h"

#include "ChildProcess.h"
#include "JackRegistry.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>
#include <unistd.h>

namespace velcora::test {

namespace {
// Atomic, so servers made on different threads still get distinct numbers.
std::atomic<int> gServerCount{0};

bool SocketExists(const std::string& server) {
    // The socket name combines the server's name and the user id; either folder counts.
    const std::string socket = "jack_" + server + "_" + std::to_string(getuid()) + "_0";
    return access(("/dev/shm/" + socket).c_str(), F_OK) == 0 ||
           access(("/tmp/" + socket).c_str(), F_OK) == 0;
}
} // namespace

TJackServer::TJackServer(const TJackServerOptions& options) {
    // For example, the third server of process 4242 is "velcora_test_4242_2", logging to
    // /tmp/velcora_test_4242_2.log.
    FName = "velcora_test_" + std::to_string(getpid()) + "_" + std::to_string(gServerCount++);
    FLog = "/tmp/" + FName + ".log";

    // Servers killed outright (a machine's clean-up does so) keep their registry slots, and
    // with eight of them taken no new server starts.
    ClearStaleJackServers();

    std::vector<std::string> args = {"jackd", "--no-realtime"};
    if (options.Sync) {
        args.emplace_back("--sync");
    }
    // A time-out of 0 or less leaves jackd's own default.
    if (options.ClientTimeoutMs > 0) {
        args.insert(args.end(), {"-t", std::to_string(options.ClientTimeoutMs)});
    }
    args.insert(args.end(),
                {"-n", FName, "-d", "dummy", "-r", "48000", "-p", std::to_string(options.Period)});
    // The dummy back end needs no hardware, and no audio device is to be reserved.
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    FServer = std::make_unique<TChild>(args, FLog);
    if (!FServer->Started()) {
        FServer.reset();
        FReason = "cannot fork to start jackd";
        return;
    }

    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
        if (FServer->Exited()) {
            // An exit status of 127 is taken to mean jackd is not installed; any other early exit
            // points to the log.
            FReason = FServer->Wait(std::chrono::milliseconds(0)) == 127
                          ? "jackd is not installed (package jackd2)"
                          : "jackd exited at start (log: " + FLog + ")";
            FServer.reset();
            return;
        }
        // The socket appearing is not enough; only a client that actually connects proves the
        // server accepts clients. JackNoStartServer keeps libjack from starting a server of its
        // own under that name.
        if (SocketExists(FName)) {
            jack_status_t st;
            jack_client_t* probe = jack_client_open(
                "velcora_probe", jack_options_t(JackNoStartServer | JackServerName), &st,
                FName.c_str());
            if (probe != nullptr) {
                jack_client_close(probe);
                setenv("JACK_DEFAULT_SERVER", FName.c_str(), 1);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FReason = "jackd did not answer within 15 s (log: " + FLog + ")";
    // On time-out FServer is still set, so Stop drops it and deletes the log; FReason stays set.
    Stop();
}

TJackServer::~TJackServer() {
    Stop();
}

void TJackServer::Stop() {
    // Stop can be called more than once: once FServer is empty, the destructor's call does
    // nothing.
    if (!FServer) {
        return;
    }
    FServer.reset();
    unsetenv("JACK_DEFAULT_SERVER");
    unlink(FLog.c_str());
}

TJackThrough::TJackThrough(const std::string& clientName) {
    jack_status_t status;
    FClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (FClient == nullptr) {
        return;
    }
    // JACK may change the requested name when it is taken, so the name it actually gave is kept.
    FName = jack_get_client_name(FClient);
    FIn = jack_port_register(FClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    FOut = jack_port_register(FClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (FIn == nullptr || FOut == nullptr ||
        jack_set_process_callback(FClient, &TJackThrough::Process, this) != 0 ||
        jack_activate(FClient) != 0) {
        // If any step fails, FClient ends up null and the destructor does nothing.
        jack_client_close(FClient);
        FClient = nullptr;
    }
}

TJackThrough::~TJackThrough() {
    if (FClient != nullptr) {
        jack_deactivate(FClient);
        jack_client_close(FClient);
    }
}

int TJackThrough::Process(jack_nframes_t frames, void* self) {
    auto* through = static_cast<TJackThrough*>(self);
    void* in = jack_port_get_buffer(through->FIn, frames);
    void* out = jack_port_get_buffer(through->FOut, frames);
    // The output buffer must be cleared every cycle before events are written to it. Each event
    // readable from the input is copied with its frame offset; an event that cannot be read is
    // skipped.
    jack_midi_clear_buffer(out);
    const uint32_t count = jack_midi_get_event_count(in);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) == 0) {
            jack_midi_event_write(out, event.time, event.buffer, event.size);
        }
    }
    return 0;
}

// Substring match on full port names; an empty pattern matches every MIDI port, and no server
// gives an empty list.
std::vector<std::string> JackMidiPorts(const std::string& pattern) {
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("velcora_probe", JackNoStartServer, &status);
    if (client == nullptr) {
        return names;
    }
    // Flags 0 list both input and output ports.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    for (const char** p = ports; p && *p; ++p) {
        if (std::string(*p).find(pattern) != std::string::npos) {
            names.emplace_back(*p);
        }
    }
    jack_free(ports);
    jack_client_close(client);
    return names;
}

std::string JackConnections() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("velcora_probe", JackNoStartServer, &status);
    if (client == nullptr) {
        return "no server";
    }
    std::string text;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    for (const char** p = ports; p && *p; ++p) {
        text += std::string(*p) + " ->";
        // A port with no connections yields a null list, so its line ends at "->".
        const char** links = jack_port_get_all_connections(client, jack_port_by_name(client, *p));
        for (const char** l = links; l && *l; ++l) {
            text += " " + std::string(*l);
        }
        jack_free(links);
        text += "\n";
    }
    jack_free(ports);
    jack_client_close(client);
    return text;
}

} // namespace velcora::test
