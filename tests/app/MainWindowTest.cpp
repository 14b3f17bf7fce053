// The program as a person meets it: the windows built by the program's start-up on the
// in-process virtual synth, driven by clicks and keys, with every message box scripted.
#include "MainWindow.h"

#include "IniFile.h"
#include "MidiOutputError.h"
#include "Program.h"
#include "ScriptedDialogs.h"
#include "SetMidi.h"
#include "ShippedPresets.h"
#include "Splash.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VelcoraApplication.h"
#include "VirtualMidiDriver.h"
#include "VirtualSynthDevice.h"
#include "WindowTestSupport.h"
#include "Workspace.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace velcora;
using namespace velcora::test;
using namespace std::chrono_literals;

namespace {

using TAppEnvironment = TWidgetAppEnvironment<TVelcoraApplication>;

// Registering the environment with gtest builds the one widget application for the whole test
// binary before any test runs; gtest takes ownership of the object, and the pointer is kept only
// so the call runs during static initialisation.
[[maybe_unused]] ::testing::Environment* const AppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

// Hands back the application the environment holds, so every test reaches the same instance.
TVelcoraApplication& App() {
    return TAppEnvironment::Instance();
}

/// Every file below a folder with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder) {
    // Keys are full path strings, so comparing two snapshots catches files added, removed or
    // changed; only regular files are read, so a new empty folder leaves the snapshot equal.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = ReadBytes(entry.path().string());
        }
    }
    return files;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

// Each test gets its own temporary folder, scripted dialogs, virtual MIDI driver and a virtual
// synth device hung on that driver; Program stays empty until Make, Start or the test itself
// builds it.
class MainWindowTest : public ::testing::Test {
protected:
    // Passing this name to Make has the program look for the virtual synth; an empty string starts
    // it without one.
    static inline const std::string SynthPort = emu::TVirtualSynthDevice::kDefaultName;

    // App() runs first so the application exists before any widget is made, and the blank presets
    // are copied into Dir so the program finds them when it starts.
    MainWindowTest() {
        App();
        CopyShippedBlankPresets(Dir);
    }

    /// The program as velcora --virtual-synth starts it (synthDevice empty: as without), its
    /// main window showing.
    void Make(const std::string& synthDevice = SynthPort) {
        // The ini file and both folders all lie under Dir, so a test sees only what its own
        // program wrote.
        Program = std::make_unique<TProgram>(
            Dialogs, Driver, TProgramPlaces{Dir.File("Velcora.INI"), Dir.Path(), Dir.Path()},
            synthDevice);
        // Counts each closed signal, which is how the close test tells a refused close from a real
        // one.
        QObject::connect(&Main(), &TfMain::closed, [this] { ++Closed; });
        Main().show();
    }
    /// Made, and the synth identified with its edit buffer in the fields.
    void Start() {
        // An ASSERT inside this helper returns only from Start, not from the calling test, so a
        // synth that never answers fails the test while the caller still goes on.
        Make();
        ASSERT_TRUE(
            PumpUntil([&] { return Ws().Status().SynthFound && ShowsSynthEditBuffer(); }, 20s));
        // Transfers in tests need no breath between messages.
        Ws().SetTimeBetweenSysex(0);
        // Setting both timings keeps bank transfers short enough for the waits the tests allow.
        Ws().SetTimeBetweenPatches(1);
    }

