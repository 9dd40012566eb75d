#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

// The update state of one received share, as the last update check found it.
enum class ShareUpdateStatus {
    upToDate,
    updateAvailable,
    staticCopy,
    shareRevoked,
    shareExpired,
    offline,
    error,
    shareDeleted,
    sharePaused,
};

template<> struct EnumInfo<ShareUpdateStatus> {
    static constexpr const char* typeName = "ShareUpdateStatus";
    static constexpr std::array<const char*, 9> names
        = { "upToDate", "updateAvailable", "staticCopy", "shareRevoked", "shareExpired", "offline",
              "error", "shareDeleted", "sharePaused" };
};

// Where a kept copy of a shared play came from. A live copy also holds the share's link key
// sealed with the account's data key and the checksum of the content it last took; a static
// copy holds neither.
class ReceivedShare {
public:
    struct Fields {
        QString id {}; // "receivedshare_" + UUID; the key in its box
        QString shareId {};
        std::optional<QString> encryptedShareKey {};
        std::optional<QString> shareKeyNonce {};
        QString cachedStrategyId {};
        std::optional<QString> lastKnownChecksum {};
        QString originalName {};
        DateTime receivedAt {};
        std::optional<DateTime> lastUpdateCheck {};
        bool isLiveUpdating = false;
        std::optional<QString> ownerDisplayName {};
        bool hasUpdateAvailable = false;
        // Whether the account's cloud row of the record was ever written or read. A record
        // never mirrored that is missing in the cloud is sent up, not taken as removed elsewhere.
        bool mirrored = true;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> shareId {};
        CopyArg<QString> encryptedShareKey {};
        CopyArg<QString> shareKeyNonce {};
        std::optional<QString> cachedStrategyId {};
        CopyArg<QString> lastKnownChecksum {};
        std::optional<QString> originalName {};
        std::optional<DateTime> receivedAt {};
        CopyArg<DateTime> lastUpdateCheck {};
        std::optional<bool> isLiveUpdating {};
        CopyArg<QString> ownerDisplayName {};
        std::optional<bool> hasUpdateAvailable {};
        std::optional<bool> mirrored {};
    };

    ReceivedShare() = default;
    explicit ReceivedShare(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& shareId() const { return m.shareId; }
    const std::optional<QString>& encryptedShareKey() const { return m.encryptedShareKey; }
    const std::optional<QString>& shareKeyNonce() const { return m.shareKeyNonce; }
    const QString& cachedStrategyId() const { return m.cachedStrategyId; }
    const std::optional<QString>& lastKnownChecksum() const { return m.lastKnownChecksum; }
    const QString& originalName() const { return m.originalName; }
    const DateTime& receivedAt() const { return m.receivedAt; }
    const std::optional<DateTime>& lastUpdateCheck() const { return m.lastUpdateCheck; }
    bool isLiveUpdating() const { return m.isLiveUpdating; }
    const std::optional<QString>& ownerDisplayName() const { return m.ownerDisplayName; }
    bool hasUpdateAvailable() const { return m.hasUpdateAvailable; }
    bool mirrored() const { return m.mirrored; }

    ReceivedShare copyWith(const Changes& changes) const;

    // 11 keys in field order; `hasUpdateAvailable` and `mirrored` are not part of the map. The map
    // has no reader: records are kept in their box form only.
    Json toJson() const;

    friend bool operator==(const ReceivedShare&, const ReceivedShare&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The outcome of one update check of a received share: the new checksum only with
// `updateAvailable` (empty when the server has none), the failure's text only with `error`.
struct ShareUpdateResult {
    ShareUpdateStatus status = ShareUpdateStatus::upToDate;
    std::optional<QString> newChecksum {};
    std::optional<QString> errorMessage {};

    static ShareUpdateResult of(ShareUpdateStatus status) { return { status, {}, {} }; }
    static ShareUpdateResult updateAvailable(QString newChecksum)
    {
        return { ShareUpdateStatus::updateAvailable, std::move(newChecksum), {} };
    }
    static ShareUpdateResult error(QString message)
    {
        return { ShareUpdateStatus::error, {}, std::move(message) };
    }

    // "status" (the status's name), "newChecksum", "errorMessage".
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ShareUpdateResult&, const ShareUpdateResult&) = default;
};

} // namespace velmora
