#include "presentation/painters/label_painter.h"
#include "presentation/painters/measure_painter.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/painters/zone_painter.h"
#include "presentation/painting/layer_cache.h"
#include "presentation/painting/strategy_renderer.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_registry.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {
namespace {

constexpr QRgb ground = 0xFF2E7D32;

using Draw = std::function<void(QPainter&)>;

QImage painted(const QTransform& view, const Draw& draw)
{
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(view);
    draw(p);
    return image;
}

// The largest difference of a channel over the image, and how many pixels differ by more
// than `tolerance`.
std::pair<int, int> difference(const QImage& a, const QImage& b, int tolerance)
{
    int largest = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            largest = std::max(largest, d);
            count += d > tolerance;
        }
    return { largest, count };
}

int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != ground;
    return count;
}

// A stroked, clipped and filled drawing with a text: what the painters keep as layers.
void sample(QPainter& p)
{
    p.save();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0, 200, 83, 85));
    p.drawRoundedRect(QRectF(10, 10, 80, 50), 8, 8);
    QPainterPath clip;
    clip.addEllipse(QRectF(20, 15, 40, 40));
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(QPen(QColor(255, 255, 255, 64), 1));
    for (int d = 0; d < 100; d += 10)
        p.drawLine(QPointF(d, 10), QPointF(d + 50, 60));
    p.restore();
}

TEST(LayerCache, KeptPixelsMatchDirectDrawingAtAnyScaleAndPhase)
{
    struct Case {
        const char* name;
        QTransform view;
    };
    const Case cases[] = {
        { "identity", QTransform() },
        { "fractional scale and offset", QTransform(1.37, 0, 0, 1.37, 10.3, 7.6) },
        { "rotated", QTransform().translate(150, 20).rotate(30).scale(1.2, 1.2) },
        { "mirrored", QTransform(-1.5, 0, 0, 1.5, 300.25, 5.5) },
    };
    for (const Case& c : cases) {
        LayerCache cache;
        const QImage direct = painted(c.view, sample);
        const QImage layered = painted(c.view, [&](QPainter& p) {
            cache.paint(p, QByteArray("sample"), QRectF(8, 8, 84, 54), sample);
        });
        EXPECT_EQ(cache.renderCount(), 1u) << c.name;
        // Compositing a layer rounds once more than drawing in place, and the rounded phase
        // moves an edge by at most 1/32 pixel.
        const auto [largest, count] = difference(direct, layered, 12);
        EXPECT_EQ(count, 0) << c.name << " largest " << largest;
        EXPECT_GT(paintedPixels(layered), 1500) << c.name;
    }
}

TEST(LayerCache, RepeatsAndWholePixelMovesReuseTheImageOtherKeysAndScalesDoNot)
{
    LayerCache cache;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    int draws = 0;
    const Draw counted = [&](QPainter& q) {
        ++draws;
        q.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    };
    auto at = [&](const QTransform& t, const char* key) {
        p.setTransform(t);
        cache.paint(p, QByteArray(key), QRectF(0, 0, 10, 10), counted);
    };
    at(QTransform::fromTranslate(3.3, 4.6), "a");
    at(QTransform::fromTranslate(3.3, 4.6), "a");
    at(QTransform::fromTranslate(40.3, 90.6), "a"); // whole pixels away: the same phase
    at(QTransform::fromTranslate(40.31, 90.61), "a"); // within the rounding of the phase
    EXPECT_EQ(draws, 1);
    at(QTransform::fromTranslate(40.55, 90.6), "a"); // another phase
    at(QTransform::fromTranslate(3.3, 4.6), "b");
    at(QTransform(2, 0, 0, 2, 3.3, 4.6), "a");
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(cache.renderCount(), 4u);
    EXPECT_EQ(cache.size(), 4u);
}

TEST(LayerCache, VectorOutputTranslucencyAndHugeDrawingsAreDrawnDirectly)
{
    LayerCache cache;
    int draws = 0;
    const Draw counted = [&](QPainter& q) {
        ++draws;
        q.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    };
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        QPainter p(&writer);
        cache.paint(p, QByteArray("a"), QRectF(0, 0, 10, 10), counted);
    }
    QImage translucent(20, 20, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::white);
    {
        QPainter p(&translucent);
        p.setOpacity(0.5);
        cache.paint(p, QByteArray("a"), QRectF(0, 0, 10, 10), counted);
    }
    // Drawn in place with the painter's opacity.
    EXPECT_EQ(qRed(translucent.pixel(5, 5)), 255);
    EXPECT_NEAR(qGreen(translucent.pixel(5, 5)), 128, 2);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        cache.paint(p, QByteArray("a"), QRectF(0, 0, 10, 10), counted);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.scale(1e4, 1e4); // a 100 000 pixel square
        cache.paint(p, QByteArray("a"), QRectF(0, 0, 10, 10), counted);
    }
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(cache.renderCount(), 0u);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(LayerCache, LeastRecentlyUsedImagesLeaveAtTheByteCapacity)
{
    LayerCache cache;
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const Draw none = [](QPainter&) {};
    // 2000 x 2000 layers of 16 MB: four fit in 64 MB.
    const QRectF big(0, 0, 1997, 1997);
    for (const char* key : { "a", "b", "c", "d" })
        cache.paint(p, QByteArray(key), big, none);
    ASSERT_EQ(cache.size(), 4u);
    cache.paint(p, QByteArray("a"), big, none); // used again
    cache.paint(p, QByteArray("e"), big, none);
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_LE(cache.bytes(), LayerCache::capacityBytes);
    const std::size_t made = cache.renderCount();
    cache.paint(p, QByteArray("a"), big, none);
    EXPECT_EQ(cache.renderCount(), made); // kept
    cache.paint(p, QByteArray("b"), big, none);
    EXPECT_EQ(cache.renderCount(), made + 1); // the least recent one had left
}

