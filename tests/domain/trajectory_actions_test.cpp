#include "domain/editor/trajectory_actions.h"

#include "domain/frame_store_support.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::main;

Trajectory path()
{
    return Trajectory::fromJson(
        parseJson(R"({"knots": [{"x": 0.3, "y": 0.3}], "kind": "polyline"})"));
}

// Keyframes 0 and 1 of "main": players p1 and p2, balls b1 to b4 and a cone. In keyframe 0 ball
// b1 is p1's; in keyframe 1 it is p2's, p2 has moved, carries a path and is hidden. Balls b2 and
// b3 are p1's in both keyframes, b4 is loose. The editor shows keyframe 1.
class TrajectoryActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HistoryManagerNotifier::forceFreshInstance();
        keepHistory = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
        Json play = parseJson(R"({"id": "s", "name": "n", "objects": {}})");
        for (const char* id : { "p1", "p2", "b1", "b2", "b3", "b4", "c1" })
            play["objects"][id] = Json { { "id", id }, { "name", id },
                { "type",
                    id[0] == 'p'       ? "player"
                        : id[0] == 'b' ? "ball"
                                       : "cone" },
                { "color", 1 }, { "properties", Json::object() },
                { "createdAt", "2024-01-01T00:00:00.000" } };
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        store = container.read(frameStoreProvider);
        for (int f = 0; f < 2; ++f) {
            store->addFrame(main);
            ObjectStateMap states;
            states.set("p1", ObjectState::atPosition(Position(0.2, 0.5)));
            states.set("p2",
                f == 0 ? ObjectState({ .position = Position(0.6, 0.5), .rotation = 0.5 })
                       : ObjectState({ .position = Position(0.7, 0.4),
                           .isVisible = false,
                           .scale = 1.5,
                           .trajectoryIn = path() }));
            // Each ball stands where its link puts it.
            states.set(
                "b1", ObjectState::atPosition(f == 0 ? Position(0.22, 0.5) : Position(0.72, 0.4)));
            for (const char* ball : { "b2", "b3", "b4" })
                states.set(ball, ObjectState::atPosition(Position(0.2, 0.52)));
            states.set("c1", ObjectState::atPosition(Position(0.1, 0.1)));
            store->updateObjectStates(main, f, states);
            MagnetismLinkMap links;
            links.set("b1", MagnetismLink::possession("b1", f == 0 ? "p1" : "p2", { 0.02, 0.0 }));
            for (const char* ball : { "b2", "b3" })
                links.set(ball, MagnetismLink::possession(ball, "p1", { 0.0, 0.02 }));
            store->setMagnetismLinks(main, f, links);
        }
        show(1);
    }
    void TearDown() override
    {
        keepHistory.close();
        drainMicrotasks();
        HistoryManagerNotifier::forceFreshInstance();
    }

    // Loads keyframe `index` into the object states and the live links.
    void show(int index)
    {
        store->navigateTo(main, index);
        const auto states = container.read(objectStateManagerProvider);
        states->setCurrentFrame(index);
        const FrameData frame = *store->getFrame(main, index);
        OrderedMap<QString, Position> positions;
        OrderedMap<QString, StrategyObjectType> kinds;
        for (const auto& [id, state] : frame.objectStates()) {
            states->setObjectStateForFrame(id, state, index, false);
            positions.set(id, state.position());
            kinds.set(id,
                id.startsWith(u'p')       ? StrategyObjectType::player
                    : id.startsWith(u'b') ? StrategyObjectType::ball
                                          : StrategyObjectType::cone);
        }
        const auto controller = container.read(magnetismControllerProvider);
        for (const auto& [ball, link] : controller->activeLinks())
            controller->removeLink(ball);
        controller->updateObjectData(positions, kinds);
        for (const auto& [ball, link] : frame.magnetismLinks())
            controller->restoreLink(ball, link.playerId(), link.linkOffset(), link.linkStrength(),
                link.linkType(), link.priority());
        drainMicrotasks();
    }
    std::optional<ObjectState> stateOf(const QString& id)
    {
        return container.notifier(objectStateManagerProvider)->getObjectState(id);
    }
    QString linksOf(int frame)
    {
        QString out;
        for (const auto& [ball, link] : store->getFrame(main, frame)->magnetismLinks())
            out += ball + u'>' + link.playerId() + u' ';
        return out.trimmed();
    }
    QString liveLinks()
    {
        QString out;
        for (const auto& [ball, link] : container.read(magnetismControllerProvider)->activeLinks())
            out += ball + u'>' + link.playerId() + u' ';
        return out.trimmed();
    }
    std::optional<HistoryAction> lastStep()
    {
        return container.read(historyManagerProvider).component->peekUndoAction();
    }
    // The types of the batch's actions, in order.
    QString batchTypes(const HistoryAction& step)
    {
        QString out;
        for (const Json& a : step.actionData().json()["batch_actions"])
            out += QString::fromStdString(a["type"].get<std::string>()) + u' ';
        return out.trimmed();
    }

    state::ProviderContainer container;
    state::ProviderSubscription<HistoryManagerState> keepHistory;
    std::shared_ptr<BranchAwareFrameStore> store;
};

