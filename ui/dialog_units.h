#pragma once

#include <QFont>
#include <QRect>

namespace norvane {

// Converts dialog-template units into pixels of a font: a horizontal unit is
// a quarter of the font's average character width, a vertical unit an eighth
// of its height, so a template keeps its proportions in any UI font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int averageCharWidth() const { return m_charWidth; }
    int charHeight() const { return m_charHeight; }

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;

private:
    int m_charWidth;
    int m_charHeight;
};

}  // namespace norvane
