/*
 * Checks the general-purpose activity, whose field is a plain surface with a distance grid instead
 * of a sport's markings. Definition data is compared directly, while the object, the field and the
 * labels are drawn to images and judged by their pixels. Field samples are in field metres, so
 * negative values and values beyond the field's size lie in the margin. Expected grid colours are
 * built by blending the layers in drawing order, starting from the shared surface colours. Labels
 * are found by counting bright pixels, because their exact shapes depend on the font.
 */
#include "activities/other/other_activity.h"

#include "activities/core/ball_objects.h"
#include "activities/other/other_field_renderer.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"
#include "activities/support/sport_definition_checks.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

constexpr QRgb grey = 0xFF8E9399;

// The field is the surface colour under a 6% layer of white, which lifts red from 142 to about
// 149. The margin keeps the plain grey, so samples can tell the two apart only with a small
// tolerance.
const QRgb fieldArea = test::blendOver(grey, 0xFFFFFFFF, 0.06);

FieldConfiguration freeField(double length, double width, const Json& changes = Json::object())
{
    // The changes go into the sport-specific settings, while length and width are fields of the
    // configuration itself and are replaced separately.
    return test::withSettings(OtherActivity().createDefaultFieldConfiguration(), changes)
        .copyWith({ .length = length, .width = width });
}

// Pixels clearly brighter than the surface inside a rectangle of field metres: where labels are.
int brightPixels(const FieldRender& render, QRectF metres)
{
    // A step of 0.05 m is one pixel at 20 pixels per metre. The grey has a lightness of about 148,
    // so a pixel counts above about 188. Major grid lines, at about 201, and the white border
    // would count too, so the rectangles passed in have to stay in the margin.
    int count = 0;
    for (double y = metres.top(); y < metres.bottom(); y += 0.05) {
        for (double x = metres.left(); x < metres.right(); x += 0.05) {
            if (render.atFieldMeters(x, y).lightness() > QColor::fromRgba(grey).lightness() + 40)
                ++count;
        }
    }
    return count;
}

TEST(OtherActivityTest, Definition)
{
    const OtherActivity other;
    EXPECT_EQ(other.id(), QStringLiteral("other"));
    EXPECT_EQ(other.icon().name, QStringLiteral("grid_4x4"));
    EXPECT_EQ(other.primaryColor(), 0xFF607D8B);
    EXPECT_EQ(other.buildIconWidget(0xFF000000, 24), nullptr);
    EXPECT_TRUE(other.positionCatalog().empty());
    EXPECT_EQ(other.measurePresetsMeters(), (std::vector<double> { 10, 25, 50, 100 }));
    EXPECT_EQ(other.defaultGlobalObjectScale(), 0.5);
    EXPECT_EQ(other.ballCarryElevation(), 1.0);
    EXPECT_EQ(other.ballInAirElevation(), 1.5);
    EXPECT_EQ(other.ballGroundElevation(), 0.0);
    EXPECT_EQ(other.objectSizeMultiplier(StrategyObjectType::player), 1.0);
    EXPECT_FALSE(other.usesCustomPlayerRendering());

    const auto constants = other.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::custom);
    EXPECT_EQ(constants->fieldLength(), 400.0);
    EXPECT_EQ(constants->fieldWidth(), 400.0);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF8E9399);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFFFFFFF);
    test::expectSameJsonText(constants->sportSpecificDimensions().json(), R"({
        "minorGridSpacing": 10.0, "majorGridSpacing": 50.0, "showBorder": true,
        "showMinorGrid": true, "showMajorGrid": true, "showDistanceLabels": true,
        "showCentreMark": true})");
    EXPECT_EQ(other.createDefaultFieldConfiguration(), constants->toFieldConfiguration());
    EXPECT_EQ(other.createDefaultFieldConfiguration(),
        test::defaultFieldOf(FieldType::custom, 400.0, 400.0, 0xFF8E9399, 0xFFFFFFFF, 0xFF000000,
            constants->sportSpecificDimensions()));

    using T = StrategyObjectType;
    EXPECT_EQ(other.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::triangleCone, T::crossMark,
            T::tacklingBag, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining,
            T::measure }));

    test::ScopedKeyTexts keys;
    EXPECT_EQ(other.displayName(), QStringLiteral("activities.other.name"));
    EXPECT_EQ(other.description(), QStringLiteral("activities.other.description"));
    const std::vector<ActivityTool> tools = other.getAvailableTools();
    // The tackling bag keeps its type name here but is labelled with the obstacle key, and it is
    // the sixth tool, after the two given first and three common ones.
    test::expectTools(tools,
        test::courtToolsAfter({ { "player", "person", "activities.tools.player", std::nullopt },
                                  { "ball", "circle", "activities.other.ball", std::nullopt } },
            test::ToolRow {
                "tacklingBag", "sports", "activities.other.obstacle", "marker", true }));
    // The raw pointer is used after this statement ends, so the tools are kept in a local variable
    // instead of being taken from a temporary list.
    const auto* cylinder = dynamic_cast<const CylinderIcon*>(tools[5].customIcon().get());
    // ASSERT rather than EXPECT, because the next line dereferences the pointer and the test has
    // to stop if the icon is of another type.
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->size(), QSizeF(18, 18));
    test::expectDropdowns(other.getObjectProperties(T::player),
        { { "role", "activities.properties.role",
            { "Person", "Leader", "Vehicle", "Observer", "Target" }, "Person" } });
    EXPECT_TRUE(other.getObjectProperties(T::tacklingBag).empty());
}

