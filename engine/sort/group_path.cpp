#include "engine/sort/group_path.h"

#include <time.h>

#include <limits>

#include "engine/sort/day_start.h"
#include "engine/sort/folder_template.h"

namespace norvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

static_assert(std::numeric_limits<time_t>::digits >= std::numeric_limits<std::int64_t>::digits,
              "every 64-bit stamp must fit in time_t");

// A stamp's nanoseconds are normally 0..999999999; should a file system ever
// report more (or a negative count), the extra whole seconds are carried so
// the result stays the floor of the true instant.
std::int64_t CarriedSeconds(std::int32_t nanoseconds) {
    std::int64_t carried = nanoseconds / kNanosecondsPerSecond;
    if (nanoseconds % kNanosecondsPerSecond < 0) {
        --carried;
    }
    return carried;
}

const std::optional<TimeStamp>& ChosenStamp(const FolderEntry& entry, TimeStampKind kind) {
    switch (kind) {
        case TimeStampKind::Created:
            // Where the file system records no birth time, the last write
            // stands in for it.
            return entry.created ? entry.created : entry.lastWritten;
        case TimeStampKind::LastAccessed:
            return entry.lastAccessed;
        case TimeStampKind::LastModified:
        case TimeStampKind::DateTaken:
            break;
    }
    return entry.lastWritten;
}

// The local clock time under the zone's rules for that very instant.
CalendarTime LocalClock(std::int64_t seconds) {
    struct tm fields {};
    const auto instant = static_cast<time_t>(seconds);
    if (::localtime_r(&instant, &fields) == nullptr) {
        // Only an instant whose year does not fit the calendar fields gets
        // here; like an unreadable stamp it counts as second 0.
        const time_t epoch = 0;
        ::localtime_r(&epoch, &fields);
    }
    return {std::int64_t{fields.tm_year} + 1900,
            fields.tm_mon + 1,
            fields.tm_mday,
            fields.tm_hour,
            fields.tm_min,
            fields.tm_sec};
}

}  // namespace

std::int64_t FileTimeToSeconds(const std::optional<TimeStamp>& stamp) {
    if (!stamp) {
        return 0;
    }
    const std::int64_t carried = CarriedSeconds(stamp->nanoseconds);
    std::int64_t seconds = 0;
    if (__builtin_add_overflow(stamp->seconds, carried, &seconds)) {
        return carried < 0 ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
    }
    return seconds;
}

CalendarTime GroupingClock(const FolderEntry& entry, TimeStampKind kind) {
    if (entry.mainFileClock) {
        return *entry.mainFileClock;
    }
    // A file that travels with its main file groups by that one's clock,
    // whatever the clock.
    if (entry.taken && (kind == TimeStampKind::DateTaken || entry.groupsAs)) {
        return *entry.taken;
    }
    return LocalClock(FileTimeToSeconds(ChosenStamp(entry, kind)));
}

const FolderTemplate& GroupTemplate(const SortSettings& settings) {
    if (settings.folderTemplate) {
        return *settings.folderTemplate;
    }
    return FolderTemplate::BuiltIn(settings.depth, settings.layout, settings.names);
}

namespace {

TemplateItem TemplateItemOf(const FolderEntry& entry, const SortSettings& settings,
                            std::string_view name) {
    return {CountedDay(GroupingClock(entry, settings.timeStampKind), settings.dayStartMinutes),
            name, entry.isFolder,
            entry.camera ? std::string_view(*entry.camera) : std::string_view(),
            entry.kindByContent};
}

}  // namespace

std::string BuildGroupPath(const FolderEntry& entry, const SortSettings& settings) {
    return GroupTemplate(settings).Build(
        TemplateItemOf(entry, settings, entry.groupsAs ? *entry.groupsAs : entry.name));
}

std::string RenamedFileName(const FolderEntry& entry, const SortSettings& settings,
                            const NameTaken& taken) {
    const FolderTemplate* renameTemplate = settings.renameTemplate.get();
    if (renameTemplate == nullptr) {
        return entry.name;
    }
    TemplateItem item = TemplateItemOf(entry, settings, entry.name);
    std::string name = renameTemplate->BuildFileName(item, entry.name, settings.lowerExtension);
    if (!taken || !renameTemplate->namesCounter() ||
        renameTemplate->AlreadyNames(item, entry.name)) {
        return name;
    }
    while (item.counter < kLastCounter && taken(name)) {
        ++item.counter;
        name = renameTemplate->BuildFileName(item, entry.name, settings.lowerExtension);
    }
    return name;
}

bool IsGroupFolderName(std::string_view name) {
    return IsDigitsGroupName(name);
}

bool IsGroupFolderNameFor(std::string_view name, const SortSettings& settings) {
    return GroupTemplate(settings).CouldHaveMadeFirstLevel(name);
}

}  // namespace norvane
