#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velmora::test {

inline int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
        + std::abs(a.blue() - b.blue());
}

// How a ring drawn around `centre` of `image` reads along the four rays from it, out to `reach`:
// the widest run of pixels nearer `ring` than `ground` on any ray (the stroke's width), how many
// rays cross it, and whether every other pixel of the rays (but the stroke's blended edges) is
// `ground`.
struct RingReading {
    int stroke = 0;
    int raysCrossed = 0;
    bool groundElsewhere = true;
};

inline RingReading readRing(
    const QImage& image, QPoint centre, int reach, QColor ring, QColor ground)
{
    RingReading reading;
    for (const QPoint step : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
        std::vector<bool> inked;
        for (int i = 0; i <= reach + 1; ++i) {
            const QColor at = image.pixelColor(centre + step * i);
            inked.push_back(colourDistance(at, ring) < colourDistance(at, ground));
        }
        int run = 0;
        bool crossed = false;
        for (int i = 0; i <= reach; ++i) {
            run = inked[size_t(i)] ? run + 1 : 0;
            reading.stroke = std::max(reading.stroke, run);
            crossed = crossed || inked[size_t(i)];
            const bool edge = (i > 0 && inked[size_t(i - 1)]) || inked[size_t(i + 1)];
            if (!inked[size_t(i)] && !edge
                && colourDistance(image.pixelColor(centre + step * i), ground) > 24)
                reading.groundElsewhere = false;
        }
        reading.raysCrossed += crossed ? 1 : 0;
    }
    return reading;
}

} // namespace velmora::test
