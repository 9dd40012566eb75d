// Undo and redo through the real editor services: after each scripted edit the play is written
// as one canonical text; undoing the edit must give the text before it, redoing it the text after.

#include "data/providers/timeline/timeline_providers.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/history_availability.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/trajectory_actions.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/async_test_support.h"
#include "core/diagnostic_log.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace velmora::testing {
namespace {

// The placeholders are id, name, type and properties. The last one stands without quotes, so it
// has to be filled with JSON text, not a plain string.
const char* const objectJson = R"({"id": "%1", "name": "%2", "type": "%3",
    "color": 4294901760, "properties": %4, "createdAt": "2024-01-01T10:00:00.000",
    "isGloballyVisible": true})";

// Going through text rounds the numbers to six significant digits, so 0.2 + 0.1 is stored as plain
// 0.3 and a test can compare it with Position(0.3, 0.5).
Json stateAt(double x, double y)
{
    return parseJson(QStringLiteral(R"({"position": {"x": %1, "y": %2}, "rotation": 0.0,
            "isVisible": true, "scale": 1.0, "customProperties": {}})")
                         .arg(x)
                         .arg(y)
                         .toStdString());
}

// Keyframe i: the players step right, ball b1 rides 0.02 in front of p1, b2 lies loose, the
// area and the polygon stay.
Json statesOfFrame(int i)
{
    // For keyframe 1 this gives 0.3: p1 stands at (0.3, 0.5), p2 at (0.3, 0.7) and b1 at (0.32,
    // 0.5).
    const double x = 0.2 + 0.1 * i;
    Json states = Json::object();
    states["p1"] = stateAt(x, 0.5);
    states["p2"] = stateAt(x, 0.7);
    states["b1"] = stateAt(x + 0.02, 0.5);
    states["b2"] = stateAt(0.5, 0.1);
    states["a1"] = stateAt(0.8, 0.2);
    states["g1"] = stateAt(0.2, 0.2);
    return states;
}

// The offset of 0.02 along x is the distance that statesOfFrame puts between p1 and b1. The two
// must agree, or applying the link would move the ball and change the text of a play nobody
// edited.
const char* const possessionOfB1 = R"({"b1": {"ballId": "b1", "playerId": "p1",
    "linkType": 0, "offsetX": 0.02, "offsetY": 0.0, "strength": 1.0, "priority": 100,
    "isActive": true}})";

// Four keyframes on "main" (different durations, b1 linked to p1 in each), two players, two
// balls, an area and a polygon, and a reference video with two anchors. The fixture forks two
// branches from it through the timeline.
Json fixturePlay()
{
    // The metadata and the video reference are part of the canonical text, so an undo that damaged
    // either would be noticed.
    Json map = parseJson(R"({"id": "strategy_1", "name": "Drill",
        "fieldConfiguration": {"fieldType": "rugby", "length": 100.0, "width": 70.0},
        "createdAt": "2024-01-01T10:00:00.000", "metadata": {"coach_note": "keep"},
        "videoReference": {"url": "https://youtu.be/abcdefghijk", "videoId": "abcdefghijk",
            "syncPace": false, "timestamps": [{"videoPositionMs": 0, "frameIndex": 0},
            {"videoPositionMs": 2400, "frameIndex": 3}]}})");
    map["objects"] = Json::object();
    const auto add
        = [&](const char* id, const char* name, const char* type, const char* properties = "{}") {
              map["objects"][id]
                  = parseJson(QString::fromLatin1(objectJson)
                                  .arg(QString::fromLatin1(id), QString::fromLatin1(name),
                                      QString::fromLatin1(type), QString::fromLatin1(properties))
                                  .toStdString());
          };
    add("p1", "Nine", "player");
    add("p2", "Ten", "player");
    add("b1", "Ball", "ball");
    add("b2", "Spare", "ball");
    add("a1", "Zone", "areaHighlight",
        R"({"bounds": {"left": 0.7, "top": 0.1, "width": 0.2, "height": 0.2}})");
    add("g1", "Box", "polygonAnnotation",
        R"({"vertices": [{"x": 0.1, "y": 0.1}, {"x": 0.3, "y": 0.1}, {"x": 0.2, "y": 0.3}]})");
    map["frames"] = Json::array();
    // The durations are 800, 900, 1000 and 1100 ms, so keyframes that were swapped or lost show up
    // in the text.
    for (int i = 0; i < 4; ++i)
        map["frames"].push_back(Json { { "frameNumber", i }, { "objectStates", statesOfFrame(i) },
            { "createdAt", "2024-01-01T10:00:00.000" }, { "duration", 800 + 100 * i },
            { "magnetismLinks", parseJson(possessionOfB1) } });
    return map;
}

