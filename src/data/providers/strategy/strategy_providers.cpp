#include "data/providers/strategy/strategy_providers.h"

#include "data/data_helpers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/strategy_codec.h"
#include "data/services/sync/internal/sync_item_rules.h"

#include "domain/document/save_status.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/global_object_scale.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/async/run_off_thread.h"
#include "core/errors/error_cause.h"
#include "core/errors/storage_quota.h"
#include "core/json_copies.h"
#include "core/platform_errors.h"

#include <unordered_set>
#include <utility>

namespace velmora {

namespace {

using Repository = std::shared_ptr<StorageRepository>;

bool isTeamCopy(const Json& map)
{
    const auto metadata = map.find("metadata");
    if (metadata == map.end() || !metadata->is_object())
        return false;
    const auto flag = metadata->find("isTeamCopy");
    return flag != metadata->end() && flag->is_boolean() && flag->get<bool>();
}

bool isNonEmptyString(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// The texts of the failures the state container raises when a holder is disposed mid-save.
bool isDisposalError(const QString& text)
{
    return text.contains(QLatin1String("Cannot call onDispose"))
        || text.contains(QLatin1String("after a provider was dispose"))
        || text.contains(QLatin1String("The state holder was disposed"));
}

// The work a save hands on without waiting; each swallows its own failures.
Task<void> clearBackupLater(Repository repository, QString id)
{
    try {
        co_await repository->strategies().clearBackup(id);
    } catch (...) {
    }
}

Task<void> queueCloudUpdate(std::shared_ptr<SyncCoordinatorService> coordinator, Strategy play)
{
    try {
        co_await coordinator->queueUpdate(play);
    } catch (...) {
    }
}

Task<void> refreshShares(std::shared_ptr<OwnedShareService> shares, Strategy play)
{
    try {
        co_await shares->updateCloudShareIfExists(play.id(), play);
    } catch (...) {
    }
}

} // namespace

CurrentStrategy::SaveWorker CurrentStrategy::backgroundWorker()
{
    return [](StrategySaveRequest request) {
        return runOffThread(
            [](StrategySaveRequest copy) { return computeStrategySave(std::move(copy)); },
            std::move(request));
    };
}

CurrentStrategy::CurrentStrategy(SaveWorker worker)
    : m_worker(std::move(worker))
{
}

state::Override currentStrategyOverride(CurrentStrategy::SaveWorker worker)
{
    return currentStrategyProvider.overrideWith(
        [worker = std::move(worker)]() -> std::shared_ptr<LiveDocumentNotifier> {
            return std::make_shared<CurrentStrategy>(worker);
        });
}

// ---- status and collaborators

void CurrentStrategy::setStatus(const std::function<void(SaveStatusNotifier&)>& change)
{
    try {
        change(*ref().notifier(saveStatusProvider));
    } catch (...) {
        // A disposed status holder never breaks a save.
    }
}

bool CurrentStrategy::statusIsSaved()
{
    try {
        return ref().read(saveStatusProvider).status == SaveStatus::saved;
    } catch (...) {
        return false;
    }
}

Task<Repository> CurrentStrategy::storage()
{
    return ref().readFuture(roleAwareStorageRepositoryProvider);
}

// ---- scheduling

void CurrentStrategy::scheduleSaveFor(const std::shared_ptr<Json>& map)
{
    if (m_loadFailed) {
        refuseUnreadableSave();
        return;
    }
    if (m_autoSaveDisabled || !map || isTeamCopy(*map))
        return;
    if (m_interactionActive)
        m_saveHeldBack = true;
    else
        armSaveTimers();
    if (statusIsSaved())
        setStatus([](SaveStatusNotifier& status) { status.setModified(); });
}

void CurrentStrategy::armSaveTimers()
{
    const int generation = m_saveGeneration;
    const std::weak_ptr<const void> alive = keepAlive();
    Scheduler& scheduler = Scheduler::current();
    m_fullSaveTimer.cancel();
    m_fullSaveTimer = scheduler.singleShot(fullSaveDelay, [this, alive, generation] {
        if (alive.lock() && mounted())
            performSave(false, generation);
    });
    m_lightSaveTimer.cancel();
    m_lightSaveTimer = scheduler.singleShot(lightSaveDelay, [this, alive] {
        if (alive.lock() && mounted())
            performLightSave();
    });
}

void CurrentStrategy::scheduleDeferredFlush()
{
    const std::weak_ptr<const void> alive = keepAlive();
    m_deferredFlushTimer.cancel();
    m_deferredFlushTimer = Scheduler::current().singleShot(deferredFlushDelay, [this, alive] {
        if (alive.lock() && mounted()) {
            m_deferredFlushTimer = TimerHandle();
            deferredFlush();
        }
    });
}

void CurrentStrategy::scheduleCloudSync()
{
    const std::weak_ptr<const void> alive = keepAlive();
    m_cloudSyncTimer.cancel();
    m_cloudSyncTimer = Scheduler::current().singleShot(cloudSyncDelay, [this, alive] {
        if (alive.lock() && mounted())
            syncToCloud(false);
    });
}

void CurrentStrategy::cancelAutoSave()
{
    ++m_saveGeneration;
    m_fullSaveTimer.cancel();
    m_fullSaveTimer = TimerHandle();
}

void CurrentStrategy::onDisposed()
{
    for (TimerHandle* timer :
        { &m_fullSaveTimer, &m_lightSaveTimer, &m_deferredFlushTimer, &m_cloudSyncTimer }) {
        timer->cancel();
        *timer = TimerHandle();
    }
}

// ---- hooks

void CurrentStrategy::setInteractionActive()
{
    if (m_interactionActive)
        return;
    m_interactionActive = true;
    if (m_fullSaveTimer.isActive())
        m_saveHeldBack = true;
    for (TimerHandle* timer : { &m_fullSaveTimer, &m_lightSaveTimer, &m_cloudSyncTimer }) {
        timer->cancel();
        *timer = TimerHandle();
    }
}

void CurrentStrategy::setInteractionIdle()
{
    if (!m_interactionActive)
        return;
    m_interactionActive = false;
    if (m_saveHeldBack && !m_autoSaveDisabled) {
        m_saveHeldBack = false;
        armSaveTimers();
    }
    if (m_cloudSyncPending)
        scheduleCloudSync();
}

void CurrentStrategy::beginLoading()
{
    ++m_loads;
    m_autoSaveDisabled = true;
    syncToCloud(true);
    cancelAutoSave();
    m_lightSaveTimer.cancel();
    m_lightSaveTimer = TimerHandle();
    m_saveHeldBack = false;
    m_interactionActive = false;
    m_baselineChecksum.reset();
    m_pendingBaseline.reset();
    m_baselineViewSignature.reset();
    m_frameJsonCache.clear();
    dropPreparedFrameJson();
    m_lastContentSave.reset();
    if (std::exchange(m_loadFailed, false))
        setStatus([](SaveStatusNotifier& status) { status.reset(); });
}

void CurrentStrategy::editorClosed(Task<void> lastSave)
{
    // Only a baseline reads the maps prepared for it, and the closed editor takes none now.
    dropPreparedFrameJson();
    // The keyframes' maps kept for the closed editor's saves go once its last save is done, not
    // when the next play begins loading: opening a play then frees nothing of the one before. A
    // later save of this play works them out again.
    lastSave.then([this, alive = keepAlive(), loads = m_loads](const Task<void>& done) {
        (void)done.error();
        if (mounted() && loads == m_loads)
            m_frameJsonCache.clear();
    });
}

void CurrentStrategy::disableAutoSave()
{
    m_autoSaveDisabled = true;
    cancelAutoSave();
    m_lightSaveTimer.cancel();
    m_lightSaveTimer = TimerHandle();
}

void CurrentStrategy::keepLoadFailureUnsaved()
{
    m_loadFailed = true;
    disableAutoSave();
    refuseUnreadableSave();
}

void CurrentStrategy::refuseUnreadableSave()
{
    // Nothing of this session is stored: the status must not read "saved".
    setStatus([](SaveStatusNotifier& status) {
        status.setError(QString::fromLatin1(unreadablePlaySaveError));
    });
}

void CurrentStrategy::keyframesLoaded()
{
    // The baseline after the first ready frame writes every keyframe's map: they are made here,
    // in the pause the editor's load takes after filling the store, instead of in the first
    // moments the play is shown. A map is kept with the keyframe object it was made from, so a
    // keyframe changed meanwhile is made again by the baseline.
    dropPreparedFrameJson();
    const std::weak_ptr<const void> alive = keepAlive();
    scheduleMicrotask([this, alive, generation = m_prepareGeneration] {
        if (!alive.lock() || !mounted() || generation != m_prepareGeneration)
            return;
        try {
            const auto map = documentMap();
            const auto stored = map ? map->find("frames") : Json::iterator();
            const Json* list
                = map && stored != map->end() && stored->is_array() ? &*stored : nullptr;
            PreparedMatch match { framesGeneration(), {} };
            const std::vector<FrameData> frames = ref().read(frameStoreProvider)->exportAllFrames();
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const std::shared_ptr<const Json>& json = m_preparedFrameJson.jsonFor(frames[i]);
                const bool equal = list && i < list->size() && identicalJson((*list)[i], *json);
                match.equalAt.push_back(equal ? json : nullptr);
            }
            m_preparedMatch = std::move(match);
        } catch (...) {
            dropPreparedFrameJson();
        }
    });
}

void CurrentStrategy::dropPreparedFrameJson()
{
    ++m_prepareGeneration;
    m_preparedFrameJson.clear();
    // Maps made for a baseline that never took them are not counted as the document's.
    m_preparedFrameJson = FrameJsonCache();
    m_preparedMatch = PreparedMatch();
}

void CurrentStrategy::initializeSaveBaseline()
{
    m_frameJsonCache.clear();
    FrameJsonCache prepared;
    prepared.takeFrom(m_preparedFrameJson);
    PreparedMatch match = std::exchange(m_preparedMatch, PreparedMatch());
    dropPreparedFrameJson();
    const auto map = documentMap();
    if (!map)
        return;
    m_baselineChecksum.reset();
    m_pendingBaseline.reset();
    if (m_loadFailed) {
        // The store holds a stand-in for keyframes that could not be read: writing it back (or
        // saving it) would replace the stored play's keyframes.
        m_baselineViewSignature.reset();
        m_saveHeldBack = false;
        return;
    }
    m_frameJsonCache.takeFrom(prepared);
    try {
        if (!syncLiveState(*map, match.framesGeneration == framesGeneration() ? &match : nullptr))
            throw StateError(QStringLiteral("frame store is empty"));
        // Summing the whole play here would hold the first frames of the opened play; the first
        // save sums it on the worker instead, from this copy (the keyframes shared, not copied).
        StrategySaveRequest kept = saveRequestOf(*map, m_syncedFrames, std::nullopt);
        m_pendingBaseline = std::make_shared<const SaveBaseline>(
            SaveBaseline { std::move(kept.liveJson), std::move(*kept.frames) });
        m_baselineViewSignature = StrategyFingerprint::viewSignature(metadataOf(*map));
    } catch (...) {
        m_pendingBaseline.reset();
        m_baselineViewSignature.reset();
    }
    m_autoSaveDisabled = false;
    m_saveHeldBack = false;
}

void CurrentStrategy::flushPendingCacheInvalidations()
{
    try {
        if (m_strategiesCacheStale) {
            m_strategiesCacheStale = false;
            ref().invalidate(strategiesMetadataCacheProvider);
        }
    } catch (...) {
    }
    try {
        if (m_templatesCacheStale) {
            m_templatesCacheStale = false;
            ref().invalidate(templatesMetadataCacheProvider);
        }
    } catch (...) {
    }
}

// ---- saving

Task<void> CurrentStrategy::performLightSave()
{
    const auto map = documentMap();
    if (m_autoSaveDisabled || !map || isTeamCopy(*map) || !isNonEmptyString(*map, "id"))
        co_return;
    QString text;
    QString id;
    try {
        text = QString::fromStdString(dumpJson(*map));
        id = toQString((*map)["id"].get<std::string>());
    } catch (...) {
        co_return;
    }
    const auto alive = keepAlive();
    try {
        const AsyncMutex::Guard guard = co_await m_saveLock.lock();
        if (!mounted())
            co_return;
        const Repository repository = co_await storage();
        if (!mounted())
            co_return;
        if (!repository || !repository->isInitialized())
            throw storageNotInitializedError();
        co_await repository->strategies().writeBackup(id, text);
    } catch (...) {
        const QString failure = causeText(std::current_exception());
        if (mounted() && isStorageQuotaError(failure))
            setStatus([&failure](SaveStatusNotifier& status) { status.setError(failure); });
    }
}

Task<void> CurrentStrategy::saveImmediately()
{
    cancelAutoSave();
    return performSave(true, std::nullopt);
}

Task<void> CurrentStrategy::performSave(bool force, std::optional<int> generation)
{
    if (m_loadFailed) {
        // A retry or a manual save too: the stored play's keyframes are kept.
        refuseUnreadableSave();
        co_return;
    }
    if (m_autoSaveDisabled)
        co_return;
    if (m_interactionActive && !force) {
        m_saveHeldBack = true;
        co_return;
    }
    const auto alive = keepAlive();
    const AsyncMutex::Guard guard = co_await m_saveLock.lock();
    if (!mounted() || m_autoSaveDisabled || (generation && *generation != m_saveGeneration))
        co_return;
    const auto map = documentMap();
    if (!map || isTeamCopy(*map) || !map->contains("id") || !map->contains("name")
        || !map->contains("fieldConfiguration"))
        co_return;
    const int editsBefore = editCount();
    writeEditorsIntoStore();

    try {
        if (!syncLiveState(*map))
            co_return;
        const QString signature = StrategyFingerprint::viewSignature(metadataOf(*map));
        setStatus([](SaveStatusNotifier& status) { status.setSaving(); });

        // The worker gets its own copy, the keyframes as the cache's unchanging maps: edits
        // made meanwhile do not reach this save.
        StrategySaveRequest request
            = saveRequestOf(*map, std::exchange(m_syncedFrames, {}), m_baselineChecksum);
        if (!m_baselineChecksum)
            request.baseline = m_pendingBaseline;
        Task<StrategySaveResult> computing = m_worker(std::move(request));
        StrategySaveResult result = co_await computing;
        if (!mounted())
            co_return;
        if (result.changed || signature != m_baselineViewSignature) {
            const QString savedId = result.savedStrategy.id();
            const int64_t savedVersion = result.savedStrategy.version();
            const Json savedModifiedAt = result.persistedJson["modifiedAt"];
            co_await persist(result);
            if (!mounted())
                co_return;
            // The saved version always goes back into the map, also when edits arrived
            // meanwhile: the next save must number its content above it, never reuse it.
            if (const auto live = documentMap();
                live && live->value("id", Json()) == toJson(savedId)) {
                (*live)["version"] = savedVersion;
                if (editCount() == editsBefore)
                    (*live)["modifiedAt"] = savedModifiedAt;
            }
        }
        m_baselineChecksum = result.newChecksum;
        m_pendingBaseline.reset();
        m_baselineViewSignature = signature;
        if (editCount() == editsBefore)
            setStatus([](SaveStatusNotifier& status) { status.setSaved(); });
        else
            setStatus([](SaveStatusNotifier& status) { status.setModified(); });
    } catch (...) {
        const QString failure = causeText(std::current_exception());
        if (!mounted() || isDisposalError(failure))
            co_return;
        setStatus([&failure](SaveStatusNotifier& status) { status.setError(failure); });
    }
}

Task<void> CurrentStrategy::persist(StrategySaveResult result)
{
    const auto alive = keepAlive();
    const Repository repository = co_await storage();
    if (!mounted())
        co_return;
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    const QString id = result.savedStrategy.id();
    if (result.persistedFrames)
        co_await repository->strategies().updateStrategyRaw(
            id, result.persistedJson, *result.persistedFrames, result.metadataEntry);
    else
        co_await repository->strategies().updateStrategyRaw(
            id, result.persistedJson, result.metadataEntry);
    if (!mounted())
        co_return;
    scheduleDeferredFlush();
    if (result.changed) {
        m_cloudSyncPending = true;
        m_lastContentSave = result.savedStrategy;
        scheduleCloudSync();
        if (!repository->isInitialized())
            throw storageNotInitializedError();
        clearBackupLater(repository, id);
    }
    try {
        if (const auto thumbnails = ref().read(thumbnailServiceProvider)) {
            const Strategy saved = result.savedStrategy;
            const int64_t stamp
                = saved.modifiedAt() ? saved.modifiedAt()->millisecondsSinceEpoch() : 0;
            scheduleMicrotask([thumbnails, saved, stamp] {
                try {
                    thumbnails->generateStrategyThumbnail(stamp, saved);
                } catch (...) {
                }
            });
        }
    } catch (...) {
    }
    if (result.isTemplate())
        m_templatesCacheStale = true;
    else
        m_strategiesCacheStale = true;
}

Task<void> CurrentStrategy::deferredFlush()
{
    const auto alive = keepAlive();
    try {
        const Repository repository = co_await storage();
        if (repository)
            co_await repository->flush();
    } catch (...) {
    }
}

Task<void> CurrentStrategy::flushToDisk()
{
    m_deferredFlushTimer.cancel();
    m_deferredFlushTimer = TimerHandle();
    const auto alive = keepAlive();
    try {
        const Repository repository = co_await storage();
        if (!repository)
            co_return;
        Task<void> storageFlush = Task<void>::ready();
        try {
            storageFlush = repository->flush();
        } catch (...) {
        }
        const Task<void> backups = repository->strategies().flushBackups();
        try {
            co_await storageFlush;
        } catch (...) {
        }
        co_await backups;
    } catch (...) {
    }
}

void CurrentStrategy::syncToCloud(bool force)
{
    if (!m_cloudSyncPending || (m_interactionActive && !force))
        return;
    m_cloudSyncPending = false;
    m_cloudSyncTimer.cancel();
    m_cloudSyncTimer = TimerHandle();
    if (!m_lastContentSave)
        return;
    const Strategy play = *m_lastContentSave;
    if (play.id().startsWith(QLatin1String("template_")) || sync_items::isReceivedShare(play))
        return;
    std::shared_ptr<SyncCoordinatorService> coordinator;
    std::shared_ptr<OwnedShareService> shares;
    try {
        coordinator = ref().read(syncCoordinatorProvider);
        shares = ref().read(ownedShareServiceProvider);
    } catch (...) {
        return;
    }
    scheduleMicrotask([coordinator, play] {
        if (coordinator)
            queueCloudUpdate(coordinator, play);
    });
    scheduleMicrotask([shares, play] {
        if (shares)
            refreshShares(shares, play);
    });
}

// ---- write-back

void CurrentStrategy::writeEditorsIntoStore()
{
    try {
        const auto store = ref().read(frameStoreProvider);
        const auto states = ref().read(objectStateManagerProvider);
        const int index = store->currentFrameIndex();
        const ObjectStateMap current = states->getFrameStates(index);
        if (!current.isEmpty())
            store->updateObjectStates(store->currentBranchId(), index, current);
    } catch (...) {
    }
    try {
        ref().read(magnetismEditorProvider)->saveCurrentLinksToStore();
    } catch (...) {
    }
}

bool CurrentStrategy::syncLiveState(Json& map, const PreparedMatch* match)
{
    const auto store = ref().read(frameStoreProvider);
    const std::vector<FrameData> frames = store->exportAllFrames();
    const auto stored = map.find("frames");
    const std::size_t storedCount = stored != map.end() && stored->is_array() ? stored->size() : 0;
    if (frames.empty() && storedCount > 0)
        return false;

    // A keyframe the map already holds as the store gives it is kept, not copied again: after
    // an open or between saves most of them are.
    Json& list = map["frames"];
    if (!list.is_array())
        list = Json::array();
    std::unordered_set<QString> ids;
    m_syncedFrames.clear();
    m_syncedFrames.reserve(frames.size());
    bool written = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::shared_ptr<const Json>& json = m_frameJsonCache.jsonFor(frames[i]);
        const bool knownEqual
            = match && i < match->equalAt.size() && match->equalAt[i] == json && i < list.size();
        if (i >= list.size()) {
            list.push_back(*json);
            written = true;
        } else if (!knownEqual && !identicalJson(list[i], *json)) {
            list[i] = *json;
            written = true;
        }
        m_syncedFrames.push_back(json);
        ids.insert(frames[i].id());
    }
    auto& held = list.get_ref<Json::array_t&>();
    written = written || held.size() > frames.size();
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(frames.size()), held.end());
    if (written)
        framesChangedInPlace();
    m_frameJsonCache.retainOnly(ids);

    const Strategy encoded = StrategyCodec::encode(
        { frames, store->branches(), StrategyObjectMap(), FieldConfiguration(), JsonMap() });
    map["branches"] = TimelineBranchMapConverter::toJson(encoded.branches());
    captureViewSettings(map);
    return true;
}

