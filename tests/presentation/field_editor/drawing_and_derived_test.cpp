/*
 * Reads the drawing layer, the drawing engine and the derived editor providers out of containers
 * and compares them with expected values. Most tests walk a table of cases and build a new
 * container or fixture for each row, so nothing carries over from one row to the next. Input goes
 * in through the live document, the frame store, the selection or an overridden provider, and the
 * result is then read back from the container.
 */
#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/drawing_engine.h"
#include "presentation/field_editor/drawing_layer.h"

#include "support.h"

#include "domain/timeline/frame_store_provider.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Parses the text into a shared, immutable document. The text must not be null; the row without a
// play skips this call instead.
LiveDocument document(const char* text)
{
    return std::make_shared<const Json>(parseJson(text));
}

TEST(DrawingLayer, CountsTheDrawingsOfTheLiveDocument)
{
    // The last row has five entries but counts two: the player has another type, "bad" is a string
    // instead of a map, and the type of "t" is a number. Such malformed entries are passed over
    // without failing the count.
    struct Case {
        const char* name;
        const char* document;
        int64_t count;
    } cases[] = {
        { "no play", nullptr, 0 },
        { "no objects", R"({"name":"x"})", 0 },
        { "objects not a map", R"({"objects":[{"type":"drawing"}]})", 0 },
        { "two drawings and a player",
            R"({"objects":{"d1":{"type":"drawing"},"p":{"type":"player"},"d2":{"type":"drawing"},
                "bad":"drawing","t":{"type":7}}})",
            2 },
    };
    for (const Case& c : cases) {
        state::ProviderContainer container;
        // A null text leaves the container without a live document, which differs from a document
        // that has no objects.
        if (c.document)
            test::setLiveDocument(container, document(c.document));
        const DrawingLayerState s = container.read(drawingLayerManagerProvider);
        EXPECT_EQ(s.drawingCount, c.count) << c.name;
        EXPECT_TRUE(s.isVisible);
        EXPECT_EQ(s.lastClearedCount, 0);
    }
    // The absent last drawing id must appear as null in the JSON and in the text form, not be
    // dropped.
    const Json json = DrawingLayerState { true, 2, std::nullopt, 1 }.toJson();
    EXPECT_EQ(dumpJson(json),
        R"({"isVisible":true,"drawingCount":2,"lastDrawingId":null,"lastClearedCount":1})");
    EXPECT_EQ(DrawingLayerState({ true, 2, std::nullopt, 1 }).toString(),
        "DrawingLayerState(isVisible: true, drawingCount: 2, lastDrawingId: null, "
        "lastClearedCount: 1)");
    EXPECT_EQ(DrawingPoint { Position(0.25, 1.0 / 3.0) }.toString(), "DrawingPoint(0.250, 0.333)");
}

TEST(DrawingEngine, NotifiesOnRealChangesAndStartsOverForANewField)
{
    test::EditorFixture f;
    int wakes = 0;
    auto sub = f.container.listen(drawingEngineProvider, [&](auto&&, auto&&) { ++wakes; });
    const auto engine = f.container.read(drawingEngineProvider);
    EXPECT_EQ(engine->toolSettings(), DrawingToolSettings {});
    int told = 0;
    // Registered first and throwing a plain int. That told still reaches 1 shows that the throw
    // stops neither the counting listener nor the settings change.
    auto failing = engine->addDrawingEventListener([](const DrawingEvent&) { throw 1; });
    auto counting = engine->addDrawingEventListener([&](const DrawingEvent&) {
        // At the first event both counters are 0. Had the provider's listeners run first, wakes
        // would already be 1 while told was still 0.
        EXPECT_EQ(wakes, told); // before the change listeners
        ++told;
    });
    engine->setToolSettings({ DrawingTool::pen, 0xB4FF0000, 3.0 });
    // The same settings again are no change: neither counter may move.
    engine->setToolSettings({ DrawingTool::pen, 0xB4FF0000, 3.0 });
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(engine->toString(),
        "DrawingEngineComponent(tool: DrawingTool.pen, drawing: false, points: 0)");

    f.container.notifier(activeFieldConfigurationProvider)->set(test::smallField());
    // The engine is read from the container again, because the local variable still refers to the
    // one obtained before the field changed.
    EXPECT_EQ(f.container.read(drawingEngineProvider)->toolSettings(), DrawingToolSettings {});
}

