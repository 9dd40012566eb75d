/*
 * Fetches a channel's release information and returns it only when every check has passed. The
 * order in fetch carries the trust: a pinned key vouches for the raw manifest bytes, and the
 * manifest's size and digest then vouch for the release list. Neither document is parsed before
 * its bytes have been proven. Each request runs through fetchBounded, which caps the body and
 * turns transport errors into UpdateFailure. After close, further requests fail.
 */
#include "data/services/update/update_feed_client.h"

#include "core/crypto/sha256.h"
#include "core/date_time.h"
#include "core/platform_errors.h"
#include "data/data_helpers.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_http.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Gives error messages the file's name instead of the whole address: "/a/b/manifest.json" becomes
// "manifest.json".
QString lastSegment(const QUrl& url)
{
    return url.path().section(QLatin1Char('/'), -1);
}

} // namespace

// Plain http is accepted only for the local machine's own names, which allows a local server;
// other hosts need https.
bool UpdateFeedClient::allowedTransport(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1")
        || host == QStringLiteral("::1");
}

UpdateFeedClient::UpdateFeedClient(QUrl baseUrl, UpdateTrust trust)
    : m_trust(std::move(trust))
{
    if (!baseUrl.isValid() || !allowedTransport(baseUrl))
        throw ArgumentError(QStringLiteral("must be https"), QStringLiteral("baseUrl"));
    // Resolving a relative address replaces whatever follows the last slash. From "/updates",
    // "beta/" would give "/beta/"; with the slash added it gives "/updates/beta/".
    if (!baseUrl.path().endsWith(QLatin1Char('/')))
        baseUrl.setPath(baseUrl.path() + QLatin1Char('/'));
    m_baseUrl = std::move(baseUrl);
    m_network = new QNetworkAccessManager();
}

UpdateFeedClient::~UpdateFeedClient()
{
    close();
}

void UpdateFeedClient::close()
{
    if (m_network)
        m_network->deleteLater();
    m_network = nullptr;
}

// The channel becomes part of the path and of the release list's file name, so dots, slashes and
// capitals are refused before any request is made.
QUrl UpdateFeedClient::channelUrl(const QString& channel) const
{
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9-]{1,32}\\z"));
    if (!shape.match(channel).hasMatch())
        throw ArgumentError(QStringLiteral("invalid channel"), QStringLiteral("channel"));
    return m_baseUrl.resolved(QUrl(channel + QLatin1Char('/')));
}

Task<QByteArray> UpdateFeedClient::fetchBounded(QUrl url, qint64 limit)
{
    const QString name = lastSegment(url);
    if (!m_network)
        throw UpdateFailure(UpdateStage::check, name + QStringLiteral(": client closed"));
    QNetworkRequest request(url);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Accept", "application/json, text/plain");
    auto buffer = std::make_shared<QByteArray>();
    const UpdateGetLimits limits { 10s, 10s };
    const std::function<void(int, std::optional<qint64>)> onHead
        = [name, limit](int status, std::optional<qint64> declared) {
              if (status != 200)
                  throw UpdateFailure(UpdateStage::check,
                      name + QStringLiteral(": HTTP ") + QString::number(status));
              // A declared length over the limit ends the request before the body is read. The
              // header may be missing, so onChunk counts the real bytes too.
              if (declared && *declared > limit)
                  throw UpdateFailure(UpdateStage::check, name + QStringLiteral(": large"));
          };
    const std::function<void(QByteArrayView)> onChunk
        = [buffer, name, limit](QByteArrayView chunk) {
              buffer->append(chunk);
              // A body of exactly `limit` bytes passes. The buffer can exceed the limit by no more
              // than the chunk that triggers the failure.
              if (buffer->size() > limit)
                  throw UpdateFailure(UpdateStage::check,
                      name + QStringLiteral(": over ") + QString::number(limit)
                          + QStringLiteral(" bytes"));
          };
    try {
        co_await streamUpdateGet(*m_network, request, limits, onHead, onChunk);
    } catch (const UpdateFailure&) {
        // Failures thrown by the callbacks already carry their stage and file name, so they pass
        // through without being wrapped again.
        throw;
    } catch (const std::exception& error) {
        throw UpdateFailure(
            UpdateStage::check, name + QStringLiteral(": ") + platformErrorText(error));
    }
    // The move is explicit because `*buffer` is not a local variable and would otherwise be
    // copied.
    co_return std::move(*buffer);
}

