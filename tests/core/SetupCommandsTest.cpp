// The MIDI setup dialog's commands on their own, over a synth session on the in-process
// driver: which choices look for the synth, what is remembered in the settings file and when,
// and which blank files are taken.
#include "SetupCommands.h"

#include "DumpMaker.h"
#include "RecordingView.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;

// The section that stands for the identified synth's. NameSection points the synth at it so the
// commands write there. Key reads from it, so a test that leaves the section empty expects "-" for
// every key.
const std::string SynthSection = "Proteus 2000_0";

// The commands are built over the rig's world, dialogs, session, settings file and synth section.
// Their hooks are replaced so the tests can see what a command asked for. Setup is made in the
// constructor body, after every member above it exists. As the last member, it is destroyed first,
// before the rig it holds references into.
class SetupCommandsTest : public ::testing::Test {
protected:
    SetupCommandsTest() {
        TSetupHooks h;
        // Counts searches instead of running one, so a test can tell which choices ask for the
        // synth.
        h.LookForSynth = [this] { ++Searches; };
        h.SetSendInterval = [this](int ms) { Interval = ms; };
        // Runs the command at once and counts it, so a test can see how many separately guarded
        // steps a command is split into.
        h.Guarded = [this](const std::function<void()>& command) {
            ++GuardedCommands;
            command();
        };
        Setup = std::make_unique<TSetupCommands>(Rig.World, Rig.Dialogs, *Rig.Session, Rig.Ini,
                                                 *Rig.Section, Views, std::move(h));
    }
    // Finds the entry by device name in the session's list for that port, then clicks it in that
    // port's list. An unlisted name gets the index EntryIndex gives, which the dialog tests show
    // is the "None" entry.
    void Choose(TPort port, const std::string& name) {
        const int entry = Rig.Entry(port, name);
        switch (port) {
        case TPort::SynthInput:
            Setup->lbMidiInClick(entry);
            break;
        case TPort::SynthOutput:
            Setup->lbMidiOutClick(entry);
            break;
        case TPort::KbdInput:
            Setup->lbKbdInClick(entry);
            break;
        }
    }
    // "-" stands for a key never written, so a test can tell an absent key from one holding
    // "None".
    std::string Saved(const std::string& key) {
        return Rig.Ini.ReadString("MidiDevices", key, "-");
    }
    // Reads a key from the synth's section, again with "-" for absent.
    std::string Key(const std::string& key) { return Rig.Ini.ReadString(SynthSection, key, "-"); }
    /// A single-patch file named Name (16 characters) framed at the world's sizes.
    std::string PatchFile(const std::string& fileName, const std::string& name) {
        // Only the name is set on the made dump. The file holds exactly the dump bytes, so it
        // suits the world's synth, and its path is returned for a scripted open dialog.
        TMadeDump made;
        made.Name = name;
        const std::string path = Rig.Dir.File(fileName);
        WriteBytes(path, MakeDump(Rig.World.Context().Sizes, made));
        return path;
    }

    TSessionRig Rig;
    TRecordingView View;
    TRecordedViews Views{View};
    // LookForSynth calls since the last reset; the loops zero it per case.
    int Searches = 0;
    // -1 until SetSendInterval is first called.
    int Interval = -1;
    int GuardedCommands = 0;
    std::unique_ptr<TSetupCommands> Setup;
};

// The cases share one session, so they run in order. The output first opens "Synth" and is later
// closed by "None". Only a real device on a synth port asks for a search; the keyboard never does.
// Every choice, "None" included, is saved under its key.
TEST_F(SetupCommandsTest, ADeviceChosenForASynthPortLooksForTheSynth) {
    const struct {
        TPort Port;
        const char* Device;
        const char* Key;
        bool Search;
    } cases[] = {
        {TPort::SynthOutput, "Synth", "Output", true},
        {TPort::SynthInput, "Synth", "Input", true},
        {TPort::KbdInput, "Keys", "KbdInput", false},
        {TPort::SynthOutput, "None", "Output", false},
        {TPort::SynthInput, "None", "Input", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Device);
        Searches = 0;
        Choose(c.Port, c.Device);
        EXPECT_EQ(Searches, c.Search ? 1 : 0);
        EXPECT_EQ(Saved(c.Key), c.Device);
        // A port is open exactly when the device chosen is not "None".
        EXPECT_EQ(Rig.Session->PortStatus(c.Port).Open, std::string(c.Device) != "None");
    }
}

