/*
 * Builds the bank editing widget: a tab bar for four user banks and a ROM bank, a stack with one
 * view per tab (the ROM view inside a page with its file label and two lists), a stack of button
 * columns for user tabs and for the ROM tab, a context menu and a floating rename box. Each action
 * a person takes becomes a call to a TWorkspace method through RunCommand. Qt keys, buttons and
 * modifiers are first converted to the workspace's codes. The workspace answers through the
 * IBankPanelView overrides once the constructor has attached the panel, which it does last.
 * Program-side updates use signal blockers, or signals that fire only for a person's action, so
 * they never re-enter the workspace.
 */
#include "BankPanel.h"

#include "BankModel.h"
#include "BankView.h"
#include "Cp1252.h"
#include "Teardown.h"
#include "Workspace.h"
#include "WorkspaceCommand.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velcora {

namespace {

using TGroup = TOptionGroups::TGroup;

constexpr int RomView = TWorkspace::RomTab;
constexpr int UserNameWidth = 153;
constexpr int RomNameWidth = 148;
constexpr int ControlsWidth = 122;
const QSize IconSize{24, 24};

// The tab index doubles as the bank number, so these captions must stay in the order of the user
// banks, with the ROM entry at RomView.
const char* const TabCaptions[] = {"User  0", "User 1", "User 2", "User 3", "ROM"};
const char* const ViewNames[] = {"vleUser0", "vleUser1", "vleUser2", "vleUser3", "vleRomBank"};
const char* const ViewAccessibleNames[] = {"User bank 0", "User bank 1", "User bank 2",
                                           "User bank 3", "ROM bank"};
// One colour per view, indexed like TabCaptions.
const QColor ViewColours[] = {{0xCE, 0xCF, 0xB1},
                              {0xD0, 0xCD, 0xE9},
                              {0xF9, 0xD6, 0xA2},
                              {0xF8, 0xF3, 0xA3},
                              {0xCE, 0xCF, 0xB1}};

// The workspace keeps names as Windows-1252 byte strings, and every string shown in a widget
// passes through here.
QString Text(const std::string& bytes) {
    return FromCp1252(bytes);
}

QIcon Icon(const char* name) {
    // Loads from the Qt resource system: "save" becomes ":/icons/save.svg".
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

void Paint(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // Without auto fill, a child widget does not paint its palette's Window role, and the colour
    // would not show.
    widget->setAutoFillBackground(true);
}

/// A column of controls that scrolls instead of being cut when the screen is too small.
QScrollArea* Scrolling(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidget(content);
    // Resizable, so the column stretches to the area's width. Only a height too small for the
    // column brings up a scroll bar.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The column has a fixed width (ControlsWidth), so a horizontal bar would only hide part of
    // it.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Paint(area->viewport(), TBankPanel::PanelColour);
    return area;
}

} // namespace

TMouseButton ViewButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    default:
        // Any other button, including the back and forward buttons and no button, reaches the
        // workspace as Middle.
        return TMouseButton::Middle;
    }
}

int ViewKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey; // Qt numbers these keys by their ASCII capitals, as the codes do
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        // F1 to F12 map onto consecutive codes from 112, so F3 gives 114.
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return TKey::Backspace;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TKey::Enter;
    case Qt::Key_Shift:
        return TKey::Shift;
    case Qt::Key_Control:
        return TKey::Ctrl;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return TKey::Escape;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return TKey::Up;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return TKey::Down;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return TKey::Delete;
    default:
        // Keys not listed here give 0, and the view commands receive 0 for them.
        return 0;
    }
}

TShiftState ViewShiftState(Qt::KeyboardModifiers modifiers) {
    // Only Shift, Ctrl and Alt are carried over; Meta and the keypad flag are dropped.
    TShiftState shift;
    shift.Shift = modifiers.testFlag(Qt::ShiftModifier);
    shift.Ctrl = modifiers.testFlag(Qt::ControlModifier);
    shift.Alt = modifiers.testFlag(Qt::AltModifier);
    return shift;
}

