#include "engine/journal/records.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/day_start_text.h"
#include "engine/core/setting_names.h"
#include "engine/journal/name_field.h"
#include "engine/text/ascii_runs.h"

namespace norvane::journal {
namespace {

using nlohmann::json;

// Looks the value up row by row and gives the table's own literal, so the pointer stays good for
// the whole program. A value without a row gives "", which ValueOf refuses on reading: a new
// enumerator needs its row before it is written.
template <typename Value, std::size_t N>
const char* NameOf(const std::array<std::pair<Value, const char*>, N>& names, Value value) {
    for (const auto& [known, name] : names) {
        if (known == value) {
            return name;
        }
    }
    return "";
}

// Throws json::out_of_range for a name the table lacks, so a damaged line
// is refused as a whole.
template <typename Value, std::size_t N>
Value ValueOf(const std::array<std::pair<Value, const char*>, N>& names, const std::string& text) {
    for (const auto& [value, name] : names) {
        if (text == name) {
            return value;
        }
    }
    // The exception type matters more than the message: FromLine catches json::exception and turns
    // it into an empty result.
    throw json::out_of_range::create(403, "unknown name " + text, nullptr);
}

// The words in these tables are the file format: changing one makes lines already written with it
// unreadable. Row order is free, since both lookups go through the whole table, but the size must
// equal the number of rows: a spare slot would hold a null name, which ValueOf would compare with
// a string.
constexpr std::array<std::pair<JournalKind, const char*>, 2> kKinds{{
    {JournalKind::Sort, "sort"},
    {JournalKind::Undo, "undo"},
}};

constexpr std::array<std::pair<Action, const char*>, 4> kActions{{
    {Action::PlaceFile, "place-file"},
    {Action::PlaceFolder, "place-folder"},
    {Action::MoveBack, "move-back"},
    {Action::RemoveDuplicate, "remove-duplicate"},
}};

// ResultName hands these words to callers as well, so they are not only seen in journals.
constexpr std::array<std::pair<Result, const char*>, 8> kResults{{
    {Result::Placed, "placed"},
    {Result::Replaced, "replaced"},
    {Result::Merged, "merged"},
    {Result::Skipped, "skipped"},
    {Result::Failed, "failed"},
    {Result::Stopped, "stopped"},
    {Result::Stayed, "stayed"},
    {Result::AlreadyBack, "already-back"},
}};

// A setting as the journal stores it: its name in the setting's table; an
// empty name for a value the table lacks.
template <typename Value>
std::string SettingName(Value value) {
    return std::string(norvane::NameOf(value));
}

// Throws json::out_of_range for a name the setting's table lacks, like
// ValueOf.
template <typename Value>
Value SettingNamed(const std::string& text) {
    if (const std::optional<Value> value = ValueNamed<Value>(text)) {
        return *value;
    }
    throw json::out_of_range::create(403, "unknown name " + text, nullptr);
}

// The dialog's depth box with nothing selected: a depth no one gives by name,
// stored under a name of its own.
constexpr const char* kNoDepthName = "none";

std::string DepthName(FolderDepth depth) {
    return depth == FolderDepth::NoSelection ? kNoDepthName : SettingName(depth);
}

FolderDepth DepthNamed(const std::string& text) {
    return text == kNoDepthName ? FolderDepth::NoSelection : SettingNamed<FolderDepth>(text);
}

// A run with clock shifts or a later day's start keeps them with its
// settings; one without writes neither, as earlier versions did.
void PutClockOptions(json& stored, const SortSettings& settings) {
    if (!settings.clockShifts.empty()) {
        json shifts = json::array();
        for (const ClockShift& shift : settings.clockShifts) {
            json one{{"seconds", shift.seconds}};
            if (!shift.cameraModel.empty()) {
                PutName(one, "cameraModel", shift.cameraModel);
            }
            shifts.push_back(std::move(one));
        }
        stored["clockShifts"] = std::move(shifts);
    }
    if (settings.dayStartMinutes != 0) {
        stored["dayStart"] = DayStartText(settings.dayStartMinutes);
    }
}

void TakeClockOptions(const json& stored, SortSettings& settings) {
    if (const auto shifts = stored.find("clockShifts"); shifts != stored.end()) {
        for (const json& one : shifts->get_ref<const json::array_t&>()) {
            settings.clockShifts.push_back({TakeName(one, "cameraModel").value_or(std::string()),
                                            one.at("seconds").get<std::int64_t>()});
        }
    }
    const std::string dayStart = stored.value("dayStart", std::string("00:00"));
    const std::optional<int> minutes = ParseDayStart(dayStart);
    if (!minutes) {
        throw json::out_of_range::create(403, "unknown day start " + dayStart, nullptr);
    }
    settings.dayStartMinutes = *minutes;
}

// A renaming run keeps its file name template and how it wrote the
// extension; a run that kept the names writes neither, as earlier versions
// did.
void PutRenameTemplate(json& stored, const RunStart& start) {
    if (start.renameTemplate.empty()) {
        return;
    }
    PutName(stored, "rename", start.renameTemplate);
    stored["ext"] = start.settings.lowerExtension ? "lower" : "keep";
}

// Written only when a language was asked for; a run without it wrote the
// desktop's names.
void PutNameLanguage(json& stored, const RunStart& start) {
    if (!start.nameLanguage.empty()) {
        PutName(stored, "nameLanguage", start.nameLanguage);
    }
}

void TakeRenameTemplate(const json& stored, RunStart& start) {
    start.renameTemplate = TakeName(stored, "rename").value_or(std::string());
    const std::string extension = stored.value("ext", std::string("keep"));
    if (extension != "lower" && extension != "keep") {
        throw json::out_of_range::create(403, "unknown extension choice " + extension, nullptr);
    }
    start.settings.lowerExtension = extension == "lower";
}

// For names a record must have. TakeName gives nothing for an absent or damaged name, and the
// throw here makes that refuse the whole line. An empty name that was written passes, as "backup"
// does when no backup was made.
std::string NameAt(const json& object, const std::string& key) {
    std::optional<std::string> name = TakeName(object, key);
    if (!name) {
        throw json::out_of_range::create(403, "missing " + key, nullptr);
    }
    // Without the move the string would be copied, as `*name` is not a local variable the return
    // could move from by itself.
    return std::move(*name);
}

// DirectLine::Identity writes the same five keys by hand, so the two change together.
json IdentityJson(const ItemIdentity& item) {
    return json{{"device", item.device},
                {"inode", item.inode},
                {"size", item.size},
                {"mtimeNs", item.modifiedNs},
                {"folder", item.isFolder}};
}

// A missing key or a value of the wrong type throws, so no caller gets a half-filled identity.
ItemIdentity IdentityFrom(const json& object) {
    ItemIdentity item;
    item.device = object.at("device").get<std::uint64_t>();
    item.inode = object.at("inode").get<std::uint64_t>();
    item.size = object.at("size").get<std::uint64_t>();
    item.modifiedNs = object.at("mtimeNs").get<std::int64_t>();
    item.isFolder = object.at("folder").get<bool>();
    return item;
}

// A run by date taken: the sources of its dates, in the order tried.
json DateSourcesJson(const std::vector<DateSource>& sources) {
    json names = json::array();
    for (const DateSource source : sources) {
        names.push_back(SettingName(source));
    }
    return names;
}

// A source this version does not know is left out rather than costing the
// record.
std::vector<DateSource> DateSourcesFrom(const json& names) {
    std::vector<DateSource> sources;
    for (const json& name : names) {
        if (const auto source =
                name.is_string() ? ValueNamed<DateSource>(name.get<std::string>()) : std::nullopt) {
            sources.push_back(*source);
        }
    }
    return sources;
}

json ToJson(const RunStart& start) {
    json record{{"type", "run-start"},
                {"format", kFormatVersion},
                {"kind", NameOf(kKinds, start.kind)},
                {"version", start.version},
                {"started", start.started},
                {"pid", start.pid},
                {"inputDevice", start.inputDevice},
                {"inputInode", start.inputInode},
                {"backupComplete", start.backupComplete}};
    PutName(record, "input", start.input);
    PutName(record, "backup", start.backup);
    const SortSettings& settings = start.settings;
    record["settings"] = json{{"time", SettingName(settings.timeStampKind)},
                              {"depth", DepthName(settings.depth)},
                              {"layout", SettingName(settings.layout)},
                              {"subfolders", SettingName(settings.subfolderMode)},
                              {"names", SettingName(settings.names)},
                              {"runStartTime", settings.runStartTime},
                              {"runStartNanoseconds", settings.runStartNanoseconds}};
    PutClockOptions(record["settings"], settings);
    if (settings.timeStampKind == TimeStampKind::DateTaken) {
        record["settings"]["dateSources"] = DateSourcesJson(settings.dateSources);
    }
    if (!start.folderTemplate.empty()) {
        PutName(record["settings"], "folders", start.folderTemplate);
    }
    PutRenameTemplate(record["settings"], start);
    PutNameLanguage(record["settings"], start);
    if (!start.undoes.empty()) {
        record["undoes"] = start.undoes;
    }
    if (!start.sources.empty()) {
        record["format"] = kImportFormatVersion;
        record["import"] = start.importMode;
        json sources = json::array();
        for (const std::string& source : start.sources) {
            json named = json::object();
            PutName(named, "path", source);
            sources.push_back(std::move(named));
        }
        record["sources"] = std::move(sources);
    }
    return record;
}

RunStart RunStartFrom(const json& record) {
    RunStart start;
    start.kind = ValueOf(kKinds, record.at("kind").get<std::string>());
    start.version = record.at("version").get<std::string>();
    start.started = record.at("started").get<std::string>();
    start.pid = record.at("pid").get<std::int64_t>();
    start.input = NameAt(record, "input");
    start.inputDevice = record.at("inputDevice").get<std::uint64_t>();
    start.inputInode = record.at("inputInode").get<std::uint64_t>();
    start.backup = NameAt(record, "backup");
    start.backupComplete = record.at("backupComplete").get<bool>();
    const json& settings = record.at("settings");
    start.settings.timeStampKind =
        SettingNamed<TimeStampKind>(settings.at("time").get<std::string>());
    start.settings.depth = DepthNamed(settings.at("depth").get<std::string>());
    start.settings.layout = SettingNamed<FolderLayout>(settings.at("layout").get<std::string>());
    start.settings.subfolderMode =
        SettingNamed<SubfolderMode>(settings.at("subfolders").get<std::string>());
    start.settings.runStartTime = settings.at("runStartTime").get<std::int64_t>();
    // Journals of earlier versions hold the whole second only.
    start.settings.runStartNanoseconds = settings.value("runStartNanoseconds", std::int32_t{0});
    // Journals of versions before padded names have none: theirs were plain.
    start.settings.names =
        SettingNamed<GroupNames>(settings.value("names", SettingName(GroupNames::Plain)));
    TakeClockOptions(settings, start.settings);
    // Journals of versions before the sources of a date read only the
    // embedded date, then the last write.
    if (const auto sources = settings.find("dateSources"); sources != settings.end()) {
        start.settings.dateSources = DateSourcesFrom(*sources);
    } else if (start.settings.timeStampKind == TimeStampKind::DateTaken) {
        start.settings.dateSources = {DateSource::Embedded, DateSource::Modified};
    }
    // Runs by the built-in templates, and journals of versions before
    // templates, have none.
    start.folderTemplate = TakeName(settings, "folders").value_or(std::string());
    TakeRenameTemplate(settings, start);
    start.nameLanguage = TakeName(settings, "nameLanguage").value_or(std::string());
    start.undoes = record.value("undoes", std::string());
    // Only imports name their sources (journals of earlier versions have none).
    if (const auto sources = record.find("sources"); sources != record.end()) {
        for (const json& source : sources->get_ref<const json::array_t&>()) {
            start.sources.push_back(NameAt(source, "path"));
        }
        start.importMode = record.value("import", std::string());
    }
    return start;
}

json ToJson(const Intent& intent) {
    json record{{"type", "intent"},
                {"seq", intent.seq},
                {"action", NameOf(kActions, intent.action)},
                {"item", IdentityJson(intent.item)}};
    PutName(record, "from", intent.from);
    PutName(record, "to", intent.to);
    if (intent.mode) {
        record["mode"] = *intent.mode;
    }
    return record;
}

Intent IntentFrom(const json& record) {
    Intent intent;
    intent.seq = record.at("seq").get<std::uint64_t>();
    intent.action = ValueOf(kActions, record.at("action").get<std::string>());
    intent.from = NameAt(record, "from");
    intent.to = NameAt(record, "to");
    intent.item = IdentityFrom(record.at("item"));
    if (const auto mode = record.find("mode"); mode != record.end()) {
        intent.mode = mode->get<std::uint32_t>();
    }
    return intent;
}

json ToJson(const Outcome& outcome) {
    json record{
        {"type", "outcome"}, {"seq", outcome.seq}, {"result", NameOf(kResults, outcome.result)}};
    if (!outcome.at.empty()) {
        PutName(record, "at", outcome.at);
    }
    if (outcome.item) {
        record["item"] = IdentityJson(*outcome.item);
    }
    if (!outcome.cause.empty()) {
        PutName(record, "cause", outcome.cause);
    }
    if (outcome.itemsJournaled) {
        record["itemsJournaled"] = true;
    }
    if (outcome.dateSource) {
        record["dateSource"] = SettingName(*outcome.dateSource);
    }
    return record;
}

Outcome OutcomeFrom(const json& record) {
    Outcome outcome;
    outcome.seq = record.at("seq").get<std::uint64_t>();
    outcome.result = ValueOf(kResults, record.at("result").get<std::string>());
    outcome.at = TakeName(record, "at").value_or(std::string());
    if (const auto item = record.find("item"); item != record.end()) {
        outcome.item = IdentityFrom(*item);
    }
    outcome.cause = TakeName(record, "cause").value_or(std::string());
    outcome.itemsJournaled = record.value("itemsJournaled", false);
    // A source this version does not know stays unnamed rather than
    // costing the record.
    outcome.dateSource = ValueNamed<DateSource>(record.value("dateSource", std::string()));
    return outcome;
}

json ToJson(const LeftNewer& left) {
    json record{{"type", "left-newer"}};
    PutName(record, "path", left.path);
    return record;
}

json ToJson(const FolderMade& made) {
    json record{{"type", "folder-made"}, {"device", made.device}, {"inode", made.inode}};
    PutName(record, "path", made.path);
    return record;
}

json ToJson(const FolderRemoved& removed) {
    json record{{"type", "folder-removed"}};
    PutName(record, "path", removed.path);
    return record;
}

json ToJson(const RunEnd& end) {
    return json{{"type", "run-end"}, {"ending", end.ending}, {"counts", end.counts}};
}

// Each alternative of Record has its branch here, matching the "type" its ToJson overload writes.
// A new kind of record needs both, or its lines are written and never read back.
Record RecordFrom(const json& record) {
    const std::string type = record.at("type").get<std::string>();
    if (type == "run-start") {
        return RunStartFrom(record);
    }
    if (type == "intent") {
        return IntentFrom(record);
    }
    if (type == "outcome") {
        return OutcomeFrom(record);
    }
    if (type == "left-newer") {
        return LeftNewer{NameAt(record, "path")};
    }
    if (type == "folder-made") {
        return FolderMade{NameAt(record, "path"), record.at("device").get<std::uint64_t>(),
                          record.at("inode").get<std::uint64_t>()};
    }
    if (type == "folder-removed") {
        return FolderRemoved{NameAt(record, "path")};
    }
    if (type == "run-end") {
        return RunEnd{record.at("ending").get<std::string>(),
                      record.at("counts").get<std::map<std::string, std::uint64_t>>()};
    }
    throw json::out_of_range::create(403, "unknown record type " + type, nullptr);
}

}  // namespace

namespace {

// A run writes an intent and an outcome for every item, a hundred thousand
// times for a large folder, and a record for every group folder it makes:
// these are written straight as text, as the library writes them (keys in
// order, the same escapes), at a fraction of its cost. A name that is not
// UTF-8, and every other record, takes the library's way.
//
// The line is written into room made at the end of `lines` beforehand, as
// much as the longest line those names could give, and cut to what it took.
class DirectLine {
public:
    DirectLine(std::string& lines, std::size_t textBytes) : m_lines(lines) {
        // Every key, number and mark of the longest record fits in the
        // fixed part; a text byte becomes at most six ("\u001f").
        constexpr std::size_t kFixedPart = 512;
        // The resize below may move the string's storage, so the texts to be written must not be
        // views into `lines`. The start is kept as an offset for the same reason, and the pointer
        // is taken only afterwards.
        const std::size_t start = m_lines.size();
        // Names of 10 and 20 bytes get 512 + 6 * 30 = 692 bytes. Nothing later checks the room, so
        // a record with more keys or longer words must still fit the fixed part, and the text of
        // every name must be counted in textBytes.
        m_lines.resize(start + kFixedPart + 6 * textBytes);
        m_out = m_lines.data() + start;
    }
    DirectLine(const DirectLine&) = delete;
    DirectLine& operator=(const DirectLine&) = delete;
    // Cuts the unused room away. Until this has run the string ends in filler, so nothing else may
    // append to it while the writer lives; the callers add '\n' only after the Write function has
    // returned.
    ~DirectLine() { m_lines.resize(static_cast<std::size_t>(m_out - m_lines.data())); }

