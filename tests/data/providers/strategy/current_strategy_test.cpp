/*
 * Runs the open play's document through edits, gestures, saves, loads and closing, and checks what
 * reaches storage, the crash backup, the cloud queue and the save status. Time is moved by hand: a
 * backup follows 300 ms after the last edit, a full save 3000 ms after it and a cloud sync 30
 * seconds after a save with new content. Holding the worker freezes a save in the middle of its
 * computation, so edits, closings and further saves can be placed inside it. Counters of
 * computations and serialised keyframes show whether work was done, while the stored version tells
 * content changes from view changes.
 */
#include "document_test_support.h"

#include "data/providers/strategy/strategies_cache_provider.h"

#include "domain/editor/editor_viewport.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/transform_manager.h"

#include <limits>

namespace velmora::testing {
namespace {

// The id that playMap() uses when none is given. Tests that open another play must look up its
// backup and stored copy under that play's own id.
const QString playId = QStringLiteral("strategy_1");

// Each test begins with one play open at version 1, its baseline taken and nothing stored yet. A
// missing stored copy therefore means that no save has written anything.
class CurrentStrategyTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        start();
        open(playMap());
    }
};

// The edits fall at 0, 100 and 200 ms and each one pushes both deadlines back. Counted from the
// last edit, the backup is due at 300 ms and the full save at 3000 ms.
TEST_F(CurrentStrategyTest, EditsAreDebouncedIntoOneBackupAndOneFullSave)
{
    rename(QStringLiteral("A"));
    advance(100);
    rename(QStringLiteral("B"));
    advance(100);
    rename(QStringLiteral("C"));
    EXPECT_EQ(status().status, SaveStatus::modified);

    advance(299);
    EXPECT_FALSE(backup(playId)) << "the first edits' backups were pushed back";
    advance(1);
    ASSERT_TRUE(backup(playId));
    EXPECT_EQ(parseJson(backup(playId)->toStdString())["name"], "C");

    // 300 + 2699 = 2999 ms since the last edit, one short of the save. The next millisecond starts
    // it.
    advance(2699);
    EXPECT_EQ(computed, 0);
    advance(1);
    EXPECT_EQ(computed, 1);
    const auto saved = stored(playId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name(), QStringLiteral("C"));
    EXPECT_EQ(saved->version(), 2);
    EXPECT_EQ((*doc().document())["version"], 2) << "the saved version goes back into the map";
    EXPECT_EQ(status().status, SaveStatus::saved);
    EXPECT_TRUE(status().lastSavedAt.has_value());
    EXPECT_FALSE(backup(playId)) << "a content change removes the crash backup";

    advance(60000);
    EXPECT_EQ(computed, 1) << "nothing more without edits";
}

TEST_F(CurrentStrategyTest, GestureHoldsSavesBackAndRearmsFromItsEnd)
{
    // Gives an empty name when there is no backup, so a missing backup shows up as a plain
    // mismatch instead of a dereferenced empty optional.
    const auto backupName = [&] {
        const auto text = backup(playId);
        return text ? parseJson(text->toStdString())["name"].get<std::string>() : std::string();
    };
    rename(QStringLiteral("A"));
    // Past the backup's 300 ms but well before the save's 3000 ms, so the gesture begins with the
    // full save of "A" still pending.
    advance(1000);
    EXPECT_EQ(backupName(), "A") << "the backup before the gesture, 300 ms after the edit";
    doc().setInteractionActive();
    // The active state is a flag, so the single idle call below ends the gesture despite two
    // active calls.
    doc().setInteractionActive(); // not counted
    rename(QStringLiteral("B"));
    // Long enough for both deadlines to have passed, had the edit made during the gesture armed
    // them.
    advance(5000);
    EXPECT_EQ(computed, 0);
    EXPECT_EQ(backupName(), "A") << "nothing is written during the gesture";

    // Both delays start afresh here: the backup comes 300 ms and the save 3000 ms after the
    // gesture's end, however long ago the edit was made.
    doc().setInteractionIdle();
    advance(299);
    EXPECT_EQ(backupName(), "A");
    advance(1);
    EXPECT_EQ(backupName(), "B");
    advance(2699);
    EXPECT_EQ(computed, 0);
    advance(1);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(stored(playId)->name(), QStringLiteral("B"));

    // A gesture with no save pending owes nothing at its end.
    doc().setInteractionActive();
    doc().setInteractionIdle();
    advance(10000);
    EXPECT_EQ(computed, 1);
}

TEST_F(CurrentStrategyTest, HeldBackSaveWaitsWhileAutosaveIsOff)
{
    rename(QStringLiteral("A"));
    doc().setInteractionActive();
    doc().disableAutoSave();
    doc().setInteractionIdle();
    // The gesture ended with a save owed, but with autosave off no timer is armed for it. The debt
    // stays marked instead of being dropped.
    EXPECT_TRUE(doc().isSaveHeldBack());
    advance(10000);
    EXPECT_EQ(computed, 0);
}

