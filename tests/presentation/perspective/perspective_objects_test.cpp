/*
 * Checks how the objects of a play appear in the perspective view, largely by painting small
 * frames and reading pixels back. Several tests paint a reference frame, such as bare ground, and
 * count the pixels that change when an object is added; others project a field position with the
 * camera used for painting and sample the colour there. Some skip painting and check path runs,
 * arm polygons, dash lists and label texts directly. The two text tests share the TextShadowCache
 * singleton, so they clear it first and compare counter differences, not totals.
 */
#include "presentation/painters/perspective/perspective_text.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "presentation/perspective/perspective_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using namespace perspective_test;

std::shared_ptr<const Perspective3DScene> plainGround(int64_t color)
{
    auto scene = std::make_shared<Perspective3DScene>();
    scene->groundStyle.pattern = GroundPattern::solidColor;
    scene->groundStyle.color = color;
    return scene;
}

// An object of each kind with the properties its renderer reads, anchored at (x, y).
StrategyObject sampleOf(
    StrategyObjectType kind, const QString& id, double x, double y, int64_t color = 0xFF000000)
{
    // Drawing, area and polygon carry absolute field positions built from x and y, so a caller
    // passes the same x and y here and to stateAt. An offset of 0.02 is 2 m along the field but
    // 1.4 m across it. The measure stores just the offset of its end.
    Json properties = Json::object();
    switch (kind) {
    case StrategyObjectType::player:
        properties
            = { { "jerseyNumber", "9" }, { "playerName", "Ann" }, { "hasTacklingShield", true } };
        break;
    case StrategyObjectType::drawing:
        properties
            = { { "points",
                    Json::array({ { { "x", x - 0.02 }, { "y", y } },
                        { { "x", x }, { "y", y + 0.02 } }, { { "x", x + 0.02 }, { "y", y } } }) },
                  { "drawingType", "arrow" }, { "pathKind", "catmullRom" } };
        break;
    case StrategyObjectType::annotation:
        properties = { { "annotationText", "Press here" } };
        break;
    case StrategyObjectType::areaHighlight:
        properties = { { "bounds",
                           { { "left", x - 0.02 }, { "top", y - 0.02 }, { "width", 0.04 },
                               { "height", 0.04 } } },
            { "fillPattern", "crosshatch" }, { "labelText", "Zone" } };
        break;
    case StrategyObjectType::polygonAnnotation:
        properties = { { "vertices",
                           Json::array({ { { "x", x - 0.02 }, { "y", y - 0.02 } },
                               { { "x", x + 0.02 }, { "y", y - 0.02 } },
                               { { "x", x }, { "y", y + 0.03 } } }) },
            { "fillPattern", "diagonal" }, { "labelText", "Gap" } };
        break;
    case StrategyObjectType::measure:
        properties = { { "endDx", 0.05 }, { "endDy", 0.02 }, { "measureMode", "radius" },
            { "labelText", "Pass" } };
        break;
    case StrategyObjectType::lining:
        properties = { { "orientation", "horizontal" }, { "lineStyle", "dashed" } };
        break;
    default:
        break;
    }
    return objectOf(kind, id, color, properties);
}

// Two tests loop over this list, so a new kind is covered by them only once it is added here.
constexpr StrategyObjectType allKinds[] = { StrategyObjectType::player, StrategyObjectType::ball,
    StrategyObjectType::drawing, StrategyObjectType::annotation, StrategyObjectType::marker,
    StrategyObjectType::cone, StrategyObjectType::areaHighlight, StrategyObjectType::tacklingBag,
    StrategyObjectType::triangleCone, StrategyObjectType::polygonAnnotation,
    StrategyObjectType::crossMark, StrategyObjectType::lining, StrategyObjectType::measure };

// Each kind alone, 8 m ahead of the eye: it is drawn; 8 m behind: only the kinds that the view
// still hands to their renderer may draw, and here they lie wholly behind the eye.
TEST(PerspectiveObjects, EveryKindDrawnAheadAndNothingFromBehind)
{
    const auto ground = plainGround(0xFF808080);
    Play empty;
    empty.scene = ground;
    const auto camera = cameraAt(0.5, 0.5);
    const QImage bare = paintOf(empty.painter(camera));
    for (StrategyObjectType kind : allKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Play ahead;
        ahead.scene = ground;
        ahead.add(sampleOf(kind, "o", 0.58, 0.5), stateAt(0.58, 0.5));
        EXPECT_GT(differingPixels(paintOf(ahead.painter(camera)), bare), 20);
        Play behind;
        behind.scene = ground;
        behind.add(sampleOf(kind, "o", 0.42, 0.5), stateAt(0.42, 0.5));
        if (kind == StrategyObjectType::annotation)
            continue; // a text stands at its clamped point, behind or not
        if (kind == StrategyObjectType::lining)
            continue; // a lining spans the whole width, beside the eye too
        EXPECT_EQ(differingPixels(paintOf(behind.painter(camera)), bare), 0);
    }
}

