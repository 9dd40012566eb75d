/*
 * Checks the small building blocks shared by the activities: tools, editable object properties,
 * player positions, default field settings and painted icons. Tools and positions look up their
 * texts by key when asked, so several tests hold a ScopedKeyTexts guard, under which a label reads
 * as its own key and can be compared without depending on a language. Property tests feed maps
 * with right, wrong and absent values to see the default take over. Icon tests paint onto a
 * transparent image, so a pixel's alpha shows whether something was drawn there.
 */
#include "activities/core/activity_tool.h"
#include "activities/core/field_constants.h"
#include "activities/core/icon_view.h"
#include "activities/core/object_property.h"
#include "activities/core/player_position.h"
#include "activities/support/fake_activity.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <unordered_set>

namespace velmora {
namespace {

TEST(CommonToolsTest, EntriesReadTheirLabelsFromTheToolKeys)
{
    // Has to live as long as the labels are being read, so it is declared before the cases.
    test::ScopedKeyTexts keys;
    struct Case {
        ActivityTool tool;
        const char* id;
        const char* icon;
        // Kept apart from the id because the two can differ: "annotation" is labelled by the key
        // "text" and "area" by "areaHighlight".
        const char* labelKey;
        // Unset means the tool belongs to no category, as for the player; an empty string would be
        // a different value.
        std::optional<QString> category;
    };
    const Case cases[] = {
        { CommonTools::player(), "player", "person", "player", std::nullopt },
        { CommonTools::cone(), "cone", "traffic", "cone", "marker" },
        { CommonTools::triangleCone(), "triangleCone", "change_history", "triangleCone", "marker" },
        { CommonTools::crossMark(), "crossMark", "add", "crossMark", "marker" },
        { CommonTools::annotation(), "annotation", "text_fields", "text", "annotation" },
        { CommonTools::areaHighlight(), "area", "crop_square", "areaHighlight", "annotation" },
        { CommonTools::polygon(), "polygon", "pentagon_outlined", "polygon", "annotation" },
        { CommonTools::lining(), "lining", "horizontal_rule", "lining", "annotation" },
        { CommonTools::measure(), "measure", "straighten", "measure", "measure" },
        { CommonTools::measureRadius(), "measureRadius", "radar", "measureRadius", "measure" },
    };
    for (const Case& c : cases) {
        // Adds the tool's id to failures in this pass of the loop, since the checks themselves
        // look the same for all rows.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.tool.id(), QLatin1String(c.id));
        EXPECT_EQ(c.tool.icon().name, QLatin1String(c.icon));
        EXPECT_EQ(c.tool.label(), QStringLiteral("activities.tools.") + QLatin1String(c.labelKey));
        EXPECT_EQ(c.tool.category(), c.category);
        EXPECT_EQ(c.tool.customIcon(), nullptr);
        EXPECT_TRUE(c.tool.enabled());
    }
}

TEST(CommonToolsTest, EnglishLabelsComeFromTheTextTree)
{
    // No key guard here, so the labels come from the real texts.
    EXPECT_EQ(CommonTools::triangleCone().label(), QStringLiteral("Triangle Cone"));
    EXPECT_EQ(CommonTools::annotation().label(), QStringLiteral("Text"));
    EXPECT_EQ(CommonTools::measureRadius().label(), QStringLiteral("Radius"));
}

TEST(ActivityToolTest, EqualityAndHashFollowTheId)
{
    // Tools a and b share only the id, while c shares icon and label with a but not the id.
    // Together they show that the id alone decides equality.
    const ActivityTool a = ActivityTool::standard(
        QStringLiteral("ball"), MaterialIcons::sports(), QStringLiteral("Ball"));
    const ActivityTool b = ActivityTool::standard(
        QStringLiteral("ball"), MaterialIcons::add(), QStringLiteral("Other"), QStringLiteral("x"));
    const ActivityTool c = ActivityTool::standard(
        QStringLiteral("cone"), MaterialIcons::sports(), QStringLiteral("Ball"));
    EXPECT_EQ(a, b);
    // Equal tools must hash alike, or an unordered set would keep both a and b.
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.toString(), QStringLiteral("ActivityTool(id: ball, label: Ball, enabled: true)"));
    const ActivityTool bag = tacklingBagTool(u"activities.rugby.tacklingBag");
    // The icon is dereferenced on the next line, so a missing one has to stop the test.
    ASSERT_NE(bag.customIcon(), nullptr);
    EXPECT_EQ(bag.customIcon()->size(), QSizeF(18, 18));
    EXPECT_EQ(bag.category(), QStringLiteral("marker"));
}

TEST(ObjectPropertyTest, ValuesFallBackToTheDefault)
{
    // No default is passed for the toggle, and it starts as false; the dropdown is given "Right"
    // explicitly.
    const ObjectPropertyPtr toggle
        = ObjectProperty::toggle(QStringLiteral("shield"), QStringLiteral("Shield"));
    const ObjectPropertyPtr hand = ObjectProperty::dropdown(QStringLiteral("hand"),
        QStringLiteral("Hand"), { "Right", "Left" }, QStringLiteral("Right"));
    EXPECT_EQ(toggle->type(), ObjectPropertyType::toggle);
    EXPECT_EQ(toggle->defaultValue(), Json(false));
    // A toggle has no option list at all, which is distinct from an empty list.
    EXPECT_FALSE(toggle->options().has_value());
    EXPECT_EQ(
        toString(ObjectPropertyType::dropdown), QStringLiteral("ObjectPropertyType.dropdown"));

    EXPECT_TRUE(toggle->toggleValue(JsonMap(Json { { "shield", true } })));
    EXPECT_FALSE(toggle->toggleValue(JsonMap(Json { { "shield", "true" } }))); // not a boolean
    EXPECT_FALSE(toggle->toggleValue(JsonMap()));
    EXPECT_EQ(hand->dropdownValue(JsonMap()), QStringLiteral("Right"));
    EXPECT_EQ(hand->dropdownValue(JsonMap(Json { { "hand", "Left" } })), QStringLiteral("Left"));
    // A stored value of the wrong type counts as absent: the number 3 is not turned into text, and
    // the default is returned.
    EXPECT_EQ(hand->dropdownValue(JsonMap(Json { { "hand", 3 } })), QStringLiteral("Right"));
    // No separate labels were supplied, so an option is its own label.
    EXPECT_EQ(hand->labelFor(QStringLiteral("Left")), QStringLiteral("Left"));
    EXPECT_EQ(*hand->options(), (QStringList { "Right", "Left" }));
}

TEST(PlayerPositionTest, LabelsFollowALaterLanguageChange)
{
    // The position keeps the text keys and not the translated words. Each call to label() looks
    // the text up again, which is why one object can give three readings in this test.
    const PlayerPosition position = PlayerPosition::fromKeys(QStringLiteral("9"),
        QStringLiteral("activities.rugby.positions.p9"), positionGroupKey(u"backs"));
    const QString before = position.label();
    {
        // Swaps the texts for this block only; when it goes out of scope the former texts are
        // back, and the label must match the one read before.
        test::ScopedKeyTexts keys;
        EXPECT_EQ(position.label(), QStringLiteral("activities.rugby.positions.p9"));
        EXPECT_EQ(position.group(), QStringLiteral("activities.positionGroups.backs"));
    }
    EXPECT_EQ(position.label(), before);
}

TEST(PlayerPositionTest, DropdownListsTheCodesAfterTheEmptyChoice)
{
    test::ScopedKeyTexts keys;
    // Two entries are enough to show that the codes follow the catalogue's order after the leading
    // empty choice.
    const PositionCatalog catalog { PlayerPosition::fromKeys(QStringLiteral("A"),
                                        QStringLiteral("k.a"), QStringLiteral("g")),
        PlayerPosition::fromKeys(QStringLiteral("B"), QStringLiteral("k.b"), QStringLiteral("g")) };
    const ObjectPropertyPtr dropdown = positionDropdown(catalog, QStringLiteral(" / "));
    EXPECT_EQ(dropdown->key(), QStringLiteral("positionCode"));
    EXPECT_EQ(dropdown->label(), QStringLiteral("activities.properties.position"));
    EXPECT_EQ(dropdown->defaultValue(), Json(""));
    EXPECT_EQ(*dropdown->options(), (QStringList { "", "A", "B" }));
    // The empty code has a text of its own. A known code is joined to its name by the given
    // separator, and an unknown one such as "Z" is shown as it is, so an old or foreign code stays
    // visible.
    EXPECT_EQ(dropdown->labelFor({}), QStringLiteral("activities.positionNone"));
    EXPECT_EQ(dropdown->labelFor(QStringLiteral("B")), QStringLiteral("B / k.b"));
    EXPECT_EQ(dropdown->labelFor(QStringLiteral("Z")), QStringLiteral("Z"));
}

// Overrides just the field type, size, colour and dimensions. The other values in the
// configuration, such as the marking colour and the grid, therefore come from the base class.
class PlainConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::handball; }
    double fieldLength() const override { return 40; }
    double fieldWidth() const override { return 20; }
    int64_t defaultFieldColor() const override { return 0xFF123456; }
    JsonMap sportSpecificDimensions() const override { return JsonMap(Json { { "a", 1.0 } }); }
};

