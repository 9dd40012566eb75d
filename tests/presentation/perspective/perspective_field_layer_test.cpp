// The ground as pixels, the field and the marks on it kept between frames, hatching cut to its
// shape and figures without seams between their facets.

#include "perspective_fixture.h"

#include "presentation/painters/perspective/internal/perspective_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace velmora {
using namespace velmora::perspective_test;

namespace {

const QColor grass(0x2E, 0x7D, 0x32);

std::shared_ptr<Perspective3DScene> stripedScene(StripeDirection direction)
{
    auto scene = std::make_shared<Perspective3DScene>();
    PerspectiveGroundStyle& style = scene->groundStyle;
    style.pattern = GroundPattern::grassStripes;
    style.color = 0xFF2E7D32;
    style.stripeStart = 20;
    style.stripeEnd = 60;
    style.stripeWidth = 10;
    style.stripeDirection = direction;
    style.marginWidth = 3;
    return scene;
}

// The pixel under a ground point given in metres.
QColor groundPixel(const QImage& image, const PerspectiveCamera& camera, double x, double y)
{
    const auto point
        = camera.projectToScreen(Position(x / fieldLength, y / fieldWidth), QSizeF(image.size()));
    EXPECT_TRUE(point && point->isVisible) << x << ", " << y;
    return point ? image.pixelColor(point->screen.toPoint()) : QColor();
}

// A play on a plain white ground.
Play onWhiteGround()
{
    Play play;
    auto ground = std::make_shared<Perspective3DScene>();
    ground->groundStyle.color = 0xFFFFFFFF;
    play.scene = ground;
    return play;
}

} // namespace

TEST(PerspectiveGround, BandsMarginsAndSurroundingGrass)
{
    enum Expect { dark, light, margin, outside };
    // Bands of 10 m from 20 m to 60 m along the length (dark first), or across the 70 m width;
    // a 3 m margin of the plain colour around them; lightened grass beyond.
    const struct {
        StripeDirection direction;
        double eyeX, eyeY; // metres
        double x, y;
        Expect expect;
    } cases[] = {
        { StripeDirection::acrossLength, 10, 35, 25, 35, dark },
        { StripeDirection::acrossLength, 10, 35, 35, 35, light },
        { StripeDirection::acrossLength, 10, 35, 45, 35, dark },
        { StripeDirection::acrossLength, 10, 35, 29.7, 35, dark },
        { StripeDirection::acrossLength, 10, 35, 30.3, 35, light },
        { StripeDirection::acrossLength, 10, 35, 18.5, 35, margin },
        { StripeDirection::acrossLength, 10, 35, 15, 35, outside },
        { StripeDirection::acrossLength, 25, 7, 45, -1.5, margin },
        { StripeDirection::acrossLength, 25, 7, 45, -6, outside },
        { StripeDirection::alongLength, 10, 5, 30, 5, dark },
        { StripeDirection::alongLength, 10, 15, 30, 15, light },
        { StripeDirection::alongLength, 10, 10, 30, 9.7, dark },
        { StripeDirection::alongLength, 10, 10, 30, 10.3, light },
        { StripeDirection::alongLength, 10, 5, 18.5, 5, margin },
        { StripeDirection::alongLength, 10, 5, 15, 5, outside },
        { StripeDirection::alongLength, 25, 7, 45, -1.5, margin },
    };
    for (const auto& c : cases) {
        Play play;
        play.scene = stripedScene(c.direction);
        const auto camera = cameraAt(c.eyeX / fieldLength, c.eyeY / fieldWidth);
        const QImage image = paintOf(play.painter(camera));
        const QColor pixel = groundPixel(image, camera, c.x, c.y);
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        switch (c.expect) {
        case dark:
            EXPECT_LT(pixel.lightness(), grass.lightness() - 3);
            break;
        case light:
        case outside:
            EXPECT_GT(pixel.lightness(), grass.lightness() + 3);
            break;
        case margin:
            EXPECT_EQ(pixel, grass);
            break;
        }
    }
}