// Three ports plus the closing search give four guarded commands. In the first case the saved
// names match the "Synth" device whatever their case, so each synth port's own choice searches
// once, and the end search makes 3. In the second case neither synth name is listed: no port
// search runs, only the end one, so 1.
TEST_F(SetupCommandsTest, TheSavedDevicesOpenEachInsideTheBoundaryThenTheSearchRuns) {
    const struct {
        const char* What;
        const char* Input;
        const char* Output;
        int Searches; ///< the ports' own, then the one at the end
    } cases[] = {
        {"both synth ports saved (names in any case)", "SYNTH", "synth", 3},
        {"the devices are gone: the search still runs", "Gone", "Gone", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rig.Ini.WriteString("MidiDevices", "Input", c.Input);
        Rig.Ini.WriteString("MidiDevices", "Output", c.Output);
        Rig.Ini.WriteString("MidiDevices", "KbdInput", "Keys");
        Searches = 0;
        GuardedCommands = 0;
        Setup->OpenSavedPorts();
        EXPECT_EQ(GuardedCommands, 4) << "each port on its own, and the search";
        EXPECT_EQ(Searches, c.Searches);
        EXPECT_TRUE(Rig.Session->PortStatus(TPort::KbdInput).Open);
        // The second case runs after the first on the same session. An unlisted saved name
        // therefore leaves the output closed, even though it was open before.
        EXPECT_EQ(Rig.Session->PortStatus(TPort::SynthOutput).Open, c.Searches > 1);
    }
}

// Matching ignores case. "None", a name not listed and the empty name all count as not listed.
TEST_F(SetupCommandsTest, ADeviceIsListedByItsNameWhateverItsCase) {
    const struct {
        TPort Port;
        const char* Name;
        bool Listed;
    } cases[] = {
        {TPort::SynthOutput, "Synth", true}, {TPort::SynthOutput, "sYNTH", true},
        {TPort::KbdInput, "Keys", true},     {TPort::SynthInput, "None", false},
        {TPort::SynthInput, "Gone", false},  {TPort::SynthInput, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Setup->DeviceListed(c.Port, c.Name), c.Listed) << c.Name;
    }
}

// Used for the run only. An unlisted name returns false, opens nothing and does not search. A
// listed one, in any case, opens under the list's spelling and searches once. Neither touches the
// saved "Output" key.
TEST_F(SetupCommandsTest, ADeviceUsedForTheRunIsNeverRemembered) {
    Rig.Ini.WriteString("MidiDevices", "Output", "Saved");
    EXPECT_FALSE(Setup->UseDeviceForRun(TPort::SynthOutput, "Gone"));
    EXPECT_FALSE(Rig.Session->PortStatus(TPort::SynthOutput).Open);
    EXPECT_EQ(Searches, 0);

    EXPECT_TRUE(Setup->UseDeviceForRun(TPort::SynthOutput, "synth"));
    EXPECT_EQ(Rig.Session->PortStatus(TPort::SynthOutput).Name, "Synth");
    EXPECT_TRUE(Rig.Session->PortStatus(TPort::SynthOutput).Open);
    EXPECT_EQ(Searches, 1);
    EXPECT_EQ(Saved("Output"), "Saved");
    // From then on, for every port and every way of choosing.
    Choose(TPort::KbdInput, "Keys");
    // Once a device has been used for the run, even a normal click and the dialog's final write
    // leave every key as it was. So KbdInput stays absent.
    Setup->WriteDeviceChoices();
    EXPECT_EQ(Saved("KbdInput"), "-");
    EXPECT_EQ(Saved("Output"), "Saved");
}

// The unidentified pass runs first and must leave both keys absent. The identified pass writes
// them.
TEST_F(SetupCommandsTest, PausesAreClampedAndWrittenOnlyOnceASynthIsKnown) {
    const struct {
        int Given;
        int Taken;
    } cases[] = {{-1, 0}, {0, 0}, {250, 250}, {9999, 9999}, {10000, 9999}};
    for (const bool identified : {false, true}) {
        Rig.NameSection(identified ? SynthSection : "");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Given) + (identified ? " identified" : ""));
            Setup->SetTimeBetweenSysex(c.Given);
            // Given+1 keeps the two pauses different, so a mix-up between them shows.
            Setup->SetTimeBetweenPatches(c.Given + 1);
            EXPECT_EQ(Rig.Synth().TimeBetweenSysex, c.Taken);
            // Worked case: Given 9999 makes ClampPause(10000) = 9999; Given -1 makes ClampPause(0)
            // = 0.
            const int patches = TSynth::ClampPause(c.Given + 1);
            EXPECT_EQ(Rig.Synth().TimeBetweenPatches, patches);
            // The interval hook is called whether or not a synth is known.
            EXPECT_EQ(Interval, patches) << "the running send's wait follows at once";
            EXPECT_EQ(Key("TimeBetweenSysex"), identified ? std::to_string(c.Taken) : "-");
            EXPECT_EQ(Key("TimeBetweenPatches"), identified ? std::to_string(patches) : "-");
        }
    }
}

