/*
 * Shows a finished plan in a dialog: a chart, the tree of group folders, a picture of the current
 * row and a line of counts. The constructor does most of the work: it reads the counts and the
 * chart's data from the plan, then hands the plan to the model behind the tree. After that, moving
 * through the tree drives ShowPictureOf, and the two buttons end the dialog as accepted or
 * rejected for the caller to act on.
 */
#include "ui/preview_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/preview/items_per_period.h"
#include "ui/app_icon.h"
#include "ui/path_text.h"
#include "ui/period_chart.h"
#include "ui/plan_model.h"
#include "ui/thumbnail_view.h"

namespace norvane {
namespace {

// The picture beside the tree is as tall as this many lines of text.
constexpr int kPictureSideInLines = 8;

// Digits are grouped as the user's locale writes them: 12345 reads "12,345" in an English one.
QString Count(std::uint64_t value) {
    return QLocale().toString(static_cast<qulonglong>(value));
}

}  // namespace

PreviewWindow::PreviewWindow(SortPlan plan, const QString& folder, QWidget* owner, Of of)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_of(of) {
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(tr("Preview - %1").arg(QCoreApplication::applicationName()));
    setWindowIcon(AppIcon());
    setSizeGripEnabled(true);

    auto* heading =
        new QLabel(of == Of::Import
                       ? tr("An import into %1 would do this; nothing has changed yet.").arg(folder)
                       : tr("A sort of %1 would do this; nothing has changed yet.").arg(folder),
                   this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    // The heading holds a path, and a folder name that looks like markup must appear as it is
    // written.
    heading->setTextFormat(Qt::PlainText);

    // Trailing slashes go because ShowPictureOf puts its own between folder and item: "/photos//"
    // becomes "/photos". The size check keeps the root "/" from ending up empty.
    m_folder = PathBytes(folder);
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
    // The counts and the chart's periods are read before the plan is moved into the model below;
    // afterwards the plan has nothing dependable left to read.
    const PlanCounts counts = plan.counts();
    m_chart = new PeriodChart(ItemsPerPeriod(plan), this);
    m_chart->setObjectName(QStringLiteral("periodChart"));
    m_model = of == Of::Import ? new PlanModel(std::move(plan), m_folder, this)
                               : new PlanModel(std::move(plan), this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("planTree"));
    // Every row is one line: the view need not measure 100,000 of them.
    m_tree->setUniformRowHeights(true);
    m_tree->setModel(m_model);
    m_tree->setAccessibleName(tr("Planned group folders"));
    m_tree->setAccessibleDescription(
        tr("The group folders the sort would make or fill, with the number of items going "
           "into each; expand one to see its items, where each comes from and whether its "
           "name is taken. The items left where they are come last."));
    const QFontMetrics metrics(font());
    m_tree->header()->setStretchLastSection(true);
    // Widths are in average characters of the window's font, so the columns keep their proportions
    // with a larger one. They are set after setModel, once the header has columns to size.
    m_tree->setColumnWidth(PlanModel::NameColumn, metrics.averageCharWidth() * 34);
    m_tree->setColumnWidth(PlanModel::ItemsColumn, metrics.averageCharWidth() * 10);
    m_tree->setColumnWidth(PlanModel::DestinationColumn, metrics.averageCharWidth() * 34);

    m_picture = new ThumbnailView(metrics.height() * kPictureSideInLines, this);
    m_picture->setObjectName(QStringLiteral("itemPicture"));
    m_picture->setAccessibleName(tr("Picture of the selected item"));
    // setModel gives the tree a new selection model, so this connection must come after it; made
    // earlier, or kept across another setModel, it would not hear the tree's current row change.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowPictureOf(current); });

    m_summary = new QLabel(SummaryText(counts) + ExpectedLeftText(counts), this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    m_startButton = new QPushButton(tr("&Start"), this);
    m_startButton->setObjectName(QStringLiteral("start"));
    m_startButton->setAccessibleDescription(
        tr("Closes the preview and sorts the folder with these settings, offering a backup "
           "copy first."));
    m_closeButton = new QPushButton(tr("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("close"));
    m_closeButton->setAccessibleDescription(tr("Closes the preview; nothing is changed."));
    // Enter never starts a sort by accident.
    m_startButton->setAutoDefault(false);
    // Push buttons in a dialog are auto-default and take over Enter when focused. With that off
    // for Start, Close stays the default even while Start has the focus.
    m_closeButton->setDefault(true);
    // Accepted is what PreviewFlow::ShowEnd waits for before it asks for the work; any other
    // result ends the flow there.
    connect(m_startButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    // A plan without periods has nothing to draw, and a hidden widget takes no room in the layout.
    if (m_chart->periods().empty()) {
        m_chart->hide();
    }
    layout->addWidget(m_chart);
    auto* treeAndPicture = new QHBoxLayout;
    // The stretch of 1 against 0 gives extra width to the tree, while the picture keeps its size
    // at the top.
    treeAndPicture->addWidget(m_tree, 1);
    treeAndPicture->addWidget(m_picture, 0, Qt::AlignTop);
    layout->addLayout(treeAndPicture, 1);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);

    setTabOrder(m_tree, m_startButton);
    setTabOrder(m_startButton, m_closeButton);
    // The arrow keys then move through the plan at once, and the picture follows.
    m_tree->setFocus();
    resize(metrics.averageCharWidth() * 110 + m_picture->width(), metrics.height() * 34);
}

PreviewWindow::~PreviewWindow() = default;

// Called whenever the tree's current row changes. A row for which the model has no planned move
// clears the picture, so that the last item's does not stay beside it.
void PreviewWindow::ShowPictureOf(const QModelIndex& index) {
    const std::optional<PlannedMove> move = m_model->MoveAt(index);
    if (!move) {
        m_picture->ShowNothing();
        return;
    }
    // An import's items are named in full, a sort's inside its folder.
    m_picture->ShowItem(
        m_of == Of::Import ? std::string(move->from) : m_folder + '/' + std::string(move->from),
        move->isFolder);
}

// Six counts in a fixed order, shown even when zero. Failing and unreadable entries are added
// together: 2 failing and 1 unreadable read "Items that cannot be placed: 3".
QString PreviewWindow::SummaryText(const PlanCounts& counts) {
    // The dry run's counts, counted as the run's summary counts: an
    // unreadable folder or entry is one of its failures.
    return tr("Items to place: %1   Group folders to make: %2   Names taken: %3   "
              "Items that cannot be placed: %4   Left alone (newer than the run): %5   "
              "Items left alone: %6")
        .arg(Count(counts.toPlace), Count(counts.groupFoldersToMake), Count(counts.namesTaken),
             Count(counts.failing + counts.unreadable), Count(counts.leftNewer),
             Count(counts.leftAlone()));
}

// Each part begins with three spaces because the text is joined straight onto SummaryText's line.
// A count of zero adds nothing, so a plan with neither kind leaves that line unchanged.
QString PreviewWindow::ExpectedLeftText(const PlanCounts& counts) {
    QString text;
    if (counts.alreadyThere > 0) {
        text += QStringLiteral("   ") +
                tr("Already in the archive: %1").arg(Count(counts.alreadyThere));
    }
    if (counts.leftJunk > 0) {
        text += QStringLiteral("   ") + tr("Junk left behind: %1").arg(Count(counts.leftJunk));
    }
    return text;
}

}  // namespace norvane
