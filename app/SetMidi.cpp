/*
 * Runs the modeless MIDI setup window over a TWorkspace: three device lists, two pause fields, a
 * checked-sends box, the synth search and the blank-file choice. Each change the person makes goes
 * to the workspace through RunCommand. The window then shows what the workspace's Status reports
 * rather than what was clicked, so a refused choice springs back. The workspace in turn reaches
 * the window through the ISetupView calls while the attachment lives. List choices are told apart
 * from the program's own selections by blocked signals and by per-list press flags, which
 * eventFilter clears and the row-change handler sets.
 */
#include "SetMidi.h"

#include "PortNames.h"
#include "Teardown.h"
#include "Workspace.h"
#include "WorkspaceCommand.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

namespace velcora {

namespace {

// TPort values index FLists and FChosenOnPress, both three long, and also serve as grid columns,
// so they must stay below three.
constexpr size_t PortIndex(TPort port) {
    return static_cast<size_t>(port);
}

// The order in which the constructor fills the lists and ShowChoices selects them.
constexpr TPort Ports[] = {TPort::SynthInput, TPort::SynthOutput, TPort::KbdInput};

// KbdInput, and any value outside the three cases, falls through to the keyboard input's status.
const TPortStatus& PortOf(const TWorkspaceStatus& status, TPort port) {
    switch (port) {
    case TPort::SynthInput:
        return status.SynthInput;
    case TPort::SynthOutput:
        return status.SynthOutput;
    case TPort::KbdInput:
        break;
    }
    return status.KbdInput;
}

// The caption doubles as the accessible name; lookups by name use the object name.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    // Enter in a pause field must not press a button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The lists are filled before OpenSavedPorts and ShowChoices, because selecting a port's entry
// needs its rows; attaching comes last, once every control the view calls exists.
TfSetMidi::TfSetMidi(TWorkspace& workspace, QWidget* parent)
    : QDialog(parent), FWorkspace(workspace) {
    setObjectName(QStringLiteral("fSetMidi"));
    setModal(false);
    setWindowTitle(QStringLiteral("Midi Setup"));
    BuildControls();
    for (TPort port : Ports) {
        // Rows stay the entries in their order; only the text is the one a person reads.
        for (const std::string& entry : PortDisplayNames(FWorkspace.PortEntries(port))) {
            List(port)->addItem(QString::fromStdString(entry));
        }
    }
    FWorkspace.OpenSavedPorts();
    ShowChoices();
    setWindowTitle(QString::fromLatin1(Caption));
    FAttachment = FWorkspace.Views().Attach(static_cast<ISetupView&>(*this));
}

// Detaches first so the workspace stops calling in, then writes the device choices as the window
// goes.
TfSetMidi::~TfSetMidi() {
    FAttachment.Reset();
    DetachChildren(*this);
    FWorkspace.WriteDeviceChoices();
}

void TfSetMidi::BuildControls() {
    auto* grid = new QGridLayout;
    const struct {
        TPort Port;
        const char* Name;
        const char* Label;
        const char* Accessible;
    } lists[] = {
        {TPort::SynthInput, "lbMidiIn", "From <- Synth", "MIDI input from the synth"},
        {TPort::SynthOutput, "lbMidiOut", "To -> Synth", "MIDI output to the synth"},
        {TPort::KbdInput, "lbKbdIn", "From <- Keyboard", "MIDI input from a keyboard"},
    };
    for (const auto& l : lists) {
        // The port's index is also its grid column, so each label sits above its own port's list.
        const int column = static_cast<int>(PortIndex(l.Port));
        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(l.Name));
        list->setAccessibleName(QString::fromLatin1(l.Accessible));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setMinimumSize(160, 120);
        auto* label = new QLabel(QString::fromLatin1(l.Label), this);
        label->setBuddy(list);
        grid->addWidget(label, 0, column);
        grid->addWidget(list, 1, column);
        FLists[PortIndex(l.Port)] = list;

        const TPort port = l.Port;
        // A keyboard move or a press on another entry changes the current row: that is the
        // person's choice (the program's own selections block the signal). A click on the
        // entry already chosen chooses it again, as a list box does.
        connect(list, &QListWidget::currentRowChanged, this, [this, port](int row) {
            // Marks the press as having chosen, so the click that ends it is skipped.
            FChosenOnPress[PortIndex(port)] = true;
            Choose(port, row);
        });
        connect(list, &QListWidget::itemClicked, this, [this, port](QListWidgetItem* item) {
            // Reached only when the press did not change the row, that is, a click on the entry
            // already current.
            if (!FChosenOnPress[PortIndex(port)]) {
                Choose(port, List(port)->row(item));
            }
        });
        // Presses arrive at the viewport, not at the list, so the filter is installed there to
        // clear the press flag.
        list->viewport()->installEventFilter(this);
    }