TBankPanel::TBankPanel(TWorkspace& workspace, QWidget* parent)
    : QWidget(parent), FWorkspace(workspace) {
    setObjectName(QStringLiteral("pUserBank"));
    Paint(this, PanelColour);

    FTabs = new QTabBar;
    FTabs->setObjectName(QStringLiteral("pcUserBank"));
    FTabs->setAccessibleName(tr("Banks"));
    FTabs->setExpanding(false);
    FTabs->setDrawBase(false);
    // Without scroll buttons, the five tabs must fit the panel's width.
    FTabs->setUsesScrollButtons(false);
    // Tabs drawn as buttons, the pressed one sunk.
    FTabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #E8E8E8; color: black; border: 1px solid #5A5A5A;"
        " border-radius: 2px; padding: 2px 5px; margin: 1px 1px 2px 1px; }"
        "QTabBar::tab:selected { background: #FFFFFF; border: 2px solid #202020; }"));
    // Adding the first tab makes QTabBar emit currentChanged. The connection to TabChosen comes
    // later in the constructor, so filling the bar runs no workspace command.
    for (const char* caption : TabCaptions) {
        FTabs->addTab(QString::fromLatin1(caption));
    }

    FViewStack = new QStackedWidget;
    // Views are added to the stack in tab order, except the ROM view, which goes inside the ROM
    // page appended last. ShowTab's setCurrentIndex(tab) therefore finds the right page only while
    // RomView is the last tab.
    for (int v = 0; v < ViewCount; ++v) {
        FViews[static_cast<size_t>(v)] =
            new TBankView(ViewColours[v], v == RomView ? RomNameWidth : UserNameWidth, this);
        TBankView* view = FViews[static_cast<size_t>(v)];
        view->setObjectName(QString::fromLatin1(ViewNames[v]));
        view->setAccessibleName(QString::fromLatin1(ViewAccessibleNames[v]));
        // The model reads and writes the workspace's bank directly. It is parented to the view, so
        // it dies with it.
        TPatchBank& bank = v == RomView ? FWorkspace.RomBank() : FWorkspace.UserBank(v);
        view->setModel(new TBankModel(bank, view));
        view->SetCurrentSlot(0);
        // Each view's signals carry its index v, which tells the workspace methods which bank the
        // event came from.
        ConnectView(v);
        if (v != RomView) {
            FViewStack->addWidget(view);
        }
    }
    FViews[3]->setToolTip(
        QStringLiteral("Use mouse click to select (with or without Shift or Ctrl )"));
    FViewStack->addWidget(MakeRomPage());

    FControlStack = new QStackedWidget;
    // Page 0 holds the user-tab buttons and page 1 the ROM buttons; ShowTab picks between them by
    // these indices.
    FControlStack->addWidget(Scrolling(MakeUserControls()));
    FControlStack->addWidget(Scrolling(MakeRomControls()));
    FControlStack->setFixedWidth(ControlsWidth);

    auto* content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
    content->addWidget(FControlStack);
    content->addWidget(FViewStack, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    outer->addWidget(FTabs);
    outer->addLayout(content, 1);

    // A child of the panel but in no layout: PrepareRenameBox places it by hand over a view cell.
    FRenameBox = new QLineEdit(this);
    FRenameBox->setObjectName(QStringLiteral("eUserEdit"));
    FRenameBox->setAccessibleName(tr("Patch name"));
    FRenameBox->setToolTip(QStringLiteral("Press ENTER to finish"));
    // Patch names are limited to 16 characters in the box itself.
    FRenameBox->setMaxLength(16);
    FRenameBox->hide();
    // The panel's eventFilter watches the box's key presses and releases, which is how renaming
    // reaches the workspace.
    FRenameBox->installEventFilter(this);

    // Must come before Stabilize, which writes the undo and redo items that MakeMenu creates.
    MakeMenu();

    connect(FTabs, &QTabBar::currentChanged, this, &TBankPanel::TabChosen);
    // Check the option items and show the matching button of each pair before the first paint.
    ApplyOptions();
    ShowTab();
    // The workspace says when its status changes; until then the commands start as it has them.
    Stabilize();
    // Attached last, so nothing the workspace calls can reach a widget that does not yet exist.
    // The cast picks the IBankPanelView base out of the two bases.
    FAttachment = FWorkspace.Views().Attach(static_cast<IBankPanelView&>(*this));
}

