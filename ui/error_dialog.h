#pragma once

#include <QDialog>

#include "engine/asker/asker.h"

class QPushButton;

namespace norvane {

// Shows a failed step of the run (the item, its destination, the real cause)
// and asks whether to skip it, skip every further error, or stop the run.
class ErrorDialog : public QDialog {
    Q_OBJECT

public:
    ErrorDialog(const ErrorReport& report, QWidget* owner);

    // Shows the dialog modally; Escape or the close button count as Stop.
    ErrorDecision Ask();

    QPushButton* skipButton() const { return m_skip; }
    QPushButton* skipAllButton() const { return m_skipAll; }
    QPushButton* stopButton() const { return m_stop; }

private:
    QPushButton* AddChoice(const QString& text, ErrorDecision decision);

    QPushButton* m_skip = nullptr;
    QPushButton* m_skipAll = nullptr;
    QPushButton* m_stop = nullptr;
    ErrorDecision m_decision = ErrorDecision::Stop;
};

}  // namespace norvane
