#pragma once

#include "core/async/task.h"
#include "data/services/update/update_feed.h"
#include "data/services/update/update_trust.h"

#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace velmora {

// Fetches a channel's signature, manifest and release list with hard size limits, and proves
// them in a fixed order (signature over the exact bytes first, then the manifest's fields, the
// replay guard and the release list's size and digest). No state between fetches. UI thread.
class UpdateFeedClient {
public:
    static constexpr qint64 kSignatureLimit = 1024;
    static constexpr qint64 kManifestLimit = 16384;
    static constexpr qint64 kFeedLimit = 4194304;

    // Throws ArgumentError ("baseUrl": "must be https") unless the address is https, or http on
    // localhost, 127.0.0.1 or ::1. The path gains a final slash.
    UpdateFeedClient(QUrl baseUrl, UpdateTrust trust);
    ~UpdateFeedClient();

    const QUrl& baseUrl() const { return m_baseUrl; }
    const UpdateTrust& trust() const { return m_trust; }
    // Throws ArgumentError ("channel") unless it matches ^[a-z0-9-]{1,32}$.
    QUrl channelUrl(const QString& channel) const;
    // A verified release, or UpdateFailure.
    Task<VerifiedRelease> fetch(QString channel, std::optional<QString> lastAcceptedGeneratedAt);
    void close();

    // Whether a base address passes the transport rule (shared with the downloads).
    static bool allowedTransport(const QUrl& url);

private:
    Task<QByteArray> fetchBounded(QUrl url, qint64 limit);

    QUrl m_baseUrl;
    UpdateTrust m_trust;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace velmora
