/*
 * Sorts an item into one of five kinds along two separate routes. One takes the lower-cased
 * extension of a name and searches a table of extension lists, ending in the fifth kind when no
 * list holds it. The other compares signatures at fixed offsets in a file's first bytes and
 * returns nothing when none fits. Neither route calls the other, so a caller decides when to ask
 * for the second. The kinds returned are views of constant names and outlive the arguments.
 */
#include "engine/sort/item_kind.h"

#include <algorithm>
#include <span>

namespace norvane {

using namespace std::string_view_literals;

namespace {

// Each kind with the extensions that name it, in lower case.
constexpr std::string_view kPhotoExtensions[] = {
    "jpg",  "jpeg", "jpe", "jfif", "tif", "tiff", "png", "webp", "heic", "heif", "hif",
    "avif", "gif",  "bmp", "cr2",  "cr3", "crw",  "nef", "nrw",  "arw",  "srf",  "sr2",
    "dng",  "orf",  "rw2", "pef",  "raf", "srw",  "mrw", "x3f",  "jxl"};
constexpr std::string_view kVideoExtensions[] = {"mp4",  "mov",  "m4v", "3gp", "3g2",  "mts",
                                                 "m2ts", "avi",  "qt",  "mkv", "webm", "wmv",
                                                 "mpg",  "mpeg", "flv", "vob", "ogv"};
constexpr std::string_view kAudioExtensions[] = {"mp3",  "m4a", "aac",  "wav", "flac",
                                                 "ogg",  "oga", "opus", "wma", "aif",
                                                 "aiff", "mid", "midi", "amr"};
constexpr std::string_view kDocumentExtensions[] = {
    "pdf", "txt",  "md",  "rtf", "doc",  "docx", "odt", "xls", "xlsx", "ods",
    "ppt", "pptx", "odp", "csv", "epub", "html", "htm", "xml", "json"};

struct KindExtensions {
    std::string_view kind;
    std::span<const std::string_view> extensions;
};

// Each list is tied to its name by index, so reordering kItemKindNames would relabel kinds without
// a compile error. The fifth name has no row.
constexpr KindExtensions kKinds[] = {
    {kItemKindNames[0], kPhotoExtensions},
    {kItemKindNames[1], kVideoExtensions},
    {kItemKindNames[2], kAudioExtensions},
    {kItemKindNames[3], kDocumentExtensions},
};

}  // namespace

std::string LowerCaseExtension(std::string_view name, bool isFolder) {
    const std::size_t dot = name.rfind('.');
    // The last dot decides: "a.tar.gz" gives "gz". The kNoExtension text holds a space, so it
    // matches no listed extension.
    if (isFolder || dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string(kNoExtension);
    }
    std::string extension(name.substr(dot + 1));
    // Only ASCII letters change, whatever the locale, and the bytes of a UTF-8 name pass through:
    // 'J' (74) becomes 'j' (106).
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return extension;
}

std::string_view ItemKindOf(std::string_view name, bool isFolder) {
    const std::string extension = LowerCaseExtension(name, isFolder);
    for (const KindExtensions& entry : kKinds) {
        if (std::find(entry.extensions.begin(), entry.extensions.end(), extension) !=
            entry.extensions.end()) {
            return entry.kind;
        }
    }
    return kItemKindNames[4];
}

// A folder counts as known, although its kind is the fifth name, because it has no first bytes to
// look at.
bool KindKnownByName(std::string_view name, bool isFolder) {
    return isFolder || ItemKindOf(name, isFolder) != kItemKindNames[4];
}

std::optional<std::string_view> KindByContent(std::string_view bytes) {
    const auto at = [bytes](std::size_t offset, std::string_view signature) {
        // substr throws when the offset lies past the end, so it is capped at the size: short
        // input then gives an empty view, which matches no signature.
        return bytes.substr(std::min(offset, bytes.size())).starts_with(signature);
    };
    const std::string_view photos = kItemKindNames[0];
    const std::string_view videos = kItemKindNames[1];
    const std::string_view audio = kItemKindNames[2];
    // The sv suffix keeps the zero bytes. As plain literals these two would end at the zero, and
    // "MM" alone would pass for a picture.
    if (at(0, "\xFF\xD8\xFF") || at(0, "\x89PNG") || at(0, "GIF8") || at(0, "II*\0"sv) ||
        at(0, "MM\0*"sv) || (at(0, "RIFF") && at(8, "WEBP"))) {
        return photos;
    }
    // ISO media files start with a four-byte box size, so the type sits at 4 and the major brand
    // at 8. A brand not listed, such as "isom", counts as video.
    if (at(4, "ftyp")) {
        for (const std::string_view brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1",
                                             "msf1", "avif", "avis", "crx "}) {
            if (at(8, brand)) {
                return photos;
            }
        }
        return at(8, "M4A ") ? audio : videos;
    }
    if ((at(0, "RIFF") && at(8, "AVI ")) || at(0, "\x1A\x45\xDF\xA3")) {
        return videos;
    }
    if (at(0, "ID3") || at(0, "fLaC") || at(0, "OggS") || (at(0, "RIFF") && at(8, "WAVE"))) {
        return audio;
    }
    if (at(0, "%PDF-")) {
        return kItemKindNames[3];
    }
    return std::nullopt;
}

}  // namespace norvane
