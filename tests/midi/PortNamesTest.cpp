// How a device saved by its name is found again when ALSA numbered it anew, and the names a
// list shows for the devices.
#include "PortNames.h"

#include <gtest/gtest.h>

using namespace velcora;

namespace {

// The cases below append ALSA-style client and port numbers to this name to make listed devices,
// so they can check that saved and listed names are matched without those numbers.
const std::string Cable = "USB MIDI Interface:USB MIDI Interface MIDI 1";

} // namespace

// Only a trailing " digits:digits" with something before it is cut. For example, "Synth  24:0"
// gives "Synth " because only the last space goes with the numbers. " 24:0" stays whole because
// nothing comes before its space, and "Synth 2a:0" stays whole because "2a" is not all digits.
TEST(PortNames, AnAlsaNameIsReadWithoutItsClientAndPortNumbers) {
    // Name is the full device name as listed; Shown is what PortDisplayName must return for it.
    const struct {
        const char* Name;
        const char* Shown;
    } cases[] = {
        {"USB MIDI Interface:USB MIDI Interface MIDI 1 24:0",
         "USB MIDI Interface:USB MIDI Interface MIDI 1"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"E-MU XMidi1X1:E-MU XMidi1X1 MIDI 1 128:15", "E-MU XMidi1X1:E-MU XMidi1X1 MIDI 1"},
        // JACK names carry no numbers, whatever digits and colons they hold.
        {"system:midi_capture_1", "system:midi_capture_1"},
        {"a2j:USB MIDI [24] (capture): USB MIDI MIDI 1",
         "a2j:USB MIDI [24] (capture): USB MIDI MIDI 1"},
        {"Velcora-03:Velcora in", "Velcora-03:Velcora in"},
        // Only " digits:digits" at the very end, after something.
        {"Synth 24:0 ", "Synth 24:0 "},
        {"Synth 24:", "Synth 24:"},
        {"Synth :0", "Synth :0"},
        {"Synth24:0", "Synth24:0"},
        {"Synth 2a:0", "Synth 2a:0"},
        {"Synth  24:0", "Synth "},
        {" 24:0", " 24:0"},
        {"24:0", "24:0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The name is printed between quotes so that a failure shows trailing spaces.
        EXPECT_EQ(PortDisplayName(c.Name), c.Shown) << "'" << c.Name << "'";
    }
}

// The two Twin names differ only in letter case, so cut they would read alike, and both keep their
// numbers. Cable's cut name is unique, so its numbers go. Names without numbers pass through
// unchanged, and an empty list gives an empty list.
TEST(PortNames, AListShowsTheNumbersOnlyWhereTwoNamesWouldReadAlike) {
    const std::vector<std::string> names = {Cable + " 24:0", "Twin:Twin MIDI 1 28:0",
                                            "twin:twin MIDI 1 32:0", "system:midi_capture_1",
                                            "None"};
    const std::vector<std::string> shown = {Cable, "Twin:Twin MIDI 1 28:0", "twin:twin MIDI 1 32:0",
                                            "system:midi_capture_1", "None"};
    EXPECT_EQ(PortDisplayNames(names), shown);
    EXPECT_EQ(PortDisplayNames({}), std::vector<std::string>{});
}

// FindPortName gives the index of the listed device that the saved name means, or nullopt. In
// these cases an exact match wins first. Otherwise a name is matched without its numbers and
// letter case, but only when exactly one listed device bears it. Names that differ only in case
// pick the first of them. No prefix is ever matched.
TEST(PortNames, ASavedNameFindsItsDevice) {
    const struct {
        const char* What;
        std::vector<std::string> Listed;
        std::string Saved;
        // Found is the expected index into Listed, or nullopt where no device may be chosen.
        std::optional<size_t> Found;
    } cases[] = {
        {"the same name", {"Keys:Keys MIDI 1 20:0", Cable + " 24:0"}, Cable + " 24:0", 1},
        {"the numbers changed", {"Keys:Keys MIDI 1 20:0", Cable + " 28:0"}, Cable + " 24:0", 1},
        {"saved before without numbers", {Cable + " 28:0"}, Cable, 0},
        {"letter case aside",
         {Cable + " 28:0"},
         "usb midi interface:usb midi interface midi 1 24:0",
         0},
        {"the same name in another case: the first", {"Synth", "SYNTH"}, "synth", 0},
        {"the same name in its own case, before one in another", {"SYNTH", "Synth"}, "Synth", 1},
        {"two devices of one name: the one with the same numbers",
         {Cable + " 24:0", Cable + " 28:0"},
         Cable + " 28:0",
         1},
        {"two devices of one name, numbers changed: neither",
         {Cable + " 28:0", Cable + " 32:0"},
         Cable + " 24:0",
         std::nullopt},
        {"two devices of one name, saved without numbers: neither",
         {Cable + " 28:0", Cable + " 32:0"},
         Cable,
         std::nullopt},
        {"the name vanished", {"Keys:Keys MIDI 1 20:0"}, Cable + " 24:0", std::nullopt},
        {"the port number changed too", {Cable + " 24:1"}, Cable + " 24:0", 0},
        {"another port name of the same client",
         {"USB MIDI Interface:USB MIDI Interface MIDI 2 24:1"},
         Cable + " 24:0",
         std::nullopt},
        {"a JACK name",
         {"system:midi_capture_1", "system:midi_capture_2"},
         "system:midi_capture_2",
         1},
        {"a JACK name is never cut",
         {"system:midi_capture_1"},
         "system:midi_capture",
         std::nullopt},
        {"nothing listed", {}, Cable + " 24:0", std::nullopt},
        {"nothing saved", {Cable + " 24:0"}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each failure is labelled with the case's description.
        SCOPED_TRACE(c.What);
        EXPECT_EQ(FindPortName(c.Listed, c.Saved), c.Found);
    }
}

// A device is the program's own only if it reads "client:client in" or "client:client out", in the
// same letter case. It may be followed by " n:n" as ALSA adds it, and JACK may suffix the client
// with "-" and digits: "Velcora-03" passes, while "Velcora-" and "Velcora-x" fail.
TEST(PortNames, TheProgramsOwnPortsAreToldByTheirClientAndPortNames) {
    const struct {
        const char* Device;
        bool Own;
    } cases[] = {
        // ALSA: the client's name, the port's name, then the numbers.
        {"Velcora:Velcora in 129:0", true},
        {"Velcora:Velcora out 130:0", true},
        {"Velcora:Velcora in", true},
        {"Velcora:Velcora in 129", false},
        {"Velcora:Velcora in extra 129:0", false},
        {"Velcora:Velcora inside 129:0", false},
        {"Velcora:Velcora out 130:0 ", false},
        {"Velcora Virtual Synth:Velcora Virtual Synth in 131:0", false},
        {"Velcora-cli:Velcora in 132:0", false},
        {"Proteus:Velcora in 133:0", false},
        {"velcora:velcora in 129:0", false},
        // JACK: a client whose name was taken is numbered.
        {"Velcora-03:Velcora out", true},
        {"Velcora-:Velcora out", false},
        {"Velcora-x:Velcora out", false},
        {"Midi Through:Midi Through Port-0 14:0", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOwnPortName(c.Device, "Velcora"), c.Own) << c.Device;
    }
    // An empty client name matches nothing, not even a name that would pass for "Velcora".
    EXPECT_FALSE(IsOwnPortName("Velcora:Velcora in 129:0", "")) << "a client without a name";
}
