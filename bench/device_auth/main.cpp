// The key hand-over between two signed-in clients of one account, against the same work done by
// hand. One stand-in, one confirmed account, the trusted client holding the data key and three
// team key pairs. Step: DeviceAuthService's createAuthRequest, submitForApproval, approveRequest
// and completeAuthorization (no watches), the DEK compared. Floor: the same five requests
// (insert returning the row, update, select, update, select) with the same headers, bodies and
// tokens over one bare keep-alive QNetworkAccessManager per client, each answer parsed with
// nlohmann, and bare OpenSSL: two X25519 key generations and agreements, two SHA-256, one
// AES-256-GCM seal and open of the same version-2 payload, base64 both ways. 100 alternating
// pairs after 10 warm-ups, medians; rows deleted between pairs, untimed.
// Ends with "ratio device_auth_handover_vs_bare <x>".
#include "../support/aes_gcm.h"
#include "../support/median_time.h"
#include "../support/standin_session.h"

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/device/device_auth_service.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace velmora;
using velmora::bench::awaitReply;
using velmora::bench::awaitTask;

namespace {

constexpr int kPairs = 100;
constexpr int kWarmUps = 10;
// Both lengths fix the blob layout: seal adds them after the ciphertext and open subtracts them,
// so a blob is 28 bytes longer than its plaintext.
constexpr int kNonce = 12;
constexpr int kTag = 16;
// The second client signs in to the session's account with this, so it has to match the password
// that account was created with.
const QString kPassword = QStringLiteral("bench-password-9");

// Raw 32-byte X25519 keys; base64 is applied only where a key goes into a request body.
struct Pair {
    QByteArray privateKey;
    QByteArray publicKey;
};

Pair generate()
{
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    Pair pair { QByteArray(32, Qt::Uninitialized), QByteArray(32, Qt::Uninitialized) };
    // The raw key getters read this as the buffer's capacity and overwrite it with the bytes
    // written, hence the reset before the second call.
    size_t length = 32;
    EVP_PKEY_get_raw_private_key(
        key, reinterpret_cast<unsigned char*>(pair.privateKey.data()), &length);
    length = 32;
    EVP_PKEY_get_raw_public_key(
        key, reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length);
    EVP_PKEY_free(key);
    return pair;
}

// SHA-256 of the X25519 agreement of `own` with `peer`.
QByteArray agreedKey(const QByteArray& own, const QByteArray& peer)
{
    // Both arguments are raw 32-byte keys, own private and peer public. The two ends call this
    // with opposite halves of the two pairs, and X25519 gives both the same secret, so the key
    // itself never travels.
    EVP_PKEY* mine = EVP_PKEY_new_raw_private_key(
        EVP_PKEY_X25519, nullptr, reinterpret_cast<const unsigned char*>(own.constData()), 32);
    EVP_PKEY* theirs = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_X25519, nullptr, reinterpret_cast<const unsigned char*>(peer.constData()), 32);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(mine, nullptr);
    EVP_PKEY_derive_init(ctx);
    EVP_PKEY_derive_set_peer(ctx, theirs);
    unsigned char secret[32];
    size_t length = sizeof secret;
    EVP_PKEY_derive(ctx, secret, &length);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(theirs);
    EVP_PKEY_free(mine);
    QByteArray key(32, Qt::Uninitialized);
    // Hashing turns the shared secret into the 32 bytes that AES-256 takes as its key.
    SHA256(secret, length, reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// Ciphertext, nonce, tag.
QByteArray seal(const QByteArray& plain, const QByteArray& key)
{
    // For a 100-byte plaintext the ciphertext fills bytes 0 to 99, the nonce 100 to 111 and the
    // tag 112 to 127, 128 bytes in all.
    QByteArray out(plain.size() + kNonce + kTag, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The nonce is drawn straight into its place in the output and read from there as the IV
    // below. GCM must not see the same nonce twice under one key, so each call draws a new one.
    RAND_bytes(o + plain.size(), kNonce);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // The cipher is chosen first without key or IV, so that the IV length can be set before the
    // second init supplies both.
    EVP_EncryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
        o + plain.size());
    EVP_EncryptUpdate(
        ctx, o, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, o + n, &n);
    // The tag exists only after the final call, so it is fetched last.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTag, o + plain.size() + kNonce);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Reverses seal: it splits the blob from its end, so the blob needs at least the 28 bytes of nonce
// and tag. Throws when the tag does not match, as with a wrong key or a changed byte.
QByteArray open(const QByteArray& blob, const QByteArray& key)
{
    const qsizetype length = blob.size() - kNonce - kTag;
    const auto* b = reinterpret_cast<const unsigned char*>(blob.constData());
    QByteArray out(length, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_DecryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr);
    EVP_DecryptInit_ex(
        ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), b + length);
    // The plaintext written here is not yet authenticated; it counts only once the final call
    // below has accepted the tag.
    EVP_DecryptUpdate(ctx, o, &n, b, int(length));
    // The expected tag has to be set before the final call, which compares it. The cast is needed
    // because the control call takes a non-const pointer, though it only reads the tag here.
    EVP_CIPHER_CTX_ctrl(
        ctx, EVP_CTRL_GCM_SET_TAG, kTag, const_cast<unsigned char*>(b + length + kNonce));
    const int ok = EVP_DecryptFinal_ex(ctx, o + n, &n);
    EVP_CIPHER_CTX_free(ctx);
    if (ok != 1)
        throw std::runtime_error("the bare open failed");
    return out;
}

// One client's bare road: its own keep-alive manager and the client's own token.
class BareClient {
public:
    // The token is copied once, so the client must already be signed in, and a token it gets later
    // is not picked up here.
    BareClient(const test::StandinProcess& standin, const BackendClient& client)
        : m_base(standin.baseUrl() + QStringLiteral("/rest/v1/device_auth_requests"))
        , m_key(standin.anonKey().toUtf8())
        , m_token("Bearer " + client.auth().currentSession()->accessToken.toUtf8())
    {
    }
    // Sends one request and waits for its answer. A null body goes out as an empty payload, a
    // status of 300 or more throws with the answer's text, and an empty answer comes back as JSON
    // null.
    nlohmann::json send(const QByteArray& verb, const QString& query, const nlohmann::json& body,
        const char* prefer, bool single)
    {
        QNetworkRequest request(QUrl(m_base + query));
        request.setRawHeader("apikey", m_key);
        request.setRawHeader("Authorization", m_token);
        request.setRawHeader("Content-Type", "application/json");
        // The object media type makes a PostgREST endpoint answer with one bare row instead of an
        // array, and refuse when the match is not exactly one row. Callers passing true can
        // therefore read fields directly.
        request.setRawHeader("Accept",
            single ? QByteArray("application/vnd.pgrst.object+json")
                   : QByteArray("application/json"));
        if (prefer)
            request.setRawHeader("Prefer", prefer);
        const QByteArray payload
            = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        const bench::BareAnswer answer
            = awaitReply(m_http.sendCustomRequest(request, verb, payload));
        if (answer.status >= 300)
            throw std::runtime_error("bare request failed: " + answer.body.toStdString());
        // Parsing an empty text would throw, and an update or delete that asks for no rows back
        // may answer with nothing.
        return answer.body.isEmpty() ? nlohmann::json()
                                     : nlohmann::json::parse(answer.body.toStdString());
    }

private:
    QNetworkAccessManager m_http;
    QString m_base;
    QByteArray m_key;
    QByteArray m_token;
};

// Current UTC time plus the given seconds, in ISO form with milliseconds: 300 gives an expiry five
// minutes ahead, 0 gives now.
QString isoUtc(qint64 secondsAhead)
{
    return QDateTime::currentDateTimeUtc().addSecs(secondsAhead).toString(Qt::ISODateWithMs);
}

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "device-auth");
    if (!session.ok())
        return 1;
    // The new device: a second client signed in to the same account.
    ResilientHttpClient freshHttp;
    BackendClient freshClient(
        QUrl(session.standin.baseUrl()), session.standin.anonKey(), freshHttp);
    // Must finish before the bare client for this account is built, since that one reads the
    // session's token in its constructor.
    awaitTask(freshClient.auth().signInWithPassword(
        session.client->auth().currentSession()->email(), kPassword));

