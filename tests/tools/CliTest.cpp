// velcora-cli's command line and its commands against the built-in virtual synth.
#include "CliCommandLine.h"
#include "CliInfo.h"
#include "CliRunner.h"
#include "DumpBuilder.h"
#include "IniFile.h"
#include "Midnam.h"
#include "PatchWorld.h"
#include "Patchlib.h"
#include "SafeFile.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VirtualSynthDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace velcora;
using namespace velcora::test;

// Each row gives the arguments, then the command, bank and file the parse must yield, and whether
// the line is accepted; bank -1 is what a command without a bank number carries.
TEST(CliCommandLine, TakesTheCommandsAndRefusesTheRest) {
    struct Case {
        std::vector<std::string> Args;
        std::string Command;
        int Bank;
        std::string File;
        bool Ok;
    } cases[] = {
        {{"devices"}, "devices", -1, "", true},
        {{"get-bank", "2", "b.syx"}, "get-bank", 2, "b.syx", true},
        {{"--in", "A", "--out", "B", "send-edit", "p.syx", "--force"},
         "send-edit",
         -1,
         "p.syx",
         true},
        {{"get-all", "all.syx"}, "get-all", -1, "all.syx", true},
        {{"--settings", "v.ini", "identify"}, "identify", -1, "", true},
        {{"--settings=v.ini", "identify"}, "identify", -1, "", true},
        // A file name that looks like an option, after the end of the options.
        {{"get-edit", "--", "--odd.syx"}, "get-edit", -1, "--odd.syx", true},
        {{"identify", "--settings"}, "", -1, "", false},
        {{"--settings", "", "identify"}, "", -1, "", false},
        {{"get-bank", "4", "b.syx"}, "get-bank", -1, "b.syx", false},
        {{"get-bank", "b.syx"}, "get-bank", -1, "", false},
        {{"identify", "extra"}, "identify", -1, "", false},
        {{"fetch"}, "fetch", -1, "", false},
        {{"--in"}, "", -1, "", false},
        {{"--in", "A", "identify"}, "", -1, "", false},
        {{"--bogus", "devices"}, "", -1, "", false},
        {{"-x", "devices"}, "", -1, "", false},
        {{"--force=yes", "devices"}, "", -1, "", false},
        {{}, "", -1, "", false},
    };
    for (const auto& c : cases) {
        const TCliCommandLine line = ParseCliCommandLine(c.Args);
        // A row counts as accepted exactly when Error is empty; on a mismatch the error is
        // printed.
        EXPECT_EQ(line.Error.empty(), c.Ok) << line.Error;
        // Only accepted rows are compared field by field, so the Command, Bank and File entries of
        // refused rows are never checked.
        if (c.Ok) {
            EXPECT_EQ(line.Options.Command, c.Command);
            EXPECT_EQ(line.Options.Bank, c.Bank);
            EXPECT_EQ(line.Options.File, c.File);
        }
    }
    // These options have no column in the table: --settings in its spaced form sets Settings,
    // --force after the file sets Force, and the error for an unknown option contains its name.
    EXPECT_EQ(ParseCliCommandLine({"--settings", "v.ini", "identify"}).Options.Settings, "v.ini");
    EXPECT_TRUE(ParseCliCommandLine({"get-bank", "1", "b.syx", "--force"}).Options.Force);
    EXPECT_NE(ParseCliCommandLine({"--bogus"}).Error.find("bogus"), std::string::npos);
}

TEST(CliCommandLine, MidnamTakesItsFileThenBankFilesThatSayTheirBanks) {
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> BankFiles; ///< empty: refused
        std::vector<int> Banks;             ///< -1: an all-banks file
        std::string Model;
        std::string Error; ///< part of the refusal
    } cases[] = {
        {{"midnam", "o.midnam", "all.syx"}, {"all.syx"}, {-1}, "", ""},
        // Four plain files are the four banks in order, as ever.
        {{"midnam", "o.midnam", "0.syx", "1.syx", "2.syx", "3.syx", "--model", "XL-7"},
         {"0.syx", "1.syx", "2.syx", "3.syx"},
         {0, 1, 2, 3},
         "XL-7",
         ""},
        {{"--model=Proteus 2000", "midnam", "o.midnam", "u2.syx@2"},
         {"u2.syx"},
         {2},
         "Proteus 2000",
         ""},
        {{"midnam", "o.midnam", "b.syx@3", "a.syx@1"}, {"b.syx", "a.syx"}, {3, 1}, "", ""},
        {{"midnam", "o.midnam", "me@home.syx"}, {"me@home.syx"}, {-1}, "", ""},
        {{"midnam", "o.midnam", "a.syx", "b.syx"}, {}, {}, "", "FILE@N"},
        {{"midnam", "o.midnam", "a.syx", "b.syx", "c.syx"}, {}, {}, "", "FILE@N"},
        {{"midnam", "o.midnam", "a.syx@0", "b.syx"}, {}, {}, "", "FILE@N"},
        {{"midnam", "o.midnam", "a.syx@1", "b.syx@1"}, {}, {}, "", "two files for user bank 1"},
        {{"midnam", "o.midnam", "a.syx@4"}, {}, {}, "", "0..3"},
        {{"midnam", "o.midnam"}, {}, {}, "", ""},
        {{"midnam"}, {}, {}, "", ""},
        {{"midnam", "o.midnam", "0", "1", "2", "3", "4"}, {}, {}, "", ""},
        {{"midnam", "o.midnam", "0.syx", "--model", ""}, {}, {}, "", ""},
        {{"get-all", "all.syx", "--model", "XL-7"}, {}, {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const TCliCommandLine line = ParseCliCommandLine(c.Args);
        // An empty Error in the table is found at position 0, so for those rows only acceptance or
        // refusal is checked.
        EXPECT_EQ(line.Error.empty(), !c.BankFiles.empty()) << line.Error;
        EXPECT_NE(line.Error.find(c.Error), std::string::npos) << line.Error;
        if (line.Error.empty()) {
            EXPECT_EQ(line.Options.Command, "midnam");
            EXPECT_EQ(line.Options.File, "o.midnam");
            EXPECT_EQ(line.Options.BankFiles, c.BankFiles);
            EXPECT_EQ(line.Options.BankNumbers, c.Banks);
            EXPECT_EQ(line.Options.Model, c.Model);
        }
    }
}

// --help, -h and --version are taken on their own, with no command, and leave Error empty.
TEST(CliCommandLine, HelpAndVersionNeedNoCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
        const TCliCommandLine line = ParseCliCommandLine(args);
        EXPECT_TRUE(line.Help) << args[0];
        EXPECT_EQ(line.Error, "") << args[0];
    }
    const TCliCommandLine version = ParseCliCommandLine({"--version"});
    EXPECT_TRUE(version.Version);
    EXPECT_EQ(version.Error, "");
}

