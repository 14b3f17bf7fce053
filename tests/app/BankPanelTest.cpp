// The bank panel driven as a person drives it: clicks with and without Shift and Ctrl, keys,
// the wheel, the bank menu and the rename box, the option groups, the tabs and the ROM tab's
// lists, on a workspace beside the in-process virtual synth. What the views show is read
// through their models and their cell drawing.
#include "BankPanel.h"

#include "BankCellDelegate.h"
#include "BankModel.h"
#include "BankView.h"
#include "DumpMaker.h"
#include "IniFile.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "ShippedPresets.h"
#include "TempDir.h"
#include "TestApp.h"
#include "VirtualMidiDriver.h"
#include "VirtualSynthDevice.h"
#include "WidgetApp.h"
#include "Workspace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace velcora;
using namespace velcora::test;

namespace {

// Registers a TWidgetApp environment with gtest, which owns it and sets it up before the first
// test runs. The pointer is kept only so that the registration happens during static
// initialisation, and maybe_unused keeps the compiler quiet about a variable nobody reads.
[[maybe_unused]] ::testing::Environment* const AppEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TWidgetApp);

/// Records what the workspace shows and passes the bank panel's part on to the panel, standing
/// in its place; and the main window's focus and re-reading of the status, as the main window
/// passes them on.
class TPanelView : public TRecordingView {
public:
    // Null until MakePanel sets it, and null again from the fixture's destructor or before a test
    // tears the panel down. Every forwarding override checks it, so while no panel exists the
    // calls are only recorded.
    TBankPanel* Panel = nullptr;

    // Every override has the same shape: the recording base class notes the call first, then the
    // same arguments go to the panel. The recorder's state is therefore already up to date when
    // the panel reacts.
    void SetBankTabCaption(int tab, const std::string& caption) override {
        TRecordingView::SetBankTabCaption(tab, caption);
        if (Panel)
            Panel->SetBankTabCaption(tab, caption);
    }
    void ShowUserTab(int bank) override {
        TRecordingView::ShowUserTab(bank);
        if (Panel)
            Panel->ShowUserTab(bank);
    }
    void ShowRomBankFile(const std::string& fileName) override {
        TRecordingView::ShowRomBankFile(fileName);
        if (Panel)
            Panel->ShowRomBankFile(fileName);
    }
    void SetRomList(const std::vector<std::string>& items, int selected) override {
        TRecordingView::SetRomList(items, selected);
        if (Panel)
            Panel->SetRomList(items, selected);
    }
    void SetRomBankList(const std::vector<std::string>& items, int selected) override {
        TRecordingView::SetRomBankList(items, selected);
        if (Panel)
            Panel->SetRomBankList(items, selected);
    }
    void ShowLoadMethod(TLoadMethod method) override {
        TRecordingView::ShowLoadMethod(method);
        if (Panel)
            Panel->ShowLoadMethod(method);
    }
    void ShowCursor(int bankNumber, int slot) override {
        TRecordingView::ShowCursor(bankNumber, slot);
        if (Panel)
            Panel->ShowCursor(bankNumber, slot);
    }
    // swapVisible passes through unchanged; RightPressAuditionsOrOpensTheBankMenu checks the
    // resulting Swap item for one, two and three marked slots.
    void ShowBankMenu(bool swapVisible) override {
        TRecordingView::ShowBankMenu(swapVisible);
        if (Panel)
            Panel->ShowBankMenu(swapVisible);
    }
    void PrepareRenameBox(int bankNumber, int slot, const std::string& text) override {
        TRecordingView::PrepareRenameBox(bankNumber, slot, text);
        if (Panel)
            Panel->PrepareRenameBox(bankNumber, slot, text);
    }
    void ShowRenameBox() override {
        TRecordingView::ShowRenameBox();
        if (Panel)
            Panel->ShowRenameBox();
    }
    void HideRenameBox() override {
        TRecordingView::HideRenameBox();
        if (Panel)
            Panel->HideRenameBox();
    }
    void FocusRenameBox() override {
        TRecordingView::FocusRenameBox();
        if (Panel)
            Panel->FocusRenameBox();
    }
    // focusView is forwarded as the same int the recorder receives; the panel decides which of its
    // views takes the focus.
    void RestoreFocus(int focusView) override {
        TRecordingView::RestoreFocus(focusView);
        if (Panel)
            Panel->RestoreFocus(focusView);
    }
    // Stabilize reaches the panel like every other call, so the panel re-reads the status whenever
    // the workspace asks the main window to.
    void Stabilize() override {
        TRecordingView::Stabilize();
        if (Panel)
            Panel->Stabilize();
    }
};

// The ROM tab's index in the workspace. It serves both as a tab index and as an index into
// ViewNames, which lists the five bank views in tab order, so the two line up only while RomTab is
// the fifth tab, index 4.
constexpr int Rom = TWorkspace::RomTab;
const char* const ViewNames[] = {"vleUser0", "vleUser1", "vleUser2", "vleUser3", "vleRomBank"};

class BankPanelTest : public ::testing::Test {
protected:
    // The virtual synth device's default name. Connect looks it up among the workspace's output
    // and input port entries.
    static inline const std::string SynthPort = emu::TVirtualSynthDevice::kDefaultName;

