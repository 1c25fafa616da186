/*
 * Turns the reports of a running job into a phase title, counts, a bar and an estimate of the time
 * left, and turns attempts to close the window early into a request to stop. ShowPlanning,
 * ShowUndoing and ShowImporting set flags that nothing here clears, so one window serves one kind
 * of run. Reports come in through Show, which counts files and bytes once ShowImportTotals has
 * come. Cancel, Escape and the title bar's close button meet in reject, and CloseAtRunEnd lets the
 * window go.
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
#include <algorithm>
#include <optional>

#include "ui/app_icon.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

QString Count(std::uint64_t value) {
    return QLocale().toString(static_cast<qulonglong>(value));
}

// The rounded size is followed by the exact one: 1536 gives "1.50 KiB (1,536 bytes)" in an English
// locale.
QString Bytes(std::uint64_t value) {
    const QLocale locale;
    return ProgressWindow::tr("%1 (%2 bytes)")
        .arg(locale.formattedDataSize(static_cast<qint64>(value)), Count(value));
}

// Before this much of the sort has gone by, or this few entries are done,
// a rate would swing too much to be worth telling.
constexpr std::chrono::seconds kTimeLeftAfter{3};
constexpr std::uint64_t kTimeLeftAfterEntries = 5;

// A simple rate over the sort so far; nothing while too little is known.
std::optional<std::chrono::seconds> TimeLeft(const ProgressReport& progress,
                                             std::chrono::milliseconds sortTime) {
    // The last test also guards the unsigned subtraction below, which would wrap round to a huge
    // number if more entries were handled than the total says.
    if (!progress.totalFinal || sortTime < kTimeLeftAfter ||
        progress.entriesHandled < kTimeLeftAfterEntries ||
        progress.entriesHandled >= progress.entriesTotal) {
        return std::nullopt;
    }
    // Entries left times the time each has taken so far: 20 of 100 done in 10,000 ms gives 80 *
    // 10,000 / 20 / 1000 = 40 seconds.
    const double left = static_cast<double>(progress.entriesTotal - progress.entriesHandled) *
                        static_cast<double>(sortTime.count()) /
                        static_cast<double>(progress.entriesHandled) / 1000.0;
    return std::chrono::seconds(static_cast<std::int64_t>(left + 0.5));
}

// "1:05" or "2:03:09", a clock's way of writing a duration in any language.
QString Duration(std::chrono::seconds duration) {
    const auto total = static_cast<qlonglong>(duration.count());
    const auto twoDigits = [](qlonglong value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    const QString seconds = QLatin1Char(':') + twoDigits(total % 60);
    // Under an hour the minutes stand first and unpadded: 65 seconds are 1 and 5. From an hour on
    // they are padded: 7389 seconds give 2 hours, 123 % 60 = 3 minutes and 9 seconds.
    if (total < 3600) {
        return QString::number(total / 60) + seconds;
    }
    return QString::number(total / 3600) + QLatin1Char(':') + twoDigits(total / 60 % 60) + seconds;
}

// The bar's range in steps, so that any total fits an int.
constexpr int kBarSteps = 1000;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(AppIcon());
    // ShowNow uses show(), which returns at once; the modality is what keeps the person out of the
    // program's other windows meanwhile.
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
    // File names are shown here and must not be read as markup.
    m_detailLabel->setTextFormat(Qt::PlainText);
    m_timeLeftLabel = new QLabel(this);
    m_timeLeftLabel->setObjectName(QStringLiteral("timeLeft"));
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
    layout->addWidget(m_timeLeftLabel);
    layout->addLayout(buttons);

    const int width = QFontMetrics(font()).averageCharWidth() * 60;
    setFixedWidth(width);
    // Show cuts the file name to this label's width, so the width has to be settled before the
    // first layout and must not change with the text.
    m_detailLabel->setFixedWidth(width - layout->contentsMargins().left() -
                                 layout->contentsMargins().right());
    ShowPhase(RunPhase::Backup);
}

// The order of the tests is the precedence: planning wins over undoing, and both ignore the phase.
// An import replaces the title of the sort phase alone, so its backup is still announced as one.
void ProgressWindow::ShowPhase(RunPhase phase) {
    if (m_planning) {
        m_phaseLabel->setText(tr("Looking at what a sort would do..."));
        return;
    }
    if (m_undoing) {
        m_phaseLabel->setText(tr("Taking the run back..."));
        return;
    }
    if (m_importing && phase == RunPhase::Sort) {
        m_phaseLabel->setText(m_importTotals ? tr("Importing...") : tr("Listing the sources..."));
        return;
    }
    m_phaseLabel->setText(phase == RunPhase::Backup ? tr("Making the backup copy...")
                                                    : tr("Sorting..."));
}

void ProgressWindow::ShowUndoing() {
    m_undoing = true;
    ShowPhase(RunPhase::Sort);
}

void ProgressWindow::ShowImporting() {
    m_importing = true;
    ShowPhase(RunPhase::Sort);
}

// The totals are stored first because both calls below read them: ShowPhase to leave "Listing the
// sources..." behind, ShowImportHowFar to count against. The time of zero keeps an estimate from
// being shown yet.
void ProgressWindow::ShowImportTotals(const ImportSize& totals, TransferMode mode) {
    m_importTotals = totals;
    m_importMode = mode;
    ShowPhase(RunPhase::Sort);
    ShowImportHowFar({}, std::chrono::milliseconds(0));
}

void ProgressWindow::ShowPlanning() {
    m_planning = true;
    ShowPhase(RunPhase::Sort);
    ShowLookedAt(0);
}

void ProgressWindow::ShowLookedAt(std::uint64_t entries) {
    m_countLabel->setText(tr("Items looked at: %1").arg(Count(entries)));
}

void ProgressWindow::Show(const ProgressReport& progress) {
    // The clock starts once, at the first sort report with a total, so the time spent on a backup
    // or before any total is known does not slow the rate.
    if (progress.phase == RunPhase::Sort && progress.entriesTotal > 0 && !m_sortClock.isValid()) {
        m_sortClock.start();
    }
    Show(progress, std::chrono::milliseconds(m_sortClock.isValid() ? m_sortClock.elapsed() : 0));
}

void ProgressWindow::Show(const ProgressReport& progress, std::chrono::milliseconds sortTime) {
    ShowPhase(progress.phase);
    const QString name = PathText(progress.currentName);
    // A backup's report gives counts without a file name and leaves the bar and the time left as
    // they are.
    if (progress.phase == RunPhase::Backup) {
        m_countLabel->setText(tr("Files copied: %1").arg(Count(progress.itemsDone)));
        m_detailLabel->setText(tr("Copied: %1").arg(Bytes(progress.bytesDone)));
        return;
    }
    if (m_importTotals) {
        ShowImportHowFar(progress, sortTime);
    } else {
        ShowHowFar(progress, sortTime);
    }
    const QFontMetrics metrics(m_detailLabel->font());
    // Cutting in the middle keeps both the start of the text and the end of the name, where the
    // extension is.
    m_detailLabel->setText(
        metrics.elidedText(tr("Now: %1").arg(name), Qt::ElideMiddle, m_detailLabel->width()));
}

// "12,345 of 100,000 (12%)" with the bar filled that far once the total is
// known; while folders still to be walked may add to it, "of 40 so far"
// and a bar that only says the run is busy, since a percentage would go back.
void ProgressWindow::ShowHowFar(const ProgressReport& progress,
                                std::chrono::milliseconds sortTime) {
    // Returning here also keeps a total of zero out of the divisions below.
    if (progress.entriesTotal == 0) {
        m_countLabel->setText(tr("Items done: %1").arg(Count(progress.itemsDone)));
        return;
    }
    const QString handled = Count(progress.entriesHandled);
    const QString total = Count(progress.entriesTotal);
    if (!progress.totalFinal) {
        m_countLabel->setText(tr("%1 of %2 so far").arg(handled, total));
        // An equal minimum and maximum make the bar show activity without an amount.
        m_activity->setRange(0, 0);
        return;
    }
    // The share is capped at the total, so the percentage stops at 100 and the bar at its end,
    // while the text still tells the number really handled.
    const std::uint64_t done = std::min(progress.entriesHandled, progress.entriesTotal);
    m_countLabel->setText(
        tr("%1 of %2 (%3%)").arg(handled, total, Count(done * 100 / progress.entriesTotal)));
    m_activity->setRange(0, kBarSteps);
    // 12,345 of 100,000 gives step 123 of 1000, finer than the 12% in the text.
    m_activity->setValue(static_cast<int>(done * kBarSteps / progress.entriesTotal));
    const std::optional<std::chrono::seconds> left = TimeLeft(progress, sortTime);
    // An empty text removes an earlier estimate when there is none to give now.
    m_timeLeftLabel->setText(left ? tr("Time left: about %1").arg(Duration(*left)) : QString());
}

// "Files: 12 of 40 (30%)" and "Bytes: 1.2 MB of 4 MB": the sources were
// listed before the import began, so the totals are known. For a copy the
// bar and the time left follow the bytes, which is what takes the time; for
// a move the files, since a move within one file system carries no bytes
// (one across two copies them, and then they are told too).
void ProgressWindow::ShowImportHowFar(const ProgressReport& progress,
                                      std::chrono::milliseconds sortTime) {
    // Needs m_importTotals to be set; ShowImportTotals sets it just before calling, and Show tests
    // it.
    const ImportSize& totals = *m_importTotals;
    // Capped, so that files or bytes beyond what was listed do not push the figures past the
    // totals.
    const std::uint64_t files = std::min(progress.itemsDone, totals.files);
    const std::uint64_t bytes = std::min(progress.bytesDone, totals.bytes);
    const auto percent = [](std::uint64_t done, std::uint64_t total) {
        // Nothing to do counts as all done, which also avoids dividing by zero.
        return total == 0 ? std::uint64_t{100} : done * 100 / total;
    };
    m_countLabel->setText(
        tr("Files: %1 of %2 (%3%)")
            .arg(Count(files), Count(totals.files), Count(percent(files, totals.files))));
    // A copy of nothing but empty files has no bytes to measure by, so it falls back to files.
    const bool byBytes = m_importMode == TransferMode::Copy && totals.bytes > 0;
    // Replacing the whole text here also drops the time left of the previous report; without that,
    // the line added at the end would pile up.
    m_timeLeftLabel->setText(byBytes || bytes > 0
                                 ? tr("Bytes: %1 of %2").arg(Bytes(bytes), Bytes(totals.bytes))
                                 : QString());
    // TimeLeft works on a report's entries, so the chosen measure, bytes or files, is passed to it
    // in those fields.
    ProgressReport share;
    share.entriesHandled = byBytes ? bytes : files;
    share.entriesTotal = byBytes ? totals.bytes : totals.files;
    share.totalFinal = true;
    if (share.entriesTotal == 0) {
        return;
    }
    m_activity->setRange(0, kBarSteps);
    // 1,000,000 of 4,000,000 bytes gives step 250 of 1000.
    m_activity->setValue(static_cast<int>(share.entriesHandled * kBarSteps / share.entriesTotal));
    if (const std::optional<std::chrono::seconds> left = TimeLeft(share, sortTime)) {
        const QString timeLeft = tr("Time left: about %1").arg(Duration(*left));
        const QString shown = m_timeLeftLabel->text();
        m_timeLeftLabel->setText(shown.isEmpty() ? timeLeft
                                                 : shown + QStringLiteral("\n") + timeLeft);
    }
}

// Does nothing once the run has ended, so a late call cannot bring up a window that nobody would
// close.
void ProgressWindow::ShowNow() {
    if (!m_runEnded && !isVisible()) {
        show();
    }
}

// While the run goes on this does not close the window. The first call emits cancelRequested and
// turns the button off; further ones do nothing until RearmCancel, so one request is not sent
// twice.
void ProgressWindow::reject() {
    if (m_runEnded) {
        QDialog::reject();
        return;
    }
    if (!m_cancelPressed) {
        m_cancelPressed = true;
        m_cancelButton->setEnabled(false);
        m_cancelButton->setText(tr("Stopping..."));
        emit cancelRequested();
    }
}

// The flag must be cleared along with the button, since reject goes by the flag: an enabled button
// alone would do nothing.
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
    // Ignoring the event keeps the window open, and the close is treated as a press of Cancel.
    event->ignore();
    reject();
}

void ProgressWindow::CloseAtRunEnd() {
    // Set before done(), so that reject and closeEvent now let the window close rather than ask
    // for a stop.
    m_runEnded = true;
    QDialog::done(QDialog::Accepted);
}

}  // namespace norvane
