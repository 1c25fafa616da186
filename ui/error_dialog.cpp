/*
 * Reports one failed step and returns what the person wants done about it. The constructor lays
 * out a warning icon, a heading that depends on the phase, the details and the buttons; a click
 * stores its decision in m_decision and closes the dialog, and Ask() hands that value back after
 * the modal loop ends.
 */
#include "ui/error_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/app_icon.h"
#include "ui/engine_texts.h"
#include "ui/item_text.h"

namespace norvane {
namespace {

// Room for a usual path on one line; longer ones wrap at their slashes.
constexpr int kPathWidthInChars = 48;

// Makes a label for text that comes from outside the dialog, such as paths and causes: it is shown
// literally, wraps when long, and can be selected with the mouse for copying.
QLabel* Selectable(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * kPathWidthInChars);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

ErrorDialog::ErrorDialog(const ErrorReport& report, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("errorDialog"));
    setWindowTitle(tr("Item Not Placed"));
    setWindowIcon(AppIcon());

    auto* icon = new QLabel(this);
    // The style decides the size, so the icon matches those of the desktop's message boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                        .pixmap(iconSize, iconSize));
    auto* heading =
        new QLabel(report.phase == RunPhase::Backup ? tr("An item could not be copied.")
                                                    : tr("An item could not be placed."),
                   this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(heading, 1);

    auto* details = new QFormLayout;
    details->addRow(tr("Item:"), Selectable(PathText(report.item), this));
    // A report may come without a destination; the row is then left out instead of standing empty.
    if (!report.destination.empty()) {
        details->addRow(tr("Destination:"), Selectable(PathText(report.destination), this));
    }
    // Goes through CauseDisplayText so that the engine's own causes appear translated.
    auto* cause = Selectable(CauseDisplayText(report.cause), this);
    cause->setObjectName(QStringLiteral("cause"));
    details->addRow(tr("Cause:"), cause);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_skip = AddChoice(tr("&Skip"), ErrorDecision::Skip);
    m_skipAll = AddChoice(tr("Skip &all"), ErrorDecision::SkipAll);
    m_stop = AddChoice(tr("S&top"), ErrorDecision::Stop);
    for (QPushButton* button : {m_skip, m_skipAll, m_stop}) {
        buttons->addWidget(button);
    }
    // Enter skips just this item; skipping all further errors or stopping takes a deliberate
    // choice.
    m_skip->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(details);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_skip->setFocus();
}

// The decision is captured by value for each button, and accept() ends the exec() in Ask(); Stop
// closes the dialog the same way as the others.
QPushButton* ErrorDialog::AddChoice(const QString& text, ErrorDecision decision) {
    auto* button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, [this, decision] {
        m_decision = decision;
        accept();
    });
    return button;
}

ErrorDecision ErrorDialog::Ask() {
    // Closing the dialog without a button does not write m_decision, so it must hold Stop before
    // exec(), also when the same dialog is asked twice.
    m_decision = ErrorDecision::Stop;
    exec();
    return m_decision;
}

}  // namespace norvane
