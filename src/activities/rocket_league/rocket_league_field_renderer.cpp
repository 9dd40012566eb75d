#include "activities/rocket_league/rocket_league_field_renderer.h"

#include "activities/kit/court_sport_kit.h"
#include "activities/kit/marking_units.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

using std::numbers::pi;

const QColor floorColor = QColor::fromRgba(0xFF1A1A1A);
const QColor pitchColor = QColor::fromRgba(0xFF4A7A3D);
const QColor gold = QColor::fromRgba(0xFFB8A060);
const QColor darkGold = QColor::fromRgba(0xFF3A3020);

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen result(color, width);
    result.setCapStyle(cap);
    return result;
}

void disc(QPainter& canvas, QPointF centre, double radius, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawEllipse(centre, radius, radius);
}

void ring(QPainter& canvas, QPointF centre, double radius, const QColor& color, double width)
{
    canvas.setPen(pen(color, width));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(centre, radius, radius);
}

QPointF polar(double angleDegrees)
{
    const double a = angleDegrees * pi / 180.0;
    return { std::cos(a), std::sin(a) };
}

// Three wings around a pad at -90, 30 and 150 degrees, each the closed polygon of `shape`
// (pairs of distance along the wing and offset across it, in pad sizes).
void wings(QPainter& canvas, QPointF centre, double size,
    std::initializer_list<std::pair<double, double>> shape, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    for (const double angle : { -90.0, 30.0, 150.0 }) {
        const QPointF u = polar(angle);
        const QPointF n = polar(angle + 90.0);
        QPolygonF wing;
        for (const auto& [along, across] : shape)
            wing << centre + along * size * u + across * size * n;
        canvas.drawPolygon(wing);
    }
}

void drawLargeBoostPad(QPainter& canvas, QPointF centre, double size)
{
    disc(canvas, centre, size, floorColor);
    wings(canvas, centre, size,
        { { 0.45, 0.18 }, { 0.95, 0.28 }, { 0.95, -0.28 }, { 0.45, -0.18 } },
        QColor::fromRgba(0xFFD4960A));
    disc(canvas, centre, 0.42 * size, floorColor);
    ring(canvas, centre, 0.38 * size, QColor::fromRgba(0xFFFFB800), 0.08 * size);
    disc(canvas, centre, 0.25 * size, floorColor);
    disc(canvas, centre, 0.15 * size, QColor::fromRgba(0xFFFF8C00));
    ring(canvas, centre, size, withOpacity(QColor::fromRgba(0xFFD4960A), 0.6), 1.5);
}

void drawSmallBoostPad(QPainter& canvas, QPointF centre, double size)
{
    const QColor base = QColor::fromRgba(0xFF222222);
    const QColor silver = QColor::fromRgba(0xFFCCCCCC);
    disc(canvas, centre, size, base);
    wings(canvas, centre, size,
        { { 0.42, 0.10 }, { 0.65, 0.22 }, { 0.92, 0.0 }, { 0.65, -0.22 }, { 0.42, -0.10 } },
        QColor::fromRgba(0xFFB0B8C0));
    disc(canvas, centre, 0.4 * size, base);
    ring(canvas, centre, 0.35 * size, silver, 0.07 * size);
    disc(canvas, centre, 0.22 * size, base);
    disc(canvas, centre, 0.12 * size, QColor::fromRgba(0xFFFFB800));
    ring(canvas, centre, size, withOpacity(silver, 0.4), 1.0);
}

// The honeycomb's repeating tile: two columns wide and one row high, its top-left corner on
// the centre of a hexagon.
struct MeshTileKey {
    int kind; // 0 the honeycomb, 1 and 2 the large and small boost pads
    QRgb fill;
    QRgb stroke;
    double radius;
    int width; // device pixels
    int height; // device pixels
    QRgb base = 0; // what the honeycomb lies on, when that is one known colour
    friend bool operator==(const MeshTileKey&, const MeshTileKey&) = default;
};

struct MeshTile {
    MeshTileKey key;
    QImage image;
    bool opaque = false; // no pixel of it is translucent
};

int tileExtent(double devicePixels)
{
    return static_cast<int>(std::clamp(std::round(devicePixels), 1.0, 4096.0));
}

