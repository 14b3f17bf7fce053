/*
 * Turns raw clicks and keys into the selection, command and audition rules the bank views and the
 * library grid share. Each function depends only on its arguments and keeps no state.
 */
#include "SelectionRules.h"

#include <algorithm>

namespace velcora::selection {

TClick ClickOf(TMouseButton button, TShiftState shift) {
    if (shift.Ctrl && !shift.Shift) {
        return TClick::Toggle;
    }
    // The right button gives a range even with Ctrl and Shift both held. With Ctrl alone it has
    // already returned Toggle above.
    if ((shift.Shift && !shift.Ctrl) || button == TMouseButton::Right) {
        return TClick::Range;
    }
    return TClick::Single;
}

TSpan SpanOf(TClick click, int firstMarked, int clicked) {
    // For example, firstMarked 7 and clicked 3 give {3, 7}. A Toggle, a Single, or no earlier mark
    // gives only the clicked row.
    if (click != TClick::Range || firstMarked < 0) {
        return {clicked, clicked};
    }
    return {std::min(firstMarked, clicked), std::max(firstMarked, clicked)};
}

TCommand CommandOf(int key, TShiftState shift) {
    // Delete counts with any modifiers held, before the Ctrl test.
    if (key == TKey::Delete) {
        return TCommand::Delete;
    }
    if (!shift.Ctrl) {
        return TCommand::None;
    }
    switch (key) {
    case TKey::A:
        return TCommand::SelectAll;
    case TKey::C:
        return TCommand::Copy;
    case TKey::V:
        return TCommand::Paste;
    case TKey::L:
    case TKey::O:
        return TCommand::Load;
    case TKey::S:
        return TCommand::Save;
    case TKey::Z:
    case TKey::Y:
        return TCommand::History;
    default:
        return TCommand::None;
    }
}

int StepOf(int key) {
    return key == TKey::Up ? -1 : key == TKey::Down ? 1 : 0;
}

bool KeyEndsPress(int key) {
    return key != TKey::Shift && key != TKey::Ctrl;
}

bool AuditionAllowed(TRunning running) {
    // Both an import and no job allow an audition.
    return running != TRunning::Transfer;
}

} // namespace velcora::selection
