#pragma once

// Looks up the last completed run of the folder a text names, off the
// dialog's thread and after a pause in typing, so that typing stays fast
// however many journals there are or however slow the folder's disk is.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/journal/last_run.h"

class QThread;

namespace norvane {

// The folder a typed text names, as the dialog settles it but without asking
// anyone: "~" for the home folder, trailing slashes dropped; empty for a
// relative path or an empty text.
std::string FolderNamedBy(const QString& text);

class LastRunLookup : public QObject {
    Q_OBJECT

public:
    explicit LastRunLookup(QObject* parent = nullptr);
    // A look still going is waited for; its answer goes to no one.
    ~LastRunLookup() override;

    // Looks for the last run of the folder `text` names once nothing more
    // was asked for during the pause; the answer to an earlier question is
    // dropped.
    void LookFor(const QString& text);
    // The same folder again at once (after a run of it ended).
    void LookAgain();
    // Drops every answer still to come.
    void Forget();

    // How long typing pauses before a look starts.
    static constexpr int kPauseMs = 300;

signals:
    // For the text last asked about: its folder's last run, or none.
    void answered(const std::optional<journal::LastRun>& run);

private:
    void Begin();
    void Deliver(std::uint64_t question, const std::optional<journal::LastRun>& run);

    QTimer m_pause;
    QString m_text;
    std::uint64_t m_question = 0;   // counts the questions asked
    QThread* m_worker = nullptr;    // the look going on, if any
    bool m_askedMeanwhile = false;  // a look is due once the one going on ends
};

}  // namespace norvane
