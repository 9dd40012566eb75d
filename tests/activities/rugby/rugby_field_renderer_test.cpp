/*
 * Checks the rugby renderer in two ways: its numbers (canvas size, playable offset, position
 * bounds) are read straight from the object, and its drawing is sampled pixel by pixel. The
 * drawing tests paint the default sport or a changed configuration into a FieldRender, then
 * compare points with expected colours. Points are mostly in canvas metres, scaled at 20 px per
 * metre. Several tests for removed markings rely on the same points being white on the default
 * pitch, so a marking that moves needs its samples updated in both places.
 */
#include "activities/rugby/rugby_field_renderer.h"

#include "activities/core/new_plays.h"
#include "activities/support/field_render.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;
using test::isTransparent;

using test::white;
constexpr QRgb rugbyGrass = 0xFF2E7D32;
constexpr QRgb postBlue = 0xFF1565C0;

// Starts from the default rugby settings, so a test spells out only the keys that differ.
FieldConfiguration rugbyWith(const Json& changes)
{
    return test::withSettings(rugbyFieldConstant(), changes);
}

TEST(RugbyGeometryTest, DefaultCanvasOffsetAndBounds)
{
    const RugbyFieldRenderer renderer(rugbyFieldConstant());
    // The 100 x 70 m pitch gains 15 m at either end and 5 m at either side: 100 + 2 * 15 = 130 and
    // 70 + 2 * 5 = 80, which is 2600 x 1600 at 20 px per metre.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(130, 80));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(2600, 1600));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(300, 100));
    const QRectF bounds = renderer.getValidPositionBounds();
    // Bounds are fractions of the playable field, which spans 0 to 1: a margin of 300 px over 2000
    // px gives -0.15, and 100 px over 1400 px gives -1/14.
    EXPECT_DOUBLE_EQ(bounds.left(), -0.15);
    EXPECT_DOUBLE_EQ(bounds.top(), -1.0 / 14);
    EXPECT_DOUBLE_EQ(bounds.right(), 1.15);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 15.0 / 14);
    // The input is in canvas metres, so the playable corner at (15, 5) lands on the drawing
    // origin.
    EXPECT_EQ(renderer.toScreen(15, 5), QPointF(0, 0));
}

TEST(RugbyGeometryTest, HalfFieldAndDeeperInGoal)
{
    const RugbyFieldRenderer half(rugbyWith({ { "halfFieldMode", true } }));
    // The left end keeps its 15 m but only 5 m follow the halfway line: 15 + 50 + 5 = 70 m, or
    // 1400 px. The fractions now divide by 1000 px, hence -300 / 1000 and 1 + 100 / 1000.
    EXPECT_EQ(half.getRenderCanvasSize(), QSizeF(1400, 1600));
    EXPECT_DOUBLE_EQ(half.getValidPositionBounds().left(), -0.3);
    EXPECT_DOUBLE_EQ(half.getValidPositionBounds().right(), 1.1);

    const RugbyFieldRenderer deep(rugbyWith({ { "inGoalDepth", 15.0 } }));
    // The extra 5 m of in-goal is added at both ends: 2600 + 2 * 100 = 2800, while the left offset
    // grows by 100 only.
    EXPECT_EQ(deep.getRenderCanvasSize(), QSizeF(2800, 1600));
    EXPECT_EQ(deep.getPlayableAreaPixelOffset(), QPointF(400, 100));
    EXPECT_DOUBLE_EQ(deep.getValidPositionBounds().left(), -0.2);
    EXPECT_DOUBLE_EQ(deep.getValidPositionBounds().right(), 1.2);
}

