#pragma once

#include <QColor>

class QLabel;
class QPalette;

// Contrast as the web's accessibility guidelines measure it: from 1 : 1 (the same colour) to
// 21 : 1 (black on white), through the relative luminance of each colour.
double contrastRatio(QColor const& one, QColor const& other);

struct ShownColours {
    QColor background;
    QColor text;
};

// The colours the label paints: the background is the colour most of it shows, the text the
// pixel that stands out from it the most (the inside of a stroke, past its smoothed edges).
ShownColours shownColours(QLabel* label);

// A dark palette as desktops give one: light text on dark windows and fields.
QPalette darkPalette();
