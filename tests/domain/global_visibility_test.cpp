/*
 * Checks that the map of visibility flags and the live document stay in step in both directions. A
 * test hands a changed play to the document notifier and reads the flags back, or changes flags
 * through the manager and reads the document. Both notifiers live in one provider container per
 * test, so a change on one side reaches the other without further wiring. Edits that name the
 * objects they touched are compared with a full read of the same play. Objects that are unknown or
 * unreadable get tests of their own, as their flags can live in the state alone.
 */
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/state.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// "bad" has no id and a number for its type, so it stays unreadable until a test replaces it. No
// activePresetId is set, so preset "p1" stays out of play until a test activates it.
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
    // Returns a copy, so a test can edit the result freely; the held document changes only when
    // the copy is handed to updateStrategy(). A document must be loaded, which SetUp() sees to.
    Json document() { return *doc()->document(); }

    state::ProviderContainer container;
    // Declared after the container because it is made from it; members are destroyed in reverse,
    // so the subscription goes first. It opens before SetUp() runs, so the flags of the first play
    // already arrive as an update.
    state::ProviderSubscription<GlobalVisibility> keep
        = container.listen(globalVisibilityManagerProvider, [](const auto&, const auto&) {});
};

TEST_F(GlobalVisibilityTest, StateFollowsTheDocument)
{
    EXPECT_EQ(visibility().value(QStringLiteral("o1")), true);
    EXPECT_EQ(visibility().value(QStringLiteral("o2")), false);
    EXPECT_EQ(visibility().value(QStringLiteral("bad")), true) << "unreadable counts as visible";
    // A play without an "objects" map must empty the flags, not leave those of the play before.
    doc()->updateStrategy(parseJson(R"({"id": "s"})"));
    EXPECT_TRUE(visibility().isEmpty());
}

TEST_F(GlobalVisibilityTest, EachDocumentEditReachesTheFlagsInTheDocumentsOrder)
{
    // Writes the flags in iteration order, for example "o1=v" then "o2=h", so comparing two lists
    // checks the order as well as the values.
    const auto shown = [&] {
        QStringList out;
        for (const auto& [id, visible] : visibility())
            out << id + (visible ? QStringLiteral("=v") : QStringLiteral("=h"));
        return out;
    };
    const auto object = [](const char* id, bool visible) {
        Json entry = parseJson(R"({"name": "x", "type": "cone", "color": 1, "properties": {},
            "createdAt": "2024-01-01T00:00:00.000"})");
        entry["id"] = id;
        entry["isGloballyVisible"] = visible;
        return entry;
    };
    // The steps build on each other: each one changes the document the step before left behind, so
    // moving or dropping one changes the flags expected of those after it.
    struct Step {
        const char* what;
        std::function<void(Json&)> change;
        QStringList flags;
    } steps[] = {
        { "one flag", [](Json& p) { p["objects"]["o2"]["isGloballyVisible"] = true; },
            { "o1=v", "o2=v", "bad=v" } },
        { "another field", [](Json& p) { p["objects"]["o1"]["name"] = "P9"; },
            { "o1=v", "o2=v", "bad=v" } },
        { "a removal", [](Json& p) { p["objects"].erase("o1"); }, { "o2=v", "bad=v" } },
        { "an addition", [&](Json& p) { p["objects"]["o3"] = object("o3", false); },
            { "o2=v", "bad=v", "o3=h" } },
        { "a new order",
            [&](Json& p) {
                // Assigning to a key that is already in the map keeps its place, so a new order
                // needs a fresh map filled in that order.
                Json objects = Json::object();
                objects["o3"] = p["objects"]["o3"];
                objects["o2"] = p["objects"]["o2"];
                objects["bad"] = p["objects"]["bad"];
                p["objects"] = objects;
            },
            { "o3=h", "o2=v", "bad=v" } },
        { "an entry that no longer reads", [](Json& p) { p["objects"]["o3"] = "broken"; },
            { "o3=v", "o2=v", "bad=v" } },
    };
    // In the last step o3 goes from "o3=h" to "o3=v": its entry becomes a plain string, which
    // counts as visible, yet it keeps its first place.
    for (const Step& step : steps) {
        Json next = document();
        step.change(next);
        doc()->updateStrategy(next);
        drainMicrotasks();
        EXPECT_EQ(shown(), step.flags) << step.what;
    }

    // An object only the state knew goes with the next edit of the document.
    manager()->toggleObject(QStringLiteral("ghost"));
    Json next = document();
    next["objects"]["o2"]["isGloballyVisible"] = false;
    doc()->updateStrategy(next);
    EXPECT_EQ(shown(), (QStringList { "o3=v", "o2=h", "bad=v" }));
}