    const auto pauseField = [this](const char* name, const char* text, const char* initial) {
        auto* field = new QLineEdit(QString::fromLatin1(initial), this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(QString::fromLatin1(text));
        // At most four characters gives pauses up to 9999 ms, so std::stoi in PauseChanged stays
        // within int.
        field->setMaxLength(4);
        field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                               16);
        // The filter decides which keys reach the field; see PauseKeyAllowed.
        field->installEventFilter(this);
        return field;
    };
    FTimeBetweenSysex = pauseField("leTimeBetweenSysex", "Time Between Sysex (mS)", "40");
    FTimeBetweenPatches = pauseField("leTimeBetweenPatches", "Time Between Patches (mS)", "100");
    auto* pauses = new QGridLayout;
    int row = 0;
    for (QLineEdit* field : {FTimeBetweenSysex, FTimeBetweenPatches}) {
        // The label takes the field's accessible name as its text.
        auto* label = new QLabel(field->accessibleName(), this);
        label->setBuddy(field);
        pauses->addWidget(label, row, 0);
        pauses->addWidget(field, row, 1);
        ++row;
    }
    FCheckedSends =
        new QCheckBox(QStringLiteral("Checked sends (wait for the synth's acknowledgement)"), this);
    FCheckedSends->setObjectName(QStringLiteral("cbCheckedSends"));
    FCheckedSends->setAccessibleName(QStringLiteral("Checked sends"));
    FCheckedSends->setToolTip(
        QStringLiteral("Each packet sent waits for the synth to acknowledge it; a preset it did "
                       "not acknowledge is named at the end"));
    connect(FCheckedSends, &QCheckBox::clicked, this, [this](bool on) {
        // The box then shows the workspace's send mode rather than the click, so a refused change
        // unticks it again.
        RunCommand(FWorkspace, [this, on] { FWorkspace.SetCheckedSends(on); });
        FCheckedSends->setChecked(FWorkspace.Status().CheckedSends);
    });
    pauses->addWidget(FCheckedSends, row, 0, 1, 3);
    pauses->setColumnStretch(2, 1);
    // Each change of text runs the change rule, which can set the pause while the person is still
    // typing.
    connect(FTimeBetweenSysex, &QLineEdit::textChanged, this,
            [this] { PauseChanged(TPause::Sysex); });
    connect(FTimeBetweenPatches, &QLineEdit::textChanged, this,
            [this] { PauseChanged(TPause::Patches); });
    // A field left empty keeps its pause; once the person leaves it, it shows that pause.
    for (TPause pause : {TPause::Sysex, TPause::Patches}) {
        connect(Field(pause), &QLineEdit::editingFinished, this, [this, pause] {
            // With the sysex pause at 40, emptying the field and tabbing away puts 40 back.
            if (Field(pause)->text().isEmpty()) {
                const TWorkspaceStatus status = FWorkspace.Status();
                Field(pause)->setText(QString::number(
                    pause == TPause::Sysex ? status.TimeBetweenSysex : status.TimeBetweenPatches));
            }
        });
    }

    auto* checkId = MakeButton(this, "bCheckId", QStringLiteral("Look for Synth"));
    // The search runs in the workspace; the name it finds comes back through ShowSetupSynth.
    connect(checkId, &QPushButton::clicked, this,
            [this] { RunCommand(FWorkspace, &TWorkspace::bCheckIdClick); });
    FSynthName = new QLabel(this);
    FSynthName->setObjectName(QStringLiteral("lSynthName"));
    FSynthName->setAccessibleName(QStringLiteral("Synth found"));
    FSynthName->setMinimumWidth(180);
    auto* blankFile = MakeButton(this, "bBlankFile", QStringLiteral("Select Blank FIle"));
    blankFile->setAccessibleName(QStringLiteral("Select Blank File"));
    connect(blankFile, &QPushButton::clicked, this,
            [this] { RunCommand(FWorkspace, &TWorkspace::bBlankFileClick); });
    // Starts with the blank name the workspace holds; later changes arrive through
    // ShowSetupBlankName.
    FBlankFile = new QLabel(QString::fromStdString(FWorkspace.Status().BlankName), this);
    FBlankFile->setObjectName(QStringLiteral("lBlankFile"));
    FBlankFile->setAccessibleName(QStringLiteral("Blank file"));
    auto* search = new QGridLayout;
    search->addWidget(checkId, 0, 0);
    search->addWidget(FSynthName, 0, 1);
    search->addWidget(blankFile, 1, 0);
    search->addWidget(FBlankFile, 1, 1);
    search->setColumnStretch(1, 1);

