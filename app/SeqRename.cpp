/*
 * Runs the modal dialog that asks whether a run of patches sharing one name gets numbers at their
 * ends, and from which first number. Ask stores the base name and count, and Prepare turns them
 * and the stored start into the End label and an example name through Numbers. exec then waits for
 * Yes or No. Typing in Start goes through eStartChange and StartFromText, which keep the last
 * usable start; leaving the field or pressing Yes with text that gives no start reports it and
 * holds the focus there. The start stays in the object between calls, so the next Ask begins from
 * it.
 */
#include "SeqRename.h"

#include "Cp1252.h"
#include "QtDialogs.h"
#include "Teardown.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

namespace velcora {

namespace {

/// A name of the library grid: the part after the type and the colon.
constexpr size_t NameLength = 12;

// Gives the label its own text as its accessible name; Latin-1 covers the fixed ASCII texts passed
// here.
QLabel* MakeLabel(QWidget* parent, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAccessibleName(label->text());
    return label;
}

// The object name is what lookups by name find (bYes, bNo); the accessible name repeats the
// caption.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(text));
    return button;
}

} // namespace

// BuildControls must come before Prepare, which writes into the End and Example labels it creates;
// before any Ask, start 0 and count 1 show End 0.
TfSeqRename::TfSeqRename(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fSeqRename"));
    setWindowTitle(QString::fromLatin1(Caption));
    setModal(true);
    BuildControls();
    Prepare();
}

// Delegates the building, then joins the workspace's views as its sequence rename view, so the
// workspace's question reaches Ask through AskSequenceRename.
TfSeqRename::TfSeqRename(TWorkspaceViews& views, QWidget* parent) : TfSeqRename(parent) {
    FAttachment = views.Attach(static_cast<ISequenceRenameView&>(*this));
}

TfSeqRename::~TfSeqRename() {
    // The attachment is reset before anything else goes, so the workspace stops reaching this view
    // while its children still exist.
    FAttachment.Reset();
    DetachChildren(*this);
}

void TfSeqRename::BuildControls() {
    auto* question = MakeLabel(this, "Add number at end of name ?");
    question->setObjectName(QStringLiteral("lQuestion"));
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    QPalette red = question->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    question->setPalette(red);

    // The width fits a sign and ten digits, plus 16 pixels for frame and margin.
    FEStart = new QLineEdit(QStringLiteral("0"), this);
    FEStart->setObjectName(QStringLiteral("eStart"));
    FEStart->setAccessibleName(QStringLiteral("Start"));
    FEStart->setMaximumWidth(
        FEStart->fontMetrics().horizontalAdvance(QStringLiteral("-0000000000")) + 16);
    FLEnd = new QLabel(this);
    FLEnd->setObjectName(QStringLiteral("lEnd"));
    FLEnd->setAccessibleName(QStringLiteral("End"));
    FLFormat = new QLabel(this);
    FLFormat->setObjectName(QStringLiteral("lFormat"));
    FLFormat->setAccessibleName(QStringLiteral("Example"));
    // Room for the longest example, so that the dialog does not change size as one types.
    FLFormat->setMinimumWidth(
        FLFormat->fontMetrics().horizontalAdvance(QStringLiteral("'WWWWWWWWWWW 0000'")));
    FLFormat->setTextFormat(Qt::PlainText);

    auto* startLabel = MakeLabel(this, "Start");
    startLabel->setBuddy(FEStart);
    auto* fields = new QGridLayout;
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(FEStart, 0, 1);
    fields->addWidget(MakeLabel(this, "End"), 1, 0);
    fields->addWidget(FLEnd, 1, 1);
    fields->addWidget(MakeLabel(this, "Example:"), 2, 0);
    fields->addWidget(FLFormat, 2, 1);
    fields->setColumnStretch(1, 1);

    auto* yes = MakeButton(this, "bYes", "Yes");
    auto* no = MakeButton(this, "bNo", "No");
    FNo = no;
    // Enter after typing a start number answers Yes.
    yes->setDefault(true);
    // No does not become the default when it has the focus, so Yes stays the default button.
    no->setAutoDefault(false);
    // accept is virtual, so this connection reaches the override below, which checks the start
    // first.
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint as a fixed size, and the person cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FEStart, &QLineEdit::textChanged, this, &TfSeqRename::eStartChange);
    // Reported when the field is left, not at every key: "-" on the way to "-3" is no error.
    connect(FEStart, &QLineEdit::editingFinished, this, &TfSeqRename::eStartExit);
}

