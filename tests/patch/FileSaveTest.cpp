// Saving never loses the file that was there: atomic writes, the backup and their failures,
// each told in the text the person reads.
#include "FileSave.h"

#include "PatchMessages.h"
#include "SafeFile.h"
#include "TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Counts the folder's entries, to show that a save leaves no temporary file or backup behind.
size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

// While one of these lives, writes fail once the given number of bytes is written, reported as
// ENOSPC. The destructor turns the fault off again so later tests write normally.
struct TWriteFaults {
    explicit TWriteFaults(size_t after) { test_hooks::FailWritesAfter(after); }
    ~TWriteFaults() { test_hooks::FailWritesAfter(std::nullopt); }
};

// New is 5000 bytes, so a fault after 1000 bytes strikes in the middle of writing it.
const std::vector<uint8_t> Old = {'o', 'l', 'd'};
const std::vector<uint8_t> New(5000, 'n');

} // namespace

// "BAK" replaces the last three characters, so "/a/abc" becomes "/a/BAK". When the result would
// equal the path, ignoring letter case, ".BAK" is appended instead: "/a/bank.bak" becomes
// "/a/bank.bak.BAK".
TEST(BackupName, ReplacesTheLastThreeCharactersAndNeverNamesTheFileItself) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/bank.syx", "/a/bank.BAK"},
        {"lib.lib", "lib.BAK"},
        {"/a.b/x", "/a.b/xBAK"},
        {"/a/abc", "/a/BAK"},
        // The replaced name would be the file itself, also to a file system that ignores
        // letter case: ".BAK" is appended instead.
        {"/a/bank.BAK", "/a/bank.BAK.BAK"},
        {"/a/bank.bak", "/a/bank.bak.BAK"},
        {"/a/xBaK", "/a/xBaK.BAK"},
        {"/a/BAK", "/a/BAK.BAK"},
        {"bak", "bak.BAK"},
    };
    for (const auto& [path, backup] : cases) {
        EXPECT_EQ(BackupName(path), backup) << path;
    }
}

TEST(AtomicWrite, SavingOverABackupKeepsTheOldFileBesideIt) {
    TTempDir dir;
    const std::string path = dir.File("bank.BAK");
    WriteBytes(path, Old);
    EXPECT_TRUE(SaveFileBytes(path, New, true).Ok);
    EXPECT_EQ(ReadBytes(path), New);
    EXPECT_EQ(ReadBytes(dir.File("bank.BAK.BAK")), Old);
}

// After two writes to one path the folder holds one file, so the temporary file is gone after each
// replacement.
TEST(AtomicWrite, NewFileAndReplacement) {
    TTempDir dir;
    const std::string path = dir.File("f.syx");
    ASSERT_TRUE(WriteFileAtomically(path, Old).Ok);
    EXPECT_EQ(ReadBytes(path), Old);
    ASSERT_TRUE(WriteFileAtomically(path, New).Ok);
    EXPECT_EQ(ReadBytes(path), New);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicWrite, AWriteFailingHalfWayLeavesTheOldFile) {
    // Both with and without a backup, a failed write must leave the old content and exactly one
    // file, so neither a temporary file nor a backup remains.
    for (const bool backup : {false, true}) {
        TTempDir dir;
        const std::string path = dir.File("bank.syx");
        WriteBytes(path, Old);
        TWriteFaults faults(1000);
        const TSaveOutcome saved = SaveFileBytes(path, New, backup);
        EXPECT_FALSE(saved.Ok);
        EXPECT_EQ(saved.Error, msg::CantSave(path, std::strerror(ENOSPC)));
        EXPECT_EQ(ReadBytes(path), Old);
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file or backup left behind";
    }
}

TEST(AtomicWrite, AFailedBackupRenameNeverOverwritesTheFile) {
    TTempDir dir;
    const std::string path = dir.File("bank.syx");
    WriteBytes(path, Old);
    // A folder under the backup's name makes the rename fail, even for root.
    std::filesystem::create_directory(dir.File("bank.BAK"));
    // The folder is given a file so that it is not empty.
    WriteBytes(dir.File("bank.BAK/keep"), Old);
    const TSaveOutcome saved = SaveFileBytes(path, New, true);
    EXPECT_FALSE(saved.Ok);
    EXPECT_EQ(saved.Error, msg::CantBackup(dir.File("bank.BAK"), std::strerror(EISDIR)));
    EXPECT_EQ(ReadBytes(path), Old);
    // The two entries are bank.syx and the folder, and nothing else is left.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

// The old backup's content is dropped; the backup now holds what the file held before this save.
TEST(AtomicWrite, AnOldBackupIsReplacedByTheNewOne) {
    TTempDir dir;
    const std::string path = dir.File("bank.syx");
    WriteBytes(path, Old);
    WriteBytes(dir.File("bank.BAK"), {'x'});
    EXPECT_TRUE(SaveFileBytes(path, New, true).Ok);
    EXPECT_EQ(ReadBytes(path), New);
    EXPECT_EQ(ReadBytes(dir.File("bank.BAK")), Old);
}

TEST(AtomicWrite, ReadOnlyFolder) {
    // Root ignores folder permissions, so the EACCES failure below would not happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; the write fault test covers this";
    }
    TTempDir dir;
    const std::string path = dir.File("bank.syx");
    WriteBytes(path, Old);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const TSaveOutcome saved = SaveFileBytes(path, New, false);
    EXPECT_FALSE(saved.Ok);
    EXPECT_EQ(saved.Error, msg::CantSave(path, std::strerror(EACCES)));
    EXPECT_EQ(ReadBytes(path), Old);
}

// The result holds at most the asked count, and fewer when the file is shorter. A missing path
// fails, and so does a folder.
TEST(ReadFilePrefix, ReadsAtMostWhatIsAskedFor) {
    TTempDir dir;
    const std::string path = dir.File("big");
    WriteBytes(path, New);
    auto r = ReadFilePrefix(path, 100);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Bytes.size(), 100u);
    r = ReadFilePrefix(path, 1 << 20);
    EXPECT_EQ(r.Bytes.size(), New.size());
    EXPECT_FALSE(ReadFilePrefix(dir.File("missing"), 10).Ok);
    EXPECT_FALSE(ReadFilePrefix(dir.Path(), 10).Ok);
}