TEST(PerspectiveGround, FarBandsBlendInsteadOfFlickering)
{
    // One-metre bands down the whole field: 90 m away a pixel row spans several of them.
    Play play;
    auto scene = stripedScene(StripeDirection::acrossLength);
    scene->groundStyle.stripeStart = 0;
    scene->groundStyle.stripeEnd = 100;
    scene->groundStyle.stripeWidth = 1;
    scene->groundStyle.marginWidth = 0;
    play.scene = scene;
    const auto camera = cameraAt(0, 0.5);
    const QImage image = paintOf(play.painter(camera));
    const QColor nearDark = groundPixel(image, camera, 4.5, 35);
    const QColor nearLight = groundPixel(image, camera, 5.5, 35);
    ASSERT_LT(nearDark.lightness() + 6, nearLight.lightness());
    for (double x : { 88.0, 90.0, 92.0 }) {
        const int far = groundPixel(image, camera, x, 35).lightness();
        EXPECT_GT(far, nearDark.lightness() + 1) << x;
        EXPECT_LT(far, nearLight.lightness() - 1) << x;
    }
}

TEST(PerspectiveGround, KeptFieldFollowsCameraAndScene)
{
    Play play;
    play.scene = stripedScene(StripeDirection::acrossLength);
    const auto here = cameraAt(0.1, 0.5);
    const auto there = cameraAt(0.2, 0.45, 0.3);
    const QImage first = paintOf(play.painter(here));
    // The kept pixels give what drawing gave.
    EXPECT_EQ(differingPixels(first, paintOf(play.painter(here))), 0);
    const QImage moved = paintOf(play.painter(there));
    EXPECT_GT(differingPixels(first, moved), 1000);
    EXPECT_EQ(differingPixels(first, paintOf(play.painter(here))), 0);

    // Another scene with the same camera is drawn afresh, also at the same size.
    Play other;
    auto red = stripedScene(StripeDirection::acrossLength);
    red->groundStyle.pattern = GroundPattern::solidColor;
    red->groundStyle.color = 0xFFC00000;
    other.scene = red;
    const QImage redGround = paintOf(other.painter(here));
    EXPECT_EQ(redGround.pixelColor(400, 590), QColor(0xC0, 0, 0));
    // And a frame of another size.
    const QImage large = paintOf(play.painter(here), QSize(1000, 700));
    EXPECT_EQ(large.size(), QSize(1000, 700));
    EXPECT_NE(large.pixelColor(995, 690), QColor(Qt::magenta));
}

TEST(PerspectiveGround, KeptMarksFollowTheirObjectsAndTheFiguresOverThem)
{
    // On a frame the marks are filled straight into (as a window's are), marks that stay the
    // same are kept with the field after two alike frames. A hatched zone and a line, with a
    // figure walking across the zone.
    const auto camera = cameraAt(0.0, 0.5);
    const auto elsewhere = cameraAt(0.3, 0.2, 1.0);
    // One scene for all, as the view keeps it while the field stays.
    const auto scene = stripedScene(StripeDirection::acrossLength);
    const auto playWith = [&scene](double figureY, double lineX, int64_t zoneColor) {
        Play play;
        play.scene = scene;
        play.add(objectOf(StrategyObjectType::areaHighlight, "zone", zoneColor,
                     Json { { "bounds",
                                { { "left", 0.07 }, { "top", 0.4 }, { "width", 0.06 },
                                    { "height", 0.2 } } },
                         { "fillPattern", "diagonal" } }),
            stateAt(0.1, 0.5));
        play.add(objectOf(StrategyObjectType::lining, "line", 0xFFFFEB3B), stateAt(lineX, 0.5));
        play.add(objectOf(StrategyObjectType::player, "p", 0xFFC80000), stateAt(0.1, figureY));
        return play;
    };
    const auto frame = [&](const Play& play, const PerspectiveCamera& eye) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter canvas(&image);
        play.painter(eye).paint(canvas, QSizeF(800, 600));
        return image;
    };
    // A camera met for the first time has its field and marks drawn straight onto the frame.
    const auto drawn = [&](const Play& play) {
        frame(play, elsewhere);
        return frame(play, camera);
    };
    const struct {
        const char* name;
        Play play;
    } next[] = {
        { "the figure moved over still marks", playWith(0.45, 0.16, 0xFF1565C0) },
        { "a mark moved", playWith(0.5, 0.18, 0xFF1565C0) },
        { "a mark of another colour", playWith(0.5, 0.16, 0xFF00E676) },
    };
    const Play still = playWith(0.5, 0.16, 0xFF1565C0);
    const QImage first = drawn(still);
    for (const auto& change : next) {
        SCOPED_TRACE(change.name);
        drawn(still);
        // The third alike frame copies the marks back.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(differingPixels(first, frame(still, camera)), 0) << i;
        const QImage changed = frame(change.play, camera);
        EXPECT_GT(differingPixels(first, changed), 100);
        EXPECT_EQ(differingPixels(drawn(change.play), changed), 0);
        // And the changed marks kept in turn.
        frame(change.play, camera);
        EXPECT_EQ(differingPixels(changed, frame(change.play, camera)), 0);
    }
}

