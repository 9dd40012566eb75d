// Fills written straight into a canvas's image against the raster engine's own fills.

#include "presentation/painters/perspective/internal/perspective_coverage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace velmora;
using velmora::perspective::DirectFill;

namespace {

// A background of varied colours, so that the blend with what lies under a fill shows.
QImage background(QImage::Format format)
{
    QImage image(800, 600, format);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256);
    }
    return image;
}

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

TEST(PerspectiveDirectFill, GivesTheEnginesAntialiasedPixels)
{
    // Each shape is filled as the engine fills the same polygons as one path. The engine snaps
    // points to 1/64 pixel, so a pixel near a corner may take a few levels more or less; a lost
    // edge, a doubled overlap, a row off by one or a wrong blend would be tens of levels.
    const struct {
        const char* name;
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
    const struct {
        double scale, dx, dy;
    } canvases[] = { { 1, 0, 0 }, { 2, -300, -200 }, { 0.75, 3.3, 7.6 } };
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
                    QImage engine = direct;
                    const auto prepare = [&view](QPainter& canvas) {
                        canvas.setRenderHint(QPainter::Antialiasing);
                        canvas.translate(view.dx, view.dy);
                        canvas.scale(view.scale, view.scale);
                    };
                    {
                        QPainter canvas(&direct);
                        prepare(canvas);
                        std::optional<DirectFill> fill = DirectFill::of(canvas);
                        ASSERT_TRUE(fill.has_value());
                        fill->fill(shape.polygons, color, shape.rule);
                    }
                    {
                        QPainter canvas(&engine);
                        prepare(canvas);
                        QPainterPath path;
                        path.setFillRule(shape.rule);
                        for (const QPolygonF& polygon : shape.polygons) {
                            path.addPolygon(polygon);
                            path.closeSubpath();
                        }
                        canvas.fillPath(path, color);
                    }
                    EXPECT_LE(worstChannelDifference(direct, engine), 6);
                    EXPECT_NE(direct, background(format)) << "nothing filled";
                }
            }
        }
    }
}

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
        c.prepare(canvas);
        EXPECT_EQ(DirectFill::of(canvas).has_value(), c.made);
    }
    for (const QImage::Format format : { QImage::Format_RGB16, QImage::Format_ARGB32 }) {
        QImage image(64, 64, format);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        EXPECT_FALSE(DirectFill::of(canvas).has_value()) << "format " << format;
    }
    QPixmap pixmap(64, 64);
    QPainter canvas(&pixmap);
    canvas.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(DirectFill::of(canvas).has_value()) << "a pixmap";
}