TEST(OtherActivityTest, TheBallIsAGreyObject)
{
    const OtherActivity other;
    test::ScopedKeyTexts keys;
    const StrategyObject object = other.createBall();
    EXPECT_EQ(object.color(), 0xFF616161);
    EXPECT_EQ(object.name(), QStringLiteral("activities.other.ball"));
    EXPECT_TRUE(object.id().startsWith(QStringLiteral("other_object_")));
    // The prefix is followed by exactly 8 more characters; their content is not checked because
    // only the length is fixed here.
    EXPECT_EQ(object.id().size(), QStringLiteral("other_object_").size() + 8);
    test::expectSameJsonText(object.properties().json(), R"({
        "ballType": "object", "ballShape": "round", "ballDimensions": {"diameter": 0.3},
        "ballTexture": "generic", "isSelectable": true, "isMovable": true, "isEditable": true,
        "mass": 1.0, "bounceFactor": 0.0, "rollingResistance": 1.0, "airResistance": 1.0,
        "isMagnetized": false, "linkedPlayerId": null, "linkOffset": {"x": 0.0, "y": 0.0},
        "linkStrength": 1.0, "autoLinkRules": []})");
}

TEST(OtherActivityTest, TopDownObjectIgnoresTheScaleForItsSize)
{
    const OtherActivity other;
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Here the centre is passed as the position and the painter is not moved. A radius multiplied
    // by the scale would be 60 and fill the whole image, so the empty pixel at 23 below proves
    // that the radius stays 20.
    other.renderBallOnField(painter, other.createBall(), QPointF(30, 30), 20, 3);
    painter.end();
    EXPECT_TRUE(colorNear(image.pixelColor(30 + 10, 30 + 10), 0xFF616161));
    // This point lies on the highlight, 45% white over the body colour, which lifts each channel
    // from 97 to about 168.
    EXPECT_TRUE(
        colorNear(image.pixelColor(30 - 6, 30 - 6), test::blendOver(0xFF616161, 0xFFFFFFFF, 0.45)));
    EXPECT_EQ(image.pixelColor(30 + 23, 30).alpha(), 0); // radius 20, rim 3 px wide
    EXPECT_GT(image.pixelColor(30 + 21, 30).alpha(), 0);
}

TEST(OtherFieldRendererTest, Geometry)
{
    const OtherFieldRenderer renderer(freeField(400, 400), std::make_shared<OtherFieldConstants>());
    // The margin is 10 m on each side: 400 + 2 x 10 = 420 m, or 8400 pixels at 20 per metre. The
    // same margin gives the offset of 200 pixels and, as a fraction of the field, 10 / 400 =
    // 0.025.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(420, 420));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(8400, 8400));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(200, 200));
    EXPECT_EQ(
        renderer.getValidPositionBounds(), QRectF(QPointF(-0.025, -0.025), QPointF(1.025, 1.025)));
}

