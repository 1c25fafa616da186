// Draws the program's windows into PNG files, to look at them as a person
// would. Not a test: run it on a real display server, for instance
//   xvfb-run -a build/tests/ui/norvane_screenshots <folder> [--dark]
// It loads the default skin the way the program does; --dark draws them as a
// dark desktop colour scheme would (Fusion with a dark palette), into files
// named *-dark.png.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <string>

#include "app/skin_loader.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/conflict_dialog.h"
#include "ui/error_dialog.h"
#include "ui/main_dialog.h"
#include "ui/preview_window.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"

namespace {

// Builds each window with made-up contents, shows it and saves a picture of it into the folder
// named on the command line. main sets the style, the palette and this suffix before the first
// window, because Save adds the suffix to every file name. Save reports success, and main gathers
// the results into its exit code: 0 when all pictures were written, 1 when one failed, 2 for wrong
// arguments. PreviewOfAFewDays fills a plan by hand, so no folder has to be sorted.
QString g_suffix;

bool Save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "%s was never shown\n", name);
        return false;
    }
    // Being exposed does not mean that everything is painted, so the window gets a little longer.
    QTest::qWait(200);
    QString file = QString::fromLatin1(name);
    // Goes in front of the last dot: "about.png" becomes "about-dark.png", and an empty suffix
    // changes nothing. The name must contain a dot.
    file.insert(file.lastIndexOf(QLatin1Char('.')), g_suffix);
    const QString path = QDir(folder).filePath(file);
    // The format follows from the file extension. Saving fails when the folder does not exist; it
    // is not created here.
    const bool saved = window.grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// A small folder's plan, with an earlier sort's group folder where one
// name is taken, opened on its first days.
std::unique_ptr<norvane::PreviewWindow> PreviewOfAFewDays(QWidget& owner) {
    norvane::SortPlan plan;
    for (const char* name : {"IMG_0040.jpg", "IMG_0041.jpg", "IMG_0042.jpg", "IMG_0042.xmp"}) {
        // IMG_0041.jpg is the one move marked as having its name taken.
        plan.AddMove(name, std::string("2011/3/14/") + name, false,
                     std::string(name) == "IMG_0041.jpg", {});
    }
    plan.AddMove("IMG_0050.jpg", "2011/3/15/IMG_0050.jpg", false, false, {});
    plan.AddMove("Trip", "2011/7/2/Trip", true, false, {});
    // 60 to 71 give twelve files; two-digit numbers keep the names four digits long, as in
    // IMG_0060.jpg.
    for (int i = 60; i < 72; ++i) {
        const std::string name = "IMG_00" + std::to_string(i) + ".jpg";
        plan.AddMove(name, "2012/1/5/" + name, false, false, {});
    }
    // The folders still to be made, parents included. 2011, 2011/3 and 2011/3/14 are missing from
    // the list because they stand for the earlier sort.
    for (const char* made : {"2011/3/15", "2011/7", "2011/7/2", "2012", "2012/1", "2012/1/5"}) {
        plan.AddGroupFolder(made);
    }
    plan.AddLeftAlone("2010", norvane::LeftAloneReason::GroupFolder);
    plan.AddLeftAlone("scan.pdf", norvane::LeftAloneReason::Newer);
    auto preview = std::make_unique<norvane::PreviewWindow>(
        std::move(plan), QStringLiteral("/home/u/Photos"), &owner);
    QTreeView& tree = *preview->tree();
    QAbstractItemModel& model = *tree.model();
    // A view not shown yet expands a folder without fetching its rows.
    const auto expand = [&tree, &model](const QModelIndex& index) {
        if (model.canFetchMore(index)) {
            model.fetchMore(index);
        }
        tree.expand(index);
        return index;
    };
    const QModelIndex year = expand(model.index(0, 0));
    const QModelIndex march = expand(model.index(0, 0, year));
    expand(model.index(0, 0, march));
    expand(model.index(1, 0, march));
    // The last top-level row is the group of items left alone.
    expand(model.index(model.rowCount() - 1, 0));
    return preview;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt takes its own options, such as -platform, out of argc and argv here, so the count below
    // sees only the program's arguments.
    QApplication app(argc, argv);
    const bool dark = argc == 3 && QByteArray(argv[2]) == "--dark";
    // Accepts a folder alone or a folder followed by --dark; a different second argument leads to
    // the usage text.
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: %s <folder for the pictures> [--dark]\n", argv[0]);
        return 2;
    }
    if (dark) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(norvane::testing::DarkPalette());
        g_suffix = QStringLiteral("-dark");
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString source = QStringLiteral(NORVANE_SOURCE_DIR);
    norvane::SkinLoader(QStringList{source + QStringLiteral("/res")})
        .Load(QStringLiteral("skin.skin"));
    bool ok = true;

    norvane::CNorvaneDlg main;
    // The &= operator always runs Save, so one failed picture does not stop the rest.
    ok &= Save(main, folder, "main-dialog.png");

    // Declared after its parent on the stack, so it is destroyed first and the parent does not
    // delete it again.
    norvane::CAboutDlg about(&main);
    ok &= Save(about, folder, "about.png");
    about.hide();

    norvane::ProgressWindow progress(&main);
    progress.Show({norvane::RunPhase::Sort, 1234, 0, "/home/u/Photos/IMG_20110314_093000.jpg"});
    ok &= Save(progress, folder, "progress.png");

    using norvane::testing::LocalSeconds;
    norvane::ConflictQuestion question;
    question.phase = norvane::RunPhase::Sort;
    question.incoming = {"/home/u/Photos/IMG_0042.jpg", false, 2'483'200,
                         norvane::TimeStamp{LocalSeconds(2011, 3, 14, 9, 30), 0}};
    question.existing = {"/home/u/Photos/2011/IMG_0042.jpg", false, 1'024,
                         norvane::TimeStamp{LocalSeconds(2011, 1, 2, 18, 5), 0}};
    // Owned by the progress window, as during a run, so that window stays open until both question
    // dialogs are drawn.
    norvane::ConflictDialog conflict(question, &progress);
    ok &= Save(conflict, folder, "conflict.png");
    conflict.hide();

    norvane::ErrorReport error;
    error.item = "/home/u/Photos/IMG_0043.jpg";
    error.destination = "/home/u/Photos/2011/";
    error.cause = std::make_error_code(std::errc::permission_denied);
    norvane::ErrorDialog errorDialog(error, &progress);
    ok &= Save(errorDialog, folder, "error.png");
    errorDialog.hide();
    progress.hide();

    // The temporary pointer lives until the end of this statement, which keeps the window alive
    // while Save draws it.
    ok &= Save(*PreviewOfAFewDays(main), folder, "preview.png");
    return ok ? 0 : 1;
}
