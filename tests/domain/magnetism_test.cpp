/*
 * Tests ball-to-player links at three levels. The controller holds the live links together with
 * the positions and kinds of the objects, the calculator blends two link maps without any state,
 * and the editor ties the controller to the links stored per frame, the object states and the
 * history. An edit through the editor therefore has to show up in several places, and the later
 * tests read each of them. Most distances are in field units from 0 to 1 and become metres only
 * when the field length of 50 is passed in.
 */
#include "domain/editor/editor_history_hook.h"

#include "domain/editor/object_state_manager.h"
#include "domain/frame_store_support.h"
#include "domain/magnetism/magnetism_calculator.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/timeline/branch_aware_frame_store.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using testing::main;

// Builds the map of kinds that updateObjectData takes beside the positions. Both must name the
// same objects for a link to be possible between them.
OrderedMap<QString, StrategyObjectType> kinds(
    std::initializer_list<QString> players, std::initializer_list<QString> balls)
{
    OrderedMap<QString, StrategyObjectType> out;
    for (const auto& p : players)
        out.set(p, StrategyObjectType::player);
    for (const auto& b : balls)
        out.set(b, StrategyObjectType::ball);
    return out;
}

// GoogleTest builds a fresh fixture for each test, so links made in one never reach another.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OrderedMap<QString, Position> positions;
        positions.set("p1", Position(0.5, 0.5));
        positions.set("p2", Position(0.2, 0.2));
        // These four balls lie exactly on p1, which gives them no direction from the player. Four
        // is also one more than a player may hold.
        for (int i = 1; i <= 4; ++i)
            positions.set(QStringLiteral("b%1").arg(i), Position(0.5, 0.5));
        // b5 lies 0.1 from p1 along x and b6 0.1 along y, so each has one clear direction.
        positions.set("b5", Position(0.6, 0.5));
        positions.set("b6", Position(0.5, 0.6));
        controller.updateObjectData(
            positions, kinds({ "p1", "p2" }, { "b1", "b2", "b3", "b4", "b5", "b6" }));
    }
    BallMagnetismControllerComponent controller;
};

TEST_F(ControllerTest, OffsetsPointFromPlayerToBall)
{
    struct Case {
        QString ball;
        MagnetismLinkType type;
        LinkOffset offset;
    };
    // Without a given offset the link gets one of length 0.04 pointing from the player to the
    // ball, whatever the real distance: b5 is 0.1 away and still gets 0.04. b1 lies on the player,
    // so it falls back to the x direction instead of dividing by a zero length.
    for (Case c : { Case { "b1", MagnetismLinkType::tracking, { 0.04, 0.0 } },
             Case { "b5", MagnetismLinkType::support, { 0.04, 0.0 } },
             Case { "b6", MagnetismLinkType::possession, { 0.0, 0.04 } } }) {
        ASSERT_TRUE(controller.createLink(c.ball, "p1", std::nullopt, std::nullopt, c.type));
        const LinkOffset got = controller.getLink(c.ball)->linkOffset();
        EXPECT_NEAR(got.dx, c.offset.dx, 1e-12) << c.ball.toStdString();
        EXPECT_NEAR(got.dy, c.offset.dy, 1e-12) << c.ball.toStdString();
    }
    // An unknown ball is reported by a false result, not by an exception.
    EXPECT_FALSE(controller.createLink("unknown", "p1"));
}