TBankPanel::~TBankPanel() {
    // Detaching first stops the workspace from calling into the panel while its children are being
    // taken down.
    FAttachment.Reset();
    DetachChildren(*this);
}

QToolButton* TBankPanel::MakeButton(const char* name, const char* icon, const QString& hint,
                                    void (TWorkspace::*command)()) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(Icon(icon));
    button->setIconSize(IconSize);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setMinimumSize(34, 34);
    // Without a command, the button does nothing until the caller connects it itself, as is done
    // for bbPatchList.
    if (command != nullptr) {
        connect(button, &QToolButton::clicked, this, [this, command] { Forward(command); });
    }
    return button;
}

QGroupBox* TBankPanel::MakeOptionGroup(const char* name, const QString& caption,
                                       const QString& item0, const QString& item1,
                                       QButtonGroup*& items) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    Paint(box, PanelColour);
    // The button group is owned by the box. Its ids 0 and 1 equal the option values in
    // TOptionGroups, which ApplyOptions and the click handler rely on.
    items = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 2, 4, 2);
    layout->setSpacing(0);
    int id = 0;
    for (const QString& text : {item0, item1}) {
        auto* radio = new QRadioButton(text);
        // The radio buttons are named after the group plus their id, for example
        // "rgLoadSaveItem1".
        radio->setObjectName(QStringLiteral("%1Item%2").arg(QLatin1String(name)).arg(id));
        items->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

QWidget* TBankPanel::MakeUserControls() {
    auto* controls = new QWidget;
    Paint(controls, PanelColour);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    FGetBank = MakeButton("bbGetBank", "get-bank", tr("Get the bank from the synth"),
                          &TWorkspace::bbGetBankClick);
    FGetSelected =
        MakeButton("bbGetSelected", "get-selected", tr("Get the selected patches from the synth"),
                   &TWorkspace::bbGetSelectedClick);
    FSendBank = MakeButton("bbSendBank", "send-bank", tr("Send the bank to the synth"),
                           &TWorkspace::bbSendBankClick);
    FSendSelected =
        MakeButton("bbSendSelected", "send-selected", tr("Send the selected patches to the synth"),
                   &TWorkspace::bbSendSelectedClick);
    // Both buttons of a pair sit in the same grid cell. ApplyOptions hides one of them, so they
    // appear to swap in place.
    auto* midi = new QGridLayout;
    // Each pair shares its place; the "Midi Get-Send" choice shows one of the two.
    midi->addWidget(FGetBank, 0, 0);
    midi->addWidget(FGetSelected, 0, 0);
    midi->addWidget(FSendBank, 0, 1);
    midi->addWidget(FSendSelected, 0, 1);
    column->addLayout(midi);
    column->addWidget(MakeOptionGroup("rgFromToMidi", QStringLiteral("Midi Get-Send"),
                                      QStringLiteral("Bank"), QStringLiteral("Selected"),
                                      FFromToMidi));

    FLoadBank =
        MakeButton("bbLoadBank", "load", tr("Load a bank file"), &TWorkspace::bbLoadBankClick);
    FSaveBank = MakeButton("bbSaveBank", "save", tr("Save the bank to a file"),
                           &TWorkspace::bbSaveBankClick);
    FLoadAll = MakeButton("bbLoadAll", "load-all", tr("Load all four user banks from one file"),
                          &TWorkspace::bbLoadAllClick);
    FSaveAll = MakeButton("bbSaveAll", "save-all", tr("Save all four user banks to one file"),
                          &TWorkspace::bbSaveAllClick);
    auto* files = new QGridLayout;
    files->addWidget(FLoadBank, 0, 0);
    files->addWidget(FLoadAll, 0, 0);
    files->addWidget(FSaveBank, 0, 1);
    files->addWidget(FSaveAll, 0, 1);
    column->addLayout(files);
    column->addWidget(MakeOptionGroup("rgLoadSave", QStringLiteral("Load / Save"),
                                      QStringLiteral("Bank"), QStringLiteral("All Banks"),
                                      FLoadSave));

    FUserToLib = MakeButton("bbUserToLib", "bank-to-lib",
                            QStringLiteral("Add selected patches to the Library"),
                            &TWorkspace::bbUserToLibClick);
    // The patch list is a window of its own: whoever made it opens it.
    FPatchList = MakeButton("bbPatchList", "patch-list", tr("Patch name lists for sequencers"));
    connect(FPatchList, &QToolButton::clicked, this, &TBankPanel::patchListClicked);
    // Kept as a member because ShowTab moves the patch-list button back into it.
    FLibraryButtons = new QGridLayout;
    FLibraryButtons->addWidget(FUserToLib, 0, 0);
    FLibraryButtons->addWidget(FPatchList, 0, 1);
    column->addLayout(FLibraryButtons);
    column->addWidget(MakeOptionGroup("rgBankToLib", QStringLiteral("User to Lib"),
                                      QStringLiteral("Bank"), QStringLiteral("Selected"),
                                      FBankToLib));
    column->addWidget(MakeOptionGroup("rgInsertMode", QStringLiteral("Insert Clipboard"),
                                      QStringLiteral("Overwrite"), QStringLiteral("Pushdown"),
                                      FInsertMode));
    column->addWidget(MakeOptionGroup("rgDeleteMode", QStringLiteral("Delete Mode"),
                                      QStringLiteral("Put Blank"), QStringLiteral("Pull up list"),
                                      FDeleteMode));
    column->addStretch(1);

    const std::pair<QButtonGroup*, TGroup> groups[] = {
        {FFromToMidi, TGroup::FromTo},     {FLoadSave, TGroup::LoadSave},
        {FBankToLib, TGroup::UserToLib},   {FInsertMode, TGroup::InsertMode},
        {FDeleteMode, TGroup::DeleteMode},
    };
    for (const auto& [items, group] : groups) {
        // clicked, unlike toggled, comes only from the person: the program's own settings of
        // the items never run the click.
        connect(items, &QButtonGroup::idClicked, this, [this, group = group](int item) {
            RunCommand(FWorkspace, [&] { FWorkspace.rgOptionClick(group, item); });
            // Re-checks the items from the workspace's options after the command, so a choice the
            // workspace changed or refused shows as it holds it.
            ApplyOptions();
        });
    }
    return controls;
}

QWidget* TBankPanel::MakeRomControls() {
    auto* controls = new QWidget;
    Paint(controls, PanelColour);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    FRomGetBank =
        MakeButton("bbROMGetBank", "rom-get", tr("Get the chosen ROM bank from the synth"),
                   &TWorkspace::bbROMGetBankClick);
    FRomToLib = MakeButton("bbRomToLib", "bank-to-lib", tr("Add the ROM bank to the Library"),
                           &TWorkspace::bbRomToLibClick);
    FRomLoadBank = MakeButton("bbROMLoadBank", "load", tr("Load a ROM bank file"),
                              &TWorkspace::bbROMLoadBankClick);
    FRomSaveBank = MakeButton("bbROMSaveBank", "save", tr("Save the ROM bank to a file"),
                              &TWorkspace::bbROMSaveBankClick);
    FRomButtons = new QGridLayout;
    FRomButtons->addWidget(FRomGetBank, 0, 0);
    FRomButtons->addWidget(FRomToLib, 0, 1);
    FRomButtons->addWidget(FRomLoadBank, 1, 0);
    FRomButtons->addWidget(FRomSaveBank, 1, 1);
    column->addLayout(FRomButtons);

    column->addWidget(MakeOptionGroup("rgLoadMethod", QStringLiteral("Method"),
                                      QStringLiteral("Edit Buffer"), QStringLiteral("Direct ROM"),
                                      FLoadMethod));
    // The TLoadMethod values serve as button ids: Edit Buffer is 0 and Direct ROM is 1. A value
    // outside these gives a null button.
    FLoadMethod->button(static_cast<int>(TLoadMethod::DirectRom))->setChecked(true);
    connect(FLoadMethod, &QButtonGroup::idClicked, this, [this](int item) {
        RunCommand(FWorkspace, [&] { FWorkspace.rgLoadMethodClick(item); });
    });

    // The edit-buffer panel has its own; this one silences the synth while ROM presets are
    // auditioned one after another.
    auto* soundOff = MakeButton("bbRomAllSoundOff", "sound-off", tr("All Sound Off"),
                                &TWorkspace::bbAllSoundOffClick);
    column->addWidget(soundOff, 0, Qt::AlignLeft);
    column->addStretch(1);
    return controls;
}

QWidget* TBankPanel::MakeRomPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsROM"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // The ROM view takes all spare height; the label and the two lists keep their natural height
    // below it.
    column->addWidget(FViews[RomView], 1);

    FRomBankFile = new QLabel(QStringLiteral("No FIle Loaded"));
    FRomBankFile->setObjectName(QStringLiteral("lRomBankFile"));
    FRomBankFile->setAccessibleName(tr("ROM bank file"));
    QFont bold = FRomBankFile->font();
    bold.setBold(true);
    FRomBankFile->setFont(bold);
    Paint(FRomBankFile, Qt::yellow);
    FRomBankFile->setContentsMargins(3, 1, 3, 1);
    // A long file name is cut at the panel's edge rather than widening the panel.
    FRomBankFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(FRomBankFile);

    FRomList = new QComboBox;
    FRomList->setObjectName(QStringLiteral("cbROMList"));
    FRomList->setAccessibleName(tr("Sound ROM"));
    FRomList->setToolTip(tr("The synth's sound ROMs"));
    FRomBankList = new QComboBox;
    FRomBankList->setObjectName(QStringLiteral("cbROMBankList"));
    FRomBankList->setAccessibleName(tr("ROM bank"));
    FRomBankList->setToolTip(tr("The banks of the chosen ROM"));
    for (QComboBox* box : {FRomList, FRomBankList}) {
        // The lists size to about eight characters rather than to their longest entry, so the
        // fixed-width column does not widen.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        column->addWidget(box);
    }
    // activated comes only from the person's choice; the program fills and selects the lists
    // without running it.
    connect(FRomList, &QComboBox::activated, this, [this](int index) {
        RunCommand(FWorkspace, [&] { FWorkspace.cbROMListChange(index); });
    });
    connect(FRomBankList, &QComboBox::activated, this, [this](int index) {
        RunCommand(FWorkspace, [&] { FWorkspace.cbROMBankListChange(index); });
    });
    return page;
}

