// Identification on its own, over a synth session on the in-process driver: what the synth's
// answers about itself set up, in which order the rest of the run is rebuilt, and when a
// search or an inquiry must wait for the job under way.
#include "Identification.h"

#include "EndBanks.h"
#include "RecordingView.h"
#include "SessionRig.h"
#include "SynthTexts.h"
#include "WorkFolders.h"

#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;
using TCalls = std::vector<std::string>;

// The reply carries the given device id and model member in their places, and the version text
// 1.04.
TBytes IdentityReply(uint8_t deviceId, uint8_t member) {
    return {0xF0,   0x7E, deviceId, 0x06, 0x02, 0x18, 0x04, 0x04,
            member, 0x00, '1',      '.',  '0',  '4',  0xF7};
}
// The member codes these tests use for the two models; the expected section names show the
// mapping.
constexpr uint8_t Proteus2000 = 3;
constexpr uint8_t Audity2000 = 2;

// Composer with 512 presets, an unknown id 12 with 300.
const TBytes TwoRoms = {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x09, 0x02, 0x00, 0x04, 0x02, 0x06, 0x04,
                        0x00, 0x00, 0x04, 0x10, 0x05, 0x0C, 0x00, 0x2C, 0x02, 0x00, 0x01, 0xF7};
const TBytes NoRom = {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x09, 0x02, 0x00, 0x04, 0x00, 0x06, 0xF7};

/// A new synth's rebuild, hook by hook, with the pauses its section gives.
TCalls Rebuilt(const std::string& folder, int interval = 400) {
    // The rebuild with the default pause between patches, 400. The end-bank path is the
    // EndBanksBase set by the folder hook plus "1.syx".
    return {"build " + folder,
            "chosen blank",
            "reload",
            "show blank",
            "interval " + std::to_string(interval),
            "end banks /backup/EndBanks1.syx"};
}

// Each hook records its call in Calls. Running and Dirty stand for the workspace state the
// identification reads through its hooks.
class IdentificationTest : public ::testing::Test {
protected:
    IdentificationTest() {
        Rig.OpenOutput();
        // The session hands the identity and hardware-configuration messages it receives to the
        // identification under test.
        Rig.Identity = [this](std::span<const uint8_t> m) { return Ident->HandleIdentity(m); };
        Rig.HwConfig = [this](std::span<const uint8_t> m) { return Ident->HandleHwConfig(m); };
        TIdentificationHooks h;
        h.Running = [this] { return Running; };
        h.Dirty = [this] { return Dirty; };
        // Sets EndBanksBase, which the "end banks" entry of Rebuilt relies on. It also marks
        // whether the default blank loaded, from DefaultBlankLoads.
        h.BuildWorkFolders = [this](TModelClass modelClass) {
            Calls.push_back("build " + ModelFolder(modelClass).SubFolder);
            Folders.EndBanksBase = "/backup/EndBanks";
            Folders.BlankLoaded = DefaultBlankLoads;
        };
        h.LoadChosenBlank = [this] {
            Calls.push_back("chosen blank");
            return ChosenBlankLoads;
        };
        h.ReloadWorkspace = [this] { Calls.push_back("reload"); };
        h.ShowChosenBlank = [this] { Calls.push_back("show blank"); };
        h.SetSendInterval = [this](int ms) { Calls.push_back("interval " + std::to_string(ms)); };
        h.LoadEndBanks = [this](const std::string& path) {
            Calls.push_back("end banks " + path);
            return true;
        };
        h.ChooseRom = [this](int index) { Calls.push_back("rom " + std::to_string(index)); };
        // Runs the step directly, as the error boundary would, and counts it so a test can see the
        // step went through the boundary.
        h.Guarded = [this](const std::function<void()>& step) {
            ++GuardedSteps;
            step();
        };
        // Built last, because the hooks and the rig's dispatch lambdas all reach it through this.
        Ident = std::make_unique<TIdentification>(Rig.World, Rig.Dialogs, *Rig.Session, Rig.Ini,
                                                  *Rig.Section, Folders, Views, std::move(h));
    }
    /// "Look for Synth", and the synth's answer.
    void Answer(const TBytes& reply) {
        Ident->bCheckIdClick();
        // The reply goes through the session's receive path, so it reaches HandleIdentity as a
        // real answer would.
        Rig.Session->ReceiveSysex(reply);
    }
    /// Identified as a Proteus 2000 with device id 0, the calls of it forgotten.
    void Identified() {
        Answer(IdentityReply(0, Proteus2000));
        ASSERT_EQ(Rig.Synth().Section, "Proteus 2000_0");
        // Cleared so the test's own expectations see only what follows.
        Calls.clear();
    }

