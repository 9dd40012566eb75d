/*
 * Translates moderation enums to wire names, labels and text, and turns backend replies and rows
 * into typed outcomes, reports and blocked users. Constant tables indexed by enum value drive both
 * directions: writing looks up the row, reading searches for the word and casts its index back.
 * Table order and enum order therefore have to match. Reading is lenient about unknown words,
 * which get a fallback, but strict about wrong JSON types, which throw.
 */
#include "data/models/community/community_moderation_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <array>
#include <utility>

namespace velmora {

using namespace models_internal;

namespace {

// Three spellings of one category: name feeds enumText and labelKey, wire is what JSON carries,
// and label is the English text for display.
struct CategoryRow {
    const char* name;
    const char* wire;
    const char* label;
};
// Rows stand in the declaration order of ReportCategory: spam has the value 8 and sits at index 8.
// Insert a new category at the same position in both and raise the array size. A size larger than
// the number of rows still compiles and leaves null pointers at the end.
constexpr std::array<CategoryRow, 11> kCategories { {
    { "childSafety", "child_safety", "Involves the safety of a minor" },
    { "illegalContent", "illegal_content", "Illegal content" },
    { "harassment", "harassment", "Harassment or bullying" },
    { "hate", "hate", "Hate or discrimination" },
    { "sexual", "sexual", "Sexual content" },
    { "violence", "violence", "Violence or threats" },
    { "personalData", "personal_data", "Shares someone's personal information" },
    { "impersonation", "impersonation", "Pretends to be someone else" },
    { "spam", "spam", "Spam or misleading" },
    { "ipInfringement", "ip_infringement", "Copyright or trademark" },
    { "other", "other", "Something else" },
} };
// Wire names indexed by ReportTargetKind; the two tables below do the same for ReportStatus and
// ModerationDecision.
constexpr std::array<const char*, 2> kKinds { "post", "profile" };
constexpr std::array<const char*, 3> kStatuses { "open", "reviewing", "decided" };
constexpr std::array<const char*, 5> kDecisions { "no_action", "hidden", "removed", "warned",
    "suspended" };
// Enumerator names for enumText, not reply codes: the backend's "own_content" and "rate_limited"
// are matched separately in reportOutcomeFromRpc.
constexpr std::array<const char*, 4> kReportRefusals { "notFound", "ownContent", "duplicate",
    "rateLimited" };
constexpr std::array<const char*, 3> kBlockRefusals { "notFound", "self", "limit" };

// E appears in no parameter, so callers have to name it. The match is exact and case-sensitive,
// and the index found becomes the enum value: "reviewing" is at index 1 of kStatuses, which is
// ReportStatus::reviewing. An unlisted word gives none, leaving the fallback to the caller.
template<typename E, std::size_t N>
std::optional<E> byWire(const std::array<const char*, N>& names, const QString& wire)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (wire == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The same search over the wire column of kCategories: "personal_data" is found at index 6,
// ReportCategory::personalData.
std::optional<ReportCategory> categoryByWire(const QString& wire)
{
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        if (wire == QLatin1String(kCategories[i].wire))
            return static_cast<ReportCategory>(i);
    }
    return std::nullopt;
}

// A string member, none when missing or null; another type fails.
std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    return readString(*value, key);
}

// Absent text becomes null while an empty text stays "", so the two remain distinct in the written
// JSON.
Json jsonText(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

// Lets the reply readers look up members without checking the type first: a null or a list acts as
// an object with no members and ends as a notFound refusal. The empty object is static because a
// reference to it is returned.
const Json& objectOrEmpty(const Json& reply)
{
    static const Json empty = Json::object();
    return reply.is_object() ? reply : empty;
}

} // namespace

// The value is used as an index without a range check, so it has to be a declared enumerator; the
// other lookups below rely on this too.
QString wireName(ReportCategory value)
{
    return QString::fromLatin1(kCategories[static_cast<std::size_t>(value)].wire);
}
QString wireName(ReportTargetKind value)
{
    return QString::fromLatin1(kKinds[static_cast<std::size_t>(value)]);
}
QString wireName(ReportStatus value)
{
    return QString::fromLatin1(kStatuses[static_cast<std::size_t>(value)]);
}
QString wireName(ModerationDecision value)
{
    return QString::fromLatin1(kDecisions[static_cast<std::size_t>(value)]);
}
QString enumText(ReportCategory value)
{
    return QStringLiteral("ReportCategory.")
        + QString::fromLatin1(kCategories[static_cast<std::size_t>(value)].name);
}
QString enumText(ReportRefusal value)
{
    return QStringLiteral("ReportRefusal.")
        + QString::fromLatin1(kReportRefusals[static_cast<std::size_t>(value)]);
}
QString enumText(BlockRefusal value)
{
    return QStringLiteral("BlockRefusal.")
        + QString::fromLatin1(kBlockRefusals[static_cast<std::size_t>(value)]);
}
QString labelOf(ReportCategory value)
{
    return QString::fromUtf8(kCategories[static_cast<std::size_t>(value)].label);
}
// Built from the enumerator name, not the wire name: childSafety gives
// "community.moderation.category.childSafety". Renaming a table entry changes the text key with
// it.
QString labelKey(ReportCategory value)
{
    return QStringLiteral("community.moderation.category.")
        + QString::fromLatin1(kCategories[static_cast<std::size_t>(value)].name);
}

ReportOutcome reportOutcomeFromRpc(const Json& reply, ReportCategory category)
{
    const Json& map = objectOrEmpty(reply);
    // A null error counts as no error, so {"error": null, "id": "r1"} is a submission. With a real
    // error text beside the id, the error wins. The category in the result is the caller's
    // argument, not read from the reply.
    const std::optional<QString> error = optionalString(map, "error");
    const auto id = map.find("id");
    if (!error && id != map.end() && id->is_string())
        return ReportSubmitted { QString::fromStdString(id->get<std::string>()), category };
    // Comparing an empty optional with a text is false, so a reply with no error falls through
    // these tests.
    if (error == QStringLiteral("own_content"))
        return ReportRefused { ReportRefusal::ownContent };
    if (error == QStringLiteral("duplicate"))
        return ReportRefused { ReportRefusal::duplicate };
    if (error == QStringLiteral("rate_limited"))
        return ReportRefused { ReportRefusal::rateLimited };
    // Catches everything left over: an unknown error code, an empty object, or an id that is not a
    // string, such as {"id": 7}.
    return ReportRefused { ReportRefusal::notFound };
}

BlockOutcome blockOutcomeFromRpc(const Json& reply)
{
    const Json& map = objectOrEmpty(reply);
    const std::optional<QString> error = optionalString(map, "error");
    const auto id = map.find("blocked_id");
    if (!error && id != map.end() && id->is_string()) {
        // Starts with an empty handle and already false, which stand when the reply leaves them
        // out. Both members are read in this branch alone, so a mistyped "already" in a refusal
        // does not throw.
        BlockApplied applied { QString::fromStdString(id->get<std::string>()), QString(), false };
        applied.handle = optionalString(map, "handle").value_or(QString());
        if (const Json* already = presentMember(map, "already")) {
            if (!already->is_boolean())
                throw FormatError(QStringLiteral("already must be a boolean"));
            applied.already = already->get<bool>();
        }
        return applied;
    }
    if (error == QStringLiteral("self"))
        return BlockRefused { BlockRefusal::self };
    if (error == QStringLiteral("limit"))
        return BlockRefused { BlockRefusal::limit };
    // As for reports, unknown codes and replies without a usable blocked_id end here.
    return BlockRefused { BlockRefusal::notFound };
}

// With two alternatives, a failed get_if means the other one is held, so std::get cannot throw. A
// third alternative would need its own branch here and in the two overloads below.
QString textOf(const ReportTarget& target)
{
    if (const auto* post = std::get_if<ReportPostTarget>(&target))
        return QStringLiteral("ReportTarget.post(postId: ") + post->postId + u')';
    return QStringLiteral("ReportTarget.profile(handle: ")
        + std::get<ReportProfileTarget>(target).handle + u')';
}

QString textOf(const ReportOutcome& outcome)
{
    if (const auto* done = std::get_if<ReportSubmitted>(&outcome))
        return QStringLiteral("ReportOutcome.submitted(reportId: ") + done->reportId
            + QStringLiteral(", category: ") + enumText(done->category) + u')';
    return QStringLiteral("ReportOutcome.refused(reason: ")
        + enumText(std::get<ReportRefused>(outcome).reason) + u')';
}

// An empty handle is printed as nothing: "BlockOutcome.blocked(blockedId: u1, handle: , already:
// false)".
QString textOf(const BlockOutcome& outcome)
{
    if (const auto* done = std::get_if<BlockApplied>(&outcome))
        return QStringLiteral("BlockOutcome.blocked(blockedId: ") + done->blockedId
            + QStringLiteral(", handle: ") + done->handle + QStringLiteral(", already: ")
            + (done->already ? QStringLiteral("true") : QStringLiteral("false")) + u')';
    return QStringLiteral("BlockOutcome.refused(reason: ")
        + enumText(std::get<BlockRefused>(outcome).reason) + u')';
}

CommunityReport CommunityReport::fromJson(const Json& row)
{
    expectRecordObject(row, "CommunityReport");
    CommunityReport r;
    r.id = requiredString(row, "id");
    r.targetKind = byWire<ReportTargetKind>(kKinds, requiredString(row, "target_kind"))
                       .value_or(ReportTargetKind::post);
    r.postId = optionalString(row, "post_id");
    r.targetTitle = optionalString(row, "target_title");
    r.targetHandle = optionalString(row, "target_handle");
    r.category = categoryByWire(requiredString(row, "category")).value_or(ReportCategory::other);
    r.comment = optionalString(row, "comment");
    r.status = byWire<ReportStatus>(kStatuses, requiredString(row, "status"))
                   .value_or(ReportStatus::open);
    // Unlike the kind, category and status above, an unlisted decision gets no substitute, so a
    // report does not show a verdict the backend did not give.
    if (const std::optional<QString> decision = optionalString(row, "decision"))
        r.decision = byWire<ModerationDecision>(kDecisions, *decision);
    r.decisionReason = optionalString(row, "decision_reason");
    r.createdAt = requiredDateTime(row, "created_at");
    r.decidedAt = optionalDateTime(row, "decided_at");
    return r;
}

// Uses the column names fromJson reads, with null for absent values. Words replaced on reading are
// not restored: an unlisted category was read as other and is written as "other".
Json CommunityReport::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["target_kind"] = wireName(targetKind).toStdString();
    out["post_id"] = jsonText(postId);
    out["target_title"] = jsonText(targetTitle);
    out["target_handle"] = jsonText(targetHandle);
    out["category"] = wireName(category).toStdString();
    out["comment"] = jsonText(comment);
    out["status"] = wireName(status).toStdString();
    out["decision"] = decision ? Json(wireName(*decision).toStdString()) : Json();
    out["decision_reason"] = jsonText(decisionReason);
    out["created_at"] = createdAt.toIso8601().toStdString();
    out["decided_at"] = decidedAt ? Json(decidedAt->toIso8601().toStdString()) : Json();
    return out;
}

std::size_t CommunityReport::hash() const
{
    return hashRecord("CommunityReport", id, targetKind, postId, targetTitle, targetHandle,
        category, comment, status, decision, decisionReason, createdAt, decidedAt);
}

BlockedUser BlockedUser::fromJson(const Json& row)
{
    expectRecordObject(row, "BlockedUser");
    // The values follow the member order of BlockedUser. handle and display_name have the same
    // type, so swapping them would still compile.
    return { requiredString(row, "blocked_id"), optionalString(row, "handle"),
        optionalString(row, "display_name"), requiredDateTime(row, "created_at") };
}

Json BlockedUser::toJson() const
{
    Json out = Json::object();
    out["blocked_id"] = blockedId.toStdString();
    out["handle"] = jsonText(handle);
    out["display_name"] = jsonText(displayName);
    out["created_at"] = createdAt.toIso8601().toStdString();
    return out;
}

std::size_t BlockedUser::hash() const
{
    return hashRecord("BlockedUser", blockedId, handle, displayName, createdAt);
}

} // namespace velmora
