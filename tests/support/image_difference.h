#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace velmora::test_support {

// The largest difference of one colour channel between two pictures (256 when their sizes
// differ): drawings kept and copied may round by one where painted afresh.
inline int channelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            most = std::max({ most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return most;
}

// How many pixels of two pictures of one size differ by more than `step` in a colour channel.
inline int pixelsApart(const QImage& a, const QImage& b, int step = 3)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > step || std::abs(qGreen(p) - qGreen(q)) > step
                || std::abs(qBlue(p) - qBlue(q)) > step)
                ++count;
        }
    return count;
}

} // namespace velmora::test_support
