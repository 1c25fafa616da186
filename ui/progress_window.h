#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/asker/asker.h"
#include "engine/import/import_size.h"
#include "engine/transfer/transfer.h"

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace norvane {

// The modal window a run shows while it goes on: what it is doing, how far it
// got, and Cancel. Closing it only asks the run to stop; the run closes it.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* owner);

    void Show(const ProgressReport& progress);
    // The same, with how long the sort has gone on so far (from its first
    // report with a total): the time left is told from that.
    void Show(const ProgressReport& progress, std::chrono::milliseconds sortTime);
    // The window tells of taking a run back rather than of a sort's phases.
    void ShowUndoing();
    // The window tells of an import: first that its sources are being
    // listed, then, once ShowImportTotals has come, the files and bytes
    // carried so far of how many, and the time left.
    void ShowImporting();
    void ShowImportTotals(const ImportSize& totals, TransferMode mode);
    // The window tells of looking at the folder for a preview, and how many
    // entries were looked at.
    void ShowPlanning();
    void ShowLookedAt(std::uint64_t entries);
    // Comes up now unless it is up already or the run has ended.
    void ShowNow();
    // Cancel was pressed (or the window closed): the run stops at the next
    // safe point. The button says so until the run ends.
    bool cancelPressed() const { return m_cancelPressed; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The cancel has done its work (it ended the backup copy): Cancel is
    // offered again for the sort.
    void RearmCancel();
    // The run has ended: the window goes.
    void CloseAtRunEnd();

public slots:
    void reject() override;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPhase(RunPhase phase);
    void ShowHowFar(const ProgressReport& progress, std::chrono::milliseconds sortTime);
    void ShowImportHowFar(const ProgressReport& progress, std::chrono::milliseconds sortTime);

    QLabel* m_phaseLabel;
    QLabel* m_countLabel;
    QLabel* m_detailLabel;
    QLabel* m_timeLeftLabel;
    QProgressBar* m_activity;
    QPushButton* m_cancelButton;
    bool m_cancelPressed = false;
    bool m_runEnded = false;
    bool m_undoing = false;
    bool m_planning = false;
    bool m_importing = false;
    std::optional<ImportSize> m_importTotals;
    TransferMode m_importMode = TransferMode::Copy;
    QElapsedTimer m_sortClock;
};

}  // namespace norvane