// Every kind with its properties, seen from in front, beside, behind and from the near plane,
// at both sizes: nothing throws or trips the sanitizers.
TEST(PerspectiveObjects, EveryKindFromEverySide)
{
    Play play;
    play.scene = std::make_shared<Perspective3DScene>(SoccerActivity().createPerspective3DScene(
        SoccerActivity().createDefaultFieldConfiguration()));
    int i = 0;
    for (StrategyObjectType kind : allKinds) {
        // States are filed by id, so each object needs its own: the counter for the one on the
        // ground, "air" and the counter for its twin in the air, 1.4 m aside.
        play.add(sampleOf(kind, QString::number(i), 0.5, 0.5), stateAt(0.5, 0.5));
        play.add(sampleOf(kind, QString("air%1").arg(i), 0.5, 0.52),
            stateAt(0.5, 0.52, Json { { "inAir", true } }));
        ++i;
    }
    // With the objects near x 0.5, the eye stands 20 m before them, 14 m to the side, then 20 m
    // past them looking away and looking back. The last three are the tight ones: 0.5 m short,
    // about where the near plane cuts, exactly on the grounded objects, and between them and the
    // airborne ones.
    for (const PerspectiveCamera& camera : { cameraAt(0.3, 0.5), cameraAt(0.5, 0.3, M_PI / 2),
             cameraAt(0.7, 0.5), cameraAt(0.7, 0.5, M_PI), cameraAt(0.5 - 0.5 / fieldLength, 0.5),
             cameraAt(0.5, 0.5), cameraAt(0.5, 0.51, -M_PI / 2) }) {
        paintOf(play.painter(camera));
        paintOf(play.painter(camera), QSize(1920, 1080));
    }
}

TEST(PerspectiveObjects, FarObjectsAtOpacityPointThree)
{
    const auto camera = cameraAt(0.0, 0.5);
    for (StrategyObjectType kind : { StrategyObjectType::marker, StrategyObjectType::crossMark }) {
        Play play;
        play.scene = plainGround(0xFFFFFFFF);
        play.add(sampleOf(kind, "far", 1.0, 0.5, 0xFF000000), stateAt(1.0, 0.5));
        const QImage image = paintOf(play.painter(camera));
        // The projection is dereferenced unchecked, so the sampled position has to lie ahead of
        // the eye, as it does here at 100 m. The expected red is 255 * 0.7 = 178.5, with 8 to
        // spare either way.
        const QPoint at
            = camera.projectToScreen(Position(1.0, 0.5), { 800, 600 })->screen.toPoint();
        // Black at alpha 0.3 over white.
        EXPECT_NEAR(image.pixelColor(at).red(), 255 * 0.7, 8) << static_cast<int>(kind);
    }
}

TEST(PerspectiveObjects, MarkerCircleAndFadedOutline)
{
    Play play;
    play.scene = plainGround(0xFFFFFFFF);
    play.add(objectOf(StrategyObjectType::marker, "m", 0xFF0000FF), stateAt(0.55, 0.5));
    const auto camera = cameraAt(0.5, 0.5);
    const QImage image = paintOf(play.painter(camera));
    const ProjectedPoint p = *camera.projectToScreen(Position(0.55, 0.5), { 800, 600 });
    // The expected radius is 0.8 times the scale, held between 3 and 30 px, so from a scale of
    // 37.5 up it stays at 30. The sample 3 px beyond it must be ground again: a circle that
    // outgrows the cap, or an outline that reaches that far, fails.
    const double radius = std::clamp(0.8 * p.scale, 3.0, 30.0);
    EXPECT_EQ(image.pixelColor(p.screen.toPoint()), QColor(0, 0, 255));
    EXPECT_EQ(
        image.pixelColor((p.screen + QPointF(radius + 3, 0)).toPoint()), QColor(255, 255, 255));
}

