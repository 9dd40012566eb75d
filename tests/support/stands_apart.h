#pragma once

#include "support/drawn_contrast.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmora::testing {

// The colour seen most often among the pixels `inner` to `outer` px outside `r` (what the
// shape is drawn on), or inside it when both are negative (its own fill).
inline QColor mostFrequent(const QImage& image, const QRect& r, int inner, int outer)
{
    std::map<QRgb, int> counts;
    const QRect far = r.adjusted(-outer, -outer, outer, outer) & image.rect();
    const QRect near = r.adjusted(-inner, -inner, inner, inner);
    for (int y = far.top(); y <= far.bottom(); ++y)
        for (int x = far.left(); x <= far.right(); ++x)
            if (inner < 0 || !near.contains(x, y))
                ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            most = count, best = colour;
    return QColor(best);
}

// Whether the shape drawn in `r` shows on what surrounds it: its fill at 1.3:1 from that ground,
// or, where a tint cannot, an edge that reaches 3:1 on it. Its text reads at 4.5:1 on the fill.
inline void expectStandsApart(const QImage& image, const QRect& r, const std::string& what)
{
    const QColor ground = mostFrequent(image, r, 2, 5);
    const QColor fill = mostFrequent(image, r, -1, -1);
    double edge = 1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (const int y : { r.top(), r.bottom() })
            edge = std::max(edge, Tones::contrastRatio(image.pixelColor(x, y), ground));
    EXPECT_TRUE(Tones::contrastRatio(fill, ground) >= 1.3 || edge >= 3.0)
        << what << ": " << fill.name().toStdString() << " on " << ground.name().toStdString() << " "
        << Tones::contrastRatio(fill, ground) << ", edge " << edge;
    EXPECT_GE(drawnRatio(image, r.adjusted(1, 1, -1, -1)), 4.5) << what << " (its text)";
}

} // namespace velmora::testing
