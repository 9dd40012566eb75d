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

enum class CommentThreadStatus { open, resolved, archived };

template<> struct EnumInfo<CommentThreadStatus> {
    static constexpr const char* typeName = "CommentThreadStatus";
    static constexpr std::array<const char*, 3> names { "open", "resolved", "archived" };
};

// A question thread on a team play (at one of its frames) or on a team plan. The counters and
// the resolved pair are the backend's; the system writes only the opening columns and status.
class CommentThread {
public:
    struct Fields {
        QString id {};
        QString teamId {};
        QString anchorType {}; // "strategy" or "plan"
        std::optional<QString> strategyId {};
        std::optional<QString> planId {};
        std::optional<int64_t> frameNumber {};
        std::optional<QString> createdBy {};
        DateTime createdAt {};
        CommentThreadStatus status = CommentThreadStatus::open;
        std::optional<QString> resolvedBy {};
        std::optional<DateTime> resolvedAt {};
        int64_t messageCount = 0;
        std::optional<DateTime> lastMessageAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    CommentThread() = default;
    explicit CommentThread(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const QString& anchorType() const { return m.anchorType; }
    const std::optional<QString>& strategyId() const { return m.strategyId; }
    const std::optional<QString>& planId() const { return m.planId; }
    const std::optional<int64_t>& frameNumber() const { return m.frameNumber; }
    const std::optional<QString>& createdBy() const { return m.createdBy; }
    const DateTime& createdAt() const { return m.createdAt; }
    CommentThreadStatus status() const { return m.status; }
    const std::optional<QString>& resolvedBy() const { return m.resolvedBy; }
    const std::optional<DateTime>& resolvedAt() const { return m.resolvedAt; }
    int64_t messageCount() const { return m.messageCount; }
    const std::optional<DateTime>& lastMessageAt() const { return m.lastMessageAt; }
    const Fields& fields() const { return m; }

    // The strategy id for a "strategy" thread, the plan id otherwise; empty when it is missing.
    QString anchorId() const;
    CommentThread copyWith(CommentThreadStatus status) const;

    // A "team_threads" row; FormatError for a required column that is absent or of another kind.
    static CommentThread fromSupabase(const Json& row);
    // Written only.
    Json toJson() const;

    friend bool operator==(const CommentThread&, const CommentThread&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A readable message; no body when it was deleted or did not decrypt.
class TeamComment {
public:
    struct Fields {
        QString id {};
        QString threadId {};
        QString teamId {};
        std::optional<QString> authorId {};
        std::optional<QString> body {};
        DateTime createdAt {};
        std::optional<DateTime> editedAt {};
        std::optional<DateTime> deletedAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    TeamComment() = default;
    explicit TeamComment(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& threadId() const { return m.threadId; }
    const QString& teamId() const { return m.teamId; }
    const std::optional<QString>& authorId() const { return m.authorId; }
    const std::optional<QString>& body() const { return m.body; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& editedAt() const { return m.editedAt; }
    const std::optional<DateTime>& deletedAt() const { return m.deletedAt; }
    const Fields& fields() const { return m; }

    // Written only.
    Json toJson() const;

    friend bool operator==(const TeamComment&, const TeamComment&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A "team_thread_messages" row as the backend keeps it; never stored locally.
struct EncryptedTeamComment {
    QString id;
    QString threadId;
    QString teamId;
    std::optional<QString> authorId;
    std::optional<QString> encryptedBody; // base64 of ciphertext and tag
    std::optional<QString> bodyNonce;
    int64_t gskVersion = 1;
    DateTime createdAt;
    std::optional<DateTime> editedAt;
    std::optional<DateTime> deletedAt;

    // FormatError for a required column that is absent or of another kind; the byte columns
    // fail as pgByteaToBase64 does.
    static EncryptedTeamComment fromSupabase(const Json& row);
    friend bool operator==(const EncryptedTeamComment&, const EncryptedTeamComment&) = default;
};

} // namespace velmora
