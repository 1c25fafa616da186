// Start-up: the application object, its name and version, the folder named on
// the command line, the names the desktop knows it by, and the modal run of
// the main dialog that ends start-up when the dialog closes.

#include <sys/stat.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "app/command_line.h"
#include "app/norvane_app.h"
#include "tests/support/private_state.h"
#include "tests/support/run_program.h"
#include "tests/ui/ui_test_support.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

// Set in a copy of this program started by the tests below: it starts up as
// Norvane does, writes what a person would see, and closes the dialog.
constexpr const char* kReportVariable = "NORVANE_TEST_REPORT_START";

int ReportStartUp(CNorvaneApp& app) {
    StandIns standIns;
    auto watcher = WhenModalOpens<CNorvaneDlg>([](CNorvaneDlg* dialog) {
        const QString shown = qobject_cast<QLineEdit*>(dialog->Control(IDC_INPUT_FOLDER))->text();
        std::printf("title=%s\n", qPrintable(dialog->windowTitle()));
        std::printf("start=%s\n",
                    qPrintable(qobject_cast<QAbstractButton*>(dialog->Control(IDC_START))->text()));
        std::printf("folder=%s\n", QByteArray::fromStdString(PathBytes(shown)).toHex().data());
        ShowAppMessageBox(dialog, QStringLiteral("a box of the program's own"));
        QTest::keyClick(dialog->Control(IDC_INPUT_FOLDER), Qt::Key_Escape);
    });
    app.InitInstance();
    for (const ShownBox& box : standIns.boxes()) {
        std::printf("caption=%s\n", qPrintable(box.request.caption));
    }
    std::printf("boxes=%zu\n", standIns.boxes().size());
    return watcher->fired() ? 0 : 1;
}

// The value after "key=" in a report.
QByteArray Reported(const std::string& report, const char* key) {
    for (const QByteArray& line : QByteArray::fromStdString(report).split('\n')) {
        if (line.startsWith(QByteArray(key) + '=')) {
            return line.mid(qsizetype(std::strlen(key)) + 1);
        }
    }
    return "(not reported)";
}

// Runs a copy of this program, named `name`, in `folder` with `args`.
ProgramResult StartCopyNamed(const TempDir& folder, const std::string& name,
                             const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& environment = {}) {
    const std::string copy = folder / name;
    QFile::copy(QCoreApplication::applicationFilePath(), ToQString(copy));
    ::chmod(copy.c_str(), 0755);
    ProgramStart start;
    start.program = copy;
    start.args = args;
    start.workingFolder = folder.path();
    start.environment = environment;
    start.environment.insert({{kReportVariable, "1"}, {"QT_QPA_PLATFORM", "offscreen"}});
    return RunProgram(start);
}

std::map<QString, QString> DesktopEntry(const QString& path) {
    std::map<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return entry;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) {
            entry[line.left(equals)] = line.mid(equals + 1);
        }
    }
    return entry;
}

}  // namespace

class AppStartTest : public QObject {
    Q_OBJECT

private slots:
    void theVersionAndIconAreSet() {
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.1"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // The executable's file name is the application name and the caption of
    // the program's own boxes; the dialog keeps its own title.
    void aRenamedExecutableNamesTheBoxesButNotTheDialog() {
        const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(ownName, QStringLiteral("norvane_app_start_test"));
        QCOMPARE(QCoreApplication::applicationName(), ownName);

        TempDir folder;
        const ProgramResult result = StartCopyNamed(folder, "Renamed Sorter", {});
        QVERIFY2(result.exitCode == 0, result.err.c_str());
        QCOMPARE(Reported(result.out, "caption"), QByteArray("Renamed Sorter"));
        QCOMPARE(Reported(result.out, "title"), QByteArray("Norvane"));
    }

    // Help and version are printed without a window, and without a display
    // to show one on.
    void helpAndVersionArePrintedWithoutADisplay_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("printed");
        const QString help = QStringLiteral("Usage: Norvane [options] [FOLDER]");
        const QString version = QStringLiteral("Norvane 1.0.0.1\n");
        QTest::newRow("--help") << QStringLiteral("--help") << help;
        QTest::newRow("-h") << QStringLiteral("-h") << help;
        QTest::newRow("--version") << QStringLiteral("--version") << version;
        QTest::newRow("-v after a folder") << QStringLiteral("-v") << version;
    }

