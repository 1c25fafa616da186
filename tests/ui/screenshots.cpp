// Draws the program's windows into PNG files, to look at them as a person
// would. Not a test: run it on a real display server, for instance
//   xvfb-run -a build/tests/ui/norvane_screenshots <folder> [--dark]
// It loads the default skin the way the program does; --dark draws them as a
// dark desktop colour scheme would (Fusion with a dark palette), into files
// named *-dark.png.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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
#include "ui/thumbnail_view.h"

namespace {

// Builds each window with made-up contents, shows it and saves a picture of it into the folder
// named on the command line. main sets the style, the palette and this suffix before the first
// window, because Save adds the suffix to every file name. Save reports success, and main gathers
// the results into its exit code: 0 when all pictures were written, 1 when one failed, 2 for wrong
// arguments. PreviewOfAFewDays fills a plan by hand, so no folder has to be sorted.
QString g_suffix;

// A made-up photo: an evening sky over a hill, with the sun `sunAt` of the
// way across.
std::string SavePhoto(const norvane::testing::TempDir& folder, const char* name, double sunAt) {
    QImage photo(640, 480, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x2b, 0x5f, 0xa8));
    sky.setColorAt(0.7, QColor(0xf2, 0xa6, 0x5a));
    painter.fillRect(photo.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe0, 0x8a));
    painter.drawEllipse(QPointF(640 * sunAt, 250), 46, 46);
    QPainterPath hill;
    hill.moveTo(0, 480);
    hill.lineTo(0, 330);
    hill.cubicTo(180, 250, 380, 400, 640, 300);
    hill.lineTo(640, 480);
    painter.setBrush(QColor(0x2d, 0x4a, 0x2b));
    painter.drawPath(hill);
    painter.end();
    const std::string path = folder / name;
    photo.save(QString::fromStdString(path), "JPG", 85);
    return path;
}

// Waits until the picture has been read, as a person would see it.
bool WaitForPicture(norvane::ThumbnailView& view) {
    const bool shown = QTest::qWaitFor([&view] { return view.showsPicture(); }, 5000);
    if (!shown) {
        std::fprintf(stderr, "the picture never came\n");
    }
    return shown;
}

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
std::unique_ptr<norvane::PreviewWindow> PreviewOfAFewDays(QWidget& owner,
                                                          const std::string& picture) {
    norvane::SortPlan plan;
    // Each move as the planner notes it, with the month of its group.
    const auto add = [&plan](const std::string& from, const std::string& to, bool isFolder,
                             bool nameTaken, std::int64_t year, int month) {
        plan.AddMove(from, to, isFolder, nameTaken, {});
        plan.DateMove(plan.moveCount() - 1, year, month);
    };
    for (const char* name : {"IMG_0040.jpg", "IMG_0041.jpg", "IMG_0042.jpg", "IMG_0042.xmp"}) {
        add(name, std::string("2011/3/14/") + name, false, std::string(name) == "IMG_0041.jpg",
            2011, 3);
    }
    add("IMG_0050.jpg", "2011/3/15/IMG_0050.jpg", false, false, 2011, 3);
    add("Trip", "2011/7/2/Trip", true, false, 2011, 7);
    for (int i = 60; i < 72; ++i) {
        const std::string name = "IMG_00" + std::to_string(i) + ".jpg";
        add(name, "2012/1/5/" + name, false, false, 2012, 1);
    }
    // Later years, for the chart; their folders stay closed.
    for (int i = 100; i < 130; ++i) {
        const int year = i < 108 ? 2013 : (i < 112 ? 2014 : 2016);
        const std::string name = "IMG_0" + std::to_string(i) + ".jpg";
        add(name, std::to_string(year) + "/6/1/" + name, false, false, year, 6);
    }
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
    const QModelIndex day = expand(model.index(0, 0, march));
    expand(model.index(1, 0, march));
    expand(model.index(model.rowCount() - 1, 0));
    // The first photo chosen; the folder shown is a made-up one, so its
    // picture comes from the photo made for it.
    tree.setCurrentIndex(model.index(0, 0, day));
    preview->picture()->ShowItem(picture, false);
    return preview;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool dark = argc == 3 && QByteArray(argv[2]) == "--dark";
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
    ok &= Save(main, folder, "main-dialog.png");
    qobject_cast<QAbstractButton*>(main.Control(norvane::IDC_MORE_OPTIONS))->click();
    ok &= Save(main, folder, "main-dialog-more-options.png");
    qobject_cast<QAbstractButton*>(main.Control(norvane::IDC_MORE_OPTIONS))->click();

    norvane::CAboutDlg about(&main);
    ok &= Save(about, folder, "about.png");
    about.hide();

    norvane::ProgressWindow progress(&main);
    progress.Show({norvane::RunPhase::Sort, 1234, 0, "/home/u/Photos/IMG_20110314_093000.jpg"});
    ok &= Save(progress, folder, "progress.png");

    using norvane::testing::LocalSeconds;
    const norvane::testing::TempDir photos;
    const std::string photo = SavePhoto(photos, "IMG_0042.jpg", 0.3);
    norvane::ConflictQuestion question;
    question.phase = norvane::RunPhase::Sort;
    question.incoming = {"/home/u/Photos/IMG_0042.jpg", false, 2'483'200,
                         norvane::TimeStamp{LocalSeconds(2011, 3, 14, 9, 30), 0}};
    question.existing = {"/home/u/Photos/2011/IMG_0042.jpg", false, 2'483'200,
                         norvane::TimeStamp{LocalSeconds(2011, 3, 14, 9, 30), 0}};
    question.identical = true;
    norvane::ConflictDialog conflict(question, &progress);
    // The paths shown are made up; the pictures come from the photo made here.
    conflict.incomingPicture()->ShowItem(photo, false);
    conflict.existingPicture()->ShowItem(photo, false);
    ok &= WaitForPicture(*conflict.incomingPicture());
    ok &= WaitForPicture(*conflict.existingPicture());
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

    const std::unique_ptr<norvane::PreviewWindow> preview =
        PreviewOfAFewDays(main, SavePhoto(photos, "IMG_0040.jpg", 0.7));
    ok &= WaitForPicture(*preview->picture());
    ok &= Save(*preview, folder, "preview.png");
    return ok ? 0 : 1;
}
