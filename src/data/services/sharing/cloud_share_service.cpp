#include "data/services/sharing/cloud_share_service.h"

#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/internal/share_failures.h"
#include "data/services/sharing/share_format.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/network/error_text.h"
#include "core/network/socket_exception.h"

#include <QDateTime>

#include <array>

namespace velmora {

namespace {

constexpr int64_t kListPage = 500;
constexpr int64_t kAccessLogLimit = 50;

ShareException offline(
    const char* operation, std::optional<QString> shareId = {}, std::exception_ptr cause = nullptr)
{
    return share_failures::make(QStringLiteral("Device is offline"), operation, std::move(shareId),
        QStringLiteral("OFFLINE"), cause);
}

// Wipes its key on every path out of the scope that owns it.
struct OwnedKey {
    const CryptoService& crypto;
    QByteArray bytes;
    OwnedKey(const CryptoService& c, QByteArray b)
        : crypto(c)
        , bytes(std::move(b))
    {
    }
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;
    ~OwnedKey() { crypto.secureWipe(bytes); }
};

// A detached copy: its buffer is not shared with `key`, so wiping one leaves the other whole.
QByteArray deepCopy(const QByteArray& key)
{
    return QByteArray(key.constData(), key.size());
}

bool isShareTransportError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SocketException&) {
        return true;
    } catch (...) {
    }
    const QString text = errorText(error);
    static const std::array<const char*, 6> words = { "SocketException", "ClientException",
        "Failed to fetch", "Connection closed", "Connection refused", "Network is unreachable" };
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

bool isDecryptionFailure(const std::exception_ptr& error)
{
    const QString text = errorTypeName(error) + u' ' + errorText(error);
    return text.contains(QLatin1String("decrypt"))
        || text.contains(QLatin1String("authentication"));
}

Json firstRow(const Json& answer)
{
    if (answer.is_array())
        return answer.empty() ? Json() : answer.front();
    return answer.is_object() ? answer : Json();
}

std::optional<int64_t> integerColumn(const Json& row, const char* column)
{
    const auto found = row.find(column);
    if (found == row.end() || !found->is_number())
        return std::nullopt;
    return found->is_number_integer() ? found->get<int64_t>()
                                      : static_cast<int64_t>(found->get<double>());
}

bool isSet(const Json& row, const char* column)
{
    const auto found = row.find(column);
    return found != row.end() && !found->is_null();
}

Json utcText(const std::optional<DateTime>& time)
{
    if (!time)
        return nullptr;
    return time->toUtc().toIso8601().toStdString();
}

QString stripStrategyPrefix(const QString& id)
{
    return id.startsWith(QLatin1String("strategy_")) ? id.mid(9) : id;
}

ShareAccessException refusal(QString message, ShareAccessException::Options options)
{
    return ShareAccessException(std::move(message), std::move(options));
}

} // namespace

CloudShareService::CloudShareService(Parts parts)
    : m(std::move(parts))
    , m_runner(m.executor)
{
    if (!m.crypto)
        m.crypto = m.keys ? m.keys->crypto() : std::make_shared<CryptoService>();
    if (!m.newKey) {
        const std::shared_ptr<CryptoService> crypto = m.crypto;
        m.newKey = [crypto] { return crypto->generateKey(); };
    }
}

CloudShareService::~CloudShareService() = default;

QString CloudShareService::buildShareUrl(const QString& shareId, const QString& keyText)
{
    return share_format::shareUrl(shareId, keyText);
}

const RemoteBackend& CloudShareService::backend() const
{
    if (!m.backend.client && m.findBackend) {
        if (std::optional<RemoteBackend> found = m.findBackend())
            const_cast<CloudShareService*>(this)->m.backend = std::move(*found);
    }
    return m.backend;
}

void CloudShareService::ensureOnline() const
{
    if (!backend().client || !backend().isOnline || !backend().isOnline())
        throw offline("unknown");
}