    // The shipped blank presets are copied into the temporary folder before the workspace is built
    // on that folder. ReadStatus returns a default status while Ws is null, which covers the
    // moments before the workspace exists and after OptionGroupsWriteTheirKeyAndShowTheirButtons
    // resets it.
    BankPanelTest() {
        CopyShippedBlankPresets(Dir);
        // The windows' enabled states are the status as they re-read it when told.
        View.ReadStatus = [this] { return Ws ? Ws->Status() : TWorkspaceStatus{}; };
        // The workspace receives the scripted dialogs, the recorded views, an INI file inside the
        // temporary folder, that same folder for both of its folder arguments, and the virtual
        // MIDI driver the synth device answers on.
        Ws = std::make_unique<TWorkspace>(Dialogs, Views, Dir.File("Velcora.INI"), Dir.Path(),
                                          Dir.Path(), &Driver);
        MakePanel();
        // TheRenameBoxClosesWhenItsRowMovesAway restores this same size before each of its cases.
        // processEvents lets showing and layout settle before any test reads geometry.
        Panel->resize(317, 850);
        Panel->show();
        QApplication::processEvents();
    }
    // Members are destroyed in reverse declaration order: PanelRecorded, then Panel, then Ws.
    // Clearing View.Panel first means no call reaching the recorder during teardown goes on to a
    // panel that is already gone. Any popup QMenu still open, such as the bank menu Picture leaves
    // behind, is closed here so it cannot outlast the test.
    ~BankPanelTest() override {
        View.Panel = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(top) != nullptr) {
                top->close();
            }
        }
    }

    /// The panel, with the recorder in its place among the views, passing each call on.
    void MakePanel() {
        // The panel is built on the workspace, and View.Panel is then pointed at it. Only after
        // that is the recorder attached, so from the first attached call onward every call is
        // passed on.
        Panel = std::make_unique<TBankPanel>(*Ws);
        View.Panel = Panel.get();
        // The cast picks the recorder's IBankPanelView interface for Attach. The attachment it
        // returns is kept as a member for as long as the fixture lives.
        PanelRecorded = Views.Attach(static_cast<IBankPanelView&>(View));
    }

    /// Both ports on the virtual synth; waits for the identification and the edit buffer,
    /// then fills user bank 0 from a file whose slot i is named "Tst:Patch i".
    void Connect() {
        // Output and input are both set to the virtual synth, each by the index of its entry in
        // that port's list.
        Ws->lbMidiOutClick(TWorkspace::EntryIndex(Ws->PortEntries(TPort::SynthOutput), SynthPort));
        Ws->lbMidiInClick(TWorkspace::EntryIndex(Ws->PortEntries(TPort::SynthInput), SynthPort));
        // The first wait ends once the synth is identified and a ROM list has been recorded; the
        // second, once the edit buffer's name has arrived. Each wait allows up to 20 seconds.
        ASSERT_TRUE(PumpUntil([&] { return Ws->Status().SynthFound && !View.RomList.empty(); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(PumpUntil([&] { return !View.EditName.empty(); }, std::chrono::seconds(20)));
        // Setting no pause between sysex messages and one between patches keeps the later
        // transfers and auditions short.
        Ws->SetTimeBetweenSysex(0);
        Ws->SetTimeBetweenPatches(1);
        // The bank file holds 128 Proteus-class dumps. The scripted dialog answers the Load Bank
        // open with that file, and ScriptDone confirms the open was consumed. Because user bank 0
        // is current after identification, the names land in bank 0, padded as "Tst:Patch 007".
        WriteBytes(Dir.File("Bank.syx"),
                   MakeDumps(TDumpSizes::ForModelClass(TModelClass::Proteus), 128, 300));
        Dialogs.ExpectOpen("Load Patch Bank File", Dir.File("Bank.syx"));
        QTest::mouseClick(Button("bbLoadBank"), Qt::LeftButton);
        ASSERT_TRUE(Dialogs.ScriptDone());
    }

    // The child is looked up by object name under the panel. A missing one is reported as a
    // non-fatal failure tagged with its name, and null is returned so that the caller's ASSERT_NE
    // or use decides what happens next.
    template <typename TWidget> TWidget* Find(const char* name) {
        auto* widget = Panel->findChild<TWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QToolButton* Button(const char* name) { return Find<QToolButton>(name); }
    // Views 0 to 3 are the user banks and view 4 (Rom) is the ROM bank, each reached by its
    // ViewNames entry.
    TBankView* BankView(int view) { return Find<TBankView>(ViewNames[view]); }
    QTabBar* Tabs() { return Find<QTabBar>("pcUserBank"); }
    QLineEdit* RenameBox() { return Find<QLineEdit>("eUserEdit"); }

    // Column 1 holds the name cell and is the default; column 0 holds the number, matching the
    // headers TheFaceOfThePanel checks.
    QModelIndex Cell(int view, int slot, int column = 1) {
        return BankView(view)->model()->index(slot, column);
    }
    // Marks are read through the model's SelectedRole over all SlotCount slots. The views use
    // NoSelection, so Qt's own selection model holds nothing.
    std::set<int> Marked(int view) {
        std::set<int> marked;
        for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
            if (Cell(view, slot).data(TBankModel::SelectedRole).toBool()) {
                marked.insert(slot);
            }
        }
        return marked;
    }
    // The name cell's display text, including whatever padding the model gives it. Tests trim it
    // where only the name matters.
    QString Name(int view, int slot) { return Cell(view, slot).data().toString(); }
    QPoint Centre(int view, int slot) {
        TBankView* bank = BankView(view);
        // Scrolling first keeps the rectangle on screen; for a row out of sight, visualRect would
        // give a point outside the viewport, and a click there would miss the row.
        bank->scrollTo(Cell(view, slot));
        return bank->visualRect(Cell(view, slot)).center();
    }
    void Press(int view, int slot, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers keys = {}) {
        // An item view's mouse handling lives on its viewport, so the click is aimed there, at the
        // name cell's centre, carrying the given button and modifiers.
        QTest::mouseClick(BankView(view)->viewport(), button, keys, Centre(view, slot));
    }
    void ChooseTab(int tab) {
        QTabBar* tabs = Tabs();
        // Clicking the tab bar, rather than setting currentIndex, runs the panel's reaction to a
        // person's tab change, including a refusal while a transfer runs.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
    QRadioButton* Item(const char* group, int item) {
        // Option buttons are named after their group followed by "Item" and the index, for example
        // "rgLoadMethodItem1".
        return Find<QRadioButton>((std::string(group) + "Item" + std::to_string(item)).c_str());
    }
    /// Clicks an option group's item on its round indicator, which a click always hits.
    void ClickItem(const char* group, int item) {
        QRadioButton* radio = Item(group, item);
        // The point is 8 pixels in from the left edge at the button's mid-height.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    QMenu* OpenMenu() {
        // A popup menu is a top-level window of its own, so it is searched for there. Only a
        // visible one named pmBank counts, so a menu closed in an earlier step is never returned.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "pmBank" && top->isVisible()) {
                return qobject_cast<QMenu*>(top);
            }
        }
        return nullptr;
    }
    /// A right press on a selected slot, then a click on the bank menu's item.
    void ChooseMenuItem(int view, int slot, const std::string& item) {
        // A right press opens the menu only on a marked slot
        // (RightPressAuditionsOrOpensTheBankMenu shows that an unmarked one auditions instead), so
        // callers mark the slot first. Item texts are compared exactly, trailing spaces and all,
        // as in "Paste  ".
        Press(view, slot, Qt::RightButton);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << item;
        for (QAction* action : menu->actions()) {
            if (action->text().toStdString() == item) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        FAIL() << "no item " << item;
    }
    std::string Ini(const std::string& key) {
        // The INI file is opened afresh on every call, so each read sees what the workspace has
        // written so far; a key missing from the General section reads as "(absent)".
        return TIniFile(Dir.File("Velcora.INI")).ReadString("General", key, "(absent)");
    }
    std::string SynthEditName() {
        // The edit buffer's name is read inside With on the virtual synth. Tests poll it with
        // PumpUntil until an audition's dump has arrived.
        return Synth.With([](emu::TVirtualSynth& s) { return s.EditBuffer().Name(); });
    }

    // Declaration order matters here. Views is built on View and Synth on Driver, and destruction
    // runs in reverse, so PanelRecorded, Panel and Ws go before the driver and the synth.
    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TPanelView View;
    TRecordedViews Views{View};
    TVirtualMidiDriver Driver;
    emu::TVirtualSynthDevice Synth{Driver};
    std::unique_ptr<TWorkspace> Ws;
    std::unique_ptr<TBankPanel> Panel;
    TViewAttachment PanelRecorded;
};

// Both ends are included: Range(5, 9) gives {5, 6, 7, 8, 9}. A first slot above the last gives an
// empty set.
std::set<int> Range(int first, int last) {
    std::set<int> range;
    for (int slot = first; slot <= last; ++slot) {
        range.insert(slot);
    }
    return range;
}

} // namespace

// ViewKeyCode turns Qt key codes into the codes the commands compare against. Where TKey has no
// name for a code, the expected value is written as a plain number, and a digit key maps to its
// character code.
TEST(BankPanelKeys, QtKeysBecomeTheCodesTheCommandsKnow) {
    const struct {
        int Qt;
        int Code;
    } keys[] = {
        {Qt::Key_Up, TKey::Up},
        {Qt::Key_Down, TKey::Down},
        {Qt::Key_Delete, TKey::Delete},
        {Qt::Key_Return, TKey::Enter},
        {Qt::Key_Enter, TKey::Enter},
        {Qt::Key_Escape, TKey::Escape},
        {Qt::Key_Backspace, TKey::Backspace},
        {Qt::Key_Shift, TKey::Shift},
        {Qt::Key_Control, TKey::Ctrl},
        {Qt::Key_A, TKey::A},
        {Qt::Key_C, TKey::C},
        {Qt::Key_L, TKey::L},
        {Qt::Key_O, TKey::O},
        {Qt::Key_S, TKey::S},
        {Qt::Key_V, TKey::V},
        {Qt::Key_Z, TKey::Z},
        {Qt::Key_PageUp, 33},
        {Qt::Key_Home, 36},
        {Qt::Key_5, '5'},
        {Qt::Key_F1, 112},
        // A key the commands have no use for must not pass for Shift or Ctrl, which keep the
        // press's click alive.
        {Qt::Key_Meta, 0},
        {Qt::Key_VolumeUp, 0},
    };
    // On a failure the Qt key is printed in hex, which is how Qt's key constants are usually
    // written.
    for (const auto& k : keys) {
        EXPECT_EQ(ViewKeyCode(k.Qt), k.Code) << std::hex << k.Qt;
    }
    // With Shift and Control held, the state has both set and Alt clear. The keypad modifier alone
    // must not read as Shift.
    const TShiftState both = ViewShiftState(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(both.Shift && both.Ctrl && !both.Alt);
    EXPECT_FALSE(ViewShiftState(Qt::KeypadModifier).Shift);
}

TEST_F(BankPanelTest, TheFaceOfThePanel) {
    // Each caption is compared exactly as it stands, spacing included.
    const char* const captions[] = {"User  0", "User 1", "User 2", "User 3", "ROM"};
    ASSERT_EQ(Tabs()->count(), 5);
    for (int tab = 0; tab < 5; ++tab) {
        EXPECT_EQ(Tabs()->tabText(tab).toStdString(), captions[tab]);
        TBankView* view = BankView(tab);
        ASSERT_NE(view, nullptr);
        // Every view has 128 rows and the same two column headers, whether it shows a user bank or
        // the ROM bank.
        EXPECT_EQ(view->model()->rowCount(), 128);
        EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "Num");
        EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Patch (Type : Name)");
        EXPECT_FALSE(view->accessibleName().isEmpty());
        // Qt's selection is switched off in every view; marks exist only in the model, which is
        // where Marked reads them.
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_TRUE(view->font().bold());
        EXPECT_EQ(view->font().pointSize(), 8);
    }
    // Tooltips and the label's empty text are compared character for character.
    EXPECT_EQ(BankView(3)->toolTip().toStdString(),
              "Use mouse click to select (with or without Shift or Ctrl )");
    EXPECT_EQ(Find<QLabel>("lRomBankFile")->text().toStdString(), "No FIle Loaded");
    EXPECT_EQ(RenameBox()->toolTip().toStdString(), "Press ENTER to finish");
    EXPECT_EQ(RenameBox()->maxLength(), 16);
    EXPECT_FALSE(RenameBox()->isVisible());
    EXPECT_EQ(Button("bbUserToLib")->toolTip().toStdString(),
              "Add selected patches to the Library");

    // Six option groups, each with a caption and two items: item 0 is the first word listed, item
    // 1 the second.
    const struct {
        const char* Group;
        const char* Caption;
        const char* Items[2];
    } groups[] = {
        {"rgFromToMidi", "Midi Get-Send", {"Bank", "Selected"}},
        {"rgLoadSave", "Load / Save", {"Bank", "All Banks"}},
        {"rgBankToLib", "User to Lib", {"Bank", "Selected"}},
        {"rgInsertMode", "Insert Clipboard", {"Overwrite", "Pushdown"}},
        {"rgDeleteMode", "Delete Mode", {"Put Blank", "Pull up list"}},
        {"rgLoadMethod", "Method", {"Edit Buffer", "Direct ROM"}},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.Group);
        EXPECT_EQ(Find<QGroupBox>(g.Group)->title().toStdString(), g.Caption);
        for (int item = 0; item < 2; ++item) {
            EXPECT_EQ(Item(g.Group, item)->text().toStdString(), g.Items[item]);
        }
    }
    // Only the method group has an item asserted as checked before any settings have been written.
    EXPECT_TRUE(Item("rgLoadMethod", 1)->isChecked()); // "Direct ROM" at start

    // Every picture button has its picture (drawn from the resources), its hint and the words
    // a screen reader says.
    for (const char* name :
         {"bbGetBank", "bbGetSelected", "bbSendBank", "bbSendSelected", "bbLoadBank", "bbSaveBank",
          "bbLoadAll", "bbSaveAll", "bbUserToLib", "bbPatchList", "bbROMGetBank", "bbROMLoadBank",
          "bbROMSaveBank", "bbRomToLib", "bbRomAllSoundOff"}) {
        SCOPED_TRACE(name);
        QToolButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        // Counting pixels with non-zero alpha in the 24 by 24 pixmap: more than 50 of the 576
        // means a picture was actually drawn rather than an empty icon.
        const QImage picture = button->icon().pixmap(24, 24).toImage();
        ASSERT_FALSE(picture.isNull());
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 50);
    }
    // It fits a 1366 x 768 screen beside the rest of the main window.
    EXPECT_LE(Panel->minimumSizeHint().height(), 560);
    EXPECT_LE(Panel->minimumSizeHint().width(), 330);
}