namespace {

// Each test gets a fresh folder that holds the settings file, the documents folder and the written
// files. It runs velcora-cli against a virtual synth registered on the test's own virtual MIDI
// driver.
class CliTest : public ::testing::Test {
protected:
    CliTest() {
        EnsureApp();
        // The settings file lives in the test's folder, so the values written below reach only
        // this test's runs.
        Places.IniPath = Dir.File("Velcora.INI");
        // Runs start in the assets folder, where the shipped blank presets lie; IdentifyAndDevices
        // relies on them suiting the synth.
        Places.StartDir = VELCORA_ASSETS_DIR;
        Places.DocumentsDir = Dir.Path();
        // No pauses to wait for in a test.
        TIniFile ini(Places.IniPath);
        ini.WriteInteger("Proteus 2000_0", "TimeBetweenSysex", 0);
        ini.WriteInteger("Proteus 2000_0", "TimeBetweenPatches", 1);
    }
    // Run and RunOn default the ports to the virtual synth's name; RunOn changes only the output,
    // which the stalled-line test needs.
    int Run(std::vector<std::string> args) { return RunOn(Name, std::move(args)); }
    int RunOn(const std::string& outName, std::vector<std::string> args) {
        return RunOnPorts(Name, outName, std::move(args));
    }
    int RunOnPorts(const std::string& inName, const std::string& outName,
                   std::vector<std::string> args) {
        // Both streams are emptied before each run, so a test reads only the text of its latest
        // run.
        Out.str("");
        Err.str("");
        const TCliCommandLine line = ParseCliCommandLine(args);
        // A bad command line is reported as a test failure, but the run still goes ahead with
        // whatever options were parsed.
        EXPECT_TRUE(line.Error.empty()) << line.Error;
        TCliOptions o = line.Options;
        // A stalled output is given up after half a second, which keeps the stall test short.
        o.OutputStallLimit = std::chrono::milliseconds(500);
        // The stop check is copied into the options on each run, so a test can change Stopped
        // between runs and the next run sees the new one.
        o.Stopped = Stopped;
        return RunCli(o, Driver, inName, outName, Places, Out, Err);
    }
    /// An output device that hands everything to the synth but never reports a buffer sent,
    /// as a line that stopped moving: what the port queued stays queued.
    std::string AddStalledLine() {
        const std::string name = "Stalled line";
        TVirtualDeviceOptions options;
        // Output only: the synth's replies still come back through the synth's own device, so the
        // default input works with this output.
        options.Input = false;
        options.NeverComplete = true;
        Driver.AddDevice(
            name,
            [this](std::span<const uint8_t> message) {
                // Each message goes to the synth inside With, and every reply is emitted from the
                // synth's device.
                const auto replies =
                    Synth.With([&](emu::TVirtualSynth& s) { return s.Receive(message); });
                for (const auto& reply : replies) {
                    Driver.Emit(Synth.Device(), reply.Bytes);
                }
            },
            options);
        return name;
    }
    std::string SynthName(int bank, int slot) {
        // Reads a user preset's name from the synth itself, for comparison with what a written
        // file holds.
        return Synth.With([&](emu::TVirtualSynth& s) { return s.UserPreset(bank, slot).Name(); });
    }

    TTempDir Dir;
    TCliPlaces Places;
    /// What the runs take for a stop signal.
    std::function<bool()> Stopped;
    std::ostringstream Out;
    std::ostringstream Err;
    // The default name serves as both the input and the output port for Run.
    const std::string Name = emu::TVirtualSynthDevice::kDefaultName;
    // Members are built in declaration order: Dir comes first and is removed last, and Driver
    // comes before Synth, which registers on it and is destroyed before it.
    TVirtualMidiDriver Driver;
    emu::TVirtualSynthDevice Synth{Driver};
};

} // namespace

TEST_F(CliTest, IdentifyAndDevices) {
    // identify prints one line with the model, version and device id and exits with 0.
    EXPECT_EQ(Run({"identify"}), 0) << Err.str();
    EXPECT_EQ(Out.str(), "Proteus 2000 (Ver: 1.20) device id 0\n");
    EXPECT_EQ(Err.str(), "") << "the shipped blank preset suits: no warning about it";
    EXPECT_EQ(Run({"devices"}), 0);
    // The devices listing pads the direction, so an input shows as "input" followed by two spaces.
    EXPECT_NE(Out.str().find("input  " + Name), std::string::npos);
}

