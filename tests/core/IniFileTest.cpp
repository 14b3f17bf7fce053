// The settings file: Windows profile-file behaviour on reads and writes.
#include "IniFile.h"

#include "SafeFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// The text mixes a semicolon comment, a hash comment holding an equals sign, blank lines, spaces
// around keys and values, a backslash path with a space, a value with a double inner space, and a
// section whose name "Proteus 2000_1" would match only as a prefix, so the read cases below can
// probe each of these.
const char* const HandEdited = "; Velcora settings, edited by hand\n"
                               "\n"
                               "[General]\n"
                               "  FromTo =  Selected  \n"
                               "LoadSave=AllBanks\n"
                               "# a comment with = in it\n"
                               "\n"
                               "[Proteus 2000_16]\n"
                               "PatchLib=C:\\Libs\\My Pads.lib\n"
                               "TimeBetweenSysex = 60\n"
                               "\n"
                               "[MidiDevices]\n"
                               "Input=USB MIDI Interface  In\n";

} // namespace

TEST(IniFile, Reads) {
    struct Case {
        const char* Section;
        const char* Key;
        const char* Expected; // with the default "dflt"
    };
    // Read from the cases: section and key match without regard to case, values are trimmed at
    // both ends but keep inner runs of spaces, a section name must match whole, comment lines
    // never yield keys even with an equals sign, and an empty section name finds nothing.
    const Case cases[] = {
        {"General", "FromTo", "Selected"},
        {"general", "FROMTO", "Selected"},
        {"General", "LoadSave", "AllBanks"},
        {"General", "InsertMode", "dflt"},
        {"Proteus 2000_16", "PatchLib", "C:\\Libs\\My Pads.lib"},
        {"PROTEUS 2000_16", "timebetweensysex", "60"},
        {"Proteus 2000_1", "PatchLib", "dflt"},
        {"MidiDevices", "Input", "USB MIDI Interface  In"},
        {"Missing", "Input", "dflt"},
        {"General", "# a comment with", "dflt"},
        {"", "FromTo", "dflt"},
    };
    for (const auto& c : cases) {
        // value_or folds "not found" into "dflt", so one Expected column covers hits and misses
        // alike.
        EXPECT_EQ(TIniFile::Lookup(HandEdited, c.Section, c.Key).value_or("dflt"), c.Expected)
            << c.Section << "/" << c.Key;
    }
}

TEST(IniFile, FirstOfTwoEqualSectionsAndKeysWins) {
    // "[a]" repeats "[A]" when case is ignored; k gives 1, not 2 or 3, and j, which sits only in
    // the second copy, is not found, so the search stops in the first matching section.
    const char* text = "[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n";
    EXPECT_EQ(TIniFile::Lookup(text, "A", "k"), "1");
    EXPECT_EQ(TIniFile::Lookup(text, "A", "j"), std::nullopt);
}

