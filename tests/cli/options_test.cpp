/*
 * Checks how the command line of the sorter is turned into settings, by calling ParseCommandLine
 * on small argument lists and reading back the outcome, the filled CommandLine or the error text.
 * Most tests are tables of rows run through one loop, so a new option or message is usually
 * covered by adding a row. The error texts and the help are compared as substrings, which ties
 * them to the wording of the parser. The later tests go one step past parsing: they merge the
 * settings of an earlier run into a parsed line with ApplyLastRun, then ApplyLastTemplates, and
 * print the result with SettingsAsOptions. No test shares state with another.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/same_as_last.h"
#include "engine/core/setting_names.h"
#include "engine/sort/folder_template.h"

namespace norvane::cli {
namespace {

using Args = std::vector<std::string>;

// Pins the values a bare FOLDER gives. Changing a default in the parser or in the settings type
// must fail here first, since other tests rely on these values without naming them.
TEST(OptionsTest, DefaultsMirrorTheDialog) {
    const ParseResult result = ParseCommandLine({"Photos"});
    // ASSERT rather than EXPECT: the fields of commandLine are only worth checking once the
    // outcome is Run, and the streamed error tells why parsing refused the line.
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    const CommandLine& line = result.commandLine;
    EXPECT_EQ(line.settings.inputPath, "Photos");
    EXPECT_EQ(line.settings.timeStampKind, TimeStampKind::LastModified);
    EXPECT_EQ(line.settings.depth, FolderDepth::Year);
    EXPECT_EQ(line.settings.layout, FolderLayout::MultipleLevel);
    EXPECT_EQ(line.settings.names, GroupNames::Plain);
    EXPECT_EQ(line.settings.subfolderMode, SubfolderMode::Move);
    EXPECT_TRUE(line.run.makeBackup);
    EXPECT_EQ(line.run.logPath, "");
    EXPECT_FALSE(line.run.runStartTime.has_value());
    // Unset is kept apart from each of the choices, Ask included, so later code can tell that no
    // --on-conflict was given.
    EXPECT_FALSE(line.onConflict.has_value());
    EXPECT_FALSE(line.quiet);
}

// --into takes the FOLDERs as sources: copied by default, every level
// walked, no backup; the last of --copy and --move counts.
TEST(OptionsTest, AnImportTakesItsSourcesAndWalksEveryLevelByDefault) {
    // Both the archive and the sources lose their trailing slash, as a sorted FOLDER does:
    // "Archive/" is read back as "Archive" and "Downloads/" as "Downloads". The sources keep the
    // order in which they were given.
    ParseResult result = ParseCommandLine({"--into=Archive/", "card", "Downloads/"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_EQ(result.commandLine.archive, "Archive");
    EXPECT_EQ(result.commandLine.sources, (Args{"card", "Downloads"}));
    EXPECT_EQ(result.commandLine.importMode, TransferMode::Copy);
    // Differs from a plain sort, where the default is Move. The defaults for subfolders and backup
    // therefore depend on whether --into was given, yet an explicit option still has to override
    // them, as the next block shows.
    EXPECT_EQ(result.commandLine.settings.subfolderMode, SubfolderMode::Recursive);
    EXPECT_FALSE(result.commandLine.run.makeBackup);
    EXPECT_TRUE(result.commandLine.settings.leaveJunk);
    EXPECT_TRUE(result.commandLine.verifyCopies);

    // Each import default is turned round here. --copy comes before --move, so Move must win, and
    // --into takes its value from the next argument, which must not be counted as a source.
    result = ParseCommandLine({"--copy", "--into", "A", "--move", "--subfolders=leave",
                               "--include-junk", "--no-verify", "--duplicates=archive", "card"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_EQ(result.commandLine.importMode, TransferMode::Move);
    EXPECT_EQ(result.commandLine.settings.subfolderMode, SubfolderMode::DontMove);
    EXPECT_FALSE(result.commandLine.settings.leaveJunk);
    EXPECT_FALSE(result.commandLine.verifyCopies);
    EXPECT_EQ(result.commandLine.duplicates, ImportSources::Duplicates::WholeArchive);
    // A backup is allowed for an import only when files are moved. The same line without --move
    // copies, and is refused in the list below.
    result = ParseCommandLine({"--into=A", "--move", "--backup", "card"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_TRUE(result.commandLine.run.makeBackup);

    // Import options are refused without --into, even with a value that is no known choice, such
    // as --duplicates=off. With --into, the line is refused for an unknown --duplicates value, no
    // source at all, an empty source or archive name, a backup while copying, a value on --move,
    // or another command such as --undo.
    for (const Args& wrong :
         {Args{"--copy", "Photos"}, Args{"--move", "Photos"}, Args{"--no-verify", "Photos"},
          Args{"--duplicates=off", "Photos"}, Args{"--into=A", "--duplicates=some", "card"},
          Args{"--into=A"}, Args{"--into=A", "--backup", "card"}, Args{"--into=", "card"},
          Args{"--move=yes", "--into=A", "card"}, Args{"--undo", "--into=A", "card"},
          Args{"--into=A", ""}}) {
        // Only the outcome is compared in this loop, so the joined arguments are what identifies
        // the failing row.
        std::string joined;
        for (const std::string& arg : wrong) {
            joined += arg + " ";
        }
        EXPECT_EQ(ParseCommandLine(wrong).outcome, ParseOutcome::UsageError) << joined;
    }
}

// One row for each spelling on the command line, paired with the field it must set. A row whose
// value is also the default, such as --time=modified, shows that the spelling is accepted; the
// other rows also show that the value arrives.
TEST(OptionsTest, EveryValueOfEveryOptionReachesTheSettings) {
    struct Case {
        std::string option;
        // A plain function pointer is enough because the lambdas in the table capture nothing. A
        // check that needs a local variable would not convert to it.
        void (*check)(const CommandLine&);
    };
    const Case cases[] = {
        {"--time=modified",
         [](const CommandLine& l) {
             EXPECT_EQ(l.settings.timeStampKind, TimeStampKind::LastModified);
         }},
        {"--time=created",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.timeStampKind, TimeStampKind::Created); }},
        {"--time=accessed",
         [](const CommandLine& l) {
             EXPECT_EQ(l.settings.timeStampKind, TimeStampKind::LastAccessed);
         }},
        {"--time=taken",
         [](const CommandLine& l) {
             EXPECT_EQ(l.settings.timeStampKind, TimeStampKind::DateTaken);
         }},
        {"--depth=year",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Year); }},
        {"--depth=month",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Month); }},
        {"--depth=day",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Day); }},
        {"--depth=hour",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Hour); }},
        {"--depth=minute",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Minute); }},
        {"--depth=second",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.depth, FolderDepth::Second); }},
        {"--layout=nested",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.layout, FolderLayout::MultipleLevel); }},
        {"--layout=joined",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.layout, FolderLayout::SingleLevel); }},
        {"--names=plain",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.names, GroupNames::Plain); }},
        {"--names=padded",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.names, GroupNames::Padded); }},
        {"--subfolders=move",
         [](const CommandLine& l) { EXPECT_EQ(l.settings.subfolderMode, SubfolderMode::Move); }},
        {"--subfolders=leave",
         [](const CommandLine& l) {
             EXPECT_EQ(l.settings.subfolderMode, SubfolderMode::DontMove);
         }},
        {"--subfolders=recurse",
         [](const CommandLine& l) {
             EXPECT_EQ(l.settings.subfolderMode, SubfolderMode::Recursive);
         }},
        {"--backup", [](const CommandLine& l) { EXPECT_TRUE(l.run.makeBackup); }},
        {"--no-backup", [](const CommandLine& l) { EXPECT_FALSE(l.run.makeBackup); }},
        {"--on-conflict=ask",
         [](const CommandLine& l) { EXPECT_EQ(l.onConflict, ConflictChoice::Ask); }},
        {"--on-conflict=skip",
         [](const CommandLine& l) { EXPECT_EQ(l.onConflict, ConflictChoice::Skip); }},
        {"--on-conflict=replace",
         [](const CommandLine& l) { EXPECT_EQ(l.onConflict, ConflictChoice::Replace); }},
        {"--on-conflict=keep-both",
         [](const CommandLine& l) { EXPECT_EQ(l.onConflict, ConflictChoice::KeepBoth); }},
        {"--log=/tmp/my log.txt",
         [](const CommandLine& l) { EXPECT_EQ(l.run.logPath, "/tmp/my log.txt"); }},
        {"--quiet", [](const CommandLine& l) { EXPECT_TRUE(l.quiet); }},
    };
    for (const Case& c : cases) {
        // The expectations sit inside the lambdas and do not mention the option, so the trace is
        // what puts its spelling into a failure message.
        SCOPED_TRACE(c.option);
        // The option and its value travel as one argument, so the space in "/tmp/my log.txt" must
        // survive and must not split the value.
        const ParseResult result = ParseCommandLine({c.option, "Photos"});
        ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
        EXPECT_EQ(result.commandLine.settings.inputPath, "Photos");
        c.check(result.commandLine);
    }
}

// A template replaces the depth, layout and names options by one pattern. The language is fixed to
// English so that the month name expected below does not depend on the machine's locale.
TEST(OptionsTest, AFolderTemplateReachesTheSettingsInTheLanguageAsked) {
    const ParseResult result =
        ParseCommandLine({"--folders", "%Y/%m %B/%d", "--name-language=en", "Photos"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    const auto& folderTemplate = result.commandLine.settings.folderTemplate;
    // Must stop the test on failure, because the pointer is dereferenced in the lines that follow.
    ASSERT_NE(folderTemplate, nullptr);
    EXPECT_EQ(folderTemplate->text(), "%Y/%m %B/%d");
    // For 14 March 2019, "%Y" gives 2019, "%m %B" gives "03 March" and "%d" gives 14. Build ends
    // the path with a slash of its own, though the template may not end with one.
    EXPECT_EQ(folderTemplate->Build({CalendarTime{2019, 3, 14, 9, 0, 0}, "a.jpg", false, {}}),
              "2019/03 March/14/");
    // Null is the mark of a line without --folders, and means that depth, layout and names decide
    // the folders.
    EXPECT_EQ(ParseCommandLine({"Photos"}).commandLine.settings.folderTemplate, nullptr);
}

// The template and the extension choice are stored apart: --ext only sets a flag, which has to be
// passed along when the name is built.
TEST(OptionsTest, ARenameTemplateReachesTheSettingsWithItsExtensionChoice) {
    const ParseResult result = ParseCommandLine(
        {"--rename", "%d %B {name}", "--name-language=en", "--ext=lower", "Photos"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    const SortSettings& settings = result.commandLine.settings;
    ASSERT_NE(settings.renameTemplate, nullptr);
    // The template has no token for the extension, so BuildFileName adds it itself. {name} stands
    // for "IMG_1" and keeps its capitals; only ".JPG" is lowered, which gives "14 March
    // IMG_1.jpg".
    EXPECT_EQ(settings.renameTemplate->BuildFileName(
                  {CalendarTime{2019, 3, 14, 9, 0, 0}, "IMG_1.JPG", false, {}}, "IMG_1.JPG",
                  settings.lowerExtension),
              "14 March IMG_1.jpg");
    const ParseResult plain = ParseCommandLine({"Photos"});
    EXPECT_EQ(plain.commandLine.settings.renameTemplate, nullptr);
    EXPECT_FALSE(plain.commandLine.settings.lowerExtension);
}

// The separated form "--depth day" must use up the word after the option. If it did not, "day",
// "run.log" and "joined" would count as further FOLDERs and the line would be refused.
TEST(OptionsTest, ValuesMayFollowAsTheNextArgumentAndFolderMayComeFirst) {
    const ParseResult result =
        ParseCommandLine({"Photos", "--depth", "day", "--log", "run.log", "--layout", "joined"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_EQ(result.commandLine.settings.inputPath, "Photos");
    EXPECT_EQ(result.commandLine.settings.depth, FolderDepth::Day);
    EXPECT_EQ(result.commandLine.settings.layout, FolderLayout::SingleLevel);
    EXPECT_EQ(result.commandLine.run.logPath, "run.log");
}

// Repeating an option is no error; later arguments overwrite earlier ones. --backup and
// --no-backup act as two spellings of one setting, so the later of the pair decides, even with the
// FOLDER between them.
TEST(OptionsTest, TheLastOfARepeatedOptionCounts) {
    ParseResult result = ParseCommandLine({"--depth=day", "--depth=month", "Photos"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_EQ(result.commandLine.settings.depth, FolderDepth::Month);

    result = ParseCommandLine({"--no-backup", "--backup", "Photos"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_TRUE(result.commandLine.run.makeBackup);

    result = ParseCommandLine({"--backup", "Photos", "--no-backup"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_FALSE(result.commandLine.run.makeBackup);
}

// The exception to the rule that the last one counts: shifts add up to a list. The list keeps the
// order of the command line, across both ways of giving a value and around the FOLDER.
TEST(OptionsTest, EveryShiftIsKeptInOrderAndTheDayStartReachesTheSettings) {
    const ParseResult result =
        ParseCommandLine({"--time=taken", "--shift=+01:00", "--shift", "Canon EOS 5D=-00:30:15",
                          "Photos", "--shift=Pixel 3=+02:00", "--day-starts=04:30"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    const SortSettings& settings = result.commandLine.settings;
    EXPECT_EQ(settings.inputPath, "Photos");
    // Shifts are held in seconds, with the sign applied to the whole: "-00:30:15" is -(30 * 60 +
    // 15) = -1815, and "+02:00" is 7200. A shift without a name before "=" gets the empty name.
    EXPECT_EQ(settings.clockShifts,
              (std::vector<ClockShift>{
                  {"", 3600}, {"Canon EOS 5D", -(30 * 60 + 15)}, {"Pixel 3", 7200}}));
    // The start of the day is held in minutes after midnight, unlike the shifts, which are in
    // seconds: "04:30" becomes 270. The default of 0 is midnight.
    EXPECT_EQ(settings.dayStartMinutes, 4 * 60 + 30);

    const ParseResult defaults = ParseCommandLine({"Photos"});
    EXPECT_TRUE(defaults.commandLine.settings.clockShifts.empty());
    EXPECT_EQ(defaults.commandLine.settings.dayStartMinutes, 0);
}

// Only slashes at the end are cut. Those inside, as in "a//b/", are left as given, and a path made
// of slashes alone shrinks to "/" instead of becoming empty, which would no longer name the root.
TEST(OptionsTest, TrailingSlashesAreDroppedButRootStays) {
    struct Case {
        std::string given;
        std::string used;
    };
    for (const Case& c : {Case{"Photos/", "Photos"}, Case{"Photos///", "Photos"},
                          Case{"/home/u/Photos/", "/home/u/Photos"}, Case{"/", "/"},
                          Case{"///", "/"}, Case{"./", "."}, Case{"a//b/", "a//b"},
                          Case{"Photos", "Photos"}, Case{"../Photos", "../Photos"}}) {
        const ParseResult result = ParseCommandLine({c.given});
        ASSERT_EQ(result.outcome, ParseOutcome::Run) << c.given << ": " << result.error;
        EXPECT_EQ(result.commandLine.settings.inputPath, c.used) << c.given;
    }
}

// After "--" an argument is taken as the FOLDER even if it spells an option, so quiet must stay
// off here while --depth before it still counts.
TEST(OptionsTest, AFolderNamedLikeAnOptionFollowsDoubleDash) {
    const ParseResult result = ParseCommandLine({"--depth=day", "--", "--quiet"});
    ASSERT_EQ(result.outcome, ParseOutcome::Run) << result.error;
    EXPECT_EQ(result.commandLine.settings.inputPath, "--quiet");
    EXPECT_FALSE(result.commandLine.quiet);
}

// Help and version are outcomes of their own, so they do not run into the check that a FOLDER was
// given.
TEST(OptionsTest, HelpAndVersionNeedNoFolder) {
    EXPECT_EQ(ParseCommandLine({"--help"}).outcome, ParseOutcome::Help);
    // The bad --depth value comes after --help and must not turn the answer into a usage error.
    EXPECT_EQ(ParseCommandLine({"Photos", "--help", "--depth=bad"}).outcome, ParseOutcome::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).outcome, ParseOutcome::Version);
    EXPECT_EQ(VersionText(), "norvane-sort 1.0.0.1\n");
}

// Each row pairs a refused command line with a part of its message. The part is chosen long enough
// to show which rule refused the line, since the outcome is the same UsageError for all of them.
TEST(OptionsTest, WrongUsageSaysWhatIsWrong) {
    struct Case {
        Args args;
        std::string errorPart;
    };
    // Positions in template messages count from 1 and point at the offending piece: in "%Y//%m"
    // the second slash is character 4, and in "%Y/.." the level ".." starts at 4. A value left
    // empty after "=" is reported as missing, while an empty next argument is passed on, so
    // --depth calls it invalid and --log still calls it missing. Values are case-sensitive, hence
    // 'Day' is refused. The row with a NUL gives its length, 12, because the string would
    // otherwise end before that byte; the message shows it as '?'.
    const Case cases[] = {
        {{}, "no FOLDER"},
        {{"--depth=day"}, "no FOLDER"},
        {{"Photos", "Music"}, "one FOLDER only; also given: 'Music'"},
        {{"a", "b", "c"}, "also given: 'b' 'c'"},
        {{""}, "FOLDER is empty"},
        {{"--time=birth", "Photos"},
         "invalid value 'birth' for --time; expected modified, "
         "created, accessed or taken"},
        {{"--depth=week", "Photos"}, "expected year, month, day, hour, minute or second"},
        {{"--depth=Day", "Photos"}, "invalid value 'Day' for --depth"},
        {{"--layout=flat", "Photos"}, "expected nested or joined"},
        {{"--names=zero", "Photos"}, "invalid value 'zero' for --names; expected plain or padded"},
        {{"--subfolders=copy", "Photos"}, "expected move, leave or recurse"},
        {{"--on-conflict=overwrite", "Photos"}, "expected ask, skip, replace or keep-both"},
        {{"--depth=", "Photos"}, "--depth needs a value"},
        {{"--depth", "", "Photos"}, "invalid value '' for --depth"},
        {{"--log", "", "Photos"}, "--log needs a value"},
        {{"--log=", "Photos"}, "--log needs a value"},
        {{"Photos", "--depth"}, "--depth"},
        {{"--frobnicate", "Photos"}, "--frobnicate"},
        {{"-q", "Photos"}, "-q"},
        {{"--quiet=yes", "Photos"}, "--quiet takes no value"},
        {{"--no-backup=1", "Photos"}, "--no-backup takes no value"},
        {{"--time=taken", "--shift=1h", "Photos"},
         "invalid value '1h' for --shift; expected [+-]HH:MM[:SS]"},
        {{"--shift=", "Photos"}, "--shift needs a value"},
        {{"--time=taken", "--shift==+01:00", "Photos"}, "invalid value '=+01:00' for --shift"},
        {{"--shift=+01:00", "Photos"},
         "--shift moves dates taken read from the files; it needs "
         "--time=taken"},
        {{"--time=created", "--shift=+01:00", "Photos"}, "it needs --time=taken"},
        {{"--day-starts=4", "Photos"}, "invalid value '4' for --day-starts; expected HH:MM"},
        {{"--undo", "--shift=+01:00", "Photos"}, "--shift is for sorting, not with --undo"},
        {{"--forget-runs=3", "--day-starts=04:00"}, "--day-starts cannot be given with"},
        {{"--folders=%Y//%m", "Photos"},
         "--folders: at character 4 of '%Y//%m': an empty level (two '/' in a row)"},
        {{"--folders=/%Y", "Photos"}, "--folders: at character 1 of '/%Y': a '/' at the start"},
        {{"--folders=%Y/", "Photos"}, "at character 3 of '%Y/': a '/' at the end"},
        {{"--folders=%Y/..", "Photos"}, "at character 4 of '%Y/..': '..' as a level"},
        {{"--folders=%Y/./%d", "Photos"}, "at character 4 of '%Y/./%d': '.' as a level"},
        {{"--folders=%Y-%Q", "Photos"}, "at character 4 of '%Y-%Q': unknown token %Q"},
        {{"--folders={model}/%Y", "Photos"},
         "at character 1 of '{model}/%Y': unknown token {model}"},
        {{"--folders={kind}", "Photos"}, "at character 1 of '{kind}': names no time"},
        {{"--folders=%Y/" + std::string(300, 'x'), "Photos"}, "at character 4 of '%Y/xxx"},
        {{"--folders=%Y", "--depth=day", "Photos"}, "--depth cannot be given with --folders"},
        {{"--layout=joined", "--folders=%Y", "Photos"}, "--layout cannot be given with --folders"},
        {{"--folders=%Y", "--names=padded", "Photos"}, "--names cannot be given with --folders"},
        {{"--name-language=en", "Photos"},
         "--name-language names the months and weekdays of "
         "--folders and --rename; it cannot be given without one of them"},
        {{"--rename=%Y/%m", "Photos"}, "--rename: at character 3 of '%Y/%m': a '/' in a file name"},
        {{"--rename=%Y{model}", "Photos"},
         "--rename: at character 3 of '%Y{model}': unknown token {model}"},
        {{"--rename=IMG", "Photos"}, "at character 1 of 'IMG': names neither a time nor {name}"},
        {{std::string("--rename=%Y\0", 12), "Photos"}, "at character 3 of '%Y?': a NUL"},
        {{"--rename=%Y" + std::string(300, 'x'), "Photos"},
         "longer than a file name may be (255 bytes)"},
        {{"--rename=%Y", "--ext=upper", "Photos"},
         "invalid value 'upper' for --ext; expected lower or keep"},
        {{"--ext=lower", "Photos"}, "--ext says how --rename writes the extension; it needs"},
        {{"--undo", "--rename=%Y", "Photos"}, "--rename is for sorting, not with --undo"},
        {{"--name-language=xx", "--folders=%B", "Photos"},
         "--name-language: no month and weekday names for 'xx'"},
        {{"--name-language=../C", "--folders=%B", "Photos"},
         "--name-language: no month and weekday names for '../C'"},
    };
    // Both checks are EXPECT, so one wrong message does not hide the rows after it.
    for (const Case& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        std::string joined;
        for (const std::string& arg : c.args) {
            // The brackets make empty arguments and spaces visible: --log with an empty value
            // prints as [--log][][Photos].
            joined += "[" + arg + "]";
        }
        EXPECT_EQ(result.outcome, ParseOutcome::UsageError) << joined;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
            << joined << " gave: " << result.error;
    }
}

// The list given to --date-sources replaces the default one as a whole. It sets both which sources
// are used and their order, so a source left out is not appended again.
TEST(OptionsTest, DateSourcesChooseTheSourcesOfADateTakenAndTheirOrder) {
    using enum DateSource;
    const ParseResult defaults = ParseCommandLine({"--time=taken", "Photos"});
    ASSERT_EQ(defaults.outcome, ParseOutcome::Run) << defaults.error;
    // Vector equality compares order as well as content, so swapping two defaults fails here.
    EXPECT_EQ(defaults.commandLine.settings.dateSources,
              (std::vector<DateSource>{Embedded, Sidecar, Name, Modified}));
    struct Case {
        std::string list;
        std::vector<DateSource> sources;
    };
    const Case cases[] = {
        {"embedded,modified", {Embedded, Modified}},
        {"name,embedded", {Name, Embedded}},
        {"modified,name,sidecar,embedded", {Modified, Name, Sidecar, Embedded}},
        {"sidecar", {Sidecar}},
    };
    for (const Case& c : cases) {
        const ParseResult result =
            ParseCommandLine({"--time=taken", "--date-sources=" + c.list, "Photos"});
        ASSERT_EQ(result.outcome, ParseOutcome::Run) << c.list << ": " << result.error;
        EXPECT_EQ(result.commandLine.settings.dateSources, c.sources) << c.list;
    }
    struct Wrong {
        Args args;
        std::string errorPart;
    };
    // An empty item is an error wherever it stands, in the middle as in "name,,modified" or after
    // a final comma. A repeated source is refused rather than ignored, and the whole option is
    // refused unless --time=taken is given.
    const Wrong wrong[] = {
        {{"--time=taken", "--date-sources=exif", "Photos"},
         "invalid date source 'exif' in --date-sources; expected embedded, sidecar, name or "
         "modified"},
        {{"--time=taken", "--date-sources=name,,modified", "Photos"}, "invalid date source ''"},
        {{"--time=taken", "--date-sources=name,", "Photos"}, "invalid date source ''"},
        {{"--time=taken", "--date-sources=Name", "Photos"}, "invalid date source 'Name'"},
        {{"--time=taken", "--date-sources=name,embedded,name", "Photos"},
         "date source 'name' given twice"},
        {{"--date-sources=name", "Photos"}, "--date-sources is for --time=taken"},
        {{"--time=taken", "--date-sources=", "Photos"}, "--date-sources needs a value"},
    };
    for (const Wrong& c : wrong) {
        const ParseResult result = ParseCommandLine(c.args);
        // The second argument serves as the label, so each row needs at least two arguments.
        EXPECT_EQ(result.outcome, ParseOutcome::UsageError) << c.args[1];
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
            << c.args[1] << " gave: " << result.error;
    }
}

// The value of --undo is optional and is read only when joined with "=". In "--undo Photos/" the
// next word is therefore the FOLDER, not a run, which differs from options that must have a value.
TEST(OptionsTest, UndoAndListRunsNameARunOrAFolder) {
    struct Case {
        Args args;
        Command command;
        std::string run;
        std::string folder;
    };
    // A run named with "=" makes the FOLDER optional, and both may be given together. --log stays
    // allowed with --undo. After "--" a second "--undo" is a folder name, so the command is still
    // Undo with no run named. The rows without --undo check that undoRun stays empty.
    const Case cases[] = {
        {{"--undo", "Photos/"}, Command::Undo, "", "Photos"},
        {{"Photos", "--undo"}, Command::Undo, "", "Photos"},
        {{"--undo=20261215T115731.1Z-42"}, Command::Undo, "20261215T115731.1Z-42", ""},
        {{"--undo=R", "/x/Moved"}, Command::Undo, "R", "/x/Moved"},
        {{"--undo", "--log=/tmp/l", "--", "--undo"}, Command::Undo, "", "--undo"},
        {{"--list-runs", "Photos"}, Command::ListRuns, "", "Photos"},
        {{"Photos"}, Command::Sort, "", "Photos"},
        {{"--dry-run", "--depth=day", "Photos/"}, Command::DryRun, "", "Photos"},
    };
    // The first argument labels a failure, so a row may not have an empty argument list.
    for (const Case& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        ASSERT_EQ(result.outcome, ParseOutcome::Run) << c.args.front() << ": " << result.error;
        EXPECT_EQ(result.commandLine.command, c.command) << c.args.front();
        EXPECT_EQ(result.commandLine.undoRun, c.run) << c.args.front();
        EXPECT_EQ(result.commandLine.settings.inputPath, c.folder) << c.args.front();
    }
}

// Sorting options are refused with --undo and --list-runs instead of being silently ignored, and
// the message names both the option and the command. Two commands together are refused as well, in
// either order for --dry-run.
TEST(OptionsTest, UndoAndListRunsRefuseWhatTheyCannotUse) {
    struct Case {
        Args args;
        std::string errorPart;
    };
    const Case cases[] = {
        {{"--undo"}, "no FOLDER"},
        {{"--list-runs"}, "no FOLDER"},
        {{"--undo="}, "--undo needs a value"},
        {{"--list-runs=x", "Photos"}, "--list-runs takes no value"},
        {{"--undo", "--list-runs", "Photos"}, "cannot be given together"},
        {{"--undo", "--depth=day", "Photos"}, "--depth is for sorting, not with --undo"},
        {{"--list-runs", "--no-backup", "Photos"}, "--no-backup is for sorting"},
        {{"--undo", "--names=padded", "Photos"}, "--names is for sorting, not with --undo"},
        {{"--undo", "--folders=%Y", "Photos"}, "--folders is for sorting, not with --undo"},
        {{"--list-runs", "--name-language=en", "Photos"},
         "--name-language is for sorting, not with --list-runs"},
        {{"--dry-run", "--undo", "Photos"},
         "--dry-run previews a sort; it cannot be given with --undo"},
        {{"--list-runs", "--dry-run", "Photos"}, "cannot be given with --list-runs"},
        {{"--undo=R", "--dry-run"}, "cannot be given with --undo"},
        {{"--dry-run"}, "no FOLDER"},
        {{"--undo", "a", "b"}, "one FOLDER only"},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        // The expected text labels the row here, because some rows differ from each other only
        // after the first argument.
        EXPECT_EQ(result.outcome, ParseOutcome::UsageError) << c.errorPart;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
            << c.errorPart << " gave: " << result.error;
    }
}

// Unlike the other commands, --forget-runs works without a FOLDER; inputPath then stays empty.
// Zero days is a valid value and must not be mistaken for a missing one.
TEST(OptionsTest, ForgetRunsTakesDaysAndAtMostOneFolder) {
    struct Case {
        Args args;
        long long days;
        std::string folder;
    };
    const Case cases[] = {
        {{"--forget-runs=30"}, 30, ""},
        {{"--forget-runs=0", "Photos/"}, 0, "Photos"},
        {{"Photos", "--forget-runs=365"}, 365, "Photos"},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseCommandLine(c.args);
        ASSERT_EQ(result.outcome, ParseOutcome::Run) << c.args.front() << ": " << result.error;
        EXPECT_EQ(result.commandLine.command, Command::ForgetRuns) << c.args.front();
        EXPECT_EQ(result.commandLine.forgetDays, c.days) << c.args.front();
        EXPECT_EQ(result.commandLine.settings.inputPath, c.folder) << c.args.front();
    }
    // The day count must be a whole number that is not negative and has an upper limit: 365 passes
    // above, 99999999 does not. Sorting options and other commands are refused beside it, and so
    // is a second FOLDER.
    const std::pair<Args, std::string> refused[] = {
        {{"--forget-runs="}, "--forget-runs needs a value"},
        {{"--forget-runs=-1"}, "a number of days"},
        {{"--forget-runs=a week"}, "a number of days"},
        {{"--forget-runs=99999999"}, "a number of days"},
        {{"--forget-runs=3", "a", "b"}, "one FOLDER at most"},
        {{"--forget-runs=3", "--undo", "a"}, "--undo cannot be given with --forget-runs"},
        {{"--forget-runs=3", "--list-runs", "a"}, "cannot be given with --forget-runs"},
        {{"--forget-runs=3", "--depth=day", "a"}, "--depth cannot be given with --forget-runs"},
        {{"--forget-runs=3", "--dry-run", "a"}, "cannot be given with --forget-runs"},
    };
    // Binds to the pairs by reference, so args goes to the parser without a copy.
    for (const auto& [args, errorPart] : refused) {
        const ParseResult result = ParseCommandLine(args);
        EXPECT_EQ(result.outcome, ParseOutcome::UsageError) << errorPart;
        EXPECT_NE(result.error.find(errorPart), std::string::npos)
            << errorPart << " gave: " << result.error;
    }
    // The usage text must show the FOLDER in brackets, in line with the rows above that leave it
    // out.
    EXPECT_NE(UsageText().find("--forget-runs=DAYS [FOLDER]"), std::string::npos);
}

// The words after "--OPTION=" in the help, up to the space before its
// description.
std::vector<std::string> HelpChoices(const std::string& option) {
    const std::string usage = UsageText();
    // The two leading spaces and the "=" pin the match to the option's own entry. Without the "=",
    // a search for one option could stop at a longer one that begins with the same letters.
    const std::string spelling = "  --" + option + "=";
    const std::size_t start = usage.find(spelling);
    if (start == std::string::npos) {
        // An option missing from the help gives an empty list, which then differs from its table,
        // so the comparison fails without a check of its own.
        return {};
    }
    const std::size_t first = start + spelling.size();
    // Takes the text from after the "=" up to the next space. If no space follows, find returns
    // npos, and the huge length that results is cut by substr to the end of the text.
    std::stringstream choices(usage.substr(first, usage.find(' ', first) - first));
    std::vector<std::string> names;
    // Splits at each '|': "nested|joined" gives "nested" and "joined". The last name needs no '|'
    // after it.
    for (std::string name; std::getline(choices, name, '|');) {
        names.push_back(name);
    }
    return names;
}

// Copies the names that NamesOf holds for an enum into strings, so that they can be compared
// directly with what HelpChoices cuts out of the help.
template <typename Value>
std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (std::string_view name : NamesOf<Value>()) {
        // emplace_back is needed because a std::string is built from a string_view only
        // explicitly; push_back would not compile.
        names.emplace_back(name);
    }
    return names;
}

// Guards against the help and the tables drifting apart. A value added to a table, or moved within
// it, fails here until the help text is changed in the same way.
TEST(OptionsTest, TheHelpListsEveryValueOfEachOptionInTheOrderOfItsTable) {
    EXPECT_EQ(HelpChoices("time"), TableNames<TimeStampKind>());
    EXPECT_EQ(HelpChoices("depth"), TableNames<FolderDepth>());
    EXPECT_EQ(HelpChoices("layout"), TableNames<FolderLayout>());
    EXPECT_EQ(HelpChoices("names"), TableNames<GroupNames>());
    EXPECT_EQ(HelpChoices("subfolders"), TableNames<SubfolderMode>());
    EXPECT_EQ(HelpChoices("on-conflict"), TableNames<ConflictChoice>());
}

TEST(OptionsTest, HelpExplainsTheBackupAndTheExitCodes) {
    const std::string help = HelpText();
    // The full help must contain the usage text word for word, so what the tests above find in the
    // usage holds for the help too.
    EXPECT_NE(help.find(UsageText()), std::string::npos);
    // The line breaks and indents are part of the expected text, so wrapping these help paragraphs
    // anew breaks the test even if the words stay.
    EXPECT_NE(help.find("\"Photos\"\n  goes to \"Photosbackup\", beside it"), std::string::npos);
    EXPECT_NE(help.find("every name taken\n  there is a conflict"), std::string::npos);
    // Two spaces on each side limit the match to an exit code standing in its own column; a bare
    // digit would also be found elsewhere in the text.
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  "}) {
        EXPECT_NE(help.find(code), std::string::npos) << code;
    }
}

// With --same-as-last an option given on the command line wins over the
// last run's setting; the others, and nothing else, come from that run.
TEST(OptionsTest, SameAsLastTakesOnlyTheSettingsNotGiven) {
    // Each setting differs from its default, so a value that was carried over cannot be confused
    // with one the parser filled in. The path differs from the FOLDER below to show that it is not
    // carried over.
    journal::LastRun last;
    last.settings.inputPath = "/elsewhere/Photos";
    last.settings.timeStampKind = TimeStampKind::Created;
    last.settings.depth = FolderDepth::Minute;
    last.settings.layout = FolderLayout::SingleLevel;
    last.settings.names = GroupNames::Padded;
    last.settings.subfolderMode = SubfolderMode::Recursive;

    ParseResult parsed =
        ParseCommandLine({"--same-as-last", "--depth=month", "--no-backup", "Photos"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.error;
    // A reference that is not const, because ApplyLastRun changes the parsed line in place.
    CommandLine& line = parsed.commandLine;
    EXPECT_TRUE(line.sameAsLast);
    ApplyLastRun(last, line);
    EXPECT_EQ(line.settings.inputPath, "Photos");
    EXPECT_EQ(line.settings.depth, FolderDepth::Month);
    EXPECT_EQ(line.settings.timeStampKind, TimeStampKind::Created);
    EXPECT_EQ(line.settings.layout, FolderLayout::SingleLevel);
    EXPECT_EQ(line.settings.names, GroupNames::Padded);
    EXPECT_EQ(line.settings.subfolderMode, SubfolderMode::Recursive);
    // The backup choice belongs to the line's run part, not to the sort settings, and the merge
    // leaves it as given.
    EXPECT_FALSE(line.run.makeBackup);
    // Month is the one value from the command line; the others are those of the last run. The
    // options print in a fixed order, whatever order they were given in.
    EXPECT_EQ(SettingsAsOptions(line.settings),
              "--time=created --depth=month --layout=joined --names=padded --subfolders=recurse");

    // The options given here all spell the default values. They must still win over the last run,
    // so the merge has to know which options were given; comparing the settings with their
    // defaults would not be enough.
    ParseResult every =
        ParseCommandLine({"--same-as-last", "--time=modified", "--depth=year", "--layout=nested",
                          "--names=plain", "--subfolders=move", "Photos"});
    ASSERT_EQ(every.outcome, ParseOutcome::Run) << every.error;
    ApplyLastRun(last, every.commandLine);
    EXPECT_EQ(SettingsAsOptions(every.commandLine.settings),
              "--time=modified --depth=year --layout=nested --names=plain --subfolders=move");
}

// The last run's templates come back as the options that would give them;
// a command line that names the group folders or the file names itself keeps
// its own.
TEST(OptionsTest, SameAsLastTakesTheTemplatesOfTheLastRun) {
    // The templates are kept as text beside the settings, and have to be read again before they
    // can be used. That is why they need a step of their own, ApplyLastTemplates, which can fail.
    journal::LastRun last;
    last.settings.subfolderMode = SubfolderMode::DontMove;
    last.settings.lowerExtension = true;
    last.folderTemplate = "%Y/%m %d";
    last.renameTemplate = "%Y%m%d-{name}";
    struct Case {
        Args args;
        const char* options;
    };
    // In the second row --depth=day names the folders itself, so the last --folders is dropped
    // while layout and names still come from the last run. Its own --rename also keeps out the
    // last run's --ext=lower: the extension choice goes with the template. In the third row only
    // --folders is given, so the last --rename and its --ext return together. A template with a
    // space is printed in quotes, one without is not.
    const Case cases[] = {
        {{"--same-as-last", "Photos"},
         "--time=modified --folders='%Y/%m %d' --subfolders=leave --rename=%Y%m%d-{name} "
         "--ext=lower"},
        {{"--same-as-last", "--depth=day", "--rename={name} %Y", "Photos"},
         "--time=modified --depth=day --layout=nested --names=plain --subfolders=leave "
         "--rename='{name} %Y'"},
        {{"--same-as-last", "--folders=%Y", "Photos"},
         "--time=modified --folders=%Y --subfolders=leave --rename=%Y%m%d-{name} --ext=lower"},
    };
    for (const Case& c : cases) {
        ParseResult parsed = ParseCommandLine(c.args);
        ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.error;
        // The settings are merged first and the templates after them, in the same order for each
        // row. Both calls get the same parsed line.
        ApplyLastRun(last, parsed.commandLine);
        std::string error;
        ASSERT_TRUE(ApplyLastTemplates(last, parsed.commandLine, error)) << error;
        EXPECT_EQ(SettingsAsOptions(parsed.commandLine.settings), c.options);
    }

    // A template that no longer reads does nothing and says why.
    last.renameTemplate = "%Y/{name}";
    ParseResult parsed = ParseCommandLine({"--same-as-last", "Photos"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.error;
    std::string error;
    EXPECT_FALSE(ApplyLastTemplates(last, parsed.commandLine, error));
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The text
    // in front shows the user that the template came from the last run and not from the command
    // line.
    EXPECT_EQ(error.rfind("the last run's --rename: at character 3 of ", 0), 0u) << error;
}

// --same-as-last fills in sort settings, so the commands that do not sort refuse it, and it takes
// no value. A dry run does accept it, because it previews a sort with those same settings.
TEST(OptionsTest, SameAsLastIsForSortingOnly) {
    for (const Args& args :
         {Args{"--same-as-last", "--undo", "Photos"},
          Args{"--same-as-last", "--list-runs", "Photos"},
          Args{"--same-as-last", "--forget-runs=3"}, Args{"--same-as-last=yes", "Photos"}}) {
        EXPECT_EQ(ParseCommandLine(args).outcome, ParseOutcome::UsageError)
            << ::testing::PrintToString(args);
    }
    EXPECT_EQ(ParseCommandLine({"--dry-run", "--same-as-last", "Photos"}).outcome,
              ParseOutcome::Run);
}

}  // namespace
}  // namespace norvane::cli