TEST_F(CliTest, DevicesAreTheOnesTheListsName) {
    // The virtual synth's name in lower case, to show that ports match regardless of letter case.
    const std::string lower = "velcora virtual synth";
    const struct {
        const char* What;
        std::string In;
        std::string Out;
        int Code;
        std::string Message; ///< on the error stream; empty: nothing there
    } cases[] = {
        {"unknown input", "Nowhere", Name, 2, "MIDI Input Device Nowhere not installed \n"},
        {"unknown output", Name, "Nowhere", 2, "MIDI output Device Nowhere not installed\n"},
        {"both unknown: the output is named", "Nowhere", "Elsewhere", 2,
         "MIDI output Device Elsewhere not installed\n"},
        // The lists end in "None", which is no device.
        {"None", "None", Name, 2, "MIDI Input Device None not installed \n"},
        // As the setup dialog matches the names it saved.
        {"letter case aside", lower, lower, 0, ""},
    };
    // An unknown port ends the run with code 2 before anything reaches the output stream; the
    // lower-case names still succeed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RunOnPorts(c.In, c.Out, {"identify"}), c.Code);
        EXPECT_EQ(Err.str(), c.Message);
        EXPECT_EQ(Out.str(), c.Code == 0 ? "Proteus 2000 (Ver: 1.20) device id 0\n" : "");
    }
}

TEST_F(CliTest, DevicesAreListedAsAPersonReadsThemAndFoundByThoseNames) {
    const std::string cable = "Cable:Cable MIDI 1";
    const std::string twin = "Twin:Twin MIDI 1";
    // An ALSA cable to the synth, and two devices of one name.
    Driver.AddDevice(cable + " 24:0", [this](std::span<const uint8_t> message) {
        const auto replies = Synth.With([&](emu::TVirtualSynth& s) { return s.Receive(message); });
        for (const auto& reply : replies) {
            Driver.Emit(Synth.Device(), reply.Bytes);
        }
    });
    // Two devices share a base name and differ only by their suffixes.
    Driver.AddDevice(twin + " 28:0");
    Driver.AddDevice(twin + " 32:0");
    EXPECT_EQ(Run({"devices"}), 0);
    for (const std::string& line :
         {"output " + cable + "\n", "output " + twin + " 28:0\n", "output " + twin + " 32:0\n"}) {
        EXPECT_NE(Out.str().find(line), std::string::npos) << line << Out.str();
    }
    // A name that is unique is listed without its suffix, so 24:0 appears nowhere; the twins keep
    // 28:0 and 32:0 to tell them apart.
    EXPECT_EQ(Out.str().find("24:0"), std::string::npos) << Out.str();

    // The bare cable name reaches the suffixed device. The bare twin name fits two devices and is
    // refused as not installed, with code 2.
    EXPECT_EQ(RunOnPorts(Name, cable, {"identify"}), 0) << Err.str();
    EXPECT_EQ(Out.str(), "Proteus 2000 (Ver: 1.20) device id 0\n");
    EXPECT_EQ(RunOnPorts(Name, twin, {"identify"}), 2);
    EXPECT_EQ(Err.str(), "MIDI output Device " + twin + " not installed\n");
}

TEST_F(CliTest, ARunLeavesTheDevicesTheSetupDialogSaved) {
    {
        // The device names stored by the setup dialog are written in a block of their own, so this
        // writer is done with the file before the runs.
        TIniFile ini(Places.IniPath);
        ini.WriteString("MidiDevices", "Input", "My Interface In");
        ini.WriteString("MidiDevices", "Output", "My Interface Out");
    }
    ASSERT_EQ(Run({"identify"}), 0) << Err.str();
    ASSERT_EQ(Run({"get-bank", "2", Dir.File("bank2.syx")}), 0) << Err.str();
    // After identify and get-bank, the stored names are untouched and no keyboard input entry has
    // been added.
    TIniFile ini(Places.IniPath);
    EXPECT_EQ(ini.ReadString("MidiDevices", "Input", ""), "My Interface In");
    EXPECT_EQ(ini.ReadString("MidiDevices", "Output", ""), "My Interface Out");
    EXPECT_EQ(ini.ReadString("MidiDevices", "KbdInput", "(absent)"), "(absent)");
}

TEST_F(CliTest, GetBankWritesABankFileAndNeverOverwritesUnasked) {
    const std::string file = Dir.File("bank1.syx");
    ASSERT_EQ(Run({"get-bank", "1", file}), 0) << Err.str();
    const auto bytes = ReadBytes(file);
    // A bank is 128 presets of 1607 bytes each: 205696 bytes.
    ASSERT_EQ(bytes.size(), 128u * 1607u);
    for (int slot : {0, 127}) {
        // Each preset's 16-byte name is read at offset 45 within its slot; slot 127's name starts
        // at 127 × 1607 + 45 = 204134.
        const size_t at = static_cast<size_t>(slot) * 1607 + 36 + 9;
        EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(at),
                              bytes.begin() + static_cast<long>(at + 16)),
                  SynthName(1, slot));
        // The byte at offset 8 of each checked preset must read 1.
        EXPECT_EQ(bytes[static_cast<size_t>(slot) * 1607 + 8], 1);
    }
    // Writing over the existing file is refused with code 2 and a hint about --force; with --force
    // the same run succeeds.
    EXPECT_EQ(Run({"get-bank", "1", file}), 2);
    EXPECT_NE(Err.str().find("--force"), std::string::npos);
    EXPECT_EQ(Run({"--force", "get-bank", "1", file}), 0);
}

TEST_F(CliTest, SendBankPutsEveryPatchIntoItsSlot) {
    const std::string file = Dir.File("bank0.syx");
    // Bank 0 is fetched to a file and then sent into bank 3.
    ASSERT_EQ(Run({"get-bank", "0", file}), 0) << Err.str();
    ASSERT_EQ(Run({"send-bank", "3", file}), 0) << Err.str();
    // Drained before the names are read, so they reflect everything the send delivered.
    Synth.Drain();
    // The first, a middle and the last slot stand for the whole bank.
    for (int slot : {0, 63, 127}) {
        EXPECT_EQ(SynthName(3, slot), SynthName(0, slot)) << slot;
    }
}

