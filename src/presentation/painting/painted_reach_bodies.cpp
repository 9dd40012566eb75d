#include "presentation/painting/painted_reach_parts.h"

#include "domain/editor/object_geometry_service.h"
#include "domain/editor/object_properties.h"
#include "presentation/painters/player_painter.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/icon_glyph.h"
#include "activities/core/icon_glyph_painter.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Each bound below follows its painter piece by piece: the same centres, radii and pen widths,
// turned as the painter turns them. Pens add half their width (more at miter joins and square
// caps), and every bound gets a device pixel for antialiased edges; pieces copied from a cache
// at whole pixels get one more.

namespace velmora::PaintedReach {

namespace {

constexpr double pi = std::numbers::pi;

// A rectangle grown by points and discs; unbounded once anything added is not finite.
class Extent {
public:
    void addDisc(QPointF centre, double radius) { addBox(centre, radius, radius); }
    void addBox(QPointF centre, double halfWidth, double halfHeight)
    {
        const double left = centre.x() - halfWidth;
        const double top = centre.y() - halfHeight;
        const double right = centre.x() + halfWidth;
        const double bottom = centre.y() + halfHeight;
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right)
            || !std::isfinite(bottom))
            m_bounded = false;
        m_left = std::min(m_left, left);
        m_top = std::min(m_top, top);
        m_right = std::max(m_right, right);
        m_bottom = std::max(m_bottom, bottom);
    }
    bool isBounded() const { return m_bounded; }
    bool isEmpty() const { return !(m_left <= m_right); }
    QRectF rect() const { return QRectF(QPointF(m_left, m_top), QPointF(m_right, m_bottom)); }

private:
    bool m_bounded = true;
    double m_left = std::numeric_limits<double>::infinity();
    double m_top = std::numeric_limits<double>::infinity();
    double m_right = -std::numeric_limits<double>::infinity();
    double m_bottom = -std::numeric_limits<double>::infinity();
};

// Where a painter that translated to `origin` and turned by `angle` (radians, clockwise on
// screen, as QPainter::rotate) puts its local points. The painters turn by degrees, so past a
// million turns the two part ways: such a turn has no bound here.
class Turn {
public:
    Turn(QPointF origin, double angle)
        : m_origin(origin)
        , m_cos(angle == 0 ? 1 : std::cos(angle))
        , m_sin(angle == 0 ? 0 : std::sin(angle))
        , m_angle(angle)
    {
        if (!(std::abs(angle) <= 1e6)) {
            m_cos = std::numeric_limits<double>::quiet_NaN();
            m_sin = m_cos;
        }
    }

    QPointF map(QPointF p) const
    {
        return m_origin + QPointF(p.x() * m_cos - p.y() * m_sin, p.x() * m_sin + p.y() * m_cos);
    }

    // The four corners of a local rectangle, each grown by a disc of `grow`.
    void addRect(Extent& extent, const QRectF& local, double grow) const
    {
        for (const QPointF corner :
            { local.topLeft(), local.topRight(), local.bottomLeft(), local.bottomRight() })
            extent.addDisc(map(corner), grow);
    }

    // An ellipse of half axes `a` by `b` about a local centre, grown by `grow`.
    void addEllipse(Extent& extent, QPointF centre, double a, double b, double grow) const
    {
        const double halfWidth = std::hypot(a * m_cos, b * m_sin);
        const double halfHeight = std::hypot(a * m_sin, b * m_cos);
        extent.addBox(map(centre), halfWidth + grow, halfHeight + grow);
    }

    // A circular arc about a local centre from screen angle `start` sweeping `sweep` clockwise
    // (radians, 0 along +x, pi/2 along +y), grown by `grow`.
    void addArc(Extent& extent, QPointF centre, double radius, double start, double sweep,
        double grow) const
    {
        const QPointF c = map(centre);
        const double from = start + m_angle;
        const auto at = [&](double angle) {
            return c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        };
        extent.addDisc(at(from), grow);
        extent.addDisc(at(from + sweep), grow);
        // The arc's extremes along the axes lie at whole quarter turns.
        const double first = std::ceil(from / (pi / 2)) * (pi / 2);
        for (int quarter = 0; quarter < 5; ++quarter) {
            const double angle = first + quarter * (pi / 2);
            if (!(angle <= from + sweep))
                break;
            extent.addDisc(at(angle), grow);
        }
    }

private:
    QPointF m_origin;
    double m_cos;
    double m_sin;
    double m_angle;
};