// For the text "abc" the message quotes 'abc' and names the range 0 to 999999999.
std::string TfSeqRename::NotAStartText(const std::string& text) {
    return "'" + text + "' is not a valid start number.\n\nType a whole number from 0 to " +
           std::to_string(LargestStart) + ".";
}

// An empty field is not unusable: it keeps the last good start, so Yes with an empty Start uses
// that start.
bool TfSeqRename::StartUnusable() const {
    const std::string text = ToCp1252(FEStart->text());
    return !text.empty() && !StartFromText(text);
}

void TfSeqRename::eStartExit() {
    // Leaving for No answers No: what Start holds no longer matters.
    if (FReportingStart || !isVisible() || !StartUnusable() || QApplication::focusWidget() == FNo) {
        return;
    }
    FReportingStart = true;
    // Remembered so that accept, reached right after this report through Enter, does not report
    // the same text twice.
    FReportedStart = FEStart->text();
    TQtDialogs(this).MessageBox(TMessageKind::Error, NotAStartText(ToCp1252(FEStart->text())),
                                TButtons::Ok);
    FReportingStart = false;
    // The focus goes back to Start with its text selected, ready to be typed over.
    FEStart->setFocus();
    FEStart->selectAll();
}

void TfSeqRename::accept() {
    if (StartUnusable()) {
        // Text already reported only gets the focus back; new text is reported first. Either way
        // the dialog stays open.
        if (FEStart->text() != FReportedStart) {
            eStartExit();
        }
        FEStart->setFocus();
        FEStart->selectAll();
        return;
    }
    QDialog::accept();
}

bool TfSeqRename::Ask(const std::string& baseName, int count, int& start, int& width) {
    // The name is cut to NameLength bytes here, and Numbers cuts it further to leave room for the
    // digits.
    FBaseName = baseName.substr(0, NameLength);
    FCount = count;
    // Prepare runs even for a count below two, so the labels always hold this name and count.
    Prepare();
    if (count < 2) {
        return false;
    }
    FEStart->setFocus();
    FEStart->selectAll();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    // FStart is the last usable start typed, not the field's text; accept refuses unusable text,
    // so this line is reached only with a usable or empty field.
    start = FStart;
    width = FEndWidth;
    return true;
}

TfSeqRename::TNumbers TfSeqRename::Numbers(const std::string& baseName, int start, int count) {
    TNumbers numbers;
    // Computed in long long, since start 999999999 with a large count passes the int range. Start
    // 5 with count 3 gives End 7; a count of 0 or below counts as one, so End equals start.
    numbers.End = static_cast<long long>(start) + std::max(count, 1) - 1;
    const std::string end = std::to_string(numbers.End);
    numbers.Width = static_cast<int>(end.size());
    // The name keeps 11 bytes less the digits of End, one byte going to the blank. Base "Strings
    // Pad " (already cut to 12), start 1 and count 12 give End "12", room 9 and Example 'Strings P
    // 12'.
    const size_t room = NameLength - 1 - std::min(end.size(), NameLength - 1);
    numbers.Example = "'" + baseName.substr(0, room) + " " + end + "'";
    return numbers;
}

std::optional<int> TfSeqRename::StartFromText(const std::string& text) {
    // A leading minus is stepped over before the digit check, so a lone "-" leaves an empty range
    // and gives nothing.
    const bool negative = !text.empty() && text.front() == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* last = text.data() + text.size();
    // Digits only after the sign: no blanks, no second sign.
    if (first == last || !std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Any negative whole number, however long, gives 0 without being parsed.
    if (negative) {
        return 0;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A digit string too long for long long makes from_chars fail; one that fits but exceeds
    // LargestStart, such as "1000000000", is refused as well.
    if (error != std::errc() || end != last || value > LargestStart) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void TfSeqRename::Prepare() {
    // FStart, FCount and FBaseName must be set before this call; the width that Ask returns comes
    // from here.
    const TNumbers numbers = Numbers(FBaseName, FStart, FCount);
    FEnd = numbers.End;
    FEndWidth = numbers.Width;
    FLEnd->setText(QString::number(FEnd));
    FLFormat->setText(FromCp1252(numbers.Example));
}

void TfSeqRename::eStartChange(const QString& text) {
    // A text that is no usable number (a lone "-" on the way to "-3", letters, a number too
    // large for a name) is not worth a message box at every key: the last good start stays,
    // and End and Example keep showing what it gives.
    const std::optional<int> start = StartFromText(text.toStdString());
    if (!start) {
        return;
    }
    // Each usable text updates End and Example at once: with count 3, typing "2" and then "25"
    // shows End 4, then 27.
    FStart = *start;
    Prepare();
}

} // namespace velcora
