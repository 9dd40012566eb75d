#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace velmora {

// Why something is reported; travels by its wire name ("child_safety", ...).
enum class ReportCategory {
    childSafety,
    illegalContent,
    harassment,
    hate,
    sexual,
    violence,
    personalData,
    impersonation,
    spam,
    ipInfringement,
    other
};
enum class ReportTargetKind { post, profile };
enum class ReportStatus { open, reviewing, decided };
enum class ModerationDecision { noAction, hidden, removed, warned, suspended };
enum class ReportRefusal { notFound, ownContent, duplicate, rateLimited };
enum class BlockRefusal { notFound, self, limit };

QString wireName(ReportCategory value);
QString wireName(ReportTargetKind value);
QString wireName(ReportStatus value);
QString wireName(ModerationDecision value);
// "ReportCategory.spam" and the like.
QString enumText(ReportCategory value);
QString enumText(ReportRefusal value);
QString enumText(BlockRefusal value);
// The English label and its text key.
QString labelOf(ReportCategory value);
QString labelKey(ReportCategory value);

// What a report is about: a post by id, or a profile by handle (without "@").
struct ReportPostTarget {
    QString postId;
    friend bool operator==(const ReportPostTarget&, const ReportPostTarget&) = default;
};
struct ReportProfileTarget {
    QString handle;
    friend bool operator==(const ReportProfileTarget&, const ReportProfileTarget&) = default;
};
using ReportTarget = std::variant<ReportPostTarget, ReportProfileTarget>;

struct ReportSubmitted {
    QString reportId;
    ReportCategory category = ReportCategory::other;
    friend bool operator==(const ReportSubmitted&, const ReportSubmitted&) = default;
};
struct ReportRefused {
    ReportRefusal reason = ReportRefusal::notFound;
    friend bool operator==(const ReportRefused&, const ReportRefused&) = default;
};
using ReportOutcome = std::variant<ReportSubmitted, ReportRefused>;

struct BlockApplied {
    QString blockedId;
    QString handle; // empty when the reply had none
    bool already = false;
    friend bool operator==(const BlockApplied&, const BlockApplied&) = default;
};
struct BlockRefused {
    BlockRefusal reason = BlockRefusal::notFound;
    friend bool operator==(const BlockRefused&, const BlockRefused&) = default;
};
using BlockOutcome = std::variant<BlockApplied, BlockRefused>;

// The reply of report_content for the category sent: submitted with a string "id" and no error,
// else refused by the error text. Throws FormatError for an "error" that is not a string.
ReportOutcome reportOutcomeFromRpc(const Json& reply, ReportCategory category);
// The reply of block_user_by_handle. Throws FormatError for an "error" that is not a string and,
// for a success, a "handle" that is not a string or an "already" that is not a boolean.
BlockOutcome blockOutcomeFromRpc(const Json& reply);

// Text forms: "ReportTarget.post(postId: x)", "ReportOutcome.submitted(reportId: ...)", ...
QString textOf(const ReportTarget& target);
QString textOf(const ReportOutcome& outcome);
QString textOf(const BlockOutcome& outcome);

// One report the user filed, as the backend lists it.
struct CommunityReport {
    QString id;
    ReportTargetKind targetKind = ReportTargetKind::post;
    std::optional<QString> postId;
    std::optional<QString> targetTitle;
    std::optional<QString> targetHandle;
    ReportCategory category = ReportCategory::other;
    std::optional<QString> comment;
    ReportStatus status = ReportStatus::open;
    std::optional<ModerationDecision> decision;
    std::optional<QString> decisionReason;
    DateTime createdAt;
    std::optional<DateTime> decidedAt;

    // Unlisted target kinds, categories and statuses read as post, other and open; a missing
    // one fails; an unlisted or missing decision is none.
    static CommunityReport fromJson(const Json& row);
    Json toJson() const;
    friend bool operator==(const CommunityReport&, const CommunityReport&) = default;
    std::size_t hash() const;
};

// One user the current user blocked.
struct BlockedUser {
    QString blockedId;
    std::optional<QString> handle;
    std::optional<QString> displayName;
    DateTime createdAt;

    static BlockedUser fromJson(const Json& row);
    Json toJson() const;
    friend bool operator==(const BlockedUser&, const BlockedUser&) = default;
    std::size_t hash() const;
};

} // namespace velmora
