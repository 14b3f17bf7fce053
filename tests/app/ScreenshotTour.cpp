// velcora_screenshot_tour OUTDIR: the program as velcora --virtual-synth starts it, driven
// through its windows by clicks as a person would, with a picture of each stage taken from
// the X screen (so that popup menus show). Run on an X server (scripts/screenshots.sh starts
// Xvfb); every message box the run raises is answered at once and listed at the end.
#include "MainWindow.h"
#include "PresetOverview.h"
#include "PresetWindows.h"
#include "Program.h"
#include "QuietDialogs.h"
#include "SetMidi.h"
#include "ShippedPresets.h"
#include "Splash.h"
#include "TempDir.h"
#include "VelcoraApplication.h"
#include "VirtualMidiDriver.h"
#include "VirtualSynthDevice.h"
#include "Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace velcora;
using namespace velcora::test;

namespace {

// Bound for each wait on a synth transfer ending (edit buffer, user bank, ROM bank): 120000 ms,
// two minutes, far longer than the other waits, which allow 5 or 20 seconds.
constexpr int TransferLimitMs = 120000;

// Owns everything the program under tour talks to: a temporary directory for its files, message
// boxes that answer themselves, and a virtual MIDI driver with an emulated synth on it. Members
// are built in declaration order, so FDriver exists before FSynth is handed it.
class TTour {
public:
    // The constructor body runs after FDir is built, so the shipped blank presets land in the
    // temporary directory before the program starts and looks for them.
    explicit TTour(const QString& outDir) : FOutDir(outDir) { CopyShippedBlankPresets(FDir); }

