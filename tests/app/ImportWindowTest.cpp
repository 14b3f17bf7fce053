// Importing preset collections through the window: the "Import..." button's menu with the
// scripted files-or-folder dialog, files dropped on the library grid, and the option box.
#include "DumpMaker.h"
#include "IniFile.h"
#include "LibraryView.h"
#include "MainWindow.h"
#include "Program.h"
#include "ScriptedDialogs.h"
#include "ShippedPresets.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VelcoraApplication.h"
#include "VirtualMidiDriver.h"
#include "VirtualSynthDevice.h"
#include "WindowTestSupport.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <chrono>
#include <filesystem>

using namespace velcora;
using namespace velcora::test;
using namespace std::chrono_literals;

namespace {

using TAppEnvironment = TWidgetAppEnvironment<TVelcoraApplication>;
const auto* const AppEnvironment = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

std::vector<uint8_t> Dump(uint32_t seed, const std::string& name) {
    TMadeDump made;
    made.Seed = seed;
    made.Name = name;
    return MakeDump(TDumpSizes{}, made);
}

class ImportWindowTest : public ::testing::Test {
protected:
    static inline const std::string SynthPort = emu::TVirtualSynthDevice::kDefaultName;

    // Each test gets its own temporary folder holding the shipped blank presets and an "in" tree:
    // one dump at the top, one in "sub" and a two-byte text file. Every folder import expects "3
    // files", which shows the walk goes down into "sub" and counts the text file too.
    ImportWindowTest() {
        TAppEnvironment::Instance();
        CopyShippedBlankPresets(Dir);
        std::filesystem::create_directories(Dir.File("in/sub"));
        WriteBytes(Dir.File("in/a.syx"), Dump(1, "Imp:One"));
        WriteBytes(Dir.File("in/sub/b.syx"), Dump(2, "Imp:Two"));
        WriteBytes(Dir.File("in/notes.txt"), {'h', 'i'});
    }

    // Builds the program on the scripted dialogs and the virtual driver, with the settings file
    // and both data places in the temporary folder. It then shows the main window and pumps events
    // until the workspace reports the synth found, giving up after 20 seconds. A failed ASSERT
    // here returns only from this helper, not from the test.
    void Start() {
        Program = std::make_unique<TProgram>(
            Dialogs, Driver, TProgramPlaces{Dir.File("Velcora.INI"), Dir.Path(), Dir.Path()},
            SynthPort);
        Main().show();
        ASSERT_TRUE(PumpUntil([&] { return Ws().Status().SynthFound; }, 20s));
    }
    // An import is still running when the action that starts it returns, as the last test checks.
    // Pumping until ImportRunning clears lets the summary message and the new rows arrive before
    // anything is compared.
    void WaitForImport() {
        ASSERT_TRUE(PumpUntil([&] { return !Ws().Status().ImportRunning; }, 20s));
    }
    TWorkspace& Ws() { return Program->Workspace(); }
    TfMain& Main() { return Program->Main(); }
    // Throws instead of returning null, so a renamed or missing control fails the test with its
    // object name.
    template <typename T> T& Find(const char* name) {
        T* widget = Main().findChild<T*>(name);
        if (widget == nullptr) {
            throw std::logic_error(std::string("no control ") + name);
        }
        return *widget;
    }
    TLibraryView& Grid() { return Find<TLibraryView>("sgLib"); }
    int Rows() { return Grid().model()->rowCount(); }