// The synth's flag follows every call. The key is written only after the section is named, as "1"
// or "0".
TEST_F(SetupCommandsTest, TheSendModeIsWrittenOnlyOnceASynthIsKnown) {
    Setup->SetCheckedSends(true);
    EXPECT_TRUE(Rig.Synth().CheckedSends);
    EXPECT_EQ(Key("CheckedSends"), "-");
    Rig.NameSection(SynthSection);
    Setup->SetCheckedSends(true);
    EXPECT_EQ(Key("CheckedSends"), "1");
    Setup->SetCheckedSends(false);
    EXPECT_FALSE(Rig.Synth().CheckedSends);
    EXPECT_EQ(Key("CheckedSends"), "0");
}

// Three files are made: one at the world's sizes, one at the Audity sizes, and ten text bytes. A
// cancelled open gives no warning. Both unsuitable files give the same warning text.
TEST_F(SetupCommandsTest, ABlankFileIsTakenOnlyWhenItSuitsTheSynth) {
    const std::string suits = PatchFile("Mine.syx", "Tst:Blank Chosen");
    const std::string otherSynth = Rig.Dir.File("Audity.syx");
    WriteBytes(otherSynth, MakeDump(TDumpSizes::ForModelClass(TModelClass::Audity)));
    const std::string noDump = Rig.Dir.File("Text.syx");
    WriteBytes(noDump, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'u', 'm', 'p'});

    const std::string blankBefore = Rig.World.Blank().Name();
    const struct {
        const char* What;
        std::string Choose; ///< empty: the dialog is cancelled
        bool Refused;
    } refused[] = {
        {"cancelled", "", false},
        {"a dump of another synth's sizes", otherSynth, true},
        {"not a dump", noDump, true},
    };
    // Naming the section before the refusals means an absent key shows the refusal, not a missing
    // section.
    Rig.NameSection(SynthSection);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        Rig.Dialogs.ExpectOpen(TSetupCommands::BlankTitle, c.Choose);
        if (c.Refused) {
            Rig.Dialogs.ExpectMessage(TMessageKind::Warning, TSetupCommands::BlankForOtherSynth);
        }
        Setup->bBlankFileClick();
        EXPECT_TRUE(Rig.Dialogs.ScriptDone());
        EXPECT_EQ(Rig.World.Blank().Name(), blankBefore);
        EXPECT_EQ(Key("BlankFile"), "-");
        EXPECT_EQ(Setup->BlankName(), "");
    }

    // A suitable file is taken whether or not a synth is known. The blank's name and the file name
    // both change at once. Only the key waits for identification. The name shown is the file's
    // base name without its extension, here "Mine".
    for (const bool identified : {false, true}) {
        SCOPED_TRACE(identified ? "identified" : "no synth yet");
        Rig.NameSection(identified ? SynthSection : "");
        Rig.Dialogs.ExpectOpen(TSetupCommands::BlankTitle, suits);
        Setup->bBlankFileClick();
        EXPECT_EQ(Rig.World.Blank().Name(), "Tst:Blank Chosen");
        EXPECT_EQ(Rig.Synth().FileNames[TSynth::BlankFile], suits);
        EXPECT_EQ(Key("BlankFile"), identified ? suits : "-");
        EXPECT_EQ(Setup->BlankName(), "Mine");
        EXPECT_EQ(View.BlankName, "Mine");
    }
}