// Going over the limit throws, unlike the other refusals, and the code and details are part of
// what callers can read.
TEST_F(ControllerTest, FourthLinkOfAPlayerIsRefused)
{
    for (const char* ball : { "b1", "b2", "b3" })
        ASSERT_TRUE(controller.createLink(ball, "p1"));
    try {
        controller.createLink("b4", "p1");
        // FAIL returns from the test and does not throw, so the catch below cannot hide a missing
        // exception.
        FAIL();
    } catch (const BusinessRuleException& e) {
        EXPECT_EQ(e.message(), "Player p1 has reached maximum link limit (3)");
        EXPECT_EQ(e.code(), "PLAYER_LINK_LIMIT_EXCEEDED");
        EXPECT_EQ(e.context().details()["playerId"], "p1");
        EXPECT_EQ(e.context().details()["maxLinks"], 3);
    }
    EXPECT_EQ(controller.getPlayerLinks("p1").size(), 3u);
    // Relinking an already linked ball to the full player is a move, not a new link.
    ASSERT_TRUE(controller.createLink("b4", "p2"));
    const LinkOffset before = controller.getLink("b4")->linkOffset();
    // The move takes p1 to four links, past the limit of three. The offset passed in is ignored:
    // the link keeps the one it had with p2.
    EXPECT_TRUE(controller.createLink("b4", "p1", LinkOffset { 0.3, 0.3 }));
    EXPECT_EQ(controller.getLink("b4")->linkOffset(), before);
    EXPECT_EQ(controller.getPlayerLinks("p1").size(), 4u);
}

TEST_F(ControllerTest, StrengthPresetsAndBlending)
{
    // The explicit 0.5 wins over the possession preset of 1.0, while b2 below gets the custom
    // preset.
    controller.createLink("b1", "p1", std::nullopt, 0.5, MagnetismLinkType::possession);
    EXPECT_EQ(controller.getLink("b1")->linkStrength(), 0.5);
    controller.createLink("b2", "p1", std::nullopt, std::nullopt, MagnetismLinkType::custom);
    EXPECT_EQ(controller.getLink("b2")->linkStrength(), 0.8);
    EXPECT_EQ(controller.getLink("b2")->priority(), 25);

    // The target is p1 at x 0.5 plus the offset 0.1, so 0.6. Even at strength 0 the ball covers
    // 70% of the way, from 0 to 0.42.
    controller.updateLink(
        "b1", std::nullopt, { .newOffset = LinkOffset { 0.1, 0.0 }, .newStrength = 0.0 });
    const auto pos = controller.calculateBallPosition("b1", Position(0.0, 0.5));
    EXPECT_NEAR(pos->x(), 0.6 * 0.7, 1e-12); // t = 1 - (1 - 0) * 0.3
    // The target would be 0.5 + 0.9 = 1.4, so the result is held at the field edge, 1.0.
    controller.updateLink(
        "b1", std::nullopt, { .newOffset = LinkOffset { 0.9, 0.0 }, .newStrength = 1.0 });
    EXPECT_EQ(controller.calculateBallPosition("b1", Position(0.0, 0.5))->x(), 1.0);
    // A stored strength past 0..1 blends at most all the way and never away from the player.
    controller.updateLink(
        "b1", std::nullopt, { .newOffset = LinkOffset { 0.1, 0.0 }, .newStrength = 3.0 });
    EXPECT_NEAR(controller.calculateBallPosition("b1", Position(0.0, 0.5))->x(), 0.6, 1e-12);
    // Strength -5 would give t = 1 - 6 * 0.3 = -0.8. It is held at 0, so the ball stays at 0.2
    // instead of being pushed away.
    controller.updateLink("b1", std::nullopt, { .newStrength = -5.0 });
    EXPECT_EQ(controller.calculateBallPosition("b1", Position(0.2, 0.5))->x(), 0.2);
    // An update that sets nothing must be accepted without throwing.
    controller.updateLink("b1", std::nullopt, {});
}

TEST_F(ControllerTest, StretchBreaksStrictlyBeyondFiveTimesTheScale)
{
    controller.createLink("b1", "p1");
    // 0.1 field units x 50 m = exactly 5 m: still linked.
    EXPECT_FALSE(controller.shouldUnlinkBall("b1", Position(0.6, 0.5), 50.0, 1.0));
    // This is 0.1001 * 50 = 5.005 m, just past the limit. With scale 2 the limit becomes 10 m and
    // the same position stays linked.
    EXPECT_TRUE(controller.shouldUnlinkBall("b1", Position(0.6001, 0.5), 50.0, 1.0));
    EXPECT_FALSE(controller.shouldUnlinkBall("b1", Position(0.6001, 0.5), 50.0, 2.0));
}

