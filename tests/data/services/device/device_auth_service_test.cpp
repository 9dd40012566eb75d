/*
 * Drives the handover of an account's data key from a signed-in device to a new one, against a
 * test backend with real rows. The trusted side creates a request and shows its temporary public
 * key, the new side submits itself to that request, the trusted side approves by writing an
 * encrypted blob to the row, and the new side opens the blob with the key from the QR payload.
 * Each side keeps a temporary key pair in its service object between its two steps, so the order
 * of calls matters. The tests check the row after the steps, the exact payload bytes, and the
 * message and tag of refusals.
 */
#include "data/services/device/device_auth_service.h"

#include "core/errors/auth_exceptions.h"
#include "core/platform_errors.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/remote/standin_backend.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>

namespace velmora::testing {
namespace {

// Two signed-in clients of one account against the stand-in: the trusted device holds the
// data key, the new device none.
class DeviceAuthServiceTest : public StandinBackendTest {
protected:
    // The base class must be set up first, because the account, its email and the first device
    // come from there.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        second = newDevice(email, false);
        // Approval sends the active key of this manager. The manager of the new device is left
        // without one, so a key that arrives there can only have come through the request.
        trustedKeys->setActiveDek(dek);
        // The realtime client is null here because the request, approval and completion calls work
        // on rows alone; the stream test builds its own service with one.
        trusted = std::make_unique<DeviceAuthService>(
            device->client.get(), nullptr, trustedKeys, crypto);
        fresh
            = std::make_unique<DeviceAuthService>(second->client.get(), nullptr, freshKeys, crypto);
    }

    // The message and tag of a failed step.
    template<typename T> std::pair<QString, QString> failure(Task<T> task)
    {
        // The stored exception is rethrown so that the catch clauses can sort it by type. An error
        // of another type fails the test and yields an empty pair, which then also fails the
        // caller's comparison.
        const std::exception_ptr error = failureOf(std::move(task));
        try {
            std::rethrow_exception(error);
        } catch (const DeviceAuthorizationException& e) {
            return { e.message(), e.authMethod().value_or(QString()) };
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a DeviceAuthorizationException: " << e.what();
        }
        return {};
    }
    // Reads through the trusted device's client, so a test sees the row as the account sees it,
    // not as the database owner does.
    Json row(const QString& id)
    {
        return await(device->client->from("device_auth_requests")
                         .select()
                         .eq("id", id.toStdString())
                         .maybeSingle());
    }
    // Writes past the service and sets the status to approved together with the blob, so that
    // completion gets beyond its status check and really tries to open these bytes.
    void setEncryptedKeys(const QString& id, const QByteArray& blob)
    {
        ownerSql(QStringLiteral("UPDATE public.device_auth_requests SET status = 'approved', "
                                "encrypted_keys = '%1' WHERE id = '%2'")
                     .arg(QString::fromLatin1(blob.toBase64()), id));
    }
    // Creation and submission; the request id.
    QString submitted()
    {
        // Each call makes a new pair on both sides and overwrites qrKey. A test that submits twice
        // can therefore complete only the later request with the stored key.
        const QrAuthPayload payload = await(trusted->createAuthRequest());
        await(fresh->submitForApproval(
            QStringLiteral("device_new_1"), QStringLiteral("New Desk"), payload.requestId));
        qrKey = payload.tempPublicKey;
        return payload.requestId;
    }

    // The order of these members matters: dek and both key managers are initialised from crypto,
    // and the services, declared after second, are destroyed before the client they point to.
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    QByteArray dek = crypto->generateKey();
    std::shared_ptr<KeyManager> trustedKeys = std::make_shared<KeyManager>(crypto);
    std::shared_ptr<KeyManager> freshKeys = std::make_shared<KeyManager>(crypto);
    std::unique_ptr<Device> second;
    std::unique_ptr<DeviceAuthService> trusted;
    std::unique_ptr<DeviceAuthService> fresh;
    QString qrKey;
};

// Checks the stored row against the returned payload, since the new device sees the payload while
// the approval works from the row.
TEST_F(DeviceAuthServiceTest, CreationWritesAPendingRowThatExpiresInFiveMinutes)
{
    // Taken before the call, so the measured lifetime includes the time the call itself needs.
    const DateTime before = DateTime::nowUtc();
    const QrAuthPayload payload = await(trusted->createAuthRequest());
    const Json stored = row(payload.requestId);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["status"], "pending");
    EXPECT_EQ(stored["user_id"], device->userId.toStdString());
    EXPECT_EQ(stored["temp_public_key"], payload.tempPublicKey.toStdString());
    // A 32-byte public key takes 44 characters in padded base64.
    EXPECT_EQ(payload.tempPublicKey.size(), 44);
    EXPECT_EQ(DeviceAuthService::decodeBase64(
                  QString::fromStdString(stored["challenge"].get<std::string>()))
                  .size(),
        32);
    // Five minutes are 300,000,000 microseconds; the bounds leave one second either way for the
    // round trip and for clock differences.
    const int64_t lifetime
        = payload.expiresAt.microsecondsSinceEpoch - before.microsecondsSinceEpoch;
    EXPECT_GE(lifetime, 299'000'000);
    EXPECT_LE(lifetime, 301'000'000);
    EXPECT_FALSE(payload.expiresAt.isUtc) << "the payload keeps local time";
    // The private half stays in the service, because approveRequest needs it later to encrypt for
    // the new device.
    EXPECT_TRUE(trusted->hasTrustedSidePair());

