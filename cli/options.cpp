/*
 * Turns the program's arguments into a ParseResult: a command line to run, a request for help or
 * the version, or a usage error with its text. ParseCommandLine drives this in a fixed order:
 * ShapeProblem sees the untouched arguments, TakeUndo pulls out the --undo forms, CLI11 fills a
 * RawOptions with plain strings, and the Take... helpers turn those into settings. The first
 * failure ends the parse. Later steps read what earlier ones stored, such as the kind of time
 * stamp, so they cannot be reordered freely. UsageText and HelpText build the help, with value
 * names and several defaults taken from the settings types.
 */
#include "cli/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/setting_names.h"
#include "engine/sort/clock_shift.h"
#include "engine/sort/day_start.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/name_language.h"

namespace norvane::cli {
namespace {

// "modified, created, accessed or taken": the names of a setting, for a
// message.
template <typename Value>
std::string ChoiceList() {
    const std::vector<std::string_view> names = NamesOf<Value>();
    std::string list;
    // The separator goes in front of each name but the first, and the last name gets " or ": three
    // names give "a, b or c", two give "a or b", and one stands alone.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            list += i + 1 == names.size() ? " or " : ", ";
        }
        list += names[i];
    }
    return list;
}

// Reads one "--name=value" option into `target`; an unknown value is a usage
// error that names the accepted ones.
template <typename Value>
bool TakeChoice(const std::string& optionName, const std::string& text, Value& target,
                std::string& error) {
    // On failure `target` keeps its value and `error` holds the message; on success `error` is not
    // touched. That lets a caller chain several calls with || and one shared error string.
    const std::optional<Value> value = ValueNamed<Value>(text);
    if (!value) {
        error = "invalid value '" + text + "' for --" + optionName + "; expected " +
                ChoiceList<Value>();
        return false;
    }
    target = *value;
    return true;
}

// "--time=modified|created|accessed|taken": an option and every value it
// takes.
template <typename Value>
std::string ChoiceOption(const std::string& optionName) {
    std::string spelling = "--" + optionName + "=";
    const std::vector<std::string_view> names = NamesOf<Value>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first value follows the '=' directly, so three values give "--time=a|b|c".
        spelling += i > 0 ? "|" : "";
        spelling += names[i];
    }
    return spelling;
}

// Gives a std::string of its own, so that the help text can join it to literals with +.
template <typename Value>
std::string Named(Value value) {
    return std::string(NameOf(value));
}

// The lines of one option in the help: its spelling, then its description in
// a column of its own.
std::string OptionHelp(const std::string& spelling, std::initializer_list<std::string> lines) {
    constexpr std::size_t kIndent = 2;
    constexpr std::size_t kDescriptionColumn = 45;
    // The indent is part of `text`, so the padding below is measured from the start of the line.
    // "--quiet" makes 2 + 7 = 9 characters and gets 36 spaces, up to column 45. A spelling of 50
    // characters makes 52, and max(45, 54) - 52 leaves 2 spaces.
    std::string text(kIndent, ' ');
    text += spelling;
    // A spelling too long for the column still keeps two spaces before its
    // description.
    text.append(std::max(kDescriptionColumn, text.size() + 2) - text.size(), ' ');
    // The first line follows the padded spelling; each later one brings 45 spaces of its own.
    // Lines are not wrapped here, so every entry of the list is printed as one line, and since
    // each ends in a newline the results can be joined as they are.
    bool first = true;
    for (const std::string& line : lines) {
        if (!first) {
            text.append(kDescriptionColumn, ' ');
        }
        first = false;
        text += line;
        text += '\n';
    }
    return text;
}

// The option values as CLI11 stores them, before anything is checked. CLI11 holds references to
// these members from add_option until the parse, so the object must outlive the parse. An empty
// string does not say that an option is missing, because it can also be the value given; the code
// asks the option's count() for that.
struct RawOptions {
    std::string time;
    std::string dateSources;
    std::string depth;
    std::string layout;
    std::string names;
    std::string subfolders;
    std::string onConflict;
    std::string log;
    std::string forgetRuns;
    // Every --shift in the order given; the other options here keep only their last value.
    std::vector<std::string> shifts;
    std::string dayStarts;
    std::string folderTemplate;
    std::string renameTemplate;
    std::string extension;
    std::string nameLanguage;
    std::string into;
    std::string duplicates;
    std::string undoTo;
    // One FOLDER for most commands, the SOURCEs for an import. How many are allowed depends on the
    // command and is checked after the parse.
    std::vector<std::string> folders;
};

// --shift (as often as given, in order) and --day-starts into the settings.
bool TakeClockOptions(const RawOptions& raw, bool dayStartGiven, SortSettings& settings,
                      std::string& error) {
    // Shifts in front of a bad one are already in `settings` when this returns false. That does no
    // harm, because the caller then returns a fresh result and drops these settings.
    for (const std::string& text : raw.shifts) {
        const std::optional<ClockShift> shift = ParseClockShift(text);
        if (!shift) {
            error = "invalid value '" + text +
                    "' for --shift; expected [+-]HH:MM[:SS] or MODEL=[+-]HH:MM[:SS], at most " +
                    ClockShiftText(kLargestClockShift);
            return false;
        }
        settings.clockShifts.push_back(*shift);
    }

    // Decided by the flag and not by an empty text, so an empty value still reaches ParseDayStart
    // instead of passing for an option that was not given.
    if (dayStartGiven) {
        const std::optional<int> minutes = ParseDayStart(raw.dayStarts);
        if (!minutes) {
            error = "invalid value '" + raw.dayStarts +
                    "' for --day-starts; expected HH:MM from 00:00 to 23:59";
            return false;
        }
        settings.dayStartMinutes = *minutes;
    }
    return true;
}

// --folders=TEMPLATE, its names in the language of --name-language or else
// the desktop's, into the settings; false with the reason otherwise.
bool TakeFolderTemplate(const RawOptions& raw, bool languageGiven, SortSettings& settings,
                        std::string& error) {
    std::optional<NameLanguage> names;
    if (languageGiven) {
        // A language asked for by name has no fallback. When there are no names for it the parse
        // ends here, rather than naming the folders in some other language.
        names = NamesOfLanguage(raw.nameLanguage);
        if (!names) {
            error = "--name-language: no month and weekday names for '" + raw.nameLanguage +
                    "' on this system (\"locale -a\" lists those installed; en is always there)";
            return false;
        }
    } else {
        names = DesktopNames();
    }
    // The result is a variant that can hold a problem in place of the template. The problem has to
    // be ruled out first: std::get throws std::bad_variant_access when the variant holds another
    // type.
    auto parsed = FolderTemplate::Parse(raw.folderTemplate, *names);
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        error = "--folders: " + DescribeTemplateProblem(raw.folderTemplate, *problem);
        return false;
    }
    // Held through a shared pointer to const, so copies of the settings point to one parsed
    // template and cannot change it for each other.
    settings.folderTemplate =
        std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    return true;
}