TEST_F(ControllerTest, ObjectDataDropsLinksOfVanishedPlayers)
{
    controller.createLink("b1", "p1");
    controller.createLink("b2", "p2");
    int notified = 0;
    // Added after the links are made, so only the update below is counted.
    auto listener = controller.addListener([&] { ++notified; });
    OrderedMap<QString, Position> positions;
    positions.set("p2", Position(0.2, 0.2));
    positions.set("b2", Position(0.2, 0.2));
    positions.set("b1", Position(0.2, 0.2));
    // b1 is still there, but its player p1 is not, and that is enough to drop the link. The whole
    // update gives one notification.
    controller.updateObjectData(positions, kinds({ "p2" }, { "b1", "b2" }));
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(controller.getLink("b1"));
    EXPECT_TRUE(controller.getLink("b2"));
}

// A drag hands the controller the same objects on every update, only moved: the links stay as
// they are. Links handed in whole are checked on the next update all the same, and a kind
// changed under the same ids still drops the link.
TEST_F(ControllerTest, SameObjectsAgainKeepLinksButStillCheckTheHandedOnes)
{
    controller.createLink("b1", "p1");
    // Copies of what the controller holds now, so the next update has the same ids and kinds and
    // differs only in where p1 stands.
    OrderedMap<QString, Position> positions = controller.objectPositions();
    const OrderedMap<QString, StrategyObjectType> types = controller.objectTypes();
    int notified = 0;
    auto listener = controller.addListener([&] { ++notified; });
    positions.set("p1", Position(0.55, 0.5));
    controller.updateObjectData(positions, types);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(controller.getLink("b1"));
    // The new position is still taken over, although the links did not change and nobody was
    // notified.
    EXPECT_EQ(controller.objectPositions().find("p1")->x(), 0.55);

    // The ghost ball is in no object data. setLinksForAnimation takes the map without checking it,
    // so the link stays in the controller until the next update, which must look at the links even
    // though the ids and kinds are the same as before.
    MagnetismLinkMap handed = controller.activeLinks();
    handed.set("ghost",
        MagnetismLink::ofType(MagnetismLinkType::possession, "ghost", "p1", LinkOffset { 0.04, 0 },
            std::nullopt, std::nullopt));
    controller.setLinksForAnimation(handed);
    ASSERT_EQ(controller.getLinkVisualizationData().size(), 1u); // the ghost shows nowhere
    controller.updateObjectData(positions, types);
    EXPECT_FALSE(controller.getLink("ghost"));
    EXPECT_TRUE(controller.getLink("b1"));

    OrderedMap<QString, StrategyObjectType> changed = types;
    changed.set("b1", StrategyObjectType::player);
    controller.updateObjectData(positions, changed);
    EXPECT_FALSE(controller.getLink("b1"));
}

