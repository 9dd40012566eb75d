/*
 * Runs the live strategy document, its save pipeline and its storage inside a test container, with
 * recorders in place of sync and sharing. SetUp swaps the save worker for a callback that counts
 * and keeps its requests; start() then brings the container up, installs the recorders and begins
 * to collect save statuses. A test opens a play map, edits it, moves virtual time on and compares
 * the requests, statuses and stored plays with what it expects. Holding and releasing the worker
 * lets a test act while a computation is still pending.
 */
#pragma once

#include "data/providers/provider_test_support.h"

#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/services/sharing/strategy_codec.h"

#include "domain/document/save_status.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/task.h"
#include "core/json.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora::testing {

// A sync coordinator and a share service that remember what they were given.
struct RecordingSync final : SyncCoordinatorService {
    std::vector<Strategy> queued;
    Task<void> queueUpdate(Strategy strategy) override
    {
        queued.push_back(std::move(strategy));
        return Task<void>::ready();
    }
};

// Answers true for whatever strategy it is given, as if a share existed and had been refreshed.
struct RecordingShares final : OwnedShareService {
    std::vector<Strategy> refreshed;
    Task<bool> updateCloudShareIfExists(QString, Strategy strategy) override
    {
        refreshed.push_back(std::move(strategy));
        return Task<bool>::ready(true);
    }
};

// The live document with its save pipeline over the fixture's storage, on virtual time. The
// worker computes in place by default; `holdWorker` makes the next computations wait until
// `releaseWorker`.
class DocumentTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        overrideWith(currentStrategyOverride([this](StrategySaveRequest request) {
            // Counted and recorded before the hold is looked at, so a held computation already
            // shows in computed and requests.
            ++computed;
            requests.push_back(request);
            if (!m_hold)
                return Task<StrategySaveResult>::ready(computeStrategySave(request));
            // The completer and its request are appended together, so both lists keep the same
            // length and releaseWorker can pair them by index.
            m_waiting.emplace_back();
            m_waitingRequests.push_back(request);
            return m_waiting.back().task();
        }));
    }

    void releaseWorker()
    {
        // The hold is lifted and both lists are moved out before anything completes. A computation
        // requested in the meantime is then answered in place and cannot grow the list being
        // walked.
        m_hold = false;
        auto waiting = std::move(m_waiting);
        auto waitingRequests = std::move(m_waitingRequests);
        for (std::size_t i = 0; i < waiting.size(); ++i)
            waiting[i].complete(computeStrategySave(waitingRequests[i]));
        drainMicrotasks();
    }
    void holdWorker() { m_hold = true; }

    // Container, storage, status listener, sync and share recorders.
    void start()
    {
        sync = std::make_shared<RecordingSync>();
        shares = std::make_shared<RecordingShares>();
        startUp();
        container().notifier(syncCoordinatorProvider)->setState(sync);
        container().notifier(ownedShareServiceProvider)->setState(shares);
        // The subscription is kept in a member because the listener lasts only as long as it does.
        // Statuses from before this point are not in the list.
        m_status = container().listen(
            saveStatusProvider, [this](const std::optional<SaveState>&, const SaveState& next) {
                statuses.push_back(next.status);
            });
        (void)valueOf(roleAwareStorageRepositoryProvider);
    }

    CurrentStrategy& doc()
    {
        // The cast is unchecked and relies on the notifier being the CurrentStrategy that the
        // override in SetUp provides.
        return static_cast<CurrentStrategy&>(*container().notifier(currentStrategyProvider));
    }
    std::shared_ptr<BranchAwareFrameStore> store() { return container().read(frameStoreProvider); }
    SaveState status() { return container().read(saveStatusProvider); }
    std::shared_ptr<StorageRepository> repository()
    {
        return valueOf(roleAwareStorageRepositoryProvider);
    }

    // What the editor screen does to open a play.
    void open(const Json& map)
    {
        // The order matters: loading is announced first, then the document and the frame store
        // both receive the play, and the save baseline is set last, when the two hold the same
        // content.
        doc().beginLoading();
        doc().updateStrategy(map, true);
        const StrategyData data = StrategyCodec::decode(Strategy::fromJson(map));
        store()->loadFromStrategy(data.frames, data.branches);
        doc().initializeSaveBaseline();
    }

    // A new map with the name changed, handed to updateStrategy.
    void rename(const QString& name)
    {
        // Works on a copy, so the document's own map stays as it was until updateStrategy gets the
        // new one. A play must be open, since the document is dereferenced unchecked.
        Json map = *doc().document();
        map["name"] = toJson(name);
        doc().updateStrategy(map);
    }

    std::optional<Strategy> stored(const QString& id)
    {
        return await(repository()->strategies().getStrategy(id));
    }
    std::optional<QString> backup(const QString& id)
    {
        return await(repository()->strategies().readBackup(id));
    }
    void advance(int ms) { scheduler().advance(std::chrono::milliseconds(ms)); }

    // Goes up with each entry in requests, so the two agree unless a test resets one of them.
    int computed = 0;
    std::vector<StrategySaveRequest> requests;
    std::vector<SaveStatus> statuses;
    std::shared_ptr<RecordingSync> sync;
    std::shared_ptr<RecordingShares> shares;

private:
    bool m_hold = false;
    std::vector<Completer<StrategySaveResult>> m_waiting;
    std::vector<StrategySaveRequest> m_waitingRequests;
    state::ProviderSubscription<SaveState> m_status;
};

// A valid play map with one keyframe and one player state.
inline Json playMap(const QString& id = QStringLiteral("strategy_1"))
{
    Json map = play(id, QStringLiteral("Drill"), at("2024-03-01T10:00:00")).toJson();
    map["objects"]["p1"] = parseJson(R"({"id": "p1", "name": "P1", "type": "player",
        "color": 4294901760, "properties": {}, "createdAt": "2024-03-01T10:00:00.000",
        "isGloballyVisible": true})");
    // The state uses the same key, p1, as the object above, which ties the player to its place in
    // the first frame.
    map["frames"][0]["objectStates"]["p1"]
        = parseJson(R"({"position": {"x": 0.5, "y": 0.5}, "rotation": 0.0, "isVisible": true,
            "scale": 1.0, "customProperties": {}})");
    return map;
}

} // namespace velmora::testing