// --rename=TEMPLATE and --ext into the settings, the names in the language
// of --name-language or else the desktop's; false with the reason otherwise.
bool TakeRenameTemplate(const RawOptions& raw, bool languageGiven, bool extensionGiven,
                        SortSettings& settings, std::string& error) {
    // The language is looked up again here and not taken over from TakeFolderTemplate, since
    // --rename may be given without --folders. With both given, one --name-language serves the two
    // templates.
    const std::optional<NameLanguage> names =
        languageGiven ? NamesOfLanguage(raw.nameLanguage) : DesktopNames();
    if (!names) {
        error = "--name-language: no month and weekday names for '" + raw.nameLanguage +
                "' on this system (\"locale -a\" lists those installed; en is always there)";
        return false;
    }
    // Handled like the folder template, problem first and std::get after it, except that the text
    // is read as a file name.
    auto parsed = FolderTemplate::ParseFileName(raw.renameTemplate, *names);
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        error = "--rename: " + DescribeTemplateProblem(raw.renameTemplate, *problem);
        return false;
    }
    settings.renameTemplate =
        std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    // Without --ext, lowerExtension keeps its default. The two words are compared exactly, so
    // "Lower" is refused.
    if (extensionGiven) {
        if (raw.extension != "lower" && raw.extension != "keep") {
            error = "invalid value '" + raw.extension + "' for --ext; expected lower or keep";
            return false;
        }
        settings.lowerExtension = raw.extension == "lower";
    }
    return true;
}

// DAYS: a whole number of days, 0 or more, in decimal.
bool TakeDays(const std::string& text, long long& days, std::string& error) {
    constexpr long long kMostDays = 1000000;
    days = 0;
    // The largest number allowed, 1000000, has seven digits, so a longer text is refused unread;
    // this also keeps std::stoll from throwing for a number out of range. The digit test keeps out
    // signs and leading spaces, which stoll would accept. "0007" is read as 7, while "00000007"
    // has eight characters and is refused.
    const bool digitsOnly =
        !text.empty() && text.size() <= 7 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digitsOnly) {
        days = std::stoll(text);
    }
    // The length test alone lets "9999999" through, so the number is compared as well. `days` has
    // been written even when the text is refused; the caller drops it with the rest of the result.
    if (!digitsOnly || days > kMostDays) {
        error = "--forget-runs needs a number of days (0 to " + std::to_string(kMostDays) +
                "), not '" + text + "'";
        return false;
    }
    return true;
}

// "embedded,sidecar,name,modified": the sources of a date taken, each once,
// in the order they are tried.
bool TakeDateSources(const std::string& text, std::vector<DateSource>& sources,
                     std::string& error) {
    // Collected apart from `sources`, so a list that turns out bad half-way leaves the earlier
    // value as it was.
    std::vector<DateSource> chosen;
    std::size_t start = 0;
    // The test is <= so that a trailing comma is noticed. After "name," start equals the size, 5,
    // and the loop runs once more with an empty name, which is looked up like any other instead of
    // being dropped. An empty text gets one such round too.
    while (start <= text.size()) {
        // At the last name find returns npos, and min turns that into the end of the text. In
        // "name,embedded" the rounds take 0 to 4 and then 5 to 13; start becomes 14 and the loop
        // ends. Without the min, npos + 1 would wrap round to 0 and the list would be read again
        // from its start.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, comma - start);
        const std::optional<DateSource> source = ValueNamed<DateSource>(name);
        if (!source) {
            error = "invalid date source '" + name + "' in --date-sources; expected " +
                    ChoiceList<DateSource>() + ", separated by commas";
            return false;
        }
        // The list is an order of attempts, so a second mention of a source could add nothing. It
        // is reported as an error rather than ignored.
        if (std::find(chosen.begin(), chosen.end(), *source) != chosen.end()) {
            error = "date source '" + name + "' given twice in --date-sources";
            return false;
        }
        chosen.push_back(*source);
        start = comma + 1;
    }
    sources = std::move(chosen);
    return true;
}

// "embedded,sidecar,name,modified": a list of date sources as it is given.
std::string DateSourceList(const std::vector<DateSource>& sources) {
    // Writes a list in the form TakeDateSources reads, so the default shown in the help can be
    // copied into --date-sources.
    std::string list;
    for (const DateSource source : sources) {
        list += list.empty() ? "" : ",";
        list += NameOf(source);
    }
    return list;
}

// The last of --backup and --no-backup counts, like every other option here.
bool BackupWanted(const CLI::App& app, const CLI::Option* backup, const CLI::Option* noBackup) {
    // True when neither option was given. parse_order names the options as they came, repeats
    // included, which count() cannot tell: "--no-backup --backup" gives true, and the other order
    // gives false.
    bool wanted = true;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == backup) {
            wanted = true;
        } else if (option == noBackup) {
            wanted = false;
        }
    }
    return wanted;
}

// What the parser would let through: "--log=" takes the next argument as its
// value (a script's empty variable would eat FOLDER), and "--quiet=no" would
// be read as a flag value.
std::string ShapeProblem(const std::vector<std::string>& args) {
    // A flag added to ParseCommandLine has to be listed here as well; otherwise "--flag=" is
    // answered with "needs a value" and "--flag=x" goes on to CLI11. "--undo" has to stay out of
    // the list, because --undo=RUN does take a value.
    static const std::vector<std::string> flags{
        "--backup",  "--no-backup", "--quiet", "--help",         "--version",   "--list-runs",
        "--dry-run", "--copy",      "--move",  "--include-junk", "--no-verify", "--same-as-last"};
    for (const std::string& arg : args) {
        // Behind "--" everything is a name, even one that looks like "--log=", so the checks end
        // here.
        if (arg == "--") {
            break;
        }
        // The first '=' ends the name. In "--shift=Canon EOS 5D=-00:30" the name is therefore
        // "--shift", and the second '=' belongs to the value.
        const auto equals = arg.find('=');
        // Only the joined spelling with '=' is looked at. "--log" followed by its value as a
        // separate argument passes, as does a folder name that holds an '='.
        if (arg.rfind("--", 0) != 0 || equals == std::string::npos) {
            continue;
        }
        const std::string name = arg.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            return name + " takes no value";
        }
        if (equals + 1 == arg.size()) {
            return name + " needs a value";
        }
    }
    return {};
}

// "--undo" alone is followed by FOLDER, "--undo=RUN" names a run; CLI11 would
// take FOLDER as the value of the first, so both are read here.
struct UndoRequest {
    // How often --undo came, in either form. This is the test for an undo, because an empty `run`
    // is what a plain "--undo" leaves too.
    int count = 0;
    std::string run;
};

// Takes the undo forms out of `args` and leaves everything else there in its order. The last one
// counts: "--undo=A --undo" clears the run again and asks for the latest run, while "--undo
// --undo=A" asks for A.
UndoRequest TakeUndo(std::vector<std::string>& args) {
    UndoRequest request;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (std::string& arg : args) {
        // Set from "--" on, so that a folder behind it may be called "--undo". The "--" itself
        // goes into `rest` with the others, because CLI11 has to see it too.
        optionsEnded = optionsEnded || arg == "--";
        // This form is compared whole and the next one includes its '=', so "--undo-to" and
        // "--undo-to=X" match neither and are left for CLI11.
        if (!optionsEnded && arg == "--undo") {
            ++request.count;
            request.run.clear();
        } else if (!optionsEnded && arg.rfind("--undo=", 0) == 0) {
            ++request.count;
            request.run = arg.substr(std::string("--undo=").size());
        } else {
            // The strings are moved out, so until the assignment below the loop the elements of
            // `args` must not be read again.
            rest.push_back(std::move(arg));
        }
    }
    args = std::move(rest);
    return request;
}