void TBankPanel::ConnectView(int v) {
    TBankView* view = FViews[static_cast<size_t>(v)];
    // The press is passed on with the view's index and the slot under the pointer, with button and
    // modifiers converted for the workspace.
    connect(view, &TBankView::slotPressed, this,
            [this, v](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int slot) {
                RunCommand(FWorkspace, [&] {
                    FWorkspace.vleUserMouseDown(v, ViewButton(button), ViewShiftState(modifiers),
                                                slot);
                });
            });
    connect(view, &TBankView::pressClicked, this,
            [this, v] { RunCommand(FWorkspace, [&] { FWorkspace.vleUserClick(v); }); });
    connect(view, &TBankView::slotDoubleClicked, this, [this, v](int slot) {
        RunCommand(FWorkspace, [&] { FWorkspace.vleUser0DblClick(v, slot); });
    });
    connect(view, &TBankView::slotDetailsRequested, this, [this, v](int slot) {
        RunCommand(FWorkspace, [&] { FWorkspace.vleDetails(v, slot); });
    });
    connect(view, &TBankView::slotKeyPressed, this,
            [this, v](int key, Qt::KeyboardModifiers modifiers, int slot) {
                RunCommand(FWorkspace, [&] {
                    FWorkspace.vleUserKeyDown(v, ViewKeyCode(key), ViewShiftState(modifiers), slot);
                });
            });
    connect(view, &TBankView::menuKeyPressed, this, [this, v, view](int slot) {
        // The menu anchor is the bottom-left corner of the name cell (column 1) of the slot, in
        // screen coordinates.
        const QRect cell = view->visualRect(view->model()->index(slot, 1));
        FMenuAt = view->viewport()->mapToGlobal(cell.bottomLeft());
        // While the command runs, any ShowBankMenu it causes opens under that cell. The reset that
        // follows makes menus opened by the mouse use the pointer's position.
        RunCommand(FWorkspace, [&] { FWorkspace.vleUserMenuKey(v, slot); });
        FMenuAt.reset();
    });
    // Whatever moves the rows moves them away from under the rename box.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TBankPanel::RenameRowMoved);
    // Through eventFilter, a resize or move of the view also closes an open rename box.
    view->installEventFilter(this);
}