    TWorkspace& Ws() { return Program->Workspace(); }
    TfMain& Main() { return Program->Main(); }
    // Throwing instead of returning null makes a renamed or missing control fail with its name
    // rather than crash on a null dereference; findChild searches every descendant of the main
    // window.
    template <typename T> T& Find(const char* name) {
        T* widget = Main().findChild<T*>(name);
        if (widget == nullptr) {
            throw std::logic_error(std::string("no control ") + name);
        }
        return *widget;
    }
    // Reads the name through the device's With, which runs the lambda against the emulated synth.
    std::string SynthEditBufferName() {
        return Synth.With([](emu::TVirtualSynth& s) { return s.EditBuffer().Name(); });
    }
    /// The two fields show the name of the synth's edit buffer.
    bool ShowsSynthEditBuffer() {
        // The first three characters are the category and everything from index 4 the name, so
        // index 3 is skipped; for "Pad:Warm Strings" the fields must hold "Pad" and "Warm
        // Strings".
        const std::string name = SynthEditBufferName();
        return Text(&Find<QLineEdit>("eCatagory")) == name.substr(0, 3) &&
               Text(&Find<QLineEdit>("eEditBufName")) == name.substr(4);
    }
    // A cancel button whose visibility differs from the bar's is reported through EXPECT, but the
    // bar's state is still returned for the caller's own check.
    bool TransferShowing() {
        const bool bar = Find<QProgressBar>("pbLoadPatches").isVisible();
        EXPECT_EQ(Find<QToolButton>("bbCancelGet").isVisible(), bar);
        return bar;
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TVirtualMidiDriver Driver;
    emu::TVirtualSynthDevice Synth{Driver};
    std::unique_ptr<TProgram> Program;
    int Closed = 0;
};

// Both ways of closing run in one test, each on a fresh program; the loop ends by dropping the
// program and deleting the Velcora folder it left in Dir, so the next pass starts from the same
// files.
TEST_F(MainWindowTest, ClosingAsksNoKeepsEverythingYesWritesTheBackupAndEnds) {
    // The new library of every start holds only the blank patch: nothing to save.
    const std::string question = "Are you sure you want to close the program?\n\n";
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"the window's close", [this] { Main().close(); }},
        {"the Exit button",
         [this] { QTest::mouseClick(&Find<QPushButton>("bbExitProgram"), Qt::LeftButton); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        // The previous pass left Closed at 1.
        Closed = 0;
        Start();
        const std::string backup = Ws().Folders().BackupDir + "EndBanks1.syx";
        // Taken after start-up so that any write caused by answering No would show up in the
        // comparison.
        const auto before = Snapshot(Dir.Path());

        // The scripted answer is queued before the close; ScriptDone then proves the question was
        // really asked, with exactly this text.
        Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::No);
        close();
        EXPECT_TRUE(Dialogs.ScriptDone());
        EXPECT_TRUE(Main().isVisible());
        EXPECT_EQ(Closed, 0);
        // Comparing the whole folder shows that No writes nothing at all, not even the ini file.
        EXPECT_EQ(Snapshot(Dir.Path()), before) << "No writes nothing";

        Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::Yes);
        close();
        EXPECT_TRUE(Dialogs.ScriptDone());
        EXPECT_FALSE(Main().isVisible());
        EXPECT_EQ(Closed, 1);
        ASSERT_TRUE(std::filesystem::exists(backup));
        const std::string again = Dir.File("again.syx");
        // Writing the banks again now and matching the bytes shows the backup holds the banks as
        // they stand at closing.
        ASSERT_TRUE(Ws().WriteAllBanks(again));
        EXPECT_EQ(ReadBytes(backup), ReadBytes(again)) << "the four user banks, as they are";
        // The program goes before its folder is removed, so nothing it owns is still in use.
        Program.reset();
        std::filesystem::remove_all(Dir.Path() + "/Velcora");
    }
}

