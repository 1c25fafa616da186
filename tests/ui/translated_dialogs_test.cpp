// The program in each language it ships, as the desktop's language chooses
// it: every window shows its texts whole (no widget narrower than its text
// needs) and inside its frame, no two of a window's keys collide, and every
// translation keeps the placeholders and underlined letter of its text.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <QTranslator>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

#include "app/skin_loader.h"
#include "app/translations.h"
#include "engine/sort/sort_run.h"
#include "engine/sys/clock.h"
#include "engine/transfer/transfer.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/conflict_dialog.h"
#include "ui/date_text.h"
#include "ui/error_dialog.h"
#include "ui/main_dialog.h"
#include "ui/preview_window.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

// What a text needs: a label's, a button's, a frame title's or a box's
// longest item's size hint, which Qt works out from the text and the style.
void ExpectWholeTexts(QWidget& window) {
    // The search goes through all levels of children but leaves out the window itself. A failed
    // QVERIFY2 returns from this function only, so the test that called it goes on to its next
    // line.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A child counts as visible only once its window is shown, so callers show the window
        // first; on a hidden window every widget would be skipped and nothing measured.
        if (!widget->isVisible()) {
            continue;
        }
        // All four strings go into one arg() call, which fills the places in a single pass: a "%1"
        // inside a widget's own text stays as it is. A property the widget lacks reads as an empty
        // string, so a label adds no title and a frame no text.
        const QString what = QStringLiteral("%1 %4 \"%2%3\"")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()),
                                      widget->property("text").toString(),
                                      widget->property("title").toString(), widget->objectName());
        // Asked before the QAbstractButton test below, which a push button would also pass and
        // which would hold it to its full size hint.
        if (const auto* button = qobject_cast<QPushButton*>(widget)) {
            // A push button's hint has a minimum width of its own: its text
            // is what has to fit.
            QString text = button->text();
            // The marker is not drawn, so "&Starten" is measured as "Starten".
            text.remove(QLatin1Char('&'));
            QVERIFY2(button->fontMetrics().horizontalAdvance(text) < button->width(),
                     qPrintable(what));
            continue;
        }
        // A label that wraps can be narrower than its hint and use more lines, and one with a
        // pixmap has no text to measure, so both are left out. Check boxes and radio buttons come
        // in as QAbstractButton.
        const auto* label = qobject_cast<QLabel*>(widget);
        const bool measured =
            (label != nullptr && !label->wordWrap() && label->pixmap().isNull()) ||
            qobject_cast<QAbstractButton*>(widget) != nullptr ||
            qobject_cast<QComboBox*>(widget) != nullptr;
        if (measured) {
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(what)
                                    .arg(widget->width())
                                    .arg(widget->sizeHint().width())));
        }
        // A frame's title is drawn on its border and is no child widget, so it is measured here
        // from the frame's own font.
        if (const auto* group = qobject_cast<QGroupBox*>(widget)) {
            const int titleWidth = group->fontMetrics().horizontalAdvance(group->title());
            QVERIFY2(titleWidth < group->width(), qPrintable(what));
        }
        // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
        // directly. A child that is a window of its own is placed on the screen instead and is
        // left out, as are the inner parts of line edits and combo boxes, which Qt places itself.
        if (widget->parentWidget() != nullptr && !widget->isWindow() &&
            qobject_cast<QLineEdit*>(widget->parentWidget()) == nullptr &&
            qobject_cast<QComboBox*>(widget->parentWidget()) == nullptr) {
            QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(what));
        }
    }
}

// A few texts of each language, to see it is the one shown.
struct Language {
    // Names the test row, so a failure says which language it was in.
    const char* name;
    // Chooses the translators to load, and its first two letters choose the translation file to
    // read.
    const char* locale;
    // Expected on the main dialog's start button and on the preview's, with the marker, because
    // text() returns it too.
    const char* start;
    // The third entry of the depth box, index 2.
    const char* day;
    const char* applyToAll;
    // The text the error window gives as the cause for TransferError::DestinationInsideSource.
    const char* destinationInsideSource;
};

