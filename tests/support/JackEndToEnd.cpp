/*
 * Points a test's home and config folders into its own folder, and assembles failure messages from
 * the ends of the logs plus the JACK connections.
 */
#include "JackEndToEnd.h"

#include "TempDir.h"

#include <cstdlib>

namespace velcora::test {

void UseAsHome(const TTempDir& dir) {
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
}

std::string FailureLogs(const std::string& synthLog, const TJackServer& server) {
    const auto tail = [](const std::string& text) {
        // Keeps the last 4000 characters; shorter text stays whole.
        return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    };
    return "synth log (end):\n" + tail(ReadText(synthLog)) + "\njackd log (end):\n" +
           tail(ReadText(server.LogPath())) + "\n" + JackConnections();
}

} // namespace velcora::test
