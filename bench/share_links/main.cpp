// Live links against a bare client doing the same work, one stand-in, a signed-in account with
// unlocked keys and the typical play in `strategies`; 200 of each, alternating in blocks of 20:
// (a) CloudShareService::createShare (no name, no limits) against two random keys, an AES-256-GCM
//     wrap, the compact JSON text, zlib level 9, AES-256-GCM, base64, SHA-256 and the same insert
//     through a bare QNetworkAccessManager on one keep-alive connection;
// (b) retrieveShare with the view counted, of one unlimited link, against bare POSTs of
//     increment_share_views and get_share_data, base64 decoding, two decryptions, inflate, the
//     JSON parse and Strategy::fromJson.
// Ends with "ratio share_create_vs_bare <x>" and "ratio share_open_vs_bare <x>".
#include "../strategy_codec/typical_play.h"
#include "../support/aes_gcm.h"
#include "../support/standin_session.h"

#include "data/repositories/remote/remote_row_parsing.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"

#include "core/compression.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

using namespace velmora;
using velmora::bench::awaitTask;

namespace {

// Links created, and links opened, by each path. It has to stay a multiple of kBlock, because the
// loops run kEach / kBlock blocks (200 / 20 = 10) and the printed per-link times divide by kEach.
constexpr int kEach = 200;
constexpr int kBlock = 20;
// The nonce and the 16-byte tag travel behind the ciphertext, so a sealed value is 28 bytes longer
// than its plain text.
constexpr int kNonce = 12;
constexpr int kTag = 16;

// Converts through a floating-point duration, so parts of a second are kept: 250 ms gives 0.25.
double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// 32 bytes, the key length AES-256 needs. The service's newKey hook draws from here too, so both
// paths pay the same price for a key.
QByteArray randomKey()
{
    QByteArray key(32, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 32);
    return key;
}

// AES-256-GCM: ciphertext, nonce, tag.
QByteArray seal(const QByteArray& plain, const QByteArray& key)
{
    QByteArray nonce(kNonce, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonce);
    // Sized once for all three parts. 100 plain bytes give 128: ciphertext at 0 to 99, nonce at
    // 100 to 111, tag at 112 to 127.
    QByteArray out(plain.size() + kNonce + kTag, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // The cipher is set first, without key or nonce, because the nonce length can only be set on a
    // context that has a cipher, and must be set before the nonce itself is passed in the second
    // init call.
    EVP_EncryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
        reinterpret_cast<const unsigned char*>(nonce.data()));
    EVP_EncryptUpdate(
        ctx, o, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    // GCM has no padding, so this adds no bytes to the output. It completes the tag, which is why
    // the tag is fetched only afterwards.
    EVP_EncryptFinal_ex(ctx, o + n, &n);
    std::memcpy(o + plain.size(), nonce.constData(), kNonce);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTag, o + plain.size() + kNonce);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Undoes seal: reads the nonce and tag from the end of the blob and returns the plain text, or
// throws if the tag does not match the key and data. The blob must hold at least the 28 bytes of
// nonce and tag.
QByteArray open(const QByteArray& blob, const QByteArray& key)
{
    // A 128-byte blob gives 100, which is also the offset of the nonce; the tag starts 12 bytes
    // further on.
    const qsizetype length = blob.size() - kNonce - kTag;
    const auto* b = reinterpret_cast<const unsigned char*>(blob.constData());
    QByteArray out(length, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_DecryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr);
    EVP_DecryptInit_ex(
        ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), b + length);
    // The plain text is written before it is authenticated, so out must not leave this function
    // until the final call has accepted the tag.
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, b, int(length));
    // The expected tag has to be in place before EVP_DecryptFinal_ex, which compares against it.
    // The cast is there because the control call takes a non-const pointer.
    EVP_CIPHER_CTX_ctrl(
        ctx, EVP_CTRL_GCM_SET_TAG, kTag, const_cast<unsigned char*>(b + length + kNonce));
    const bool good
        = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &n) == 1;
    // Freed before the throw below, so a failed check does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        throw std::runtime_error("bare open: authentication failed");
    return out;
}

// The same requests by hand, over one manager (one keep-alive connection).
class BarePath {
public:
    BarePath(QString baseUrl, QByteArray key, QByteArray token, QString userId)
        : m_base(std::move(baseUrl))
        , m_key(std::move(key))
        , m_token(std::move(token))
        , m_userId(std::move(userId))
    {
    }