    TSessionRig Rig;
    TRecordingView View;
    TRecordedViews Views{View};
    TWorkFolders Folders;
    TRunning Running = TRunning::None;
    TDirtyFlags Dirty{};
    bool DefaultBlankLoads = true;
    // With the default blank loading, the chosen blank's result never decides the warning in the
    // default setup.
    bool ChosenBlankLoads = false;
    TCalls Calls;
    int GuardedSteps = 0;
    std::unique_ptr<TIdentification> Ident;
};

TEST_F(IdentificationTest, ANewSynthTakesItsIdentityThenTheRunIsRebuiltForIt) {
    Answer(IdentityReply(5, Proteus2000));
    EXPECT_TRUE(Rig.Session->Found());
    EXPECT_EQ(Rig.Synth().Section, "Proteus 2000_5");
    EXPECT_EQ(Rig.World.Context().DeviceId, 5);
    // The folders before the chosen blank (it is read from them), the blank before the reload
    // (the banks are filled from it), the backup last (over the reloaded banks).
    EXPECT_EQ(Calls, Rebuilt("Proteus/"));
    // The hardware-configuration request went out while the reply was being dispatched, yet the
    // dispatch has ended by the time the test looks.
    EXPECT_TRUE(Rig.Session->ExpectHwConfig()) << "the ROM list asked for from inside the dispatch";
    EXPECT_FALSE(Rig.Session->Dispatching());
    EXPECT_EQ(View.Caption, Rig.Synth().Caption() + " Library");
    EXPECT_EQ(View.SplashModel, "Proteus 2000");
    EXPECT_EQ(View.SetupSynth, "Proteus 2000 (5)");
    // With nothing saved for this synth, the pauses are the defaults 40 and 400.
    EXPECT_EQ(View.TimeBetweenSysex, 40);
    EXPECT_EQ(View.TimeBetweenPatches, 400);
}