// Spaces are trimmed, both "$" and "0x" mark hex ($1F is 31, 0x10 is 16), a letter O or a trailing
// unit makes the value no number, and the range is that of a 32-bit int.
TEST(IniFile, Integers) {
    struct Case {
        const char* Value;
        std::optional<int> Expected;
    } cases[] = {{"40", 40},
                 {" -5 ", -5},
                 {"$1F", 31},
                 {"0x10", 16},
                 {"", std::nullopt},
                 {"4O", std::nullopt},
                 {"12 ms", std::nullopt},
                 {"2147483647", 2147483647},
                 {"2147483648", std::nullopt},
                 {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(TIniFile::ParseInteger(c.Value), c.Expected) << c.Value;
    }
}

TEST(IniFile, Writes) {
    struct Case {
        const char* What;
        const char* Before;
        const char* Section;
        const char* Key;
        const char* Value;
        const char* After;
    };
    // Update returns the new text. The cases show that a replaced line keeps its key spelling and
    // spacing, a new key goes straight after the section's last non-blank line, a new section
    // follows a blank line and gets the missing final line end, CRLF files get CRLF on new lines
    // too, and values are stored verbatim.
    const Case cases[] = {
        {"new file", "", "General", "FromTo", "Bank", "[General]\nFromTo=Bank\n"},
        {"replace keeps spelling and spacing", "[General]\n  fromto =  Bank\n", "GENERAL", "FromTo",
         "Selected", "[General]\n  fromto =  Selected\n"},
        {"new key after the section's last line", "[A]\nx=1\n\n[B]\ny=2\n", "a", "z", "3",
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"new section at the end", "[A]\nx=1", "Proteus 2000_16", "BlankFile", "b.syx",
         "[A]\nx=1\n\n[Proteus 2000_16]\nBlankFile=b.syx\n"},
        {"Windows line ends are kept", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
        {"a new key with Windows line ends", "[A]\r\nx=1\r\n", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"value with = and spaces", "", "A", "x", "a = b ", "[A]\nx=a = b \n"},
        {"section header only", "[A]", "A", "x", "1", "[A]\nx=1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TIniFile::Update(c.Before, c.Section, c.Key, c.Value), c.After) << c.What;
    }
}

TEST(IniFile, AHandEditedFileKeepsEverythingButTheKey) {
    TTempDir dir;
    TIniFile ini(dir.File("Velcora.INI"));
    WriteText(ini.Path(), HandEdited);
    ASSERT_TRUE(ini.WriteInteger("proteus 2000_16", "TimeBetweenSysex", 45));
    std::string expected = HandEdited;
    // Only the four characters "= 60" become "= 45"; every other byte must come back as it was
    // written.
    expected.replace(expected.find("= 60"), 4, "= 45");
    EXPECT_EQ(ReadText(ini.Path()), expected);
    EXPECT_EQ(ini.ReadInteger("Proteus 2000_16", "TimeBetweenSysex", 40), 45);
    EXPECT_EQ(ini.ReadString("General", "FromTo", "Bank"), "Selected");
}

TEST(IniFile, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    TTempDir dir;
    TIniFile ini(dir.File("Velcora.INI"));
    // Reading a missing file gives the defaults and must not create it; the first WriteString
    // does.
    EXPECT_EQ(ini.ReadString("General", "FromTo", "Bank"), "Bank");
    EXPECT_EQ(ini.ReadInteger("Proteus 2000_16", "TimeBetweenPatches", 400), 400);
    EXPECT_FALSE(FileExists(ini.Path()));
    ASSERT_TRUE(ini.WriteString("Proteus 2000_16", "PatchLib", "/home/me/My Pads.lib"));
    ASSERT_TRUE(ini.WriteString("Proteus 2000_16", "UserBank0", "x.syx"));
    EXPECT_EQ(ReadText(ini.Path()), "[Proteus 2000_16]\nPatchLib=/home/me/My Pads.lib\n"
                                    "UserBank0=x.syx\n");
    // PatchLib holds a path, which ParseInteger rejects, so the default -1 is returned.
    EXPECT_EQ(ini.ReadInteger("Proteus 2000_16", "PatchLib", -1), -1)
        << "a value that is no number gives the default";
}

TEST(IniFile, RefusedAndFailedWritesKeepTheFile) {
    TTempDir dir;
    TIniFile ini(dir.File("Velcora.INI"));
    WriteText(ini.Path(), HandEdited);
    // A value with line ends would add a new section line, so it is refused like the empty key and
    // the section name containing "]".
    EXPECT_FALSE(ini.WriteString("General", "FromTo", "Bank\n[General]\nLoadSave=Bank"));
    EXPECT_FALSE(ini.WriteString("General", "", "x"));
    EXPECT_FALSE(ini.WriteString("Gen]eral", "a", "x"));
    // The hook makes the write fail partway; the file must still read back as it was.
    test_hooks::FailWritesAfter(10);
    EXPECT_FALSE(ini.WriteString("General", "FromTo", "Bank"));
    // Resetting the hook before reading back keeps later writes in this and other tests working.
    test_hooks::FailWritesAfter(std::nullopt);
    EXPECT_EQ(ReadText(ini.Path()), HandEdited);
}