TEST(RugbyDashedLineTest, DashesStartAtTheOffsetAndStopAtTheEnd)
{
    const RugbyFieldRenderer renderer(rugbyFieldConstant());
    QImage image(300, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With an offset of 50 the first dash covers 50 to 150 and the gap reaches 250, where the line
    // ends.
    renderer.drawDashedLine(painter, QPointF(0, 5), QPointF(250, 5), 50);
    renderer.drawDashedLine(painter, QPointF(0, 15), QPointF(40, 15), 50); // shorter than offset
    renderer.drawDashedLine(painter, QPointF(10, 15), QPointF(10, 15)); // zero length
    painter.end();
    EXPECT_TRUE(isTransparent(image.pixelColor(45, 5)));
    EXPECT_TRUE(colorNear(image.pixelColor(52, 5), white, 0));
    EXPECT_TRUE(colorNear(image.pixelColor(148, 5), white, 0));
    EXPECT_TRUE(isTransparent(image.pixelColor(155, 5)));
    EXPECT_TRUE(isTransparent(image.pixelColor(245, 5))); // the next dash would start at 250
    // Neither call on this row may paint anything; the loop stops at the first coloured column and
    // prints its x.
    for (int x = 0; x < 300; ++x)
        ASSERT_TRUE(isTransparent(image.pixelColor(x, 15))) << x;
}

// Samples in canvas metres: the pitch's try lines at x = 15 and 115, halfway at 65, the
// touchlines at y = 5 and 75.
TEST(RugbyFieldRenderTest, DefaultPitchSamples)
{
    const FieldRender render = FieldRender::defaultField(QStringLiteral("rugby"));
    render.writeIfRequested(QStringLiteral("rugby"));
    ASSERT_EQ(render.image().size(), QSize(2600, 1600));
    // The two greens differ by about 25 in the green channel (125 against 150), more than the
    // default tolerance of 10, so a stripe in the wrong shade fails.
    const QRgb light = test::lighterStripe(rugbyGrass);
    struct Sample {
        const char* what;
        double x, y;
        QRgb expected;
    };
    // Lengthwise dashes start 2.5 m below the touchline at y = 5 and repeat every 10 m: 7.5 to
    // 12.5, 17.5 to 22.5, 27.5 to 32.5. So y = 10 and y = 30 hit a dash and y = 15 a gap.
    const Sample samples[] = {
        { "halfway line", 65, 30, white },
        { "left try line", 15, 30, white },
        { "right try line", 115, 30, white },
        { "left dead-ball line", 5, 30, white },
        { "right dead-ball line", 125, 30, white },
        { "top touchline", 30, 5, white },
        { "bottom touchline", 30, 75, white },
        { "left 22 m line", 37, 30, white },
        { "right 22 m line", 93, 30, white },
        { "10 m line dash", 55, 10, white }, // first dash: 2.5 m to 7.5 m below the touchline
        { "10 m line gap", 55, 15, rugbyGrass },
        { "5 m line dash", 20, 30, white }, // dash from 22.5 m to 27.5 m... (y 27.5..32.5)
        { "5 m mark on the 22", 39, 10, white },
        { "15 m mark on the halfway line", 66.5, 20, white },
        { "dash beside the left 5 m line", 22.5, 60, white },
        { "crossbar", 15, 40, white },
        { "post", 15.4, 37.6, postBlue },
        { "stripe between lines", 27.5, 30, rugbyGrass },
        { "lighter stripe", 32.5, 30, light },
        { "in-goal stripe", 10, 30, light },
        { "run-off beyond the dead-ball line", 2.5, 30, rugbyGrass },
        { "run-off beyond the touchline", 30, 2.5, rugbyGrass },
    };
    for (const Sample& s : samples)
        EXPECT_TRUE(colorNear(render.atCanvasMeters(s.x, s.y), s.expected)) << s.what;
    EXPECT_TRUE(isTransparent(render.atPixel(1, 1))) << "rounded corner";
    // Field metres from the playable corner: the halfway line.
    EXPECT_TRUE(colorNear(render.atFieldMeters(50, 25), white));
}

TEST(RugbyFieldRenderTest, HalfFieldEndsAtTheHalfwayLine)
{
    const FieldRender half
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "halfFieldMode", true } }));
    const FieldRender full = FieldRender::defaultField(QStringLiteral("rugby"));
    ASSERT_EQ(half.image().width(), 1400);
    EXPECT_TRUE(colorNear(half.atCanvasMeters(65, 30), white));
    // The halfway marks are cut at the line: left of it only.
    EXPECT_TRUE(colorNear(half.atCanvasMeters(64, 10), white));
    // The full pitch serves as the control: it proves that a mark exists at this point, so its
    // absence on the half field means something.
    EXPECT_TRUE(colorNear(full.atCanvasMeters(66.5, 10), white));
    EXPECT_FALSE(colorNear(half.atCanvasMeters(66.5, 10), white));
    // The touchlines stop at the halfway line.
    EXPECT_TRUE(colorNear(full.atCanvasMeters(67.5, 5), white));
    // x = 67.5 is pixel 1350, still inside the 1400 px image, so this reads a real pixel and not
    // the out-of-range answer.
    EXPECT_FALSE(colorNear(half.atCanvasMeters(67.5, 5), white));
}

