/*
 * Checks the behaviour a sport has without overrides, the icon colour and icon fallback, the
 * property map of a ball, and the drawing of glyph balls. Values are compared directly; the
 * drawing tests paint into transparent images and read the pixels back. The glyph tests also watch
 * the number of cached faces and require the icon font to be installed.
 */
#include "activities/core/activity.h"

#include "activities/core/ball_objects.h"
#include "activities/core/icon_glyph.h"
#include "activities/core/icon_glyph_painter.h"
#include "activities/support/fake_activity.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>

namespace velmora {
namespace {

using test::fakeActivity;

TEST(ActivityDefaultsTest, MembersWithoutAnOverrideKeepTheirDefaults)
{
    const auto activity = fakeActivity(QStringLiteral("fake"));
    EXPECT_TRUE(activity->positionCatalog().empty());
    EXPECT_TRUE(activity->measurePresetsMeters().empty());
    EXPECT_FALSE(activity->usesCustomPlayerRendering());
    // Null means the sport brings no icon of its own; ActivityIconWidget then falls back to the
    // glyph, as a later test shows.
    EXPECT_EQ(activity->buildIconWidget(0xFF000000, 24), nullptr);
    EXPECT_EQ(activity->defaultGlobalObjectScale(), 1.0);
    EXPECT_EQ(activity->objectSizeMultiplier(StrategyObjectType::player), 1.0);
    EXPECT_EQ(activity->ballCarryElevation(), 0.99);
    EXPECT_EQ(activity->ballInAirElevation(), 1.5);
    EXPECT_EQ(activity->ballGroundElevation(), 0.0);
    EXPECT_TRUE(activity->supportsObjectType(StrategyObjectType::ball));
    EXPECT_FALSE(activity->supportsObjectType(StrategyObjectType::lining));

    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // False reports that the sport drew no ball in 3D. The field variant is called as a plain
    // statement, so its default is judged by the pixel left transparent below.
    EXPECT_FALSE(activity->renderBall3D(painter, activity->createBall(std::nullopt), {}));
    activity->renderBallOnField(painter, activity->createBall(std::nullopt), {}, 11, 1);
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}

TEST(ActivityDefaultsTest, BallElevationBlendsCarryGroundAndFlight)
{
    const auto activity = fakeActivity(QStringLiteral("fake"));
    struct Case {
        Json state;
        double expected;
    };
    // The ball starts at the carry height 0.99; ground progress takes that share of it away and
    // air progress adds that share of 1.5. A progress value wins over its flag: 0.5 with onGround
    // false gives 0.495, and 0.25 with inAir gives 1.365. A flag alone counts as full progress,
    // and a flag that is not a boolean is ignored.
    const Case cases[] = {
        { Json::object(), 0.99 },
        { Json { { "onGround", true } }, 0.0 },
        { Json { { "inAir", true } }, 0.99 + 1.5 },
        { Json { { "onGroundProgress", 0.5 }, { "onGround", false } }, 0.99 - 0.99 * 0.5 },
        { Json { { "inAirProgress", 0.25 }, { "inAir", true } }, 0.99 + 0.25 * 1.5 },
        { Json { { "onGround", "yes" } }, 0.99 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(activity->ballElevationFor(JsonMap(c.state)), c.expected)
            << c.state.dump();
}

TEST(ActivityIconColorTest, FollowsLuminanceAndTheme)
{
    struct Case {
        // Sixty-four bits wide, because an opaque colour such as 0xFFCCFF00 is above the largest
        // signed 32-bit value.
        int64_t primary;
        Brightness brightness;
        int64_t expected;
    };
    // On the light theme a very light colour gives way to a translucent black, on the dark theme a
    // dark one gives way to white. These cases place the light limit between 0.699 and 0.84 and
    // the dark one between 0.286 and 0.328. The last two rows show the same colours kept on the
    // opposite theme.
    const Case cases[] = {
        { 0xFFCCFF00, Brightness::light, 0xDD000000 }, // tennis, luminance 0.84
        { 0xFFFFFFFF, Brightness::light, 0xDD000000 }, // baseball
        { 0xFFFFD700, Brightness::light, 0xFFFFD700 }, // volleyball, 0.699 keeps its colour
        { 0xFF2196F3, Brightness::dark, 0xFFFFFFFF }, // handball, 0.286
        { 0xFF4CAF50, Brightness::dark, 0xFF4CAF50 }, // soccer, 0.328
        { 0xFFCCFF00, Brightness::dark, 0xFFCCFF00 },
        { 0xFF2196F3, Brightness::light, 0xFF2196F3 },
    };
    for (const Case& c : cases) {
        const auto activity = fakeActivity(QStringLiteral("x"), c.primary);
        EXPECT_EQ(ActivityIconColor::iconColor(*activity, c.brightness), c.expected)
            << std::hex << c.primary;
    }
    // Red at full strength gives 0.2126 and green 215 gives 0.7152 x 0.6795, about 0.486, which
    // together make 0.6986. The narrow tolerance matters because volleyball sits so close to the
    // light limit.
    EXPECT_NEAR(ActivityIconColor::relativeLuminance(0xFFFFD700), 0.699, 0.0005);
}

TEST(ActivityIconWidgetTest, WithoutACustomIconShowsTheGlyph)
{
    const auto activity = fakeActivity(QStringLiteral("x"), 0xFF2196F3);
    const IconViewPtr view = ActivityIconWidget::buildIcon(*activity, Brightness::dark, 32);
    const auto* glyph = dynamic_cast<const GlyphIconView*>(view.get());
    // The cast gives null for any other kind of view, and the fatal check stops the test before
    // the pointer is used.
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->glyph(), MaterialIcons::sports());
    EXPECT_EQ(glyph->color(), 0xFFFFFFFF);
    EXPECT_EQ(glyph->size(), QSizeF(32, 32));
}

TEST(BallObjectsTest, PropertyMapHoldsTheSixteenEntriesInOrder)
{
    const JsonMap oval = ballPropertyMap(BallSpec::ovalBall(
        QStringLiteral("rugby"), 0.28, 0.19, 0.19, QStringLiteral("leather"), 0.435, 0.5, 0.02));
    // Keys are gathered as the map iterates them, so the comparison covers their order as well as
    // their presence.
    std::vector<std::string> keys;
    for (const auto& item : oval.json().items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "ballType", "ballShape", "ballDimensions", "ballTexture",
            "isSelectable", "isMovable", "isEditable", "mass", "bounceFactor", "rollingResistance",
            "airResistance", "isMagnetized", "linkedPlayerId", "linkOffset", "linkStrength",
            "autoLinkRules" }));
    const Json& j = oval.json();
    EXPECT_EQ(j["ballShape"], "oval");
    EXPECT_EQ(
        j["ballDimensions"], (Json { { "length", 0.28 }, { "width", 0.19 }, { "height", 0.19 } }));
    // None of the arguments above names an air resistance or a link; the map still carries every
    // key, with null for the missing player, so its key list does not depend on what is linked.
    EXPECT_EQ(j["airResistance"], 0.01);
    EXPECT_TRUE(j["linkedPlayerId"].is_null());
    EXPECT_EQ(j["linkOffset"], (Json { { "x", 0.0 }, { "y", 0.0 } }));
    EXPECT_EQ(j["linkStrength"], 1.0);
    EXPECT_EQ(j["autoLinkRules"], Json::array());

