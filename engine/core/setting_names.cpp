#include "engine/core/setting_names.h"

namespace norvane {
namespace {

// A name given twice would always read as its first value, and a value given
// twice would be written under its first name only: every table is checked
// here, once, when the engine is built.
template <typename Value>
constexpr bool EachNameAndValueOnce() {
    const auto table = SettingNames(Value{});
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name.empty()) {
            return false;
        }
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].name == table[j].name || table[i].value == table[j].value) {
                return false;
            }
        }
    }
    return true;
}

static_assert(EachNameAndValueOnce<TimeStampKind>());
static_assert(EachNameAndValueOnce<FolderDepth>());
static_assert(EachNameAndValueOnce<FolderLayout>());
static_assert(EachNameAndValueOnce<GroupNames>());
static_assert(EachNameAndValueOnce<SubfolderMode>());
static_assert(EachNameAndValueOnce<ConflictChoice>());
static_assert(EachNameAndValueOnce<DateSource>());

}  // namespace
}  // namespace norvane
