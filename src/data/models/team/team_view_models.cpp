/*
 * Turns one viewing into the maps sent to the backend, one for its start and one for its end, and
 * into a full JSON form. The maps use snake_case keys and UTC times; the JSON form uses camelCase
 * keys and is the only one of the three that carries isSynced. All of them that hold the status
 * write its wire name, which differs from the enum name for needsClarification.
 */
#include "data/models/team/team_view_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

namespace {

// Indexed by the enum's numeric value in both directions, so the order must be that of
// ViewCompletionStatus. A new status needs its name at the same position.
constexpr std::array<const char*, 3> kWireNames { "viewed", "completed", "needs_clarification" };

// Converts to UTC first, so 14:00 at two hours ahead of UTC is written as 12:00.
Json utcText(const DateTime& value)
{
    return jsonText(value.toUtc().toIso8601());
}

} // namespace

QString viewCompletionWireName(ViewCompletionStatus status)
{
    return QString::fromLatin1(kWireNames[static_cast<std::size_t>(status)]);
}

// The match is exact: "completed" is found at index 1 and gives completed, while the enum name
// "needsClarification" gives none.
std::optional<ViewCompletionStatus> viewCompletionFromWireName(const QString& name)
{
    for (std::size_t i = 0; i < kWireNames.size(); ++i)
        if (name == QLatin1String(kWireNames[i]))
            return static_cast<ViewCompletionStatus>(i);
    return std::nullopt;
}

Json TeamStrategyView::toInsertMap() const
{
    return ObjectWriter(5)
        .add("id", jsonText(m.id))
        .add("team_id", jsonText(m.teamId))
        .add("team_strategy_id", jsonText(m.teamStrategyId))
        .add("viewer_id", jsonText(m.viewerId))
        .add("viewed_at", utcText(m.viewedAt))
        .take();
}

// Carries no id, so the caller has to pick the row to update itself.
Json TeamStrategyView::toUpdateMap() const
{
    ObjectWriter out(6);
    out.add("view_duration_seconds", jsonOptionalInt(m.viewDurationSeconds))
        .add("completion_status", jsonText(viewCompletionWireName(m.completionStatus)))
        .add("frames_viewed", jsonOptionalInt(m.framesViewed))
        .add("total_frames", jsonOptionalInt(m.totalFrames));
    // Feedback keys are left out when there is none, since a null here would be a value to store.
    // The map thus has four to six entries.
    if (m.feedbackText)
        out.add("feedback_text", jsonText(*m.feedbackText));
    if (m.feedbackAt)
        out.add("feedback_at", utcText(*m.feedbackAt));
    return out.take();
}

Json TeamStrategyView::toJson() const
{
    return ObjectWriter(12)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("teamStrategyId", jsonText(m.teamStrategyId))
        .add("viewerId", jsonText(m.viewerId))
        .add("viewedAt", jsonDateTime(m.viewedAt))
        .add("viewDurationSeconds", jsonOptionalInt(m.viewDurationSeconds))
        .add("completionStatus", jsonText(viewCompletionWireName(m.completionStatus)))
        .add("framesViewed", jsonOptionalInt(m.framesViewed))
        .add("totalFrames", jsonOptionalInt(m.totalFrames))
        .add("feedbackText", jsonOptionalText(m.feedbackText))
        .add("feedbackAt", jsonOptionalDateTime(m.feedbackAt))
        .add("isSynced", Json(m.isSynced))
        .take();
}

// isSynced counts here and in operator==, so a view and its synced copy are different values.
std::size_t TeamStrategyView::hash() const
{
    return hashRecord("TeamStrategyView", m.id, m.teamId, m.teamStrategyId, m.viewerId, m.viewedAt,
        m.viewDurationSeconds, m.completionStatus, m.framesViewed, m.totalFrames, m.feedbackText,
        m.feedbackAt, m.isSynced);
}

QString TeamStrategyView::toString() const
{
    return TextForm("TeamStrategyView")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("teamStrategyId", m.teamStrategyId)
        .field("viewerId", m.viewerId)
        .field("viewedAt", m.viewedAt)
        .field("viewDurationSeconds", m.viewDurationSeconds)
        .field("completionStatus", m.completionStatus)
        .field("framesViewed", m.framesViewed)
        .field("totalFrames", m.totalFrames)
        .field("feedbackText", m.feedbackText)
        .field("feedbackAt", m.feedbackAt)
        .field("isSynced", m.isSynced)
        .text();
}

} // namespace velmora
