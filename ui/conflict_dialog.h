#pragma once

#include <QDialog>

#include "engine/asker/asker.h"

class QCheckBox;
class QPushButton;

namespace norvane {

// Asks what to do with an item whose name is taken at its destination,
// showing both items' size and modification time.
class ConflictDialog : public QDialog {
    Q_OBJECT

public:
    ConflictDialog(const ConflictQuestion& question, QWidget* owner);

    // Shows the dialog modally; Escape or the close button count as Cancel.
    ConflictAnswer Ask();

    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* keepBothButton() const { return m_keepBoth; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* applyToAllBox() const { return m_applyToAll; }

private:
    QPushButton* AddChoice(const QString& text, ConflictDecision decision);

    QPushButton* m_replace = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_keepBoth = nullptr;
    QPushButton* m_cancel = nullptr;
    QCheckBox* m_applyToAll = nullptr;
    ConflictDecision m_decision = ConflictDecision::Cancel;
};

}  // namespace norvane