TEST_F(CurrentStrategyTest, SaveImmediatelySupersedesTheWaitingSave)
{
    rename(QStringLiteral("A"));
    // The armed save still has 2000 ms to go. The 5000 ms after the immediate save carry the clock
    // past that moment, and the counter must not move.
    advance(1000);
    await(doc().saveImmediately());
    EXPECT_EQ(computed, 1);
    advance(5000);
    EXPECT_EQ(computed, 1) << "the armed save gave up";

    // A timer save already waiting for the lock gives up once the generation moved.
    holdWorker();
    rename(QStringLiteral("B"));
    advance(3000); // the timer save is computing, holding the lock
    EXPECT_EQ(computed, 2);
    rename(QStringLiteral("C"));
    // Queued behind the save that holds the lock. The worker has to be released before this task
    // is awaited, or neither save could finish.
    const Task<void> now = doc().saveImmediately();
    releaseWorker();
    await(now);
    // One computation for "A", one for "B" and one for "C". The timer armed by the edit to "C"
    // adds no fourth, because the immediate save has superseded it.
    EXPECT_EQ(computed, 3);
    advance(5000);
    EXPECT_EQ(computed, 3);
    EXPECT_EQ(stored(playId)->name(), QStringLiteral("C"));
}

TEST_F(CurrentStrategyTest, EditWhileComputingEndsModifiedThenSavesTheRest)
{
    holdWorker();
    rename(QStringLiteral("A"));
    advance(3000);
    ASSERT_EQ(computed, 1);
    EXPECT_EQ(status().status, SaveStatus::saving);
    rename(QStringLiteral("B")); // arrives during the computation
    // Read after the edit to "B", so it is that edit's time. The finishing save of "A" may put its
    // version into the map but must not set this time back.
    const Json modifiedBefore = (*doc().document())["modifiedAt"];
    releaseWorker();
    // What was stored is "A" while the document already says "B", so the save that just ended
    // cannot report the play as saved.
    EXPECT_EQ(status().status, SaveStatus::modified);
    EXPECT_EQ(stored(playId)->name(), QStringLiteral("A"));
    EXPECT_EQ((*doc().document())["version"], 2) << "always the saved version";
    EXPECT_EQ((*doc().document())["modifiedAt"], modifiedBefore);

    advance(3000);
    EXPECT_EQ(computed, 2);
    EXPECT_EQ(stored(playId)->name(), QStringLiteral("B"));
    EXPECT_EQ(stored(playId)->version(), 3) << "new content gets a new number";
    EXPECT_EQ(status().status, SaveStatus::saved);
}

TEST_F(CurrentStrategyTest, CloudSyncFollowsContentChangesOnly)
{
    // A change of the view alone is stored with the same version and never synced.
    const auto transform = container().read(transformManagerProvider);
    // Zoom and pan go into the stored metadata but not into the content comparison. This is why
    // the play is written, as viewport_zoom 2.0 shows, and still keeps version 1.
    transform->setZoomLevel(2.0);
    transform->setPanOffset(QPointF(10, 0));
    doc().markEdited();
    advance(3000);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(stored(playId)->version(), 1);
    EXPECT_EQ(stored(playId)->metadata().json()["viewport_zoom"], 2.0);
    advance(60000);
    drainMicrotasks();
    EXPECT_TRUE(sync->queued.empty());

    rename(QStringLiteral("A"));
    advance(3000);
    // The sync delay counts from the content save, not from the edit: 3000 ms to the save, then
    // 30,000 ms, checked one millisecond before and at the deadline.
    advance(29999);
    drainMicrotasks();
    EXPECT_TRUE(sync->queued.empty());
    advance(1);
    drainMicrotasks(); // the sync and the share refresh are queued tasks
    ASSERT_EQ(sync->queued.size(), 1u);
    EXPECT_EQ(sync->queued[0].name(), QStringLiteral("A"));
    ASSERT_EQ(shares->refreshed.size(), 1u);

    // Unsaved edits never travel: the sync gets the play of the last content save.
    rename(QStringLiteral("B"));
    advance(3000);
    // The gesture keeps "C" from being saved, so the requested sync finds "B" as the last stored
    // content. Versions run 1 as opened, 2 for "A" and 3 for "B".
    rename(QStringLiteral("C"));
    doc().setInteractionActive();
    doc().syncToCloud(true);
    drainMicrotasks();
    ASSERT_EQ(sync->queued.size(), 2u);
    EXPECT_EQ(sync->queued[1].name(), QStringLiteral("B"));
    EXPECT_EQ(sync->queued[1].version(), 3);
}

