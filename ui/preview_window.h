#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "engine/preview/sort_plan.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace norvane {

class PeriodChart;
class PlanModel;
class ThumbnailView;

// What a sort of the folder would do, before it does anything: the group
// folders as a tree with their item counts, the items under them, the names
// taken and the items that cannot be placed, the items left where they are,
// and the counts of the dry run. Start closes the window as accepted (the
// caller then runs the sort as its own Start does); Close and Escape change
// nothing.
class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    // What the plan is of: a sort of `folder`, or an import into it (the
    // archive), whose paths are named in full.
    enum class Of { Sort, Import };
    PreviewWindow(SortPlan plan, const QString& folder, QWidget* owner, Of of = Of::Sort);
    ~PreviewWindow() override;

    PlanModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QLabel* summary() const { return m_summary; }
    PeriodChart* chart() const { return m_chart; }
    ThumbnailView* picture() const { return m_picture; }

    // The counts line, as the dry run ends.
    static QString SummaryText(const PlanCounts& counts);
    // The counts of what stays behind as it should, after the line above:
    // the files already in the archive and the junk; empty without either.
    static QString ExpectedLeftText(const PlanCounts& counts);

private:
    void ShowPictureOf(const QModelIndex& index);

    std::string m_folder;  // the sorted folder's path, the items' paths are relative to
    Of m_of;
    PlanModel* m_model;
    PeriodChart* m_chart;
    ThumbnailView* m_picture;
    QTreeView* m_tree;
    QLabel* m_summary;
    QPushButton* m_startButton;
    QPushButton* m_closeButton;
};

}  // namespace norvane
