#pragma once

#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <cstddef>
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

    OwnedShare copyWith(const Changes& changes) const;

    // 12 keys in field order, null for absent values.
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

} // namespace velmora
