/*
 * Fills in the settings that the command line left open from the last completed run of the same
 * folder. TakeLastRunSettings fetches that run from the journal, copies the plain settings, then
 * parses the stored templates again and finally reports the result as options. A false return
 * means the reason is already on stderr; the CommandLine may by then hold some of the earlier
 * settings, so it should not be used for a run.
 */
#include "cli/same_as_last.h"

#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "cli/display.h"
#include "cli/quote_name.h"
#include "engine/core/setting_names.h"
#include "engine/journal/journal_files.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/name_language.h"

namespace norvane::cli {
namespace {

template <typename Value>
std::string Option(const char* name, Value value) {
    return std::string("--") + name + "=" + std::string(NameOf(value));
}

// `text` read as a template by `parse` with the names of `language` (the
// desktop's when empty), or none with `error` saying why.
template <typename Parse>
std::shared_ptr<const FolderTemplate> TemplateOf(const std::string& text, const char* option,
                                                 const std::string& language, Parse parse,
                                                 std::string& error) {
    // The names have to be found before parsing because `parse` takes them as an argument. A
    // language that cannot be found here ends in an error and is not replaced by the desktop's
    // names.
    const std::optional<NameLanguage> names =
        language.empty() ? DesktopNames() : NamesOfLanguage(language);
    if (!names) {
        error = std::string("the last run's ") + option + " wrote month and weekday names in '" +
                language + "', which is not installed here";
        return nullptr;
    }
    auto parsed = parse(text, *names);
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        error = std::string("the last run's ") + option + ": " +
                DescribeTemplateProblem(text, *problem);
        return nullptr;
    }
    return std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
}

}  // namespace

// A setting typed with its default value looks the same in `settings` as one that was never typed,
// so the `given` flags decide, not the values.
void ApplyLastRun(const journal::LastRun& last, CommandLine& line) {
    SortSettings& settings = line.settings;
    const SortSettings& earlier = last.settings;
    if (!line.given.time) {
        settings.timeStampKind = earlier.timeStampKind;
    }
    // A run of the dialog with no depth chosen made no group folders; that
    // is no depth to ask for by name, so the default stays.
    if (!line.given.depth && earlier.depth != FolderDepth::NoSelection) {
        settings.depth = earlier.depth;
    }
    if (!line.given.layout) {
        settings.layout = earlier.layout;
    }
    if (!line.given.names) {
        settings.names = earlier.names;
    }
    if (!line.given.subfolders) {
        settings.subfolderMode = earlier.subfolderMode;
    }
}

bool ApplyLastTemplates(const journal::LastRun& last, CommandLine& line, std::string& error) {
    SortSettings& settings = line.settings;
    // A folder template, depth, layout or names on the command line each describe the group
    // folders, so any one of them keeps the earlier template out. Otherwise a typed --depth would
    // be joined by the old template, and SettingsAsOptions would print the template in place of
    // that depth.
    const bool groupFoldersGiven =
        settings.folderTemplate || line.given.depth || line.given.layout || line.given.names;
    if (!groupFoldersGiven && !last.folderTemplate.empty()) {
        settings.folderTemplate = TemplateOf(last.folderTemplate, "--folders", last.nameLanguage,
                                             FolderTemplate::Parse, error);
        if (!settings.folderTemplate) {
            return false;
        }
    }
    // Decided apart from the group folders: a typed --depth still lets the earlier rename template
    // through.
    if (!settings.renameTemplate && !last.renameTemplate.empty()) {
        settings.renameTemplate = TemplateOf(last.renameTemplate, "--rename", last.nameLanguage,
                                             FolderTemplate::ParseFileName, error);
        if (!settings.renameTemplate) {
            return false;
        }
        // Taken only together with the earlier rename template; a template from the command line
        // keeps the extension setting it came with.
        settings.lowerExtension = last.settings.lowerExtension;
    }
    return true;
}

// A folder template stands in for depth, layout and names, so either it or those three are
// printed. Template texts are quoted because they may hold spaces or shell characters.
std::string SettingsAsOptions(const SortSettings& settings) {
    std::string options = Option("time", settings.timeStampKind) + " ";
    if (settings.folderTemplate) {
        options += "--folders=" + QuoteLikeLs(settings.folderTemplate->text()) + " ";
    } else {
        options += Option("depth", settings.depth) + " " + Option("layout", settings.layout) + " " +
                   Option("names", settings.names) + " ";
    }
    options += Option("subfolders", settings.subfolderMode);
    if (settings.renameTemplate) {
        options += " --rename=" + QuoteLikeLs(settings.renameTemplate->text()) +
                   (settings.lowerExtension ? " --ext=lower" : "");
    }
    // The language is printed once at most: the folder template is asked first, and the rename
    // template counts only if the first is absent or has no language code.
    for (const auto* used : {settings.folderTemplate.get(), settings.renameTemplate.get()}) {
        if (used != nullptr && !used->languageCode().empty()) {
            options += " --name-language=" + used->languageCode();
            break;
        }
    }
    return options;
}

// Needs inputPath to be set, since the journal is searched by it. It does not look at sameAsLast,
// so the caller decides whether the option applies.
bool TakeLastRunSettings(CommandLine& line) {
    const std::optional<journal::LastRun> last =
        journal::LastCompletedRunOf(journal::JournalFolder(), line.settings.inputPath);
    if (!last) {
        std::cerr << "norvane-sort: " << DisplayPath(line.settings.inputPath)
                  << " has no earlier run that ran to its end, so --same-as-last has no "
                     "settings to take; nothing was done\n";
        return false;
    }
    ApplyLastRun(*last, line);
    std::string error;
    if (!ApplyLastTemplates(*last, line, error)) {
        std::cerr << "norvane-sort: --same-as-last: " << error << "; nothing was done\n";
        return false;
    }
    // Quiet drops only this notice; the errors above are printed regardless. Being written after
    // both steps, it shows the merged settings, typed ones included.
    if (!line.quiet) {
        std::cerr << "norvane-sort: as the run of " << ReadableTime(last->started) << ": "
                  << SettingsAsOptions(line.settings) << "\n";
    }
    return true;
}

}  // namespace norvane::cli
