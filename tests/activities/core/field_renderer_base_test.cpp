/*
 * Checks the drawing helpers, setting lookups and geometry of the field renderers by painting into
 * small off-screen images and reading single pixels back. A 40 by 20 field goes into a fake
 * renderer; a test then calls one helper on a painter, ends the painter and compares chosen pixels
 * with a colour or with transparency. The component tests go one level up: they wrap the same fake
 * in a component and look at the whole picture, including the panel shown when the renderer
 * throws. Sample points sit a few pixels off computed edges, so a change to a size here means
 * working out the sample points again.
 */
#include "activities/core/field_renderer_base.h"

#include "activities/core/field_renderer_component.h"
#include "activities/core/mowing_bands.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace velmora {
namespace {

using test::colorNear;
using test::FakeFieldRenderer;

// The length of 40 and width of 20 are what later numbers rest on: at 20 pixels per unit they give
// the 800 by 400 playable area of the geometry test.
FieldConfiguration fieldWith(Json settings)
{
    return FieldConfiguration({ .length = 40,
        .width = 20,
        .fieldColor = 0xFF2E7D32,
        .markingColor = 0xFFFFFFFF,
        .sportSpecificProperties = JsonMap(std::move(settings)) });
}

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this fill the transparency checks would
    // read leftover memory.
    image.fill(Qt::transparent);
    return image;
}