TEST(PerspectiveObjects, ConeLitSideAndTriangleConeTurns)
{
    const auto camera = cameraAt(0.5, 0.5);
    Play play;
    play.scene = plainGround(0xFF000000);
    play.add(objectOf(StrategyObjectType::cone, "c", 0xFFC80000), stateAt(0.53, 0.5));
    const QImage image = paintOf(play.painter(camera));
    // The last argument is a height in metres, so the sample sits 8 cm above the cone's ground
    // point, on its side. The cone's red is 0xC8 = 200, so more than 150 means over three quarters
    // of it is left; the black ground would give 0.
    const QPoint side
        = camera.projectToScreen(Position(0.53, 0.5), { 800, 600 }, 0.08)->screen.toPoint();
    // The side turned towards the eye at nearly full colour, over its dark base.
    EXPECT_GT(image.pixelColor(side).red(), 150);

    // A round cone looks the same at every rotation; a triangle cone does not.
    const auto turned = [&](StrategyObjectType kind, double rotation) {
        Play p;
        p.scene = plainGround(0xFF000000);
        ObjectState::Fields fields;
        fields.position = Position(0.53, 0.5);
        fields.rotation = rotation;
        p.add(objectOf(kind, "c", 0xFFC80000), ObjectState(fields));
        return paintOf(p.painter(camera));
    };
    EXPECT_EQ(
        differingPixels(turned(StrategyObjectType::cone, 0), turned(StrategyObjectType::cone, 1)),
        0);
    // One radian is about 57 degrees. A round cone hides that turn, while even a regular triangle
    // repeats only after 120 degrees, so the picture must change.
    EXPECT_GT(differingPixels(turned(StrategyObjectType::triangleCone, 0),
                  turned(StrategyObjectType::triangleCone, 1)),
        20);
}

TEST(PerspectiveObjects, CrossMarkIgnoresRotation)
{
    const auto camera = cameraAt(0.5, 0.5);
    const auto turned = [&](double rotation) {
        Play p;
        p.scene = plainGround(0xFF000000);
        ObjectState::Fields fields;
        fields.position = Position(0.53, 0.5);
        fields.rotation = rotation;
        p.add(objectOf(StrategyObjectType::crossMark, "x", 0xFFFFFF00), ObjectState(fields));
        return paintOf(p.painter(camera));
    };
    // 0.7 radians is about 40 degrees, while a cross with equal arms repeats only after 90, so a
    // mark that followed the rotation would differ here.
    const QImage upright = turned(0);
    EXPECT_EQ(differingPixels(upright, turned(0.7)), 0);
    const QPoint centre
        = camera.projectToScreen(Position(0.53, 0.5), { 800, 600 })->screen.toPoint();
    EXPECT_EQ(upright.pixelColor(centre), QColor(255, 255, 0));
}

TEST(PerspectiveObjects, TacklingBagFloatsOverItsShadow)
{
    const auto camera = cameraAt(0.5, 0.5);
    Play play;
    play.scene = plainGround(0xFFFFFFFF);
    play.add(objectOf(StrategyObjectType::tacklingBag, "bag", 0xFF0000C8),
        stateAt(0.56, 0.5, Json { { "inAir", true } }));
    const QImage image = paintOf(play.painter(camera));
    // Samples the frame straight above the bag's ground point, at a height in metres: 0 hits the
    // shadow and 2.0 the bag.
    const auto at = [&](double height) {
        return image.pixelColor(
            camera.projectToScreen(Position(0.56, 0.5), { 800, 600 }, height)->screen.toPoint());
    };
    // The shadow on the ground: black at 0.06 over white; the bag from 1.5 m to 2.7 m.
    EXPECT_NEAR(at(0).red(), 255 * 0.94, 4);
    // Equal red and blue mean a neutral grey, so none of the bag's blue has tinted the ground.
    EXPECT_EQ(at(0).red(), at(0).blue());
    EXPECT_GT(at(2.0).blue(), 150);
    EXPECT_LT(at(2.0).red(), 20);
}

TEST(PerspectiveObjects, GroundPathCutAtTheNearPlane)
{
    Play play;
    const auto camera = cameraAt(0.5, 0.5);
    const auto painter = play.painter(camera);
    const QSizeF size(800, 600);
    // Ahead, behind the eye, ahead again: two runs, each ending on the near plane.
    const std::vector<Position> path { { 0.6, 0.5 }, { 0.3, 0.5 }, { 0.6, 0.6 } };
    const auto runs = painter.groundPathRuns(path, size);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2);
    ASSERT_EQ(runs[1].size(), 2);
    // Finds where the segment from a to b reaches a depth of 0.5, by linear interpolation. With a
    // level camera the first segment runs from depth 10 to -20, the fraction is (0.5 - 10) / (-20
    // - 10), about 0.317, and x becomes 0.6 - 0.3 * 0.317 = 0.505, half a metre ahead of the eye.
    // The two ends must differ in depth, or the division is by zero.
    const auto onNearPlane = [&](const Position& a, const Position& b) {
        const double da = camera.getPitchedForwardDepth(a, size);
        const double db = camera.getPitchedForwardDepth(b, size);
        const Position c(a.x() + (b.x() - a.x()) * (0.5 - da) / (db - da),
            a.y() + (b.y() - a.y()) * (0.5 - da) / (db - da));
        return camera.projectToScreenClamped(c, size).screen;
    };
    // QPointF compares with a small tolerance, so the last digits of the two ways of computing a
    // cut need not agree.
    EXPECT_EQ(runs[0][0], camera.projectToScreenClamped(path[0], size).screen);
    EXPECT_EQ(runs[0][1], onNearPlane(path[0], path[1]));
    EXPECT_EQ(runs[1][0], onNearPlane(path[1], path[2]));
    EXPECT_EQ(runs[1][1], camera.projectToScreenClamped(path[2], size).screen);
    // One point makes no line, and a path that stays behind the eye leaves no piece to draw.
    EXPECT_TRUE(painter.groundPathRuns({ { 0.6, 0.5 } }, size).empty());
    EXPECT_TRUE(painter.groundPathRuns({ { 0.3, 0.5 }, { 0.4, 0.5 } }, size).empty());
}