void TBankPanel::RenameRowMoved() {
    // PrepareRenameBox moves the box while it is hidden. Only a visible box is closed, so a scroll
    // before it shows costs nothing.
    if (FRenameBox->isVisible()) {
        RunCommand(FWorkspace, [this] { FWorkspace.CloseRenameBox(); });
    }
}

void TBankPanel::MakeMenu() {
    FBankMenu = MakeSelectionMenu(*this, FWorkspace, "pmBank", QStringLiteral("Selection --"),
                                  {{"pmBankEdit", "Edit", &TWorkspace::pmBankEditClick},
                                   {"pmBankCopy", "Copy", &TWorkspace::pmBankCopyClick},
                                   {"pmBankPaste", "Paste  ", &TWorkspace::pmBankPasteClick},
                                   {"pmBankDelete", "Delete", &TWorkspace::pmBankDeleteClick},
                                   {"pmBankDetails", "Details...", &TWorkspace::pmBankDetailsClick},
                                   {"pmBankCompare", "Compare", &TWorkspace::pmBankCompareClick},
                                   {"pmBankSwap", "Swap", &TWorkspace::pmBankSwapClick}});
    // Taken before AddUndoItems appends its items, so the last action is still Swap.
    FSwapItem = FBankMenu->actions().back();
    FUndoItems = AddUndoItems(*FBankMenu, *this, FWorkspace);
}

