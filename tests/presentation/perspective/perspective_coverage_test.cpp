// Fills written straight into a canvas's image against the raster engine's own fills.

#include "presentation/painters/perspective/internal/perspective_coverage.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace velmora {
using velmora::perspective::DirectFill;

namespace {

// A background of varied colours, so that the blend with what lies under a fill shows.
QImage background(QImage::Format format, int width = 800)
{
    // Pixels come from their coordinates alone, so images of different widths agree wherever they
    // overlap, which the repeated-fill test relies on. At (40, 60) the colour is (280 % 256, 300 %
    // 256, 300 % 256) = (24, 44, 44).
    QImage image(width, 600, format);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are written as 32-bit words, so the format has to have 32 bits a pixel. qRgb sets
        // alpha to 255, which makes the same word right for both premultiplied ARGB and RGB32.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256);
    }
    return image;
}

// Returns the largest gap found in any one channel of any pixel, so a single stray pixel is enough
// to fail a limit set on it. The loops take their size from the first image, so the second has to
// be at least as large.
int worstChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            worst = std::max(worst, d);
        }
    }
    return worst;
}

} // namespace

// Runs nine shapes through three views, three colours and two pixel formats, 162 pairs of images.
// In each pair one image is filled by DirectFill and the other by QPainter, from equal backgrounds
// and under the same transform.
TEST(PerspectiveDirectFill, GivesTheEnginesAntialiasedPixels)
{
    // Each shape is filled as the engine fills the same polygons as one path. The engine snaps
    // points to 1/64 pixel, so a pixel near a corner may take a few levels more or less; a lost
    // edge, a doubled overlap, a row off by one or a wrong blend would be tens of levels.
    const struct {
        const char* name;
        // A list, because the polygons of one entry are filled together as one shape under one
        // rule, not one after the other.
        std::vector<QPolygonF> polygons;
        Qt::FillRule rule;
    } shapes[] = {
        { "tall thin facet",
            { QPolygonF({ { 300.2, 10.4 }, { 340.7, 14.1 }, { 338.9, 590.3 }, { 301.5, 586.6 } }) },
            Qt::WindingFill },
        { "hatch strip running almost flat",
            { QPolygonF({ { 10.3, 100.2 }, { 790.6, 160.7 }, { 790.1, 165.9 }, { 9.8, 105.4 } }) },
            Qt::WindingFill },
        { "sliver under a pixel high",
            { QPolygonF({ { 20.1, 300.3 }, { 700.7, 300.9 }, { 20.6, 300.6 } }) },
            Qt::WindingFill },
        { "concave notch",
            { QPolygonF(
                { { 100, 100 }, { 500, 120.5 }, { 480, 400 }, { 300.5, 250 }, { 120, 420.25 } }) },
            Qt::OddEvenFill },
        { "reaching far off the image",
            { QPolygonF({ { -5e5, 150.5 }, { 9e5, 320.3 }, { 400.4, 1e6 } }) }, Qt::WindingFill },
        { "over every edge of the image",
            { QPolygonF(
                { { -30.5, -20.2 }, { 850.3, -10.7 }, { 830.1, 640.4 }, { -40.8, 620.6 } }) },
            Qt::WindingFill },
        { "self-crossing star, winding",
            { QPolygonF({ { 400, 40 }, { 520, 560 }, { 90, 230 }, { 710, 230 }, { 280, 560 } }) },
            Qt::WindingFill },
        { "self-crossing star, odd-even",
            { QPolygonF({ { 400, 40 }, { 520, 560 }, { 90, 230 }, { 710, 230 }, { 280, 560 } }) },
            Qt::OddEvenFill },
        { "two overlapping shapes filled once",
            { QPolygonF({ { 100.3, 100.6 }, { 400.2, 120.1 }, { 380.8, 380.4 }, { 90.5, 360.9 } }),
                QPolygonF(
                    { { 250.7, 200.2 }, { 600.4, 210.8 }, { 590.1, 500.3 }, { 260.6, 480.5 } }) },
            Qt::WindingFill },
    };
    // A point lands at point * scale + offset. In the second view the top of the tall facet, y =
    // 10.4, goes to 2 * 10.4 - 200 = -179.2 and its bottom, 590.3, to 980.6, so the 600-row image
    // cuts it at both ends.
    const struct {
        double scale, dx, dy;
    } canvases[] = { { 1, 0, 0 }, { 2, -300, -200 }, { 0.75, 3.3, 7.6 } };
    // Two translucent colours show a wrong blend or an overlap counted twice; the last one has
    // alpha 255 and replaces what it wholly covers.
    const QColor colors[]
        = { QColor(255, 255, 255, 200), QColor(30, 200, 90, 77), QColor(233, 30, 99) };
    for (const QImage::Format format :
        { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32 }) {
        for (const auto& shape : shapes) {
            for (const auto& view : canvases) {
                for (const QColor& color : colors) {
                    SCOPED_TRACE(::testing::Message()
                        << shape.name << " at scale " << view.scale << " in "
                        << qPrintable(color.name(QColor::HexArgb)) << " format " << format);
                    QImage direct = background(format);
                    // The copy shares its pixels until a painter opens on one of the two images
                    // and detaches it, so both fills start from equal pixels.
                    QImage engine = direct;
                    const auto prepare = [&view](QPainter& canvas) {
                        canvas.setRenderHint(QPainter::Antialiasing);
                        // Each QPainter call applies to the coordinates used after it, so points
                        // are scaled first and then moved by the plain offset. Scaling before
                        // translating would multiply the offset too: -300 at scale 2 would become
                        // -600.
                        canvas.translate(view.dx, view.dy);
                        canvas.scale(view.scale, view.scale);
                    };
                    {
                        // The inner block ends the painter before the image is read. The fill is
                        // declared after the canvas and so is destroyed before it.
                        QPainter canvas(&direct);
                        prepare(canvas);
                        std::optional<DirectFill> fill = DirectFill::of(canvas);
                        ASSERT_TRUE(fill.has_value());
                        fill->fill(shape.polygons, color, shape.rule);
                    }
                    {
                        QPainter canvas(&engine);
                        prepare(canvas);
                        // One path holds all the polygons, so their overlap is blended once.
                        // Filled one by one at alpha 200, the overlap would reach 1 - (1 -
                        // 200/255)^2, about 95% instead of 78%.
                        QPainterPath path;
                        path.setFillRule(shape.rule);
                        for (const QPolygonF& polygon : shape.polygons) {
                            path.addPolygon(polygon);
                            path.closeSubpath();
                        }
                        canvas.fillPath(path, color);
                    }
                    EXPECT_LE(worstChannelDifference(direct, engine), 6);
                    // Two untouched images would also agree, so the limit above proves something
                    // only together with this check.
                    EXPECT_NE(direct, background(format)) << "nothing filled";
                }
            }
        }
    }
}