TEST_F(CliTest, ACheckedSendSaysHowManyPresetsTheSynthConfirmed) {
    const std::string file = Dir.File("bank0.syx");
    ASSERT_EQ(Run({"get-bank", "0", file}), 0) << Err.str();
    // CheckedSends is switched on in the settings before the runs, so each send-bank reports how
    // many presets the synth confirmed.
    TIniFile(Places.IniPath).WriteInteger("Proteus 2000_0", "CheckedSends", 1);
    const struct {
        const char* What;
        emu::TVirtualSynthFaults Faults;
        int Code;
        std::string Said; // on the output when the code is 0, on the error stream otherwise
    } cases[] = {
        {"all confirmed", {}, 0, "Confirmed 128 of 128 presets.\n"},
        {"one preset never taken",
         {.RefusePreset = 3 * 128 + 42},
         1,
         "Confirmed 127 of 128 presets; slot 42 was not confirmed.\n"},
        // The header and seven packets of slots 0 and 1, then slot 2's header.
        {"cancelled by the synth at slot 2",
         {.CancelAtPacket = 17},
         1,
         "Confirmed 2 of 128 presets; slots 2, 3, 4, 5,"},
    };
    // RefusePreset counts presets across banks: 3 × 128 + 42 = 426 is slot 42 of bank 3, the bank
    // sent to. An incomplete confirmation ends with code 1 and its report goes to the error
    // stream.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case replaces the faults, so one case's fault does not carry into the next.
        Synth.With([&](emu::TVirtualSynth& s) {
            s.Faults() = c.Faults;
            return 0;
        });
        EXPECT_EQ(Run({"send-bank", "3", file}), c.Code) << Err.str();
        EXPECT_NE((c.Code == 0 ? Out : Err).str().find(c.Said), std::string::npos)
            << Out.str() << Err.str();
        // No case, the cancelled one included, reports the bank as not sent; that message comes
        // from the stalled-output runs.
        EXPECT_EQ(Err.str().find("The bank was not sent."), std::string::npos) << Err.str();
    }
    Synth.Drain();
    // Slot 41 was written by the first, fully confirmed run, and the later runs leave it as it
    // was.
    EXPECT_EQ(SynthName(3, 41), SynthName(0, 41));
}

TEST_F(CliTest, EditBufferRoundTrip) {
    const std::string file = Dir.File("edit.syx");
    ASSERT_EQ(Run({"get-edit", file}), 0) << Err.str();
    // An edit-buffer file is one preset of 1607 bytes, the size of each slot in a bank file.
    EXPECT_EQ(ReadBytes(file).size(), 1607u);
    EXPECT_EQ(Run({"send-edit", file}), 0) << Err.str();
    // A missing input file is refused with code 2.
    EXPECT_EQ(Run({"send-edit", Dir.File("missing.syx")}), 2);
}

TEST_F(CliTest, SendsExitWithAnErrorWhenTheOutputStallsWithMessagesLeft) {
    const std::string bank = Dir.File("bank0.syx");
    const std::string patch = Dir.File("edit.syx");
    ASSERT_EQ(Run({"get-bank", "0", bank}), 0) << Err.str();
    ASSERT_EQ(Run({"get-edit", patch}), 0) << Err.str();
    // The stalled line is added only after both files have been fetched through the working
    // output.
    const std::string stalled = AddStalledLine();
    const struct {
        std::vector<std::string> Command;
        std::string Message;
    } cases[] = {
        {{"send-edit", patch}, "The edit buffer was not sent."},
        {{"send-bank", "2", bank}, "The bank was not sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command[0]);
        // Each send ends with code 1, says that the output stalled, and names what was not sent.
        EXPECT_EQ(RunOn(stalled, c.Command), 1);
        EXPECT_NE(Err.str().find("The MIDI output stalled with "), std::string::npos) << Err.str();
        EXPECT_NE(Err.str().find(c.Message), std::string::npos) << Err.str();
    }
}

namespace {
// CPU time of the calling thread only, from CLOCK_THREAD_CPUTIME_ID, given as seconds plus
// nanoseconds.
std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}
} // namespace

TEST_F(CliTest, WaitingForASlowSynthLeavesTheProcessorIdle) {
    emu::TVirtualSynthOptions options;
    options.ReplyDelay = std::chrono::milliseconds(700);
    // A second synth device on the same driver answers 700 ms late, and RunCli is given its name
    // for both ports.
    emu::TVirtualSynthDevice slow(Driver, options, "Slow Synth");
    const std::string file = Dir.File("edit.syx");
    // Parsed directly rather than through Run, so OutputStallLimit and Stopped keep the values the
    // parse gives.
    const TCliOptions o = ParseCliCommandLine({"get-edit", file}).Options;

    const auto wall0 = std::chrono::steady_clock::now();
    const auto cpu0 = ThreadCpuTime();
    ASSERT_EQ(RunCli(o, Driver, "Slow Synth", "Slow Synth", Places, Out, Err), 0) << Err.str();
    const auto cpu = ThreadCpuTime() - cpu0;
    const auto wall = std::chrono::steady_clock::now() - wall0;

    // The identity, hardware configuration, channel and edit-buffer replies come one after
    // the other, each 700 ms late (the edit buffer that the search asks for half a second
    // after its inquiry comes meanwhile): the run is mostly waiting, which must cost next to
    // nothing (a loop asking for events would take the whole time).
    EXPECT_GE(wall, std::chrono::milliseconds(1200));
    // The bound grows with the run: a 2 s run may spend less than 200 ms of this thread's CPU.
    EXPECT_LT(cpu, wall / 10) << "CPU " << std::chrono::duration<double>(cpu).count() << " s of "
                              << std::chrono::duration<double>(wall).count() << " s";
}