TEST(OtherFieldRendererTest, DefaultFieldAtTwentyPixelsPerMetre)
{
    const OtherActivity other;
    const FieldRender render(*other.createFieldRenderer(other.createDefaultFieldConfiguration()));
    render.writeIfRequested(QStringLiteral("other"));
    // The line's centre falls on a pixel boundary: at 10 m it is pixel (10 + 10) x 20 = 400. Its
    // one pixel of width is therefore split over two pixels, and each gets half of the 16% white.
    const QRgb minorPair
        = test::blendOver(fieldArea, 0xFFFFFFFF, 0.16 / 2); // a 1 px line, half a pixel
    // Each multiple of 50 is also a multiple of 10, so a major line has a minor line beneath it.
    // Red goes from 149 to about 157 and then to about 198.
    const QRgb majorLine = test::blendOver(minorPair, 0xFFFFFFFF, 0.42);
    struct Sample {
        const char* what;
        double x, y; // field metres
        QRgb color;
    };
    // Points are chosen so that the lines beneath them are known. The centre mark is sampled at x
    // = 202.25, clear of the column at 200 but still on the row at 200, so its 80% white is
    // blended over a major line.
    const Sample samples[] = {
        { "margin", -5.0, -5.0, grey },
        { "margin on the far side", 405.0, 300.0, grey },
        { "field between the lines", 5.0, 5.0, fieldArea },
        { "field between the lines", 333.0, 277.0, fieldArea },
        { "minor line", 10.0, 5.0, minorPair },
        { "last minor line", 390.0, 5.0, minorPair },
        { "major line", 50.0, 5.0, majorLine },
        { "major line, row", 5.0, 350.0, majorLine },
        { "border", 0.0, 100.0, 0xFFFFFFFF },
        { "border at the far edge", 399.96, 100.0, 0xFFFFFFFF },
        { "centre mark", 202.25, 200.0, test::blendOver(majorLine, 0xFFFFFFFF, 0.8) },
        // Where lines cross, each layer is blended over the one before it.
        { "minor crossing", 10.0, 10.0, test::blendOver(minorPair, 0xFFFFFFFF, 0.16 / 2) },
        { "major column over a minor row", 50.0, 10.0,
            test::blendOver(test::blendOver(minorPair, 0xFFFFFFFF, 0.16 / 2), 0xFFFFFFFF, 0.42) },
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(colorNear(render.atFieldMeters(s.x, s.y), s.color, 5));
    }
    // The labels: columns above and below at every 50 m including 0 and 400, rows at 50 to 350
    // only.
    EXPECT_GT(brightPixels(render, QRectF(-1, -3.5, 2, 2.5)), 10); // "0" above
    EXPECT_GT(brightPixels(render, QRectF(398, 401, 4, 2.5)), 10); // "400" below
    EXPECT_GT(brightPixels(render, QRectF(-4, 349, 3, 2)), 10); // "350" left
    EXPECT_GT(brightPixels(render, QRectF(401, 49, 4, 2)), 10); // "50" right
    // Rows at 0 and 400 have no label, although the columns at those distances do, so the counts
    // here have to be exactly zero.
    EXPECT_EQ(brightPixels(render, QRectF(-4, -1, 3, 2)), 0); // no row label at 0
    EXPECT_EQ(brightPixels(render, QRectF(401, 399, 4, 2)), 0); // nor at the far edge
    EXPECT_TRUE(test::isTransparent(render.atPixel(0, 0)));
}

