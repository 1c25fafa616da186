// norvane-sort itself, run as a script runs it (standard input not a
// terminal), on real folders with chosen time stamps.

#include <fcntl.h>
#include <locale.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/journal_text.h"
#include "tests/support/loop_image.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"

namespace norvane::testing {
namespace {

using Lines = std::vector<std::string>;

// access() follows symbolic links, so a link whose target is gone counts as missing. A path below
// a folder that may not be searched gives false as well, so a false here is not proof that the
// name is free.
bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Cuts `text` at each `end` and returns the pieces without it. "a\r\nb\r\n" gives "a" and "b":
// `start` goes 0, 3, 6 and ends at the text's size. Empty text gives no lines. Every line must be
// finished: a rest after the last `end` is reported as a test failure and is not in the result.
Lines SplitLines(const std::string& text, const std::string& end) {
    Lines lines;
    std::string::size_type start = 0;
    // The step expression searches from `start`, which the body has just moved past the line end
    // it found; searching from `at` would find the same one again without end.
    for (auto at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// An empty `part` is found in any text, so a table of cases has to treat an empty expectation on
// its own, as the conflict test does by comparing with "" instead.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test its own folder, in which the program runs, and keeps the program's state (log
// and journals) below that folder too. The usual order in a test is: build a tree with chosen
// stamps, wait with LetTheClockPassASecond(), run Sort(), then compare trees, log and messages.
class NorvaneSortTest : public ::testing::Test {
protected:
    // Runs the program to its end, started in the test folder, so relative arguments such as
    // "Photos" or "--log=run.log" mean paths inside it. `program` can be swapped for the build
    // with faults or for a wrapper such as setpriv.
    ProgramResult Sort(const std::vector<std::string>& args,
                       const std::string& program = NORVANE_SORT_PROGRAM,
                       std::map<std::string, std::string> environment = {}) {
        // emplace() does nothing when the key is there already, so a value the caller passed wins
        // over these defaults. That is how the device error test gets its own NORVANE_FAULT
        // through; operator[] or insert_or_assign would overwrite it.
        environment.emplace("TZ", "UTC0");
        environment.emplace("XDG_STATE_HOME", m_dir / "state");
        environment.emplace("NORVANE_FAULT", "");
        return RunProgram({program, args, m_dir.path(), environment});
    }

    // Describes a run without starting it, for tests that need the process while it lives, a
    // terminal as its input, or a broken output. The environment repeats the defaults of Sort()
    // and has to be changed together with them, or both kinds of run would look for logs and
    // journals in different places.
    ProgramStart SortStart(const std::vector<std::string>& args, int inputFd = -1) {
        return {NORVANE_SORT_PROGRAM,
                args,
                m_dir.path(),
                {{"TZ", "UTC0"}, {"XDG_STATE_HOME", m_dir / "state"}, {"NORVANE_FAULT", ""}},
                inputFd};
    }

    // The walk leaves alone what was created in the run's own second or
    // later; the trees of a test are made before it, so wait for the next one.
    // File stamps may be finer and later than time()'s coarse clock, so the
    // second of the last file is read from the fine clock.
    static void LetTheClockPassASecond() {
        timespec made{};
        ::clock_gettime(CLOCK_REALTIME, &made);
        // The loop leaves only when time() shows a later second than `made`: with files made in
        // second 100 it ends at 101, however little of second 100 was left. It costs up to about a
        // second, so tests build all their trees first and wait once.
        while (std::time(nullptr) <= made.tv_sec) {
            ::usleep(20'000);
        }
    }

    // Where the log goes without --log. The path follows from the XDG_STATE_HOME that Sort() and
    // SortStart() set to the folder "state".
    std::string DefaultLog() const { return m_dir / "state/norvane/log.txt"; }
    // The text with every "@/" standing for the test folder's full path and
    // its '/': the program works on FOLDER's full path, whatever was typed.
    std::string At(std::string text) const {
        // Only the '@' is replaced, the '/' after it stays: with the test folder /tmp/t,
        // "@/Photos" becomes "/tmp/t/Photos". The search goes on behind the inserted path and its
        // '/', so a "@/" inside the folder's own path is not expanded again, which could go on for
        // ever.
        for (auto at = text.find("@/"); at != std::string::npos;
             at = text.find("@/", at + m_dir.path().size() + 1)) {
            text.replace(at, 1, m_dir.path());
        }
        return text;
    }
    Lines At(Lines lines) const {
        for (std::string& line : lines) {
            line = At(line);
        }
        return lines;
    }
    // The log's lines end in CR LF. A line ended by a bare LF would not be split off and would
    // show up as a failure in SplitLines() or as a wrong line in the comparison.
    Lines LogLines(const std::string& path) const { return SplitLines(ReadFile(path), "\r\n"); }

    // Photos/ with two files of 2011, one of 2012, a hidden file and a
    // subfolder Trip (dated 2011) holding a file of 2013.
    void MakePhotos(const std::string& root = "Photos") {
        const std::string photos = m_dir / root;
        WriteFile(photos + "/a.jpg", "a");
        SetTimes(photos + "/a.jpg", LocalSeconds(2011, 3, 14, 15, 9, 26));
        WriteFile(photos + "/b.png", "bb");
        // The access time lies in another year than the modification time (2016 against 2012), so
        // a run that used the wrong one of the two would put the file in a visibly wrong group.
        SetTimes(photos + "/b.png", LocalSeconds(2012, 7, 1), LocalSeconds(2016, 2, 29));
        WriteFile(photos + "/.hidden", "h");
        // The last second of 2011. Together with c.jpg, which has the first second of 2013, it
        // catches a slip in the time zone in either direction: an hour too late makes this one
        // 2012, an hour too early makes that one 2012.
        SetTimes(photos + "/.hidden", LocalSeconds(2011, 12, 31, 23, 59, 59));
        WriteFile(photos + "/Trip/c.jpg", "ccc");
        SetTimes(photos + "/Trip/c.jpg", LocalSeconds(2013, 1, 1, 0, 0, 0),
                 LocalSeconds(2015, 11, 23));
        // The folder is stamped last because creating c.jpg inside it sets its modification time
        // to now. Its own year, 2011, differs from its file's 2013, which shows whether Trip was
        // moved as a whole by its own date or its file by the file's.
        SetTimes(photos + "/Trip", LocalSeconds(2011, 5, 5), LocalSeconds(2014, 4, 4));
    }

    TempDir m_dir;
    // The test process works in the same zone as the one handed to the program, so the stamps
    // built with LocalSeconds() and the folder names the program derives from them agree on every
    // machine.
    ScopedTimeZone m_zone{"UTC0"};
};

TEST_F(NorvaneSortTest, DefaultsBackUpBesideTheFolderAndGroupByYear) {
    MakePhotos();
    // Taken before the run, since afterwards the original arrangement exists only in the backup,
    // which is then compared with this list.
    const Lines before = ListTree(m_dir / "Photos");
    LetTheClockPassASecond();

    // A trailing slash, as shell completion adds it, changes nothing.
    const ProgramResult result = Sort({"Photos/"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ListTree(m_dir / "Photosbackup"), before);
    // Trip went into 2011 as one item with c.jpg still in it, although c.jpg is of 2013. The
    // listing is in byte order: '.' comes before capitals, and capitals before small letters.
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"2011/", "2011/.hidden", "2011/Trip/", "2011/Trip/c.jpg", "2011/a.jpg",
                     "2012/", "2012/b.png"}));
    // A file gives two lines, the move and then a "MoveFileToNorvane:" line with the folder it
    // came from; the folder Trip, moved whole, gives only the first. Items are handled in byte
    // order of their names, and " to " is followed by a second space.
    EXPECT_EQ(LogLines(DefaultLog()), At(Lines{
                                          "@/Photos/.hidden to  @/Photos/2011/.hidden",
                                          "MoveFileToNorvane: @/Photos/",
                                          "@/Photos/Trip to  @/Photos/2011/Trip",
                                          "@/Photos/a.jpg to  @/Photos/2011/a.jpg",
                                          "MoveFileToNorvane: @/Photos/",
                                          "@/Photos/b.png to  @/Photos/2012/b.png",
                                          "MoveFileToNorvane: @/Photos/",
                                      }));
    // Four items were placed, not five files' worth of work: .hidden, a.jpg, b.png and Trip, which
    // counts once whatever it holds. The whole output is compared, so a new summary line has to be
    // added here.
    EXPECT_EQ(result.out, At("Backup: @/Photosbackup\n") +
                              "Placed: 4\n"
                              "Skipped: 0\n"
                              "Failed: 0\n"
                              "Left alone (newer than the run): 0\n"
                              "Folders removed: 0\n"
                              "Log: " +
                              DefaultLog() + "\n");
}

TEST_F(NorvaneSortTest, OptionsReachTheRun) {
    MakePhotos();
    LetTheClockPassASecond();

    // Every option differs from its default, so one that was parsed but not passed on would leave
    // its mark in the tree, the log or the summary.
    const ProgramResult result =
        Sort({"--time=accessed", "--depth=day", "--layout=joined", "--subfolders=recurse",
              "--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(Exists(m_dir / "Photosbackup"));
    EXPECT_FALSE(Exists(DefaultLog()));
    // Files whose access time was not set have it equal to their modification time.
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"20111231/", "20111231/.hidden", "2011314/", "2011314/a.jpg", "2016229/",
                     "2016229/b.png", "Trip/", "Trip/20151123/", "Trip/20151123/c.jpg"}));
    // Trip is walked in its place in the name order, between .hidden and a.jpg, and its walk ends
    // with a "NorvaneTree:" line naming the folder that holds it. The log itself lies in the test
    // folder because a relative --log starts from the working folder.
    EXPECT_EQ(LogLines(m_dir / "run.log"),
              At(Lines{
                  "@/Photos/.hidden to  @/Photos/20111231/.hidden",
                  "MoveFileToNorvane: @/Photos/",
                  "@/Photos/Trip/c.jpg to  @/Photos/Trip/20151123/c.jpg",
                  "MoveFileToNorvane: @/Photos/Trip/",
                  "NorvaneTree: @/Photos/",
                  "@/Photos/a.jpg to  @/Photos/2011314/a.jpg",
                  "MoveFileToNorvane: @/Photos/",
                  "@/Photos/b.png to  @/Photos/2016229/b.png",
                  "MoveFileToNorvane: @/Photos/",
              }));
    // rfind() with position 0 can match only at the start, so this asks whether the output begins
    // with the text. It also shows that --no-backup leaves out the "Backup:" line that would
    // otherwise come first.
    EXPECT_EQ(result.out.rfind("Placed: 4\n", 0), 0U) << result.out;
}

TEST_F(NorvaneSortTest, DateTakenWithPaddedNamesAndASidecar) {
    const std::string photos = m_dir / "Photos";
    MakePhoto(photos + "/IMG_1.jpg", PhotoFormat::Jpeg, {"2011:03:04 05:06:07", {}, {}, {}, {}});
    SetTimes(photos + "/IMG_1.jpg", LocalSeconds(2020, 10, 11));
    WriteFile(photos + "/IMG_1.xmp", "<x:xmpmeta/>");
    // Photo, sidecar and note are stamped in three different years, 2020, 2019 and 2018. The
    // sidecar's place under 2011/03/04 can therefore only come from its photo's date taken.
    SetTimes(photos + "/IMG_1.xmp", LocalSeconds(2019, 12, 13));
    WriteFile(photos + "/notes.txt", "n");
    SetTimes(photos + "/notes.txt", LocalSeconds(2018, 1, 2));
    LetTheClockPassASecond();

    const ProgramResult result =
        Sort({"--time=taken", "--names=padded", "--depth=day", "--no-backup", "Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The note has no date taken and falls back to its modification time, 2 January 2018. Padded
    // names write month and day with two digits, "01/02", where plain ones would be "1/2".
    EXPECT_EQ(ListTree(photos), (Lines{"2011/", "2011/03/", "2011/03/04/", "2011/03/04/IMG_1.jpg",
                                       "2011/03/04/IMG_1.xmp", "2018/", "2018/01/", "2018/01/02/",
                                       "2018/01/02/notes.txt"}));
    // The sidecar is counted on a line of its own and not under any date source, so the three
    // files give 1, 1 and 1. The five lines are one text and must follow each other in this order.
    EXPECT_TRUE(Contains(result.out,
                         "Grouped by date taken: 1\n"
                         "Grouped by date from an export's JSON file: 0\n"
                         "Grouped by date in the file name: 0\n"
                         "Grouped by modification time (no date taken): 1\n"
                         "Sidecars with their photo or video: 1\n"))
        << result.out;
}

TEST_F(NorvaneSortTest, TheDryRunAndTheSummarySayWhereEachDateCameFrom) {
    const std::string photos = m_dir / "Photos";
    MakePhoto(photos + "/IMG_1.jpg", PhotoFormat::Jpeg, {"2011:03:04 05:06:07", {}, {}, {}, {}});
    MakePhoto(photos + "/IMG_2.jpg", PhotoFormat::Jpeg, {});
    // 1488542400 is 2017-03-03 12:00:00 UTC, which gives the photo and its JSON file the group
    // 2017.
    WriteFile(photos + "/IMG_2.jpg.json", R"({"photoTakenTime":{"timestamp":"1488542400"}})");
    MakePhoto(photos + "/IMG_20190314_123005.jpg", PhotoFormat::Jpeg, {});
    WriteFile(photos + "/notes.txt", "n");
    for (const char* name :
         {"IMG_1.jpg", "IMG_2.jpg", "IMG_2.jpg.json", "IMG_20190314_123005.jpg", "notes.txt"}) {
        // All files get the same modification year, 2018, so each of the years 2011, 2017 and 2019
        // in the output proves that another source was used. Stamping comes after all the writing,
        // which would set the times to now.
        SetTimes(photos + "/" + name, LocalSeconds(2018, 1, 2));
    }
    LetTheClockPassASecond();

    // The two dry runs come before the real one and leave the tree as it is, so all three work on
    // the same files.
    const ProgramResult all = Sort({"--dry-run", "--time=taken", "Photos"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_TRUE(Contains(all.out,
                         "IMG_1.jpg -> 2011/IMG_1.jpg (date taken from the file)\n"
                         "IMG_2.jpg -> 2017/IMG_2.jpg (date from the export's JSON file)\n"
                         "IMG_2.jpg.json -> 2017/IMG_2.jpg.json (date from the export's JSON "
                         "file)\n"
                         "IMG_20190314_123005.jpg -> 2019/IMG_20190314_123005.jpg (date from "
                         "file name)\n"
                         "notes.txt -> 2018/notes.txt (date from modification time)\n"))
        << all.out;
    // With only "embedded,modified" allowed, neither the JSON file nor the date in the name
    // IMG_20190314_123005 may be used; these files all fall back to 2018.
    const ProgramResult noNames =
        Sort({"--dry-run", "--time=taken", "--date-sources=embedded,modified", "Photos"});
    EXPECT_TRUE(Contains(noNames.out,
                         "IMG_2.jpg -> 2018/IMG_2.jpg (date from modification time)\n"
                         "IMG_2.jpg.json -> 2018/IMG_2.jpg.json (date from modification time)\n"
                         "IMG_20190314_123005.jpg -> 2018/IMG_20190314_123005.jpg (date from "
                         "modification time)\n"))
        << noNames.out;

    const ProgramResult result = Sort({"--time=taken", "--no-backup", "Photos"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each source gets one file: IMG_1 its own date, IMG_2 the JSON file's, IMG_20190314_123005
    // its name's and notes.txt the modification time. IMG_2.jpg.json is the one sidecar.
    EXPECT_TRUE(Contains(result.out,
                         "Grouped by date taken: 1\n"
                         "Grouped by date from an export's JSON file: 1\n"
                         "Grouped by date in the file name: 1\n"
                         "Grouped by modification time (no date taken): 1\n"
                         "Sidecars with their photo or video: 1\n"))
        << result.out;
    EXPECT_TRUE(Exists(photos + "/2019/IMG_20190314_123005.jpg"));
}

TEST_F(NorvaneSortTest, EveryDepthInBothLayouts) {
    // The expected group folder for one depth. `nested` carries its last '/' already, `joined`
    // does not; the check adds it.
    struct Case {
        std::string depth;
        std::string nested;
        std::string joined;
    };
    // The stamp is 2011-03-14 15:09:26, so month, and for the deeper levels minute, show that
    // numbers below ten stay single digits: the minute level joined is 2011, 3, 14, 15, 9, hence
    // "2011314159".
    const Case cases[] = {
        {"year", "2011/", "2011"},
        {"month", "2011/3/", "20113"},
        {"day", "2011/3/14/", "2011314"},
        {"hour", "2011/3/14/15/", "201131415"},
        {"minute", "2011/3/14/15/9/", "2011314159"},
        {"second", "2011/3/14/15/9/26/", "201131415926"},
    };
    for (const Case& c : cases) {
        for (const std::string layout : {"nested", "joined"}) {
            const std::string root = c.depth + "-" + layout;
            // '/' binds more tightly than '+', so the test folder and `root` are joined first and
            // the rest is appended to that text.
            WriteFile(m_dir / root + "/a.jpg", "a");
            SetTimes(m_dir / root + "/a.jpg", LocalSeconds(2011, 3, 14, 15, 9, 26));
        }
    }
    // All twelve folders are made before this one wait; waiting inside the loop would add up to a
    // second for each.
    LetTheClockPassASecond();
    for (const Case& c : cases) {
        for (const std::string layout : {"nested", "joined"}) {
            const std::string root = c.depth + "-" + layout;
            const ProgramResult result =
                Sort({"--no-backup", "--depth=" + c.depth, "--layout=" + layout,
                      "--log=" + root + ".log", root});
            EXPECT_EQ(result.exitCode, 0) << root << ": " << result.err;
            // For "hour" this gives "2011/3/14/15/" when nested and "201131415/" when joined, so
            // the file's path is the folder, the group and the name with no further separator.
            const std::string group = layout == "nested" ? c.nested : c.joined + "/";
            EXPECT_TRUE(Exists(m_dir / root + "/" + group + "a.jpg"))
                << root << " has: " << ::testing::PrintToString(ListTree(m_dir / root));
            // Only the first log line is looked at: the move of the folder's single file. Each run
            // has a log of its own so that this line surely belongs to it.
            EXPECT_EQ(LogLines(m_dir / root + ".log").front(),
                      At("@/" + root + "/a.jpg to  @/" + root + "/" + group + "a.jpg"));
        }
    }
}

TEST_F(NorvaneSortTest, LeaveKeepsSubfoldersAndTheUsersEmptyFolders) {
    MakePhotos();
    // Two empty folders, one in the other, that no run made. They must still be there afterwards:
    // the run may take away only what it emptied or made itself, and the summary must count no
    // removed folder.
    MakeFolders(m_dir / "Photos/empty/emptier");
    LetTheClockPassASecond();

    const ProgramResult result =
        Sort({"--subfolders=leave", "--depth=month", "--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Trip keeps its place and its file, since with "leave" only the files directly in Photos are
    // sorted. Month folders are not padded, so "2011/12/" is listed before "2011/3/" in byte
    // order.
    EXPECT_EQ(
        ListTree(m_dir / "Photos"),
        (Lines{"2011/", "2011/12/", "2011/12/.hidden", "2011/3/", "2011/3/a.jpg", "2012/",
               "2012/7/", "2012/7/b.png", "Trip/", "Trip/c.jpg", "empty/", "empty/emptier/"}));
    EXPECT_TRUE(Contains(result.out, "\nFolders removed: 0\n")) << result.out;
}

TEST_F(NorvaneSortTest, ASecondRunChangesNothing) {
    for (const std::string subfolders : {"move", "leave", "recurse"}) {
        for (const std::string layout : {"nested", "joined"}) {
            const std::string root = subfolders + "-" + layout;
            // Each pairing of the two options gets its own copy of the photos under its own name,
            // for instance "move-joined", so no run meets the group folders of another pairing.
            MakePhotos(root);
        }
    }
    LetTheClockPassASecond();
    for (const std::string subfolders : {"move", "leave", "recurse"}) {
        for (const std::string layout : {"nested", "joined"}) {
            const std::string root = subfolders + "-" + layout;
            const std::vector<std::string> args{"--no-backup",        "--log=run.log",
                                                "--depth=day",        "--subfolders=" + subfolders,
                                                "--layout=" + layout, root};
            // A first run that failed would make the comparison with the second one meaningless,
            // so the test ends here rather than going on.
            ASSERT_EQ(Sort(args).exitCode, 0) << root;
            const Lines sorted = ListTree(m_dir / root);

            const ProgramResult again = Sort(args);

            EXPECT_EQ(again.exitCode, 0) << root << ": " << again.err;
            EXPECT_EQ(ListTree(m_dir / root), sorted) << root;
            // Nothing placed and nothing skipped: the second run has to know the group folders as
            // such. If it took them for ordinary subfolders, "move" would sort them into new
            // groups and "recurse" would group their files once more inside them.
            EXPECT_EQ(again.out.rfind("Placed: 0\nSkipped: 0\nFailed: 0\n", 0), 0U)
                << root << ": " << again.out;
        }
    }
}

TEST_F(NorvaneSortTest, SameAsLastTakesTheLastRunsSettingsWhereNoOptionIsGiven) {
    MakePhotos();
    // Lists the whole test folder, not just Photos, so that a state folder, log or journal made by
    // the refused run would be noticed too.
    const Lines untouched = ListTree(m_dir.path());
    // Without an earlier finished run there is nothing to take the settings from. That ends with
    // exit code 2, as wrong usage does, and not with a sort by the defaults.
    const ProgramResult never = Sort({"--same-as-last", "--no-backup", "Photos"});
    EXPECT_EQ(never.exitCode, 2);
    EXPECT_EQ(never.out, "");
    EXPECT_TRUE(Contains(never.err, At("norvane-sort: @/Photos has no earlier run that ran to its "
                                       "end, so --same-as-last has no settings to take; nothing "
                                       "was done\n")))
        << never.err;
    EXPECT_EQ(ListTree(m_dir.path()), untouched);

    LetTheClockPassASecond();
    // This run leaves the settings that the later one picks up. None of the four grouping options
    // has its default value, so a setting that was lost would change the names in the final tree.
    ASSERT_EQ(Sort({"--depth=day", "--layout=joined", "--names=padded", "--subfolders=leave",
                    "--no-backup", "--log=run.log", "Photos"})
                  .exitCode,
              0);
    WriteFile(m_dir / "Photos/new.jpg", "n");
    SetTimes(m_dir / "Photos/new.jpg", LocalSeconds(2014, 2, 3));
    // new.jpg was created after the first wait, so a second one is needed before it counts as
    // older than the run.
    LetTheClockPassASecond();

    // An option given beside --same-as-last replaces that one setting; depth, names and subfolders
    // still come from the earlier run.
    const ProgramResult again =
        Sort({"--same-as-last", "--layout=nested", "--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The settings really used are announced on the error output. --time=modified appears although
    // neither run was given it, so the defaults are recorded and repeated as well.
    EXPECT_TRUE(Contains(again.err,
                         " UTC: --time=modified --depth=day --layout=nested "
                         "--names=padded --subfolders=leave\n"))
        << again.err;
    // The day, the padded names and "leave" of the last run; the layout given.
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"20110314/", "20110314/a.jpg", "20111231/", "20111231/.hidden", "20120701/",
                     "20120701/b.png", "2014/", "2014/02/", "2014/02/03/", "2014/02/03/new.jpg",
                     "Trip/", "Trip/c.jpg"}));
}

TEST_F(NorvaneSortTest, SameAsLastRenamesAsTheLastRunDid) {
    WriteFile(m_dir / "Photos/IMG_1.JPG", "a");
    SetTimes(m_dir / "Photos/IMG_1.JPG", LocalSeconds(2011, 3, 14, 15, 9, 26));
    LetTheClockPassASecond();
    // The folder template, the name template and the change of the ending are all settings that
    // the next run has to repeat, so all three are given here and none below.
    ASSERT_EQ(Sort({"--folders=%Y/%m", "--rename=%Y%m%d-{name}", "--ext=lower", "--no-backup",
                    "--log=run.log", "Photos"})
                  .exitCode,
              0);
    WriteFile(m_dir / "Photos/IMG_2.JPG", "b");
    SetTimes(m_dir / "Photos/IMG_2.JPG", LocalSeconds(2014, 2, 3));
    LetTheClockPassASecond();

    const ProgramResult again = Sort({"--same-as-last", "--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(again.exitCode, 0) << again.err;
    // --subfolders=move is printed although it was not given. --depth, --layout and --names are
    // absent, since the folder template takes their place.
    EXPECT_TRUE(Contains(again.err,
                         " UTC: --time=modified --folders=%Y/%m --subfolders=move "
                         "--rename=%Y%m%d-{name} --ext=lower\n"))
        << again.err;
    // The first photo keeps "20110314-IMG_1.jpg" and is not renamed once more to a name with two
    // dates, because files already in group folders are not sorted again.
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"2011/", "2011/03/", "2011/03/20110314-IMG_1.jpg", "2014/", "2014/02/",
                     "2014/02/20140203-IMG_2.jpg"}));
}

// The month names of --name-language are the last run's too, not the
// desktop's, so a repeated run finds its folders again.
TEST_F(NorvaneSortTest, SameAsLastWritesTheMonthNamesInTheLastRunsLanguage) {
    // Only asks whether the C library can load the German locale: newlocale() returns a null
    // handle when it cannot. The handle is given back at once, as the names are produced by the
    // program and not by the test.
    if (const locale_t german = ::newlocale(LC_TIME_MASK, "de_DE.UTF-8", nullptr)) {
        ::freelocale(german);
    } else {
        GTEST_SKIP() << "German (de_DE.UTF-8) is not installed here";
    }
    WriteFile(m_dir / "Photos/IMG_1.JPG", "a");
    SetTimes(m_dir / "Photos/IMG_1.JPG", LocalSeconds(2011, 3, 14));
    LetTheClockPassASecond();
    ASSERT_EQ(Sort({"--folders=%Y/%B", "--name-language=de", "--no-backup", "--log=run.log",
                    "Photos"})
                  .exitCode,
              0);
    // Of the same month as the first photo on purpose. In another language the second run would
    // make a second folder, such as "March", beside the German one.
    WriteFile(m_dir / "Photos/IMG_2.JPG", "b");
    SetTimes(m_dir / "Photos/IMG_2.JPG", LocalSeconds(2011, 3, 20));
    LetTheClockPassASecond();

    const ProgramResult again = Sort({"--same-as-last", "--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(Contains(again.err, " --name-language=de")) << again.err;
    // \xC3\xA4 is "ä" in UTF-8. The hexadecimal escape ends at the 'r', which is no hexadecimal
    // digit, so the literal needs no splitting; a following letter from a to f would.
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"2011/", "2011/M\xC3\xA4rz/", "2011/M\xC3\xA4rz/IMG_1.JPG",
                     "2011/M\xC3\xA4rz/IMG_2.JPG"}));
}

TEST_F(NorvaneSortTest, AFolderTemplateNamesTheGroupsAndASecondRunChangesNothing) {
    MakePhotos();
    LetTheClockPassASecond();
    const std::vector<std::string> args{"--no-backup", "--log=run.log", "--folders=%Y/%m %B/%d",
                                        "--name-language=en", "Photos"};

    // Here the language comes from the environment instead of --name-language: with LC_ALL=C the
    // month names are English, which gives the preview the same "March" as the real run below.
    const ProgramResult preview = Sort({"--dry-run", "--folders=%Y/%m %B/%d", "Photos"},
                                       NORVANE_SORT_PROGRAM, {{"LC_ALL", "C"}});
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    // The new path is in quotes because "03 March" holds a space; the old name needs none and
    // stands bare.
    EXPECT_TRUE(Contains(preview.out, "a.jpg -> '2011/03 March/14/a.jpg'")) << preview.out;

    const ProgramResult first = Sort(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const Lines sorted = ListTree(m_dir / "Photos");
    // Trip goes by its own date, 5 May 2011, and so lands in "05 May/05" with its file inside it.
    // Here a level of the template holds a space and the month twice, as number and as name.
    EXPECT_EQ(sorted,
              (Lines{"2011/", "2011/03 March/", "2011/03 March/14/", "2011/03 March/14/a.jpg",
                     "2011/05 May/", "2011/05 May/05/", "2011/05 May/05/Trip/",
                     "2011/05 May/05/Trip/c.jpg", "2011/12 December/", "2011/12 December/31/",
                     "2011/12 December/31/.hidden", "2012/", "2012/07 July/", "2012/07 July/01/",
                     "2012/07 July/01/b.png"}));

    // The folders of a template have to be recognised again just as those of --depth are, or this
    // run would move "2011" and "2012" themselves.
    const ProgramResult again = Sort(args);

    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ListTree(m_dir / "Photos"), sorted);
    EXPECT_EQ(again.out.rfind("Placed: 0\nSkipped: 0\nFailed: 0\n", 0), 0U) << again.out;
}

TEST_F(NorvaneSortTest, RenamedFilesAndTheirSidecarsGetTheirOldNamesBackOnUndo) {
    WriteFile(m_dir / "Photos/IMG_1.JPG", "photo");
    WriteFile(m_dir / "Photos/IMG_1.xmp", "edits");
    SetTimes(m_dir / "Photos/IMG_1.JPG", LocalSeconds(2019, 3, 14, 12, 30, 5));
    // The sidecar's own stamp is of 2018, a year that appears nowhere in the results: both folder
    // and new name must come from the photo.
    SetTimes(m_dir / "Photos/IMG_1.xmp", LocalSeconds(2018, 1, 1));
    LetTheClockPassASecond();
    const Lines before = ListTree(m_dir / "Photos");

    // A bad template is refused with where and why, and nothing is made.
    const ProgramResult refused = Sort({"--rename=%Y/%m", "Photos"});
    EXPECT_EQ(refused.exitCode, 2);
    // Characters are counted from 1: in '%Y/%m' the '/' is the third one. A new file name cannot
    // hold it, though a folder template may.
    EXPECT_TRUE(Contains(refused.err, "--rename: at character 3 of '%Y/%m'")) << refused.err;
    EXPECT_EQ(ListTree(m_dir / "Photos"), before);
    EXPECT_FALSE(Exists(m_dir / "Photosbackup"));

    const std::vector<std::string> args{"--no-backup", "--log=run.log",
                                        "--depth=day", "--rename=%Y%m%d-%H%M%S",
                                        "--ext=lower", "Photos"};
    // The preview takes exactly the arguments of the real run plus --dry-run, so the names it
    // shows can be compared with what that run makes.
    std::vector<std::string> preview = args;
    preview.insert(preview.begin(), "--dry-run");
    const ProgramResult planned = Sort(preview);
    EXPECT_EQ(planned.exitCode, 0) << planned.err;
    // 12:30:05 becomes "123005" through the name template, while the folders come from --depth and
    // stay without zeros, "2019/3/14". Photo and sidecar share the new stem, and only the ending
    // tells them apart.
    EXPECT_TRUE(Contains(planned.out, "IMG_1.JPG -> 2019/3/14/20190314-123005.jpg")) << planned.out;
    EXPECT_TRUE(Contains(planned.out, "IMG_1.xmp -> 2019/3/14/20190314-123005.xmp")) << planned.out;

    const ProgramResult sorted = Sort(args);
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{"2019/", "2019/3/", "2019/3/14/", "2019/3/14/20190314-123005.jpg",
                     "2019/3/14/20190314-123005.xmp"}));

    // Undo needs none of the sorting options. That the capital letters of ".JPG" come back shows
    // that the old names are kept somewhere and not worked out from the new ones.
    const ProgramResult undone = Sort({"--undo", "--log=run.log", "Photos"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(ListTree(m_dir / "Photos"), before);
}

// A run made to look as though it ran long ago: its start record and its
// journal's last write both in 2020.
void Backdate(const std::string& journal) {
    std::string text = ReadJournalText(journal);
    const std::string key = "\"started\":\"";
    const std::size_t at = text.find(key);
    // A failed ASSERT returns from this function only, which is also why it has to return void;
    // the calling test goes on.
    ASSERT_NE(at, std::string::npos) << text;
    // 19 is the length of "2020-01-01T12:00:00", so exactly date and time are replaced and
    // whatever follows them in the record stays. A new text of another length needs another
    // number.
    text.replace(at + key.size(), 19, "2020-01-01T12:00:00");
    // 1577880000 is 2020-01-01 12:00:00 UTC, the same moment as in the record. The stamp is set on
    // the path that WritePlainJournal() returns, and only after writing, which would set it to
    // now.
    SetTimes(WritePlainJournal(journal, text), 1577880000);
}

TEST_F(NorvaneSortTest, ForgetRunsRemovesOldRunsAndSaysWhichButKeepsTheNewest) {
    MakePhotos();
    LetTheClockPassASecond();
    ASSERT_EQ(Sort({"--no-backup", "Photos"}).exitCode, 0);
    const Lines first = SplitLines(Sort({"--list-runs", "Photos"}).out, "\n");
    ASSERT_EQ(first.size(), 1u);
    // A line of --list-runs starts with the run's id, which ends at the first space. It is also
    // the first part of the journal's file name, as the path below shows.
    const std::string oldId = first.front().substr(0, first.front().find(' '));
    Backdate(m_dir / ("state/norvane/runs/" + oldId + ".sort.jsonl.gz"));
    // Gives the second run something to place, so that the folder has a newer run and the
    // backdated one is no longer its newest.
    WriteFile(m_dir / "Photos/b.jpg", "b");
    LetTheClockPassASecond();
    ASSERT_EQ(Sort({"--no-backup", "Photos"}).exitCode, 0);

    // The newest run of the folder stays however old it is.
    const ProgramResult none = Sort({"--forget-runs=0", "/elsewhere"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "Runs forgotten: 0\n");

    // The backdated run is years past any limit of 30, while the other was made a moment ago and
    // is also the newest of its folder.
    const ProgramResult forgot = Sort({"--forget-runs=30", "Photos"});
    EXPECT_EQ(forgot.exitCode, 0) << forgot.err;
    // Names the removed run by id, by the start time that Backdate() wrote into the record, and by
    // the folder, so the time printed is the one in the journal's start record.
    EXPECT_EQ(forgot.out, "Removed: " + oldId + "  2020-01-01 12:00:00 UTC  " + (m_dir / "Photos") +
                              "\nRuns forgotten: 1\n");
    const Lines left = SplitLines(Sort({"--list-runs", "Photos"}).out, "\n");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left.front().substr(0, oldId.size()), oldId);
    // Without a folder and with 0 as the limit, age protects no run any more. The count of 0 shows
    // that the newest run of a folder is kept for its own sake.
    EXPECT_EQ(Sort({"--forget-runs=0"}).out, "Runs forgotten: 0\n");
}

TEST_F(NorvaneSortTest, ForgetRunsKeepsARunStillGoingUntilItIsGone) {
    WriteFile(m_dir / "T/a.jpg", "incoming");
    SetTimes(m_dir / "T/a.jpg", LocalSeconds(2011, 3, 14));
    // Takes the name that T/a.jpg would get in the group 2011. Without this conflict the run would
    // finish at once instead of waiting with a question.
    WriteFile(m_dir / "T/2011/a.jpg", "existing");
    LetTheClockPassASecond();
    int terminal = -1;
    int programSide = -1;
    // The program gets one side as its standard input and therefore believes that it can ask. The
    // test keeps `terminal` open until the process is gone, since closing it would end the
    // program's read and with it the waiting.
    ASSERT_EQ(::openpty(&terminal, &programSide, nullptr, nullptr, nullptr), 0);
    // It asks about the taken name and waits: nobody answers.
    RunningProgram waiting(SortStart({"--no-backup", "T"}, programSide));
    ::close(programSide);
    const std::string runs = m_dir / "state/norvane/runs";
    // The started program needs a moment to make its journal. 500 tries of 20 ms allow it about 10
    // seconds; after that the size check below fails instead of the test hanging.
    for (int tries = 0; tries < 500 && (!Exists(runs) || ListTree(runs).empty()); ++tries) {
        ::usleep(20'000);
    }
    ASSERT_EQ(ListTree(runs).size(), 1u);
    LetTheClockPassASecond();
    // This run becomes the newest of T, so the waiting one is no longer kept for being the newest.
    // It ends with 1 because its only file is skipped for the conflict.
    ASSERT_EQ(Sort({"--no-backup", "--on-conflict=skip", "T"}).exitCode, 1);

    // Only the fact that its process still lives protects the first run now. After the kill the
    // same command forgets it.
    EXPECT_EQ(Sort({"--forget-runs=0", "T"}).out, "Runs forgotten: 0\n");
    ::kill(waiting.pid(), SIGKILL);
    // Collects the killed child. Until then it would remain as a zombie, whose process id still
    // exists.
    waiting.Wait();
    ::close(terminal);
    const ProgramResult forgot = Sort({"--forget-runs=0", "T"});
    EXPECT_TRUE(Contains(forgot.out, "\nRuns forgotten: 1\n")) << forgot.out;
    // The journal that is left belongs to the second run, which stays as the newest of its folder.
    EXPECT_EQ(ListTree(runs).size(), 1u);
}

TEST_F(NorvaneSortTest, UndoTakesTheLatestRunBackOnceAndListRunsSaysSo) {
    MakePhotos();
    // Occupies the name that Photos/a.jpg would get, which makes the run choose "a (2).jpg". The
    // undo must then give a.jpg its old name and leave this file where it is.
    WriteFile(m_dir / "Photos/2011/a.jpg", "an earlier run's a.jpg");
    const Lines before = ListTree(m_dir / "Photos");
    LetTheClockPassASecond();
    const ProgramResult sorted = Sort({"--no-backup", "--on-conflict=keep-both", "Photos"});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    ASSERT_TRUE(Exists(m_dir / "Photos/2011/a (2).jpg"));

    const ProgramResult listed = Sort({"--list-runs", "Photos"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    const Lines runs = SplitLines(listed.out, "\n");
    ASSERT_EQ(runs.size(), 1u) << listed.out;
    // Four items although one of them had to take another name: a file kept under a second name
    // counts as placed.
    EXPECT_TRUE(Contains(runs[0], "  4 placed  completed")) << runs[0];
    const std::string runId = runs[0].substr(0, runs[0].find(' '));

    const ProgramResult undone = Sort({"--undo", "Photos/"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    // The space after "@/Photos" is part of the check: the folder was typed with a trailing '/',
    // and the message has to show it without one.
    EXPECT_TRUE(Contains(undone.out, "Taking back run " + runId + " of " + At("@/Photos ")))
        << undone.out;
    EXPECT_TRUE(Contains(undone.out, "Moved back: 4\n")) << undone.out;
    EXPECT_EQ(ListTree(m_dir / "Photos"), before);
    // The listing alone could not tell the two a.jpg apart if they had been swapped; the content
    // can.
    EXPECT_EQ(ReadFile(m_dir / "Photos/a.jpg"), "a");
    // Both moves must keep the modification time, or a later sort would put the photo in the group
    // of today.
    EXPECT_EQ(LStat(m_dir / "Photos/a.jpg").st_mtim.tv_sec, LocalSeconds(2011, 3, 14, 15, 9, 26));
    const Lines log = LogLines(DefaultLog());
    // The undo writes its moves to the same log, with the two paths the other way round from the
    // sort's line.
    EXPECT_NE(std::find(log.begin(), log.end(), At("@/Photos/2011/a (2).jpg to  @/Photos/a.jpg")),
              log.end());

    // Without an id the undo looks for the latest run that is not yet taken back and finds none.
    // With the id, below, the run is found but refused, with a message that says why.
    const ProgramResult again = Sort({"--undo", "Photos"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(again.err, At("norvane-sort: no run of @/Photos is left to take back\n"));
    const ProgramResult named = Sort({"--undo=" + runId});
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_TRUE(Contains(named.err, "was taken back already")) << named.err;
    EXPECT_TRUE(Contains(Sort({"--list-runs", "Photos"}).out, "  taken back\n"));
    EXPECT_EQ(ListTree(m_dir / "Photos"), before);
}

// A disk unplugged after a sort and plugged in again comes back with another
// device number and, here, at another path: its run is listed there and
// taken back when named with its new path.
TEST_F(NorvaneSortTest, ARunOfADiskMountedAgainElsewhereIsListedAndTakenBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "attaching a loop device needs root";
    }
    LoopImage disk;
    // Serves only to occupy the loop device that `disk` had the first time, so that `disk` has to
    // come back on another one.
    LoopImage other;
    if (!disk.Make(m_dir / "disk.img") || !other.Make(m_dir / "other.img")) {
        GTEST_SKIP() << "mkfs.ext4 is not installed";
    }
    for (const char* folder : {"usb", "usb again", "spare"}) {
        MakeFolders(m_dir / folder);
    }
    ASSERT_TRUE(disk.Mount(m_dir / "usb"));
    for (const char* name : {"a.jpg", "b.jpg"}) {
        WriteFile(m_dir / "usb/Photos/" + name, name);
        SetTimes(m_dir / "usb/Photos/" + name, LocalSeconds(2011, 3, 14, 15, 9, 26));
    }
    const Lines before = ListTree(m_dir / "usb/Photos");
    LetTheClockPassASecond();
    const ProgramResult sorted = Sort({"--no-backup", "usb/Photos"});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    // Read while the disk is still mounted at its first place; afterwards the path is only an
    // empty folder of the test's own file system.
    const dev_t sortedOn = LStat(m_dir / "usb/Photos").st_dev;
    disk.Unmount();
    // The other disk holds the loop device the sorted one had.
    ASSERT_TRUE(other.Mount(m_dir / "spare"));
    ASSERT_TRUE(disk.Mount(m_dir / "usb again"));
    // Should the number be the same after all, the run would be found by it and the test would
    // pass without having shown anything, so it is skipped instead.
    if (LStat(m_dir / "usb again/Photos").st_dev == sortedOn) {
        GTEST_SKIP() << "the loop device came back with the same number";
    }

    const ProgramResult listed = Sort({"--list-runs", "usb again/Photos"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    const Lines runs = SplitLines(listed.out, "\n");
    ASSERT_EQ(runs.size(), 1u) << listed.out;
    EXPECT_TRUE(Contains(runs[0], "  2 placed  completed")) << runs[0];
    const std::string runId = runs[0].substr(0, runs[0].find(' '));

    // The id says which run, the path says where its folder is now. The journal was written while
    // the folder was at "usb/Photos", which no longer exists.
    const ProgramResult undone = Sort({"--undo=" + runId, "usb again/Photos"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_TRUE(Contains(undone.out, "Moved back: 2\n")) << undone.out;
    EXPECT_EQ(ListTree(m_dir / "usb again/Photos"), before);
}

// An item whose old name someone has taken stays; the run is not taken
// back until a later undo has brought it home too.
TEST_F(NorvaneSortTest, AnUndoThatLeftAnItemBehindIsNotTheEndOfTheRun) {
    WriteFile(m_dir / "Photos/a.jpg", "a");
    SetTimes(m_dir / "Photos/a.jpg", LocalSeconds(2011, 3, 14, 15, 9, 26));
    LetTheClockPassASecond();
    ASSERT_EQ(Sort({"--no-backup", "Photos"}).exitCode, 0);
    // A different file under the old name. The undo may not overwrite it, so the sorted photo has
    // no place to return to.
    WriteFile(m_dir / "Photos/a.jpg", "a new a");

    const ProgramResult first = Sort({"--undo", "Photos"});
    // 1 stands for a run that got to its end but left something behind, as with skipped files in a
    // sort; 2 would mean that nothing was tried.
    EXPECT_EQ(first.exitCode, 1) << first.out << first.err;
    EXPECT_TRUE(Contains(first.err, "Stays: 2011/a.jpg: its old name is taken")) << first.err;
    EXPECT_TRUE(Contains(Sort({"--list-runs", "Photos"}).out, "  partly taken back\n"));

    // Frees the name, so the same command can finish the rest.
    ASSERT_EQ(::unlink((m_dir / "Photos/a.jpg").c_str()), 0);
    const ProgramResult second = Sort({"--undo", "Photos"});
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_EQ(ReadFile(m_dir / "Photos/a.jpg"), "a");
    // The group folder became empty with the last item and is taken away, but only by the undo
    // that brought that item home.
    EXPECT_FALSE(Exists(m_dir / "Photos/2011"));
    EXPECT_TRUE(Contains(Sort({"--list-runs", "Photos"}).out, "  taken back\n"));
}

// A finished run's journal, and its undo's, are kept compressed, and are
// listed and taken back as plain ones are; a journal of the earlier, plain
// form is still listed and taken back, and stays as it is.
TEST_F(NorvaneSortTest, FinishedJournalsAreKeptCompressedAndListedAndTakenBackAsPlainOnes) {
    const std::string runs = m_dir / "state/norvane/runs";
    // The first round reads the compressed journal that the program wrote, the second the same
    // records rewritten as plain text. What is listed and taken back must be alike in both.
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "made plain" : "compressed");
        // Removes the journals of the round before, since the checks below count on exactly one
        // after the sort and two after the undo.
        std::filesystem::remove_all(runs);
        MakePhotos();
        const Lines before = ListTree(m_dir / "Photos");
        LetTheClockPassASecond();
        ASSERT_EQ(Sort({"--no-backup", "Photos"}).exitCode, 0);
        const Lines journals = ListTree(runs);
        ASSERT_EQ(journals.size(), 1u);
        const std::string id = journals[0].substr(0, journals[0].find(".sort."));
        ASSERT_EQ(journals[0], id + ".sort.jsonl.gz");
        // One record to a line, in the order things happened: the first is the start and the last
        // the end. A journal without the end record would belong to a run that did not finish.
        const Lines records = SplitLines(ReadJournalText(runs + "/" + journals[0]), "\n");
        ASSERT_GE(records.size(), 2u);
        EXPECT_TRUE(Contains(records.front(), "\"type\":\"run-start\"")) << records.front();
        EXPECT_TRUE(Contains(records.back(), "\"type\":\"run-end\"")) << records.back();
        if (plain) {
            std::string text;
            for (const std::string& record : records) {
                // SplitLines() took the line ends off, so each record gets its own back; the plain
                // journal must also end with one.
                text += record + "\n";
            }
            WritePlainJournal(runs + "/" + journals[0], text);
        }

        const Lines listed = SplitLines(Sort({"--list-runs", "Photos"}).out, "\n");
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].rfind(id + "  ", 0), 0u) << listed[0];
        EXPECT_TRUE(Contains(listed[0], " placed  completed")) << listed[0];
        const ProgramResult undone = Sort({"--undo", "Photos"});
        EXPECT_EQ(undone.exitCode, 0) << undone.out << undone.err;
        EXPECT_EQ(ListTree(m_dir / "Photos"), before);
        const Lines after = ListTree(runs);
        ASSERT_EQ(after.size(), 2u);
        // The sort's journal is listed before its undo's. It keeps the form it had, while the
        // undo's own journal is compressed in both rounds.
        EXPECT_EQ(after[0], id + (plain ? ".sort.jsonl" : ".sort.jsonl.gz"));
        EXPECT_EQ(after[1].substr(after[1].find(".undo.")), ".undo.jsonl.gz");
        EXPECT_TRUE(Contains(Sort({"--list-runs", "Photos"}).out, "  taken back\n"));
    }
}

// A journal edited to name a folder above the sorted one: the undo refuses
// it, says which line, and makes nothing anywhere.
TEST_F(NorvaneSortTest, AnUndoRefusesAJournalThatNamesAPathAboveTheFolder) {
    WriteFile(m_dir / "Photos/a.jpg", "a");
    SetTimes(m_dir / "Photos/a.jpg", LocalSeconds(2011, 3, 14, 15, 9, 26));
    LetTheClockPassASecond();
    ASSERT_EQ(Sort({"--no-backup", "Photos"}).exitCode, 0);
    const Lines journals = ListTree(m_dir / "state/norvane/runs");
    ASSERT_EQ(journals.size(), 1u);
    const std::string journal = m_dir / ("state/norvane/runs/" + journals[0]);
    const std::string text = ReadJournalText(journal);
    // The end record begins with "counts". Searching from the back finds the start of that last
    // line, which splits the journal into the records before it and the end itself.
    const std::size_t end = text.rfind("{\"counts\"");
    ASSERT_NE(end, std::string::npos);
    // The false record goes in before the end record, so the journal still looks like that of a
    // finished run and the path is the only thing left to object to.
    WritePlainJournal(journal, text.substr(0, end) +
                                   "{\"path\":\"../escape\",\"type\":\"folder-removed\"}\n" +
                                   text.substr(end));
    const std::string line = std::to_string(SplitLines(text.substr(0, end), "\n").size() + 1);

    const ProgramResult undone = Sort({"--undo", "Photos"});
    EXPECT_EQ(undone.exitCode, 2) << undone.out << undone.err;
    EXPECT_TRUE(Contains(undone.err, "cannot be read (line " + line + "): ")) << undone.err;
    EXPECT_TRUE(Contains(undone.err, "not a plain path inside the folder")) << undone.err;
    // "../escape" starting from Photos would be this path. The sorted file also stays in its
    // group, so the journal is judged before any record of it is acted on.
    EXPECT_FALSE(Exists(m_dir / "escape"));
    EXPECT_TRUE(Exists(m_dir / "Photos/2011/a.jpg"));
}

// A subfolder merged into a folder that was already there cannot be taken
// out again: the undo says so and does not report success.
// A subfolder merged into a folder already there is taken back item by item;
// a journal of an earlier version, which has only the merge, still says the
// merged folder stays.
TEST_F(NorvaneSortTest, AnUndoTakesBackWhatAMergeMovedAndLeavesAnOldJournalsMerge) {
    WriteFile(m_dir / "Photos/Trip/x.jpg", "x");
    // A folder Trip already stands in the group 2011. The sorted Trip cannot simply be moved there
    // and has to be merged into it.
    WriteFile(m_dir / "Photos/2011/Trip/y.jpg", "y");
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14, 15, 9, 26);
    SetTimes(m_dir / "Photos/Trip/x.jpg", march2011);
    // The folder decides the group here, so it gets its stamp after the file was written into it,
    // which had set its time to now.
    SetTimes(m_dir / "Photos/Trip", march2011);
    LetTheClockPassASecond();
    const ProgramResult sorted = Sort({"--no-backup", "--on-conflict=keep-both", "Photos"});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    ASSERT_TRUE(Exists(m_dir / "Photos/2011/Trip/x.jpg")) << sorted.out;
    ASSERT_FALSE(Exists(m_dir / "Photos/Trip")) << sorted.out;

    const std::string runs = m_dir / "state/norvane/runs";
    const Lines journals = ListTree(runs);
    ASSERT_EQ(journals.size(), 1u);
    // Kept before the undo, because the second half of the test builds the older form of the
    // journal from it.
    const std::string journal = ReadJournalText(runs + "/" + journals.front());

    const ProgramResult undone = Sort({"--undo", "Photos"});

    EXPECT_EQ(undone.exitCode, 0) << undone.out << undone.err;
    EXPECT_EQ(ReadFile(m_dir / "Photos/Trip/x.jpg"), "x");
    EXPECT_FALSE(Exists(m_dir / "Photos/2011/Trip/x.jpg"));
    // y.jpg was in the target before the merge. An undo that took the whole merged folder back
    // would have carried it along.
    EXPECT_TRUE(Exists(m_dir / "Photos/2011/Trip/y.jpg"));

    // The same run as an earlier version journaled it: the merge alone.
    for (const std::string& name : ListTree(runs)) {
        ::unlink((runs + "/" + name).c_str());
    }
    std::string earlier;
    for (const std::string& line : SplitLines(journal, "\n")) {
        // Drops the records of the single items, which have a path below Trip, and those of
        // removed folders. The record of the merge names Trip without a '/' behind it and so
        // remains.
        if (line.find("Trip/") == std::string::npos &&
            line.find("folder-removed") == std::string::npos) {
            earlier += line + "\n";
        }
    }
    const std::string flag = ",\"itemsJournaled\":true";
    ASSERT_NE(earlier.find(flag), std::string::npos) << earlier;
    // Without this mark the journal no longer says that its merges are recorded item by item,
    // which is what separates the two forms. The ASSERT before it also keeps erase() from being
    // called with a position that does not exist.
    earlier.erase(earlier.find(flag), flag.size());
    WritePlainJournal(runs + "/" + journals.front(), earlier);

    const ProgramResult oldUndo = Sort({"--undo", "Photos"});

    // Exit code 1 and a "Stays:" line: the merge record alone does not say which files came from
    // Trip, so none is moved and the user is told.
    EXPECT_EQ(oldUndo.exitCode, 1) << oldUndo.out << oldUndo.err;
    EXPECT_TRUE(Contains(oldUndo.out, "Stays: Trip was merged into a folder that was there before"))
        << oldUndo.out;
    EXPECT_EQ(ReadFile(m_dir / "Photos/Trip/x.jpg"), "x");
}

TEST_F(NorvaneSortTest, ConflictsAreDecidedByOnConflict) {
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        Lines tree;
        std::string errPart;
    };
    // The position of a case is part of its folder's name, and the first case's message spells out
    // "skip-0". A new case therefore has to go behind it, not before.
    const Case cases[] = {
        {{},
         1,
         {"2011/", "2011/a.jpg", "a.jpg"},
         "skipped '@/skip-0/a.jpg': '@/skip-0/2011/a.jpg'"},
        {{"--on-conflict=skip"}, 1, {"2011/", "2011/a.jpg", "a.jpg"}, "skipped"},
        {{"--on-conflict=ask"},
         1,
         {"2011/", "2011/a.jpg", "a.jpg"},
         "standard input is not a terminal, so nobody can be asked: conflicts are skipped"},
        {{"--on-conflict=replace"}, 0, {"2011/", "2011/a.jpg"}, ""},
        {{"--on-conflict=keep-both"}, 0, {"2011/", "2011/a (2).jpg", "2011/a.jpg"}, ""},
    };
    // Each case gets the same conflict in a folder of its own: "incoming" wants the name that
    // "existing" has in 2011.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string root = m_dir / ("skip-" + std::to_string(i));
        WriteFile(root + "/a.jpg", "incoming");
        SetTimes(root + "/a.jpg", LocalSeconds(2011, 3, 14));
        WriteFile(root + "/2011/a.jpg", "existing");
    }
    LetTheClockPassASecond();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = "skip-" + std::to_string(i);
        std::vector<std::string> args{"--no-backup", "--subfolders=leave", "--log=run.log"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(name);
        const ProgramResult result = Sort(args);
        const std::string root = m_dir / name;
        SCOPED_TRACE(::testing::PrintToString(c.options));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(ListTree(root), c.tree);
        if (c.errPart.empty()) {
            EXPECT_EQ(result.err, "");
        } else {
            // At() fills in the full paths here, since the table holds them with "@/"; a message
            // without "@/" passes through unchanged.
            EXPECT_TRUE(Contains(result.err, At(c.errPart))) << result.err;
        }
        // For the two cases that skip without a word about asking, both files must still have
        // their own content: the listing would look the same if they had changed places.
        if (c.options.empty() || c.options.front() == "--on-conflict=skip") {
            EXPECT_EQ(ReadFile(root + "/a.jpg"), "incoming");
            EXPECT_EQ(ReadFile(root + "/2011/a.jpg"), "existing");
            EXPECT_TRUE(Contains(result.out, "Placed: 0\nSkipped: 1\n")) << result.out;
        } else if (c.exitCode == 0 && c.tree.size() == 2) {
            // Two entries in the tree, the group folder and one file, mark the case "replace": the
            // file that is left must be the new one. Three entries, below, mark "keep-both".
            EXPECT_EQ(ReadFile(root + "/2011/a.jpg"), "incoming");
        } else if (c.exitCode == 0) {
            EXPECT_EQ(ReadFile(root + "/2011/a (2).jpg"), "incoming");
            EXPECT_EQ(ReadFile(root + "/2011/a.jpg"), "existing");
        }
    }
}

TEST_F(NorvaneSortTest, AnEarlierBackupIsLeftAloneAndTheSummaryNamesTheNewOne) {
    MakePhotos();
    // Has the name that the new backup would take. Its content is checked at the end to show that
    // it was neither added to nor replaced.
    WriteFile(m_dir / "Photosbackup/a.jpg", "older copy");
    LetTheClockPassASecond();
    const Lines before = ListTree(m_dir / "Photos");

    // Nobody can be asked, and nothing needs asking.
    const ProgramResult result = Sort({"Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The summary must name the folder really used. Someone who looked in "Photosbackup" would
    // find only the older copy.
    EXPECT_EQ(result.out.rfind(At("Backup: @/Photosbackup (2)\nPlaced: 4\n"), 0), 0U) << result.out;
    EXPECT_EQ(ListTree(m_dir / "Photosbackup (2)"), before);
    EXPECT_EQ(ListTree(m_dir / "Photosbackup"), (Lines{"a.jpg"}));
    EXPECT_EQ(ReadFile(m_dir / "Photosbackup/a.jpg"), "older copy");
    EXPECT_TRUE(Exists(m_dir / "Photos/2011/a.jpg"));
}

TEST_F(NorvaneSortTest, ALogThatCannotBeWrittenStopsBeforeAnythingMoves) {
    MakePhotos();
    WriteFile(m_dir / "not-a-folder", "");
    LetTheClockPassASecond();
    // The first item's group folder is made before its line is written; the
    // stopped run still sweeps its own empty folders, so it goes again.
    const Lines before = ListTree(m_dir / "Photos");
    struct Case {
        std::string log;
        std::string message;
    };
    // /dev/full can be opened but refuses every write for lack of space, so the failure comes with
    // the first line written. The second path leads through a plain file and cannot be opened at
    // all.
    for (const Case& c :
         {Case{"/dev/full", "norvane-sort: Disk full while accessing /dev/full.\n"},
          Case{"not-a-folder/log.txt",
               "norvane-sort: Not a directory while accessing not-a-folder/log.txt.\n"}}) {
        const ProgramResult result = Sort({"--no-backup", "--log=" + c.log, "Photos"});
        // 3 means that the run was stopped. Both cases use the same Photos, which works only
        // because neither of them changes it; the tree is compared after each.
        EXPECT_EQ(result.exitCode, 3) << c.log;
        EXPECT_EQ(result.err,
                  c.message + "norvane-sort: Stopped. Items already placed stay where they are.\n");
        EXPECT_EQ(ListTree(m_dir / "Photos"), before) << c.log;
    }
}

// Run as `norvane-sort ... 2>&1 | head` is when head has gone: every
// message meets a pipe that nobody reads any more.
ProgramResult RunIntoClosedPipe(const ProgramStart& start) {
    // The read end is closed before the fork, so no process holds it and each write to the other
    // end fails at once. Closing it later would leave a moment in which output still found a
    // reader.
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    std::vector<std::string> texts{start.program};
    texts.insert(texts.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        // `argv` points into the strings of `texts`, which therefore must neither grow nor go away
        // from here until execv() is called. `texts` is complete before the first pointer is
        // taken.
        argv.push_back(text.data());
    }
    // execv() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // As a shell starts a pipeline: the signal has its default effect.
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        // In the child, failures end with _exit(), not exit() or a return: the child is a copy of
        // the test process and must not run its remaining tests or its exit handlers. 127 is what
        // shells use for a command that could not be started.
        if (::chdir(start.workingFolder.c_str()) != 0) {
            ::_exit(127);
        }
        // The given variables are laid over the environment inherited from the test; the last
        // argument 1 makes setenv() replace a value that is there.
        for (const auto& [name, value] : start.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Its texts remain empty, since the output went into the broken pipe. Only the exit code or
    // the signal can be checked.
    ProgramResult result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

TEST_F(NorvaneSortTest, OutputNobodyReadsNeverStopsARun) {
    MakePhotos();
    // The first item's name is taken: with nobody to ask it is skipped, and
    // that is said at once, while the run goes on.
    WriteFile(m_dir / "Photos/2011/.hidden", "taken");
    LetTheClockPassASecond();
    const ProgramResult result =
        RunIntoClosedPipe(SortStart({"--no-backup", "--log=run.log", "Photos"}));

    // A program that left SIGPIPE at its default would be killed by the first message and show
    // that signal here.
    EXPECT_EQ(result.signal, 0);
    // 1 comes from the one skipped file, not from the lost output.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ListTree(m_dir / "Photos"),
              (Lines{".hidden", "2011/", "2011/.hidden", "2011/Trip/", "2011/Trip/c.jpg",
                     "2011/a.jpg", "2012/", "2012/b.png"}));
    // The log has a move line for .hidden too, although the file stayed where it was: a line names
    // the item and its target, and does not prove that the item arrived.
    EXPECT_EQ(LogLines(m_dir / "run.log"), At(Lines{
                                               "@/Photos/.hidden to  @/Photos/2011/.hidden",
                                               "MoveFileToNorvane: @/Photos/",
                                               "@/Photos/Trip to  @/Photos/2011/Trip",
                                               "@/Photos/a.jpg to  @/Photos/2011/a.jpg",
                                               "MoveFileToNorvane: @/Photos/",
                                               "@/Photos/b.png to  @/Photos/2012/b.png",
                                               "MoveFileToNorvane: @/Photos/",
                                           }));
}

// A small btrfs image mounted in `folder` for the life of the object (root
// only); `mounted()` is false when it could not be made here.
class ScopedBtrfs {
public:
    // The image lies beside the mount point, as "state.img" for the folder "state", because it
    // must not be covered by its own mount. mkdir() also fails if the folder exists, so a folder
    // that is in use is not mounted over.
    explicit ScopedBtrfs(const std::string& folder)
        : m_image(folder + ".img"), m_mountPoint(folder) {
        if (::geteuid() != 0 || ::mkdir(folder.c_str(), 0755) != 0) {
            return;
        }
        // The steps are joined by && and each needs the one before: a sparse file of 128 MiB, a
        // file system in it, then the mount. The quotes allow spaces in the path, but not a single
        // quote.
        const std::string make = "truncate -s 128M '" + m_image + "' && mkfs.btrfs -q -f '" +
                                 m_image + "' >/dev/null 2>&1 && mount -o loop '" + m_image +
                                 "' '" + m_mountPoint + "' 2>/dev/null";
        m_mounted = std::system(make.c_str()) == 0;
    }
    // Runs at the end of the test body, before the fixture's temporary folder goes, so the file
    // system is no longer mounted inside that folder when its turn comes.
    ~ScopedBtrfs() {
        if (m_mounted) {
            std::system(("umount '" + m_mountPoint + "'").c_str());
        }
    }
    // A copy would unmount the same folder a second time when it is destroyed.
    ScopedBtrfs(const ScopedBtrfs&) = delete;
    ScopedBtrfs& operator=(const ScopedBtrfs&) = delete;

    bool mounted() const { return m_mounted; }

    // Fills the file system, then frees about `bytes` of it again.
    void LeaveFree(off_t bytes) const {
        const std::string filler = m_mountPoint + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(64 * 1024, 'x');
        off_t size = 0;
        // Writes until write() returns 0 or an error, which on this small disk means that it is
        // full. The bytes really written are added up, as the last write may be shorter than a
        // block.
        for (ssize_t written; (written = ::write(fd, block.data(), block.size())) > 0;) {
            size += written;
        }
        ::fsync(fd);
        // Cuts `bytes` off the end of the filler: 100 MiB written and 512 KiB asked for leaves a
        // file of 99.5 MiB. max() keeps the length from going below 0 when less than that had
        // fitted.
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - bytes)), 0);
        ::fsync(fd);
        ::close(fd);
        ::sync();
    }

private:
    std::string m_image;
    std::string m_mountPoint;
    bool m_mounted = false;
};

TEST_F(NorvaneSortTest, AFullCopyOnWriteStateFolderStopsTheRunBeforeTheNextMove) {
    // The journal's space is reserved ahead, which on btrfs does not make a
    // store into a mapping of it safe: with a few hundred KiB left the run
    // used to end by SIGBUS after hundreds of moves.
    const ScopedBtrfs state(m_dir / "state");
    if (!state.mounted()) {
        GTEST_SKIP() << "needs root, loop devices and mkfs.btrfs";
    }
    state.LeaveFree(512 * 1024);
    // Enough moves that their records need more room than the 512 KiB left free. The check that
    // some files remain unplaced would show it if they did not.
    constexpr std::size_t kFiles = 3000;
    for (std::size_t i = 0; i < kFiles; ++i) {
        // Starting at 100000 gives all names six digits, so that byte order and number order are
        // the same.
        const std::string path = m_dir / ("Photos/" + std::to_string(100000 + i) + ".jpg");
        WriteFile(path, "x");
        SetTimes(path, LocalSeconds(2011, 3, 14));
    }
    LetTheClockPassASecond();

    // Photos and run.log lie outside the small file system, which holds only the state folder. The
    // journal is thus the one thing that can run out of space.
    const ProgramResult result = Sort({"--no-backup", "--log=run.log", "Photos"});

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    // The path is compared only as far as the journals' folder, as the file name behind it holds
    // the run's id.
    EXPECT_TRUE(Contains(result.err, "norvane-sort: Disk full while accessing " + m_dir.path() +
                                         "/state/norvane/runs/"))
        << result.err;
    // Every file is in one place or the other, and every one that moved is
    // in the journal.
    std::size_t placed = 0;
    std::size_t unplaced = 0;
    const std::string runs = m_dir / "state/norvane/runs";
    const Lines journals = ListTree(runs);
    ASSERT_EQ(journals.size(), 1U);
    // Read as it lies on the disk: only finished runs have their journals compressed, and this one
    // was stopped.
    const std::string journal = ReadFile(runs + "/" + journals[0]);
    for (const std::string& entry : ListTree(m_dir / "Photos")) {
        if (entry.back() == '/') {
            continue;
        }
        if (entry.rfind("2011/", 0) == 0) {
            ++placed;
            // The record must exist for each file that moved, or an undo could not bring it back.
            // The opposite, a record without its move, is not looked for here.
            EXPECT_TRUE(Contains(journal, "\"to\":\"" + entry + "\"")) << entry;
        } else {
            ++unplaced;
        }
    }
    EXPECT_EQ(placed + unplaced, kFiles);
    // Shows that the disk really filled up during the run; had all files been placed, the test
    // would have proved nothing.
    EXPECT_GT(unplaced, 0U);
    EXPECT_TRUE(Contains(result.out, "Placed: " + std::to_string(placed) + "\n")) << result.out;
}

TEST_F(NorvaneSortTest, QuietPrintsNothingButErrors) {
    // "2011" is a file, so the group folder of 0.jpg cannot be made; the file
    // "2011" itself is placed afterwards, under 2020.
    const std::string photos = m_dir / "Photos";
    WriteFile(photos + "/0.jpg", "0");
    SetTimes(photos + "/0.jpg", LocalSeconds(2011, 3, 14));
    WriteFile(photos + "/2011", "not a folder");
    SetTimes(photos + "/2011", LocalSeconds(2020, 1, 1));
    WriteFile(photos + "/a.jpg", "a");
    SetTimes(photos + "/a.jpg", LocalSeconds(2012, 1, 1));
    LetTheClockPassASecond();

    const ProgramResult result = Sort({"--quiet", "--no-backup", "--log=run.log", "Photos"});

    // Quiet changes what is printed, not the result: the item that could not be placed still gives
    // 1, and its message still goes to the error output.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, At("norvane-sort: could not place '@/Photos/0.jpg'")))
        << result.err;
    // 0.jpg was tried first and stays, though the file that was in its way has since moved to
    // 2020. A failed item is not tried again in the same run.
    EXPECT_EQ(ListTree(photos), (Lines{"0.jpg", "2012/", "2012/a.jpg", "2020/", "2020/2011"}));
}

TEST_F(NorvaneSortTest, AwkwardNamesSurvive) {
    const std::string folder = "-My Photos";
    // A name that looks like an option, one with a space, one with a line break, and one with a
    // byte that is not valid in UTF-8.
    const Lines names{"-rf", "a b.jpg", "new\nline.jpg", "\xFF.jpg"};
    for (const std::string& name : names) {
        // Each file holds its own name, so the check after the run can tell which file is which
        // even if names were mangled or exchanged.
        WriteFile(m_dir / folder + "/" + name, name);
        SetTimes(m_dir / folder + "/" + name, LocalSeconds(2011, 3, 14));
    }
    LetTheClockPassASecond();

    // The folder's name begins with '-'. Without the "--" before it the program would take it for
    // an option.
    const ProgramResult result = Sort({"--no-backup", "--log=run.log", "--", folder + "/"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(m_dir / folder + "/2011/" + name), name);
    }
    // The four files and the folder "2011/", five entries in all: nothing was left behind and no
    // extra name was made.
    EXPECT_EQ(ListTree(m_dir / folder).size(), names.size() + 1);
    // The line break is written as &#xA;, so one item still fills one log line. The byte FF
    // becomes &#xDCFF;, which is DC00 + FF, the usual way to carry a byte that cannot be decoded.
    EXPECT_EQ(LogLines(m_dir / "run.log"),
              At(Lines{
                  "@/-My Photos/-rf to  @/-My Photos/2011/-rf",
                  "MoveFileToNorvane: @/-My Photos/",
                  "@/-My Photos/a b.jpg to  @/-My Photos/2011/a b.jpg",
                  "MoveFileToNorvane: @/-My Photos/",
                  "@/-My Photos/new&#xA;line.jpg to  @/-My Photos/2011/new&#xA;line.jpg",
                  "MoveFileToNorvane: @/-My Photos/",
                  "@/-My Photos/&#xDCFF;.jpg to  @/-My Photos/2011/&#xDCFF;.jpg",
                  "MoveFileToNorvane: @/-My Photos/",
              }));
}

TEST_F(NorvaneSortTest, WrongUsageChangesNothing) {
    MakePhotos();
    WriteFile(m_dir / "file.txt", "x");
    const Lines before = ListTree(m_dir.path());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Some messages are given whole with their line end, others only as far as they are fixed,
    // since the check asks merely whether the text occurs. Positions count from 1: in '%Y//%m' the
    // second '/' is character 4.
    for (const Case& c : {
             Case{{}, "norvane-sort: no FOLDER given\n"},
             Case{{"Photos", "Trip"}, "norvane-sort: one FOLDER only; also given: 'Trip'\n"},
             Case{{"--depth=week", "Photos"},
                  "norvane-sort: invalid value 'week' for --depth; expected year, month, day, "
                  "hour, minute or second\n"},
             Case{{"--recursive", "Photos"}, "--recursive"},
             Case{{"--dry-run", "--undo", "Photos"},
                  "norvane-sort: --dry-run previews a sort; it cannot be given with --undo\n"},
             Case{{"--undo", "--names=padded", "Photos"},
                  "norvane-sort: --names is for sorting, not with --undo\n"},
             Case{{"--dry-run=yes", "Photos"}, "norvane-sort: --dry-run takes no value\n"},
             Case{{"--folders=%Y//%m", "Photos"},
                  "norvane-sort: --folders: at character 4 of '%Y//%m': an empty level (two '/' "
                  "in a row)\n"},
             Case{{"--folders=Trip", "Photos"},
                  "norvane-sort: --folders: at character 1 of 'Trip': names no time"},
             Case{{"--folders=%Y/%Q", "Photos"},
                  "norvane-sort: --folders: at character 4 of '%Y/%Q': unknown token %Q"},
         }) {
        const ProgramResult result = Sort(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        // The short usage line follows each of these messages. Refused folders also end with 2 but
        // come without it, as another test checks.
        EXPECT_TRUE(Contains(result.err, "\nUsage: norvane-sort [options] FOLDER\n")) << result.err;
    }
    EXPECT_EQ(ListTree(m_dir.path()), before);
}

// What a path's times are, read without reading any folder (which would
// move that folder's access time).
std::string TimesOf(const std::string& path) {
    const struct stat status = LStat(path);
    // Seconds and nanoseconds are joined without filling in zeros, so the result is good for
    // comparing for equality, not for order. The change time is included because it cannot be set
    // at will: even a stamp that was altered and put back would show.
    return std::to_string(status.st_atim.tv_sec) + "." + std::to_string(status.st_atim.tv_nsec) +
           " " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_sec) +
           "." + std::to_string(status.st_ctim.tv_nsec);
}

TEST_F(NorvaneSortTest, DryRunShowsEachMoveAndChangesNothing) {
    MakePhotos();
    WriteFile(m_dir / "Photos/my photo.jpg", "m");
    WriteFile(m_dir / "Photos/it's.jpg", "i");
    SetTimes(m_dir / "Photos/it's.jpg", LocalSeconds(2012, 2, 2));
    WriteFile(m_dir / "Photos/2011/a.jpg", "an earlier sort's a.jpg");
    // These paths are compared by their times before and after, folders included, since reading a
    // folder can move its access time just as reading a file does.
    const std::vector<std::string> paths{
        m_dir / "Photos",      m_dir / "Photos/a.jpg",      m_dir / "Photos/b.png",
        m_dir / "Photos/Trip", m_dir / "Photos/Trip/c.jpg", m_dir / "Photos/it's.jpg",
        m_dir / "Photos/2011", m_dir / "Photos/2011/a.jpg"};
    const Lines tree = ListTree(m_dir.path());
    // Access times older than the last write, which any read would move.
    SetTimes(m_dir / "Photos/my photo.jpg", LocalSeconds(2011, 6, 1), LocalSeconds(2011, 5, 1));
    for (const std::string& path : paths) {
        // Sets the access time back to 2010 and gives the modification time its own seconds again,
        // so the item's group stays the same.
        SetTimes(path, LStat(path).st_mtim.tv_sec, LocalSeconds(2010, 1, 1));
    }
    LetTheClockPassASecond();
    // Made just before the run starts, in its very second as a rule: older
    // than the run all the same, so it is placed by its last write.
    WriteFile(m_dir / "Photos/new.jpg", "made as the run starts");
    SetTimes(m_dir / "Photos", LStat(m_dir / "Photos").st_mtim.tv_sec, LocalSeconds(2010, 1, 1));
    std::vector<std::string> before;
    for (const std::string& path : paths) {
        // Taken as the last thing before the run. A listing of the folders after this point would
        // itself move access times and spoil the comparison.
        before.push_back(TimesOf(path));
    }

    const ProgramResult result = Sort({"--dry-run", "--time=modified", "Photos"});

    const time_t madeAt = LStat(m_dir / "Photos/new.jpg").st_mtim.tv_sec;
    std::tm made{};
    ::gmtime_r(&madeAt, &made);
    // The expected year is read from the file's own stamp, so the test does not depend on the year
    // it runs in. tm_year counts from 1900.
    const std::string newOne = "new.jpg -> " + std::to_string(made.tm_year + 1900) + "/new.jpg\n";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Names are quoted as a shell would need them: single quotes for the space, double quotes
    // where the name itself has an apostrophe. a.jpg is listed with its remark although it will
    // not move.
    const std::string moves =
        ".hidden -> 2011/.hidden\n"
        "Trip -> 2011/Trip\n"
        "a.jpg -> 2011/a.jpg (name taken)\n"
        "b.png -> 2012/b.png\n"
        "\"it's.jpg\" -> \"2012/it's.jpg\"\n"
        "'my photo.jpg' -> '2011/my photo.jpg'\n";
    // Six to place: .hidden, Trip, b.png, it's.jpg, my photo.jpg and new.jpg; a.jpg counts under
    // the taken names instead. Two folders to make, 2012 and the current year, as 2011 is there.
    // The item left alone is 2011 itself.
    EXPECT_EQ(result.out, moves + newOne +
                              "Dry run: nothing was changed.\n"
                              "Left alone: 2011 (a group folder of an earlier sort)\n"
                              "Items to place: 6\n"
                              "Group folders to make: 2\n"
                              "Names taken: 1\n"
                              "Items that cannot be placed: 0\n"
                              "Left alone (newer than the run): 0\n"
                              "Items left alone: 1\n");
    std::vector<std::string> after;
    for (const std::string& path : paths) {
        after.push_back(TimesOf(path));
    }
    // Compared before the tree is listed again, since the listing reads the folders.
    EXPECT_EQ(after, before);
    Lines treeWithNew = tree;
    treeWithNew.push_back("Photos/new.jpg");
    // push_back() put the new name at the end, while ListTree() gives its entries in sorted order.
    std::sort(treeWithNew.begin(), treeWithNew.end());
    // No backup, no log, no journal.
    EXPECT_EQ(ListTree(m_dir.path()), treeWithNew);
    EXPECT_FALSE(Exists(m_dir / "state"));

    // Refused folders are refused all the same.
    EXPECT_EQ(Sort({"--dry-run", "/"}).exitCode, 2);
    EXPECT_EQ(Sort({"--dry-run", "missing"}).exitCode, 2);
}

TEST_F(NorvaneSortTest, DryRunMarksShiftedDatesAndCountsTheNightForTheDayBefore) {
    testing::MakePhoto(m_dir / "Photos/a.jpg", testing::PhotoFormat::Jpeg,
                       {"2019:03:14 23:30:00", {}, {}, {}, {}});
    WriteFile(m_dir / "Photos/notes.txt", "n");
    constexpr std::int64_t kNightUtc = 1552615200;  // 2019-03-15 02:00:00 UTC
    SetTimes(m_dir / "Photos/notes.txt", kNightUtc);

    // 23:30 on the 14th plus one hour is 00:30 on the 15th, and with a day that starts at 04:00
    // that still counts as the 14th. --quiet leaves the moves of a dry run in place and drops only
    // the summary, so the output is exactly two lines.
    const ProgramResult result = Sort({"--dry-run", "--quiet", "--time=taken", "--depth=day",
                                       "--shift=+01:00", "--day-starts=04:00", "Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The photo's 00:30 after the shift and the file's 02:00 (never shifted)
    // are both before the day's start.
    EXPECT_EQ(result.out,
              "a.jpg -> 2019/3/14/a.jpg (clock shifted +01:00) (date taken from the file)\n"
              "notes.txt -> 2019/3/14/notes.txt (date from modification time)\n");
}

// The name at the start of `text` as the dry run prints it, quoted as ls
// quotes it ('a b', "it's") or bare, without the quotes.
std::string QuotedName(const std::string& text) {
    // Takes what lies between the first quote and the next one of the same kind. For 'a b' (name
    // taken) the second quote is at 4, so three characters from position 1 give "a b". A quote of
    // the other kind, as in "it's", does not end the name.
    if (!text.empty() && (text.front() == '\'' || text.front() == '"')) {
        return text.substr(1, text.find(text.front(), 1) - 1);
    }
    // A bare name holds no space, or it would have been quoted, so " (" can only begin a remark.
    // Without a remark find() gives npos, and substr() then takes the whole text.
    return text.substr(0, text.find(" ("));
}

// The count after "NAME: " in `text`; -1 when it has no such line.
long long CountAfter(const std::string& text, const std::string& name) {
    const std::string key = name + ": ";
    std::size_t at = text.rfind("\n" + key);
    // The name must stand at the start of a line, either after a line end or at the very start of
    // the text. In "Placed: 3\nSkipped: 1\n" the search for "Skipped" finds the line end at 9 and
    // goes on from 10; "Placed" is found at 0. So "Left alone" is not taken from the middle of
    // another line.
    at = at == std::string::npos ? (text.rfind(key, 0) == 0 ? 0 : at) : at + 1;
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size()));
}

// The dry run is the run: on one varied folder (names taken, a merge in
// part, a folder moved whole, a file newer than the run, an earlier sort's
// group folder, a folder nobody may read) the dry run's counts are the
// run's summary, and every item it says moves is where it said afterwards.
// As root, whom permissions do not stop, both run as "nobody".
TEST_F(NorvaneSortTest, ADryRunCountsAndPlacesAsTheRunThenDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool walked;  // subfolders are walked: the locked one cannot be read
    };
    const bool root = ::geteuid() == 0;
    // setpriv changes user and group and then runs the given program. Without it a run as root
    // could read the locked folder, and the case would not be tested.
    if (root && ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "as root this needs setpriv to run the program as nobody";
    }
    for (const Case& c :
         {Case{"move-skip", {"--on-conflict=skip"}, false},
          Case{"move-keep-both", {"--on-conflict=keep-both"}, false},
          Case{"recurse-skip", {"--on-conflict=skip", "--subfolders=recurse"}, true}}) {
        SCOPED_TRACE(c.name);
        const std::string photos = m_dir / c.name;
        const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
        const std::int64_t in2012 = LocalSeconds(2012, 7, 1);
        // The table holds a plain conflict (c.jpg), one whose name already ends in "(2)", and a
        // folder Trip of which x.jpg is taken in 2011/Trip while y.jpg is free. Album has no
        // counterpart and can move whole.
        for (const auto& [name, stamp] :
             std::vector<std::pair<std::string, std::int64_t>>{{"a.jpg", in2011},
                                                               {"b.png", in2012},
                                                               {"c.jpg", in2011},
                                                               {"2011/c.jpg", in2011},
                                                               {"notes (2).txt", in2012},
                                                               {"2012/notes (2).txt", in2012},
                                                               {"Trip/x.jpg", in2011},
                                                               {"Trip/y.jpg", in2011},
                                                               {"2011/Trip/x.jpg", in2011},
                                                               {"Album/z.jpg", in2012},
                                                               {"Locked/l.jpg", in2011}}) {
            WriteFile(photos + "/" + name, name);
            SetTimes(photos + "/" + name, stamp);
        }
        for (const char* folder : {"Trip", "Album", "Locked"}) {
            // After the files, because creating them set the folders' times to now. Album thus
            // goes to 2011 although its file is of 2012.
            SetTimes(photos + "/" + folder, in2011);
        }
        // Moved whole, a folder nobody may write fails to move (its ".."
        // must change); only a walk meets this one.
        ASSERT_EQ(::chmod((photos + "/Locked").c_str(), c.walked ? 0 : 0755), 0);
        if (root) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path())) {
                // The program will run as user 65534 and may move only what it is allowed to, so
                // everything made so far is handed over. lchown() changes a link itself and not
                // what it points to.
                ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
            }
            // The iterator visits what is in the folder but not the folder itself, where the
            // program has to make its state folder and its log.
            ASSERT_EQ(::chown(m_dir.path().c_str(), 65534, 65534), 0);
        }
        LetTheClockPassASecond();
        // Made after the wait, so its stamp is close to the start of both runs. Whether such a
        // file is placed or left alone may differ from one test run to another, but dry run and
        // run must agree, which the counts below compare.
        WriteFile(photos + "/new.jpg", "made as the run starts");
        if (root) {
            // This file came after the handing over above and needs its own.
            ASSERT_EQ(::lchown((photos + "/new.jpg").c_str(), 65534, 65534), 0);
        }
        const auto run = [&](std::vector<std::string> args) {
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(c.name);
            if (!root) {
                return Sort(args);
            }
            // setpriv's options come first, then the program, then the program's arguments. Sort()
            // is therefore called with setpriv as the program.
            args.insert(args.begin(),
                        {"--reuid=65534", "--regid=65534", "--clear-groups", NORVANE_SORT_PROGRAM});
            return Sort(args, "/usr/bin/setpriv");
        };

        // The dry run must come first: it leaves the tree as it is, so the real run starts from
        // the very state that was predicted.
        const ProgramResult planned = run({"--dry-run"});
        const ProgramResult sorted = run({"--no-backup"});
        if (c.walked) {
            // Opened again so that the checks below, and the removal of the test folder, can read
            // it.
            ASSERT_EQ(::chmod((photos + "/Locked").c_str(), 0755), 0);
        }

        ASSERT_EQ(planned.exitCode, 0) << planned.err;
        // 1 is a proper end here, as skipped items give it. Only 3, a stopped run, would make the
        // counts impossible to compare.
        ASSERT_NE(sorted.exitCode, 3) << sorted.out << sorted.err;
        EXPECT_EQ(Contains(planned.out, "Left alone: Locked (could not be read: "), c.walked)
            << planned.out;
        EXPECT_EQ(CountAfter(planned.out, "Items to place"), CountAfter(sorted.out, "Placed"))
            << planned.out << sorted.out;
        EXPECT_EQ(CountAfter(planned.out, "Names taken"), CountAfter(sorted.out, "Skipped"))
            << planned.out << sorted.out;
        EXPECT_EQ(CountAfter(planned.out, "Items that cannot be placed"),
                  CountAfter(sorted.out, "Failed"))
            << planned.out << sorted.out;
        EXPECT_EQ(CountAfter(planned.out, "Left alone (newer than the run)"),
                  CountAfter(sorted.out, "Left alone (newer than the run)"))
            << planned.out << sorted.out;
        std::size_t moves = 0;
        for (const std::string& line : SplitLines(planned.out, "\n")) {
            const std::size_t arrow = line.find(" -> ");
            // Leaves out lines that promise no full move: what stays, taken names, failures, and
            // merges, where a part may remain in the old place.
            if (arrow == std::string::npos || line.rfind("Left alone: ", 0) == 0 ||
                Contains(line, "(name taken)") || Contains(line, "(cannot be placed") ||
                Contains(line, "(merged into")) {
                continue;
            }
            ++moves;
            const std::string from = QuotedName(line.substr(0, arrow));
            // 4 is the length of " -> ". What follows the arrow may have a remark behind the name,
            // which QuotedName() cuts off.
            const std::string to = QuotedName(line.substr(arrow + 4));
            EXPECT_TRUE(Exists(photos + "/" + to)) << line << "\n" << sorted.out;
            EXPECT_FALSE(Exists(photos + "/" + from)) << line << "\n" << sorted.out;
        }
        // Guards the loop above: if the output's form changed and no line matched any more, the
        // loop would check nothing and still pass.
        EXPECT_GE(moves, 3u) << planned.out;
    }
}

TEST_F(NorvaneSortTest, FoldersASortWouldWreckAreRefusedBeforeAnythingHappens) {
    MakePhotos();
    WriteFile(m_dir / "file.txt", "x");
    MakeFolders(m_dir / "home");
    const Lines before = ListTree(m_dir.path());
    struct Case {
        std::string folder;
        std::string message;  // after "norvane-sort: '<the folder's full path>' "
    };
    for (const Case& c : {
             // The test folder is "." and holds "home", which HOME points to below. That makes the
             // two cases about the home folder work without touching the real one.
             Case{"Missing", "does not exist."},
             Case{"file.txt", "is not a folder."},
             Case{"/", "is the top of the file system"},
             Case{"home/", "is your home folder"},
             Case{".", "holds your home folder"},
             Case{"/usr", "is a system folder"},
             Case{"/home", "holds the home folders of the users"},
             Case{"/mnt/", "is where drives are mounted"},
         }) {
        const ProgramResult result =
            Sort({c.folder}, NORVANE_SORT_PROGRAM, {{"HOME", m_dir / "home"}});
        // HOME is passed through Sort() to this run alone. The test's own environment stays as it
        // is.
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // The full path the message should show: absolute folders as typed, "." as the test folder
        // itself, and the rest below it.
        const std::string full = c.folder.front() == '/' ? c.folder
                                 : c.folder == "."       ? m_dir.path()
                                                         : m_dir / c.folder;
        // A trailing '/' is dropped, so "/mnt/" is expected as "/mnt"; the size check keeps "/"
        // itself from becoming an empty name.
        const std::string expected =
            "norvane-sort: '" +
            (full.size() > 1 && full.back() == '/' ? full.substr(0, full.size() - 1) : full) +
            "' " + c.message;
        EXPECT_EQ(result.err.rfind(expected, 0), 0U) << result.err;
        EXPECT_FALSE(Contains(result.err, "Usage:")) << result.err;
    }
    // No backup, no log, nothing moved: not even "file.txtbackup".
    EXPECT_EQ(ListTree(m_dir.path()), before);
}

TEST_F(NorvaneSortTest, ARelativeFolderIsBackedUpBesideItUnderItsOwnName) {
    MakePhotos();
    MakePhotos("Other");
    LetTheClockPassASecond();
    // Written out because Sort() always starts in the test folder, whereas "." below needs Photos
    // as the working folder. It has to match the defaults in Sort().
    const std::map<std::string, std::string> environment{
        {"TZ", "UTC0"}, {"XDG_STATE_HOME", m_dir / "state"}, {"NORVANE_FAULT", ""}};

    const ProgramResult dot = RunProgram(
        {NORVANE_SORT_PROGRAM, {"--subfolders=leave", "."}, m_dir / "Photos", environment});
    // Leads down into Trip and up again, so the folder meant is Other. A backup named after the
    // text as typed would end up inside the folder or under a wrong name.
    const ProgramResult dotDot = Sort({"--subfolders=leave", "Other/Trip/.."});

    EXPECT_EQ(dot.exitCode, 0) << dot.err;
    EXPECT_EQ(dotDot.exitCode, 0) << dotDot.err;
    EXPECT_TRUE(Exists(m_dir / "Photosbackup/Trip/c.jpg"));
    EXPECT_TRUE(Exists(m_dir / "Otherbackup/Trip/c.jpg"));
    EXPECT_TRUE(Exists(m_dir / "Photos/2011/a.jpg"));
    EXPECT_TRUE(Exists(m_dir / "Other/2011/a.jpg"));
    EXPECT_EQ(dot.out.rfind(At("Backup: @/Photosbackup\n"), 0), 0U) << dot.out;
    EXPECT_EQ(dotDot.out.rfind(At("Backup: @/Otherbackup\n"), 0), 0U) << dotDot.out;
}

TEST_F(NorvaneSortTest, TheSummaryNamesTheBackupWhereKeepBothPutIt) {
    MakePhotos();
    // A plain file, not a folder, stands where the backup should go. The backup must step aside to
    // "Photosbackup (2)" and may not replace it.
    WriteFile(m_dir / "Photosbackup", "someone else's file");
    LetTheClockPassASecond();

    const ProgramResult result = Sort({"--on-conflict=keep-both", "Photos"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind(At("Backup: @/Photosbackup (2)\n"), 0), 0U) << result.out;
    EXPECT_TRUE(Exists(m_dir / "Photosbackup (2)/Trip/c.jpg"));
    EXPECT_EQ(ReadFile(m_dir / "Photosbackup"), "someone else's file");
}

TEST_F(NorvaneSortTest, HelpAndVersion) {
    const ProgramResult help = Sort({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Fixed pieces of the help text, each about behaviour that other tests check: the place of the
    // backup, the taken names and the fallback to the modification time. Rewording the help means
    // changing them here too, line breaks included.
    EXPECT_TRUE(Contains(help.out, "\"Photosbackup\", beside it")) << help.out;
    EXPECT_TRUE(Contains(help.out, "every name taken\n  there is a conflict")) << help.out;
    EXPECT_TRUE(Contains(help.out, "--time=modified|created|accessed|taken")) << help.out;
    EXPECT_TRUE(Contains(help.out, "is grouped by its modification time instead")) << help.out;
    EXPECT_TRUE(Contains(help.out, "--names=plain|padded")) << help.out;
    EXPECT_EQ(help.err, "");

    const ProgramResult version = Sort({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "norvane-sort 1.0.0.1\n");
}

TEST_F(NorvaneSortTest, DeviceErrorsStopAndOtherErrorsSkip) {
    MakePhotos("Full");
    // A second folder with the same content, so that the two kinds of error start from equal trees
    // and only the error differs.
    MakePhotos("Denied");
    LetTheClockPassASecond();
    const Lines before = ListTree(m_dir / "Full");
    // With the journals' folder made beforehand, the first folder made is
    // the first item's group folder.
    MakeFolders(m_dir / "state/norvane/runs");
    // Uses the build that can be told to fail: here the first mkdir ends with ENOSPC. The caller's
    // NORVANE_FAULT takes the place of the default that Sort() would fill in.
    const ProgramResult full =
        Sort({"--no-backup", "--log=full.log", "Full"}, NORVANE_SORT_WITH_FAULTS_PROGRAM,
             {{"NORVANE_FAULT", "mkdir:1:ENOSPC"}});
    // No space left concerns every further item as well, so the run stops with 3 after the first.
    // The tree is unchanged, and the log has only the closing line of the item and no move.
    EXPECT_EQ(full.exitCode, 3) << full.err;
    EXPECT_EQ(full.err,
              At("norvane-sort: could not place '@/Full/.hidden' at '@/Full/2011/': No space "
                 "left on device\n"
                 "norvane-sort: a device error stopped the run: No space left on device\n"
                 "norvane-sort: Stopped. Items already placed stay where they are.\n"));
    EXPECT_EQ(LogLines(m_dir / "full.log"), At(Lines{"MoveFileToNorvane: @/Full/"}));
    EXPECT_EQ(ListTree(m_dir / "Full"), before);

    const ProgramResult denied =
        Sort({"--no-backup", "--log=denied.log", "Denied"}, NORVANE_SORT_WITH_FAULTS_PROGRAM,
             {{"NORVANE_FAULT", "mkdir:1:EACCES"}});
    // A refused permission concerns only this item. The run goes on and ends with 1.
    EXPECT_EQ(denied.exitCode, 1) << denied.err;
    EXPECT_EQ(denied.err,
              At("norvane-sort: could not place '@/Denied/.hidden' at '@/Denied/2011/': "
                 "Permission denied\n"));
    // Only the first mkdir fails. When Trip needs the same folder 2011 a moment later, making it
    // succeeds, so the other three items are placed and .hidden alone stays.
    EXPECT_TRUE(Contains(denied.out, "Placed: 3\nSkipped: 0\nFailed: 1\n")) << denied.out;
    EXPECT_EQ(ListTree(m_dir / "Denied"),
              (Lines{".hidden", "2011/", "2011/Trip/", "2011/Trip/c.jpg", "2011/a.jpg", "2012/",
                     "2012/b.png"}));
}

TEST_F(NorvaneSortTest, OnATerminalEveryQuestionIsAsked) {
    // A name that leaves no room for "backup" after it: the backup's copy fails.
    const std::string folder(250, 'T');
    WriteFile(m_dir / (folder + "/a.jpg"), "incoming");
    SetTimes(m_dir / (folder + "/a.jpg"), LocalSeconds(2011, 3, 14));
    WriteFile(m_dir / (folder + "/2011/a.jpg"), "existing");
    LetTheClockPassASecond();
    int terminal = -1;
    int programSide = -1;
    ASSERT_EQ(::openpty(&terminal, &programSide, nullptr, nullptr, nullptr), 0);
    // Skip the backup's error, continue without a complete backup, keep
    // both in the sort.
    const std::string answers = "s\ny\nk\n";
    // The answers are written before the program starts and wait in the terminal until it reads
    // them, one line for each question. Their order must be the order in which the questions come.
    ASSERT_EQ(::write(terminal, answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));

    // Only the standard input is the terminal; the questions go to the error output, where the
    // test can read them afterwards.
    RunningProgram running(SortStart({"--subfolders=leave", "--log=run.log", folder}, programSide));
    ::close(programSide);
    const ProgramResult result = running.Wait();
    ::close(terminal);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The folder's 250 characters and the 6 of "backup" make 256, one more than the 255 bytes that
    // Linux file systems commonly allow for a name.
    EXPECT_TRUE(Contains(result.err, "File name too long")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Skip (s), skip all further errors (a) or stop (t)? "))
        << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "We strongly recommended you backup before start!\n"
                         "Continue Without Backup? [y/N] "))
        << result.err;
    EXPECT_TRUE(Contains(result.err, At("'@/" + folder + "/2011/a.jpg' already exists.\n")))
        << result.err;
    // The answer "k" kept both files, with the incoming one as "a (2).jpg". The run ends with 0,
    // since every error and conflict was settled by an answer.
    EXPECT_EQ(ListTree(m_dir / folder), (Lines{"2011/", "2011/a (2).jpg", "2011/a.jpg"}));
    EXPECT_EQ(ReadFile(m_dir / (folder + "/2011/a (2).jpg")), "incoming");
    EXPECT_TRUE(Contains(result.out, "Backup: none, the copy could not begin\nPlaced: 1\n"))
        << result.out;
}

TEST_F(NorvaneSortTest, AnInterruptStopsAfterTheCurrentItemAndLosesNothing) {
    // Ctrl-C, a kill, and the closed terminal or ssh session alike.
    constexpr std::size_t kFiles = 3000;
    for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) {
        // One folder for each signal, made for all three before the single wait.
        const std::string folder = "Many" + std::to_string(stopSignal);
        for (std::size_t i = 0; i < kFiles; ++i) {
            const std::string path = m_dir / (folder + "/" + std::to_string(100000 + i) + ".jpg");
            WriteFile(path, "x");
            // Each file is one day later than the one before, so the 3000 files reach from March
            // 2011 to May 2019. The interrupt thus meets a run that spreads over several year
            // folders.
            SetTimes(path, LocalSeconds(2011, 3, 14) + static_cast<std::int64_t>(i) * 86400);
        }
    }
    LetTheClockPassASecond();

    for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string folder = "Many" + std::to_string(stopSignal);
        const std::string log = folder + ".log";
        RunningProgram running(SortStart({"--no-backup", "--log=" + log, folder}));
        // Interrupt once some items are placed.
        struct stat logStatus {};
        const std::time_t giveUp = std::time(nullptr) + 60;
        // Waits until the log shows that the run is under way. Lines may be held back before they
        // are written, so the size can jump, and more items may be placed than the log shows at
        // this moment.
        while (::stat((m_dir / log).c_str(), &logStatus) != 0 || logStatus.st_size < 2000) {
            // Ends the test after 60 seconds if the log does not grow, instead of looping for
            // ever.
            ASSERT_LT(std::time(nullptr), giveUp) << "the run wrote no log";
            ::usleep(1000);
        }
        ASSERT_EQ(::kill(running.pid(), stopSignal), 0);
        const ProgramResult result = running.Wait();

        // The same code for all three signals, and an ordinary exit: a program killed by the
        // signal itself would have no exit code of its own.
        EXPECT_EQ(result.exitCode, 3) << stopSignal << result.err;
        EXPECT_EQ(result.err,
                  "norvane-sort: interrupted\n"
                  "norvane-sort: Stopped. Items already placed stay where they are.\n")
            << stopSignal;
        const Lines tree = ListTree(m_dir / folder);
        std::size_t files = 0;
        std::size_t unplaced = 0;
        for (const std::string& entry : tree) {
            files += entry.back() == '/' ? 0U : 1U;
            // An entry without any '/' is a file still at the top of the folder. Group folders end
            // in '/' and placed files have one after the year, so neither is counted.
            unplaced += entry.find('/') == std::string::npos ? 1U : 0U;
        }
        EXPECT_EQ(files, kFiles) << stopSignal;
        // With the check that follows, this shows that the signal came in the middle of the run:
        // some files were still waiting and some were placed.
        EXPECT_GT(unplaced, 0U) << stopSignal;
        EXPECT_LT(unplaced, kFiles) << stopSignal;
        EXPECT_TRUE(Contains(result.out, "Placed: " + std::to_string(kFiles - unplaced) + "\n"))
            << result.out << unplaced;
        // The lines held back went out at the stop: one for every item placed.
        std::size_t moveLines = 0;
        for (const std::string& line : LogLines(m_dir / log)) {
            // Counts by the " to  " with its two spaces, which the "MoveFileToNorvane:" lines do
            // not have.
            moveLines += line.find(" to  ") != std::string::npos ? 1U : 0U;
        }
        EXPECT_EQ(moveLines, kFiles - unplaced) << stopSignal;
    }
}

}  // namespace
}  // namespace norvane::testing
