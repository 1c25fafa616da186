/*
 * Builds directory trees whose names, bytes, sizes and time stamps follow from a seed and the
 * arguments: a small tree with special kinds of entry, a medium one with many files, and one with
 * hostile names. Each maker owns a SeededRandom and draws from it in a fixed order, so adding,
 * dropping or moving one draw changes what is generated after it. Files go through WriteAt, which
 * refuses an existing name, and get their times after their contents; a folder that is stamped is
 * stamped once nothing more is made in it. A failed create, write or stamp throws
 * std::system_error and leaves the part built so far.
 */
#include "tests/reliability/fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <system_error>

#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

using norvane::testing::LocalSeconds;

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// An entry that already exists is accepted, so a maker may name the same folder twice, as
// MakeSmallFixture does with "2019" when earlierGroup is empty. One call makes one level, so
// parents must come first.
void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        Fail("mkdir", path);
    }
}

void SetTimesAt(int dirFd, const std::string& path, std::int64_t seconds) {
    // Access and modification time get the same whole second. AT_SYMLINK_NOFOLLOW stamps a link
    // itself; following it would change the target's times, and would fail on a dangling link.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    if (::utimensat(dirFd, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail("utimensat", path);
    }
}

void Stamp(const std::string& path, std::int64_t seconds) {
    SetTimesAt(AT_FDCWD, path, seconds);
}

void WriteAt(int dirFd, const std::string& name, const std::string& contents, mode_t mode = 0644) {
    // O_EXCL makes a repeated name fail with EEXIST instead of quietly reusing the file, so two
    // generated names can never merge into one.
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        Fail("create", name);
    }
    std::size_t done = 0;
    // write may take fewer bytes than offered, so each round goes on from done. Empty contents
    // skip the loop and leave a file of 0 bytes.
    while (done < contents.size()) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0) {
            ::close(fd);
            Fail("write", name);
        }
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
}

void WriteStamped(const std::string& path, const std::string& contents, std::int64_t seconds,
                  mode_t mode = 0644) {
    WriteAt(AT_FDCWD, path, contents, mode);
    // The umask can clear bits of the mode given to openat; chmod sets exactly the ones asked for.
    if (::chmod(path.c_str(), mode) != 0) {
        Fail("chmod", path);
    }
    Stamp(path, seconds);
}

}  // namespace

std::uint64_t SeededRandom::Next() {
    // The state only steps by a constant, wrapping modulo 2^64. The shifts and multiplications
    // work on the copy z and never feed back into it.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string SeededRandom::Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t i = 0;
    while (i < count) {
        // Each word is used from its low byte up, which gives the same bytes whatever the
        // machine's byte order. Bytes(17) takes three words and drops the last seven bytes, so the
        // next draw starts on a fresh word.
        std::uint64_t word = Next();
        for (int b = 0; b < 8 && i < count; ++b, ++i) {
            bytes[i] = static_cast<char>(word & 0xFF);
            word >>= 8;
        }
    }
    return bytes;
}

// Stamps the one entry at path without descending; whatever lies inside keeps its own times.
void StampTree(const std::string& path, std::int64_t seconds) {
    Stamp(path, seconds);
}

