#pragma once

#include <string>

namespace velcora {

/// What the workspace shows on the main window: its caption, the edit buffer's fields, the
/// transfer progress, the Patch page's tabs and the focus among its views.
class IMainWindowView {
public:
    virtual ~IMainWindowView() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    /// The edit buffer's category field and name field.
    virtual void ShowEditBufferName(const std::string& category, const std::string& name) = 0;
    /// The progress bar and the cancel button: shown with a maximum and a position, or hidden.
    virtual void ShowProgress(bool visible, int maximum, int position) = 0;
    /// Shows the " Patch Library " tab (after the "New Library" tab acted).
    virtual void ShowLibraryPage() = 0;
    /// Gives the focus to a view: 0 the library grid, 1..4 user banks 0..3, 5 the ROM view;
    /// nothing when the main window is not visible.
    virtual void RestoreFocus(int focusView) = 0;
    /// Re-reads the status (TWorkspace::Status()): the enabled states of the main window's
    /// commands, the library grid's among them, and the library menu's undo and redo items.
    virtual void Stabilize() = 0;
};

/// No main window: for runs without windows, which override what they want to show.
class TSilentMainWindowView : public IMainWindowView {
public:
    void SetCaption(const std::string&) override {}
    void ShowEditBufferName(const std::string&, const std::string&) override {}
    void ShowProgress(bool, int, int) override {}
    void ShowLibraryPage() override {}
    void RestoreFocus(int) override {}
    void Stabilize() override {}
};

} // namespace velcora
