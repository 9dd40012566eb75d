#pragma once

// Small drawing helpers shared by the 3D view's stages and object renderers.

#include "activities/core/argb_color.h"
#include "core/json.h"
#include "data/models/json_map.h"
#include "data/models/position.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace velmora::perspective {

constexpr double twoPi = 6.283185307179586;

// Screen points further out than this come only from absurd field coordinates (kilometres off
// the field, as a shared play may carry); the raster engine cannot fill, clip or stroke them in
// reasonable time, so what reaches them is left out.
constexpr double screenLimit = 1e7;

inline bool isSane(QPointF p)
{
    return std::fabs(p.x()) < screenLimit && std::fabs(p.y()) < screenLimit;
}

inline bool isSane(const QPolygonF& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](QPointF p) { return isSane(p); });
}

inline Position lerp(const Position& a, const Position& b, double t)
{
    return { a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()) };
}

inline double cross(QPointF a, QPointF b, QPointF c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// The colour with its alpha replaced (never multiplied) by an opacity.
inline QColor withOpacity(int64_t argb, double opacity)
{
    QColor color = argbColor(argb);
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// The colour's HSL lightness scaled and clamped to 0..1; its alpha kept.
inline QColor scaledLightness(int64_t argb, double factor)
{
    const QColor hsl = argbColor(argb).toHsl();
    const float lightness = static_cast<float>(std::clamp(hsl.lightnessF() * factor, 0.0, 1.0));
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

// Red, green and blue scaled by a shade and clamped; the alpha is the opacity.
inline QColor shaded(int64_t argb, double k, double opacity)
{
    const QColor base = argbColor(argb);
    const auto channel
        = [k](int c) { return std::clamp(static_cast<int>(std::round(c * k)), 0, 255); };
    QColor result(channel(base.red()), channel(base.green()), channel(base.blue()));
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

// A pen of the view: a fixed screen width, round cap and miter join unless told.
inline QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap,
    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

inline void fillPolygon(QPainter& canvas, const QPolygonF& polygon, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawPolygon(polygon);
}

// Fills the closed polygon, then strokes it with a 0.5 px seam of the same colour, which closes
// the hairline gaps between neighbouring facets.
inline void fillAndSeam(QPainter& canvas, const QPolygonF& polygon, const QColor& color)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawPath(path);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(color, 0.5));
    canvas.drawPath(path);
}

inline const Json* property(const JsonMap& properties, const char* key)
{
    const Json& map = properties.json();
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

inline QString textProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                       : QString();
}

inline std::optional<QString> optionalText(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// A finite number; anything else reads as the fallback.
inline double numberProperty(const JsonMap& properties, const char* key, double fallback)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_number())
        return fallback;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : fallback;
}

inline std::optional<int64_t> colorProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<int64_t>();
}

inline bool flagProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Field points of a list of maps with numeric "x" and "y"; other entries are left out.
inline std::vector<Position> pointsProperty(const JsonMap& properties, const char* key)
{
    std::vector<Position> points;
    const Json* value = property(properties, key);
    if (!value || !value->is_array())
        return points;
    for (const Json& entry : *value) {
        if (!entry.is_object())
            continue;
        const auto x = entry.find("x");
        const auto y = entry.find("y");
        if (x == entry.end() || y == entry.end() || !x->is_number() || !y->is_number())
            continue;
        const double px = x->get<double>();
        const double py = y->get<double>();
        if (std::isfinite(px) && std::isfinite(py))
            points.emplace_back(px, py);
    }
    return points;
}

// Device pixels per logical pixel of the canvas, in quarter steps of a power of two.
inline double deviceScale(const QPainter& canvas)
{
    const QTransform t = canvas.combinedTransform();
    const double scale = std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21()));
    if (!std::isfinite(scale) || scale <= 0)
        return 1.0;
    return std::pow(2.0, std::clamp(std::round(std::log2(scale) * 4.0) / 4.0, -4.0, 2.0));
}

} // namespace velmora::perspective
