#include "presentation/painters/equipment_painter.h"
#include "presentation/painters/label_painter.h"
#include "presentation/painters/measure_painter.h"
#include "presentation/painters/player_painter.h"
#include "presentation/painters/zone_painter.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/painting/layer_cache.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace velmora {
namespace {

using std::numbers::pi;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr int64_t red = 0xFFFF0000;
constexpr int64_t blue = 0xFF0000FF;

QImage paint(const std::function<void(QPainter&)>& draw, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(white);
    QPainter p(&image);
    draw(p);
    p.end();
    return image;
}

ObjectGeometry at(QPointF c, std::optional<double> radius)
{
    ObjectGeometry g;
    g.anchor = c;
    g.visualRadius = radius;
    return g;
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isDark(QRgb c)
{
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

TEST(EquipmentPainter, ConeRingRunsFrom6To16WithBlackEdges)
{
    const QImage image = paint(
        [](QPainter& p) { EquipmentPainter::renderCone(p, red, at(QPointF(200, 150), 16), 2.0); });
    EXPECT_EQ(image.pixel(200, 150), white); // open centre
    EXPECT_EQ(image.pixel(200 + 4, 150), white);
    EXPECT_TRUE(isRed(image.pixel(200 + 11, 150)));
    // The 1 px outlines straddle two pixels: the darkest of three neighbours.
    auto darkAround = [&](int x) {
        int least = 255;
        for (int dx = -1; dx <= 1; ++dx)
            least = std::min(least, qRed(image.pixel(x + dx, 150)));
        return least < 150;
    };
    EXPECT_TRUE(darkAround(200 + 16));
    EXPECT_TRUE(darkAround(200 + 6));
    EXPECT_FALSE(darkAround(200 + 11));
    EXPECT_EQ(image.pixel(200 + 19, 150), white);
}

TEST(EquipmentPainter, MarkersFollowTheScaleNotTheGeometry)
{
    const QImage image = paint([](QPainter& p) {
        EquipmentPainter::renderMarker(
            p, red, at(QPointF(100, 100), 40), QStringLiteral("circle"), 1);
        EquipmentPainter::renderMarker(
            p, red, at(QPointF(300, 100), 40), QStringLiteral("flag"), 1);
    });
    EXPECT_TRUE(isRed(image.pixel(109, 100)));
    EXPECT_EQ(image.pixel(112, 100), white);
    EXPECT_TRUE(isRed(image.pixel(307, 100)));
    EXPECT_EQ(image.pixel(310, 100), white);
}

TEST(EquipmentPainter, TriangleConePointsUpAndCrossKeepsItsShapeInEveryViewRotation)
{
    for (double view : { 0.0, pi, pi / 3 }) {
        const QImage image = paint([&](QPainter& p) {
            // A rotated view: the canvas turns, the triangle turns back.
            p.translate(200, 150);
            p.rotate(view * 180 / pi);
            p.translate(-200, -150);
            EquipmentPainter::renderTriangleCone(p, red, at(QPointF(200, 150), 40), 1, view);
        });
        EXPECT_TRUE(isRed(image.pixel(200, 150 - 30))) << view; // the frame near the top corner
        EXPECT_EQ(image.pixel(200, 150 + 35), white) << view; // below the base
        EXPECT_EQ(image.pixel(200, 150), white) << view; // the open middle
    }
    const QImage cross = paint([](QPainter& p) {
        EquipmentPainter::renderCrossMark(p, red, at(QPointF(200, 150), 40), 1, 0);
    });
    EXPECT_TRUE(isRed(cross.pixel(200, 150 - 30)));
    EXPECT_TRUE(isRed(cross.pixel(200 + 30, 150)));
    EXPECT_EQ(cross.pixel(200 + 20, 150 - 20), white);
}

TEST(PlayerPainter, ArmsBehindTheFacingShieldAheadNumberUpright)
{
    // Turned by pi/2 the player faces down: arms above, shield below.
    ObjectState state(ObjectState::Fields { .position = Position(0.5, 0.5), .rotation = pi / 2 });
    const QImage image = paint([&](QPainter& p) {
        PlayerPainter::renderPlayer(
            p, at(QPointF(200, 150), 20), true, QString(), 0xFFFFFFFF, 1, 0, state, blue);
    });
    // the arm arc passes the back at distance 1.6 r - 0.2 r... its far point is (0.2r - 1.6r)
    // along the facing: 28 px above the centre.
    const QRgb arm = image.pixel(200, 150 - 28);
    EXPECT_GT(qBlue(arm), 200);
    EXPECT_LT(qRed(arm), 60);
    EXPECT_TRUE(isDark(image.pixel(200, 150 + 20 + 5 + 8))); // shield
    EXPECT_EQ(image.pixel(200, 150 + 45), white); // beyond the shield
    EXPECT_EQ(image.pixel(200, 150 + 20 + 5 + 8 + 20), white);

    // The number stays horizontal on screen: with the view turned by pi/2 the glyphs of "11"
    // keep their extent along the screen's x axis.
    auto numberBox = [&](double view) {
        const QImage n = paint([&](QPainter& p) {
            p.translate(200, 150);
            p.rotate(view * 180 / pi);
            p.translate(-200, -150);
            PlayerPainter::renderJerseyNumber(
                p, QPointF(200, 150), QStringLiteral("111"), 0xFF000000, 3, view);
        });
        QRect box;
        for (int y = 0; y < n.height(); ++y)
            for (int x = 0; x < n.width(); ++x)
                if (isDark(n.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect upright = numberBox(0);
    const QRect turned = numberBox(pi / 2);
    EXPECT_GT(upright.width(), upright.height());
    EXPECT_NEAR(turned.width(), upright.width(), 2);
    EXPECT_NEAR(turned.height(), upright.height(), 2);
}

TEST(PlayerPainter, InAirShadowOpacity)
{
    const struct {
        Json custom;
        double opacity;
    } cases[] = { { { { "inAirProgress", 1 } }, 0.3 },
        { { { "inAirProgress", 0 }, { "inAir", true } }, 0.0 }, { { { "inAir", true } }, 0.3 },
        { Json::object(), 0.0 }, { { { "inAir", "yes" } }, 0.0 } };
    for (const auto& row : cases)
        EXPECT_DOUBLE_EQ(PlayerPainter::inAirShadowOpacity(ObjectState(
                             ObjectState::Fields { .customProperties = JsonMap(row.custom) })),
            row.opacity)
            << row.custom.dump();
    const QImage image = paint([](QPainter& p) {
        PlayerPainter::renderInAirShadow(p, QPointF(200, 150),
            ObjectState(
                ObjectState::Fields { .customProperties = JsonMap(Json { { "inAir", true } }) }),
            20);
    });
    const int centre = qRed(image.pixel(200, 150));
    EXPECT_LT(centre, 230);
    EXPECT_GT(centre, 150);
    EXPECT_EQ(image.pixel(200, 150 + 60), white);
}

TEST(ZonePainter, HatchingStaysInsideTheClip)
{
    const Json bounds { { "left", 0.25 }, { "top", 0.25 }, { "width", 0.5 }, { "height", 0.5 } };
    const QImage image = paint([&](QPainter& p) {
        ZonePainter::renderAreaHighlight(p, QSizeF(400, 300), bounds,
            ZonePainter::ZoneStyle { 0x00000000, blue, QStringLiteral("diagonal"), 2, {} }, 1, 0);
    });
    int hatched = 0;
    for (int x = 110; x < 290; ++x)
        hatched += image.pixel(x, 150) != white;
    EXPECT_GT(hatched, 10); // lines every 10 px across the middle row
    for (int x = 0; x < 95; ++x)
        EXPECT_EQ(image.pixel(x, 150), white) << x;
    for (int y = 0; y < 70; ++y)
        EXPECT_EQ(image.pixel(200, y), white) << y;
    const QImage solid = paint([&](QPainter& p) {
        ZonePainter::renderAreaHighlight(p, QSizeF(400, 300), bounds,
            ZonePainter::ZoneStyle { 0x00000000, blue, QStringLiteral("solid"), 2, {} }, 1, 0);
    });
    for (int x = 110; x < 290; ++x)
        EXPECT_EQ(solid.pixel(x, 150), white);
}

TEST(ZonePainter, PolygonNeedsThreeFiniteVerticesAndIsLabelledAtTheirMean)
{
    const Json two = Json::array({ Json { { "x", 0.1 }, { "y", 0.1 } },
        Json { { "x", 0.9 }, { "y", 0.1 } }, Json { { "x", "a" }, { "y", 0.9 } } });
    const QImage none = paint([&](QPainter& p) {
        ZonePainter::renderPolygonAnnotation(p, QSizeF(400, 300), two,
            ZonePainter::ZoneStyle { red, red, QStringLiteral("solid"), 2, {} }, 1, 0);
    });
    for (int x = 0; x < 400; x += 7)
        EXPECT_EQ(none.pixel(x, 30), white);
    const Json three = Json::array({ Json { { "x", 0.1 }, { "y", 0.1 } },
        Json { { "x", 0.9 }, { "y", 0.1 } }, Json { { "x", 0.5 }, { "y", 0.9 } } });
    const QImage drawn = paint([&](QPainter& p) {
        ZonePainter::renderPolygonAnnotation(p, QSizeF(400, 300), three,
            ZonePainter::ZoneStyle { red, red, QStringLiteral("solid"), 2, QStringLiteral("A") }, 1,
            0);
    });
    EXPECT_TRUE(isRed(drawn.pixel(200, 60)));
    // The label's dark ink (red has a contrast below 3 against white: a dark plate) sits at the
    // mean (200, 110).
    EXPECT_FALSE(isRed(drawn.pixel(200, 110)));
}

TEST(ZonePainter, APolygonsOutlineHasSharpCorners)
{
    // Outlines 10 px wide with nothing inside, on a 500 x 500 canvas.
    const auto outline = [](const Json& vertices) {
        return paint(
            [&](QPainter& p) {
                ZonePainter::renderPolygonAnnotation(p, QSizeF(500, 500), vertices,
                    ZonePainter::ZoneStyle { 0x00000000, blue, QStringLiteral("solid"), 10, {} }, 1,
                    0);
            },
            QSize(500, 500));
    };
    // A right angle at (100, 100): the mitred corner fills the outer square (95..100, 95..100),
    // a bevel would cut it off.
    const QImage corner = outline(Json::array({ Json { { "x", 0.2 }, { "y", 0.2 } },
        Json { { "x", 0.6 }, { "y", 0.2 } }, Json { { "x", 0.2 }, { "y", 0.6 } } }));
    EXPECT_EQ(corner.pixel(96, 96), qRgb(0, 0, 255));
    EXPECT_EQ(corner.pixel(94, 94), white); // beyond the stroke
    // A corner sharper than the miter limit (a tip 12 half pens out) is bevelled, not drawn as
    // a long spike.
    const QImage spike = outline(Json::array({ Json { { "x", 0.2 }, { "y", 0.5 } },
        Json { { "x", 0.8 }, { "y", 0.45 } }, Json { { "x", 0.8 }, { "y", 0.55 } } }));
    EXPECT_EQ(spike.pixel(103, 250), qRgb(0, 0, 255));
    EXPECT_EQ(spike.pixel(80, 250), white);
}

TEST(LabelPainter, CentredLabelStartsAtAQuarterOfTheBoxAndShrinksTo8)
{
    EXPECT_DOUBLE_EQ(
        LabelPainter::centeredLabelFontSize(QStringLiteral("Box"), black, 40, 1, 200), 10);
    const QString longText = QStringLiteral("a very long label that never fits in its box");
    EXPECT_DOUBLE_EQ(LabelPainter::centeredLabelFontSize(longText, black, 40, 1, 30), 8);
    // Turned by a quarter, a wide flat zone lays its label out against the height.
    const QImage flat = paint([&](QPainter& p) {
        LabelPainter::renderCenteredLabel(
            p, QStringLiteral("MMMMMMMMMM"), black, 40, 380, 200, 150, 1, 0);
    });
    const QImage quarter = paint([&](QPainter& p) {
        LabelPainter::renderCenteredLabel(
            p, QStringLiteral("MMMMMMMMMM"), black, 40, 380, 200, 150, 1, pi / 2);
    });
    auto inkRows = [](const QImage& image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != white) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_GT(inkRows(quarter), inkRows(flat) * 2); // wrapped into a column
}

TEST(LabelPainter, TextAnnotationSitsOnItsPlateAtTheAnchor)
{
    const QImage image = paint([](QPainter& p) {
        LabelPainter::renderText(
            p, QSizeF(400, 300), black, Position(0.25, 0.5), QStringLiteral("Go"), 1, 0);
    });
    // the plate starts 6 px before the anchor and is light for black ink
    const QRgb plate = image.pixel(100 - 4, 150 + 2);
    EXPECT_GT(qRed(plate), 230);
    bool ink = false;
    for (int x = 100; x < 140; ++x)
        for (int y = 150; y < 175; ++y)
            ink = ink || isDark(image.pixel(x, y));
    EXPECT_TRUE(ink);
}

FieldConfiguration rugby(bool half = false)
{
    return FieldConfiguration(FieldConfiguration::Fields { .length = 100,
        .width = 70,
        .sportSpecificProperties = JsonMap(Json { { "halfFieldMode", half } }) });
}

TEST(FieldMeasurement, MetresAndEndpoints)
{
    EXPECT_DOUBLE_EQ(
        FieldMeasurement::distanceMeters(rugby(), Position(0.1, 0.5), Position(0.4, 0.5)), 30);
    EXPECT_DOUBLE_EQ(
        FieldMeasurement::distanceMeters(rugby(true), Position(0.1, 0.5), Position(0.4, 0.5)), 15);
    const FieldConfiguration flat(FieldConfiguration::Fields { .length = 0, .width = 70 });
    EXPECT_EQ(FieldMeasurement::metersPerUnitX(flat), 0);
    EXPECT_EQ(FieldMeasurement::distanceMeters(flat, Position(0.1, 0.5), Position(0.4, 0.5)), 0);
    EXPECT_EQ(FieldMeasurement::endpointAtDistance(flat, Position(0, 0), Position(0.3, 0.2), 5),
        Position(0.3, 0.2));
    EXPECT_EQ(
        FieldMeasurement::endpointAtDistance(rugby(), Position(0.2, 0.2), Position(0.2, 0.2), 10),
        Position(0.30000000000000004, 0.2));
    EXPECT_EQ(FieldMeasurement::endpointAtDistance(rugby(), Position(0, 0), Position(0.3, 0), -1),
        Position(0.3, 0));
    EXPECT_EQ(MeasurePainter::measureLabelString(QStringLiteral("  Pass "), 12.5),
        QStringLiteral("Pass · 12.5 m"));
    EXPECT_EQ(
        MeasurePainter::measureLabelString(QStringLiteral("   "), 12.5), QStringLiteral("12.5 m"));
}

TEST(MeasurePainter, LabelsTheLengthAndLeavesAGapForIt)
{
    const StrategyObject measure(StrategyObject::Fields { .type = StrategyObjectType::measure,
        .color = red,
        .properties = JsonMap(Json { { "endDx", 0.3 }, { "endDy", 0.0 } }) });
    const ObjectState state = ObjectState::atPosition(Position(0.1, 0.5));
    const QImage image = paint([&](QPainter& p) {
        MeasurePainter::renderMeasure(p, QSizeF(400, 300), rugby(), measure, state, 1, 0);
    });
    EXPECT_TRUE(isRed(image.pixel(48, 150))); // the line near the start
    EXPECT_TRUE(isRed(image.pixel(40, 150 - 5))); // the tick across the start
    // the label's middle: a light halo around red glyphs, no line running through it
    int redInMiddle = 0;
    for (int x = 95; x < 105; ++x)
        redInMiddle += isRed(image.pixel(x, 150));
    EXPECT_LT(redInMiddle, 10);
    // A radius measure shorter than half a pixel: no circle, only the line and the dot (the
    // label sits over both, so look beside it).
    const QImage dot = paint([&](QPainter& p) {
        MeasurePainter::paintMeasureShape(p, red, QPointF(200.2, 150), QString(),
            QStringLiteral("solid"), QStringLiteral("radius"), 1, 2, 0, 0, QPointF(200, 150));
    });
    const QImage ring = paint([&](QPainter& p) {
        MeasurePainter::paintMeasureShape(p, red, QPointF(300, 150), QString(),
            QStringLiteral("solid"), QStringLiteral("radius"), 1, 2, 5, 0, QPointF(200, 150));
    });
    int dotRed = 0;
    int ringRed = 0;
    for (int y = 0; y < 300; ++y) {
        dotRed += isRed(dot.pixel(200, y));
        ringRed += isRed(ring.pixel(200, y));
    }
    EXPECT_EQ(dotRed, 0); // the dot hides under the "0 m" label, no circle crosses x = 200
    EXPECT_GT(ringRed, 0); // the dashed circle of radius 100 does
}

TEST(MeasurePainter, LiningDashesAndLabels)
{
    const StrategyObject lining(StrategyObject::Fields { .type = StrategyObjectType::lining,
        .color = red,
        .properties = JsonMap(Json { { "lineStyle", "dashed" }, { "lineWidth", 4 } }) });
    const QImage image = paint([&](QPainter& p) {
        MeasurePainter::renderLining(
            p, QSizeF(400, 300), lining, ObjectState::atPosition(Position(0.5, 0.5)), 1, 0);
    });
    // dashes of 12 with gaps of 8 down the line at x = 200
    EXPECT_TRUE(isRed(image.pixel(200, 6)));
    EXPECT_EQ(image.pixel(200, 16), white);
    EXPECT_TRUE(isRed(image.pixel(200, 26)));
    const StrategyObject vertical(StrategyObject::Fields { .type = StrategyObjectType::lining,
        .color = red,
        .properties = JsonMap(Json { { "orientation", "vertical" }, { "labelText", " " } }) });
    const QImage labelled = paint([&](QPainter& p) {
        p.translate(60, 0);
        MeasurePainter::renderLining(
            p, QSizeF(280, 300), vertical, ObjectState::atPosition(Position(0.5, 0.5)), 1, 0);
    });
    EXPECT_TRUE(isRed(labelled.pixel(200, 150)));
    // a blank label still shows its plate beyond the left end
    EXPECT_NE(labelled.pixel(50, 150), white);
}

// Playback moves a lining a fraction of a pixel per step: its kept dashes are reused at each
// sub-pixel phase, so what it keeps is bounded by the phases, not by how long it moves.
TEST(MeasurePainter, AMovingLiningKeepsItsDashesOncePerPhase)
{
    const StrategyObject lining(StrategyObject::Fields { .type = StrategyObjectType::lining,
        .color = red,
        .properties = JsonMap(Json { { "lineStyle", "dashed" }, { "lineWidth", 4 } }) });
    LayerCache& cache = LayerCache::instance();
    cache.clear();
    const std::size_t before = cache.renderCount();
    QImage last;
    constexpr int steps = 300;
    for (int i = 0; i < steps; ++i) {
        last = paint([&](QPainter& p) {
            MeasurePainter::renderLining(p, QSizeF(400, 300), lining,
                ObjectState::atPosition(Position(0.25 + i * 0.0011, 0.5)), 1, 0);
        });
    }
    // 17 rounded phases along x (0 to 16 sixteenths), one across y
    EXPECT_LE(cache.renderCount() - before, 17u);
    EXPECT_LE(cache.size(), 17u);
    // still drawn where the last step put it: x = 400 * (0.25 + 299 * 0.0011) = 231.6
    EXPECT_TRUE(isRed(last.pixel(231, 6)));
    EXPECT_EQ(last.pixel(231, 16), white);
    EXPECT_EQ(last.pixel(200, 6), white);
    cache.clear();
}

} // namespace
} // namespace velmora