TEST(FieldConstantsTest, DefaultConfigurationUsesWhiteMarkingsAndTheStandardGrid)
{
    const FieldConfiguration field = PlainConstants().toFieldConfiguration();
    // Compares the whole configuration at once, so a changed base default shows up here even if no
    // other check names it.
    EXPECT_EQ(field,
        FieldConfiguration({ .fieldType = FieldType::handball,
            .length = 40,
            .width = 20,
            .pixelsPerMeter = 20,
            .fieldColor = 0xFF123456,
            .markingColor = 0xFFFFFFFF,
            .canvasBackgroundColor = 0xFF000000,
            .showGridLines = true,
            .gridSpacing = 5,
            .sportSpecificProperties = JsonMap(Json { { "a", 1.0 } }) }));
    EXPECT_EQ(PlainConstants().defaultMarkingColor(), 0xFFFFFFFF);
}

TEST(CylinderIconTest, ColourComesFromOwnThemeAppThenBrightness)
{
    struct Case {
        std::optional<int64_t> own;
        IconContext context;
        int64_t expected;
    };
    // Each of the first four rows drops the source that won the row before: own colour, theme
    // colour, app colour, then white for a dark theme. A theme opacity scales the alpha of the
    // result: 0.5 x 255 = 127.5 rounds to 128, which is 0x80.
    const Case cases[] = {
        { 0xFF112233, { Brightness::dark, { 0xFF445566, std::nullopt }, 0xFF778899 }, 0xFF112233 },
        { std::nullopt, { Brightness::dark, { 0xFF445566, std::nullopt }, 0xFF778899 },
            0xFF445566 },
        { std::nullopt, { Brightness::dark, {}, 0xFF778899 }, 0xFF778899 },
        { std::nullopt, { Brightness::dark, {}, std::nullopt }, 0xFFFFFFFF },
        { std::nullopt, { Brightness::light, {}, std::nullopt }, 0xDD000000 },
        { std::nullopt, { Brightness::dark, { std::nullopt, 0.5 }, std::nullopt }, 0x80FFFFFF },
        { std::nullopt, { Brightness::dark, { std::nullopt, 1.0 }, std::nullopt }, 0xFFFFFFFF },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CylinderIcon::resolveColor(c.own, c.context), c.expected)
            << std::hex << c.expected;
}

