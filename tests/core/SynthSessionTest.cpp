// The synth session on its own, over the in-process driver: the port lists and choices, the
// refusal to send from inside a dispatch, the receive buffer's limit and the replies awaited.
#include "SynthSession.h"

#include "SessionRig.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;

// The exact text the scripted dialogs must show when a send is refused during a dispatch; the held
// round of the dispatch test queues it before the reply arrives.
const std::string StillDispatching = "Can't transmit sysex.\nStill sorting out input data.";

// Fed to ReceiveSysex in the dispatch test, where the fixture's identity handler has to accept it
// for Found() to become true.
TBytes IdentityReply() {
    return {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x18, 0x04, 0x04, 0x03, 0x00, '1', '.', '0', '4', 0xF7};
}

/// The session over the rig, whose identity handler asks for the hardware configuration as
/// identification does, and counts the messages offered as the synth's cancel.
class SynthSessionTest : public ::testing::Test {
protected:
    // Both handlers are installed before any test body runs, and gtest builds a fresh fixture for
    // each test, so Offered and LetLeave start at 0 and false every time.
    SynthSessionTest() {
        // A message that ReadIdentity refuses returns false before anything is requested; an
        // accepted one asks for the hardware configuration while the session is still dispatching
        // the reply.
        Rig.Identity = [this](std::span<const uint8_t> m) {
            if (!TSynth::ReadIdentity(m)) {
                return false;
            }
            // Must come before RequestHwConfig: without it that request is made mid-dispatch and
            // the session refuses it with the StillDispatching message instead of sending.
            if (LetLeave) {
                S->LetRequestsLeave();
            }
            S->Record().RequestHwConfig(0);
            return true;
        };
        // Counts every message offered but returns false, so Offered measures what reached the
        // handler, not what it took.
        Rig.Cancel = [this](std::span<const uint8_t>) {
            ++Offered;
            return false;
        };
    }
    int Entry(TPort port, const std::string& name) { return Rig.Entry(port, name); }
    size_t SentCount() { return Rig.SentCount(); }

    TSessionRig Rig;
    // A reference to the rig's pointer rather than a copy of it; it and the references below are
    // bound after Rig because they are declared after it.
    const std::unique_ptr<TSynthSession>& S = Rig.Session;
    TIniFile& Ini = Rig.Ini;
    TScriptedDialogs& Dialogs = Rig.Dialogs;
    int Offered = 0;
    // Read at each identity dispatch, so a test may change it between rounds on the same session.
    bool LetLeave = false;
};

// "sYnTh" gives 0, not 2: case is ignored and the first match wins. Unknown and empty text give 3,
// which in this list is both the last entry and "None".
TEST(SynthSessionEntries, AnEntryIsFoundByItsTextWhateverItsCase) {
    const std::vector<std::string> entries = {"Synth", "Keys", "synth", "None"};
    const struct {
        const char* Text;
        int Entry;
    } cases[] = {
        {"Synth", 0}, {"KEYS", 1}, {"sYnTh", 0}, // the first match
        {"Gone", 3},  {"", 3},     {"None", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TSynthSession::EntryIndex(entries, c.Text), c.Entry) << c.Text;
    }
}

// Choosing None returns false and clears the device to -1, yet still writes "None" to the ini file
// over the earlier "Synth".
TEST_F(SynthSessionTest, TheListsEndWithNoneAndAChoiceIsRemembered) {
    EXPECT_EQ(S->PortEntries(TPort::SynthOutput).back(), TSynthSession::NoDevice);
    EXPECT_TRUE(S->ChooseOutput(Entry(TPort::SynthOutput, "Synth")));
    EXPECT_EQ(S->PortStatus(TPort::SynthOutput).Name, "Synth");
    EXPECT_TRUE(S->PortStatus(TPort::SynthOutput).Open);
    EXPECT_EQ(Ini.ReadString("MidiDevices", "Output", ""), "Synth");
    EXPECT_FALSE(S->ChooseOutput(Entry(TPort::SynthOutput, "None")));
    EXPECT_EQ(S->PortStatus(TPort::SynthOutput).Device, -1);
    EXPECT_EQ(Ini.ReadString("MidiDevices", "Output", ""), "None");
}

