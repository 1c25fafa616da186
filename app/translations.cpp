/*
 * Goes through the locale's preferred languages and installs the first that has a translation of
 * the program's own. Qt's translation is looked up after that and for the same language, and its
 * absence does not change the result. A translator that finds its file is installed and belongs to
 * the application object; one that does not is deleted.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace norvane {
namespace {

// Built in by the build (lrelease), so a moved or renamed executable keeps
// its language.
constexpr const char* kOwnTranslations = ":/norvane/translations";

// "de_DE" tries "name_de_DE", then "name_de".
bool LoadFirstOf(QTranslator& translator, const QString& name, QString language,
                 const QString& folder) {
    while (!language.isEmpty()) {
        if (translator.load(name + QLatin1Char('_') + language, folder)) {
            return true;
        }
        // "de_DE" is cut to "de"; that has no underscore, so the language becomes empty and the
        // loop ends.
        const qsizetype cut = language.lastIndexOf(QLatin1Char('_'));
        language = cut > 0 ? language.left(cut) : QString();
    }
    return false;
}

}  // namespace

bool LoadTranslations(const QLocale& locale) {
    for (QString language : locale.uiLanguages()) {
        // The list holds names such as "de-DE", while the files and the checks below use
        // underscores.
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language == QLatin1String("C") || language == QLatin1String("en") ||
            language.startsWith(QLatin1String("en_"))) {
            return false;
        }
        auto* own = new QTranslator(QCoreApplication::instance());
        if (!LoadFirstOf(*own, QStringLiteral("norvane"), language,
                         QString::fromLatin1(kOwnTranslations))) {
            delete own;
            continue;
        }
        QCoreApplication::installTranslator(own);
        auto* qt = new QTranslator(QCoreApplication::instance());
        if (LoadFirstOf(*qt, QStringLiteral("qtbase"), language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
        } else {
            delete qt;
        }
        return true;
    }
    return false;
}

}  // namespace norvane
