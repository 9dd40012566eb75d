/*
 * Clears the drawings of a loaded play and checks the three places that hold them: the live
 * document, the frame store's branches and the object states of the keyframe on show. Each test
 * fills the document and, where it needs frames, the store, then calls runClear and compares what
 * is left. The fixture counts document notifications, so a test that loads a play first sets that
 * count back to zero.
 */
#include "presentation/field_editor/drawing_layer.h"

#include "support.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

FrameData frameWith(int64_t number, std::initializer_list<const char*> ids,
    std::optional<QString> branch = std::nullopt)
{
    ObjectStateMap states;
    for (const char* id : ids)
        states.set(QString::fromLatin1(id), ObjectState::atPosition(Position(1, 2)));
    return FrameData(FrameData::Fields { .id = QStringLiteral("f%1").arg(number),
        .frameNumber = number,
        .objectStates = Shared<ObjectStateMap>(std::move(states)),
        .branchId = std::move(branch) });
}

std::vector<QString> idsIn(const FrameData& frame)
{
    std::vector<QString> ids;
    for (const auto& [id, state] : frame.objectStates())
        ids.push_back(id);
    return ids;
}

// Starts the clear, drains the microtask queue so that the task can finish, and then takes the
// task's result, which is the number of drawings cleared.
int64_t runClear(test::EditorFixture& f)
{
    auto task = f.container.notifier(drawingLayerManagerProvider)->clearAllDrawings();
    drainMicrotasks();
    return task.result();
}

// Members are destroyed in reverse order, so both subscriptions end before the counter that the
// listener writes to and before the container in f. Keep f and documentUpdates declared first.
struct ClearDrawings : ::testing::Test {
    test::EditorFixture f;
    int documentUpdates = 0;
    state::ProviderSubscription<decltype(currentStrategyProvider)::State> watch
        = f.container.listen(
            currentStrategyProvider, [this](const auto&, const auto&) { ++documentUpdates; });
    // The empty listener keeps the layer provider subscribed for the whole test, including the
    // later read of lastClearedCount.
    state::ProviderSubscription<DrawingLayerState> keepLayer
        = f.container.listen(drawingLayerManagerProvider, [](const auto&, const auto&) {});
    std::shared_ptr<LiveDocumentNotifier> live()
    {
        return f.container.notifier(currentStrategyProvider);
    }
};

TEST_F(ClearDrawings, RemovesADrawingFromEveryFrameOfEveryBranchInOneUpdate)
{
    live()->updateStrategy(parseJson(R"({"id":"s","modifiedAt":"2020-01-01T00:00:00.000",
        "objects":{"d1":{"type":"drawing"},"p":{"type":"player"},"d2":{"type":"drawing"}}})"));
    // The two ids occur four times in the frames: d1 in 0 and 1, d2 in 1 and in the branch's 2.
    // The expected result of 2 therefore counts drawings, not removals.
    const auto store = f.container.read(frameStoreProvider);
    store->loadFromStrategy(
        { frameWith(0, { "d1", "p" }), frameWith(1, { "d1", "d2", "p" }), frameWith(2, { "p" }) },
        {});
    store->registerBranch(QStringLiteral("b"), 1, QStringLiteral("B"), QStringLiteral("main"));
    // The branch's own keyframe after the fork holds the drawing too.
    store->setFrame(QStringLiteral("b"), 2, frameWith(2, { "d2", "p" }, QStringLiteral("b")));
    // Loading the play notifies the listener too; from here on the count belongs to the clear
    // alone.
    documentUpdates = 0;

    EXPECT_EQ(runClear(f), 2);
    EXPECT_EQ(documentUpdates, 1);
    const auto document = live()->documentMap();
    EXPECT_EQ(dumpJson((*document)["objects"]), R"({"p":{"type":"player"}})");
    EXPECT_NE((*document)["modifiedAt"], "2020-01-01T00:00:00.000");
    for (const QString& branch : { QStringLiteral("main"), QStringLiteral("b") }) {
        for (const FrameData& frame : store->getResolvedFrames(branch))
            EXPECT_EQ(idsIn(frame), std::vector<QString> { QStringLiteral("p") })
                << branch.toStdString() << " frame " << frame.frameNumber();
    }
    EXPECT_EQ(f.container.read(drawingLayerManagerProvider).lastClearedCount, 2);
}

TEST_F(ClearDrawings, APlayWithoutDrawingsIsStillStampedAndUpdatedOnce)
{
    // This play has no modifiedAt, so finding a string there afterwards shows that the clear
    // stamped it even with nothing to remove.
    live()->updateStrategy(parseJson(R"({"id":"s","objects":{"p":{"type":"player"}}})"));
    documentUpdates = 0;
    EXPECT_EQ(runClear(f), 0);
    EXPECT_EQ(documentUpdates, 1);
    EXPECT_TRUE((*live()->documentMap())["modifiedAt"].is_string());
}

TEST_F(ClearDrawings, NoDocumentAnswersZeroAndChangesNothing)
{
    EXPECT_EQ(runClear(f), 0);
    EXPECT_EQ(documentUpdates, 0);
    EXPECT_EQ(live()->document(), nullptr);
}

// The shown keyframe's states go back into the store when the editor moves to another keyframe:
// a cleared drawing must be gone from them as well, or the move would write it back.
TEST_F(ClearDrawings, MovingToAnotherKeyframeAfterwardsWritesNoDrawingBack)
{
    live()->updateStrategy(parseJson(R"({"id":"s",
        "objects":{"d1":{"type":"drawing"},"p":{"type":"player"}}})"));
    const auto store = f.container.read(frameStoreProvider);
    store->loadFromStrategy({ frameWith(0, { "d1", "p" }), frameWith(1, { "d1", "p" }) }, {});
    const auto component = f.container.read(objectStateManagerProvider);
    drainMicrotasks();
    // Without this check the test could pass on a component that never held d1, since the later
    // expectations only ask for its absence.
    ASSERT_TRUE(component->getObjectState(QStringLiteral("d1")));

    EXPECT_EQ(runClear(f), 1);
    EXPECT_FALSE(component->getObjectState(QStringLiteral("d1"))) << "the keyframe shown";
    // Leaving keyframe 0 is the moment at which its shown states go back into the store, so the
    // frames are compared after this move.
    store->navigateTo(QStringLiteral("main"), 1);
    drainMicrotasks();
    for (const FrameData& frame : store->getResolvedFrames(QStringLiteral("main")))
        EXPECT_EQ(idsIn(frame), std::vector<QString> { QStringLiteral("p") })
            << "frame " << frame.frameNumber();
    EXPECT_FALSE(component->getObjectState(QStringLiteral("d1"), 0));
}

} // namespace
} // namespace velmora
