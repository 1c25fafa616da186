/*
 * Makes tiny photos and videos with chosen dates, and runs the outside programs that tests need. A
 * photo starts as a blank image, into which Exiv2 writes the tags; a HEIC or AVIF file is put
 * together box by box around a TIFF made that way. Videos come from ffmpeg, looked up in PATH and
 * run as a child with its output thrown away. A missing ffmpeg is reported as false, while one
 * that fails throws.
 */
#include "tests/support/media_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_tree.h"

extern char** environ;

namespace norvane::testing {
namespace {

// A 1x1 grey TIFF, little-endian: header, one directory, one pixel.
std::string OnePixelTiff() {
    // The length is given because the bytes hold zeros, at the first of which the string would
    // otherwise end. The last four are the offset of the directory, 8, right after this header.
    std::string bytes("II*\0\x08\0\0\0", 8);
    // Low byte first, as "II" announces: put(0x0106, 2) appends 06 01.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        }
    };
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;  // 3 SHORT, 4 LONG
        std::uint32_t value;
    };
    // Header, entry count, eight entries of 12 bytes and the offset of the next directory: 8 + 2 +
    // 96 + 4 = 110, where the pixel lands. One more entry changes the 8 in this sum and the count
    // written below.
    constexpr std::uint32_t kPixelAt = 8 + 2 + 8 * 12 + 4;
    // TIFF wants the entries in ascending order of tag.
    const Entry entries[] = {{0x0100, 3, 1},        {0x0101, 3, 1}, {0x0102, 3, 8}, {0x0106, 3, 1},
                             {0x0111, 4, kPixelAt}, {0x0115, 3, 1}, {0x0116, 3, 1}, {0x0117, 4, 1}};
    put(8, 2);
    for (const Entry& entry : entries) {
        put(entry.tag, 2);
        put(entry.type, 2);
        put(1, 4);
        // Four bytes serve both types: a SHORT belongs in the first two bytes of the field, which
        // is where writing low byte first puts it.
        put(entry.value, 4);
    }
    // An offset of zero ends the chain of directories.
    put(0, 4);
    bytes.push_back('\x80');
    return bytes;
}

// Exiv2 makes blank JPEG and PNG images itself.
Exiv2::Image::AutoPtr BlankImage(const std::string& path, PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Tiff:
            WriteFile(path, OnePixelTiff());
            return Exiv2::ImageFactory::open(path);
        case PhotoFormat::Png:
            return Exiv2::ImageFactory::create(Exiv2::ImageType::png, path);
        case PhotoFormat::Jpeg:
            break;
    }
    return Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, path);
}

// Runs to the end; standard output goes to `outputFd` (or nowhere).
int Run(const std::string& program, const std::vector<std::string>& args, int outputFd) {
    // The pointers lead into `program` and `args`, so both must stay unchanged until the spawn.
    // `program` has to be a path, since posix_spawn does not search PATH.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn returns the error number itself; when it is not zero there is no child to wait
    // for.
    const int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // A wait interrupted by a signal returns below zero and is repeated.
    while (::waitpid(child, &status, 0) < 0) {
    }
    // A child ended by a signal gives -1, the same as one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// High byte first, as ISO media boxes want and the reverse of the TIFF above: BigEndian(6, 4) is
// 00 00 00 06.
std::string BigEndian(std::uint32_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    return bytes;
}

}  // namespace

// The size counts the box's own 8 bytes of size and type, so 4 bytes of content give 12. `type`
// must be four characters long.
std::string IsoMediaBox(const std::string& type, const std::string& content) {
    return BigEndian(static_cast<std::uint32_t>(8 + content.size()), 4) + type + content;
}

// A full box has a version byte and three bytes of flags, here zero, before its content, which
// thus starts 12 bytes in.
std::string IsoMediaFullBox(const std::string& type, const std::string& content,
                            unsigned char version) {
    return IsoMediaBox(type,
                       std::string(1, static_cast<char>(version)) + std::string(3, '\0') + content);
}

