#include "presentation/painters/perspective/internal/perspective_ground.h"

#include "activities/core/mowing_bands.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::perspective {

namespace {

// Premultiplied channels of a colour, for mixing.
struct Mix {
    float a = 0;
    float r = 0;
    float g = 0;
    float b = 0;

    static Mix of(const QColor& color)
    {
        const QRgb p = qPremultiply(color.rgba());
        return { float(qAlpha(p)), float(qRed(p)), float(qGreen(p)), float(qBlue(p)) };
    }
    uint32_t packed() const
    {
        const auto c
            = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.f, 255.f)); };
        return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
    }
};

Mix blend(const Mix& x, float wx, const Mix& y, float wy, const Mix& z, float wz)
{
    return { x.a * wx + y.a * wy + z.a * wz, x.r * wx + y.r * wy + z.r * wz,
        x.g * wx + y.g * wy + z.g * wz, x.b * wx + y.b * wy + z.b * wz };
}

// The share of the box [v - w / 2, v + w / 2] inside [lo, hi]; a point test for w = 0.
double boxCoverage(double v, double lo, double hi, double w)
{
    if (!(w > 0))
        return v >= lo && v < hi ? 1.0 : 0.0;
    const double overlap = std::min(v + w / 2, hi) - std::max(v - w / 2, lo);
    return std::clamp(overlap / w, 0.0, 1.0);
}

// The ground in metres along one screen row: x = ax + bx i, y = ay + by i at device column i.
struct RowMap {
    bool valid = false;
    double ax = 0;
    double bx = 0;
    double ay = 0;
    double by = 0;
};

// The mowing pattern of one ground style in field metres.
class Bands {
public:
    Bands(const PerspectiveGroundStyle& style, double fieldWidth)
        : m_along(style.stripeDirection == StripeDirection::alongLength)
        , m_margin(std::max(0.0, style.marginWidth))
        , m_x0(std::min(style.stripeStart, style.stripeEnd))
        , m_x1(std::max(style.stripeStart, style.stripeEnd))
        , m_width(fieldWidth)
        , m_outside(Mix::of(scaledLightness(style.color, 1.1)))
        , m_marginColor(Mix::of(argbColor(style.color)))
        , m_dark(Mix::of(scaledLightness(style.color, 0.9)))
        , m_light(Mix::of(scaledLightness(style.color, 1.1)))
    {
        const double span = m_along ? fieldWidth : style.stripeEnd - style.stripeStart;
        m_count = mowingBandCount(style.centeredStripes, span, style.stripeWidth);
        m_band = std::fabs(span) / m_count;
    }

    // Where the colour changes along each axis; band edges are listed separately.
    std::vector<double> edgesX() const
    {
        std::vector<double> edges { m_x0, m_x1 };
        if (m_margin > 0) {
            edges.push_back(m_x0 - m_margin);
            edges.push_back(m_x1 + m_margin);
        }
        return edges;
    }
    std::vector<double> edgesY() const
    {
        std::vector<double> edges { 0.0, m_width };
        if (m_margin > 0) {
            edges.push_back(-m_margin);
            edges.push_back(m_width + m_margin);
        }
        return edges;
    }
    bool along() const { return m_along; }
    int count() const { return m_count; }
    double band() const { return m_band; }
    // The band coordinate's origin on its axis.
    double origin() const { return m_along ? 0.0 : m_x0; }

    // The shares of a footprint w metres wide centred at v on one axis that lie on the striped
    // extent, on it or its margin, and on dark bands (the last for the banded axis only).
    struct Cover {
        double area = 0;
        double outer = 0;
        double dark = 0;
    };
    Cover coverX(double x, double w) const { return cover(x, w, m_x0, m_x1, !m_along); }
    Cover coverY(double y, double w) const { return cover(y, w, 0, m_width, m_along); }

    // The colour of a pixel from the covers of its two axes.
    uint32_t shade(const Cover& x, const Cover& y) const
    {
        const double area = x.area * y.area;
        const double outer = m_margin > 0 ? std::max(area, x.outer * y.outer) : area;
        const double dark = m_along ? y.dark : x.dark;
        const Mix stripes = blend(m_dark, float(dark), m_light, float(1 - dark), m_light, 0);
        return blend(
            m_outside, float(1 - outer), m_marginColor, float(outer - area), stripes, float(area))
            .packed();
    }

private:
    // Band 0, 2, 4 ... are dark; the pattern beyond the striped extent is masked by `area`.
    bool isDark(double u) const
    {
        if (!(m_band > 0))
            return true;
        const double k = std::floor(u / m_band);
        return std::fmod(std::fabs(k), 2.0) == 0;
    }
    // The length of dark band over [0, u].
    double darkIntegral(double u) const
    {
        if (!(m_band > 0))
            return u;
        const double period = 2 * m_band;
        const double whole = std::floor(u / period);
        return whole * m_band + std::clamp(u - whole * period, 0.0, m_band);
    }

