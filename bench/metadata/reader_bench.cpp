// The photo date readers side by side: Exiv2 (what the product falls back
// to), libexif (where it is installed; the product does not use it) and our
// own (the Exif reader of JPEGs and TIFF-based raws, and for HEIC the item
// box reader whose block Exiv2 decodes), over a JPEG, a HEIC and a TIFF-based raw that the
// benchmark makes itself. Each reader is timed on the file's bytes in
// memory, and the product's whole read (open, read, close) on the file;
// rounds are interleaved, and the medians printed with the load.
//
//   norvane_reader_bench [--reads=N] [--rounds=R] [--dir=PARENT]
//
// The HEIC and the raw need ffmpeg and exiftool, the HEIC heif-enc
// (libheif-examples) too; without them they are left out. exiftool's date
// is printed beside the readers'.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef NORVANE_HAVE_LIBEXIF
#include <libexif/exif-data.h>
#endif

#include "bench/support/bench_support.h"
#include "engine/metadata/date_taken.h"
#include "engine/metadata/exif_date.h"
#include "engine/metadata/file_bytes.h"
#include "engine/metadata/heif_exif.h"

namespace {

// Written into every sample in Exif's own date form, so readers that agree print this same text.
constexpr const char* kDate = "2011:03:14 09:05:07";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs a program with its input and output on /dev/null. True only for exit status 0: a tool that
// is not installed ends the child with 127 and so gives false, like a tool that fails.
bool RunQuietly(const std::vector<std::string>& command) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(nullFd, 2);
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. The test of `child` comes first
    // because after a failed fork it is -1, and waitpid would take that as "any child".
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the command through the shell and collects its standard output. Empty when the pipe cannot
// be opened or nothing is printed.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        // fgets gives at most 255 characters at a time, so a longer line is put together from
        // several pieces.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    // Tools end their output with a line break, which would split the table row the text is
    // printed in.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

// A photo made by Exiv2 with the date, a camera make and a model.
void MakeWithExiv2(const std::string& path, int type) {
    // create starts a new blank image at `path`; the Exif values live in memory until
    // writeMetadata puts them into the file.
    auto image = Exiv2::ImageFactory::create(type, path);
    image->exifData()["Exif.Image.Make"] = "Norvane bench";
    image->exifData()["Exif.Image.Model"] = "Reader";
    image->exifData()["Exif.Photo.DateTimeOriginal"] = kDate;
    image->writeMetadata();
}

// A picture made by ffmpeg in the format of `path`'s extension (by way of
// heif-enc for a HEIC), its Exif written by exiftool; false when a tool is
// missing.
bool MakeWithTools(const std::string& folder, const std::string& path, bool heic) {
    // ffmpeg writes the HEIC's picture as a PNG, which heif-enc then converts; for other formats
    // it writes `path` directly.
    const std::string png = folder + "/source.png";
    const std::string picture = heic ? png : path;
    // The steps run in order and stop at the first that fails. exiftool has to come last, as it
    // edits the finished file in place.
    return RunQuietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=gray:s=64x48",
                       "-frames:v", "1", picture}) &&
           (!heic || RunQuietly({"heif-enc", "-o", path, png})) &&
           RunQuietly({"exiftool", "-q", "-overwrite_original", "-Make=Norvane bench",
                       "-Model=Reader", std::string("-DateTimeOriginal=") + kDate, path});
}

// One test picture. `kind` is the label printed and also what the readers choose their decoder by;
// `bytes` stays empty until main has made all the samples.
struct Sample {
    std::string kind;
    std::string path;
    std::string bytes;
};

std::string FromExiv2(const Sample& sample) {
    // Exiv2 reports unreadable data by throwing. Here that counts as no date, so one reader's
    // failure does not end the benchmark.
    try {
        auto image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(sample.bytes.data()),
                                      static_cast<long>(sample.bytes.size()));
        image->readMetadata();
        const auto found = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        // findKey gives end() for a missing key, which must not be dereferenced.
        return found == image->exifData().end() ? std::string() : found->toString();
    } catch (...) {
        return {};
    }
}

#ifdef NORVANE_HAVE_LIBEXIF
// libexif reads a JPEG, or an Exif block behind its "Exif\0\0" signature.
std::string LibexifDate(const unsigned char* data, std::size_t size) {
    ExifData* exif = exif_data_new_from_data(data, static_cast<unsigned int>(size));
    if (exif == nullptr) {
        return {};
    }
    std::string date;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_DATE_TIME_ORIGINAL)) {
        // Room for the 19 characters of an Exif date and its end mark; the size passed along keeps
        // longer values within the buffer.
        char value[64];
        exif_entry_get_value(entry, value, sizeof value);
        date = value;
    }
    // The entry belongs to `exif`, so the text is copied into `date` before this releases both.
    exif_data_unref(exif);
    return date;
}
#endif