TEST(PerspectiveObjects, DrawingWidthFollowsDepth)
{
    // A line across the view 100 m ahead: 2 x 0.3 x F / 100 px wide, F = 400 / tan(0.6).
    const auto camera = cameraAt(0.0, 0.5);
    Play empty;
    empty.scene = plainGround(0xFF000000);
    const QImage bare = paintOf(empty.painter(camera));
    // Measures a width by summing how much brighter each of 41 pixels in a column is than in the
    // bare frame, so soft edges count as fractions and a faded line counts by its opacity.
    // Subtracting the bare frame matters at 100 m: the eye is 1.7 m up, so the line lies only
    // about 10 px below the horizon and the column reaches into the sky.
    const auto widthOf = [&](double x, Json extra) {
        Json properties { { "points",
            Json::array({ { { "x", x }, { "y", 0.3 } }, { { "x", x }, { "y", 0.7 } } }) } };
        properties.update(extra);
        Play play;
        play.scene = plainGround(0xFF000000);
        play.add(
            objectOf(StrategyObjectType::drawing, "d", 0xFFFFFFFF, properties), stateAt(x, 0.5));
        const QImage image = paintOf(play.painter(camera));
        const QPoint mid = camera.projectToScreen(Position(x, 0.5), { 800, 600 })->screen.toPoint();
        double coverage = 0;
        for (int dy = -20; dy <= 20; ++dy)
            coverage += image.pixelColor(mid.x(), mid.y() + dy).redF()
                - bare.pixelColor(mid.x(), mid.y() + dy).redF();
        return coverage;
    };
    // The focal length in px is half the image width over the tangent of half the 1.2 field of
    // view, about 585.
    const double focal = 400 / std::tan(0.6);
    // At 100 m the width is 3.5 px, drawn at opacity 0.3; at 10 m it is capped at 8 px.
    EXPECT_NEAR(widthOf(1.0, Json::object()) / 0.3, 2 * 0.3 * focal / 100, 1.0);
    // Uncapped, 2 * 0.3 * 585 / 10 would be about 35 px.
    EXPECT_NEAR(widthOf(0.1, Json::object()), 8, 1.0);
    // A stroke width of 0.1 gives about 1.75 px, between the limits; 0.01 would give 0.18 px and
    // is raised to 1.
    EXPECT_NEAR(widthOf(0.1, Json { { "strokeWidth", 0.1 } }), 0.1 * 0.3 * focal / 10, 0.5);
    EXPECT_NEAR(widthOf(0.1, Json { { "strokeWidth", 0.01 } }), 1, 0.3); // at least 1 px
    // The alpha byte of the stroke colour has no effect.
    EXPECT_NEAR(widthOf(0.1, Json { { "strokeColor", 0x10FFFFFF } }), 8, 1.0);
}