TEST_F(CurrentStrategyTest, TemplatesReceivedSharesAndTeamCopies)
{
    // One kind of play and whether edits to it are written. The make step turns the ordinary play
    // map into that kind before it is opened.
    struct Case {
        const char* name;
        std::function<void(Json&)> make;
        bool saved;
    };
    const Case cases[] = {
        { "template", [](Json& m) { m["id"] = "template_1"; }, true },
        { "received share", [](Json& m) { m["metadata"]["isReceivedShare"] = true; }, true },
        { "team copy",
            [](Json& m) {
                m["id"] = "strategy_team";
                m["metadata"]["isTeamCopy"] = true;
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json map = playMap();
        c.make(map);
        const QString id = toQString(map["id"].get<std::string>());
        open(map);
        // The rounds share one fixture, so the counters run on. Each round compares against its
        // own starting values.
        const int before = computed;
        const std::size_t queuedBefore = sync->queued.size();
        rename(QStringLiteral("Changed"));
        EXPECT_EQ(status().status, c.saved ? SaveStatus::modified : SaveStatus::saved);
        advance(300);
        // This restricts the team copy alone, for which no backup may exist. For the kinds that
        // are saved, the expression is true with or without a backup.
        EXPECT_EQ(backup(id).has_value() || c.saved, c.saved);
        advance(2700);
        EXPECT_EQ(computed - before, c.saved ? 1 : 0);
        EXPECT_EQ(stored(id).has_value(), c.saved);
        // Twice the sync delay. Templates and received shares were stored with new content by now,
        // yet they must not enter the cloud queue either.
        advance(60000);
        EXPECT_EQ(sync->queued.size(), queuedBefore);
    }
}

TEST_F(CurrentStrategyTest, ReopenedStorageHoldsThePlayAndItsEntry)
{
    rename(QStringLiteral("Kept"));
    await(doc().saveImmediately());
    // Written to disk before the container goes, so the restarted storage has to read the play
    // back from what was flushed and not from memory.
    await(doc().flushToDisk());
    dropContainer();
    restart();
    const auto reopened = storage();
    const auto play = await(reopened->strategies().getStrategy(playId));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->name(), QStringLiteral("Kept"));
    EXPECT_EQ(play->version(), 2);
    ASSERT_EQ(play->frames().size(), 1u);
    EXPECT_TRUE(play->frames()[0].objectStates().contains(QStringLiteral("p1")));
    // The list entry is read separately from the play, so name and object count must have been
    // saved along with it and not just inside the full play.
    const auto entries = await(reopened->strategies().getAllStrategiesMetadata());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name(), QStringLiteral("Kept"));
    EXPECT_EQ(entries[0].objectCount(), 1);
}

TEST_F(CurrentStrategyTest, UnchangedSaveWritesNothingButEndsSaved)
{
    await(doc().saveImmediately());
    // The comparison itself costs a computation. Its checksum and view then match the opened play,
    // so nothing is written and the status still ends as saved.
    EXPECT_EQ(computed, 1);
    EXPECT_FALSE(stored(playId)) << "content and view as loaded: nothing to write";
    EXPECT_EQ(status().status, SaveStatus::saved);
}

// The first save after an open works out the opened play's checksum: whatever way an edit
// reaches the document right after the open, it is a change and is stored under a new version.
TEST_F(CurrentStrategyTest, AnEditRightAfterOpeningIsStoredAsAChange)
{
    // Each row changes the play by another route and brings its own check of the stored result.
    // All must lead to version 2, the first number after the opened version 1.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::function<void(const Strategy&)> check;
    } cases[] = {
        { "a new map", [this] { rename(QStringLiteral("Handed")); },
            [](const Strategy& saved) { EXPECT_EQ(saved.name(), QStringLiteral("Handed")); } },
        { "the held map changed in place",
            [this] {
                (*doc().document())["name"] = "In place";
                // Changing the held map in place gives the document no signal, so the edit has to
                // be announced. The object move below needs the same call.
                doc().markEdited();
            },
            [](const Strategy& saved) { EXPECT_EQ(saved.name(), QStringLiteral("In place")); } },
        { "an object moved in the current keyframe",
            [this] {
                // The new position is put into the object state manager, not into the map. The
                // save has to carry it into the keyframe, where the check looks for it.
                container()
                    .read(objectStateManagerProvider)
                    ->setObjectState(
                        QStringLiteral("p1"), ObjectState::atPosition(Position(0.9, 0.1)));
                doc().markEdited();
            },
            [](const Strategy& saved) {
                EXPECT_EQ(saved.frames()[0].objectStates().value(QStringLiteral("p1"))->position(),
                    Position(0.9, 0.1));
            } },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh id for each round, such as strategy_edit_1, so that a stored play at version 2
        // cannot be left over from the round before.
        const QString id = QStringLiteral("strategy_edit_%1").arg(++round);
        open(playMap(id));
        c.edit();
        await(doc().saveImmediately());
        const auto saved = stored(id);
        ASSERT_TRUE(saved);
        c.check(*saved);
        EXPECT_EQ(saved->version(), 2);
        EXPECT_EQ((*doc().document())["version"], 2);

        // The save's checksum is the baseline now: saving again changes nothing.
        await(doc().saveImmediately());
        EXPECT_EQ(stored(id)->version(), 2);
        EXPECT_EQ(status().status, SaveStatus::saved);
    }
}