    Cover cover(double v, double w, double lo, double hi, bool banded) const
    {
        Cover c;
        c.area = boxCoverage(v, lo, hi, w);
        c.outer = m_margin > 0 ? boxCoverage(v, lo - m_margin, hi + m_margin, w) : c.area;
        if (banded && c.area > 0) {
            const double u = v - origin();
            const double dark = w > 0 ? (darkIntegral(u + w / 2) - darkIntegral(u - w / 2)) / w
                                      : (isDark(u) ? 1.0 : 0.0);
            c.dark = std::clamp(dark, 0.0, 1.0);
        }
        return c;
    }

    bool m_along;
    double m_margin;
    double m_x0;
    double m_x1;
    double m_width;
    Mix m_outside;
    Mix m_marginColor;
    Mix m_dark;
    Mix m_light;
    int m_count = 1;
    double m_band = 0;
};

class GroundRows {
public:
    GroundRows(const PerspectiveCamera& camera, QSizeF size, double scale)
        : m_scale(scale)
        , m_height(size.height())
        , m_focal(camera.focalLength(size))
        , m_pitch(camera.totalPitch(size))
        , m_eyeHeight(camera.eyeHeight)
        , m_eyeX(camera.eyePosition.x() * camera.metersPerUnitX)
        , m_eyeY(camera.eyePosition.y() * camera.metersPerUnitY)
        , m_cos(std::cos(camera.yaw + camera.lookOffsetYaw))
        , m_sin(std::sin(camera.yaw + camera.lookOffsetYaw))
        , m_halfWidth(size.width() / 2)
    {
    }

    // Along a row of a camera without roll the ground point's distance ahead is fixed and its
    // offset to the right grows linearly with the column.
    RowMap row(int deviceRow) const
    {
        const double y = (deviceRow + 0.5) / m_scale;
        const double k = (m_height / 2 - y) / m_focal;
        const double sinP = std::sin(m_pitch);
        const double cosP = std::cos(m_pitch);
        const double denominator = sinP - k * cosP;
        if (!(denominator > 0))
            return {};
        const double ahead = m_eyeHeight * (cosP + k * sinP) / denominator;
        const double forward = cosP * ahead + sinP * m_eyeHeight;
        if (!(forward > PerspectiveCamera::nearPlane) || !std::isfinite(ahead))
            return {};
        const double step = forward / (m_focal * m_scale);
        const double right0 = (0.5 / m_scale - m_halfWidth) * forward / m_focal;
        return { true, m_eyeX + m_cos * ahead - m_sin * right0, -m_sin * step,
            m_eyeY + m_sin * ahead + m_cos * right0, m_cos * step };
    }

private:
    double m_scale;
    double m_height;
    double m_focal;
    double m_pitch;
    double m_eyeHeight;
    double m_eyeX;
    double m_eyeY;
    double m_cos;
    double m_sin;
    double m_halfWidth;
};

// Columns [first, last] along a row where the value a + b i lies within `reach` of `edge`,
// widened by a pixel; nothing when no column does.
bool columnsNear(double a, double b, double edge, double reach, int columns, int& first, int& last)
{
    if (std::fabs(b) < 1e-300) {
        if (std::fabs(a - edge) > reach)
            return false;
        first = 0;
        last = columns - 1;
        return true;
    }
    double lo = (edge - reach - a) / b;
    double hi = (edge + reach - a) / b;
    if (lo > hi)
        std::swap(lo, hi);
    if (!(hi >= -1) || !(lo <= columns))
        return false;
    first = static_cast<int>(std::max(0.0, std::floor(lo) - 1));
    last = static_cast<int>(std::min(columns - 1.0, std::ceil(hi) + 1));
    return first <= last;
}

} // namespace