TEST_F(MainWindowTest, AnErrorRaisedByAHandlerReachesTheErrorBoxAndTheProgramGoesOn) {
    // Routes the application's own error boxes to the script; the pointer is cleared at the end so
    // later tests never reach this fixture's dialogs once they are destroyed.
    App().SetDialogs(&Dialogs);
    // The button only serves as the context object for the timers below.
    QPushButton button("Send");
    button.show();
    int after = 0;
    // An event the port's error leaves: a mouse event would do as well, but Qt's own copy of
    // it is lost when an error unwinds through its delivery, which the leak checker reports.
    struct TRaiser : QObject {
        // Throws from inside event delivery, so the exception has to be caught by the application
        // and turned into an error box.
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) {
                throw EMidiOutputError("MIDI Output Error: the device is gone");
            }
            return QObject::event(e);
        }
    } raiser;
    const std::vector<std::pair<std::string, std::function<void()>>> raisers{
        {"MIDI Output Error: the device is gone",
         [&] {
             QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User));
             // A timer queued behind the failing event increments after, proving the event loop
             // still runs once the error has been shown.
             QTimer::singleShot(1, &button, [&] { ++after; });
             PumpUntil([&] { return after > 0; }, 5s);
         }},
        {"a timer's fault",
         [&] {
             // The message of the thrown std::runtime_error is the text the error box must show.
             QTimer::singleShot(0, &button, [] { throw std::runtime_error("a timer's fault"); });
             QTimer::singleShot(1, &button, [&] { ++after; });
             // The first case already raised after to 1, so this case waits for 2.
             PumpUntil([&] { return after > 1; }, 5s);
         }},
    };
    for (const auto& [text, raise] : raisers) {
        SCOPED_TRACE(text);
        Dialogs.ExpectMessage(TMessageKind::Error, text);
        raise();
        EXPECT_TRUE(Dialogs.ScriptDone());
    }
    EXPECT_EQ(after, 2) << "the events after the error still run";
    App().SetDialogs(nullptr);
}