    void helpAndVersionArePrintedWithoutADisplay() {
        QFETCH(QString, argument);
        QFETCH(QString, printed);
        TempDir folder;
        ProgramStart start;
        start.program = NORVANE_GUI_PROGRAM;
        start.args = {"/srv/Photos", argument.toStdString()};
        start.workingFolder = folder.path();
        start.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
        const ProgramResult result = RunProgram(start);
        QVERIFY2(result.exitCode == 0, result.err.c_str());
        QVERIFY2(QString::fromStdString(result.out).contains(printed), result.out.c_str());
        QCOMPARE(result.err, std::string());
    }

    // `Norvane FOLDER`, as a file manager's "Open With" starts it, shows the
    // folder in the box and starts nothing.
    void aFolderOnTheCommandLineFillsTheBox_data() {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << QByteArray("/srv/Photos 2011") << false;
        QTest::newRow("relative") << QByteArray("Photos") << true;
        QTest::newRow("not UTF-8") << QByteArray("/srv/Trip \xff") << false;
    }

    void aFolderOnTheCommandLineFillsTheBox() {
        QFETCH(QByteArray, argument);
        QFETCH(bool, relative);
        TempDir folder;
        MakeFolders(folder / "Photos");
        const ProgramResult result =
            StartCopyNamed(folder, "Norvane", {"-platform", "offscreen", argument.toStdString()});
        QVERIFY2(result.exitCode == 0, result.err.c_str());
        const QByteArray expected =
            relative ? QByteArray::fromStdString(folder / argument.toStdString()) : argument;
        QCOMPARE(QByteArray::fromHex(Reported(result.out, "folder")), expected);
        QCOMPARE(Reported(result.out, "boxes"), QByteArray("1"));  // only the one it was asked for
        QVERIFY(!QFileInfo::exists(ToQString(folder / "Photosbackup")));
    }