// Hand-overs that name their objects are read for those alone; the flags must still be those a
// manager reading the whole map finds, also when the map was edited in place before.
TEST_F(GlobalVisibilityTest, NamedEditsGiveTheFlagsOfAWholeRead)
{
    const auto flagsOf = [](const GlobalVisibility& visibility) {
        QStringList out;
        for (const auto& [id, visible] : visibility)
            out << id + (visible ? QStringLiteral("=v") : QStringLiteral("=h"));
        return out;
    };
    // The yardstick: a container with no earlier state loads the same document without naming any
    // object, so its flags can't carry anything over from previous steps.
    const auto wholeRead = [&] {
        state::ProviderContainer fresh;
        fresh.notifier(currentStrategyProvider)->updateStrategy(document(), true);
        return flagsOf(fresh.read(globalVisibilityManagerProvider));
    };
    struct Step {
        const char* what;
        const char* named;
        std::function<void(Json&)> change;
        bool inPlace = false; // the held map is changed first and marked edited
    } steps[] = {
        { "a flag", "o2", [](Json& p) { p["objects"]["o2"]["isGloballyVisible"] = true; } },
        { "back", "o2", [](Json& p) { p["objects"]["o2"]["isGloballyVisible"] = false; } },
        { "another field", "o1", [](Json& p) { p["objects"]["o1"]["name"] = "P9"; } },
        { "no longer reads", "o1", [](Json& p) { p["objects"]["o1"] = "broken"; } },
        { "reads again", "o1",
            [](Json& p) {
                // The copy brings o2's id and its hidden flag along. The id is put right on the
                // next line, while the flag stays, so o1 goes from visible, as an unreadable
                // entry, to hidden.
                p["objects"]["o1"] = p["objects"]["o2"];
                p["objects"]["o1"]["id"] = "o1";
            } },
        { "edited in place before", "o2",
            [](Json& p) { p["objects"]["o1"]["isGloballyVisible"] = true; }, true },
        { "unknown to the objects", "o9", [](Json& p) { p["name"] = "m"; } },
    };
    for (const Step& step : steps) {
        // This step names only o2, though its change also shows o1, which was hidden until now.
        // Reading o2 alone would leave o1 hidden; the earlier markEdited() is what must lead to
        // the right flags for both.
        if (step.inPlace) {
            (*doc()->document())["objects"]["o2"]["isGloballyVisible"] = true;
            doc()->markEdited();
        }
        // Copied after the edit in place, so that it contains it; a copy taken earlier would put
        // o2 back to hidden.
        Json next = document();
        step.change(next);
        doc()->updateStrategy(std::move(next), DocumentEdit { { step.named } });
        drainMicrotasks();
        EXPECT_EQ(flagsOf(visibility()), wholeRead()) << step.what;
    }
    // The loop only shows that both ways of reading agree. This pins the actual values, and that
    // naming the absent "o9" added no flag.
    EXPECT_EQ(flagsOf(visibility()), (QStringList { "o1=v", "o2=v", "bad=v" }));
}

TEST_F(GlobalVisibilityTest, NamedEditsWakeWatchersOnlyWhenAFlagChanges)
{
    int wakes = 0;
    const auto counted = container.listen(
        globalVisibilityManagerProvider, [&](const auto&, const auto&) { ++wakes; });
    struct Step {
        const char* what;
        std::function<void(Json&)> change;
        int wakes;
    } steps[] = {
        { "a name", [](Json& p) { p["objects"]["o1"]["name"] = "P9"; }, 0 },
        { "a flag", [](Json& p) { p["objects"]["o1"]["isGloballyVisible"] = false; }, 1 },
        { "the same flag again", [](Json& p) { p["objects"]["o1"]["isGloballyVisible"] = false; },
            0 },
    };
    for (const Step& step : steps) {
        // Starts each step from zero. The microtasks are drained before the count is compared, so
        // a wake that was queued belongs to the step that caused it.
        wakes = 0;
        Json next = document();
        step.change(next);
        doc()->updateStrategy(std::move(next), DocumentEdit { { "o1" } });
        drainMicrotasks();
        EXPECT_EQ(wakes, step.wakes) << step.what;
    }
    EXPECT_EQ(visibility().value(QStringLiteral("o1")), false);
}

