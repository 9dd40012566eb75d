/*
 * Holds the timeline's playback and view settings as a value with no setters. A writer fills a
 * Changes with just the fields to alter, passes it to copyWith and gets a new state back; readers
 * use the getters. Speed and loop mode are fixed answers rather than stored fields, so Changes has
 * no entry for them.
 */
#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_map.h"
#include "data/models/timeline_branch.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

// The names below stand in enumerator order, so paused, value 2, matches names[2]; a new
// enumerator needs its name at the same place and a larger array size.
enum class TimelinePlaybackState { stopped, playing, paused, scrubbing };
template<> struct EnumInfo<TimelinePlaybackState> {
    static constexpr const char* typeName = "TimelinePlaybackState";
    static constexpr std::array<const char*, 4> names
        = { "stopped", "playing", "paused", "scrubbing" };
};

enum class TimelineLoopMode { none };
template<> struct EnumInfo<TimelineLoopMode> {
    static constexpr const char* typeName = "TimelineLoopMode";
    static constexpr std::array<const char*, 1> names = { "none" };
};

// What the playback controller publishes. Equality leaves out only the performance figures, which
// change on every tick; the hash also leaves out the branch records.
class TimelineState {
public:
    // An empty optional means keep the current value, so a default Changes yields an equal copy.
    struct Changes {
        std::optional<double> animationDuration {};
        std::optional<TimelineBranchMap> branches {};
        std::optional<bool> headerCollapsed {};
        std::optional<JsonMap> performanceMetrics {};
        std::optional<int> playbackDirection {};
        std::optional<double> playbackPosition {};
        std::optional<TimelinePlaybackState> playbackState {};
        std::optional<bool> showBranchView {};
    };

    TimelineState() = default;

    TimelinePlaybackState playbackState() const { return m_playbackState; }
    double playbackSpeed() const { return 1.0; }
    TimelineLoopMode loopMode() const { return TimelineLoopMode::none; }
    double playbackPosition() const { return m_playbackPosition; }
    double animationDuration() const { return m_animationDuration; }
    int playbackDirection() const { return m_playbackDirection; }
    // This and branches() return references into the state, so they must not outlive it; calling
    // either on a temporary from copyWith and keeping the reference leaves it dangling.
    const JsonMap& performanceMetrics() const { return m_performanceMetrics; }
    const TimelineBranchMap& branches() const { return m_branches; }
    bool showBranchView() const { return m_showBranchView; }
    bool headerCollapsed() const { return m_headerCollapsed; }

    TimelineState copyWith(const Changes& changes) const;

    friend bool operator==(const TimelineState& a, const TimelineState& b);
    std::size_t hash() const;
    // "TimelineState(state: TimelinePlaybackState.stopped, speed: 1.0x)".
    QString toString() const;

private:
    TimelinePlaybackState m_playbackState = TimelinePlaybackState::stopped;
    double m_playbackPosition = 0.0;
    double m_animationDuration = 1000.0;
    int m_playbackDirection = 1;
    JsonMap m_performanceMetrics {};
    TimelineBranchMap m_branches {};
    bool m_showBranchView = false;
    bool m_headerCollapsed = false;
};

} // namespace velmora
