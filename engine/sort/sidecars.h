#pragma once

// Sidecars: files other programs write beside a photo or video for its edits
// or metadata, named after it with another extension or an added one
// (IMG_1234.xmp or IMG_1234.CR2.xmp beside IMG_1234.CR2).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/sys/folder_listing.h"

namespace norvane {

// .xmp, .aae, .json, .thm and the like, in any case.
bool HasSidecarExtension(std::string_view name);

// The name the sidecar `sidecar` of the main file `main` takes once that file
// is placed as `mainNow`: its own while the main file keeps its name, and
// the main file's new name in place of the old one after Keep both
// (IMG_1.xmp and IMG_1.JPG.json beside "IMG_1 (2).JPG" become
// "IMG_1 (2).xmp" and "IMG_1 (2).JPG.json").
std::string SidecarNameBeside(std::string_view sidecar, std::string_view main,
                              std::string_view mainNow);

// The sidecars of one listing and their main files: the files of the listing
// whose name is the sidecar's without its extension (IMG_1234.CR2 for
// IMG_1234.CR2.xmp) or with another one (IMG_1234.CR2 and IMG_1234.JPG for
// IMG_1234.xmp), and a photo export's JSON file under any of the names an
// export gives it (IMG_1234.JPG.supplemental-metadata.json). A sidecar is
// never another sidecar's main file.
class SidecarMap {
public:
    explicit SidecarMap(const FolderListing& listing);

    // The indices of the main files of the entry at `index`: the exact name
    // first, then the others in name order. Empty when it is no sidecar.
    const std::vector<std::size_t>& MainsOf(std::size_t index) const;
    // Whether the entry at `index` is the main file of a sidecar.
    bool IsMainFile(std::size_t index) const { return m_mainFiles.contains(index); }
    // The sidecars whose first main file is the entry at `index`, in name
    // order: they are placed right after it, and go where it went.
    const std::vector<std::size_t>& SidecarsAfter(std::size_t index) const;

private:
    void LinkExportSidecars(const FolderListing& listing, const std::vector<std::size_t>& sidecars);

    std::unordered_map<std::size_t, std::vector<std::size_t>> m_mains;
    std::unordered_set<std::size_t> m_mainFiles;
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_sidecarsAfter;
};

}  // namespace norvane