// Lays out "ftyp", "meta" and "mdat" in that order, with two items: 1 is the picture and the
// primary one, 2 the Exif block.
std::string IsoMediaPhotoBytes(IsoMediaPhoto kind, const std::string& exifTiff) {
    const std::string brand = kind == IsoMediaPhoto::Heic ? "heic" : "avif";
    const std::string itemType = kind == IsoMediaPhoto::Heic ? "hvc1" : "av01";
    const std::string fileType = IsoMediaBox("ftyp", brand + BigEndian(0, 4) + "mif1" + brand);
    const std::string handler = IsoMediaFullBox(
        "hdlr", BigEndian(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string primary = IsoMediaFullBox("pitm", BigEndian(1, 2));
    // Each entry ends in an empty name, added as the character '\0'; a literal "\0" would append
    // nothing.
    const std::string items = IsoMediaFullBox(
        "iinf",
        BigEndian(2, 2) +
            IsoMediaFullBox("infe", BigEndian(1, 2) + BigEndian(0, 2) + itemType + '\0', 2) +
            IsoMediaFullBox("infe", BigEndian(2, 2) + BigEndian(0, 2) + "Exif" + '\0', 2));
    // One property, a size of 1x1, tied to item 1 alone: one association, with the essential bit
    // set on property 1 (0x81).
    const std::string properties = IsoMediaBox(
        "iprp", IsoMediaBox("ipco", IsoMediaFullBox("ispe", BigEndian(1, 4) + BigEndian(1, 4))) +
                    IsoMediaFullBox("ipma", BigEndian(1, 4) + BigEndian(1, 2) + "\x01\x81"));
    // These zeros take the place of the coded picture, so the file serves for reading metadata,
    // not for decoding.
    const std::string image(4, '\0');
    // The Exif item: the offset of the TIFF header, then "Exif\0\0" and it.
    const std::string exif = BigEndian(6, 4) + std::string("Exif\0\0", 6) + exifTiff;
    const auto meta = [&](std::uint32_t imageAt, std::uint32_t exifAt) {
        // Offsets and lengths of four bytes each, no base offset.
        const std::string locations = IsoMediaFullBox(
            "iloc", std::string("\x44\x00", 2) + BigEndian(2, 2) + BigEndian(1, 2) +
                        BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(imageAt, 4) +
                        BigEndian(static_cast<std::uint32_t>(image.size()), 4) + BigEndian(2, 2) +
                        BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(exifAt, 4) +
                        BigEndian(static_cast<std::uint32_t>(exif.size()), 4));
        return IsoMediaFullBox("meta", handler + primary + items + locations + properties);
    };
    // The offsets count from the start of the file, so they depend on the size of "meta", which
    // holds them. Their fields have a fixed width, so a trial with zeros has the final size: 24 +
    // 215 + 8 for the header of "mdat" puts the picture at 247 and the Exif item at 251.
    const auto dataAt = static_cast<std::uint32_t>(fileType.size() + meta(0, 0).size() + 8);
    return fileType + meta(dataAt, dataAt + static_cast<std::uint32_t>(image.size())) +
           IsoMediaBox("mdat", image + exif);
}

std::string NestedIsoMediaBoxes(const std::string& type, int levels, BoxKind kind) {
    std::string prefix;  // what follows each box's type, before the box inside it
    if (kind != BoxKind::Plain) {
        prefix.assign(4, '\0');
    }
    // An item list also counts its entries in two bytes, here one: the box inside it. A level then
    // takes 8 + 4 + 2 = 14 bytes.
    if (kind == BoxKind::ItemList) {
        prefix += std::string("\0\1", 2);
    }
    // Written outermost first, since each box's size is known: building
    // them inside out would copy the inner ones once per level.
    const std::size_t perLevel = 8 + prefix.size();
    std::string boxes;
    boxes.reserve(perLevel * static_cast<std::size_t>(levels));
    for (int level = 0; level < levels; ++level) {
        // A box spans itself and all the levels inside it: three plain levels get the sizes 24, 16
        // and 8, the innermost being empty.
        boxes += BigEndian(
            static_cast<std::uint32_t>(perLevel * static_cast<std::size_t>(levels - level)), 4);
        boxes += type + prefix;
    }
    return boxes;
}

void MakeIsoMediaPhoto(const std::string& path, IsoMediaPhoto kind, const PhotoDates& dates) {
    // The Exif block Exiv2 writes into a TIFF is the one the photo carries.
    const std::string tiffPath = path + ".exif.tif";
    MakePhoto(tiffPath, PhotoFormat::Tiff, dates);
    const std::string tiff = ReadFile(tiffPath);
    ::unlink(tiffPath.c_str());
    WriteFile(path, IsoMediaPhotoBytes(kind, tiff));
}

void MakePhoto(const std::string& path, PhotoFormat format, const PhotoDates& dates) {
    // The empty model leaves that tag out.
    MakePhotoBy(path, format, dates, {"Norvane test", ""});
}

void MakePhotoBy(const std::string& path, PhotoFormat format, const PhotoDates& dates,
                 const PhotoCamera& camera) {
    Exiv2::XmpParser::initialize();
    // The path needs a folder part: "/t/a/b.jpg" makes "/t/a".
    MakeFolders(path.substr(0, path.rfind('/')));
    auto image = BlankImage(path, format);
    Exiv2::ExifData& exif = image->exifData();
    if (!camera.make.empty()) {
        exif["Exif.Image.Make"] = camera.make;
    }
    if (!camera.model.empty()) {
        exif["Exif.Image.Model"] = camera.model;
    }
    if (!dates.dateTimeOriginal.empty()) {
        exif["Exif.Photo.DateTimeOriginal"] = dates.dateTimeOriginal;
    }
    if (!dates.offsetTimeOriginal.empty()) {
        exif["Exif.Photo.OffsetTimeOriginal"] = dates.offsetTimeOriginal;
    }
    if (!dates.createDate.empty()) {
        exif["Exif.Photo.DateTimeDigitized"] = dates.createDate;
    }
    Exiv2::XmpData& xmp = image->xmpData();
    if (!dates.xmpDateCreated.empty()) {
        xmp["Xmp.photoshop.DateCreated"] = dates.xmpDateCreated;
    }
    if (!dates.xmpCreateDate.empty()) {
        xmp["Xmp.xmp.CreateDate"] = dates.xmpCreateDate;
    }
    // Until this call the tags exist only in memory.
    image->writeMetadata();
}

void BreakExifBlock(const std::string& path) {
    std::string bytes = ReadFile(path);
    const std::size_t exif = bytes.find(std::string("Exif\0\0", 6));
    if (exif == std::string::npos) {
        throw std::runtime_error("no Exif block in " + path);
    }
    // Overwrites the 8-byte TIFF header behind the marker with as many bytes, so the sizes
    // recorded around the block still fit and only the Exif data becomes unreadable.
    bytes.replace(exif + 6, 8, "\x13\x37garbage", 8);
    WriteFile(path, bytes);
}

std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // Past the last folder this goes beyond the length and ends the loop: "/a:/b" is tried
        // from 0 and 3, then 6 exceeds 5.
        start = end + 1;
    }
    return std::nullopt;
}