TEST_F(CurrentStrategyTest, EditsBeforeTheBaselineScheduleNothing)
{
    // Begins a load but does not take the save baseline. Until that is done, changes count as part
    // of loading, so the rename arms no timer and the status stays saved.
    doc().beginLoading();
    doc().updateStrategy(playMap(), true);
    rename(QStringLiteral("early"));
    advance(10000);
    EXPECT_EQ(computed, 0);
    EXPECT_EQ(status().status, SaveStatus::saved);
}

TEST_F(CurrentStrategyTest, OpeningAnotherPlayDropsThePendingWritesOfThisOne)
{
    rename(QStringLiteral("A"));
    // The backup would be due in 200 ms and the save in 2900 ms. Beginning the next load has to
    // cancel both, or they would write after the document has moved on.
    advance(100);
    doc().beginLoading();
    advance(10000);
    EXPECT_FALSE(backup(playId));
    EXPECT_EQ(computed, 0);
}

// A play whose keyframes could not be read opens on a stand-in keyframe: the status says nothing
// is saved, and neither the autosave nor a retry or manual save writes over the stored play.
TEST_F(CurrentStrategyTest, APlayReadInPartSaysItIsNotSavedAndIsNeverSavedOver)
{
    rename(QStringLiteral("Stored"));
    // Beyond the 3000 ms save delay, so an intact copy is in storage before the damaged load. That
    // copy is what the later saves must leave untouched.
    advance(4000);
    ASSERT_TRUE(stored(playId));
    const Json before = stored(playId)->toJson();
    const int computedBefore = computed;

    doc().beginLoading();
    Json damaged = playMap();
    damaged["frames"][0]["duration"] = "not a number";
    doc().updateStrategy(damaged, true);
    doc().keepLoadFailureUnsaved();
    store()->addFrame(QStringLiteral("main"));
    doc().initializeSaveBaseline();
    EXPECT_EQ(status().status, SaveStatus::error);
    EXPECT_TRUE(isUnreadablePlaySaveError(status().errorMessage));

    rename(QStringLiteral("Edited"));
    advance(10000);
    EXPECT_EQ(status().status, SaveStatus::error) << "an edit is not announced as savable";
    await(doc().saveImmediately());
    EXPECT_EQ(status().status, SaveStatus::error);
    EXPECT_TRUE(isUnreadablePlaySaveError(status().errorMessage));
    // The refused saves stop before the worker is asked for anything, so the count stays where it
    // was and the stored play is equal in every field.
    EXPECT_EQ(computed, computedBefore);
    EXPECT_TRUE(deepEquals(stored(playId)->toJson(), before));

    // The next play opens with a clean status.
    doc().beginLoading();
    // The failure belongs to the one play. If it outlived the start of the next load, the second
    // play could not be saved either.
    EXPECT_EQ(status().status, SaveStatus::saved);
    open(playMap(QStringLiteral("strategy_2")));
    rename(QStringLiteral("Other"));
    advance(4000);
    EXPECT_EQ(status().status, SaveStatus::saved);
    EXPECT_GT(computed, computedBefore);
}

// A preset is stored with the play's own full save: its default view, no preset named active.
TEST_F(CurrentStrategyTest, PresetWritesStoreTheDefaultView)
{
    Json map = *doc().document();
    // The live play is seen through preset "A", which hides p1, while the default map says p1 is
    // visible. The two differ so that the stored copy shows which one was used.
    map["objects"]["p1"]["isGloballyVisible"] = false; // hidden by the active preset
    map["activePresetId"] = "A";
    map["defaultVisibilityMap"] = Json { { "p1", true } };
    doc().updateStrategy(map);
    // The listener keeps the preset manager in use while the creation is awaited.
    auto keep
        = container().listen(visibilityPresetManagerProvider, [](const auto&, const auto&) {});
    await(container()
              .notifier(visibilityPresetManagerProvider)
              ->createPreset({ .name = QStringLiteral("Attack"),
                  .visibilityMap = VisibilityMap { { QStringLiteral("p1"), false } } }));
    // No save is called here: creating the preset already stored the whole play, with p1 visible
    // as in the default map and no active preset.
    const auto saved = stored(playId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->visibilityPresets().size(), 1u);
    EXPECT_TRUE(saved->objects().value(QStringLiteral("p1"))->isGloballyVisible());
    EXPECT_FALSE(saved->activePresetId());
    EXPECT_EQ((*doc().document())["activePresetId"], "A") << "the live play keeps its preset";
}