// The action as if recorded `ms` after `base`, under its own id.
HistoryAction restamped(const HistoryAction& a, const DateTime& base, int64_t ms, const QString& id,
    Json extraPrevious = Json::object())
{
    // The extra entries are merged over the action's own previous state and win where a key is in
    // both. Type, data and description are carried over unchanged.
    Json previous = a.previousState().json();
    previous.update(extraPrevious);
    return HistoryAction(id, a.type(),
        DateTime { base.microsecondsSinceEpoch + ms * 1000, base.isUtc }, a.actionData(),
        JsonMap(std::move(previous)), a.description());
}

// Covers position, rotation and visibility only; a difference in scale or trajectory would not
// show in the text.
QString stateText(const ObjectState& s)
{
    return QStringLiteral("(%1,%2 r%3%4)")
        .arg(formatDouble(s.position().x()), formatDouble(s.position().y()),
            formatDouble(s.rotation()), s.isVisible() ? QString() : QStringLiteral(" hidden"));
}

class HistoryRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before the container is first used and again in TearDown, so that no test starts
        // with the history instance of another.
        HistoryManagerNotifier::forceFreshInstance();
        // Keeps the history provider watched for the whole test, so its state is not dropped
        // between two reads.
        keepHistory = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
        container.notifier(frameOrchestratorProvider);
        doc()->updateStrategy(fixturePlay(), true);
        run(container.notifier(frameOrchestratorProvider)->reloadFrames());
        container.read(objectStateManagerProvider);
        // The editor has the play open: links and keyframe edits are kept.
        const auto session = container.notifier(editorSessionControllerProvider);
        session->startLoading(QStringLiteral("strategy_1"));
        session->finishLoading();
        syncLinks();
        settle();
        // "Option A" forks at keyframe 2 and "Option B" at keyframe 3; each adds one of its own.
        const auto timeline = container.notifier(timelineControllerProvider);
        // The numbers are indexes: 1 is keyframe 2 and 2 is keyframe 3. Each round goes back to
        // main first, because creating a branch leaves the editor in it; otherwise "Option B"
        // would fork from "Option A". The added keyframe goes into the new branch for the same
        // reason.
        for (const auto& [name, fork] :
            { std::pair { "Option A", 1 }, std::pair { "Option B", 2 } }) {
            run(timeline->switchToBranch(QStringLiteral("main"), false, false));
            timeline->setCurrentFrame(fork, false);
            run(timeline->createBranchAtFrame(QString::fromLatin1(name), fork));
            run(container.notifier(frameOrchestratorProvider)->addFrame());
            settle();
        }
        run(timeline->switchToBranch(QStringLiteral("main"), false, false));
        timeline->setCurrentFrame(0, false);
        settle();
        // Building the branches must not count as editing: the tests expect that at first there is
        // nothing to undo.
        history()->clearAllHistory();
        settle();
    }
    void TearDown() override
    {
        // The subscription is closed while its container still exists.
        keepHistory.close();
        drainMicrotasks();
        HistoryManagerNotifier::forceFreshInstance();
    }

    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    std::shared_ptr<BranchAwareFrameStore> store() { return container.read(frameStoreProvider); }
    std::shared_ptr<HistoryManagerNotifier> history()
    {
        return container.notifier(historyManagerProvider);
    }
    // The reference video as the editor's video panel edits it.
    VideoReferenceNotifier editorVideo()
    {
        // With the history hook passed in, the notifier records its own edits. One built from the
        // document alone, as in canonical(), records nothing.
        return VideoReferenceNotifier(
            doc(), { .history = container.read(editorHistoryHookProvider) });
    }
    // What the canvas does when a keyframe shows: tells the link controller where the players
    // and balls are and loads the keyframe's links into it.
    void syncLinks()
    {
        // The positions go in first, so the controller knows where both ends are when the links
        // are restored.
        feedPositions();
        container.read(magnetismEditorProvider)
            ->safeRestoreFrameLinks(store()->currentFrameIndex());
    }
    // What the canvas tells the link controller on every repaint: where the players and balls
    // of the shown keyframe are.
    void feedPositions()
    {
        const auto states = container.read(objectStateManagerProvider);
        OrderedMap<QString, Position> positions;
        OrderedMap<QString, StrategyObjectType> kinds;
        // Only players and balls take part in links, and the first letter of the fixture's id
        // tells which is which. An object already deleted has no state and so is given a kind but
        // no position.
        for (const char* id : { "p1", "p2", "b1", "b2" }) {
            const QString key = QString::fromLatin1(id);
            if (const auto state = states->getObjectState(key))
                positions.set(key, state->position());
            kinds.set(key, id[0] == 'p' ? StrategyObjectType::player : StrategyObjectType::ball);
        }
        container.read(magnetismControllerProvider)->updateObjectData(positions, kinds);
    }
    // Branch ids are given out when a branch is created, so a test can find one only by its name.
    // An unknown name fails the test and gives an empty id.
    QString branchNamed(const char* name)
    {
        for (const auto& [id, node] : store()->branches())
            if (node.name() == QLatin1String(name))
                return id;
        ADD_FAILURE() << "no branch " << name;
        return {};
    }
    // Lets queued microtasks run and then 200 ms of virtual time pass, so that work an edit puts
    // off is done before the play is written as text.
    void settle()
    {
        drainMicrotasks();
        scheduler.advance(std::chrono::milliseconds(200));
    }
    template<typename T> void run(const Task<T>& task)
    {
        // Allows up to 40 steps of 60 ms, 2400 ms of virtual time. An error in the task also fails
        // the test here, so callers need not look for one.
        for (int i = 0; i < 40 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(60));
        ASSERT_TRUE(task.isReady());
        if (task.hasError())
            ADD_FAILURE() << describe(task.error());
    }
    // Gives the step's own answer: false when nothing was undone or redone. That is no failure in
    // itself, while a task that throws or never ends is reported by run().
    bool undoOrRedo(bool undo)
    {
        Task<bool> task = undo ? history()->performUndo() : history()->performRedo();
        run(task);
        settle();
        // The canvas repaints the keyframe the step left shown.
        feedPositions();
        return task.isReady() && !task.hasError() && task.result();
    }

    // Every branch with its keyframes (states, links, durations), the objects, the metadata,
    // the video reference, and where the editor stands.
    QString canonical(bool withCursor = false)
    {
        QString out;
        const auto s = store();
        // Maps compare regardless of order: branches and entries are listed sorted.
        const std::vector<QString> keys = s->branches().keys();
        QStringList branchIds(keys.begin(), keys.end());
        branchIds.sort();
        for (const QString& id : branchIds) {
            const BranchNode& node = *s->branches().find(id);
            out += QStringLiteral("branch %1 \"%2\" parent %3\n")
                       .arg(id, node.name(), node.parentBranchId().value_or(QStringLiteral("-")));
            for (const FrameData& frame : s->getResolvedFrames(id)) {
                QStringList entries;
                // States and links go into one list that is sorted as a whole, so the order in
                // which the maps hold them cannot make two equal keyframes differ.
                for (const auto& [object, state] : frame.objectStates())
                    entries << object + stateText(state);
                for (const auto& [ball, link] : frame.magnetismLinks())
                    entries << QStringLiteral("link %1>%2(%3,%4)")
                                   .arg(ball, link.playerId(), formatDouble(link.linkOffset().dx),
                                       formatDouble(link.linkOffset().dy));
                entries.sort();
                out += QStringLiteral("  #%1 %2ms ").arg(frame.frameNumber()).arg(frame.duration())
                    + entries.join(u' ') + u'\n';
            }
        }
        const auto held = doc()->documentMap();
        if (held && held->contains("objects")) {
            QStringList objects;
            for (const auto& [key, value] : (*held)["objects"].items()) {
                Json object = value;
                // This field tells when the object was last touched, not what it is. An edit and
                // its undo may leave it changed, and the texts would then never match.
                object.erase("modifiedAt");
                objects << QStringLiteral("object %1 %2\n")
                               .arg(toQString(key), toQString(dumpJson(object)));
            }
            objects.sort();
            out += objects.join(QString());
        }
        if (held && held->contains("metadata"))
            out += QStringLiteral("metadata ") + toQString(dumpJson((*held)["metadata"])) + u'\n';
        // The reference as a record: a field written out empty equals one left out.
        if (const auto video = VideoReferenceNotifier(doc()).reference())
            out += QStringLiteral("video ") + toQString(dumpJson(video->toJson())) + u'\n';
        if (withCursor)
            out += cursor();
        return out;
    }
    // Kept apart from the content, because only some steps promise to bring the editor back to the
    // same branch and keyframe.
    QString cursor()
    {
        const auto s = store();
        return QStringLiteral("at %1 frame %2\n")
            .arg(s->currentBranchId())
            .arg(s->currentFrameIndex());
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    state::ProviderSubscription<HistoryManagerState> keepHistory;
};

