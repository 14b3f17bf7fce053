// The error boundary: an error raised where the event loop would meet it (a timer's step, a
// port's notification, a window's command) is caught once, its text shown in one error box,
// a running transfer ended as failed, and the windows told to re-read the status.
#include "FailingDriver.h"
#include "IniFile.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VirtualSynthDevice.h"
#include "Workspace.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;
using namespace std::chrono_literals;

namespace {

class ErrorBoundaryTest : public ::testing::Test {
protected:
    static inline const std::string SynthPort = emu::TVirtualSynthDevice::kDefaultName;
    static inline const std::string KeyboardPort = "Keyboard";

    ErrorBoundaryTest() {
        EnsureApp();
        for (const char* shipped :
             {"Default Audity.syx", "Default Composer.syx", "Default XL-2.syx"}) {
            WriteBytes(Dir.File(shipped),
                       ReadBytes(std::string(VELCORA_ASSETS_DIR) + "/" + shipped));
        }
        Keyboard = Devices.AddDevice(KeyboardPort);
        View.ReadStatus = [this] { return Ws ? Ws->Status() : TWorkspaceStatus{}; };
    }
    void Make() {
        Ws = std::make_unique<TWorkspace>(Dialogs, Views, Dir.File("Velcora.INI"), Dir.Path(),
                                          Dir.Path(), &Driver);
    }

    /// Runs what a window's event asks, as the windows do: through the boundary.
    void Command(const std::function<void()>& handler) { Ws->RunGuarded(handler); }
    int Entry(TPort port, const std::string& name) const {
        return TWorkspace::EntryIndex(Ws->PortEntries(port), name);
    }
    /// The synth on both ports and a keyboard played through, the synth identified.
    void Connect() {
        Make();
        Command([&] { Ws->lbMidiOutClick(Entry(TPort::SynthOutput, SynthPort)); });
        Command([&] { Ws->lbMidiInClick(Entry(TPort::SynthInput, SynthPort)); });
        Command([&] { Ws->lbKbdInClick(Entry(TPort::KbdInput, KeyboardPort)); });
        ASSERT_TRUE(PumpUntil(
            [&] { return Ws->Status().SynthFound && !Ws->Status().AwaitingSynthDetails; }, 20s));
        // The edit buffer the search asks for half a second later.
        PumpUntil([] { return false; }, 700ms);
        ASSERT_TRUE(PumpUntil([&] { return !Ws->Status().AwaitingDump; }, 10s));
        Ws->SetTimeBetweenSysex(0);
        Ws->SetTimeBetweenPatches(1);
    }
    /// A fetch of user bank 0 under way, started as the Get Bank button starts it.
    void StartFetch() {
        Command([&] { Ws->bbGetBankClick(); });
        ASSERT_TRUE(Ws->Status().TransferRunning);
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TRecordingView View;
    TRecordedViews Views{View};
    TVirtualMidiDriver Devices;
    TFailingDriver Driver{Devices};
    emu::TVirtualSynthDevice Synth{Devices};
    int Keyboard = -1;
    std::unique_ptr<TWorkspace> Ws;
};

// Wherever the error is raised under a running fetch, the person sees its text once and the
// fetch ends as failed: the bank stays marked unsaved and the caption does not claim it came.
TEST_F(ErrorBoundaryTest, AnErrorIsShownOnceAndEndsTheRunningTransfer) {
    Connect();
    const std::string finished = Ws->Synth().Caption();
    const struct {
        const char* Where;
        std::string Text;
        std::function<void()> Raise;
    } cases[] = {
        {"a timer's step: the fetch's second request", TFailingDriver::Gone,
         [&] { Driver.FailLongIn(1); }},
        {"a port's notification: a key played through", TFailingDriver::Gone,
         [&] {
             Driver.FailShortIn(1);
             Devices.Emit(Keyboard, std::vector<uint8_t>{0x90, 60, 100});
         }},
        {"a window's command: All Sound Off", TFailingDriver::Gone,
         [&] {
             Driver.FailShortIn(1);
             Command([&] { Ws->bbAllSoundOffClick(); });
         }},
        {"a command raising what is no exception", "An unknown error occurred.",
         [&] { Command([] { throw 42; }); }},
        {"a command raising a plain error", "the handler's fault",
         [&] { Command([] { throw std::runtime_error("the handler's fault"); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        StartFetch();
        EXPECT_FALSE(View.CommandsOn);
        View.Caption.clear();
        Dialogs.ExpectMessage(TMessageKind::Error, c.Text);
        c.Raise();
        ASSERT_TRUE(PumpUntil([&] { return Dialogs.ScriptDone(); }, 20s));
        // A second box, from the same error caught twice or from a late reply or time-out,
        // would fail the script now.
        PumpUntil([] { return false; }, 300ms);
        EXPECT_FALSE(Ws->Status().TransferRunning);
        EXPECT_FALSE(View.ProgressVisible);
        EXPECT_TRUE(View.CommandsOn) << "the windows re-read the status after the error";
        EXPECT_TRUE(Ws->Status().Dirty[2]) << "the half-fetched bank stays unsaved";
        EXPECT_NE(View.Caption, finished) << "not reported as finished";
    }
}

// Outside a transfer the boundary shows the error and nothing else changes: the commands
// stay as they were and the next command runs as usual.
TEST_F(ErrorBoundaryTest, AnErrorWithoutATransferOnlyShowsItsBox) {
    Connect();
    const TWorkspaceStatus before = Ws->Status();
    Dialogs.ExpectMessage(TMessageKind::Error, TFailingDriver::Gone);
    Driver.FailShortIn(1);
    Command([&] { Ws->bbAllSoundOffClick(); });
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_TRUE(View.CommandsOn);
    EXPECT_EQ(Ws->Status().Running, TRunning::None);
    EXPECT_EQ(Ws->Status().Dirty, before.Dirty);
    StartFetch();
    ASSERT_TRUE(PumpUntil([&] { return !Ws->Status().TransferRunning; }, 60s));
    EXPECT_TRUE(Dialogs.ScriptDone());
}

// One port that fails to open keeps neither the others closed nor the search from running:
// each saved port opens on its own, its error in a box of its own.
TEST_F(ErrorBoundaryTest, ASavedPortThatFailsToOpenLeavesTheOthersOpen) {
    TVirtualMidiDriver::TDeviceOptions inUse;
    inUse.FailOpen = true;
    Devices.AddLoopback("Busy Port", inUse);
    {
        TIniFile ini(Dir.File("Velcora.INI"));
        ini.WriteString("MidiDevices", "Input", "Busy Port");
        ini.WriteString("MidiDevices", "Output", SynthPort);
        ini.WriteString("MidiDevices", "KbdInput", KeyboardPort);
    }
    Make();
    Dialogs.ExpectMessage(TMessageKind::Error,
                          "The MIDI device is already in use by another program.");
    Ws->OpenSavedPorts();
    EXPECT_TRUE(Dialogs.ScriptDone());
    EXPECT_FALSE(Ws->Status().SynthInput.Open);
    EXPECT_TRUE(Ws->Status().SynthOutput.Open);
    EXPECT_TRUE(Ws->Status().KbdInput.Open);
}

} // namespace