    // Encrypts the play under a new content key, wraps that key with a new link key and inserts
    // the row. The link key is dropped on return, so links made here cannot be opened later; part
    // (b) opens one made by the service instead. Returns the share id, or an empty string when the
    // answer has none.
    QString create(const Strategy& play, const QString& remoteId)
    {
        const QByteArray linkKey = randomKey();
        const QByteArray contentKey = randomKey();
        // A 32-byte key seals to 60 bytes, which become 80 base64 characters in the row.
        const QByteArray wrapped = seal(contentKey, linkKey);
        Json document = Json::object();
        document["strategy"] = play.toJson();
        const std::string text = document.dump();
        // Compression has to come before encryption, since ciphertext hardly compresses.
        const QByteArray content
            = seal(deflateZlib(QByteArrayView(text.data(), qsizetype(text.size())), 9), contentKey);
        const QByteArray contentText = content.toBase64();
        Json row = Json::object();
        row["strategy_id"] = remoteId.toStdString();
        row["owner_id"] = m_userId.toStdString();
        row["encrypted_ssk_share"] = wrapped.toBase64().toStdString();
        // The nonce is sent in its own column as well as inside the blob. For the 60-byte wrap
        // this takes 12 bytes from offset 32.
        row["ssk_share_nonce"]
            = wrapped.mid(wrapped.size() - kNonce - kTag, kNonce).toBase64().toStdString();
        row["encrypted_strategy"] = contentText.toStdString();
        row["strategy_nonce"]
            = content.mid(content.size() - kNonce - kTag, kNonce).toBase64().toStdString();
        row["allow_copying"] = true;
        row["allow_editing"] = false;
        row["expires_at"] = nullptr;
        row["max_views"] = nullptr;
        // The checksum the service computes, with the same library (OpenSSL's SHA-256).
        row["content_checksum"] = CryptoService::sha256Hash(contentText).toHex().toStdString();
        QNetworkRequest request = base(
            QStringLiteral("/rest/v1/strategy_shares?select=share_id%2Cexpires_at%2Cmax_views"));
        // Asks for the inserted row back, and as a single object instead of an array, so that
        // share_id can be read straight from the answer.
        request.setRawHeader("Prefer", "return=representation");
        request.setRawHeader("Accept", "application/vnd.pgrst.object+json");
        const Json answer = send(request, QByteArray::fromStdString(row.dump()));
        return QString::fromStdString(answer.value("share_id", std::string()));
    }

    // Counts the view, fetches the row and unwraps it in the reverse order of create: content key,
    // content, inflate, parse. Returns the play's number of frames, which main adds up.
    size_t open(const QString& shareId, const QByteArray& linkKey)
    {
        const QByteArray params
            = QByteArray::fromStdString(Json { { "p_share_id", shareId.toStdString() } }.dump());
        const Json counted
            = send(base(QStringLiteral("/rest/v1/rpc/increment_share_views")), params);
        // Anything but a JSON true ends the run here, before the share's data is requested.
        if (!(counted.is_boolean() && counted.get<bool>()))
            throw std::runtime_error("bare open: not served");
        Json row = send(base(QStringLiteral("/rest/v1/rpc/get_share_data")), params);
        // The function may answer with an array of rows or with one object. The first row is used;
        // an empty array becomes null, and the field reads below then throw.
        if (row.is_array())
            row = row.empty() ? Json() : Json(row.front());
        // The leading :: is needed because the member function open hides the free one.
        const QByteArray contentKey = ::open(
            QByteArray::fromBase64(QByteArray::fromStdString(row.value("encrypted_ssk_share", ""))),
            linkKey);
        const QByteArray plain = inflateZlibCapped(::open(
            QByteArray::fromBase64(QByteArray::fromStdString(row.value("encrypted_strategy", ""))),
            contentKey));
        const Json document = Json::parse(plain.constData(), plain.constData() + plain.size());
        return Strategy::fromJson(document["strategy"]).frames().size();
    }

private:
    QNetworkRequest base(const QString& path) const
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("apikey", m_key);
        request.setRawHeader("Authorization", "Bearer " + m_token);
        request.setRawHeader("Content-Type", "application/json");
        return request;
    }
    Json send(const QNetworkRequest& request, const QByteArray& body)
    {
        const bench::BareAnswer answer = bench::awaitReply(m_manager.post(request, body));
        // Integer division keeps the hundreds digit: 201 gives 2 and passes, 404 gives 4 and
        // throws with the server's text.
        if (answer.status / 100 != 2)
            throw std::runtime_error("bare request failed: " + answer.body.toStdString());
        return Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size());
    }

    // Kept for the object's whole life, so that requests can reuse its connection instead of
    // opening one each time.
    QNetworkAccessManager m_manager;
    QString m_base;
    QByteArray m_key;
    QByteArray m_token;
    QString m_userId;
};

} // namespace