QImage stripedGroundImage(const PerspectiveCamera& camera, const PerspectiveGroundStyle& style,
    QSizeF size, double scale, int firstRow)
{
    const int columns = std::max(1, static_cast<int>(std::ceil(size.width() * scale)));
    const int lastRow = static_cast<int>(std::ceil(size.height() * scale));
    const int rows = std::max(1, lastRow - firstRow);
    const bool opaque = qAlpha(static_cast<QRgb>(style.color)) == 255;
    QImage image(
        columns, rows, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    const Bands bands(style, camera.metersPerUnitY);
    const GroundRows ground(camera, size, scale);
    const uint32_t outside = bands.shade(bands.coverX(-1e300, 0), bands.coverY(-1e300, 0));
    const std::vector<double> edgesX = bands.edgesX();
    const std::vector<double> edgesY = bands.edgesY();
    std::vector<std::pair<int, int>> near;

    RowMap next = ground.row(firstRow);
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(r));
        const RowMap m = next;
        next = ground.row(firstRow + r + 1);
        if (!m.valid) {
            std::fill_n(line, columns, outside);
            continue;
        }
        // The footprint of a pixel: its width along the row plus the step to the next row.
        const RowMap& other = next.valid ? next : m;
        const double last = columns - 1.0;
        const auto stepDown = [last](double a0, double b0, double a1, double b1) {
            return std::max(std::fabs(a1 - a0), std::fabs(a1 + b1 * last - a0 - b0 * last));
        };
        const double fx = std::fabs(m.bx) + stepDown(m.ax, m.bx, other.ax, other.bx);
        const double fy = std::fabs(m.by) + stepDown(m.ay, m.by, other.ay, other.by);
        // An axis that barely changes along the row (an edge seen nearly parallel to it, as the
        // far bands are when looking down the field) has one cover for the whole row.
        const bool flatX = std::fabs(m.bx) * last <= fx / 256;
        const bool flatY = std::fabs(m.by) * last <= fy / 256;
        const Bands::Cover rowX = bands.coverX(m.ax + m.bx * last / 2, fx);
        const Bands::Cover rowY = bands.coverY(m.ay + m.by * last / 2, fy);
        const auto filteredAt = [&](int i) {
            return bands.shade(flatX ? rowX : bands.coverX(m.ax + m.bx * i, fx),
                flatY ? rowY : bands.coverY(m.ay + m.by * i, fy));
        };

        // Columns whose footprint may straddle an edge are filtered one by one; between them the
        // colour is that of any one column.
        near.clear();
        bool wholeRow = false;
        const auto addNear = [&](double a, double b, double edge, double reach) {
            int first = 0;
            int lastColumn = 0;
            if (columnsNear(a, b, edge, reach, columns, first, lastColumn))
                near.emplace_back(first, lastColumn);
        };
        if (!flatX) {
            for (double edge : edgesX)
                addNear(m.ax, m.bx, edge, fx / 2);
        }
        if (!flatY) {
            for (double edge : edgesY)
                addNear(m.ay, m.by, edge, fy / 2);
        }
        const bool along = bands.along();
        if (bands.count() > 1 && bands.band() > 0 && !(along ? flatY : flatX)) {
            const double a = (along ? m.ay : m.ax) - bands.origin();
            const double b = along ? m.by : m.bx;
            const double reach = (along ? fy : fx) / 2;
            const double u0 = std::min(a, a + b * last) - reach;
            const double u1 = std::max(a, a + b * last) + reach;
            const double k0 = std::max(1.0, std::ceil(u0 / bands.band()));
            const double k1 = std::min(bands.count() - 1.0, std::floor(u1 / bands.band()));
            if (k1 - k0 > columns / 4.0) {
                wholeRow = true;
            } else {
                for (double k = k0; k <= k1; ++k)
                    addNear(a, b, k * bands.band(), reach);
            }
        }
        std::sort(near.begin(), near.end());
        int filtered = 0;
        for (const auto& [first, end] : near)
            filtered += end - first + 1;
        if (wholeRow || filtered > columns / 2) {
            for (int i = 0; i < columns; ++i)
                line[i] = filteredAt(i);
            continue;
        }
        int column = 0;
        const auto solidUpTo = [&](int end) {
            if (end <= column)
                return;
            const int middle = (column + end) / 2;
            const uint32_t color = bands.shade(flatX ? rowX : bands.coverX(m.ax + m.bx * middle, 0),
                flatY ? rowY : bands.coverY(m.ay + m.by * middle, 0));
            std::fill(line + column, line + end, color);
            column = end;
        };
        for (const auto& [first, end] : near) {
            solidUpTo(first);
            for (; column <= end; ++column)
                line[column] = filteredAt(column);
        }
        solidUpTo(columns);
    }
    return image;
}

} // namespace velmora::perspective
