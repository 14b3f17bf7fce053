// The sweep of jackd's server registry the JACK tests run before they start a server: the
// slots of servers that no longer run are freed, a live server's never. Every case works on a
// registry made in a temporary folder; the machine's own is never touched.
#include "JackRegistry.h"

#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velcora::test;

namespace {

// jackd's layout on Linux: the header (magic, protocol, type, size, header and entry
// lengths, eight server slots of a pid and a 257-byte name), then 256 segment entries.
constexpr size_t RegistrySize = 70744;
constexpr size_t HeaderSize = 2136;
constexpr size_t SlotSize = 264;

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

size_t SlotAt(int slot) {
    return 24 + static_cast<size_t>(slot) * SlotSize;
}

/// A registry with one server per pid (0: a free slot), and its segment table filled with a
/// pattern the sweep must leave as it is.
std::vector<uint8_t> Registry(const std::vector<pid_t>& servers) {
    std::vector<uint8_t> bytes(RegistrySize);
    Put32(bytes, 0, 0x4a41434b);
    Put32(bytes, 8, 1); // POSIX shared memory
    Put32(bytes, 12, RegistrySize);
    Put32(bytes, 16, HeaderSize);
    Put32(bytes, 20, 268);
    for (size_t i = 0; i < servers.size(); ++i) {
        const size_t at = SlotAt(static_cast<int>(i));
        Put32(bytes, at, static_cast<uint32_t>(servers[i]));
        if (servers[i] != 0) {
            const std::string name = "jack-0:server" + std::to_string(i) + ":";
            std::memcpy(bytes.data() + at + 4, name.data(), name.size());
        }
    }
    for (size_t at = HeaderSize; at < RegistrySize; ++at) {
        bytes[at] = static_cast<uint8_t>(at * 7);
    }
    return bytes;
}

/// The pid of a process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(JackRegistry, TheSlotsOfServersThatEndedAreFreedAndALiveOnesKept) {
    TTempDir dir;
    const std::string path = dir.File("jack-shm-registry");
    const pid_t live = getpid();
    const pid_t ended = EndedProcess();
    const std::vector<uint8_t> before = Registry({live, ended, 0, ended});
    WriteBytes(path, before);

    const TRegistrySweep sweep = ClearStaleJackServers(path, ProcessRuns, false);
    ASSERT_TRUE(sweep.Ok) << sweep.Error;
    EXPECT_EQ(sweep.Live, 1);
    ASSERT_EQ(sweep.Freed.size(), 2u);
    EXPECT_EQ(sweep.Freed[0].Pid, ended);
    EXPECT_EQ(sweep.Freed[0].Name, "jack-0:server1:");
    EXPECT_EQ(sweep.Freed[1].Name, "jack-0:server3:");

    std::vector<uint8_t> expected = before;
    for (int slot : {1, 3}) {
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(SlotAt(slot)), SlotSize, 0);
    }
    const std::vector<uint8_t> after = ReadBytes(path);
    EXPECT_EQ(Get32(after, SlotAt(0)), static_cast<uint32_t>(live));
    EXPECT_TRUE(after == expected) << "only the two slots of the ended server change";

    // Once swept, a sweep finds nothing more to free.
    const TRegistrySweep again = ClearStaleJackServers(path, ProcessRuns, false);
    EXPECT_TRUE(again.Ok);
    EXPECT_TRUE(again.Freed.empty());
    EXPECT_EQ(again.Live, 1);
}

TEST(JackRegistry, AFileNotLaidOutAsTheRegistryIsLeftAsItIs) {
    const auto with = [](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = Registry({EndedProcess()});
        Put32(bytes, at, value);
        return bytes;
    };
    std::vector<uint8_t> shortFile = Registry({EndedProcess()});
    shortFile.resize(HeaderSize - 1);
    std::vector<uint8_t> longer = Registry({EndedProcess()});
    longer.resize(RegistrySize + 8);
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"another magic number", with(0, 0x4a41434c)},
        {"another header length", with(16, HeaderSize + 4)},
        {"a size that is not the file's", with(12, RegistrySize - 268)},
        {"a file of another size", longer},
        {"shorter than a header", shortFile},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        const std::string path = dir.File("jack-shm-registry");
        WriteBytes(path, c.Bytes);
        const TRegistrySweep sweep = ClearStaleJackServers(
            path, [](pid_t) { return false; }, false);
        EXPECT_FALSE(sweep.Ok);
        EXPECT_FALSE(sweep.Error.empty());
        EXPECT_TRUE(sweep.Freed.empty());
        EXPECT_TRUE(ReadBytes(path) == c.Bytes);
    }
}

TEST(JackRegistry, NoRegistryIsNoWork) {
    TTempDir dir;
    const TRegistrySweep sweep =
        ClearStaleJackServers(dir.File("jack-shm-registry"), ProcessRuns, false);
    EXPECT_TRUE(sweep.Ok) << sweep.Error;
    EXPECT_TRUE(sweep.Freed.empty());
}

TEST(JackRegistry, AProcessIsTakenForRunningUnlessItIsGone) {
    EXPECT_TRUE(ProcessRuns(getpid()));
    EXPECT_TRUE(ProcessRuns(1)) << "init runs, whoever may signal it";
    EXPECT_FALSE(ProcessRuns(EndedProcess()));
}
