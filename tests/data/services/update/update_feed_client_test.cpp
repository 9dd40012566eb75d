/*
 * Runs UpdateFeedClient against a local HTTP feed server and compares each fetch, flattened to one
 * line of text, with the expected line. A table row starts from a correctly signed "linux"
 * channel, may then replace part of what is served, and so pins down which check answers and in
 * what words. The other tests cover which base addresses and channel names are accepted, and how
 * UpdateTrust finds the key that signed. Fetches are asynchronous, so an outcome is read only
 * after the event loop has been pumped.
 */
#include "core/platform_errors.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_feed_client.h"
#include "data/services/update/update_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::UpdateFeedServer;

// Used both in the manifests and in the client's trust, so a row that wants a mismatch has to pass
// another id.
const QString keyId = QStringLiteral("k2026");

// Repeated calls must give identical bytes: the manifest's digest and size come from one call, the
// served body from another.
QByteArray releasesWith(const QString& type = QStringLiteral("Full"))
{
    Json asset = Json::object();
    asset["PackageId"] = "Velmora";
    asset["Version"] = "2.0.0";
    asset["Type"] = toJson(type);
    asset["FileName"] = "Velmora-2.0.0-full.nupkg";
    // Has the length of a SHA-256 in hex. No package is published here, so it matches no bytes.
    asset["SHA256"] = std::string(64, 'a');
    asset["Size"] = 10;
    Json list = Json::object();
    list["Assets"] = Json::array({ asset });
    return testing::bytesOf(list);
}

// The outcome of one fetch as text: "ok <n> assets" or the failure's text form.
QString outcomeOf(
    UpdateFeedClient& client, const QString& channel, std::optional<QString> last = {})
{
    Task<VerifiedRelease> fetching = client.fetch(channel, std::move(last));
    // A timeout gives "pending", which no row expects, so a hung fetch fails its row instead of
    // blocking the run.
    if (!testing::pumpUntil(fetching))
        return QStringLiteral("pending");
    if (const auto error = fetching.error()) {
        return testing::failureText(error);
    }
    return QStringLiteral("ok ") + QString::number(fetching.result().feed.assets.size())
        + QStringLiteral(" assets");
}

struct FeedCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // characters that GoogleTest allows there.
    const char* name;
    // Changes the served channel "linux" after a correct publication.
    std::function<void(
        UpdateFeedServer&, const Ed25519KeyPair& pinned, const Ed25519KeyPair& other)>
        serve;
    // The time accepted earlier, as text; nullopt means there is none. It is compared as an
    // instant: 11:00:00+01:00 equals the manifest's 10:00:00Z and passes, while 10:00:01Z is one
    // second later and makes the manifest a replay. Text that is no date leaves the comparison
    // out.
    std::optional<QString> lastAccepted;
    QString expected;
};

class UpdateFeedClientCases : public ::testing::TestWithParam<FeedCase> { };

// Replaces all three files of "linux". The manifest must have been built from the same release
// bytes that are passed here, since it carries their digest and size.
void republish(UpdateFeedServer& server, const Ed25519KeyPair& pair, Json manifest,
    const QByteArray& releases = releasesWith())
{
    testing::publish(server, QStringLiteral("linux"),
        testing::signChannel(pair, testing::bytesOf(manifest), releases));
}