// Each case starts from a canvas that qualifies and changes one thing, so a refusal can be traced
// to that change. The accepted cases keep the refusals from passing just because no fill is ever
// made.
TEST(PerspectiveDirectFill, IsMadeOnlyWhereItsPixelsAreTheCanvasOwn)
{
    // Where the canvas would clip, fade, blend otherwise or map its shapes by a rotation, or
    // paints on pixels of another layout or on anything but an image, the engine's own fills
    // serve.
    const struct {
        const char* name;
        std::function<void(QPainter&)> prepare;
        bool made;
    } cases[] = {
        { "a plain antialiased canvas", [](QPainter&) {}, true },
        { "moved and scaled",
            [](QPainter& c) {
                c.translate(10, 5);
                // The two axes are scaled differently on purpose: 2 across and 3 down still maps
                // upright rectangles to upright rectangles, unlike the rotation further down.
                c.scale(2, 3);
            },
            true },
        { "clipped", [](QPainter& c) { c.setClipRect(10, 10, 100, 100); }, false },
        { "faded", [](QPainter& c) { c.setOpacity(0.5); }, false },
        { "another blend mode",
            [](QPainter& c) { c.setCompositionMode(QPainter::CompositionMode_Plus); }, false },
        { "not antialiased", [](QPainter& c) { c.setRenderHint(QPainter::Antialiasing, false); },
            false },
        { "rotated", [](QPainter& c) { c.rotate(10); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        // Runs after antialiasing is switched on, so that the case without antialiasing can switch
        // it off again.
        c.prepare(canvas);
        EXPECT_EQ(DirectFill::of(canvas).has_value(), c.made);
    }
    // The canvas is otherwise plain, leaving the pixel layout as the only difference. RGB16 has
    // two bytes a pixel; ARGB32 has four, as the accepted formats do, but its colours are not
    // premultiplied by alpha. The pixels are left unset because only the answer is checked.
    for (const QImage::Format format : { QImage::Format_RGB16, QImage::Format_ARGB32 }) {
        QImage image(64, 64, format);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        EXPECT_FALSE(DirectFill::of(canvas).has_value()) << "format " << format;
    }
    // A system clip of two rectangles (a widget partly covered) is not kept.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the clip is in place when the canvas begins. The two
    // squares hold 200 pixels but their bounding rectangle is 40 by 40, so treating the clip as
    // one rectangle would let 1400 pixels outside it be painted.
    image.paintEngine()->setSystemClip(QRegion(0, 0, 10, 10) + QRegion(30, 30, 10, 10));
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(DirectFill::of(canvas).has_value()) << "a system clip of two rectangles";
}

TEST(PerspectiveDirectFill, AShapeWithAPointThatIsNoNumberFillsNothing)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Not-a-number is tried in x and in y, and infinity with both signs, so a check of one
    // coordinate or one sign alone would let a case through.
    for (const QPointF bad :
        { QPointF(nan, 40), QPointF(30, nan), QPointF(inf, 20), QPointF(10, -inf) }) {
        QImage image = background(QImage::Format_RGB32);
        {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            std::optional<DirectFill> fill = DirectFill::of(canvas);
            ASSERT_TRUE(fill.has_value());
            // The other three points still make a large triangle, so skipping just the bad point,
            // and not the whole shape, would leave red on the image.
            const QPolygonF shape({ { 10, 10 }, bad, { 300, 200 }, { 20, 250 } });
            fill->fill(shape.constData(), shape.size(), Qt::red);
            fill->fill(std::vector<QPolygonF> { shape }, Qt::red);
            // The same points go through three ways in: a pointer with a count, a list of
            // polygons, and rings of four points, here a single ring. They share one image, so the
            // comparison below fails if any of them paints.
            fill->fillRings(std::vector<QPointF>(shape.begin(), shape.end()), 4, Qt::red);
        }
        EXPECT_EQ(image, background(QImage::Format_RGB32));
    }
}

TEST(PerspectiveDirectFill, AShapeFilledAgainGivesThePixelsOfItsFirstFill)
{
    // A frame of a still play fills the same shapes as the one before. Each fill here is
    // checked against the same shape filled once into a wider image of the same background.
    const QPolygonF facet(
        { { 100.3, 100.7 }, { 103.9, 101.2 }, { 104.4, 107.8 }, { 100.1, 106.9 } });
    // The same outline moved by a fraction of a pixel: its left side goes from 100.1 to 100.35,
    // which changes the coverage of its edge pixels. Giving it the first facet's pixels would
    // show.
    const QPolygonF moved = facet.translated(0.25, 0);
    // Reaches x = 799.9, inside the last column of an 800-wide image. The wider reference image
    // has room beyond that column, so anything lost or spilled at the border differs.
    const QPolygonF rightEdge(
        { { 797.6, 50.2 }, { 799.4, 50.9 }, { 799.9, 80.3 }, { 798.1, 79.6 } });
    const QPolygonF leftEdge({ { 0.2, 300.1 }, { 1.7, 300.4 }, { 1.9, 330.2 }, { 0.1, 329.8 } });
    const QPolygonF offCorner({ { -30.5, -20.2 }, { 250.3, -10.7 }, { 230.1, 140.4 } });
    const QPolygonF star({ { 400, 40 }, { 520, 560 }, { 90, 230 }, { 710, 230 }, { 280, 560 } });
    const QPolygonF square(
        { { 500.5, 300.5 }, { 560.5, 300.5 }, { 560.5, 360.5 }, { 500.5, 360.5 } });
    // Eight points read four at a time: the first four are one ring and the last four another, and
    // the two overlap.
    const std::vector<QPointF> rings { { 300.2, 400.4 }, { 340.7, 404.1 }, { 338.9, 450.3 },
        { 301.5, 446.6 }, { 320.1, 420.2 }, { 380.3, 425.7 }, { 370.8, 480.1 }, { 318.4, 470.9 } };
    using Fill = std::function<void(DirectFill&, const QColor&)>;
    const auto points = [](const QPolygonF& polygon, Qt::FillRule rule) -> Fill {
        // The polygon and the rule are captured by value because the returned function runs after
        // this call has ended; a reference to the rule would then point to a parameter that is
        // gone.
        return [polygon, rule](DirectFill& fill, const QColor& color) {
            fill.fill(polygon.constData(), polygon.size(), color, rule);
        };
    };
    const struct {
        const char* name;
        Fill fill;
    } shapes[] = {
        { "small facet", points(facet, Qt::WindingFill) },
        { "the facet a quarter pixel on", points(moved, Qt::WindingFill) },
        { "sliver at the right edge", points(rightEdge, Qt::WindingFill) },
        { "sliver at the left edge", points(leftEdge, Qt::WindingFill) },
        { "cut at the corner", points(offCorner, Qt::WindingFill) },
        { "star, winding", points(star, Qt::WindingFill) },
        { "star, odd-even", points(star, Qt::OddEvenFill) },
        { "square on whole pixels", points(square, Qt::WindingFill) },
        { "two rings",
            [&](DirectFill& fill, const QColor& color) { fill.fillRings(rings, 4, color); } },
        { "two polygons",
            [&](DirectFill& fill, const QColor& color) {
                fill.fill(std::vector<QPolygonF> { facet, square }, color);
            } },
    };
    const QColor colors[]
        = { QColor(233, 30, 99), QColor(30, 200, 90, 77), QColor(255, 255, 255, 200) };
    // Takes the image by value, so the caller's image stays as it was, and makes a new painter and
    // a new DirectFill on each call. Whatever one fill leaves for the next therefore has to
    // outlast both objects.
    const auto filled = [](QImage image, const Fill& fill, const QColor& color) {
        {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            std::optional<DirectFill> direct = DirectFill::of(canvas);
            if (!direct.has_value())
                return QImage();
            fill(*direct, color);
        }
        return image;
    };
    // Gives each reference image a width of its own: 10 shapes, 3 colours and 2 formats make 60
    // images, 801 to 860 pixels wide. No reference is drawn on a canvas size that was used before
    // in this test.
    int wider = 0;
    for (const QImage::Format format :
        { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32 }) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(::testing::Message() << shape.name << " format " << format);
            std::vector<QImage> once;
            for (const QColor& color : colors) {
                const QImage image = filled(background(format, 801 + wider++), shape.fill, color);
                // Cut back to 800 columns, the reference has the same size and background as the
                // images filled again below.
                once.push_back(image.copy(0, 0, 800, 600));
            }
            // Seven rounds over three colours use them in the order 0, 1, 2, 0, 1, 2, 0. The shape
            // repeats while its colour changes, so a colour carried over from the round before
            // would show, as would a result that differs when a colour comes back.
            for (int round = 0; round < 7; ++round) {
                const std::size_t c = static_cast<std::size_t>(round) % once.size();
                const QImage again = filled(background(format), shape.fill, colors[c]);
                EXPECT_EQ(again, once[c]) << "round " << round;
            }
        }
    }
    // Across the right edge of a system clip (a widget's part of its window): a kept shape
    // keeps to the clip as its first fill did.
    const QRect clip(200, 100, 203, 300);
    const QPolygonF edge(
        { { 401.3, 150.2 }, { 404.9, 150.6 }, { 404.7, 190.1 }, { 401.1, 189.4 } });
    QImage first;
    for (int round = 0; round < 4; ++round) {
        QImage image = background(QImage::Format_RGB32);
        image.paintEngine()->setSystemClip(QRegion(clip));
        {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            std::optional<DirectFill> direct = DirectFill::of(canvas);
            ASSERT_TRUE(direct.has_value());
            // This colour has alpha 77, so a pixel blended twice would differ from one blended
            // once.
            direct->fill(edge.constData(), edge.size(), colors[1]);
        }
        if (round == 0)
            first = image;
        EXPECT_EQ(image, first) << "across the clip's edge, round " << round;
    }
    // The rounds above only show that the fills agree with each other. This checks that the first
    // one kept to the clip, from column 403 to the right edge of the image.
    const QImage plain = background(QImage::Format_RGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = clip.right() + 1; x < plain.width(); ++x)
            ASSERT_EQ(first.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
    }
    EXPECT_NE(first, plain);
}

