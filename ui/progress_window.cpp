/*
 * Shows how far a backup, sort, undo or planning run has come, and turns each way of closing the
 * window into a request to stop. Until CloseAtRunEnd sets m_runEnded, the Cancel button, Escape
 * and the title bar's close button all end in reject, which emits cancelRequested and leaves the
 * window open. Whoever runs the work must therefore call CloseAtRunEnd when it is over.
 * ShowPlanning and ShowUndoing set flags that outrank the phase in later reports.
 */
#include "ui/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app_icon.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

QString Count(std::uint64_t value) {
    return QLocale().toString(static_cast<qulonglong>(value));
}

// Gives a rounded size and the exact count: in US English, 1536 reads 1.50 KiB (1,536 bytes).
QString Bytes(std::uint64_t value) {
    const QLocale locale;
    return ProgressWindow::tr("%1 (%2 bytes)")
        .arg(locale.formattedDataSize(static_cast<qint64>(value)), Count(value));
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(AppIcon());
    setWindowModality(Qt::ApplicationModal);

    m_phaseLabel = new QLabel(this);
    m_phaseLabel->setObjectName(QStringLiteral("phase"));
    QFont bold = m_phaseLabel->font();
    bold.setBold(true);
    m_phaseLabel->setFont(bold);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("count"));
    m_detailLabel = new QLabel(this);
    m_detailLabel->setObjectName(QStringLiteral("detail"));
    // The label shows file names, which must not be read as markup.
    m_detailLabel->setTextFormat(Qt::PlainText);
    m_activity = new QProgressBar(this);
    m_activity->setRange(0, 0);  // the run does not know its total in advance
    m_activity->setTextVisible(false);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_phaseLabel);
    layout->addWidget(m_activity);
    layout->addWidget(m_countLabel);
    layout->addWidget(m_detailLabel);
    layout->addLayout(buttons);

    const int width = QFontMetrics(font()).averageCharWidth() * 60;
    setFixedWidth(width);
    // Fixed to the space inside the margins, so long names cannot widen the window; Show shortens
    // its text to this very width.
    m_detailLabel->setFixedWidth(width - layout->contentsMargins().left() -
                                 layout->contentsMargins().right());
    // Gives the heading a text before the first report arrives.
    ShowPhase(RunPhase::Backup);
}

void ProgressWindow::ShowPhase(RunPhase phase) {
    // Planning is tested first, then undoing; `phase` counts only when neither flag is set.
    if (m_planning) {
        m_phaseLabel->setText(tr("Looking at what a sort would do..."));
        return;
    }
    if (m_undoing) {
        m_phaseLabel->setText(tr("Taking the run back..."));
        return;
    }
    m_phaseLabel->setText(phase == RunPhase::Backup ? tr("Making the backup copy...")
                                                    : tr("Sorting..."));
}

void ProgressWindow::ShowUndoing() {
    // Set before the call, because ShowPhase reads the flag; the phase passed then has no effect.
    m_undoing = true;
    ShowPhase(RunPhase::Sort);
}

void ProgressWindow::ShowPlanning() {
    m_planning = true;
    ShowPhase(RunPhase::Sort);
    // Starts the count at zero so that the label is not blank until the first report.
    ShowLookedAt(0);
}

void ProgressWindow::ShowLookedAt(std::uint64_t entries) {
    m_countLabel->setText(tr("Items looked at: %1").arg(Count(entries)));
}

void ProgressWindow::Show(const ProgressReport& progress) {
    ShowPhase(progress.phase);
    const QString name = PathText(progress.currentName);
    if (progress.phase == RunPhase::Backup) {
        m_countLabel->setText(tr("Files copied: %1").arg(Count(progress.itemsDone)));
        m_detailLabel->setText(tr("Copied: %1").arg(Bytes(progress.bytesDone)));
        return;
    }
    m_countLabel->setText(tr("Items done: %1").arg(Count(progress.itemsDone)));
    const QFontMetrics metrics(m_detailLabel->font());
    // The whole sentence is shortened, prefix included, and in the middle, so the end of a name
    // with its extension stays visible.
    m_detailLabel->setText(
        metrics.elidedText(tr("Now: %1").arg(name), Qt::ElideMiddle, m_detailLabel->width()));
}

void ProgressWindow::ShowNow() {
    // Suits a delayed call: one that comes after the run has ended, or when the window is already
    // up, does nothing.
    if (!m_runEnded && !isVisible()) {
        show();
    }
}

void ProgressWindow::reject() {
    if (m_runEnded) {
        QDialog::reject();
        return;
    }
    // Further presses are swallowed until RearmCancel, so one stop sends one signal.
    if (!m_cancelPressed) {
        m_cancelPressed = true;
        m_cancelButton->setEnabled(false);
        m_cancelButton->setText(tr("Stopping..."));
        // Emitted last, so if a slot calls RearmCancel at once, its reset is not overwritten.
        emit cancelRequested();
    }
}

void ProgressWindow::RearmCancel() {
    m_cancelPressed = false;
    m_cancelButton->setEnabled(true);
    m_cancelButton->setText(tr("Cancel"));
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    if (m_runEnded) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open while the run winds down.
    event->ignore();
    reject();
}

void ProgressWindow::CloseAtRunEnd() {
    // Set first, so that a close or reject from here on goes through to QDialog. The result is
    // Accepted even after a Cancel, so it does not tell whether the run was stopped.
    m_runEnded = true;
    QDialog::done(QDialog::Accepted);
}

}  // namespace norvane
