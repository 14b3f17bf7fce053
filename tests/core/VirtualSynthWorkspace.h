#pragma once

#include "IniFile.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "ShippedPresets.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VirtualMidiDriver.h"
#include "VirtualSynthDevice.h"
#include "Workspace.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velcora::test {

/// The program as the windows drive it, beside a virtual Proteus 2000 on the in-process
/// driver, a keyboard and a port in use by another program. Everything goes through the
/// workspace's operations and its status.
class TVirtualSynthWorkspace : public ::testing::Test {
protected:
    static inline const std::string SynthPort = emu::TVirtualSynthDevice::kDefaultName;
    static inline const std::string KeyboardPort = "Keyboard";
    static inline const std::string BusyPort = "Busy Port";

    TVirtualSynthWorkspace() {
        EnsureApp();
        Driver.AddLoopback(KeyboardPort);
        TVirtualMidiDriver::TDeviceOptions busy;
        busy.FailOpen = true;
        Driver.AddLoopback(BusyPort, busy);
        // The blank presets shipped beside the program fill the banks at identification.
        CopyShippedBlankPresets(Dir);
        // The windows' enabled states are the status as they re-read it when told.
        View.ReadStatus = [this] { return Ws ? Ws->Status() : TWorkspaceStatus{}; };
    }
    void Make() {
        Ws = std::make_unique<TWorkspace>(Dialogs, Views, IniPath(), Dir.Path(), Dir.Path(),
                                          &Driver);
    }
    std::string IniPath() const { return Dir.File("Velcora.INI"); }
    std::string Ini(const std::string& section, const std::string& key) const {
        return TIniFile(IniPath()).ReadString(section, key, "(absent)");
    }
    std::string SettingsText() const { return ReadText(IniPath()); }
    /// The key a port's device is saved under in the MidiDevices section.
    static std::string KeyOf(TPort port) {
        return port == TPort::SynthInput    ? "Input"
               : port == TPort::SynthOutput ? "Output"
                                            : "KbdInput";
    }
    int Entry(TPort port, const std::string& name) const {
        return TWorkspace::EntryIndex(Ws->PortEntries(port), name);
    }
    /// Chooses the virtual synth for both ports, as the person would in the setup dialog,
    /// and waits for the identification and the edit buffer that follows the search.
    void Connect() {
        Make();
        Ws->lbMidiOutClick(Entry(TPort::SynthOutput, SynthPort));
        Ws->lbMidiInClick(Entry(TPort::SynthInput, SynthPort));
        ASSERT_TRUE(PumpUntil([&] { return Ws->Status().SynthFound && !View.RomList.empty(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(PumpUntil([&] { return ShowsSynthEditBuffer(); }, std::chrono::seconds(20)));
        // Transfers in tests need no breath between messages.
        Ws->SetTimeBetweenSysex(0);
        Ws->SetTimeBetweenPatches(1);
    }
    TPatchLib& Lib() { return Ws->Library(); }
    /// The marked library patches' indices (grid row - 1).
    std::vector<int> Marked() {
        std::vector<int> marked;
        for (int i = 0; i < Lib().Count(); ++i) {
            if (Lib().Patch(i).Selected()) {
                marked.push_back(i);
            }
        }
        return marked;
    }
    /// The name of the patch in the synth's edit buffer.
    std::string SynthEditBuffer() {
        return Synth.With([](emu::TVirtualSynth& s) { return s.EditBuffer().Name(); });
    }
    /// The edit-buffer fields show the name of the synth's edit buffer.
    bool ShowsSynthEditBuffer() {
        const std::string name = SynthEditBuffer();
        return View.EditCategory + ":" + View.EditName == name.substr(0, 3) + ":" + name.substr(4);
    }
    /// Waits until the synth's edit buffer holds the patch named so.
    bool Auditioned(const std::string& name) {
        return PumpUntil([&] { return SynthEditBuffer().substr(0, 16) == name.substr(0, 16); },
                         std::chrono::seconds(10));
    }
    /// What the synth's edit buffer holds once every message sent so far has reached it:
    /// the edit buffer fetched back comes after them.
    std::string SynthEditBufferAfterAll() {
        Ws->bbGetEditBufClick();
        EXPECT_TRUE(
            PumpUntil([&] { return !Ws->Status().AwaitingDump; }, std::chrono::seconds(20)));
        return SynthEditBuffer().substr(0, 16);
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TRecordingView View;
    TRecordedViews Views{View};
    TVirtualMidiDriver Driver;
    emu::TVirtualSynthDevice Synth{Driver};
    std::unique_ptr<TWorkspace> Ws;
};

} // namespace velcora::test
