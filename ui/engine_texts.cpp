/*
 * Turns the engine's English into the person's language through Qt's translations, which are keyed
 * by the English wording itself. Fixed sentences are looked up whole. A refusal that names a
 * folder is looked up as a pattern chosen by its enum value, and the folder is put in afterwards,
 * because a sentence with a path already in it would match no entry. Where a lookup finds nothing
 * Qt returns the source text, so the person still gets English. Error causes are split by
 * category: the engine's own are looked up, the others are not.
 */
#include "ui/engine_texts.h"

#include <QCoreApplication>

#include "engine/asker/asker.h"
#include "engine/transfer/transfer.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// Has to equal the context written out in each QT_TRANSLATE_NOOP here: the tools collect the texts
// under that literal, and a lookup under another context finds nothing, which leaves the text
// English without any error.
constexpr const char* kContext = "Engine";

// Every English text of the engine that a person may read, exactly as the
// engine words it; the translation tools collect them from here.
[[maybe_unused]] constexpr const char* kEngineTexts[] = {
    QT_TRANSLATE_NOOP("Engine", "Continue Without Backup?"),
    QT_TRANSLATE_NOOP("Engine", "We strongly recommended you backup before start!"),
    QT_TRANSLATE_NOOP("Engine", "The destination folder is a subfolder of the source folder."),
    QT_TRANSLATE_NOOP("Engine",
                      "The item changed while it was being copied; it was left where it is."),
    QT_TRANSLATE_NOOP("Engine", "Items of this kind cannot be copied."),
    QT_TRANSLATE_NOOP("Engine", "A folder on the destination's path is a link or a file."),
    QT_TRANSLATE_NOOP("Engine", "Unknown transfer error."),
    QT_TRANSLATE_NOOP("Engine", "No folder was given."),
    QT_TRANSLATE_NOOP("Engine", "Type a full path or pick the folder with ..."),
    // Why an item stays where the run put it when the run is taken back.
    QT_TRANSLATE_NOOP("Engine", "it was changed or replaced after the run"),
    QT_TRANSLATE_NOOP("Engine", "it is no longer where the run put it"),
    QT_TRANSLATE_NOOP("Engine", "its old name is taken"),
    QT_TRANSLATE_NOOP("Engine", "a folder on its path is now a link or a file"),
    QT_TRANSLATE_NOOP("Engine", "it could not be moved"),
};

// The refusals of the input check that name the folder, with %1 where the
// engine puts it in quotes.
const char* RefusalTemplate(InputRefusal refusal) {
    // The macro yields the bare literal, so the result is still English and serves as the lookup
    // key. Rewording a pattern cuts it off from its translations until they are updated too.
    switch (refusal) {
        case InputRefusal::Missing:
            return QT_TRANSLATE_NOOP("Engine", "'%1' does not exist.");
        case InputRefusal::NotAFolder:
            return QT_TRANSLATE_NOOP("Engine", "'%1' is not a folder.");
        case InputRefusal::Root:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' is the top of the file system: sorting it would "
                                     "scramble the whole system. Choose the folder that holds "
                                     "the files to sort.");
        case InputRefusal::Home:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' is your home folder: sorting it would scramble your "
                                     "settings and hidden files. Choose a folder inside it.");
        case InputRefusal::AboveHome:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' holds your home folder: sorting it would scramble "
                                     "your home folder with everything else. Choose a folder "
                                     "inside your home folder.");
        case InputRefusal::SystemFolder:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' is a system folder: sorting it would break the "
                                     "system. Choose a folder of your own.");
        case InputRefusal::HomesFolder:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' holds the home folders of the users: sorting it "
                                     "would scramble every one of them. Choose a folder inside "
                                     "your home folder.");
        case InputRefusal::MountsFolder:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' is where drives are mounted: sorting it would "
                                     "scramble every drive mounted there. Choose a folder on "
                                     "the drive itself.");
        case InputRefusal::UserHome:
            return QT_TRANSLATE_NOOP("Engine",
                                     "'%1' is the home folder of a user of this system: sorting "
                                     "it would scramble that user's settings and hidden files. "
                                     "Choose a folder inside it.");
        // The null tells InputRefusalText that there is no pattern to fill, so it takes the
        // engine's reason instead.
        default:
            return nullptr;
    }
}

}  // namespace

QString EngineText(const std::string& english) {
    return QCoreApplication::translate(kContext, english.c_str());
}

QString InputRefusalText(const InputFolderCheck& check) {
    const char* pattern = RefusalTemplate(check.refusal);
    if (pattern == nullptr) {
        return EngineText(check.reason);
    }
    const QString translated = QCoreApplication::translate(kContext, pattern);
    // Getting the pattern back means that no translation was found. The engine's sentence already
    // names the folder and needs no filling in.
    if (translated == QLatin1String(pattern)) {
        return PathText(check.reason);  // the engine's own English, exactly
    }
    // The folder goes in after the lookup: for /srv, the '%1' of the translated sentence becomes
    // '/srv', wherever that language places it.
    return translated.arg(PathText(check.folder));
}

QString CauseDisplayText(std::error_code cause) {
    // Categories compare by identity, so an equal error number from the system's category does not
    // match here.
    if (cause.category() == TransferCategory()) {
        return EngineText(cause.message());
    }
    // System causes stay in the C locale's words until they are translated
    // with the rest, so an English sentence never holds a German cause.
    return QString::fromStdString(CauseText(cause));
}

}  // namespace norvane