TEST(MowingBandCountTest, Table)
{
    struct Case {
        bool symmetric;
        double length;
        double band;
        int expected;
    };
    // Without symmetry the count is length / band rounded, and at least 1: 2450 / 100 = 24.5 gives
    // 25, 2449 / 100 gives 24. With symmetry it is 2 * round((length / band - 1) / 2) + 1, which
    // is odd: 2400 / 100 = 24, (24 - 1) / 2 = 11.5 rounds to 12, and 2 * 12 + 1 = 25. Zero or
    // negative lengths and bands also give 1, so a caller can divide by the count.
    const Case cases[] = {
        { false, 2400, 100, 24 },
        { false, 2450, 100, 25 },
        { false, 2449, 100, 24 },
        { false, 40, 100, 1 },
        { false, 0, 100, 1 },
        { false, 100, 0, 1 },
        { false, -5, 10, 1 },
        { true, 2400, 100, 25 },
        { true, 2500, 100, 25 },
        { true, 2600, 100, 27 }, // (26 - 1) / 2 = 12.5 rounds away from zero
        { true, 50, 100, 1 },
        { true, 0, 100, 1 },
        { false, 100, -1, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mowingBandCount(c.symmetric, c.length, c.band), c.expected)
            << c.symmetric << " " << c.length << " " << c.band;
}

TEST(StripeDirectionTest, TextForm)
{
    EXPECT_EQ(
        toString(StripeDirection::acrossLength), QStringLiteral("StripeDirection.acrossLength"));
    EXPECT_EQ(
        toString(StripeDirection::alongLength), QStringLiteral("StripeDirection.alongLength"));
}

// GoogleTest builds a new fixture for each test, so every test starts with a transparent image and
// stripes of an earlier test can't satisfy a later check.
class MowingStripesTest : public ::testing::Test {
protected:
    FakeFieldRenderer renderer { fieldWith(Json::object()) };
    QImage image = blank(400, 100);
    // The clip reaches 10 px past the image on each side, which keeps its own edges away from the
    // sampled pixels.
    QPainterPath everywhere = FieldRendererBase::roundedBackground(QRectF(-10, -10, 420, 120));
    const QRgb base = 0xFF2E7D32;
};

TEST_F(MowingStripesTest, EmptyRectangleOrNoBandWidthDrawsNothing)
{
    QPainter painter(&image);
    renderer.drawMowingStripes(
        painter, QRectF(10, 0, 0, 100), QColor::fromRgba(base), everywhere, Qt::Vertical, 100);
    renderer.drawMowingStripes(
        painter, QRectF(0, 0, 400, 100), QColor::fromRgba(base), everywhere, Qt::Vertical, 0);
    // A negative width counts as empty too. The band width of 10 is valid here, so only the
    // rectangle can be the reason that nothing is drawn.
    renderer.drawMowingStripes(
        painter, QRectF(50, 0, -20, 100), QColor::fromRgba(base), everywhere, Qt::Horizontal, 10);
    painter.end();
    for (int x = 0; x < 400; x += 7)
        ASSERT_TRUE(test::isTransparent(image.pixelColor(x, 50))) << x;
}

TEST_F(MowingStripesTest, VerticalBandsAlternateAndShareTheExtent)
{
    QPainter painter(&image);
    // 400 px at 150 px a band: round(2.67) = 3 bands of 133.3 px.
    renderer.drawMowingStripes(
        painter, QRectF(0, 0, 400, 100), QColor::fromRgba(base), everywhere, Qt::Vertical, 150);
    painter.end();
    const QRgb light = test::lighterStripe(base);
    EXPECT_TRUE(colorNear(image.pixelColor(60, 50), base, 0));
    // The band edges lie at 133.3 and 266.7, and the samples at 131 and 136, then 264 and 270,
    // stand on either side of them. Bands left at the requested 150 px would put the first edge at
    // 150 and fail at 136.
    EXPECT_TRUE(colorNear(image.pixelColor(131, 50), base, 0));
    EXPECT_TRUE(colorNear(image.pixelColor(136, 50), light, 0));
    EXPECT_TRUE(colorNear(image.pixelColor(264, 50), light, 0));
    EXPECT_TRUE(colorNear(image.pixelColor(270, 50), base, 0));
    // If both shades were equal, the checks above would pass without any stripes.
    EXPECT_NE(light, base);
}

TEST_F(MowingStripesTest, SymmetricBandsAreOddSoThePatternIsCentred)
{
    QPainter painter(&image);
    // 100 px high at 25 px a band: 4 bands asked, 5 drawn (odd), of 20 px, both ends alike.
    renderer.drawMowingStripes(painter, QRectF(0, 0, 400, 100), QColor::fromRgba(base), everywhere,
        Qt::Horizontal, 25, true);
    painter.end();
    const QRgb light = test::lighterStripe(base);
    const QRgb expected[] = { base, light, base, light, base };
    for (int band = 0; band < 5; ++band) {
        // Rows 1 and 18 of each 20 px band lie just inside its two edges; band 3 is read at rows
        // 61 and 78. With four bands of 25 px, row 21 would still be in the first band and fail.
        EXPECT_TRUE(colorNear(image.pixelColor(200, band * 20 + 1), expected[band], 0)) << band;
        EXPECT_TRUE(colorNear(image.pixelColor(200, band * 20 + 18), expected[band], 0)) << band;
    }
}

TEST_F(MowingStripesTest, StripesStayInsideTheClip)
{
    QPainter painter(&image);
    const QPainterPath clip = FieldRendererBase::roundedBackground(QRectF(0, 0, 200, 100));
    // The rectangle is 400 px wide and the clip 200. Four bands of 100 px result, so x = 150 is in
    // the second, lighter band, while x = 250 belongs to the third, which the clip cuts away.
    renderer.drawMowingStripes(
        painter, QRectF(0, 0, 400, 100), QColor::fromRgba(base), clip, Qt::Vertical, 100);
    painter.end();
    EXPECT_TRUE(colorNear(image.pixelColor(150, 50), test::lighterStripe(base), 0));
    EXPECT_TRUE(test::isTransparent(image.pixelColor(250, 50)));
    EXPECT_TRUE(test::isTransparent(image.pixelColor(0, 0))); // the rounded corner
}

TEST(DrawingOperationsTest, ArcAnglesTurnClockwiseOnScreen)
{
    FakeFieldRenderer renderer(fieldWith(Json::object()));
    QImage image = blank(100, 100);
    QPainter painter(&image);
    // A quarter from +x toward +y (down on screen): the lower right quarter.
    renderer.drawArc(painter, QRectF(10, 10, 80, 80), 0, std::numbers::pi / 2);
    painter.end();
    // The middle of the arc is at 45 degrees on a circle of radius 40 around (50, 50), so d is
    // about 28.3. Ink is expected at (78, 78), and its mirror point (78, 21) must stay empty. The
    // tolerance of 90 allows for partly covered, antialiased pixels.
    const double d = 40 / std::numbers::sqrt2;
    EXPECT_TRUE(colorNear(
        image.pixelColor(static_cast<int>(50 + d), static_cast<int>(50 + d)), 0xFFFFFFFF, 90));
    EXPECT_TRUE(
        test::isTransparent(image.pixelColor(static_cast<int>(50 + d), static_cast<int>(50 - d))));
    EXPECT_TRUE(test::isTransparent(image.pixelColor(50, 50))); // not joined to the centre
}

TEST(DrawingOperationsTest, LinesHaveSquareCapsAndCirclesFillOrStroke)
{
    FakeFieldRenderer renderer(fieldWith(Json::object()));
    QImage image = blank(100, 100);
    QPainter painter(&image);
    renderer.drawLine(painter, QPointF(20, 10), QPointF(60, 10), 4);
    renderer.drawCircle(painter, QPointF(30, 60), 10, 2, true);
    renderer.drawCircle(painter, QPointF(70, 60), 10, 2, false);
    painter.end();
    // A square cap adds half the line width: with width 4 the line starts at 20 - 2 = 18, so pixel
    // 18 is fully covered and pixel 15 is not touched.
    EXPECT_TRUE(colorNear(image.pixelColor(18, 10), 0xFFFFFFFF, 0)); // cap beyond the start
    EXPECT_TRUE(test::isTransparent(image.pixelColor(15, 10)));
    EXPECT_TRUE(colorNear(image.pixelColor(30, 60), 0xFFFFFFFF, 0));
    EXPECT_TRUE(test::isTransparent(image.pixelColor(70, 60)));
    // The right end of the outline is at 70 + 10 = 80. The tolerance is wide because antialiasing
    // may cover this pixel only in part.
    EXPECT_TRUE(colorNear(image.pixelColor(80, 60), 0xFFFFFFFF, 100));
}

TEST(DrawingOperationsTest, PixelFillMatchesTheEnginesAntialiasedFill)
{
    // Under a fractional scale, with opaque and translucent colours, tall and short rectangles.
    struct Case {
        QRectF rect;
        QRgb color;
    };
    // The edges are chosen to fall between device pixels. The second rectangle is 0.4 wide, and
    // after the scale of 0.675 it spans x = 6.82 to 7.09, less than one pixel split over two
    // columns. The third starts outside the image and runs past its bottom edge, so clipping is
    // covered as well.
    const Case cases[] = {
        { QRectF(3.3, 2.7, 40.45, 120.2), 0xFFFFFFFF },
        { QRectF(10.1, 0.2, 0.4, 130.9), 0xFF2E7D32 },
        { QRectF(-20, -20, 90.7, 200), 0x8CFFFFFF },
        { QRectF(5.5, 5.5, 60, 3.2), 0xFFFF6D00 },
    };
    for (const Case& c : cases) {
        QImage fast = blank(80, 110);
        QImage engine = blank(80, 110);
        // Both images get the same opaque ground, so the translucent case compares real blending
        // and not just stored alpha.
        fast.fill(0xFF357A38);
        engine.fill(0xFF357A38);
        {
            // No antialiasing hint is set on this painter, unlike the one below, so the soft edges
            // have to come from the helper. The block ends the painter before the pixels are read.
            QPainter painter(&fast);
            painter.scale(0.675, 0.8);
            FieldRendererBase::fillRectAntialiased(painter, c.rect, QColor::fromRgba(c.color));
        }
        {
            QPainter painter(&engine);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(0.675, 0.8);
            painter.fillRect(c.rect, QColor::fromRgba(c.color));
        }
        // Keeps the largest difference of any channel at any pixel. Up to 4 of 255 is accepted,
        // since the two fills may round coverage differently.
        int worst = 0;
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x) {
                const QColor a = fast.pixelColor(x, y);
                const QColor b = engine.pixelColor(x, y);
                worst = std::max(
                    { worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                        std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha()) });
            }
        EXPECT_LE(worst, 4) << c.rect.x() << " " << std::hex << c.color;
    }
}

