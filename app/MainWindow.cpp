/*
 * Builds the main window's widgets and connects each button, menu item, field and grid signal to
 * one workspace operation, run through RunCommand. The workspace drives the window back through
 * the IMainWindowView and ILibraryGridView overrides: caption, progress, edit-buffer name, enabled
 * states, the library menu and the in-cell editor. The grid works in shown rows, and LibraryRow
 * and ShownRow translate them to and from the workspace's library rows on every crossing. The
 * constructor makes every widget that Stabilize touches before calling it, and attaches both views
 * last; the destructor leaves both views first. A close asks the workspace once, and FClosing lets
 * the close that follows through.
 */
#include "MainWindow.h"

#include "BankPanel.h"
#include "Cp1252.h"
#include "LibraryModel.h"
#include "LibraryView.h"
#include "Teardown.h"
#include "Workspace.h"
#include "WorkspaceCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace velcora {

namespace {

// The Patch page's wallpaper panel has no picture: it shows its own colour.
const QColor WallpaperGreen(0x00, 0x80, 0x00);
// Most characters the category field takes; its fixed width is that many plus two 'W's of the
// fixed font, so 3 gives five.
constexpr int CategoryLength = 3;
// Most characters the name field takes; its minimum width is that many plus one 'W', so 12 gives
// thirteen.
constexpr int NameLength = 12;
/// The in-cell editor's place: this far right of and below its cell's corner.
constexpr int GridEditOffset = 2;

} // namespace