// One device pixel in canvas units: room for antialiased edges, or for a cached copy that is
// placed at whole pixels.
double devicePixel(const PaintReachContext& context)
{
    return 1 / context.zoom;
}

// Where renderObject's geometry puts the body and how large.
std::optional<ObjectGeometryService::BodyPlacement> placementOf(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    const double m = context.sizeMultiplier ? context.sizeMultiplier(object.type()) : 1.0;
    return ObjectGeometryService::bodyPlacement(
        context.canvasSize, context.configuration, object, state, context.objectScale, m);
}

// The blurred oval under a body in the air, as far as its blur shows.
void addInAirShadow(Extent& extent, const PaintReachContext& context, QPointF centre,
    const ObjectState& state, double radius)
{
    const double opacity = PlayerPainter::inAirShadowOpacity(state);
    if (!(opacity > 0) || !(radius > 0))
        return;
    const double R = 1.2 * radius;
    const QRectF oval(centre.x() - R, centre.y() - 0.75 * R, 2 * R, 1.5 * R);
    const double spread = BlurCache::fillSpread(oval,
        QColor::fromRgbF(0, 0, 0, static_cast<float>(std::min(opacity, 1.0))), 8, context.zoom);
    extent.addBox(
        centre, R + spread + devicePixel(context), 0.75 * R + spread + devicePixel(context));
}

struct NumberKey {
    QString text;
    double fontSize;
    friend bool operator==(const NumberKey&, const NumberKey&) = default;
};

size_t qHash(const NumberKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.fontSize);
}

// The box a jersey number's cached text is drawn in, about the player's centre: what the
// painter's text cache lays out (its ink plays no part in the layout), kept by text and size as
// building the cache's key costs more than the rest of a player's reach.
QRectF numberBox(const QString& text, double fontSize, int64_t ink)
{
    thread_local QHash<NumberKey, QRectF> boxes;
    NumberKey key { text, fontSize };
    if (const auto found = boxes.constFind(key); found != boxes.constEnd())
        return found.value();
    const CachedText number = TextPainterCache::instance().text(ink, text, fontSize, 700);
    const TextBlock& block = *number.block;
    // The margin paintCachedText gives its layer for glyphs reaching past their boxes: wider
    // than the digits' ink, but all the layer's copy can hold.
    const double lineHeight = block.lineRects().empty() ? 0 : block.lineRects().front().height();
    const double margin = 0.35 * lineHeight + 2;
    const QRectF box(-block.width() / 2 - margin, -block.height() / 2 - margin,
        block.width() + 2 * margin, block.height() + 2 * margin);
    // A play holds a few dozen numbers in a size or two.
    if (boxes.size() >= 1024)
        boxes.clear();
    boxes.insert(std::move(key), box);
    return box;
}

// The jersey number, upright on screen.
void addJerseyNumber(
    Extent& extent, const PaintReachContext& context, QPointF centre, const StrategyObject& player)
{
    const JsonMap& p = player.properties();
    const QString text = ObjectProperties::text(p, "jerseyNumber").value_or(QString());
    if (text.isEmpty())
        return;
    const QRectF box = numberBox(text, 12 * context.objectScale,
        ObjectProperties::color(p, "numberColor").value_or(0xFFFFFFFF));
    // Copied from the layer cache: a pixel for the edge, one for the copy.
    Turn(centre, -context.viewRotation).addRect(extent, box, 2 * devicePixel(context));
}

void addStandardPlayer(Extent& extent, const PaintReachContext& context, QPointF c, double r,
    const StrategyObject& player, const ObjectState& state)
{
    const double s = context.objectScale;
    // The body is copied from the sprite cache: a pixel for its edge, one for the copy.
    const double edge = 2 * devicePixel(context);
    if (!(r >= 0) || !(s >= 0)) {
        // Mirrored by a negative size: the painter's own bound of every part at any turn.
        extent.addDisc(c, 2.5 * std::abs(r) + 10 * std::abs(s) + edge);
        return;
    }
    const Turn turn(c, state.rotation());
    extent.addDisc(c, r + s / 2 + edge);
    // The arms: an arc of 1.6 r about a point 0.2 r ahead, behind the facing; its fill, its
    // two outlines and the round ends all lie within 3 scale of it.
    turn.addArc(extent, QPointF(0.2 * r, 0), 1.6 * r, pi / 2, pi, 3 * s + edge);
    if (ObjectProperties::flag(player.properties(), "hasTacklingShield").value_or(false))
        turn.addRect(extent, QRectF(r + 5 * s, -1.25 * r, 0.8 * r, 2.5 * r), edge);
}