TEST(PerspectiveDirectFill, AFacetFilledAgainIsGrownAndLeftOutAsAtFirst)
{
    // A figure's facet is grown before it is filled, and left out only where a later cover
    // hides its grown shape; filled again (the same figure in the next frame) it is both still.
    using velmora::perspective::BandPoints;
    using velmora::perspective::LaterCovers;
    using velmora::perspective::OpaqueCover;
    const QPolygonF facet(
        { { 200.3, 150.7 }, { 230.9, 151.2 }, { 231.4, 190.8 }, { 200.1, 189.9 } });
    // Receives the grown outline from grownFacet; its bounds are what a cover has to contain
    // before the facet may be left out.
    BandPoints grown;
    velmora::perspective::grownFacet(facet.constData(), facet.size(), grown);
    const QRectF inner = facet.boundingRect();
    const QRectF outer = velmora::perspective::boundsOf(grown);
    // Around the facet but not around its grown shape, and around both.
    const auto around = [](const QRectF& r) {
        // The second argument is the row below which a cover counts; minus infinity lets it count
        // at any height, so only the outline decides.
        return OpaqueCover(QPolygonF(r), -std::numeric_limits<double>::infinity());
    };
    const std::vector<OpaqueCover> tight { around(inner.adjusted(-1.6, -1.6, 1.6, 1.6)) };
    const std::vector<OpaqueCover> wide { around(outer.adjusted(-2, -2, 2, 2)) };
    // These two checks hold the test's premise: the tight cover hides the facet as given but not
    // as grown. If the amount of growth changed so that 1.6 units no longer fell between the two,
    // the test would stop here and not pass for the wrong reason.
    ASSERT_TRUE(tight[0].covers(inner));
    ASSERT_FALSE(tight[0].covers(outer));
    const QColor color(30, 200, 90, 140);
    // The second view puts the facet's first corner at 200.3 * 1.5 - 40.25 = 260.2 across and
    // 150.7 * 1.5 + 12.5 = 238.55 down, so the growth and the cover are also tried under a scale
    // and an offset.
    const struct {
        double scale, dx, dy;
    } views[] = { { 1, 0, 0 }, { 1.5, -40.25, 12.5 } };
    for (const auto& view : views) {
        SCOPED_TRACE(::testing::Message() << "at scale " << view.scale);
        const auto filled = [&](const std::vector<OpaqueCover>& covers) {
            QImage image = background(QImage::Format_ARGB32_Premultiplied);
            {
                QPainter canvas(&image);
                canvas.setRenderHint(QPainter::Antialiasing);
                canvas.translate(view.dx, view.dy);
                canvas.scale(view.scale, view.scale);
                std::optional<DirectFill> direct = DirectFill::of(canvas);
                // EXPECT and not ASSERT, because a fatal assertion returns without a value and
                // this lambda returns an image. The test of the optional below then guards its
                // use.
                EXPECT_TRUE(direct.has_value());
                if (direct)
                    direct->fillFacet(facet.constData(), facet.size(), color,
                        LaterCovers { std::span(covers.data(), covers.size()) });
            }
            return image;
        };
        const QImage first = filled({});
        EXPECT_NE(first, background(QImage::Format_ARGB32_Premultiplied));
        // Each round ends with the facet left out and the next begins by drawing it, so being left
        // out must not change how it is filled afterwards, nor the other way round.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(filled({}), first) << "round " << round;
            EXPECT_EQ(filled(tight), first) << "under a cover of the facet alone, round " << round;
            EXPECT_EQ(filled(wide), background(QImage::Format_ARGB32_Premultiplied))
                << "under a cover of its grown shape, round " << round;
        }
    }
}