// The order matters: the pages build every button Stabilize enables or disables, so Stabilize can
// run only after them, and the views attach only once the window is complete.
TfMain::TfMain(TWorkspace& workspace, QWidget* parent) : QWidget(parent), FWorkspace(workspace) {
    setObjectName("fMain");
    setAccessibleName("Velcora");
    setWindowIcon(QIcon(":/data/velcora.svg"));

    // The top row: a transfer's progress and its cancel button, then "Setup Midi".
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("pbLoadPatches");
    FProgress->setAccessibleName("Transfer progress");
    FProgress->setTextVisible(false);
    FProgress->setMaximumHeight(16);
    FProgress->hide();
    FCancelGet = MakePictureButton("bbCancelGet", "cancel", "Cancel the transfer");
    FCancelGet->setIconSize(QSize(14, 14));
    FCancelGet->hide();
    connect(FCancelGet, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbCancelGetClick); });
    FSetupMidi = new QPushButton("Setup Midi", this);
    FSetupMidi->setObjectName("bSetupMidi");
    FSetupMidi->setAccessibleName("Setup Midi");
    connect(FSetupMidi, &QPushButton::clicked, this, &TfMain::bSetupMidiClick);
    auto* top = new QHBoxLayout;
    top->addWidget(FProgress, 1);
    top->addWidget(FCancelGet);
    // The bar's place stays taken while it is hidden, so "Setup Midi" does not jump.
    QSizePolicy keepPlace = FProgress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    FProgress->setSizePolicy(keepPlace);
    top->addSpacing(12);
    top->addWidget(FSetupMidi);

    // The library tabs, tabs on the left edge.
    FPatchTabs = new QTabWidget;
    FPatchTabs->setObjectName("pcPatch");
    FPatchTabs->setAccessibleName("Libraries");
    FPatchTabs->setTabPosition(QTabWidget::West);
    FPatchTabs->addTab(MakeLibraryPage(), " Patch Library ");
    auto* newLibrary = new QWidget;
    newLibrary->setObjectName("tsNewLib");
    newLibrary->setAccessibleName("New Library");
    FPatchTabs->addTab(newLibrary, "New Library");
    // Index 1 is the "New Library" tab; Stabilize enables or disables that same index.
    FPatchTabs->setTabToolTip(1, "Start a new, empty library");
    connect(FLibModel, &TLibraryModel::captionChanged, this,
            [this](const QString& caption) { FPatchTabs->setTabText(0, caption); });
    // A user's tab change runs the workspace's pcPatchChange; ShowLibraryPage blocks this signal
    // so a change made by the workspace does not echo back.
    connect(FPatchTabs, &QTabWidget::currentChanged, this, &TfMain::pcPatchChange);

    FBankPanel = new TBankPanel(FWorkspace);
    FBankPanel->setObjectName("pUserBank");
    // A name the bank panel gave itself is kept; only an empty one is filled in.
    if (FBankPanel->accessibleName().isEmpty()) {
        FBankPanel->setAccessibleName("Banks");
    }
    FExitProgram = new QPushButton(QIcon(":/assets/icons/main/exit.svg"), "Exit", this);
    FExitProgram->setObjectName("bbExitProgram");
    FExitProgram->setAccessibleName("Exit");
    FExitProgram->setToolTip("Exit the program");
    // close() goes through closeEvent, so the Exit button asks the same question as the window's
    // close box.
    connect(FExitProgram, &QPushButton::clicked, this, &QWidget::close);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(FBankPanel, 1);
    right->addWidget(FExitProgram, 0, Qt::AlignRight);

    // The Patch page: the green wallpaper holding library, edit buffer and bank panel.
    auto* wallpaper = new QWidget;
    wallpaper->setObjectName("Wallpaper1");
    wallpaper->setAutoFillBackground(true);
    QPalette green = wallpaper->palette();
    green.setColor(QPalette::Window, WallpaperGreen);
    wallpaper->setPalette(green);
    auto* page = new QHBoxLayout(wallpaper);
    page->setContentsMargins(6, 6, 6, 6);
    page->addWidget(FPatchTabs, 1);
    page->addWidget(MakeEditBufferPanel());
    page->addLayout(right);

    auto* pcMain = new QTabWidget;
    pcMain->setObjectName("pcMain");
    pcMain->setAccessibleName("Pages");
    pcMain->setDocumentMode(true);
    auto* tsPatch = new QWidget;
    tsPatch->setObjectName("tsPatch");
    tsPatch->setAccessibleName("Patch");
    auto* pageLayout = new QVBoxLayout(tsPatch);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(wallpaper);
    pcMain->addTab(tsPatch, "Patch");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(pcMain, 1);

    // The designed size where the screen has room; the layouts let it shrink to a small one.
    QSize size(ClientWidth, ClientHeight);
    if (const QScreen* screen = this->screen()) {
        // The available area less a fixed 16 by 48; e.g. 1280x800 available gives 1264x752, and
        // boundedTo takes each side's minimum, so the window opens 1007x752.
        const QSize room = screen->availableSize() - QSize(16, 48);
        size = size.boundedTo(room);
    }
    resize(size);
    if (const QScreen* screen = this->screen()) {
        // Moves the window so that its centre sits on the centre of the screen's available area.
        move(screen->availableGeometry().center() - rect().center());
    }
    // The workspace says when its status changes; until then the commands start as it has them.
    Stabilize();
    // Each attachment is kept in a member, and that member's life decides how long the workspace
    // can call this window as that view.
    FMainAttachment = FWorkspace.Views().Attach(static_cast<IMainWindowView&>(*this));
    FGridAttachment = FWorkspace.Views().Attach(static_cast<ILibraryGridView&>(*this));
}

TfMain::~TfMain() {
    // The attachments are reset before the children are handled, so the workspace can no longer
    // call views whose widgets are going.
    FGridAttachment.Reset();
    FMainAttachment.Reset();
    DetachChildren(*this);
}

// The icon path comes from the short name, e.g. "cancel" gives ":/assets/icons/main/cancel.svg";
// the hint serves as both the accessible name and the tooltip.
QToolButton* TfMain::MakePictureButton(const char* name, const char* icon, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(QIcon(QString(":/assets/icons/main/%1.svg").arg(icon)));
    button->setIconSize(QSize(24, 24));
    button->setAccessibleName(hint);
    button->setToolTip(hint);
    button->setAutoRaise(false);
    return button;
}