// Each ExpectMessage is queued before the call that shows the dialog; No leaves both ports as they
// were, Yes closes the synth input and hands its device to the keyboard input.
TEST_F(SynthSessionTest, TwoInputsShareADeviceOnlyWhenThePersonAgrees) {
    const int keys = Entry(TPort::SynthInput, "Keys");
    ASSERT_TRUE(S->ChooseInput(TPort::SynthInput, keys));
    Dialogs.ExpectMessage(TMessageKind::Error,
                          "The Midi input has this device.\nReset the Midi Input?", TAnswer::No);
    EXPECT_FALSE(S->ChooseInput(TPort::KbdInput, keys));
    EXPECT_EQ(S->PortStatus(TPort::SynthInput).Device, keys);
    EXPECT_EQ(S->PortStatus(TPort::KbdInput).Device, -1);

    Dialogs.ExpectMessage(TMessageKind::Error,
                          "The Midi input has this device.\nReset the Midi Input?", TAnswer::Yes);
    EXPECT_TRUE(S->ChooseInput(TPort::KbdInput, keys));
    EXPECT_EQ(S->PortStatus(TPort::SynthInput).Device, -1);
    EXPECT_FALSE(S->PortStatus(TPort::SynthInput).Open);
    EXPECT_EQ(S->PortStatus(TPort::KbdInput).Device, keys);
}

// Both rounds run on the same session; SentCount is taken after the identity request, so only a
// send made during the reply's dispatch can change it.
TEST_F(SynthSessionTest, NothingLeavesFromInsideADispatchUnlessTheHandlerLetsIt) {
    ASSERT_TRUE(S->ChooseOutput(Entry(TPort::SynthOutput, "Synth")));
    for (const bool letLeave : {false, true}) {
        SCOPED_TRACE(letLeave ? "let leave" : "held");
        LetLeave = letLeave;
        S->Record().RequestIdentity();
        ASSERT_TRUE(S->ExpectIdentity());
        const size_t before = SentCount();
        if (!letLeave) {
            Dialogs.ExpectMessage(TMessageKind::Error, StillDispatching);
        }
        S->ReceiveSysex(IdentityReply());
        EXPECT_TRUE(S->Found());
        EXPECT_FALSE(S->ExpectIdentity());
        EXPECT_EQ(SentCount(), before + (letLeave ? 1u : 0u));
        // Checked in both rounds: the dispatch flag is cleared once ReceiveSysex returns, whether
        // the send was refused or not.
        EXPECT_FALSE(S->Dispatching());
    }
}

// One cancel reaching the handler is the baseline for the two buffer-size cases below.
TEST_F(SynthSessionTest, AMessageLongerThanTheReceiveBufferIsDroppedWhole) {
    TBytes cancel = {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x7D, 0xF7};
    S->ReceiveSysex(cancel);
    EXPECT_EQ(Offered, 1);
    // Exactly RxBufferSize bytes: the cancel's bytes without its F7, zeros, then F7 as the last
    // byte.
    TBytes longest(TSynthSession::RxBufferSize, 0x00);
    std::copy(cancel.begin(), cancel.end() - 1, longest.begin());
    longest.back() = 0xF7;
    S->ReceiveSysex(longest);
    EXPECT_EQ(Offered, 2) << "as long as the buffer: taken";
    // One byte over the limit, yet its first RxBufferSize bytes still end in F7; Offered staying
    // at 2 shows the message is dropped whole rather than cut to fit.
    longest.push_back(0xF7);
    S->ReceiveSysex(longest);
    // An empty message is not offered either.
    S->ReceiveSysex({});
    EXPECT_EQ(Offered, 2);
}

// Each round asks for the channel again; the first round's reply sets channel 5, and in the second
// a cancel still clears the expectation but leaves the channel at 5.
TEST_F(SynthSessionTest, TheChannelExpectationIsUsedUpByTheFirstEmuMessage) {
    ASSERT_TRUE(S->ChooseOutput(Entry(TPort::SynthOutput, "Synth")));
    const struct {
        const char* What;
        TBytes Message;
        uint8_t Channel;
    } cases[] = {
        {"the channel reply",
         {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x03, 0x01, 0x0B, 0x01, 0x05, 0x00, 0xF7},
         5},
        {"another message: the channel stays", {0xF0, 0x18, 0x0F, 0x00, 0x55, 0x7D, 0xF7}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        S->Record().RequestChannel(0);
        ASSERT_TRUE(S->ExpectChannel());
        S->ReceiveSysex(c.Message);
        EXPECT_FALSE(S->ExpectChannel());
        EXPECT_EQ(S->Channel(), c.Channel);
    }
}

} // namespace
