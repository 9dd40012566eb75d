/*
 * Checks, by painting and comparing pixels, that the reach PaintedReach declares for players,
 * balls and equipment holds what is drawn and is not much larger than it. A test builds a context
 * from an activity and a view, then an object and a state; holds asks whether the paint stays
 * inside, while slackOf and isTight measure the room left over. Both paths take the reach first
 * and size the image from it. Later tests turn to shadows of bodies in the air, drawings with no
 * known reach and extreme numbers. Activities come from a shared registry, which one test replaces
 * while it runs.
 */
#include "presentation/painters/paint_reach_fixture.h"
#include "presentation/painters/registered_activities.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/painting/painted_reach.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "activities/support/fake_activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace velmora {
namespace {

using std::numbers::pi;

using test::registeredActivities;

using View = test::ReachView;
using test::reachViews;

PaintReachContext contextFor(const Activity& activity, const View& view)
{
    const FieldConfiguration configuration = activity.createDefaultFieldConfiguration();
    PaintReachContext context;
    context.activityId = activity.id();
    // The canvas height follows from the field's width in metres times the pixels per metre, so it
    // keeps the proportions of the activity's own field.
    context.canvasSize = QSizeF(
        configuration.baseCanvasWidth(), configuration.width() * configuration.pixelsPerMeter());
    context.configuration = configuration;
    context.objectScale = view.objectScale;
    context.viewRotation = view.viewRotation;
    context.zoom = view.zoom;
    // The lambda holds a reference to the activity, not a shared pointer: the activity must
    // outlive the context and its copies.
    context.sizeMultiplier
        = [&activity](StrategyObjectType type) { return activity.objectSizeMultiplier(type); };
    return context;
}

std::string viewText(const PaintReachContext& context)
{
    return context.activityId.toStdString() + " zoom " + std::to_string(context.zoom) + " turn "
        + std::to_string(context.viewRotation) + " scale " + std::to_string(context.objectScale);
}

// Off the field's pixel grid at every zoom.
const Position positions[] = { Position(0.5013, 0.4707), Position(0.3337, 0.6119) };

// With the defaults this is a grounded, visible body of plain size; air and ground states come in
// through the custom properties.
ObjectState stateOf(Position position, double rotation, double scale = 1.0,
    Json custom = Json::object(), bool visible = true)
{
    return ObjectState(ObjectState::Fields { .position = position,
        .rotation = rotation,
        .isVisible = visible,
        .scale = scale,
        .customProperties = JsonMap(std::move(custom)) });
}

// An image that holds the declared reach with room to spare, centred on it.
QSize roomFor(const PaintReachContext& context, const QRectF& reach)
{
    // A turned rectangle's bounding box takes a share of both sides: width times |cos| plus height
    // times |sin|, and the reverse for the height. The absolute values keep the shares positive
    // for any turn.
    const double c = std::abs(std::cos(context.viewRotation));
    const double s = std::abs(std::sin(context.viewRotation));
    const double w = context.zoom * (reach.width() * c + reach.height() * s);
    const double h = context.zoom * (reach.width() * s + reach.height() * c);
    // The 96 extra pixels leave about 48 on each side, because the reach is centred. A 100 by 40
    // reach at zoom 2.5 and a quarter turn needs about 100 by 250 pixels and gets an image of
    // about 196 by 346. Without the margin, paint that fills its reach would touch the border,
    // which paintStaysWithinReach reports as a failure.
    return QSize(int(std::ceil(w)) + 96, int(std::ceil(h)) + 96);
}

::testing::AssertionResult holds(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    // The reach is taken here as well as in the fixture, because the image's centre and size
    // depend on it. A body with no reach therefore fails before anything is painted.
    const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
    if (!reach)
        return ::testing::AssertionFailure() << "no reach for " << object.id().toStdString();
    // A state that paints nothing passes, so holds proves that a reach exists and is wide enough,
    // not that something was drawn.
    return test::paintStaysWithinReach(
        context, object, state, reach->center(), roomFor(context, *reach));
}

// Free device pixels between the paint and its reach on each side (none when nothing paints).
std::optional<QMargins> slackOf(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
    if (!reach)
        return std::nullopt;
    // The same centre and image size as in holds, so both judge the same pixels for the same
    // input.
    return test::reachSlack(context, object, state, reach->center(), roomFor(context, *reach));
}

std::string slackText(const QMargins& m)
{
    return "free " + std::to_string(m.left()) + " " + std::to_string(m.top()) + " "
        + std::to_string(m.right()) + " " + std::to_string(m.bottom());
}

// No side more than `most` device pixels away from the paint, and none inside it.
::testing::AssertionResult isTight(const std::optional<QMargins>& slack, int most)
{
    // No slack counts as a failure here, so callers that accept a body which paints nothing must
    // test for that first.
    if (!slack)
        return ::testing::AssertionFailure() << "nothing painted or no reach";
    for (const int side : { slack->left(), slack->top(), slack->right(), slack->bottom() }) {
        // A negative side means paint lies outside the reach, so a tight result also implies that
        // the reach holds the paint. With a limit of 3, sides of 0, 2, 3 and 1 pass, while a
        // single 4 or -1 fails.
        if (side < 0 || side > most)
            return ::testing::AssertionFailure() << slackText(*slack);
    }
    return ::testing::AssertionSuccess();
}

StrategyObject playerWith(bool shield, const char* number, int64_t color = 0xFF1565C0)
{
    // An empty number leaves the property out altogether instead of storing an empty text, so the
    // player has no jerseyNumber key.
    Json properties = { { "hasTacklingShield", shield }, { "numberColor", 0xFFFFFFFF } };
    if (*number)
        properties["jerseyNumber"] = number;
    return test::sampleObject(
        QStringLiteral("player"), StrategyObjectType::player, color, std::move(properties));
}

// One pose of a body: its own turn and scale, plus the custom properties that put it in the air or
// on the ground. The scale here belongs to the object's state and is separate from the view's
// objectScale.
struct BodyCase {
    const char* name;
    double rotation;
    double scale;
    Json custom;
    bool visible = true;
};

// Turns, sizes and the air and ground states a body passes through in a play.
const std::vector<BodyCase>& bodyCases()
{
    // Built once and handed out by reference. The order matters: the tests pick the position, the
    // player look and the ball colour from the index of the case, so moving a case changes what it
    // is combined with.
    static const std::vector<BodyCase> cases = {
        { "at rest", 0, 1, Json::object() },
        { "turned", 1.1, 1, Json::object() },
        { "facing back", pi, 1, Json::object() },
        { "in the air", -2.3, 1, { { "inAir", true } } },
        { "half way up", 0.4, 1, { { "inAirProgress", 0.5 } } },
        { "landing", 2.0, 1, { { "onGround", true } } },
        { "hidden and large", 5.5, 1.8, { { "inAirProgress", 1.0 } }, false },
        // A small body under its number: the number's box is what reaches farthest.
        { "shrunk", 0.7, 0.3, Json::object() },
    };
    return cases;
}

// What varies in a player's drawing besides the pose: the shield and the length of the number,
// where an empty text stands for no number.
struct PlayerLook {
    bool shield;
    const char* number;
};

const PlayerLook playerLooks[] = {
    { false, "" },
    { false, "7" },
    { true, "42" },
    { true, "100" },
};

TEST(PaintedReachBodies, PlayersOfEveryActivityStayWithinTheirReach)
{
    const std::vector<View> views = reachViews();
    for (const std::shared_ptr<const Activity>& activity :
        registeredActivities().getAllActivities()) {
        for (const View& view : views) {
            const PaintReachContext context = contextFor(*activity, view);
            int index = 0;
            for (const BodyCase& body : bodyCases()) {
                // Looks and positions cycle with the case instead of being fully crossed, which
                // keeps the count at 144 paints for each activity (18 views by 8 cases). The
                // shrunk case has index 7, and 7 % 4 = 3 gives it the number 100, the widest text
                // over the smallest body. At index 0 or 4 it would have no number at all.
                const PlayerLook look = playerLooks[index % std::size(playerLooks)];
                const StrategyObject player = playerWith(look.shield, look.number);
                const ObjectState state = stateOf(
                    positions[index % 2], body.rotation, body.scale, body.custom, body.visible);
                EXPECT_TRUE(holds(context, player, state))
                    << viewText(context) << ", " << body.name << ", number " << look.number;
                ++index;
            }
        }
    }
}

TEST(PaintedReachBodies, BallsOfEveryActivityStayWithinTheirReach)
{
    // Three zooms, three turns and two object scales make 18 views, and the loops below repeat the
    // 8 body cases in each.
    const std::vector<View> views = reachViews();
    // A dark ball and a light one: some sports back them differently.
    const StrategyObject balls[] = {
        test::sampleObject(QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF),
        test::sampleObject(QStringLiteral("ball"), StrategyObjectType::ball, 0xFF202020),
    };
    for (const std::shared_ptr<const Activity>& activity :
        registeredActivities().getAllActivities()) {
        for (const View& view : views) {
            const PaintReachContext context = contextFor(*activity, view);
            int index = 0;
            for (const BodyCase& body : bodyCases()) {
                const ObjectState state = stateOf(
                    positions[index % 2], body.rotation, body.scale, body.custom, body.visible);
                // Ball and position alternate together: even cases paint the light ball at the
                // first position, odd ones the dark ball at the second. A pose is thus seen with
                // one of the two colours, not both.
                EXPECT_TRUE(holds(context, balls[index % 2], state))
                    << viewText(context) << ", " << body.name;
                ++index;
            }
        }
    }
}

TEST(PaintedReachBodies, EquipmentStaysWithinItsReach)
{
    // The marker appears once for each shape because its drawing depends on a property, while the
    // other types need none. Eight kinds in 18 views and 8 poses come to 1152 paints, which is why
    // a single activity serves here.
    const struct {
        StrategyObjectType type;
        Json properties;
    } kinds[] = {
        { StrategyObjectType::marker, { { "markerType", "circle" } } },
        { StrategyObjectType::marker, { { "markerType", "square" } } },
        { StrategyObjectType::marker, { { "markerType", "cone" } } },
        // A type of the wrong kind reads as the default circle.
        { StrategyObjectType::marker, { { "markerType", 3 } } },
        { StrategyObjectType::cone, Json::object() },
        { StrategyObjectType::tacklingBag, Json::object() },
        { StrategyObjectType::triangleCone, Json::object() },
        { StrategyObjectType::crossMark, Json::object() },
    };
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    // The pointer is dereferenced in the loop below, so a failed lookup has to end the test here
    // instead of merely being recorded.
    ASSERT_TRUE(soccer);
    for (const View& view : reachViews()) {
        const PaintReachContext context = contextFor(*soccer, view);
        for (const auto& kind : kinds) {
            const StrategyObject object
                = test::sampleObject(QStringLiteral("kit"), kind.type, 0xFFFF9800, kind.properties);
            // The index starts again for each kind, so a given pose lands on the same position
            // whichever kind is painted.
            int index = 0;
            for (const BodyCase& body : bodyCases()) {
                const ObjectState state = stateOf(
                    positions[index % 2], body.rotation, body.scale, body.custom, body.visible);
                EXPECT_TRUE(holds(context, object, state))
                    << viewText(context) << ", "
                    << EnumInfo<StrategyObjectType>::names[std::size_t(kind.type)] << " "
                    << kind.properties.dump() << ", " << body.name;
                ++index;
            }
        }
    }
}

// Views whose turn keeps the canvas's axes on the screen's: under any other turn the reach,
// a rectangle of the canvas, covers more of the screen than the paint by its nature. The reach
// of a grounded body follows the body's own turn, so it is no larger than the paint
// (antialiased edges and cached copies add a pixel or two).
const View tightViews[] = {
    { 1.0, 0.0, 1.0 },
    { 2.5, 0.0, 1.6 },
    { 2.5, pi / 2, 1.0 },
    { 0.5, pi / 2, 1.6 },
};

// Where holds would accept a reach of any excess, this test limits it: a reach that is too large
// would pass the tests above yet fail here.
TEST(PaintedReachBodies, GroundedPlayersAndBallsAreBoundTightly)
{
    for (const std::shared_ptr<const Activity>& activity :
        registeredActivities().getAllActivities()) {
        for (const View& view : tightViews) {
            const PaintReachContext context = contextFor(*activity, view);
            for (const double rotation : { 0.0, 0.6, 2.0, -1.2 }) {
                // No custom properties are passed, so the body is on the ground and casts no
                // blurred shadow that would need a wider limit.
                const ObjectState state = stateOf(positions[0], rotation);
                for (const PlayerLook& look : playerLooks) {
                    EXPECT_TRUE(
                        isTight(slackOf(context, playerWith(look.shield, look.number), state), 3))
                        << viewText(context) << ", turned " << rotation << ", number "
                        << look.number;
                }
                const StrategyObject ball = test::sampleObject(
                    QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF);
                // The result is kept in a variable because isTight fails on an empty one. Players
                // get no such exception above: each of them has to paint something and have a
                // reach.
                const std::optional<QMargins> slack = slackOf(context, ball, state);
                // The staged activities draw no ball on the field.
                if (slack) {
                    EXPECT_TRUE(isTight(slack, 3)) << viewText(context) << ", turned " << rotation;
                }
            }
        }
    }
}

TEST(PaintedReachBodies, EquipmentIsBoundTightly)
{
    const StrategyObjectType kinds[]
        = { StrategyObjectType::marker, StrategyObjectType::cone, StrategyObjectType::tacklingBag,
              StrategyObjectType::triangleCone, StrategyObjectType::crossMark };
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    for (const View& view : tightViews) {
        const PaintReachContext context = contextFor(*soccer, view);
        for (const StrategyObjectType kind : kinds) {
            const StrategyObject object
                = test::sampleObject(QStringLiteral("kit"), kind, 0xFFFF9800);
            // The body's own scale is combined with the view's object scale, so the limit of 3
            // pixels has to hold for enlarged drawings too; it is a count of device pixels and
            // does not grow with them.
            for (const double scale : { 1.0, 2.2 }) {
                EXPECT_TRUE(isTight(slackOf(context, object, stateOf(positions[1], 0.5, scale)), 3))
                    << viewText(context) << ", "
                    << EnumInfo<StrategyObjectType>::names[std::size_t(kind)] << " x" << scale;
            }
        }
    }
}

// The shadow of a body in the air is bound where its blur's tail rounds to nothing in the
// shadow's opacity, as if it were the blur of a straight edge: the oval's curve fades sooner,
// so the reach may lie up to a sigma (8) past its paint, the one part bound that much wider.
TEST(PaintedReachBodies, ShadowsInTheAirAreBoundWhereTheirBlurFades)
{
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    for (const View& view : tightViews) {
        const PaintReachContext context = contextFor(*soccer, view);
        // The blur is measured in canvas units, so its allowance grows with the zoom, while the 4
        // pixels for edges and rounding do not. That gives 8 at zoom 0.5, 12 at zoom 1 and 24 at
        // zoom 2.5.
        const int sigma = int(std::ceil(8 * view.zoom)) + 4;
        // Both ways of being in the air are tried: the plain flag and a progress value of 0.2, low
        // in the jump.
        for (const Json& air : { Json { { "inAir", true } }, Json { { "inAirProgress", 0.2 } } }) {
            const ObjectState state = stateOf(positions[0], 0.3, 1, air);
            // The player has neither shield nor number, which leaves the body and its shadow to
            // decide the outline.
            for (const StrategyObject& body : { playerWith(false, ""),
                     test::sampleObject(
                         QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF) }) {
                // The wider limit applies to all four sides, since isTight takes one number for
                // them. The lower limit stays at 0, so a shadow drawn past its reach still fails.
                EXPECT_TRUE(isTight(slackOf(context, body, state), sigma))
                    << viewText(context) << ", " << body.id().toStdString() << " " << air.dump();
            }
        }
    }
}

// The fainter the shadow, the sooner its blur rounds to nothing; the reach follows that at
// every opacity (up to full, where the progress passes 1 / 0.3) and image scale.
TEST(PaintedReachBodies, ShadowsOfEveryOpacityStayWithinTheirReach)
{
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    // Turn and object scale stay fixed so that zoom and progress alone vary; the zooms go below
    // and above those of reachViews, which range from 0.5 to 2.5.
    for (const double zoom : { 0.3, 0.5, 1.0, 1.7, 2.5, 4.0 }) {
        const PaintReachContext context = contextFor(*soccer, View { zoom, 0.0, 1.0 });
        // The threshold 1 / 0.3 is about 3.33, so 3.4 is the one value here that lies past it.
        // Values above 1 are deliberately included, although the body cases stop at 1.
        for (const double progress : { 0.02, 0.2, 0.5, 1.0, 2.0, 3.4 }) {
            const ObjectState state
                = stateOf(positions[1], 0.8, 1, { { "inAirProgress", progress } });
            for (const StrategyObject& body : { playerWith(false, ""),
                     test::sampleObject(
                         QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF) }) {
                // This checks containment and sets no upper limit on the excess; the test before
                // it does that for two air states.
                EXPECT_TRUE(holds(context, body, state))
                    << "zoom " << zoom << ", progress " << progress << ", "
                    << body.id().toStdString();
            }
        }
    }
}

// An activity that announces its own player drawing, so PaintedReach cannot derive a bound from
// the standard one. The drawing itself is a plain black square with sides of twice the radius.
class OwnPlayersActivity : public test::FakeActivity {
public:
    void renderPlayerOnField(
        QPainter& canvas, const StrategyObject&, double radius, double) const override
    {
        canvas.fillRect(QRectF(-radius, -radius, 2 * radius, 2 * radius), Qt::black);
    }
    // This answer is what tells the painting library that the override above is in use.
    bool usesCustomPlayerRendering() const override { return true; }
};

// Drawings the reach does not know of leave the caller to repaint everything; a sport that is
// not registered draws no ball, only its shadow in the air.
TEST(PaintedReachBodies, UnknownDrawingsDeclareNoReach)
{
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    const StrategyObject ball
        = test::sampleObject(QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF);
    const ObjectState grounded = stateOf(positions[0], 0.4);
    const ObjectState inAir = stateOf(positions[0], 0.4, 1, { { "inAir", true } });
    const auto activity = std::make_shared<OwnPlayersActivity>();
    // The registry is built on the creators, so they are declared first and, as locals are
    // destroyed in reverse order, freed after it.
    const std::unique_ptr<BallCreatorRegistry> creators = BallCreatorRegistry::createDetached();
    const std::unique_ptr<ActivityRegistry> lookup = ActivityRegistry::createDetached(*creators);
    lookup->registerActivity(activity);
    // The lookup keeps a bare pointer to a local registry, so it has to be pointed elsewhere
    // before that registry is freed. The guard below is declared after the registry and therefore
    // runs before the registry's destruction, also when an assertion returns early.
    ActivityLookup::setInstance(lookup.get());
    // The registry of every sport again when this test ends, however it ends.
    const struct Restore {
        ~Restore() { registeredActivities(); }
    } restore;
    // The context carries the fake activity's id, and that id now leads to the registry made
    // above.
    PaintReachContext context = contextFor(*activity, View { 1.5, 0.2, 1.0 });
    EXPECT_FALSE(PaintedReach::ofObject(context, playerWith(false, "9"), grounded));
    EXPECT_FALSE(PaintedReach::ofObject(context, ball, grounded));

    // Only the id changes. The size multiplier still comes from the fake activity, which stays
    // alive through its shared pointer.
    context.activityId = QStringLiteral("nowhere");
    // An empty rectangle and no value mean different things: the first says that nothing is
    // painted, the second that the extent is unknown. The assertion comes before the dereference
    // for that reason.
    const std::optional<QRectF> nothing = PaintedReach::ofObject(context, ball, grounded);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->isEmpty());
    EXPECT_TRUE(holds(context, ball, inAir));
    // A player still has a declared reach under an unregistered id, unlike under the fake
    // activity, where custom drawing rules it out.
    EXPECT_TRUE(holds(context, playerWith(true, "12"), inAir));
}