TEST_F(GlobalVisibilityTest, AFlagSetAheadOfAFailedWriteGoesBackOnTheNextNamedEdit)
{
    // "bad" does not read, so its write fails and only the state holds the flip.
    manager()->toggleObject(QStringLiteral("bad"));
    ASSERT_EQ(visibility().value(QStringLiteral("bad")), false);
    // The edit names only o1, so "bad" is not among the objects it announces. Its flag must return
    // to visible all the same, which reading o1 alone would not do.
    Json next = document();
    next["objects"]["o1"]["name"] = "P9";
    doc()->updateStrategy(std::move(next), DocumentEdit { { "o1" } });
    drainMicrotasks();
    EXPECT_EQ(visibility().value(QStringLiteral("bad")), true);
}

TEST_F(GlobalVisibilityTest, ToggleWithoutAndWithAnActivePreset)
{
    manager()->toggleObject(QStringLiteral("o1"));
    EXPECT_EQ(document()["objects"]["o1"]["isGloballyVisible"], false);
    // A toggle that reaches the document also moves its modification time, here away from the
    // fixed instant of the play.
    EXPECT_NE(document()["modifiedAt"], "2024-01-01T00:00:00.000");
    EXPECT_FALSE(document()["visibilityPresets"]["p1"]["visibilityMap"].contains("o1"));
    EXPECT_EQ(visibility().value(QStringLiteral("o1")), false);

    // With "p1" active, toggling o1 back from hidden to visible must also add "o1": true to a
    // preset map that held only o2 before.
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

// With preset {o1 shown, o2 shown}, o1 already hidden, hiding both must leave the preset hiding
// both: applying it again gives what the user sees.
TEST_F(GlobalVisibilityTest, HidingObjectsFoldsEveryGivenIdIntoTheActivePreset)
{
    Json play = document();
    play["objects"]["o1"]["isGloballyVisible"] = false;
    play["objects"]["o2"]["isGloballyVisible"] = true;
    play["visibilityPresets"]["p1"]["visibilityMap"] = Json { { "o1", true }, { "o2", true } };
    play["activePresetId"] = "p1";
    doc()->updateStrategy(play);
    // Only o2 changes on the objects, as o1 is hidden already. Folding just the changed objects
    // into the preset would leave "o1": true there, and applying it would show o1 again.
    manager()->setMultipleVisibility({ QStringLiteral("o1"), QStringLiteral("o2") }, false);
    EXPECT_EQ(document()["visibilityPresets"]["p1"]["visibilityMap"],
        (Json { { "o1", false }, { "o2", false } }));
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], false);
}

TEST_F(GlobalVisibilityTest, ObjectsNotInTheDocumentChangeOnlyTheState)
{
    // The whole content is kept for comparison, so even a write that only moved modifiedAt would
    // be noticed. An id without a flag counts as visible, so the first toggle of "ghost" gives
    // false.
    const Json before = document();
    manager()->toggleObject(QStringLiteral("ghost"));
    EXPECT_EQ(visibility().value(QStringLiteral("ghost")), false);
    EXPECT_EQ(document(), before);
    manager()->toggleObject(QStringLiteral("bad"));
    EXPECT_EQ(document(), before) << "an unreadable object is not written";
}

TEST_F(GlobalVisibilityTest, BulkOperationsWriteOnlyWhatDiffers)
{
    // o2 is the one readable cone and starts hidden. With no cone visible, toggling the type shows
    // them.
    manager()->toggleObjectType(StrategyObjectType::cone);
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], true) << "none visible: show";
    manager()->hideAll();
    EXPECT_EQ(document()["objects"]["o1"]["isGloballyVisible"], false);
    EXPECT_EQ(document()["objects"]["o2"]["isGloballyVisible"], false);
    // Taken straight from the notifier rather than through the fixture's copying document(). Both
    // objects are hidden by now, so the second hideAll() has nothing to write.
    const auto held = doc()->document();
    manager()->hideAll();
    EXPECT_EQ(doc()->document(), held) << "nothing differs: the document stays";
}

} // namespace
} // namespace velmora
