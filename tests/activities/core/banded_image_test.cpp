/*
 * Compares BandedImage with plain Qt painting, pixel for pixel. Each comparison builds a source
 * image, paints it onto two equal targets, once by the ordinary route and once through the banded
 * one, and requires identical results. The sources mix opaque, translucent and empty areas,
 * because the banded draw treats opaque runs differently from the rest. The last test covers the
 * state after the pixels have been released.
 */
#include "activities/core/banded_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

QImage layer(QSize size, QImage::Format format, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, format);
    // A new QImage has undefined contents, so without this fill the unpainted parts would hold
    // arbitrary pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

// Drawing the banded layer gives exactly the pixels of drawing the image whole, wherever it is
// placed: opaque runs copied, edges and gaps blended, transparent pixels left alone.
TEST(BandedImage, DrawsThePixelsOfABlendedDraw)
{
    struct Case {
        const char* name;
        QImage::Format format;
        std::function<void(QPainter&)> paint;
    };
    // Between them the cases give rows that are opaque from end to end, rows with clear ends, rows
    // broken in the middle, rows without one opaque pixel, and an image with nothing in it.
    const std::vector<Case> cases {
        { "opaque", QImage::Format_ARGB32_Premultiplied,
            [](QPainter& p) { p.fillRect(QRect(0, 0, 120, 80), QColor(0xFF2E7D32)); } },
        { "rounded field with objects", QImage::Format_ARGB32_Premultiplied,
            [](QPainter& p) {
                QPainterPath field;
                field.addRoundedRect(QRectF(6, 4, 100, 70), 12, 12);
                p.fillPath(field, QColor(0xFF2E7D32));
                p.setBrush(QColor(0xFFC62828));
                p.drawEllipse(QPointF(100, 70), 15, 15); // over the edge, onto nothing
            } },
        { "opaque rows with a translucent gap", QImage::Format_ARGB32_Premultiplied,
            [](QPainter& p) {
                p.fillRect(QRect(10, 10, 100, 60), QColor(0xFF1565C0));
                // Source mode replaces pixels instead of blending. With the default mode the
                // yellow would turn opaque over the blue and the transparent fill would change
                // nothing, so neither gap would exist.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(QRect(50, 20, 8, 30), QColor(255, 255, 0, 90));
                p.fillRect(QRect(70, 20, 8, 30), Qt::transparent);
            } },
        { "translucent whole", QImage::Format_ARGB32_Premultiplied,
            [](QPainter& p) { p.fillRect(QRect(20, 5, 60, 60), QColor(255, 0, 0, 100)); } },
        { "not premultiplied", QImage::Format_ARGB32,
            [](QPainter& p) {
                p.fillRect(QRect(0, 0, 60, 60), QColor(0xFF00897B));
                // Overlaps the opaque square in its upper left part and lies on nothing elsewhere,
                // so straight alpha is tested both opaque and translucent.
                p.fillRect(QRect(30, 30, 60, 40), QColor(0, 0, 255, 120));
            } },
        { "empty", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = layer({ 120, 80 }, c.format, c.paint);
        const BandedImage banded(image);
        // Onto an offscreen layer, and onto a window's backing store (RGB32).
        for (const auto& [origin, targetFormat] :
            { std::pair { QPointF(0, 0), QImage::Format_ARGB32_Premultiplied },
                std::pair { QPointF(17, 9), QImage::Format_ARGB32_Premultiplied },
                std::pair { QPointF(0, 0), QImage::Format_RGB32 },
                std::pair { QPointF(17, 9), QImage::Format_RGB32 } }) {
            // Runs either drawing on a fresh target with the same ground and offset, so the way of
            // drawing is the only difference. At (17, 9) the 120 x 80 layer ends at (137, 89),
            // still inside the 160 x 110 target.
            const auto onto = [&](const std::function<void(QPainter&)>& draw) {
                QImage target(160, 110, targetFormat);
                target.fill(QColor(0xFF1A1A2E));
                QPainter painter(&target);
                painter.translate(origin);
                draw(painter);
                return target;
            };
            const QImage expected = onto([&](QPainter& p) { p.drawImage(QPointF(), image); });
            const QImage drawn = onto([&](QPainter& p) { banded.draw(p, QPointF()); });
            EXPECT_TRUE(drawn == expected)
                << "at " << origin.x() << ", " << origin.y() << " onto " << targetFormat;
        }
    }
}

// A ground laid around the layer and then the layer give the pixels of the ground laid whole
// under it: no pixel is left with what the target held before (a stale frame), wherever the
// layer sits, at whole or half pixels and at a pixel ratio of 2.
TEST(BandedImage, AGroundLaidAroundItMatchesAGroundLaidWhole)
{
    const QColor ground(0xFF1A1A2E);
    const auto field = [](QPainter& p) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(6, 4, 100, 70), 12, 12);
        p.fillPath(outline, QColor(0xFF2E7D32));
        p.setBrush(QColor(0xFFC62828));
        p.drawEllipse(QPointF(100, 70), 15, 15);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(50, 20, 8, 30), QColor(255, 255, 0, 90));
    };
    for (const qreal ratio : { 1.0, 2.0 }) {
        // At a ratio of 2 the image has 240 x 160 pixels and the painter is scaled to match, so
        // the same outline fills the same logical 120 x 80.
        QImage image
            = layer(QSize(120, 80) * ratio, QImage::Format_ARGB32_Premultiplied, [&](QPainter& p) {
                  p.scale(ratio, ratio);
                  field(p);
              });
        // Set only after painting: a painter opened on an image with a ratio of 2 scales by
        // itself, and the scale above would then count twice.
        image.setDevicePixelRatio(ratio);
        const BandedImage banded(image);
        for (const QPointF origin : { QPointF(0, 0), QPointF(17, 9), QPointF(-30.5, 12.5) }) {
            // The whole target as seen from the moved origin: for (17, 9) it runs from (-17, -9)
            // to (133, 91). The third origin pushes part of the layer off the left edge.
            const QRectF area(-origin, QSizeF(150, 100));
            const auto onto = [&](bool around) {
                QImage target(150, 100, QImage::Format_ARGB32_Premultiplied);
                // Plays the part of the old frame. The ground laid whole covers all of it, so any
                // magenta left by fillAround shows up as a difference.
                target.fill(Qt::magenta);
                QPainter painter(&target);
                painter.translate(origin);
                if (around)
                    banded.fillAround(painter, QPointF(), area, ground);
                else
                    painter.fillRect(area, ground);
                // The ground has to come first, because the layer's soft edges and its translucent
                // gap blend with what is already under them.
                banded.draw(painter, QPointF());
                return target;
            };
            EXPECT_TRUE(onto(true) == onto(false))
                << "ratio " << ratio << " at " << origin.x() << ", " << origin.y();
        }
    }
}

TEST(BandedImage, ReleaseHandsThePixelsBackAndLeavesNothingToDraw)
{
    BandedImage banded(layer({ 40, 30 }, QImage::Format_ARGB32_Premultiplied,
        [](QPainter& p) { p.fillRect(QRect(0, 0, 40, 30), Qt::red); }));
    // Takes the pixels out of the banded image, which is null from here on; drawing it is still
    // allowed and paints nothing.
    const QImage pixels = banded.release();
    EXPECT_EQ(pixels.size(), QSize(40, 30));
    EXPECT_TRUE(banded.isNull());
    QImage target(40, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::blue);
    QPainter painter(&target);
    banded.draw(painter, QPointF());
    painter.end();
    // The middle of the target, which the red layer would have covered.
    EXPECT_EQ(target.pixel(20, 15), QColor(Qt::blue).rgb());
}

} // namespace
} // namespace velmora
