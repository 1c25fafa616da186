// Imports from the file systems of cameras and phones' cards: FAT and exFAT
// (no birth time, two-second modification times, names without case, no
// stable inode numbers), through the kernel's driver where it has one and
// through FUSE otherwise. Only root may mount; a machine without the tools
// skips, saying why.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/import/import_run.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::SetTimes;
using testing::WriteFile;
using Tree = std::vector<std::string>;

bool Ran(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// What the command printed, its last line end dropped; empty when it failed.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    if (::pclose(pipe) != 0) {
        out.clear();
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// A card image of one file system, mounted for one test.
class CardImage {
public:
    CardImage(std::string kind, std::string image, std::string at)
        : m_kind(std::move(kind)), m_image(std::move(image)), m_at(std::move(at)) {}
    ~CardImage() { Unmount(); }
    CardImage(const CardImage&) = delete;
    CardImage& operator=(const CardImage&) = delete;

    // Why the card could not be mounted; empty once it is.
    std::string Mount() {
        if (::geteuid() != 0) {
            return "mounting a file system needs root";
        }
        const std::string mkfs = m_kind == "vfat" ? "mkfs.vfat" : "mkfs.exfat";
        if (!Ran("truncate -s 32M " + m_image) || !Ran(mkfs + " " + m_image)) {
            return mkfs + " is missing or failed";
        }
        MakeFolders(m_at);
        m_device = Output("losetup -f --show " + m_image);
        if (!m_device.empty() && Ran("mount -t " + m_kind + " " + m_device + " " + m_at)) {
            m_how = "the kernel's driver";
        } else if (m_kind == "vfat" && Ran("fusefat -o rw+ " + m_image + " " + m_at)) {
            m_how = "fusefat";
        } else if (m_kind == "exfat" && !m_device.empty() &&
                   Ran("mount.exfat-fuse " + m_device + " " + m_at)) {
            m_how = "exfat-fuse";
        } else {
            return "neither the kernel nor FUSE mounts " + m_kind;
        }
        return {};
    }

    void Unmount() {
        if (!m_how.empty()) {
            ::umount2(m_at.c_str(), MNT_DETACH);
            m_how.clear();
        }
        if (!m_device.empty()) {
            Ran("losetup -d " + m_device);
            m_device.clear();
        }
    }

    const std::string& how() const { return m_how; }

private:
    std::string m_kind;
    std::string m_image;
    std::string m_at;
    std::string m_device;
    std::string m_how;
};

// The year a file's last write falls in, as the file system gives it back.
std::string YearOf(const std::string& path) {
    const time_t written = testing::LStat(path).st_mtime;
    struct tm local {};
    ::localtime_r(&written, &local);
    return std::to_string(local.tm_year + 1900);
}

class RemovableImportTest : public ::testing::TestWithParam<const char*> {
protected:
    RemovableImportTest() {
        m_settings.depth = FolderDepth::Year;
        m_settings.subfolderMode = SubfolderMode::Recursive;
        m_options.makeBackup = false;  // as norvane-sort --into asks, unless told otherwise
        m_options.logPath = m_dir / "state/log.txt";
        m_options.journalFolder = m_dir / "state/runs";
        m_options.runStartTime = std::time(nullptr) + 1000;
    }

    RunReport Import(TransferMode mode, const std::string& archive) {
        MakeFolders(archive);
        m_settings.inputPath = archive;
        return RunImport(m_settings, {{m_card}, mode}, m_asker, m_options);
    }

    testing::TempDir m_dir;
    std::string m_card = m_dir / "card";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

TEST_P(RemovableImportTest, ACardIsCopiedThenMovedIntoTheArchiveAndItsJunkStays) {
    CardImage card(GetParam(), m_dir / "card.img", m_card);
    if (const std::string why = card.Mount(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::cout << "mounted " << GetParam() << " with " << card.how() << "\n";
    for (const char* file :
         {"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG", "Thumbs.db",
          "DCIM/100CANON/._IMG_0001.JPG", "System Volume Information/IndexerVolumeGuid"}) {
        WriteFile(m_card + "/" + file, file);
        SetTimes(m_card + "/" + file, LocalSeconds(2019, 3, 3, 12, 0, 2));
    }
    const std::string first = m_card + "/DCIM/100CANON/IMG_0001.JPG";
    const std::string second = m_card + "/DCIM/100CANON/IMG_0002.JPG";
    const Tree expected{YearOf(first) + "/", YearOf(first) + "/IMG_0001.JPG",
                        YearOf(second) + "/IMG_0002.JPG"};

    const RunReport copied = Import(TransferMode::Copy, m_dir / "Copies");
    const RunReport moved = Import(TransferMode::Move, m_dir / "Moved");

    EXPECT_EQ(copied.ending, RunEnding::Completed);
    EXPECT_EQ(copied.placed, 2u);
    EXPECT_EQ(copied.leftJunk, 3u);
    EXPECT_EQ(ListTree(m_dir / "Copies"), expected);
    EXPECT_EQ(ReadFile(m_dir / "Copies/" + expected[1]), "DCIM/100CANON/IMG_0001.JPG");
    EXPECT_EQ(moved.placed, 2u);
    EXPECT_EQ(ListTree(m_dir / "Moved"), expected);
    EXPECT_EQ(ReadFile(m_dir / "Moved/" + expected[2]), "DCIM/100CANON/IMG_0002.JPG");
    const Tree left = ListTree(m_card);
    EXPECT_EQ(std::count(left.begin(), left.end(), "DCIM/100CANON/IMG_0001.JPG"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Thumbs.db"), 1) << "junk stays on the card";
    EXPECT_EQ(std::count(left.begin(), left.end(), "DCIM/100CANON/._IMG_0001.JPG"), 1);
}

INSTANTIATE_TEST_SUITE_P(CardFileSystems, RemovableImportTest, ::testing::Values("vfat", "exfat"));

}  // namespace
}  // namespace norvane