TEST_F(HistoryRoundTripTest, EveryStepUndoesToTheTextBeforeAndRedoesToTheTextAfter)
{
    // These fetch from the container at each call instead of keeping the result, since an undo can
    // replace the object state holder and a kept pointer would then edit the old one.
    const auto states = [&] { return container.notifier(objectStateManagerProvider); };
    const auto timeline = [&] { return container.notifier(timelineControllerProvider); };
    const auto orchestrator = [&] { return container.notifier(frameOrchestratorProvider); };
    const auto magnetism = [&] { return container.read(magnetismEditorProvider); };
    const auto component = [&] { return container.read(historyManagerProvider).component; };
    // Takes the state without a check, so the object must have one in the shown keyframe.
    const auto stateOf
        = [&](const char* id) { return *states()->getObjectState(QString::fromLatin1(id)); };
    // Puts an object somewhere in the current keyframe without recording.
    const auto place = [&](const char* id, Position to) {
        states()->updateObjectState(
            QString::fromLatin1(id), stateOf(id).copyWith({ .position = to }));
    };
    // Stamps the move with the branch and keyframe shown at the time of the call, so it has to be
    // built before the editor moves on.
    const auto moveAction = [&](const char* id, Position from, Position to) {
        return HistoryAction::objectMove({ .objectId = QString::fromLatin1(id),
            .fromPosition = from,
            .toPosition = to,
            .frameNumber = store()->currentFrameIndex(),
            .branchId = store()->currentBranchId() });
    };
    // Navigation rows restore where the editor stood; the others leave it where undo and redo
    // last put it (a frame edit shows the frame it touched), so only their content is compared.
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool restoresCursor = false;
        int redoSteps = 1; // a pass comes back in two
    };
    const Step steps[] = {
        { "move the player, its ball riding along",
            [&] {
                // The old position is read before the move and the record names p1 only. The undo
                // must still bring the ball back with it, from (0.32, 0.6) to (0.22, 0.5).
                const Position from = stateOf("p1").position();
                place("p1", Position(0.3, 0.6));
                place("b1", Position(0.32, 0.6));
                history()->recordObjectMove(QStringLiteral("p1"), from, Position(0.3, 0.6));
            } },
        { "move two objects as one batch",
            [&] {
                // Both moves are gathered and committed as one action, so a single undo must put
                // both objects back.
                const QString batch = component()->startBatch(QStringLiteral("drag"));
                for (const auto& [id, to] : { std::pair { "p2", Position(0.4, 0.8) },
                         std::pair { "b2", Position(0.45, 0.8) } }) {
                    // The action takes the old position from the live state, so it must be added
                    // before place() overwrites that state.
                    component()->addToBatch(batch, moveAction(id, stateOf(id).position(), to));
                    place(id, to);
                }
                component()->commitBatch(batch, QStringLiteral("Moved 2 selected objects"));
            } },
        { "switch to frame 3", [&] { timeline()->setCurrentFrame(2, true); }, true },
        { "reset the player to where it stood in frame 2",
            [&] {
                EXPECT_TRUE(resetObjectsToPreviousKeyframe(container, { QStringLiteral("p1") }));
            } },
        { "pass the ball from p1 to p2 (removal, move, link, move at 1.5 s, 0.8 s, 0.3 s)",
            [&] {
                // The pass is played out with recording off and its four actions are then recorded
                // by hand with chosen times. Recorded as they happen, they would have no such gaps
                // between them in a test that never waits. One undo takes back the whole pass,
                // while redoing it takes two steps.
                const Position start = stateOf("b1").position();
                const Position mid(0.45, 0.6);
                const Position end(
                    stateOf("p2").position().x() + 0.02, stateOf("p2").position().y());
                // The editor has changed keyframe since the last sync, so the controller is given
                // the shown keyframe's links before b1's is looked up.
                syncLinks();
                const auto held
                    = container.read(magnetismControllerProvider)->getLink(QStringLiteral("b1"));
                ASSERT_TRUE(held);
                // Copied before the link is removed, because the removal action below needs its
                // offset and strength.
                const MagnetismLink link = *held;
                HistoryManagerNotifier::setRecordingGuard(true);
                magnetism()->removeLink(QStringLiteral("b1"), true);
                place("b1", mid);
                magnetism()->createLink(QStringLiteral("b1"), QStringLiteral("p2"),
                    MagnetismLinkType::possession, true, LinkOffset { 0.02, 0.0 });
                place("b1", end);
                // Recording is refused while the guard is on, so it has to be off before the
                // actions are handed over.
                HistoryManagerNotifier::setRecordingGuard(false);
                const HistoryAction::Link was { 0, link.linkOffset().dx, link.linkOffset().dy,
                    link.linkStrength() };
                const HistoryAction::Link now { 0, 0.02, 0.0, 1.0 };
                const DateTime base = DateTime::now();
                // The ball's starting place is added to the previous state of the removal, which
                // otherwise says only which link was there.
                history()->recordAction(
                    restamped(HistoryAction::magnetismLinkRemove({ .ballId = QStringLiteral("b1"),
                                  .playerId = QStringLiteral("p1"),
                                  .link = was }),
                        base, 0, QStringLiteral("pass_1"),
                        Json { { "originalBallPosition",
                            Json { { "x", start.x() }, { "y", start.y() } } } }));
                history()->recordAction(
                    restamped(moveAction("b1", start, mid), base, 1500, QStringLiteral("pass_2")));
                history()->recordAction(
                    restamped(HistoryAction::magnetismLinkCreate(
                                  QStringLiteral("b1"), QStringLiteral("p2"), now),
                        base, 2300, QStringLiteral("pass_3")));
                history()->recordAction(
                    restamped(moveAction("b1", mid, end), base, 2600, QStringLiteral("pass_4")));
            },
            false, 2 },
        { "duplicate frame 2", [&] { run(orchestrator()->duplicateFrame(1)); } },
        { "link the spare ball to p1",
            [&] {
                EXPECT_TRUE(magnetism()->createLink(
                    QStringLiteral("b2"), QStringLiteral("p1"), MagnetismLinkType::support));
                // The ball joins its player, as it does once the canvas shows the link.
                magnetism()->applyMagnetismToFrame(store()->currentFrameIndex());
            } },
        { "unlink the spare ball",
            [&] { EXPECT_TRUE(magnetism()->removeLink(QStringLiteral("b2"))); } },
        { "set frame 3 to arrive in 1.5 s",
            [&] { orchestrator()->setArrivalTime(2, 1500, TempoScope::frame); } },
        { "add a frame", [&] { run(orchestrator()->addFrame()); } },
        { "delete frame 2", [&] { run(orchestrator()->removeFrame(1)); } },
        // Its undo comes back to main but not to the keyframe main showed: content only here.
        { "switch to Option A", [&] { run(timeline()->switchToBranch(branchNamed("Option A"))); } },
        { "fork a branch at frame 2",
            [&] { run(timeline()->createBranchAtFrame(QStringLiteral("Option C"), 1)); }, true },
        { "delete Option B", [&] { run(timeline()->deleteBranch(branchNamed("Option B"))); } },
        { "let the video set the pace", [&] { editorVideo().setSyncPace(true); } },
        { "pin frame 2 to 1.2 s",
            [&] {
                EXPECT_FALSE(editorVideo().addTimestamp(
                    VideoTimestamp({ .videoPositionMs = 1200, .frameIndex = 1 })));
            } },
        { "unpin frame 1", [&] { editorVideo().removeTimestamp(0); } },
        { "change the reference video",
            [&] {
                // This notifier has no history hook, so the change is recorded by hand, from the
                // reference read before and after the new address is set.
                VideoReferenceNotifier video(doc());
                const auto before = video.reference();
                ASSERT_TRUE(video.setUrl(QStringLiteral("https://youtu.be/zyxwvutsrqp")));
                const auto after = video.reference();
                ASSERT_TRUE(before && after);
                history()->recordVideoReferenceChange(JsonMap(after->toJson()),
                    JsonMap(before->toJson()), QStringLiteral("Changed reference video"));
            } },
        { "delete the spare ball from every frame",
            [&] { states()->removeObject(QStringLiteral("b2")); } },
        { "delete the player from every frame of every branch",
            [&] { states()->removeObject(QStringLiteral("p1")); } },
    };
    // Holds one text more than there are steps: entry k is the play before step k and entry k + 1
    // the play after it. The cursors are kept in the same way.
    std::vector<QString> texts { canonical() };
    std::vector<QString> cursors { cursor() };
    // Makes sure the fixture really has its three branches, four keyframes and a link; with less,
    // the comparisons below would prove little.
    ASSERT_EQ(store()->branches().size(), 3u) << texts[0].toStdString();
    ASSERT_EQ(store()->currentBranchFrameCount(), 4) << texts[0].toStdString();
    ASSERT_NE(texts[0].indexOf(QStringLiteral("link b1>p1")), -1) << texts[0].toStdString();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        settle();
        // The canvas repaints the keyframe the edit left shown.
        feedPositions();
        texts.push_back(canonical());
        cursors.push_back(cursor());
        // Either difference will do: switching to frame 3 moves only the cursor and leaves the
        // content as it was.
        EXPECT_TRUE(texts.back() != texts[texts.size() - 2]
            || cursors.back() != cursors[cursors.size() - 2])
            << "the edit changed nothing";
    }
    EXPECT_TRUE(container.read(historyAvailabilityProvider).canUndo);

    // The index is signed because the loop ends by passing below 0. Undoing step k must give the
    // text from before it, entry k.
    for (int k = static_cast<int>(std::size(steps)) - 1; k >= 0; --k) {
        SCOPED_TRACE(QStringLiteral("undo of: %1").arg(steps[k].name).toStdString());
        ASSERT_TRUE(undoOrRedo(true));
        EXPECT_EQ(canonical().toStdString(), texts[k].toStdString());
        if (steps[k].restoresCursor) {
            EXPECT_EQ(cursor(), cursors[k]);
        }
    }
    // One undo per step has emptied the history, so no edit left an extra action behind.
    EXPECT_FALSE(undoOrRedo(true)) << "nothing left to undo";
    EXPECT_FALSE(container.read(historyAvailabilityProvider).canUndo);
    EXPECT_TRUE(container.read(historyAvailabilityProvider).canRedo);

    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(QStringLiteral("redo of: %1").arg(steps[k].name).toStdString());
        // The pass needs both of its redo steps before the play matches the text after it; the
        // state in between is not compared.
        for (int i = 0; i < steps[k].redoSteps; ++i)
            ASSERT_TRUE(undoOrRedo(false));
        EXPECT_EQ(canonical().toStdString(), texts[k + 1].toStdString());
        if (steps[k].restoresCursor) {
            EXPECT_EQ(cursor(), cursors[k + 1]);
        }
    }
    EXPECT_FALSE(undoOrRedo(false));
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
}