// The car of the sport that draws its players itself.
void addCar(
    Extent& extent, const PaintReachContext& context, QPointF c, double r, const ObjectState& state)
{
    const double k = context.objectScale;
    const double edge = devicePixel(context);
    if (!(r >= 0) || !(k >= 0)) {
        extent.addDisc(c, 1.7 * std::abs(r) + 1.5 * std::abs(k) + edge);
        return;
    }
    const Turn turn(c, state.rotation());
    // A rounded rectangle is its inner rectangle grown by the corner radius.
    turn.addRect(extent, QRectF(QPointF(-1.05 * r, -0.45 * r), QPointF(1.05 * r, 0.45 * r)),
        0.35 * r + k / 2 + edge);
    const double corner = 0.0864 * r;
    const double halfLength = 0.308 * r - corner;
    const double halfWidth = 0.144 * r - corner;
    for (const double x : { -0.77 * r, 0.77 * r }) {
        for (const double y : { -0.8864 * r, 0.8864 * r })
            turn.addRect(extent,
                QRectF(
                    QPointF(x - halfLength, y - halfWidth), QPointF(x + halfLength, y + halfWidth)),
                corner + 0.4 * k + edge);
    }
    for (const double y : { -0.4 * r, 0.4 * r })
        extent.addDisc(turn.map(QPointF(1.092 * r, y)), 0.75 * k + edge);
    extent.addDisc(turn.map(QPointF(-1.33 * r, 0)), 0.3 * r + edge);
}

// The round balls drawn as a disc of (radius + pad) x scale, a glyph over it and maybe a rim.
struct GlyphBall {
    const char* activityId;
    double pad;
    double glyphSize; // of the disc's radius
    char32_t glyph;
    double rimWidth; // of the scale
};

const GlyphBall* glyphBallOf(const QString& activityId)
{
    static const GlyphBall balls[] = {
        { "soccer", 4, 2.6, MaterialIcons::ballGlyph().codePoint, 0 },
        { "handball", 4, 2.6, MaterialIcons::ballGlyph().codePoint, 0 },
        { "tchoukball", 4, 2.6, MaterialIcons::ballGlyph().codePoint, 0 },
        { "rocketLeague", 4, 2.6, MaterialIcons::ballGlyph().codePoint, 0 },
        { "tennis", 4, 2.4, MaterialIcons::sportsTennis().codePoint, 0 },
        { "baseball", 4, 2.5, MaterialIcons::sportsBaseball().codePoint, 0 },
        { "basketball", 6, 2.5, MaterialIcons::sportsBasketball().codePoint, 1.5 },
        { "volleyball", 8, 2.5, MaterialIcons::sportsVolleyball().codePoint, 1.5 },
    };
    for (const GlyphBall& ball : balls) {
        if (activityId == QLatin1String(ball.activityId))
            return &ball;
    }
    return nullptr;
}

// False when the activity draws its ball in a way not known here.
bool addBall(Extent& extent, const PaintReachContext& context, const Activity& activity, QPointF c,
    double r, const ObjectState& state)
{
    const double s = context.objectScale;
    const double edge = devicePixel(context);
    const QString id = activity.id();
    if (const GlyphBall* ball = glyphBallOf(id)) {
        const double R = (r + ball->pad) * s;
        extent.addDisc(c, std::abs(R) + ball->rimWidth * std::abs(s) / 2 + edge);
        // The glyph turns with the ball.
        const Turn turn(c, state.rotation());
        for (const QPointF& corner : centredIconGlyphHull(ball->glyph, ball->glyphSize * R))
            extent.addDisc(turn.map(corner), edge);
        return true;
    }
    const double R = std::abs(r);
    const double pen = std::abs(s);
    if (id == QLatin1String("other") || id == QLatin1String("tableTennis")) {
        extent.addDisc(c, R + pen / 2 + edge);
        return true;
    }
    if (id == QLatin1String("badminton")) {
        // The feathers' square caps reach past their ends.
        extent.addDisc(
            c, std::max(R + pen / 2, std::hypot(0.95 * R + 0.4 * pen, 0.4 * pen)) + edge);
        return true;
    }
    const Turn turn(c, state.rotation());
    if (id == QLatin1String("rugby")) {
        turn.addEllipse(extent, QPointF(), R, R / 2, pen / 2 + edge);
        // The seams end outside the oval, with square caps.
        for (const double x : { -0.7 * r, 0.7 * r }) {
            for (const double y : { -0.4 * r, 0.4 * r })
                extent.addDisc(turn.map(QPointF(x, y)), 0.4 * std::sqrt(2.0) * pen + edge);
        }
        turn.addRect(extent, QRectF(QPointF(-0.3 * r, -0.15 * r), QPointF(0.3 * r, 0.15 * r)),
            0.3 * pen + edge);
        return true;
    }
    if (id == QLatin1String("americanFootball")) {
        turn.addEllipse(extent, QPointF(), R, R / 2, pen / 2 + edge);
        turn.addRect(extent, QRectF(QPointF(-0.44 * r, -0.16 * r), QPointF(0.44 * r, 0.16 * r)),
            0.45 * pen + edge);
        return true;
    }
    // These draw no ball of their own on the field.
    return id == QLatin1String("dancing") || id == QLatin1String("theater")
        || id == QLatin1String("synchronized_swimming");
}