TEST(SportSettingsTest, MissingOrNullTakesTheDefaultAndAWrongKindThrows)
{
    // "nothing" is present but null, while "absent" has no entry at all; both must fall back to
    // the caller's default. The fallbacks differ from the stored values, so a lookup that ignored
    // the settings would fail.
    FakeFieldRenderer renderer(fieldWith(Json { { "depth", 3 }, { "nothing", nullptr },
        { "flag", false }, { "text", "x" }, { "colour", 0xFF00FF00 } }));
    EXPECT_EQ(renderer.numberProperty("depth", 1), 3.0);
    EXPECT_EQ(renderer.numberProperty("nothing", 1.5), 1.5);
    EXPECT_EQ(renderer.numberProperty("absent", 2.5), 2.5);
    EXPECT_FALSE(renderer.boolProperty("flag", true));
    EXPECT_TRUE(renderer.boolProperty("nothing", true));
    EXPECT_EQ(renderer.colorProperty("colour", 0), 0xFF00FF00);
    EXPECT_EQ(renderer.textProperty("text", {}), QStringLiteral("x"));
    EXPECT_THROW(renderer.numberProperty("text", 1), ArgumentError);
    EXPECT_THROW(renderer.boolProperty("depth", true), ArgumentError);
    EXPECT_THROW(renderer.textProperty("flag", {}), ArgumentError);
    EXPECT_FALSE(renderer.isHalfFieldMode());
}

