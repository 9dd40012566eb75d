/*
 * Turns metres into the normalised, plain-data pieces of a first-person scene. A scene builder
 * makes a PerspectiveSceneMetrics from the configuration, and its methods pass ground points
 * through at(), while heights, dash lengths and stroke widths stay unscaled. Arcs keep only their
 * parameters until points() samples them and strokes() cuts the samples into polylines. The
 * SceneProperties readers fetch optional sport settings and share one lookup, sceneProperty(),
 * that treats null like a missing key.
 */
#include "activities/core/perspective_3d.h"

#include "core/json.h"
#include "data/models/field_configuration.h"
#include "data/models/json_map.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Returns a pointer to the element inside the map, not a copy, so callers read it at once and do
// not keep it.
const Json* sceneProperty(const FieldConfiguration& configuration, const char* key)
{
    const Json& map = configuration.sportSpecificProperties().json();
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

double usableSize(double value, double fallback)
{
    // NaN already fails the comparison with 0; isfinite() is needed to turn away infinity.
    return std::isfinite(value) && value > 0 ? value : fallback;
}

} // namespace

PerspectiveFieldArc PerspectiveFieldArc::arc(Position center, int64_t color,
    double normalisingLength, double fieldWidth, double radius, double startAngle,
    double strokeWidth, double sweepAngle, bool isDashed, int segments)
{
    // x and y are normalised by different lengths, so one radius becomes two: 10 m on a 100 x 70 m
    // field gives 0.1 and about 0.143. The ellipse is a circle again once scaled back to metres.
    return { center, radius / normalisingLength, radius / fieldWidth, startAngle, sweepAngle,
        isDashed, strokeWidth, color, segments };
}

PerspectiveFieldArc PerspectiveFieldArc::circle(Position center, int64_t color,
    double normalisingLength, double fieldWidth, double radius, double strokeWidth, int segments)
{
    return arc(center, color, normalisingLength, fieldWidth, radius, 0.0, strokeWidth, circleSweep,
        false, segments);
}

std::vector<Position> PerspectiveFieldArc::points() const
{
    std::vector<Position> result;
    // Must come before reserve(), where a negative count would turn into a huge size, and before
    // the division by segments.
    if (segments < 1)
        return result;
    result.reserve(static_cast<std::size_t>(segments) + 1);
    // The bound is inclusive so that the last point lies exactly at startAngle + sweepAngle; 32
    // segments give 33 points.
    for (int i = 0; i <= segments; ++i) {
        const double a = startAngle + (static_cast<double>(i) / segments) * sweepAngle;
        result.emplace_back(center.x() + std::cos(a) * radiusX, center.y() + std::sin(a) * radiusY);
    }
    return result;
}

std::vector<std::vector<Position>> PerspectiveFieldArc::strokes() const
{
    std::vector<Position> all = points();
    std::vector<std::vector<Position>> result;
    if (!isDashed) {
        if (all.size() >= 2)
            result.push_back(std::move(all));
        return result;
    }
    std::vector<Position> piece;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Of every four points the first two are kept. With 33 points, 0-1 up to 28-29 make eight
        // dashes, and point 32 starts a piece that stays alone and is dropped below, as a single
        // point cannot be stroked.
        if ((i / 2) % 2 == 0) {
            piece.push_back(all[i]);
            continue;
        }
        if (piece.size() >= 2)
            result.push_back(piece);
        piece.clear();
    }
    if (piece.size() >= 2)
        result.push_back(piece);
    return result;
}

int PerspectiveGroundStyle::bandCount(double fieldWidth) const
{
    // Bands are counted along the axis they follow each other on. The defaults give 100 / 5 = 20
    // bands, or 21 when centred, because round(19 / 2) = 10 and 2 * 10 + 1 = 21.
    const double extent
        = stripeDirection == StripeDirection::acrossLength ? stripeEnd - stripeStart : fieldWidth;
    return mowingBandCount(centeredStripes, extent, stripeWidth);
}

// m_n is computed from m_length, so m_length must stay declared before it in the class. A
// configured length of 0 with a default of 100 and halfField gives N = 50, while length() still
// answers 100; x = 25 then normalises to 0.5.
PerspectiveSceneMetrics::PerspectiveSceneMetrics(const FieldConfiguration& configuration,
    double defaultLength, double defaultWidth, bool halfField)
    : m_length(usableSize(configuration.length(), defaultLength))
    , m_width(usableSize(configuration.width(), defaultWidth))
    , m_n(halfField ? m_length / 2 : m_length)
    , m_halfField(halfField)
    , m_marking(configuration.markingColor())
    , m_field(configuration.fieldColor())
{
}

PerspectiveFieldLine PerspectiveSceneMetrics::line(double x1, double y1, double x2, double y2,
    double strokeWidth, std::optional<QString> label) const
{
    PerspectiveFieldLine result { at(x1, y1), at(x2, y2) };
    result.strokeWidth = strokeWidth;
    result.color = m_marking;
    result.label = std::move(label);
    return result;
}