TEST(PaintedReachBodies, HostileSizesAndPositions)
{
    const std::shared_ptr<const Activity> soccer = registeredActivities().tryGet(u"soccer");
    const std::shared_ptr<const Activity> cars = registeredActivities().tryGet(u"rocketLeague");
    ASSERT_TRUE(soccer && cars);
    const StrategyObject bodies[] = {
        playerWith(true, "100"),
        test::sampleObject(QStringLiteral("ball"), StrategyObjectType::ball, 0xFFFFFFFF),
        test::sampleObject(QStringLiteral("kit"), StrategyObjectType::triangleCone, 0xFFFF9800),
        test::sampleObject(QStringLiteral("kit"), StrategyObjectType::crossMark, 0xFFFF9800),
        test::sampleObject(QStringLiteral("kit"), StrategyObjectType::marker, 0xFFFF9800,
            { { "markerType", "cone" } }),
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    // Mirrored and oversized bodies (drawn directly, past the sprite cache's largest side)
    // still paint within their reach.
    const struct {
        // A negative or zero scale can come from the object's state or from the view, so the two
        // are set separately. The flat case may paint nothing and still pass, but holds demands a
        // declared reach even then.
        const char* name;
        double stateScale;
        double objectScale;
    } sizes[] = { { "mirrored", -1.5, 1 }, { "mirrored by the play", 1, -1 }, { "oversized", 7, 1 },
        { "flat", 0, 1 } };
    for (const auto& size : sizes) {
        // Two activities are used, so the same sizes are tried on more than one sport's drawings
        // of players and balls.
        for (const std::shared_ptr<const Activity>& activity : { soccer, cars }) {
            const PaintReachContext context
                = contextFor(*activity, View { 1.0, 0.4, size.objectScale });
            for (const StrategyObject& body : bodies)
                EXPECT_TRUE(holds(context, body, stateOf(positions[1], 0.9, size.stateScale)))
                    << size.name << ", " << viewText(context) << ", " << body.id().toStdString();
        }
    }

    // No bound where the numbers give none.
    const PaintReachContext context = contextFor(*soccer, View { 1.0, 0.0, 1.0 });
    // Copies of a good context, each with one field spoiled, so that a missing reach can be traced
    // to that field.
    PaintReachContext unzoomed = context;
    unzoomed.zoom = 0;
    PaintReachContext unscaled = context;
    unscaled.objectScale = nan;
    for (const StrategyObject& body : bodies) {
        const std::string id = body.id().toStdString();
        // The good context is combined with one bad state value at a time: position, then scale as
        // not a number, then an infinite scale. The two after that reverse this, with a plain
        // state in a spoiled context.
        EXPECT_FALSE(PaintedReach::ofObject(context, body, stateOf(Position(nan, 0.5), 0))) << id;
        EXPECT_FALSE(PaintedReach::ofObject(context, body, stateOf(positions[0], 0, nan))) << id;
        EXPECT_FALSE(PaintedReach::ofObject(context, body, stateOf(positions[0], 0, infinity)))
            << id;
        EXPECT_FALSE(PaintedReach::ofObject(unzoomed, body, stateOf(positions[0], 0))) << id;
        EXPECT_FALSE(PaintedReach::ofObject(unscaled, body, stateOf(positions[0], 0))) << id;
    }
    // The turn is tested on the player alone, the first of the bodies.
    EXPECT_FALSE(PaintedReach::ofObject(context, bodies[0], stateOf(positions[0], infinity)));
    // 1e300 is finite, but neighbouring doubles of that size lie much further apart than a full
    // turn, so the angle carries no direction. The 2e5 below is about 31831 turns and still
    // resolves the extra 0.3, so a reach is expected there.
    EXPECT_FALSE(PaintedReach::ofObject(context, bodies[0], stateOf(positions[0], 1e300)));
    // Many turns round, short of that.
    EXPECT_TRUE(holds(context, bodies[0], stateOf(positions[0], 2e5 + 0.3)));
}

} // namespace
} // namespace velmora