TEST(RugbyFieldRenderTest, SwitchesRemoveTheirMarkings)
{
    // Hiding the 22 m lines must also remove the short marks beside them, such as the one at x =
    // 39. The halfway line shows that the rest is still drawn.
    const FieldRender no22
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "show22Lines", false } }));
    EXPECT_FALSE(colorNear(no22.atCanvasMeters(37, 30), white));
    EXPECT_FALSE(colorNear(no22.atCanvasMeters(39, 10), white));
    EXPECT_TRUE(colorNear(no22.atCanvasMeters(65, 30), white));

    const FieldRender no10
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "show10Lines", false } }));
    EXPECT_FALSE(colorNear(no10.atCanvasMeters(55, 10), white));
    EXPECT_FALSE(colorNear(no10.atCanvasMeters(56.5, 20), white)); // its 15 m mark

    // Without the 5 m lines the 15 m marks and the 15 m dashes beside the 5 m lines stay.
    const FieldRender no5
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "show5mLines", false } }));
    EXPECT_FALSE(colorNear(no5.atCanvasMeters(20, 30), white)); // dashed 5 m line
    EXPECT_FALSE(colorNear(no5.atCanvasMeters(22.5, 10), white)); // 5 m dash beside it
    EXPECT_TRUE(colorNear(no5.atCanvasMeters(22.5, 20), white)); // 15 m dash beside it
    EXPECT_TRUE(colorNear(no5.atCanvasMeters(39, 20), white)); // 15 m mark on the 22

    const FieldRender noPosts
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "showGoalPosts", false } }));
    EXPECT_TRUE(colorNear(noPosts.atCanvasMeters(15, 40), white)); // the try line is still there
    EXPECT_FALSE(colorNear(noPosts.atCanvasMeters(15.4, 37.6), postBlue));

    // The crossbar lies at x = 15 too, so the posts are switched off along with the try lines.
    const FieldRender noTry = FieldRender::of(QStringLiteral("rugby"),
        rugbyWith({ { "showTryLines", false }, { "showGoalPosts", false } }));
    EXPECT_FALSE(colorNear(noTry.atCanvasMeters(15, 30), white));
}

TEST(RugbyFieldRenderTest, WrongKindOfSettingFails)
{
    // Construction stands outside the expectation: the string must be accepted here and rejected
    // only when the markings are drawn.
    const RugbyFieldRenderer renderer(rugbyWith({ { "show22Lines", "yes" } }));
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_ANY_THROW(renderer.drawFieldMarkings(painter, QSizeF(2000, 1400)));
}

TEST(RugbyFieldRenderTest, ZeroPostWidthDrawsBothPostsOnOnePoint)
{
    const FieldRender render
        = FieldRender::of(QStringLiteral("rugby"), rugbyWith({ { "goalPostWidth", 0.0 } }));
    // Without width both posts fall on the middle of the field, y = 5 + 70 / 2 = 40, so blue is
    // looked for just beside that point.
    EXPECT_TRUE(colorNear(render.atCanvasMeters(15.4, 40.35), postBlue));
}

} // namespace
} // namespace velmora
