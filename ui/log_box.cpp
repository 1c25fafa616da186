/*
 * Shows a message with an extra button that opens the log, and repeats it until it is closed.
 */
#include "ui/log_box.h"

#include <QCoreApplication>

#include "ui/file_manager.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/run_messages.h"

namespace norvane {

void ShowWithLogButton(QWidget* owner, const QString& text, QMessageBox::Icon icon,
                       const std::string& logPath) {
    MessageBoxRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = text;
    request.icon = icon;
    request.buttons = QMessageBox::Ok | QMessageBox::Open;
    request.defaultButton = QMessageBox::Ok;
    // Escape counts as OK and so ends the loop below; only Open keeps it going.
    request.escapeButton = QMessageBox::Ok;
    request.buttonTexts = {
        {QMessageBox::Open, QCoreApplication::translate("Norvane", kShowLogText)}};
    // The box comes back after the log is shown, until OK.
    while (ShowMessageBox(owner, request) == QMessageBox::Open) {
        const QString log = PathText(logPath);
        const OpenOutcome opened = OpenWithDesktop(log);
        // A failure gets its own box first; the message then returns, so the log can be tried
        // again.
        if (opened != OpenOutcome::Opened) {
            ShowAppMessageBox(owner, NotOpenedText(opened, log, true));
        }
    }
}

}  // namespace norvane
