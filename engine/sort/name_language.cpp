/*
 * Reads month and weekday names, full and short, from the C library's locales. Each read opens a
 * locale object of its own and frees it, so the global locale of the process is not changed. A set
 * is complete or absent: one empty name rejects it. Three lookups build on this: fixed English
 * names, the names of the environment's locale with English as the fallback, and the names for a
 * language code, which tries several locale names in turn.
 */
#include "engine/sort/name_language.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <vector>

namespace norvane {
namespace {

// A name goes into a folder name: a '/' in it would make a level of its own.
std::string AsNamePart(const char* text) {
    // A std::string must not be built from a null pointer; null becomes an empty name, which makes
    // NamesOfLocale reject the set.
    std::string name = text == nullptr ? "" : text;
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::optional<NameLanguage> NamesOfLocale(const char* localeName) {
    // Returns null when the system has no such locale, which is how NamesOfLanguage finds out that
    // a candidate does not exist.
    const locale_t locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName, nullptr);
    if (locale == nullptr) {
        return std::nullopt;
    }
    static constexpr nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                            MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                                 ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                                 ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    // DAY_1 is Sunday, so index 0 of both weekday arrays is Sunday, as in tm_wday.
    static constexpr nl_item kWeekdays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static constexpr nl_item kShortWeekdays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                                  ABDAY_5, ABDAY_6, ABDAY_7};
    NameLanguage names;
    for (std::size_t i = 0; i < 12; ++i) {
        // The text belongs to the library and may vanish with the locale, so each name is copied
        // before freelocale.
        names.months[i] = AsNamePart(::nl_langinfo_l(kMonths[i], locale));
        names.shortMonths[i] = AsNamePart(::nl_langinfo_l(kShortMonths[i], locale));
    }
    for (std::size_t i = 0; i < 7; ++i) {
        names.weekdays[i] = AsNamePart(::nl_langinfo_l(kWeekdays[i], locale));
        names.shortWeekdays[i] = AsNamePart(::nl_langinfo_l(kShortWeekdays[i], locale));
    }
    ::freelocale(locale);
    const auto empty = [](const std::string& name) { return name.empty(); };
    if (std::any_of(names.months.begin(), names.months.end(), empty) ||
        std::any_of(names.shortMonths.begin(), names.shortMonths.end(), empty) ||
        std::any_of(names.weekdays.begin(), names.weekdays.end(), empty) ||
        std::any_of(names.shortWeekdays.begin(), names.shortWeekdays.end(), empty)) {
        return std::nullopt;
    }
    return names;
}

// Letters, digits and '_' only: the code becomes part of a locale's name.
bool IsLanguageCode(std::string_view code) {
    return !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

}  // namespace

const NameLanguage& EnglishNames() {
    // The "C" locale always exists and has all these names, so the optional is dereferenced
    // unchecked. The set is built once, on the first call.
    static const NameLanguage names = *NamesOfLocale("C");
    return names;
}

NameLanguage DesktopNames() {
    // "" reads LC_ALL, LC_TIME and LANG in that order.
    return NamesOfLocale("").value_or(EnglishNames());
}

std::optional<NameLanguage> NamesOfLanguage(std::string_view code) {
    // "pt_BR" passes, while "pt-BR" and "de_DE.UTF-8" are refused; the encoding is added below.
    if (!IsLanguageCode(code)) {
        return std::nullopt;
    }
    // English needs no installed locale. The set is copied so that writing the code leaves the
    // shared one unchanged.
    if (code == "en" || code == "C") {
        NameLanguage english = EnglishNames();
        english.code = std::string(code);
        return english;
    }
    const std::string given(code);
    // Both spellings of the encoding are tried, and the first locale that yields a full set wins.
    // "de" gives de.UTF-8, de.utf8, de_DE.UTF-8 and de_DE.utf8, in that order; "de_AT" gives only
    // the first two forms.
    std::vector<std::string> candidates = {given + ".UTF-8", given + ".utf8"};
    if (given.find('_') == std::string::npos) {
        // "de" is German as spoken in Germany, "fr" French in France.
        std::string upper = given;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
        candidates.push_back(given + "_" + upper + ".UTF-8");
        candidates.push_back(given + "_" + upper + ".utf8");
    }
    for (const std::string& candidate : candidates) {
        if (auto names = NamesOfLocale(candidate.c_str())) {
            // The code stays as the caller gave it: "de" remains "de" even when de_DE supplied the
            // names.
            names->code = given;
            return names;
        }
    }
    return std::nullopt;
}

}  // namespace norvane
