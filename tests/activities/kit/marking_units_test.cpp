#include "activities/kit/marking_units.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numbers>

namespace velmora {
namespace {

// Paints on a transparent 240 x 200 image under `frame`.
QImage renderMarks(const QTransform& frame, const std::function<void(QPainter&)>& paint)
{
    QImage image(240, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setWorldTransform(frame);
    paint(painter);
    return image;
}

struct Difference {
    int largest = 0; // the largest channel difference of any pixel
    double alphaSum[2] {}; // total alpha of each image
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            d.largest = std::max(
                { d.largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            d.alphaSum[0] += qAlpha(p);
            d.alphaSum[1] += qAlpha(q);
        }
    }
    return d;
}

// Frames the fast paths take (moves and even scales, whole and fractional) and one they leave
// to the toolkit.
const std::vector<std::pair<const char*, QTransform>>& frames()
{
    static const std::vector<std::pair<const char*, QTransform>> all {
        { "identity", QTransform() },
        { "scaled and moved by fractions", QTransform::fromTranslate(3.3, 4.7).scale(2.35, 2.35) },
        { "shrunk", QTransform::fromTranslate(0.5, 0.25).scale(0.6, 0.6) },
        { "rotated", QTransform().translate(120, 20).rotate(30) },
    };
    return all;
}

TEST(MarkingUnits, TranslucentGridMatchesTheStrokedPath)
{
    const QPen pen(QColor(255, 255, 255, 77), 1.0, Qt::SolidLine, Qt::FlatCap);
    for (const auto& [name, frame] : frames()) {
        SCOPED_TRACE(name);
        const QImage fast
            = renderMarks(frame, [&](QPainter& p) { paintGrid(p, 2.0, 9.0, 7.0, pen); });
        const QImage reference = renderMarks(frame, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(gridPath(2.0, 9.0, 7.0), pen);
        });
        const Difference d = compare(fast, reference);
        // Lines under a device pixel wide come out a little fainter from the engine.
        EXPECT_LE(d.largest, 8);
        EXPECT_NEAR(d.alphaSum[0], d.alphaSum[1], 0.015 * d.alphaSum[1]);
    }
    // Under a 4x frame: a line pixel shows the pen's alpha, a crossing the line blended twice
    // (as the engine's strokes show it), the floor's edge nothing.
    const QImage grid = renderMarks(
        QTransform::fromScale(4, 4), [&](QPainter& p) { paintGrid(p, 2.0, 9.0, 7.0, pen); });
    EXPECT_NEAR(qAlpha(grid.pixel(160, 20)), 77, 1);
    EXPECT_NEAR(qAlpha(grid.pixel(160, 160)), 77 + 77 * (255 - 77) / 255, 1);
    EXPECT_EQ(qAlpha(grid.pixel(1, 20)), 0);
}

TEST(MarkingUnits, CircleRingMatchesTheStroke)
{
    struct Case {
        const char* what;
        QPointF centre;
        double radius;
        QPen pen;
    };
    const std::vector<Case> cases {
        { "small opaque ring", { 40.3, 30.6 }, 6.0,
            QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap) },
        { "translucent ring", { 50, 40 }, 5.0,
            QPen(QColor(255, 255, 255, 128), 1.5, Qt::SolidLine, Qt::FlatCap) },
        { "large ring", { 45, 40 }, 30.0,
            QPen(QColor(0xFF2E7D32), 2.0, Qt::SolidLine, Qt::FlatCap) },
        { "partly off the image", { 2, 3 }, 10.0,
            QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap) },
    };
    for (const auto& [name, frame] : frames()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            const QImage fast = renderMarks(
                frame, [&](QPainter& p) { strokeCircle(p, c.centre, c.radius, c.pen); });
            const QImage reference = renderMarks(frame, [&](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(c.pen);
                p.drawEllipse(c.centre, c.radius, c.radius);
            });
            const Difference d = compare(fast, reference);
            if (frame.isRotating()) { // left to the toolkit
                EXPECT_EQ(d.largest, 0);
                continue;
            }
            // Edge pixels take the exact share of the ring; the toolkit's stroke of a
            // flattened circle comes out a few per cent thinner, more so under a pixel wide.
            EXPECT_LE(d.largest, 96);
            EXPECT_NEAR(d.alphaSum[0], d.alphaSum[1], 0.18 * d.alphaSum[1]);
            if (c.centre.x() > c.radius + 2) { // wholly on the image
                const double scale = frame.m11();
                const double area
                    = 2 * std::numbers::pi * c.radius * c.pen.widthF() * scale * scale;
                EXPECT_NEAR(d.alphaSum[0] / 255, area * c.pen.color().alphaF(), 0.015 * area);
            }
        }
    }
    const QImage ring = renderMarks(QTransform(), [](QPainter& p) {
        strokeCircle(p, { 100, 100 }, 20, QPen(Qt::white, 4.0, Qt::SolidLine, Qt::FlatCap));
    });
    EXPECT_EQ(ring.pixel(120, 100), 0xFFFFFFFF) << "on the ring";
    EXPECT_EQ(qAlpha(ring.pixel(100, 100)), 0) << "the centre stays empty";
    EXPECT_EQ(qAlpha(ring.pixel(125, 100)), 0) << "outside the ring";

    // Zoomed so far that the ring's device extent leaves int's range while its band covers the
    // image: the part on the image is still painted.
    const QImage far = renderMarks(QTransform::fromScale(1e9, 1e9), [](QPainter& p) {
        strokeCircle(p, { -3, 0 }, 3, QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap));
    });
    EXPECT_EQ(far.pixel(10, 10), 0xFFFFFFFF) << "inside the ring's band";
}