TEST_F(CliTest, AStopEndsTheRunWithItsCodeAndWritesNothing) {
    const std::string bank = Dir.File("bank0.syx");
    ASSERT_EQ(Run({"get-bank", "0", bank}), 0) << Err.str();
    const std::string never = Dir.File("never.syx");
    const struct {
        std::vector<std::string> Command;
        std::string StopAfter; ///< progress shown before the stop comes; empty: at once
    } cases[] = {
        {{"identify"}, ""},
        {{"get-bank", "1", never}, "5/128"},
        {{"send-bank", "1", bank}, "5/128"},
        {{"get-edit", never}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command[0]);
        // The lambda captures c by reference and is replaced on each pass, so it reads the current
        // case. An empty StopAfter is found at position 0, so the stop comes on the first check.
        Stopped = [&] { return Err.str().find(c.StopAfter) != std::string::npos; };
        const auto start = std::chrono::steady_clock::now();
        // A stopped run returns StoppedCode, prints Stopped. on the error stream, finishes within
        // 3 s and never creates the file it would write.
        EXPECT_EQ(Run(c.Command), StoppedCode) << Err.str();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_NE(Err.str().find("Stopped."), std::string::npos) << Err.str();
        EXPECT_FALSE(FileExists(never));
    }
    Stopped = nullptr;
    // The synth takes what was already queued before the names are compared.
    Synth.Drain();
    // The send ended early: the last slot of bank 1 kept its own preset.
    EXPECT_NE(SynthName(1, 127), SynthName(0, 127));
}

TEST_F(CliTest, ASynthThatFailsEndsTheRunWithAnError) {
    const std::string file = Dir.File("never.syx");
    const struct {
        const char* What;
        emu::TVirtualSynthFaults Faults;
        std::vector<std::string> Command;
        std::string Message;
    } cases[] = {
        {"silent", {.Silent = true}, {"identify"}, "No synth answered"},
        // The first dump of a fetch comes damaged and is not taken: the fetch stalls.
        {"cut packet", {.TruncatePacket = 3}, {"get-bank", "0", file}, "Timed out"},
        {"cancel", {.CancelNextDump = true}, {"get-bank", "0", file}, "cancelled the dump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case sets its fault in place of the previous one.
        Synth.With([&](emu::TVirtualSynth& s) {
            s.Faults() = c.Faults;
            return 0;
        });
        // Synth failures end with code 1, unlike refused input, which gets 2, and they never leave
        // the output file behind.
        EXPECT_EQ(Run(c.Command), 1);
        EXPECT_NE(Err.str().find(c.Message), std::string::npos) << Err.str();
        EXPECT_FALSE(FileExists(file));
    }
}

// import takes a library file and then any number of files or folders; --model and
// --keep-duplicates belong to it alone.
TEST(CliCommandLine, ImportTakesALibraryAndPathsAndItsOptions) {
    const TCliCommandLine line = ParseCliCommandLine(
        {"import", "my.lib", "a.syx", "folder", "--model", "Audity 2000", "--keep-duplicates"});
    ASSERT_EQ(line.Error, "");
    EXPECT_EQ(line.Options.Command, "import");
    EXPECT_EQ(line.Options.File, "my.lib");
    EXPECT_EQ(line.Options.ImportPaths, (std::vector<std::string>{"a.syx", "folder"}));
    EXPECT_EQ(line.Options.Model, "Audity 2000");
    EXPECT_TRUE(line.Options.KeepDuplicates);
    // --keep-duplicates is off unless it is given.
    EXPECT_FALSE(ParseCliCommandLine({"import", "my.lib", "a.syx"}).Options.KeepDuplicates);
    // Refused: a library without paths, no library at all, and --model or --keep-duplicates on
    // commands that don't take them.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"import", "my.lib"},
                                               {"import"},
                                               {"identify", "--model", "XL-7"},
                                               {"get-edit", "p.syx", "--keep-duplicates"}}) {
        EXPECT_NE(ParseCliCommandLine(args).Error, "") << args[0];
    }
}