TEST(PerspectiveDirectFill, FillsAPixmapAndKeepsToTheSystemClip)
{
    // The engine's own pixels are reached past the device a canvas was opened on, and what a
    // system clip leaves out (the rest of a window's backing store) is left untouched.
    const QPolygonF shape({ { -20.5, 30.2 }, { 300.3, 10.7 }, { 250.1, 230.4 }, { 20.8, 190.6 } });
    const QColor color(233, 30, 99, 180);
    // The lambda returns nothing, so the fatal assertion inside it compiles, but a failure leaves
    // only the lambda and the test goes on.
    const auto fillOf = [&](QPainter& canvas, bool direct) {
        canvas.setRenderHint(QPainter::Antialiasing);
        // Moves the left corner from x = -20.5 to -13.25, so the shape still crosses the left edge
        // of the image.
        canvas.translate(7.25, 3.5);
        if (direct) {
            std::optional<DirectFill> fill = DirectFill::of(canvas);
            ASSERT_TRUE(fill.has_value());
            fill->fill(shape.constData(), shape.size(), color);
        } else {
            // The path is left open, since filling closes it. The outline never crosses itself, so
            // the fill rule makes no difference to it.
            QPainterPath path;
            path.addPolygon(shape);
            canvas.fillPath(path, color);
        }
    };
    {
        SCOPED_TRACE("a pixmap");
        QPixmap direct(256, 200);
        direct.fill(Qt::darkGreen);
        QPixmap engine = direct.copy();
        {
            QPainter canvas(&direct);
            fillOf(canvas, true);
        }
        {
            QPainter canvas(&engine);
            fillOf(canvas, false);
        }
        EXPECT_LE(worstChannelDifference(direct.toImage(), engine.toImage()), 6);
        EXPECT_NE(direct.toImage(), background(QImage::Format_RGB32));
    }
    {
        SCOPED_TRACE("a system clip of one rectangle");
        // Columns 40 to 189 and rows 20 to 139, 150 * 120 = 18000 pixels in all.
        const QRect kept(40, 20, 150, 120);
        QImage direct = background(QImage::Format_RGB32);
        QImage engine = direct;
        for (QImage* image : { &direct, &engine }) {
            image->paintEngine()->setSystemClip(QRegion(kept));
            QPainter canvas(image);
            fillOf(canvas, image == &direct);
        }
        EXPECT_LE(worstChannelDifference(direct, engine), 6);
        const QImage plain = background(QImage::Format_RGB32);
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                // Compared exactly and not within a tolerance: a pixel outside the clip has to
                // keep its value to the last level.
                const bool changed = direct.pixel(x, y) != plain.pixel(x, y);
                (kept.contains(x, y) ? inside : outside) += changed ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0);
        // More than half of the 18000 pixels in the clip have to change, so a fill that paints
        // nothing cannot pass on the count outside alone.
        EXPECT_GT(inside, 10000);
    }
}