void CloudShareService::ensureReachable(const char* operation) const
{
    if (!backend().client || !m.isReachable || !m.isReachable())
        throw offline(operation);
}

QString CloudShareService::signedInUser(const char* message, const char* operation) const
{
    const std::optional<QString> user = backend().currentUserId();
    if (!user)
        throw share_failures::make(QString::fromLatin1(message), operation);
    return *user;
}

Task<Json> CloudShareService::shareRpc(
    const char* function, QString shareId, const char* label, const char* direction) const
{
    const BackendClient* client = backend().client;
    const QString name = QString::fromLatin1(function);
    return call<Json>(
        [client, name, shareId]() {
            return client->rpc(name, Json { { "p_share_id", shareId.toStdString() } });
        },
        QString::fromLatin1(label), direction);
}

template<typename T>
Task<T> CloudShareService::call(
    std::function<Task<T>()> request, QString label, const char* direction) const
{
    return m_runner.run<T>(std::move(request), std::move(label),
        RunOptions { .direction = QString::fromLatin1(direction) });
}

Task<ShareResult> CloudShareService::createShare(
    Strategy strategy, ShareOptions options, std::function<void(QByteArray)> onContentKey)
{
    ensureOnline();
    const QString userId = signedInUser("Cannot create share: not authenticated", "create");
    const QString remoteId = stripStrategyPrefix(strategy.id());
    OwnedKey linkKey(*m.crypto, {});
    OwnedKey contentKey(*m.crypto, {});
    std::exception_ptr failure;
    Json inserted;
    DateTime createdAt;
    try {
        // A key that cannot be made fails the creation like any other step.
        linkKey.bytes = m.newKey();
        contentKey.bytes = m.newKey();
        QByteArray wrapped;
        QByteArray content;
        {
            Task<QByteArray> wrapping = m.keys->encryptSskForShare(contentKey.bytes, linkKey.bytes);
            wrapped = co_await wrapping;
            Task<QByteArray> sealing = m.keys->encryptStrategyForShare(
                share_format::contentDocument(strategy, options.name), contentKey.bytes);
            content = co_await sealing;
        }
        const QString contentText = QString::fromLatin1(content.toBase64());
        createdAt = DateTime::now();
        Json row = Json::object();
        row["strategy_id"] = remoteId.toStdString();
        row["owner_id"] = userId.toStdString();
        row["encrypted_ssk_share"] = wrapped.toBase64().toStdString();
        row["ssk_share_nonce"] = share_format::nonceOf(wrapped).toBase64().toStdString();
        row["encrypted_strategy"] = contentText.toStdString();
        row["strategy_nonce"] = share_format::nonceOf(content).toBase64().toStdString();
        row["allow_copying"] = options.permissions.allowCopying;
        row["allow_editing"] = options.permissions.allowEditing;
        row["expires_at"] = utcText(options.expiresAt);
        row["max_views"] = options.maxViews ? Json(*options.maxViews) : Json(nullptr);
        row["content_checksum"] = share_format::checksumOf(contentText).toStdString();
        row["created_at"] = utcText(createdAt);
        const BackendClient* client = backend().client;
        Task<Json> inserting = call<Json>(
            [client, row]() {
                RestQuery query = client->from(QStringLiteral("strategy_shares"));
                query.insert(row).returning(QStringLiteral("share_id, expires_at, max_views"));
                return query.single();
            },
            QStringLiteral("cloudShare.createShare"), "upload");
        inserted = co_await inserting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ShareException&) {
            throw;
        } catch (const BackendQueryError& e) {
            if (e.code() == QStringLiteral("23503")
                || e.message().contains(QLatin1String("foreign key")))
                throw share_failures::make(
                    QStringLiteral(
                        "Strategy must be synced to cloud before sharing. Please sync first."),
                    "create", {}, QStringLiteral("STRATEGY_NOT_SYNCED"), failure);
            throw SupabaseException::fromPostgrest(e, QStringLiteral("createShare"));
        } catch (...) {
            throw share_failures::make(
                QStringLiteral("Failed to create share"), "create", {}, {}, failure);
        }
    }
    const QString shareId = QString::fromStdString(inserted.value("share_id", std::string()));
    const QString url = buildShareUrl(shareId, KeyManager::encodeShareKeyForUrl(linkKey.bytes));
    if (onContentKey)
        onContentKey(deepCopy(contentKey.bytes));
    co_return ShareResult::fromInsertRow(inserted, createdAt, url);
}

