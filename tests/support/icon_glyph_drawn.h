#pragma once

// Whether an icon that a button lays out beside its text draws a given glyph of the icon font,
// form included: its coverage (alpha) equals that of the glyph drawn by iconOfGlyph, whatever
// the colour.

#include "presentation/widgets/foundation/icon_label.h"

#include <QIcon>
#include <QImage>

namespace velmora::test {

inline QImage iconCoverage(const QIcon& icon, int pixelSize)
{
    return icon.pixmap(QSize(pixelSize, pixelSize), 2.0)
        .toImage()
        .convertToFormat(QImage::Format_Alpha8);
}

inline bool iconDrawsGlyph(const QIcon& icon, char32_t glyph, int pixelSize = 18)
{
    return !icon.isNull()
        && iconCoverage(icon, pixelSize)
        == iconCoverage(iconOfGlyph(glyph, Qt::black, pixelSize), pixelSize);
}

} // namespace velmora::test