// The TIFF data of a HEIC's Exif item, found by our own box reader.
std::optional<std::vector<unsigned char>> HeifExifOf(const Sample& sample) {
    // FileBytes works on a descriptor, not on the loaded bytes, so the HEIC times of the readers
    // that come through here include opening and closing the file.
    const int fd = ::open(sample.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    norvane::FileBytes bytes(fd, sample.bytes.size(), 64 * 1024 * 1024);
    std::optional<std::vector<unsigned char>> tiff = norvane::ReadHeifExif(bytes);
    ::close(fd);
    // The vector owns its bytes, so it stays valid after the file is closed.
    return tiff;
}

// Chooses the decoder by the sample's kind and gives the date as text, or an empty string when
// there is none or the kind is unknown.
std::string FromOwn(const Sample& sample) {
    const auto* data = reinterpret_cast<const unsigned char*>(sample.bytes.data());
    if (sample.kind == "JPEG" || sample.kind == "raw") {
        const norvane::JpegExifDate own =
            sample.kind == "JPEG" ? norvane::ReadJpegExifDate(data, sample.bytes.size())
                                  : norvane::ReadTiffExifDate(data, sample.bytes.size());
        if (!own.taken) {
            return {};
        }
        char text[32];
        const norvane::CalendarTime& c = own.taken->clock;
        // Puts the numbers back into Exif's form, with leading zeros, so the result can be
        // compared with the other readers' text: year 2011, month 3, day 14 begin "2011:03:14".
        std::snprintf(text, sizeof text, "%04lld:%02d:%02d %02d:%02d:%02d",
                      static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute, c.second);
        return text;
    }
    if (sample.kind == "HEIC") {
        // The box reader finds the block; Exiv2 decodes it, as in the product.
        const std::optional<std::vector<unsigned char>> tiff = HeifExifOf(sample);
        if (!tiff) {
            return {};
        }
        // A block that Exiv2 cannot decode counts as no date, as in FromExiv2.
        try {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, tiff->data(), static_cast<std::uint32_t>(tiff->size()));
            const auto found = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
            return found == exif.end() ? std::string() : found->toString();
        } catch (...) {
            return {};
        }
    }
    return {};
}

// Takes the product's route from the file on disk and ignores `sample.bytes`. The name is looked
// up relative to an opened folder, so each read also pays for opening and closing that folder.
std::string FromProduct(const Sample& sample) {
    const std::filesystem::path path(sample.path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::optional<norvane::TakenDate> taken =
        norvane::ReadDateTakenAt(folder, path.filename().c_str());
    ::close(folder);
    if (!taken) {
        return {};
    }
    char text[32];
    const norvane::CalendarTime& c = taken->clock;
    std::snprintf(text, sizeof text, "%04lld:%02d:%02d %02d:%02d:%02d",
                  static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute, c.second);
    return text;
}

// One column of the tables. `name` is also part of the key the times are stored under, so it must
// be unique; `read` returns an empty string for no date, and a sample that `applies` refuses is
// left out for this reader.
struct Reader {
    std::string name;
    std::function<std::string(const Sample&)> read;
    std::function<bool(const Sample&)> applies;
};

// The order here is the order of the printed columns and the starting point of the rotation in
// main.
std::vector<Reader> Readers() {
    std::vector<Reader> readers;
    const auto always = [](const Sample&) { return true; };
    readers.push_back({"Exiv2", FromExiv2, always});
#ifdef NORVANE_HAVE_LIBEXIF
    readers.push_back({"libexif",
                       [](const Sample& sample) {
                           const auto* data =
                               reinterpret_cast<const unsigned char*>(sample.bytes.data());
                           if (sample.kind == "JPEG") {
                               return LibexifDate(data, sample.bytes.size());
                           }
                           // No file reader for these: given the Exif block.
                           std::vector<unsigned char> block{'E', 'x', 'i', 'f', 0, 0};
                           // The block is put together on each call, so libexif's times for HEIC
                           // and raw include this copying, and for HEIC the box reader too.
                           if (sample.kind == "HEIC") {
                               const auto tiff = HeifExifOf(sample);
                               if (!tiff) {
                                   // Spelled out because the lambda's return type is deduced: a
                                   // bare {} would not compile, and the other returns are
                                   // std::string.
                                   return std::string();
                               }
                               block.insert(block.end(), tiff->begin(), tiff->end());
                           } else {
                               block.insert(block.end(), data, data + sample.bytes.size());
                           }
                           return LibexifDate(block.data(), block.size());
                       },
                       always});
#endif
    readers.push_back({"own", FromOwn, always});
    readers.push_back({"product, whole read", FromProduct, always});
    return readers;
}

// Reads one sample `reads` times in a row and gives the mean time of one read. `reads` must be at
// least 1, which main sees to.
double MicrosecondsPerRead(const Reader& reader, const Sample& sample, int reads) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t seen = 0;
    for (int i = 0; i < reads; ++i) {
        // Adding up the lengths uses every result and shows whether a date was found at all: 2000
        // reads of a 19 character date make 38000.
        seen += reader.read(sample).size();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    // Checked after the clock has stopped, so printing is not timed.
    if (seen == 0) {
        std::printf("  (%s found no date in the %s)\n", reader.name.c_str(), sample.kind.c_str());
    }
    return spent.count() / reads;
}

}  // namespace

