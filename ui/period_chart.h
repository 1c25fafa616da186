#pragma once

#include <QWidget>
#include <vector>

#include "engine/preview/items_per_period.h"

namespace norvane {

// A small bar chart of how many items each year (or each month of one year)
// receives, with the count over each bar and the period under it.
class PeriodChart : public QWidget {
    Q_OBJECT

public:
    PeriodChart(std::vector<PeriodCount> periods, QWidget* parent);

    const std::vector<PeriodCount>& periods() const { return m_periods; }
    // What is written under the bar of `period`: "2011", or "Mar" for a month.
    QString PeriodLabel(const PeriodCount& period) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int SlotWidth() const;

    std::vector<PeriodCount> m_periods;
};

}  // namespace norvane