Task<VerifiedRelease> UpdateFeedClient::fetch(
    QString channel, std::optional<QString> lastAcceptedGeneratedAt)
{
    const QUrl url = channelUrl(channel);
    const QByteArray signatureBytes = co_await fetchBounded(
        url.resolved(QUrl(QStringLiteral("manifest.json.sig"))), kSignatureLimit);
    const QByteArray manifestBytes = co_await fetchBounded(
        url.resolved(QUrl(QStringLiteral("manifest.json"))), kManifestLimit);
    // Verification runs on the bytes exactly as received, since parsing and rewriting the JSON
    // could change them. The id of the matching key is kept for comparison with the manifest's own
    // claim below.
    const std::optional<QString> keyId
        = m_trust.verifyAny(manifestBytes, signatureText(signatureBytes));
    if (!keyId)
        throw UpdateFailure(UpdateStage::signature, QStringLiteral("no pinned key signed"));
    SignedUpdateManifest manifest;
    try {
        manifest = parseUpdateManifest(manifestBytes);
    } catch (const std::exception& error) {
        throw UpdateFailure(
            UpdateStage::manifest, QStringLiteral("unreadable: ") + platformErrorText(error));
    }
    if (manifest.schema != 1)
        throw UpdateFailure(
            UpdateStage::manifest, QStringLiteral("schema ") + QString::number(manifest.schema));
    // A signature alone does not tie a manifest to the request: one validly signed for another
    // channel is refused here.
    if (manifest.channel != channel)
        throw UpdateFailure(UpdateStage::manifest, QStringLiteral("channel ") + manifest.channel);
    if (manifest.packId != QStringLiteral("Velmora"))
        throw UpdateFailure(UpdateStage::manifest, QStringLiteral("packId ") + manifest.packId);
    if (manifest.keyId != *keyId)
        throw UpdateFailure(UpdateStage::manifest, QStringLiteral("keyId ") + manifest.keyId);
    // Only lowercase is accepted because the digest is later compared as text with the computed
    // one.
    static const QRegularExpression digestShape(QStringLiteral("^[0-9a-f]{64}\\z"));
    if (!digestShape.match(manifest.feedSha256).hasMatch())
        throw UpdateFailure(UpdateStage::manifest, QStringLiteral("feedSha256 shape"));
    const std::optional<DateTime> generated = DateTime::tryParse(manifest.generatedAt);
    if (!generated)
        throw UpdateFailure(UpdateStage::manifest, QStringLiteral("generatedAt shape"));
    // Stops an older, still validly signed manifest from being served again. If the last accepted
    // time was 12:00, 11:59 is refused, while 12:00 passes so that an unchanged release can be
    // fetched repeatedly.
    if (lastAcceptedGeneratedAt) {
        const std::optional<DateTime> last = DateTime::tryParse(*lastAcceptedGeneratedAt);
        if (last && generated->microsecondsSinceEpoch < last->microsecondsSinceEpoch)
            throw UpdateFailure(UpdateStage::replay,
                manifest.generatedAt + QStringLiteral(" < ") + *lastAcceptedGeneratedAt);
    }
    const QByteArray feedBytes = co_await fetchBounded(
        url.resolved(QUrl(QStringLiteral("releases.") + channel + QStringLiteral(".json"))),
        kFeedLimit);
    // The manifest is already verified, so its size and digest decide whether these bytes are the
    // list that was signed for.
    if (feedBytes.size() != manifest.feedSize)
        throw UpdateFailure(UpdateStage::feed,
            QStringLiteral("size ") + QString::number(feedBytes.size()) + QStringLiteral(" != ")
                + QString::number(manifest.feedSize));
    if (sha256Hex(feedBytes) != manifest.feedSha256)
        throw UpdateFailure(UpdateStage::feed, QStringLiteral("sha256 mismatch"));
    UpdateFeed feed;
    try {
        feed = parseUpdateFeed(feedBytes);
    } catch (const std::exception& error) {
        throw UpdateFailure(
            UpdateStage::feed, QStringLiteral("unreadable: ") + platformErrorText(error));
    }
    // `url` comes from channelUrl and so ends in a slash, which the downloader needs to resolve
    // package names inside the channel folder.
    co_return VerifiedRelease { std::move(manifest), std::move(feed), url };
}

} // namespace velmora
