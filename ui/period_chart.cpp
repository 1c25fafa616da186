/*
 * Draws item counts as one row of bars, each in an equal slot of the widget's width. The
 * constructor takes the periods and writes their full text into the accessible description and
 * tooltip. SlotWidth measures the room one label or count needs; the size hints build on it, and
 * paintEvent compares it with the real slot to decide how many labels to leave out. PeriodLabel
 * serves the description, the measuring and the painting, so all three agree on the text.
 */
#include "ui/period_chart.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace norvane {
namespace {

// The bars' area is this many lines of text tall.
constexpr int kBarLines = 4;

QString Count(std::uint64_t value) {
    return QLocale().toString(static_cast<qulonglong>(value));
}

}  // namespace

PeriodChart::PeriodChart(std::vector<PeriodCount> periods, QWidget* parent)
    : QWidget(parent), m_periods(std::move(periods)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The first period alone decides the name for the whole chart, so the periods must be all
    // months or all years; month 0 marks a year.
    const bool byMonth = !m_periods.empty() && m_periods.front().month != 0;
    setAccessibleName(byMonth ? tr("Items per month") : tr("Items per year"));
    QStringList description;
    for (const PeriodCount& period : m_periods) {
        description << QStringLiteral("%1: %2").arg(PeriodLabel(period), Count(period.items));
    }
    setAccessibleDescription(description.join(QStringLiteral(", ")));
    // The tooltip repeats every count, including those paintEvent leaves out when the slots are
    // narrow.
    setToolTip(accessibleDescription());
}

QString PeriodChart::PeriodLabel(const PeriodCount& period) const {
    if (period.month != 0) {
        return locale().monthName(period.month, QLocale::ShortFormat);
    }
    return QString::number(period.year);
}

int PeriodChart::SlotWidth() const {
    const QFontMetrics metrics(font());
    // Four digits are the least width, so an empty chart still gets a usable size.
    int widest = metrics.horizontalAdvance(QStringLiteral("0000"));
    for (const PeriodCount& period : m_periods) {
        widest = std::max({widest, metrics.horizontalAdvance(PeriodLabel(period)),
                           metrics.horizontalAdvance(Count(period.items))});
    }
    return widest + metrics.averageCharWidth();
}

QSize PeriodChart::sizeHint() const {
    const QFontMetrics metrics(font());
    // An empty chart is sized as if it had one slot, so the hint never has zero width.
    const int bars = std::max<int>(1, static_cast<int>(m_periods.size()));
    // The two lines beyond the bars hold the count above the tallest bar and the label below the
    // base line.
    return {SlotWidth() * bars, metrics.height() * (kBarLines + 2)};
}

QSize PeriodChart::minimumSizeHint() const {
    // One slot is enough as a minimum because paintEvent thins out the labels when the chart is
    // squeezed.
    return {SlotWidth(), sizeHint().height()};
}

void PeriodChart::paintEvent(QPaintEvent*) {
    // Must come before the largest count is read and the width is divided by the number of
    // periods: both need at least one period.
    if (m_periods.empty()) {
        return;
    }
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const std::uint64_t most = std::max_element(m_periods.begin(), m_periods.end(),
                                                [](const PeriodCount& a, const PeriodCount& b) {
                                                    return a.items < b.items;
                                                })
                                   ->items;
    // Each period gets an equal slot; a chart of many years shrinks to the
    // window and leaves out labels that would overlap.
    const double slot = static_cast<double>(width()) / static_cast<double>(m_periods.size());
    // With 40 pixels needed and slots of 50 this is 0 + 1, so each bar is labelled; with slots of
    // 15 it is 2 + 1, so every third bar is.
    const int labelEvery = std::max(1, static_cast<int>(SlotWidth() / std::max(slot, 1.0)) + 1);
    const int barsBottom = height() - line;
    const int barsHeight = line * kBarLines;
    const QColor barColour = palette().color(QPalette::Highlight);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, barsBottom, width(), barsBottom);
    for (std::size_t index = 0; index < m_periods.size(); ++index) {
        const PeriodCount& period = m_periods[index];
        const int left = static_cast<int>(slot * static_cast<double>(index));
        // Both edges are cut from the exact slot width, so rounding does not add up and neighbours
        // share an edge: 100 pixels for 3 periods start at 0, 33 and 66.
        const int right = static_cast<int>(slot * static_cast<double>(index + 1));
        const QRect slotRect(left, 0, right - left, height());
        const bool labelled = index % static_cast<std::size_t>(labelEvery) == 0;
        // A label that spans several slots starts at the left edge of its own bar; centred, it
        // would stand under a neighbour.
        const Qt::Alignment across = labelEvery == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
        painter.setPen(palette().color(QPalette::WindowText));
        if (labelled) {
            painter.drawText(QRect(left, barsBottom, slotRect.width() * labelEvery, line),
                             static_cast<int>(across | Qt::AlignVCenter), PeriodLabel(period));
        }
        if (period.items == 0 || most == 0) {
            continue;
        }
        // At least one pixel, so a small count still shows: 5 items of at most 1000 in 60 pixels
        // come to 0.3, which would be cut to nothing.
        const int barHeight = std::max(
            1, static_cast<int>(static_cast<double>(barsHeight) *
                                static_cast<double>(period.items) / static_cast<double>(most)));
        const int gap = std::max(1, slotRect.width() / 6);
        const QRect bar(left + gap / 2, barsBottom - barHeight, std::max(1, slotRect.width() - gap),
                        barHeight);
        painter.fillRect(bar, barColour);
        if (labelled) {
            painter.drawText(QRect(left, bar.top() - line, slotRect.width() * labelEvery, line),
                             static_cast<int>(across | Qt::AlignBottom), Count(period.items));
        }
    }
}

}  // namespace norvane
