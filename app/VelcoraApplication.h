#pragma once

#include <QApplication>

namespace velcora {

class IDialogs;

/// The program's application object. Errors are caught and shown at the workspace's error
/// boundary (TWorkspace::RunGuarded, which every window command, timer and port notification
/// goes through); notify() is only the last net under it, for an error that escapes a
/// handler by mistake: it is shown in the error box and the event loop goes on, instead of
/// ending the program with the person's unsaved work.
class TVelcoraApplication : public QApplication {
    Q_OBJECT

public:
    TVelcoraApplication(int& argc, char** argv);
    ~TVelcoraApplication() override;

    /// Where the error box is shown; until set (or when null) the error goes to stderr.
    void SetDialogs(IDialogs* dialogs) { FDialogs = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ShowError(const std::string& text) noexcept;

    IDialogs* FDialogs = nullptr;
};

} // namespace velcora