std::shared_ptr<const Activity> activityOf(const QString& id)
{
    if (!ActivityLookup::hasInstance())
        return nullptr;
    return ActivityLookup::instance().tryGet(id);
}

} // namespace

std::optional<QRectF> ofBody(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    if (!(context.zoom > 0) || !std::isfinite(context.zoom) || !std::isfinite(context.objectScale))
        return std::nullopt;
    const std::optional<ObjectGeometryService::BodyPlacement> placement
        = placementOf(context, object, state);
    if (!placement)
        return std::nullopt;
    const QPointF c = placement->anchor;
    const double r = placement->visualRadius;
    const double s = context.objectScale;
    const double edge = devicePixel(context);
    const JsonMap& p = object.properties();
    Extent extent;
    switch (object.type()) {
    case StrategyObjectType::player: {
        addInAirShadow(extent, context, c, state, r);
        const std::shared_ptr<const Activity> activity = activityOf(context.activityId);
        if (activity && activity->usesCustomPlayerRendering()) {
            if (activity->id() != QLatin1String("rocketLeague"))
                return std::nullopt;
            addCar(extent, context, c, r, state);
        } else {
            addStandardPlayer(extent, context, c, r, object, state);
        }
        addJerseyNumber(extent, context, c, object);
        break;
    }
    case StrategyObjectType::ball: {
        addInAirShadow(extent, context, c, state, r);
        const std::shared_ptr<const Activity> activity = activityOf(context.activityId);
        if (activity && !addBall(extent, context, *activity, c, r, state))
            return std::nullopt;
        break;
    }
    case StrategyObjectType::marker:
    case StrategyObjectType::cone: {
        const QString markerType = object.type() == StrategyObjectType::cone
            ? QStringLiteral("cone")
            : ObjectProperties::text(p, "markerType").value_or(QStringLiteral("circle"));
        if (markerType == QLatin1String("cone")) {
            // A ring out to the radius, and an outline of half a scale on it.
            extent.addDisc(c, std::abs(r) + 0.25 * std::abs(s) + edge);
        } else {
            // Plain markers keep their own size, whatever the geometry says.
            const double own = (markerType == QLatin1String("circle") ? 10.0 : 8.0) * s;
            extent.addDisc(c, std::abs(own) + edge);
        }
        break;
    }
    case StrategyObjectType::tacklingBag:
        extent.addDisc(c, std::abs(r) + std::abs(s) / 2 + edge);
        break;
    case StrategyObjectType::triangleCone: {
        // Miter joins at 60 degree corners reach a pen width past them.
        const Turn upright(c, -context.viewRotation);
        for (const QPointF corner :
            { QPointF(0, -r), QPointF(-0.866 * r, 0.5 * r), QPointF(0.866 * r, 0.5 * r) })
            extent.addDisc(upright.map(corner), 0.5 * std::abs(s) + edge);
        break;
    }
    case StrategyObjectType::crossMark: {
        // Square corners with miter joins: each bar grown by half the pen.
        const double pen = 0.25 * std::abs(s);
        const Turn upright(c, -context.viewRotation);
        const double thin = 0.15 * std::abs(r) + pen;
        const double wide = std::abs(r) + pen;
        upright.addRect(extent, QRectF(QPointF(-thin, -wide), QPointF(thin, wide)), edge);
        upright.addRect(extent, QRectF(QPointF(-wide, -thin), QPointF(wide, thin)), edge);
        break;
    }
    default:
        return std::nullopt;
    }
    if (!extent.isBounded() || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return std::nullopt;
    // Nothing drawn (a grounded ball of a sport without one): an empty reach.
    return extent.isEmpty() ? QRectF(c, QSizeF()) : extent.rect();
}

} // namespace velmora::PaintedReach
