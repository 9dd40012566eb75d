#pragma once

#include "core/async/task.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

class Strategy;

// The one entry into the strategy byte format: a play as app and web links (deflated,
// base64url, at most 3000 compressed bytes) and as the bare archive payload the cloud, team
// sharing and community publishing store. No state: any number of calls may run at once on any
// thread (the link operations complete at once; await them on the UI thread).
class StrategyEncoderService {
public:
    static constexpr int maxLinkBytes = 3000;

    struct ShareableLinks {
        QString deepLink;
        std::optional<QString> httpsLink; // absent only when the app link carries no data
        QString preferredLink; // httpsLink when present, else deepLink

        friend bool operator==(const ShareableLinks&, const ShareableLinks&) = default;
    };

    // The app link "velmora://open?data=...". Fails with EncodingException STRATEGY_TOO_LARGE
    // when the compressed payload exceeds 3000 bytes; other failures arrive unchanged.
    Task<QString> encodeToDeepLink(const Strategy& strategy, bool canEdit) const;
    // The app link, the web link with the same data, and the preferred one (the web link).
    Task<ShareableLinks> encodeToShareableLinks(const Strategy& strategy, bool canEdit) const;
    // The play of an app or web link and its canEdit flag. Fails only with DecodingException:
    // INVALID_DEEP_LINK, MISSING_DATA, UNSUPPORTED_VERSION, or DECODE_FAILED with the cause.
    Task<std::pair<Strategy, bool>> decodeFromDeepLink(const QString& link) const;

    // The archive payload. Fails only with EncodingException CLOUD_SYNC_ENCODE_FAILED.
    QByteArray encodeStrategyForCloudSync(const Strategy& strategy) const;
    // The play of an archive payload. Fails only with DecodingException
    // CLOUD_SYNC_DECODE_FAILED, whose message ends with the inner error's text.
    Strategy decodeStrategyFromCloudSync(QByteArrayView bytes) const;

    // The steps behind the link operations, for callers that want them without a task.
    static QString deepLinkOf(const Strategy& strategy, bool canEdit);
    static std::pair<Strategy, bool> readDeepLink(const QString& link);
    // The zlib stream of the link payload (level 9), with no size check.
    static QByteArray compressedLinkPayload(const Strategy& strategy, bool canEdit);
};

} // namespace velmora