int main(int argc, char** argv)
{
    // Declared before everything that borrows from it: the service below holds pointers to its
    // client and http members, so it must be destroyed last.
    bench::StandinSession session(argc, argv, "share-links");
    if (!session.ok())
        return 1;
    BackendClient& client = *session.client;
    const Strategy play = bench::typicalPlay();
    // Drops the nine characters of the prefix: "strategy_ab12" becomes "ab12". The row inserted
    // next gets this id, and the bare path sends it as strategy_id.
    const QString remoteId = play.id().mid(QStringLiteral("strategy_").size());
    awaitTask(
        client.from(QStringLiteral("strategies"))
            .insert(Json { { "id", remoteId.toStdString() },
                { "user_id", session.userId.toStdString() }, { "encrypted_data", "\\x656e63" },
                { "data_nonce", "\\x6e6f6e6365" }, { "version", 1 }, { "checksum", "c" },
                { "data_size_bytes", 3 }, { "last_modified_at", "2026-01-01T00:00:00Z" } })
            .execute());

    auto keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    keys->setActiveDek(randomKey());
    // The keys of the link opened in (b) are kept: the bare path needs the link key's bytes.
    auto lastKeys = std::make_shared<std::vector<QByteArray>>();
    CloudShareService::Parts parts;
    parts.backend = RemoteBackend { &client, [] { return true; }, &session.http };
    parts.isReachable = [] { return true; };
    parts.keys = keys;
    // Keeps the last two keys handed out. After keys A, B and C the list holds B and C, so front()
    // is the last but one.
    parts.newKey = [lastKeys] {
        QByteArray key = randomKey();
        lastKeys->push_back(key);
        if (lastKeys->size() > 2)
            lastKeys->erase(lastKeys->begin());
        return key;
    };
    CloudShareService service(std::move(parts));
    // The access token is read once and stays the same for the whole run.
    BarePath bare(session.standin.baseUrl(), session.standin.anonKey().toUtf8(),
        client.auth().currentAccessToken().toUtf8(), session.userId);

    // Both roads once, untimed: connections, prepared statements, the first allocations.
    awaitTask(service.createShare(play, {}));
    if (bare.create(play, remoteId).isEmpty())
        return 1;

    double roadCreate = 0;
    double bareCreate = 0;
    // Ten blocks of 20 for each path in turn, so a slow stretch of the machine tends to fall on
    // both sums and not on one.
    for (int block = 0; block < kEach / kBlock; ++block) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            awaitTask(service.createShare(play, {}));
        roadCreate += seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            bare.create(play, remoteId);
        bareCreate += seconds(std::chrono::steady_clock::now() - start);
    }

    // One more link, outside the timing and without limits, because it is opened 402 times: once
    // by each path as a warm-up, then 200 times by each.
    const ShareResult link = awaitTask(service.createShare(play, {}));
    // Read right after createShare, while the list still holds that call's keys. The link key is
    // taken to be the first of the two drawn.
    const QByteArray linkKey = lastKeys->front();
    const QString shareId = link.shareId;
    const QString linkText = KeyManager::encodeShareKeyForUrl(linkKey);
    awaitTask(service.retrieveShare(shareId, linkText, true));
    bare.open(shareId, linkKey);
    double roadOpen = 0;
    double bareOpen = 0;
    // Both paths add their decoded frame counts, so the results are used and can be checked: with
    // F frames in the play the printed sum is 400 times F.
    size_t frames = 0;
    for (int block = 0; block < kEach / kBlock; ++block) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            frames += awaitTask(service.retrieveShare(shareId, linkText, true))
                          .strategy.frames()
                          .size();
        roadOpen += seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            frames += bare.open(shareId, linkKey);
        bareOpen += seconds(std::chrono::steady_clock::now() - start);
    }

    // Seconds to milliseconds per link: a total of 1.2 s over 200 links prints as 6.00 ms.
    std::printf("share_create_total_s %.4f (%.2f ms each)\n", roadCreate, roadCreate * 1e3 / kEach);
    std::printf("bare_create_total_s %.4f (%.2f ms each)\n", bareCreate, bareCreate * 1e3 / kEach);
    std::printf("share_open_total_s %.4f (%.2f ms each)\n", roadOpen, roadOpen * 1e3 / kEach);
    std::printf("bare_open_total_s %.4f (%.2f ms each)\n", bareOpen, bareOpen * 1e3 / kEach);
    std::printf("frames_seen %zu\n", frames);
    // Both totals cover the same number of links, so their quotient is also the ratio of the mean
    // times. Above 1 the service is slower than the bare path.
    std::printf("ratio share_create_vs_bare %.2f\n", roadCreate / bareCreate);
    std::printf("ratio share_open_vs_bare %.2f\n", roadOpen / bareOpen);
    return 0;
}