// The panel has no parent when it is returned; the constructor's layout adopts it.
QWidget* TfMain::MakeEditBufferPanel() {
    auto* panel = new QFrame;
    panel->setObjectName("pEditBuff");
    panel->setAccessibleName("Edit Buffer");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // A panel of its own on the green wallpaper, in the window's usual colour.
    panel->setAutoFillBackground(true);
    QPalette plain = panel->palette();
    plain.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    panel->setPalette(plain);
    // Both fields use the system's fixed-pitch font, so the widths measured in 'W's below hold for
    // any character.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    FCategory = new QLineEdit("Cat", panel);
    FCategory->setObjectName("eCatagory");
    FCategory->setAccessibleName("Edit buffer type");
    FCategory->setToolTip("The type of the edit buffer's name");
    FCategory->setMaxLength(CategoryLength);
    FCategory->setFont(fixed);
    FEditName = new QLineEdit("Patch Name", panel);
    FEditName->setObjectName("eEditBufName");
    FEditName->setAccessibleName("Edit buffer name");
    FEditName->setToolTip("The edit buffer's name: press ENTER to rename it on the synth");
    FEditName->setMaxLength(NameLength);
    FEditName->setFont(fixed);
    const QFontMetrics metrics(fixed);
    FCategory->setFixedWidth(metrics.horizontalAdvance(QString(CategoryLength + 2, 'W')));
    FEditName->setMinimumWidth(metrics.horizontalAdvance(QString(NameLength + 1, 'W')));
    // ENTER in either field renames, sending the text of both fields as they stand at that moment.
    connect(FCategory, &QLineEdit::returnPressed, this, &TfMain::bbRenameEditBufClick);
    connect(FEditName, &QLineEdit::returnPressed, this, &TfMain::bbRenameEditBufClick);

    FGetEditBuf = MakePictureButton("bbGetEditBuf", "get", "Get the Edit Buffer from the synth");
    FSendEditBuf = MakePictureButton("bbSendEditBuf", "send", "Send the Edit Buffer to the synth");
    FAllSoundOff = MakePictureButton("bbAllSoundOff", "sound-off", "All Sound Off");
    FLoadEditBuf = MakePictureButton("bbLoadEditBuf", "load", "Load the Edit Buffer from a file");
    FSaveEditBuf = MakePictureButton("bbSaveEditBuf", "save", "Save the Edit Buffer to a file");
    FRandEditBuf =
        MakePictureButton("bbRandEditBuf", "random", "Get a random patch from the synth");
    FRenameEditBuf =
        MakePictureButton("bbRenameEditBuf", "rename", "Rename the Edit Buffer on the synth");
    FEditToLib =
        MakePictureButton("bbEditToLib", "edit-to-lib", "Add the Edit Buffer to the  Library");
    connect(FEditToLib, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbEditToLibClick); });
    connect(FGetEditBuf, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbGetEditBufClick); });
    connect(FSendEditBuf, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbSendEditBufClick); });
    connect(FAllSoundOff, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbAllSoundOffClick); });
    connect(FLoadEditBuf, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbLoadEditBufClick); });
    // Save and rename go through methods of this window, not Forward, because they pass the two
    // fields' texts along with the command.
    connect(FSaveEditBuf, &QToolButton::clicked, this, &TfMain::bbSaveEditBufClick);
    connect(FRandEditBuf, &QToolButton::clicked, this,
            [this] { Forward(&TWorkspace::bbRandEditBufClick); });
    connect(FRenameEditBuf, &QToolButton::clicked, this, &TfMain::bbRenameEditBufClick);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(FGetEditBuf, 0, 0);
    buttons->addWidget(FSendEditBuf, 0, 1);
    buttons->addWidget(FLoadEditBuf, 1, 0);
    buttons->addWidget(FSaveEditBuf, 1, 1);
    buttons->addWidget(FRandEditBuf, 2, 0);
    buttons->addWidget(FRenameEditBuf, 2, 1);
    buttons->addWidget(FAllSoundOff, 3, 0);
    buttons->addWidget(FEditToLib, 3, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FCategory, 0, Qt::AlignLeft);
    layout->addWidget(FEditName);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return panel;
}

