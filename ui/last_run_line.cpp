/*
 * Offers the choices of a folder's last run in a label with one link, and hides it while there is
 * nothing to offer. A new folder text goes to the lookup, whose answer arrives in Show; Show keeps
 * the run only if the dialog could take over its choices, and leaves the visible result to
 * ChoicesChanged. That method asks for the dialog's present choices and compares them through
 * SameChoices, so it has to be called after a choice changes too. m_run is the state behind the
 * line: while it is empty the line stays hidden, and a click on the link sends its settings out.
 */
#include "ui/last_run_line.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "engine/sort/folder_template.h"
#include "engine/sort/name_language.h"
#include "ui/date_text.h"
#include "ui/last_run_lookup.h"

namespace norvane {
namespace {

// Has to equal the context written in each QT_TRANSLATE_NOOP below: the macro only marks a text
// for extraction, and the lookup happens at run time in Words. Under another context the
// untranslated text would come back.
constexpr const char* kContext = "norvane::LastRunLine";

QString Words(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// Year is the return after the switch, so a value outside the enumeration still gets words. With
// no default label, the compiler can warn when a new depth is left out.
const char* DepthWords(FolderDepth depth) {
    switch (depth) {
        case FolderDepth::NoSelection:
        case FolderDepth::Year:
            break;
        case FolderDepth::Month:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "month");
        case FolderDepth::Day:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "day");
        case FolderDepth::Hour:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "hour");
        case FolderDepth::Minute:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "minute");
        case FolderDepth::Second:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "second");
    }
    return QT_TRANSLATE_NOOP("norvane::LastRunLine", "year");
}

const char* TimeWords(TimeStampKind kind) {
    switch (kind) {
        case TimeStampKind::LastModified:
            break;
        case TimeStampKind::Created:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "time created");
        case TimeStampKind::LastAccessed:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "time last accessed");
        case TimeStampKind::DateTaken:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "date taken");
    }
    return QT_TRANSLATE_NOOP("norvane::LastRunLine", "time last modified");
}

const char* LayoutWords(FolderLayout layout) {
    return layout == FolderLayout::MultipleLevel
               ? QT_TRANSLATE_NOOP("norvane::LastRunLine", "nested folders")
               : QT_TRANSLATE_NOOP("norvane::LastRunLine", "joined names");
}

const char* NamesWords(GroupNames names) {
    return names == GroupNames::Padded ? QT_TRANSLATE_NOOP("norvane::LastRunLine", "zero-padded")
                                       : QT_TRANSLATE_NOOP("norvane::LastRunLine", "plain numbers");
}

const char* SubfolderWords(SubfolderMode mode) {
    switch (mode) {
        case SubfolderMode::Move:
            break;
        case SubfolderMode::DontMove:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "subfolders left alone");
        case SubfolderMode::Recursive:
            return QT_TRANSLATE_NOOP("norvane::LastRunLine", "subfolders sorted too");
    }
    return QT_TRANSLATE_NOOP("norvane::LastRunLine", "subfolders moved");
}

// The layout as the dialog reads it: every value but nested is joined.
bool Nested(FolderLayout layout) {
    return layout == FolderLayout::MultipleLevel;
}

std::string TextOf(const std::shared_ptr<const FolderTemplate>& of) {
    return of ? of->text() : std::string();
}

bool SameFileNames(const SortSettings& a, const SortSettings& b) {
    // A missing template counts as empty text. The extension flag matters only beside a template,
    // so two settings without one are equal whatever their flags say.
    return TextOf(a.renameTemplate) == TextOf(b.renameTemplate) &&
           (!a.renameTemplate || a.lowerExtension == b.lowerExtension);
}

// The run's templates read again as the dialog reads its own boxes; false
// when one no longer reads, and the run is then not offered.
bool ReadTemplates(const journal::LastRun& run, SortSettings& settings) {
    const NameLanguage names = DesktopNames();
    // An empty text means the run had no such template, and the pointer in the settings is then
    // left untouched.
    if (!run.folderTemplate.empty()) {
        auto parsed = FolderTemplate::Parse(run.folderTemplate, names);
        if (!std::holds_alternative<FolderTemplate>(parsed)) {
            return false;
        }
        settings.folderTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    }
    if (!run.renameTemplate.empty()) {
        auto parsed = FolderTemplate::ParseFileName(run.renameTemplate, names);
        if (!std::holds_alternative<FolderTemplate>(parsed)) {
            return false;
        }
        settings.renameTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    }
    return true;
}

// The words of what differs beside the group folders.
void OtherWords(const SortSettings& run, const SortSettings& shown, QStringList& words) {
    if (run.timeStampKind != shown.timeStampKind) {
        words << Words(TimeWords(run.timeStampKind));
    }
    if (run.subfolderMode != shown.subfolderMode) {
        words << Words(SubfolderWords(run.subfolderMode));
    }
    if (!SameFileNames(run, shown)) {
        // If the run has no template, the difference lies in the dialog's, so the run is worded as
        // having kept the names. The branches below may then use the pointer.
        if (!run.renameTemplate) {
            words << Words(QT_TRANSLATE_NOOP("norvane::LastRunLine", "file names kept"));
        } else if (run.lowerExtension) {
            words << Words(QT_TRANSLATE_NOOP("norvane::LastRunLine",
                                             "files named %1, lower-case extension"))
                         .arg(QString::fromStdString(run.renameTemplate->text()));
        } else {
            words << Words(QT_TRANSLATE_NOOP("norvane::LastRunLine", "files named %1"))
                         .arg(QString::fromStdString(run.renameTemplate->text()));
        }
    }
}

