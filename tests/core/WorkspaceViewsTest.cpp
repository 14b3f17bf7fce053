// The workspace's views: which window a call reaches, for how long, and who re-reads the
// status when it changes.
#include "WorkspaceViews.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace velcora;

namespace {

using TLog = std::vector<std::string>;

/// A window in each place that logs, under its name, what reached it.
struct TMainWindow : TSilentMainWindowView {
    // Logs caption calls and Stabilize under the window's name, so tests that hold several main
    // windows can tell which one a call reached.
    TLog& Log;
    std::string Name;
    TMainWindow(TLog& log, std::string name) : Log(log), Name(std::move(name)) {}
    void SetCaption(const std::string& caption) override { Log.push_back(Name + " " + caption); }
    void Stabilize() override { Log.push_back(Name + " stabilize"); }
};

// Logs the tab shown and Stabilize; its other bank panel calls stay silent.
struct TBankPanel : TSilentBankPanelView {
    TLog& Log;
    explicit TBankPanel(TLog& log) : Log(log) {}
    void ShowUserTab(int bank) override { Log.push_back("panel tab " + std::to_string(bank)); }
    void Stabilize() override { Log.push_back("panel stabilize"); }
};

// Logs only Stabilize, to show that Changed reaches the setup view.
struct TSetup : TSilentSetupView {
    TLog& Log;
    explicit TSetup(TLog& log) : Log(log) {}
    void Stabilize() override { Log.push_back("setup stabilize"); }
};

// Logs scrolls only; with no Stabilize override it never shows in Changed's log.
struct TGrid : TSilentLibraryGridView {
    TLog& Log;
    explicit TGrid(TLog& log) : Log(log) {}
    void ScrollLibraryTo(int row) override { Log.push_back("grid row " + std::to_string(row)); }
};

// Logs the model shown; like the grid, it adds nothing to Changed's log.
struct TSplash : TSilentSplashView {
    TLog& Log;
    explicit TSplash(TLog& log) : Log(log) {}
    void ShowSplashModel(const std::string& model) override { Log.push_back("splash " + model); }
};

/// Answers Yes with start 7 and width 2.
struct TSequenceRename : ISequenceRenameView {
    bool AskSequenceRename(const std::string&, int, int& start, int& width) override {
        // Values unlike the callers' -1 and 0 show that the answer came from this dialog and not
        // from the silent default.
        start = 7;
        width = 2;
        return true;
    }
};

} // namespace

TEST(WorkspaceViews, WithNoWindowAttachedEveryPlaceIsSilent) {
    TWorkspaceViews views;
    views.MainWindow().SetCaption("x");
    views.BankPanel().ShowUserTab(1);
    views.LibraryGrid().ScrollLibraryTo(3);
    views.Setup().ShowSetupTimes(1, 2);
    views.Splash().ShowSplashModel("m");
    views.Changed();
    int start = -1;
    int width = -1;
    EXPECT_FALSE(views.SequenceRename().AskSequenceRename("Pad", 4, start, width))
        << "without the dialog the patches keep their one name";
    // The silent rename leaves both outputs untouched.
    EXPECT_EQ(start, -1);
    EXPECT_EQ(width, -1);
}

TEST(WorkspaceViews, EachCallReachesTheWindowOfItsPlaceWhileTheWindowLives) {
    TLog log;
    TWorkspaceViews views;
    TMainWindow main(log, "main");
    TBankPanel panel(log);
    TGrid grid(log);
    TSplash splash(log);
    TSequenceRename rename;
    {
        // Each attachment keeps its window reached until it ends with this scope.
        const TViewAttachment a1 = views.Attach(main);
        const TViewAttachment a2 = views.Attach(panel);
        const TViewAttachment a3 = views.Attach(grid);
        const TViewAttachment a4 = views.Attach(splash);
        const TViewAttachment a5 = views.Attach(rename);
        views.MainWindow().SetCaption("Library");
        views.BankPanel().ShowUserTab(2);
        views.LibraryGrid().ScrollLibraryTo(5);
        views.Splash().ShowSplashModel("Proteus 2000");
        int start = 0;
        int width = 0;
        EXPECT_TRUE(views.SequenceRename().AskSequenceRename("Pad", 4, start, width));
        EXPECT_EQ(start, 7);
        EXPECT_EQ(width, 2);
        // Each call reached only the window of its own place, in the order the calls were made.
        EXPECT_EQ(log, (TLog{"main Library", "panel tab 2", "grid row 5", "splash Proteus 2000"}));
    }
    // The windows closed: nothing reaches them any more.
    log.clear();
    views.MainWindow().SetCaption("Library");
    views.BankPanel().ShowUserTab(2);
    views.LibraryGrid().ScrollLibraryTo(5);
    views.Splash().ShowSplashModel("Proteus 2000");
    views.Changed();
    int start = 0;
    int width = 0;
    // Once its window is detached, the rename is silent again and answers false.
    EXPECT_FALSE(views.SequenceRename().AskSequenceRename("Pad", 4, start, width));
    EXPECT_TRUE(log.empty());
}

