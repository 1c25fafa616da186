/*
 * Runs the shell completion script in a real bash and compares what it offers with what the
 * program itself knows, so the two cannot drift apart unnoticed. Names come from the compiled-in
 * name tables, option spellings from the usage text. Both sides are sorted before comparing, so
 * order is free but a missing, extra or repeated word fails. Without a configured bash the tests
 * skip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "engine/core/setting_names.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"

namespace norvane::cli {
namespace {

// Loads the completion into a plain bash, with the few helpers of the
// bash-completion package it calls standing in as their simplest selves,
// and prints what it offers after "norvane-sort WORD " for the word begun
// (none by default), one per line.
constexpr const char* kCompleteAfterOption = R"(
_init_completion() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    split=false
}
_filedir() { :; }
compopt() { :; }
source "$1" || exit 9
COMP_WORDS=(norvane-sort "$2" "${3-}")
COMP_CWORD=2
_norvane_sort
printf '%s\n' "${COMPREPLY[@]}"
)";

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // With nothing to offer, printf still prints one empty line; dropping it makes that case
        // an empty list.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

template <typename Value>
std::vector<std::string> SortedNames() {
    std::vector<std::string> names;
    for (std::string_view name : NamesOf<Value>()) {
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// After -c, bash takes "completion" as $0, so the script path is $1, `word` $2 and `begun` $3. A
// script that cannot be loaded exits with 9 and fails here. EXPECT is used because ASSERT cannot
// return from a function with a result.
std::vector<std::string> Offered(const std::string& word, const std::string& begun = {}) {
    testing::TempDir workingFolder;
    const testing::ProgramResult result =
        testing::RunProgram({NORVANE_BASH,
                             {"--norc", "--noprofile", "-c", kCompleteAfterOption, "completion",
                              NORVANE_COMPLETION_SCRIPT, word, begun},
                             workingFolder.path(),
                             {}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return SortedLines(result.out);
}

TEST(CompletionTest, EachChoiceOptionOffersExactlyTheNamesTheProgramTakes) {
    if (std::string_view(NORVANE_BASH).empty()) {
        GTEST_SKIP() << "no bash found at configure time to run the completion with";
    }
    EXPECT_EQ(Offered("--time"), SortedNames<TimeStampKind>());
    EXPECT_EQ(Offered("--date-sources"), SortedNames<DateSource>());
    EXPECT_EQ(Offered("--depth"), SortedNames<FolderDepth>());
    EXPECT_EQ(Offered("--layout"), SortedNames<FolderLayout>());
    EXPECT_EQ(Offered("--names"), SortedNames<GroupNames>());
    EXPECT_EQ(Offered("--subfolders"), SortedNames<SubfolderMode>());
    EXPECT_EQ(Offered("--on-conflict"), SortedNames<ConflictChoice>());
}

// Every option the help lists, "--time=" for "--time=modified|...", and
// nothing more, is offered after "-".
TEST(CompletionTest, TheOptionsOfferedAreThoseOfTheHelp) {
    if (std::string_view(NORVANE_BASH).empty()) {
        GTEST_SKIP() << "no bash found at configure time to run the completion with";
    }
    std::vector<std::string> inHelp{"--"};
    std::istringstream usage(UsageText());
    for (std::string line; std::getline(usage, line);) {
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        // Searching from 2 skips the indent; the spelling ends at the next double space. Without
        // one, the count is huge and substr takes the rest of the line.
        const std::string spelling = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream options(spelling);
        // An entry such as "--a, --b" gives two options; std::ws drops the blank after the comma.
        for (std::string option; std::getline(options >> std::ws, option, ',');) {
            const std::size_t equals = option.find('=');
            inHelp.push_back(equals == std::string::npos ? option : option.substr(0, equals + 1));
        }
    }
    std::sort(inHelp.begin(), inHelp.end());
    // unique drops only neighbours that are equal, so the sort must come first.
    inHelp.erase(std::unique(inHelp.begin(), inHelp.end()), inHelp.end());
    // A plain folder name comes before the "-", so no option is waiting for its value.
    EXPECT_EQ(Offered("Photos", "-"), inHelp);
}

}  // namespace
}  // namespace norvane::cli