TEST_F(BankPanelTest, NumberAndNameCellsAsTheyAreDrawn) {
    Connect();
    // Only slot 7 of user bank 0 is marked, so every other cell shows in its unmarked colours.
    Press(0, 7);
    const QColor viewColours[] = {{0xCE, 0xCF, 0xB1},
                                  {0xD0, 0xCD, 0xE9},
                                  {0xF9, 0xD6, 0xA2},
                                  {0xF8, 0xF3, 0xA3},
                                  {0xCE, 0xCF, 0xB1}};
    for (int view = 0; view < 5; ++view) {
        SCOPED_TRACE(view);
        // Look returns the text and colours the delegate paints for a cell, so the drawing can be
        // checked without grabbing the screen.
        const TBankCellDelegate& cells = BankView(view)->CellDelegate();
        const auto number = cells.Look(Cell(view, 7, 0));
        // Numbers are a space followed by three digits: slot 7 becomes " 007" and slot 127 becomes
        // " 127". The number column's background is the same in all five views.
        EXPECT_EQ(number.Text.toStdString(), " 007");
        EXPECT_EQ(cells.Look(Cell(view, 127, 0)).Text.toStdString(), " 127");
        EXPECT_EQ(number.Background, QColor(0xA6, 0xCA, 0xF0));
        EXPECT_EQ(number.Foreground, QColor(Qt::black));
        const auto name = cells.Look(Cell(view, 8));
        // A name cell is the model's name behind one space. Its background is the colour of its
        // own view, taken from the viewColours row for that index.
        EXPECT_EQ(name.Text, " " + Name(view, 8));
        EXPECT_EQ(name.Background, viewColours[view]);
        EXPECT_EQ(name.Foreground, QColor(Qt::black));
    }
    EXPECT_EQ(Name(0, 7).toStdString().substr(0, 13), "Tst:Patch 007");
    // The marked row's name cell keeps the leading space but is painted blue, with white text.
    const auto marked = BankView(0)->CellDelegate().Look(Cell(0, 7));
    EXPECT_EQ(marked.Text.toStdString().substr(0, 14), " Tst:Patch 007");
    EXPECT_EQ(marked.Background, QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(marked.Foreground, QColor(Qt::white));

    // On screen: the marked row's name cell is blue, its neighbour keeps the view's colour,
    // whatever Qt's own selection would have painted.
    TBankView* view = BankView(0);
    const QImage shot = view->viewport()->grab().toImage();
    const QRect cell7 = view->visualRect(Cell(0, 7));
    const QRect cell8 = view->visualRect(Cell(0, 8));
    // Three pixels in from the name cell's right edge, past the end of the name's text, so the
    // pixel read is background, not a letter.
    const QPoint blank7(cell7.right() - 3, cell7.center().y());
    const QPoint blank8(cell8.right() - 3, cell8.center().y());
    // The grab is made in device pixels, so the logical point is scaled by the device pixel ratio
    // before it is read.
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(QColor(shot.pixel(blank7 * ratio)), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(QColor(shot.pixel(blank8 * ratio)), viewColours[0]);
}

TEST_F(BankPanelTest, ClicksSelectWithShiftAndCtrl) {
    Connect();
    // Bank 0 becomes the workspace's current user bank; the ASSERT requires the workspace to
    // accept the change.
    ASSERT_TRUE(Ws->pcUserBankChange(0));
    // The pair Get/Send Selected shows, to see it follow the selection.
    ClickItem("rgFromToMidi", 1);
    const Qt::KeyboardModifiers none{};
    const struct {
        const char* Step;
        int View;
        int Slot;
        Qt::KeyboardModifiers Keys;
        std::set<int> User0;
        std::set<int> User1;
        bool SelectedCommands;
    } steps[] = {
        {"plain click", 0, 5, none, {5}, {}, true},
        {"shift extends down", 0, 9, Qt::ShiftModifier, Range(5, 9), {}, true},
        {"plain click keeps one", 0, 5, none, {5}, {}, true},
        {"another bank's click clears this one", 1, 3, none, {}, {3}, true},
        {"and back", 0, 10, none, {10}, {}, true},
        {"ctrl adds", 0, 40, Qt::ControlModifier, {10, 40}, {}, true},
        {"shift from the lowest", 0, 20, Qt::ShiftModifier, Range(10, 20), {}, true},
        {"shift upwards", 0, 2, Qt::ShiftModifier, Range(2, 10), {}, true},
        {"ctrl and shift selects one",
         0,
         64,
         Qt::ShiftModifier | Qt::ControlModifier,
         {64},
         {},
         true},
        {"ctrl removes the last", 0, 64, Qt::ControlModifier, {}, {}, false},
        {"shift with nothing selected", 0, 30, Qt::ShiftModifier, {30}, {}, true},
        {"the last slot", 0, 127, none, {127}, {}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        Press(s.View, s.Slot, Qt::LeftButton, s.Keys);
        EXPECT_EQ(Marked(0), s.User0);
        EXPECT_EQ(Marked(1), s.User1);
        // Every press, with or without modifiers and in either bank, makes the pressed slot the
        // current row.
        EXPECT_EQ(BankView(s.View)->CurrentSlot(), s.Slot);
        // The Selected buttons are checked only on steps in view 0, whose marks the expectations
        // describe.
        if (s.View == 0) {
            EXPECT_EQ(Button("bbGetSelected")->isEnabled(), s.SelectedCommands);
            EXPECT_EQ(Button("bbSendSelected")->isEnabled(), s.SelectedCommands);
        }
    }
    // Item 1 clicked at the start keeps the Selected pair showing and the Bank pair hidden
    // throughout.
    EXPECT_TRUE(Button("bbGetSelected")->isVisible());
    EXPECT_FALSE(Button("bbGetBank")->isVisible());
}

TEST_F(BankPanelTest, UpAndDownMoveTheSelectionAndAuditionTheSlot) {
    Connect();
    Press(0, 5);
    TBankView* view = BankView(0);
    // Down moves the single mark from 5 to 6 and auditions slot 6: the synth's edit buffer takes
    // that slot's name.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(Marked(0), std::set<int>{6});
    EXPECT_EQ(view->CurrentSlot(), 6);
    EXPECT_TRUE(PumpUntil([&] { return SynthEditName() == Name(0, 6).toStdString(); }))
        << SynthEditName();
    // Two Ups from 6 land on 4, one row at a time, the mark moving with the current row.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(Marked(0), std::set<int>{4});
    EXPECT_EQ(view->CurrentSlot(), 4);

    // At either end nothing changes.
    Press(0, 0);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(Marked(0), std::set<int>{0});
    EXPECT_EQ(view->CurrentSlot(), 0);
    Press(0, 127);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(Marked(0), std::set<int>{127});
    EXPECT_EQ(view->CurrentSlot(), 127);

    // Home, End and the page keys move the row alone.
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->CurrentSlot(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->CurrentSlot(), 0);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->CurrentSlot(), 127);
    EXPECT_EQ(Marked(0), std::set<int>{127});
}

TEST_F(BankPanelTest, RightPressAuditionsOrOpensTheBankMenu) {
    Connect();
    // Unselected: the synth plays the slot, no menu.
    Press(0, 12, Qt::RightButton);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return SynthEditName() == Name(0, 12).toStdString(); }));
    EXPECT_TRUE(Marked(0).empty());

    const char* const items[] = {"Selection --", "Edit",       "Copy",    "Paste  ",
                                 "Delete",       "Details...", "Compare", "Swap"};
    const struct {
        std::set<int> Selected;
        bool Swap;
    } cases[] = {{{12}, false}, {{12, 14}, true}, {{12, 13, 14}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selected.size());
        bool first = true;
        for (int slot : c.Selected) {
            // The first slot is a plain click, which clears earlier marks; each further slot is
            // added with Ctrl.
            Press(0, slot, Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
            first = false;
        }
        ASSERT_EQ(Marked(0), c.Selected);
        Press(0, 12, Qt::RightButton);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // Eleven actions: the eight named items, then a separator, Undo and Redo, which are found
        // by object name since their captions change.
        ASSERT_EQ(actions.size(), 11) << "then a separator, Undo and Redo";
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(actions[i]->text().toStdString(), items[i]);
        }
        EXPECT_TRUE(actions[8]->isSeparator());
        EXPECT_EQ(actions[9]->objectName().toStdString(), "pmBankUndo");
        EXPECT_EQ(actions[10]->objectName().toStdString(), "pmBankRedo");
        // Swap shows only with exactly two marks: {12, 14} shows it, while one mark or three hide
        // it.
        EXPECT_EQ(actions[7]->isVisible(), c.Swap);
        EXPECT_EQ(Marked(0), c.Selected); // the press changed no mark
        // The menu is closed before the next case marks its slots.
        menu->close();
    }
}