void TBankPanel::Forward(void (TWorkspace::*command)()) {
    RunCommand(FWorkspace, command);
}

void TBankPanel::TabChosen(int tab) {
    bool taken = false;
    // The workspace may refuse the tab; taken stays false unless it accepts.
    RunCommand(FWorkspace, [&] { taken = FWorkspace.pcUserBankChange(tab); });
    if (!taken) {
        // The blocker keeps the reset of the tab from emitting currentChanged and running
        // TabChosen again.
        const QSignalBlocker quiet(FTabs);
        FTabs->setCurrentIndex(FWorkspace.Status().Tab);
    }
    // Runs on both paths, so the stacks follow the workspace's tab, not the clicked one.
    ShowTab();
}

void TBankPanel::ShowTab() {
    const int tab = FWorkspace.Status().Tab;
    FViewStack->setCurrentIndex(tab);
    FControlStack->setCurrentIndex(tab == RomView ? 1 : 0);
    // One patch-list button, beside the buttons of the tab shown.
    if (tab == RomView) {
        // Adding the one button to the other tab's grid moves it there. A widget given a new
        // parent is hidden, hence the show below.
        FRomButtons->addWidget(FPatchList, 2, 0);
    } else {
        FLibraryButtons->addWidget(FPatchList, 0, 1);
    }
    FPatchList->show();
    ApplyOptions();
}

