#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// A live link this user created: where it points, and its two keys sealed with the account's
// data key (kept as the sealed texts). `encryptedShareKey` and `shareKeyNonce` are present
// together or absent together; without them the link cannot be shown again.
class OwnedShare {
public:
    struct Fields {
        QString id {}; // "ownedshare_" + UUID; the key in its box
        QString shareId {};
        QString strategyId {}; // with its "strategy_" prefix
        QString encryptedSsk {};
        QString sskNonce {};
        DateTime createdAt {};
        std::optional<DateTime> lastSyncedAt {};
        std::optional<QString> lastKnownChecksum {};
        QString strategyName {};
        std::optional<QString> shareName {};
        std::optional<QString> encryptedShareKey {};
        std::optional<QString> shareKeyNonce {};
        // Whether the account's cloud row of the record was ever written or read. A record
        // never mirrored that is missing in the cloud is sent up, not taken as removed elsewhere.
        bool mirrored = true;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> shareId {};
        std::optional<QString> strategyId {};
        std::optional<QString> encryptedSsk {};
        std::optional<QString> sskNonce {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> lastSyncedAt {};
        CopyArg<QString> lastKnownChecksum {};
        std::optional<QString> strategyName {};
        CopyArg<QString> shareName {};
        CopyArg<QString> encryptedShareKey {};
        CopyArg<QString> shareKeyNonce {};
        std::optional<bool> mirrored {};
    };

    OwnedShare() = default;
    explicit OwnedShare(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& shareId() const { return m.shareId; }
    const QString& strategyId() const { return m.strategyId; }
    const QString& encryptedSsk() const { return m.encryptedSsk; }
    const QString& sskNonce() const { return m.sskNonce; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& lastSyncedAt() const { return m.lastSyncedAt; }
    const std::optional<QString>& lastKnownChecksum() const { return m.lastKnownChecksum; }
    const QString& strategyName() const { return m.strategyName; }
    const std::optional<QString>& shareName() const { return m.shareName; }
    const std::optional<QString>& encryptedShareKey() const { return m.encryptedShareKey; }
    const std::optional<QString>& shareKeyNonce() const { return m.shareKeyNonce; }
    bool mirrored() const { return m.mirrored; }

    OwnedShare copyWith(const Changes& changes) const;

    // 12 keys in field order, null for absent values; `mirrored` is not part of the map.
    Json toJson() const;
    // Fails on a missing id, shareId, strategyId, encryptedSsk, sskNonce, createdAt or
    // strategyName, and on a value of the wrong kind.
    static OwnedShare fromJson(const Json& json);

    friend bool operator==(const OwnedShare&, const OwnedShare&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// What a recipient may do with a shared play.
struct SharePermissions {
    bool allowCopying = true;
    bool allowEditing = false;

    // "allowCopying", "allowEditing".
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const SharePermissions&, const SharePermissions&) = default;
};

// The state of one live link at a moment.
enum class ShareLifecycle { active, viewLimit, paused, expired, revoked };

template<> struct EnumInfo<ShareLifecycle> {
    static constexpr const char* typeName = "ShareLifecycle";
    static constexpr std::array<const char*, 5> names
        = { "active", "viewLimit", "paused", "expired", "revoked" };
};

// The kind of a failure to open a live link.
enum class ShareError {
    notFound,
    expired,
    revoked,
    viewLimitReached,
    paused,
    decryptionFailed,
    networkError,
    unknown,
};

template<> struct EnumInfo<ShareError> {
    static constexpr const char* typeName = "ShareError";
    static constexpr std::array<const char*, 8> names = { "notFound", "expired", "revoked",
        "viewLimitReached", "paused", "decryptionFailed", "networkError", "unknown" };
};

// What the owner chooses for a new link: its name (only ever sent encrypted), the recipients'
// permissions, an expiry and a view limit (none: never, unlimited).
struct ShareOptions {
    std::optional<QString> name {};
    SharePermissions permissions {};
    std::optional<DateTime> expiresAt {};
    std::optional<int64_t> maxViews {};

    struct Changes {
        CopyArg<QString> name {};
        std::optional<SharePermissions> permissions {};
        CopyArg<DateTime> expiresAt {};
        CopyArg<int64_t> maxViews {};
    };
    ShareOptions copyWith(const Changes& changes) const;
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareOptions&, const ShareOptions&) = default;
};

struct ShareInfo;

// A link as the backend stored it. `shareUrl` carries the link key in its fragment: the value
// is for the owner's screens only, never for logs or errors.
struct ShareResult {
    QString shareId {};
    QString shareUrl {};
    std::optional<DateTime> expiresAt {};
    std::optional<int64_t> maxViews {};
    DateTime createdAt {};

    // From the inserted row's "share_id", "expires_at" and "max_views"; FormatError without a
    // share id.
    static ShareResult fromInsertRow(const Json& row, DateTime createdAt, QString shareUrl);
    // An existing link shown again: its listed values with the rebuilt link.
    static ShareResult ofExisting(const ShareInfo& info, QString shareUrl);
    // The link key text: the fragment of the link.
    QString shareKeyFragment() const;
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareResult&, const ShareResult&) = default;
};

// One link as its owner lists it, read from a `strategy_shares` row.
struct ShareInfo {
    QString id {}; // the row id
    QString shareId {}; // the public id in the link
    QString strategyId {};
    std::optional<QString> strategyName {};
    std::optional<QString> shareName {};
    SharePermissions permissions {};
    std::optional<DateTime> expiresAt {};
    std::optional<int64_t> maxViews {};
    int64_t currentViews = 0;
    int64_t importCount = 0;
    int64_t expiredHits = 0;
    bool isActive = true;
    std::optional<DateTime> revokedAt {};
    DateTime createdAt {};
    std::optional<DateTime> lastAccessedAt {};
    std::optional<DateTime> pausedAt {}; // the shared play's deletion time on the backend

    // FormatError without id, share_id, strategy_id or created_at.
    static ShareInfo fromDatabase(const Json& row);
    // The one rule of a link's state: revoked, expired (an expiry equal to `now` has passed),
    // at its view limit, paused, else active.
    ShareLifecycle lifecycleAt(const DateTime& now) const;
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareInfo&, const ShareInfo&) = default;
};

// One access to a link, read from a `share_access_log` row.
struct ShareAccessEntry {
    QString id {};
    QString shareId {};
    DateTime accessedAt {};
    std::optional<QString> accessorId {};
    QString accessType = QStringLiteral("view");
    std::optional<QString> deviceType {};

    static ShareAccessEntry fromDatabase(const Json& row);
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareAccessEntry&, const ShareAccessEntry&) = default;
};

// A link's current content checksum and whether it serves.
struct ShareChecksumResult {
    std::optional<QString> checksum {};
    bool isValid = false;
    bool isRevoked = false;
    bool isExpired = false;
    bool isPaused = false;

    // Null flags read as false.
    static ShareChecksumResult fromRow(const Json& row);
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareChecksumResult&, const ShareChecksumResult&) = default;
};

} // namespace velmora