QImage renderMeshTile(const MeshTileKey& key)
{
    const double r = key.radius;
    const double rowStep = std::sqrt(3.0) * r;
    QImage image(key.width, key.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(key.base));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(key.width / (3 * r), key.height / rowStep);
    painter.setPen(pen(QColor::fromRgba(key.stroke), 3.0));
    painter.setBrush(QColor::fromRgba(key.fill));
    QPolygonF hexagon;
    for (int k = 0; k < 6; ++k)
        hexagon << r * polar(60.0 * k);
    // Every hexagon that reaches into the tile, column by column as the whole mesh is drawn, so
    // that later fills and outlines overlap earlier ones the same way.
    for (int column = -1; column <= 2; ++column) {
        const double yOffset = (column % 2 != 0) ? rowStep / 2 : 0.0;
        for (int row = -1; row <= 2; ++row)
            painter.drawPolygon(hexagon.translated(1.5 * r * column, rowStep * row + yOffset));
    }
    return image;
}

bool isOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// Half the side of a boost pad's sprite, in pad sizes: the pad and its outer ring.
constexpr double padSpriteHalf = 1.1;

QImage renderPadSprite(const MeshTileKey& key)
{
    QImage image(key.width, key.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = padSpriteHalf * key.radius;
    painter.scale(key.width / (2 * half), key.height / (2 * half));
    if (key.kind == 1)
        drawLargeBoostPad(painter, QPointF(half, half), key.radius);
    else
        drawSmallBoostPad(painter, QPointF(half, half), key.radius);
    return image;
}

// Tiles are kept per thread for the few looks and zoom levels in use.
MeshTile meshTile(const MeshTileKey& key)
{
    thread_local std::vector<MeshTile> cache;
    for (const MeshTile& tile : cache) {
        if (tile.key == key)
            return tile;
    }
    if (cache.size() >= 16)
        cache.erase(cache.begin());
    QImage image = key.kind == 0 ? renderMeshTile(key) : renderPadSprite(key);
    const bool opaque = isOpaque(image);
    cache.push_back({ key, std::move(image), opaque });
    return cache.back();
}

// `color` painted over the opaque `base`, as the raster engine blends it: the one opaque colour a
// translucent layer gives over a known solid ground.
QColor rasterBlendedOver(const QColor& base, const QColor& color)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(base);
    QPainter painter(&pixel);
    painter.fillRect(QRect(0, 0, 1, 1), color);
    painter.end();
    return pixel.pixelColor(0, 0);
}

// The honeycomb's tile at the canvas's device scale, with the scale; none when the canvas has
// no extent.
std::optional<std::pair<MeshTile, QPointF>> meshTileFor(
    const QPainter& canvas, const QColor& fill, const QColor& stroke, double hexRadius, QRgb base)
{
    // One tile at the device's resolution, whole device pixels in size, so that the painter
    // copies it without resampling; a period may then be a fraction of a pixel off its exact
    // length, which a honeycomb does not show.
    const QTransform device = canvas.combinedTransform();
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    if (!(sx > 0) || !(sy > 0))
        return std::nullopt;
    return std::pair { meshTile({ 0, fill.rgba(), stroke.rgba(), hexRadius,
                           tileExtent(3 * hexRadius * sx),
                           tileExtent(std::sqrt(3.0) * hexRadius * sy), base }),
        QPointF(sx, sy) };
}

int floorMod(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// The horizontal extent of a convex polygon along the line y, if it reaches that far.
bool spanAt(const QPolygonF& polygon, double y, double& from, double& to)
{
    from = std::numeric_limits<double>::infinity();
    to = -from;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % n];
        if ((a.y() <= y) == (b.y() <= y))
            continue;
        const double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        from = std::min(from, x);
        to = std::max(to, x);
    }
    return from < to;
}

