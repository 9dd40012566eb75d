#pragma once

#include "domain/timeline/frame_duration_entry.h"

#include "data/models/history_action.h"
#include "data/models/json_fwd.h"
#include "data/models/video_reference.h"

#include "core/async/task.h"
#include "core/message_bar.h"
#include "core/state/provider.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class BranchAwareFrameStore;
class EditorHistoryHook;
class Strategy;

// True while keyframes are loaded from the document.
inline const state::StateProvider<bool> frameLoadingStateProvider { state::Lifetime::kept, false };

// The keyframe operations of the timeline: each changes the frame store first, then brings the
// object states, the links, the playback controller, the video anchors, the history and the live
// document in step, in that order. Failures of links and history are swallowed; failures meant
// for the user appear as a message bar on the calling screen (none, or a screen no longer shown:
// no message). Also loads the store from the live document. The state is a change counter for
// dependents. UI thread only.
class FrameOrchestratorNotifier final : public state::Notifier<int> {
public:
    static constexpr int64_t red = 0xFFE53935;
    static constexpr int64_t orange = 0xFFF57C00;
    static constexpr std::chrono::milliseconds settleDelay { 10 };

    // Also offers the keyframe operations to undo and redo (historyFrameEditsProvider).
    int build() override;

    // Appends a keyframe (an index inside the branch appends too: the store only appends, and
    // the appended position is used throughout). Reports and rethrows failures.
    Task<void> addFrame(
        std::shared_ptr<MessageBarHost> context = {}, std::optional<int> index = std::nullopt);
    // Inserts a copy of keyframe `index` after it. Business-rule failures are reported only.
    Task<void> duplicateFrame(int index, std::shared_ptr<MessageBarHost> context = {});
    // Failures are reported, never thrown.
    Task<void> removeFrame(int index, std::shared_ptr<MessageBarHost> context = {},
        bool remapAnchors = true, bool skipValidation = false);
    // The arrival time of keyframe i is the duration of keyframe i - 1.
    std::vector<FrameDurationEntry> setArrivalTime(int index, int64_t ms, TempoScope scope);
    void applyFrameDurations(const std::vector<std::pair<int, int64_t>>& durations,
        std::optional<QString> branchId = std::nullopt);

    // Rebuilds the frame store from the live document; a play without keyframes gets one empty
    // keyframe, written into the document. Keyframes that cannot be read are replaced by one
    // empty keyframe in the store only, and the play is kept from being saved.
    Task<void> reloadFrames();
    // The same right after `handedOver` went to the live document as its map (the editor's
    // open): its keyframes are read from that play instead of decoding the map again.
    Task<void> reloadFrames(Strategy handedOver);

private:
    Task<void> reloadFrom(std::optional<Strategy> handedOver);
    std::shared_ptr<BranchAwareFrameStore> store() const;
    void writeFramesBack();
    void record(const std::function<void(EditorHistoryHook&)>& recorder);
    Task<void> loadFramesFromStrategy(std::optional<Strategy> handedOver);
    void createDefaultFrames(bool writeBack);
    void setLoadingFlags(bool loading);
    std::pair<std::optional<std::vector<VideoTimestamp>>,
        std::optional<std::vector<VideoTimestamp>>>
    anchorsAcross(bool remap, int64_t index, bool insert);
    void publishAnchors(const std::optional<std::vector<VideoTimestamp>>& anchors);
};

inline const state::NotifierProvider<FrameOrchestratorNotifier> frameOrchestratorProvider {
    state::Lifetime::kept
};

} // namespace velmora