// The tests carry a language as its index in this table, so other tables indexed by it must keep
// the same order. The texts are UTF-8 and are read with fromUtf8.
constexpr Language kLanguages[] = {
    {"German", "de_DE", "&Starten", "Tag", "&Für alle Konflikte so verfahren",
     "Der Zielordner ist ein Unterordner des Quellordners."},
    {"French", "fr_FR", "&Démarrer", "Jour", "&Appliquer à tous les conflits",
     "Le dossier de destination est un sous-dossier du dossier source."},
    {"Spanish", "es_ES", "&Iniciar", "Día", "&Aplicar a todos los conflictos",
     "La carpeta de destino es una subcarpeta de la carpeta de origen."},
};

// LoadTranslations hangs every translator it installs off the application:
// dropping them leaves it in English, ready for the next language.
void DropTranslations() {
    // A translator takes itself off the application when it is destroyed. findChildren returns a
    // list of its own, so deleting the children while going through it is sound.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

// The window's underlined letters, and for the main dialog the key of the
// button that has no letter to underline.
QStringList Keys(QWidget& window) {
    QStringList keys = Mnemonics(window);
    if (auto* dialog = qobject_cast<CNorvaneDlg*>(&window)) {
        // The shortcut is added as text, so the comparison with the underlined letters works only
        // while both are written the same way, as in "Alt+B".
        keys << qobject_cast<QAbstractButton*>(dialog->Control(IDC_BROWSE))->shortcut().toString();
    }
    return keys;
}

// One text of a translation file, as the person translating left it.
struct TranslatedText {
    QString source;
    QString translation;
};

// Returns an empty list when the file can't be opened, which the caller has to check. A parse
// error also makes atEnd() true, so the loop ends with the texts read up to there.
std::vector<TranslatedText> ReadTranslationFile(const QString& path) {
    std::vector<TranslatedText> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    QXmlStreamReader xml(&file);
    // Kept across the loop, because a message's source and translation arrive as separate
    // elements: the source is remembered until the translation after it completes the pair.
    TranslatedText text;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("source")) {
            text.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            text.translation = xml.readElementText();
            texts.push_back(text);
        }
    }
    return texts;
}

// "%1", "%2", ... in the order they are written, sorted: a translation may
// move them, never drop or add one.
QStringList Placeholders(const QString& text) {
    // All the digits are taken, so "%12" is one placeholder and not "%1" with a 2 behind it.
    // Repeats are kept: "%2 of %1" and "%1 / %2" both give %1, %2, while "%1 %1" differs from
    // "%1".
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    return found;
}

// How many letters the text underlines ("&&" is a plain ampersand).
qsizetype MnemonicMarkers(QString text) {
    // The pairs go first, or each would count as two: "Copy && &Move" becomes "Copy  &Move" and
    // gives 1.
    text.remove(QStringLiteral("&&"));
    return text.count(QLatin1Char('&'));
}

}  // namespace

