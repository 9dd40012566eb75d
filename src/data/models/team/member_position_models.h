#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// The decrypted positions a coach assigned to one member: codes of one sport's catalogue in the
// assigner's order, and an optional note.
class MemberPositionAssignment {
public:
    struct Fields {
        QString teamId {};
        QString userId {};
        QString sport {}; // activity id; empty when the payload named none
        QStringList positionCodes {};
        std::optional<QString> note {};
        std::optional<DateTime> updatedAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    MemberPositionAssignment() = default;
    explicit MemberPositionAssignment(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& teamId() const { return m.teamId; }
    const QString& userId() const { return m.userId; }
    const QString& sport() const { return m.sport; }
    const QStringList& positionCodes() const { return m.positionCodes; }
    const std::optional<QString>& note() const { return m.note; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }

    // Written only.
    Json toJson() const;

    friend bool operator==(const MemberPositionAssignment&, const MemberPositionAssignment&)
        = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One row of "team_member_positions" as read: the sealed payload and its bookkeeping.
struct EncryptedMemberPositions {
    QString teamId;
    QString userId;
    QString encryptedPosition; // base64 of ciphertext and tag
    QString positionNonce;
    int64_t gskVersion = 0;
    std::optional<DateTime> updatedAt;

    // FormatError on a missing or mistyped "team_id", "user_id", "gsk_version" or
    // "assigned_by"; ArgumentError from pgByteaToBase64 for a byte column of another kind.
    static EncryptedMemberPositions fromSupabase(const Json& row);
    friend bool operator==(const EncryptedMemberPositions&, const EncryptedMemberPositions&)
        = default;
};

} // namespace velmora