void TfMain::SetCaption(const std::string& caption) {
    // The workspace's strings are CP1252 bytes; FromCp1252 turns them into Qt text.
    setWindowTitle(FromCp1252(caption));
}

void TfMain::ShowProgress(bool visible, int maximum, int position) {
    // The range is set before the value, so a position beyond the old maximum is not rejected by
    // the old range.
    FProgress->setRange(0, maximum);
    FProgress->setValue(position);
    FProgress->setVisible(visible);
    // The cancel button shows and hides with the bar, so a cancel is offered only while a transfer
    // is shown.
    FCancelGet->setVisible(visible);
}

void TfMain::ShowEditBufferName(const std::string& category, const std::string& name) {
    FCategory->setText(FromCp1252(category));
    FEditName->setText(FromCp1252(name));
}

// Dereferences each listed button, the tabs and Mix and Morph, so it needs them all made. All
// Sound Off and Setup Midi are not in the list, and Stabilize leaves them as they are.
void TfMain::Stabilize() {
    const TWorkspaceStatus status = FWorkspace.Status();
    for (QToolButton* button :
         {FGetEditBuf, FSendEditBuf, FLoadEditBuf, FSaveEditBuf, FRandEditBuf, FRenameEditBuf,
          FImportLib, FEditToLib, FLoadLib, FSaveLib, FDeDup}) {
        button->setEnabled(status.CommandsEnabled);
    }
    FPatchTabs->setTabEnabled(1, status.CommandsEnabled);
    FMixPatches->setEnabled(status.MixEnabled);
    FMorphPatches->setEnabled(status.MorphEnabled);
    // The undo and redo items of the library menu take the workspace's texts; the items were made
    // by AddUndoItems in MakeLibraryMenu.
    ShowUndoItems(FLibUndoItems, status.UndoText, status.RedoText);
}

void TfMain::ShowLibraryFilter(int visible, int total) {
    // E.g. 3 of 10 patches passing the filter reads "3 of 10".
    FLibFilterCount->setText(QStringLiteral("%1 of %2").arg(visible).arg(total));
}

int TfMain::LibraryRow(int shownRow) const {
    // The model's row mapping takes the library's current count, so the translation follows rows
    // added or deleted since the last filter.
    return FLibModel->Rows().ToLibraryRow(shownRow, FWorkspace.Library().Count());
}

int TfMain::ShownRow(int libraryRow) const {
    return FLibModel->Rows().ToShownRow(libraryRow, FWorkspace.Library().Count());
}

QLayout* TfMain::MakeLibraryFilterRow() {
    FLibFilter = new QLineEdit(FLibPage);
    FLibFilter->setObjectName("edLibFilter");
    FLibFilter->setAccessibleName("Library filter");
    FLibFilter->setPlaceholderText("Filter: type, name or notes");
    FLibFilter->setToolTip("Show only the patches whose type, name or notes hold every word typed");
    FLibFilter->setClearButtonEnabled(true);
    // The field's own clear button says nothing to a screen reader unless named.
    for (QAction* action : FLibFilter->actions()) {
        action->setText(QStringLiteral("Clear filter"));
        action->setToolTip(QStringLiteral("Clear the filter: show every patch"));
    }
    for (QToolButton* button : FLibFilter->findChildren<QToolButton*>()) {
        button->setAccessibleName(QStringLiteral("Clear filter"));
        button->setToolTip(QStringLiteral("Clear the filter: show every patch"));
    }
    // The event filter lets Escape clear the field.
    FLibFilter->installEventFilter(this);
    // Each edit, typing or clearing alike, sends the whole text, converted to CP1252, to the
    // workspace as one command.
    connect(FLibFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        TWorkspace& ws = FWorkspace;
        const std::string typed = ToCp1252(text);
        const std::function<void()> handler = [&ws, &typed] { ws.edLibFilterChange(typed); };
        RunCommand(ws, handler);
    });
    FLibFilterCount = new QLabel(FLibPage);
    FLibFilterCount->setObjectName("lbLibFilterCount");
    FLibFilterCount->setAccessibleName("Patches shown");
    // No filter yet: every patch shows.
    const int count = FWorkspace.Library().Count();
    FLibFilterCount->setText(QStringLiteral("%1 of %2").arg(count).arg(count));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(FLibFilter, 1);
    row->addWidget(FLibFilterCount);
    return row;
}

