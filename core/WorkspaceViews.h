#pragma once

#include "BankPanelView.h"
#include "LibraryGridView.h"
#include "MainWindowView.h"
#include "SequenceRenameView.h"
#include "SetupView.h"
#include "SplashView.h"

#include <functional>
#include <memory>
#include <utility>

namespace velcora {

/// A window's place among the workspace's views, held for as long as the window lives: its
/// destruction (or Reset) takes the window out, so a window closed early is never called.
/// Safe to outlive the TWorkspaceViews it came from. Move-only.
class TViewAttachment {
public:
    TViewAttachment() = default;
    TViewAttachment(TViewAttachment&& other) noexcept;
    TViewAttachment& operator=(TViewAttachment&& other) noexcept;
    TViewAttachment(const TViewAttachment&) = delete;
    TViewAttachment& operator=(const TViewAttachment&) = delete;
    ~TViewAttachment();

    /// Takes the window out now.
    void Reset();

private:
    friend class TWorkspaceViews;
    explicit TViewAttachment(std::function<void()> detach) : FDetach(std::move(detach)) {}

    std::function<void()> FDetach;
};

/// The windows the workspace talks to, one interface per window. A window attaches itself
/// for its lifetime; until one is attached (or after it is gone) the workspace talks to a
/// silent one, so it may start talking while the windows are still being made. When two
/// windows are attached in one place, the one attached last is called, and the earlier one
/// again once the later one is gone.
class TWorkspaceViews {
public:
    TWorkspaceViews();
    TWorkspaceViews(const TWorkspaceViews&) = delete;
    TWorkspaceViews& operator=(const TWorkspaceViews&) = delete;
    ~TWorkspaceViews();

    IMainWindowView& MainWindow();
    IBankPanelView& BankPanel();
    ILibraryGridView& LibraryGrid();
    ISetupView& Setup();
    ISplashView& Splash();
    ISequenceRenameView& SequenceRename();

    /// The status changed: every window that takes something from it re-reads it (its
    /// Stabilize): the main window, the bank panel, the setup dialog, in that order. Sent
    /// after every handler the error boundary runs and whenever a job starts or ends.
    void Changed();

    [[nodiscard]] TViewAttachment Attach(IMainWindowView& view);
    [[nodiscard]] TViewAttachment Attach(IBankPanelView& view);
    [[nodiscard]] TViewAttachment Attach(ILibraryGridView& view);
    [[nodiscard]] TViewAttachment Attach(ISetupView& view);
    [[nodiscard]] TViewAttachment Attach(ISplashView& view);
    [[nodiscard]] TViewAttachment Attach(ISequenceRenameView& view);

private:
    struct TAttached;
    template <class TPlaceOf, class TView>
    TViewAttachment AttachIn(TPlaceOf TAttached::*place, TView& view);

    /// Shared with the attachments, which hold it weakly: a window outliving the views
    /// detaches from nothing.
    std::shared_ptr<TAttached> FAttached;
};

} // namespace velcora