// The target of link-outside is fixed text, so fixture.outside must be a folder named "outside"
// beside the input folder for that link to resolve.
void MakeSmallFixture(const SmallFixture& fixture) {
    SeededRandom random(fixture.seed);
    const std::string& in = fixture.input;
    const std::int64_t y2018 = LocalSeconds(2018, 5, 4, 10);
    const std::int64_t y2019 = LocalSeconds(2019, 7, 14, 12);
    const std::int64_t y2020 = LocalSeconds(2020, 2, 29, 23, 30);
    const std::int64_t y2021 = LocalSeconds(2021, 12, 31, 23, 59, 59);
    const std::int64_t years[] = {y2018, y2019, y2020, y2021};

    MakeFolder(fixture.outside);
    MakeFolder(fixture.outside + "/target-dir");
    WriteStamped(fixture.outside + "/target-dir/inside.txt", random.Bytes(300), y2018);
    WriteStamped(fixture.outside + "/sentinel", random.Bytes(1000), y2018);
    Stamp(fixture.outside + "/target-dir", y2018);

    MakeFolder(in);
    MakeFolder(in + "/Trip");
    MakeFolder(in + "/Trip/deep");
    MakeFolder(in + "/Album");
    MakeFolder(in + "/empty");
    MakeFolder(in + "/2019");
    const std::string earlier = fixture.earlierGroup.empty() ? in + "/2019" : fixture.earlierGroup;
    MakeFolder(earlier);

    // The sizes include 0 and the direct neighbours of 4096 and 65536, so copying in blocks meets
    // empty, exact and one-over lengths.
    static constexpr std::size_t kSizes[] = {
        0,      1,      17,     511,    4095,   4096,   4097,   8192,
        12345,  32768,  65535,  65536,  65537,  70000,  100000, 131072,
        150001, 180000, 200000, 230000, 262144, 280000, 300000, 307200,
    };
    int index = 0;
    for (const std::size_t size : kSizes) {
        std::string folder = in;
        // Indexes 0 to 17 stay at the top level, 18 to 20 go to Trip, 21 to Trip/deep, and 22 and
        // 23 to Album.
        if (index >= 18 && index < 21) {
            folder = in + "/Trip";
        } else if (index == 21) {
            folder = in + "/Trip/deep";
        } else if (index >= 22) {
            folder = in + "/Album";
        }
        char name[32];
        std::snprintf(name, sizeof name, "/file-%02d.bin", index);
        // Every third top-level file is of 2019: it crosses into the earlier group.
        const std::int64_t stamp = years[static_cast<std::size_t>(index) % 4] + index * 3600;
        WriteStamped(folder + name, random.Bytes(size), stamp);
        ++index;
    }
    WriteStamped(in + "/.hidden.txt", random.Bytes(42), y2020);
    WriteStamped(in + "/photo.jpg", random.Bytes(70001), y2019);
    // Same name as the input's photo.jpg and stamped one day earlier, so sorting that photo into
    // this folder meets a name already taken.
    WriteStamped(earlier + "/photo.jpg", random.Bytes(65000), y2019 - 86400);
    if (fixture.sidecar) {
        // With the sidecar on, these 900 bytes use up 113 words of the generator. The files
        // written after it therefore differ in content from a fixture of the same seed without
        // one.
        WriteStamped(in + "/photo.xmp", random.Bytes(900), y2018);
    }
    WriteStamped(earlier + "/old.txt", random.Bytes(1234), y2019 - 2 * 86400);
    WriteStamped(in + "/readonly.txt", random.Bytes(777), y2019 + 60, 0444);
    WriteStamped(in + "/hard-a", random.Bytes(5000), y2019 + 120);
    // Both names share one inode, so hard-b already has the contents and modification time that
    // hard-a was given.
    if (::link((in + "/hard-a").c_str(), (in + "/hard-b").c_str()) != 0) {
        Fail("link", in + "/hard-b");
    }
    if (::mkfifo((in + "/pipe").c_str(), 0640) != 0) {
        Fail("mkfifo", in + "/pipe");
    }
    Stamp(in + "/pipe", y2019 + 180);
    const auto makeLink = [](const std::string& target, const std::string& path,
                             std::int64_t stamp) {
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            Fail("symlink", path);
        }
        Stamp(path, stamp);
    };
    makeLink("file-03.bin", in + "/link-file", y2019 + 240);
    // Relative, so every copy of the fixture is alike; it leads out of the tree.
    makeLink("../outside/target-dir", in + "/link-outside", y2020);
    makeLink("/nonexistent-norvane-target/nowhere", in + "/dangling", y2018);

    // Making an entry changes its folder's modification time, so the folders are stamped only
    // after the last file and link exist.
    Stamp(in + "/Trip/deep", y2020);
    Stamp(in + "/Trip", y2020);
    Stamp(in + "/Album", y2019 + 3600);
    Stamp(in + "/empty", y2018);
    Stamp(earlier, y2021);
    Stamp(in + "/2019", y2021);
    Stamp(fixture.outside, y2018);
}

void MakeMediumFixture(const std::string& input, std::uint64_t seed, int files,
                       std::uint64_t totalBytes) {
    SeededRandom random(seed);
    MakeFolder(input);
    const std::string folders[] = {"", "/Camera", "/Camera/2nd", "/Scans", "/Docs", "/Music"};
    for (const std::string& folder : folders) {
        MakeFolder(input + folder);
    }
    // files must be above zero, since it divides here.
    const std::uint64_t average = totalBytes / static_cast<std::uint64_t>(files);
    // Slices of one random pool, each behind its own header, keep every file
    // distinct without generating 64 MiB of random bytes per fixture.
    const std::string pool = random.Bytes(static_cast<std::size_t>(2 * average + (1 << 20)));
    const std::int64_t first = LocalSeconds(2015, 1, 1, 0);
    const std::int64_t span = LocalSeconds(2025, 1, 1, 0) - first;
    for (int i = 0; i < files; ++i) {
        // About a third of the files go to one of the five subfolders; the rest use the empty
        // entry 0, the input folder itself.
        const std::string& folder = folders[random.Below(3) == 0 ? 1 + random.Below(5) : 0];
        char name[32];
        std::snprintf(name, sizeof name, "/m%04d.dat", i);
        // Sizes run evenly from 0 to 2 * average, which makes them average out so that the total
        // only comes near totalBytes.
        const auto size = static_cast<std::size_t>(random.Below(2 * average + 1));
        const auto stamp =
            first + static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(span)));
        std::string contents = "medium file " + std::to_string(i) + "\n";
        contents += pool.substr(random.Below(1 << 20), size);
        // The header made the contents longer than the drawn size, so the end is cut back. A size
        // of 5 leaves just "mediu".
        contents.resize(size);
        WriteStamped(input + folder + name, contents, stamp);
    }
    for (std::size_t i = std::size(folders) - 1; i > 0; --i) {
        Stamp(input + folders[i],
              first + static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(span))));
    }
}