const FeedCase feedCases[] = {
    { "correct", [](auto&, auto&, auto&) {}, std::nullopt, QStringLiteral("ok 1 assets") },
    { "chunkedAndSlow",
        [](UpdateFeedServer& s, auto&, auto&) {
            // The right bytes in 16-byte chunks, 2 ms apart and with no Content-Length: the client
            // has to join the pieces before size and digest can match.
            auto answer = UpdateFeedServer::Answer { 200, releasesWith() };
            answer.chunked = true;
            answer.pieceSize = 16;
            answer.pieceDelayMs = 2;
            s.set(QStringLiteral("linux/releases.linux.json"), answer);
        },
        std::nullopt, QStringLiteral("ok 1 assets") },
    { "signatureDeclaredTooLarge",
        [](UpdateFeedServer& s, auto&, auto&) {
            auto answer = UpdateFeedServer::Answer { 200, QByteArray(10, 'A') };
            // One more than the limit of 1024, with only ten bytes behind it. The expected text
            // differs from that of the next row, so the declared length is judged by itself.
            answer.declaredLength = 1025;
            s.set(QStringLiteral("linux/manifest.json.sig"), answer);
        },
        std::nullopt, QStringLiteral("UpdateFailure(check: manifest.json.sig: large)") },
    { "signatureStreamedTooLong",
        [](UpdateFeedServer& s, auto&, auto&) {
            // Chunked answers declare no length, so the excess shows only while reading: ten
            // pieces bring 1000 bytes and the eleventh, of 25, passes 1024.
            auto answer = UpdateFeedServer::Answer { 200, QByteArray(1025, 'A') };
            answer.chunked = true;
            answer.pieceSize = 100;
            s.set(QStringLiteral("linux/manifest.json.sig"), answer);
        },
        std::nullopt, QStringLiteral("UpdateFailure(check: manifest.json.sig: over 1024 bytes)") },
    { "signatureOfExactlyTheLimitDeclared",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // Builds the same manifest as the one already published, so a new signature over these
            // bytes fits the served file.
            Json manifest = testing::manifestJson(QStringLiteral("linux"), releasesWith(), keyId);
            const QByteArray bytes = testing::bytesOf(manifest);
            QByteArray signature = signEd25519(pinned.privateKey, bytes).toBase64();
            // An Ed25519 signature of 64 bytes is 88 base64 characters, so 936 spaces fill it up
            // to 1024. The row passes, which makes the limit inclusive and trailing spaces
            // harmless.
            signature += QByteArray(1024 - signature.size(), ' ');
            s.set(QStringLiteral("linux/manifest.json.sig"), { 200, signature });
        },
        std::nullopt, QStringLiteral("ok 1 assets") },
    { "signatureNotAscii",
        [](UpdateFeedServer& s, auto&, auto&) {
            // Two bytes outside ASCII count as a signature that no key made, not as a failure of
            // their own kind.
            s.set(QStringLiteral("linux/manifest.json.sig"), { 200, QByteArray("\xC3\xA9") });
        },
        std::nullopt, QStringLiteral("UpdateFailure(signature: no pinned key signed)") },
    { "signatureOf63Bytes",
        [](UpdateFeedServer& s, auto&, auto&) {
            // Valid base64, but one byte short of the 64 that an Ed25519 signature has.
            s.set(
                QStringLiteral("linux/manifest.json.sig"), { 200, QByteArray(63, 'x').toBase64() });
        },
        std::nullopt, QStringLiteral("UpdateFailure(signature: no pinned key signed)") },
    { "signedByAKeyNotPinned",
        [](UpdateFeedServer& s, auto&, const Ed25519KeyPair& other) {
            // The manifest still names the pinned key's id. The id alone does not help, because
            // the signature is checked with the pinned public key.
            republish(
                s, other, testing::manifestJson(QStringLiteral("linux"), releasesWith(), keyId));
        },
        std::nullopt, QStringLiteral("UpdateFailure(signature: no pinned key signed)") },
    { "manifestNotJson",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // The signature over these bytes is good, so the fetch gets as far as reading them:
            // valid JSON, but an array.
            testing::publish(s, QStringLiteral("linux"),
                testing::signChannel(pinned, QByteArray("[1, 2]"), releasesWith()));
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: unreadable: not an object)") },
    { "wrongSchema",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            Json m = testing::manifestJson(QStringLiteral("linux"), releasesWith(), keyId);
            // Changed before signing, so the signature holds and the schema is the only thing left
            // to refuse.
            m["schema"] = 2;
            republish(s, pinned, m);
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: schema 2)") },
    { "otherKeyIdAfterSchemaChannelAndPack",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // Signed by the pinned key, so the signature passes; only the id written in the
            // manifest differs from the one in the trust.
            republish(s, pinned,
                testing::manifestJson(
                    QStringLiteral("linux"), releasesWith(), QStringLiteral("x")));
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: keyId x)") },
    { "channelCheckedBeforeKeyId",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // Channel and key id are both wrong here. The expected text names the channel, which
            // fixes the order of the two checks.
            republish(s, pinned,
                testing::manifestJson(QStringLiteral("win"), releasesWith(), QStringLiteral("x")));
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: channel win)") },
    { "uppercaseFeedDigest",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            Json m = testing::manifestJson(QStringLiteral("linux"), releasesWith(), keyId);
            // Names the same digest in capitals. It is refused for its shape, so only lowercase
            // hex gets through.
            m["feedSha256"]
                = toJson(QString::fromStdString(m["feedSha256"].get<std::string>()).toUpper());
            republish(s, pinned, m);
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: feedSha256 shape)") },
    { "generatedAtNotADate",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            republish(s, pinned,
                testing::manifestJson(
                    QStringLiteral("linux"), releasesWith(), keyId, QStringLiteral("soon")));
        },
        std::nullopt, QStringLiteral("UpdateFailure(manifest: generatedAt shape)") },
    { "replayEqualPasses", [](auto&, auto&, auto&) {}, QStringLiteral("2026-12-01T11:00:00+01:00"),
        QStringLiteral("ok 1 assets") },
    { "replayOneSecondEarlier", [](auto&, auto&, auto&) {}, QStringLiteral("2026-12-01T10:00:01Z"),
        QStringLiteral("UpdateFailure(replay: 2026-12-01T10:00:00Z < 2026-12-01T10:00:01Z)") },
    { "unreadableLastAcceptedSwitchesTheGuardOff", [](auto&, auto&, auto&) {},
        QStringLiteral("never"), QStringLiteral("ok 1 assets") },
    { "releaseListOneByteChanged",
        [](UpdateFeedServer& s, auto&, auto&) {
            QByteArray changed = releasesWith();
            // Overwrites the closing bracket of the list but keeps the length, so the size check
            // passes and the digest has to catch the change.
            changed[changed.size() - 2] = ' ';
            s.set(QStringLiteral("linux/releases.linux.json"), { 200, changed });
        },
        std::nullopt, QStringLiteral("UpdateFailure(feed: sha256 mismatch)") },
    { "releaseListOneByteLonger",
        [](UpdateFeedServer& s, auto&, auto&) {
            // Size and digest are both wrong now; the expected text names the size, so that is
            // compared first.
            s.set(QStringLiteral("linux/releases.linux.json"), { 200, releasesWith() + " " });
        },
        std::nullopt,
        QStringLiteral("UpdateFailure(feed: size %1 != %2)")
            .arg(releasesWith().size() + 1)
            .arg(releasesWith().size()) },
    { "releaseListWithoutAssets",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // The manifest is made from these same bytes, so size and digest agree. A list without
            // "Assets" is then read as empty, not as an error.
            const QByteArray empty("{}");
            republish(
                s, pinned, testing::manifestJson(QStringLiteral("linux"), empty, keyId), empty);
        },
        std::nullopt, QStringLiteral("ok 0 assets") },
    { "assetOfTypePatch",
        [](UpdateFeedServer& s, const Ed25519KeyPair& pinned, auto&) {
            // Size and digest fit this list too, so the refusal comes from reading the asset
            // itself.
            const QByteArray list = releasesWith(QStringLiteral("Patch"));
            republish(s, pinned, testing::manifestJson(QStringLiteral("linux"), list, keyId), list);
        },
        std::nullopt, QStringLiteral("UpdateFailure(feed: unreadable: asset type Patch)") },
    { "redirectedManifest",
        [](UpdateFeedServer& s, auto&, auto&) {
            auto answer = UpdateFeedServer::Answer { 302, QByteArray() };
            // The server pastes this text in as it stands, so it needs its own line end. Nothing
            // is served at the target: a client that followed it would report 404 instead of 302.
            answer.extraHeaders = "Location: /elsewhere/manifest.json\r\n";
            s.set(QStringLiteral("linux/manifest.json"), answer);
        },
        std::nullopt, QStringLiteral("UpdateFailure(check: manifest.json: HTTP 302)") },
    { "missingReleaseList",
        [](UpdateFeedServer& s, auto&, auto&) {
            // The server answers 404 for a path it does not know, while signature and manifest
            // stay good.
            s.remove(QStringLiteral("linux/releases.linux.json"));
        },
        std::nullopt, QStringLiteral("UpdateFailure(check: releases.linux.json: HTTP 404)") },
};

