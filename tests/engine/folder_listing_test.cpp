/*
 * Runs FolderListing against real files, folders and links made in a temporary folder. A test
 * builds its tree first and then opens the listing, because the names are fixed at that moment,
 * while ReadEntry looks at an entry when it is called. The tests pair Open or OpenSubfolder with
 * size, name and ReadEntry, and check failures through the listing's error value. Names and
 * ReadByName are the shared helpers. The last two tests cover plain string functions and touch no
 * files.
 */
#include "engine/sys/folder_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::MakeFolders;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

// Keeps the listing's index order, so comparing the result with a vector checks the order as well
// as the contents.
std::vector<std::string> Names(const FolderListing& listing) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        names.emplace_back(listing.name(i));
    }
    return names;
}

// Searches by name because an entry's index depends on how all the names sort. Both failure paths
// are non-fatal: a failed read is recorded and the entry still returned, and an unlisted name
// yields a default entry, so the caller's later checks still run.
FolderEntry ReadByName(const FolderListing& listing, const std::string& name,
                       StampsWanted wanted = {}) {
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing.name(i) == name) {
            FolderEntry entry;
            FileIdentity identity;
            EXPECT_FALSE(listing.ReadEntry(i, entry, identity, wanted));
            return entry;
        }
    }
    ADD_FAILURE() << name << " not listed";
    return {};
}

TEST(FolderListingTest, ListsEveryEntryButTheDotsInByteOrder) {
    TempDir dir;
    // The names include a newline, a leading dash and the lone byte 0xFF, which is not valid
    // UTF-8; they must come back byte for byte.
    for (const char* name :
         {"b", "B", "a b", ".hidden", "\xC3\xA9t\xC3\xA9", "\xFF", "-x", "10", "9", "a\nb"}) {
        WriteFile(dir / name);
    }
    MakeFolders(dir / "folder");

    const FolderListing listing = FolderListing::Open(dir.path() + "/");

    EXPECT_FALSE(listing.error());
    // Bytes compare as unsigned values: the newline (0x0A) puts "a\nb" before "a b" (0x20), "10"
    // precedes "9", and 0xC3 and 0xFF follow the letters. A signed comparison would move those
    // last two to the front.
    const std::vector<std::string> expected = {
        "-x", ".hidden", "10", "9", "B", "a\nb", "a b", "b", "folder", "\xC3\xA9t\xC3\xA9", "\xFF"};
    EXPECT_EQ(Names(listing), expected);
}

TEST(FolderListingTest, ReadsOnlyTheStampsAskedFor) {
    TempDir dir;
    WriteFile(dir / "a.jpg");
    SetTimes(dir / "a.jpg", 1300000000);
    const FolderListing listing = FolderListing::Open(dir.path() + "/");

    const FolderEntry accessed = ReadByName(listing, "a.jpg", {false, false, true});
    EXPECT_FALSE(accessed.created);
    EXPECT_FALSE(accessed.lastWritten);
    ASSERT_TRUE(accessed.lastAccessed);
    EXPECT_EQ(accessed.lastAccessed->seconds, 1300000000);

    // The created stamp is requested here but not checked, since a file system may not record one.
    const FolderEntry written = ReadByName(listing, "a.jpg", {true, true, false});
    EXPECT_FALSE(written.lastAccessed);
    ASSERT_TRUE(written.lastWritten);
    EXPECT_EQ(written.lastWritten->seconds, 1300000000);
}

TEST(FolderListingTest, ReadsAnEntryWithoutFollowingLinks) {
    TempDir dir;
    WriteFile(dir / "file.txt", "x");
    MakeFolders(dir / "folder");
    // The link points to a folder, so a read that followed it would report isFolder as true and
    // fail the check below.
    ASSERT_EQ(::symlink("folder", (dir / "link").c_str()), 0);
    // Four different times are used, so swapping written with accessed, or reading the link's
    // target instead of the link, shows up as a wrong number.
    SetTimes(dir / "file.txt", 1000000000, 1100000000);
    SetTimes(dir / "link", 1200000000, 1300000000);
    const std::string root = dir.path() + "/";

    const FolderListing listing = FolderListing::Open(root);
    ASSERT_EQ(listing.size(), 3u);

    const FolderEntry file = ReadByName(listing, "file.txt");
    EXPECT_EQ(file.fullPath, root + "file.txt");
    EXPECT_EQ(file.name, "file.txt");
    EXPECT_FALSE(file.isFolder);
    EXPECT_FALSE(file.isDots);
    EXPECT_EQ(file.lastWritten, (TimeStamp{1000000000, 0}));
    EXPECT_EQ(file.lastAccessed, (TimeStamp{1100000000, 0}));

    EXPECT_TRUE(ReadByName(listing, "folder").isFolder);

    const FolderEntry link = ReadByName(listing, "link");
    EXPECT_FALSE(link.isFolder);
    EXPECT_EQ(link.lastWritten, (TimeStamp{1200000000, 0}));
    EXPECT_EQ(link.lastAccessed, (TimeStamp{1300000000, 0}));
}

TEST(FolderListingTest, GivesTheSameIdentityToTwoNamesOfOneFile) {
    TempDir dir;
    WriteFile(dir / "a");
    WriteFile(dir / "c");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    const FolderListing listing = FolderListing::Open(dir.path() + "/");
    ASSERT_EQ(listing.size(), 3u);

    // Sorting puts the names at known indexes: a is 0, its hard link b is 1, and the separate file
    // c is 2.
    std::vector<FileIdentity> identities(3);
    FolderEntry entry;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_FALSE(listing.ReadEntry(i, entry, identities[i]));
    }
    EXPECT_EQ(identities[0], identities[1]);
    EXPECT_NE(identities[0], identities[2]);
    // Equal identities must hash alike for use as keys in a hash container. Nothing is asserted
    // about the hash of c, because different identities may collide.
    EXPECT_EQ(FileIdentityHash{}(identities[0]), FileIdentityHash{}(identities[1]));
}

