#pragma once

#include <QGroupBox>
#include <QPointer>

namespace norvane {

// A frame whose title names the control it surrounds: the title's mnemonic
// (Alt + the underlined letter) takes the keyboard to that control, as a
// label's does to its buddy, although the control is not a child of the frame.
class LabelledFrame : public QGroupBox {
    Q_OBJECT

public:
    LabelledFrame(const QString& title, QWidget* parent);

    void setBuddy(QWidget* buddy) { m_buddy = buddy; }
    QWidget* buddy() const { return m_buddy; }

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_buddy;
};

}  // namespace norvane
