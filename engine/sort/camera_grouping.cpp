#include "engine/sort/camera_grouping.h"

#include "engine/metadata/camera_name.h"
#include "engine/metadata/date_taken.h"
#include "engine/sort/folder_template.h"

namespace norvane {

void NoteCamera(int folderFd, FolderEntry& entry, const SortSettings& settings) {
    entry.camera.reset();
    if (!settings.folderTemplate || !settings.folderTemplate->namesCamera()) {
        return;
    }
    std::optional<CameraModel> camera;
    // Only the photo and video formats are ever opened for their metadata.
    if (!entry.isFolder && MayHoldDateTaken(entry.name)) {
        camera = ReadCameraAt(folderFd, entry.name.c_str());
    }
    entry.camera = CameraFolderName(camera);
}

}  // namespace norvane
