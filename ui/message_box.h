#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace norvane {

struct MessageBoxRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The button Escape presses; Qt picks one when there is none.
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    // Texts that replace standard buttons' own ("Show Log" on Open).
    std::vector<std::pair<QMessageBox::StandardButton, QString>> buttonTexts;
};

// Shows the box modally over `owner` and returns the button pressed (Escape
// gives the escape button Qt picks: No for Yes/No, Ok for an OK box).
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const MessageBoxRequest& request);

// A box in the application's own style: the application name as caption and,
// when no icon is asked for, the exclamation icon on an OK box and the
// question icon on a Yes/No box.
QMessageBox::StandardButton ShowAppMessageBox(
    QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::Icon icon = QMessageBox::NoIcon);

// Who answers the boxes: by default a person, through a real QMessageBox.
// Tests put themselves in the person's place; the previous answerer is
// returned so it can be put back.
using MessageBoxAnswerer =
    std::function<QMessageBox::StandardButton(QWidget* owner, const MessageBoxRequest& request)>;
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace norvane
