// Undo and redo through the history holder against writing the same states directly: a play of
// 30 objects on 10 keyframes, 100 moves of its players and balls on the current keyframe, each
// written and recorded; then 100 undos and 100 redos on the virtual clock (its waits cost no
// time), against 200 direct writes of the same states with their write-through to the keyframe.
// Fails unless undo all gives back the states before the moves and redo all those after them.
// Prints "ratio history_undo_redo_vs_direct_writes x" (at most 3) and the times.

#include "../support/median_time.h"

#include "data/providers/timeline/timeline_providers.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"

#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int objectCount = 30;
constexpr int keyframeCount = 10;
constexpr int moveCount = 100;

QString idOf(int i)
{
    return QStringLiteral("o%1").arg(i);
}

// Every third object is a ball, every third a player, the rest cones.
const char* typeOf(int i)
{
    return i % 3 == 0 ? "ball" : i % 3 == 1 ? "player" : "cone";
}

Json fixturePlay()
{
    Json map = parseJson(R"({"id": "strategy_1", "name": "Drill",
        "fieldConfiguration": {"fieldType": "rugby", "length": 100.0, "width": 70.0},
        "createdAt": "2024-01-01T10:00:00.000"})");
    map["objects"] = Json::object();
    for (int i = 0; i < objectCount; ++i)
        map["objects"][idOf(i).toStdString()]
            = Json { { "id", idOf(i).toStdString() }, { "name", idOf(i).toStdString() },
                  { "type", typeOf(i) }, { "color", 4294901760 }, { "properties", Json::object() },
                  { "createdAt", "2024-01-01T10:00:00.000" }, { "isGloballyVisible", true } };
    map["frames"] = Json::array();
    for (int f = 0; f < keyframeCount; ++f) {
        Json states = Json::object();
        for (int i = 0; i < objectCount; ++i)
            states[idOf(i).toStdString()]
                = ObjectState::atPosition(Position(0.02 + 0.03 * i, 0.1 + 0.08 * f)).toJson();
        map["frames"].push_back(Json { { "frameNumber", f }, { "objectStates", states },
            { "createdAt", "2024-01-01T10:00:00.000" }, { "duration", 1000 } });
    }
    return map;
}

struct Move {
    QString id;
    ObjectState from;
    ObjectState to;
};

} // namespace

int main()
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    auto keepHistory = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
    const auto settle = [&](const auto& task) {
        for (int i = 0; i < 1000 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(5));
        drainMicrotasks();
        return task.isReady() && !task.hasError();
    };
    container.notifier(frameOrchestratorProvider);
    container.notifier(currentStrategyProvider)->updateStrategy(fixturePlay(), true);
    if (!settle(container.notifier(frameOrchestratorProvider)->reloadFrames()))
        return 2;
    const auto holder = container.notifier(objectStateManagerProvider);
    const auto component = container.read(objectStateManagerProvider);
    const auto history = container.notifier(historyManagerProvider);
    drainMicrotasks();
    const int frame = component->currentFrame();

    const ObjectStateMap before = component->getFrameStates();
    std::vector<Move> moves;
    for (int m = 0; m < moveCount; ++m) {
        // Players and balls only: objects 0, 1, 3, 4, 6, 7 ...
        const int i = (m * 7) % objectCount;
        const int object = i % 3 == 2 ? i - 1 : i;
        const QString id = idOf(object);
        const ObjectState from = *component->getObjectState(id);
        const ObjectState to = from.copyWith(
            { .position = Position(from.position().x() + 0.001, from.position().y() + 0.002) });
        holder->updateObjectState(id, to);
        history->recordObjectMove(id, from.position(), to.position());
        moves.push_back({ id, from, to });
    }
    drainMicrotasks();
    const ObjectStateMap after = component->getFrameStates();

    bool ok = true;
    const auto undoRedoAll = [&] {
        for (int k = 0; k < moveCount; ++k)
            ok = settle(history->performUndo()) && ok;
        if (component->getFrameStates() != before)
            ok = false;
        for (int k = 0; k < moveCount; ++k)
            ok = settle(history->performRedo()) && ok;
        if (component->getFrameStates() != after)
            ok = false;
    };
    const auto writeDirectly = [&] {
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
            component->setObjectStateForFrame(it->id, it->from, frame);
        for (const Move& move : moves)
            component->setObjectStateForFrame(move.id, move.to, frame);
    };
    const double undoRedo = bench::medianMilliseconds(5, undoRedoAll);
    const double direct = bench::medianMilliseconds(5, writeDirectly);
    const double ratio = bench::pairedRatio(31, undoRedoAll, writeDirectly);
    if (!ok || component->getFrameStates() != after) {
        std::fprintf(stderr, "undo all or redo all did not give back the recorded states\n");
        return 1;
    }
    std::printf("ms history_undo_redo %.3f\n", undoRedo);
    std::printf("ms direct_writes %.3f\n", direct);
    std::printf("ratio history_undo_redo_vs_direct_writes %.2f\n", ratio);
    keepHistory.close();
    return 0;
}