TEST(PerspectiveGround, HatchingStaysInsideAConcaveShape)
{
    // An L: the square 8..14 m ahead and 28..42 m across without its far right quarter.
    const Json vertices
        = Json::array({ { { "x", 0.08 }, { "y", 0.4 } }, { { "x", 0.14 }, { "y", 0.4 } },
            { { "x", 0.14 }, { "y", 0.5 } }, { { "x", 0.11 }, { "y", 0.5 } },
            { { "x", 0.11 }, { "y", 0.6 } }, { { "x", 0.08 }, { "y", 0.6 } } });
    const auto camera = cameraAt(0.0, 0.5);
    const auto paintShape = [&](const char* pattern) {
        Play play = onWhiteGround();
        play.add(objectOf(StrategyObjectType::polygonAnnotation, "shape", 0xFF000000,
                     Json { { "vertices", vertices }, { "fillPattern", pattern } }),
            stateAt(0.11, 0.5));
        return paintOf(play.painter(camera));
    };
    const QImage solid = paintShape("none");
    for (const char* pattern : { "diagonal", "crosshatch" }) {
        const QImage hatched = paintShape(pattern);
        SCOPED_TRACE(pattern);
        EXPECT_GT(differingPixels(solid, hatched), 200);
        // The notch of the L is left as bare ground.
        for (const auto& [x, y] : { std::pair(12.5, 38.5), std::pair(13.0, 40.0) })
            EXPECT_EQ(groundPixel(hatched, camera, x, y), QColor(255, 255, 255));
    }
}

TEST(PerspectiveGround, FarHatchingIsDrawnInItsShapeAndLeavesLaterShapesSmooth)
{
    // A crosshatched area 85 to 95 m ahead, faded to its floor, then a marker 10 m ahead that
    // is painted after it.
    const auto camera = cameraAt(0.0, 0.5);
    const auto paintWith = [&](const char* pattern) {
        Play play = onWhiteGround();
        play.add(objectOf(StrategyObjectType::areaHighlight, "zone", 0xFF000000,
                     Json { { "bounds",
                                { { "left", 0.85 }, { "top", 0.35 }, { "width", 0.1 },
                                    { "height", 0.3 } } },
                         { "fillPattern", pattern } }),
            stateAt(0.9, 0.5));
        play.add(objectOf(StrategyObjectType::marker, "spot", 0xFF1565C0), stateAt(0.1, 0.45));
        return paintOf(play.painter(camera));
    };
    const QImage solid = paintWith("solid");
    const QImage hatched = paintWith("crosshatch");
    const auto zoneTop = camera.projectToScreen(Position(0.95, 0.5), QSizeF(solid.size()));
    const auto zoneBottom = camera.projectToScreen(Position(0.85, 0.5), QSizeF(solid.size()));
    ASSERT_TRUE(zoneTop && zoneBottom);
    // The hatching shows, and only on the rows of the zone and its outline.
    int inside = 0;
    for (int y = 0; y < solid.height(); ++y) {
        for (int x = 0; x < solid.width(); ++x) {
            if (solid.pixel(x, y) == hatched.pixel(x, y))
                continue;
            EXPECT_GE(y, zoneTop->screen.y() - 6) << x << ", " << y;
            EXPECT_LE(y, zoneBottom->screen.y() + 6) << x << ", " << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 50);
    // The marker's antialiased edge is the same either way.
    const auto spot = camera.projectToScreen(Position(0.1, 0.45), QSizeF(solid.size()));
    ASSERT_TRUE(spot);
    const QRect box = QRect(spot->screen.toPoint(), QSize(1, 1)).adjusted(-40, -40, 40, 40);
    int edge = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            EXPECT_EQ(solid.pixel(x, y), hatched.pixel(x, y)) << x << ", " << y;
            const QColor c = hatched.pixelColor(x, y);
            edge += c != QColor(255, 255, 255) && c.blue() > c.red() && c.blue() < 0xC0 ? 1 : 0;
        }
    }
    EXPECT_GT(edge, 0); // blended edge pixels exist, so the disc was drawn smooth
}