TEST_P(UpdateFeedClientCases, FetchChecksInOrder)
{
    const FeedCase& c = GetParam();
    const Ed25519KeyPair pinned = generateEd25519KeyPair();
    const Ed25519KeyPair other = generateEd25519KeyPair();
    UpdateFeedServer server;
    // Has to come before the row's own change, which overwrites or removes single files of this
    // correct channel.
    republish(
        server, pinned, testing::manifestJson(QStringLiteral("linux"), releasesWith(), keyId));
    c.serve(server, pinned, other);
    // Only the first key pair is pinned; the other exists so that a row can sign with a stranger's
    // key.
    UpdateFeedClient client(QUrl(server.url()), testing::trustOf(keyId, pinned));
    EXPECT_EQ(outcomeOf(client, QStringLiteral("linux"), c.lastAccepted), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Feed, UpdateFeedClientCases, ::testing::ValuesIn(feedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateFeedClient, TransportRuleAndChannelShape)
{
    const struct {
        const char* url;
        bool accepted;
    } addresses[] = { { "https://updates.example.org/feed", true },
        { "http://localhost/feed", true }, { "http://127.0.0.1:9/", true },
        { "http://[::1]/", true }, { "http://example.org/", false }, { "ftp://localhost/", false },
        { "http://10.0.0.1/", false } };
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.url);
        // Both ways out check the accepted flag, so a wrong refusal fails the row just as a wrong
        // acceptance does.
        try {
            UpdateFeedClient client(QUrl(QString::fromLatin1(a.url)), {});
            EXPECT_TRUE(a.accepted);
            // A path such as /feed gains a final slash; without it, resolving a relative name
            // would replace "feed" instead of going below it.
            EXPECT_TRUE(client.baseUrl().path().endsWith(QLatin1Char('/')));
        } catch (const ArgumentError& error) {
            EXPECT_FALSE(a.accepted);
            EXPECT_EQ(error.name(), QStringLiteral("baseUrl"));
            EXPECT_EQ(error.message(), QStringLiteral("must be https"));
        }
    }
    UpdateFeedClient client(QUrl(QStringLiteral("http://localhost/feed")), {});
    EXPECT_EQ(client.channelUrl(QStringLiteral("linux-beta")).toString(),
        QStringLiteral("http://localhost/feed/linux-beta/"));
    // In turn a capital letter, an underscore, no characters, and 33 characters; the line after
    // the loop shows that 32 still pass.
    for (const QString& bad :
        { QStringLiteral("Linux"), QStringLiteral("lin_ux"), QString(), QString(33, u'a') })
        EXPECT_THROW(client.channelUrl(bad), ArgumentError) << bad.toStdString();
    EXPECT_NO_THROW(client.channelUrl(QString(32, u'a')));
}