    const JsonMap round = ballPropertyMap(
        BallSpec::round(QStringLiteral("soccer"), 0.22, QStringLiteral("panels"), 0.43, 0.7, 0.02));
    EXPECT_EQ(round.json()["ballShape"], "round");
    // A round ball stores a single diameter in place of the length, width and height.
    EXPECT_EQ(round.json()["ballDimensions"], (Json { { "diameter", 0.22 } }));
}

TEST(BallObjectsTest, SportBallKeepsWhatTheBallFactoryGives)
{
    const BallSpec ballSpec
        = BallSpec::round(QStringLiteral("x"), 0.2, QStringLiteral("t"), 1, 0.5, 0.1);
    const StrategyObject ball
        = makeSportBall(u"handball", 0xFF112233, QStringLiteral("Ball"), ballSpec);
    EXPECT_EQ(ball.type(), StrategyObjectType::ball);
    EXPECT_EQ(ball.color(), 0xFF112233);
    EXPECT_EQ(ball.name(), QStringLiteral("Ball"));
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("handball_ball_")));
    // The id is the sport, "_ball_" and eight further characters, 22 in all for handball. The tail
    // is checked by length only.
    EXPECT_EQ(ball.id().size(), QStringLiteral("handball_ball_").size() + 8);
    EXPECT_TRUE(ball.isGloballyVisible());
    EXPECT_EQ(ball.properties(), ballPropertyMap(ballSpec));
}

