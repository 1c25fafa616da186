#pragma once

// Closes descriptors on a few worker threads. The last close of a file that
// was replaced frees its blocks, and on a file system mounted with online
// discard that waits for the device, hundreds of microseconds a file; closing
// several at once, beside the copying, overlaps those waits instead of adding
// them to the merge's time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/unique_fd.h"

namespace norvane::transfer {

class BackgroundCloser {
public:
    BackgroundCloser();
    // Closes what is still queued, then ends the threads.
    ~BackgroundCloser();
    BackgroundCloser(const BackgroundCloser&) = delete;
    BackgroundCloser& operator=(const BackgroundCloser&) = delete;

    // Queues `fd` to be closed; waits while the queue is full, so that the
    // descriptors held stay few. The threads start at the first call.
    void Close(UniqueFd fd);
    // Returns once every queued descriptor is closed.
    void Wait();

private:
    void Work();

    std::size_t m_mostQueued;
    std::mutex m_mutex;
    std::condition_variable m_queued;    // work, or the end
    std::condition_variable m_progress;  // room in the queue, or all done
    std::deque<int> m_queue;
    std::size_t m_closing = 0;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

}  // namespace norvane::transfer
