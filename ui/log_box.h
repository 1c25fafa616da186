#pragma once

#include <QMessageBox>
#include <QString>
#include <string>

class QWidget;

namespace norvane {

// An OK box with "Show Log" over `owner`, which shows the log as often as
// asked, until OK.
void ShowWithLogButton(QWidget* owner, const QString& text, QMessageBox::Icon icon,
                       const std::string& logPath);

}  // namespace norvane