TEST_F(BankPanelTest, EditRenamesTheSlotThroughTheRenameBox) {
    Connect();
    const struct {
        int View;
        int Slot;
        const char* Caption;
    } cases[] = {{0, 20, "*User 0"}, {Rom, 10, "*ROM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.View);
        ChooseTab(c.View);
        // The user bank's slot 10 is remembered so the ROM case can show that renaming ROM slot 10
        // leaves the user bank's slot of the same number alone.
        const std::string userSlot10 = Ws->UserBank(0).Slot(10).Name();
        Press(c.View, c.Slot);
        ChooseMenuItem(c.View, c.Slot, "Edit");

        QLineEdit* box = RenameBox();
        // The box opens showing the slot's name, all of it selected, with the focus, placed over
        // the pressed row's name cell. The tab caption already has its star.
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), Name(c.View, c.Slot));
        EXPECT_EQ(box->selectedText(), box->text());
        EXPECT_TRUE(box->hasFocus());
        // Over the name cell of the row pressed.
        TBankView* view = BankView(c.View);
        const QRect cell = view->visualRect(Cell(c.View, c.Slot));
        EXPECT_TRUE(box->geometry().contains(view->viewport()->mapTo(Panel.get(), cell.center())));
        EXPECT_EQ(Tabs()->tabText(c.View).toStdString(), c.Caption);

        QTest::keyClicks(box, "abc");
        // After three typed characters the box holds "abc:" with the cursor at 4, behind the
        // colon.
        EXPECT_EQ(box->text().toStdString(), "abc:");
        EXPECT_EQ(box->cursorPosition(), 4);
        QTest::keyClick(box, 'L');
        // The box's text reaches the names one byte a character (Windows-1252: é is E9).
        // QTest types ASCII only.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // The é is sent as a raw press and release, carrying the character 0xE9 in the event's
            // text.
            QKeyEvent key(type, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
            QApplication::sendEvent(box, &key);
        }
        QTest::keyClicks(box, "ad");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        // The synth's names are 7-bit: the data layer writes é as e, one character for one.
        EXPECT_EQ(Name(c.View, c.Slot).trimmed().toStdString(), "abc:Lead");
        const TPatchBank& bank = c.View == Rom ? Ws->RomBank() : Ws->UserBank(c.View);
        // The bank's name is padded with spaces to 16 characters: "abc:Lead" is 8 characters,
        // followed by 8 spaces.
        EXPECT_EQ(bank.Slot(c.Slot).Name().substr(0, 16), "abc:Lead        ");
        if (c.View == Rom) {
            EXPECT_EQ(Ws->UserBank(0).Slot(10).Name(), userSlot10);
        }
    }
}

TEST_F(BankPanelTest, MenuItemsRunTheirCommands) {
    Connect();
    const std::string blank = Ws->BlankPatch().Name();
    Press(0, 10);
    Press(0, 11, Qt::LeftButton, Qt::ControlModifier);
    // Slots 10 and 11 are copied. The caption without a star shows the bank was not changed.
    ChooseMenuItem(0, 10, "Copy");
    EXPECT_EQ(Tabs()->tabText(0).toStdString(), "User 0") << "Copy changes nothing";

    Press(0, 50);
    // The two copied names land on 50 and 51 while 52 keeps its own, so the paste overwrote rather
    // than pushed down. The marks move to the two pasted slots.
    ChooseMenuItem(0, 50, "Paste  ");
    EXPECT_EQ(Name(0, 50).trimmed().toStdString(), "Tst:Patch 010");
    EXPECT_EQ(Name(0, 51).trimmed().toStdString(), "Tst:Patch 011");
    EXPECT_EQ(Name(0, 52).trimmed().toStdString(), "Tst:Patch 052");
    EXPECT_EQ(Marked(0), (std::set<int>{50, 51}));
    EXPECT_EQ(Tabs()->tabText(0).toStdString(), "*User 0");

    // With 50 and 51 marked, Swap exchanges their contents.
    ChooseMenuItem(0, 50, "Swap");
    EXPECT_EQ(Name(0, 50).trimmed().toStdString(), "Tst:Patch 011");
    EXPECT_EQ(Name(0, 51).trimmed().toStdString(), "Tst:Patch 010");

    // Delete blanks both marked slots in place; 52 keeps its name, so nothing was pulled up.
    ChooseMenuItem(0, 51, "Delete");
    EXPECT_EQ(Name(0, 50).toStdString(), blank);
    EXPECT_EQ(Name(0, 51).toStdString(), blank);
    EXPECT_EQ(Name(0, 52).trimmed().toStdString(), "Tst:Patch 052");
}

