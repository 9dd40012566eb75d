#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/team/pg_bytea.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

enum class TeamRole { owner, coach, player };
// `dissolved`: the backend keeps a dissolved team's row a while for its former members.
enum class TeamStatus { active, suspended, archived, dissolved };
enum class TeamMemberStatus { invited, active, suspended, removed };

template<> struct EnumInfo<TeamRole> {
    static constexpr const char* typeName = "TeamRole";
    static constexpr std::array<const char*, 3> names { "owner", "coach", "player" };
};
template<> struct EnumInfo<TeamStatus> {
    static constexpr const char* typeName = "TeamStatus";
    static constexpr std::array<const char*, 4> names { "active", "suspended", "archived",
        "dissolved" };
};
template<> struct EnumInfo<TeamMemberStatus> {
    static constexpr const char* typeName = "TeamMemberStatus";
    static constexpr std::array<const char*, 4> names { "invited", "active", "suspended",
        "removed" };
};

// The role's label in the current language, looked up afresh at each call.
QString displayName(TeamRole role);
// "owner" and "coach" give their roles; anything else (none included) is a player.
TeamRole teamRoleFromRow(const Json* value);

// One team as its row, its local box and its JSON map carry it. The name exists on the backend
// only sealed under the team's group key; `decryptedName` is this device's plain copy and never
// leaves it, except into the device-encrypted local box.
class Team {
public:
    struct Fields {
        QString id {};
        std::optional<QString> ownerId {}; // none once the owner has left
        QString encryptedName {}; // packed column form: base64 of ciphertext and tag
        QString nameNonce {}; // base64 of the 12-byte nonce
        int64_t gskVersion = 1;
        QString gskAlgorithm = QStringLiteral("AES-256-GCM");
        TeamStatus status = TeamStatus::active;
        DateTime createdAt {};
        DateTime updatedAt {};
        std::optional<QString> decryptedName {};
        bool pendingRekey = false;
        bool leaderboardEnabled = false;
        std::optional<DateTime> ownerlessSince {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        CopyArg<QString> ownerId {};
        std::optional<QString> encryptedName {};
        std::optional<QString> nameNonce {};
        std::optional<int64_t> gskVersion {};
        std::optional<TeamStatus> status {};
        CopyArg<QString> decryptedName {};
        std::optional<bool> pendingRekey {};
        std::optional<bool> leaderboardEnabled {};
        CopyArg<DateTime> ownerlessSince {};
    };

    Team() = default;
    explicit Team(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const std::optional<QString>& ownerId() const { return m.ownerId; }
    const QString& encryptedName() const { return m.encryptedName; }
    const QString& nameNonce() const { return m.nameNonce; }
    int64_t gskVersion() const { return m.gskVersion; }
    const QString& gskAlgorithm() const { return m.gskAlgorithm; }
    TeamStatus status() const { return m.status; }
    const DateTime& createdAt() const { return m.createdAt; }
    const DateTime& updatedAt() const { return m.updatedAt; }
    const std::optional<QString>& decryptedName() const { return m.decryptedName; }
    bool pendingRekey() const { return m.pendingRekey; }
    bool leaderboardEnabled() const { return m.leaderboardEnabled; }
    const std::optional<DateTime>& ownerlessSince() const { return m.ownerlessSince; }

    Team copyWith(const Changes& changes) const;

    // A row of "teams". FormatError on a required column that is absent or of another kind,
    // ArgumentError from pgByteaToBase64 when a name column is null.
    static Team fromSupabase(const Json& row);
    // Written only; `decryptedName` stays on the device.
    Json toJson() const;

    friend bool operator==(const Team&, const Team&) = default;
    std::size_t hash() const;
    QString toString() const;

    const Fields& fields() const { return m; }

private:
    Fields m;
};

// One membership of a user in a team.
class TeamMember {
public:
    struct Fields {
        QString id {};
        QString teamId {};
        QString userId {};
        TeamRole role = TeamRole::player;
        TeamMemberStatus status = TeamMemberStatus::invited;
        std::optional<QString> publicKey {}; // base64 of the 32-byte X25519 public key
        QString publicKeyAlgorithm = QStringLiteral("X25519");
        std::optional<QString> wrappedGsk {}; // base64 of ciphertext and tag
        std::optional<QString> gskWrapNonce {};
        std::optional<int64_t> gskVersion {};
        std::optional<QString> gskWrapEphemeralKey {};
        std::optional<QString> invitedBy {};
        DateTime invitedAt {};
        std::optional<DateTime> joinedAt {};
        std::optional<QString> displayName {}; // from the member-names lookup, not the row

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<TeamRole> role {};
        std::optional<TeamMemberStatus> status {};
        CopyArg<QString> publicKey {};
        CopyArg<QString> wrappedGsk {};
        CopyArg<QString> gskWrapNonce {};
        CopyArg<int64_t> gskVersion {};
        CopyArg<QString> gskWrapEphemeralKey {};
        CopyArg<DateTime> joinedAt {};
        CopyArg<QString> displayName {};
    };

