/*
 * Measures a font once, in the constructor, and from then on scales template units by the two
 * stored averages, with rounding in one shared helper.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace norvane {
namespace {

// The letters whose mean advance defines the average character width.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Must match the number of letters in kAlphabet, since it is the divisor of the mean.
constexpr int kAlphabetLength = 52;

// units * base / divisor, rounded to the nearest pixel.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    // Half the divisor is added away from zero because division truncates: 14 units at base 7 and
    // divisor 4 give 98, then 100 / 4 = 25, and -14 gives -25.
    const long long half = divisor / 2;
    const long long rounded =
        product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    return static_cast<int>(rounded);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabetWidth = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    // Rounds to nearest: a width of 390 gives 416 / 52 = 8, where plain division would give 7.
    m_charWidth = (alphabetWidth + kAlphabetLength / 2) / kAlphabetLength;
    m_charHeight = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const {
    return Scale(units, m_charWidth, 4);
}

int DialogUnits::ToPixelsY(int units) const {
    return Scale(units, m_charHeight, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

}  // namespace norvane