TEST_F(CurrentStrategyTest, EmptyFrameStoreNeverWipesKeyframes)
{
    // The frame store is loaded but holds no keyframes, while the document's map still has one. A
    // save that believed the store would write a play without keyframes.
    store()->clear();
    store()->loadFromStrategy({}, {});
    rename(QStringLiteral("A"));
    await(doc().saveImmediately());
    EXPECT_EQ(computed, 0);
    EXPECT_FALSE(stored(playId));
    EXPECT_EQ((*doc().document())["frames"].size(), 1u);
    // The save gave up before computing anything, so the rename is still unsaved and the status
    // has to go on saying so.
    EXPECT_EQ(status().status, SaveStatus::modified);
}

TEST_F(CurrentStrategyTest, FramesAreSerialisedAgainOnlyWhenTheyChange)
{
    store()->addFrame(QStringLiteral("main"));
    store()->addFrame(QStringLiteral("main"));
    doc().markEdited();
    await(doc().saveImmediately());
    // The count covers everything since the play was opened: its one keyframe and the two added
    // here, each serialised once.
    const int afterFirst = doc().frameJsonCache().serializedCount();
    EXPECT_EQ(afterFirst, 3);

    doc().markEdited();
    await(doc().saveImmediately());
    EXPECT_EQ(doc().frameJsonCache().serializedCount(), afterFirst) << "nothing changed";

    ObjectStateMap states;
    states.set(QStringLiteral("p1"), ObjectState::atPosition(Position(0.9, 0.1)));
    // Changes the third keyframe alone, so the next save serialises one more map and takes the
    // other two from the cache.
    store()->updateObjectStates(QStringLiteral("main"), 2, states);
    doc().markEdited();
    await(doc().saveImmediately());
    EXPECT_EQ(doc().frameJsonCache().serializedCount(), afterFirst + 1);
    EXPECT_EQ(stored(playId)->frames().size(), 3u);
    // The worker reads the unchanged keyframes' maps where the cache keeps them.
    ASSERT_GE(requests.size(), 3u);
    // The last two requests are compared by pointer. The same pointer for keyframe 0 means the
    // cached map was shared, and a different one for keyframe 2 means it was made anew.
    const auto& before = requests[requests.size() - 2].frames;
    const auto& after = requests.back().frames;
    ASSERT_TRUE(before && after && before->size() == 3 && after->size() == 3);
    EXPECT_EQ((*before)[0], (*after)[0]);
    EXPECT_NE((*before)[2], (*after)[2]);
    // The keyframes travel beside the live map, whose own list is sent empty. The document still
    // holds the full list, as the next check shows.
    EXPECT_EQ(requests.back().liveJson["frames"], Json::array());
    EXPECT_EQ(*(*after)[2], (*doc().document())["frames"][2]);

    store()->removeFrameAndShift(QStringLiteral("main"), 2);
    doc().markEdited();
    await(doc().saveImmediately());
    EXPECT_EQ(doc().frameJsonCache().size(), 2u) << "a removed keyframe leaves the cache";
}