Task<void> CloudShareService::updateShareContent(
    QString shareId, Strategy strategy, QByteArray contentKey, std::optional<QString> shareName)
{
    ensureOnline();
    signedInUser("Cannot update share: not authenticated", "update");
    std::exception_ptr failure;
    Json answer;
    try {
        QByteArray content;
        {
            Task<QByteArray> sealing = m.keys->encryptStrategyForShare(
                share_format::contentDocument(strategy, shareName), contentKey);
            content = co_await sealing;
        }
        const QString contentText = QString::fromLatin1(content.toBase64());
        const Json params = { { "p_share_id", shareId.toStdString() },
            { "p_encrypted_strategy", contentText.toStdString() },
            { "p_strategy_nonce", share_format::nonceOf(content).toBase64().toStdString() },
            { "p_content_checksum", share_format::checksumOf(contentText).toStdString() } };
        const BackendClient* client = backend().client;
        Task<Json> updating = call<Json>(
            [client, params]() {
                return client->rpc(QStringLiteral("update_share_content"), params);
            },
            QStringLiteral("cloudShare.updateShareContent"), "upload");
        answer = co_await updating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ShareException&) {
            throw;
        } catch (const BackendQueryError& e) {
            throw SupabaseException::fromPostgrest(e, QStringLiteral("updateShareContent"));
        } catch (...) {
            throw share_failures::make(
                QStringLiteral("Failed to update share content"), "update", shareId, {}, failure);
        }
    }
    if (!(answer.is_boolean() && answer.get<bool>()))
        throw share_failures::make(
            QStringLiteral("Failed to update share: permission denied or share not found"),
            "update", shareId);
}

Task<RetrievedShareData> CloudShareService::retrieveShare(
    QString shareId, QString linkKey, bool countView)
{
    ensureReachable("retrieve");
    std::exception_ptr failure;
    try {
        bool serves = false;
        if (countView) {
            Task<Json> counting = shareRpc(
                "increment_share_views", shareId, "cloudShare.incrementShareViews", "download");
            const Json answer = co_await counting;
            serves = answer.is_boolean() && answer.get<bool>();
        } else {
            Task<bool> checking = checkShareAccess(shareId);
            serves = co_await checking;
        }
        if (serves) {
            Task<RetrievedShareData> opening = openShare(shareId, std::move(linkKey));
            co_return co_await opening;
        }
        Task<Json> reading = getShareStatus(shareId);
        const Json status = co_await reading;
        explainRefusal(shareId, status);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("retrieveShare"));
    } catch (const ShareAccessException&) {
        throw;
    } catch (...) {
    }
    if (isShareTransportError(failure))
        throw offline("retrieve", shareId, failure);
    if (isDecryptionFailure(failure)) {
        ShareDecryptionException::Options options;
        options.shareId = shareId;
        options.cause = ErrorCause::of(failure);
        throw ShareDecryptionException(
            QStringLiteral("Failed to decrypt share. The link may be invalid or corrupted."),
            std::move(options));
    }
    throw share_failures::make(
        QStringLiteral("Failed to retrieve share"), "retrieve", shareId, {}, failure);
}