int main(int argc, char** argv) {
    int reads = 2000;
    int rounds = 5;
    std::string parent = bench::TemporaryParent();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--reads=", 0) == 0) {
            // The offset is the length of "--reads=". atoi gives 0 for text that is no number, and
            // the lower bound of 1 keeps the later division by the count valid.
            reads = std::max(1, std::atoi(arg.c_str() + 8));
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--dir=", 0) == 0) {
            parent = arg.substr(6);
        } else {
            std::fprintf(stderr, "usage: %s [--reads=N] [--rounds=R] [--dir=PARENT]\n", argv[0]);
            return 2;
        }
    }
    // mkdtemp replaces the six X in place, so `folder` then holds the real name, which is new for
    // each run.
    std::string folder = parent + "/norvane-reader-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // HEIC is a BMFF format, which Exiv2 opens only after this call, so it must come before the
    // first HEIC is read.
    Exiv2::enableBMFF(true);
    std::vector<Sample> samples;
    // Needs no outside tool, so the tables have a JPEG even where the HEIC and the raw are left
    // out.
    MakeWithExiv2(folder + "/sample.jpg", Exiv2::ImageType::jpeg);
    samples.push_back({"JPEG", folder + "/sample.jpg", {}});
    if (MakeWithTools(folder, folder + "/sample.heic", true)) {
        samples.push_back({"HEIC", folder + "/sample.heic", {}});
    } else {
        std::printf("heif-enc, ffmpeg or exiftool is missing: no HEIC\n");
    }
    // A TIFF, as the raw formats of most cameras are (CR2, NEF, ARW, DNG).
    if (MakeWithTools(folder, folder + "/sample.tif", false)) {
        samples.push_back({"raw", folder + "/sample.tif", {}});
    } else {
        std::printf("ffmpeg or exiftool is missing: no raw\n");
    }
    // Loaded only now, when exiftool has finished changing the files. HeifExifOf takes the file's
    // size from these bytes, so they must match what is on disk.
    for (Sample& sample : samples) {
        sample.bytes = ReadAll(sample.path);
    }
    const std::vector<Reader> readers = Readers();

    std::printf("the dates each reader gives (exiftool beside them):\n");
    for (const Sample& sample : samples) {
        // -s3 prints the bare value without its tag name. When exiftool is missing, its column
        // shows an empty pair of quotes.
        std::printf(
            "  %-5s %6zu bytes  exiftool \"%s\"", sample.kind.c_str(), sample.bytes.size(),
            CommandOutput("exiftool -s3 -DateTimeOriginal '" + sample.path + "' 2>/dev/null")
                .c_str());
        for (const Reader& reader : readers) {
            if (reader.applies(sample)) {
                std::printf("  %s \"%s\"", reader.name.c_str(), reader.read(sample).c_str());
            }
        }
        std::printf("\n");
    }

    bench::PrintLoad("before");
    // Keyed by sample kind and reader name, with one mean time per round in each list.
    std::map<std::pair<std::string, std::string>, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < readers.size(); ++turn) {
            // Each round starts one reader further on: with four readers, round 0 runs 0 1 2 3 and
            // round 1 runs 1 2 3 0. A slow drift of the machine or the effect of going first is
            // thus spread over the readers.
            const Reader& reader =
                readers[(turn + static_cast<std::size_t>(round)) % readers.size()];
            for (const Sample& sample : samples) {
                if (reader.applies(sample)) {
                    times[{sample.kind, reader.name}].push_back(
                        MicrosecondsPerRead(reader, sample, reads));
                }
            }
        }
    }
    bench::PrintLoad("after");
    std::printf("\nmicroseconds per read, median of %d rounds of %d reads:\n", rounds, reads);
    for (const Sample& sample : samples) {
        std::printf("  %-5s", sample.kind.c_str());
        for (const Reader& reader : readers) {
            // find, unlike operator[], adds no empty list for a reader that did not apply to this
            // sample.
            const auto found = times.find({sample.kind, reader.name});
            if (found != times.end()) {
                std::printf("  %s %.2f", reader.name.c_str(), bench::Median(found->second));
            }
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