TEST_F(CurrentStrategyTest, KeyframeMapsMadeWhileTheLoadWaitsServeTheBaselineUnlessChangedSince)
{
    store()->addFrame(QStringLiteral("main"));
    store()->addFrame(QStringLiteral("main"));
    doc().markEdited();
    await(doc().saveImmediately());
    const Json saved = *doc().document();
    ASSERT_EQ(saved["frames"].size(), 3u);
    ObjectStateMap moved;
    moved.set(QStringLiteral("p1"), ObjectState::atPosition(Position(0.9, 0.1)));

    // What happens to the map's keyframe 1 between the pause and the baseline.
    enum class MapChange { none, copiedWithAnother, editedInPlace, movedOver };
    // A way of reaching the baseline: whether the queued preparation had time to run, and what was
    // altered between it and the baseline.
    struct Case {
        const char* name;
        bool waited; // the load's pause came before the baseline
        bool storeChanged; // the store's keyframe 1 changed after the pause
        MapChange map;
        // Three keyframes give 3. A store change after the pause gives 4, as the outdated prepared
        // map is counted along with its replacement.
        int made; // maps the baseline takes over or makes
    };
    for (const Case& c : {
             Case { "made in the pause", true, false, MapChange::none, 3 },
             Case { "a keyframe changed after the pause", true, true, MapChange::none, 4 },
             Case { "no pause before the baseline", false, false, MapChange::none, 3 },
             Case {
                 "a new map with another keyframe", true, false, MapChange::copiedWithAnother, 3 },
             Case { "a keyframe of the map edited in place", true, false, MapChange::editedInPlace,
                 3 },
             Case { "the map's values moved to a new map", true, false, MapChange::movedOver, 3 },
         }) {
        SCOPED_TRACE(c.name);
        // The steps of a load in their order: begin, hand over the map, fill the frame store from
        // the decoded play, then announce the keyframes, which queues the preparation of their
        // maps.
        doc().beginLoading();
        doc().updateStrategy(saved, true);
        const StrategyData data = StrategyCodec::decode(Strategy::fromJson(saved));
        store()->loadFromStrategy(data.frames, data.branches);
        doc().keyframesLoaded();
        // Draining is the load's pause, in which the queued preparation runs. Without it the
        // preparation is still waiting when the baseline is taken.
        if (c.waited) {
            drainMicrotasks();
            EXPECT_EQ(doc().preparedFrameJson().size(), 3u);
        }
        if (c.storeChanged)
            store()->updateObjectStates(QStringLiteral("main"), 1, moved);
        switch (c.map) {
        case MapChange::none:
            break;
        case MapChange::copiedWithAnother: {
            // A separate copy with a key that the frame store does not know. The baseline has to
            // take its keyframes from the store, so "stray" must be gone from the document
            // afterwards.
            Json copy = *doc().document();
            copy["frames"][1]["stray"] = 1;
            doc().updateStrategy(std::move(copy), true);
            break;
        }
        case MapChange::editedInPlace:
            (*doc().document())["frames"][1]["stray"] = 1;
            doc().markEdited();
            break;
        case MapChange::movedOver:
            // Leaves the old map emptied and its values in a new one. Prepared maps that were tied
            // to the old map's contents would be lost or wrong here.
            doc().updateStrategy(std::move(*doc().document()), true);
            break;
        }
        // Taken after the pause, yet the first row still expects 3: prepared maps enter the count
        // when the baseline takes them over, not when they are made.
        const int before = doc().frameJsonCache().serializedCount();
        doc().initializeSaveBaseline();
        // Gives a preparation that was overtaken by the baseline its turn. It must not leave maps
        // behind, which the empty prepared set shows.
        drainMicrotasks();
        EXPECT_EQ(doc().frameJsonCache().serializedCount() - before, c.made);
        EXPECT_EQ(doc().preparedFrameJson().size(), 0u) << "a preparation still queued is dropped";

        const Json& frames = (*doc().document())["frames"];
        const std::vector<FrameData> inStore = store()->exportAllFrames();
        ASSERT_EQ(frames.size(), inStore.size());
        for (std::size_t i = 0; i < inStore.size(); ++i)
            EXPECT_EQ(frames[i], inStore[i].toTimelineFrame().toJson()) << "keyframe " << i;
        const int afterBaseline = doc().frameJsonCache().serializedCount();
        doc().markEdited();
        await(doc().saveImmediately());
        EXPECT_EQ(doc().frameJsonCache().serializedCount(), afterBaseline)
            << "the save reads the baseline's maps";
        EXPECT_EQ(stored(playId)->frames().size(), 3u);
    }

    // Maps prepared for a load that never took its baseline neither stay nor count.
    const auto loadAndPrepare = [&] {
        doc().beginLoading();
        doc().updateStrategy(saved, true);
        const StrategyData data = StrategyCodec::decode(Strategy::fromJson(saved));
        store()->loadFromStrategy(data.frames, data.branches);
        doc().keyframesLoaded();
        drainMicrotasks();
        ASSERT_EQ(doc().preparedFrameJson().size(), 3u);
    };
    loadAndPrepare();
    // A finished task means there is no last save to wait for, so the prepared maps can go at
    // once.
    doc().editorClosed(Task<void>::ready());
    EXPECT_EQ(doc().preparedFrameJson().size(), 0u) << "the closed editor takes no baseline";
    // Two loads in a row without a baseline between them. The second has to discard the maps of
    // the first, so the count below rises by 3 and not by 6.
    loadAndPrepare();
    loadAndPrepare();
    const int before = doc().frameJsonCache().serializedCount();
    doc().initializeSaveBaseline();
    EXPECT_EQ(doc().frameJsonCache().serializedCount() - before, 3);
}

TEST_F(CurrentStrategyTest, AClosedEditorsKeyframeMapsGoOnceItsLastSaveIsDone)
{
    store()->addFrame(QStringLiteral("main"));
    doc().markEdited();
    holdWorker();
    // The save is started first and its task handed to the closing. The cache may be emptied when
    // that task ends and not before, since the held worker still reads the two maps.
    doc().editorClosed(doc().saveImmediately());
    drainMicrotasks();
    EXPECT_EQ(doc().frameJsonCache().size(), 2u) << "the save still reads them";
    releaseWorker();
    EXPECT_EQ(doc().frameJsonCache().size(), 0u);
    EXPECT_EQ(stored(playId)->frames().size(), 2u);

    // A play that begins loading before the closed editor's save ends keeps its own.
    doc().markEdited();
    holdWorker();
    doc().editorClosed(doc().saveImmediately());
    // Reopened while the closed editor's save is still held. When that save ends, its late
    // clean-up must recognise that a newer load owns the cache and leave it alone.
    open(playMap());
    const std::size_t reopened = doc().frameJsonCache().size();
    EXPECT_GT(reopened, 0u);
    releaseWorker();
    EXPECT_EQ(doc().frameJsonCache().size(), reopened);
}

