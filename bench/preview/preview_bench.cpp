// How long the Preview window takes on a large folder: planning 100,000
// files, indexing the plan, showing the window, and expanding a day that
// holds half of them. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/preview/norvane_preview_bench [FILES]
// It makes its folder under $TMPDIR (or /tmp) and removes it afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/bench_support.h"
#include "engine/preview/plan_sort.h"
#include "ui/plan_model.h"
#include "ui/preview_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is a steady one, so setting the system time during a run cannot bend a result.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Gives noon of that day in local time. Noon leaves hours to spare on both sides, so adding whole
// days of 86,400 seconds stays on the intended date when daylight saving shifts the clock by an
// hour.
std::int64_t LocalSeconds(int year, int month, int day) {
    struct tm parts {};
    // struct tm counts years from 1900 and months from 0, so March 2011 is stored as 111 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = 12;
    // A negative value leaves it to mktime to find out whether daylight saving applied on that
    // date.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(::mktime(&parts));
}

// Half the files on 2011-03-14, the rest spread over about three years of
// days.
void MakeFiles(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    const std::int64_t busyDay = LocalSeconds(2011, 3, 14);
    const std::int64_t firstDay = LocalSeconds(2010, 1, 1);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".jpg";
        // O_EXCL refuses a name that exists, so each file counted is a new, empty one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        ::close(fd);
        // Even numbers go to the busy day. Odd ones step through the days: file 7 gets 2010-01-08
        // and file 999 gets 2012-09-26, after which the days repeat. Offset 437 is 2011-03-14
        // itself, so that day gets 50,100 of 100,000 files.
        const std::int64_t stamp = i % 2 == 0 ? busyDay : firstDay + (i % 1000) * 86400;
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// Expands the path of folder names from the top and returns the last index.
QModelIndex ExpandPath(QTreeView& tree, const QStringList& names) {
    // An invalid index stands for the root, so the first name is looked for among the top-level
    // rows.
    QModelIndex parent;
    for (const QString& name : names) {
        QAbstractItemModel* model = tree.model();
        QModelIndex found;
        // Compares the shown text row by row and stops at the first match. This search is part of
        // the times that main prints.
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (model->data(index).toString() == name) {
                found = index;
            }
        }
        if (!found.isValid()) {
            std::fprintf(stderr, "no folder %s\n", qPrintable(name));
            std::exit(1);
        }
        tree.expand(found);
        // Lets the tree lay out and paint the opened folder now, so that work falls within the
        // caller's timing.
        QApplication::processEvents();
        parent = found;
    }
    return parent;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // File 0 falls on the busy day, so one file is enough for the path 2011 > 3 > 14 to exist.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const std::string folder =
        bench::TemporaryParent() + "/norvane-preview-bench-" + std::to_string(::getpid());

    bench::PrintLoad("before");
    auto start = Clock::now();
    MakeFiles(folder, count);
    std::printf("made %d files in %.0f ms\n", count, MillisecondsSince(start));

    norvane::SortSettings settings;
    settings.inputPath = folder;
    settings.depth = norvane::FolderDepth::Day;
    norvane::PlanOptions options;
    // A minute ahead, so the files made just now are older than the run's start.
    options.runStartTime = static_cast<std::int64_t>(::time(nullptr)) + 60;
    start = Clock::now();
    norvane::SortPlan plan = norvane::PlanSort(settings, options);
    // The count is read here because the plan is moved into the window next.
    std::printf("planned %zu moves in %.0f ms\n", plan.moveCount(), MillisecondsSince(start));

    start = Clock::now();
    norvane::PreviewWindow window(std::move(plan), QString::fromStdString(folder), nullptr);
    // Taken before the window is shown; the second figure runs from the same start and includes
    // this one.
    const double built = MillisecondsSince(start);
    window.show();
    QApplication::processEvents();
    std::printf("window built (index and top level) in %.0f ms, shown after %.0f ms\n", built,
                MillisecondsSince(start));

    QTreeView& tree = *window.tree();
    start = Clock::now();
    ExpandPath(tree, {QStringLiteral("2011"), QStringLiteral("3")});
    std::printf("expanded 2011 > 3 in %.1f ms\n", MillisecondsSince(start));
    start = Clock::now();
    // 2011 and 3 are open already, so what this adds is mainly the cost of opening the day.
    const QModelIndex day =
        ExpandPath(tree, {QStringLiteral("2011"), QStringLiteral("3"), QStringLiteral("14")});
    std::printf("expanded 2011 > 3 > 14 (%d items) in %.0f ms\n", tree.model()->rowCount(day),
                MillisecondsSince(start));
    start = Clock::now();
    tree.scrollTo(tree.model()->index(tree.model()->rowCount(day) - 1, 0, day));
    QApplication::processEvents();
    std::printf("scrolled to its last item in %.1f ms\n", MillisecondsSince(start));
    start = Clock::now();
    tree.collapse(day);
    QApplication::processEvents();
    std::printf("collapsed it in %.1f ms\n", MillisecondsSince(start));

    std::filesystem::remove_all(folder);
    bench::PrintLoad("after");
    return 0;
}