TEST(PerspectiveObjects, AreaFillHatchingAndMissingShapes)
{
    const auto camera = cameraAt(0.0, 0.5);
    const auto paintArea = [&](StrategyObjectType kind, Json properties) {
        Play play;
        play.scene = plainGround(0xFFFFFFFF);
        play.add(objectOf(kind, "a", 0xFF000000, properties), stateAt(0.1, 0.5));
        return paintOf(play.painter(camera));
    };
    // The rectangle lies 8 to 14 m ahead and is 14 m wide across the line of sight, so the sample
    // at (0.11, 0.5) is its middle.
    const Json bounds { { "left", 0.08 }, { "top", 0.4 }, { "width", 0.06 }, { "height", 0.2 } };
    const QImage solid
        = paintArea(StrategyObjectType::areaHighlight, Json { { "bounds", bounds } });
    const QPoint inside
        = camera.projectToScreen(Position(0.11, 0.5), { 800, 600 })->screen.toPoint();
    EXPECT_NEAR(solid.pixelColor(inside).red(), 255 * 0.7, 3); // black fill at 0.3
    const QImage diagonal = paintArea(StrategyObjectType::areaHighlight,
        Json { { "bounds", bounds }, { "fillPattern", "diagonal" } });
    const QImage crossed = paintArea(StrategyObjectType::areaHighlight,
        Json { { "bounds", bounds }, { "fillPattern", "crosshatch" } });
    EXPECT_GT(differingPixels(solid, diagonal), 100);
    EXPECT_GT(differingPixels(diagonal, crossed), 100);
    // "dots" gets no hatching, so the area must match the plain fill pixel for pixel.
    EXPECT_EQ(differingPixels(solid,
                  paintArea(StrategyObjectType::areaHighlight,
                      Json { { "bounds", bounds }, { "fillPattern", "dots" } })),
        0);

    Play empty;
    empty.scene = plainGround(0xFFFFFFFF);
    const QImage bare = paintOf(empty.painter(camera));
    Json flat = bounds;
    flat["height"] = 0.0;
    // A missing shape and one without height leave no trace, though the object itself has a
    // position in view.
    for (const Json& properties : { Json::object(), Json { { "bounds", flat } } })
        EXPECT_EQ(
            differingPixels(paintArea(StrategyObjectType::areaHighlight, properties), bare), 0);
    const Json twoVertices { { "vertices",
        Json::array({ { { "x", 0.1 }, { "y", 0.4 } }, { { "x", 0.1 }, { "y", 0.6 } } }) } };
    EXPECT_EQ(
        differingPixels(paintArea(StrategyObjectType::polygonAnnotation, twoVertices), bare), 0);
    // Absurd bounds are hatched with a bounded number of lines.
    paintArea(StrategyObjectType::areaHighlight,
        Json { { "bounds", { { "left", 0 }, { "top", 0 }, { "width", 1e9 }, { "height", 1e9 } } },
            { "fillPattern", "crosshatch" } });
}

TEST(PerspectiveObjects, MeasureLabelsAndLiningDashes)
{
    struct Case {
        const char* caption;
        double meters;
        const char* label;
    } cases[] = { { "", 12.34, "12.3 m" }, { " A ", 12.34, "A \u00B7 12.3 m" },
        { "   ", 12.34, "12.3 m" }, { "", 0, "0 m" } };
    // The caption is trimmed before it is joined: " A " gives "A", a middle dot and the length,
    // and a caption of spaces gives the length alone. The length is shown with one decimal, 12.34
    // as 12.3, but zero has none. The strings go through fromUtf8 because the dot is outside
    // ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(PerspectiveViewPainter::measureLabel(QString::fromUtf8(c.caption), c.meters),
            QString::fromUtf8(c.label));

    // A horizontal lining across a 70 m wide field.
    const Position from(0.5, 0);
    const Position to(0.5, 1);
    const auto dashed = PerspectiveViewPainter::liningDashes(from, to, "dashed", 70);
    // A dash and its gap take 0.8 m. 87 of them fill 69.6 m of the 70, and the 88th dash gets the
    // remaining 0.4 m, so it ends exactly on the far point instead of being dropped or running
    // past it.
    ASSERT_EQ(dashed.size(), 88u);
    EXPECT_EQ(dashed.front().front(), from);
    EXPECT_NEAR(dashed.front().back().y(), 0.6 / 70, 1e-12);
    EXPECT_EQ(dashed.back().back(), to);
    // A dot and its gap take 0.1 m, which fits 700 times into 70 m.
    EXPECT_EQ(PerspectiveViewPainter::liningDashes(from, to, "dotted", 70).size(), 700u);
    const auto solid = PerspectiveViewPainter::liningDashes(from, to, "solid", 70);
    ASSERT_EQ(solid.size(), 1u);
    // The unbroken line still comes as 40 steps, not as two end points.
    EXPECT_EQ(solid[0].size(), 41u);
}

