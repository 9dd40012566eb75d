// Undo and redo through the real editor services: after each scripted edit the play is written
// as one canonical text; undoing the edit must give the text before it, redoing it the text after.

#include "data/providers/timeline/timeline_providers.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_availability.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/trajectory_actions.h"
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

#include <functional>

namespace velmora::testing {
namespace {

const char* const objectJson = R"({"id": "%1", "name": "%2", "type": "%3",
    "color": 4294901760, "properties": {}, "createdAt": "2024-01-01T10:00:00.000",
    "isGloballyVisible": true})";

Json statesAt(double x)
{
    Json states = Json::object();
    states["p1"] = parseJson(QStringLiteral(R"({"position": {"x": %1, "y": 0.5}, "rotation": 0.0,
            "isVisible": true, "scale": 1.0, "customProperties": {}})")
                                 .arg(x)
                                 .toStdString());
    states["b1"] = parseJson(R"({"position": {"x": 0.5, "y": 0.1}, "rotation": 0.0,
        "isVisible": true, "scale": 1.0, "customProperties": {}})");
    return states;
}

// Three keyframes on "main", a player and a ball in each, different durations.
Json fixturePlay()
{
    Json map = parseJson(R"({"id": "strategy_1", "name": "Drill",
        "fieldConfiguration": {"fieldType": "rugby", "length": 100.0, "width": 70.0},
        "createdAt": "2024-01-01T10:00:00.000"})");
    map["objects"] = Json::object();
    map["objects"]["p1"]
        = parseJson(QString::fromLatin1(objectJson).arg("p1", "Nine", "player").toStdString());
    map["objects"]["b1"]
        = parseJson(QString::fromLatin1(objectJson).arg("b1", "Ball", "ball").toStdString());
    map["frames"] = Json::array();
    for (int i = 0; i < 3; ++i)
        map["frames"].push_back(
            Json { { "frameNumber", i }, { "objectStates", statesAt(0.2 + 0.2 * i) },
                { "createdAt", "2024-01-01T10:00:00.000" }, { "duration", 800 + 100 * i } });
    return map;
}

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
        HistoryManagerNotifier::forceFreshInstance();
        keepHistory = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
        container.notifier(frameOrchestratorProvider);
        doc()->updateStrategy(fixturePlay(), true);
        run(container.notifier(frameOrchestratorProvider)->reloadFrames());
        container.read(objectStateManagerProvider);
        settle();
    }
    void TearDown() override
    {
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
    void settle()
    {
        drainMicrotasks();
        scheduler.advance(std::chrono::milliseconds(200));
    }
    template<typename T> void run(const Task<T>& task)
    {
        for (int i = 0; i < 40 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(60));
        ASSERT_TRUE(task.isReady());
        if (task.hasError())
            ADD_FAILURE() << describe(task.error());
    }
    bool undoOrRedo(bool undo)
    {
        Task<bool> task = undo ? history()->performUndo() : history()->performRedo();
        run(task);
        settle();
        return task.isReady() && !task.hasError() && task.result();
    }

    // Every branch with its keyframes (states, links, durations), the objects, the video
    // reference, and where the editor stands.
    QString canonical(bool withCursor = false)
    {
        QString out;
        const auto s = store();
        for (const auto& [id, node] : s->branches()) {
            out += QStringLiteral("branch %1 \"%2\" parent %3\n")
                       .arg(id, node.name(), node.parentBranchId().value_or(QStringLiteral("-")));
            for (const FrameData& frame : s->getResolvedFrames(id)) {
                out += QStringLiteral("  #%1 %2ms").arg(frame.frameNumber()).arg(frame.duration());
                for (const auto& [object, state] : frame.objectStates())
                    out += u' ' + object + stateText(state);
                for (const auto& [ball, link] : frame.magnetismLinks())
                    out += QStringLiteral(" link %1>%2").arg(ball, link.playerId());
                out += u'\n';
            }
        }
        const auto held = doc()->documentMap();
        if (held && held->contains("objects"))
            for (const auto& [key, value] : (*held)["objects"].items())
                out += QStringLiteral("object %1 %2\n")
                           .arg(toQString(key), toQString(value.value("type", std::string())));
        if (held && held->contains("videoReference"))
            out += QStringLiteral("video ") + toQString((*held)["videoReference"].dump()) + u'\n';
        if (withCursor)
            out += cursor();
        return out;
    }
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
    const auto states = [&] { return container.notifier(objectStateManagerProvider); };
    const auto timeline = [&] { return container.notifier(timelineControllerProvider); };
    const auto orchestrator = [&] { return container.notifier(frameOrchestratorProvider); };
    // Navigation rows restore where the editor stood; the others leave it where undo and redo
    // last put it (a frame edit shows the frame it touched), so only their content is compared.
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool restoresCursor = false;
    };
    const Step steps[] = {
        { "move the player on frame 1",
            [&] {
                const ObjectState from = *states()->getObjectState(QStringLiteral("p1"));
                const ObjectState to = from.copyWith({ .position = Position(0.3, 0.6) });
                states()->updateObjectState(QStringLiteral("p1"), to);
                history()->recordObjectMove(QStringLiteral("p1"), from.position(), to.position());
            } },
        { "switch to frame 3", [&] { timeline()->setCurrentFrame(2); }, true },
        { "reset the player to where it stood in frame 2",
            [&] {
                EXPECT_TRUE(resetObjectsToPreviousKeyframe(container, { QStringLiteral("p1") }));
            } },
        { "add a frame", [&] { run(orchestrator()->addFrame()); } },
        { "duplicate frame 2", [&] { run(orchestrator()->duplicateFrame(1)); } },
        { "set frame 3 to arrive in 1.5 s",
            [&] { orchestrator()->setArrivalTime(2, 1500, TempoScope::frame); } },
        { "delete frame 2", [&] { run(orchestrator()->removeFrame(1)); } },
        { "delete the ball from every frame",
            [&] { states()->removeObject(QStringLiteral("b1")); } },
        { "fork a branch at frame 2",
            [&] { run(timeline()->createBranchAtFrame(QStringLiteral("Option"), 1)); }, true },
        { "delete the player from every frame of both branches",
            [&] { states()->removeObject(QStringLiteral("p1")); } },
    };
    std::vector<QString> texts { canonical() };
    std::vector<QString> cursors { cursor() };
    ASSERT_EQ(store()->currentBranchFrameCount(), 3) << texts[0].toStdString();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        settle();
        texts.push_back(canonical());
        cursors.push_back(cursor());
        EXPECT_TRUE(texts.back() != texts[texts.size() - 2]
            || cursors.back() != cursors[cursors.size() - 2])
            << "the edit changed nothing";
    }
    EXPECT_TRUE(container.read(historyAvailabilityProvider).canUndo);

    for (int k = static_cast<int>(std::size(steps)) - 1; k >= 0; --k) {
        SCOPED_TRACE(QStringLiteral("undo of: %1").arg(steps[k].name).toStdString());
        ASSERT_TRUE(undoOrRedo(true));
        EXPECT_EQ(canonical(), texts[k]);
        if (steps[k].restoresCursor) {
            EXPECT_EQ(cursor(), cursors[k]);
        }
    }
    EXPECT_FALSE(undoOrRedo(true)) << "nothing left to undo";
    EXPECT_FALSE(container.read(historyAvailabilityProvider).canUndo);
    EXPECT_TRUE(container.read(historyAvailabilityProvider).canRedo);

    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(QStringLiteral("redo of: %1").arg(steps[k].name).toStdString());
        ASSERT_TRUE(undoOrRedo(false));
        EXPECT_EQ(canonical(), texts[k + 1]);
        if (steps[k].restoresCursor) {
            EXPECT_EQ(cursor(), cursors[k + 1]);
        }
    }
    EXPECT_FALSE(undoOrRedo(false));
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
}

