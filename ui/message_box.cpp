/*
 * Sends message box requests through ShowMessageBox, which lets an installed answerer reply and
 * otherwise shows a modal box. ShowAppMessageBox fills in the application name and a fitting icon,
 * then goes the same way. The answerer is shared by the whole process and has no lock.
 */
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <utility>

namespace norvane {
namespace {

QMessageBox::StandardButton AskThePerson(QWidget* owner, const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, owner);
    // NoButton leaves the choice to Qt.
    if (request.defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(request.defaultButton);
    }
    if (request.escapeButton != QMessageBox::NoButton) {
        box.setEscapeButton(request.escapeButton);
    }
    for (const auto& [button, text] : request.buttonTexts) {
        // A text for a button the box does not have is skipped.
        if (QAbstractButton* shown = box.button(button)) {
            shown->setText(text);
        }
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Empty: the person answers.
MessageBoxAnswerer& CurrentAnswerer() {
    static MessageBoxAnswerer answerer;
    return answerer;
}

bool IsYesNoBox(QMessageBox::StandardButtons buttons) {
    return buttons.testFlag(QMessageBox::Yes) && buttons.testFlag(QMessageBox::No);
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const MessageBoxRequest& request) {
    const MessageBoxAnswerer& answerer = CurrentAnswerer();
    return answerer ? answerer(owner, request) : AskThePerson(owner, request);
}

QMessageBox::StandardButton ShowAppMessageBox(QWidget* owner, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::Icon icon) {
    MessageBoxRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    if (icon == QMessageBox::NoIcon) {
        // Yes together with No makes a question; Yes alone is a warning. An icon named by the
        // caller is kept.
        request.icon = IsYesNoBox(buttons) ? QMessageBox::Question : QMessageBox::Warning;
    }
    return ShowMessageBox(owner, request);
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    // Hands back the previous answerer, so a caller can restore it later.
    return std::exchange(CurrentAnswerer(), std::move(answerer));
}

}  // namespace norvane