TEST(PerspectiveObjects, LiningDashesKeepTheirGapsAndNothingBesideThem)
{
    // A thin lining (2 px) across the field 6 m ahead, on a black ground: along the row through
    // it the dashes alternate with gaps of ground, and the rows a little above and below stay
    // ground.
    // 0.6 m dashes with 0.2 m gaps, 5 cm dots with 5 cm gaps, over some 8 m in view.
    const struct {
        const char* style;
        // Lowest counts accepted, set well under the expected ones. The view is about 8.2 m wide
        // at a distance of 6 m, which holds some 10 dashes at 0.8 m each with gap, or 82 dots at
        // 0.1 m. The gap shares of 0.25 and 0.5 are also required only in part, since pixels on
        // soft edges, with red from 64 to 128, count as neither dash nor gap.
        int least;
        double gaps;
    } styles[] = { { "dashed", 8, 0.15 }, { "dotted", 50, 0.3 } };
    for (const auto& [style, least, gaps] : styles) {
        SCOPED_TRACE(style);
        Play play;
        auto ground = std::make_shared<Perspective3DScene>();
        ground->groundStyle.color = 0xFF000000;
        play.scene = ground;
        play.add(objectOf(StrategyObjectType::lining, "lining", 0xFFFFFFFF,
                     Json { { "orientation", "horizontal" }, { "lineStyle", style },
                         { "lineWidth", 0.035 } }),
            stateAt(6 / fieldLength, 0.5));
        const auto camera = cameraAt(0, 0.5);
        const QImage image = paintOf(play.painter(camera), QSize(1600, 900));
        const int y = camera.projectToScreen(Position(6 / fieldLength, 0.5), { 1600, 900 })
                          ->screen.toPoint()
                          .y();
        int dashes = 0;
        int dark = 0;
        bool inDash = false;
        for (int x = 0; x < image.width(); ++x) {
            const int red = image.pixelColor(x, y).red();
            const bool lit = red > 128;
            // A dash is counted where a lit pixel follows an unlit one, so inDash is updated only
            // after this test. A dash cut by the left edge counts too, as inDash starts false.
            dashes += lit && !inDash ? 1 : 0;
            dark += red < 64 ? 1 : 0;
            inDash = lit;
        }
        EXPECT_GE(dashes, least);
        // A quarter of a dashed lining is gap, half of a dotted one.
        EXPECT_GE(dark, image.width() * gaps) << dark;
        // A 2 px line cannot reach 4 px from its row, so light there is smear or a misplaced dash;
        // red up to 8 is let through.
        for (const int off : { -4, 4 }) {
            int stray = 0;
            for (int x = 0; x < image.width(); ++x)
                stray += image.pixelColor(x, y + off).red() > 8 ? 1 : 0;
            EXPECT_EQ(stray, 0) << "row " << y + off;
        }
    }
}

TEST(PerspectiveObjects, ArmsFollowTheCamerasSide)
{
    Play play;
    const QSizeF size(800, 600);
    const auto player = objectOf(StrategyObjectType::player, "p");
    const auto armsSeenFrom = [&](double eyeX, double yaw) {
        const auto painter = play.painter(cameraAt(eyeX, 0.5, yaw));
        ObjectState::Fields fields;
        fields.position = Position(0.5, 0.5);
        fields.rotation = 0; // facing +x
        // The projected object is given the address of the player, so the player is declared
        // outside the lambda and outlives it.
        const PerspectiveProjectedObject o { &player, ObjectState(fields), {} };
        return painter.armGeometry(o, size, 0, 1.8);
    };
    // From behind (the eye at smaller x looking +x) the whole tube is in front of the body;
    // from in front, all of it behind. The two end caps are always there.
    for (const auto& [eyeX, yaw, front] :
        { std::tuple(0.4, 0.0, true), std::tuple(0.6, M_PI, false) }) {
        const auto arms = armsSeenFrom(eyeX, yaw);
        int caps = 0;
        for (const PerspectiveArmPolygon& polygon : arms) {
            // A cap is told by its 10 points; the other polygons are the quads of the tube, and
            // only those are checked for their side.
            if (polygon.points.size() == 10) {
                ++caps;
                continue;
            }
            EXPECT_EQ(polygon.isFront, front);
        }
        EXPECT_EQ(caps, 2);
        EXPECT_LT(arms.size(), 16u * 10u + 2u); // quads facing away are dropped
        // Depth never rises along the list, so painting it in order lays nearer pieces over
        // farther ones.
        for (std::size_t i = 1; i < arms.size(); ++i)
            EXPECT_GE(arms[i - 1].depth, arms[i].depth);
    }
}