    // A null client counts as not signed in, and the call fails with a tagged exception instead of
    // reaching for the client.
    DeviceAuthService nobody(nullptr, nullptr, trustedKeys, crypto);
    EXPECT_EQ(failure(nobody.createAuthRequest()),
        std::make_pair(QStringLiteral("Not authenticated"), QStringLiteral("create_request")));
}

// Runs the whole handover twice, once with the data key alone and once with team pairs added, and
// compares what comes out on the new side with what went in.
TEST_F(DeviceAuthServiceTest, BareDataKeyAndVersionTwoWithTeamPairsRoundTrip)
{
    for (const bool withTeams : { false, true }) {
        SCOPED_TRACE(withTeams ? "version 2" : "bare");
        const QString id = submitted();
        EXPECT_EQ(row(id)["status"], "awaiting_approval");
        DeviceTeamKeypairs pairs;
        if (withTeams) {
            // The ids are deliberately unsorted, so the order check further down can tell kept
            // insertion order from sorting.
            for (const char* team : { "team-b", "team-a", "team-c" }) {
                const X25519KeyPair pair = crypto->generateX25519KeyPair();
                pairs.set(QString::fromLatin1(team),
                    { QString::fromLatin1(pair.privateKey.toBase64()),
                        QString::fromLatin1(pair.publicKey.toBase64()) });
            }
        }
        // Passing no pairs gives the bare form. The optional has to be built explicitly, as both
        // branches of the conditional need one type.
        await(trusted->approveRequest(id, withTeams ? std::optional(pairs) : std::nullopt));
        EXPECT_FALSE(trusted->hasTrustedSidePair()) << "the temporary pair is dropped";
        const Json approved = row(id);
        EXPECT_EQ(approved["status"], "approved");
        EXPECT_TRUE(approved["completed_at"].is_string());
        const QByteArray blob = DeviceAuthService::decodeBase64(
            QString::fromStdString(approved["encrypted_keys"].get<std::string>()));
        if (!withTeams) {
            EXPECT_EQ(blob.size(), 60) << "32 of ciphertext, 12 of nonce, 16 of tag";
        }

        // Completion needs the new side's own pair and the trusted side's public key from the QR
        // payload; the request id alone is not enough.
        const DeviceAuthResult result = await(fresh->completeAuthorization(id, qrKey));
        EXPECT_EQ(result.dek, dek);
        EXPECT_EQ(result.teamKeypairs, pairs);
        if (withTeams) {
            QStringList order;
            // Map equality alone might not show the order, so the ids are listed as iteration
            // yields them.
            for (const auto& [team, pair] : result.teamKeypairs)
                order.append(team);
            EXPECT_EQ(order, (QStringList { "team-b", "team-a", "team-c" }));
        }
        // Success ends the life of the temporary pair on this side too; a second completion would
        // need a new submission.
        EXPECT_FALSE(fresh->hasNewSidePair());
    }
}

