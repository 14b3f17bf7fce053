#pragma once

#include "ViewInput.h"

// The modifier keys held with a press or a key in a bank view or the library grid.
namespace velcora::test {

inline TShiftState NoKeys() {
    return {};
}
inline TShiftState ShiftKey() {
    return {.Shift = true};
}
inline TShiftState CtrlKey() {
    return {.Ctrl = true};
}
inline TShiftState CtrlShift() {
    return {.Shift = true, .Ctrl = true};
}

} // namespace velcora::test