TEST_F(BankPanelTest, KeysInAViewRunTheShortcuts) {
    Connect();
    TBankView* view = BankView(0);
    Press(0, 7);
    // Ctrl+C and Ctrl+V typed in the view copy and paste as the menu items do, and mark the bank
    // as changed.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    Press(0, 9);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Name(0, 9).trimmed().toStdString(), "Tst:Patch 007");
    EXPECT_EQ(Tabs()->tabText(0).toStdString(), "*User 0");

    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Name(0, 9).toStdString(), Ws->BlankPatch().Name());

    // Z alone reaches no command; the slot stays blank.
    QTest::keyClick(view, Qt::Key_Z); // a letter alone is nothing
    EXPECT_EQ(Name(0, 9).toStdString(), Ws->BlankPatch().Name());
    // Ctrl+Z takes the delete back; Ctrl+Shift+Z and Ctrl+Y do it again.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Deleted;
    } undoKeys[] = {
        {Qt::Key_Z, Qt::ControlModifier, false},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, false},
        {Qt::Key_Y, Qt::ControlModifier, true},
    };
    // Each step is compared against the whole 16-character name, padding included: the blank
    // preset's name when deleted, "Tst:Patch 007   " when restored.
    for (const auto& k : undoKeys) {
        QTest::keyClick(view, k.Key, k.Modifiers);
        EXPECT_EQ(Name(0, 9).toStdString(),
                  k.Deleted ? Ws->BlankPatch().Name() : std::string("Tst:Patch 007   "));
    }
    EXPECT_TRUE(Dialogs.ScriptDone());

    // Ctrl+A marks all 128 slots of the current bank.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Marked(0).size(), 128u);
}

TEST_F(BankPanelTest, ADoubleClickAuditionsAndMarksTheSlot) {
    Connect();
    // Slot 3 is marked first, so the double click has to move the mark to 33.
    Press(0, 3);
    // A person's double click presses first; QTest's sends the double click alone.
    Press(0, 33);
    QTest::mouseDClick(BankView(0)->viewport(), Qt::LeftButton, {}, Centre(0, 33));
    EXPECT_TRUE(Marked(0).count(33));
    // The double click both marks the slot and sends it to the synth.
    EXPECT_TRUE(PumpUntil([&] { return SynthEditName() == Name(0, 33).toStdString(); }))
        << SynthEditName();
}

TEST_F(BankPanelTest, IdentificationShowsTheFirstUserBankAsIfChosen) {
    // The tab already showing: its reaction runs all the same, which writes the three keys
    // the user tabs apply.
    Connect();
    // All three keys read "Bank", the value the first user tab applies on its own.
    EXPECT_EQ(Ini("FromTo"), "Bank");
    EXPECT_EQ(Ini("LoadSave"), "Bank");
    EXPECT_EQ(Ini("UserToLib"), "Bank");
}

TEST_F(BankPanelTest, IdentificationBringsBackTheFirstUserBank) {
    // Tab 2 is current before connecting; identification then brings tab 0 back, both on screen
    // and in the workspace.
    ChooseTab(2);
    ASSERT_EQ(Ws->Status().CurUserBank, 2);
    Connect();
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(Ws->Status().CurUserBank, 0);
    EXPECT_TRUE(BankView(0)->isVisible());
}

TEST_F(BankPanelTest, OptionGroupsWriteTheirKeyAndShowTheirButtons) {
    const struct {
        const char* Group;
        int Item;
        const char* Key;
        const char* Written;
        std::vector<const char*> Shown;
        std::vector<const char*> Hidden;
    } clicks[] = {
        {"rgFromToMidi",
         1,
         "FromTo",
         "Selected",
         {"bbGetSelected", "bbSendSelected"},
         {"bbGetBank", "bbSendBank"}},
        {"rgFromToMidi",
         0,
         "FromTo",
         "Bank",
         {"bbGetBank", "bbSendBank"},
         {"bbGetSelected", "bbSendSelected"}},
        {"rgLoadSave",
         1,
         "LoadSave",
         "AllBanks",
         {"bbLoadAll", "bbSaveAll"},
         {"bbLoadBank", "bbSaveBank"}},
        {"rgLoadSave",
         0,
         "LoadSave",
         "Bank",
         {"bbLoadBank", "bbSaveBank"},
         {"bbLoadAll", "bbSaveAll"}},
        {"rgBankToLib", 1, "UserToLib", "Selected", {"bbUserToLib"}, {}},
        {"rgInsertMode", 1, "InsertMode", "Pushdown", {}, {}},
        {"rgDeleteMode", 1, "DeleteMode", "Pullup", {}, {}},
    };
    // Each click writes its key with the word stored for the choice, such as "AllBanks" or
    // "Pullup", and swaps which buttons show. Groups listed with no buttons only write their key.
    for (const auto& c : clicks) {
        SCOPED_TRACE(std::string(c.Group) + " " + std::to_string(c.Item));
        ClickItem(c.Group, c.Item);
        EXPECT_EQ(Ini(c.Key), c.Written);
        EXPECT_TRUE(Item(c.Group, c.Item)->isChecked());
        for (const char* name : c.Shown) {
            EXPECT_TRUE(Button(name)->isVisible()) << name;
        }
        for (const char* name : c.Hidden) {
            EXPECT_FALSE(Button(name)->isVisible()) << name;
        }
    }
    // DeleteMode reads 1 after the last click chose Pullup.
    EXPECT_EQ(Ws->Options().DeleteMode, 1);

    // A new panel on the same settings starts with the stored choices.
    View.Panel = nullptr;
    Panel.reset();
    Ws.reset();
    Ws = std::make_unique<TWorkspace>(Dialogs, Views, Dir.File("Velcora.INI"), Dir.Path(),
                                      Dir.Path(), &Driver);
    MakePanel();
    Panel->show();
    for (const char* group : {"rgBankToLib", "rgInsertMode", "rgDeleteMode"}) {
        EXPECT_TRUE(Item(group, 1)->isChecked()) << group;
    }
    // FromTo starts on item 0 because the second of its two clicks chose Bank.
    EXPECT_TRUE(Item("rgFromToMidi", 0)->isChecked());
    EXPECT_TRUE(Button("bbLoadBank")->isVisible());
    // Nothing is selected: "User to Lib" on "Selected" starts disabled, with its second face,
    // and so do Get and Send Selected.
    EXPECT_FALSE(Button("bbUserToLib")->isEnabled());
    EXPECT_FALSE(Button("bbGetSelected")->isEnabled());
    EXPECT_FALSE(Button("bbSendSelected")->isEnabled());
    // The icon shown with Selected is captured, then compared against the one shown after
    // switching to Bank.
    const QImage selectedFace = Button("bbUserToLib")->icon().pixmap(24, 24).toImage();
    ClickItem("rgBankToLib", 0);
    EXPECT_TRUE(Button("bbUserToLib")->isEnabled());
    EXPECT_NE(Button("bbUserToLib")->icon().pixmap(24, 24).toImage(), selectedFace);
}

TEST_F(BankPanelTest, TheRomTabHidesTheUserControlsAndKeepsEverySelection) {
    Connect();
    ChooseTab(2);
    EXPECT_EQ(Ws->Status().CurUserBank, 2);
    // Slot 3 of bank 2 is marked so the test can show that the ROM tab leaves this mark in place.
    Press(2, 3);
    ChooseTab(Rom);
    EXPECT_EQ(Ws->Status().Tab, Rom);
    EXPECT_EQ(Ws->Status().CurUserBank, 2);
    EXPECT_TRUE(BankView(Rom)->isVisible());
    EXPECT_FALSE(BankView(2)->isVisible());
    for (const char* name :
         {"bbGetBank", "bbSendBank", "bbLoadBank", "bbSaveBank", "bbUserToLib"}) {
        EXPECT_FALSE(Button(name)->isVisible()) << name;
    }
    // The patch lists name the ROM bank this tab shows: their button stays, and works.
    EXPECT_TRUE(Button("bbPatchList")->isVisible());
    int listsOpened = 0;
    // The counter is incremented by patchListClicked, so one click must emit it exactly once.
    QObject::connect(Panel.get(), &TBankPanel::patchListClicked, [&] { ++listsOpened; });
    QTest::mouseClick(Button("bbPatchList"), Qt::LeftButton);
    EXPECT_EQ(listsOpened, 1);
    for (const char* group :
         {"rgFromToMidi", "rgLoadSave", "rgBankToLib", "rgInsertMode", "rgDeleteMode"}) {
        EXPECT_FALSE(Find<QGroupBox>(group)->isVisible()) << group;
    }
    for (const char* name : {"bbROMGetBank", "bbROMLoadBank", "bbROMSaveBank", "bbRomToLib"}) {
        EXPECT_TRUE(Button(name)->isVisible()) << name;
    }
    // Ctrl+A marks the whole ROM bank without touching the user bank's marks.
    QTest::keyClick(BankView(Rom), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Marked(Rom).size(), 128u);
    EXPECT_EQ(Marked(2), std::set<int>{3});

    // Back on bank 2, the user controls show again and both banks keep their marks.
    ChooseTab(2);
    EXPECT_TRUE(BankView(2)->isVisible());
    EXPECT_TRUE(Button("bbGetBank")->isVisible());
    EXPECT_TRUE(Button("bbPatchList")->isVisible());
    EXPECT_EQ(Marked(2), std::set<int>{3});
    EXPECT_EQ(Marked(Rom).size(), 128u);
}