Task<RetrievedShareData> CloudShareService::openShare(QString shareId, QString linkKey)
{
    Task<Json> fetching
        = shareRpc("get_share_data", shareId, "cloudShare.getShareData", "download");
    const Json row = firstRow(co_await fetching);
    if (!row.is_object()) {
        ShareAccessException::Options options;
        options.shareId = shareId;
        options.accessDeniedReason = QStringLiteral("not_found");
        throw refusal(QStringLiteral("Share data not found"), std::move(options));
    }
    const OwnedKey key(*m.crypto, KeyManager::decodeShareKeyFromUrl(linkKey));
    linkKey.fill(QChar(0));
    QByteArray plaintext;
    {
        Task<QByteArray> unwrapping = m.keys->decryptSskFromShare(
            share_format::columnBytes(row.value("encrypted_ssk_share", Json())), key.bytes);
        const OwnedKey contentKey(*m.crypto, co_await std::move(unwrapping));
        Task<QByteArray> opening = m.keys->decryptStrategyFromShare(
            share_format::columnBytes(row.value("encrypted_strategy", Json())), contentKey.bytes);
        plaintext = co_await opening;
    }
    share_format::ShareContent content = share_format::readContentDocument(plaintext);
    const auto flag = [&row](const char* column, bool fallback) {
        const auto found = row.find(column);
        return found != row.end() && found->is_boolean() ? found->get<bool>() : fallback;
    };
    co_return RetrievedShareData { std::move(content.strategy), std::move(content.shareName),
        flag("allow_copying", true), flag("allow_editing", false) };
}

void CloudShareService::explainRefusal(const QString& shareId, const Json& status) const
{
    ShareAccessException::Options options;
    options.shareId = shareId;
    if (!status.is_object()) {
        options.shareId.reset();
        options.accessDeniedReason = QStringLiteral("not_found");
        throw refusal(QStringLiteral("Share not found"), std::move(options));
    }
    const auto expired = [&]() {
        options.accessDeniedReason = QStringLiteral("expired");
        options.wasExpired = true;
        return refusal(QStringLiteral("Share has expired"), options);
    };
    if (isSet(status, "revoked_at")) {
        options.accessDeniedReason = QStringLiteral("revoked");
        options.wasRevoked = true;
        throw refusal(QStringLiteral("Share has been revoked"), std::move(options));
    }
    std::optional<DateTime> expiresAt;
    if (const auto found = status.find("expires_at"); found != status.end() && found->is_string())
        expiresAt = DateTime::parse(QString::fromStdString(found->get<std::string>()));
    if (expiresAt && expiresAt->isBefore(DateTime::nowUtc()))
        throw expired();
    const std::optional<int64_t> maxViews = integerColumn(status, "max_views");
    const int64_t current = integerColumn(status, "current_views").value_or(0);
    if (maxViews && current >= *maxViews) {
        options.accessDeniedReason = QStringLiteral("view_limit");
        options.viewLimitReached = true;
        throw refusal(QStringLiteral("Share view limit reached (current: %1, max: %2)")
                          .arg(current)
                          .arg(*maxViews),
            std::move(options));
    }
    if (isSet(status, "paused_at")) {
        options.accessDeniedReason = QStringLiteral("paused");
        throw refusal(
            QStringLiteral("Share paused: its play is in the owner's trash"), std::move(options));
    }
    if (expiresAt)
        throw expired();
    options.accessDeniedReason = QStringLiteral("unknown");
    throw refusal(QStringLiteral("Access denied"), std::move(options));
}

Task<bool> CloudShareService::checkShareAccess(QString shareId)
{
    try {
        Task<std::optional<ShareChecksumResult>> reading = getShareChecksum(shareId);
        const std::optional<ShareChecksumResult> result = co_await reading;
        co_return result && result->isValid;
    } catch (...) {
        co_return false;
    }
}

Task<Json> CloudShareService::getShareStatus(QString shareId)
{
    try {
        Task<Json> reading
            = shareRpc("get_share_status", shareId, "cloudShare.getShareStatus", "download");
        co_return firstRow(co_await reading);
    } catch (...) {
        co_return Json();
    }
}

