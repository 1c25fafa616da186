#include "engine/sort/sidecars.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "engine/metadata/date_taken.h"
#include "engine/metadata/export_sidecar.h"

namespace norvane {
namespace {

// Lowers only `a`, and only ASCII letters, so `b` must be lower case already: "XMP" matches "xmp",
// but not the other way round.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
           });
}

// The name without its last extension; empty when it has none.
std::string_view Stem(std::string_view name) {
    // "IMG_1.CR2.xmp" gives "IMG_1.CR2"; ".xmp" gives nothing, as its only dot is the first
    // character.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(0, dot);
}

}  // namespace

bool HasSidecarExtension(std::string_view name) {
    // Adobe's XMP, Apple's edit list, Google Takeout's JSON, camera
    // thumbnails, RawTherapee and DxO edit files.
    static constexpr std::array<std::string_view, 6> kExtensions{"xmp", "aae", "json",
                                                                 "thm", "pp3", "dop"};
    const std::string_view stem = Stem(name);
    if (stem.empty()) {
        return false;
    }
    // The stem is not empty, so a dot follows it and the 1 steps over that dot.
    const std::string_view extension = name.substr(stem.size() + 1);
    return std::any_of(kExtensions.begin(), kExtensions.end(), [extension](std::string_view known) {
        return EqualsIgnoringCase(extension, known);
    });
}

SidecarMap::SidecarMap(const FolderListing& listing) {
    const auto isFile = [&listing](std::size_t i) {
        return listing.kind(i) != ListedKind::Folder && !IsTransferPart(listing.name(i));
    };
    // Only names a sidecar could belong to are indexed, so a large folder
    // with few sidecars costs little.
    std::vector<std::size_t> sidecars;
    std::unordered_set<std::string_view> sidecarStems;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (isFile(i) && HasSidecarExtension(listing.name(i))) {
            sidecars.push_back(i);
            sidecarStems.insert(Stem(listing.name(i)));
        }
    }
    if (sidecars.empty()) {
        return;
    }
    std::unordered_map<std::string_view, std::size_t> mainByName;
    std::unordered_map<std::string_view, std::vector<std::size_t>> mainsByStem;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const std::string_view name = listing.name(i);
        if (!isFile(i) || HasSidecarExtension(name)) {
            continue;
        }
        if (sidecarStems.contains(name)) {
            mainByName.emplace(name, i);
        }
        if (const std::string_view stem = Stem(name); sidecarStems.contains(stem)) {
            mainsByStem[stem].push_back(i);  // in name order, as listed
        }
    }
    for (const std::size_t sidecar : sidecars) {
        const std::string_view stem = Stem(listing.name(sidecar));
        std::vector<std::size_t> mains;
        if (const auto exact = mainByName.find(stem); exact != mainByName.end()) {
            mains.push_back(exact->second);
        }
        if (const auto same = mainsByStem.find(stem); same != mainsByStem.end()) {
            for (const std::size_t main : same->second) {
                if (std::find(mains.begin(), mains.end(), main) == mains.end()) {
                    mains.push_back(main);
                }
            }
        }
        if (!mains.empty()) {
            m_mainFiles.insert(mains.begin(), mains.end());
            m_sidecarsAfter[mains.front()].push_back(sidecar);  // in name order, as listed
            m_mains.emplace(sidecar, std::move(mains));
        }
    }
    LinkExportSidecars(listing, sidecars);
}

void SidecarMap::LinkExportSidecars(const FolderListing& listing,
                                    const std::vector<std::size_t>& sidecars) {
    // The JSON files an export names in its own ways
    // (IMG_1.jpg.supplemental-metadata.json, cut names, IMG_1.jpg(1).json
    // for IMG_1(1).jpg) that no main file claimed by the names above.
    std::unordered_map<std::string_view, std::size_t> unclaimed;
    for (const std::size_t sidecar : sidecars) {
        const std::string_view name = listing.name(sidecar);
        if (!m_mains.contains(sidecar) && name.size() > 5 &&
            EqualsIgnoringCase(name.substr(name.size() - 5), ".json")) {
            unclaimed.emplace(name, sidecar);
        }
    }
    for (std::size_t i = 0; i < listing.size() && !unclaimed.empty(); ++i) {
        const std::string_view name = listing.name(i);
        if (listing.kind(i) == ListedKind::Folder || IsTransferPart(name) ||
            HasSidecarExtension(name) || !MayHoldDateTaken(name)) {
            continue;
        }
        for (const std::string& candidate : ExportSidecarNames(name)) {
            const auto found = unclaimed.find(candidate);
            if (found == unclaimed.end()) {
                continue;
            }
            // The first photo in name order whose export JSON it is.
            m_mainFiles.insert(i);
            m_sidecarsAfter[i].push_back(found->second);
            m_mains.emplace(found->second, std::vector<std::size_t>{i});
            unclaimed.erase(found);
        }
    }
    for (auto& [main, after] : m_sidecarsAfter) {
        std::sort(after.begin(), after.end());  // in name order, as listed
    }
}

const std::vector<std::size_t>& SidecarMap::MainsOf(std::size_t index) const {
    // Returned by reference, so the empty answer has to outlive the call.
    static const std::vector<std::size_t> kNone;
    const auto found = m_mains.find(index);
    return found == m_mains.end() ? kNone : found->second;
}

const std::vector<std::size_t>& SidecarMap::SidecarsAfter(std::size_t index) const {
    static const std::vector<std::size_t> kNone;
    const auto found = m_sidecarsAfter.find(index);
    return found == m_sidecarsAfter.end() ? kNone : found->second;
}

std::string SidecarNameBeside(std::string_view sidecar, std::string_view main,
                              std::string_view mainNow) {
    if (mainNow == main) {
        return std::string(sidecar);
    }
    // IMG_1.JPG.json: the main file's whole name, then the sidecar's own
    // extension.
    if (sidecar.size() > main.size() && sidecar.substr(0, main.size()) == main &&
        sidecar[main.size()] == '.') {
        return std::string(mainNow).append(sidecar.substr(main.size()));
    }
    // IMG_1.xmp: the name the two share, without the main file's extension.
    const std::string_view stem = Stem(main);
    std::string_view stemNow = Stem(mainNow);
    if (stemNow.empty()) {
        stemNow = mainNow;
    }
    if (stem.empty() || sidecar.substr(0, stem.size()) != stem) {
        return std::string(sidecar);
    }
    return std::string(stemNow).append(sidecar.substr(stem.size()));
}

}  // namespace norvane