    // Each stage waits for what a person would see next, and Require throws on any timeout or
    // missing widget, so the run stops at the first stage that fails and main reports it.
    void Run(TVelcoraApplication& app) {
        // Every message box the program raises goes to FDialogs from here on, answered at once and
        // recorded for the list printed at the end.
        app.SetDialogs(&FDialogs);
        // The settings file and both file folders sit in the tour's temporary directory, so the
        // program sees no settings from any earlier run.
        TProgram program(FDialogs, FDriver,
                         TProgramPlaces{FDir.File("Velcora.INI"), FDir.Path(), FDir.Path()},
                         emu::TVirtualSynthDevice::kDefaultName);
        TWorkspace& ws = program.Workspace();

        // Start shows the splash, whose search then looks for the synth on FDriver.
        program.Start();
        Require(QTest::qWaitForWindowExposed(&program.Splash()), "the splash never showed");
        // Before the schedule's first tick, 100 ms after the showing, which reports the synth.
        QTest::qWait(30);
        Shoot("splash-searching", &program.Splash());
        // The splash's status label is read by its object name; a text already past "Looking for
        // Synth" is only warned about, since the picture is taken by then.
        auto& looking = Find<QLabel>(program.Splash(), "lLooking");
        if (looking.text() != "Looking for Synth") {
            std::fprintf(stderr, "the splash was past its search when pictured: %s\n",
                         looking.text().toLocal8Bit().constData());
        }
        // The label's found text has its dashes and spaces exactly as compared here; any other
        // text keeps the wait going for up to 20 seconds.
        Require(QTest::qWaitFor([&] { return looking.text() == " ---- Found Synth ---- "; }, 20000),
                "the splash never reported the synth found");
        Settle();
        Shoot("splash-found", &program.Splash());

        TfMain& main = program.Main();
        Require(QTest::qWaitFor([&] { return main.isVisible(); }, 20000),
                "the main window never came up");
        Require(QTest::qWaitForWindowExposed(&main), "the main window never showed");
        // The program asks for the edit buffer once the synth is found; TransferRunning falls back
        // to false when that transfer ends.
        Require(QTest::qWaitFor([&] { return !ws.Status().TransferRunning; }, TransferLimitMs),
                "the edit buffer never arrived");
        // With the pauses the synth's section gives.
        QTest::mouseClick(&Find<QPushButton>(main, "bSetupMidi"), Qt::LeftButton);
        // Visible first, then exposed: a shown window may not yet be on the X screen, and a
        // picture taken before exposure would miss it.
        Require(QTest::qWaitFor([&] { return program.SetupDialog().isVisible(); }, 5000),
                "the setup dialog never came up");
        Require(QTest::qWaitForWindowExposed(&program.SetupDialog()),
                "the setup dialog never showed");
        Settle();
        Shoot("setup", &program.SetupDialog());
        // Where it comes up on the screen, over the main window.
        Shoot("setup-on-screen", &main, main.screen()->geometry());
        // bbExit hides the dialog; the wait confirms it has left the screen before the main window
        // is pictured again.
        QTest::mouseClick(&Find<QAbstractButton>(program.SetupDialog(), "bbExit"), Qt::LeftButton);
        Require(QTest::qWaitFor([&] { return !program.SetupDialog().isVisible(); }, 5000),
                "the setup dialog stayed up");

        // The tour needs no breath between messages; these land in the tour's own settings.
        ws.SetTimeBetweenSysex(0);
        // Patches get a 1 ms pause, Sysex none, so the bank fetches below finish quickly.
        ws.SetTimeBetweenPatches(1);

        QTest::mouseClick(&Find<QToolButton>(main, "bbGetBank"), Qt::LeftButton);
        // Same wait as for the edit buffer: the bank fetch runs as a transfer and ends with
        // TransferRunning false.
        Require(QTest::qWaitFor([&] { return !ws.Status().TransferRunning; }, TransferLimitMs),
                "the bank fetch never ended");
        // Click on row 3, then Shift+click on row 9, marks rows 3 to 9 as a range, as a mouse user
        // would.
        Press(main, "vleUser0", 3, Qt::LeftButton);
        Press(main, "vleUser0", 9, Qt::LeftButton, Qt::ShiftModifier);
        Settle();
        Shoot("main-user-bank", &main);

        // The menu opens where the pointer is, as after a real press.
        Press(main, "vleUser0", 6, Qt::RightButton);
        // OpenMenu is polled because the popup appears as its own top-level widget only after the
        // press has been handled.
        QMenu* menu = nullptr;
        Require(QTest::qWaitFor(
                    [&] {
                        menu = OpenMenu("pmBank");
                        return menu != nullptr;
                    },
                    5000),
                "the bank menu never opened");
        Require(QTest::qWaitForWindowExposed(menu), "the bank menu never showed");
        Settle();
        // The picture covers the main window's frame united with the menu's frame, so a menu
        // hanging past the window's edge is taken in whole.
        Shoot("bank-menu", &main, menu->frameGeometry());
        // The menu is closed before the next stage so it is not in later pictures.
        menu->close();

        // The window as it fits a 1366 x 768 screen.
        const QRect before = main.geometry();
        // Only the height shrinks, to at most 768 - 40 = 728; a 900 pixel tall window becomes 728,
        // while one 600 tall keeps its size.
        main.resize(main.width(), std::min(main.height(), 768 - 40));
        Settle();
        Shoot("main-small", &main);
        // Restores the saved geometry so the later pictures show the window at its usual size.
        main.setGeometry(before);

        auto& tabs = Find<QTabBar>(main, "pcUserBank");
        // The tab is clicked at the centre of its own rectangle, as the mouse would, rather than
        // selected by index.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(TWorkspace::RomTab).center());
        auto& romList = Find<QComboBox>(main, "cbROMList");
        // The ROM combo box is filled when the ROM tab comes up; the fetch waits until it has at
        // least one entry.
        Require(QTest::qWaitFor([&] { return romList.count() > 0; }, 5000),
                "the ROM lists stayed empty");
        QTest::mouseClick(&Find<QToolButton>(main, "bbROMGetBank"), Qt::LeftButton);
        Require(QTest::qWaitFor([&] { return !ws.Status().TransferRunning; }, TransferLimitMs),
                "the ROM bank fetch never ended");
        Settle();
        Shoot("main-rom", &main);

        // The library with a few hundred patches: the ROM bank, then user bank 0 three times.
        QTest::mouseClick(&Find<QToolButton>(main, "bbRomToLib"), Qt::LeftButton);
        // Back to the first tab, so the three clicks below copy the user bank after the ROM bank
        // just sent to the library.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(&Find<QToolButton>(main, "bbUserToLib"), Qt::LeftButton);
        }
        // The library must hold the copies before rows are marked; fewer than 501 patches fails
        // the run here.
        Require(ws.Library().Count() > 500, "the banks did not reach the library");
        auto& grid = Find<QTableView>(main, "sgLib");
        grid.scrollToTop();
        // Rows 4 to 11 marked: eight patches, which is what makes the Enter further down raise the
        // sequence rename dialog.
        Press(main, "sgLib", 4, Qt::LeftButton);
        Press(main, "sgLib", 11, Qt::LeftButton, Qt::ShiftModifier);
        Settle();
        Shoot("main-library", &main);