// Progress is the current index over the last index, in percent: with 5 frames, index 2 gives 2 /
// 4 = 50 and index 4 gives 100. With no frame or a single one the last index offers nothing to
// divide by, and the expected answer is 100.
TEST(DerivedState, TimelineProgress)
{
    struct Case {
        int frames;
        int current;
        double progress;
    } cases[] = { { 0, 0, 100 }, { 1, 0, 100 }, { 5, 2, 50 }, { 5, 4, 100 }, { 3, 1, 50 } };
    for (const Case& c : cases) {
        state::ProviderContainer container;
        auto store = container.read(frameStoreProvider);
        for (int i = 0; i < c.frames; ++i)
            store->addFrame(store->currentBranchId());
        // With no frames there is nothing to navigate to, so that row reads the store as it was
        // created.
        if (c.frames > 0)
            store->navigateTo(std::nullopt, c.current);
        EXPECT_EQ(container.read(timelineProgressProvider), c.progress) << c.frames;
        EXPECT_EQ(container.read(totalTimelineFramesProvider), c.frames);
    }
}

// An id comes back when the selection holds exactly one object and that object is a player of the
// play. A ball, two players, or an id the play does not contain give no value.
TEST(DerivedState, SelectedPlayerIsTheOneSelectedPlayer)
{
    const char* play = R"({"objects":{"p1":{"type":"player"},"p2":{"type":"player"},
        "b1":{"type":"ball"}}})";
    struct Case {
        std::vector<QString> selected;
        std::optional<QString> player;
    } cases[] = {
        { {}, std::nullopt },
        { { "p1" }, QString("p1") },
        { { "b1" }, std::nullopt },
        { { "p1", "p2" }, std::nullopt },
        { { "gone" }, std::nullopt },
    };
    for (const Case& c : cases) {
        test::EditorFixture f;
        test::setLiveDocument(f.container, document(play));
        f.container.notifier(selectionManagerProvider)->selectMultiple(c.selected);
        EXPECT_EQ(f.container.read(selectedPlayerIdProvider), c.player);
    }
}

TEST(DerivedState, PositionHighlightOnlyInTeamCopies)
{
    const char* objects = R"("objects":{
        "p1":{"id":"p1","name":"A","type":"player","color":4278190080,
              "properties":{"positionCode":"FB"},"createdAt":"2026-01-01T10:00:00.000"},
        "p2":{"id":"p2","name":"B","type":"player","color":4278190080,
              "properties":{"positionCode":"W"},"createdAt":"2026-01-01T10:00:00.000"},
        "junk":{"type":12}})";
    const std::string team = std::string("{\"metadata\":{\"isTeamCopy\":true},") + objects + "}";
    // The flag is the string "yes" here, not the boolean true, so the play does not count as a
    // team copy. Its row asks for FB, which p1 carries, and still expects an empty match.
    const std::string own = std::string("{\"metadata\":{\"isTeamCopy\":\"yes\"},") + objects + "}";
    struct Case {
        const std::string* play;
        std::vector<QString> codes;
        PositionMatch match;
    } cases[] = {
        { &own, { "FB" }, {} },
        { &team, {}, {} },
        { &team, { "", "X" }, {} },
        { &team, { "W", "FB" }, { { "p1", "p2" }, { "W", "FB" } } },
    };
    for (const Case& c : cases) {
        // The codes are overridden when the container is built, before the highlight is first
        // read.
        state::ProviderContainer container({ myPositionCodesProvider.overrideWithValue(c.codes) });
        test::setLiveDocument(container, document(c.play->c_str()));
        EXPECT_EQ(container.read(editorPositionHighlightProvider), c.match);
    }

    // The players in the order the play holds them, not sorted by id.
    const std::string met = R"({"metadata":{"isTeamCopy":true},"objects":{
        "z9":{"id":"z9","name":"A","type":"player","color":4278190080,
              "properties":{"positionCode":"FB"},"createdAt":"2026-01-01T10:00:00.000"},
        "a1":{"id":"a1","name":"B","type":"player","color":4278190080,
              "properties":{"positionCode":"FB"},"createdAt":"2026-01-01T10:00:00.000"}}})";
    state::ProviderContainer container(
        { myPositionCodesProvider.overrideWithValue(std::vector<QString> { "FB" }) });
    test::setLiveDocument(container, document(met.c_str()));
    const PositionMatch match = container.read(editorPositionHighlightProvider);
    // Copying the ids into vectors makes their order part of the comparison; sorted ids would give
    // a1 first.
    EXPECT_EQ(std::vector<QString>(match.objectIds.begin(), match.objectIds.end()),
        (std::vector<QString> { "z9", "a1" }));
}

TEST(DerivedState, UndoAndRedoFollowTheHistory)
{
    state::ProviderContainer container;
    // Undo is observed through a subscription opened before the history changes, so the second
    // read shows that it follows the change. Redo is read once afterwards, with its flag still
    // false.
    auto undo = container.listen(canUndoProvider, [](auto&&, auto&&) {});
    EXPECT_FALSE(undo.read());
    container.notifier(historyAvailabilityProvider)->setState({ true, false });
    EXPECT_TRUE(undo.read());
    EXPECT_FALSE(container.read(canRedoProvider));
}

} // namespace
} // namespace velmora