    auto* exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("bbExit"));
    exit->setIcon(QIcon(QStringLiteral(":/velcora/icons/exit.svg")));
    exit->setIconSize(QSize(32, 32));
    exit->setAccessibleName(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit"));
    // Exit only hides the window; the window stays alive and keeps its state for the next showing.
    connect(exit, &QToolButton::clicked, this, &QWidget::hide);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(pauses, 1);
    bottom->addSpacing(16);
    bottom->addLayout(search, 1);
    bottom->addWidget(exit, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid, 1);
    main->addLayout(bottom);
}

QListWidget* TfSetMidi::List(TPort port) const {
    return FLists[PortIndex(port)];
}

QLineEdit* TfSetMidi::Field(TPause pause) const {
    return pause == TPause::Sysex ? FTimeBetweenSysex : FTimeBetweenPatches;
}

void TfSetMidi::Choose(TPort port, int entry) {
    // Row -1 means no current row; nothing is chosen then.
    if (entry < 0) {
        return;
    }
    RunCommand(FWorkspace, [this, port, entry] {
        switch (port) {
        case TPort::SynthInput:
            FWorkspace.lbMidiInClick(entry);
            break;
        case TPort::SynthOutput:
            FWorkspace.lbMidiOutClick(entry);
            break;
        case TPort::KbdInput:
            FWorkspace.lbKbdInClick(entry);
            break;
        }
    });
    // All three lists are reselected from Status afterwards, so a refused choice puts the old
    // entry back.
    ShowChoices();
}

void TfSetMidi::ShowChoices() {
    const TWorkspaceStatus status = FWorkspace.Status();
    for (TPort port : Ports) {
        QListWidget* list = List(port);
        // Blocking the signal keeps this selection from reaching Choose as though the person had
        // made it.
        const QSignalBlocker blocker(list);
        list->setCurrentRow(PortOf(status, port).Entry);
    }
}

void TfSetMidi::Stabilize() {
    ShowChoices();
    FCheckedSends->setChecked(FWorkspace.Status().CheckedSends);
}

void TfSetMidi::ChooseDevices(const std::string& input, const std::string& output) {
    for (const auto& [port, text] :
         {std::pair{TPort::SynthInput, input}, std::pair{TPort::SynthOutput, output}}) {
        // Looks the text up among the entries the list shows, selects that row with signals
        // blocked, and lets Choose run the port's operation once.
        const int entry = TWorkspace::EntryIndex(FWorkspace.ShownEntries(port), text);
        {
            const QSignalBlocker blocker(List(port));
            List(port)->setCurrentRow(entry);
        }
        Choose(port, entry);
    }
}

void TfSetMidi::ShowSetupSynth(const std::string& synthName) {
    FSynthName->setText(QString::fromStdString(synthName));
}

void TfSetMidi::ShowSetupBlankName(const std::string& blankName) {
    FBlankFile->setText(QString::fromStdString(blankName));
}

void TfSetMidi::ShowSetupTimes(int timeBetweenSysex, int timeBetweenPatches) {
    FTimeBetweenSysex->setText(QString::number(timeBetweenSysex));
    FTimeBetweenPatches->setText(QString::number(timeBetweenPatches));
    // The send mode is refreshed here too, since it is read together with the pauses.
    FCheckedSends->setChecked(FWorkspace.Status().CheckedSends);
}

// Keeps only ASCII digits; an empty or all-letter text gives an empty string.
std::string TfSetMidi::PauseDigits(const std::string& text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

void TfSetMidi::PauseChanged(TPause pause) {
    QLineEdit* field = Field(pause);
    const std::string text = field->text().toStdString();
    const std::string digits = PauseDigits(text);
    // Text holding any non-digit is rewritten to its digits with the signal blocked, so the rule
    // does not run again on its own result.
    if (digits != text) {
        // The cursor stays after the same digits it followed.
        const int cursor = static_cast<int>(
            PauseDigits(field->text().left(field->cursorPosition()).toStdString()).size());
        const QSignalBlocker blocker(field);
        field->setText(QString::fromStdString(digits));
        field->setCursorPosition(cursor);
    }
    // An empty field is a number still being typed: the pause stays as it was.
    if (digits.empty()) {
        return;
    }
    // At most four digits reach this line, so std::stoi stays inside int; "0040" gives 40.
    const int milliseconds = std::stoi(digits);
    RunCommand(FWorkspace, [this, pause, milliseconds] {
        if (pause == TPause::Sysex) {
            FWorkspace.SetTimeBetweenSysex(milliseconds);
        } else {
            FWorkspace.SetTimeBetweenPatches(milliseconds);
        }
    });
}

bool TfSetMidi::PauseKeyAllowed(const QKeyEvent& key) {
    // Digits, Backspace, the keys that leave or end the field, and the clipboard, undo and
    // select-all shortcuts go through.
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Copy) ||
        key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo) ||
        key.matches(QKeySequence::SelectAll)) {
        return true;
    }
    // Other typed characters reach the field and the change rule takes them out again; keys
    // that only move or delete (Delete, the arrows, Home, End) do nothing.
    const QString text = key.text();
    // Printable text typed with Control, Alt or Meta returns false, so those combinations stop
    // here.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool TfSetMidi::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == FTimeBetweenSysex || watched == FTimeBetweenPatches)) {
        // Returning true swallows the key before the field sees it; allowed keys go on to the
        // field.
        return !PauseKeyAllowed(*static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (TPort port : Ports) {
            if (watched == List(port)->viewport()) {
                // Each press clears its port's flag; if the press changes the row, the row-change
                // handler sets the flag again before the click arrives.
                FChosenOnPress[PortIndex(port)] = false;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfSetMidi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for refills the fields; a show from the window system, such as
    // a restore, leaves typed text alone.
    if (!event->spontaneous()) {
        const TWorkspaceStatus status = FWorkspace.Status();
        ShowSetupTimes(status.TimeBetweenSysex, status.TimeBetweenPatches);
    }
}

} // namespace velcora