        // The right click on row 6 falls inside the marked range, so the menu acts on the eight
        // rows.
        Press(main, "sgLib", 6, Qt::RightButton);
        QMenu* libMenu = nullptr;
        Require(QTest::qWaitFor(
                    [&] {
                        libMenu = OpenMenu("pmLib");
                        return libMenu != nullptr;
                    },
                    5000),
                "the library menu never opened");
        Settle();
        Shoot("library-menu", &main, libMenu->frameGeometry());
        // The edit action is fetched from the menu before the menu closes; its name doubles as the
        // failure message.
        QAction* edit = libMenu->findChild<QAction*>("pmLibEdit");
        Require(edit != nullptr, "pmLibEdit");
        libMenu->close();
        edit->trigger();
        auto& editor = Find<QLineEdit>(main, "eGridEdit");
        Require(QTest::qWaitFor([&] { return editor.isVisible(); }, 5000),
                "the in-cell editor never showed");
        // Selecting the whole cell text makes the typed name replace the old one instead of
        // joining it.
        editor.selectAll();
        QTest::keyClicks(&editor, "Warm Strings");
        Settle();
        Shoot("library-editor", &main);
        // Enter with eight patches marked asks for the running numbers.
        QTimer::singleShot(0, [this] {
            QWidget* dialog = nullptr;
            Require(QTest::qWaitFor(
                        [&] {
                            dialog = QApplication::activeModalWidget();
                            return dialog != nullptr && dialog->objectName() == "fSeqRename";
                        },
                        5000),
                    "the sequence rename dialog never came up");
            Require(QTest::qWaitForWindowExposed(dialog), "the sequence rename never showed");
            Settle();
            Shoot("sequence-rename", dialog);
            QTest::mouseClick(&Find<QAbstractButton>(*dialog, "bYes"), Qt::LeftButton);
        });
        // The Enter opens the rename dialog modally, so this call returns only after the queued
        // timer, running inside the dialog's loop, has clicked bYes.
        QTest::keyClick(&editor, Qt::Key_Return);
        Settle();
        Shoot("library-renamed", &main);

        // A preset's insides, and two presets side by side, each in a window of its own.
        const auto first = DecodePreset(ws.Library().Patch(3).Dump());
        // Library indexes start at 0, so patches 3 and 4 are the ones labelled as rows 4 and 5.
        const auto second = DecodePreset(ws.Library().Patch(4).Dump());
        // DecodePreset's result tests false when a dump does not decode, so both presets are
        // checked before being dereferenced.
        Require(first && second, "the library's presets did not decode");
        OpenDetailsWindow(MakeDetailsPage(*first, "Library row 4"), &main);
        // The details window is found as a child of the main window, its parent from
        // OpenDetailsWindow.
        auto* details = main.findChild<TPresetDetailsWindow*>();
        Require(details != nullptr && QTest::qWaitForWindowExposed(details),
                "the details window never showed");
        Settle();
        Shoot("preset-details", details);
        QTest::keyClicks(&Find<QLineEdit>(*details, "edSearch"), "layer 1 filter");
        Settle();
        Shoot("preset-details-search", details);
        // The details window is closed before the comparison opens, so each picture shows one
        // preset window.
        details->close();
        OpenComparisonWindow(MakeComparisonPage(*first, "Library row 4", *second, "Library row 5"),
                             &main);
        auto* compare = main.findChild<TComparisonWindow*>();
        Require(compare != nullptr && QTest::qWaitForWindowExposed(compare),
                "the comparison window never showed");
        Settle();
        Shoot("preset-compare", compare);
        compare->close();

        // The patch list window, modal: pictured and closed from inside its own loop.
        QTimer::singleShot(0, [this] {
            // The lambda runs inside the patch list's modal loop, started by the click queued
            // after it, and takes whatever widget is modal there.
            QWidget* list = nullptr;
            Require(QTest::qWaitFor(
                        [&] {
                            list = QApplication::activeModalWidget();
                            return list != nullptr;
                        },
                        5000),
                    "the patch list window never came up");
            Require(QTest::qWaitForWindowExposed(list), "the patch list never showed");
            Settle();
            Shoot("patch-list", list);
            QTest::mouseClick(&Find<QAbstractButton>(*list, "bbExitPatchList"), Qt::LeftButton);
        });
        // This click returns only once the lambda has pressed bbExitPatchList and the modal patch
        // list has closed.
        QTest::mouseClick(&Find<QToolButton>(main, "bbPatchList"), Qt::LeftButton);

