#pragma once

#include "domain/document/frame_json_cache.h"
#include "domain/document/live_document.h"
#include "domain/document/strategy_save_pipeline.h"

#include "core/async/async_mutex.h"
#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class CoordinateSystemComponent;
class StorageRepository;
struct EditorViewport;
struct TransformState;

// Writes the editor's view into a play's metadata: zoom, pan (in pixels and field-normalised),
// rotation and the object scale always; the visible part of the canvas and its shift only when
// the viewport is known and the scale is greater than 0 (a NaN scale is not).
void writeViewSettings(Json& metadata, const TransformState& transform,
    const CoordinateSystemComponent& coordinates, const std::optional<EditorViewport>& viewport,
    double globalObjectScale);

// The live document with its save pipeline, installed over `currentStrategyProvider` with
// `currentStrategyOverride()`. Each edit re-arms two timers: 300 ms later the map is written as
// JSON text into the crash-backup box, 3 s later a full save writes the editor's keyframes,
// branches and view into the map, computes the snapshot, checksum and next version on a worker
// (the version rises only when the content changed) and writes the play and its library entry.
// 30 s after a full save the storage is flushed, and 30 s after one that changed the content the
// saved play goes to the cloud sync and the shares of it are refreshed (never for templates or
// received shares). Saves wait while a canvas gesture runs. One lock serialises the backup write
// and the full save. Team copies are never saved. Failures end in the save status, never reach
// the caller. Timers run on Scheduler::current(). UI thread only.
class CurrentStrategy final : public LiveDocumentNotifier {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds lightSaveDelay { 300 };
    static constexpr Milliseconds fullSaveDelay { 3000 };
    static constexpr Milliseconds deferredFlushDelay { 30000 };
    static constexpr Milliseconds cloudSyncDelay { 30000 };

    // Computes a save off the UI thread; the request is the worker's own copy.
    using SaveWorker = std::function<Task<StrategySaveResult>(StrategySaveRequest)>;
    // The default worker: computeStrategySave through runOffThread.
    static SaveWorker backgroundWorker();

    explicit CurrentStrategy(SaveWorker worker = backgroundWorker());

    void setInteractionActive() override;
    void setInteractionIdle() override;
    void beginLoading() override;
    void disableAutoSave() override;
    void keyframesLoaded() override;
    void initializeSaveBaseline() override;
    void flushPendingCacheInvalidations() override;
    Task<void> saveImmediately() override;
    Task<void> flushToDisk() override;
    void syncToCloud(bool force = false) override;
    void cancelAutoSave() override;
    void keepLoadFailureUnsaved() override;
    void editorClosed(Task<void> lastSave) override;

    // For tests and diagnostics.
    const FrameJsonCache& frameJsonCache() const { return m_frameJsonCache; }
    const FrameJsonCache& preparedFrameJson() const { return m_preparedFrameJson; }
    const std::optional<QString>& baselineChecksum() const { return m_baselineChecksum; }
    bool isAutoSaveDisabled() const { return m_autoSaveDisabled; }
    bool isSaveHeldBack() const { return m_saveHeldBack; }
    bool isCloudSyncPending() const { return m_cloudSyncPending; }

protected:
    void scheduleSaveFor(const std::shared_ptr<Json>& map) override;
    void onDisposed() override;

private:
    void armSaveTimers();
    void scheduleDeferredFlush();
    void scheduleCloudSync();
    Task<void> performLightSave();
    Task<void> performSave(bool force, std::optional<int> generation);
    Task<void> persist(StrategySaveResult result);
    Task<void> deferredFlush();
    void writeEditorsIntoStore();
    // Which of the map's keyframes the prepared maps were found equal to, for as long as the
    // map's "frames" list stays as it was then (its generation): the baseline need not compare
    // them again.
    struct PreparedMatch {
        int framesGeneration = -1;
        std::vector<std::shared_ptr<const Json>> equalAt;
    };
    // Writes the frame store's keyframes and branches and the view settings into `map`; false
    // (nothing written) when the store is empty but the map has keyframes. `match` names the
    // keyframes known to be written already.
    bool syncLiveState(Json& map, const PreparedMatch* match = nullptr);
    void captureViewSettings(Json& map);
    void dropPreparedFrameJson();
    Task<std::shared_ptr<StorageRepository>> storage();
    void setStatus(const std::function<void(class SaveStatusNotifier&)>& change);
    // The save status error of a play that could not be read whole.
    void refuseUnreadableSave();
    bool statusIsSaved();

    SaveWorker m_worker;
    TimerHandle m_fullSaveTimer;
    TimerHandle m_lightSaveTimer;
    TimerHandle m_deferredFlushTimer;
    TimerHandle m_cloudSyncTimer;
    AsyncMutex m_saveLock;
    FrameJsonCache m_frameJsonCache;
    // The loaded keyframes' maps, made while the editor waited after loading them; the baseline
    // takes them over.
    FrameJsonCache m_preparedFrameJson;
    PreparedMatch m_preparedMatch;
    // Raised when the prepared maps are dropped, so that a preparation still queued does nothing.
    int m_prepareGeneration = 0;
    // The keyframes syncLiveState last wrote into the map, as the cache holds them.
    std::vector<std::shared_ptr<const Json>> m_syncedFrames;
    std::optional<QString> m_baselineChecksum;
    // The loaded document, until a save has worked out its checksum (m_baselineChecksum none).
    std::shared_ptr<const SaveBaseline> m_pendingBaseline;
    std::optional<QString> m_baselineViewSignature;
    bool m_autoSaveDisabled = true;
    int m_saveGeneration = 0;
    bool m_interactionActive = false;
    bool m_saveHeldBack = false;
    bool m_cloudSyncPending = false;
    // The play of the last save that changed the content: what the cloud sync and the share
    // refresh are given (never the live map, which may hold edits not yet saved).
    std::optional<Strategy> m_lastContentSave;
    bool m_strategiesCacheStale = false;
    bool m_templatesCacheStale = false;
    bool m_loadFailed = false;
    // Plays begun loading, so that a closed editor's release leaves a newer play's cache alone.
    int m_loads = 0;
};

// Installs CurrentStrategy (with `worker`) as the live document of a container.
state::Override currentStrategyOverride(
    CurrentStrategy::SaveWorker worker = CurrentStrategy::backgroundWorker());

} // namespace velmora