TEST(OtherFieldRendererTest, LabelsAndGridFollowTheSpacings)
{
    // The width stays at 60 m and only the length varies, so the tests below look at the column
    // labels along the top edge.
    const auto render = [](double length, const Json& changes) {
        return FieldRender(OtherFieldRenderer(
            freeField(length, 60, changes), std::make_shared<OtherFieldConstants>()));
    };
    // A far edge on a multiple of the major spacing gets its label; another does not.
    EXPECT_GT(brightPixels(render(100, {}), QRectF(98, -3.5, 4, 2.5)), 10);
    // With a spacing of 50, a length of 110 gives labels at 0, 50 and 100, and none at the far
    // edge.
    const FieldRender odd = render(110, {});
    EXPECT_EQ(brightPixels(odd, QRectF(108, -3.5, 4, 2.5)), 0);
    EXPECT_GT(brightPixels(odd, QRectF(98, -3.5, 4, 2.5)), 10);

    // Spacings of zero or less switch their grid off (the major one takes the labels with it).
    const FieldRender none
        = render(100, { { "minorGridSpacing", 0.0 }, { "majorGridSpacing", -5.0 } });
    // By default these two points are on a minor and a major line. The tolerance of 3 is less than
    // the lift of about 8 that a minor line gives, so even a faint line would fail.
    EXPECT_TRUE(colorNear(none.atFieldMeters(10, 5), fieldArea, 3));
    EXPECT_TRUE(colorNear(none.atFieldMeters(50, 5), fieldArea, 3));
    EXPECT_EQ(brightPixels(none, QRectF(-1, -3.5, 2, 2.5)), 0);

    const FieldRender hidden = render(100,
        { { "showBorder", false }, { "showCentreMark", false }, { "showDistanceLabels", false } });
    // Plain grey and the field colour differ by only about 7, so a tolerance of 40 accepts either,
    // but white is more than 100 away and a border would fail.
    EXPECT_TRUE(colorNear(hidden.atFieldMeters(0.0, 25.0), grey, 40)); // half covered by nothing
    EXPECT_EQ(brightPixels(hidden, QRectF(-1, -3.5, 2, 2.5)), 0);
}

TEST(OtherFieldRendererTest, SettingOfTheWrongKindFailsTheDrawing)
{
    // A number written as text and a word in place of a switch; neither is converted, so drawing
    // has to throw.
    for (const Json& changes :
        { Json { { "minorGridSpacing", "10" } }, Json { { "showBorder", "yes" } } }) {
        SCOPED_TRACE(dumpJson(changes));
        const OtherFieldRenderer renderer(
            freeField(40, 40, changes), std::make_shared<OtherFieldConstants>());
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // The size matches the 40 x 40 m field at 20 pixels per metre. The image may be much
        // smaller, since the error and not the picture is tested.
        EXPECT_THROW(renderer.drawFieldMarkings(painter, { 800, 800 }), ArgumentError);
    }
}

TEST(OtherFieldRendererTest, LabelAnchoring)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    QFont font;
    font.setPixelSize(32);
    const QPointF anchor(100, 100);
    struct Row {
        // Each choice has three states: no value centres the label on the anchor along that axis,
        // true puts it below or to the left, and false puts it above or to the right.
        std::optional<bool> below, left;
        bool leftOfAnchor, rightOfAnchor, aboveAnchor, belowAnchor;
    };
    const Row rows[] = {
        { std::nullopt, std::nullopt, true, true, true, true },
        { false, std::nullopt, true, true, true, false },
        { true, std::nullopt, true, true, false, true },
        { std::nullopt, true, true, false, true, true },
        { std::nullopt, false, false, true, true, true },
    };
    for (const Row& row : rows) {
        // Clears the label of the row before, whose pixels would otherwise count for this one. It
        // also gives the new image its first defined content.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        OtherFieldRenderer::drawLabel(
            painter, QStringLiteral("888"), font, Qt::white, anchor, row.below, row.left);
        // Ends the painting before the pixels are read.
        painter.end();
        bool left = false, right = false, above = false, below = false;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (image.pixelColor(x, y).alpha() == 0)
                    continue;
                // The two pixels on either side of the anchor at 100 are ignored, so a soft glyph
                // edge that just touches it does not count as being on that side. Digits 32 pixels
                // high reach well past this band when centred.
                left |= x < 98;
                right |= x > 102;
                above |= y < 98;
                below |= y > 102;
            }
        }
        EXPECT_EQ(left, row.leftOfAnchor);
        EXPECT_EQ(right, row.rightOfAnchor);
        EXPECT_EQ(above, row.aboveAnchor);
        EXPECT_EQ(below, row.belowAnchor);
    }
}

} // namespace
} // namespace velmora