Task<std::optional<QString>> CloudShareService::currentChecksum(QString shareId)
{
    try {
        Task<std::optional<ShareChecksumResult>> reading = getShareChecksum(shareId);
        const std::optional<ShareChecksumResult> result = co_await reading;
        co_return result ? result->checksum : std::nullopt;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<bool> CloudShareService::isAtViewLimit(QString shareId)
{
    try {
        ensureReachable("checksum");
        Task<Json> reading = getShareStatus(shareId);
        const Json status = co_await reading;
        if (!status.is_object())
            co_return false;
        const std::optional<int64_t> maxViews = integerColumn(status, "max_views");
        co_return maxViews&& integerColumn(status, "current_views").value_or(0) >= *maxViews;
    } catch (...) {
        co_return false;
    }
}

Task<void> CloudShareService::logAccess(QString shareId, QString accessType)
{
    ensureReachable("log_access");
    try {
        const std::optional<QString> user = backend().currentUserId();
        const Json params = { { "p_share_id", shareId.toStdString() },
            { "p_accessor_id", user ? Json(user->toStdString()) : Json(nullptr) },
            { "p_access_type", accessType.toStdString() }, { "p_device_type", "app" } };
        const BackendClient* client = backend().client;
        Task<Json> logging = call<Json>(
            [client, params]() { return client->rpc(QStringLiteral("log_share_access"), params); },
            QStringLiteral("cloudShare.logShareAccess"), "upload");
        co_await logging;
    } catch (...) {
    }
}

Task<std::optional<ShareChecksumResult>> CloudShareService::getShareChecksum(QString shareId)
{
    ensureReachable("checksum");
    std::exception_ptr failure;
    try {
        Task<Json> reading
            = shareRpc("get_share_checksum", shareId, "cloudShare.getShareChecksum", "download");
        const Json row = firstRow(co_await reading);
        if (!row.is_object())
            co_return std::nullopt;
        co_return ShareChecksumResult::fromRow(row);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("getShareChecksum"));
    } catch (...) {
        throw share_failures::make(
            QStringLiteral("Failed to get share checksum"), "checksum", shareId, {}, failure);
    }
}

Task<std::vector<ShareInfo>> CloudShareService::listMyShares()
{
    ensureOnline();
    const QString userId = signedInUser("Cannot list shares: not authenticated", "list");
    std::exception_ptr failure;
    try {
        std::vector<ShareInfo> out;
        const BackendClient* client = backend().client;
        // The server caps the rows of one answer, so the list is read in pages until a short
        // one; the row id breaks ties of the creation time so pages neither skip nor repeat.
        for (int64_t from = 0;; from += kListPage) {
            Task<RestResult> reading = call<RestResult>(
                [client, userId, from]() {
                    RestQuery query = client->from(QStringLiteral("strategy_shares"));
                    query
                        .select(QStringLiteral(
                            "id, share_id, strategy_id, allow_copying, allow_editing, expires_at, "
                            "max_views, current_views, import_count, expired_hits, revoked_at, "
                            "created_at, last_accessed_at, play:strategies(deleted_at)"))
                        .eq(QStringLiteral("owner_id"), userId.toStdString())
                        .order(QStringLiteral("created_at"), false)
                        .order(QStringLiteral("id"), true)
                        .range(from, from + kListPage - 1);
                    return query.execute();
                },
                QStringLiteral("cloudShare.listMyShares"), "download");
            const RestResult page = co_await reading;
            const Json rows = page.rows.is_array() ? page.rows : Json::array();
            for (const Json& row : rows)
                out.push_back(ShareInfo::fromDatabase(row));
            if (static_cast<int64_t>(rows.size()) < kListPage)
                break;
        }
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ShareException&) {
        throw;
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("listMyShares"));
    } catch (...) {
        throw share_failures::make(
            QStringLiteral("Failed to list shares"), "list", {}, {}, failure);
    }
}

