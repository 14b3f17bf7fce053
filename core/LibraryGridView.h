#pragma once

#include <string>

namespace velcora {

/// What the workspace shows on the library grid. Rows are the grid's: 0 the title row, row r
/// (1..) the library's patch r - 1. The grid's enabled states are the main window's: they
/// follow its Stabilize.
class ILibraryGridView {
public:
    virtual ~ILibraryGridView() = default;

    /// Opens the library popup menu at the pointer, with "Swap" listed or not.
    virtual void ShowLibMenu(bool swapVisible) = 0;
    /// Shows the in-cell editor over a cell holding text, its text selected, with the focus.
    virtual void ShowGridEditor(int column, int row, const std::string& text) = 0;
    /// Hides the in-cell editor and gives the grid the focus.
    virtual void HideGridEditor() = 0;
    /// Gives the showing in-cell editor the focus back.
    virtual void FocusGridEditor() = 0;
    /// Makes row the grid's first visible row (as far as the grid can scroll).
    virtual void ScrollLibraryTo(int row) = 0;
    /// The library filter changed or the library did under it: the count "visible of total".
    /// (The grid's model takes the rows that pass from the filter itself.)
    virtual void ShowLibraryFilter(int visible, int total) = 0;
};

/// No library grid: for runs without windows, which override what they want to show.
class TSilentLibraryGridView : public ILibraryGridView {
public:
    void ShowLibMenu(bool) override {}
    void ShowGridEditor(int, int, const std::string&) override {}
    void HideGridEditor() override {}
    void FocusGridEditor() override {}
    void ScrollLibraryTo(int) override {}
    void ShowLibraryFilter(int, int) override {}
};

} // namespace velcora
