/*
 * Applies, switches, clears, creates and deletes visibility presets, then checks which objects and
 * branches the play's JSON shows. SetUp fills the frame store, opens the fixture play and syncs
 * the timeline controller, in that order. The preset operations return tasks, which run() drives
 * to their end on a virtual clock before a test looks at the outcome. The managers and the tests
 * share one document through the container, and its save counter shows which operations ask for a
 * full save.
 */
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The in-memory document, counting the immediate full saves asked of it.
class CountingDocument final : public LiveDocumentNotifier {
public:
    // Finishes at once and writes nothing, so a test can count save requests without a store
    // behind them.
    Task<void> saveImmediately() override
    {
        ++saves;
        return Task<void>::ready();
    }
    int saves = 0;
};

// Objects o1 (shown), o2 (hidden), o3 (shown); branches "main" and "late" (both shown); preset A
// shows o2 and hides o1, B hides o3 and shows "late" only, C is newest and names a deleted
// object.
Json fixturePlay()
{
    // The creation dates make the newest-first order C, A, B, which the list test relies on. Only
    // B has a branch map, so A and C leave the branches as they are.
    Json play = parseJson(R"({"id": "s", "name": "n", "objects": {}, "branches": {},
        "visibilityPresets": {
          "A": {"id": "A", "name": "Attack", "description": "", "tags": [],
                "visibilityMap": {"o2": true, "o1": false}, "createdAt": "2024-01-02T00:00:00.000"},
          "B": {"id": "B", "name": "Late", "description": "", "tags": [],
                "visibilityMap": {"o3": false}, "createdAt": "2024-01-01T00:00:00.000",
                "branchVisibilityMap": {"main": false, "late": true}},
          "C": {"id": "C", "name": "Gone", "description": "", "tags": [],
                "visibilityMap": {"gone": false, "o3": false}, "createdAt": "2024-01-03T00:00:00.000"}}})");
    for (const char* id : { "o1", "o2", "o3" })
        play["objects"][id]
            = Json { { "id", id }, { "name", id }, { "type", "cone" }, { "color", 1 },
                  { "properties", Json::object() }, { "createdAt", "2024-01-01T00:00:00.000" },
                  { "isGloballyVisible", std::string(id) != "o2" } };
    for (const char* id : { "main", "late" })
        play["branches"][id]
            = Json { { "id", id }, { "name", id }, { "createdAt", "2024-01-01T00:00:00.000" },
                  { "isVisible", true }, { "branchPoint", 0 }, { "frameIndices", Json::array() } };
    play["branches"]["late"]["parentBranchId"] = "main";
    return play;
}

class VisibilityPresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both branches get a frame in the store before the sync, as preset B later has to move
        // the store's current branch to "late".
        const auto store = container.read(frameStoreProvider);
        store->addFrame(QStringLiteral("main"));
        store->registerBranch(
            QStringLiteral("late"), 0, QStringLiteral("late"), QStringLiteral("main"));
        store->addFrame(QStringLiteral("late"));
        doc()->updateStrategy(fixturePlay(), true);
        run(container.notifier(timelineControllerProvider)->syncBranchesFromStore());
    }
    std::shared_ptr<CountingDocument> doc()
    {
        // The unchecked cast holds only because the container below overrides the provider to
        // build a CountingDocument.
        return std::static_pointer_cast<CountingDocument>(
            container.notifier(currentStrategyProvider));
    }
    std::shared_ptr<VisibilityPresetManager> presets()
    {
        return container.notifier(visibilityPresetManagerProvider);
    }
    void run(const Task<void>& task)
    {
        // Advances at most 100 steps of 20 ms, so a task that needs more than 2 seconds of virtual
        // time fails below instead of hanging the test. A failed ASSERT leaves only run(), and the
        // calling test goes on.
        for (int i = 0; i < 100 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(20));
        // Lets queued follow-up work finish, so the caller's checks see the settled state.
        drainMicrotasks();
        ASSERT_TRUE(task.isReady());
        if (task.hasError())
            ADD_FAILURE() << "the operation failed";
    }
    Json document() { return *doc()->document(); }
    // "o1 o3" for the shown objects, then "| main late" for the shown branches.
    QString shown()
    {
        const Json d = document();
        QString out;
        // Names come out in the document's own key order, which puts "main" before "late". A
        // missing flag counts as shown.
        for (const auto& [id, object] : d["objects"].items())
            if (object.value("isGloballyVisible", true))
                out += QString::fromStdString(id) + u' ';
        out += u'|';
        for (const auto& [id, branch] : d["branches"].items())
            if (branch.value("isVisible", true))
                out += u' ' + QString::fromStdString(id);
        return out;
    }

    // The member order matters: the scheduler and its scope exist before the container is built
    // and go away after it, and the subscriptions are released first of all.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container { { currentStrategyProvider.overrideWith(
        []() -> std::shared_ptr<LiveDocumentNotifier> {
            return std::make_shared<CountingDocument>();
        }) } };
    // The callbacks do nothing; holding the subscriptions keeps both managers listened to for the
    // whole test.
    state::ProviderSubscription<std::optional<QString>> keepPresets
        = container.listen(visibilityPresetManagerProvider, [](const auto&, const auto&) {});
    state::ProviderSubscription<GlobalVisibility> keepVisibility
        = container.listen(globalVisibilityManagerProvider, [](const auto&, const auto&) {});
};