PerspectiveFieldLine PerspectiveSceneMetrics::dashedLine(double x1, double y1, double x2, double y2,
    double strokeWidth, double dashOffset, double dashLength, std::optional<double> gapLength,
    std::optional<QString> label) const
{
    PerspectiveFieldLine result = line(x1, y1, x2, y2, strokeWidth, std::move(label));
    result.isDashed = true;
    result.dashOffset = dashOffset;
    result.dashLength = dashLength;
    result.gapLength = gapLength;
    return result;
}

PerspectiveFieldArc PerspectiveSceneMetrics::arc(double cx, double cy, double radius,
    double startAngle, double sweepAngle, double strokeWidth, bool isDashed, int segments) const
{
    // The static arc() takes strokeWidth before sweepAngle, the reverse of this method. Both are
    // doubles, so a swap would compile unnoticed.
    return PerspectiveFieldArc::arc(at(cx, cy), m_marking, m_n, m_width, radius, startAngle,
        strokeWidth, sweepAngle, isDashed, segments);
}

PerspectiveFieldArc PerspectiveSceneMetrics::circle(
    double cx, double cy, double radius, double strokeWidth, int segments) const
{
    return PerspectiveFieldArc::circle(
        at(cx, cy), m_marking, m_n, m_width, radius, strokeWidth, segments);
}

Perspective3DEdge PerspectiveSceneMetrics::edge(double x1, double y1, double x2, double y2,
    double h1, double h2, int64_t color, double strokeWidth, std::optional<double> thickness) const
{
    // The list follows the struct's member order, where strokeWidth comes before color, unlike the
    // parameters.
    return { at(x1, y1), at(x2, y2), h1, h2, strokeWidth, color, thickness };
}

Perspective3DEdge PerspectiveSceneMetrics::post(double x, double y, double h1, double h2,
    int64_t color, double strokeWidth, std::optional<double> thickness) const
{
    return edge(x, y, x, y, h1, h2, color, strokeWidth, thickness);
}

Perspective3DFace PerspectiveSceneMetrics::face(double x1, double y1, double x2, double y2,
    double x3, double y3, double x4, double y4, double h1, double h2, double h3, double h4,
    int64_t color) const
{
    return { at(x1, y1), at(x2, y2), at(x3, y3), at(x4, y4), h1, h2, h3, h4, color };
}

Perspective3DFace PerspectiveSceneMetrics::wall(
    double x1, double y1, double x2, double y2, double top, double bottom, int64_t color) const
{
    // Corners 3 and 4 repeat the ground points of 1 and 2 at the bottom height. With the outline
    // order 1, 2, 4, 3 this traces a rectangle; swapping the last two points would make it cross
    // itself.
    return face(x1, y1, x2, y2, x1, y1, x2, y2, top, top, bottom, bottom, color);
}

PerspectiveGroundZone PerspectiveSceneMetrics::zone(
    std::vector<QPointF> metres, int64_t color) const
{
    PerspectiveGroundZone result;
    result.color = color;
    result.points.reserve(metres.size());
    // The order of the points is kept, since it defines the outline.
    for (const QPointF& p : metres)
        result.points.push_back(at(p.x(), p.y()));
    return result;
}

namespace SceneProperties {

double number(const FieldConfiguration& configuration, const char* key, double fallback)
{
    const Json* value = sceneProperty(configuration, key);
    return value != nullptr && value->is_number() ? value->get<double>() : fallback;
}

bool flag(const FieldConfiguration& configuration, const char* key, bool fallback)
{
    const Json* value = sceneProperty(configuration, key);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

int64_t color(const FieldConfiguration& configuration, const char* key, int64_t fallback)
{
    const Json* value = sceneProperty(configuration, key);
    if (value == nullptr || !value->is_number())
        return fallback;
    // The cast to uint32_t keeps the low 32 bits and makes the result non-negative, so a colour
    // stored as signed 32-bit also works: -13730510 becomes 0xFF2E7D32.
    if (value->is_number_integer())
        return static_cast<int64_t>(static_cast<uint32_t>(value->get<int64_t>()));
    const double d = value->get<double>();
    // Converting a double outside the int64_t range is undefined; 9.2e18 lies just below that
    // limit of about 9.22e18.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return fallback;
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int64_t>(d)));
}

} // namespace SceneProperties

int64_t withAlpha(int64_t color, double alpha)
{
    // The 64-bit type matters: 255 << 24 does not fit a 32-bit int. An alpha of 0.5 gives
    // round(127.5) = 128, so white becomes 0x80FFFFFF.
    const auto a = static_cast<int64_t>(std::round(std::clamp(alpha, 0.0, 1.0) * 255.0));
    return (a << 24) | (color & 0x00FFFFFF);
}

} // namespace velmora
