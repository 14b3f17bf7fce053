// Where the programs look for their settings file and their shipped data.
#include "ProgramPlaces.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace velcora;
using namespace velcora::test;
namespace fs = std::filesystem;

namespace {

/// Takes away the write permission of a folder for the test's life.
class TReadOnly {
public:
    // Removes the write bits of owner, group and others together, so no class of user can write
    // there while the object lives.
    explicit TReadOnly(std::string path) : FPath(std::move(path)) {
        fs::permissions(FPath,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Gives back only the owner's write bit, enough for the test's user to write into and empty
    // the folder again.
    ~TReadOnly() { fs::permissions(FPath, fs::perms::owner_write, fs::perm_options::add); }
    // Not copyable, so only one object restores the permissions.
    TReadOnly(const TReadOnly&) = delete;
    TReadOnly& operator=(const TReadOnly&) = delete;

private:
    std::string FPath;
};

} // namespace

TEST(ProgramPlaces, SettingsBesideAWritableProgramFolder) {
    TTempDir dir;
    const std::string program = dir.File("portable");
    const std::string config = dir.File("config/velcora");
    fs::create_directories(program);

    EXPECT_EQ(SettingsFilePath(program, config), program + "/Velcora.INI");
    // Choosing the portable place must not create the config folder as a side effect.
    EXPECT_FALSE(fs::exists(config)) << "a portable copy leaves the user's folders alone";
}

TEST(ProgramPlaces, SettingsInTheConfigFolderWhenTheProgramFolderTakesNoFiles) {
    TTempDir dir;
    const std::string config = dir.File("home/.config/velcora");
    // A path inside the temporary folder that is never created.
    const std::string missing = dir.File("gone");
    struct Case {
        const char* What;
        std::string Program;
    } cases[] = {{"missing program folder", missing}, {"no program folder", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFilePath(c.Program, config), config + "/Velcora.INI") << c.What;
        EXPECT_TRUE(fs::is_directory(config)) << c.What << ": the folder is made as needed";
        // Removes the config folder between cases, so each case checks again that SettingsFilePath
        // creates it.
        fs::remove_all(dir.File("home"));
    }
}

TEST(ProgramPlaces, SettingsInTheConfigFolderBesideAReadOnlyProgram) {
    TTempDir dir;
    const std::string bin = dir.File("usr/bin");
    const std::string config = dir.File("home/.config/velcora");
    fs::create_directories(bin);
    TReadOnly readOnly(bin);
    // Some users, such as root, can write despite the permission bits. The test is then skipped
    // rather than failing, since the read-only case cannot be reached.
    if (::access(bin.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    }

    EXPECT_EQ(SettingsFilePath(bin, config), config + "/Velcora.INI");
    EXPECT_TRUE(fs::is_directory(config));
    EXPECT_FALSE(fs::exists(bin + "/Velcora.INI"));
}

TEST(ProgramPlaces, DataBesideTheProgramOrInTheInstalledDataFolder) {
    TTempDir dir;
    const std::string portable = dir.File("portable");
    const std::string bin = dir.File("usr/bin");
    fs::create_directories(portable);
    fs::create_directories(bin);
    WriteBytes(portable + "/Default Composer.syx", {0xF0, 0xF7});

    // The portable folder holds Default Composer.syx, so data is looked for in it. The bare bin
    // folder maps to the sibling share folder: usr/bin becomes usr/share/velcora. A trailing slash
    // gives the same result.
    EXPECT_EQ(ProgramDataDir(portable), portable);
    EXPECT_EQ(ProgramDataDir(bin), dir.File("usr/share/velcora"));
    EXPECT_EQ(ProgramDataDir(bin + "/"), dir.File("usr/share/velcora"));
}

TEST(ProgramPlaces, SettingsOfAnInstalledProgramWhoseFolderIsWritable) {
    // Run by root, or from a staging folder: the installed program may write beside itself.
    struct Case {
        const char* What;
        bool IniBeside;
        bool DataBeside;
        bool ExpectBeside;
    } cases[] = {
        {"installed: the user's folder", false, false, false},
        {"installed, settings of earlier runs beside it: kept there", true, false, true},
        {"data beside it too (a portable copy): beside it", false, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder tree, so one case's files and config folder cannot affect
        // the next.
        TTempDir dir;
        const std::string bin = dir.File("usr/bin");
        const std::string config = dir.File("home/.config/velcora");
        fs::create_directories(bin);
        fs::create_directories(dir.File("usr/share/velcora"));
        WriteBytes(dir.File("usr/share/velcora/Default Composer.syx"), {0xF0, 0xF7});
        if (c.IniBeside) {
            WriteBytes(bin + "/Velcora.INI", {'[', ']'});
        }
        if (c.DataBeside) {
            WriteBytes(bin + "/Default Composer.syx", {0xF0, 0xF7});
        }

        // The settings file goes beside the program only when a settings file or a data file is
        // already there. Otherwise it goes to the config folder, even though bin is writable here.
        const std::string expected = (c.ExpectBeside ? bin : config) + "/Velcora.INI";
        EXPECT_EQ(SettingsFilePath(bin, config), expected) << c.What;
        // The config folder exists exactly when the settings go there, so it is created only when
        // needed.
        EXPECT_EQ(fs::exists(config), !c.ExpectBeside) << c.What;
    }
}