    // The next key goes without a comma. A nested object must hold at least one key: that key
    // clears m_first again, so the key after the nested object gets its comma.
    void Open() {
        Put('{');
        m_first = true;
    }
    void Close() { Put('}'); }

    template <typename Value>
    void Number(std::string_view key, Value value) {
        Key(key);
        // The longest 64-bit number takes 20 characters, as -9223372036854775808 does, so 24 are
        // enough and the conversion cannot run out of room.
        m_out = std::to_chars(m_out, m_out + 24, value).ptr;
    }

    void Bool(std::string_view key, bool value) {
        Key(key);
        Put(value ? std::string_view("true") : std::string_view("false"));
    }

    // Valid UTF-8 passes as it is; quotes, backslashes and control
    // characters are escaped as JSON wants them. Runs that need no escape,
    // which is most names, are copied whole.
    void Text(std::string_view key, std::string_view text) {
        Key(key);
        Put('"');
        while (!text.empty()) {
            const std::size_t plain = PlainJsonRun(text);
            Put(text.substr(0, plain));
            // Leaves before `text[plain]` would read past the end. For a"b the first run is 1
            // long, the quote is escaped, and the second run takes b and ends here.
            if (plain == text.size()) {
                break;
            }
            Escape(static_cast<unsigned char>(text[plain]));
            text.remove_prefix(plain + 1);
        }
        Put('"');
    }