// --undo-to=FOLDER says where an undo puts an import's items back; it means
// nothing without --undo. Empty when it is fine (or not given).
std::string TakeUndoTo(const CLI::Option* undoTo, const std::string& value, int undoCount,
                       CommandLine& line) {
    // An empty result stands for success here, while the text is the usage error otherwise; `line`
    // is changed only when the option was given together with --undo.
    if (undoTo->count() == 0) {
        return {};
    }
    if (undoCount == 0) {
        return "--undo-to says where --undo puts an import's items back; it needs --undo";
    }
    if (value.empty()) {
        return "--undo-to needs a folder";
    }
    line.undoTo = DropTrailingSlashes(value);
    // front() needs a character to be there. The value is not empty at this point, and
    // DropTrailingSlashes leaves at least one character of it.
    if (line.undoTo.front() != '/') {
        // getcwd returns null when the working folder's path does not fit the buffer or can no
        // longer be found. The two parts are only joined, not resolved: in /x, "card/" becomes
        // "/x/card" and "../card" becomes "/x/../card".
        char working[4096];
        if (::getcwd(working, sizeof working) == nullptr) {
            return "the working folder cannot be read";
        }
        line.undoTo = std::string(working) + "/" + line.undoTo;
    }
    return {};
}

// Starts from a fresh ParseResult, so settings stored before the error was found do not reach the
// caller along with it.
ParseResult UsageError(std::string error) {
    ParseResult result;
    result.outcome = ParseOutcome::UsageError;
    result.error = std::move(error);
    return result;
}

// The last of --copy and --move counts.
TransferMode ImportModeWanted(const CLI::App& app, const CLI::Option* copy,
                              const CLI::Option* move) {
    // Works like BackupWanted: copying holds unless --move comes, and of several the last decides,
    // so "--move --copy" copies.
    TransferMode mode = TransferMode::Copy;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == copy) {
            mode = TransferMode::Copy;
        } else if (option == move) {
            mode = TransferMode::Move;
        }
    }
    return mode;
}

// The options of an import: --into=ARCHIVE, the sources, --copy or --move;
// every level of a source is walked unless --subfolders says otherwise, and
// no backup is made: a copy leaves the sources as they were.
struct ImportOptions {
    // The options belong to the CLI::App, so these pointers are valid only as long as it lives.
    // All members have the same type and ParseCommandLine fills them by position: a change of
    // order here has to be made there too, because a mix-up would still compile.
    const CLI::Option* into;
    const CLI::Option* noVerify;
    const CLI::Option* duplicates;
    const CLI::Option* copy;
    const CLI::Option* move;
    const CLI::Option* subfolders;
    const CLI::Option* backup;
    const CLI::Option* noBackup;
};

// Returns the reason for a refusal, or an empty string when the import is in order or when none
// was asked for. The caller tells those two apart by line.archive, which is filled for an import
// only. It also replaces settings stored earlier, the backup and the subfolder mode among them, so
// it has to run after them.
std::string TakeImport(const CLI::App& app, const ImportOptions& options, const RawOptions& raw,
                       CommandLine& line) {
    if (options.into->count() == 0) {
        // These options would have no effect on a sort, so they are refused instead of being
        // ignored; the first one found is named. --include-junk is not among them, because a sort
        // takes it as well.
        for (const CLI::Option* importOnly :
             {options.copy, options.move, options.noVerify, options.duplicates}) {
            if (importOnly->count() > 0) {
                return importOnly->get_name() + " is for an import; it needs --into=ARCHIVE";
            }
        }
        return {};
    }
    line.verifyCopies = options.noVerify->count() == 0;
    if (options.duplicates->count() > 0) {
        using Duplicates = ImportSources::Duplicates;
        if (raw.duplicates == "group") {
            line.duplicates = Duplicates::GroupFolder;
        } else if (raw.duplicates == "archive") {
            line.duplicates = Duplicates::WholeArchive;
        } else if (raw.duplicates == "off") {
            line.duplicates = Duplicates::Off;
        } else {
            return "invalid value '" + raw.duplicates +
                   "' for --duplicates; expected group, archive or off";
        }
    }
    // Has to be settled before the backup is looked at, because a backup is refused for a copy.
    // With --backup, "--copy --move" is accepted, while "--move --copy" ends in the error below.
    line.importMode = ImportModeWanted(app, options.copy, options.move);
    // No backup unless asked for, and only of sources that lose files.
    const bool backupAsked =
        options.backup->count() > 0 && BackupWanted(app, options.backup, options.noBackup);
    if (backupAsked && line.importMode == TransferMode::Copy) {
        return "--backup is for --move: a copy leaves its sources as they were";
    }
    // ShapeProblem has refused "--into=" already, but an empty value can also come as an argument
    // of its own behind "--into".
    if (raw.into.empty()) {
        return "--into needs a value";
    }
    if (raw.folders.empty()) {
        return "no SOURCE given to import from";
    }
    // Slashes at the end are dropped from each source as they are from a FOLDER. When an empty one
    // follows good ones, those are in line.sources already and go with the dropped result.
    for (const std::string& source : raw.folders) {
        if (source.empty()) {
            return "a SOURCE is empty";
        }
        line.sources.push_back(DropTrailingSlashes(source));
    }
    line.archive = DropTrailingSlashes(raw.into);
    // For an import the archive takes the place that FOLDER has in a sort: the group folders are
    // made below it.
    line.settings.inputPath = line.archive;
    // Replaces what ParseCommandLine stored. BackupWanted is true when neither option was given,
    // which suits a sort but not an import, so here --backup must really have been given.
    line.run.makeBackup = backupAsked;
    // Only the default differs for an import. A mode given with --subfolders is in the settings by
    // now and must not be overwritten.
    if (options.subfolders->count() == 0) {
        line.settings.subfolderMode = SubfolderMode::Recursive;
    }
    return {};
}

}  // namespace