TEST(PerspectiveFigures, FacetsLeaveNoSeams)
{
    // A red figure on black ground, near and far (facets a pixel or less wide): along a row
    // through its body no pixel dips below both neighbours, as a hairline of ground would.
    for (const double distance : { 4.0, 30.0, 60.0 }) {
        Play play;
        auto ground = std::make_shared<Perspective3DScene>();
        ground->groundStyle.color = 0xFF000000;
        play.scene = ground;
        play.add(
            objectOf(StrategyObjectType::player, "p", 0xFFC80000), stateAt(distance / 100, 0.5));
        const auto camera = cameraAt(0, 0.5);
        const QImage image = paintOf(play.painter(camera), QSize(1920, 1080));
        const int y = camera.projectToScreen(Position(distance / 100, 0.5), { 1920, 1080 }, 0.5)
                          ->screen.toPoint()
                          .y();
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).red() > 20) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        ASSERT_GT(right - left, 4) << distance;
        const int inset = (right - left) / 6 + 1;
        for (int x = left + inset; x <= right - inset; ++x) {
            const int here = image.pixelColor(x, y).red();
            const int before = image.pixelColor(x - 1, y).red();
            const int after = image.pixelColor(x + 1, y).red();
            EXPECT_FALSE(here + 12 < before && here + 12 < after)
                << "seam at " << x << " for " << distance << " m";
        }
    }
}

TEST(PerspectiveFills, BandsGiveThePixelsOfOneFill)
{
    // Each shape filled in bands matches the same shape filled at once: nothing lost or doubled
    // where the bands meet, whatever the edges' slopes, on a plain canvas and on scaled ones
    // (another pixel ratio, a layer off whole pixels), where the bands are cut on device rows,
    // antialiased or not (taller bands).
    const struct {
        const char* name;
        QPolygonF polygon;
        bool convex;
        Qt::FillRule rule;
    } shapes[] = {
        { "tall thin facet",
            QPolygonF({ { 300.2, 10.4 }, { 340.7, 14.1 }, { 338.9, 590.3 }, { 301.5, 586.6 } }),
            true, Qt::OddEvenFill },
        { "flat wide sliver", QPolygonF({ { 5.3, 200.2 }, { 795.1, 260.8 }, { 790.4, 300.6 } }),
            true, Qt::OddEvenFill },
        { "hatch strip running almost flat",
            QPolygonF({ { 10.3, 100.2 }, { 790.6, 160.7 }, { 790.1, 165.9 }, { 9.8, 105.4 } }),
            true, Qt::OddEvenFill },
        { "concave notch",
            QPolygonF(
                { { 100, 100 }, { 500, 120.5 }, { 480, 400 }, { 300.5, 250 }, { 120, 420.25 } }),
            false, Qt::OddEvenFill },
        { "reaching far off the image",
            QPolygonF({ { -5e5, 150.5 }, { 9e5, 320.3 }, { 400.4, 1e6 } }), false,
            Qt::OddEvenFill },
        { "self-crossing star",
            QPolygonF({ { 400, 40 }, { 520, 560 }, { 90, 230 }, { 710, 230 }, { 280, 560 } }),
            false, Qt::WindingFill },
    };
    const struct {
        double scale, dx, dy;
    } canvases[] = { { 1, 0, 0 }, { 2, -300, -200 }, { 1.5, -100.25, -50.5 }, { 0.75, 3.3, 7.6 } };
    for (const auto& shape : shapes) {
        for (const auto& view : canvases) {
            for (const bool smooth : { true, false }) {
                SCOPED_TRACE(::testing::Message() << shape.name << " at scale " << view.scale
                                                  << (smooth ? "" : " without antialiasing"));
                QImage banded(800, 600, QImage::Format_ARGB32_Premultiplied);
                banded.fill(Qt::black);
                QImage whole = banded;
                const auto prepare = [&view, smooth](QPainter& canvas) {
                    canvas.setRenderHint(QPainter::Antialiasing, smooth);
                    canvas.translate(view.dx, view.dy);
                    canvas.scale(view.scale, view.scale);
                    canvas.setPen(Qt::NoPen);
                    canvas.setBrush(QColor(255, 255, 255, 200));
                };
                {
                    QPainter canvas(&banded);
                    prepare(canvas);
                    perspective::drawPolygonInBands(
                        canvas, shape.polygon, shape.convex, shape.rule);
                }
                {
                    QPainter canvas(&whole);
                    prepare(canvas);
                    canvas.drawPolygon(shape.polygon, shape.rule);
                }
                int worst = 0;
                int filled = 0;
                int flipped = 0;
                int worstRow = 0;
                for (int y = 0; y < whole.height(); ++y) {
                    int inRow = 0;
                    for (int x = 0; x < whole.width(); ++x) {
                        const int difference
                            = std::abs(qRed(whole.pixel(x, y)) - qRed(banded.pixel(x, y)));
                        worst = std::max(worst, difference);
                        inRow += difference > 8 ? 1 : 0;
                        filled += qRed(banded.pixel(x, y)) > 0 ? 1 : 0;
                    }
                    flipped += inRow;
                    worstRow = std::max(worstRow, inRow);
                }
                EXPECT_GT(filled, 1000);
                if (smooth) {
                    // Rounding of a level or so where bands meet; a gap or a doubled row is far
                    // more.
                    EXPECT_LE(worst, 8);
                } else {
                    // A pixel whose centre lies on an edge may go either way where a cut ends the
                    // edge on a rounded point: a few pixels at a band's first row, never a row
                    // or a run along an edge.
                    EXPECT_LE(worstRow, 2);
                    EXPECT_LE(flipped, 40) << "of " << filled;
                }
            }
        }
    }
}