// Fills a convex polygon (device pixels) of the image with the opaque `tile` repeated from
// `origin`: pixels it covers wholly are copied from the tile, those on its edges blended with
// the share of them it covers (exact across, four samples down each pixel). The raster engine's
// own textured fill hands every few hundred spans to its worker threads, which costs many times
// more than the copying.
void fillConvexWithTile(QImage& image, const QPolygonF& polygon, const QImage& tile, QPoint origin)
{
    constexpr int samples = 4;
    const QRectF bounds = polygon.boundingRect();
    // Pixel indices within [lo, hi], whatever the zoom put the polygon at.
    const auto index = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    const int firstRow = index(std::floor(bounds.top()), 0, image.height());
    const int lastRow = index(std::ceil(bounds.bottom()), -1, image.height() - 1);
    const int width = image.width();
    const int tw = tile.width();
    const int th = tile.height();
    std::vector<float> coverage;
    for (int y = firstRow; y <= lastRow; ++y) {
        double from[samples];
        double to[samples];
        double outer0 = std::numeric_limits<double>::infinity();
        double outer1 = -outer0;
        double inner0 = -outer0;
        double inner1 = outer0;
        bool any = false;
        for (int k = 0; k < samples; ++k) {
            if (!spanAt(polygon, y + (k + 0.5) / samples, from[k], to[k])) {
                from[k] = to[k] = 0;
                // No pixel of the row is then wholly inside.
                inner0 = std::numeric_limits<double>::infinity();
                inner1 = -inner0;
                continue;
            }
            any = true;
            outer0 = std::min(outer0, from[k]);
            outer1 = std::max(outer1, to[k]);
            inner0 = std::max(inner0, from[k]);
            inner1 = std::min(inner1, to[k]);
        }
        if (!any)
            continue;
        const int x0 = index(std::floor(outer0), 0, width);
        const int x1 = index(std::ceil(outer1), x0, width);
        // Whole pixels inside every sample line.
        const int full0 = index(std::ceil(inner0), x0, x1);
        const int full1 = index(std::floor(inner1), full0, x1);
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const auto* source
            = reinterpret_cast<const uint32_t*>(tile.constScanLine(floorMod(y - origin.y(), th)));
        const auto blendEdge = [&](int from0, int to0) {
            for (int x = from0; x < to0; ++x) {
                double share = 0;
                for (int k = 0; k < samples; ++k)
                    share += std::max(0.0, std::min(to[k], x + 1.0) - std::max(from[k], double(x)));
                const auto alpha = static_cast<uint32_t>(std::lround(share / samples * 255));
                if (alpha == 0)
                    continue;
                const uint32_t s = source[floorMod(x - origin.x(), tw)];
                const uint32_t d = line[x];
                const uint32_t inverse = 255 - alpha;
                uint32_t result = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t v
                        = (((s >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * inverse + 127)
                        / 255;
                    result |= v << shift;
                }
                line[x] = result;
            }
        };
        blendEdge(x0, full0);
        int x = full0;
        int tx = floorMod(x - origin.x(), tw);
        while (x < full1) {
            const int run = std::min(tw - tx, full1 - x);
            std::memcpy(line + x, source + tx, static_cast<size_t>(run) * sizeof(uint32_t));
            x += run;
            tx = 0;
        }
        blendEdge(full1, x1);
    }
}

// Whether the closed polygon turns one way only (repeated points allowed).
bool isConvex(const QPolygonF& polygon)
{
    const qsizetype n = polygon.size();
    if (n < 3)
        return false;
    int sign = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % n];
        const QPointF c = polygon[(i + 2) % n];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if (std::abs(cross) < 1e-9)
            continue;
        const int turn = cross > 0 ? 1 : -1;
        if (sign != 0 && turn != sign)
            return false;
        sign = turn;
    }
    return sign != 0;
}

// Fills `area` with the tile, laid out over `rect` as drawHexagonalMesh describes. Straight onto
// an image under a frame that only scales and moves, a convex area is filled from an opaque
// tile by copying its pixels.
void fillWithTile(QPainter& canvas, const QPainterPath& area, const QRectF& rect,
    const std::pair<MeshTile, QPointF>& tile, double hexRadius)
{
    const QPointF origin = rect.topLeft() - QPointF(hexRadius, hexRadius);
    const auto textured = [&] {
        QBrush brush(tile.first.image);
        brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y())
                               .scale(1 / tile.second.x(), 1 / tile.second.y()));
        canvas.fillPath(area, brush);
    };
    QImage* image = FieldRendererBase::plainImageDevice(canvas);
    if (image == nullptr || !tile.first.opaque) {
        textured();
        return;
    }
    const QTransform world = canvas.worldTransform();
    const QPolygonF polygon = world.map(area).toFillPolygon();
    if (!isConvex(polygon)) {
        textured();
        return;
    }
    // Only the origin's place within a tile matters, which keeps it in range at any zoom.
    const QPointF deviceOrigin = world.map(origin);
    const auto within = [](double v, int period) {
        const double r = std::fmod(std::round(v), period);
        return static_cast<int>(r < 0 ? r + period : r);
    };
    fillConvexWithTile(*image, polygon, tile.first.image,
        QPoint(within(deviceOrigin.x(), tile.first.image.width()),
            within(deviceOrigin.y(), tile.first.image.height())));
}