// "Photos//" becomes "Photos" and "//" becomes "/". The last character is always kept, so the root
// folder stays "/", and an empty path stays empty.
std::string DropTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Works in stages and returns at the first problem. Help and version are answered right after the
// CLI11 parse. The values common to several commands are read next; then come --forget-runs,
// --undo and --list-runs, and last the checks for a sort, a dry run or an import. A bad value is
// therefore reported before a forbidden combination: "--forget-runs=5 --time=x" complains about
// --time when "x" is no known value.
ParseResult ParseCommandLine(const std::vector<std::string>& givenArgs) {
    // Has to look at the arguments before CLI11 does: afterwards the value eaten by an empty
    // "--log=" could not be told from one that was meant.
    if (std::string problem = ShapeProblem(givenArgs); !problem.empty()) {
        return UsageError(std::move(problem));
    }
    // A copy, since TakeUndo removes the undo forms from the list it is given.
    std::vector<std::string> args = givenArgs;
    const UndoRequest undo = TakeUndo(args);
    CLI::App app;
    // Called without a name, this removes CLI11's built-in help option. The name is then free for
    // the plain --help flag added below, which is counted like the others and does not end the
    // parse with an exception.
    app.set_help_flag();
    RawOptions raw;
    // CLI11 treats a repeated single-value option as an error by default. TakeLast makes the last
    // one win, so a wrapper script can set an option and its caller can still override it.
    auto valueOption = [&](const char* name, std::string& target) {
        return app.add_option(name, target)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };
    CLI::Option* time = valueOption("--time", raw.time);
    CLI::Option* dateSources = valueOption("--date-sources", raw.dateSources);
    CLI::Option* depth = valueOption("--depth", raw.depth);
    CLI::Option* layout = valueOption("--layout", raw.layout);
    CLI::Option* names = valueOption("--names", raw.names);
    CLI::Option* subfolders = valueOption("--subfolders", raw.subfolders);
    CLI::Option* onConflict = valueOption("--on-conflict", raw.onConflict);
    CLI::Option* log = valueOption("--log", raw.log);
    CLI::Option* forgetRuns = valueOption("--forget-runs", raw.forgetRuns);
    // The one option whose values add up. expected(1) and allow_extra_args(false) make each
    // --shift take a single value, so a FOLDER behind it is not swallowed; take_all keeps the
    // values of all repeats.
    CLI::Option* shift =
        app.add_option("--shift", raw.shifts)->expected(1)->allow_extra_args(false)->take_all();
    CLI::Option* dayStarts = valueOption("--day-starts", raw.dayStarts);
    CLI::Option* folderTemplate = valueOption("--folders", raw.folderTemplate);
    CLI::Option* nameLanguage = valueOption("--name-language", raw.nameLanguage);
    CLI::Option* into = valueOption("--into", raw.into);
    // The flags have no variable to fill. Their count says whether they were given, and for the
    // pairs --copy/--move and --backup/--no-backup the parse order says which came last.
    CLI::Option* copy = app.add_flag("--copy");
    CLI::Option* move = app.add_flag("--move");
    CLI::Option* includeJunk = app.add_flag("--include-junk");
    CLI::Option* noVerify = app.add_flag("--no-verify");
    CLI::Option* duplicates = valueOption("--duplicates", raw.duplicates);
    CLI::Option* renameTemplate = valueOption("--rename", raw.renameTemplate);
    CLI::Option* extension = valueOption("--ext", raw.extension);
    CLI::Option* backup = app.add_flag("--backup");
    CLI::Option* noBackup = app.add_flag("--no-backup");
    CLI::Option* quiet = app.add_flag("--quiet");
    CLI::Option* help = app.add_flag("--help");
    CLI::Option* version = app.add_flag("--version");
    CLI::Option* listRuns = app.add_flag("--list-runs");
    CLI::Option* dryRun = app.add_flag("--dry-run");
    CLI::Option* sameAsLast = app.add_flag("--same-as-last");
    CLI::Option* undoTo = valueOption("--undo-to", raw.undoTo);
    // Takes every positional argument, however many there are, so that one FOLDER and a row of
    // SOURCEs go through the same parse.
    app.add_option("FOLDER", raw.folders);

    // CLI11 takes the arguments of this overload from the back of the vector, so it must be given
    // them last one first; in plain order the command line would be read backwards.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Unknown options and missing values end here and are reported in CLI11's words.
        return UsageError(e.what());
    }

    // Answered before any value is checked, so --help works beside a bad --time value. What
    // ShapeProblem or CLI11 refused has ended the parse already, and with both flags given help
    // wins over the version.
    if (help->count() > 0) {
        return {ParseOutcome::Help, {}, {}};
    }
    if (version->count() > 0) {
        return {ParseOutcome::Version, {}, {}};
    }

    ParseResult result;
    result.outcome = ParseOutcome::Run;
    // Refers into `result`, so whatever the steps below store through `line` is returned with it.
    CommandLine& line = result.commandLine;
    std::string error;
    // An option that was not given is skipped and leaves its default in place. The || chain stops
    // at the first bad value, so `error` holds the message for that one alone.
    if ((time->count() > 0 && !TakeChoice("time", raw.time, line.settings.timeStampKind, error)) ||
        (depth->count() > 0 && !TakeChoice("depth", raw.depth, line.settings.depth, error)) ||
        (layout->count() > 0 && !TakeChoice("layout", raw.layout, line.settings.layout, error)) ||
        (names->count() > 0 && !TakeChoice("names", raw.names, line.settings.names, error)) ||
        (subfolders->count() > 0 &&
         !TakeChoice("subfolders", raw.subfolders, line.settings.subfolderMode, error))) {
        return UsageError(error);
    }
    if (!TakeClockOptions(raw, dayStarts->count() > 0, line.settings, error)) {
        return UsageError(error);
    }
    if (dateSources->count() > 0) {
        // Needs the --time value stored above. Moved in front of it, this test would look at the
        // default and not at what was asked for.
        if (line.settings.timeStampKind != TimeStampKind::DateTaken) {
            return UsageError("--date-sources is for --time=taken");
        }
        if (!TakeDateSources(raw.dateSources, line.settings.dateSources, error)) {
            return UsageError(error);
        }
    }
    // line.onConflict stays empty when the option is missing, which keeps that case apart from
    // "ask" given outright. The starting value of `choice` is never used, since TakeChoice either
    // replaces it or fails.
    if (onConflict->count() > 0) {
        ConflictChoice choice = ConflictChoice::Ask;
        if (!TakeChoice("on-conflict", raw.onConflict, choice, error)) {
            return UsageError(error);
        }
        line.onConflict = choice;
    }
    if (log->count() > 0) {
        // Reached by an empty value in an argument of its own; the "--log=" spelling was refused
        // at the start.
        if (raw.log.empty()) {
            return UsageError("--log needs a value");
        }
        line.run.logPath = raw.log;
    }
    // Final for a sort, where a backup is the default; TakeImport sets it anew for an import.
    line.run.makeBackup = BackupWanted(app, backup, noBackup);
    line.quiet = quiet->count() > 0;
    line.sameAsLast = sameAsLast->count() > 0;
    // Records which of the five settings came from the command line, since a given value equal to
    // the default cannot be recognised later. --same-as-last is to fill in only the others. The
    // values go in by position, so their order has to match the members of `given`.
    line.given = {time->count() > 0, depth->count() > 0, layout->count() > 0, names->count() > 0,
                  subfolders->count() > 0};
    line.settings.leaveJunk = includeJunk->count() == 0;
    // The count comes from TakeUndo, because CLI11 does not get to see --undo itself.
    if (std::string problem = TakeUndoTo(undoTo, raw.undoTo, undo.count, line); !problem.empty()) {
        return UsageError(std::move(problem));
    }

    // The list names the options that make no sense here one by one, so a new option has to be
    // added by hand. --quiet may go with --forget-runs. --undo-to is not listed, because it has
    // been refused above without --undo and is refused with it just below.
    if (forgetRuns->count() > 0) {
        for (const CLI::Option* other :
             {time,         dateSources, depth,       layout,    names,      folderTemplate,
              nameLanguage, subfolders,  shift,       dayStarts, onConflict, backup,
              noBackup,     log,         listRuns,    dryRun,    sameAsLast, into,
              copy,         move,        includeJunk, noVerify,  duplicates, renameTemplate,
              extension}) {
            if (other->count() > 0) {
                return UsageError(other->get_name() + " cannot be given with --forget-runs");
            }
        }
        if (undo.count > 0) {
            return UsageError("--undo cannot be given with --forget-runs");
        }
        if (!TakeDays(raw.forgetRuns, line.forgetDays, error)) {
            return UsageError(error);
        }
        if (raw.folders.size() > 1) {
            return UsageError("--forget-runs takes one FOLDER at most");
        }
        line.command = Command::ForgetRuns;
        // No FOLDER is fine here and leaves inputPath as it was: the runs of every folder are then
        // meant. An empty FOLDER is refused all the same, so that an unset variable in a script
        // does not widen the command to all folders.
        if (!raw.folders.empty()) {
            if (raw.folders.front().empty()) {
                return UsageError("FOLDER is empty");
            }
            line.settings.inputPath = DropTrailingSlashes(raw.folders.front());
        }
        // Leaves before the checks at the end, which would insist on a FOLDER.
        return result;
    }

    if (undo.count > 0 || listRuns->count() > 0) {
        if (undo.count > 0 && listRuns->count() > 0) {
            return UsageError("--undo and --list-runs cannot be given together");
        }
        if (dryRun->count() > 0) {
            // An undo has no plan to show; running it instead would move items back.
            return UsageError(std::string("--dry-run previews a sort; it cannot be given with ") +
                              (listRuns->count() > 0 ? "--list-runs" : "--undo"));
        }
        // Another list to extend by hand when an option is added. --log and --quiet are not in it
        // and may be given with either command.
        for (const CLI::Option* sortOnly :
             {time,         dateSources, depth,          layout,    names,      folderTemplate,
              nameLanguage, subfolders,  shift,          dayStarts, onConflict, backup,
              noBackup,     sameAsLast,  into,           copy,      move,       includeJunk,
              noVerify,     duplicates,  renameTemplate, extension}) {
            if (sortOnly->count() > 0) {
                return UsageError(sortOnly->get_name() + " is for sorting, not with " +
                                  (listRuns->count() > 0 ? "--list-runs" : "--undo"));
            }
        }
        line.command = listRuns->count() > 0 ? Command::ListRuns : Command::Undo;
        // Empty for a plain "--undo", which means the latest run, and for --list-runs.
        line.undoRun = undo.run;
        // --undo=RUN finds the run's folder in its journal.
        if (line.command == Command::Undo && !undo.run.empty() && raw.folders.empty()) {
            // The only way through this block that returns a result without a FOLDER. In the other
            // cases control goes on to the end of the function: the options that the steps in
            // between ask about were refused above, so those steps do nothing, and the last checks
            // demand exactly one FOLDER.
            return result;
        }
    }

    if (folderTemplate->count() > 0) {
        // depth, layout and names are only asked whether they were given. Their defaults are in
        // the settings in any case and do not clash with a template.
        for (const CLI::Option* builtIn : {depth, layout, names}) {
            if (builtIn->count() > 0) {
                return UsageError(builtIn->get_name() +
                                  " cannot be given with --folders, whose template names every "
                                  "level");
            }
        }
        // Without --name-language the template is read with the desktop's names, so the flag has
        // to say whether raw.nameLanguage means anything.
        if (!TakeFolderTemplate(raw, nameLanguage->count() > 0, line.settings, error)) {
            return UsageError(error);
        }
    } else if (nameLanguage->count() > 0 && renameTemplate->count() == 0) {
        return UsageError(
            "--name-language names the months and weekdays of --folders and --rename; it "
            "cannot be given without one of them");
    }
    // Independent of --folders: both may be given, and each is checked by its own helper. --ext is
    // handed on with its flag, as it counts for renamed files only.
    if (renameTemplate->count() > 0) {
        if (!TakeRenameTemplate(raw, nameLanguage->count() > 0, extension->count() > 0,
                                line.settings, error)) {
            return UsageError(error);
        }
    } else if (extension->count() > 0) {
        return UsageError("--ext says how --rename writes the extension; it needs --rename");
    }
    // An undo or a list of runs has refused --dry-run above, so this cannot overwrite their
    // command. With --into the command becomes a dry run as well, and the archive stored below
    // marks it as one of an import.
    if (dryRun->count() > 0) {
        line.command = Command::DryRun;
    }
    // Looks at the shifts already read, as --date-sources looked at the kind of time stamp.
    // --day-starts has no such test, because it holds for every kind.
    if (!line.settings.clockShifts.empty() &&
        line.settings.timeStampKind != TimeStampKind::DateTaken) {
        // File times are never shifted: without dates taken it would do nothing.
        return UsageError("--shift moves dates taken read from the files; it needs --time=taken");
    }
    // Comes after all the settings, because it overrides some of them. The order inside the braces
    // has to be the order of the members of ImportOptions.
    if (std::string problem = TakeImport(
            app, {into, noVerify, duplicates, copy, move, subfolders, backup, noBackup}, raw, line);
        !problem.empty()) {
        return UsageError(std::move(problem));
    }
    // Only TakeImport fills the archive, so this is the test for an import. It has checked its own
    // sources, and the rule of a single FOLDER below must not be applied to them.
    if (!line.archive.empty()) {
        return result;
    }
    if (raw.folders.empty()) {
        return UsageError("no FOLDER given");
    }
    // Every name too many is listed, which shows a missing quote at once: for the unquoted folder
    // My Photos, "My" is taken as FOLDER and the message ends in "also given: 'Photos'".
    if (raw.folders.size() > 1) {
        std::string extra;
        for (auto it = std::next(raw.folders.begin()); it != raw.folders.end(); ++it) {
            extra += " '" + *it + "'";
        }
        return UsageError("one FOLDER only; also given:" + extra);
    }
    if (raw.folders.front().empty()) {
        return UsageError("FOLDER is empty");
    }
    // Only the spelling is settled here. Whether the folder exists and may be sorted is not looked
    // at in this function.
    line.settings.inputPath = DropTrailingSlashes(raw.folders.front());
    return result;
}