// Blends two keyframes that share b1, while "gone" exists only in the first and "new" only in the
// second. A link on one side fades: "gone" has strength 1 - t and "new" has 0.8 * t. Halfway,
// "gone" is already inactive and "new" already active, so the two are not both active at that
// point.
TEST(MagnetismCalculatorTest, InterpolatedLinks)
{
    MagnetismLinkMap start;
    MagnetismLinkMap end;
    start.set("b1", MagnetismLink::possession("b1", "p1", { 0.04, 0 }));
    end.set("b1", MagnetismLink::possession("b1", "p2", { 0, 0.04 }));
    start.set("gone", MagnetismLink::possession("gone", "p1", { 0, 0 }));
    end.set("new", MagnetismLink::support("new", "p1", { 0, 0 }));
    struct Case {
        double t;
        double goneStrength;
        bool goneActive;
        double newStrength;
        bool newActive;
    };
    for (Case c : { Case { 0.0, 1.0, true, 0.0, false }, Case { 0.5, 0.5, false, 0.4, true },
             Case { 1.0, 0.0, false, 0.8, true } }) {
        const auto links = MagnetismCalculator::interpolateLinks(start, end, c.t);
        // The start map's keys come first, then those found only in the end map.
        EXPECT_EQ(links.keys(), (std::vector<QString> { "b1", "gone", "new" }));
        EXPECT_EQ(links.find("gone")->linkStrength(), c.goneStrength);
        EXPECT_EQ(links.find("gone")->isActive(), c.goneActive);
        EXPECT_EQ(links.find("new")->linkStrength(), c.newStrength);
        EXPECT_EQ(links.find("new")->isActive(), c.newActive);
    }
    // The offset is the midpoint of (0.04, 0) and (0, 0.04), but a player cannot be blended, so at
    // the halfway point the link already belongs to p2.
    const auto half = MagnetismCalculator::interpolateLinks(start, end, 0.5);
    EXPECT_EQ(half.find("b1")->linkOffset(), (LinkOffset { 0.02, 0.02 }));
    EXPECT_EQ(half.find("b1")->playerId(), "p2");
    // NaN must not bring a one-sided link to life, so both come out inactive.
    const auto nan = MagnetismCalculator::interpolateLinks(start, end, NAN);
    EXPECT_FALSE(nan.find("gone")->isActive());
    EXPECT_FALSE(nan.find("new")->isActive());
    EXPECT_TRUE(MagnetismCalculator::interpolateLinks({}, {}, 0.5).isEmpty());

    const PositionBounds bounds(0, 0, 1, 1);
    // The target 0.9 + 0.3 = 1.2 is cut to the upper bound 1.0. An inactive link yields no
    // position at all, which the caller must tell apart from an unchanged one.
    const auto link = MagnetismLink::possession("b1", "p1", { 0.3, 0 });
    EXPECT_EQ(MagnetismCalculator::computeMagnetizedPosition({}, link, Position(0.9, 0.5), bounds),
        Position(1.0, 0.5));
    EXPECT_FALSE(MagnetismCalculator::computeMagnetizedPosition(
        {}, link.copyWith({ .isActive = false }), Position(0.9, 0.5), bounds));
}

// Stands in for the history and keeps each call in order, so a test can check both that an action
// was recorded and that none was.
class RecordingHistory : public EditorHistoryHook {
public:
    void setCurrentFrameContext(int frameIndex) override { contexts.push_back(frameIndex); }
    void recordAction(const HistoryAction& action) override { actions.push_back(action); }
    void recordFrameSwitch(int from, int to) override { switches.emplace_back(from, to); }
    std::vector<int> contexts;
    std::vector<HistoryAction> actions;
    std::vector<std::pair<int, int>> switches;
};

// Wires the editor to a real controller, store and state manager. The phase is read through a
// lambda on each call, so a test changes it by assigning session, without building a new editor.
class MagnetismEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state manager reaches the frame store through this accessor, so it is set before any
        // state is written to a frame.
        states->setFrameStoreAccessor([this] { return store; });
        OrderedMap<QString, Position> positions;
        for (const char* id : { "p1", "p2", "b1", "b2", "b3", "b4" })
            positions.set(id, Position(0.5, 0.5));
        // The controller starts with every object at (0.5, 0.5), while the frames below hold other
        // positions: p1 is at x 0.1 * i. The difference shows which source a result came from.
        controller->updateObjectData(positions, kinds({ "p1", "p2" }, { "b1", "b2", "b3", "b4" }));
        for (int i = 0; i < 5; ++i) {
            store->addFrame(main);
            states->setObjectStateForFrame(
                "p1", ObjectState::atPosition(Position(0.1 * i, 0.5)), i);
            states->setObjectStateForFrame("p2", ObjectState::atPosition(Position(0.9, 0.9)), i);
            // Each ball gets an incoming path in every frame, so a test can see whether linking
            // clears it.
            for (const char* ball : { "b1", "b2", "b3", "b4" })
                states->setObjectStateForFrame(ball,
                    ObjectState::atPosition(Position(0.5, 0.1))
                        .copyWith(
                            { .trajectoryIn = Trajectory({ Position(0, 0), Position(1, 1) }) }),
                    i);
        }
    }
    std::shared_ptr<BallMagnetismControllerComponent> controller
        = std::make_shared<BallMagnetismControllerComponent>();
    std::shared_ptr<BranchAwareFrameStore> store = std::make_shared<BranchAwareFrameStore>();
    std::shared_ptr<ObjectStateManagerComponent> states
        = std::make_shared<ObjectStateManagerComponent>();
    std::shared_ptr<RecordingHistory> history = std::make_shared<RecordingHistory>();
    EditorSessionState session { EditorPhase::editing() };
    // Declared last because members are initialised in order of declaration, and the editor takes
    // the pointers above it.
    MagnetismEditor editor { { .controller = controller,
        .frameStore = store,
        .objectStates = states,
        .phase = [this] { return session; },
        .history = [this] { return history; } } };
};

