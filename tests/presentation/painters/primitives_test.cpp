/*
 * Checks the caching and geometry helpers that painting relies on, mostly by drawing into small
 * in-memory images and counting or comparing pixels. The cache tests look from two sides: a
 * counter or a shared pointer shows that work was reused, and the pixels show that reuse did not
 * change the picture. The remaining tests compare computed text, colours and points with values
 * worked out by hand. Each test builds its own caches, so counts start from zero and the order of
 * the tests does not matter.
 */
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/dash_walker.h"
#include "presentation/painting/label_plate.h"
#include "presentation/painting/measure_format.h"
#include "presentation/painting/sprite_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "support/image_difference.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <numbers>

namespace velmora {
namespace {

TEST(TextPainterCache, SameInputsShareOneBlockAndEveryInputIsPartOfTheKey)
{
    TextPainterCache cache;
    // The block pointers are compared, not the text: an equal pointer means a hit, a different one
    // means a separate entry. The calls below change one input at a time against this one.
    const TextBlockPtr first = cache.get(0xFF000000, QStringLiteral("10"), 12);
    EXPECT_EQ(first, cache.get(0xFF000000, QStringLiteral("10"), 12));
    EXPECT_NE(first, cache.get(0xFFFFFFFF, QStringLiteral("10"), 12));
    EXPECT_NE(first, cache.get(0xFF000000, QStringLiteral("10"), 12, 600));
    EXPECT_NE(first, cache.get(0xFF000000, QStringLiteral("10"), 12, 700, 0.5));
    EXPECT_NE(first, cache.get(0xFF000000, QStringLiteral("10"), 12, 700, {}, 1.15));
    EXPECT_NE(first, cache.get(0xFF000000, QStringLiteral("10"), 12, 700, {}, {}, 100.0));
    // Seven lookups, one of them a repeat of the first, leave six entries.
    EXPECT_EQ(cache.size(), 6u);
    // The colour goes into the key as a decimal number, so 0xFF000000 reads 4278190080. The size
    // keeps one decimal, and an optional left empty is written as null, which keeps it distinct
    // from a given value.
    EXPECT_EQ(TextPainterCache::keyOf(QStringLiteral("a"), 12, 0xFF000000, 700, {}, 0.2, {}),
        QStringLiteral("a|12.0|4278190080|700|null|0.2|null"));
}

TEST(TextPainterCache, EvictsTheLeastRecentlyUsedEntryAt2000)
{
    TextPainterCache cache;
    for (int i = 0; i < 2000; ++i)
        cache.get(0xFF000000, QString::number(i), 10);
    ASSERT_EQ(cache.size(), 2000u);
    // Reading "0" makes it the most recent entry, so "1" is now the oldest and is the one that
    // must go when "new" arrives.
    const TextBlockPtr zero = cache.get(0xFF000000, QStringLiteral("0"), 10); // used again
    cache.get(0xFF000000, QStringLiteral("new"), 10);
    EXPECT_EQ(cache.size(), 2000u);
    // Has to spell out the defaults that get() fills in, 700 and three empty optionals, or
    // contains() would look for keys that were never stored. The argument order also differs from
    // get().
    auto key = [](const char* text) {
        return TextPainterCache::keyOf(QString::fromLatin1(text), 10, 0xFF000000, 700, {}, {}, {});
    };
    // Presence is asked through contains() because get() would create a missing entry and hide the
    // eviction.
    EXPECT_TRUE(cache.contains(key("0")));
    EXPECT_FALSE(cache.contains(key("1")));
    EXPECT_TRUE(cache.contains(key("new")));
    EXPECT_EQ(zero, cache.get(0xFF000000, QStringLiteral("0"), 10));
}

TEST(TextBlock, WrapsAtTheMaximumWidthAndCentresItsLines)
{
    const TextBlockPtr one = TextBlock::layOut(QStringLiteral("wide text here"), { 24, 600 });
    // The limit is a share of the measured one-line width, so a break is forced whichever font the
    // machine supplies.
    const TextBlockPtr wrapped
        = TextBlock::layOut(QStringLiteral("wide text here"), { 24, 600 }, one->width() * 0.6);
    EXPECT_GT(wrapped->height(), one->height() * 1.5);
    EXPECT_LE(wrapped->width(), one->width() * 0.6 + 0.5);
    const TextBlockPtr spaced = TextBlock::layOut(QStringLiteral("AB"), { 24, 600, 10.0, 2.0 });
    const TextBlockPtr plain = TextBlock::layOut(QStringLiteral("AB"), { 24, 600 });
    // The spacing of 10 has to count for both letters, about 20 in all; a single gap would add
    // only 10 and miss the bound of 15.
    EXPECT_GT(spaced->width(), plain->width() + 15);
    // The line height is a factor of the size: 24 * 2.0 = 48, independent of the font.
    EXPECT_DOUBLE_EQ(spaced->height(), 48.0);
    // Stops here if there was no wrap, since the loop below would pass on an empty list and prove
    // little on a single line.
    ASSERT_GE(wrapped->lineRects().size(), 2u);
    for (const QRectF& line : wrapped->lineRects())
        EXPECT_NEAR(line.center().x(), wrapped->width() / 2, 0.01);
}

TEST(TextBlock, HaloSurroundsTheGlyphs)
{
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const TextBlockPtr block = TextBlock::layOut(QStringLiteral("I"), { 30, 700 });
    {
        // The inner scope ends the painter before the pixels are read. The halo comes first
        // because the glyph is painted over its middle; in the other order white would cover the
        // red.
        QPainter p(&image);
        block->paintHalo(p, QPointF(10, 0), Qt::white, 6);
        block->paint(p, QPointF(10, 0), Qt::red);
    }
    int red = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Only pure red and pure white count. Blended edge pixels match neither, so both
            // thresholds speak for solid areas.
            const QRgb c = image.pixel(x, y);
            red += c == qRgb(255, 0, 0);
            white += c == qRgb(255, 255, 255);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
}

TEST(LabelPlate, ChoosesThePlateByContrastAgainstWhite)
{
    EXPECT_EQ(LabelPlates::forInk(0xFF000000), LabelPlate::light); // ratio 21
    EXPECT_EQ(LabelPlates::forInk(0xFFFFFFFF), LabelPlate::dark); // ratio 1
    // The limit of 3 itself still belongs to the light plate.
    EXPECT_EQ(LabelPlates::forContrastAgainstWhite(3.0), LabelPlate::light);
    EXPECT_EQ(LabelPlates::forContrastAgainstWhite(2.9999), LabelPlate::dark);
    EXPECT_EQ(LabelPlates::forInk(0x20000000), LabelPlate::light); // opacity plays no part
    // The rim keeps the ink's RGB and replaces its alpha: 0x73 is about 45% on a dark plate, 0x33
    // is 20% on a light one.
    EXPECT_EQ(LabelPlates::rim(LabelPlate::dark, 0xFF336699), 0x73336699);
    EXPECT_EQ(LabelPlates::rim(LabelPlate::light, 0xFF336699), 0x33336699);
}

TEST(MeasureFormat, OneDecimalAtMostWithTheLocalesSeparator)
{
    const QLocale c = QLocale::c();
    const struct {
        double meters;
        const char* text;
    } cases[] = { { 12, "12 m" }, { 12.5, "12.5 m" }, { 0.04, "0 m" }, { 0.05, "0.1 m" },
        { 12.96, "13 m" }, { -3, "0 m" }, { std::numeric_limits<double>::infinity(), "0 m" },
        { std::numeric_limits<double>::quiet_NaN(), "0 m" }, { 12345.6, "12345.6 m" } };
    // Rounding comes before the decimal is dropped: 12.96 becomes 13.0 and prints as 13, while
    // 0.04 falls to 0 and 0.05 rises to 0.1. Negative, infinite and NaN lengths all print as 0.
    for (const auto& row : cases)
        EXPECT_EQ(formatMetersLabel(row.meters, c), QString::fromLatin1(row.text)) << row.meters;
    EXPECT_EQ(formatMetersLabel(12.5, QLocale(QLocale::German)), QStringLiteral("12,5 m"));
    // German would normally group this as 1.234, which could be taken for a decimal, so grouping
    // must stay off.
    EXPECT_EQ(formatMetersLabel(1234, QLocale(QLocale::German)), QStringLiteral("1234 m"));
}

TEST(DashWalker, StartsWithADashAndCutsTheLastPieceAtTheEnd)
{
    std::vector<QPolygonF> pieces;
    DashWalker::walk(QPolygonF { QPointF(0, 0), QPointF(10, 0), QPointF(10, 20) }, { 8, 4 },
        [&](const QPolygonF& piece) { pieces.push_back(piece); });
    // 0-8 | gap 8-12 crosses the corner | 12-20 | gap 20-24 | 24-30 (cut at the end)
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (QPolygonF { QPointF(0, 0), QPointF(8, 0) }));
    // Distance 12 lies 2 past the corner at 10, hence (10, 2). The gap used up the corner, so it
    // is not a point of this piece.
    EXPECT_EQ(pieces[1], (QPolygonF { QPointF(10, 2), QPointF(10, 10) }));
    EXPECT_EQ(pieces[2], (QPolygonF { QPointF(10, 14), QPointF(10, 20) }));
    pieces.clear();
    // A dash that turns a corner keeps both legs.
    DashWalker::walk(QPolygonF { QPointF(0, 0), QPointF(5, 0), QPointF(5, 10) }, { 8, 4 },
        [&](const QPolygonF& piece) { pieces.push_back(piece); });
    ASSERT_GE(pieces.size(), 1u);
    // The dash of 8 spends 5 on the first leg and 3 on the second, with the corner kept as a
    // middle point.
    EXPECT_EQ(pieces[0], (QPolygonF { QPointF(0, 0), QPointF(5, 0), QPointF(5, 3) }));
}

TEST(DashWalker, APatternThatCannotAdvanceDrawsSolid)
{
    // The patterns sum to zero, to a negative, to NaN, or to a step so small that 100 units would
    // take about 50 billion pieces. Each must end in one solid piece instead of a loop that hardly
    // moves or never ends.
    for (const std::vector<double>& pattern : std::vector<std::vector<double>> { { 0, 0 },
             { -1, 2 - 3 }, { std::numeric_limits<double>::quiet_NaN(), 4 }, { 1e-9, 1e-9 } }) {
        int count = 0;
        DashWalker::walk(
            QPolygonF { QPointF(0, 0), QPointF(100, 0) }, pattern, [&](const QPolygonF& piece) {
                ++count;
                EXPECT_EQ(piece.size(), 2);
            });
        EXPECT_EQ(count, 1);
    }
}

TEST(DashWalker, DashedCircleSplitsTheCircumferenceIntoWholeSteps)
{
    // 2 pi 10 / 17 = 3.7, so 4 arcs, each 10/17 of a quarter.
    const QPainterPath circle = DashWalker::dashedCircle(QPointF(0, 0), 10, 10, 7);
    // Each arc is a subpath of its own, so counting subpaths counts dashes.
    EXPECT_EQ(circle.toSubpathPolygons().size(), 4);
    // A zero radius or a zero dash plus gap leaves nothing to divide and gives an empty path.
    EXPECT_TRUE(DashWalker::dashedCircle(QPointF(0, 0), 0, 10, 7).isEmpty());
    EXPECT_TRUE(DashWalker::dashedCircle(QPointF(0, 0), 10, 0, 0).isEmpty());
    const QPointF start = circle.toSubpathPolygons().front().front();
    EXPECT_NEAR(start.x(), 10, 1e-9);
    EXPECT_NEAR(start.y(), 0, 1e-9);
}

TEST(BlurCache, BlursAShapeOnceWhereverItIsDrawn)
{
    BlurCache cache;
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainterPath disc;
    disc.addEllipse(QPointF(50, 50), 10, 10);
    {
        QPainter p(&image);
        cache.fill(p, disc, Qt::black, 4);
        // The fractional shift matters: the blur must be found again even when the shape is not a
        // whole number of pixels away.
        cache.fill(p, disc.translated(100.37, 0), Qt::black, 4);
    }
    EXPECT_EQ(cache.blurCount(), 1u);
    // The centre is dark, the blurred rim fades out beyond the radius, nothing far away.
    EXPECT_LT(qRed(image.pixel(50, 50)), 60);
    // The disc ends at x = 60, so this pixel lies 3 beyond its edge and must be grey, neither
    // solid nor untouched.
    const int rim = qRed(image.pixel(63, 50));
    EXPECT_GT(rim, 100);
    EXPECT_LT(rim, 250);
    EXPECT_EQ(image.pixel(50, 5), qRgb(255, 255, 255));
    EXPECT_LT(qRed(image.pixel(150, 50)), 60);
}

// A glow drawn again at the same place within a device pixel is copied from the pixels its first
// drawing there gave: the copy shows exactly what resampling the blurred image shows, also moved
// by whole device pixels, under a scaled or turned painter, and over a translucent paint.
TEST(BlurCache, PlacedCopiesShowExactlyWhatResamplingShows)
{
    struct Case {
        const char* name;
        QTransform transform;
    };
    const Case cases[] = {
        { "moved only", QTransform::fromTranslate(10.3, 7.77) },
        { "zoomed out", QTransform(0.7, 0, 0, 0.7, 3.14159, 2.5) },
        { "zoomed in", QTransform(1.37, 0, 0, 1.37, 0.6, 0.45) },
        { "turned", QTransform().translate(60.6, 20.2).rotate(30).scale(1.3, 1.3) },
    };
    QPainterPath link;
    link.moveTo(20.4, 30.2);
    link.lineTo(47.9, 41.3);
    const QPen pen(QColor(76, 175, 80, 77), 7, Qt::SolidLine, Qt::FlatCap);
    QImage ground(260, 180, QImage::Format_ARGB32_Premultiplied);
    ground.fill(QColor(30, 60, 30));
    {
        // Half of the ground gets another colour, so the translucent glow is blended over two
        // different backgrounds.
        QPainter p(&ground);
        p.fillRect(QRectF(0, 0, 130, 180), QColor(200, 40, 40, 128));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlurCache cache;
        // Whole device pixels apart: the second and third drawings find the first one's copy.
        for (const QPoint shift : { QPoint(0, 0), QPoint(0, 0), QPoint(57, 23), QPoint(0, 0) }) {
            QImage direct = ground;
            QImage copied = ground;
            for (const bool viaCache : { false, true }) {
                // A new cache for each drawing makes the direct side resample every time, while
                // the outer cache lives through all four shifts and can reuse its pixels.
                BlurCache fresh;
                QPainter p(viaCache ? &copied : &direct);
                p.setRenderHint(QPainter::Antialiasing);
                // In Qt the left transform applies first, so the shift is added last, in device
                // pixels. Swapped, it would be scaled and turned too and would no longer be whole
                // pixels.
                p.setTransform(c.transform * QTransform::fromTranslate(shift.x(), shift.y()));
                (viaCache ? cache : fresh).stroke(p, link, pen, 3);
            }
            EXPECT_NE(direct, ground); // something was drawn
            EXPECT_EQ(test_support::pixelsApart(direct, copied), 0);
        }
        EXPECT_EQ(cache.blurCount(), 1u);
    }
}

// A copied drawing shows what painting it directly shows, wherever it lands within a pixel and
// however the painter is scaled and turned; moved by whole pixels it is painted only once, and a
// painter that cannot take a copy paints directly.
TEST(SpriteCache, CopiesShowWhatDirectPaintingShows)
{
    struct Case {
        const char* name;
        QTransform transform;
        double opacity;
        std::size_t paints; // the first two places lie 40 units apart
    };
    // Reuse depends on the fraction of a pixel where a place lands. The 40 units between the first
    // two places become 40 px when moved and 28 px at 0.7, both whole, so they share one painting
    // and the third place needs a second. Turned by 30 degrees at 1.3 they become about 45.03 px
    // across, so all three are painted.
    const Case cases[] = {
        { "moved only", QTransform::fromTranslate(10.3, 7.77), 1.0, 2 },
        { "zoomed out", QTransform(0.7, 0, 0, 0.7, 3.14159, 2.5), 1.0, 2 },
        { "turned", QTransform().translate(60.6, 20.2).rotate(30).scale(1.3, 1.3), 1.0, 3 },
        { "translucent, painted directly", QTransform::fromTranslate(10.3, 7.77), 0.5, 0 },
    };
    const QPen pen(QColor(255, 140, 0, 200), 3);
    // Draws around the origin, reaching 12 plus half the pen, 13.5, which fits the 15 unit bounds
    // passed to the cache with room for smoothed edges.
    const auto ring = [&](QPainter& p) {
        p.setPen(pen);
        p.setBrush(QColor(20, 90, 200, 120));
        p.drawEllipse(QPointF(), 12, 12);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteCache cache;
        QImage direct(240, 160, QImage::Format_ARGB32_Premultiplied);
        direct.fill(QColor(30, 60, 30));
        QImage copied = direct;
        const QPointF places[] = { { 20.25, 30.6 }, { 60.25, 30.6 }, { 100.9, 80.05 } };
        for (const bool viaCache : { false, true }) {
            QPainter p(viaCache ? &copied : &direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            p.setOpacity(c.opacity);
            for (const QPointF at : places) {
                if (viaCache) {
                    cache.draw(p, at, QRectF(-15, -15, 30, 30), "ring", ring);
                } else {
                    // Without save and restore the translations would add up from one place to the
                    // next.
                    p.save();
                    p.translate(at);
                    ring(p);
                    p.restore();
                }
            }
        }
        // The copy lands within 1/128 px of the drawing and is blended once more: a pixel of an
        // edge here and there may round apart.
        EXPECT_LE(test_support::pixelsApart(direct, copied), 3);
        EXPECT_LE(test_support::channelDifference(direct, copied), 12);
        // Guards against two untouched images passing as equal: the first ring's centre, mapped to
        // device pixels, must differ from the ground.
        EXPECT_NE(direct.pixel(c.transform.map(QPointF(20.25, 30.6)).toPoint()),
            qRgb(30, 60, 30)); // something was drawn
        EXPECT_EQ(cache.paintCount(), c.paints);
    }
}

} // namespace
} // namespace velmora