// An empty result means that no answer has been settled beforehand. That is so without the option
// and with "ask", and a caller that has to tell the two apart must look at the ConflictChoice
// itself.
std::optional<ConflictDecision> PresetDecision(std::optional<ConflictChoice> choice) {
    if (!choice) {
        return std::nullopt;
    }
    switch (*choice) {
        case ConflictChoice::Skip:
            return ConflictDecision::Skip;
        case ConflictChoice::Replace:
            return ConflictDecision::Replace;
        case ConflictChoice::KeepBoth:
            return ConflictDecision::KeepBoth;
        // Leaves the switch for the empty result at the end; listed by name so that a compiler can
        // still warn about a choice that is added and not handled.
        case ConflictChoice::Ask:
            break;
    }
    return std::nullopt;
}

// The short help: the ways to call the program, then one OptionHelp block for each option. Values
// listed through ChoiceOption follow the setting's names by themselves, while those of --ext and
// --duplicates are plain text and have to be kept equal to the words that TakeRenameTemplate and
// TakeImport compare with.
std::string UsageText() {
    // Default settings made only to read the defaults from, so the help follows a change of them.
    // Some defaults are written out in the text, such as those of --ext, --day-starts, --backup,
    // --copy and --duplicates, and have to be changed by hand.
    const SortSettings defaults;
    return "Usage: norvane-sort [options] FOLDER\n"
           "       norvane-sort --dry-run [options] FOLDER\n"
           "       norvane-sort --into=ARCHIVE [--copy|--move] [options] SOURCE...\n"
           "       norvane-sort --undo [--log=FILE] FOLDER\n"
           "       norvane-sort --undo=RUN [--log=FILE] [FOLDER]\n"
           "       norvane-sort --undo [--undo-to=FOLDER] ARCHIVE\n"
           "       norvane-sort --list-runs FOLDER\n"
           "       norvane-sort --forget-runs=DAYS [FOLDER]\n"
           "\n"
           "Options:\n" +
           OptionHelp(
               ChoiceOption<TimeStampKind>("time"),
               {"the time stamp that counts (default " + Named(defaults.timeStampKind) + ");",
                "taken: the date a photo or video was taken"}) +
           OptionHelp("--date-sources=LIST",
                      {"where --time=taken looks for a date, in",
                       "order, from " + ChoiceList<DateSource>(),
                       "(default " + DateSourceList(defaults.dateSources) + ")"}) +
           OptionHelp(ChoiceOption<FolderDepth>("depth"),
                      {"how many calendar parts name a group",
                       "(default " + Named(defaults.depth) + ")"}) +
           OptionHelp(ChoiceOption<FolderLayout>("layout"),
                      {"2011/3/14/ or 2011314/ (default " + Named(defaults.layout) + ")"}) +
           OptionHelp(ChoiceOption<GroupNames>("names"),
                      {"2011/3/14/ or 2011/03/14/ (default " + Named(defaults.names) + ")"}) +
           OptionHelp("--folders=TEMPLATE",
                      {"name the group folders by a template of", "your own, such as %Y/%m %B/%d",
                       "(see Folder templates below)"}) +
           OptionHelp("--rename=TEMPLATE",
                      {"rename each file by a template, such as",
                       "%Y%m%d-%H%M%S; sidecars go with it", "(see File names below)"}) +
           OptionHelp("--ext=lower|keep", {"write a renamed file's extension in lower",
                                           "case, or as it is (default keep)"}) +
           OptionHelp("--name-language=LANG",
                      {"the language of %B %b %A %a (de, fr, en...;", "default: the desktop's)"}) +
           OptionHelp(
               ChoiceOption<SubfolderMode>("subfolders"),
               {"move a subfolder whole into its group,", "leave it, or sort inside it in turn",
                "(default " + Named(defaults.subfolderMode) + "; with --into, " +
                    Named(SubfolderMode::Recursive) + ")"}) +
           OptionHelp("--same-as-last", {"each setting not given is the one of",
                                         "FOLDER's last completed run (--time,",
                                         "--depth, --layout, --names, --subfolders)"}) +
           OptionHelp("--shift=[MODEL=][+-]HH:MM[:SS]",
                      {"move the dates taken of every photo, or of",
                       "camera MODEL's, by that much (may be given", "more than once)"}) +
           OptionHelp("--day-starts=HH:MM",
                      {"a time before it counts for the day before", "(default 00:00)"}) +
           OptionHelp("--backup, --no-backup", {"copy FOLDER before sorting (default --backup)"}) +
           OptionHelp("--into=ARCHIVE", {"import: put the files of each SOURCE into",
                                         "ARCHIVE's group folders (see Importing)"}) +
           OptionHelp("--copy, --move",
                      {"with --into: copy the files, leaving the",
                       "sources as they were, or move them", "(default --copy)"}) +
           OptionHelp("--no-verify", {"with --into: do not read each copy back",
                                      "to compare it with its source"}) +
           OptionHelp(
               "--duplicates=group|archive|off",
               {"with --into: where a file's bytes are looked", "for in ARCHIVE (default group)"}) +
           OptionHelp("--include-junk", {"sort or import junk too (see Junk)"}) +
           OptionHelp(ChoiceOption<ConflictChoice>("on-conflict"),
                      {"when a name is taken (default: ask on a", "terminal, otherwise skip)"}) +
           OptionHelp("--log=FILE",
                      {"the run log (default: the dialog's,", "$XDG_STATE_HOME/norvane/log.txt)"}) +
           OptionHelp("--dry-run",
                      {"show what the sort would do, one line", "per item, and change nothing"}) +
           OptionHelp("--quiet", {"no progress line and no summary; errors", "are still shown"}) +
           OptionHelp("--undo",
                      {"take back the latest run on FOLDER that", "has not been taken back"}) +
           OptionHelp("--undo=RUN", {"take back the run RUN (see --list-runs)"}) +
           OptionHelp("--undo-to=FOLDER", {"put an import's moved and removed items",
                                           "into FOLDER at their paths inside their",
                                           "sources (a card mounted elsewhere now)"}) +
           OptionHelp("--list-runs", {"the runs on FOLDER, oldest first"}) +
           OptionHelp(
               "--forget-runs=DAYS",
               {"remove the runs older than DAYS days", "(of FOLDER, or of every folder) but",
                "each folder's newest, one still going", "and one whose undo was cut off; runs",
                "go after a year anyway"}) +
           OptionHelp("--help", {"this help"}) + OptionHelp("--version", {"the version"});
}