namespace {

// One name of the given kind; may collide, the caller keeps names unique.
std::string HostileName(SeededRandom& random, int kind, int serial) {
    // The serial keeps names of one kind apart. In kind 0 its digits also follow a cut-off
    // sequence directly, and being ASCII they cannot complete it.
    const std::string tag = std::to_string(serial);
    switch (kind) {
        case 0: {  // invalid UTF-8: stray continuation bytes, bad leads, cut-off sequences
            static const char* const kBad[] = {
                "\x80", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\xFE"};
            return "bad" + std::string(kBad[random.Below(7)]) + tag +
                   std::string(kBad[random.Below(7)]);
        }
        case 1:
            return random.Below(2) ? "line\nbreak" + tag : "carriage\rreturn" + tag + "\r\n";
        case 2:
            return std::string(1 + random.Below(3), '-') + "rf " + tag;
        case 3:
            return std::string(1 + random.Below(2), '.') + "dot" + tag;
        case 4:
            return std::string(1 + random.Below(3), ' ') + "space " + tag +
                   std::string(random.Below(3), ' ');
        case 5: {  // exactly 255 bytes, some of them multi-byte characters
            std::string name = "long" + tag + "-";
            // A two-byte character added at 252 bytes gives 254, so stopping at 253 leaves room
            // for it whole; the 'y' padding then reaches 255 without splitting a character.
            while (name.size() < 253) {
                name += random.Below(4) == 0 ? "\xC3\xA9" : "x";
            }
            while (name.size() < 255) {
                name += 'y';
            }
            return name;
        }
        case 6: {  // controls, tab, DEL
            std::string name = "ctl" + tag;
            // The range is 1 to 31: a zero byte would end the name early when it is passed as a C
            // string.
            name += static_cast<char>(1 + random.Below(31));
            name += random.Below(2) ? '\x7F' : '\t';
            return name;
        }
        case 7:
            // These hold the log's escape syntax as plain text, the case in which decoding a log
            // name is ambiguous.
            return random.Below(2) ? "amp&#x41;" + tag : "ref&#xDCFF;&#x20AC;" + tag;
        case 8:  // above U+FFFF and CJK
            return "\xF0\x9F\x98\x80 smile \xE6\x97\xA5\xE6\x9C\xAC " + tag;
        case 9:  // Latin-1 range: NEL, NBSP, y-diaeresis, soft hyphen
            return "latin\xC2\x85\xC2\xA0\xC3\xBF\xC2\xAD" + tag;
        case 10:
            // The first imitates the separator of a placement line, the second the prefix of a
            // FileDone line.
            return random.Below(2) ? "a to  b " + tag : "MoveFileToNorvane: " + tag;
        default:
            return "mix \xC3\xA9\n\x80-" + tag + " &#x;";
    }
}

void AddFile(int dirFd, const std::string& prefix, const std::string& name, SeededRandom& random,
             std::int64_t stamp, NamesFixture& made) {
    // name is resolved against dirFd, while prefix serves only for the recorded path. The caller
    // must pass the path that dirFd really stands for, as nothing checks it.
    WriteAt(dirFd, name, random.Bytes(random.Below(200)));
    SetTimesAt(dirFd, name, stamp);
    made.files.push_back(prefix.empty() ? name : prefix + "/" + name);
}

// The caller owns the returned descriptor and has to close it.
int OpenFolder(int dirFd, const std::string& name) {
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail("open folder", name);
    }
    return fd;
}

}  // namespace