TEST(PerspectiveDirectFill, StrokeOutlinesCoverWhatTheStrokerCovers)
{
    // Each path's outline, filled at once, against the engine's stroke of the same path and pen:
    // arcs are cut into other steps and corners snap otherwise, so edge pixels move by some
    // levels; a side or cap left out, a ring filled solid, a hole at an inner corner or a
    // doubled overlap would be whole runs of pixels far off.
    const auto polyline = [](std::initializer_list<QPointF> points, bool closed = false) {
        // The first point starts the path and the rest are joined to it by lines. Closing adds the
        // side back to the start, which gives that corner a join where an open line would have two
        // caps.
        QPainterPath path;
        for (const QPointF& p : points) {
            if (path.elementCount() == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        if (closed)
            path.closeSubpath();
        return path;
    };
    // An ellipse 150 wide and 90 high from its centre, in steps of 7.5 degrees: i = 12 gives (400,
    // 390), and i = 48 comes back to the start within rounding.
    QPainterPath circle;
    for (int i = 0; i <= 48; ++i) {
        const QPointF p(
            400 + 150 * std::cos(i * 6.283185307 / 48), 300 + 90 * std::sin(i * 6.283185307 / 48));
        if (i == 0)
            circle.moveTo(p);
        else
            circle.lineTo(p);
    }
    // A slow wave with a quick small one on top, so the direction changes at nearly every point.
    // Each step goes only 3 pixels across under a pen 6 wide, so the pieces around neighbouring
    // corners overlap heavily.
    QPainterPath freehand;
    for (int i = 0; i < 200; ++i) {
        const QPointF p(100 + 3 * i, 300 + 120 * std::sin(i * 0.11) + 4 * std::sin(i * 1.7));
        if (i == 0)
            freehand.moveTo(p);
        else
            freehand.lineTo(p);
    }
    // Two separate lines in one path: the stroke has to end at (300, 140) and start again at (120,
    // 400), with nothing drawn between them.
    QPainterPath two = polyline({ { 100, 100 }, { 300, 140 } });
    two.addPath(polyline({ { 120, 400 }, { 620, 380 }, { 600, 500 } }));
    const struct {
        const char* name;
        QPainterPath path;
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
        double width;
    } strokes[] = {
        { "zigzag, round",
            polyline({ { 50, 500 }, { 200, 100 }, { 260, 520 }, { 420, 90 }, { 700, 300 } }),
            Qt::RoundCap, Qt::RoundJoin, 12 },
        { "freehand, round", freehand, Qt::RoundCap, Qt::RoundJoin, 6 },
        { "closed concave outline, round",
            polyline(
                { { 100, 100 }, { 600, 130 }, { 560, 480 }, { 350, 250 }, { 130, 470 } }, true),
            Qt::RoundCap, Qt::RoundJoin, 5 },
        { "many-sided ring, mitre", circle, Qt::RoundCap, Qt::MiterJoin, 4 },
        { "right angles, mitre",
            polyline({ { 100, 100 }, { 600, 100 }, { 600, 500 }, { 150, 450 } }), Qt::SquareCap,
            Qt::MiterJoin, 10 },
        { "bevel", polyline({ { 100, 100 }, { 600, 150 }, { 200, 500 } }), Qt::FlatCap,
            Qt::BevelJoin, 16 },
        { "turning back on itself", polyline({ { 100, 300 }, { 600, 300 }, { 200, 300.5 } }),
            Qt::RoundCap, Qt::RoundJoin, 10 },
        { "two lines", two, Qt::SquareCap, Qt::RoundJoin, 8 },
    };
    for (const auto& stroke : strokes) {
        SCOPED_TRACE(stroke.name);
        // Alpha 153 is 60%, so a pixel covered twice by the outline would reach 1 - 0.4 * 0.4 =
        // 84% and stand out from the engine's.
        QPen pen(QColor(255, 240, 60, 153), stroke.width);
        pen.setCapStyle(stroke.cap);
        pen.setJoinStyle(stroke.join);
        const std::optional<std::vector<QPolygonF>> outline
            = perspective::strokeOutline(stroke.path, pen);
        ASSERT_TRUE(outline.has_value());
        QImage direct = background(QImage::Format_RGB32);
        QImage engine = direct;
        {
            QPainter canvas(&direct);
            canvas.setRenderHint(QPainter::Antialiasing);
            // All polygons of the outline go in one call with the winding rule, so pieces that
            // overlap in the same direction count once; the odd-even rule would leave holes there.
            DirectFill::of(canvas)->fill(*outline, pen.color(), Qt::WindingFill);
        }
        {
            QPainter canvas(&engine);
            canvas.setRenderHint(QPainter::Antialiasing);
            // The stroker takes width, cap and join from the same pen, and its outline is filled
            // with the pen's colour, so the two images differ only in how the outline was made.
            canvas.fillPath(QPainterPathStroker(pen).createStroke(stroke.path), pen.color());
        }
        int stroked = 0;
        int far = 0;
        const QImage plain = background(QImage::Format_RGB32);
        for (int y = 0; y < engine.height(); ++y) {
            for (int x = 0; x < engine.width(); ++x) {
                stroked += engine.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
                const QRgb p = direct.pixel(x, y);
                const QRgb q = engine.pixel(x, y);
                const int d = std::max({ std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
                // A pixel counts as far off when one of its channels differs by more than 16
                // levels; smaller gaps at the edges are let through.
                far += d > 16 ? 1 : 0;
            }
        }
        EXPECT_GT(stroked, 500);
        // At most one far pixel in 200 painted ones, rounded down: 5000 painted pixels allow 25.
        // The limit follows the size of the stroke, so a missing side or cap exceeds it on long
        // and short lines alike.
        EXPECT_LE(far, stroked / 200) << "of " << stroked;
    }
}

// An empty result is how strokeOutline declines a path or pen; the caller is then left with the
// engine's own stroker.
TEST(PerspectiveDirectFill, StrokeOutlinesAreLeftToTheStrokerForCurvesDotsAndCutCorners)
{
    QPainterPath curve;
    curve.moveTo(10, 10);
    curve.cubicTo(50, 0, 80, 90, 120, 40);
    QPainterPath dot;
    // Both points are the same, so the line has no direction from which its sides could be set
    // off.
    dot.moveTo(30, 30);
    dot.lineTo(30, 30);
    QPainterPath line;
    line.moveTo(10, 10);
    line.lineTo(90, 60);
    // Used on a straight line of two points, which has no corner to join, so the join style alone
    // has to be the reason for declining.
    QPen svg(Qt::white, 4);
    svg.setJoinStyle(Qt::SvgMiterJoin);
    // The two lines meet at (400, 80) at about 42 degrees. With the pen of 14 below, a full mitre
    // would reach 7 / sin(21 degrees), about 19.5 pixels, from the corner.
    QPainterPath sharp;
    sharp.moveTo(100, 500);
    sharp.lineTo(400, 80);
    sharp.lineTo(450, 520);
    QPen miter(Qt::white, 14);
    miter.setJoinStyle(Qt::MiterJoin);
    const struct {
        const char* name;
        QPainterPath path;
        QPen pen;
    } cases[] = {
        { "a curve", curve, QPen(Qt::white, 4) },
        { "a line of one point", dot, QPen(Qt::white, 4) },
        { "another join", line, svg },
        { "a corner past the mitre limit", sharp, miter },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(perspective::strokeOutline(c.path, c.pen).has_value()) << c.name;
}

} // namespace velmora
