#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velcora::test {

/// Where jackd keeps the registry of the servers running on the machine.
inline const std::string JackRegistryPath = "/dev/shm/jack-shm-registry";

/// A server slot the sweep freed.
struct TFreedServer {
    pid_t Pid = 0;
    std::string Name; ///< as jackd records it: "jack-<uid>:<server name>:"
};

/// What a sweep of the registry came to.
struct TRegistrySweep {
    /// False when the registry could not be read or written, or is not laid out as expected;
    /// nothing was changed then.
    bool Ok = false;
    std::string Error;
    std::vector<TFreedServer> Freed;
    /// Slots of servers that still run (or may: another user's process cannot be asked).
    int Live = 0;
};

/// Whether a process runs: kill(pid, 0) succeeds, or fails for want of permission.
bool ProcessRuns(pid_t pid);

/// Frees the slots of jackd's shared-memory registry whose server no longer runs. A jackd
/// ended by SIGKILL never frees its slot, and jackd reclaims a dead server's slot only for a
/// server of the same name: after eight dead servers of other names every new one fails with
/// "too many servers already active". A live server's slot is never touched. No registry is
/// no work. While the registry is JACK's own, it is changed under JACK's lock (lock false:
/// a copy of it, for a test).
TRegistrySweep ClearStaleJackServers(const std::string& path = JackRegistryPath,
                                     const std::function<bool(pid_t)>& runs = ProcessRuns,
                                     bool lock = true);

} // namespace velcora::test
