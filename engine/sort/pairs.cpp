/*
 * Groups the files of one listing by name without extension, picks a main file in each group and
 * records which others follow it, as two maps of listing indices. The constructor does all the
 * matching, and MainOf and CompanionsOf look up its results. FreeNameForUnit works apart from the
 * maps: it searches for one number that suits a main file and the names that go with it.
 */
#include "engine/sort/pairs.h"

#include <algorithm>
#include <array>

#include "engine/metadata/date_taken.h"
#include "engine/sort/sidecars.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// Keep both tries "name (2)" up to this, as the transfer layer does.
constexpr int kLastKeepBothNumber = 9999;

enum class PairRole {
    None,
    Raw,
    Jpeg,
    Heif,
    Motion,
};

// Folds only `a`, and only ASCII letters, so `b` must already be lower case, as the tables in
// RoleOf are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
           });
}

template <std::size_t N>
bool OneOf(std::string_view extension, const std::array<std::string_view, N>& known) {
    return std::any_of(known.begin(), known.end(), [extension](std::string_view k) {
        return EqualsIgnoringCase(extension, k);
    });
}

PairRole RoleOf(std::string_view extension) {
    // The raw formats of the common camera makers, and Adobe's.
    static constexpr std::array<std::string_view, 22> kRaw{
        "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "raf", "orf",
        "rw2", "pef", "srw", "x3f", "3fr", "iiq", "rwl", "erf", "mef", "kdc", "dcr"};
    static constexpr std::array<std::string_view, 2> kJpeg{"jpg", "jpeg"};
    static constexpr std::array<std::string_view, 2> kHeif{"heic", "heif"};
    if (OneOf(extension, kRaw)) {
        return PairRole::Raw;
    }
    if (OneOf(extension, kJpeg)) {
        return PairRole::Jpeg;
    }
    if (OneOf(extension, kHeif)) {
        return PairRole::Heif;
    }
    return EqualsIgnoringCase(extension, "mov") ? PairRole::Motion : PairRole::None;
}

struct Member {
    std::size_t index = 0;
    PairRole role = PairRole::None;
};

// The files of one name (without extension), in name order.
using Shot = std::vector<Member>;

// The pointer is into `shot`, so the caller can tell the main file from the others by address as
// long as the vector is not changed.
const Member* FirstOf(const Shot& shot, PairRole role) {
    const auto found =
        std::find_if(shot.begin(), shot.end(), [role](const Member& m) { return m.role == role; });
    return found == shot.end() ? nullptr : &*found;
}

}  // namespace

PairMap::PairMap(const FolderListing& listing, const SameShot& sameShot) {
    // The name before the last dot is compared with its case: "IMG_1.CR2" pairs with "IMG_1.jpg"
    // but not with "img_1.jpg".
    std::unordered_map<std::string_view, Shot> shots;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const std::string_view name = listing.name(i);
        const std::size_t dot = name.rfind('.');
        if (listing.kind(i) == ListedKind::Folder || IsTransferPart(name) || dot == 0 ||
            dot == std::string_view::npos) {
            continue;
        }
        if (const PairRole role = RoleOf(name.substr(dot + 1)); role != PairRole::None) {
            shots[name.substr(0, dot)].push_back({i, role});
        }
    }
    for (const auto& [stem, shot] : shots) {
        if (shot.size() < 2) {
            continue;
        }
        const Member* raw = FirstOf(shot, PairRole::Raw);
        const Member* heif = FirstOf(shot, PairRole::Heif);
        const Member* jpeg = FirstOf(shot, PairRole::Jpeg);
        // The still a motion belongs to: the HEIF a phone writes, else its JPEG.
        const Member* still = heif != nullptr ? heif : jpeg;
        const Member* main = raw != nullptr ? raw : still;
        // Only motions share this name, and a motion never leads a group.
        if (main == nullptr) {
            continue;
        }
        std::vector<std::size_t> companions;
        // With a.CR2, a.HEIC, a.JPG and a.MOV the raw leads, the HEIC and the JPG join because of
        // it, and the MOV joins if it agrees with the HEIC. Without the raw, the HEIC leads and
        // the JPG stays on its own.
        for (const Member& member : shot) {
            if (&member == main) {
                continue;
            }
            // A motion is checked against the still even when a raw leads, and does not join a raw
            // that has no still. A second raw does not join the first.
            const bool joins = member.role == PairRole::Motion
                                   ? still != nullptr && sameShot(listing.name(still->index),
                                                                  listing.name(member.index))
                                   : main->role == PairRole::Raw && member.role != PairRole::Raw;
            if (joins) {
                companions.push_back(member.index);
                m_mainOf.emplace(member.index, main->index);
            }
        }
        if (!companions.empty()) {
            std::sort(companions.begin(), companions.end());
            m_companions.emplace(main->index, std::move(companions));
        }
    }
}

std::optional<std::size_t> PairMap::MainOf(std::size_t index) const {
    const auto found = m_mainOf.find(index);
    return found == m_mainOf.end() ? std::nullopt : std::optional<std::size_t>(found->second);
}

const std::vector<std::size_t>& PairMap::CompanionsOf(std::size_t index) const {
    // Static, so that the reference returned for a file without companions stays valid after the
    // call.
    static const std::vector<std::size_t> kNone;
    const auto found = m_companions.find(index);
    return found == m_companions.end() ? kNone : found->second;
}

// The descriptor is captured by value and not duplicated, so the folder must stay open for as long
// as the returned function is called.
PairMap::SameShot ContentIdentifiersAgreeIn(int folderFd) {
    return [folderFd](std::string_view still, std::string_view motion) {
        const std::optional<std::string> stillId =
            ReadContentIdentifierAt(folderFd, std::string(still).c_str());
        if (!stillId) {
            return true;
        }
        const std::optional<std::string> motionId =
            ReadContentIdentifierAt(folderFd, std::string(motion).c_str());
        return !motionId || *motionId == *stillId;
    };
}

std::optional<std::string> FreeNameForUnit(std::string_view main,
                                           const std::vector<std::string_view>& others,
                                           const std::function<bool(const std::string&)>& isFree) {
    const std::string mainName(main);
    for (int attempt = 2; attempt <= kLastKeepBothNumber; ++attempt) {
        std::string mainNow = KeepBothName(mainName, false, attempt);
        if (!isFree(mainNow)) {
            continue;
        }
        // A number is taken only if it suits the whole unit: when "a (2).CR2" is free but the name
        // a companion would take beside it is not, the search goes on to 3.
        const bool allFree = std::all_of(others.begin(), others.end(), [&](std::string_view other) {
            return isFree(SidecarNameBeside(other, main, mainNow));
        });
        if (allFree) {
            return mainNow;
        }
    }
    return std::nullopt;
}

}  // namespace norvane