// The long help, with the usage text set in behind its first paragraph. The sections after it are
// fixed text: a change to the template tokens, the junk names, the refused folders or the exit
// statuses does not show up here by itself. The text is not used as a format string, so a '%'
// stands for itself and is not doubled; "%%" in the token list is the token as the user types it.
std::string HelpText() {
    return "norvane-sort sorts the files and subfolders of FOLDER into folders named after\n"
           "their time stamps, such as FOLDER/2011/3/14/. Every action goes to the run log,\n"
           "one line each.\n"
           "\n" +
           UsageText() +
           "\n"
           "Which folders:\n"
           "  FOLDER must be a folder (a link to one counts). A relative FOLDER, \".\"\n"
           "  included, is taken from the working folder: \"norvane-sort .\" in /x/Photos\n"
           "  sorts /x/Photos and backs it up to /x/Photosbackup. Refused, before anything\n"
           "  happens: \"/\", your home folder and every folder above it, and the system's\n"
           "  top-level folders (/bin, /boot, /dev, /etc, /lib*, /opt, /proc, /root, /run,\n"
           "  /sbin, /srv, /sys, /tmp, /usr, /var; the folders below them are fine).\n"
           "\n"
           "Sorting again:\n"
           "  A subfolder whose name is digits only (2011, 3, 2011314) counts as a group\n"
           "  folder of an earlier sort: it is neither moved nor sorted inside, though new\n"
           "  files of its group still go into it, so sorting the same folder again sorts\n"
           "  only what is new and changes nothing the first sort did. With --folders,\n"
           "  the folders its template could have made count instead (see below).\n"
           "\n"
           "Folder templates:\n"
           "  --folders=TEMPLATE names the group folders as TEMPLATE says, each '/' a\n"
           "  level. Its tokens (fixed text stands for itself):\n"
           "    %Y   year, at least four digits   %-Y  year as it is (2019, 71)\n"
           "    %y   year in the century (19)     %q   quarter (1 to 4)\n"
           "    %m   month (03)                   %-m  month (3)\n"
           "    %d   day (07)                     %-d  day (7)\n"
           "    %H   hour (09)                    %-H  hour (9)\n"
           "    %M   minute (05)                  %-M  minute (5)\n"
           "    %S   second (04)                  %-S  second (4)\n"
           "    %B   month name (March)           %b   short month name (Mar)\n"
           "    %A   weekday (Thursday)           %a   short weekday (Thu)\n"
           "    %j   day of the year (073)        %-j  day of the year (73)\n"
           "    %G   ISO week year (2019)         %V   ISO week (11), %-V as it is\n"
           "    %%   a '%'\n"
           "    {camera}  the camera's maker and model from the photo's Exif\n"
           "            (Canon EOS 80D; \"Unknown camera\" when none, and for videos)\n"
           "    {kind}  Photos, Videos, Audio, Documents or Other, by the extension,\n"
           "            else by the first bytes (a subfolder is Other)\n"
           "    {ext}   the extension in lower case (jpg; \"no extension\" when none)\n"
           "  Names are in the desktop's language (LC_TIME, then LANG, as date +%B\n"
           "  prints them) or that of --name-language. A '/' inside a name is written\n"
           "  as '-'. For a photo taken on 2019-03-14:\n"
           "    %Y/%m %B/%d     2019/03 March/14/\n"
           "    %Y/%Y-%m-%d     2019/2019-03-14/\n"
           "    %Y/Q%q          2019/Q1/\n"
           "    %G/W%V          2019/W11/\n"
           "    {kind}/%Y       Photos/2019/\n"
           "  Sorting again with the same template leaves alone every folder it could\n"
           "  have made (each token within its range: months 1 to 12, days 1 to 31,\n"
           "  weeks 1 to 53, quarters 1 to 4, this language's names), so \"2019-13 Trip\"\n"
           "  or \"Trip 2019\" is sorted like any folder under %Y-%m Trip; {camera} takes\n"
           "  any text, so under {camera}/%Y every subfolder counts as a group folder.\n"
           "  With --time=taken a sidecar goes with its photo, camera and kind included.\n"
           "  A template is refused before anything happens, with where and why, when\n"
           "  it holds an unknown token, an empty level (%Y//%m), \".\" or \"..\" as a\n"
           "  level, a leading or trailing '/', a NUL character, fixed text longer than\n"
           "  a folder name may be, or no time at all. --depth, --layout and --names\n"
           "  choose the built-in templates (%-Y/%-m/%-d, %-Y%-m%-d, %Y/%m/%d ...) and\n"
           "  cannot be given with --folders.\n"
           "\n"
           "File names:\n"
           "  --rename=TEMPLATE names each placed file as TEMPLATE says, with the tokens of\n"
           "  a folder template, {name}, the file's own name without its extension, and\n"
           "  {n}, a count (1, 2, 3 ...) that goes up until the name is free where the file\n"
           "  goes, so a taken name is never asked about. The extension is kept\n"
           "  (--ext=lower writes it in lower case). The date is the one that chose the\n"
           "  file's group. A sidecar (IMG_1234.xmp, IMG_1234.CR2.xmp) goes with its file\n"
           "  into the same folder, under every --time, and is renamed with it. For a photo\n"
           "  taken on 2019-03-14 at 12:30:05 named IMG_1234.CR2:\n"
           "    %Y%m%d-%H%M%S          20190314-123005.CR2 (and .xmp, .CR2.xmp)\n"
           "    %Y-%m-%d {name}        2019-03-14 IMG_1234.CR2\n"
           "    {camera} %Y%m%d-%H%M%S Canon EOS 80D 20190314-123005.CR2\n"
           "    %Y%m%d-{n}             20190314-1.CR2, then 20190314-2.CR2 ...\n"
           "  A name that has the template's shape for the file's own date already (an\n"
           "  earlier run's) is kept, so renaming twice renames once. Without {n} a taken\n"
           "  name is asked about as any (--on-conflict). Undo gives every file, sidecars\n"
           "  included, its old name back. Refused before anything happens, with where and\n"
           "  why: a '/', an unknown token, a NUL character, fixed text longer than a file\n"
           "  name may be, and a template that names neither a time nor {name}\n"
           "  (--rename={name} alone is fine).\n"
           "\n"
           "Empty folders:\n"
           "  At the end, the group folders this run made but could not fill (their item\n"
           "  could not be moved) are removed again; folders that were there before, empty\n"
           "  or not, are never removed.\n"
           "\n"
           "Same as last:\n"
           "  --same-as-last takes the settings of the newest run on FOLDER that ran to its\n"
           "  end and was not taken back (FOLDER is known by what it is, so a renamed or\n"
           "  moved folder keeps its runs); an option given on the command line wins over\n"
           "  it. Without such a run nothing is done and the exit status is 2. Nothing but\n"
           "  the run journals remembers settings: without --same-as-last every run starts\n"
           "  from the defaults.\n"
           "\n"
           "Importing:\n"
           "  --into=ARCHIVE takes the files of each SOURCE (a camera card, a phone's\n"
           "  folder, Downloads) into the group folders of ARCHIVE, which grows for years:\n"
           "  every level of a SOURCE is walked (--subfolders=move places each top\n"
           "  subfolder whole, --subfolders=leave takes the top level only), and group\n"
           "  folders are made in ARCHIVE only. --copy (the default) leaves the sources as\n"
           "  they were; --move removes each file from its SOURCE once its copy is\n"
           "  published (within one file system it is one rename). No backup is made\n"
           "  unless --backup asks for one with --move: each source is then copied beside\n"
           "  itself first, as FOLDER is in a sort.\n"
           "  Each copy (a move to another file system copies too) counts only when the\n"
           "  bytes read back from the disk after its flush equal the bytes read from\n"
           "  the source; otherwise it is removed, the source kept and the item failed\n"
           "  with the cause. --no-verify skips the read-back.\n"
           "  A file whose group folder in ARCHIVE holds a file of the same size and the\n"
           "  same bytes (under any name, compared in full) is already in the archive: it\n"
           "  is not copied again and counts for the exit status as placed, so importing\n"
           "  the same card twice copies nothing the second time; with --move its source\n"
           "  is removed after that comparison. --duplicates=archive looks through every folder of "
           "ARCHIVE instead,\n"
           "  --duplicates=off compares names only. A name taken by other bytes is asked\n"
           "  about as in a sort. --dry-run with --into shows each file's full path and\n"
           "  where it would go in ARCHIVE, marked \"(already in the archive)\" where it\n"
           "  is there already, with the counts the import then reports.\n"
           "  Refused before anything happens: a SOURCE that is missing, unreadable or a\n"
           "  file; ARCHIVE inside a SOURCE or a SOURCE inside ARCHIVE (the same folder\n"
           "  by any path counts); for --move a SOURCE refused as FOLDER is (see Which\n"
           "  folders); ARCHIVE refused so; ARCHIVE on a read-only file system; and a\n"
           "  copy that needs more bytes than ARCHIVE's file system has free (junk, and\n"
           "  files whose group folder holds one of their size, do not count). A missing\n"
           "  ARCHIVE is made when the folder that holds it exists, and said so.\n"
           "\n"
           "Junk:\n"
           "  .DS_Store, Thumbs.db, desktop.ini, ._* files and the folders .thumbnails,\n"
           "  @eaDir, #recycle, .Trashes, .Spotlight-V100, .fseventsd, System Volume\n"
           "  Information, $RECYCLE.BIN and lost+found are never sorted, copied or\n"
           "  moved: they stay where they are, the summary counts and names them, and\n"
           "  they do not count against the exit status. --include-junk takes them too.\n"
           "\n"
           "Date taken:\n"
           "  --time=taken reads the date a photo or video was taken from the file itself:\n"
           "  for photos (JPEG, TIFF, PNG, WebP, HEIC, AVIF and raw formats, CR3\n"
           "  included) the Exif date and time original, then the create date, then the\n"
           "  XMP dates; for videos (MP4, MOV, M4V, 3GP; MTS and AVI where the header has\n"
           "  a date) Apple's creation date, then the creation time, which is in UTC and\n"
           "  is shown in local time. A date written with its offset from UTC is grouped\n"
           "  by the clock time where it was taken. Where the file has none, a photo\n"
           "  export's JSON file beside it (IMG_0003.jpg.json,\n"
           "  IMG_0003.jpg.supplemental-metadata.json, names cut at 51 characters,\n"
           "  IMG_0003.jpg(1).json for IMG_0003(1).jpg) gives its photoTakenTime, in\n"
           "  local time; then a date in the file name as phones, messengers and\n"
           "  screenshot tools write it (IMG_20190314_123005.jpg, IMG-20190314-WA0001.jpg,\n"
           "  Screenshot 2019-03-14 at 12.30.05.png, mmexport1552566605000.jpg; never\n"
           "  digits in the middle of a name). --date-sources chooses these sources and\n"
           "  their order: embedded,modified ignores names. A date before 1900 or after\n"
           "  the day after the run's counts as none. Only photos and videos are looked\n"
           "  at; any other file, and one without a date (a damaged photo),\n"
           "  is grouped by its modification time instead. The summary counts the items\n"
           "  of each source, and the dry run says which one dated each photo. Sidecars\n"
           "  (IMG_1234.xmp, IMG_1234.CR2.xmp, .AAE, .json, .THM) go to the folder of\n"
           "  their photo or video; when two files of that name go to different folders,\n"
           "  they follow the first by name.\n"
           "\n"
           "Clock shifts and the start of the day:\n"
           "  With --time=taken, --shift=+01:00 moves every date taken read from a file an\n"
           "  hour on, and --shift=\"Canon EOS 5D=-00:30\" only those of the photos whose Exif\n"
           "  model is that camera's (its own shift wins over the one for every file; of the\n"
           "  same kind the last counts). The shift is wall-clock time: a time that a summer\n"
           "  time skips is read as the time after the skip. File times are never shifted,\n"
           "  and the files are not changed. --day-starts=04:00 counts a time before 04:00\n"
           "  for the day before (on the 1st, the month before), for every time stamp, so a\n"
           "  night out stays in one folder; the hours and minutes in a group folder stay\n"
           "  the clock's. The dry run marks each shifted date \"(clock shifted +01:00)\".\n"
           "\n"
           "Padded names:\n"
           "  --names=padded writes months, days, hours, minutes and seconds with two\n"
           "  digits and the year with four, so the file manager lists the folders in\n"
           "  date order and joined names cannot clash (20110111 and 20111101, where\n"
           "  plain names give 2011111 for both).\n"
           "\n"
           "Backup:\n"
           "  Before sorting, FOLDER is copied to its path with \"backup\" added: \"Photos\"\n"
           "  goes to \"Photosbackup\", beside it (a trailing slash on FOLDER is dropped).\n"
           "  When that folder exists already, the copy goes into it and every name taken\n"
           "  there is a conflict: on a terminal you are asked about each one (or answer\n"
           "  for all of them), otherwise --on-conflict decides. Where a file has that\n"
           "  name, keep-both puts the backup at \"Photosbackup (2)\", which the summary\n"
           "  names. A backup counts only when every item arrived; when it did not, you\n"
           "  are asked whether to continue without it, and with nobody to ask the run\n"
           "  stops before sorting anything.\n"
           "\n"
           "Nobody to ask:\n"
           "  When standard input is not a terminal, nobody is asked: conflicts get the\n"
           "  answer of --on-conflict (skip when it is missing or \"ask\"), an error of the\n"
           "  whole device (disk full, read-only, input/output error) stops the run, and\n"
           "  any other error skips its item.\n"
           "\n"
           "Interrupting:\n"
           "  Ctrl-C stops the run after the current item; items already placed stay where\n"
           "  they are. A second Ctrl-C ends the program at once.\n"
           "\n"
           "Dry run:\n"
           "  --dry-run walks FOLDER as the sort would and prints one line per item,\n"
           "  FROM -> TO, both relative to FOLDER and quoted as ls quotes names; a name\n"
           "  already taken at TO is marked \"(name taken)\": the sort would ask about it,\n"
           "  and the dry run counts it as staying. With --on-conflict=replace or\n"
           "  keep-both the line shows what that answer does, TO being the free name\n"
           "  Keep both finds. A folder meeting a folder of its name is \"(merged into\n"
           "  the folder there)\", followed by a line for each item it carries in.\n"
           "  Then \"Left alone: ITEM (why)\" for each item the sort would leave where it\n"
           "  is, and the counts: items to place, group folders to make, names taken,\n"
           "  items that cannot be placed (the sort's \"Failed\", unreadable folders\n"
           "  included), left alone as newer than the run, and items left alone. Nothing\n"
           "  is made, moved or written (no backup, no log line, no journal), access\n"
           "  times included; the exit status is 0.\n"
           "\n"
           "Exit status:\n"
           "  0  every item was placed (entries newer than the run are left alone and do not\n"
           "     count against it)\n"
           "  1  some items were skipped or failed\n"
           "  2  wrong usage, or FOLDER is missing, not a folder or refused (see above), or\n"
           "     --same-as-last finds no earlier run of it\n"
           "  3  the run was stopped: the backup was declined or incomplete with nobody to\n"
           "     ask, Stop or Cancel was answered, it was interrupted, a device error, or\n"
           "     the run log could not be written\n"
           "  With --undo: 0 every item went back, 1 some stayed where the run put them,\n"
           "  2 no such run (or it was taken back already), 3 the undo was stopped.\n"
           "\n"
           "Undo:\n"
           "  Every run keeps a journal in $XDG_STATE_HOME/norvane/runs/. --undo puts each\n"
           "  item the run moved back where it was, but only while it is the very item the\n"
           "  run moved (not edited or replaced since) and its old name is free; anything\n"
           "  else stays and is listed. Nothing is ever overwritten. The group folders the\n"
           "  run made are removed when empty. A file that the run replaced cannot come\n"
           "  back, and --undo says so. An undo that was interrupted can be run again; a\n"
           "  run that was taken back is not taken back twice.\n"
           "\n"
           "To name a FOLDER that starts with \"-\", put \"--\" before it.\n";
}

// NORVANE_VERSION is joined on with +, so it has to expand to text and not to a number.
std::string VersionText() {
    return std::string("norvane-sort ") + NORVANE_VERSION + "\n";
}

}  // namespace norvane::cli
