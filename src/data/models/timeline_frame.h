#pragma once

#include "data/models/history_action.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/object_state.h"
#include "data/models/shared_value.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// One keyframe of one branch: the state of every object, the per-frame undo entries, the
// ball-to-player links (opaque maps by ball id) and the time to the next keyframe. It has no
// id of its own: branchId and frameNumber identify it.
class TimelineFrame {
public:
    static constexpr int64_t defaultDuration = 1000;

    struct Fields {
        int64_t frameNumber = 0;
        Shared<ObjectStateMap> objectStates {};
        std::vector<HistoryAction> undoStack {};
        std::vector<HistoryAction> redoStack {};
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        int64_t duration = defaultDuration; // milliseconds
        std::optional<QString> branchId {}; // a missing id stays missing
        JsonMap magnetismLinks {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<int64_t> frameNumber {};
        std::optional<ObjectStateMap> objectStates {};
        std::optional<std::vector<HistoryAction>> undoStack {};
        std::optional<std::vector<HistoryAction>> redoStack {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<int64_t> duration {};
        CopyArg<QString> branchId {};
        std::optional<JsonMap> magnetismLinks {};
    };

    TimelineFrame() = default;
    explicit TimelineFrame(Fields fields)
        : m(std::move(fields))
    {
    }

    // Frame 0 of "main", created now, with nothing in it and a duration of 1000 ms.
    static TimelineFrame createEmpty();

    int64_t frameNumber() const { return m.frameNumber; }
    const ObjectStateMap& objectStates() const { return *m.objectStates; }
    const std::vector<HistoryAction>& undoStack() const { return m.undoStack; }
    const std::vector<HistoryAction>& redoStack() const { return m.redoStack; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    int64_t duration() const { return m.duration; }
    const std::optional<QString>& branchId() const { return m.branchId; }
    const JsonMap& magnetismLinks() const { return m.magnetismLinks; }

    TimelineFrame copyWith(Changes changes) const;

    Json toJson() const;
    static TimelineFrame fromJson(const Json& json);

    friend bool operator==(const TimelineFrame&, const TimelineFrame&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A list of frames to a JSON array and back, order kept.
struct TimelineFrameListConverter {
    static Json toJson(const std::vector<TimelineFrame>& frames);
    static std::vector<TimelineFrame> fromJson(const Json& json);
};

} // namespace velmora