TEST(BallObjectsTest, GlyphBallIsADiscOfRadiusPlusFour)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The ball is drawn around the painter's origin, so the origin is moved to the middle of the
    // image.
    painter.translate(32, 32);
    const StrategyObject ball = StrategyObject::ball(0xFFFF0000, QStringLiteral("b"), {});
    drawGlyphBall(painter, ball, 11, 1.0); // r = 15
    painter.end();
    // The disc shows in the ball's colour around the glyph; beyond it only the glyph's ink.
    int red = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Counts only pixels of the exact opaque colour; blended pixels at the rim or beside
            // the glyph do not match.
            red += pixel.rgba() == 0xFFFF0000;
            // Measured from the pixel's centre, hence the 0.5. The limit of 16 leaves one pixel
            // beyond the radius of 15 for the antialiased rim.
            if (std::hypot(x + 0.5 - 32, y + 0.5 - 32) > 16) {
                ASSERT_TRUE(pixel.alpha() == 0 || pixel.red() < 40) << x << "," << y;
            }
        }
    }
    // A full disc of radius 15 covers about 707 pixels, so 100 leaves ample room for the glyph's
    // ink.
    EXPECT_GT(red, 100);
}

// A zoom gesture draws the glyph at a new size on nearly every frame: the kept faces stay bounded,
// and a glyph drawn from a kept face matches the one drawn when it was made.
TEST(BallObjectsTest, GlyphFacesStayBoundedAndDrawAlike)
{
    const auto draw = [](double pixelSize) {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(48, 48);
        drawCentredIconGlyph(painter, MaterialIcons::ballGlyph().codePoint, pixelSize, Qt::black);
        painter.end();
        return image;
    };
    const QImage first = draw(40);
    for (int size = 1; size <= 3 * static_cast<int>(iconGlyphFaceCapacity); ++size) {
        // Steps through 2 to 90, then 1, and round again, so the faces keep changing while the
        // bound is checked after each draw.
        draw(size % 90 + 1);
        ASSERT_LE(iconGlyphFaceCount(), iconGlyphFaceCapacity) << size;
    }
    // Makes sure a face of size 40 is held again after the many other sizes, so that the next draw
    // can use it.
    draw(40);
    EXPECT_EQ(draw(40), first);
    EXPECT_EQ(draw(0), draw(1)); // sizes below 1 draw at 1
    EXPECT_EQ(draw(-5), draw(1));

    // A fractional size (the basketball's 2.5 x 17 = 42.5) is drawn as it is, not rounded.
    EXPECT_NE(draw(42.5), draw(42));
    EXPECT_NE(draw(42.5), draw(43));
    const auto width = [](double pixelSize) {
        return centredIconGlyphHull(MaterialIcons::ballGlyph().codePoint, pixelSize)
            .boundingRect()
            .width();
    };
    // Half the width at 85 is what 42.5 must give; rounding the size to 42 or 43 would move the
    // width by about 1.2 percent.
    EXPECT_NEAR(width(42.5), width(85) / 2, 0.05);
}

// A code point the installed icon font lacks draws its "missing glyph" box, on the field and in
// the tool lists alike.
TEST(BallObjectsTest, EveryIconGlyphIsInTheIconFont)
{
    const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(materialIconFontFamily)));
    ASSERT_TRUE(font.isValid());
    // Font matching may quietly substitute another family when the requested one is missing, so
    // the name is checked before any glyph is looked up.
    ASSERT_EQ(font.familyName(), QString::fromLatin1("Material Icons"));
    using namespace MaterialIcons;
    // The list is written by hand: a glyph added to MaterialIcons is checked here only once it is
    // named in it.
    for (const IconGlyph& glyph : { person(), traffic(), changeHistory(), add(), textFields(),
             cropSquare(), pentagonOutlined(), horizontalRule(), straighten(), radar(), sports(),
             sportsRugby(), sportsFootball(), sportsSoccer(), sportsHandball(), sportsBasketball(),
             sportsVolleyball(), sportsBaseball(), sportsTennis(), sportsEsports(),
             sportsMotorsports(), circle(), directionsCar(), pool(), theaterComedy(), musicNote(),
             category(), ballGlyph() })
        EXPECT_TRUE(font.supportsCharacter(glyph.codePoint))
            << glyph.name.toStdString() << " U+" << std::hex << std::uint32_t(glyph.codePoint);
}

} // namespace
} // namespace velmora