NamesFixture MakeNamesFixture(const std::string& input, std::uint64_t seed, int count) {
    SeededRandom random(seed);
    NamesFixture made;
    MakeFolder(input);
    const int rootFd = OpenFolder(AT_FDCWD, input);
    const std::int64_t stamps[] = {LocalSeconds(2018, 1, 2, 3), LocalSeconds(2019, 6, 7, 8),
                                   LocalSeconds(2020, 11, 12, 13)};
    std::set<std::string> used;
    const auto unique = [&](std::string name) {
        // Without this a repeat in the root folder would make WriteAt or mkdirat fail. A second
        // "x" becomes "x_", a third "x__".
        while (used.count(name) || name == "." || name == ".." ||
               name.rfind(".norvane-part-", 0) == 0) {
            name += "_";
        }
        used.insert(name);
        return name;
    };

    // NFC/NFD twins: the same text, different bytes.
    for (int i = 0; i < 8; ++i) {
        const std::string tag = std::to_string(i);
        AddFile(rootFd, "", unique("caf\xC3\xA9 " + tag), random, stamps[i % 3], made);
        AddFile(rootFd, "", unique("cafe\xCC\x81 " + tag), random, stamps[i % 3], made);
    }
    // The 16 twins already count towards count, so 100 gives 84 names here, seven of each kind.
    // The folders below add 33 more files on top.
    for (int i = 0; static_cast<int>(made.files.size()) < count; ++i) {
        const std::string name = unique(HostileName(random, i % 12, i));
        AddFile(rootFd, "", name, random, stamps[random.Below(3)], made);
    }

    // Subfolders with hostile names holding hostile names: moved whole, left
    // alone or walked, by mode.
    for (int f = 0; f < 6; ++f) {
        // Kind 5 is left out because its 255 bytes plus " dir" would exceed the length a file name
        // may have.
        static constexpr int kFolderKinds[] = {0, 1, 2, 3, 7, 8};
        const std::string folder = unique(HostileName(random, kFolderKinds[f], 9000 + f) + " dir");
        if (::mkdirat(rootFd, folder.c_str(), 0755) != 0) {
            Fail("mkdir", folder);
        }
        made.folders.push_back(folder);
        const int fd = OpenFolder(rootFd, folder);
        for (int i = 0; i < 5; ++i) {
            // These names skip unique: the serial 9100 + f * 10 + i differs for each file, for
            // example 9123 for f = 2, i = 3.
            AddFile(fd, folder, HostileName(random, (i + f) % 12, 9100 + f * 10 + i), random,
                    stamps[i % 3], made);
        }
        ::close(fd);
        SetTimesAt(rootFd, folder, stamps[f % 3]);
    }

    // A folder with a 255-byte name: in the joined layout its group name
    // cannot fit.
    {
        const std::string folder = unique(std::string(251, 'F') + "-255");
        if (::mkdirat(rootFd, folder.c_str(), 0755) != 0) {
            Fail("mkdir", folder);
        }
        made.folders.push_back(folder);
        const int fd = OpenFolder(rootFd, folder);
        AddFile(fd, folder, "inside", random, stamps[0], made);
        ::close(fd);
        SetTimesAt(rootFd, folder, stamps[1]);
    }

    // A chain of folders whose paths reach about 4,000 bytes: one file that
    // still fits once a group folder is added, and one that no longer does.
    {
        // Folder names of up to 200 bytes until input + "/" + chain is exactly
        // 3,850 bytes long.
        const std::size_t base = input.size() + 1;
        constexpr std::size_t kChainEnd = 3850;
        // chain[0] is the root, and chain[i] is the open folder named chainNames[i - 1]. Working
        // from descriptors means each call passes one short name, however long the full path has
        // grown.
        std::vector<int> chain{rootFd};
        std::string relative;
        std::vector<std::string> chainNames;
        while (base + relative.size() < kChainEnd) {
            const std::size_t separator = relative.empty() ? 0 : 1;
            const std::size_t remaining = kChainEnd - base - relative.size() - separator;
            // The middle case keeps the last name from being too short for its "deepN-" start.
            // With 201 bytes left, taking 200 would leave room for a separator and no name; taking
            // 101 leaves 100, a separator and a name of 99.
            const std::size_t length = remaining <= 200  ? remaining
                                       : remaining < 300 ? remaining - 100
                                                         : 200;
            std::string name = "deep" + std::to_string(chain.size()) + "-";
            name += std::string(length - name.size(), 'd');
            if (::mkdirat(chain.back(), name.c_str(), 0755) != 0) {
                Fail("mkdir", name);
            }
            relative += (relative.empty() ? "" : "/") + name;
            made.folders.push_back(relative);
            chainNames.push_back(name);
            chain.push_back(OpenFolder(chain.back(), name));
        }
        // input + "/" + relative + "/" + name: 3,995 bytes, and 4,093 bytes,
        // which a group folder level of five bytes pushes past the 4,095 the
        // system takes.
        const std::size_t folderLength = base + relative.size() + 1;
        AddFile(chain.back(), relative, "fits-" + std::string(3995 - folderLength - 5, 'a'), random,
                stamps[1], made);
        AddFile(chain.back(), relative, "too-long-" + std::string(4093 - folderLength - 9, 'b'),
                random, stamps[2], made);
        // Goes from the deepest folder up, because each stamp goes through the parent's
        // descriptor, which must still be open. The root's is closed after the loop.
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            ::close(chain[i]);
            SetTimesAt(chain[i - 1], chainNames[i - 1], stamps[0]);
        }
    }
    ::close(rootFd);
    return made;
}

}  // namespace norvane::reliability