TEST(FolderListingTest, RecordsTheBirthTimeWhereTheFileSystemKeepsOne) {
    TempDir dir;
    // Taken before the file is made, so that it is a lower bound for the birth time. Both bounds
    // are whole seconds, hence the inclusive comparisons.
    const auto before = static_cast<std::int64_t>(::time(nullptr));
    WriteFile(dir / "new");
    const FolderListing listing = FolderListing::Open(dir.path() + "/");
    const FolderEntry entry = ReadByName(listing, "new");
    if (!entry.created) {
        GTEST_SKIP() << "this file system records no birth time";
    }
    EXPECT_GE(entry.created->seconds, before);
    EXPECT_LE(entry.created->seconds, static_cast<std::int64_t>(::time(nullptr)));
}

TEST(FolderListingTest, AFolderThatCannotBeOpenedListsNothing) {
    TempDir dir;
    WriteFile(dir / "file");
    ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);

    const FolderListing missing = FolderListing::Open(dir / "missing/");
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(missing.size(), 0u);

    // The file exists, so the error must be distinct from that of a missing path.
    const FolderListing notAFolder = FolderListing::Open(dir / "file/");
    EXPECT_EQ(notAFolder.error(), std::errc::not_a_directory);
    EXPECT_EQ(notAFolder.size(), 0u);

    EXPECT_EQ(FolderListing::Open("").error(), std::errc::no_such_file_or_directory);
}

TEST(FolderListingTest, TheGivenPathMayGoThroughALinkButASubfolderNever) {
    TempDir dir;
    // Nothing creates "real" beforehand; the test relies on WriteFile making the parent folder.
    WriteFile(dir / "real/inside");
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);

    const FolderListing throughLink = FolderListing::Open(dir / "link/");
    EXPECT_EQ(Names(throughLink), std::vector<std::string>{"inside"});

    const FolderListing parent = FolderListing::Open(dir.path() + "/");
    // The same link that Open accepted above is refused when named as a child of an open parent.
    // The parent listing has to be opened first, since its descriptor is what the name is looked
    // up in.
    const FolderListing sub = FolderListing::OpenSubfolder(parent.fd(), "link", dir / "link/");
    EXPECT_EQ(sub.error(), std::errc::not_a_directory);
    EXPECT_EQ(sub.size(), 0u);

    const FolderListing real = FolderListing::OpenSubfolder(parent.fd(), "real", dir / "real/");
    EXPECT_FALSE(real.error());
    EXPECT_EQ(Names(real), std::vector<std::string>{"inside"});
    // The full path starts with the path given as third argument to OpenSubfolder, followed by the
    // entry's name.
    EXPECT_EQ(ReadByName(real, "inside").fullPath, dir / "real/inside");
}

TEST(FolderListingTest, IsASnapshotTakenBeforeAnythingChanges) {
    TempDir dir;
    WriteFile(dir / "a");
    WriteFile(dir / "b");
    const FolderListing listing = FolderListing::Open(dir.path() + "/");
    WriteFile(dir / "c");
    ASSERT_EQ(::unlink((dir / "b").c_str()), 0);

    EXPECT_EQ(Names(listing), (std::vector<std::string>{"a", "b"}));
    FolderEntry entry;
    FileIdentity identity;
    // Index 1 is still "b", but its details are fetched now, after the unlink, so the read reports
    // the missing file instead of returning remembered data.
    EXPECT_EQ(listing.ReadEntry(1, entry, identity), std::errc::no_such_file_or_directory);
}

TEST(FolderListingTest, ListsAFolderLargerThanOneReadOfTheSystem) {
    TempDir dir;
    // The names are 47 to 50 bytes long, 248,890 bytes in total, which is more than three times 64
    // KiB even before the system's own data for each entry.
    constexpr int kCount = 5000;
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
        // Long names so the entries span many 64 KiB reads.
        std::string name = "entry-with-a-rather-long-name-to-fill-buffers-" + std::to_string(i);
        WriteFile(dir / name);
        expected.push_back(name);
    }
    // The names were made in numeric order, but the listing sorts by bytes, where "-10" comes
    // before "-2".
    std::sort(expected.begin(), expected.end());

    const FolderListing listing = FolderListing::Open(dir.path() + "/");
    EXPECT_EQ(Names(listing), expected);
}

TEST(FolderListingTest, RecognisesTheTransferLayersUnfinishedCopies) {
    // The match needs the whole prefix, including its final hyphen, at the very start of the name.
    // What follows the prefix may be empty.
    EXPECT_TRUE(IsTransferPart(".norvane-part-1234"));
    EXPECT_TRUE(IsTransferPart(".norvane-part-"));
    EXPECT_FALSE(IsTransferPart(".norvane-part"));
    EXPECT_FALSE(IsTransferPart("x.norvane-part-1"));
}

TEST(FolderListingTest, EnsureTrailingSlashAddsOneOnlyWhenMissing) {
    // A backslash is an ordinary character here, so a path ending in one still gets a slash.
    for (const auto& [given, expected] : std::vector<std::pair<std::string, std::string>>{
             {"a", "a/"}, {"a/", "a/"}, {"/", "/"}, {"", "/"}, {"a\\", "a\\/"}}) {
        // EnsureTrailingSlash edits its argument in place, so it gets a copy and the constant case
        // value stays available for the failure message.
        std::string path = given;
        EnsureTrailingSlash(path);
        EXPECT_EQ(path, expected) << given;
    }
}

}  // namespace
}  // namespace norvane
