/*
 * Frees the slots of dead servers in jackd's shared-memory registry file. The sweep opens the file
 * and takes JACK's registry lock through a System V semaphore. It checks the header's magic,
 * header length and recorded size against the file, then asks runs about each slot with a positive
 * pid. The slots of dead servers are overwritten in place with zeroed slots. TRegistryLock and
 * TFile release the semaphore and the descriptor on every return; the lock, made later, is
 * released first.
 */
#include "JackRegistry.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velcora::test {

namespace {

// jackd's registry: a header with the table of servers, then the table of shared-memory
// segments, which jackd itself frees at start for every allocator that no longer runs.
constexpr uint32_t RegistryMagic = 0x4a41434b; // "JACK"
constexpr int MaxServers = 8;
constexpr size_t ServerNameSize = 256 + 1;
// The lock every jackd and libjack takes around a change of the registry.
constexpr key_t RegistryLockKey = 0x282929;

struct TServerSlot {
    pid_t Pid;
    char Name[ServerNameSize];
};

struct TRegistryHeader {
    uint32_t Magic;
    uint16_t Protocol;
    int32_t Type;
    int32_t Size;
    int32_t HeaderLength;
    int32_t EntryLength;
    TServerSlot Servers[MaxServers];
};
// Pins the padding of both structs to jackd's layout, since whole slots are copied to and from the
// file.
static_assert(sizeof(TServerSlot) == 264 && sizeof(TRegistryHeader) == 2136,
              "jackd's registry header on Linux");

/// Holds JACK's registry lock, when there is one: no jackd ever ran without it.
class TRegistryLock {
public:
    explicit TRegistryLock(bool take) {
        if (!take) {
            return;
        }
        // A count and flags of 0 only look up an existing set: when none exists no lock is taken
        // and Failed stays false.
        FId = semget(RegistryLockKey, 0, 0);
        if (FId == -1) {
            return;
        }
        // Waits until the semaphore can be decremented; SEM_UNDO makes the kernel give it back if
        // this process dies while holding it.
        sembuf op{0, -1, SEM_UNDO};
        while (semop(FId, &op, 1) == -1) {
            // A wait cut short by a signal is retried; any other error fails the sweep.
            if (errno != EINTR) {
                FId = -1;
                FFailed = true;
                return;
            }
        }
    }
    ~TRegistryLock() {
        if (FId != -1) {
            sembuf op{0, 1, SEM_UNDO};
            semop(FId, &op, 1);
        }
    }
    TRegistryLock(const TRegistryLock&) = delete;
    TRegistryLock& operator=(const TRegistryLock&) = delete;
    bool Failed() const { return FFailed; }

private:
    int FId = -1;
    bool FFailed = false;
};

class TFile {
public:
    // Opened for writing because freed slots are written back; O_CLOEXEC keeps processes started
    // later from inheriting the descriptor.
    explicit TFile(const std::string& path) : FFd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~TFile() {
        if (FFd != -1) {
            close(FFd);
        }
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

std::string Why(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

bool ProcessRuns(pid_t pid) {
    // EPERM counts as running: such a process exists but belongs to another user.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

TRegistrySweep ClearStaleJackServers(const std::string& path,
                                     const std::function<bool(pid_t)>& runs, bool lock) {
    TRegistrySweep sweep;
    const TFile file(path);
    if (file.Fd() == -1) {
        // A missing registry is a successful sweep with nothing freed; any other open error fails
        // it.
        sweep.Ok = errno == ENOENT;
        if (!sweep.Ok) {
            sweep.Error = Why("cannot open " + path);
        }
        return sweep;
    }
    const TRegistryLock locked(lock);
    if (locked.Failed()) {
        sweep.Error = Why("cannot take JACK's registry lock");
        return sweep;
    }
    struct stat st {};
    TRegistryHeader header{};
    if (fstat(file.Fd(), &st) != 0 || st.st_size < static_cast<off_t>(sizeof header) ||
        pread(file.Fd(), &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        sweep.Error = path + " is too short for JACK's registry";
        return sweep;
    }
    // Size must equal the file's length; any mismatch leaves the file untouched.
    if (header.Magic != RegistryMagic ||
        header.HeaderLength != static_cast<int32_t>(sizeof header) || header.Size != st.st_size) {
        sweep.Error = path + " is not laid out as this jackd's registry: left as it is";
        return sweep;
    }
    // Walks the in-memory copy; each dead slot is written back at its offset within the header,
    // which is also its offset in the file, since the header was read from offset 0.
    for (TServerSlot& slot : header.Servers) {
        // A pid that is no process's (0: a free slot; below: never a server's) stays as it is.
        if (slot.Pid <= 0) {
            continue;
        }
        if (runs(slot.Pid)) {
            ++sweep.Live;
            continue;
        }
        TFreedServer freed;
        freed.Pid = slot.Pid;
        // strnlen bounds the name even when its buffer holds no zero byte.
        freed.Name.assign(slot.Name, strnlen(slot.Name, sizeof slot.Name));
        const TServerSlot empty{};
        const off_t at = static_cast<off_t>(reinterpret_cast<const char*>(&slot) -
                                            reinterpret_cast<const char*>(&header));
        if (pwrite(file.Fd(), &empty, sizeof empty, at) != static_cast<ssize_t>(sizeof empty)) {
            sweep.Error = Why("cannot write " + path);
            return sweep;
        }
        sweep.Freed.push_back(std::move(freed));
    }
    sweep.Ok = true;
    return sweep;
}

} // namespace velcora::test