// Fixes the bytes that are encrypted, apart from encryption and the backend. Devices exchange this
// form, so a change to it breaks the handover between clients that differ.
TEST_F(DeviceAuthServiceTest, KeyPayloadForms)
{
    EXPECT_EQ(DeviceAuthService::buildKeyPayload(dek, DeviceTeamKeypairs {}), dek)
        << "an empty map sends the bare key";
    const QString half = QString::fromLatin1(QByteArray(32, 'p').toBase64());
    DeviceTeamKeypairs pairs;
    pairs.set(QStringLiteral("t1"), { half, half });
    // The comparison is byte for byte: the version comes first, then the key, then the pairs, with
    // private before public and no spaces.
    const QByteArray payload = DeviceAuthService::buildKeyPayload(QByteArray(32, 'd'), pairs);
    EXPECT_EQ(payload,
        QByteArray(R"({"v":2,"dek":")") + QByteArray(32, 'd').toBase64()
            + R"(","team_keypairs":{"t1":{"private":")" + half.toLatin1() + R"(","public":")"
            + half.toLatin1() + R"("}}})");

    // In order: a key that decodes to 3 bytes, no key at all, an array at the top level, team keys
    // of one byte, an array where the map of pairs belongs, and text that is not JSON. A valid
    // data key does not rescue a payload whose team part is malformed.
    const char* refused[] = {
        R"({"dek":"AAAA"})",
        R"({"v":2})",
        R"([1,2])",
        R"({"dek":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","team_keypairs":{"t":{"private":"AA==","public":"AA=="}}})",
        R"({"dek":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","team_keypairs":[]})",
        "not json at all",
    };
    for (const char* text : refused)
        EXPECT_THROW(DeviceAuthService::readKeyPayload(QByteArray(text)), FormatError) << text;
    // Neither the version nor the team pairs are required: an object with just a 32-byte key is
    // read and gives an empty map.
    const DeviceAuthResult withoutTeams = DeviceAuthService::readKeyPayload(
        QByteArray(R"({"dek":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})"));
    EXPECT_EQ(withoutTeams.dek, QByteArray(32, '\0'));
    EXPECT_TRUE(withoutTeams.teamKeypairs.isEmpty());
}