        // Each recorded message box is printed with its kind as a number, in the order raised, so
        // the run's output lists every box that was answered.
        for (const auto& [kind, text] : FDialogs.Shown()) {
            std::fprintf(stderr, "message box (kind %d): %s\n", static_cast<int>(kind),
                         text.c_str());
        }
        // The application stops using FDialogs before the tour and its members are destroyed.
        app.SetDialogs(nullptr);
    }

private:
    // The one way a stage fails: the message becomes the exception text printed by main.
    static void Require(bool holds, const char* what) {
        if (!holds) {
            throw std::runtime_error(what);
        }
    }
    // The widget's object name is also the error text when no child of that type and name exists.
    template <typename T> static T& Find(QWidget& window, const char* name) {
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        Require(widget != nullptr, name);
        return *widget;
    }
    // Popup menus are top-level widgets, so they are found among those by name; a visible match
    // that is not a QMenu gives null as well.
    static QMenu* OpenMenu(const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String(name) && top->isVisible()) {
                return qobject_cast<QMenu*>(top);
            }
        }
        return nullptr;
    }
    /// Lets the window paint and the X server show the painting.
    static void Settle() { QTest::qWait(300); }

    /// A press and click on a slot's row, with the pointer moved there first.
    static void Press(QWidget& window, const char* viewName, int slot, Qt::MouseButton button,
                      Qt::KeyboardModifiers keys = {}) {
        // Column 1 of the slot's row is used. scrollTo comes first because visualRect of a row
        // scrolled out of view lies outside the viewport.
        auto& view = Find<QTableView>(window, viewName);
        const QModelIndex cell = view.model()->index(slot, 1);
        view.scrollTo(cell);
        const QPoint centre = view.visualRect(cell).center();
        // setPos takes screen coordinates, hence mapToGlobal; the pointer must be there for a
        // popup to open at it.
        QCursor::setPos(view.viewport()->mapToGlobal(centre));
        QTest::mouseClick(view.viewport(), button, keys, centre);
    }

    /// The screen's pixels over a window's frame, grown to take in extra (a popup).
    void Shoot(const char* name, QWidget* window, const QRect& extra = {}) {
        QRect area = window->frameGeometry();
        if (!extra.isNull()) {
            // A null extra leaves only the window's frame; the screen's own geometry in extra
            // widens the picture to the whole screen.
            area = area.united(extra);
        }
        QScreen* screen = window->screen();
        // Clipping to the screen keeps the grab rectangle within what the screen has to give.
        area = area.intersected(screen->geometry());
        // Window id 0 grabs from the screen itself rather than from the window, so popups and
        // other windows lying over the area are in the picture.
        const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString path = FOutDir + "/" + name + ".png";
        // A failed grab and a failed save end the run alike; the file is OUTDIR/name.png and
        // overwrites any earlier picture of that name.
        Require(!shot.isNull() && shot.save(path), "a picture could not be written");
        // Without a window manager the X screen shows no title bars: the caption is told.
        std::printf("%s  (%dx%d)  caption \"%s\"\n", path.toLocal8Bit().constData(), shot.width(),
                    shot.height(), window->windowTitle().toLocal8Bit().constData());
    }

    QString FOutDir;
    TTempDir FDir;
    TQuietDialogs FDialogs;
    TVirtualMidiDriver FDriver;
    emu::TVirtualSynthDevice FSynth{FDriver};
};

} // namespace

// Exit codes: 2 for a wrong argument count, 1 when the directory cannot be made or any stage
// throws, 0 when every stage passed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velcora_screenshot_tour OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    TVelcoraApplication app(argc, argv);
    // Closing the tour's windows and menus must not ask the application to quit while stages are
    // still to run.
    app.setQuitOnLastWindowClosed(false);
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "velcora_screenshot_tour: cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        // The tour is built inside the try, so a throw while copying the blank presets is reported
        // like a failed stage.
        TTour tour(outDir);
        tour.Run(app);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velcora_screenshot_tour: %s\n", e.what());
        return 1;
    }
    return 0;
}