[[noreturn]] void wrongSettingKind(const QString& key, const char* expected)
{
    throw ArgumentError(QStringLiteral("type error: the field setting \"%1\" is not %2")
                            .arg(key, QString::fromLatin1(expected)),
        key);
}

// The pad positions under `key`, relative to the pitch centre: elements that are not maps are
// skipped, a value that is not a list gives none, a missing coordinate counts as 0.
std::vector<QPointF> boostPads(const FieldConfiguration& configuration, const char* key)
{
    std::vector<QPointF> pads;
    const Json& map = configuration.sportSpecificProperties().json();
    if (!map.is_object())
        return pads;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_array())
        return pads;
    const auto coordinate = [key](const Json& pad, const char* name) {
        const auto value = pad.find(name);
        if (value == pad.end() || value->is_null())
            return 0.0;
        if (!value->is_number())
            wrongSettingKind(
                QStringLiteral("%1.%2").arg(QString::fromLatin1(key), QString::fromLatin1(name)),
                "a number");
        return value->get<double>();
    };
    for (const Json& pad : *it) {
        if (pad.is_object())
            pads.emplace_back(coordinate(pad, "x"), coordinate(pad, "y"));
    }
    return pads;
}

} // namespace

QSizeF RocketLeagueFieldRenderer::getTotalFieldDimensions() const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double m = numberProperty("endMargin", 11.0);
    const double s = numberProperty("sideMargin", 2.0);
    const double full = c.length() + 2 * m;
    return { isHalfFieldMode() ? full / 2 + m : full, c.width() + 2 * s };
}

QPointF RocketLeagueFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { numberProperty("endMargin", 11.0) * px, numberProperty("sideMargin", 2.0) * px };
}

void RocketLeagueFieldRenderer::drawHexagonalMesh(QPainter& canvas, const QPainterPath& area,
    const QRectF& rect, const QColor& fill, const QColor& stroke, double hexRadius)
{
    if (!(hexRadius > 0) || rect.isEmpty() || (fill.alpha() == 0 && stroke.alpha() == 0))
        return;
    if (const auto tile = meshTileFor(canvas, fill, stroke, hexRadius, 0))
        fillWithTile(canvas, area, rect, *tile, hexRadius);
}

void RocketLeagueFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF) const
{
    const FieldConfiguration& config = fieldConfiguration();
    const double L = config.length();
    const double W = config.width();
    const double m = numberProperty("endMargin", 11.0);
    const double s = numberProperty("sideMargin", 2.0);
    const double c = numberProperty("cornerCutLength", 11.52);
    const double goalWidth = numberProperty("goalWidth", 17.86);
    const double goalDepth = numberProperty("goalDepth", 8.8);
    const double r = numberProperty("centerCircleRadius", 10.0);
    const QColor blue = toColor(colorProperty("blueTeamColor", 0xFF1565C0));
    const QColor orange = toColor(colorProperty("orangeTeamColor", 0xFFE65100));
    const bool showBoundary = boolProperty("showBoundary", true);
    const bool showCentreLine = boolProperty("showCenterLine", true);
    const bool showCentreCircle = boolProperty("showCenterCircle", true);
    const bool showGoals = boolProperty("showGoals", true);
    const bool showLargePads = boolProperty("showLargeBoostPads", true);
    const bool showSmallPads = boolProperty("showSmallBoostPads", true);
    const bool half = isHalfFieldMode();

    const double xL = m;
    const double xR = m + L;
    const double top = s;
    const double bottom = s + W;
    const double cx = m + L / 2;
    const double cy = s + W / 2;
    const double yT = s + (W - goalWidth) / 2;
    const double yB = yT + goalWidth;
    const auto toScreen
        = [m, s](double x, double y) { return QPointF((x - m) * px, (y - s) * px); };

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);

    // The pitch: an octagon, its corners cut by `c`.
    QPainterPath octagon;
    octagon.addPolygon(QPolygonF { toScreen(xL + c, top), toScreen(xR - c, top),
        toScreen(xR, top + c), toScreen(xR, bottom - c), toScreen(xR - c, bottom),
        toScreen(xL + c, bottom), toScreen(xL, bottom - c), toScreen(xL, top + c) });
    octagon.closeSubpath();

    // Floor: the honeycomb over the rounded canvas (on the floor colour where the tile is not
    // opaque).
    const QPainterPath floor = roundedBackground();
    const QRectF canvasRect = renderCanvasRect();
    const auto floorTile
        = meshTileFor(canvas, QColor::fromRgba(0xFF222222), QColor::fromRgba(0xFF333333), 30.0, 0);
    if (!floorTile || !floorTile->first.opaque)
        canvas.fillPath(floor, floorColor);
    if (floorTile)
        fillWithTile(canvas, floor, canvasRect, *floorTile, 30.0);

    // The pitch, tinted in the team colours and meshed: each half one opaque tile of the mesh
    // over its tinted colour (the tints and the mesh's dark outlines blended once, into the
    // tile). In half-field mode the part beyond the halfway line keeps the plain pitch colour.
    const QColor blueHalf = rasterBlendedOver(pitchColor, withOpacity(blue, 0.12));
    const QColor otherHalf
        = half ? pitchColor : rasterBlendedOver(pitchColor, withOpacity(orange, 0.12));
    const QColor meshOutline = QColor::fromRgba(0x1A000000);
    const QRectF pitchBounds = octagon.boundingRect();
    const auto pitchPart = [&](const QPainterPath& area, const QColor& ground) {
        if (const auto tile
            = meshTileFor(canvas, Qt::transparent, meshOutline, 60.0, ground.rgba()))
            fillWithTile(canvas, area, pitchBounds, *tile, 60.0);
        else
            canvas.fillPath(area, ground);
    };
    pitchPart(octagon, blueHalf);
    QPainterPath rightHalf;
    rightHalf.addRect(QRectF(toScreen(cx, top), toScreen(xR, bottom)));
    pitchPart(octagon.intersected(rightHalf), otherHalf);

    // The goal sides: a side beyond the halfway line is not drawn in half-field mode.
    struct Side {
        double goalLine;
        double into;
        QColor color;
    };
    std::vector<Side> sides { { xL, 1.0, blue } };
    if (!half || xR <= cx)
        sides.push_back({ xR, -1.0, orange });

    if (showGoals) {
        for (const Side& side : sides) {
            const QRectF box = QRectF(
                toScreen(side.goalLine - side.into * goalDepth, yT), toScreen(side.goalLine, yB))
                                   .normalized();
            canvas.fillRect(box,
                rasterBlendedOver(QColor::fromRgba(0xFF111111), withOpacity(side.color, 0.25)));
            canvas.setPen(pen(side.color, 2.5));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(box);
        }
        const auto meshed = [&](const QPainterPath& path, const QColor& color, const QColor& fill,
                                const QColor& stroke, double hexRadius) {
            drawHexagonalMesh(canvas, path, path.boundingRect(), fill, stroke, hexRadius);
            canvas.strokePath(path, pen(color, 2.0));
        };
        for (const Side& side : sides) {
            const double g = side.goalLine;
            const double d = side.into;
            const double t = yT - 10;
            const double b = yB + 10;
            QPainterPath penalty(toScreen(g, t));
            penalty.lineTo(toScreen(g + 12 * d, t));
            penalty.lineTo(toScreen(g + 18 * d, t + 6));
            penalty.quadTo(toScreen(g + 22 * d, (t + b) / 2), toScreen(g + 18 * d, b - 6));
            penalty.lineTo(toScreen(g + 12 * d, b));
            penalty.lineTo(toScreen(g, b));
            penalty.closeSubpath();
            meshed(penalty, side.color, QColor::fromRgba(0xFF181818), QColor::fromRgba(0xFF282828),
                45.0);
        }
        for (const Side& side : sides) {
            const double g = side.goalLine;
            const double d = side.into;
            const double t = yT - 1;
            const double b = yB + 1;
            QPainterPath area(toScreen(g, t));
            area.lineTo(toScreen(g + 5 * d, t));
            area.quadTo(toScreen(g + 11 * d, (t + b) / 2), toScreen(g + 5 * d, b));
            area.lineTo(toScreen(g, b));
            area.closeSubpath();
            meshed(
                area, side.color, QColor::fromRgba(0xFF222222), QColor::fromRgba(0xFF333333), 30.0);
        }
    }

    if (showBoundary) {
        const auto strokeLines
            = [&](const QColor& color, std::initializer_list<std::pair<QPointF, QPointF>> lines) {
                  canvas.setPen(pen(color, 3.0, Qt::RoundCap));
                  for (const auto& [from, to] : lines)
                      canvas.drawLine(from, to);
              };
        strokeLines(blue,
            { { toScreen(xL, top + c), toScreen(xL + c, top) },
                { toScreen(xL + c, top), toScreen(cx, top) },
                { toScreen(cx, bottom), toScreen(xL + c, bottom) },
                { toScreen(xL + c, bottom), toScreen(xL, bottom - c) },
                { toScreen(xL, bottom - c), toScreen(xL, top + c) } });
        if (!half)
            strokeLines(orange,
                { { toScreen(cx, top), toScreen(xR - c, top) },
                    { toScreen(xR - c, top), toScreen(xR, top + c) },
                    { toScreen(xR, top + c), toScreen(xR, bottom - c) },
                    { toScreen(xR, bottom - c), toScreen(xR - c, bottom) },
                    { toScreen(xR - c, bottom), toScreen(cx, bottom) } });
    }

    if (showCentreLine) {
        const auto goldLine = [&](QPointF from, QPointF to) {
            strokeLine(canvas, from, to, 12.0, Qt::FlatCap, gold);
            strokeLine(canvas, from, to, 3.0, Qt::FlatCap, darkGold);
        };
        goldLine(toScreen(cx, top), toScreen(cx, bottom));
        goldLine(toScreen(xL + 20, cy), toScreen(cx - r, cy));
        if (!half)
            goldLine(toScreen(cx + r, cy), toScreen(xR - 20, cy));
    }

    if (showCentreCircle) {
        const QPointF centre = toScreen(cx, cy);
        const double R = r * px;
        if (half) {
            const QRectF bounds(centre.x() - R, centre.y() - R, 2 * R, 2 * R);
            QPainterPath halfDisc(centre);
            halfDisc.arcTo(bounds, -90.0, -180.0);
            halfDisc.closeSubpath();
            canvas.fillPath(halfDisc, floorColor);
            QPainterPath arc;
            arc.arcMoveTo(bounds, -90.0);
            arc.arcTo(bounds, -90.0, -180.0);
            canvas.strokePath(arc, pen(gold, 3.0));
        } else {
            disc(canvas, centre, R, floorColor);
            ring(canvas, centre, R, gold, 3.0);
            disc(canvas, centre, 0.55 * R, QColor::fromRgba(0xFF2A2A2A));
            ring(canvas, centre, 0.55 * R, gold, 2.0);
            disc(canvas, centre, 0.15 * R, gold);
        }
    }

    // Pads beyond the halfway line are left out in half-field mode; those on it stay. Every pad
    // of a kind looks the same, so unless the canvas is turned each is one copy of a sprite
    // drawn once at the device's scale (placed to the nearest device pixel).
    const QTransform world = canvas.worldTransform();
    const bool upright = world.m12() == 0 && world.m21() == 0 && world.m11() > 0 && world.m22() > 0;
    constexpr double padSize = 24.0;
    const auto pads = [&](const char* key, int kind, auto&& drawPad) {
        const double reach = padSpriteHalf * padSize;
        const MeshTile sprite = upright
            ? meshTile({ kind, 0, 0, padSize, tileExtent(2 * reach * world.m11()),
                tileExtent(2 * reach * world.m22()) })
            : MeshTile {};
        for (const QPointF pad : boostPads(config, key)) {
            if (half && cx + pad.x() > cx)
                continue;
            const QPointF centre = toScreen(cx + pad.x(), cy + pad.y());
            if (!upright) {
                drawPad(canvas, centre, padSize);
                continue;
            }
            const QPointF corner = world.map(centre - QPointF(reach, reach));
            canvas.save();
            canvas.setWorldTransform(QTransform());
            canvas.drawImage(QPointF(std::round(corner.x()), std::round(corner.y())), sprite.image);
            canvas.restore();
        }
    };
    if (showLargePads)
        pads("largeBoostPads", 1, drawLargeBoostPad);
    if (showSmallPads)
        pads("smallBoostPads", 2, drawSmallBoostPad);
}

} // namespace velmora