    TeamMember() = default;
    explicit TeamMember(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const QString& userId() const { return m.userId; }
    TeamRole role() const { return m.role; }
    TeamMemberStatus status() const { return m.status; }
    const std::optional<QString>& publicKey() const { return m.publicKey; }
    const QString& publicKeyAlgorithm() const { return m.publicKeyAlgorithm; }
    const std::optional<QString>& wrappedGsk() const { return m.wrappedGsk; }
    const std::optional<QString>& gskWrapNonce() const { return m.gskWrapNonce; }
    const std::optional<int64_t>& gskVersion() const { return m.gskVersion; }
    const std::optional<QString>& gskWrapEphemeralKey() const { return m.gskWrapEphemeralKey; }
    const std::optional<QString>& invitedBy() const { return m.invitedBy; }
    const DateTime& invitedAt() const { return m.invitedAt; }
    const std::optional<DateTime>& joinedAt() const { return m.joinedAt; }
    const std::optional<QString>& displayName() const { return m.displayName; }

    TeamMember copyWith(const Changes& changes) const;

    // A row of "team_members"; a missing "invited_at" is the time of reading. FormatError on a
    // required column that is absent or of another kind.
    static TeamMember fromSupabase(const Json& row);
    Json toJson() const;

    friend bool operator==(const TeamMember&, const TeamMember&) = default;
    std::size_t hash() const;
    QString toString() const;

    const Fields& fields() const { return m; }

private:
    Fields m;
};

// One join link of a team as its row and its box carry it. The token itself is never here:
// only its hash, the group key wrapped under the key derived from it, and for its creator the
// token sealed under the creator's data key.
class TeamInvitation {
public:
    struct Fields {
        QString id {};
        QString teamId {};
        QString tokenHash {}; // 64 lower-case hexadecimal digits
        std::optional<QString> encryptedGskForInvite {};
        std::optional<QString> gskInviteNonce {};
        std::optional<int64_t> gskVersionAtCreation {};
        TeamRole role = TeamRole::player;
        int64_t maxUses = 1;
        int64_t currentUses = 0;
        QString createdBy {};
        DateTime createdAt {};
        DateTime expiresAt {};
        std::optional<DateTime> revokedAt {};
        std::optional<QString> encryptedTokenForCreator {};
        std::optional<QString> creatorTokenNonce {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    TeamInvitation() = default;
    explicit TeamInvitation(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const QString& tokenHash() const { return m.tokenHash; }
    const std::optional<QString>& encryptedGskForInvite() const { return m.encryptedGskForInvite; }
    const std::optional<QString>& gskInviteNonce() const { return m.gskInviteNonce; }
    const std::optional<int64_t>& gskVersionAtCreation() const { return m.gskVersionAtCreation; }
    TeamRole role() const { return m.role; }
    int64_t maxUses() const { return m.maxUses; }
    int64_t currentUses() const { return m.currentUses; }
    const QString& createdBy() const { return m.createdBy; }
    const DateTime& createdAt() const { return m.createdAt; }
    const DateTime& expiresAt() const { return m.expiresAt; }
    const std::optional<DateTime>& revokedAt() const { return m.revokedAt; }
    const std::optional<QString>& encryptedTokenForCreator() const
    {
        return m.encryptedTokenForCreator;
    }
    const std::optional<QString>& creatorTokenNonce() const { return m.creatorTokenNonce; }

    // The creator, with both sealed-token columns present.
    bool keepsTokenFor(const QString& userId) const;
    // Not revoked, not yet expired at `time` (strictly before the end), uses left.
    bool isOpenAt(const DateTime& time) const;

    // A row of "team_invitations". FormatError on a required column that is absent or of
    // another kind.
    static TeamInvitation fromSupabase(const Json& row);
    Json toJson() const;

    friend bool operator==(const TeamInvitation&, const TeamInvitation&) = default;
    std::size_t hash() const;
    QString toString() const;

    const Fields& fields() const { return m; }

private:
    Fields m;
};

} // namespace velmora
