/*
 * Puts the dialogs interface on Qt: message boxes, the platform's file and folder dialogs, and the
 * preset windows. Strings arrive and leave as CP1252 and are converted at each call. Every dialog
 * opens over the window DialogParent picks at the time of the call, and FilterForQt rewrites file
 * filters from the core's pipe-separated form into Qt's.
 */
#include "QtDialogs.h"

#include "Cp1252.h"
#include "PresetWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace velcora {

namespace {

// A kind outside the switch gets no icon.
QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A value outside the switch falls back to Ok alone.
QMessageBox::StandardButtons ButtonsOf(TButtons buttons) {
    switch (buttons) {
    case TButtons::Ok:
        return QMessageBox::Ok;
    case TButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

/// Where a file dialog starts: the proposed name inside the folder, unless it has its own.
QString StartPath(const std::string& folder, const std::string& fileName) {
    const QString name = FromCp1252(fileName);
    if (name.isEmpty() || QFileInfo(name).isAbsolute()) {
        return name.isEmpty() ? FromCp1252(folder) : name;
    }
    // For example, folder "/home/me" and name "list.txt" give "/home/me/list.txt"; an empty name
    // gives the folder, and an absolute name stands alone.
    return QDir(FromCp1252(folder)).filePath(name);
}

} // namespace

TAnswer TQtDialogs::MessageBox(TMessageKind kind, const std::string& text, TButtons buttons) {
    QMessageBox box(IconOf(kind), QString::fromLatin1(AppTitle), FromCp1252(text),
                    ButtonsOf(buttons), DialogParent());
    // Plain text, so characters such as '<' in a message show as typed rather than being read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return TAnswer::Ok;
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        // Closing the box: Cancel where there is one, else the harmless answer.
        return buttons == TButtons::YesNo ? TAnswer::No
               : buttons == TButtons::Ok  ? TAnswer::Ok
                                          : TAnswer::Cancel;
    }
}

// On cancel the result is not accepted and carries back the name it was given.
TFileChoice TQtDialogs::OpenFile(const std::string& title, const std::string& filter,
                                 const std::string& folder, const std::string& fileName) {
    const QString chosen = QFileDialog::getOpenFileName(
        DialogParent(), FromCp1252(title), StartPath(folder, fileName), FilterForQt(filter));
    if (chosen.isEmpty()) {
        return {false, fileName};
    }
    return {true, ToCp1252(chosen)};
}

TFileChoice TQtDialogs::SaveFile(const std::string& title, const std::string& filter,
                                 const std::string& folder, const std::string& fileName) {
    // The program asks its own backup question over an existing file.
    const QString chosen = QFileDialog::getSaveFileName(
        DialogParent(), FromCp1252(title), StartPath(folder, fileName), FilterForQt(filter),
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return {false, fileName};
    }
    return {true, ToCp1252(chosen)};
}

TPathsChoice TQtDialogs::OpenPaths(const std::string& title, const std::string& filter,
                                   const std::string& folder, bool chooseFolder) {
    TPathsChoice choice;
    if (chooseFolder) {
        const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), FromCp1252(title),
                                                                 FromCp1252(folder));
        if (!chosen.isEmpty()) {
            // Paths from this dialog are encoded in the file system's local encoding with
            // QFile::encodeName, not in the CP1252 that OpenFile and SaveFile return.
            choice.Paths.push_back(QFile::encodeName(chosen).toStdString());
        }
    } else {
        for (const QString& file : QFileDialog::getOpenFileNames(
                 DialogParent(), FromCp1252(title), FromCp1252(folder), FilterForQt(filter))) {
            choice.Paths.push_back(QFile::encodeName(file).toStdString());
        }
    }
    // Accepted only when at least one path came back; a cancelled dialog leaves the list empty.
    choice.Accepted = !choice.Paths.empty();
    return choice;
}

void TQtDialogs::ShowDetails(const TDetailsPage& page) {
    OpenDetailsWindow(page, DialogParent());
}

void TQtDialogs::ShowComparison(const TComparisonPage& page) {
    OpenComparisonWindow(page, DialogParent());
}

QWidget* TQtDialogs::DialogParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    if (FParent != nullptr) {
        return FParent;
    }
    // Last resort: the first visible plain window or dialog among Qt's top-level widgets, so tool
    // windows and popups are passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            return top;
        }
    }
    return nullptr;
}

QString TQtDialogs::FilterForQt(const std::string& filter) {
    const QStringList parts = FromCp1252(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        static const QRegularExpression inParens(QStringLiteral("\\s*\\(([^)]*)\\)\\s*$"));
        const QRegularExpressionMatch m = inParens.match(description);
        if (m.hasMatch()) {
            patterns += m.captured(1).split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                            Qt::SkipEmptyParts);
            description.truncate(m.capturedStart());
        }
        patterns +=
            parts[i + 1].split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        QStringList both;
        for (const QString& p : patterns) {
            for (const QString& v : {p.toLower(), p.toUpper()}) {
                if (!both.contains(v)) {
                    both += v;
                }
            }
        }
        filters +=
            description + QStringLiteral(" (") + both.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace velcora