TEST_F(CurrentStrategyTest, ViewSettingsFollowTheViewport)
{
    struct Case {
        const char* name;
        double zoom;
        std::optional<EdgeInsets> chrome; // none: the canvas has not published its size
        bool viewKeys;
        double viewWidth;
        double offsetX;
    };
    // Field 100 m x 70 m at 20 px/m: W = 2000, H = 1400; the view is 1200 x 800. The canvas
    // transform keeps its zoom within 0.2 to 5; scales down to 0 are rows of the next test.
    const Case cases[] = {
        { "no viewport", 2.0, std::nullopt, false, 0, 0 },
        { "insets 300 on the left", 1.0, EdgeInsets { 300, 0, 0, 0 }, true, 900.0 / 2000.0,
            150.0 / 2000.0 },
        { "clear area too narrow", 1.0, EdgeInsets { 1105, 0, 0, 0 }, true, 1200.0 / 2000.0, 0.0 },
        { "zoom 2, insets 300", 2.0, EdgeInsets { 300, 0, 0, 0 }, true, 900.0 / 4000.0,
            150.0 / 4000.0 },
    };
    const auto transform = container().read(transformManagerProvider);
    const auto viewport = container().notifier(currentEditorViewportProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(playMap());
        transform->setZoomLevel(c.zoom);
        // The row without a viewport has to come first: later rows publish a size, and nothing in
        // this loop takes it back. The assertion below would stop the test if the order were
        // changed.
        if (c.chrome) {
            viewport->setChrome(*c.chrome);
            viewport->setSize(QSizeF(1200, 800));
        }
        ASSERT_EQ(
            container().read(currentEditorViewportProvider).has_value(), c.chrome.has_value());
        doc().markEdited();
        await(doc().saveImmediately());
        const Json& metadata = (*doc().document())["metadata"];
        for (const char* key :
            { "viewport_zoom", "viewport_pan_normalized_x", "viewport_pan_normalized_y",
                "viewport_rotation", "viewport_pan_x", "viewport_pan_y", "global_object_scale" })
            EXPECT_TRUE(metadata.contains(key)) << key;
        EXPECT_EQ(metadata["viewport_zoom"], c.zoom);
        EXPECT_EQ(metadata.contains("viewport_view_width"), c.viewKeys);
        EXPECT_EQ(metadata.contains("viewport_view_offset_y"), c.viewKeys);
        if (c.viewKeys) {
            EXPECT_DOUBLE_EQ(metadata["viewport_view_width"].get<double>(), c.viewWidth);
            // The insets touch the left side alone, so the whole 800 px of height count. At zoom 1
            // that is 800 / 1400, at zoom 2 it is 800 / 2800.
            EXPECT_DOUBLE_EQ(
                metadata["viewport_view_height"].get<double>(), 800.0 / (1400.0 * c.zoom));
            EXPECT_DOUBLE_EQ(metadata["viewport_view_offset_x"].get<double>(), c.offsetX);
        }
    }
}