void TBankPanel::ApplyOptions() {
    const TOptionGroups& options = FWorkspace.Options();
    const std::pair<QButtonGroup*, int> choices[] = {
        {FFromToMidi, options.FromTo},     {FLoadSave, options.LoadSave},
        {FBankToLib, options.UserToLib},   {FInsertMode, options.InsertMode},
        {FDeleteMode, options.DeleteMode},
    };
    for (const auto& [items, item] : choices) {
        // An option value other than 0 or 1 has no button and leaves the group's check as it was.
        if (QAbstractButton* button = items->button(item)) {
            button->setChecked(true);
        }
    }
    // For example, FromTo 1 shows Get Selected and Send Selected in the cells of the bank buttons.
    // LoadSave 1 likewise shows Load All and Save All.
    const bool bank = options.FromTo == 0;
    FGetBank->setVisible(bank);
    FSendBank->setVisible(bank);
    FGetSelected->setVisible(!bank);
    FSendSelected->setVisible(!bank);
    const bool oneFile = options.LoadSave == 0;
    FLoadBank->setVisible(oneFile);
    FSaveBank->setVisible(oneFile);
    FLoadAll->setVisible(!oneFile);
    FSaveAll->setVisible(!oneFile);
    FUserToLib->setIcon(Icon(options.UserToLib == 0 ? "bank-to-lib" : "selected-to-lib"));
}

TBankView* TBankPanel::ViewOfBank(int bankNumber) const {
    // User banks 0 up to RomView - 1 map to their own views. The ROM view answers only to
    // TPatchBank::RomBankNumber, and any other number gives nullptr.
    if (bankNumber >= 0 && bankNumber < RomView) {
        return FViews[static_cast<size_t>(bankNumber)];
    }
    return bankNumber == TPatchBank::RomBankNumber ? FViews[RomView] : nullptr;
}

void TBankPanel::SetBankTabCaption(int tab, const std::string& caption) {
    // A tab outside the bar's range is ignored.
    if (tab >= 0 && tab < FTabs->count()) {
        FTabs->setTabText(tab, Text(caption));
    }
}

void TBankPanel::ShowUserTab(int bank) {
    if (bank < 0 || bank >= RomView) {
        return;
    }
    // The tab-change reaction runs as for the person's choice, also when the tab already shows.
    if (FTabs->currentIndex() == bank) {
        TabChosen(bank);
    } else {
        FTabs->setCurrentIndex(bank);
    }
}

void TBankPanel::ShowRomBankFile(const std::string& fileName) {
    FRomBankFile->setText(Text(fileName));
}

void TBankPanel::SetRomList(const std::vector<std::string>& items, int selected) {
    // Blocked, although activated does not fire for program changes anyway: clearing and refilling
    // the list also changes its current index.
    const QSignalBlocker quiet(FRomList);
    FRomList->clear();
    for (const std::string& item : items) {
        FRomList->addItem(Text(item));
    }
    // With -1, no entry is shown as chosen.
    FRomList->setCurrentIndex(selected);
}

void TBankPanel::SetRomBankList(const std::vector<std::string>& items, int selected) {
    const QSignalBlocker quiet(FRomBankList);
    FRomBankList->clear();
    for (const std::string& item : items) {
        FRomBankList->addItem(Text(item));
    }
    FRomBankList->setCurrentIndex(selected);
}

void TBankPanel::Stabilize() {
    const TWorkspaceStatus status = FWorkspace.Status();
    // These buttons all follow the single CommandsEnabled flag. User to Lib and the two selection
    // buttons have flags of their own below.
    for (QToolButton* button : {FGetBank, FSendBank, FLoadBank, FSaveBank, FLoadAll, FSaveAll,
                                FPatchList, FRomGetBank, FRomLoadBank, FRomSaveBank, FRomToLib}) {
        button->setEnabled(status.CommandsEnabled);
    }
    FUserToLib->setEnabled(status.UserToLibEnabled);
    FGetSelected->setEnabled(status.GetSendSelectedEnabled);
    FSendSelected->setEnabled(status.GetSendSelectedEnabled);
    FRomList->setEnabled(status.RomListsEnabled);
    FRomBankList->setEnabled(status.RomListsEnabled);
    ShowUndoItems(FUndoItems, status.UndoText, status.RedoText);
}

void TBankPanel::ShowLoadMethod(TLoadMethod method) {
    // setChecked does not raise clicked: the person's click handler stays out of it.
    if (QAbstractButton* button = FLoadMethod->button(static_cast<int>(method))) {
        button->setChecked(true);
    }
}

