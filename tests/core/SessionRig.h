#pragma once

#include "IniFile.h"
#include "IniSection.h"
#include "PatchWorld.h"
#include "ScriptedDialogs.h"
#include "SynthSession.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VirtualMidiDriver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velcora::test {

/// A synth session over the in-process driver, with the records a part over it reads: the
/// patch world, the settings file and the identified synth's section. The driver lists a
/// "Synth" device, which records what it is sent, and a "Keys" device. The identity and ROM
/// list replies and the synth's cancel run what the test sets; the other replies are nobody's.
class TSessionRig {
public:
    using TBytes = std::vector<uint8_t>;
    using THandler = std::function<bool(std::span<const uint8_t> message)>;

    TSessionRig() {
        EnsureApp();
        Driver.AddDevice("Synth", [this](std::span<const uint8_t> m) {
            const std::lock_guard lock(SentLock);
            Sent.emplace_back(m.begin(), m.end());
        });
        Driver.AddDevice("Keys");
        TSessionHooks h;
        h.OfferHandshake = [](std::span<const uint8_t>) { return false; };
        h.AwaitingDump = [] { return false; };
        h.OfferDump = [](std::span<uint8_t>) { return false; };
        h.OfferCancel = [this](std::span<const uint8_t> m) { return Cancel && Cancel(m); };
        h.AwaitDump = [this](bool editBuffer) { EditBufferAwaited = editBuffer; };
        h.Identity = [this](std::span<const uint8_t> m) { return Identity && Identity(m); };
        h.HwConfig = [this](std::span<const uint8_t> m) { return HwConfig && HwConfig(m); };
        h.FlushAudition = [] {};
        h.Guarded = [](const std::function<void()>& handler) { handler(); };
        Session =
            std::make_unique<TSynthSession>(World.Context(), Dialogs, Ini, &Driver, std::move(h));
        Session->Record().Pause = [](int) {};
        Section.emplace(Ini, Session->Record().Section);
    }

    TSynth& Synth() { return Session->Record(); }
    int Entry(TPort port, const std::string& name) {
        return TSynthSession::EntryIndex(Session->PortEntries(port), name);
    }
    /// Opens the "Synth" device on the synth output, as a search needs.
    void OpenOutput() { Session->ChooseOutput(Entry(TPort::SynthOutput, "Synth")); }
    /// The synth's section named as identification names it, without a reply.
    void NameSection(const std::string& section) { Synth().Section = section; }
    size_t SentCount() {
        Driver.Sync();
        const std::lock_guard lock(SentLock);
        return Sent.size();
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TPatchWorld World;
    TIniFile Ini{Dir.File("Velcora.INI")};
    THandler Identity;
    THandler HwConfig;
    THandler Cancel;
    /// The last reply a request awaited as a dump: true the edit buffer's.
    std::optional<bool> EditBufferAwaited;
    // What the synth device was sent outlives the driver, whose thread may still be
    // delivering the last message queued while the rig goes down.
    std::mutex SentLock;
    std::vector<TBytes> Sent;
    TVirtualMidiDriver Driver;
    std::unique_ptr<TSynthSession> Session;
    /// The identified synth's section of the settings file.
    std::optional<TIniSection> Section;
};

} // namespace velcora::test