TEST(PerspectiveObjects, HiddenObjectsLeftOutOnlyWhereNothingOfThemShows)
{
    // A red figure straight ahead and another object farther on the same line of sight. Where
    // the figure (or the shield it holds) hides it wholly the frame is the figure's alone; where
    // any of it shows past the outline (arms, a long name, a faded figure in front, a shield's
    // edge) the frame differs.
    const Json longName { { "playerName", "Someone with a name far wider than any figure" } };
    const Json shield { { "hasTacklingShield", true } };
    const struct {
        const char* name;
        double nearMeters;
        StrategyObjectType kind;
        double farMeters;
        // A sight line spreads with distance, so the offset is smaller where it passes the near
        // figure. The cone 1.2 m aside at 6 m passes the figure's 3 m at 0.6 m, outside the body.
        // In the shield rows the sight lines to the markers pass the figure's 1.2 m at 0.9 * 1.2 /
        // 2.2, about 0.49 m, and 1.4 * 1.2 / 2.2, about 0.76 m, on either side of the shield's
        // edge.
        double farAcross; // metres to the side
        Json properties;
        bool shows;
        // The defaults let the other rows leave out the last two values; the shield rows set both,
        // turning the figure by pi to face the eye.
        Json nearProperties = Json::object();
        double nearRotation = 0; // facing +x, away from the eye
    } cases[] = {
        { "cone behind", 3, StrategyObjectType::cone, 6, 0, Json::object(), false },
        { "triangle cone behind", 3, StrategyObjectType::triangleCone, 6, 0, Json::object(),
            false },
        { "bag behind", 3, StrategyObjectType::tacklingBag, 8, 0, Json::object(), false },
        { "marker behind", 3, StrategyObjectType::marker, 8, 0, Json::object(), false },
        { "figure far behind", 3, StrategyObjectType::player, 12, 0, Json::object(), false },
        { "arms past the outline", 3, StrategyObjectType::player, 5, 0,
            Json { { "jerseyNumber", "7" } }, true },
        { "name past the outline", 3, StrategyObjectType::player, 12, 0, longName, true },
        { "cone beside", 3, StrategyObjectType::cone, 6, 1.2, Json::object(), true },
        { "behind a faded figure", 20, StrategyObjectType::player, 40, 0, Json::object(), true },
        // Beside the body, under the shield held out towards the eye, or past its edge.
        { "marker behind a shield", 1.2, StrategyObjectType::marker, 2.2, 0.9, Json::object(),
            false, shield, M_PI },
        { "marker past a shield's edge", 1.2, StrategyObjectType::marker, 2.2, 1.4, Json::object(),
            true, shield, M_PI },
    };
    const auto camera = cameraAt(0, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        play.scene = plainGround(0xFF303030);
        ObjectState::Fields near;
        near.position = Position(c.nearMeters / fieldLength, 0.5);
        near.rotation = c.nearRotation;
        play.add(objectOf(StrategyObjectType::player, "near", 0xFFC80000, c.nearProperties),
            ObjectState(near));
        // Painted before the far object joins the play, as the reference for the near figure
        // alone.
        const QImage alone = paintOf(play.painter(camera));
        play.add(objectOf(c.kind, "far", 0xFF1565C0, c.properties),
            stateAt(c.farMeters / fieldLength, 0.5 + c.farAcross / fieldWidth));
        const QImage both = paintOf(play.painter(camera));
        int shown = 0;
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                const QRgb a = alone.pixel(x, y);
                const QRgb b = both.pixel(x, y);
                // Adds 0 or 1: the three channel differences are summed first and then compared. A
                // sum up to 6, such as 2 in each channel, is not counted.
                shown += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                        + std::abs(qBlue(a) - qBlue(b))
                    > 6;
            }
        }
        // Hiding must be complete, so a single changed pixel fails; showing must be plain, so a
        // handful is not enough.
        if (c.shows)
            EXPECT_GT(shown, 20);
        else
            EXPECT_EQ(shown, 0);
    }
}

TEST(PerspectiveObjects, AnnotationOnItsPlate)
{
    const auto camera = cameraAt(0.5, 0.5);
    const auto paintText = [&](Json properties) {
        Play play;
        play.scene = plainGround(0xFF000000);
        play.add(objectOf(StrategyObjectType::annotation, "t", 0xFF202020, properties),
            stateAt(0.6, 0.5));
        return paintOf(play.painter(camera));
    };
    Play empty;
    empty.scene = plainGround(0xFF000000);
    const QImage bare = paintOf(empty.painter(camera));
    EXPECT_EQ(differingPixels(paintText(Json::object()), bare), 0);
    EXPECT_EQ(differingPixels(paintText(Json { { "annotationText", "" } }), bare), 0);
    // Dark ink stands on the light plate: the plate's margin left of the text is light.
    const QImage image = paintText(Json { { "annotationText", "Go" } });
    const ProjectedPoint at = camera.projectToScreenClamped(Position(0.6, 0.5), { 800, 600 });
    // The style has to match the painter's, as the sample below depends on the laid-out width. The
    // font size is 1.2 times the scale, held between 6 and 32 px, so it stays at 32 from a scale
    // of about 26.7 up.
    const PerspectiveTextStyle style { .fontSize = std::clamp(24 * 0.05 * at.scale, 6.0, 32.0),
        .fontWeight = 600,
        .letterSpacing = 0.2,
        .maxWidth = 240 };
    const TextBlockPtr block = layOutPerspectiveText("Go", style);
    // The text is centred on the point, so half its width and 2 px more to the left is plate
    // without ink. The ground is black and the ink 0x20 is dark, so neither could give a lightness
    // above 230.
    const QPoint margin = (at.screen - QPointF(block->width() / 2 + 2, 0)).toPoint();
    EXPECT_GT(image.pixelColor(margin).lightness(), 230);
}

