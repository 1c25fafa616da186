#include "engine/sort/template_facts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/metadata/camera_name.h"
#include "engine/metadata/date_taken.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/item_kind.h"

namespace norvane {
namespace {

// The first bytes of the regular file `name`, read without following a link,
// without waiting on a pipe and without moving its access time where the
// system allows; empty when it cannot be read.
std::string FirstBytesOf(int folderFd, const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, name.c_str(), kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(folderFd, name.c_str(), kFlags);
    }
    if (fd < 0) {
        return {};
    }
    std::string bytes(kKindSniffLength, '\0');
    struct stat status {};
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        got = ::read(fd, bytes.data(), bytes.size());
    }
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

}  // namespace

void NoteTemplateFacts(int folderFd, FolderEntry& entry, const SortSettings& settings) {
    entry.camera.reset();
    entry.kindByContent = {};
    const FolderTemplate* folderTemplate = settings.folderTemplate.get();
    const FolderTemplate* renameTemplate = settings.renameTemplate.get();
    if ((folderTemplate == nullptr && renameTemplate == nullptr) || entry.isFolder) {
        return;
    }
    const auto eitherNames = [&](bool (FolderTemplate::*names)() const) {
        return (folderTemplate != nullptr && (folderTemplate->*names)()) ||
               (renameTemplate != nullptr && (renameTemplate->*names)());
    };
    if (eitherNames(&FolderTemplate::namesCamera)) {
        std::optional<CameraModel> camera;
        // Only the photo and video formats are ever opened for their metadata.
        if (MayHoldDateTaken(entry.name)) {
            camera = ReadCameraAt(folderFd, entry.name.c_str());
        }
        entry.camera = CameraFolderName(camera);
    }
    if (eitherNames(&FolderTemplate::namesKind) && S_ISREG(entry.status.st_mode) &&
        !KindKnownByName(entry.name, false)) {
        entry.kindByContent = KindByContent(FirstBytesOf(folderFd, entry.name)).value_or("");
    }
}

}  // namespace norvane