// Every object of every kind, with paths and rings, lands where drawing it in place puts it:
// a layer whose bounds missed part of its drawing would cut it off.
TEST(LayerCache, EveryKeptDrawingLandsWhereItsDirectDrawingDoes)
{
    // Other tests of this executable may have registered them already.
    static const ActivityRegistry& registry = ActivityRegistry::instance().isNotEmpty()
        ? ActivityRegistry::instance()
        : registerAllActivities();
    ActivityLookup::setInstance(&registry);
    const std::shared_ptr<const Activity> soccer = registry.tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    const Strategy play = test::samplePlay(QStringLiteral("soccer"),
        soccer->createDefaultFieldConfiguration(), { 10, 3, 1, 10, 6, 6, 4, 8, 12 });
    const FieldConfiguration& field = play.fieldConfiguration();
    const QSizeF canvas(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
    std::vector<const StrategyObject*> objects;
    for (const auto& entry : play.objects())
        objects.push_back(&entry.second);
    const ObjectStateMap& states = play.frames()[6].objectStates();
    const QSet<QString> marked { QStringLiteral("player_0"), QStringLiteral("player_1") };
    const double zoom = 640 / canvas.width() * 0.97;
    const QTransform view(zoom, 0, 0, zoom, 9.37, 6.61);
    const auto frame = [&](bool inPlace) {
        QImage image(640, 420, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // On an opaque ground "source atop" gives the pixels of "source over", and the cache
        // draws anything but "source over" in place.
        if (inPlace)
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.setTransform(view);
        StrategyRenderer::Options options;
        options.showPaths = true;
        options.frames = &play.frames();
        options.currentFrameIndex = 6;
        options.pathObjectIds = &marked;
        options.highlightObjectIds = &marked;
        StrategyRenderer::paintObjects(
            play.activityId(), p, canvas, field, states, objects, 1.0, 0.0, zoom, options);
        return image;
    };
    const QImage kept = frame(false);
    const QImage inPlace = frame(true);
    // Glyph edges drawn onto a transparent layer take other weights than on an opaque ground
    // (up to a third of the range); a drawing cut off by its layer differs by far more.
    const auto [largest, count] = difference(kept, inPlace, 100);
    EXPECT_EQ(count, 0) << "largest " << largest;
    EXPECT_GT(paintedPixels(kept), 20000);
}

// A recording replays the very pixels of the frame it was taken from: text, plates, zones and
// measure labels included.
TEST(LayerCache, RecordedLabelsReplayToTheSamePixels)
{
    const QTransform view(1.43, 0, 0, 1.43, 12.4, 3.7);
    const Draw labels = [](QPainter& p) {
        LabelPainter::renderText(p, QSizeF(200, 150), 0xFF000000, Position(0.1, 0.1),
            QStringLiteral("Switch play"), 1, 0);
        LabelPainter::renderCenteredLabel(
            p, QStringLiteral("Zone 2"), 0xFF00C853, 60, 80, 60, 110, 1, 0);
        MeasurePainter::paintMeasureShape(p, 0xFF00BCD4, QPointF(180, 140), QStringLiteral("Pass"),
            QStringLiteral("solid"), QStringLiteral("segment"), 1, 2, 16.1, 0, QPointF(120, 100));
        ZonePainter::renderAreaHighlight(p, QSizeF(200, 150),
            Json { { "left", 0.5 }, { "top", 0.1 }, { "width", 0.3 }, { "height", 0.3 } },
            ZonePainter::ZoneStyle {
                0x5500C853, 0xFF00C853, QStringLiteral("crosshatch"), 2, QStringLiteral("Box") },
            1, 0);
    };
    const QImage frame = painted(view, labels);
    QPicture picture;
    {
        QPainter recorder(&picture);
        recorder.setRenderHint(QPainter::Antialiasing);
        recorder.setTransform(view);
        labels(recorder);
    }
    const QImage replayed
        = painted(QTransform(), [&](QPainter& p) { p.drawPicture(0, 0, picture); });
    EXPECT_EQ(difference(frame, replayed, 8).second, 0);
    EXPECT_GT(paintedPixels(frame), 3000);
}

} // namespace
} // namespace velmora