void TfMain::RestoreFocus(int focusView) {
    if (!isVisible()) {
        return;
    }
    // 0 gives the focus to the grid, and only while the grid shows; any other value goes to the
    // bank panel unchanged.
    if (focusView == 0) {
        if (FLibGrid->isVisible()) {
            FLibGrid->setFocus();
        }
        return;
    }
    FBankPanel->RestoreFocus(focusView);
}

void TfMain::bSetupMidiClick() {
    // Until SetSetupDialog has been called the button does nothing.
    if (FSetupDialog == nullptr) {
        return;
    }
    FSetupDialog->show();
    FSetupDialog->raise();
    FSetupDialog->activateWindow();
}

void TfMain::bbRenameEditBufClick() {
    // The texts are read when the command fires, not when the fields last changed.
    const std::string category = ToCp1252(FCategory->text());
    const std::string name = ToCp1252(FEditName->text());
    RunCommand(FWorkspace,
               [this, &category, &name] { FWorkspace.bbRenameEditBufClick(category, name); });
}

void TfMain::bbSaveEditBufClick() {
    const std::string category = ToCp1252(FCategory->text());
    const std::string name = ToCp1252(FEditName->text());
    RunCommand(FWorkspace,
               [this, &category, &name] { FWorkspace.bbSaveEditBufClick(category, name); });
}

void TfMain::closeEvent(QCloseEvent* event) {
    // A close already agreed to passes without asking again.
    if (FClosing) {
        event->accept();
        return;
    }
    // A close whose question or backups failed keeps the window: the error box says why.
    bool agreed = false;
    RunCommand(FWorkspace, [this, &agreed] { agreed = FWorkspace.FormClose(); });
    if (!agreed) {
        event->ignore();
        return;
    }
    // Set before closed() is emitted, so a close that the signal itself causes passes at the check
    // above.
    FClosing = true;
    event->accept();
    emit closed();
}