TEST(UpdateTrust, VerifiesOnlyThePinnedKeysInOrder)
{
    const Ed25519KeyPair first = generateEd25519KeyPair();
    const Ed25519KeyPair second = generateEd25519KeyPair();
    OrderedMap<QString, QString> keys;
    // This entry and the next cannot be keys: one is not base64, the other has 31 bytes where an
    // Ed25519 public key has 32. They come first, so the search has to step over them to reach the
    // good ones.
    keys.set(QStringLiteral("bad"), QStringLiteral("not base64!"));
    keys.set(QStringLiteral("short"), QString::fromLatin1(QByteArray(31, 'k').toBase64()));
    keys.set(QStringLiteral("one"), QString::fromLatin1(first.publicKey.toBase64()));
    keys.set(QStringLiteral("two"), QString::fromLatin1(second.publicKey.toBase64()));
    const UpdateTrust trust(keys);
    const QByteArray bytes("manifest bytes");
    // The answer is the id of the key that fits, not just a yes; key "one" is tried without
    // success.
    EXPECT_EQ(trust.verifyAny(
                  bytes, QString::fromLatin1(signEd25519(second.privateKey, bytes).toBase64())),
        QStringLiteral("two"));
    // One added byte is enough for the same signature to fit no key.
    EXPECT_EQ(trust.verifyAny(bytes + "x",
                  QString::fromLatin1(signEd25519(second.privateKey, bytes).toBase64())),
        std::nullopt);
    EXPECT_EQ(trust.verifyAny(bytes, QStringLiteral("@@@")), std::nullopt);
    EXPECT_FALSE(UpdateTrust().isConfigured());
    // The entry without a key after its colon is dropped. "AAAA" counts although it decodes to
    // only three bytes, so the parser does not judge key length.
    EXPECT_EQ(UpdateTrust::parseKeyList(QStringLiteral("ab123:AAAA, zz:")).size(), 1u);
}

} // namespace
} // namespace velmora