Task<void> CloudShareService::revokeShare(QString id)
{
    ensureOnline();
    const QString userId = signedInUser("Cannot revoke share: not authenticated", "revoke");
    std::exception_ptr failure;
    try {
        const BackendClient* client = backend().client;
        const std::string now = DateTime::nowUtc().toIso8601().toStdString();
        Task<RestResult> updating = call<RestResult>(
            [client, id, userId, now]() {
                RestQuery query = client->from(QStringLiteral("strategy_shares"));
                query.update(Json { { "revoked_at", now } })
                    .eq(QStringLiteral("id"), id.toStdString())
                    .eq(QStringLiteral("owner_id"), userId.toStdString())
                    .returning();
                return query.execute();
            },
            QStringLiteral("cloudShare.revokeShare"), "upload");
        const RestResult result = co_await updating;
        if (!result.rows.is_array() || result.rows.empty())
            throw share_failures::make(
                QStringLiteral("Share not found or not owned by user"), "revoke", id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ShareException&) {
        throw;
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("revokeShare"));
    } catch (...) {
        throw share_failures::make(
            QStringLiteral("Failed to revoke share"), "revoke", id, {}, failure);
    }
}

Task<void> CloudShareService::deleteShare(QString id)
{
    ensureOnline();
    const QString userId = signedInUser("Cannot delete share: not authenticated", "delete");
    std::exception_ptr failure;
    try {
        const BackendClient* client = backend().client;
        Task<RestResult> deleting = call<RestResult>(
            [client, id, userId]() {
                RestQuery query = client->from(QStringLiteral("strategy_shares"));
                query.remove()
                    .eq(QStringLiteral("id"), id.toStdString())
                    .eq(QStringLiteral("owner_id"), userId.toStdString());
                return query.execute();
            },
            QStringLiteral("cloudShare.deleteShare"), "upload");
        co_await deleting;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("deleteShare"));
    }
}

Task<std::vector<ShareAccessEntry>> CloudShareService::getAccessLog(QString shareId)
{
    ensureOnline();
    signedInUser("Cannot get access log: not authenticated", "access_log");
    std::exception_ptr failure;
    try {
        const BackendClient* client = backend().client;
        Task<RestResult> reading = call<RestResult>(
            [client, shareId]() {
                RestQuery query = client->from(QStringLiteral("share_access_log"));
                query.select()
                    .eq(QStringLiteral("share_id"), shareId.toStdString())
                    .order(QStringLiteral("accessed_at"), false)
                    .limit(kAccessLogLimit);
                return query.execute();
            },
            QStringLiteral("cloudShare.fetchAccessLog"), "download");
        const RestResult result = co_await reading;
        std::vector<ShareAccessEntry> out;
        if (result.rows.is_array())
            for (const Json& row : result.rows)
                out.push_back(ShareAccessEntry::fromDatabase(row));
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QStringLiteral("getAccessLog"));
    }
}

Task<int64_t> CloudShareService::getServerTimeOffset()
{
    try {
        ensureOnline();
        const BackendClient* client = backend().client;
        const int64_t t0 = DateTime::nowUtc().microsecondsSinceEpoch;
        Task<Json> asking
            = call<Json>([client]() { return client->rpc(QStringLiteral("get_server_time")); },
                QStringLiteral("cloudShare.getServerTime"), "download");
        const Json answer = firstRow(co_await asking);
        const int64_t t1 = DateTime::nowUtc().microsecondsSinceEpoch;
        const auto found = answer.is_object() ? answer.find("server_time") : answer.end();
        if (!answer.is_object() || found == answer.end() || !found->is_string())
            co_return 0;
        const DateTime server = DateTime::parse(QString::fromStdString(found->get<std::string>()));
        co_return server.microsecondsSinceEpoch - (t0 + (t1 - t0) / 2);
    } catch (...) {
        co_return 0;
    }
}

} // namespace velmora