QWidget* TfMain::MakeLibraryPage() {
    FLibPage = new QWidget;
    FLibPage->setObjectName("tsPatchLib");
    FLibPage->setAccessibleName("Patch Library");

    FLibGrid = new TLibraryView(FLibPage);
    FLibGrid->setObjectName("sgLib");
    FLibGrid->setAccessibleName("Patch Library");
    // The model reads the workspace's library filter and has this window as its parent.
    FLibModel = new TLibraryModel(FWorkspace.LibraryFilter(), this);
    FLibGrid->setModel(FLibModel);
    // The reset of the rows the filter shows forgets the current row: the patch it was on
    // keeps it while it shows.
    connect(FLibModel, &TLibraryModel::shownRowsAboutToChange, this,
            [this] { FRowBeforeFilter = LibraryRow(FLibGrid->CurrentRow()); });
    connect(FLibModel, &TLibraryModel::shownRowsChanged, this, [this] {
        // The saved patch becomes current again only if it still passes the filter; otherwise the
        // grid keeps whatever current row the reset left.
        if (FWorkspace.LibRowVisible(FRowBeforeFilter)) {
            FLibGrid->SetCurrentRow(ShownRow(FRowBeforeFilter));
        }
    });
    // Needs both the grid and the model, so it comes after setModel.
    ConnectLibraryGrid();

    // The in-cell editor belongs to the page, not to the grid: the keys it leaves alone must
    // not reach the grid, where they would select and audition rows while a cell is edited.
    FGridEdit = new QLineEdit(FLibPage);
    FGridEdit->setObjectName("eGridEdit");
    FGridEdit->setAccessibleName("Library cell editor");
    FGridEdit->setToolTip("Press ENTER to finish");
    FGridEdit->setFont(FLibGrid->font());
    // Red text on white with a navy border makes the in-cell editor stand out from the grid's
    // cells.
    FGridEdit->setStyleSheet("QLineEdit { color: #FF0000; background: #FFFFFF;"
                             " border: 1px solid #000080; padding: 0px; }");
    FGridEdit->hide();
    // Its key presses and releases pass through eventFilter, which forwards qualifying releases to
    // the workspace.
    FGridEdit->installEventFilter(this);
    // The menu is made before the buttons; AddUndoItems in it fills FLibUndoItems, which Stabilize
    // reads.
    MakeLibraryMenu();

    FLoadLib = MakePictureButton("bbLoadLib", "lib-load", "Load a Library file");
    FSaveLib = MakePictureButton("bbSaveLib", "lib-save", "Save the Library to a file");
    FDeDup = MakePictureButton("bbDeDup", "dedup", "Select and delete duplicate patches");
    FMixPatches =
        MakePictureButton("bbMixPatches", "mix", "Mix the selected patches into a new bank");
    FMorphPatches = MakePictureButton("bbMorphPatches", "morph",
                                      "Morph between the two selected patches into a new bank");
    // Each button is paired with its workspace command, and the loop below connects and lays them
    // out in this order.
    const std::pair<QToolButton*, void (TWorkspace::*)()> commands[] = {
        {FLoadLib, &TWorkspace::bbLoadLibClick},
        {FSaveLib, &TWorkspace::bbSaveLibClick},
        {FDeDup, &TWorkspace::bbDeDupClick},
        {FMixPatches, &TWorkspace::bbMixPatchesClick},
        {FMorphPatches, &TWorkspace::bbMorphPatchesClick},
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (const auto& [button, command] : commands) {
        connect(button, &QToolButton::clicked, this,
                [this, command = command] { Forward(command); });
        buttons->addWidget(button);
    }
    // The import controls follow the five buttons and come before the stretch, keeping the row
    // packed to the left.
    MakeImportControls(*buttons);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(FLibPage);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addLayout(MakeLibraryFilterRow());
    layout->addWidget(FLibGrid, 1);
    layout->addLayout(buttons);
    return FLibPage;
}

// Connects to FLibGrid's pathsDropped, so it must run after the grid is made.
void TfMain::MakeImportControls(QHBoxLayout& row) {
    FImportLib = new QToolButton(this);
    FImportLib->setObjectName("bbImportLib");
    FImportLib->setText("Import...");
    const QString hint = "Import presets from files or a folder into the Library";
    FImportLib->setAccessibleName(hint);
    FImportLib->setToolTip(hint);
    // InstantPopup opens the Files/Folder menu on any click, so the button itself has no command.
    FImportLib->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(FImportLib);
    menu->setObjectName("pmImport");
    QAction* files = menu->addAction("Files...");
    files->setObjectName("miImportFiles");
    QAction* folder = menu->addAction("Folder...");
    folder->setObjectName("miImportFolder");
    connect(files, &QAction::triggered, this, [this] { Forward(&TWorkspace::bbImportLibClick); });
    connect(folder, &QAction::triggered, this,
            [this] { Forward(&TWorkspace::bbImportFolderClick); });
    FImportLib->setMenu(menu);

    FImportSkipDuplicates = new QCheckBox("Skip duplicates", this);
    FImportSkipDuplicates->setObjectName("cbImportSkipDuplicates");
    FImportSkipDuplicates->setAccessibleName("Skip duplicates when importing");
    FImportSkipDuplicates->setToolTip(
        "An imported preset equal to one in the Library apart from its name is not added");
    // The box is checked before its toggled signal is connected, so setting the start state sends
    // no command.
    FImportSkipDuplicates->setChecked(FWorkspace.Status().ImportSkipDuplicates);
    connect(FImportSkipDuplicates, &QCheckBox::toggled, this, [this](bool on) {
        TWorkspace& ws = FWorkspace;
        RunCommand(ws, [&ws, on] { ws.cbImportSkipDuplicatesClick(on); });
    });

    // Dropped paths as the file system names them, so that any file found can be opened.
    connect(FLibGrid, &TLibraryView::pathsDropped, this, [this](const QStringList& paths) {
        std::vector<std::string> names;
        for (const QString& path : paths) {
            // QFile::encodeName gives each path in the file system's 8-bit encoding, not in CP1252
            // like the other strings.
            names.push_back(QFile::encodeName(path).toStdString());
        }
        TWorkspace& ws = FWorkspace;
        RunCommand(ws, [&ws, &names] { ws.ImportPaths(names); });
    });

    row.addSpacing(8);
    row.addWidget(FImportLib);
    row.addWidget(FImportSkipDuplicates);
}

void TfMain::MakeLibraryMenu() {
    FLibMenu = MakeSelectionMenu(*this, FWorkspace, "pmLib", QStringLiteral("Selection ---"),
                                 {{"pmLibEdit", "Edit", &TWorkspace::pmLibEditClick},
                                  {"pmLibCopy", "Copy", &TWorkspace::pmLibCopyClick},
                                  {"pmLibPaste", "Paste  ", &TWorkspace::pmLibPasteClick},
                                  {"pmLibDelete", "Delete", &TWorkspace::pmLibDeleteClick},
                                  {"pmLibDetails", "Details...", &TWorkspace::pmLibDetailsClick},
                                  {"pmLibCompare", "Compare", &TWorkspace::pmLibCompareClick},
                                  {"pmLibSwap", "Swap", &TWorkspace::pmLibSwapClick}});
    // The last action is taken right after the selection items are made, before AddUndoItems adds
    // more, as the Swap item that ShowLibMenu hides or shows.
    FLibSwapItem = FLibMenu->actions().back();
    FLibUndoItems = AddUndoItems(*FLibMenu, *this, FWorkspace);
}

void TfMain::ConnectLibraryGrid() {
    // Each grid signal below turns its shown row into a library row before the workspace sees it.
    connect(FLibGrid, &TLibraryView::cellPressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int column, int row) {
                TWorkspace& ws = FWorkspace;
                const int libraryRow = LibraryRow(row);
                const std::function<void()> handler = [&ws, button, modifiers, column,
                                                       row = libraryRow] {
                    ws.sgLibMouseDown(ViewButton(button), ViewShiftState(modifiers), column, row);
                };
                RunCommand(ws, handler);
            });
    connect(FLibGrid, &TLibraryView::pressClicked, this,
            [this] { Forward(&TWorkspace::sgLibClick); });
    connect(FLibGrid, &TLibraryView::rowDoubleClicked, this, [this](int shownRow) {
        TWorkspace& ws = FWorkspace;
        const int row = LibraryRow(shownRow);
        const std::function<void()> handler = [&ws, row] { ws.sgLibDblClick(row); };
        RunCommand(ws, handler);
    });
    connect(FLibGrid, &TLibraryView::rowDetailsRequested, this, [this](int shownRow) {
        TWorkspace& ws = FWorkspace;
        const int row = LibraryRow(shownRow);
        const std::function<void()> handler = [&ws, row] { ws.sgLibDetails(row); };
        RunCommand(ws, handler);
    });
    connect(FLibGrid, &TLibraryView::rowKeyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, int shownRow) {
                TWorkspace& ws = FWorkspace;
                const int row = LibraryRow(shownRow);
                const std::function<void()> handler = [&ws, key, modifiers, row] {
                    ws.sgLibKeyDown(ViewKeyCode(key), ViewShiftState(modifiers), row);
                };
                RunCommand(ws, handler);
            });
    connect(FLibGrid, &TLibraryView::menuKeyPressed, this, [this](int column, int shownRow) {
        // A cell that is not shown gives an empty rectangle, and the menu position then falls back
        // to the viewport's top-left corner mapped to the screen.
        const QRect cell = FLibGrid->CellRect(column, shownRow);
        FLibMenuAt =
            FLibGrid->viewport()->mapToGlobal(cell.isEmpty() ? QPoint() : cell.bottomLeft());
        TWorkspace& ws = FWorkspace;
        const int row = LibraryRow(shownRow);
        const std::function<void()> handler = [&ws, column, row] { ws.sgLibMenuKey(column, row); };
        // While this command runs, a ShowLibMenu call opens the menu at the cell's bottom-left.
        RunCommand(ws, handler);
        // Cleared afterwards, so a later menu from a mouse press opens at the pointer.
        FLibMenuAt.reset();
    });
}