TEST_F(BankPanelTest, ARefusedTabShowsTheBankBeingFetched) {
    Connect();
    ChooseTab(1);
    // Get Bank on bank 1 starts a transfer: both Get buttons turn off and the caption takes a
    // star.
    QTest::mouseClick(Button("bbGetBank"), Qt::LeftButton);
    ASSERT_TRUE(Ws->Status().TransferRunning);
    EXPECT_FALSE(Button("bbGetBank")->isEnabled());
    EXPECT_FALSE(Button("bbROMGetBank")->isEnabled());
    EXPECT_EQ(Tabs()->tabText(1).toStdString(), "*User 1");
    // While the transfer runs, the tab click is refused and tab 1 stays showing. After the cancel,
    // the same click moves both the tab and the workspace's current user bank to 3.
    ChooseTab(3);
    EXPECT_EQ(Tabs()->currentIndex(), 1);
    EXPECT_TRUE(BankView(1)->isVisible());
    Ws->bbCancelGetClick();
    EXPECT_TRUE(Button("bbGetBank")->isEnabled());
    ChooseTab(3);
    EXPECT_EQ(Tabs()->currentIndex(), 3);
    EXPECT_EQ(Ws->Status().CurUserBank, 3);
}

TEST_F(BankPanelTest, TheRomListsAndTheMethod) {
    Connect();
    ChooseTab(Rom);
    auto* roms = Find<QComboBox>("cbROMList");
    auto* banks = Find<QComboBox>("cbROMBankList");
    ASSERT_EQ(roms->count(), static_cast<int>(View.RomList.size()));
    EXPECT_EQ(roms->itemText(0).toStdString(), View.RomList.front());
    // The second ROM of the virtual Proteus 2000 has five banks: the fifth is fetched through
    // the edit buffer.
    roms->setFocus();
    // End picks the last ROM in the list, which becomes the workspace's ROM index.
    QTest::keyClick(roms, Qt::Key_End);
    EXPECT_EQ(Ws->Status().RomIndex, roms->count() - 1);
    ASSERT_EQ(banks->count(), 5);
    EXPECT_EQ(banks->itemText(4).toStdString(), "Bank 4");
    // Banks are chosen in the order 4, 2, 3, 4, so the method switches both ways: bank 4 sets Edit
    // Buffer (item 0), banks 2 and 3 set Direct ROM (item 1). Each bank is reached by Home
    // followed by that many Downs.
    for (int bank : {4, 2, 3, 4}) {
        SCOPED_TRACE(bank);
        banks->setFocus();
        QTest::keyClick(banks, Qt::Key_Home);
        for (int i = 0; i < bank; ++i) {
            QTest::keyClick(banks, Qt::Key_Down);
        }
        EXPECT_EQ(Ws->Status().RomBankListIndex, bank);
        const int method = bank >= 4 ? 0 : 1; // Edit Buffer from bank 4 on
        EXPECT_TRUE(Item("rgLoadMethod", method)->isChecked());
        EXPECT_EQ(Ws->Status().LoadMethod, static_cast<TLoadMethod>(method));
    }
    // Choosing the ROM again refills the bank list with its first bank selected; that is the
    // program's selection, which must not run the bank choice (it would set "Direct ROM").
    roms->setFocus();
    // Home re-chooses ROM 0, whose list has four banks. The method stays on Edit Buffer, left
    // there by the last bank 4, which shows that the program's own selection of bank 0 did not run
    // the bank choice.
    QTest::keyClick(roms, Qt::Key_Home);
    EXPECT_EQ(Ws->Status().RomIndex, 0);
    EXPECT_EQ(banks->count(), 4);
    EXPECT_EQ(banks->currentIndex(), 0);
    EXPECT_EQ(Ws->Status().LoadMethod, TLoadMethod::EditBuffer);
    EXPECT_TRUE(Item("rgLoadMethod", 0)->isChecked());

    // The person may change the method afterwards.
    ClickItem("rgLoadMethod", 1);
    EXPECT_EQ(Ws->Status().LoadMethod, TLoadMethod::DirectRom);
}

