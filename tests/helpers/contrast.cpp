/*
 * Computes the contrast of two colours and finds which two a label really paints. The label is
 * rendered to an image and its pixels are counted by colour; the commonest colour becomes the
 * background, and the one with the highest contrast to it the text.
 */
#include "contrast.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

double linearChannel(double value)
{
    // Turns an sRGB channel from 0 to 1 into linear light, with a straight line for the darkest
    // values and a power curve above: 0.5 gives about 0.214, while 0 and 1 stay as they are.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QColor const& colour)
{
    // The weights add up to 1, so black gives 0 and white 1. Alpha is not considered.
    return 0.2126 * linearChannel(colour.redF()) + 0.7152 * linearChannel(colour.greenF())
        + 0.0722 * linearChannel(colour.blueF());
}

} // namespace

double contrastRatio(QColor const& one, QColor const& other)
{
    // Sorting the two makes the order of the arguments irrelevant, and the added 0.05 keeps black
    // from dividing by zero. Mid grey (0.5 in each channel) on white gives 1.05 / 0.264, about 4.
    double const lighter = std::max(relativeLuminance(one), relativeLuminance(other));
    double const darker = std::min(relativeLuminance(one), relativeLuminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

ShownColours shownColours(QLabel* label)
{
    QImage const image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    ShownColours shown;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            shown.background = QColor(it.key());
        }
    // Needs the final background, hence a second pass. Every ratio is at least 1, so a label of a
    // single colour gets that colour as its text too; an empty image leaves both colours invalid.
    double best = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        double const ratio = contrastRatio(QColor(it.key()), shown.background);
        if (ratio > best) {
            best = ratio;
            shown.text = QColor(it.key());
        }
    }
    return shown;
}

QPalette darkPalette()
{
    QColor const window(0x2d, 0x2d, 0x2d);
    QColor const base(0x1e, 0x1e, 0x1e);
    QColor const text(0xee, 0xee, 0xee);
    QPalette dark;
    // Set without a colour group, each role applies to active, inactive and disabled widgets
    // alike. The text on the window colour has a contrast of about 11.9.
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}