    // Keys go in alphabetical order, not in the struct's order, because the library sorts an
    // object's keys.
    void Identity(const ItemIdentity& item) {
        Key("item");
        Open();
        Number("device", item.device);
        Bool("folder", item.isFolder);
        Number("inode", item.inode);
        Number("mtimeNs", item.modifiedNs);
        Number("size", item.size);
        Close();
    }

private:
    void Put(char c) { *m_out++ = c; }
    void Put(std::string_view text) {
        std::memcpy(m_out, text.data(), text.size());
        m_out += text.size();
    }

    // Keys are put without escaping, so they must be plain literals with no quote, backslash or
    // control character.
    void Key(std::string_view key) {
        if (!m_first) {
            Put(',');
        }
        m_first = false;
        Put('"');
        Put(key);
        Put('"');
        Put(':');
    }

    void Escape(unsigned char byte) {
        switch (byte) {
            case '"':
                Put("\\\"");
                return;
            case '\\':
                Put("\\\\");
                return;
            case '\b':
                Put("\\b");
                return;
            case '\f':
                Put("\\f");
                return;
            case '\n':
                Put("\\n");
                return;
            case '\r':
                Put("\\r");
                return;
            case '\t':
                Put("\\t");
                return;
            default:
                break;
        }
        constexpr char kHex[] = "0123456789abcdef";
        Put("\\u00");
        Put(kHex[byte >> 4]);
        Put(kHex[byte & 0xF]);
    }