TEST(MarkingUnits, StraightStrokesKeepTheirCaps)
{
    for (const auto cap : { Qt::FlatCap, Qt::SquareCap }) {
        SCOPED_TRACE(cap);
        const QPen pen(Qt::white, 2.0, Qt::SolidLine, cap);
        const QImage image = renderMarks(QTransform(), [&](QPainter& p) {
            strokeStraight(p, { 50, 20 }, { 50, 180 }, pen);
            strokeStraight(p, { 10, 10 }, { 60, 60 }, pen); // not axis-aligned: stroked
        });
        EXPECT_EQ(image.pixel(50, 100), 0xFFFFFFFF);
        EXPECT_EQ(qAlpha(image.pixel(50, 19)), cap == Qt::SquareCap ? 255 : 0);
        EXPECT_GT(qAlpha(image.pixel(35, 35)), 200);
    }
}

TEST(MarkingUnits, BlendedOverMatchesPaintingTheLayer)
{
    for (const QColor& top : { QColor(255, 255, 255, 15), QColor(255, 0, 0, 0x33),
             QColor(0, 0, 0, 89), QColor(10, 200, 30, 255) }) {
        const QColor bottom(0x9B, 0x3B, 0x32);
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(bottom);
        {
            QPainter painter(&image);
            painter.fillRect(QRect(0, 0, 1, 1), top);
        }
        const QColor expected = image.pixelColor(0, 0);
        const QColor actual = blendedOver(bottom, top);
        EXPECT_EQ(actual.alpha(), 255);
        EXPECT_NEAR(actual.red(), expected.red(), 1);
        EXPECT_NEAR(actual.green(), expected.green(), 1);
        EXPECT_NEAR(actual.blue(), expected.blue(), 1);
    }
}

TEST(MarkingUnits, DashedLinePattern)
{
    QImage image(420, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawDashedLine(painter, QPointF(0, 1.5), QPointF(402, 1.5),
            QPen(Qt::white, 1.0, Qt::SolidLine, Qt::FlatCap));
        drawDashedLine(painter, QPointF(410, 1.5), QPointF(410, 1.5),
            QPen(Qt::white, 1.0, Qt::SolidLine, Qt::FlatCap));
    }
    int dashes = 0;
    bool inDash = false;
    for (int x = 0; x < 402; ++x) {
        const bool on = qAlpha(image.pixel(x, 1)) > 0;
        if (on && !inDash)
            ++dashes;
        inDash = on;
    }
    EXPECT_EQ(dashes, 51); // 50 whole dashes over 400 px and the cut one from 400 to 402
    EXPECT_GT(qAlpha(image.pixel(401, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(403, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(410, 1)), 0) << "equal points draw nothing";
}

} // namespace
} // namespace velmora