TEST_F(BankPanelTest, TheWheelMovesTwoRowsAndStopsAtTheEnds) {
    // No Connect: the view scrolls its 128 rows without any synth.
    TBankView* view = BankView(0);
    // The event carries only a vertical angle delta, at a fixed point inside the viewport; a
    // negative delta scrolls down.
    auto wheel = [&](int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    // The last row shows whole at the bottom, and the row above the top is out of sight.
    auto lastRowAtBottom = [&] {
        const int height = view->viewport()->height();
        const QRect last = view->visualRect(Cell(0, 127));
        return last.bottom() < height && last.bottom() + last.height() >= height &&
               view->TopSlot() > 0 && view->visualRect(Cell(0, view->TopSlot() - 1)).bottom() < 0;
    };
    // The current row stays where the person put it, whatever the wheel shows.
    wheel(-120);
    // One notch of 120 moves the top by two rows: 0 becomes 2, a turn of 240 then gives 6, and two
    // halves of 60 together give 8.
    EXPECT_EQ(view->TopSlot(), 2);
    EXPECT_EQ(view->CurrentSlot(), 0);
    wheel(-240); // two steps in one turn
    EXPECT_EQ(view->TopSlot(), 6);
    EXPECT_EQ(view->CurrentSlot(), 0);
    wheel(-60); // half a step waits for its other half
    EXPECT_EQ(view->TopSlot(), 6);
    wheel(-60);
    EXPECT_EQ(view->TopSlot(), 8);
    int lastTop = -1;
    // Eighty notches of two rows each would cover 160 rows, more than 128, so the end is surely
    // reached. Each step asserts that no row-sized gap has opened below the last row, and the top
    // slot is recorded the first time the last row sits at the bottom.
    for (int i = 0; i < 80; ++i) {
        wheel(-120);
        const QRect last = view->visualRect(Cell(0, 127));
        ASSERT_GE(last.bottom() + last.height(), view->viewport()->height()) << "past the end";
        if (lastRowAtBottom() && lastTop < 0) {
            lastTop = view->TopSlot();
        }
    }
    // Once the end is reached, the remaining notches leave the top slot where it was.
    ASSERT_GT(lastTop, 60);
    EXPECT_EQ(view->TopSlot(), lastTop) << "scrolled past the last row";
    EXPECT_TRUE(lastRowAtBottom());
    EXPECT_EQ(view->CurrentSlot(), 0);
    // Eighty notches up bring row 0 back to the very top, with its top edge at 0.
    for (int i = 0; i < 80; ++i) {
        wheel(120);
    }
    EXPECT_EQ(view->TopSlot(), 0);
    EXPECT_EQ(view->visualRect(Cell(0, 0)).top(), 0);
    EXPECT_EQ(view->CurrentSlot(), 0);
}

// After the wheel, Down goes on from the row the person left current, not from one the wheel
// dragged along out of sight: the slot auditioned is the one next to the frame.
TEST_F(BankPanelTest, AfterTheWheelDownGoesOnFromTheCurrentRow) {
    Connect();
    Press(0, 10);
    TBankView* view = BankView(0);
    // Five notches move the top ten rows down, while the current row stays on the pressed slot 10.
    for (int i = 0; i < 5; ++i) {
        const QPointF at(20, 20);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    EXPECT_EQ(view->CurrentSlot(), 10);
    // Down continues from 10: slot 11 is marked and auditioned.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(Marked(0), std::set<int>{11});
    EXPECT_EQ(view->CurrentSlot(), 11);
    EXPECT_TRUE(PumpUntil([&] { return SynthEditName() == Name(0, 11).toStdString(); }));
}

TEST_F(BankPanelTest, TheCursorFollowsTheProgram) {
    // A fetch brings the row it fills into sight; the current row stays where the person
    // put it, so that Up and Down go on from there.
    const auto inSight = [&](int view, int slot) {
        const QRect row = BankView(view)->visualRect(Cell(view, slot));
        return row.top() >= 0 && row.bottom() < BankView(view)->viewport()->height();
    };
    ChooseTab(2);
    BankView(2)->SetCurrentSlot(3);
    // Showing the cursor at 90 scrolls the row into sight but leaves the current row at 3.
    Panel->ShowCursor(2, 90);
    EXPECT_TRUE(inSight(2, 90));
    EXPECT_EQ(BankView(2)->CurrentSlot(), 3);
    ChooseTab(Rom);
    // The ROM view is addressed by TPatchBank::RomBankNumber rather than by its tab index.
    Panel->ShowCursor(TPatchBank::RomBankNumber, 117);
    EXPECT_TRUE(inSight(Rom, 117));
    EXPECT_EQ(BankView(Rom)->CurrentSlot(), 0);
    // No view answers to bank number 100, so the call is expected to pass without effect.
    Panel->ShowCursor(100, 5); // the clipboard has no view
    Panel->ShowRomBankFile("Rom Bank.syx");
    EXPECT_EQ(Find<QLabel>("lRomBankFile")->text().toStdString(), "Rom Bank.syx");
    Panel->SetBankTabCaption(Rom, "*ROM");
    EXPECT_EQ(Tabs()->tabText(Rom).toStdString(), "*ROM");
}

// Told that the status changed, the panel re-reads it: the ROM lists are disabled while a ROM
// bank is fetched, and "User to Lib" follows its option group apart from Get Selected.
TEST_F(BankPanelTest, TheControlsFollowTheStatus) {
    Connect();
    ClickItem("rgFromToMidi", 1);
    // With Bank chosen, User to Lib works on the whole bank and is enabled with no marks, while
    // Get Selected stays off.
    ClickItem("rgBankToLib", 0);
    EXPECT_TRUE(Button("bbUserToLib")->isEnabled()) << "the whole bank is added";
    EXPECT_FALSE(Button("bbGetSelected")->isEnabled()) << "nothing is marked";
    ChooseTab(Rom);
    auto* roms = Find<QComboBox>("cbROMList");
    auto* banks = Find<QComboBox>("cbROMBankList");
    EXPECT_TRUE(roms->isEnabled());
    // A ROM bank fetch turns off both ROM lists and User to Lib while it runs.
    QTest::mouseClick(Button("bbROMGetBank"), Qt::LeftButton);
    ASSERT_TRUE(Ws->Status().TransferRunning);
    EXPECT_FALSE(roms->isEnabled());
    EXPECT_FALSE(banks->isEnabled());
    EXPECT_FALSE(Button("bbUserToLib")->isEnabled());
    // The cancel runs inside the workspace's RunGuarded, after which the lists and the button are
    // enabled again.
    Ws->RunGuarded([&] { Ws->bbCancelGetClick(); });
    EXPECT_TRUE(roms->isEnabled());
    EXPECT_TRUE(banks->isEnabled());
    EXPECT_TRUE(Button("bbUserToLib")->isEnabled());
}

// Whatever takes the row away from under the rename box closes it without renaming; so does
// Escape. The Enter typed afterwards renames nothing.
TEST_F(BankPanelTest, TheRenameBoxClosesWhenItsRowMovesAway) {
    Connect();
    TBankView* view = BankView(0);
    const struct {
        const char* What;
        std::function<void()> Move;
    } cases[] = {
        {"Escape", [&] { QTest::keyClick(RenameBox(), Qt::Key_Escape); }},
        {"the wheel",
         [&] {
             const QPointF at(20, 20);
             QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(view->viewport(), &event);
         }},
        {"a fetch scrolling the view", [&] { Panel->ShowCursor(0, 120); }},
        {"the window resized", [&] { Panel->resize(Panel->width(), Panel->height() - 80); }},
        {"another tab", [&] { ChooseTab(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from the same state: tab 0, the fixture's size, the view at its top,
        // and slot 20's name remembered.
        ChooseTab(0);
        Panel->resize(317, 850);
        view->scrollToTop();
        const QString before = Name(0, 20);
        Press(0, 20);
        ChooseMenuItem(0, 20, "Edit");
        QLineEdit* box = RenameBox();
        ASSERT_TRUE(box->isVisible());
        // "New:Name" is typed but never confirmed before the case's move is made.
        QTest::keyClicks(box, "New:Name");
        c.Move();
        // processEvents lets reactions queued by the move run before the box is checked.
        QApplication::processEvents();
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(Ws->Status().RenameBoxShowing);
        // The Return is sent to the now-hidden box. Both banks 0 and 1 are then searched for the
        // typed name, which covers the tab case, where a rename could land in the other bank.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(Name(0, 20), before);
        for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
            ASSERT_NE(Ws->UserBank(0).Slot(slot).Name().substr(0, 8), "New:Name") << slot;
            ASSERT_NE(Ws->UserBank(1).Slot(slot).Name().substr(0, 8), "New:Name") << slot;
        }
    }
}

// Edit chosen in the menu with the keyboard: the Enter that chose it is released over the
// new box, which must not take it for the end of the rename.
TEST_F(BankPanelTest, EditChosenWithTheKeyboardWaitsForAnEnterOfItsOwn) {
    Connect();
    // A known name is set on slot 20, and ShowName refreshes that row, so the box's text can be
    // compared exactly.
    Ws->UserBank(0).Slot(20).SetName("Grand Piano 1", Ws->Context().Sizes);
    Ws->UserBank(0).ShowName(20);
    Press(0, 20);
    Press(0, 20, Qt::RightButton);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // One Down lands on Edit rather than on the title, which the menu skips.
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Edit")) << "the title is no item";
    // Only the press reaches the menu; the release is then sent to the box, as happens when a
    // person chooses with Enter.
    QTest::keyPress(menu, Qt::Key_Return);
    QLineEdit* box = RenameBox();
    ASSERT_TRUE(box->isVisible());
    QTest::keyRelease(box, Qt::Key_Return);
    EXPECT_TRUE(box->isVisible());
    // The box and the slot both hold the 13-character name padded to 16 with three spaces.
    EXPECT_EQ(box->text(), QStringLiteral("Grand Piano 1   "));
    EXPECT_EQ(Ws->UserBank(0).Slot(20).Name().substr(0, 16), "Grand Piano 1   ");
    // Its own Enter renames.
    box->setText(QStringLiteral("Pno:Grand 1"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Ws->UserBank(0).Slot(20).Name().substr(0, 16), "Pno:Grand 1     ");
}

// The menu key and Shift+F10 open the bank menu at the current row; its title is a heading.
TEST_F(BankPanelTest, TheMenuKeyOpensTheBankMenuAtTheCurrentRow) {
    Connect();
    const struct {
        const char* What;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int View;
    } keys[] = {
        {"menu key", Qt::Key_Menu, Qt::NoModifier, 0},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, 0},
        {"in the ROM view", Qt::Key_Menu, Qt::NoModifier, Rom},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.What);
        ChooseTab(k.View);
        // Pressing 30 and then Down makes 31 both the current row and the only mark, so the menu
        // has to open at 31 rather than where the pointer is.
        Press(k.View, 30);
        QTest::keyClick(BankView(k.View), Qt::Key_Down);
        ASSERT_EQ(BankView(k.View)->CurrentSlot(), 31);
        QTest::keyClick(BankView(k.View), k.Key, k.Modifiers);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        const QRect row = BankView(k.View)->visualRect(Cell(k.View, 31));
        const QPoint rowBottom = BankView(k.View)->viewport()->mapToGlobal(row.bottomLeft());
        // The menu's top must lie within two row heights of row 31's bottom edge, both measured in
        // global coordinates.
        EXPECT_LE(std::abs(menu->pos().y() - rowBottom.y()), row.height() * 2)
            << "opened at the row, not at the pointer";
        QAction* title = menu->actions().front();
        EXPECT_EQ(title->text(), QStringLiteral("Selection --"));
        EXPECT_TRUE(title->isSeparator()) << "a heading, not a command";
        menu->close();
        // Closing the menu leaves the mark on 31.
        EXPECT_EQ(Marked(k.View), std::set<int>{31});
    }
}

// The current row carries a frame; other rows do not.
TEST_F(BankPanelTest, TheCurrentRowIsFramed) {
    Connect();
    TBankView* view = BankView(0);
    Press(0, 5);
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->CurrentSlot(), 6);
    const QImage shot = view->viewport()->grab().toImage();
    // Dark pixels along the top edge of the number cell: the frame's, the cell has none.
    const auto frameOnTop = [&](int slot) {
        const QRect cell = view->visualRect(Cell(0, slot, 0));
        int dark = 0;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            dark += qGray(shot.pixel(x, cell.top())) < 60 ? 1 : 0;
        }
        return dark;
    };
    EXPECT_GE(frameOnTop(6), view->visualRect(Cell(0, 6, 0)).width() / 3);
    for (int slot : {4, 5, 7, 8}) {
        EXPECT_EQ(frameOnTop(slot), 0) << slot;
    }
}

TEST_F(BankPanelTest, Picture) {
    // The test runs only when the environment variable names a folder. It writes three pictures
    // into it: the panel at full height, at 560 pixels high, and on the ROM tab.
    const QByteArray shot = qgetenv("VELCORA_PANEL_SHOT");
    if (shot.isEmpty()) {
        GTEST_SKIP() << "VELCORA_PANEL_SHOT names the folder for the panel's pictures";
    }
    Connect();
    Press(0, 3);
    // Shift from 3 to 6 marks four slots, so the pictures show a marked range.
    Press(0, 6, Qt::LeftButton, Qt::ShiftModifier);
    Panel->grab().save(QString::fromLocal8Bit(shot) + "/panel.png");
    Panel->resize(317, 560);
    Panel->grab().save(QString::fromLocal8Bit(shot) + "/panel-small.png");
    ChooseTab(Rom);
    Panel->resize(317, 850);
    Panel->grab().save(QString::fromLocal8Bit(shot) + "/panel-rom.png");
    // A right press on a marked slot opens the bank menu after the last picture has been taken;
    // the fixture's destructor closes it.
    Press(0, 4, Qt::RightButton);
}

TEST_F(BankPanelTest, TheBankMenuUndoesAndRedoesTheLastStep) {
    Connect();
    // The history is cleared so that the paste is the only step Undo and Redo can reach.
    Ws->ClearUndoHistory();
    Press(0, 7);
    ChooseMenuItem(0, 7, "Copy");
    Press(0, 9);
    ChooseMenuItem(0, 9, "Paste  ");
    ASSERT_EQ(Name(0, 9).trimmed().toStdString(), "Tst:Patch 007");
    const auto item = [&](const char* name) {
        QAction* action = Panel->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    };
    const struct {
        const char* Choose; ///< the caption clicked
        std::string Slot9;
        const char* Undo;
        bool UndoOn;
        const char* Redo;
        bool RedoOn;
    } steps[] = {
        {"Undo Paste", "Tst:Patch 009", "Undo", false, "Redo Paste", true},
        {"Redo Paste", "Tst:Patch 007", "Undo Paste", true, "Redo", false},
    };
    // Before any undo, the Undo item names the paste and is enabled, and Redo is disabled.
    EXPECT_EQ(item("pmBankUndo")->text().toStdString(), "Undo Paste");
    EXPECT_TRUE(item("pmBankUndo")->isEnabled());
    EXPECT_FALSE(item("pmBankRedo")->isEnabled());
    // Undoing puts slot 9's own name back, turns Undo into a plain, disabled "Undo" and enables
    // "Redo Paste". Redoing brings "Tst:Patch 007" back and reverses the two items.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Choose);
        Press(0, 9);
        ChooseMenuItem(0, 9, s.Choose);
        EXPECT_EQ(Name(0, 9).trimmed().toStdString(), s.Slot9);
        EXPECT_EQ(item("pmBankUndo")->text().toStdString(), s.Undo);
        EXPECT_EQ(item("pmBankUndo")->isEnabled(), s.UndoOn);
        EXPECT_EQ(item("pmBankRedo")->text().toStdString(), s.Redo);
        EXPECT_EQ(item("pmBankRedo")->isEnabled(), s.RedoOn);
    }
    EXPECT_TRUE(Dialogs.ScriptDone());
}