TEST_F(IdentificationTest, TheBlankWarningOnlyWhenNeitherBlankFileGaveTheBlankPatch) {
    const struct {
        const char* What;
        bool DefaultLoads;
        bool ChosenLoads;
        bool Warned;
    } cases[] = {
        {"Default.syx suits", true, false, false},
        {"the chosen blank file suits", false, true, false},
        {"neither: the built-in blank fills the holes", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Forgets the synth, so each case is a first identification and may warn again.
        Rig.NameSection(""); // no synth identified yet
        DefaultBlankLoads = c.DefaultLoads;
        ChosenBlankLoads = c.ChosenLoads;
        if (c.Warned) {
            Rig.Dialogs.ExpectMessage(TMessageKind::Warning, BlankFileWarning);
        }
        Answer(IdentityReply(0, Proteus2000));
        EXPECT_TRUE(Rig.Dialogs.ScriptDone());
    }
}

TEST_F(IdentificationTest, TheSameSynthAnsweringAgainKeepsTheRunAsItIs) {
    Identified();
    Dirty = {true, true, true, true, true, true};
    Folders.BlankLoaded = false; // warned once per synth, not at every answer
    Ident->bCheckIdClick();
    const size_t sent = Rig.SentCount();
    Rig.Session->ReceiveSysex(IdentityReply(0, Proteus2000));
    // The same synth is not rebuilt; only the blank name and the send interval are set again.
    EXPECT_EQ(Calls, (TCalls{"show blank", "interval 400"}));
    EXPECT_EQ(View.SetupSynth, "Proteus 2000 (0)");
    // The one message sent is the ROM-list request.
    EXPECT_EQ(Rig.SentCount(), sent + 1) << "its ROM list is asked for again";
}

TEST_F(IdentificationTest, AnotherSynthReplacesUnsavedWorkOnlyWhenThePersonAgrees) {
    const TDirtyFlags libraryOnly = {true, false, false, false, false, false};
    const struct {
        const char* What;
        TDirtyFlags Dirty;
        bool Asked;
        TAnswer Answer;
        bool Switched;
    } cases[] = {
        {"unsaved work, the person says No", libraryOnly, true, TAnswer::No, false},
        {"unsaved work, the person says Yes", libraryOnly, true, TAnswer::Yes, true},
        {"nothing unsaved: no question", TDirtyFlags{}, false, TAnswer::No, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from a fresh identification of the Proteus 2000 with id 0.
        Rig.NameSection("");
        Identified();
        Dirty = c.Dirty;
        if (c.Asked) {
            Rig.Dialogs.ExpectMessage(TMessageKind::Confirmation,
                                      "Another synth has answered: Audity 2000 (3).\nSwitching "
                                      "to it reloads the banks, the library and the edit buffer "
                                      "of that synth.\n\nSwitch to the other synth?\n\n" +
                                          UnsavedList(c.Dirty),
                                      c.Answer);
        }
        Ident->bCheckIdClick();
        // Counted after the search went out, so only the reply's own request is measured.
        const size_t sent = Rig.SentCount();
        Rig.Session->ReceiveSysex(IdentityReply(3, Audity2000));
        EXPECT_TRUE(Rig.Dialogs.ScriptDone());
        EXPECT_EQ(Rig.SentCount(), sent + (c.Switched ? 1u : 0u)) << "the ROM list asked for";
        if (c.Switched) {
            EXPECT_EQ(Rig.Synth().Section, "Audity 2000_3");
            EXPECT_EQ(Rig.World.Context().DeviceId, 3);
            EXPECT_EQ(Calls, Rebuilt("Audity/"));
            EXPECT_EQ(View.SetupSynth, "Audity 2000 (3)");
        } else {
            EXPECT_EQ(Rig.Synth().Section, "Proteus 2000_0");
            EXPECT_EQ(Rig.World.Context().DeviceId, 0);
            EXPECT_EQ(Calls, TCalls{});
            // Even when the switch is refused, the setup name shows the kept synth again after the
            // search cleared it.
            EXPECT_EQ(View.SetupSynth, "Proteus 2000 (0)") << "named again after the search";
        }
        // Cleared so the next case's first identification finds nothing unsaved.
        Dirty = {};
    }
}

TEST_F(IdentificationTest, TheSynthsSectionGivesThePausesAndTheSendMode) {
    const struct {
        const char* What;
        uint8_t DeviceId; ///< each case its own synth, so its own section
        const char* Sysex;
        const char* Patches;
        const char* Checked;
        int WantSysex;
        int WantPatches;
        bool WantChecked;
    } cases[] = {
        {"nothing saved: the defaults", 1, nullptr, nullptr, nullptr, 40, 400, false},
        {"saved values", 2, "12", "250", "1", 12, 250, true},
        {"out of the fields' range: clamped", 3, "-5", "20000", "2", 0, 9999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case uses its own device id and so its own section, so values written by an earlier
        // case do not leak into it.
        const std::string section = "Proteus 2000_" + std::to_string(c.DeviceId);
        for (const auto& [key, value] :
             {std::pair{"TimeBetweenSysex", c.Sysex}, std::pair{"TimeBetweenPatches", c.Patches},
              std::pair{"CheckedSends", c.Checked}}) {
            // A null value leaves the key absent, so the defaults apply.
            if (value != nullptr) {
                Rig.Ini.WriteString(section, key, value);
            }
        }
        // Forgets the synth before the answer, so the section is read as for a new synth.
        Rig.NameSection("");
        Calls.clear();
        Answer(IdentityReply(c.DeviceId, Proteus2000));
        ASSERT_EQ(Rig.Synth().Section, section);
        EXPECT_EQ(Rig.Synth().TimeBetweenSysex, c.WantSysex);
        EXPECT_EQ(Rig.Synth().TimeBetweenPatches, c.WantPatches);
        // Worked example: the third case stores -5 and 20000, which become 0 and 9999, and "2",
        // which leaves the checked sends off.
        EXPECT_EQ(Rig.Synth().CheckedSends, c.WantChecked);
        EXPECT_EQ(View.TimeBetweenSysex, c.WantSysex);
        EXPECT_EQ(View.TimeBetweenPatches, c.WantPatches);
        // The interval in the rebuild follows the pause between patches, e.g. 250 in the second
        // case.
        EXPECT_EQ(Calls, Rebuilt("Proteus/", c.WantPatches));
    }
}

TEST_F(IdentificationTest, OnlyTheIdentityReplyIsTheIdentity) {
    // A ROM-list message and an empty message are both refused, and nothing is set up.
    EXPECT_FALSE(Ident->HandleIdentity(TwoRoms));
    EXPECT_FALSE(Ident->HandleIdentity(TBytes{}));
    EXPECT_FALSE(Rig.Session->Found());
    EXPECT_EQ(Rig.Synth().Section, "");
    EXPECT_EQ(Calls, TCalls{});
}

TEST_F(IdentificationTest, TheRomListFillsTheListsAndChoosesTheFirstRom) {
    const struct {
        const char* What;
        TBytes Reply;
        std::vector<std::string> Roms;
        int Selected;
        TCalls Calls;
    } cases[] = {
        {"two ROMs", TwoRoms, {"ROM 0 : Composer", "ROM 1 : Id # 12"}, 0, {"rom 0"}},
        {"no ROM: both lists empty", NoRom, {}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rig.NameSection("");
        Identified();
        // A stale entry, to show that the bank list is emptied whichever reply comes.
        View.RomBankList = {"left over"};
        Rig.Session->ReceiveSysex(c.Reply);
        EXPECT_EQ(View.RomList, c.Roms);
        // Two ROMs select the first and ask ChooseRom for index 0; no ROM selects -1 and asks for
        // nothing.
        EXPECT_EQ(View.RomSelected, c.Selected);
        EXPECT_EQ(View.RomBankList, std::vector<std::string>{});
        EXPECT_EQ(View.RomBankSelected, -1);
        EXPECT_EQ(Calls, c.Calls);
        EXPECT_TRUE(Rig.Session->ExpectChannel()) << "the channel asked for either way";
    }
    // HandleHwConfig refuses an identity reply.
    EXPECT_FALSE(Ident->HandleHwConfig(IdentityReply(0, Proteus2000)));
}

TEST_F(IdentificationTest, ASearchIsRefusedWithItsReasonWhileAJobRuns) {
    // The refused ones first: a search that went out stays awaited.
    const struct {
        const char* What;
        TRunning Running;
        // Points at the warning the refusal must show; null means the search is allowed.
        const std::string* Warning;
    } cases[] = {
        {"a transfer", TRunning::Transfer, &TIdentification::SearchDuringTransfer},
        {"an import", TRunning::Import, &TIdentification::SearchDuringImport},
        {"nothing", TRunning::None, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Running = c.Running;
        // Set beforehand, so a refused search can be seen to keep it and an accepted one to clear
        // it.
        View.SetupSynth = "Proteus 2000 (0)";
        const size_t sent = Rig.SentCount();
        if (c.Warning != nullptr) {
            Rig.Dialogs.ExpectMessage(TMessageKind::Warning, *c.Warning);
        }
        Ident->bCheckIdClick();
        const bool searched = c.Warning == nullptr;
        EXPECT_EQ(Rig.SentCount(), sent + (searched ? 1u : 0u));
        EXPECT_EQ(Rig.Session->ExpectIdentity(), searched);
        // The edit-buffer timer starts only for a search that actually went out.
        EXPECT_EQ(Ident->ReqTimer().isActive(), searched);
        EXPECT_EQ(View.SetupSynth, searched ? "" : "Proteus 2000 (0)");
    }
}

TEST_F(IdentificationTest, TheEditBufferRequestFollowsASearchUnlessATransferStartedSince) {
    const struct {
        const char* What;
        TRunning Since;
        bool Requested;
    } cases[] = {
        {"nothing since", TRunning::None, true},
        {"an import since: its files are not the synth's replies", TRunning::Import, true},
        {"a transfer since: its replies are not the edit buffer", TRunning::Transfer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Running = TRunning::None;
        Ident->bCheckIdClick();
        // Running changes after the search, so the timer's step must check the job when it fires,
        // not when the search began.
        Running = c.Since;
        const int before = Rig.Synth().EditRequestCount;
        // Reset so the check below sees whether this step set it.
        Rig.EditBufferAwaited.reset();
        Ident->ReqTimerTimer();
        EXPECT_FALSE(Ident->ReqTimer().isActive()) << "one request per search";
        EXPECT_EQ(Rig.Synth().EditRequestCount, before + (c.Requested ? 1 : 0));
        EXPECT_EQ(Rig.EditBufferAwaited, c.Requested ? std::optional<bool>(true) : std::nullopt);
    }

    // The timer's own step runs inside the error boundary, half a second after the search.
    Running = TRunning::None;
    const int before = Rig.Synth().EditRequestCount;
    Ident->bCheckIdClick();
    EXPECT_EQ(Ident->ReqTimer().interval(), TIdentification::RequestDelay);
    // The real timer fires, which proves its step reaches the identification only through the
    // Guarded hook.
    ASSERT_TRUE(PumpUntil([&] { return !Ident->ReqTimer().isActive(); }));
    EXPECT_EQ(GuardedSteps, 1);
    EXPECT_EQ(Rig.Synth().EditRequestCount, before + 1);
}

TEST_F(IdentificationTest, TheInquiryAloneWaitsForNoJobAndSaysNothing) {
    for (const TRunning running : {TRunning::Transfer, TRunning::Import, TRunning::None}) {
        Running = running;
        const size_t sent = Rig.SentCount();
        Ident->RequestIdentity();
        // A busy job blocks the bare inquiry just as it blocks the search, but no warning is
        // scripted for it.
        const bool asked = running == TRunning::None;
        EXPECT_EQ(Rig.SentCount(), sent + (asked ? 1u : 0u));
        EXPECT_EQ(Rig.Session->ExpectIdentity(), asked);
        EXPECT_FALSE(Ident->ReqTimer().isActive()) << "no edit-buffer request after it";
    }
}

} // namespace
