#pragma once

#include "ViewInput.h"
#include "WorkspaceStatus.h"

namespace velcora {

/// What a click does to the marks of the bank views and the library grid, which keys are the
/// program's commands there, and when a press may sound a patch: the rules both kinds of
/// view share, so that they cannot drift apart.
namespace selection {

/// What a click does to the marks: Toggle flips the clicked row's mark; Range marks every row
/// from the first marked one to the clicked one (only the clicked one when none is marked);
/// Single marks the clicked row alone.
enum class TClick { Single, Toggle, Range };

/// Ctrl alone toggles; Shift alone, or the right button, extends a range; anything else
/// (Ctrl and Shift together included) marks the row alone.
TClick ClickOf(TMouseButton button, TShiftState shift);

/// The rows a click marks, first to last, from the first row marked before it (-1 when
/// none) and the clicked row; a Toggle is not a span and takes only the clicked row.
struct TSpan {
    int First = -1;
    int Last = -1;
};
TSpan SpanOf(TClick click, int firstMarked, int clicked);

/// The program's commands on keys in a view.
enum class TCommand { None, SelectAll, Copy, Paste, Delete, Load, Save, History };

/// Which command a key is: Delete alone, the others with Ctrl (A all, C copy, V paste,
/// L or O load, S save, Z or Y the history). None for every other key.
TCommand CommandOf(int key, TShiftState shift);

/// The step of a navigation key: -1 Up, +1 Down, 0 any other key.
int StepOf(int key);

/// Whether a key drops the press a click is still to follow: every key but the modifiers,
/// which are held while clicking.
bool KeyEndsPress(int key);

/// Whether a press, a double click or a move may sound a patch on the synth's edit buffer:
/// never while a transfer runs, since the dump would cross the replies awaited (a ROM fetch
/// through the edit buffer would read it back as a ROM preset). An import sends nothing.
bool AuditionAllowed(TRunning running);

} // namespace selection

} // namespace velcora
