#pragma once

#include "JackServer.h"

#include <string>

// What the end-to-end tests share that run the program and velcora-virtual-synth as clients of
// a private JACK server.
namespace velcora::test {

class TTempDir;

/// Periods of about 21 ms keep a bank's 128 request-and-answer rounds short. On a busy machine
/// the server waits for a late client (synchronous mode, long time-out) rather than letting it
/// miss a cycle's MIDI, which a send could not even notice. Each test starts a server of its
/// own: one that a test leaves broken stays with it.
inline constexpr TJackServerOptions EndToEndServer{
    .Period = 1024, .Sync = true, .ClientTimeoutMs = 20000};

/// Points HOME and XDG_CONFIG_HOME into the test's folder, so that the per-model folders and
/// the settings of this process and of every process it starts go there.
void UseAsHome(const TTempDir& dir);

/// What a failed test prints: the ends of the synth's log and of the server's, and every MIDI
/// port's connections.
std::string FailureLogs(const std::string& synthLog, const TJackServer& server);

} // namespace velcora::test