void TBankPanel::ShowCursor(int bankNumber, int slot) {
    if (TBankView* view = ViewOfBank(bankNumber)) {
        view->ShowSlot(slot);
    }
}

void TBankPanel::ShowBankMenu(bool swapVisible) {
    // Set per opening, because whether Swap applies depends on the selection the workspace sees at
    // that moment.
    FSwapItem->setVisible(swapVisible);
    // popup, not exec: the press that opened the menu returns at once, and the item chosen
    // later runs as an event of its own.
    FBankMenu->popup(FMenuAt.value_or(QCursor::pos()));
}

void TBankPanel::PrepareRenameBox(int bankNumber, int slot, const std::string& text) {
    TBankView* view = ViewOfBank(bankNumber);
    // An unknown bank or a slot outside 0 to SlotCount - 1 leaves the box where it was.
    if (view == nullptr || slot < 0 || slot >= TPatchBank::SlotCount) {
        return;
    }
    const QRect cell = view->visualRect(view->model()->index(slot, 1));
    FRenameBox->setFont(view->font());
    // The box is at least as tall as its own hint. If the cell is 20 pixels and the hint 26, the
    // box is 26 high and starts 3 pixels above the cell, so it stays centred on the row.
    const int height = std::max(cell.height(), FRenameBox->sizeHint().height());
    // Cell coordinates are relative to the view's viewport; the box is a child of the panel, hence
    // the mapping.
    const QPoint topLeft = view->viewport()->mapTo(this, cell.topLeft());
    FRenameBox->setGeometry(topLeft.x(), topLeft.y() - (height - cell.height()) / 2, cell.width(),
                            height);
    FRenameBox->setText(Text(text));
    FRenameBox->hide();
}

void TBankPanel::ShowRenameBox() {
    // Forgets keys pressed before the box showed, such as the Enter that chose Edit, so their
    // release does not count as typing in the box.
    FRenameKeys.clear();
    FRenameBox->show();
    FRenameBox->raise();
    // Selecting all makes the first key typed replace the old name.
    FRenameBox->selectAll();
    FRenameBox->setFocus();
}

void TBankPanel::HideRenameBox() {
    FRenameBox->hide();
}

void TBankPanel::FocusRenameBox() {
    if (FRenameBox->isVisible()) {
        FRenameBox->setFocus();
    }
}

void TBankPanel::RestoreFocus(int focusView) {
    // Numbers run from 1, so 0 and anything above ViewCount are ignored, as is every call while
    // the window is hidden.
    if (focusView < 1 || focusView > ViewCount || !window()->isVisible()) {
        return;
    }
    FViews[static_cast<size_t>(focusView - 1)]->setFocus();
}

bool TBankPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        watched != FRenameBox) {
        RenameRowMoved();
    }
    if (watched == FRenameBox && event->type() == QEvent::KeyPress) {
        // Qt key codes are recorded, not view codes, so the release below can match the same key.
        FRenameKeys.insert(static_cast<QKeyEvent*>(event)->key());
    }
    // A key held down repeats its press but is released once: the box reacts to the release,
    // and only of a key pressed in it.
    if (watched == FRenameBox && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
        FRenameKeys.remove(static_cast<QKeyEvent*>(event)->key())) {
        // The key is only converted here, after the release matched a recorded press.
        const int key = ViewKeyCode(static_cast<QKeyEvent*>(event)->key());
        const std::string before = ToCp1252(FRenameBox->text());
        std::string after = before;
        // after starts equal to before, so a command that does not run leaves the text alone.
        RunCommand(FWorkspace, [&] { after = FWorkspace.eUserEditKeyUp(before, key); });
        if (after != before) {
            FRenameBox->setText(Text(after));
            // After the workspace rewrites the text, the cursor goes to its end.
            FRenameBox->setCursorPosition(static_cast<int>(FRenameBox->text().size()));
        }
    }
    // The base filter passes the event on, so the box and the views still get every key and resize
    // they watch for.
    return QWidget::eventFilter(watched, event);
}

} // namespace velcora