// Shows which check stops a bad blob. Length is tested first and has its own message and "decrypt"
// tag; later failures share one general message and the "complete" tag.
TEST_F(DeviceAuthServiceTest, ShortTamperedAndOversizedBlobsFail)
{
    const struct {
        const char* what;
        std::function<QByteArray(QByteArray)> blob;
        const char* message;
        const char* tag;
    } cases[] = {
        { "27 bytes", [](QByteArray) { return QByteArray(27, 'x'); },
            "Encrypted DEK data too short", "decrypt" },
        { "28 bytes reach the tag check", [](QByteArray) { return QByteArray(28, 'x'); },
            "Failed to complete authorization", "complete" },
        { "a flipped byte",
            [](QByteArray b) {
                // One changed bit is enough, because authenticated encryption rejects the whole
                // blob instead of returning a partly wrong key.
                b[5] = char(b[5] ^ 0x01);
                return b;
            },
            "Failed to complete authorization", "complete" },
        { "a flipped tag byte",
            [](QByteArray b) {
                b[b.size() - 1] = char(b[b.size() - 1] ^ 0x80);
                return b;
            },
            "Failed to complete authorization", "complete" },
        { "over 64 KiB", [](QByteArray) { return QByteArray(70000, 'x'); },
            "Failed to complete authorization", "complete" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = submitted();
        // A genuine approval comes first, so the tampering cases start from a blob that would open
        // and differ from it by a single bit.
        await(trusted->approveRequest(id, std::nullopt));
        const QByteArray good = DeviceAuthService::decodeBase64(
            QString::fromStdString(row(id)["encrypted_keys"].get<std::string>()));
        setEncryptedKeys(id, c.blob(good));
        EXPECT_EQ(failure(fresh->completeAuthorization(id, qrKey)),
            std::make_pair(QString::fromLatin1(c.message), QString::fromLatin1(c.tag)));
        EXPECT_TRUE(fresh->hasNewSidePair()) << "a failed opening keeps the pair for a retry";
    }
}

// Walks through calls made too early, twice, after a rejection or for an unknown row. The expected
// messages also show which check comes first, the local key pair or the row's status.
TEST_F(DeviceAuthServiceTest, StepsRefuseRowsInTheWrongState)
{
    const QrAuthPayload pending = await(trusted->createAuthRequest());
    EXPECT_EQ(failure(trusted->approveRequest(pending.requestId, std::nullopt)),
        std::make_pair(
            QStringLiteral("Request is not awaiting approval (status: AuthRequestStatus.pending)"),
            QStringLiteral("approve")));
    // A refusal for the wrong status leaves the pair in place, so the same request can still be
    // approved once a device has submitted.
    EXPECT_TRUE(trusted->hasTrustedSidePair());

    const QString id = submitted();
    await(trusted->approveRequest(id, std::nullopt));
    // The first approval dropped the pair, and that is noticed before the row is looked at, so the
    // message speaks of the pair and not of the approved status.
    EXPECT_EQ(failure(trusted->approveRequest(id, std::nullopt)),
        std::make_pair(QStringLiteral("Keypair not found. Was createAuthRequest() called?"),
            QStringLiteral("approve")));

    const QString rejected = submitted();
    await(trusted->rejectRequest(rejected));
    EXPECT_EQ(row(rejected)["status"], "rejected");
    // The status appears here as the column stores it, while the approval message above prints the
    // enum form with its type name.
    EXPECT_EQ(failure(fresh->completeAuthorization(rejected, qrKey)),
        std::make_pair(QStringLiteral("Request is not approved (status: rejected)"),
            QStringLiteral("complete")));

    // Shares the client and key manager with fresh but has no pair, which shows that the pair
    // belongs to the service object and is not found through the manager.
    DeviceAuthService idle(second->client.get(), nullptr, freshKeys, crypto);
    EXPECT_EQ(failure(idle.completeAuthorization(id, qrKey)),
        std::make_pair(QStringLiteral("Keypair not found. Was submitForApproval() called?"),
            QStringLiteral("complete")));

    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(failure(fresh->submitForApproval(QStringLiteral("d"), QStringLiteral("n"), missing)),
        std::make_pair(QStringLiteral("Failed to submit for approval"), QStringLiteral("submit")))
        << "an id that matches no row is reported, not taken for a submission";
    trusted->cancelAuthFlow();
    // A pair must exist before the lookup is reached; without this call the failure could be the
    // missing pair instead of the missing row.
    await(trusted->createAuthRequest());
    EXPECT_EQ(failure(trusted->approveRequest(missing, std::nullopt)),
        std::make_pair(
            QStringLiteral("Auth request not found: ") + missing, QStringLiteral("approve")));
}

TEST_F(DeviceAuthServiceTest, TheBackendRefusesChangesAfterExpiry)
{
    const QString id = submitted();
    // Only the expiry is moved, one second into the past. The status still allows approval, so the
    // refusal must come from the time.
    ownerSql(QStringLiteral("UPDATE public.device_auth_requests SET expires_at = now() - "
                            "interval '1 second' WHERE id = '%1'")
                 .arg(id));
    EXPECT_EQ(failure(trusted->approveRequest(id, std::nullopt)).first,
        QStringLiteral("Failed to approve auth request"));
    // The refused update left the row as it was.
    EXPECT_EQ(row(id)["status"], "awaiting_approval");
}

// Follows one request through two streams at once, from pending through submission to deletion.
// The row stream reports a missing row as an empty optional, the status stream as expired.
TEST_F(DeviceAuthServiceTest, StreamsFollowTheRowAndAVanishedRowReadsExpired)
{
    auto realtime = std::make_unique<RealtimeClient>(
        QUrl(s_standin->baseUrl().replace("http://", "ws://") + "/realtime/v1/websocket"),
        s_standin->anonKey());
    // The token has to be in place before the subscriptions are made, so that the channel joins as
    // the signed-in user.
    realtime->setAuth(device->client->auth().currentAccessToken());
    DeviceAuthService watching(device->client.get(), realtime.get(), trustedKeys, crypto);
    const QrAuthPayload payload = await(trusted->createAuthRequest());

    // Declared before the subscriptions, whose callbacks hold references to them, so the vectors
    // are destroyed after the subscriptions.
    std::vector<std::optional<DeviceAuthRequest>> requests;
    std::vector<AuthRequestStatus> statuses;
    Subscription rows = watching.watchAuthRequest(payload.requestId,
        [&](const std::optional<DeviceAuthRequest>& r) { requests.push_back(r); });
    Subscription status = watching.watchApprovalStatus(
        payload.requestId, [&](AuthRequestStatus s) { statuses.push_back(s); });
    // Updates arrive through the Qt event loop, so waiting has to run it. It does so in slices of
    // up to 10 ms, gives up after 10 s, and evaluates the condition once more for the result.
    const auto until = [&](std::function<bool()> done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    // Both streams deliver the current state by themselves, before anything about the row changes.
    ASSERT_TRUE(until([&] { return !requests.empty() && !statuses.empty(); }));
    EXPECT_EQ(requests.back()->status, AuthRequestStatus::pending);
    EXPECT_EQ(statuses.back(), AuthRequestStatus::pending);

    await(fresh->submitForApproval(
        QStringLiteral("device_b"), QStringLiteral("B"), payload.requestId));
    // The optional is tested before it is read, since an empty one is a legal value in this
    // stream.
    ASSERT_TRUE(until([&] {
        return requests.back() && requests.back()->status == AuthRequestStatus::awaitingApproval
            && statuses.back() == AuthRequestStatus::awaitingApproval;
    }));
    EXPECT_EQ(requests.back()->requestingDeviceName, QStringLiteral("B"));

    await(device->client->from("device_auth_requests")
              .remove()
              .eq("id", payload.requestId.toStdString())
              .execute());
    ASSERT_TRUE(until([&] { return !requests.back().has_value(); })) << "no row gives nothing";
    ASSERT_TRUE(until([&] { return statuses.back() == AuthRequestStatus::expired; }));
}

} // namespace
} // namespace velmora::testing
