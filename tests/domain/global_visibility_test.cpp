#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

Json playWithTwoObjects()
{
    return parseJson(R"({"id": "s", "name": "n", "modifiedAt": "2024-01-01T00:00:00.000",
        "objects": {
          "o1": {"id": "o1", "name": "P1", "type": "player", "color": 1, "properties": {},
                 "createdAt": "2024-01-01T00:00:00.000", "isGloballyVisible": true},
          "o2": {"id": "o2", "name": "Cone", "type": "cone", "color": 1, "properties": {},
                 "createdAt": "2024-01-01T00:00:00.000", "isGloballyVisible": false},
          "bad": {"type": 42}},
        "visibilityPresets": {"p1": {"id": "p1", "name": "Attack", "description": "",
            "visibilityMap": {"o2": true}, "tags": [], "createdAt": "2024-01-01T00:00:00.000"}}
    })");
}

class GlobalVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { doc()->updateStrategy(playWithTwoObjects(), true); }
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    GlobalVisibility visibility() { return container.read(globalVisibilityManagerProvider); }
    std::shared_ptr<GlobalVisibilityManager> manager()
    {
        return container.notifier(globalVisibilityManagerProvider);
    }
    Json document() { return *doc()->document(); }

    state::ProviderContainer container;
    state::ProviderSubscription<GlobalVisibility> keep
        = container.listen(globalVisibilityManagerProvider, [](const auto&, const auto&) {});
};

TEST_F(GlobalVisibilityTest, StateFollowsTheDocument)
{
    EXPECT_EQ(visibility().value(QStringLiteral("o1")), true);
    EXPECT_EQ(visibility().value(QStringLiteral("o2")), false);
    EXPECT_EQ(visibility().value(QStringLiteral("bad")), true) << "unreadable counts as visible";
    doc()->updateStrategy(parseJson(R"({"id": "s"})"));
    EXPECT_TRUE(visibility().isEmpty());
}

TEST_F(GlobalVisibilityTest, ToggleWithoutAndWithAnActivePreset)
{
    manager()->toggleObject(QStringLiteral("o1"));
    EXPECT_EQ(document()["objects"]["o1"]["isGloballyVisible"], false);
    EXPECT_NE(document()["modifiedAt"], "2024-01-01T00:00:00.000");
    EXPECT_FALSE(document()["visibilityPresets"]["p1"]["visibilityMap"].contains("o1"));
    EXPECT_EQ(visibility().value(QStringLiteral("o1")), false);

    Json withPreset = document();
    withPreset["activePresetId"] = "p1";
    doc()->updateStrategy(withPreset);
    manager()->toggleObject(QStringLiteral("o1"));
    EXPECT_EQ(document()["objects"]["o1"]["isGloballyVisible"], true);
    EXPECT_EQ(document()["visibilityPresets"]["p1"]["visibilityMap"]["o1"], true)
        << "the active preset follows the change";

    // A preset id that names no preset: only the object changes.
    Json missing = document();
    missing["activePresetId"] = "gone";
    doc()->updateStrategy(missing);
    manager()->toggleObject(QStringLiteral("o2"));
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], true);
    EXPECT_EQ(document()["visibilityPresets"]["p1"]["visibilityMap"]["o2"], true);
}

TEST_F(GlobalVisibilityTest, ObjectsNotInTheDocumentChangeOnlyTheState)
{
    const Json before = document();
    manager()->toggleObject(QStringLiteral("ghost"));
    EXPECT_EQ(visibility().value(QStringLiteral("ghost")), false);
    EXPECT_EQ(document(), before);
    manager()->toggleObject(QStringLiteral("bad"));
    EXPECT_EQ(document(), before) << "an unreadable object is not written";
}

TEST_F(GlobalVisibilityTest, BulkOperationsWriteOnlyWhatDiffers)
{
    manager()->toggleObjectType(StrategyObjectType::cone);
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], true) << "none visible: show";
    manager()->hideAll();
    EXPECT_EQ(document()["objects"]["o1"]["isGloballyVisible"], false);
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], false);
    const auto held = doc()->document();
    manager()->hideAll();
    EXPECT_EQ(doc()->document(), held) << "nothing differs: the document stays";
}

} // namespace
} // namespace velmora