// During an animation a plain create is refused. With the final argument set the link is made and
// listeners are told, but only in the live controller: neither the history nor frame 0 changes.
TEST_F(MagnetismEditorTest, CreatingOutsideEditingNeedsTheSkipFlag)
{
    session
        = EditorSessionState(EditorPhase::animating(AnimationType::fullTimeline, 0, std::nullopt));
    EXPECT_FALSE(editor.createLink("b1", "p1", MagnetismLinkType::possession));
    int notified = 0;
    auto l = editor.addListener([&] { ++notified; });
    EXPECT_TRUE(editor.createLink("b1", "p1", MagnetismLinkType::possession, true));
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(history->actions.empty());
    EXPECT_TRUE(editor.getFrameLinks(0, main).isEmpty()); // nothing stored outside editing
}

TEST_F(MagnetismEditorTest, CreateRecordsStoresAndClearsThePath)
{
    ASSERT_TRUE(editor.createLink("b1", "p1", MagnetismLinkType::possession));
    ASSERT_EQ(history->actions.size(), 1u);
    EXPECT_EQ(history->actions[0].type(), HistoryActionType::magnetismLinkCreate);
    EXPECT_EQ(history->actions[0].description(), "Created magnetism link: Ball b1 -> Player p1");
    EXPECT_EQ(editor.getFrameLinks(0, main).size(), 1u);
    // A linked ball follows its player, so its own path into this frame has to go.
    EXPECT_FALSE(states->getObjectState("b1", 0)->trajectoryIn());
    // Removing a link that does not exist returns false and must leave no entry in the history.
    EXPECT_FALSE(editor.removeLink("b9"));
    EXPECT_EQ(history->actions.size(), 1u);
    EXPECT_TRUE(editor.removeLink("b1"));
    EXPECT_EQ(history->actions.back().type(), HistoryActionType::magnetismLinkRemove);
    EXPECT_TRUE(editor.getFrameLinks(0, main).isEmpty());
}

TEST_F(MagnetismEditorTest, SwitchingPlacesBallsExactlyAndLoadsOverfullKeyframes)
{
    MagnetismLinkMap links;
    for (const char* ball : { "b1", "b2", "b3", "b4" })
        links.set(ball, MagnetismLink::support(ball, "p1", { 0.0, 0.1 }));
    // Written straight to the store, which does not apply the limit of three. Loading must accept
    // this, whereas creating the fourth link through the controller would throw.
    store->setMagnetismLinks(main, 2, links); // four links: a received play may hold them
    EXPECT_NO_THROW(editor.switchFrame(2));
    EXPECT_EQ(controller->activeLinks().size(), 4u);
    for (const char* ball : { "b1", "b4" }) {
        const auto state = states->getObjectState(ball, 2);
        // In frame 2 p1 stands at (0.2, 0.5), and the offset (0, 0.1) puts the ball at (0.2, 0.6).
        // The support strength of 0.8 is not blended in: with t = 0.94, a ball coming from x 0.5
        // would stop at 0.218.
        EXPECT_NEAR(state->position().x(), 0.2, 1e-12);
        EXPECT_NEAR(state->position().y(), 0.6, 1e-12);
        EXPECT_FALSE(state->trajectoryIn());
    }
}

TEST_F(MagnetismEditorTest, CopyFrameLinksGrowsTheBranchPastTheCap)
{
    EXPECT_TRUE(editor.createLink("b1", "p1", MagnetismLinkType::possession));
    editor.copyFrameLinks(3, 4, main); // keyframe 3 has none: nothing happens
    EXPECT_TRUE(editor.getFrameLinks(4, main).isEmpty());
    // Index 7 lies beyond the five frames of the fixture, so the branch grows until it exists,
    // which makes eight frames.
    editor.copyFrameLinks(0, 7, main);
    EXPECT_EQ(store->getFrameCount(main), 8);
    EXPECT_EQ(editor.getFrameLinks(7, main).size(), 1u);
}

