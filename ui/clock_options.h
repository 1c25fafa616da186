#pragma once

#include <QCoreApplication>
#include <QRect>
#include <QString>
#include <functional>

#include "engine/core/sort_settings.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace norvane {

// The clock shift and the day's start of a run, as one row of controls on
// the dialog: a line of shifts ("+01:00" for every photo, "Canon EOS
// 5D=-00:30" for one camera's, several separated by ";") and the time of
// day a day starts. Both start empty and at midnight on every start, like
// the dialog's other choices. The controls are children of the widget
// given (a row of the dialog's "More options"), placed in dialog units.
class ClockOptions {
    Q_DECLARE_TR_FUNCTIONS(ClockOptions)

public:
    explicit ClockOptions(QWidget* dialog);

    // Lays the row out from (x, y), `width` wide, through `at`, which turns
    // a place in dialog units into pixels.
    void Place(const std::function<QRect(int, int, int, int)>& at, int x, int y, int width);
    void SetEnabled(bool enabled);

    // Puts the shifts and the day's start into `settings`. False, with
    // `problem` saying what is not understood and how to write it, when a
    // shift or the day's start is not, or that a shift needs the date taken
    // when `settings` groups by a file time; `settings` is then unchanged and
    // `wrong` is the control to put right.
    bool ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const;

    QLineEdit* shiftEdit() const { return m_shiftEdit; }
    QLineEdit* dayStartEdit() const { return m_dayStartEdit; }

private:
    QLabel* m_shiftLabel = nullptr;
    QLineEdit* m_shiftEdit = nullptr;
    QLabel* m_dayStartLabel = nullptr;
    QLineEdit* m_dayStartEdit = nullptr;
};

}  // namespace norvane
