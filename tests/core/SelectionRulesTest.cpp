// The rules the bank views and the library grid share: what a click does to the marks, which
// keys are commands, when a press may sound a patch.
#include "SelectionRules.h"

#include <gtest/gtest.h>
#include <string>

using namespace velcora;
using namespace velcora::selection;

namespace {

// Default-initialised, so every modifier flag is false; each case table below builds on these six
// combinations.
constexpr TShiftState None{};
constexpr TShiftState Shift{.Shift = true};
constexpr TShiftState Ctrl{.Ctrl = true};
constexpr TShiftState CtrlShift{.Shift = true, .Ctrl = true};
constexpr TShiftState Alt{.Alt = true};
constexpr TShiftState CtrlAlt{.Ctrl = true, .Alt = true};

} // namespace

// Alt never changes the outcome here: Alt alone acts like no modifier (Single), and Ctrl+Alt acts
// like Ctrl (Toggle). Shift extends for the left and middle buttons.
TEST(SelectionRulesTest, AClickTogglesExtendsOrMarksAlone) {
    const struct {
        TMouseButton Button;
        TShiftState Shift;
        TClick Click;
    } cases[] = {
        {TMouseButton::Left, None, TClick::Single},
        {TMouseButton::Left, Shift, TClick::Range},
        {TMouseButton::Left, Ctrl, TClick::Toggle},
        {TMouseButton::Left, CtrlShift, TClick::Single}, // neither rule wins
        {TMouseButton::Left, Alt, TClick::Single},
        {TMouseButton::Left, CtrlAlt, TClick::Toggle},
        {TMouseButton::Right, None, TClick::Range}, // a right click keeps the marks it extends
        {TMouseButton::Right, Ctrl, TClick::Toggle},
        {TMouseButton::Right, CtrlShift, TClick::Range},
        {TMouseButton::Middle, None, TClick::Single},
        {TMouseButton::Middle, Shift, TClick::Range},
    };
    for (const auto& c : cases) {
        // Each case is labelled so that a failure inside the loop names its button and flags; the
        // bools print as 0 or 1.
        SCOPED_TRACE("button " + std::to_string(static_cast<int>(c.Button)) + " shift " +
                     std::to_string(c.Shift.Shift) + " ctrl " + std::to_string(c.Shift.Ctrl) +
                     " alt " + std::to_string(c.Shift.Alt));
        EXPECT_EQ(ClickOf(c.Button, c.Shift), c.Click);
    }
}

// A Range click is ordered low to high whichever way it runs: first marked 7 and clicked 3 gives 3
// to 7. Single and Toggle clicks cover only the clicked row, whatever is already marked.
TEST(SelectionRulesTest, ARangeRunsFromTheFirstMarkedRowEitherWay) {
    const struct {
        TClick Click;
        int FirstMarked;
        int Clicked;
        int First;
        int Last;
    } cases[] = {
        {TClick::Range, 3, 7, 3, 7},     {TClick::Range, 7, 3, 3, 7},  {TClick::Range, 5, 5, 5, 5},
        {TClick::Range, -1, 4, 4, 4}, // nothing marked yet
        {TClick::Range, 0, 127, 0, 127}, {TClick::Single, 3, 7, 7, 7}, {TClick::Toggle, 3, 7, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("first marked " + std::to_string(c.FirstMarked) + " clicked " +
                     std::to_string(c.Clicked));
        // With FirstMarked of -1, the range starts and ends at the clicked row, as in the case of
        // clicking 4 giving 4 to 4.
        const TSpan span = SpanOf(c.Click, c.FirstMarked, c.Clicked);
        EXPECT_EQ(span.First, c.First);
        EXPECT_EQ(span.Last, c.Last);
    }
}

// Delete is a command under any modifiers. Letters need Ctrl, and Alt beside Ctrl is ignored:
// Ctrl+Alt+C is still Copy. L and O both load, and Z, Shift+Z and Y all map to History.
TEST(SelectionRulesTest, KeysAreCommandsOnlyWithCtrlButDelete) {
    const struct {
        int Key;
        TShiftState Shift;
        TCommand Command;
    } cases[] = {
        {TKey::Delete, None, TCommand::Delete},
        {TKey::Delete, CtrlShift, TCommand::Delete},
        {TKey::A, Ctrl, TCommand::SelectAll},
        {TKey::C, Ctrl, TCommand::Copy},
        {TKey::V, Ctrl, TCommand::Paste},
        {TKey::L, Ctrl, TCommand::Load},
        {TKey::O, Ctrl, TCommand::Load},
        {TKey::S, Ctrl, TCommand::Save},
        {TKey::Z, Ctrl, TCommand::History},
        {TKey::Z, CtrlShift, TCommand::History},
        {TKey::Y, Ctrl, TCommand::History},
        {TKey::C, CtrlAlt, TCommand::Copy},
        // Without Ctrl the letters are typing, not commands.
        {TKey::A, None, TCommand::None},
        {TKey::C, Shift, TCommand::None},
        {TKey::S, Alt, TCommand::None},
        {TKey::Z, None, TCommand::None},
        // Keys outside the table.
        {TKey::Up, Ctrl, TCommand::None},
        {TKey::Enter, Ctrl, TCommand::None},
        {'B', Ctrl, TCommand::None},
    };
    // The key prints as an int, so a letter key shows its character code.
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.Key) + " ctrl " + std::to_string(c.Shift.Ctrl));
        EXPECT_EQ(CommandOf(c.Key, c.Shift), c.Command);
    }
}

TEST(SelectionRulesTest, NavigationAndModifierKeys) {
    // Up and Down move one row each way; every other key gives a step of 0.
    EXPECT_EQ(StepOf(TKey::Up), -1);
    EXPECT_EQ(StepOf(TKey::Down), 1);
    EXPECT_EQ(StepOf(TKey::Delete), 0);
    EXPECT_EQ(StepOf(TKey::Enter), 0);
    // Held while clicking, the modifiers must not make the click a keyboard move's.
    EXPECT_FALSE(KeyEndsPress(TKey::Shift));
    EXPECT_FALSE(KeyEndsPress(TKey::Ctrl));
    // Any key other than a modifier ends a press: navigation keys, Delete and letters alike.
    EXPECT_TRUE(KeyEndsPress(TKey::Up));
    EXPECT_TRUE(KeyEndsPress(TKey::Delete));
    EXPECT_TRUE(KeyEndsPress(TKey::A));
}

TEST(SelectionRulesTest, NoAuditionWhileATransferRuns) {
    // Only a running Transfer blocks an audition; an Import still allows it.
    EXPECT_TRUE(AuditionAllowed(TRunning::None));
    EXPECT_TRUE(AuditionAllowed(TRunning::Import));
    EXPECT_FALSE(AuditionAllowed(TRunning::Transfer));
}