TEST(PerspectiveFills, ACoverHidesOnlyWhatLiesWhollyInsideItBelowItsRow)
{
    // A diamond, counted below row 150: a rectangle is hidden only when it lies inside the
    // outline by the antialiased edge's margin and starts below that row.
    const perspective::OpaqueCover diamond(
        QPolygonF({ { 200, 100 }, { 300, 200 }, { 200, 300 }, { 100, 200 } }), 150);
    const struct {
        const char* name;
        QRectF rect;
        bool hidden;
    } cases[] = {
        { "in the middle", QRectF(180, 180, 40, 40), true },
        { "a corner poking out past a slanted edge", QRectF(230, 230, 30, 30), false },
        { "inside the bounds, outside the outline", QRectF(105, 105, 10, 10), false },
        { "a pixel clear of a slanted edge", QRectF(140.5, 160.9, 10, 10), false },
        { "two pixels clear of it", QRectF(142.5, 160.9, 10, 10), true },
        { "starting at the row", QRectF(190, 150.5, 20, 20), false },
        { "starting below the row", QRectF(195, 160, 10, 10), true },
        { "reaching past the bottom", QRectF(195, 250, 10, 60), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diamond.covers(c.rect), c.hidden);
        const perspective::LaterCovers later { std::span(&diamond, 1) };
        EXPECT_EQ(later.hide(c.rect), c.hidden);
        EXPECT_EQ(perspective::LaterCovers {}.withOwn(&diamond).hide(c.rect), c.hidden);
    }
    EXPECT_FALSE(perspective::LaterCovers {}.hide(QRectF(180, 180, 40, 40)));
}