TEST_F(TrajectoryActionsTest, NothingOnTheFirstKeyframeOrForAnEmptySelection)
{
    EXPECT_FALSE(canResetObjectsToPreviousKeyframe(container, {}));
    EXPECT_FALSE(resetObjectsToPreviousKeyframe(container, {}));
    show(0);
    EXPECT_FALSE(canResetObjectsToPreviousKeyframe(container, { "p2" }));
    EXPECT_FALSE(resetObjectsToPreviousKeyframe(container, { "p2" }));
    EXPECT_FALSE(lastStep());
}

TEST_F(TrajectoryActionsTest, APlayersResetTakesItsLinkedBallAlongAsOneStep)
{
    ASSERT_TRUE(canResetObjectsToPreviousKeyframe(container, { "p2" }));
    ASSERT_TRUE(resetObjectsToPreviousKeyframe(container, { "p2" }));
    const ObjectState p2 = *stateOf("p2");
    EXPECT_EQ(p2.position(), Position(0.6, 0.5));
    EXPECT_EQ(p2.rotation(), 0.5);
    EXPECT_FALSE(p2.isVisible()) << "visibility and scale stay as they are now";
    EXPECT_EQ(p2.scale(), 1.5);
    EXPECT_FALSE(p2.trajectoryIn());
    EXPECT_EQ(store->getFrame(main, 1)->objectStates().find("p2")->position(), Position(0.6, 0.5));
    // b1 went to another player in the previous keyframe: removed, then created again.
    EXPECT_EQ(stateOf("b1")->position(), Position(0.22, 0.5));
    EXPECT_EQ(linksOf(1), QStringLiteral("b2>p1 b3>p1 b1>p1"));
    EXPECT_EQ(liveLinks(), QStringLiteral("b2>p1 b3>p1 b1>p1"));
    const auto step = lastStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->description(),
        QStringLiteral("Batch: Reset 2 objects to previous keyframe (4 actions)"));
    EXPECT_EQ(batchTypes(*step),
        QStringLiteral(
            "HistoryActionType.objectMove HistoryActionType.objectMove "
            "HistoryActionType.magnetismLinkRemove HistoryActionType.magnetismLinkCreate"));
    EXPECT_FALSE(canResetObjectsToPreviousKeyframe(container, { "p2" }))
        << "everything stands as in the previous keyframe now";
    EXPECT_FALSE(resetObjectsToPreviousKeyframe(container, { "p2", "c1" }));
}