// The link controller must hold the links of the keyframe the editor shows after a keyframe
// edit: whatever it holds is saved into that keyframe at the next switch.
TEST_F(HistoryRoundTripTest, KeyframeEditsLeaveTheShownKeyframesLinksInTheController)
{
    const auto timeline = container.notifier(timelineControllerProvider);
    const auto orchestrator = container.notifier(frameOrchestratorProvider);
    // Reads the links stored in the keyframe, not those in the controller, in the form "b1>p1
    // b2>p2".
    const auto linksOf = [&](int index) {
        QStringList out;
        for (const auto& [ball, link] :
            store()->getFrame(QStringLiteral("main"), index)->magnetismLinks())
            out << ball + u'>' + link.playerId();
        return out.join(u' ');
    };
    // Keyframe 3 gets a link of its own.
    timeline->setCurrentFrame(2, false);
    settle();
    // Loads the keyframe's own links into the controller before one is added, since what the
    // controller holds is what gets saved on leaving.
    syncLinks();
    ASSERT_TRUE(container.read(magnetismEditorProvider)
                    ->createLink(QStringLiteral("b2"), QStringLiteral("p2"),
                        MagnetismLinkType::support, true));
    // Leaving index 2 stores the new link there. Index 0 still has b1 alone, so links held from
    // the wrong keyframe can be told apart.
    timeline->setCurrentFrame(0, false);
    settle();
    ASSERT_EQ(linksOf(0), QStringLiteral("b1>p1"));

    struct Case {
        const char* name;
        std::function<void()> edit;
        int shown; // where the editor stands after it
    };
    // The cases run one after the other on the same play. The first removes index 1, which moves
    // the keyframe with the extra b2 link down to that index. The second shows that keyframe and
    // duplicates index 0, so the copy takes over the shown index 1 and the controller must drop
    // the b2 link for the copy's links.
    const Case cases[] = {
        { "removing a keyframe after the shown one", [&] { run(orchestrator->removeFrame(1)); },
            0 },
        { "duplicating the keyframe before the shown one",
            [&] {
                timeline->setCurrentFrame(1, false);
                settle();
                run(orchestrator->duplicateFrame(0));
            },
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 in both cases: the shown keyframe itself in the first, the source of the copy in
        // the second.
        const QString before = linksOf(c.shown == 0 ? 0 : c.shown - 1);
        c.edit();
        settle();
        ASSERT_EQ(store()->currentFrameIndex(), c.shown);
        const QString shown = linksOf(c.shown);
        // Leaving the keyframe saves what the controller holds into it.
        timeline->setCurrentFrame(c.shown == 0 ? 1 : 0, false);
        settle();
        // If the controller still held the links of another keyframe, the switch would have
        // written them here.
        EXPECT_EQ(linksOf(c.shown), shown);
        EXPECT_EQ(shown, before) << "the shown keyframe keeps, or copies, its own links";
    }
}

// The undone deletion of the shown keyframe rebuilds the object state holder; the link editor,
// which read the component before, must still write the ball beside its player into the one
// the editor shows.
TEST_F(HistoryRoundTripTest, AnUndoneKeyframeDeletionKeepsBallsOnTheirPlayers)
{
    const auto timeline = container.notifier(timelineControllerProvider);
    timeline->setCurrentFrame(1, false);
    settle();
    // Makes the link editor work with the state holder that exists before the deletion, the one it
    // must not keep using.
    syncLinks();
    run(container.notifier(frameOrchestratorProvider)->removeFrame(1));
    settle();
    ASSERT_TRUE(undoOrRedo(true));
    ASSERT_EQ(store()->currentFrameIndex(), 1);
    syncLinks();
    // Reads the holder anew at each call; a pointer kept from before the undo could show the ball
    // moving in a holder the editor no longer uses.
    const auto shown = [&] { return container.read(objectStateManagerProvider); };
    const auto at = [&](const char* id) {
        return shown()->getObjectState(QString::fromLatin1(id))->position();
    };
    ASSERT_EQ(at("p1"), Position(0.3, 0.5));
    // Moves the player only. The ball follows when the link is applied: 0.6 + 0.02 gives 0.62, at
    // the player's height of 0.4.
    container.notifier(objectStateManagerProvider)
        ->updateObjectState(QStringLiteral("p1"),
            shown()
                ->getObjectState(QStringLiteral("p1"))
                ->copyWith({ .position = Position(0.6, 0.4) }));
    container.read(magnetismEditorProvider)->applyMagnetismToFrame(store()->currentFrameIndex());
    EXPECT_EQ(at("b1"), Position(0.62, 0.4)) << "the ball rides 0.02 in front of its player";
}

TEST_F(HistoryRoundTripTest, AnUndoAskedForDuringAnotherRunsAfterItWithRecordingOffThroughout)
{
    EXPECT_FALSE(undoOrRedo(true)) << "an empty history undoes nothing";
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
    // The version must stay the same over a redo that finds nothing to do.
    const int version = container.read(historyManagerProvider).version;
    EXPECT_FALSE(undoOrRedo(false));
    EXPECT_EQ(container.read(historyManagerProvider).version, version) << "nothing published";

    run(container.notifier(frameOrchestratorProvider)->addFrame());
    settle();
    // Settling between the two additions keeps them apart as two actions, one for each undo asked
    // for below: 4 + 2 gives 6 keyframes.
    run(container.notifier(frameOrchestratorProvider)->addFrame());
    settle();
    ASSERT_EQ(store()->currentBranchFrameCount(), 6);

    // No time passes between the two calls, so the second is asked for while the first is still
    // running.
    Task<bool> first = history()->performUndo();
    Task<bool> second = history()->performUndo();
    // The guard is on as soon as the undo is asked for, before the scheduler has moved at all.
    EXPECT_TRUE(HistoryManagerNotifier::recordingGuard());
    history()->recordFrameSwitch(0, 1); // refused while undo runs
    int steps = 0;
    // Goes forward 1 ms at a time so that a gap between the two runs, with recording briefly on,
    // would be caught. The limit of 2000 steps ends the loop if the second never finishes.
    while (!second.isReady() && steps++ < 2000) {
        EXPECT_TRUE(HistoryManagerNotifier::recordingGuard()) << "at " << steps << " ms";
        EXPECT_FALSE(second.isReady() && !first.isReady()) << "the second ran first";
        scheduler.advance(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(first.isReady() && second.isReady());
    settle();
    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
    // Both additions are undone, 6 back to 4, and both wait on the redo side.
    EXPECT_EQ(store()->currentBranchFrameCount(), 4);
    EXPECT_EQ(container.read(historyManagerProvider).component->getRedoActions().size(), 2u);
}

TEST_F(HistoryRoundTripTest, AFailedApplicationIsLoggedAndGivesFalse)
{
    std::vector<QString> lines;
    // Collects the lines of this one logger as level and text, and keeps the sink that was set
    // before.
    const auto previousSink
        = DiagnosticLog::setSink([&](const QString& name, int level, const QString& message) {
              if (name == QStringLiteral("HistoryManagerNotifier"))
                  lines.push_back(QString::number(level) + u' ' + message);
          });
    // A deleted keyframe whose stored form cannot be read back.
    history()->recordAction(HistoryAction::stampedNow(HistoryActionType::frameDelete,
        JsonMap(Json { { "frameIndex", 1 }, { "frameData", Json { { "frameNumber", "x" } } } }),
        JsonMap(Json::object()), QStringLiteral("Delete frame at position 1")));
    const QString before = canonical();
    // run() would report a task that ended in an error, so this also shows that the failure stays
    // inside the undo and comes out as a plain false.
    EXPECT_FALSE(undoOrRedo(true));
    // Put back before the first assertion that can leave the test, because the sink refers to the
    // local list of lines.
    DiagnosticLog::setSink(previousSink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("800 Undo operation failed: ")))
        << lines[0].toStdString();
    // The guard must be released after a failure as well; left on, it would keep later edits out
    // of the history.
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
    EXPECT_EQ(canonical(), before);
    EXPECT_TRUE(container.read(historyManagerProvider).component->canRedo())
        << "the component already moved the action to the redo side";
}

} // namespace
} // namespace velmora::testing
