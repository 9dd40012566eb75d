#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// One row of the table user_owned_shares: an owned share as the user's other devices find it.
// The sealed texts are kept exactly as the device that wrote them stored them. The play id
// carries its "strategy_" prefix here; the row holds it without. A value.
struct CloudOwnedShare {
    QString id {}; // the record id without "ownedshare_"
    QString userId {};
    QString shareId {};
    QString encryptedSsk {};
    QString sskNonce {};
    QString strategyId {};
    // The share name sealed with the data key without a bound text.
    std::optional<QString> encryptedShareName {};
    std::optional<QString> shareNameNonce {};
    std::optional<QString> encryptedShareKey {};
    std::optional<QString> shareKeyNonce {};
    std::optional<QString> lastKnownChecksum {};
    std::optional<DateTime> lastSyncedAt {};
    DateTime createdAt {};
    int64_t encryptionVersion = 1;

    // The fourteen columns by name, null for absent values.
    Json toJson() const;
    // Fails without id, user_id, share_id, encrypted_ssk, ssk_nonce, strategy_id or
    // created_at; a missing encryption_version reads as 1.
    static CloudOwnedShare fromJson(const Json& json);

    friend bool operator==(const CloudOwnedShare&, const CloudOwnedShare&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// What the owned-share pass needs of each of the user's rows, without fetching the row.
struct RemoteOwnedShareMetadata {
    QString id {};
    QString shareId {};
    std::optional<QString> checksum {};
    QString strategyId {}; // with "strategy_"
    bool hasShareKey = false; // the row carries a sealed link key

    friend bool operator==(const RemoteOwnedShareMetadata&, const RemoteOwnedShareMetadata&)
        = default;
};

} // namespace velmora