    const auto crypto = std::make_shared<CryptoService>();
    const QByteArray dek = crypto->generateKey();
    const auto trustedKeys = std::make_shared<KeyManager>(crypto);
    // Only the trusted side is given the data key; the fresh manager starts without one.
    trustedKeys->setActiveDek(dek);
    const auto freshKeys = std::make_shared<KeyManager>(crypto);
    DeviceAuthService trusted(session.client.get(), nullptr, trustedKeys, crypto);
    DeviceAuthService fresh(&freshClient, nullptr, freshKeys, crypto);
    DeviceTeamKeypairs teams;
    for (const char* team : { "team-a", "team-b", "team-c" }) {
        const X25519KeyPair pair = crypto->generateX25519KeyPair();
        teams.set(QString::fromLatin1(team),
            { QString::fromLatin1(pair.privateKey.toBase64()),
                QString::fromLatin1(pair.publicKey.toBase64()) });
    }
    // Built once, outside the timed work, so the bare road pays for sealing the payload but not
    // for assembling it.
    const QByteArray payload = DeviceAuthService::buildKeyPayload(dek, teams);

    BareClient bareTrusted(session.standin, *session.client);
    BareClient bareFresh(session.standin, freshClient);
    const std::string userId = session.userId.toStdString();

    // Each step is awaited before the next, because the two clients meet only through the request.
    // The fresh side is handed just the request id and the temporary public key.
    const auto handover = [&] {
        const QrAuthPayload code = awaitTask(trusted.createAuthRequest());
        awaitTask(fresh.submitForApproval(
            QStringLiteral("device_bench_new"), QStringLiteral("Bench Desk"), code.requestId));
        awaitTask(trusted.approveRequest(code.requestId, teams));
        const DeviceAuthResult result
            = awaitTask(fresh.completeAuthorization(code.requestId, code.tempPublicKey));
        if (result.dek != dek)
            throw std::runtime_error("the hand-over lost the data key");
    };
    const auto bare = [&] {
        const Pair temporary = generate();
        QByteArray challenge(32, Qt::Uninitialized);
        RAND_bytes(reinterpret_cast<unsigned char*>(challenge.data()), 32);
        // The brace list becomes a JSON object because each entry is a pair that starts with a
        // string. Asking for the representation returns the inserted row, whose id the later steps
        // filter on.
        const nlohmann::json inserted = bareTrusted.send("POST", QStringLiteral("?select=*"),
            { { "user_id", userId },
                { "temp_public_key", temporary.publicKey.toBase64().toStdString() },
                { "challenge", challenge.toBase64().toStdString() }, { "status", "pending" },
                { "expires_at", isoUtc(300).toStdString() } },
            "return=representation", true);
        const QString id = QString::fromStdString(inserted.at("id").get<std::string>());
        const QString byId = QStringLiteral("?id=eq.") + id;

        const Pair device = generate();
        // Asked for as an array, so an update that matches no row arrives as an empty list and
        // gets its own error below.
        const nlohmann::json submitted = bareFresh.send("PATCH", byId + QStringLiteral("&select=*"),
            { { "requesting_device_id", "device_bench_new" },
                { "requesting_device_name", "Bench Desk" },
                { "requesting_device_public_key", device.publicKey.toBase64().toStdString() },
                { "status", "awaiting_approval" } },
            "return=representation", false);
        if (submitted.empty())
            throw std::runtime_error("the bare submission matched no row");

        // The device's public key is read back from the row, not taken from the local pair, since
        // an approving client could learn it only this way.
        const nlohmann::json row
            = bareTrusted.send("GET", byId + QStringLiteral("&select=*"), nullptr, nullptr, true);
        const QByteArray peer = QByteArray::fromBase64(
            QByteArray::fromStdString(row.at("requesting_device_public_key").get<std::string>()));
        const QByteArray sealingKey = agreedKey(temporary.privateKey, peer);
        const QByteArray blob = seal(payload, sealingKey).toBase64();
        // Without a Prefer header no row is asked for, and the answer is ignored; send still
        // throws on a failing status.
        bareTrusted.send("PATCH", byId,
            { { "encrypted_keys", blob.toStdString() }, { "status", "approved" },
                { "approving_device_id", nullptr }, { "completed_at", isoUtc(0).toStdString() } },
            nullptr, false);

        const nlohmann::json approved
            = bareFresh.send("GET", byId + QStringLiteral("&select=*"), nullptr, nullptr, true);
        // The mirror of the sealing agreement: device private with temporary public gives the same
        // key as temporary private with device public.
        const QByteArray opening = agreedKey(device.privateKey, temporary.publicKey);
        const QByteArray plain = open(QByteArray::fromBase64(QByteArray::fromStdString(
                                          approved.at("encrypted_keys").get<std::string>())),
            opening);
        // The payload carries the data key as base64 text, so the comparison is made in that form.
        // The team keys are not compared.
        if (nlohmann::json::parse(plain.toStdString()).at("dek").get<std::string>()
            != dek.toBase64().toStdString())
            throw std::runtime_error("the bare road lost the data key");
    };
    // Deletes by user, so it removes the rows of either road. It runs after each half of a pair,
    // outside the timed call, and both roads start with none of this user's rows.
    const auto clearRows = [&] {
        bareTrusted.send(
            "DELETE", QStringLiteral("?user_id=eq.") + session.userId, nullptr, nullptr, false);
    };

    try {
        // Warm-ups keep the measured order, so both roads have their connections open and
        // first-use costs paid before timing starts.
        for (int i = 0; i < kWarmUps; ++i) {
            handover();
            clearRows();
            bare();
            clearRows();
        }
        std::vector<double> measured;
        std::vector<double> floor;
        for (int i = 0; i < kPairs; ++i) {
            measured.push_back(bench::milliseconds(handover));
            clearRows();
            floor.push_back(bench::milliseconds(bare));
            clearRows();
        }
        // Each road's median is taken on its own and then divided, not the median of per-pair
        // ratios: medians of 6 ms and 4 ms print 1.500, and above 1 the service is slower.
        const double a = bench::median(measured);
        const double b = bench::median(floor);
        std::printf("ms device_auth_handover %.3f\n", a);
        std::printf("ms device_auth_bare %.3f\n", b);
        std::printf("ratio device_auth_handover_vs_bare %.3f\n", a / b);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "device_auth: %s\n", error.what());
        return 1;
    }
    return 0;
}