    std::string& m_lines;
    // The next byte to write, inside m_lines' storage; it is good only as long as that string is
    // not resized.
    char* m_out = nullptr;
    bool m_first = true;
};

bool WriteIntent(const IntentView& intent, std::string& lines) {
    // The rare intent with a mode is written the long way.
    if (intent.mode || !IsValidUtf8(intent.from) || !IsValidUtf8(intent.to)) {
        return false;
    }
    DirectLine out(lines, intent.from.size() + intent.to.size());
    out.Open();
    out.Text("action", NameOf(kActions, intent.action));
    out.Text("from", intent.from);
    out.Identity(intent.item);
    out.Number("seq", intent.seq);
    out.Text("to", intent.to);
    out.Text("type", "intent");
    out.Close();
    return true;
}

bool WriteOutcome(const OutcomeView& outcome, std::string& lines) {
    if (outcome.at.empty() || !IsValidUtf8(outcome.at)) {
        return false;
    }
    DirectLine out(lines, outcome.at.size());
    out.Open();
    out.Text("at", outcome.at);
    if (outcome.dateSource) {
        out.Text("dateSource", norvane::NameOf(*outcome.dateSource));
    }
    if (outcome.item) {
        out.Identity(*outcome.item);
    }
    out.Text("result", NameOf(kResults, outcome.result));
    out.Number("seq", outcome.seq);
    out.Text("type", "outcome");
    out.Close();
    return true;
}

bool WriteFolderMade(const FolderMade& made, std::string& lines) {
    if (!IsValidUtf8(made.path)) {
        return false;
    }
    DirectLine out(lines, made.path.size());
    out.Open();
    out.Number("device", made.device);
    out.Number("inode", made.inode);
    out.Text("path", made.path);
    out.Text("type", "folder-made");
    out.Close();
    return true;
}

bool WriteDirectly(const Record& record, std::string& lines) {
    if (const auto* intent = std::get_if<Intent>(&record)) {
        return WriteIntent(
            {intent->seq, intent->action, intent->from, intent->to, intent->item, intent->mode},
            lines);
    }
    if (const auto* made = std::get_if<FolderMade>(&record)) {
        return WriteFolderMade(*made, lines);
    }
    const auto* outcome = std::get_if<Outcome>(&record);
    if (outcome == nullptr || !outcome->cause.empty() || outcome->itemsJournaled) {
        return false;
    }
    return WriteOutcome(
        {outcome->seq, outcome->result, outcome->at, outcome->item, outcome->dateSource}, lines);
}

}  // namespace

void AppendLine(const Record& record, std::string& lines) {
    if (!WriteDirectly(record, lines)) {
        // Names are valid UTF-8 or base64 by now; any other text (an error's
        // cause) is mended rather than lost.
        const json object = std::visit([](const auto& value) { return ToJson(value); }, record);
        // An indent of -1 keeps the object on one line, and a line break inside a string is
        // escaped, so one record is one line. With ASCII escaping off, UTF-8 stays as it is, as in
        // DirectLine::Text.
        lines += object.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    lines += '\n';
}

void AppendLine(const IntentView& intent, std::string& lines) {
    if (WriteIntent(intent, lines)) {
        lines += '\n';
        return;
    }
    AppendLine(Intent{intent.seq, intent.action, std::string(intent.from), std::string(intent.to),
                      intent.item, intent.mode},
               lines);
}

void AppendLine(const OutcomeView& outcome, std::string& lines) {
    if (WriteOutcome(outcome, lines)) {
        lines += '\n';
        return;
    }
    Outcome whole{outcome.seq, outcome.result, std::string(outcome.at), outcome.item, {}};
    whole.dateSource = outcome.dateSource;
    AppendLine(whole, lines);
}

std::string ToLine(const Record& record) {
    std::string line;
    AppendLine(record, line);
    return line;
}

std::optional<Record> FromLine(std::string_view line) {
    // With exceptions off, a line that does not parse gives a discarded value, which is not an
    // object and is refused by the check below. A '\n' at the end is white space to the parser and
    // does no harm.
    const json object = json::parse(line.begin(), line.end(), nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    try {
        return RecordFrom(object);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Gives the word the journal uses, such as "already-back"; the caller does not own the pointer.
const char* ResultName(Result result) {
    return NameOf(kResults, result);
}

}  // namespace norvane::journal