// The selection buttons follow the current bank's marks after every key and click, not only
// after clicks: Delete takes the marks away, Ctrl+A marks every slot.
TEST_F(BankPanelTest, TheSelectionButtonsFollowTheMarksAfterKeys) {
    Connect();
    ClickItem("rgFromToMidi", 1);
    // Item 1 in both groups makes all three buttons depend on the marks.
    ClickItem("rgBankToLib", 1);
    TBankView* view = BankView(0);
    const struct {
        const char* What;
        std::function<void()> Act;
        bool Enabled;
    } steps[] = {
        {"a click marks slot 4", [&] { Press(0, 4); }, true},
        {"Delete drops the mark", [&] { QTest::keyClick(view, Qt::Key_Delete); }, false},
        {"Ctrl+A marks every slot", [&] { QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier); },
         true},
        {"Delete again", [&] { QTest::keyClick(view, Qt::Key_Delete); }, false},
    };
    // After each step, all three buttons must agree with the marks, whether the step was a key or
    // a click.
    for (const auto& s : steps) {
        s.Act();
        for (const char* button : {"bbGetSelected", "bbSendSelected", "bbUserToLib"}) {
            EXPECT_EQ(Button(button)->isEnabled(), s.Enabled) << s.What << ": " << button;
        }
    }
}

// Details... and Compare in the bank menu, and a double click with Alt, open their windows
// over the slots the marks and the press name.
TEST_F(BankPanelTest, DetailsAndCompareOpenFromTheMenuAndAnAltDoubleClick) {
    Connect();
    Press(0, 10);
    // Facts entry 1 of the details window names the bank and slot the marks point to.
    ChooseMenuItem(0, 10, "Details...");
    ASSERT_EQ(Dialogs.Details.size(), 1u);
    EXPECT_EQ(Dialogs.Details[0].Facts.at(1).second, "User bank 0, slot 10");
    // With one slot marked, Compare sets it against the edit buffer; with slots 10 and 12 marked,
    // the lower one is shown on the left and the higher on the right.
    ChooseMenuItem(0, 10, "Compare");
    ASSERT_EQ(Dialogs.Comparisons.size(), 1u);
    EXPECT_EQ(Dialogs.Comparisons[0].RightTitle, "Edit buffer");
    Press(0, 12, Qt::LeftButton, Qt::ControlModifier);
    ChooseMenuItem(0, 12, "Compare");
    ASSERT_EQ(Dialogs.Comparisons.size(), 2u);
    EXPECT_EQ(Dialogs.Comparisons[1].LeftTitle, "User bank 0, slot 10");
    EXPECT_EQ(Dialogs.Comparisons[1].RightTitle, "User bank 0, slot 12");

    // A double click with Alt opens details for the slot under the pointer, here 20, and leaves
    // the marks at {10, 12}.
    QTest::mouseDClick(BankView(0)->viewport(), Qt::LeftButton, Qt::AltModifier, Centre(0, 20));
    ASSERT_EQ(Dialogs.Details.size(), 2u);
    EXPECT_EQ(Dialogs.Details[1].Facts.at(1).second, "User bank 0, slot 20");
    EXPECT_EQ(Marked(0), (std::set<int>{10, 12})) << "no audition, no new mark";
    EXPECT_TRUE(Dialogs.ScriptDone());
}

// Presets whose instruments live on a ROM the synth lacks: Send Bank names them and sends
// nothing unless the person says Yes.
TEST_F(BankPanelTest, SendBankAsksAboutPresetsNeedingRomsTheSynthLacks) {
    Connect();
    std::vector<uint8_t> bank;
    for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
        TMadePreset made;
        made.Name = "Pad:Slot " + std::to_string(slot);
        // Every slot plays instrument 5. Only slot 7 names ROM 66, which RomName's table lacks, so
        // the question names it "Id # 66"; every other slot names ROM 0.
        made.Instrument[0] = 5;
        made.InstrumentRom[0] = slot == 7 ? 66 : 0; // a ROM no synth of the family holds
        Append(bank, MakePresetDump(TDumpSizes::ForModelClass(TModelClass::Proteus), made));
    }
    WriteBytes(Dir.File("Needs.syx"), bank);
    // The bank file is loaded into the current user bank through the scripted open, so Send Bank
    // has these presets to send.
    Dialogs.ExpectOpen("Load Patch Bank File", Dir.File("Needs.syx"));
    QTest::mouseClick(Button("bbLoadBank"), Qt::LeftButton);
    // The question's exact text is expected, and the script answers it No.
    Dialogs.ExpectMessage(TMessageKind::Confirmation,
                          "1 preset needs ROMs this synth does not have:\nPad:Slot 7 (Id # 66)\n"
                          "Send anyway?",
                          TAnswer::No);
    QTest::mouseClick(Button("bbSendBank"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs.ScriptDone());
    // With No given, no transfer is running after the click.
    EXPECT_FALSE(Ws->Status().TransferRunning) << "No sends nothing";
}
