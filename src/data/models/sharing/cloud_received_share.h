#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// One row of the table user_received_shares: a live copy the user took, as the user's other
// devices find it. Only the two key columns are sealed (with the data key, no bound text). A
// value.
struct CloudReceivedShare {
    QString id {}; // the record id without "receivedshare_"
    QString userId {};
    QString shareId {};
    QString encryptedShareKey {};
    QString shareKeyNonce {};
    QString cachedStrategyId {}; // the copy on the device that imported it
    std::optional<QString> lastKnownChecksum {};
    std::optional<DateTime> lastSyncedAt {};
    QString importType {};
    DateTime importedAt {};
    DateTime createdAt {};
    int64_t encryptionVersion = 1;

    // The twelve columns by name; last_synced_at and last_known_checksum null when absent.
    Json toJson() const;
    // A missing or null encryption_version reads as 1.
    static CloudReceivedShare fromJson(const Json& json);

    friend bool operator==(const CloudReceivedShare&, const CloudReceivedShare&) = default;
    std::size_t hash() const;
    QString toString() const;
};

struct RemoteReceivedShareMetadata {
    QString id {};
    QString shareId {};
    std::optional<QString> checksum {};

    friend bool operator==(const RemoteReceivedShareMetadata&, const RemoteReceivedShareMetadata&)
        = default;
};

} // namespace velmora