bool MakeVideo(const std::string& path, const VideoDates& dates) {
    const std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg) {
        return false;
    }
    // A tenth of a second at 10 frames a second is a single grey frame.
    std::vector<std::string> args{"-nostdin", "-y",    "-v", "error",
                                  "-f",       "lavfi", "-i", "color=c=gray:s=16x16:d=0.1:r=10",
                                  "-c:v",     "mpeg4"};
    if (!dates.creationTime.empty()) {
        args.insert(args.end(), {"-metadata", "creation_time=" + dates.creationTime});
    }
    if (!dates.appleCreationDate.empty()) {
        // Without use_metadata_tags, ffmpeg's muxer would drop a key it does not know, such as
        // this one.
        args.insert(args.end(), {"-movflags", "use_metadata_tags", "-metadata",
                                 "com.apple.quicktime.creationdate=" + dates.appleCreationDate});
    }
    // ffmpeg applies options to the next file named, so the output path goes after them all.
    args.push_back(path);
    if (Run(*ffmpeg, args, -1) != 0) {
        throw std::runtime_error("ffmpeg could not make " + path);
    }
    return true;
}

bool MakeLivePhotoMotion(const std::string& path, const std::string& contentIdentifier) {
    const std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg) {
        return false;
    }
    std::vector<std::string> args{"-nostdin", "-y",    "-v", "error",
                                  "-f",       "lavfi", "-i", "color=c=gray:s=16x16:d=0.1:r=10",
                                  "-c:v",     "mpeg4"};
    // With no identifier the clip is made all the same, just without the key.
    if (!contentIdentifier.empty()) {
        args.insert(args.end(), {"-movflags", "use_metadata_tags", "-metadata",
                                 "com.apple.quicktime.content.identifier=" + contentIdentifier});
    }
    args.push_back(path);
    if (Run(*ffmpeg, args, -1) != 0) {
        throw std::runtime_error("ffmpeg could not make " + path);
    }
    return true;
}

std::optional<std::string> RunForOutput(const std::string& program,
                                        const std::vector<std::string>& args) {
    // A file, unlike a pipe, takes any amount of output without blocking the child, so it can be
    // read after the child has ended. Its name is removed at once and the open descriptor keeps it
    // alive.
    char name[] = "/tmp/norvane-output-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        return std::nullopt;
    }
    ::unlink(name);
    const int status = Run(program, args, fd);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    // The child wrote through a duplicate of this descriptor and so moved the shared file position
    // to the end; reading by explicit offset starts at 0 regardless.
    for (off_t at = 0; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // What a failed program printed is dropped. One that succeeds silently gives an empty string,
    // which callers can tell from no value.
    if (status != 0) {
        return std::nullopt;
    }
    return output;
}

}  // namespace norvane::testing
