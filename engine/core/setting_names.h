#pragma once

// The names the settings go by wherever they are written as words: on the
// command line, in its help and completion, and in the run journal. Each
// table is the one list of a setting's values and their names, in the order
// they are offered; nothing else spells them out.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/sort_settings.h"

namespace norvane {

template <typename Value>
struct NamedValue {
    Value value;
    std::string_view name;
};

inline constexpr std::array<NamedValue<TimeStampKind>, 4> kTimeStampNames{{
    {TimeStampKind::LastModified, "modified"},
    {TimeStampKind::Created, "created"},
    {TimeStampKind::LastAccessed, "accessed"},
    {TimeStampKind::DateTaken, "taken"},
}};

// NoSelection is no choice anyone makes by name, so it has none here.
inline constexpr std::array<NamedValue<FolderDepth>, 6> kDepthNames{{
    {FolderDepth::Year, "year"},
    {FolderDepth::Month, "month"},
    {FolderDepth::Day, "day"},
    {FolderDepth::Hour, "hour"},
    {FolderDepth::Minute, "minute"},
    {FolderDepth::Second, "second"},
}};

inline constexpr std::array<NamedValue<FolderLayout>, 2> kLayoutNames{{
    {FolderLayout::MultipleLevel, "nested"},
    {FolderLayout::SingleLevel, "joined"},
}};

inline constexpr std::array<NamedValue<GroupNames>, 2> kGroupNameNames{{
    {GroupNames::Plain, "plain"},
    {GroupNames::Padded, "padded"},
}};

inline constexpr std::array<NamedValue<SubfolderMode>, 3> kSubfolderNames{{
    {SubfolderMode::Move, "move"},
    {SubfolderMode::DontMove, "leave"},
    {SubfolderMode::Recursive, "recurse"},
}};

inline constexpr std::array<NamedValue<ConflictChoice>, 4> kConflictChoiceNames{{
    {ConflictChoice::Ask, "ask"},
    {ConflictChoice::Skip, "skip"},
    {ConflictChoice::Replace, "replace"},
    {ConflictChoice::KeepBoth, "keep-both"},
}};

inline constexpr std::array<NamedValue<DateSource>, 4> kDateSourceNames{{
    {DateSource::Embedded, "embedded"},
    {DateSource::Sidecar, "sidecar"},
    {DateSource::Name, "name"},
    {DateSource::Modified, "modified"},
}};

// The table of a setting, found by the type of its value.
constexpr std::span<const NamedValue<TimeStampKind>> SettingNames(TimeStampKind) {
    return kTimeStampNames;
}
constexpr std::span<const NamedValue<FolderDepth>> SettingNames(FolderDepth) {
    return kDepthNames;
}
constexpr std::span<const NamedValue<FolderLayout>> SettingNames(FolderLayout) {
    return kLayoutNames;
}
constexpr std::span<const NamedValue<GroupNames>> SettingNames(GroupNames) {
    return kGroupNameNames;
}
constexpr std::span<const NamedValue<SubfolderMode>> SettingNames(SubfolderMode) {
    return kSubfolderNames;
}
constexpr std::span<const NamedValue<ConflictChoice>> SettingNames(ConflictChoice) {
    return kConflictChoiceNames;
}
constexpr std::span<const NamedValue<DateSource>> SettingNames(DateSource) {
    return kDateSourceNames;
}

// The name of `value`; empty for a value its table lacks.
template <typename Value>
constexpr std::string_view NameOf(Value value) {
    for (const NamedValue<Value>& entry : SettingNames(Value{})) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

// The value that `name` names, spelt exactly as in the table; none for any
// other text.
template <typename Value>
constexpr std::optional<Value> ValueNamed(std::string_view name) {
    for (const NamedValue<Value>& entry : SettingNames(Value{})) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Every name of a setting, in the order of its table.
template <typename Value>
std::vector<std::string_view> NamesOf() {
    std::vector<std::string_view> names;
    for (const NamedValue<Value>& entry : SettingNames(Value{})) {
        names.push_back(entry.name);
    }
    return names;
}

}  // namespace norvane
