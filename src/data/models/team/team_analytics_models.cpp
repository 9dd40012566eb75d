/*
 * Reads the results of a statistics call from JSON into typed records and writes records back out
 * as JSON, hash and text. The small readers at the top set the rules for missing and mistyped
 * members, and the fromRpc methods apply them member by member, so the first bad one throws and no
 * partly filled record is returned. StrategyAnalytics reads its two nested lists through the
 * fromRpc of their entry types. Weekly counts and alerts have no JSON reader here and come from
 * code. Copies are made by overlaying changes on a copy of the fields.
 */
#include "data/models/team/team_analytics_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

namespace {

// A count of the result: a JSON integer or nothing (0); 3.0 is refused.
int64_t countOr0(const Json& object, const char* key)
{
    // A null pointer means there is nothing to read. That case gives 0, while a member that is
    // there with the wrong type throws below.
    const Json* value = presentMember(object, key);
    if (!value)
        return 0;
    // The test asks how the number is stored, not what it is worth: 3 and -3 pass, but 3.0 is held
    // as floating point and fails.
    if (!value->is_number_integer())
        throw FormatError(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    // The JSON library stores a parsed non-negative integer as unsigned 64 bits, so the upper
    // bound is tested before the cast. 9223372036854775807 is accepted, and 9223372036854775808
    // throws instead of turning negative.
    if (value->is_number_unsigned()) {
        const uint64_t v = value->get<uint64_t>();
        if (v > static_cast<uint64_t>(INT64_MAX))
            throw FormatError(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
        return static_cast<int64_t>(v);
    }
    // Only signed storage is left here, which fits int64_t without a range test. A negative count
    // is returned as it is.
    return value->get<int64_t>();
}

// An average: any number.
double averageOr0(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return 0.0;
    // Integers count as numbers too, so a whole average sent as 42 is read as 42.0 and not
    // refused.
    if (!value->is_number())
        throw FormatError(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return value->get<double>();
}

// Reads a text without which the record makes no sense, such as an id. Only presence and type are
// tested, so an empty text passes.
QString requiredText(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    // The pointer is tested first, so the type is never asked through null. Absence and a wrong
    // type end in the same error.
    if (!value || !value->is_string())
        throw FormatError(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return toQString(value->get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    return readOptionalString(object, key);
}

std::optional<DateTime> optionalDate(const Json& object, const char* key)
{
    return optionalDateTime(object, key);
}

// Reads a list of records in its given order. R needs a static fromRpc that takes one entry. A
// missing list gives an empty vector, but one bad entry throws out of the loop and discards the
// entries already read.
template<typename R> std::vector<R> entriesOf(const Json& object, const char* key)
{
    std::vector<R> out;
    const Json* list = presentMember(object, key);
    if (!list)
        return out;
    // Must come before the loop: iterating a JSON object would walk through its values, and a
    // plain value would count as a single entry.
    expectArray(*list, key);
    out.reserve(list->size());
    for (const Json& entry : *list)
        out.push_back(R::fromRpc(entry));
    return out;
}

template<typename T> Json jsonList(const std::vector<T>& list)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const T& item : list)
        out.push_back(item.toJson());
    return out;
}

} // namespace

// ---- TeamOverviewStats ----

TeamOverviewStats TeamOverviewStats::empty(const QString& teamId)
{
    // Only the id is set; the zeros come from the initializers in Fields.
    Fields f;
    f.teamId = teamId;
    return TeamOverviewStats(std::move(f));
}

// Missing figures become 0, so a result with no figures at all equals empty() for the same team.
TeamOverviewStats TeamOverviewStats::fromRpc(const Json& result)
{
    expectRecordObject(result, "TeamOverviewStats");
    Fields f;
    // The id is read with a fallback, unlike the ids of list entries, which go through
    // requiredText and throw when absent.
    f.teamId = stringOr(result, "team_id", QString());
    f.totalStrategies = countOr0(result, "total_strategies");
    f.totalViews = countOr0(result, "total_views");
    f.uniqueViewers = countOr0(result, "unique_viewers");
    f.strategiesWithViews = countOr0(result, "strategies_with_views");
    f.avgCompletionRate = averageOr0(result, "avg_completion_rate");
    // strategiesNeedingAttention has no member in the result and keeps its initial 0. A caller who
    // has worked it out adds it with copyWith.
    return TeamOverviewStats(std::move(f));
}

TeamOverviewStats TeamOverviewStats::copyWith(const Changes& c) const
{
    Fields f = m;
    // value_or tells "not given" from zero: an unset totalViews keeps the current 12, while one
    // set to 0 makes it 0.
    f.teamId = c.teamId.value_or(f.teamId);
    f.totalStrategies = c.totalStrategies.value_or(f.totalStrategies);
    f.totalViews = c.totalViews.value_or(f.totalViews);
    f.uniqueViewers = c.uniqueViewers.value_or(f.uniqueViewers);
    f.strategiesWithViews = c.strategiesWithViews.value_or(f.strategiesWithViews);
    f.avgCompletionRate = c.avgCompletionRate.value_or(f.avgCompletionRate);
    f.strategiesNeedingAttention
        = c.strategiesNeedingAttention.value_or(f.strategiesNeedingAttention);
    return TeamOverviewStats(std::move(f));
}

Json TeamOverviewStats::toJson() const
{
    // The keys written are camelCase, whereas fromRpc looks for snake_case. This output is
    // therefore no input for fromRpc: "totalViews" would go unnoticed and the figure would be read
    // as 0.
    return ObjectWriter(7)
        .add("teamId", jsonText(m.teamId))
        .add("totalStrategies", Json(m.totalStrategies))
        .add("totalViews", Json(m.totalViews))
        .add("uniqueViewers", Json(m.uniqueViewers))
        .add("strategiesWithViews", Json(m.strategiesWithViews))
        .add("avgCompletionRate", Json(m.avgCompletionRate))
        .add("strategiesNeedingAttention", Json(m.strategiesNeedingAttention))
        .take();
}

// Covers the same seven fields as the defaulted equality, so equal records give equal hashes.
std::size_t TeamOverviewStats::hash() const
{
    return hashRecord("TeamOverviewStats", m.teamId, m.totalStrategies, m.totalViews,
        m.uniqueViewers, m.strategiesWithViews, m.avgCompletionRate, m.strategiesNeedingAttention);
}

QString TeamOverviewStats::toString() const
{
    return TextForm("TeamOverviewStats")
        .field("teamId", m.teamId)
        .field("totalStrategies", m.totalStrategies)
        .field("totalViews", m.totalViews)
        .field("uniqueViewers", m.uniqueViewers)
        .field("strategiesWithViews", m.strategiesWithViews)
        .field("avgCompletionRate", m.avgCompletionRate)
        .field("strategiesNeedingAttention", m.strategiesNeedingAttention)
        .text();
}

// ---- PlayerViewSummary ----

PlayerViewSummary PlayerViewSummary::fromRpc(const Json& entry)
{
    expectRecordObject(entry, "PlayerViewSummary");
    Fields f;
    // Without a viewer id the entry throws, and as entriesOf does not catch it, the whole
    // StrategyAnalytics result fails with it.
    f.viewerId = requiredText(entry, "viewer_id");
    f.displayName = optionalText(entry, "display_name");
    f.viewCount = countOr0(entry, "view_count");
    f.lastViewed = optionalDate(entry, "last_viewed");
    // The status is kept as plain text and not matched against known names, so a new status from
    // the backend does not make the read fail.
    f.latestStatus = optionalText(entry, "latest_status");
    return PlayerViewSummary(std::move(f));
}

PlayerViewSummary PlayerViewSummary::copyWith(const Changes& c) const
{
    Fields f = m;
    f.viewerId = c.viewerId.value_or(f.viewerId);
    // The optional fields go through apply instead of value_or, because a change must also be able
    // to empty them. With value_or, clearing the name would look the same as leaving it out.
    f.displayName = c.displayName.apply(f.displayName);
    f.viewCount = c.viewCount.value_or(f.viewCount);
    f.lastViewed = c.lastViewed.apply(f.lastViewed);
    f.latestStatus = c.latestStatus.apply(f.latestStatus);
    return PlayerViewSummary(std::move(f));
}

Json PlayerViewSummary::toJson() const
{
    // The number of add calls has to agree with the argument. Absent optional values are still
    // added, so the set of add calls does not depend on the data.
    return ObjectWriter(5)
        .add("viewerId", jsonText(m.viewerId))
        .add("displayName", jsonOptionalText(m.displayName))
        .add("viewCount", Json(m.viewCount))
        .add("lastViewed", jsonOptionalDateTime(m.lastViewed))
        .add("latestStatus", jsonOptionalText(m.latestStatus))
        .take();
}

std::size_t PlayerViewSummary::hash() const
{
    return hashRecord(
        "PlayerViewSummary", m.viewerId, m.displayName, m.viewCount, m.lastViewed, m.latestStatus);
}

QString PlayerViewSummary::toString() const
{
    return TextForm("PlayerViewSummary")
        .field("viewerId", m.viewerId)
        .field("displayName", m.displayName)
        .field("viewCount", m.viewCount)
        .field("lastViewed", m.lastViewed)
        .field("latestStatus", m.latestStatus)
        .text();
}

// ---- ClarificationEntry ----

ClarificationEntry ClarificationEntry::fromRpc(const Json& entry)
{
    expectRecordObject(entry, "ClarificationEntry");
    Fields f;
    // Both ids are required: view_id names the view the request belongs to, and viewer_id is what
    // resolvableBy compares with the user.
    f.viewId = requiredText(entry, "view_id");
    f.viewerId = requiredText(entry, "viewer_id");
    f.displayName = optionalText(entry, "display_name");
    f.feedbackText = optionalText(entry, "feedback_text");
    f.feedbackAt = optionalDate(entry, "feedback_at");
    // resolved_at and resolved_by are read independently of each other. Only the time decides
    // whether the entry is open.
    f.resolvedAt = optionalDate(entry, "resolved_at");
    f.resolvedBy = optionalText(entry, "resolved_by");
    return ClarificationEntry(std::move(f));
}

ClarificationEntry ClarificationEntry::copyWith(const Changes& c) const
{
    Fields f = m;
    f.viewId = c.viewId.value_or(f.viewId);
    f.viewerId = c.viewerId.value_or(f.viewerId);
    f.displayName = c.displayName.apply(f.displayName);
    f.feedbackText = c.feedbackText.apply(f.feedbackText);
    f.feedbackAt = c.feedbackAt.apply(f.feedbackAt);
    // Naming resolvedAt as empty opens the entry again. resolvedBy is left as it was by that, so
    // it needs a change of its own to be cleared as well.
    f.resolvedAt = c.resolvedAt.apply(f.resolvedAt);
    f.resolvedBy = c.resolvedBy.apply(f.resolvedBy);
    return ClarificationEntry(std::move(f));
}

Json ClarificationEntry::toJson() const
{
    return ObjectWriter(7)
        .add("viewId", jsonText(m.viewId))
        .add("viewerId", jsonText(m.viewerId))
        .add("displayName", jsonOptionalText(m.displayName))
        .add("feedbackText", jsonOptionalText(m.feedbackText))
        .add("feedbackAt", jsonOptionalDateTime(m.feedbackAt))
        .add("resolvedAt", jsonOptionalDateTime(m.resolvedAt))
        .add("resolvedBy", jsonOptionalText(m.resolvedBy))
        .take();
}

std::size_t ClarificationEntry::hash() const
{
    // The resolution fields are part of the hash, so an entry and its resolved copy count as
    // different values. Use viewId to recognise the same request across copies.
    return hashRecord("ClarificationEntry", m.viewId, m.viewerId, m.displayName, m.feedbackText,
        m.feedbackAt, m.resolvedAt, m.resolvedBy);
}

QString ClarificationEntry::toString() const
{
    return TextForm("ClarificationEntry")
        .field("viewId", m.viewId)
        .field("viewerId", m.viewerId)
        .field("displayName", m.displayName)
        .field("feedbackText", m.feedbackText)
        .field("feedbackAt", m.feedbackAt)
        .field("resolvedAt", m.resolvedAt)
        .field("resolvedBy", m.resolvedBy)
        .text();
}

// ---- StrategyAnalytics ----

StrategyAnalytics StrategyAnalytics::empty(const QString& strategyId)
{
    // The two lists need no setting, since a default vector is already empty.
    Fields f;
    f.strategyId = strategyId;
    return StrategyAnalytics(std::move(f));
}

// Reads the totals first and the nested lists last; each of them can throw, and the record is
// built only after the final read has succeeded.
StrategyAnalytics StrategyAnalytics::fromRpc(const Json& result)
{
    expectRecordObject(result, "StrategyAnalytics");
    Fields f;
    // A fallback instead of an error, as for team_id in the team figures.
    f.strategyId = stringOr(result, "strategy_id", QString());
    f.totalViews = countOr0(result, "total_views");
    f.uniqueViewers = countOr0(result, "unique_viewers");
    f.avgDurationSeconds = averageOr0(result, "avg_duration_seconds");
    f.completedCount = countOr0(result, "completed_count");
    f.needsClarificationCount = countOr0(result, "needs_clarification_count");
    // The list is taken over as sent. Its length is not compared with unique_viewers, so the two
    // can disagree if the backend sends them so.
    f.viewerBreakdown = entriesOf<PlayerViewSummary>(result, "viewer_breakdown");
    f.clarifications = entriesOf<ClarificationEntry>(result, "clarifications");
    return StrategyAnalytics(std::move(f));
}

StrategyAnalytics StrategyAnalytics::copyWith(const Changes& c) const
{
    Fields f = m;
    f.strategyId = c.strategyId.value_or(f.strategyId);
    f.totalViews = c.totalViews.value_or(f.totalViews);
    f.uniqueViewers = c.uniqueViewers.value_or(f.uniqueViewers);
    f.avgDurationSeconds = c.avgDurationSeconds.value_or(f.avgDurationSeconds);
    f.completedCount = c.completedCount.value_or(f.completedCount);
    f.needsClarificationCount = c.needsClarificationCount.value_or(f.needsClarificationCount);
    // An if instead of value_or spares copying the current list onto itself when nothing changes.
    // A given but empty list is still a change and empties the field.
    if (c.viewerBreakdown)
        f.viewerBreakdown = *c.viewerBreakdown;
    if (c.clarifications)
        f.clarifications = *c.clarifications;
    return StrategyAnalytics(std::move(f));
}

Json StrategyAnalytics::toJson() const
{
    // The lists are written through the toJson of their entries, so a key changed there changes
    // this output too.
    return ObjectWriter(8)
        .add("strategyId", jsonText(m.strategyId))
        .add("totalViews", Json(m.totalViews))
        .add("uniqueViewers", Json(m.uniqueViewers))
        .add("avgDurationSeconds", Json(m.avgDurationSeconds))
        .add("completedCount", Json(m.completedCount))
        .add("needsClarificationCount", Json(m.needsClarificationCount))
        .add("viewerBreakdown", jsonList(m.viewerBreakdown))
        .add("clarifications", jsonList(m.clarifications))
        .take();
}

std::size_t StrategyAnalytics::hash() const
{
    // Both lists take part in order, as they do in equality: the same viewers in another order
    // make a different record.
    return hashRecord("StrategyAnalytics", m.strategyId, m.totalViews, m.uniqueViewers,
        m.avgDurationSeconds, m.completedCount, m.needsClarificationCount, m.viewerBreakdown,
        m.clarifications);
}

QString StrategyAnalytics::toString() const
{
    return TextForm("StrategyAnalytics")
        .field("strategyId", m.strategyId)
        .field("totalViews", m.totalViews)
        .field("uniqueViewers", m.uniqueViewers)
        .field("avgDurationSeconds", m.avgDurationSeconds)
        .field("completedCount", m.completedCount)
        .field("needsClarificationCount", m.needsClarificationCount)
        .field("viewerBreakdown", m.viewerBreakdown)
        .field("clarifications", m.clarifications)
        .text();
}

// ---- WeeklyViewData ----

WeeklyViewData WeeklyViewData::copyWith(
    std::optional<DateTime> weekStart, std::optional<std::array<int64_t, 7>> dailyCounts) const
{
    Fields f = m;
    // The parameters are plain optionals because neither field can be empty: unset means keep, and
    // there is no way to clear.
    if (weekStart)
        f.weekStart = *weekStart;
    // The seven counts are replaced as a whole. To change one day, copy dailyCounts(), edit that
    // element and pass the array back.
    if (dailyCounts)
        f.dailyCounts = *dailyCounts;
    return WeeklyViewData(std::move(f));
}

Json WeeklyViewData::toJson() const
{
    // Built apart from the writer because the counts are bare integers, whereas jsonList needs
    // items with a toJson. The array always has seven elements, zeros included.
    Json counts = Json::array();
    for (int64_t c : m.dailyCounts)
        counts.push_back(c);
    return ObjectWriter(2)
        .add("weekStart", jsonDateTime(m.weekStart))
        .add("dailyCounts", std::move(counts))
        .take();
}

std::size_t WeeklyViewData::hash() const
{
    // The fixed array is copied into a vector for hashRecord, the same kind of list that
    // StrategyAnalytics hands over. The copy keeps the day order, so swapping two days changes the
    // input of the hash.
    const std::vector<int64_t> counts(m.dailyCounts.begin(), m.dailyCounts.end());
    return hashRecord("WeeklyViewData", m.weekStart, counts);
}

QString WeeklyViewData::toString() const
{
    const std::vector<int64_t> counts(m.dailyCounts.begin(), m.dailyCounts.end());
    // Uses a vector copy of the counts, just as hash() does.
    return TextForm("WeeklyViewData")
        .field("weekStart", m.weekStart)
        .field("dailyCounts", counts)
        .text();
}

// ---- AnalyticsAlert ----

AnalyticsAlert AnalyticsAlert::copyWith(const Changes& c) const
{
    Fields f = m;
    f.type = c.type.value_or(f.type);
    f.title = c.title.value_or(f.title);
    f.message = c.message.value_or(f.message);
    f.strategyId = c.strategyId.value_or(f.strategyId);
    // The player is the only field here that can be cleared, which turns an alert about one player
    // into one about the play alone. The rest can only be kept or replaced.
    f.playerId = c.playerId.apply(f.playerId);
    f.createdAt = c.createdAt.value_or(f.createdAt);
    return AnalyticsAlert(std::move(f));
}

Json AnalyticsAlert::toJson() const
{
    // The type is written by its name and not by its number, so the enumerators can be reordered
    // without changing the JSON, as long as the name table moves with them.
    return ObjectWriter(6)
        .add("type", jsonText(enumName(m.type)))
        .add("title", jsonText(m.title))
        .add("message", jsonText(m.message))
        .add("strategyId", jsonText(m.strategyId))
        .add("playerId", jsonOptionalText(m.playerId))
        .add("createdAt", jsonDateTime(m.createdAt))
        .take();
}

std::size_t AnalyticsAlert::hash() const
{
    // The creation time is included, so two alerts with the same wording raised at different times
    // are not equal. Comparing whole alerts will therefore not find repeats.
    return hashRecord(
        "AnalyticsAlert", m.type, m.title, m.message, m.strategyId, m.playerId, m.createdAt);
}

QString AnalyticsAlert::toString() const
{
    return TextForm("AnalyticsAlert")
        .field("type", m.type)
        .field("title", m.title)
        .field("message", m.message)
        .field("strategyId", m.strategyId)
        .field("playerId", m.playerId)
        .field("createdAt", m.createdAt)
        .text();
}

} // namespace velmora
