#include "tests/support/loop_image.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "tests/support/media_fixtures.h"

namespace norvane::testing {
namespace {

// System tools may lie outside a user's PATH.
std::optional<std::string> RunTool(const std::string& name, const std::vector<std::string>& args) {
    std::optional<std::string> program = FindProgram(name);
    if (!program && ::access(("/usr/sbin/" + name).c_str(), X_OK) == 0) {
        program = "/usr/sbin/" + name;
    }
    return program ? RunForOutput(*program, args) : std::nullopt;
}

}  // namespace

LoopImage::~LoopImage() {
    Unmount();
}

bool LoopImage::Make(const std::string& image) {
    m_image = image;
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, 32 << 20) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return sized && RunTool("mkfs.ext4", {"-q", "-F", image}).has_value();
}

bool LoopImage::Mount(const std::string& at) {
    const std::optional<std::string> device = RunTool("losetup", {"-f", "--show", m_image});
    if (!device || device->size() < 2) {
        return false;
    }
    m_device = device->substr(0, device->find('\n'));
    if (::mount(m_device.c_str(), at.c_str(), "ext4", 0, nullptr) != 0) {
        Detach();
        return false;
    }
    m_at = at;
    return true;
}

void LoopImage::Unmount() {
    if (!m_at.empty()) {
        // Another test's child may have copied this mount into a namespace of
        // its own for a moment, which keeps the file system alive past the
        // unmount: flushed first, the image holds everything written to it
        // whenever it is attached again.
        const int mounted = ::open(m_at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (mounted >= 0) {
            ::syncfs(mounted);
            ::close(mounted);
        }
        ::umount2(m_at.c_str(), 0);
        m_at.clear();
    }
    Detach();
}

void LoopImage::Detach() {
    if (!m_device.empty()) {
        RunTool("losetup", {"-d", m_device});
        m_device.clear();
    }
}

}  // namespace norvane::testing