TEST_F(TrajectoryActionsTest, LinksDifferingOnlyInPriorityAreEqual)
{
    MagnetismLinkMap links = store->getFrame(main, 1)->magnetismLinks();
    links.set("b1",
        MagnetismLink::possession("b1", "p1", { 0.02, 0.0 })
            .copyWith({ .priority = 5, .isActive = false }));
    store->setMagnetismLinks(main, 1, links);
    store->updateSingleObjectState(main, 1, "b1", ObjectState::atPosition(Position(0.22, 0.5)));
    show(1);
    EXPECT_FALSE(canResetObjectsToPreviousKeyframe(container, { "b1", "c1" }));
    EXPECT_FALSE(resetObjectsToPreviousKeyframe(container, { "b1", "c1" }));
}

// p1 already carries three links: b1's link back to it is refused part-way. The removal done
// before stays, is written into the keyframe and is the recorded step; the failure goes on.
TEST_F(TrajectoryActionsTest, AResetFailingPartWayKeepsAndRecordsWhatItApplied)
{
    for (int f = 0; f < 2; ++f) {
        MagnetismLinkMap links = store->getFrame(main, f)->magnetismLinks();
        links.set("b4", MagnetismLink::possession("b4", "p1", { 0.0, 0.02 }));
        store->setMagnetismLinks(main, f, links);
    }
    store->updateSingleObjectState(main, 1, "b1", ObjectState::atPosition(Position(0.22, 0.5)));
    show(1);
    try {
        resetObjectsToPreviousKeyframe(container, { "b1" });
        ADD_FAILURE() << "the link limit must stop the reset";
    } catch (const BusinessRuleException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("PLAYER_LINK_LIMIT_EXCEEDED"));
    }
    EXPECT_EQ(liveLinks(), QStringLiteral("b2>p1 b3>p1 b4>p1"));
    EXPECT_EQ(linksOf(1), QStringLiteral("b2>p1 b3>p1 b4>p1")) << "b1's link to p2 is gone";
    const auto step = lastStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->description(),
        QStringLiteral("Batch: Reset object to previous keyframe (1 actions)"));
    EXPECT_EQ(batchTypes(*step), QStringLiteral("HistoryActionType.magnetismLinkRemove"));
    EXPECT_TRUE(container.read(historyManagerProvider).component->activeBatches().empty());
}

TEST_F(TrajectoryActionsTest, StraighteningRecordsFirstAndDropsOnlyThePath)
{
    EXPECT_FALSE(straightenTrajectory(container, "c1"));
    EXPECT_FALSE(lastStep());
    ASSERT_TRUE(straightenTrajectory(container, "p2"));
    const ObjectState p2 = *stateOf("p2");
    EXPECT_FALSE(p2.trajectoryIn());
    EXPECT_EQ(p2.position(), Position(0.7, 0.4));
    EXPECT_EQ(p2.scale(), 1.5);
    EXPECT_FALSE(store->getFrame(main, 1)->objectStates().find("p2")->trajectoryIn());
    const auto step = lastStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->type(), HistoryActionType::trajectoryClear);
    EXPECT_EQ(step->previousState().json()["previousTrajectory"], path().toJson());
}

TEST(EndpointEditMode, NeedsCaptureALaterKeyframeAndAPath)
{
    const ObjectState plain = ObjectState::atPosition(Position(0.5, 0.5));
    const ObjectState withPath = plain.copyWith({ .trajectoryIn = path() });
    struct Row {
        bool capture;
        int frame;
        std::vector<std::optional<ObjectState>> states;
        bool expected;
    };
    const Row rows[] = {
        { true, 1, { std::nullopt, withPath }, true },
        { false, 1, { withPath }, false },
        { true, 0, { withPath }, false },
        { true, 2, { plain, std::nullopt }, false },
        { true, 2, {}, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(decideEndpointEditMode(row.capture, row.frame, row.states), row.expected)
            << row.capture << " " << row.frame << " " << row.states.size();
}

} // namespace
} // namespace velmora
