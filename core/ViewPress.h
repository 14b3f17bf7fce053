#pragma once

namespace velcora {

/// The last mouse press in a bank view or the library grid, and whether its click is still to
/// come: a click raised without one is a keyboard move's. One record for both kinds of view,
/// so that a press in one and a click in the other never pair up.
class TViewPress {
public:
    /// Where a press in the library grid was.
    static constexpr int InLibrary = -1;

    /// A press in a bank view (its number) or in the library grid (InLibrary).
    void Press(int where) {
        FPending = true;
        FWhere = where;
    }
    /// A press that only gives the focus back to a box: its place stays the last press's.
    void PressAgain() { FPending = true; }
    /// The click came: true when a press was waiting for it.
    bool TakeClick() {
        const bool pending = FPending;
        FPending = false;
        return pending;
    }
    /// A key moved the current row, or a menu key opened a menu: no click is to come.
    void Drop() { FPending = false; }
    bool Pending() const { return FPending; }
    int Where() const { return FWhere; }

private:
    bool FPending = false;
    int FWhere = InLibrary;
};

} // namespace velcora