TEST_F(VisibilityPresetsTest, ApplyingAnotherPresetKeepsTheFirstDefaultsAndEveryStoredMap)
{
    const Json storedA = document()["visibilityPresets"]["A"];
    run(presets()->applyPreset(QStringLiteral("A")));
    EXPECT_EQ(shown(), QStringLiteral("o2 o3 | main late"));
    EXPECT_EQ(document()["activePresetId"], "A");
    // The view from before A is captured for objects the preset names and for those it does not,
    // such as o3.
    EXPECT_EQ(document()["defaultVisibilityMap"],
        (Json { { "o1", true }, { "o2", false }, { "o3", true } }));

    run(presets()->applyPreset(QStringLiteral("B")));
    // B works on the view A left, not on the captured defaults: "o2 o3" without o3 gives "o2",
    // whereas starting from the defaults would give "o1".
    EXPECT_EQ(shown(), QStringLiteral("o2 | late"));
    EXPECT_EQ(document()["visibilityPresets"]["A"], storedA) << "A's map is not folded into";
    EXPECT_EQ(container.read(frameStoreProvider)->currentBranchId(), QStringLiteral("late"))
        << "B hides the current branch and shows late";
    EXPECT_EQ(container.read(visibilityPresetManagerProvider), QStringLiteral("B"));

    run(presets()->clearActivePreset());
    EXPECT_EQ(shown(), QStringLiteral("o1 o3 | main late")) << "the view before A";
    EXPECT_TRUE(document()["activePresetId"].is_null());
    EXPECT_FALSE(document().contains("defaultVisibilityMap"));
    EXPECT_EQ(document()["visibilityPresets"]["B"]["visibilityMap"], (Json { { "o3", false } }));
    EXPECT_FALSE(container.read(visibilityPresetManagerProvider));
}

TEST_F(VisibilityPresetsTest, UnknownIdsAndTheActivePresetChangeNothing)
{
    run(presets()->applyPreset(QStringLiteral("missing")));
    EXPECT_FALSE(document().contains("activePresetId"));
    run(presets()->applyPreset(QStringLiteral("C")));
    // C hides o3 and so leaves o1. Its entry for the deleted object is skipped and must not bring
    // that object back into the play.
    EXPECT_EQ(shown(), QStringLiteral("o1 | main late"));
    EXPECT_FALSE(document()["objects"].contains("gone"));
    EXPECT_EQ(container.read(frameStoreProvider)->currentBranchId(), QStringLiteral("main"))
        << "a preset without branch entries switches no branch";
    const Json before = document();
    run(presets()->applyPreset(QStringLiteral("C")));
    // Compares the whole document, so applying the active preset again may not even capture new
    // defaults from the view it already changed.
    EXPECT_EQ(document(), before);
}

TEST_F(VisibilityPresetsTest, ClearingWithNothingCapturedShowsEveryBranchOnly)
{
    Json play = document();
    play["branches"]["late"]["isVisible"] = false;
    doc()->updateStrategy(play, true);
    run(presets()->clearActivePreset());
    // With no defaults to go back to, "late" is shown again but o2 stays hidden, as the objects
    // are left alone.
    EXPECT_EQ(shown(), QStringLiteral("o1 o3 | main late"));
}

TEST_F(VisibilityPresetsTest, CreateAndDeleteSaveAtOnce)
{
    run(presets()->createPreset({ .branchVisibilityMap = {},
        .description = QStringLiteral("d"),
        .name = QStringLiteral("Fresh"),
        .visibilityMap = VisibilityMap { { QStringLiteral("o1"), false } } }));
    EXPECT_EQ(doc()->saves, 1);
    std::vector<VisibilityPreset> list = container.read(visibilityPresetsProvider);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name(), QStringLiteral("Fresh")) << "newest first";
    EXPECT_EQ(list[1].id(), QStringLiteral("C"));
    // B has the oldest date, so the new preset pushes it to the last of four places.
    EXPECT_EQ(list[3].id(), QStringLiteral("B"));
    EXPECT_FALSE(document().contains("activePresetId")) << "a new preset is not applied";

    // The document names A active, but this holder did not apply it: no visibility comes back.
    Json play = document();
    play["activePresetId"] = "A";
    doc()->updateStrategy(play, true);
    run(presets()->deletePreset(QStringLiteral("A")));
    EXPECT_EQ(doc()->saves, 2);
    EXPECT_FALSE(document()["visibilityPresets"].contains("A"));
    EXPECT_TRUE(document()["activePresetId"].is_null());
    EXPECT_EQ(shown(), QStringLiteral("o1 o3 | main late"));
}

TEST_F(VisibilityPresetsTest, DeletingTheAppliedPresetClearsItFirst)
{
    run(presets()->applyPreset(QStringLiteral("A")));
    run(presets()->deletePreset(QStringLiteral("A")));
    // A had turned the view into "o2 o3", so getting "o1 o3" back shows that the defaults were
    // restored before the preset went.
    EXPECT_EQ(shown(), QStringLiteral("o1 o3 | main late"));
    EXPECT_FALSE(document()["visibilityPresets"].contains("A"));
    EXPECT_FALSE(container.read(visibilityPresetManagerProvider));
}

} // namespace
} // namespace velmora