// With the section still holding the default, there is nothing of the person's to load or show.
TEST_F(SetupCommandsTest, TheBlankFileTheSectionNamesComesBackWithItsSynth) {
    Rig.NameSection(SynthSection);
    const std::string blankBefore = Rig.World.Blank().Name();
    // The default names no file of the person's: nothing is read, and no name is shown.
    EXPECT_FALSE(Setup->LoadChosenBlank());
    Setup->ShowChosenBlank();
    EXPECT_EQ(Rig.Synth().FileNames[TSynth::BlankFile], TSetupCommands::DefaultBlankFile);
    EXPECT_EQ(View.BlankName, "");

    // A gone file is not loaded and the blank keeps its old name. ShowChosenBlank still records
    // that path and shows its base name, "Gone". The suitable file loads and shows "Chosen".
    const struct {
        const char* What;
        std::string File;
        bool Loads;
    } cases[] = {
        {"a file that is gone", Rig.Dir.File("Gone.syx"), false},
        {"a file that suits", PatchFile("Chosen.syx", "Tst:Blank Chosen"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rig.Ini.WriteString(SynthSection, "BlankFile", c.File);
        EXPECT_EQ(Setup->LoadChosenBlank(), c.Loads);
        EXPECT_EQ(Rig.World.Blank().Name(), c.Loads ? "Tst:Blank Chosen" : blankBefore);
        Setup->ShowChosenBlank();
        EXPECT_EQ(Rig.Synth().FileNames[TSynth::BlankFile], c.File);
        EXPECT_EQ(View.BlankName, FileBaseName(c.File));
    }

    // Back to the default: the name last shown stays.
    Rig.Ini.WriteString(SynthSection, "BlankFile", TSetupCommands::DefaultBlankFile);
    Setup->ShowChosenBlank();
    EXPECT_EQ(View.BlankName, "Chosen");
}

} // namespace

// Devices carry client:port numbers after their names, and two share the name twin. A saved name
// is matched first by its exact numbers. Without that, it is matched by the name alone, but only
// when one device bears it. A twin name with new numbers matches two devices and opens nothing.
// The key is rewritten to the entry opened, or "None".
TEST_F(SetupCommandsTest, ASavedDeviceIsFoundAgainWhenALSANumberedItAnew) {
    const std::string cable = "Cable:Cable MIDI 1";
    const std::string twin = "Twin:Twin MIDI 1";
    Rig.Driver.AddDevice(cable + " 28:0");
    Rig.Driver.AddDevice(twin + " 32:0");
    Rig.Driver.AddDevice(twin + " 36:0");
    const struct {
        const char* What;
        std::string Saved;
        std::string Opened; ///< the entry chosen, and the name the key then holds
    } cases[] = {
        {"the numbers changed", cable + " 24:0", cable + " 28:0"},
        {"saved without numbers", cable, cable + " 28:0"},
        {"two devices of one name: the same numbers", twin + " 36:0", twin + " 36:0"},
        {"two devices of one name, numbers changed: neither", twin + " 20:0", "None"},
        {"the name vanished", "Gone:Gone MIDI 1 24:0", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rig.Ini.WriteString("MidiDevices", "KbdInput", c.Saved);
        // Each case reopens the keyboard from its saved key on the same session.
        Setup->OpenSavedPorts();
        const TPortStatus keyboard = Rig.Session->PortStatus(TPort::KbdInput);
        EXPECT_EQ(keyboard.Name, c.Opened);
        EXPECT_EQ(keyboard.Open, c.Opened != "None");
        EXPECT_EQ(Saved("KbdInput"), c.Opened);
    }
}