// The image takes the icon's own size and starts transparent, so an alpha of 0 in a test means the
// icon left that pixel alone.
QImage paintIcon(const IconView& view, const IconContext& context = {})
{
    QImage image(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, context);
    return image;
}

TEST(CylinderIconTest, DrawsRimsAndSidesHalfAsOpaqueUnderAHalfOpacityTheme)
{
    // At size 100 a pixel coordinate is also a percentage of the icon's box.
    const CylinderIcon icon(100);
    const QImage full = paintIcon(icon, { Brightness::dark, {}, std::nullopt });
    const QImage faded = paintIcon(icon, { Brightness::dark, { std::nullopt, 0.5 }, std::nullopt });
    // The left side at x = 15, the middle of the body empty.
    EXPECT_EQ(full.pixelColor(15, 50).rgba(), 0xFFFFFFFF);
    EXPECT_EQ(full.pixelColor(50, 50).alpha(), 0);
    // Half of 255 is 127.5; the margin allows for rounding in blending and in the premultiplied
    // format.
    EXPECT_NEAR(faded.pixelColor(15, 50).alpha(), 128, 2);
    // Bottom rim: the lower half only.
    EXPECT_GT(full.pixelColor(50, 98).alpha(), 0);
    EXPECT_EQ(full.pixelColor(50, 72).alpha(), 0);
    EXPECT_FALSE(icon.shouldRepaint(CylinderIcon(100, 0xFF000000)));
}

TEST(BadmintonIconTest, CorkAndRepaintOnColourChange)
{
    const BadmintonIcon icon(100, 0xFF0000FF);
    // Turning (0, 28) by 45 degrees gives offsets of 28 x 0.707, about 20 to the left and 20 down,
    // so the probe is at (30, 70).
    const QImage image = paintIcon(icon);
    // The cork: (0, 28) turned by 45 degrees about the centre.
    EXPECT_EQ(image.pixelColor(50 - 20, 50 + 20).rgba(), 0xFF0000FF);
    // A new colour asks for a repaint; a change of size alone does not.
    EXPECT_TRUE(icon.shouldRepaint(BadmintonIcon(100, 0xFF00FF00)));
    EXPECT_FALSE(icon.shouldRepaint(BadmintonIcon(50, 0xFF0000FF)));
}

TEST(TableTennisIconTest, BallSitsRelativeToTheWholeBox)
{
    // The box is deliberately not square. The ball's x of 32 is 0.8 of the full width 40, whereas
    // 0.8 of the shorter side would be 16, so a square image could not tell the two apart.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TableTennisIcon::paintBatAndBall(painter, QSizeF(40, 20), 0xFFFF0000);
    painter.end();
    // s = 20: the ball's ring of radius 2 around (32, 4.4), hollow in the middle.
    EXPECT_GT(image.pixelColor(34, 4).alpha(), 100);
    EXPECT_TRUE(TableTennisIcon(24, 1).shouldRepaint(TableTennisIcon(24, 2)));
}

} // namespace
} // namespace velmora