    // The desktop's language decides; English, or C, keeps the English texts,
    // even when German comes after English in the list of languages.
    void theDesktopsLanguageIsSpoken_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("German") << "de_DE.UTF-8" << QString() << QByteArray("&Starten");
        QTest::newRow("Austrian German") << "de_AT.UTF-8" << QString() << QByteArray("&Starten");
        QTest::newRow("C") << "C" << QString() << QByteArray("&Start");
        QTest::newRow("English") << "en_GB.UTF-8" << QString() << QByteArray("&Start");
        QTest::newRow("English, then German") << "de_DE.UTF-8"
                                              << "en_GB:de" << QByteArray("&Start");
        QTest::newRow("French") << "fr_FR.UTF-8" << QString() << QByteArray("&D\xc3\xa9marrer");
        QTest::newRow("Spanish") << "es_ES.UTF-8" << QString() << QByteArray("&Iniciar");
        QTest::newRow("no translation") << "it_IT.UTF-8" << QString() << QByteArray("&Start");
    }

    void theDesktopsLanguageIsSpoken() {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QByteArray, start);
        TempDir folder;
        const ProgramResult result = StartCopyNamed(folder, "Norvane", {},
                                                    {{"LANG", lang.toStdString()},
                                                     {"LC_ALL", ""},
                                                     {"LC_MESSAGES", ""},
                                                     {"LANGUAGE", language.toStdString()}});
        QVERIFY2(result.exitCode == 0, result.err.c_str());
        QCOMPARE(Reported(result.out, "start"), start);
        QCOMPARE(Reported(result.out, "title"), QByteArray("Norvane"));
    }

    void theFolderArgumentIsTheFirstThatIsNotAnOption_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("options only") << QStringList{"--verbose"} << QString();
        QTest::newRow("first wins") << QStringList{"/a", "/b"} << QStringLiteral("/a");
        QTest::newRow("after an option") << QStringList{"-x", "b"} << QStringLiteral("/cwd/b");
        QTest::newRow("after --") << QStringList{"--", "-dash"} << QStringLiteral("/cwd/-dash");
        QTest::newRow("dot") << QStringList{"."} << QStringLiteral("/cwd/.");
    }

    void theFolderArgumentIsTheFirstThatIsNotAnOption() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        std::vector<QByteArray> bytes{"Norvane"};
        for (const QString& argument : arguments) {
            bytes.push_back(argument.toUtf8());
        }
        std::vector<const char*> argv;
        for (const QByteArray& argument : bytes) {
            argv.push_back(argument.constData());
        }
        QCOMPARE(FolderFromArguments(int(argv.size()), argv.data(), "/cwd"), folder);
    }

    // Task bars and Wayland compositors match the window with the desktop
    // file by these names.
    void theDesktopKnowsTheProgramByOneId() {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.norvane.Norvane"));
        const QString desktopFile = QStringLiteral(NORVANE_DESKTOP_FILE);
        QCOMPARE(QFileInfo(desktopFile).fileName(), QStringLiteral("org.norvane.Norvane.desktop"));
        const std::map<QString, QString> entry = DesktopEntry(desktopFile);
        QVERIFY(!entry.empty());
        QCOMPARE(entry.at(QStringLiteral("Icon")), QGuiApplication::desktopFileName());
        QCOMPARE(entry.at(QStringLiteral("Exec")), QStringLiteral("Norvane %f"));
        // Claiming folders would make the desktop open every folder with
        // Norvane; file managers offer it as an action on folders instead.
        QVERIFY(entry.count(QStringLiteral("MimeType")) == 0);
        // X11 window class: the application name, that is the executable's.
        QCOMPARE(entry.at(QStringLiteral("StartupWMClass")),
                 QStringLiteral(NORVANE_GUI_PROGRAM_NAME));
    }

    // The skin is looked for, the dialog comes up with nothing said, and
    // closing it ends start-up.
    void startUpRunsTheDialogUntilItCloses_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusedId");
        QTest::newRow("escape in the folder box") << int(Qt::Key_Escape) << IDC_INPUT_FOLDER;
        QTest::newRow("escape in the depth box") << int(Qt::Key_Escape) << IDC_DEPTH;
    }

    void startUpRunsTheDialogUntilItCloses() {
        QFETCH(int, key);
        QFETCH(int, focusedId);
        // The shipped skin lies beside this program as beside Norvane.
        QFile shippedSkin(ShippedSkinFolder() + QStringLiteral("/skin.skin"));
        QVERIFY2(shippedSkin.open(QIODevice::ReadOnly), "the build puts the skin beside the tests");
        const QString skin = QString::fromUtf8(shippedSkin.readAll());
        QVERIFY(!skin.isEmpty());
        qApp->setStyleSheet(QString());  // as a program starts, whatever a row before did
        StandIns standIns;
        QString title;
        QString path;
        QString styleSheetShown;
        auto watcher = WhenModalOpens<CNorvaneDlg>([&](CNorvaneDlg* dialog) {
            title = dialog->windowTitle();
            path = qobject_cast<QLineEdit*>(dialog->Control(IDC_INPUT_FOLDER))->text();
            styleSheetShown = qApp->styleSheet();
            dialog->Control(focusedId)->setFocus();
            QTest::keyClick(dialog->Control(focusedId), Qt::Key(key));
        });
        auto* app = dynamic_cast<CNorvaneApp*>(qApp);
        QVERIFY(app != nullptr);
        QCOMPARE(app->InitInstance(), 0);
        QVERIFY(watcher->fired());
        QCOMPARE(title, QStringLiteral("Norvane"));
        QCOMPARE(path, QString());
        QVERIFY2(styleSheetShown == skin, "the dialog came up without the shipped skin");
        QVERIFY(standIns.boxes().empty());
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](const QWidget* widget) { return widget->isVisible(); }));
    }
};

}  // namespace norvane::testing

int main(int argc, char** argv) {
    // Before the application object: Qt reads where settings go once. The
    // copies of this program that the tests start inherit the same folders.
    const norvane::testing::PrivateStateFolders privateState;
    norvane::CNorvaneApp app(argc, argv);
    if (qEnvironmentVariableIsSet(norvane::testing::kReportVariable)) {
        return norvane::testing::ReportStartUp(app);
    }
    norvane::testing::AppStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_start_test.moc"
