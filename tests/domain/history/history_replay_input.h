#pragma once

#include "domain/history/history_fixture.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/state/state.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::testing {

// The same actions recorded through the editor's history holder, on a play of three keyframes
// with a branch, then undone and redone twice: the holder also applies keyframe, branch, link
// and video reference snapshots. Its undo and redo swallow failures (false); they must end and
// leave recording on.
inline std::optional<std::string> replayThroughHolder(const std::vector<HistoryAction>& actions)
{
    HistoryManagerNotifier::forceFreshInstance();
    std::optional<std::string> fault;
    {
        VirtualScheduler scheduler;
        ScopedCurrentScheduler scope { scheduler };
        state::ProviderContainer container;
        auto keep = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
        Json play = Json { { "id", "play_1" }, { "objects", Json::object() } };
        for (const auto& object :
            { StrategyObject::player("player_a", "7", 0xFFFFFFFF, "Ann", 0xFF0000FF),
                StrategyObject::ball(0xFFFFFFFF, "ball_1", "Ball") })
            play["objects"][object.id().toStdString()] = object.toJson();
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        const auto store = container.read(frameStoreProvider);
        for (int i = 0; i < 3; ++i) {
            store->addFrame(mainBranch);
            store->updateObjectStates(mainBranch, i,
                ObjectStateMap { { QStringLiteral("player_a"),
                                     ObjectState::atPosition(Position(0.2 + 0.1 * i, 0.5)) },
                    { QStringLiteral("ball_1"), ObjectState::atPosition(Position(0.5, 0.9)) } });
        }
        store->registerBranch("b", 1, "B", mainBranch);
        container.read(objectStateManagerProvider);
        const auto holder = container.notifier(historyManagerProvider);
        for (const HistoryAction& action : actions)
            holder->recordAction(action);
        const auto run = [&](Task<bool> task) {
            for (int i = 0; i < 2000 && !task.isReady(); ++i)
                scheduler.advance(std::chrono::milliseconds(5));
            drainMicrotasks();
            if (!task.isReady())
                fault = "an undo or redo of the holder never ended";
            else if (task.hasError())
                fault = "an undo or redo of the holder failed towards its caller";
        };
        const auto component = container.read(historyManagerProvider).component;
        for (int round = 0; round < 2 && !fault; ++round) {
            for (int n = 0; n < 40 && component->canUndo() && !fault; ++n)
                run(holder->performUndo());
            for (int n = 0; n < 40 && component->canRedo() && !fault; ++n)
                run(holder->performRedo());
        }
        if (!fault && HistoryManagerNotifier::recordingGuard())
            fault = "the holder's recording guard stayed set";
        keep.close();
        drainMicrotasks();
    }
    HistoryManagerNotifier::forceFreshInstance();
    return fault;
}

// Records the actions of a JSON list (single actions, and {"batch": [actions]}) on the small
// play, then undoes and redoes everything twice; then does the same through the editor's history
// holder. Gives what went wrong, or nothing: undo and redo of the history may fail only as
// UNDO_FAILED or REDO_FAILED, and always end. Shared by the fuzz target history_replay and the
// regression test over its corpus.
inline std::optional<std::string> replayHistoryInput(std::string_view text)
{
    Json json;
    try {
        json = parseJson(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!json.is_array())
        return std::nullopt;
    const auto actionOf = [](const Json& value) -> std::optional<HistoryAction> {
        try {
            return HistoryAction::fromJson(value);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto check = [](const Task<bool>& task, const char* code) -> std::optional<std::string> {
        if (!task.isReady())
            return "an undo or redo never ended";
        if (!task.hasError())
            return std::nullopt;
        try {
            task.result();
        } catch (const BusinessRuleException& e) {
            if (e.code() == QString::fromLatin1(code))
                return std::nullopt;
            return std::string("unexpected failure: ") + e.what();
        } catch (const std::exception& e) {
            return std::string("unexpected failure: ") + e.what();
        }
        return std::nullopt;
    };

    std::vector<HistoryAction> singles;
    {
        HistoryEditorFixture f;
        int entries = 0;
        for (const Json& entry : json) {
            if (++entries > 16)
                break;
            if (entry.is_object() && entry.contains("batch") && entry["batch"].is_array()) {
                const QString id = f.history.startBatch(QStringLiteral("fuzz"));
                for (const Json& element : entry["batch"])
                    if (const auto action = actionOf(element))
                        f.history.addToBatch(id, *action);
                try {
                    f.history.commitBatch(id, QStringLiteral("fuzz"));
                } catch (const BusinessRuleException&) {
                    // An invalid batch action is refused as such.
                }
            } else if (const auto action = actionOf(entry)) {
                f.history.recordGlobalAction(*action);
                singles.push_back(*action);
            }
        }
        for (int round = 0; round < 2; ++round) {
            while (f.history.canUndo())
                if (auto fault = check(f.undo(), "UNDO_FAILED"))
                    return fault;
            while (f.history.canRedo())
                if (auto fault = check(f.redo(), "REDO_FAILED"))
                    return fault;
        }
        if (f.history.isReplaying())
            return "the replay flag stayed set";
    }
    return replayThroughHolder(singles);
}

} // namespace velmora::testing