TEST(WorkspaceViews, ChangedHasEveryWindowThatShowsTheStatusReReadIt) {
    TLog log;
    TWorkspaceViews views;
    TMainWindow main(log, "main");
    TBankPanel panel(log);
    TSetup setup(log);
    TGrid grid(log);
    TSplash splash(log);
    // Setup is attached first and main third, yet Changed calls main, then panel, then setup; grid
    // and splash log no Stabilize.
    const TViewAttachment a1 = views.Attach(setup);
    TViewAttachment a2 = views.Attach(panel);
    const TViewAttachment a3 = views.Attach(main);
    const TViewAttachment a4 = views.Attach(grid);
    const TViewAttachment a5 = views.Attach(splash);
    views.Changed();
    // The main window first, as the windows did before the views were split.
    EXPECT_EQ(log, (TLog{"main stabilize", "panel stabilize", "setup stabilize"}));

    // A window closed early is left out; the others still hear it.
    log.clear();
    // Reset detaches the panel while its attachment object still exists.
    a2.Reset();
    views.Changed();
    EXPECT_EQ(log, (TLog{"main stabilize", "setup stabilize"}));
}

TEST(WorkspaceViews, TheWindowAttachedLastIsCalledAndTheEarlierOneAgainOnceItGoes) {
    TLog log;
    TWorkspaceViews views;
    TMainWindow first(log, "first");
    TMainWindow second(log, "second");
    TMainWindow third(log, "third");
    // Three main windows stack, and the one attached last gets each call.
    const TViewAttachment a1 = views.Attach(first);
    auto a2 = std::make_unique<TViewAttachment>(views.Attach(second));
    auto a3 = std::make_unique<TViewAttachment>(views.Attach(third));
    views.MainWindow().SetCaption("1");
    // Windows need not close in the order they were made.
    a2.reset();
    // With the middle one gone the third still gets the call; once the third goes, the first does
    // again.
    views.MainWindow().SetCaption("2");
    a3.reset();
    views.MainWindow().SetCaption("3");
    EXPECT_EQ(log, (TLog{"third 1", "third 2", "first 3"}));
}

TEST(WorkspaceViews, AnAttachmentMovedKeepsItsWindowAttachedUntilTheLastHolderGoes) {
    TLog log;
    TWorkspaceViews views;
    TMainWindow main(log, "main");
    TMainWindow other(log, "other");
    TViewAttachment held;
    {
        TViewAttachment made = views.Attach(main);
        // The moved-from attachment ends with the scope without detaching the window.
        held = std::move(made);
    }
    views.MainWindow().SetCaption("kept");
    // Taking another window's attachment lets go of the one held before.
    held = views.Attach(other);
    views.MainWindow().SetCaption("replaced");
    held.Reset();
    // With no main window attached, the caption reaches no window.
    views.MainWindow().SetCaption("none");
    EXPECT_EQ(log, (TLog{"main kept", "other replaced"}));
}

TEST(WorkspaceViews, AWindowOutlivingTheViewsLeavesThemSafely) {
    TLog log;
    TMainWindow main(log, "main");
    TViewAttachment attached;
    {
        TWorkspaceViews views;
        // The views end before the attachment, and its later Reset must leave no trace in the log.
        attached = views.Attach(main);
    }
    attached.Reset();
    EXPECT_TRUE(log.empty());
}