TEST_F(HistoryRoundTripTest, AnUndoAskedForDuringAnotherRunsAfterItWithRecordingOffThroughout)
{
    EXPECT_FALSE(undoOrRedo(true)) << "an empty history undoes nothing";
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
    const int version = container.read(historyManagerProvider).version;
    EXPECT_FALSE(undoOrRedo(false));
    EXPECT_EQ(container.read(historyManagerProvider).version, version) << "nothing published";

    run(container.notifier(frameOrchestratorProvider)->addFrame());
    settle();
    run(container.notifier(frameOrchestratorProvider)->addFrame());
    settle();
    ASSERT_EQ(store()->currentBranchFrameCount(), 5);

    Task<bool> first = history()->performUndo();
    Task<bool> second = history()->performUndo();
    EXPECT_TRUE(HistoryManagerNotifier::recordingGuard());
    history()->recordFrameSwitch(0, 1); // refused while undo runs
    int steps = 0;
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
    EXPECT_EQ(store()->currentBranchFrameCount(), 3);
    EXPECT_EQ(container.read(historyManagerProvider).component->getRedoActions().size(), 2u);
}

TEST_F(HistoryRoundTripTest, AFailedApplicationIsLoggedAndGivesFalse)
{
    std::vector<QString> lines;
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
    EXPECT_FALSE(undoOrRedo(true));
    DiagnosticLog::setSink(previousSink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("800 Undo operation failed: ")))
        << lines[0].toStdString();
    EXPECT_FALSE(HistoryManagerNotifier::recordingGuard());
    EXPECT_EQ(canonical(), before);
    EXPECT_TRUE(container.read(historyManagerProvider).component->canRedo())
        << "the component already moved the action to the redo side";
}

} // namespace
} // namespace velmora::testing