// The rows of initTestCase_data are global data, so every test function runs once for each
// language, with init() before each run. The installed translators and the default locale belong
// to the whole process, so what one test sets there reaches the next unless it is put back.
class TranslatedDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The column holds an index into kLanguages, which the tests fetch with QFETCH_GLOBAL.
    void initTestCase_data() {
        QTest::addColumn<int>("language");
        for (int index = 0; index < static_cast<int>(std::size(kLanguages)); ++index) {
            QTest::newRow(kLanguages[index].name) << index;
        }
    }

    // The shipped skin, as the program starts.
    void initTestCase() {
        QVERIFY(SkinLoader(QStringList{ShippedSkinFolder()}).Load(QStringLiteral("skin.skin")));
    }

    // Each test sees the windows in the row's language, as the program
    // started in it would.
    void init() {
        QFETCH_GLOBAL(int, language);
        // Dropped before loading, or the translators of the row before would stay installed and
        // answer for texts the new ones lack. The windows are built in the test bodies, after
        // this, and so take their texts from the new language.
        DropTranslations();
        QVERIFY(LoadTranslations(QLocale(QString::fromLatin1(kLanguages[language].locale))));
    }

    void cleanupTestCase() { DropTranslations(); }

    // The last-run line with every choice other than the dialog's, its
    // longest, in the language, and the date in the locale's format.
    void theLastRunLineSpeaksTheLanguageAndFits() {
        QFETCH_GLOBAL(int, language);
        struct Words {
            const char* dateAndTime;
            const char* line;
            const char* use;
        };
        // Indexed like kLanguages. The static_assert below catches a language added to only one of
        // the tables, but not a different order.
        constexpr Words kWords[] = {
            {"14. März 2026, 09:05:07",
             "sortiert nach Tag, Namen zusammengesetzt, mit Nullen, Erstellungszeit, "
             "Unterordner mitsortiert:",
             "Einstellungen übernehmen"},
            {"14 mars 2026 à 09:05:07",
             "par jour, noms accolés, avec zéros, date de création, sous-dossiers triés "
             "aussi\u00a0:",
             "utiliser ces réglages"},
            {"14 de marzo de 2026, 9:05:07",
             "por día, nombres unidos, con ceros, fecha de creación, subcarpetas ordenadas:",
             "usar estos ajustes"},
        };
        static_assert(std::size(kWords) == std::size(kLanguages));
        // The expected dates differ by locale as well as by words: Spanish writes the hour as 9,
        // German and French as 09. The default is put back at the end for the tests that follow.
        QLocale::setDefault(QLocale(QString::fromLatin1(kLanguages[language].locale)));
        // The moment below is given in UTC; with local time also UTC, 9:05:07 stays 9:05:07 on a
        // machine in any zone.
        const ScopedTimeZone zone("UTC0");
        QCOMPARE(DateTimeText(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7), QTimeZone::utc())),
                 QString::fromUtf8(kWords[language].dateAndTime));

        TempDir folder;
        WriteFile(folder / "a.jpg", "a");
        SortSettings settings;
        settings.inputPath = folder.path();
        settings.depth = FolderDepth::Day;
        settings.layout = FolderLayout::SingleLevel;
        settings.names = GroupNames::Padded;
        settings.timeStampKind = TimeStampKind::Created;
        settings.subfolderMode = SubfolderMode::Recursive;
        RunOptions options;
        options.makeBackup = false;
        // The dialog below is given nothing but the folder's path, so the log is kept in that
        // folder, where the run can be found again.
        options.logPath = folder / "log.txt";
        // Puts the start 1000 seconds ahead of now, so that a.jpg, written a moment ago, is
        // clearly older than the run.
        options.runStartTime = CurrentInstant().seconds + 1000;
        ScriptedAsker asker;
        QCOMPARE(RunSort(settings, asker, options).ending, RunEnding::Completed);

        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(folder.path()));
        auto* line = qobject_cast<QLabel*>(dialog.Control(IDC_LAST_RUN));
        // The line does not have to be there as soon as the path is typed, so the test waits up to
        // five seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 5000);
        QVERIFY2(line->text().contains(QString::fromUtf8(kWords[language].line)),
                 qPrintable(line->text()));
        QVERIFY2(line->text().contains(QString::fromUtf8(kWords[language].use)),
                 qPrintable(line->text()));
        // A wrapping label is cut off at the bottom rather than the side, so its height is
        // compared with what the text needs at the width it was given. ExpectWholeTexts leaves
        // such labels out.
        QVERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(line->text()));
        QLocale::setDefault(QLocale::system());
    }

    void theDialogSpeaksTheLanguage() {
        QFETCH_GLOBAL(int, language);
        CNorvaneDlg dialog;
        QCOMPARE(qobject_cast<QAbstractButton*>(dialog.Control(IDC_START))->text(),
                 QString::fromUtf8(kLanguages[language].start));
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control(IDC_DEPTH))->itemText(2),
                 QString::fromUtf8(kLanguages[language].day));
        // The program's name is the same in every language.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Norvane"));
    }

    // Each translation chooses its own mnemonics: no two keys of a window may
    // be the same.
    void noTwoKeysOfAWindowAreTheSame() {
        CNorvaneDlg dialog;
        PreviewWindow preview(SortPlan{}, QStringLiteral("/home/user/Photos"), nullptr);
        ConflictQuestion question;
        question.phase = RunPhase::Sort;
        question.incoming = {"/home/user/Photos/a.jpg", false, 2048, TimeStamp{1300000000, 0}};
        question.existing = {"/home/user/Photos/2011/a.jpg", false, 10, TimeStamp{1290000000, 0}};
        ConflictDialog conflict(question, nullptr);
        ErrorReport error;
        error.phase = RunPhase::Sort;
        error.item = "/home/user/Photos/a.jpg";
        error.destination = "/home/user/Photos/2011/a.jpg";
        error.cause = make_error_code(TransferError::NotAFolderOnPath);
        ErrorDialog errorDialog(error, nullptr);
        // The list needs one element type, hence the casts from the four window classes.
        for (QWidget* window :
             {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&preview),
              static_cast<QWidget*>(&conflict), static_cast<QWidget*>(&errorDialog)}) {
            const QStringList keys = Keys(*window);
            // Without keys the comparison below would pass with 0 equal to 0.
            QVERIFY(!keys.isEmpty());
            // The set drops repeats, so a smaller count means a shared key: Alt+S, Alt+D, Alt+S
            // leaves 2 of 3. The message lists them all.
            const QStringList distinct(QSet<QString>(keys.begin(), keys.end()).values());
            QVERIFY2(distinct.size() == keys.size(),
                     qPrintable(QStringLiteral("%1: %2").arg(
                         QString::fromLatin1(window->metaObject()->className()), keys.join(u' '))));
        }
    }

    // Every text keeps what the program fills in and the one letter it
    // underlines; a key stays a key.
    void everyTranslationKeepsItsMarkers() {
        QFETCH_GLOBAL(int, language);
        // "de_DE" gives "de", and so norvane_de.ts. The file is read from the source tree,
        // independently of the translators init() loaded.
        const QString code = QString::fromLatin1(kLanguages[language].locale).left(2);
        const std::vector<TranslatedText> texts = ReadTranslationFile(
            QStringLiteral(NORVANE_SOURCE_DIR "/res/translations/norvane_%1.ts").arg(code));
        // Also fails when the file could not be opened; otherwise the loop would have nothing to
        // check and the test would pass.
        QVERIFY(!texts.empty());
        static const QRegularExpression key(QStringLiteral("^Alt\\+[A-Z]$"));
        for (const TranslatedText& text : texts) {
            const QByteArray what =
                (text.source + QStringLiteral(" -> ") + text.translation).toUtf8();
            QVERIFY2(!text.translation.isEmpty(), what.constData());
            QVERIFY2(Placeholders(text.translation) == Placeholders(text.source), what.constData());
            QVERIFY2(MnemonicMarkers(text.translation) == MnemonicMarkers(text.source),
                     what.constData());
            // A source such as "Alt+B" is a shortcut kept as a text of its own. It has neither a
            // placeholder nor an ampersand, so the checks above would accept any word in its
            // place.
            if (key.match(text.source).hasMatch()) {
                QVERIFY2(key.match(text.translation).hasMatch(), what.constData());
            }
        }
    }

    void theMainDialogShowsEveryTextWhole() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        ExpectWholeTexts(dialog);
        // Frames still hold what they surround.
        const QList<QGroupBox*> frames = dialog.findChildren<QGroupBox*>();
        for (const int id : {IDC_INPUT_FOLDER, IDC_BROWSE, IDC_DEPTH, IDC_MULTIPLE_LEVEL,
                             IDC_SINGLE_LEVEL, IDC_TIME_STAMP, IDC_SUBFOLDER}) {
            // Both geometries are relative to a parent, so the comparison means something only
            // while the control and the frame share the same one. A control added here has to be
            // placed that way too.
            const QRect place = dialog.Control(id)->geometry();
            QVERIFY2(std::any_of(frames.begin(), frames.end(),
                                 [&place](const QGroupBox* frame) {
                                     return frame->geometry().contains(place);
                                 }),
                     qPrintable(dialog.Control(id)->objectName()));
        }
        // And with "More options" open.
        qobject_cast<QAbstractButton*>(dialog.Control(IDC_MORE_OPTIONS))->click();
        // Proves that the click opened the part. The second pass then measures the widgets that
        // were hidden, and so skipped, in the first, and the others again in the new layout.
        QVERIFY(dialog.Control(IDC_FOLDER_TEMPLATE)->isVisible());
        ExpectWholeTexts(dialog);
    }

    void theRunsWindowsShowEveryTextWhole() {
        QFETCH_GLOBAL(int, language);
        CAboutDlg about;
        QVERIFY(ShowActive(about));
        ExpectWholeTexts(about);
        about.hide();

        // Declared before the dialogs that take it as parent: they are destroyed first and leave
        // its list of children, so it does not delete them a second time.
        ProgressWindow progress(nullptr);
        progress.Show({RunPhase::Backup, 12, 345678, "/home/user/Photos/a.jpg"});
        QVERIFY(ShowActive(progress));
        ExpectWholeTexts(progress);

        ConflictQuestion question;
        question.phase = RunPhase::Backup;
        question.incoming = {"/home/user/Photos/a.jpg", false, 2048, TimeStamp{1300000000, 0}};
        question.existing = {"/home/user/Photosbackup/a.jpg", false, 10, TimeStamp{1290000000, 0}};
        ConflictDialog conflict(question, &progress);
        QVERIFY(ShowActive(conflict));
        ExpectWholeTexts(conflict);
        QCOMPARE(conflict.applyToAllBox()->text(),
                 QString::fromUtf8(kLanguages[language].applyToAll));
        // The dialog is a child of the progress window, so the later pass over that window finds
        // its widgets too. Hidden, they are skipped there.
        conflict.hide();

        ErrorReport error;
        error.phase = RunPhase::Backup;
        error.item = "/home/user/Photos/";
        error.destination = "/home/user/Photos/backup";
        error.cause = make_error_code(TransferError::DestinationInsideSource);
        ErrorDialog errorDialog(error, &progress);
        QVERIFY(ShowActive(errorDialog));
        ExpectWholeTexts(errorDialog);
        QCOMPARE(errorDialog.findChild<QLabel*>(QStringLiteral("cause"))->text(),
                 QString::fromUtf8(kLanguages[language].destinationInsideSource));
        errorDialog.hide();

        // The same window is measured a second time because planning puts other texts in it than
        // the backup did.
        progress.ShowPlanning();
        progress.ShowLookedAt(123456);
        ExpectWholeTexts(progress);

        // One plain move, one with an error and one item left alone, so that the preview has a
        // text of each sort to show.
        SortPlan plan;
        plan.AddMove("a.jpg", "2011/3/14/a.jpg", false, true, {});
        plan.AddMove("b.jpg", "2011/3/14/b.jpg", false, false,
                     make_error_code(TransferError::NotAFolderOnPath));
        plan.AddLeftAlone("2010", LeftAloneReason::GroupFolder);
        // The plan is moved into the window and must not be used after this line.
        PreviewWindow preview(std::move(plan), QStringLiteral("/home/user/Photos"), nullptr);
        QVERIFY(ShowActive(preview));
        ExpectWholeTexts(preview);
        QCOMPARE(preview.startButton()->text(), QString::fromUtf8(kLanguages[language].start));
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::TranslatedDialogsTest)
#include "translated_dialogs_test.moc"