void TfMain::Forward(void (TWorkspace::*command)()) {
    // Every forwarded command goes through RunCommand with the workspace.
    RunCommand(FWorkspace, command);
}

void TfMain::pcPatchChange(int page) {
    TWorkspace& ws = FWorkspace;
    // The page index is passed to the workspace as the tab widget reports it.
    const std::function<void()> handler = [&ws, page] { ws.pcPatchChange(page); };
    RunCommand(ws, handler);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the filter field empties it, and so shows every patch again.
    if (watched == FLibFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !FLibFilter->text().isEmpty()) {
        FLibFilter->clear();
        return true;
    }
    if (watched == FGridEdit && event->type() == QEvent::KeyPress) {
        // Each key pressed in the editor is recorded; a release then counts only for a recorded
        // key.
        FGridEditKeys.insert(static_cast<QKeyEvent*>(event)->key());
    }
    // A key held down repeats its press but is released once: the editor reacts to the
    // release, and only of a key pressed in it.
    if (watched == FGridEdit && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
        FGridEditKeys.remove(static_cast<QKeyEvent*>(event)->key())) {
        TWorkspace& ws = FWorkspace;
        const std::string text = ToCp1252(FGridEdit->text());
        const int key = ViewKeyCode(static_cast<QKeyEvent*>(event)->key());
        const std::function<void()> handler = [&ws, &text, key] { ws.eGridEditKeyUp(text, key); };
        RunCommand(ws, handler);
    }
    // Every event also goes on to the base filter, so the editor still receives the keys it types.
    return QWidget::eventFilter(watched, event);
}