TEST(PerspectiveObjects, TextShadowsAreBlurredOnce)
{
    // The cache outlives a test, and entries from an earlier one would spare blurs that are
    // counted here.
    TextShadowCache::instance().clear();
    Play play;
    // The id equals the camera's viewpointPlayerId, which makes this the player whose label is
    // laid over the frame.
    play.add(objectOf(StrategyObjectType::player, "eye", 0xFF0000FF,
                 Json { { "jerseyNumber", "12" }, { "playerName", "Ann" } }),
        stateAt(0.1, 0.5));
    const auto painter = play.painter(cameraAt(0.1, 0.5));
    const std::size_t before = TextShadowCache::instance().blurCount();
    const QImage first = paintOf(painter);
    const std::size_t blurred = TextShadowCache::instance().blurCount() - before;
    EXPECT_EQ(blurred, 2u); // the label's two shadows
    const QImage second = paintOf(painter);
    // The second frame must find both shadows in the cache: no further blur, and the same pixels.
    EXPECT_EQ(TextShadowCache::instance().blurCount() - before, blurred);
    EXPECT_EQ(differingPixels(first, second), 0);
    // The shadow darkens the sky just around the white label.
    Play unseen = play;
    unseen.objects.clear(); // no viewpoint object, no label
    const QImage sky = paintOf(unseen.painter(cameraAt(0.1, 0.5)));
    int darkening = 0;
    // The strip covers rows 10 to 21 and columns 36 to 109. The strongest darkening in it counts,
    // not the average, so one clearly shaded pixel is enough.
    for (int y = 10; y < 22; ++y) // above the label's box
        for (int x = 36; x < 110; ++x)
            darkening = std::max(
                darkening, sky.pixelColor(x, y).lightness() - first.pixelColor(x, y).lightness());
    EXPECT_GT(darkening, 15);
}

TEST(PerspectiveObjects, TextHalosAreStrokedOnceAndLandWhereAStrokeWould)
{
    TextShadowCache& cache = TextShadowCache::instance();
    cache.clear();
    const PerspectiveTextStyle style { .fontSize = 24, .fontWeight = 600, .lineHeight = 1.15 };
    const QString text = QStringLiteral("Pass \u00B7 12.3 m");
    const TextBlockPtr block = layOutPerspectiveText(text, style);
    const auto canvasOf = [] {
        QImage image(240, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xD2, 0xB4, 0x8C));
        return image;
    };
    // The largest difference of any channel between two images.
    const auto largest = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                most = std::max({ most, std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            }
        return most;
    };
    const struct {
        QPointF at;
        double alpha;
        QTransform transform;
        // Largest channel difference allowed between the direct stroke and the cached one. Red has
        // the widest contrast, 0xD2 - 0x26 = 172, and a third of it is 57, hence 60 for the
        // position off the grid, where 10.4 and 20.1 each lie 0.1 from the nearest quarter. In the
        // scaled case the point lands on ((10.25 - 5) * 2, (20.5 - 10) * 2) = (10.5, 21), still on
        // the grid, so 1 is enough there.
        int tolerance;
    } cases[] = {
        { QPointF(10.25, 20.5), 1.0, QTransform(), 1 }, // on the quarter-pixel grid
        { QPointF(10.25, 20.5), 0.45, QTransform(), 2 }, // faded
        { QPointF(10.25, 20.5), 1.0, QTransform::fromScale(2, 2).translate(-5, -10), 1 },
        // An eighth of a pixel off at most: only edge pixels move, by a third of the contrast.
        { QPointF(10.4, 20.1), 1.0, QTransform(), 60 },
        { QPointF(10.4, 20.1), 1.0, QTransform().rotate(3), 0 }, // rotated: stroked as ever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x() << ", " << c.at.y() << " alpha " << c.alpha);
        QColor color(0x26, 0x32, 0x38);
        color.setAlphaF(static_cast<float>(c.alpha));
        QImage stroked = canvasOf();
        QImage cached = canvasOf();
        {
            QPainter p(&stroked);
            p.setTransform(c.transform);
            block->paintHalo(p, c.at, color, 3.5);
        }
        const std::size_t before = cache.haloCount();
        // The first pass may fill the cache; the second must give the same pixels from whatever
        // was kept.
        for (int i = 0; i < 2; ++i) {
            QImage again = canvasOf();
            QPainter p(&again);
            p.setTransform(c.transform);
            cache.paintHalo(p, *block, text, style, c.at, color, 3.5);
            // Ended before the image is copied, so the copy does not share data with an image
            // still being painted.
            p.end();
            if (i == 0)
                cached = again;
            else
                EXPECT_EQ(differingPixels(cached, again), 0);
        }
        // At most one new entry for two paintings; a case that reuses an earlier entry or is
        // stroked directly adds none.
        EXPECT_LE(cache.haloCount() - before, 1u); // kept after the first
        // Without this, two blank canvases would agree and the comparison below would pass.
        EXPECT_GT(differingPixels(stroked, canvasOf()), 300); // there is a halo
        EXPECT_LE(largest(stroked, cached), c.tolerance);
    }
}

} // namespace
} // namespace velmora
