#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// How one viewing of a team play ended.
enum class ViewCompletionStatus { viewed, completed, needsClarification };

template<> struct EnumInfo<ViewCompletionStatus> {
    static constexpr const char* typeName = "ViewCompletionStatus";
    static constexpr std::array<const char*, 3> names { "viewed", "completed",
        "needsClarification" };
};

// The status as the backend and the JSON form write it: "viewed", "completed",
// "needs_clarification".
QString viewCompletionWireName(ViewCompletionStatus status);
std::optional<ViewCompletionStatus> viewCompletionFromWireName(const QString& name);

// One viewing of one team play by one player. The start form carries the start time; the
// finished form the end time, its duration, frames and status.
class TeamStrategyView {
public:
    struct Fields {
        QString id {}; // a random UUID made by the tracker
        QString teamId {};
        QString teamStrategyId {};
        QString viewerId {};
        DateTime viewedAt {};
        std::optional<int64_t> viewDurationSeconds {};
        ViewCompletionStatus completionStatus = ViewCompletionStatus::viewed;
        std::optional<int64_t> framesViewed {};
        std::optional<int64_t> totalFrames {};
        std::optional<QString> feedbackText {};
        std::optional<DateTime> feedbackAt {};
        bool isSynced = false;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    TeamStrategyView() = default;
    explicit TeamStrategyView(Fields fields)
        : m(std::move(fields))
    {
    }

    const Fields& fields() const { return m; }
    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const QString& teamStrategyId() const { return m.teamStrategyId; }
    const QString& viewerId() const { return m.viewerId; }
    const DateTime& viewedAt() const { return m.viewedAt; }
    const std::optional<int64_t>& viewDurationSeconds() const { return m.viewDurationSeconds; }
    ViewCompletionStatus completionStatus() const { return m.completionStatus; }
    const std::optional<int64_t>& framesViewed() const { return m.framesViewed; }
    const std::optional<int64_t>& totalFrames() const { return m.totalFrames; }
    const std::optional<QString>& feedbackText() const { return m.feedbackText; }
    const std::optional<DateTime>& feedbackAt() const { return m.feedbackAt; }
    bool isSynced() const { return m.isSynced; }

    // "id", "team_id", "team_strategy_id", "viewer_id", "viewed_at" (UTC ISO-8601).
    Json toInsertMap() const;
    // "view_duration_seconds", "completion_status", "frames_viewed", "total_frames" always
    // (null when missing), then "feedback_text" and "feedback_at" only when present.
    Json toUpdateMap() const;
    // Every field by name, nulls included.
    Json toJson() const;

    friend bool operator==(const TeamStrategyView&, const TeamStrategyView&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