TEST(PerspectiveFills, WhatACoverLeavesOutIsPaintedOverByIt)
{
    // A shape filled with a cover that is painted opaque right after looks as it does filled
    // whole and then covered: only bands wholly under the cover are left out.
    const QPolygonF cover({ { 250, 150 }, { 450, 130 }, { 520, 420 }, { 300, 560 }, { 200, 400 } });
    const perspective::OpaqueCover opaque(cover, 160);
    const perspective::LaterCovers later { std::span(&opaque, 1) };
    const struct {
        const char* name;
        QPolygonF polygon;
        bool convex;
    } shapes[] = {
        { "tall facet crossing the cover",
            QPolygonF({ { 300.2, 10.4 }, { 340.7, 14.1 }, { 338.9, 590.3 }, { 301.5, 586.6 } }),
            true },
        { "facet wholly under it",
            QPolygonF({ { 320.2, 220.4 }, { 360.7, 224.1 }, { 358.9, 400.3 }, { 321.5, 396.6 } }),
            true },
        { "concave shape reaching out of it",
            QPolygonF(
                { { 100, 100 }, { 500, 120.5 }, { 480, 400 }, { 300.5, 250 }, { 120, 420.25 } }),
            false },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        QImage culled(800, 600, QImage::Format_ARGB32_Premultiplied);
        culled.fill(Qt::black);
        QImage whole = culled;
        const auto paint = [&](QImage& image, const perspective::LaterCovers& hidden) {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(QColor(255, 255, 255, 200));
            perspective::drawPolygonInBands(
                canvas, shape.polygon, shape.convex, Qt::OddEvenFill, hidden);
            canvas.setBrush(QColor(0, 0, 255));
            canvas.drawPolygon(cover);
        };
        paint(culled, later);
        paint(whole, {});
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = whole.pixel(x, y);
                const QRgb b = culled.pixel(x, y);
                worst = std::max(
                    { worst, std::abs(qRed(a) - qRed(b)), std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        // Bands meeting elsewhere round by a level or so; a band left out where it shows is far
        // more.
        EXPECT_LE(worst, 8);
    }
}

TEST(PerspectiveFigures, ShieldBehindTheBodyNeverCoversIt)
{
    // A red figure on black ground, with and without a shield: 3 m ahead (opaque) and 20 m
    // ahead (faded). Turned half away the shield lies behind the body: it shows beside the body
    // and nowhere on it. Facing the camera it covers the body's middle.
    const auto figure = [](double distance, double rotation, bool shield) {
        Play play;
        auto ground = std::make_shared<Perspective3DScene>();
        ground->groundStyle.color = 0xFF000000;
        play.scene = ground;
        play.add(objectOf(StrategyObjectType::player, "p", 0xFFC80000,
                     Json { { "hasTacklingShield", shield } }),
            [&] {
                ObjectState::Fields fields;
                fields.position = Position(distance / fieldLength, 0.5);
                fields.rotation = rotation;
                return ObjectState(fields);
            }());
        return paintOf(play.painter(cameraAt(0, 0.5)));
    };
    const auto isGrey = [](QRgb p) {
        return qRed(p) > 20 && std::abs(qRed(p) - qGreen(p)) < 8
            && std::abs(qRed(p) - qBlue(p)) < 8;
    };
    const auto isBody = [](const QImage& image, int x, int y) {
        for (const auto& [dx, dy] : { std::pair(0, 0), std::pair(-2, 0), std::pair(2, 0),
                 std::pair(0, -2), std::pair(0, 2) }) {
            const QRgb p = image.pixel(x + dx, y + dy);
            if (!(qRed(p) > 100 && qGreen(p) < 30))
                return false;
        }
        return true;
    };
    for (const auto& [distance, leastShown] : { std::pair(3.0, 100), std::pair(20.0, 15) }) {
        SCOPED_TRACE(distance);
        const QImage bare = figure(distance, M_PI / 4, false);
        const QImage shielded = figure(distance, M_PI / 4, true);
        int shown = 0;
        int onBody = 0;
        for (int y = 2; y < bare.height() - 2; ++y) {
            for (int x = 2; x < bare.width() - 2; ++x) {
                if (isBody(bare, x, y)) {
                    // A level or two where the body's own facets meet is no cover.
                    const QRgb a = bare.pixel(x, y);
                    const QRgb b = shielded.pixel(x, y);
                    onBody += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) > 8;
                } else if (isGrey(shielded.pixel(x, y)))
                    ++shown;
            }
        }
        EXPECT_GT(shown, leastShown);
        EXPECT_EQ(onBody, 0);
        const QPointF middle
            = cameraAt(0, 0.5)
                  .projectToScreen(Position(distance / fieldLength, 0.5), { 800, 600 }, 0.8)
                  ->screen;
        // A faded shield lets the red body show through by its transparency.
        const double seeThrough = 1 - PerspectiveCamera::getDistanceOpacity(distance);
        const QRgb covered = figure(distance, M_PI, true).pixel(middle.toPoint());
        EXPECT_GT(qGreen(covered), 20);
        EXPECT_LE(std::abs(qRed(covered) - qGreen(covered)), 8 + seeThrough * 200);
        EXPECT_LE(std::abs(qBlue(covered) - qGreen(covered)), 8);
        EXPECT_FALSE(isGrey(figure(distance, M_PI, false).pixel(middle.toPoint())));
    }
}

} // namespace velmora