    /// Drags the urls over the grid and drops them, as a file manager does.
    bool Drop(const QList<QUrl>& urls) {
        // The mime data lives on the stack, which is enough because sendEvent delivers both events
        // before returning.
        QMimeData mime;
        mime.setUrls(urls);
        // The events go to the viewport, where an item view receives drags and drops.
        QWidget* target = Grid().viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A grid that refuses the drag-enter gets no drop at all, and false comes back; the
        // web-url check below depends on this.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TVirtualMidiDriver Driver;
    emu::TVirtualSynthDevice Synth{Driver};
    // Declared last, so it is destroyed first, before the dialogs, driver and synth that were
    // handed to it.
    std::unique_ptr<TProgram> Program;
};

} // namespace

TEST_F(ImportWindowTest, TheImportMenuTakesFilesOrAFolder) {
    Start();
    auto& button = Find<QToolButton>("bbImportLib");
    EXPECT_EQ(button.text().toStdString(), "Import...");
    EXPECT_FALSE(button.accessibleName().isEmpty());
    EXPECT_FALSE(button.toolTip().isEmpty());
    EXPECT_TRUE(button.isEnabled());
    ASSERT_EQ(button.menu(), &Find<QMenu>("pmImport"));
    EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
    const int before = Rows();

    // Scripts the files dialog to return only a.syx; the flag is false here and true for the
    // folder dialog below.
    Dialogs.ExpectOpenPaths("Import Presets", false, {Dir.File("in/a.syx")});
    Dialogs.ExpectMessage(TMessageKind::Information,
                          "Imported 1 preset from 1 file.\nDuplicates skipped: 0");
    Find<QMenu>("pmImport").findChild<QAction*>("miImportFiles")->trigger();
    WaitForImport();
    EXPECT_EQ(Rows(), before + 1);

    // The folder holds a.syx again, which the library now has, so it counts as a duplicate. Only
    // sub/b.syx adds a row, and notes.txt is skipped. That gives "1 preset from 3 files" and two
    // rows over the starting count.
    Dialogs.ExpectOpenPaths("Import a Folder of Presets", true, {Dir.File("in")});
    Dialogs.ExpectMessage(TMessageKind::Information, "Imported 1 preset from 3 files.\n"
                                                     "Duplicates skipped: 1\n"
                                                     "Files skipped: 1 not SysEx");
    Find<QMenu>("pmImport").findChild<QAction*>("miImportFolder")->trigger();
    WaitForImport();
    EXPECT_EQ(Rows(), before + 2);
    // Model row before+1 is the last row, b.syx's preset, since each import added one row. Column
    // 1 shows the name after the "Imp:" type, padded to 12 characters.
    EXPECT_EQ(Grid().model()->index(before + 1, 1).data().toString().toStdString(), "Two         ");
    EXPECT_TRUE(Dialogs.ScriptDone());
    SaveScreenshot(Main(), "library-import.png");
}

TEST_F(ImportWindowTest, FilesDroppedOnTheGridAreImported) {
    Start();
    const int before = Rows();
    // A non-local url is turned away at drag-enter, so no import starts and no message is scripted
    // for it.
    EXPECT_FALSE(Drop({QUrl("https://example.invalid/a.syx")})) << "only local files";
    // In this library both dumps are new, so the folder drop imports 2 presets with no duplicates.
    Dialogs.ExpectMessage(TMessageKind::Information,
                          "Imported 2 presets from 3 files.\nDuplicates skipped: 0\n"
                          "Files skipped: 1 not SysEx");
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(Dir.File("in")))}));
    WaitForImport();
    EXPECT_EQ(Rows(), before + 2);
    EXPECT_TRUE(Dialogs.ScriptDone());
}

TEST_F(ImportWindowTest, TheSkipDuplicatesBoxIsKept) {
    Start();
    auto& box = Find<QCheckBox>("cbImportSkipDuplicates");
    EXPECT_FALSE(box.accessibleName().isEmpty());
    EXPECT_TRUE(box.isChecked());
    // The click changes the workspace status at once, before any import uses it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(Ws().Status().ImportSkipDuplicates);
    // Rebuilding the program over the same settings file shows the unchecked state was saved and
    // read back.
    Program.reset();
    Start();
    EXPECT_FALSE(Find<QCheckBox>("cbImportSkipDuplicates").isChecked());
}

// While an import runs, the library's commands are disabled, the "New Library" tab too, and
// files dropped on the grid are refused with a word; afterwards everything comes back.
TEST_F(ImportWindowTest, AnImportDisablesTheLibraryCommandsAndRefusesMoreFiles) {
    Start();
    const char* const buttons[] = {"bbLoadLib",   "bbSaveLib",   "bbDeDup",
                                   "bbEditToLib", "bbImportLib", "bbGetEditBuf",
                                   "bbGetBank",   "bbSendBank",  "bbUserToLib"};
    auto& tabs = Find<QTabWidget>("pcPatch");
    for (const char* name : buttons) {
        EXPECT_TRUE(Find<QToolButton>(name).isEnabled()) << name;
    }
    Dialogs.ExpectOpenPaths("Import a Folder of Presets", true, {Dir.File("in")});
    Find<QMenu>("pmImport").findChild<QAction*>("miImportFolder")->trigger();
    // Checked with no pumping: the folder import is still running right after trigger returns.
    ASSERT_TRUE(Ws().Status().ImportRunning);
    for (const char* name : buttons) {
        EXPECT_FALSE(Find<QToolButton>(name).isEnabled()) << name;
    }
    // Tab index 1 is the "New Library" tab.
    EXPECT_FALSE(tabs.isTabEnabled(1)) << "New Library";
    Dialogs.ExpectMessage(
        TMessageKind::Warning,
        "An import is running.\nWait for it to end, or cancel it, before importing more.");
    // A second drop while the import runs gets the warning instead of a second import, and the
    // first one carries on.
    Drop({QUrl::fromLocalFile(QString::fromStdString(Dir.File("in/a.syx")))});
    EXPECT_TRUE(Ws().Status().ImportRunning);
    Dialogs.ExpectMessage(TMessageKind::Information, "Imported 2 presets from 3 files.\n"
                                                     "Duplicates skipped: 0\n"
                                                     "Files skipped: 1 not SysEx");
    WaitForImport();
    EXPECT_TRUE(Dialogs.ScriptDone());
    for (const char* name : buttons) {
        EXPECT_TRUE(Find<QToolButton>(name).isEnabled()) << name;
    }
    EXPECT_TRUE(tabs.isTabEnabled(1));
}