void CurrentStrategy::captureViewSettings(Json& map)
{
    try {
        const TransformManagerPtr manager = ref().read(transformManagerProvider);
        writeViewSettings(metadataOf(map), manager->state(), *manager->coordinateSystem(),
            ref().read(currentEditorViewportProvider), ref().read(globalObjectScaleProvider));
    } catch (...) {
    }
}

void writeViewSettings(Json& metadata, const TransformState& transform,
    const CoordinateSystemComponent& coordinates, const std::optional<EditorViewport>& viewport,
    double globalObjectScale)
{
    const FieldConfiguration& field = coordinates.fieldConfiguration();
    const double s = transform.scale;
    const QPointF pan = coordinates.panOffsetToFieldNormalized(transform.panOffset, s);
    metadata["viewport_zoom"] = s;
    metadata["viewport_pan_normalized_x"] = pan.x();
    metadata["viewport_pan_normalized_y"] = pan.y();
    metadata["viewport_rotation"] = transform.rotationAngle;
    metadata["viewport_pan_x"] = transform.panOffset.x();
    metadata["viewport_pan_y"] = transform.panOffset.y();
    metadata["global_object_scale"] = globalObjectScale;
    if (viewport && s > 0.0) {
        const double width = field.baseCanvasWidth() * s;
        const double height = s * field.width() * field.pixelsPerMeter();
        const QRectF clear = viewport->clear();
        const QPointF shift = viewport->clearShift();
        metadata["viewport_view_width"] = clear.width() / width;
        metadata["viewport_view_height"] = clear.height() / height;
        metadata["viewport_view_offset_x"] = shift.x() / width;
        metadata["viewport_view_offset_y"] = shift.y() / height;
    }
}

} // namespace velmora
