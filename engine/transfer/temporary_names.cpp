/*
 * Makes temporary names that carry their writer's boot id and process id, and later reads them
 * back to tell whether that writer is gone. The removal functions act only on names judged stale
 * this way, so what a running process is still writing stays. Whenever the writer cannot be
 * determined, the name counts as not stale.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/part_names.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/transfer.h"
#include "engine/transfer/tree.h"

namespace norvane {
namespace {

// The boot's id without dashes: with the process id it names a writer that
// can be told to be gone, since process ids start again at each boot.
const std::string& BootId() {
    static const std::string id = [] {
        std::string text;
        std::ifstream("/proc/sys/kernel/random/boot_id") >> text;
        // The dashes must go because ParseWriter takes the first dash as the end of the boot id.
        std::string digits;
        for (const char c : text) {
            if (c != '-') {
                digits += c;
            }
        }
        return digits;
    }();
    return id;
}

// The writer a temporary name names: "<prefix><boot>-<pid>-<random>".
struct Writer {
    // Points into the name that was parsed, so it must not outlive it.
    std::string_view bootId;
    long processId = 0;
};

bool ParseWriter(std::string_view name, Writer& writer) {
    const std::string_view prefix(kTransferPartPrefix);
    if (name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    name.remove_prefix(prefix.size());
    const auto firstDash = name.find('-');
    // After the prefix, "ab12-340-00ff" has dashes at 4 and 8, giving boot id "ab12" and pid
    // "340". Without a first dash the search start is irrelevant, as the test below refuses the
    // name.
    const auto secondDash = name.find('-', firstDash == std::string_view::npos ? 0 : firstDash + 1);
    if (firstDash == 0 || firstDash == std::string_view::npos ||
        secondDash == std::string_view::npos || secondDash == firstDash + 1) {
        return false;
    }
    writer.bootId = name.substr(0, firstDash);
    const std::string pid(name.substr(firstDash + 1, secondDash - firstDash - 1));
    char* end = nullptr;
    writer.processId = std::strtol(pid.c_str(), &end, 10);
    // The whole part must be a number. A pid of 0 is refused because kill would take it for the
    // caller's own process group.
    return end != nullptr && *end == '\0' && writer.processId > 0;
}

}  // namespace

namespace transfer {

std::string NewTemporaryName() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::uint64_t value;
    {
        // Threads share the one generator, whose state must not be advanced by two at once.
        std::lock_guard lock(mutex);
        value = generator();
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return std::string(kTransferPartPrefix) + BootId() + "-" + std::to_string(::getpid()) + "-" +
           digits;
}

}  // namespace transfer

bool IsStaleTemporaryName(std::string_view name) {
    Writer writer;
    // With an empty boot id here, every parsed name would differ from it and pass for one from an
    // earlier boot.
    if (!ParseWriter(name, writer) || BootId().empty()) {
        return false;  // not ours to judge: an older name, or no boot id here
    }
    if (writer.bootId != BootId()) {
        return true;  // written before the last boot
    }
    // Signal 0 only checks that the process exists. EPERM means it lives under another user, so
    // only ESRCH counts as gone; a reused pid keeps the item.
    return ::kill(static_cast<pid_t>(writer.processId), 0) != 0 && errno == ESRCH;
}

bool RemoveStaleTemporary(int folder, const std::string& name) {
    return IsStaleTemporaryName(name) && !transfer::RemoveTree(folder, name);
}

std::uint64_t RemoveStaleTemporaries(int folder) {
    std::vector<std::string> names;
    if (transfer::ListFolder(folder, names)) {
        return 0;
    }
    std::uint64_t removed = 0;
    // An item that could not be removed is left uncounted, and the loop goes on to the next.
    for (const std::string& name : names) {
        if (IsTransferPart(name) && RemoveStaleTemporary(folder, name)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace norvane