TEST_F(MagnetismEditorTest, StretchingPastBreakingUnlinks)
{
    editor.createLink("b1", "p1", MagnetismLinkType::possession);
    history->actions.clear();
    // The ball is 0.05 * 50 = 2.5 m from p1, within the 5 m limit. At x 0.9 it is 20 m away and
    // the link breaks. The final true on that call keeps the removal out of the history.
    EXPECT_FALSE(editor.onLinkedBallMove("b1", Position(0.55, 0.5), 50.0, 1.0));
    EXPECT_TRUE(editor.onLinkedBallMove("b1", Position(0.9, 0.5), 50.0, 1.0, true));
    EXPECT_TRUE(history->actions.empty());
    // A second link, broken without that flag, must leave exactly one action. Clearing the list
    // first removes the entry made by creating it.
    editor.createLink("b2", "p1", MagnetismLinkType::possession);
    history->actions.clear();
    EXPECT_TRUE(editor.onLinkedBallMove("b2", Position(0.9, 0.5), 50.0, 1.0));
    EXPECT_EQ(history->actions.size(), 1u);
}

TEST_F(MagnetismEditorTest, AChangedOffsetStaysWithTheKeyframe)
{
    ASSERT_TRUE(editor.createLink("b1", "p1", MagnetismLinkType::possession));
    const LinkOffset before = controller->getLink("b1")->linkOffset();

    // The ball is dragged a little, not far enough to break the link.
    OrderedMap<QString, Position> positions;
    for (const char* id : { "p1", "p2", "b2", "b3", "b4" })
        positions.set(id, Position(0.5, 0.5));
    positions.set("b1", Position(0.53, 0.52));
    // The controller must know the ball's new place before the move is reported, as happens when a
    // drag updates the object data.
    controller->updateObjectData(positions, kinds({ "p1", "p2" }, { "b1", "b2", "b3", "b4" }));
    // The distance is about 0.036 * 50 = 1.8 m, so the link holds and only its offset changes.
    EXPECT_FALSE(editor.onLinkedBallMove("b1", Position(0.53, 0.52), 50.0, 1.0));
    const LinkOffset moved = controller->getLink("b1")->linkOffset();
    // If the offset had not changed, the comparisons below would pass without proving that it was
    // stored.
    ASSERT_NE(moved, before);

    // The map is kept in a local because find returns a pointer into it.
    const auto frameLinks = editor.getFrameLinks(0, main);
    const MagnetismLink* stored = frameLinks.find("b1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->linkOffset(), moved);
    // Read back from the keyframe, as a frame switch does.
    editor.switchFrame(0, true);
    ASSERT_TRUE(controller->getLink("b1"));
    EXPECT_EQ(controller->getLink("b1")->linkOffset(), moved);
}

TEST_F(MagnetismEditorTest, PlaybackBlendAndRestore)
{
    MagnetismLinkMap start;
    start.set("b1", MagnetismLink::possession("b1", "p1", { 0.04, 0 }));
    // Only frame 0 of the store gets the link, so the controller can know it only by reading the
    // keyframes.
    store->setMagnetismLinks(main, 0, start);
    // Frame 1 has no link, so b1 fades out: at 0.75 its strength is 1 - 0.75 = 0.25, and past the
    // halfway point it is inactive.
    editor.applyInterpolatedMagnetism(0, 1, 0.75);
    EXPECT_FALSE(controller->getLink("b1")->isActive());
    EXPECT_EQ(controller->getLink("b1")->linkStrength(), 0.25);
    // The faded values must not outlive playback. The link returns with the stored strength 1.0
    // and is active again.
    editor.restoreAfterAnimation();
    EXPECT_TRUE(controller->getLink("b1")->isActive());
    EXPECT_EQ(controller->getLink("b1")->linkStrength(), 1.0);
}

} // namespace
} // namespace velmora