// Calls writeViewSettings directly, since the canvas transform would clamp these scales before
// they got there. The field and viewport are those of the rows above.
TEST(ViewSettingsCapture, AScaleNotAboveZeroWritesEverythingButTheFourViewKeys)
{
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    const CoordinateSystemComponent coordinates { FieldConfiguration(field) };
    const EditorViewport viewport { QSizeF(1200, 800), EdgeInsets { 300, 0, 0, 0 } };
    struct Case {
        const char* name;
        double scale;
        bool viewKeys;
    };
    // The condition is a scale above zero. NaN fails it, as every ordered comparison with NaN is
    // false, while the smallest positive double passes although it is next to zero.
    const Case cases[] = {
        { "zoom 0", 0.0, false },
        { "NaN zoom", std::numeric_limits<double>::quiet_NaN(), false },
        { "negative zoom", -1.0, false },
        { "smallest positive zoom", std::numeric_limits<double>::denorm_min(), true },
        { "zoom 1", 1.0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformState transform;
        transform.scale = c.scale;
        transform.panOffset = QPointF(40, -20);
        Json metadata = Json::object();
        writeViewSettings(metadata, transform, coordinates, viewport, 1.5);
        for (const char* key :
            { "viewport_zoom", "viewport_pan_normalized_x", "viewport_pan_normalized_y",
                "viewport_rotation", "viewport_pan_x", "viewport_pan_y", "global_object_scale" })
            EXPECT_TRUE(metadata.contains(key)) << key;
        // The plain pan and the object scale are written as given, whatever the zoom. The four
        // view keys are the part that depends on a usable scale.
        EXPECT_EQ(metadata["viewport_pan_x"], 40.0);
        EXPECT_EQ(metadata["global_object_scale"], 1.5);
        for (const char* key : { "viewport_view_width", "viewport_view_height",
                 "viewport_view_offset_x", "viewport_view_offset_y" })
            EXPECT_EQ(metadata.contains(key), c.viewKeys) << key;
    }
}

TEST_F(CurrentStrategyTest, ViewerFrameIsWrittenInPlace)
{
    // Holds the map itself, so the checks below see changes made inside it and would notice if the
    // document had been given another map.
    const auto held = doc().document();
    doc().setViewerFrame(JsonMap(parseJson(R"({"viewer_frame_center_x": 0.5,
        "viewer_frame_center_y": 0.5, "viewer_frame_width": 0.4, "viewer_frame_height": 0.3,
        "viewer_frame_rotation": 0.0})")));
    EXPECT_EQ(doc().document(), held) << "the map is not replaced";
    EXPECT_EQ((*held)["metadata"]["viewer_frame_width"], 0.4);
    EXPECT_EQ(status().status, SaveStatus::modified);
    // An empty value removes the frame's keys. The content is then as it was opened, so the
    // following save computes a checksum but writes nothing.
    doc().setViewerFrame(std::nullopt);
    EXPECT_FALSE((*held)["metadata"].contains("viewer_frame_center_x"));
    await(doc().saveImmediately());
    EXPECT_EQ(computed, 1);
    EXPECT_FALSE(stored(playId)) << "added and removed again: no content change, nothing written";
    EXPECT_EQ(status().status, SaveStatus::saved);

    // The authored frame is content: kept, it gives a new version.
    doc().setViewerFrame(JsonMap(parseJson(R"({"viewer_frame_center_x": 0.5,
        "viewer_frame_center_y": 0.5, "viewer_frame_width": 0.4, "viewer_frame_height": 0.3,
        "viewer_frame_rotation": 0.0})")));
    await(doc().saveImmediately());
    ASSERT_TRUE(stored(playId));
    EXPECT_EQ(stored(playId)->version(), 2);
    EXPECT_EQ(stored(playId)->metadata().json()["viewer_frame_width"], 0.4);
}

TEST_F(CurrentStrategyTest, CacheInvalidationsWaitForTheEditorToClose)
{
    StrategiesMetadataCache::resetQrCleanupForTesting();
    // The listener keeps the list cached between the reads. Without it the second read might build
    // a new list and find the play before any invalidation.
    auto cache
        = container().listen(strategiesMetadataCacheProvider, [](const auto&, const auto&) {});
    EXPECT_TRUE(await(container().readFuture(strategiesMetadataCacheProvider)).empty());
    rename(QStringLiteral("Listed"));
    await(doc().saveImmediately());
    // The play is stored by now, but the list is still the old empty one. The save merely notes
    // the invalidation, and the flush below carries it out.
    EXPECT_TRUE(await(container().readFuture(strategiesMetadataCacheProvider)).empty());
    doc().flushPendingCacheInvalidations();
    drainMicrotasks();
    const auto entries = await(container().readFuture(strategiesMetadataCacheProvider));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name(), QStringLiteral("Listed"));
}

// A role repository that was never initialised.
class UninitializedStorage final : public RoleAwareStorageRepository {
public:
    explicit UninitializedStorage(std::shared_ptr<StorageRepository> repository)
        : m_repository(std::move(repository))
    {
    }
    // Hands out the repository at once without initialising it, so the holder itself counts as
    // loaded and the failure first appears when a save uses the repository.
    Task<std::shared_ptr<StorageRepository>> build() override
    {
        return Task<std::shared_ptr<StorageRepository>>::ready(m_repository);
    }

private:
    std::shared_ptr<StorageRepository> m_repository;
};

class UninitializedStorageTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The override has to be in place before start(), so that the holder is built from it from
        // the beginning.
        overrideWith(roleAwareStorageRepositoryProvider.overrideWith([this] {
            return std::make_shared<UninitializedStorage>(
                std::make_shared<StorageRepository>(opener()));
        }));
        start();
        open(playMap());
    }
};

TEST_F(UninitializedStorageTest, BecomesTheErrorStatusAndKeepsTheBaseline)
{
    // The failed save must not move the baseline. If it did, the rename would count as stored and
    // a later save would find nothing to write.
    const auto baseline = doc().baselineChecksum();
    rename(QStringLiteral("A"));
    await(doc().saveImmediately());
    EXPECT_EQ(status().status, SaveStatus::error);
    ASSERT_TRUE(status().errorMessage);
    EXPECT_TRUE(status().errorMessage->contains(
        QStringLiteral("Storage repository not initialized. Call initialize() first.")))
        << status().errorMessage->toStdString();
    EXPECT_EQ(doc().baselineChecksum(), baseline);
    // Nothing was stored, so there is no saved content that a sync could send.
    EXPECT_FALSE(doc().isCloudSyncPending());

    // A backup write that fails for another reason than space leaves the status alone.
    rename(QStringLiteral("B"));
    EXPECT_EQ(status().status, SaveStatus::error);
    // The moment at which the backup of "B" is due. The error shown must still be the one from the
    // failed save, neither cleared by the edit nor altered by the backup.
    advance(300);
    EXPECT_EQ(status().status, SaveStatus::error);
}

} // namespace
} // namespace velmora::testing
