#include "engine/transfer/background_closer.h"

#include <unistd.h>

#include "engine/sys/open_files.h"

namespace norvane::transfer {
namespace {

// The device takes this many frees at once well; more threads gain little.
constexpr std::size_t kThreads = 8;

// Descriptors waiting to be closed at most: enough that the frees go on
// while the next batch is copied, few beside what the process may open.
std::size_t MostQueued() {
    return ShareOfOpenFileLimit(4, 16, 4096);
}

}  // namespace

BackgroundCloser::~BackgroundCloser() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

BackgroundCloser::BackgroundCloser() : m_mostQueued(MostQueued()) {}

void BackgroundCloser::Close(UniqueFd fd) {
    if (!fd.valid()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_threads.empty()) {
        m_threads.reserve(kThreads);
        for (std::size_t i = 0; i < kThreads; ++i) {
            m_threads.emplace_back([this] { Work(); });
        }
    }
    m_progress.wait(lock, [this] { return m_queue.size() < m_mostQueued; });
    m_queue.push_back(fd.Release());
    lock.unlock();
    m_queued.notify_one();
}

void BackgroundCloser::Wait() {
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [this] { return m_queue.empty() && m_closing == 0; });
}

void BackgroundCloser::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_ending || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // ending, and nothing left
        }
        const int fd = m_queue.front();
        m_queue.pop_front();
        ++m_closing;
        lock.unlock();
        ::close(fd);
        lock.lock();
        --m_closing;
        m_progress.notify_all();
    }
}

}  // namespace norvane::transfer
