/*
 * Builds one row of two labelled lines, lays it out by hand in dialog units and turns what was
 * typed into sort settings. The constructor uses no layout, so the controls have no useful
 * geometry until Place has run. ReadInto parses both lines into local values and writes them to
 * the settings only once both have passed.
 */
#include "ui/clock_options.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/sort/clock_shift.h"
#include "engine/sort/day_start.h"
#include "ui/resource_ids.h"

namespace norvane {
namespace {

// The widths of the row's parts, in dialog units.
constexpr int kLabelGap = 2;
constexpr int kDayStartWidth = 26;

}  // namespace

// The widget given becomes the Qt parent of the four controls and deletes them. This object only
// points at them, so it must not be used once that widget is gone.
ClockOptions::ClockOptions(QWidget* dialog) {
    m_shiftLabel = new QLabel(tr("Clock s&hift:"), dialog);
    m_shiftEdit = new QLineEdit(dialog);
    m_shiftEdit->setObjectName(QStringLiteral("IDC_CLOCK_SHIFT"));
    m_shiftEdit->setProperty(kControlIdProperty, IDC_CLOCK_SHIFT);
    m_shiftEdit->setPlaceholderText(tr("none"));
    m_shiftEdit->setAccessibleDescription(
        tr("Moves the dates taken read from the photos: +01:00 for every photo, "
           "Canon EOS 5D=-00:30 for one camera's; several separated by semicolons. "
           "The files are not changed."));
    m_shiftLabel->setBuddy(m_shiftEdit);

    m_dayStartLabel = new QLabel(tr("D&ay starts at:"), dialog);
    // A line, not a time box: Tab leaves it rather than moving between its
    // hours and minutes.
    m_dayStartEdit = new QLineEdit(QStringLiteral("00:00"), dialog);
    m_dayStartEdit->setObjectName(QStringLiteral("IDC_DAY_START"));
    m_dayStartEdit->setProperty(kControlIdProperty, IDC_DAY_START);
    // The mask keeps the colon in place and takes digits only, but it knows no ranges: 29:75 fits
    // it, so ReadInto still has to check the text.
    m_dayStartEdit->setInputMask(QStringLiteral("99:99"));
    m_dayStartEdit->setAccessibleDescription(
        tr("A time before it counts for the day before, so a night out stays in one folder."));
    m_dayStartLabel->setBuddy(m_dayStartEdit);

    for (QLabel* label : {m_shiftLabel, m_dayStartLabel}) {
        label->setProperty(kControlIdProperty, IDC_STATIC);
    }
}

void ClockOptions::Place(const std::function<QRect(int, int, int, int)>& at, int x, int y,
                         int width) {
    // From the right: the day's start, its label, then the shifts' line takes
    // what is left after its own label. Labels take the width their text
    // needs where a translation is longer.
    const QRect row = at(x, y, width, 14);
    // Only the sizes of these rectangles are used, so their position can be (0, 0).
    const int gap = at(0, 0, kLabelGap, 0).width();
    const int timeWidth = at(0, 0, kDayStartWidth, 0).width();
    const int editHeight = at(0, 0, 0, 12).height();
    const int editY = row.y() + (row.height() - editHeight) / 2;
    m_dayStartEdit->setGeometry(row.x() + row.width() - timeWidth, editY, timeWidth, editHeight);
    const int labelHeight = m_dayStartLabel->sizeHint().height();
    const int labelY = row.y() + (row.height() - labelHeight) / 2;
    const int dayLabelWidth = m_dayStartLabel->sizeHint().width();
    m_dayStartLabel->setGeometry(m_dayStartEdit->x() - gap - dayLabelWidth, labelY, dayLabelWidth,
                                 labelHeight);
    const int shiftLabelWidth = m_shiftLabel->sizeHint().width();
    m_shiftLabel->setGeometry(row.x(), labelY, shiftLabelWidth, labelHeight);
    const int editX = row.x() + shiftLabelWidth + gap;
    // With two pixels to a unit, a row 200 units wide at x = 0 and labels of 60 and 80 pixels, the
    // time starts at 400 - 52 = 348, its label at 348 - 4 - 80 = 264 and this line at 60 + 4 = 64,
    // which leaves it 264 - 12 - 64 = 188 pixels.
    m_shiftEdit->setGeometry(editX, editY, m_dayStartLabel->x() - 3 * gap - editX, editHeight);
}

// This changes only what the user can reach: ReadInto still reads the text of disabled lines.
void ClockOptions::SetEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_shiftLabel), static_cast<QWidget*>(m_shiftEdit),
          static_cast<QWidget*>(m_dayStartLabel), static_cast<QWidget*>(m_dayStartEdit)}) {
        control->setEnabled(enabled);
    }
}

bool ClockOptions::ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const {
    const std::optional<int> dayStart = ParseDayStart(m_dayStartEdit->text().toStdString());
    if (!dayStart) {
        problem = tr("The day's start \"%1\" is not a time of day. Write it as 04:00, from "
                     "00:00 to 23:59.")
                      .arg(m_dayStartEdit->text());
        wrong = m_dayStartEdit;
        return false;
    }
    std::vector<ClockShift> shifts;
    // Blank parts are skipped, so an empty line means no shifts and a trailing semicolon does no
    // harm.
    for (const QString& part : m_shiftEdit->text().split(QLatin1Char(';'))) {
        const QString text = part.trimmed();
        if (text.isEmpty()) {
            continue;
        }
        // A model's own spaces stay; only those around "=" go.
        const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
        // Splitting at the last "=" lets a model's name hold one itself: "A=B = +01:00" becomes
        // "A=B=+01:00". Without any "=" the whole text is passed on as it is.
        const QString spelled = equals < 0 ? text
                                           : text.left(equals).trimmed() + QLatin1Char('=') +
                                                 text.mid(equals + 1).trimmed();
        const std::optional<ClockShift> shift = ParseClockShift(spelled.toStdString());
        if (!shift) {
            problem = tr("The clock shift \"%1\" is not understood. Write it as +01:00 or "
                         "-00:30:15 for every photo, or as MODEL=+01:00 for one camera's.")
                          .arg(text);
            wrong = m_shiftEdit;
            return false;
        }
        shifts.push_back(*shift);
    }
    if (!shifts.empty() && settings.timeStampKind != TimeStampKind::DateTaken) {
        // File times are never shifted: without dates taken it would do nothing.
        problem =
            tr("A clock shift moves the dates taken read from the photos: choose Date Taken under "
               "Group by time, or empty the clock shift.");
        wrong = m_shiftEdit;
        return false;
    }
    // Each failure has returned by now, so a refused row never leaves the settings half changed.
    // An empty shift line replaces earlier shifts with none.
    settings.clockShifts = std::move(shifts);
    settings.dayStartMinutes = *dayStart;
    return true;
}

}  // namespace norvane
