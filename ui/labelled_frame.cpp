#include "ui/labelled_frame.h"

#include <QEvent>

namespace norvane {

LabelledFrame::LabelledFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

bool LabelledFrame::event(QEvent* event) {
    // The only shortcut a frame holds is its title's mnemonic.
    if (event->type() == QEvent::Shortcut && m_buddy != nullptr) {
        m_buddy->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}

}  // namespace norvane