TEST(GeometryTest, DefaultOffsetAndBoundsCoverTheRunOff)
{
    FakeFieldRenderer renderer(fieldWith(Json::object()));
    // The playable area is 800 by 400 with 40 px of run-off on each side, hence 880 by 480. The
    // canvas rectangle starts at -40 because its origin is the corner of the playable area.
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(40, 40));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(880, 480));
    EXPECT_EQ(renderer.renderCanvasRect(), QRectF(-40, -40, 880, 480));
    // The bounds follow the configuration's own pixel scale.
    const FieldConfiguration coarse
        = fieldWith(Json::object()).copyWith({ .pixelsPerMeter = 10.0 });
    FakeFieldRenderer scaled(coarse);
    // Bounds are fractions of the playable length: the edges -40 and 840 are divided by 40 * 10 =
    // 400, giving -0.1 and 2.1.
    EXPECT_DOUBLE_EQ(scaled.getValidPositionBounds().left(), -40.0 / 400);
    EXPECT_DOUBLE_EQ(scaled.getValidPositionBounds().right(), 840.0 / 400);
}

class ComponentTest : public ::testing::Test {
protected:
    // The same configuration goes to the renderer and to the component. With fail set, the fake
    // throws while painting.
    static FieldRendererComponent component(const FieldConfiguration& field, bool fail = false)
    {
        return FieldRendererComponent(
            std::make_shared<FakeFieldRenderer>(field, fail), nullptr, field);
    }
};

TEST_F(ComponentTest, PaintsTheRoundedFieldThenTheMarkings)
{
    const FieldRendererComponent c = component(fieldWith(Json::object()));
    QImage image = blank(200, 100);
    QPainter painter(&image);
    c.paint(painter, QSizeF(200, 100));
    painter.end();
    EXPECT_TRUE(colorNear(image.pixelColor(100, 50), 0xFF2E7D32, 0));
    // This white pixel lies on the top edge, inside the background, so it shows only if the
    // markings are painted after the background.
    EXPECT_TRUE(colorNear(image.pixelColor(100, 0), 0xFFFFFFFF, 0));
    EXPECT_TRUE(test::isTransparent(image.pixelColor(2, 2))); // outside the rounded corner
}

TEST_F(ComponentTest, AFailingRendererLeavesTheRedErrorPanel)
{
    const FieldRendererComponent c = component(fieldWith(Json::object()), true);
    QImage image = blank(400, 200);
    QPainter painter(&image);
    c.paint(painter, QSizeF(400, 200));
    // The exception must be caught inside paint, and the caller's painter must still be usable
    // afterwards.
    EXPECT_TRUE(painter.isActive());
    painter.end();
    // Over the field colour, material red at alpha 50.
    const QColor corner = image.pixelColor(395, 20);
    // Worked for the red channel: 46 from the field colour and 244 from the red give 46 + (244 -
    // 46) * 50 / 255, about 85, which is 0x55.
    EXPECT_TRUE(colorNear(corner, 0xFF557133, 3));
    // Text ("Rendering Error" and "boom") sits around the middle, from x = 10.
    auto inkIn = [&image, corner](int x0, int x1, int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += image.pixelColor(x, y) != corner
                    && image.pixelColor(x, y) != image.pixelColor(395, 180);
        return ink;
    };
    // The exact glyph pixels depend on the installed font, so only a minimum is asked for, while
    // the areas left of and above the text must hold no ink.
    EXPECT_GT(inkIn(10, 200, 70, 130), 20);
    EXPECT_EQ(inkIn(3, 9, 70, 130), 0);
    EXPECT_EQ(inkIn(10, 200, 20, 60), 0);
}

TEST_F(ComponentTest, RepaintsOnlyWhenTheConfigurationChanges)
{
    const FieldConfiguration a = fieldWith(Json { { "showGoals", true } });
    const FieldConfiguration b = fieldWith(Json { { "showGoals", true } });
    const FieldConfiguration c = fieldWith(Json { { "showGoals", false } });
    // The two configurations are built separately and each component has its own renderer, so the
    // comparison has to go by the configuration's value and not by object identity.
    EXPECT_FALSE(component(a).shouldRepaint(component(b)));
    EXPECT_TRUE(component(a).shouldRepaint(component(c)));
    EXPECT_EQ(component(a).validPositionBounds(), FakeFieldRenderer(a).getValidPositionBounds());
}

TEST_F(ComponentTest, TextForm)
{
    const FieldConfiguration field
        = fieldWith(Json::object()).copyWith({ .fieldType = FieldType::soccer });
    // The component gets null as its second argument, and the text still reports no grid and 1.0
    // for zoom and quality.
    EXPECT_EQ(component(field).toString(),
        QStringLiteral("FieldRendererComponent(fieldType: FieldType.soccer, showGrid: false, "
                       "zoom: 1.0, quality: 1.0)"));
}

} // namespace
} // namespace velmora
