/*
 * Routes each call the workspace makes to a window to the window of that kind attached last, or to
 * a silent view of that kind while none is attached. Each kind has its own place holding a list of
 * attached views. Attach adds a view to its place's list and returns a TViewAttachment whose
 * detach step removes that entry again. Attachments hold the shared list weakly, so a detach that
 * runs after TWorkspaceViews is destroyed finds nothing and does nothing.
 */
#include "WorkspaceViews.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace velcora {

namespace {

/// The windows attached in one place, the one called last in the list; the silent one when
/// none is.
template <class TView, class TSilent> struct TPlace {
    std::vector<TView*> Attached;
    TSilent Silent;

    TView& Current() { return Attached.empty() ? Silent : *Attached.back(); }
};

} // namespace

// One place per view kind, each with its own silent view; Attach picks the place through a member
// pointer.
struct TWorkspaceViews::TAttached {
    TPlace<IMainWindowView, TSilentMainWindowView> MainWindow;
    TPlace<IBankPanelView, TSilentBankPanelView> BankPanel;
    TPlace<ILibraryGridView, TSilentLibraryGridView> LibraryGrid;
    TPlace<ISetupView, TSilentSetupView> Setup;
    TPlace<ISplashView, TSilentSplashView> Splash;
    TPlace<ISequenceRenameView, TSilentSequenceRenameView> SequenceRename;
};

// Moving leaves the source without a detach step, so only one object ever runs it and a moved-from
// attachment's destructor does nothing.
TViewAttachment::TViewAttachment(TViewAttachment&& other) noexcept
    : FDetach(std::exchange(other.FDetach, nullptr)) {}

TViewAttachment& TViewAttachment::operator=(TViewAttachment&& other) noexcept {
    if (this != &other) {
        // The window this attachment already held is detached first; without this its entry would
        // stay in the list with nothing left to remove it.
        Reset();
        FDetach = std::exchange(other.FDetach, nullptr);
    }
    return *this;
}

TViewAttachment::~TViewAttachment() {
    Reset();
}

void TViewAttachment::Reset() {
    if (FDetach) {
        // FDetach is cleared before the call, so a later Reset or the destructor cannot run the
        // same detach twice.
        std::exchange(FDetach, nullptr)();
    }
}

/// Puts view in its place and returns what takes it out again: only that entry, wherever it
/// stands, as windows need not close in the order they were made.
template <class TPlaceOf, class TView>
TViewAttachment TWorkspaceViews::AttachIn(TPlaceOf TAttached::*place, TView& view) {
    ((*FAttached).*place).Attached.push_back(&view);
    // Only the weak pointer, the member pointer and the view's address are captured; the view is
    // compared by address, never called.
    return TViewAttachment([weak = std::weak_ptr(FAttached), place, v = &view] {
        if (const auto attached = weak.lock()) {
            auto& list = ((*attached).*place).Attached;
            // The search runs from the back, so a view attached twice loses only its latest entry:
            // [A, B, A] becomes [A, B].
            const auto it = std::find(list.rbegin(), list.rend(), v);
            if (it != list.rend()) {
                // std::next(it).base() is the forward iterator to the same element the reverse
                // iterator points at.
                list.erase(std::next(it).base());
            }
        }
    });
}

TWorkspaceViews::TWorkspaceViews() : FAttached(std::make_shared<TAttached>()) {}

TWorkspaceViews::~TWorkspaceViews() = default;

IMainWindowView& TWorkspaceViews::MainWindow() {
    return FAttached->MainWindow.Current();
}

IBankPanelView& TWorkspaceViews::BankPanel() {
    return FAttached->BankPanel.Current();
}

ILibraryGridView& TWorkspaceViews::LibraryGrid() {
    return FAttached->LibraryGrid.Current();
}

ISetupView& TWorkspaceViews::Setup() {
    return FAttached->Setup.Current();
}

ISplashView& TWorkspaceViews::Splash() {
    return FAttached->Splash.Current();
}

ISequenceRenameView& TWorkspaceViews::SequenceRename() {
    return FAttached->SequenceRename.Current();
}

void TWorkspaceViews::Changed() {
    MainWindow().Stabilize();
    BankPanel().Stabilize();
    Setup().Stabilize();
}

TViewAttachment TWorkspaceViews::Attach(IMainWindowView& view) {
    return AttachIn(&TAttached::MainWindow, view);
}

TViewAttachment TWorkspaceViews::Attach(IBankPanelView& view) {
    return AttachIn(&TAttached::BankPanel, view);
}

TViewAttachment TWorkspaceViews::Attach(ILibraryGridView& view) {
    return AttachIn(&TAttached::LibraryGrid, view);
}

TViewAttachment TWorkspaceViews::Attach(ISetupView& view) {
    return AttachIn(&TAttached::Setup, view);
}

TViewAttachment TWorkspaceViews::Attach(ISplashView& view) {
    return AttachIn(&TAttached::Splash, view);
}

TViewAttachment TWorkspaceViews::Attach(ISequenceRenameView& view) {
    return AttachIn(&TAttached::SequenceRename, view);
}

} // namespace velcora