namespace {

/// The Name attributes of a document's patches, in order.
std::vector<std::string> PatchNames(const std::string& document) {
    std::vector<std::string> names;
    const std::string open = "<Patch Number=\"";
    // Searching again from at + 1 moves past the current match, so each patch element is found
    // once.
    for (size_t at = document.find(open); at != std::string::npos;
         at = document.find(open, at + 1)) {
        // 6 is the length of Name=", so name points at the first character of the value, which
        // runs to the next quote.
        const size_t name = document.find("Name=\"", at) + 6;
        names.push_back(document.substr(name, document.find('"', name) - name));
    }
    return names;
}

std::string Text(const std::string& path) {
    // The whole file as a string, byte for byte.
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A made-up preset dump in the sizes of the model class; the seed varies its contents and the name
// is set as given.
std::vector<uint8_t> NamedDump(TModelClass modelClass, uint32_t seed, const std::string& name) {
    TMadeDump made;
    made.Seed = seed;
    made.Name = name;
    return MakeDump(TDumpSizes::ForModelClass(modelClass), made);
}

} // namespace

// Bank files give the user banks they say (FILE@N), four plain files the banks 0..3 in order;
// an all-banks file gives the four; the model is the one named (letter case aside), or else
// the synth's own.
TEST_F(CliTest, MidnamNamesThePatchesOfBankFilesAndOfAnAllBanksFile) {
    const std::string bank2 = Dir.File("bank2.syx");
    const std::string bank3 = Dir.File("bank3.syx");
    const std::string all = Dir.File("all.syx");
    // Bank 2, bank 3 and all four banks are fetched from the synth into files that the midnam runs
    // then read.
    ASSERT_EQ(Run({"get-bank", "2", bank2}), 0) << Err.str();
    ASSERT_EQ(Run({"get-bank", "3", bank3}), 0) << Err.str();
    ASSERT_EQ(Run({"get-all", all}), 0) << Err.str();

    // Expected names follow the synth's presets, bank by bank in the order listed, passed through
    // MidnamName and then XmlEscaped, as the document stores them.
    auto expected = [&](std::vector<int> synthBanks) {
        std::vector<std::string> names;
        for (int b : synthBanks) {
            for (int slot = 0; slot < 128; ++slot) {
                names.push_back(XmlEscaped(MidnamName(SynthName(b, slot))));
            }
        }
        return names;
    };
    const std::string fromBanks = Dir.File("banks.midnam");
    // The files are given as bank 3 and then bank 2, yet the document lists bank 2 first, and the
    // lower-case model name comes out as Proteus 2000.
    ASSERT_EQ(Run({"midnam", fromBanks, bank3 + "@3", bank2 + "@2", "--model", "proteus 2000"}), 0)
        << Err.str();
    const std::string banksText = Text(fromBanks);
    EXPECT_EQ(PatchNames(banksText), expected({2, 3}));
    EXPECT_NE(banksText.find("<Model>Proteus 2000</Model>"), std::string::npos);
    EXPECT_NE(banksText.find("<PatchBank Name=\"User Bank 2\">"), std::string::npos);
    EXPECT_NE(banksText.find("<PatchBank Name=\"User Bank 3\">"), std::string::npos);
    // Only the banks given appear, so banks 0 and 1 are absent.
    EXPECT_EQ(banksText.find("User Bank 0"), std::string::npos);
    EXPECT_EQ(banksText.find("User Bank 1"), std::string::npos);
    const std::string fromAll = Dir.File("all.midnam");
    ASSERT_EQ(Run({"midnam", fromAll, all}), 0) << Err.str();
    const std::string allText = Text(fromAll);
    EXPECT_EQ(PatchNames(allText), expected({0, 1, 2, 3}));
    EXPECT_NE(allText.find("<Model>Proteus 2000</Model>"), std::string::npos);

    // A lone bank says which one it is: its patches get that bank's select, no other.
    ASSERT_EQ(Run({"--force", "midnam", fromBanks, bank2 + "@2"}), 0) << Err.str();
    const std::string loneText = Text(fromBanks);
    EXPECT_EQ(PatchNames(loneText), expected({2}));
    // Returns the first ControlChange element after the named PatchBank, up to the next closing
    // tag, or an empty string when none follows.
    const auto bankSelect = [](const std::string& text, const std::string& bank) {
        const size_t at = text.find("<PatchBank Name=\"" + bank + "\">");
        const size_t from = text.find("<ControlChange", at);
        return from == std::string::npos ? std::string()
                                         : text.substr(from, text.find("</", from) - from);
    };
    // The select matches bank 2's in the two-bank document and differs from bank 0's, so it
    // follows the bank and not the file's position.
    EXPECT_EQ(bankSelect(loneText, "User Bank 2"), bankSelect(banksText, "User Bank 2"));
    EXPECT_NE(bankSelect(loneText, "User Bank 2"), bankSelect(allText, "User Bank 0"));
}

// Nothing is written unless every file was read whole and the document could be saved.
TEST_F(CliTest, MidnamRefusesBadInputAndWritesNothing) {
    const std::string bank = Dir.File("bank0.syx");
    const std::string all = Dir.File("all.syx");
    ASSERT_EQ(Run({"get-bank", "0", bank}), 0) << Err.str();
    ASSERT_EQ(Run({"get-all", all}), 0) << Err.str();
    const std::string junk = Dir.File("junk.syx");
    // 3000 filler bytes that hold no bank.
    WriteBytes(junk, std::vector<uint8_t>(3000, 0x41));
    auto cut = ReadBytes(bank);
    // The bank with its last 700 bytes cut off, so it is no longer whole.
    cut.resize(cut.size() - 700);
    const std::string cutBank = Dir.File("cut.syx");
    WriteBytes(cutBank, cut);
    const std::string existing = Dir.File("existing.midnam");
    // An output file that exists already; its content must survive the refused run.
    WriteBytes(existing, {'o', 'l', 'd'});
    const std::string bank0 = bank + "@0";

    const std::string out = Dir.File("out.midnam");
    const struct {
        const char* What;
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {"missing file", {"midnam", out, Dir.File("none.syx")}, "Can't read the file"},
        {"not a synth file", {"midnam", out, bank0, junk + "@1"}, "junk.syx is not a bank file"},
        {"a bank cut short", {"midnam", out, cutBank + "@0"}, "cut.syx is not a bank file"},
        {"an all-banks file among banks",
         {"midnam", out, bank0, all + "@1"},
         "give an all-banks file"},
        {"a lone bank file without its bank", {"midnam", out, bank}, "bank0.syx@N"},
        {"an all-banks file given one bank", {"midnam", out, all + "@2"}, "give an all-banks file"},
        {"unknown model", {"midnam", out, bank0, "--model", "Proteus 9000"}, "unknown model"},
        {"another model's presets",
         {"midnam", out, bank0, "--model", "XL-7"},
         "bank0.syx is not a bank file of the XL-7"},
        {"existing output", {"midnam", existing, bank0, "--model", "Proteus 2000"}, "--force"},
        {"unwritable output",
         {"midnam", Dir.File("no/such/folder.midnam"), bank0, "--model", "Proteus 2000"},
         "Can't save the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each refusal exits with code 2, names the problem, and never creates out.midnam.
        EXPECT_EQ(Run(c.Args), 2);
        EXPECT_NE(Err.str().find(c.Message), std::string::npos) << Err.str();
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_EQ(Text(existing), "old");
    // With --force the existing file is replaced by a document holding one bank's 128 patches.
    EXPECT_EQ(Run({"--force", "midnam", existing, bank0, "--model", "Proteus 2000"}), 0);
    EXPECT_EQ(PatchNames(Text(existing)).size(), 128u);
}

TEST_F(CliTest, ImportCreatesAndExtendsALibraryAndPrintsTheSummary) {
    const std::string lib = Dir.File("new.lib");
    std::filesystem::create_directory(Dir.File("in"));
    // One Audity dump, one Proteus dump, a SysEx message of another kind and a text file give one
    // of each outcome that the summary counts.
    WriteBytes(Dir.File("in/a.syx"), NamedDump(TModelClass::Audity, 1, "Aud:One"));
    WriteBytes(Dir.File("in/b.syx"), NamedDump(TModelClass::Proteus, 2, "Pro:Two"));
    WriteBytes(Dir.File("in/arp.syx"), {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x18, 0x01, 0xF7});
    WriteBytes(Dir.File("in/notes.txt"), {'h', 'i'});

    // With a model no synth is asked; without one the synth's class is taken (the virtual
    // synth is a Proteus 2000).
    ASSERT_EQ(Run({"import", lib, Dir.File("in"), "--model", "Audity 2000"}), 0) << Err.str();
    // Of the 4 files only the Audity dump is imported, and each of the others falls under one of
    // the skip reasons.
    EXPECT_EQ(Out.str(), "Imported 1 preset from 4 files.\n"
                         "Duplicates skipped: 0\n"
                         "Files skipped: 1 not SysEx, 1 other SysEx, 1 other model\n");
    // A model name without the space or capitals still matches. The same preset again is skipped
    // as a duplicate, and with no file skipped the Files skipped line is left out.
    ASSERT_EQ(Run({"import", lib, Dir.File("in/a.syx"), "--model", "audity2000"}), 0);
    EXPECT_EQ(Out.str(), "Imported 0 presets from 1 file.\nDuplicates skipped: 1\n");
    ASSERT_EQ(
        Run({"import", lib, Dir.File("in/a.syx"), "--model", "Audity 2000", "--keep-duplicates"}),
        0);
    // Read back with an Audity context, the library holds 2 presets because --keep-duplicates kept
    // the copy. Names are padded to 16 characters: Aud:One plus nine spaces.
    const TPatchWorld world(TModelClass::Audity);
    TPatchLib read(world.Context());
    ASSERT_TRUE(read.LoadBytes(ReadBytes(lib)).Ok);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Patch(0).Name(), "Aud:One         ");

    const std::string proteus = Dir.File("proteus.lib");
    // Without --model the synth is identified and its Proteus class is taken, so b.syx is imported
    // and a.syx becomes the other-model file.
    ASSERT_EQ(Run({"import", proteus, Dir.File("in")}), 0) << Err.str();
    EXPECT_EQ(Out.str(), "Imported 1 preset from 4 files.\n"
                         "Duplicates skipped: 0\n"
                         "Files skipped: 1 not SysEx, 1 other SysEx, 1 other model\n");
}

TEST_F(CliTest, ImportRefusesAFileThatIsNoLibraryOfTheClassAndWritesNothing) {
    WriteBytes(Dir.File("a.syx"), NamedDump(TModelClass::Audity, 1, "Aud:One"));
    const struct {
        const char* What;
        std::vector<uint8_t> Existing;
        std::vector<std::string> Model;
    } cases[] = {
        {"a text file", {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'}, {"--model", "Audity 2000"}},
        {"another class's library",
         LibraryBytes(1, {{{"", "", ""}, NamedDump(TModelClass::Proteus, 5, "Pro:Five")}}),
         {"--model", "Audity 2000"}},
    };
    // Each existing file that is not a library of the Audity class ends the import with code 2 and
    // "nothing written", and its bytes stay exactly as before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string lib = Dir.File("existing.lib");
        WriteBytes(lib, c.Existing);
        std::vector<std::string> args = {"import", lib, Dir.File("a.syx")};
        args.insert(args.end(), c.Model.begin(), c.Model.end());
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(Err.str().find("nothing written"), std::string::npos) << Err.str();
        EXPECT_EQ(ReadBytes(lib), c.Existing);
    }
    // An unknown model is refused before any library file is created.
    EXPECT_EQ(Run({"import", Dir.File("x.lib"), Dir.File("a.syx"), "--model", "Nonesuch"}), 2);
    EXPECT_NE(Err.str().find("unknown model Nonesuch"), std::string::npos);
    EXPECT_FALSE(FileExists(Dir.File("x.lib")));
}

// info takes one or more files, --json and --model go with it, and -- lets a file name begin with
// dashes; --json on any other command is refused.
TEST(CliCommandLine, InfoTakesFilesAndItsOptions) {
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Files; ///< empty: refused
        std::string Model;
        bool Json;
    } cases[] = {
        {{"info", "a.syx"}, {"a.syx"}, "", false},
        {{"info", "a.syx", "b.lib", "--json", "--model", "XL-7"}, {"a.syx", "b.lib"}, "XL-7", true},
        {{"--json", "info", "--", "--odd.syx"}, {"--odd.syx"}, "", true},
        {{"info"}, {}, "", false},
        {{"info", "a.syx", "--model", ""}, {}, "", false},
        {{"identify", "--json"}, {}, "", false},
        {{"midnam", "o.midnam", "all.syx", "--json"}, {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const TCliCommandLine line = ParseCliCommandLine(c.Args);
        EXPECT_EQ(line.Error.empty(), !c.Files.empty()) << line.Error;
        if (line.Error.empty()) {
            EXPECT_EQ(line.Options.Command, "info");
            EXPECT_EQ(line.Options.InfoFiles, c.Files);
            EXPECT_EQ(line.Options.Model, c.Model);
            EXPECT_EQ(line.Options.Json, c.Json);
        }
    }
}

TEST(CliInfo, JsonStringsAreEscapedToAscii) {
    const struct {
        std::string In;
        const char* Utf8;   ///< as a path (UTF-8) reads
        const char* Cp1252; ///< as a preset name (Windows-1252) reads
    } cases[] = {
        {"plain", R"("plain")", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
        {"\x01\n\t\x1F\x7F", R"("\u0001\n\t\u001f\u007f")", R"("\u0001\n\t\u001f\u007f")"},
        {"\xC3\xA9", R"("\u00e9")", R"("\u00c3\u00a9")"},
        {"\x80\x81\x9F", R"("\ufffd\ufffd\ufffd")", R"("\u20ac\u0081\u0178")"},
        {"\xE9t\xE9", R"("\ufffdt\ufffd")", R"("\u00e9t\u00e9")"},
        {"\xF0\x9F\x8E\xB9", R"("\ud83c\udfb9")", R"("\u00f0\u0178\u017d\u00b9")"},
        // An overlong slash and a lone surrogate are no UTF-8.
        {"\xC0\xAF|\xED\xA0\x80", R"("\ufffd\ufffd|\ufffd\ufffd\ufffd")",
         R"("\u00c0\u00af|\u00ed\u00a0\u20ac")"},
        {std::string("a\0b", 3), R"("a\u0000b")", R"("a\u0000b")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(JsonString(c.In), c.Utf8);
        EXPECT_EQ(JsonName(c.In), c.Cp1252);
    }
}

namespace {

// Parses one output line as a JSON object; a parse error fails the test and an empty object is
// returned.
QJsonObject JsonLine(const std::string& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// Splits on newlines, and a trailing newline adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_F(CliTest, InfoAsJsonOfARealPreset) {
    const std::string path = RealFixture("cs-composer-0000.syx");
    // RealFixture returns an empty path when the hardware dumps are absent, and then the test is
    // skipped.
    if (path.empty()) {
        GTEST_SKIP() << "the real dumps are not beside the project";
    }
    ASSERT_EQ(Run({"info", "--json", path}), 0) << Err.str();
    EXPECT_EQ(Err.str(), "");
    const auto lines = Lines(Out.str());
    // One preset in the file gives one JSON line.
    ASSERT_EQ(lines.size(), 1u);
    // The start of the line is compared as text, which fixes the key order and spacing; the rest
    // is checked through a parser.
    const std::string head =
        "{\"file\": " + JsonString(path) +
        ", \"index\": 0, \"name\": \"brs:SforzadoSect\", \"rom\": 4, \"layers\": [{\"instrument\": "
        "237, \"instrument_rom\": 4}, {\"instrument\": 237, \"instrument_rom\": 4}, "
        "{\"instrument\": 237, \"instrument_rom\": 4}, {\"instrument\": 0, \"instrument_rom\": "
        "4}], "
        "\"needs_roms\": [4], \"parameters\": {\"initial controller a\": 50, ";
    EXPECT_EQ(lines[0].substr(0, head.size()), head);

    const QJsonObject o = JsonLine(lines[0]);
    const QJsonObject params = o["parameters"].toObject();
    // The count comes from the parsed object, so a repeated key would collapse into one and lower
    // it.
    EXPECT_EQ(params.size(), 743) << "every parameter the header counts, each key once";
    EXPECT_EQ(params["layer 1 instrument"].toInt(), 237);
    EXPECT_EQ(params["layer 1 filter type"].toInt(), 2);
    EXPECT_TRUE(params.contains("layer 4 envelopes parameter 1832"));
    EXPECT_TRUE(params.contains("layer 4 cord 24 amount"));
    EXPECT_TRUE(params.contains("arp post-delay"));
}

TEST_F(CliTest, InfoReadsEveryKindOfFileAndGoesOnPastOnesItCannot) {
    const std::string bank = RealFixture("audity2000-user-bank0.syx");
    if (bank.empty()) {
        GTEST_SKIP() << "the real dumps are not beside the project";
    }
    // A library of one made-up Command Station preset whose name needs escaping.
    TParamDump made;
    // Sixteen characters: ten that include a quote, a backslash, two control bytes and a newline,
    // then six spaces.
    made.Name = "Q\"uot\\e\x01\x7F\n      ";
    made.Fill();
    made.At(TParamSection::LayerGeneral, 1409, 0) = 12;
    made.At(TParamSection::LayerGeneral, 1439, 0) = 15;
    const std::string lib = Dir.File("one.lib");
    // A library holding that one preset with a note.
    WriteBytes(lib, LibraryBytes(1, {{{"a note", "", ""}, made.Bytes()}}));
    const std::string text = Dir.File("notes.txt");
    WriteBytes(text, {'h', 'i'});
    const std::string missing = Dir.File("missing.syx");

    // Files that can't be read are reported on the error stream and the run goes on, ending with
    // code 2. The bank's 128 presets and the library's one make 129 lines.
    EXPECT_EQ(Run({"info", "--json", missing, bank, text, lib}), 2);
    const auto lines = Lines(Out.str());
    ASSERT_EQ(lines.size(), 129u);
    const QJsonObject last = JsonLine(lines[127]);
    EXPECT_EQ(last["index"].toInt(), 127);
    EXPECT_EQ(last["file"].toString().toStdString(), bank);
    const QJsonObject fromLib = JsonLine(lines[128]);
    // The escaped name parses back to the very same characters.
    EXPECT_EQ(fromLib["name"].toString(), QString::fromUtf8("Q\"uot\\e\x01\x7F\n      "));
    EXPECT_EQ(fromLib["needs_roms"].toArray(), QJsonArray({15}));
    EXPECT_NE(Err.str().find("Can't read the file " + missing), std::string::npos) << Err.str();
    EXPECT_NE(Err.str().find(text + " holds no preset dump."), std::string::npos) << Err.str();

    // The summary, read as the model named: a model of other sizes finds nothing.
    ASSERT_EQ(Run({"info", bank, "--model", "Audity 2000"}), 0) << Err.str();
    EXPECT_NE(Out.str().find(bank + ", preset 0: pad:HOUSE\n  ROM: User (0)\n  Needs: Audity (3)\n"
                                    "  Layer 1: instrument 29 of Audity (3), keys "),
              std::string::npos);
    EXPECT_NE(Out.str().find(bank + ", preset 127: "), std::string::npos);
    // Read as the Proteus 2000, the Audity bank yields no preset: nothing on the output, one error
    // line and code 2.
    EXPECT_EQ(Run({"info", bank, "--model", "Proteus 2000"}), 2);
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Err.str(), bank + " holds no preset dump of the Proteus 2000.\n");
    // An unknown model name is refused with code 2 and named in the message.
    EXPECT_EQ(Run({"info", bank, "--model", "Nonesuch"}), 2);
    EXPECT_NE(Err.str().find("unknown model Nonesuch"), std::string::npos);
}
