/*
 * Checks the viewer frame read from a play's metadata, and whether that frame holds the objects on
 * the field. SetUp loads a play and one keyframe into a provider container; the tests then edit
 * the document, drain the microtasks and read both values afresh. Edits made directly in the JSON
 * need markEdited before the drain.
 */
#include "presentation/painting/viewer_frame_values.h"

#include "domain/document/live_document.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

const QString main = QStringLiteral("main");

// A 100 x 70 m field at 20 pixels per metre: a 2000 x 1400 canvas, 1000 wide in half-field mode.
FieldConfiguration viewerField(bool halfField)
{
    return FieldConfiguration({ .length = 100.0,
        .width = 70.0,
        .sportSpecificProperties = JsonMap(Json { { "halfFieldMode", halfField } }) });
}

class ViewerFrameValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container.notifier(activeFieldConfigurationProvider)->set(viewerField(false));
        // The metadata is empty, so the play starts without a frame.
        Json play = parseJson(R"({"id": "s", "name": "n", "metadata": {}, "objects": {
            "in": {"id": "in", "name": "in", "type": "cone", "color": 1, "properties": {},
                   "createdAt": "2024-01-01T00:00:00.000"},
            "out": {"id": "out", "name": "out", "type": "cone", "color": 1, "properties": {},
                    "createdAt": "2024-01-01T00:00:00.000", "isGloballyVisible": false}}})");
        doc()->updateStrategy(play, true);
        const auto store = container.read(frameStoreProvider);
        // The keyframe has to exist before states can be stored at index 0.
        store->addFrame(main);
        // In pixels, "in" is at (1000, 700), "out" at (1900, 1330) and "ghost" at (100, 70). The
        // authored frame spans 500 to 1500 by 350 to 1050, so only "in" lies inside.
        store->updateObjectStates(main, 0,
            ObjectStateMap { { QStringLiteral("in"), ObjectState::atPosition(Position(0.5, 0.5)) },
                { QStringLiteral("out"), ObjectState::atPosition(Position(0.95, 0.95)) },
                { QStringLiteral("ghost"), ObjectState::atPosition(Position(0.05, 0.05)) } });
    }
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    // The centre half of the canvas.
    void authorFrame()
    {
        (*doc()->document())["metadata"] = Json { { "viewer_frame_center_x", 0.5 },
            { "viewer_frame_center_y", 0.5 }, { "viewer_frame_width", 0.5 },
            { "viewer_frame_height", 0.5 }, { "viewer_frame_rotation", 0.0 } };
        doc()->markEdited();
        drainMicrotasks();
    }
    std::optional<ViewerFrame> authored() { return container.read(authoredViewerFrameProvider); }
    FrameFit fit() { return container.read(viewerFrameFitProvider); }

    // Must stay ahead of the subscriptions: members are built in this order and destroyed in
    // reverse, so the container exists before and after them.
    state::ProviderContainer container;
    // The empty callbacks keep a listener on both providers for the whole test.
    state::ProviderSubscription<std::optional<ViewerFrame>> keepFrame
        = container.listen(authoredViewerFrameProvider, [](const auto&, const auto&) {});
    state::ProviderSubscription<FrameFit> keepFit
        = container.listen(viewerFrameFitProvider, [](const auto&, const auto&) {});
};

TEST_F(ViewerFrameValuesTest, WithoutTheFiveKeysThereIsNoFrameAndFramingIsAutomatic)
{
    EXPECT_FALSE(authored());
    EXPECT_EQ(fit(), FrameFit::automatic);
}

// A globally hidden object and a state of an id the play does not hold lie outside the frame
// and do not count.
TEST_F(ViewerFrameValuesTest, TheAuthoredFrameFramesOnlyVisibleObjectsOfThePlay)
{
    authorFrame();
    ASSERT_TRUE(authored());
    EXPECT_EQ(authored()->center(), QPointF(1000, 700));
    EXPECT_EQ(authored()->extent(), QSizeF(1000, 700));
    EXPECT_EQ(fit(), FrameFit::holds);

    // Only the flag changes, not the position: "out" now counts, and at x = 1900 it lies beyond
    // the frame's right edge at 1500.
    Json& objects = (*doc()->document())["objects"];
    objects["out"]["isGloballyVisible"] = true;
    doc()->markEdited();
    drainMicrotasks();
    EXPECT_EQ(fit(), FrameFit::clips);
}

TEST_F(ViewerFrameValuesTest, RemovingTheFrameFallsBackAtOnce)
{
    authorFrame();
    doc()->setViewerFrame(std::nullopt);
    drainMicrotasks();
    EXPECT_FALSE(authored());
    EXPECT_EQ(fit(), FrameFit::automatic);
}

TEST_F(ViewerFrameValuesTest, HalfFieldModeHalvesTheFramesWidth)
{
    // Replaces the full field from SetUp. The canvas is now 1000 wide, so a width of 0.5 gives
    // 500, while the height stays 0.5 x 1400 = 700.
    container.notifier(activeFieldConfigurationProvider)->set(viewerField(true));
    authorFrame();
    ASSERT_TRUE(authored());
    EXPECT_EQ(authored()->extent(), QSizeF(500, 700));
}

} // namespace
} // namespace velmora