QString FolderTemplateWords(const SortSettings& run, const SortSettings& shown) {
    // Depth, layout and number style go unmentioned, because a run with a folder template is
    // compared by that template's text instead.
    QStringList words{Words(QT_TRANSLATE_NOOP("norvane::LastRunLine", "folders %1"))
                          .arg(QString::fromStdString(run.folderTemplate->text()))};
    OtherWords(run, shown, words);
    return words.join(QStringLiteral(", "));
}

}  // namespace

QString LastRunChoicesText(const SortSettings& run, const SortSettings& shown) {
    if (run.folderTemplate) {
        return FolderTemplateWords(run, shown);
    }
    QStringList words{Words(DepthWords(run.depth))};
    // Compared through Nested, so two different values that both read as joined names add no
    // words.
    if (Nested(run.layout) != Nested(shown.layout)) {
        words << Words(LayoutWords(run.layout));
    }
    if (run.names != shown.names) {
        words << Words(NamesWords(run.names));
    }
    if (shown.folderTemplate) {
        words << Words(QT_TRANSLATE_NOOP("norvane::LastRunLine", "folder names as chosen above"));
    }
    OtherWords(run, shown, words);
    return words.join(QStringLiteral(", "));
}

bool SameChoices(const SortSettings& a, const SortSettings& b) {
    // A folder template on either side takes the place of depth, layout and names. If only one
    // side has one, its text is compared with an empty text, so the sides differ even at equal
    // depth.
    const bool sameGroupFolders =
        a.folderTemplate || b.folderTemplate
            ? TextOf(a.folderTemplate) == TextOf(b.folderTemplate)
            : a.depth == b.depth && Nested(a.layout) == Nested(b.layout) && a.names == b.names;
    return a.timeStampKind == b.timeStampKind && sameGroupFolders &&
           a.subfolderMode == b.subfolderMode && SameFileNames(a, b);
}

LastRunLine::LastRunLine(std::function<SortSettings()> shownChoices, QWidget* parent)
    : QLabel(parent), m_shownChoices(std::move(shownChoices)), m_lookup(new LastRunLookup(this)) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Has to follow the interaction flags: with keyboard access to links, QLabel sets its focus
    // policy to strong focus, and a click on the line would then take the focus as well.
    setFocusPolicy(Qt::TabFocus);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAccessibleName(tr("Settings of the last run"));
    setAccessibleDescription(
        tr("Shown when the input folder was sorted before with other choices than these; its "
           "link sets the choices of that run."));
    hide();
    connect(m_lookup, &LastRunLookup::answered, this, &LastRunLine::Show);
    connect(this, &QLabel::linkActivated, this, [this] {
        if (m_run) {
            emit useChosen(m_run->settings);
        }
    });
}

LastRunLine::~LastRunLine() = default;

void LastRunLine::FolderTextChanged(const QString& text) {
    // Dropped at once, so that a choice changed before the answer comes cannot bring back the line
    // of the previous folder.
    m_run.reset();
    hide();
    m_lookup->LookFor(text);
}

void LastRunLine::FolderSortedAgain() {
    // The present run and its line stay until the answer arrives, as the folder is still the same.
    m_lookup->LookAgain();
}

void LastRunLine::Show(const std::optional<journal::LastRun>& run) {
    // A run whose depth the dialog cannot show made no group folders; there
    // is nothing to offer from it.
    m_run = run && run->settings.depth != FolderDepth::NoSelection ? run : std::nullopt;
    // Completes the kept copy in place: its settings receive the parsed templates before
    // ChoicesChanged compares them.
    if (m_run && !ReadTemplates(*m_run, m_run->settings)) {
        m_run.reset();
    }
    ChoicesChanged();
}

void LastRunLine::ChoicesChanged() {
    if (!m_run) {
        hide();
        return;
    }
    const SortSettings shown = m_shownChoices();
    if (SameChoices(m_run->settings, shown)) {
        hide();
        return;
    }
    const QDateTime started = JournalInstant(m_run->started);
    // The day is the local one: a run started at 23:30 UTC shows the next day's date one hour
    // east. A start that cannot be read as a time appears as the journal has it.
    const QString when = started.isValid() ? DateText(started.toLocalTime().date())
                                           : QString::fromStdString(m_run->started);
    // Both values go in through one arg call, so a "%2" inside a template's text is not replaced
    // in turn. Escaping comes before the link is added: a "<" in a template shows as itself, while
    // the anchor stays markup.
    setText(tr("Sorted on %1 by %2:")
                .arg(when, LastRunChoicesText(m_run->settings, shown))
                .toHtmlEscaped() +
            QStringLiteral(" <a href=\"use\">") + tr("use these settings") +
            QStringLiteral("</a>"));
    show();
}

}  // namespace norvane