void TfMain::ShowLibMenu(bool swapVisible) {
    // Swap is hidden or shown on each opening, as the workspace decides.
    FLibSwapItem->setVisible(swapVisible);
    // popup, not exec: the press that opened the menu returns at once, and the item chosen
    // later runs as an event of its own.
    FLibMenu->popup(FLibMenuAt.value_or(QCursor::pos()));
}

void TfMain::ShowGridEditor(int column, int row, const std::string& text) {
    // The workspace gives a library row; a row the filter hides has no cell, and the editor does
    // not open.
    const QRect cell = FLibGrid->CellRect(column, ShownRow(row));
    if (cell.isEmpty()) {
        return;
    }
    const QPoint corner = FLibGrid->viewport()->mapTo(FLibPage, cell.topLeft());
    // E.g. a cell whose corner maps to (100, 40) puts the editor at (102, 42), at the cell's own
    // size.
    FGridEdit->setGeometry(QRect(corner + QPoint(GridEditOffset, GridEditOffset), cell.size()));
    FGridEdit->setText(FromCp1252(text));
    // Keys pressed before this opening are forgotten, so their releases do not act.
    FGridEditKeys.clear();
    FGridEdit->show();
    FGridEdit->raise();
    // All text is selected and the editor takes the focus, so typing replaces the cell's text.
    FGridEdit->selectAll();
    FGridEdit->setFocus();
}

void TfMain::HideGridEditor() {
    FGridEdit->hide();
    // The focus goes back to the grid, so the keyboard keeps working on the rows.
    FLibGrid->setFocus();
}

void TfMain::FocusGridEditor() {
    // Only a shown editor takes the focus; when it is hidden the call does nothing.
    if (FGridEdit->isVisible()) {
        FGridEdit->setFocus();
    }
}

void TfMain::ScrollLibraryTo(int row) {
    // The library row becomes the grid's top shown row.
    FLibGrid->SetTopRow(ShownRow(row));
}

void TfMain::ShowLibraryPage() {
    // The page is shown, not chosen: the tab change must not run its command again.
    const QSignalBlocker quiet(FPatchTabs);
    // Index 0 is the library page.
    FPatchTabs->setCurrentIndex(0);
}

} // namespace velcora