// A command that fails in a window's event shows its error once, from the workspace's error
// boundary: the application's last net is not given the dialogs here, so an error that
// escaped the boundary would show no box at all. An output port in use by another program
// makes every message fail.
TEST_F(MainWindowTest, ACommandThatFailsShowsExactlyOneErrorBox) {
    // A loopback that fails to open stands for an output port held by another program.
    const std::string busy = "Busy Port";
    TVirtualMidiDriver::TDeviceOptions inUse;
    inUse.FailOpen = true;
    Driver.AddLoopback(busy, inUse);
    Start();
    // The output list lives in the setup dialog, not the main window, so Find cannot reach it.
    auto* outputs = Program->SetupDialog().findChild<QListWidget*>("lbMidiOut");
    ASSERT_NE(outputs, nullptr);
    const auto items = outputs->findItems(QString::fromStdString(busy), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const std::string longFailed = "(Long Msg) Device not opened.";
    const std::string shortFailed = "(Short Msg) Device not opened.";
    // The cases depend on their order: the first selects the busy output, and every later click
    // sends to that closed port.
    const struct {
        const char* What;
        std::string Text;
        std::function<void()> Act;
    } cases[] = {
        // The search that follows the choice is the first to meet the closed port.
        {"the busy output chosen in the setup dialog", longFailed,
         [&] { outputs->setCurrentItem(items.front()); }},
        {"Get Edit Buffer", longFailed,
         [&] { QTest::mouseClick(&Find<QToolButton>("bbGetEditBuf"), Qt::LeftButton); }},
        {"All Sound Off", shortFailed,
         [&] { QTest::mouseClick(&Find<QToolButton>("bbAllSoundOff"), Qt::LeftButton); }},
        {"Send Edit Buffer", shortFailed,
         [&] { QTest::mouseClick(&Find<QToolButton>("bbSendEditBuf"), Qt::LeftButton); }},
        {"Get Bank", longFailed,
         [&] { QTest::mouseClick(&Find<QToolButton>("bbGetBank"), Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Dialogs.ExpectMessage(TMessageKind::Error, c.Text);
        c.Act();
        EXPECT_TRUE(Dialogs.ScriptDone());
        // A second box for the same error would fail the script here.
        PumpUntil([] { return false; }, 100ms);
        // A failed command must not leave a transfer marked as running or the edit buffer's
        // commands disabled.
        EXPECT_FALSE(Ws().Status().TransferRunning);
        EXPECT_TRUE(Find<QToolButton>("bbGetEditBuf").isEnabled());
    }
}

TEST_F(MainWindowTest, TheProgressBarAndCancelShowOnlyDuringATransfer) {
    Start();
    auto& getEditBuf = Find<QToolButton>("bbGetEditBuf");
    EXPECT_FALSE(TransferShowing());

    // Starts the bank fetch through the workspace directly, so the bar's state can be checked
    // before any event is pumped.
    Ws().bbGetBankClick();
    EXPECT_TRUE(TransferShowing());
    // The bar's maximum is 128, the number of steps of a bank fetch.
    EXPECT_EQ(Find<QProgressBar>("pbLoadPatches").maximum(), 128);
    EXPECT_FALSE(getEditBuf.isEnabled()) << "a transfer disables the edit buffer's commands";
    ASSERT_TRUE(PumpUntil([&] { return !Ws().Status().TransferRunning; }, 60s));
    EXPECT_FALSE(TransferShowing());
    EXPECT_TRUE(getEditBuf.isEnabled());

    Ws().bbGetBankClick();
    // Waiting until more than three patches have arrived makes the cancel fall in the middle of
    // the transfer.
    ASSERT_TRUE(PumpUntil([&] { return Find<QProgressBar>("pbLoadPatches").value() > 3; }, 20s));
    QTest::mouseClick(&Find<QToolButton>("bbCancelGet"), Qt::LeftButton);
    // Checked right after the click with no pumping, so the cancel takes effect at once.
    EXPECT_FALSE(Ws().Status().TransferRunning);
    EXPECT_FALSE(TransferShowing());
    EXPECT_TRUE(getEditBuf.isEnabled());
    // The dump asked for before the cancel still comes; nothing waits for it afterwards.
    EXPECT_TRUE(PumpUntil([&] { return !Ws().Status().AwaitingDump; }, 10s));
    EXPECT_FALSE(TransferShowing());
}

TEST_F(MainWindowTest, TheEditBufferFieldsFollowTheEditBufferAndRenameIt) {
    Start();
    auto& category = Find<QLineEdit>("eCatagory");
    auto& name = Find<QLineEdit>("eEditBufName");

    const std::string before = SynthEditBufferName();
    // Randomising changes the synth's edit buffer, and the fields must follow once the new buffer
    // is fetched.
    QTest::mouseClick(&Find<QToolButton>("bbRandEditBuf"), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return SynthEditBufferName() != before; }, 10s));
    EXPECT_TRUE(PumpUntil([&] { return ShowsSynthEditBuffer(); }, 10s))
        << Text(&category) << ":" << Text(&name) << " for " << SynthEditBufferName();

    // Expected is the synth's 16-character name: the category padded or cut to three, a colon,
    // then the name padded or cut to twelve; "Ld" and "Solo" give "Ld :Solo        ", and "Bass"
    // and "Deep Sub Bass Long" give "Bas:Deep Sub Bas".
    struct Case {
        const char* How;
        std::string Category;
        std::string Name;
        std::function<void()> Rename;
        std::string Expected;
    };
    const std::vector<Case> cases{
        {"Enter in the name field", "Pad", "Warm Strings",
         [&] { QTest::keyClick(&name, Qt::Key_Return); }, "Pad:Warm Strings"},
        {"Enter in the type field", "Ld", "Solo",
         [&] { QTest::keyClick(&category, Qt::Key_Return); }, "Ld :Solo        "},
        {"the rename button", "Bass", "Deep Sub Bass Long",
         [&] { QTest::mouseClick(&Find<QToolButton>("bbRenameEditBuf"), Qt::LeftButton); },
         "Bas:Deep Sub Bas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        // keyClicks appends to what a field holds, so both fields are emptied first.
        category.clear();
        name.clear();
        QTest::keyClicks(&category, QString::fromStdString(c.Category));
        QTest::keyClicks(&name, QString::fromStdString(c.Name));
        c.Rename();
        EXPECT_TRUE(PumpUntil([&] { return SynthEditBufferName() == c.Expected; }, 10s))
            << SynthEditBufferName();
        // The category field keeps the typed text cut to three characters but without the padding:
        // "Bass" shows "Bas" and "Ld" shows "Ld", not "Ld ".
        EXPECT_EQ(Text(&category), c.Expected.substr(0, 3).substr(0, c.Category.size()))
            << "the fields keep what was typed, cut to their lengths";
        EXPECT_EQ(Ws().EditPatch().Name().substr(0, 16), c.Expected);
    }

    // The synth's edit buffer, fetched, comes back into the fields.
    QTest::mouseClick(&Find<QToolButton>("bbRandEditBuf"), Qt::LeftButton);
    // Waits until the synth no longer holds the last rename, so the following check sees the new
    // random buffer.
    ASSERT_TRUE(PumpUntil([&] { return SynthEditBufferName() != cases.back().Expected; }, 10s));
    EXPECT_TRUE(PumpUntil([&] { return ShowsSynthEditBuffer(); }, 10s));
}

TEST_F(MainWindowTest, TheWindowFitsASmallScreenAndNamesEveryControl) {
    // Built without a synth, so only the layout is checked, with no search running.
    Make({});
    const QSize least = Main().minimumSizeHint();
    // A 1366 x 768 screen less a panel and the window's title bar.
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 768 - 80);

    // Every control must have an accessible name, and each tool button, which shows only a
    // picture, must also have a tooltip and an icon.
    for (const char* name :
         {"pbLoadPatches", "bbCancelGet", "bSetupMidi", "pcMain", "tsPatch", "pcPatch", "sgLib",
          "pEditBuff", "eCatagory", "eEditBufName", "bbGetEditBuf", "bbSendEditBuf",
          "bbAllSoundOff", "bbLoadEditBuf", "bbSaveEditBuf", "bbRandEditBuf", "bbRenameEditBuf",
          "pUserBank", "bbExitProgram"}) {
        SCOPED_TRACE(name);
        const QWidget& widget = Find<QWidget>(name);
        EXPECT_FALSE(widget.accessibleName().isEmpty());
        if (qobject_cast<const QToolButton*>(&widget)) {
            EXPECT_FALSE(widget.toolTip().isEmpty()) << "a picture button says what it does";
            EXPECT_FALSE(qobject_cast<const QToolButton*>(&widget)->icon().isNull());
        }
    }
    auto& sgLib = Find<QTableView>("sgLib");
    std::vector<std::string> titles;
    for (int c = 0; c < sgLib.model()->columnCount(); ++c) {
        titles.push_back(sgLib.model()->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Type", "Name", "Note 1", "Note 2", "Note 3", "ROMs"}));
    auto& pcPatch = Find<QTabWidget>("pcPatch");
    // Two tabs on the left side, the second named for the new library.
    ASSERT_EQ(pcPatch.count(), 2);
    EXPECT_EQ(pcPatch.tabText(1).toStdString(), "New Library");
    EXPECT_EQ(pcPatch.tabPosition(), QTabWidget::West);
    EXPECT_EQ(Find<QPushButton>("bSetupMidi").text().toStdString(), "Setup Midi");
    EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), "Velcora V1.01");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(MainWindowTest, TheSplashBringsUpTheMainWindowWithTheSetupDialogOrAlone) {
    // No device chosen: the first tick brings both up. The virtual synth answering: the main
    // window alone, ten ticks after the synth was found.
    const struct {
        const char* Name;
        std::string Device;
        bool WithSetup;
    } cases[] = {{"no devices", {}, true}, {"synth found", SynthPort, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Program = std::make_unique<TProgram>(
            Dialogs, Driver, TProgramPlaces{Dir.File("Velcora.INI"), Dir.Path(), Dir.Path()},
            c.Device);
        TfSplash& splash = Program->Splash();
        splash.show();
        // With a device, the splash may only hand over once the synth is found, so the ticks start
        // after that.
        if (!c.Device.empty()) {
            ASSERT_TRUE(PumpUntil([&] { return Ws().Status().SynthFound; }, 20s));
        }
        // TimerTimer is called directly instead of waiting for the splash's timer; 20 ticks leave
        // room beyond the ten the handover needs, and the loop stops as soon as the splash hides.
        for (int tick = 0; tick < 20 && splash.isVisible(); ++tick) {
            splash.TimerTimer();
        }
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(Main().isVisible());
        EXPECT_EQ(Program->SetupDialog().isVisible(), c.WithSetup);
        // Each case builds its own program.
        Program.reset();
    }
}

TEST_F(MainWindowTest, SetupMidiShowsTheSetupDialogWithoutBlocking) {
    Make({});
    QWidget& setup = Program->SetupDialog();
    EXPECT_FALSE(setup.isVisible());
    QTest::mouseClick(&Find<QPushButton>("bSetupMidi"), Qt::LeftButton);
    EXPECT_TRUE(setup.isVisible());
    // A non-modal setup dialog leaves the main window enabled and usable while it is open.
    EXPECT_FALSE(setup.isModal());
    EXPECT_TRUE(Main().isEnabled());
}

TEST_F(MainWindowTest, TheCaptionAndTheFocusComeFromTheWorkspace) {
    Start();
    // The edit buffer fetched after the search names the synth in the caption.
    EXPECT_EQ(Main().windowTitle().toStdString(), Ws().Synth().Caption() + " ");
    Ws().Views().MainWindow().SetCaption(
        "Proteus 2000 (Ver: 1.20 )  : User Bank 0 : 5 Pad:Warm Strings");
    EXPECT_EQ(Main().windowTitle().toStdString(),
              "Proteus 2000 (Ver: 1.20 )  : User Bank 0 : 5 Pad:Warm Strings");

    // The window is made active first, because focus changes only take effect in the active
    // window.
    QApplication::setActiveWindow(&Main());
    auto& sgLib = Find<QTableView>("sgLib");
    Find<QLineEdit>("eEditBufName").setFocus();
    // Moves focus away from the name field that held it onto the library grid.
    Ws().Views().MainWindow().RestoreFocus(0);
    EXPECT_TRUE(sgLib.hasFocus());

    Find<QLineEdit>("eEditBufName").setFocus();
    // Once the window is hidden, the same call leaves the grid without focus.
    Main().hide();
    Ws().Views().MainWindow().RestoreFocus(0);
    EXPECT_FALSE(sgLib.hasFocus()) << "a hidden window takes no focus";
}

TEST_F(MainWindowTest, TheVirtualSynthLeavesTheSavedDevicesAsTheyWere) {
    TIniFile ini(Dir.File("Velcora.INI"));
    // Devices saved before the start that are not the virtual synth's.
    ini.WriteString("MidiDevices", "Input", "USB MIDI 1");
    ini.WriteString("MidiDevices", "Output", "USB MIDI 2");
    Start();
    Dialogs.ExpectMessage(TMessageKind::Confirmation,
                          "Are you sure you want to close the program?\n\n", TAnswer::Yes);
    Main().close();
    // The ini is read only after the program is destroyed, so anything written on close or
    // teardown is included.
    Program.reset();
    const TIniFile after(Dir.File("Velcora.INI"));
    EXPECT_EQ(after.ReadString("MidiDevices", "Input", ""), "USB MIDI 1");
    EXPECT_EQ(after.ReadString("MidiDevices", "Output", ""), "USB MIDI 2");
    // A default of "(absent)" coming back shows the key was never written.
    EXPECT_EQ(after.ReadString("MidiDevices", "KbdInput", "(absent)"), "(absent)");
}
