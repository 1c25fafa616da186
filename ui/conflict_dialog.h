#pragma once

#include <QDialog>

#include "engine/asker/asker.h"

class QCheckBox;
class QPushButton;

namespace norvane {

class ThumbnailView;

// Asks what to do with an item whose name is taken at its destination,
// showing both items' pictures, size and modification time, and saying so
// when the two files are identical.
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
    ThumbnailView* incomingPicture() const { return m_incomingPicture; }
    ThumbnailView* existingPicture() const { return m_existingPicture; }

private:
    QPushButton* AddChoice(const QString& text, ConflictDecision decision);

    QPushButton* m_replace = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_keepBoth = nullptr;
    QPushButton* m_cancel = nullptr;
    QCheckBox* m_applyToAll = nullptr;
    ThumbnailView* m_incomingPicture = nullptr;
    ThumbnailView* m_existingPicture = nullptr;
    ConflictDecision m_decision = ConflictDecision::Cancel;
};

}  // namespace norvane
