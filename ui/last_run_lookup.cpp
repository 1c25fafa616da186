/*
 * Finds a folder's last completed run with at most one worker thread at a time. LookFor restarts
 * the pause and LookAgain skips it; both lead to Begin, whose worker reads the journals and queues
 * Deliver back to this object's thread. Each question raises m_question, and a worker's answer is
 * emitted only if its number is still the current one.
 */
#include "ui/last_run_lookup.h"

#include <QMetaObject>
#include <QThread>
#include <utility>

#include "engine/journal/journal_files.h"
#include "engine/sys/home_folder.h"
#include "ui/path_text.h"

namespace norvane {

std::string FolderNamedBy(const QString& text) {
    std::string folder = PathBytes(text);
    if (folder == "~" || folder.rfind("~/", 0) == 0) {
        const std::string home = HomeFolder();
        // An unknown home has to end here: replacing "~" with nothing would turn "~/x" into "/x",
        // a different folder.
        if (home.empty()) {
            return {};
        }
        folder.replace(0, 1, home);
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder.empty() || folder.front() != '/' ? std::string() : folder;
}

LastRunLookup::LastRunLookup(QObject* parent) : QObject(parent) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &LastRunLookup::Begin);
}

LastRunLookup::~LastRunLookup() {
    if (m_worker != nullptr) {
        m_worker->wait();
        delete m_worker;
    }
}

void LastRunLookup::LookFor(const QString& text) {
    m_text = text;
    ++m_question;
    m_pause.start();
}

void LastRunLookup::LookAgain() {
    ++m_question;
    m_pause.stop();
    Begin();
}

void LastRunLookup::Forget() {
    ++m_question;
    m_pause.stop();
}

void LastRunLookup::Begin() {
    if (m_worker != nullptr) {
        m_askedMeanwhile = true;
        return;
    }
    const std::uint64_t question = m_question;
    const std::string folder = FolderNamedBy(m_text);
    if (folder.empty()) {
        emit answered(std::nullopt);
        return;
    }
    m_worker = QThread::create([this, question, folder] {
        std::optional<journal::LastRun> run =
            journal::LastCompletedRunOf(journal::JournalFolder(), folder);
        QMetaObject::invokeMethod(
            this, [this, question, run = std::move(run)] { Deliver(question, run); },
            Qt::QueuedConnection);
    });
    m_worker->start();
}

void LastRunLookup::Deliver(std::uint64_t question, const std::optional<journal::LastRun>& run) {
    // This call can arrive before the thread has fully ended, and destroying a running QThread
    // aborts the program.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // While the pause is running, its timeout will call Begin anyway; starting here would look up
    // a text still being typed.
    if (std::exchange(m_askedMeanwhile, false) && !m_pause.isActive()) {
        Begin();
    }
    if (question == m_question) {
        emit answered(run);
    }
}

}  // namespace norvane
