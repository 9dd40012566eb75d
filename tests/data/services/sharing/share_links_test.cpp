#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/share_format.h"

#include "../crypto/wiped_buffers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/security_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/state/provider_container.h"

#include "data/repositories/remote/standin_backend.h"
#include "data/repositories/storage_test_support.h"

#include <QUuid>

namespace velmora::testing {
namespace {

// The texts a failure carries, whatever its class.
struct Failure {
    // For the three share classes this is the handler that matched, for another AppException its
    // typeName(), and for the rest the word other.
    QString type;
    QString message;
    std::optional<QString> code;
    // Holds one of two things: the denial reason of a ShareAccessException, or the text of the
    // cause behind a ShareDecryptionException. It is empty for the other classes and when there is
    // no cause.
    std::optional<QString> reason;
    std::optional<QString> shareOperation;
};

// Rethrows the stored exception to sort it by class. C++ takes the first handler that matches, so
// the narrow classes stand before the broad ones; with AppException first, a class derived from it
// would lose its reason and operation. The pointer must not be null, because rethrowing a null
// exception_ptr is undefined.
Failure failureFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ShareAccessException& e) {
        return { QStringLiteral("ShareAccessException"), e.message(), e.code(),
            e.accessDeniedReason(), e.shareOperation() };
    } catch (const ShareDecryptionException& e) {
        return { QStringLiteral("ShareDecryptionException"), e.message(), e.code(),
            e.cause() ? std::optional<QString>(e.cause()->text()) : std::nullopt,
            e.shareOperation() };
    } catch (const ShareException& e) {
        return { QStringLiteral("ShareException"), e.message(), e.code(), {}, e.shareOperation() };
    } catch (const AppException& e) {
        return { e.typeName(), e.message(), e.code(), {}, {} };
    } catch (const std::exception& e) {
        return { QStringLiteral("other"), QString::fromUtf8(e.what()), {}, {}, {} };
    }
}

// 32 bytes is the length of the keys used here. Filling each key with a byte of its own lets a
// test tell which key ended up where.
QByteArray filled(char c)
{
    return QByteArray(32, c);
}

// Links against the stand-in: an owner with a synced play, a second account and a caller
// without a session.
class ShareLinksTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below already use the device and its user id.
        StandinBackendTest::SetUp();
        keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        keys->setActiveDek(filled('\x05'));
        playId = newPlayRow(device->userId);
        // The play's id is the row's id with strategy_ in front. The service stores the bare id in
        // the link row, and TheSealedFormatOfANewLink compares it with playId.
        play = testing::play(QStringLiteral("strategy_") + playId, QStringLiteral("Press"),
            DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000")));
        service = serviceOf(*device);
    }

    // Builds a service for one device. The result refers to that device through the reachability
    // check, so the device has to outlive it. With an empty newKeys the service keeps its own key
    // source; otherwise the keys are handed out in order, the link key first and the content key
    // second.
    std::shared_ptr<CloudShareService> serviceOf(Device& d, std::vector<QByteArray> newKeys = {})
    {
        CloudShareService::Parts parts;
        parts.backend = d.backend();
        // Captured by reference, so a test that sets online to false later takes an existing
        // service offline too.
        parts.isReachable = [&d] { return d.online; };
        // Takes the key manager as it is now. A test that replaces keys has to build its service
        // afterwards, or the old manager stays in use.
        parts.keys = keys;
        if (!newKeys.empty()) {
            // Held by a shared pointer so that copies of the callback draw from one queue instead
            // of repeating keys. The list must cover all the draws, because front() on an empty
            // vector is undefined.
            auto queue = std::make_shared<std::vector<QByteArray>>(std::move(newKeys));
            parts.newKey = [queue] {
                QByteArray next = queue->front();
                queue->erase(queue->begin());
                return next;
            };
        }
        return std::make_shared<CloudShareService>(std::move(parts));
    }

    // A device of nobody: the publishable key alone.
    std::unique_ptr<Device> anonymous()
    {
        auto d = std::make_unique<Device>();
        // Built without a sign-in step, so requests carry no user.
        d->client = std::make_unique<BackendClient>(
            QUrl(s_standin->baseUrl()), s_standin->anonKey(), d->http);
        return d;
    }

    // Shares whatever play and service hold at the time of the call; some tests replace them
    // first. The callback is the one place where the content key comes out, and it is dropped when
    // the caller passes no buffer for it.
    ShareResult create(ShareOptions options = {}, QByteArray* contentKey = nullptr)
    {
        return await(service->createShare(play, options, [contentKey](QByteArray key) {
            if (contentKey)
                *contentKey = key;
        }));
    }
    // Reads the row as the owner, so tests see the stored columns and not the service's view of
    // them.
    Json row(const QString& shareId)
    {
        RestQuery query = device->client->from(QStringLiteral("strategy_shares"));
        query.select().eq(QStringLiteral("share_id"), shareId.toStdString());
        return await(query.single());
    }
    // Writes columns directly in the database, which gives states such as a past expiry without
    // waiting for them. The assignments are pasted in as SQL text, so now() and intervals work.
    void sqlOnShare(const QString& shareId, const QString& assignments)
    {
        ownerSql(QStringLiteral("UPDATE public.strategy_shares SET %1 WHERE share_id = '%2'")
                     .arg(assignments, shareId));
    }
    // Opens a link that is expected to fail. Without a service in through it goes by the owner's,
    // and by default the attempt asks for the view to be counted.
    Failure retrieveFailure(const QString& shareId, const QString& key, bool countView = true,
        CloudShareService* through = nullptr)
    {
        return failureFrom(
            failureOf((through ? through : service.get())->retrieveShare(shareId, key, countView)));
    }

    std::shared_ptr<KeyManager> keys;
    // The bare row id, without the prefix that the play's own id has.
    QString playId;
    Strategy play;
    std::shared_ptr<CloudShareService> service;
};

TEST_F(ShareLinksTest, TheSealedFormatOfANewLink)
{
    // Nonces fixed as well as keys: the n-th random draw of a link is filled with the byte
    // '0' + n, so the sealed bytes of both links are known exactly.
    auto draws = std::make_shared<int>(0);
    // The counter is shared with the test so that each round of the loop can set it back. The
    // first draw after that is 12 times the character 1, the second 12 times the character 2.
    keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>([draws](qsizetype length) {
        return QByteArray(length, static_cast<char>('0' + ++*draws));
    }));
    // This manager replaces the one from SetUp and needs the data key set again.
    keys->setActiveDek(filled('\x05'));
    std::optional<Json> firstWrap;
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "named" : "no name");
        *draws = 0;
        // Built after the manager was replaced, so that it uses the fixed nonces. The link key is
        // 32 times 0x11 and the content key 32 times 0x22.
        service = serviceOf(*device, { filled('\x11'), filled('\x22') });
        ShareOptions options;
        if (named)
            options.name = QStringLiteral("Corner drill");
        const ShareResult result = create(options);
        const QString linkText = KeyManager::encodeShareKeyForUrl(filled('\x11'));
        // Base64 turns 32 bytes into 11 groups of 4 characters, padding included.
        EXPECT_EQ(linkText.size(), 44);
        // The key stands behind the #, in the fragment, which a browser does not send to the
        // server with its request.
        EXPECT_EQ(result.shareUrl,
            QStringLiteral("https://") + AppLinkUrls::webDomain() + QStringLiteral("/open?s=")
                + result.shareId + u'#' + linkText);
        EXPECT_EQ(result.shareKeyFragment(), linkText);
        // The shorter /s/ form has to lead to the same share and key as the form that is handed
        // out.
        for (const QString& form : { result.shareUrl,
                 QStringLiteral("https://") + AppLinkUrls::webDomain() + QStringLiteral("/s/")
                     + result.shareId + u'#' + linkText }) {
            const AppLink parsed = AppLinkParser::parse(QUrl(form));
            EXPECT_EQ(parsed.kind(), AppLinkKind::cloudShare);
            EXPECT_EQ(parsed.shareId(), result.shareId);
            EXPECT_EQ(parsed.keyB64(), linkText);
        }

        const Json stored = row(result.shareId);
        const QString wrappedText = QString::fromStdString(stored["encrypted_ssk_share"]);
        // 60 bytes give 60 / 3 * 4 = 80 characters without padding. They are 32 bytes, the 12-byte
        // nonce and 16 more, and the nonce is also kept in a column of its own.
        EXPECT_EQ(wrappedText.size(), 80);
        const QByteArray wrapped = QByteArray::fromBase64(wrappedText.toLatin1());
        ASSERT_EQ(wrapped.size(), 60);
        EXPECT_EQ(stored["ssk_share_nonce"], wrapped.mid(32, 12).toBase64().toStdString());
        EXPECT_EQ(wrapped.mid(32, 12), QByteArray(12, '1')) << "the wrap draws the first nonce";
        // The same keys and nonce wrap to the same bytes, whatever the content.
        if (firstWrap) {
            EXPECT_EQ(stored["encrypted_ssk_share"], *firstWrap);
        }
        firstWrap = stored["encrypted_ssk_share"];
        const QString contentText = QString::fromStdString(stored["encrypted_strategy"]);
        const QByteArray content = QByteArray::fromBase64(contentText.toLatin1());
        // The nonce sits at a fixed distance from the end, 12 bytes of nonce and 16 behind it,
        // because the length of the content before it varies with the play.
        EXPECT_EQ(stored["strategy_nonce"],
            content.mid(content.size() - 28, 12).toBase64().toStdString());
        EXPECT_EQ(content.mid(content.size() - 28, 12), QByteArray(12, '2'));
        // The checksum is taken over the base64 text as stored, not over the decoded bytes.
        EXPECT_EQ(
            stored["content_checksum"], CryptoService::sha256HashString(contentText).toStdString());
        EXPECT_EQ(stored["strategy_id"], playId.toStdString());
        EXPECT_EQ(stored["expires_at"], nullptr);
        EXPECT_EQ(stored["max_views"], nullptr);

        // The wrapped key opens with the link key; the content with the content key.
        const QByteArray contentKey = await(keys->decryptSskFromShare(wrapped, filled('\x11')));
        EXPECT_EQ(contentKey, filled('\x22'));
        const QByteArray document = await(keys->decryptStrategyFromShare(content, contentKey));
        const Json parsed = Json::parse(document.toStdString());
        // Collected in document order, so the comparison also fixes that strategy comes before
        // shareName.
        std::vector<std::string> keysInOrder;
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
            keysInOrder.push_back(it.key());
        // A link without a name leaves the field out instead of writing null.
        const std::vector<std::string> expectedKeys = named
            ? std::vector<std::string> { "strategy", "shareName" }
            : std::vector<std::string> { "strategy" };
        EXPECT_EQ(keysInOrder, expectedKeys);
        EXPECT_EQ(document.toStdString(), parsed.dump()); // compact
        EXPECT_EQ(Strategy::fromJson(parsed["strategy"]), play);
    }
}

TEST_F(ShareLinksTest, AnUpdateReplacesOnlyTheContentAndOldLinksOpenIt)
{
    QByteArray contentKey;
    // The callback fills contentKey here. An update needs it, as the row holds the content key in
    // wrapped form only.
    const ShareResult result = create({ .name = QStringLiteral("v1") }, &contentKey);
    ASSERT_EQ(contentKey.size(), 32);
    const Json before = row(result.shareId);
    // Play and name are the same as before, yet the sealed text must differ, because a fresh nonce
    // is drawn. The checksum changes with it, being taken over the sealed text.
    await(service->updateShareContent(result.shareId, play, contentKey, QStringLiteral("v1")));
    const Json after = row(result.shareId);
    for (auto it = before.begin(); it != before.end(); ++it) {
        // The other columns must stay as they were, the wrapped key above all: it is what lets a
        // link already handed out open the new content. updated_at may change or not and is left
        // out of both checks.
        const bool replaced = it.key() == "encrypted_strategy" || it.key() == "strategy_nonce"
            || it.key() == "content_checksum" || it.key() == "updated_at";
        if (replaced && it.key() != "updated_at") {
            EXPECT_NE(after[it.key()], it.value()) << it.key();
        } else if (!replaced) {
            EXPECT_EQ(after[it.key()], it.value()) << it.key();
        }
    }

    Strategy renamed = play.copyWith({ .name = QStringLiteral("Press v2") });
    // The document is replaced as a whole, so an update without a name removes the name v1. The
    // link from before the updates opens it.
    await(service->updateShareContent(result.shareId, renamed, contentKey, std::nullopt));
    const RetrievedShareData opened
        = await(service->retrieveShare(result.shareId, result.shareKeyFragment(), false));
    EXPECT_EQ(opened.strategy.name(), QStringLiteral("Press v2"));
    EXPECT_EQ(opened.shareName, std::nullopt);
    EXPECT_TRUE(opened.allowCopying);
    EXPECT_FALSE(opened.allowEditing);
}

TEST_F(ShareLinksTest, OptionsReachTheRowAndTheResult)
{
    const DateTime expiry = DateTime::parse(QStringLiteral("2030-01-02T03:04:05.000"));
    // The permissions are in the order copying, editing. Both differ from the defaults seen in the
    // update test, so a value that is lost or swapped shows up.
    const ShareResult result
        = create({ .permissions = { false, true }, .expiresAt = expiry, .maxViews = 3 });
    const Json stored = row(result.shareId);
    EXPECT_EQ(stored["allow_copying"], false);
    EXPECT_EQ(stored["allow_editing"], true);
    EXPECT_EQ(stored["max_views"], 3);
    ASSERT_TRUE(result.expiresAt);
    // Compared as microseconds of the same instant, because the expiry was written without a zone
    // and may come back in another form.
    EXPECT_EQ(result.expiresAt->microsecondsSinceEpoch, expiry.toUtc().microsecondsSinceEpoch);
    EXPECT_EQ(result.maxViews, 3);
}

// The failures of creating, updating and opening, with their exact texts and codes.
TEST_F(ShareLinksTest, TheFailuresOfWritingALink)
{
    // Created while everything works; the last part of the test needs an existing link to update.
    const ShareResult link = create();
    QByteArray contentKey = filled('\x01');

    // Offline: nothing is sent.
    device->online = false;
    // Empties the list of recorded requests, so that the check below sees only what createShare
    // sends while offline.
    control("DELETE", "/journal");
    Failure f = failureFrom(failureOf(service->createShare(play, {})));
    EXPECT_EQ(f.message, QStringLiteral("Device is offline"));
    EXPECT_EQ(f.code, QStringLiteral("OFFLINE"));
    EXPECT_TRUE(journal("/rest/v1/").empty());
    device->online = true;

    auto nobody = anonymous();
    f = failureFrom(failureOf(serviceOf(*nobody)->createShare(play, {})));
    EXPECT_EQ(f.message, QStringLiteral("Cannot create share: not authenticated"));
    EXPECT_EQ(f.shareOperation, QStringLiteral("create"));

    // A play without its cloud row: no row and the message that asks for a sync.
    Strategy unsynced = play.copyWith({ .id = QStringLiteral("strategy_never-synced") });
    f = failureFrom(failureOf(service->createShare(unsynced, {})));
    EXPECT_EQ(f.message,
        QStringLiteral("Strategy must be synced to cloud before sharing. Please sync first."));
    EXPECT_EQ(f.code, QStringLiteral("STRATEGY_NOT_SYNCED"));
    RestQuery query = device->client->from(QStringLiteral("strategy_shares"));
    // The table holds bare ids, so the search leaves out the strategy_ prefix.
    query.select(QStringLiteral("id")).eq(QStringLiteral("strategy_id"), "never-synced");
    EXPECT_TRUE(await(query.execute()).rows.empty());

    // A key that cannot be made fails the creation as a whole, before anything is sent.
    CloudShareService::Parts keyless;
    // Filled in by hand because serviceOf can only hand out keys, not fail to make one.
    keyless.backend = device->backend();
    keyless.isReachable = [] { return true; };
    keyless.keys = keys;
    keyless.newKey
        = []() -> QByteArray { throw EncryptionException(QStringLiteral("No randomness")); };
    control("DELETE", "/journal");
    // The encryption error is replaced by the general message for creating. The journal check
    // below shows that the key is made before the first request.
    f = failureFrom(failureOf(std::make_shared<CloudShareService>(keyless)->createShare(play, {})));
    EXPECT_EQ(f.message, QStringLiteral("Failed to create share"));
    EXPECT_EQ(f.shareOperation, QStringLiteral("create"));
    EXPECT_TRUE(journal("/rest/v1/").empty());

    // Another account cannot replace the content.
    auto other = otherAccount();
    // The link exists and the play is valid, so the refusal comes from the account. The message
    // does not tell a missing link from someone else's.
    f = failureFrom(failureOf(
        serviceOf(*other)->updateShareContent(link.shareId, play, contentKey, std::nullopt)));
    EXPECT_EQ(
        f.message, QStringLiteral("Failed to update share: permission denied or share not found"));
}

TEST_F(ShareLinksTest, TheRefusalsOfOpeningALink)
{
    struct Case {
        const char* what;
        QString assignments; // applied to the link's row
        bool pausePlay;
        const char* message;
        const char* reason;
    };
    // In the last case two reasons hold at once and revoked is the one reported. For the view
    // limit one view out of one is already too many, and the message quotes both numbers.
    const Case cases[] = {
        { "revoked", QStringLiteral("revoked_at = now()"), false, "Share has been revoked",
            "revoked" },
        { "expired", QStringLiteral("expires_at = now() - interval '1 hour'"), false,
            "Share has expired", "expired" },
        { "at its limit", QStringLiteral("max_views = 1, current_views = 1"), false,
            "Share view limit reached (current: 1, max: 1)", "view_limit" },
        { "paused", QString(), true, "Share paused: its play is in the owner's trash", "paused" },
        { "revoked and paused", QStringLiteral("revoked_at = now()"), true,
            "Share has been revoked", "revoked" },
    };
    // Opening is tried without a session, since a link has to explain its refusal to someone who
    // has no account.
    auto nobody = anonymous();
    const auto anonymousService = serviceOf(*nobody);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own play, because pausing works by marking the play as deleted and
        // would also pause links left from other cases.
        const QString freshPlay = newPlayRow(device->userId);
        play = testing::play(QStringLiteral("strategy_") + freshPlay, QStringLiteral("P"),
            DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000")));
        const ShareResult link = create();
        if (!c.assignments.isEmpty())
            sqlOnShare(link.shareId, c.assignments);
        if (c.pausePlay)
            ownerSql(
                QStringLiteral("UPDATE public.strategies SET deleted_at = now() WHERE id = '%1'")
                    .arg(freshPlay));
        // The refusal must be the same whether or not the view is to be counted.
        for (const bool countView : { true, false }) {
            const Failure f = retrieveFailure(
                link.shareId, link.shareKeyFragment(), countView, anonymousService.get());
            EXPECT_EQ(f.type, QStringLiteral("ShareAccessException"));
            EXPECT_EQ(f.message, QString::fromLatin1(c.message));
            EXPECT_EQ(f.code, QStringLiteral("SHARE_ACCESS_DENIED"));
            EXPECT_EQ(f.reason, QString::fromLatin1(c.reason)) << countView;
        }
    }

    // The key has the usual 44 characters, so what is refused is the unknown id.
    Failure f = retrieveFailure(QStringLiteral("AAAAAAAAAAAA"), QString(44, u'A'));
    EXPECT_EQ(f.message, QStringLiteral("Share not found"));
    EXPECT_EQ(f.reason, QStringLiteral("not_found"));

    // The loop left play pointing at the last case's play, which is in the trash by now. The
    // synced one from SetUp is put back before the next link is made.
    play = testing::play(QStringLiteral("strategy_") + playId, QStringLiteral("Press"),
        DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000")));
    const ShareResult link = create();
    // A well-formed key of the right length that is simply not this link's, so the failure comes
    // from decryption and not from parsing.
    const QString wrongKey = KeyManager::encodeShareKeyForUrl(filled('\x7f'));
    f = retrieveFailure(link.shareId, wrongKey);
    EXPECT_EQ(f.type, QStringLiteral("ShareDecryptionException"));
    EXPECT_EQ(f.code, QStringLiteral("SHARE_DECRYPTION_FAILED"));
    EXPECT_EQ(f.message,
        QStringLiteral("Failed to decrypt share. The link may be invalid or corrupted."));
    // The key must not leak into a text that may be shown or logged.
    EXPECT_FALSE(f.message.contains(wrongKey));

    device->online = false;
    f = retrieveFailure(link.shareId, link.shareKeyFragment());
    EXPECT_EQ(f.code, QStringLiteral("OFFLINE"));
    EXPECT_EQ(f.message, QStringLiteral("Device is offline"));
}

// Refusals the stand-in cannot produce, answered by a fault: content missing after a counted
// view, and a status row that shows no reason; an expiry the device clock does not see passed.
TEST_F(ShareLinksTest, RefusalsExplainedFromFakeAnswers)
{
    const ShareResult link = create();
    // The answer is an empty list with status 200, and count 1 limits the fault to a single
    // request.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_share_data" },
        { "status", 200 }, { "body", "[]" }, { "count", 1 } });
    EXPECT_EQ(retrieveFailure(link.shareId, link.shareKeyFragment()).message,
        QStringLiteral("Share data not found"));

    control("DELETE", "/faults");
    sqlOnShare(link.shareId, QStringLiteral("revoked_at = now()"));
    // Earlier faults are removed first so that the newest answer is the one that counts. The
    // status is wrapped in an array, as a result of one row.
    const auto statusAnswer = [this](const Json& status) {
        control("DELETE", "/faults");
        fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_share_status" },
            { "status", 200 }, { "body", Json::array({ status }).dump() } });
    };
    statusAnswer({ { "revoked_at", nullptr }, { "expires_at", nullptr } });
    Failure f = retrieveFailure(link.shareId, link.shareKeyFragment());
    EXPECT_EQ(f.message, QStringLiteral("Access denied"));
    EXPECT_EQ(f.reason, QStringLiteral("unknown"));
    // By the device clock this expiry is far ahead. The link was refused all the same, so a stated
    // expiry is taken as the reason.
    statusAnswer({ { "expires_at", "2999-01-01T00:00:00Z" } });
    f = retrieveFailure(link.shareId, link.shareKeyFragment());
    EXPECT_EQ(f.message, QStringLiteral("Share has expired"));
    // A missing view count is shown as 0. A limit of 0 is a real limit that is already reached,
    // not the absence of one.
    statusAnswer({ { "max_views", 0 }, { "current_views", nullptr } });
    EXPECT_EQ(retrieveFailure(link.shareId, link.shareKeyFragment()).message,
        QStringLiteral("Share view limit reached (current: 0, max: 0)"));
}

TEST_F(ShareLinksTest, OpeningWithoutCountingLeavesTheViews)
{
    const ShareResult link = create({ .name = QStringLiteral("Named") });
    auto other = otherAccount();
    // Another signed-in account, so the play is opened by someone who does not own it.
    const auto recipient = serviceOf(*other);
    const RetrievedShareData data
        = await(recipient->retrieveShare(link.shareId, link.shareKeyFragment(), false));
    EXPECT_EQ(data.strategy, play);
    EXPECT_EQ(data.shareName, QStringLiteral("Named"));
    EXPECT_EQ(row(link.shareId)["current_views"], 0);
    // Not even a request to count may be sent; a count of 0 in the row alone would not show that.
    EXPECT_TRUE(journal("/rest/v1/rpc/increment_share_views").empty());
    // The sync hands the key over in the standard alphabet.
    const QByteArray key = KeyManager::decodeShareKeyFromUrl(link.shareKeyFragment());
    (void)await(recipient->retrieveShare(link.shareId, QString::fromLatin1(key.toBase64()), true));
    // Two openings, one of them counted.
    EXPECT_EQ(row(link.shareId)["current_views"], 1);

    // The access log names the caller, or nobody.
    await(recipient->logAccess(link.shareId, QStringLiteral("view")));
    auto nobody = anonymous();
    await(serviceOf(*nobody)->logAccess(link.shareId, QStringLiteral("import")));
    const std::vector<ShareAccessEntry> log = await(service->getAccessLog(link.shareId));
    ASSERT_EQ(log.size(), 2u);
    // The newest entry comes first, so the import that was logged second is at index 0.
    EXPECT_EQ(log[0].accessType, QStringLiteral("import"));
    EXPECT_EQ(log[0].accessorId, std::nullopt);
    EXPECT_EQ(log[1].accessorId, other->userId);
    EXPECT_EQ(log[1].deviceType, QStringLiteral("app"));
}

TEST_F(ShareLinksTest, OpeningALinkWipesTheOnlyBufferOfItsContentKey)
{
    QByteArray contentKey;
    const ShareResult link = create({}, &contentKey);
    ASSERT_EQ(contentKey.size(), 32);
    using Wiped = testing::WipedBuffers::Wiped;
    std::vector<Wiped> wiped;
    {
        // The watch is limited to this block, and its records are copied out before it ends. The
        // recipient and its service live inside the block too.
        const testing::WipedBuffers watch;
        auto other = otherAccount();
        (void)await(serviceOf(*other)->retrieveShare(link.shareId, link.shareKeyFragment(), false));
        wiped = watch.all();
    }
    // The key kept from creation serves to recognise the wiped buffer by its content.
    const auto found = std::find_if(
        wiped.begin(), wiped.end(), [&](const Wiped& each) { return each.bytes == contentKey; });
    // Has to be fatal, because found is dereferenced right after.
    ASSERT_NE(found, wiped.end()) << "the content key is wiped";
    // A copy left with the awaited task would keep the key's bytes after the wipe.
    EXPECT_FALSE(found->shared) << "the wipe reached the bytes the key used";
    for (const Wiped& each : wiped)
        EXPECT_FALSE(each.shared);
}

TEST_F(ShareLinksTest, TheColumnFormsDecodeAlike)
{
    const QByteArray blob = QByteArray::fromHex("00112233445566778899aabbccddeeff0102");
    const QString base64 = QString::fromLatin1(blob.toBase64());
    Json list = Json::array();
    // Goes through unsigned char, because bytes from 0x80 up would turn into negative numbers
    // where char is signed.
    for (char c : blob)
        list.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(share_format::columnBytes(base64.toStdString()), blob);
    // Two layers: behind the \x stand the hex digits of the base64 text, not of the bytes
    // themselves.
    EXPECT_EQ(
        share_format::columnBytes(
            (QStringLiteral("\\x") + QString::fromLatin1(base64.toLatin1().toHex())).toStdString()),
        blob);
    EXPECT_EQ(share_format::columnBytes(list), blob);
    try {
        share_format::columnBytes(Json(5));
        ADD_FAILURE() << "a number was read as bytes";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unexpected bytes type: ")));
    }
    // A document without "strategy" is a bare play without a name.
    const share_format::ShareContent bare
        = share_format::readContentDocument(QByteArray::fromStdString(play.toJson().dump()));
    EXPECT_EQ(bare.strategy, play);
    EXPECT_EQ(bare.shareName, std::nullopt);
}

TEST_F(ShareLinksTest, TheOwnersListRevokeDeleteAndClock)
{
    const ShareResult first = create();
    // Both links belong to the same play, which matters further down when that play is put in the
    // trash.
    const ShareResult second = create({ .maxViews = 5 });
    std::vector<ShareInfo> listed = await(service->listMyShares());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].shareId, second.shareId); // newest first
    EXPECT_EQ(listed[0].maxViews, 5);
    EXPECT_TRUE(listed[1].permissions.allowCopying);
    EXPECT_EQ(listed[1].currentViews, 0);

    auto other = otherAccount();
    // Revoking another's link is an error, while deleting it ends quietly and changes nothing, so
    // the list is counted again afterwards.
    Failure f = failureFrom(failureOf(serviceOf(*other)->revokeShare(listed[0].id)));
    EXPECT_EQ(f.message, QStringLiteral("Share not found or not owned by user"));
    await(serviceOf(*other)->deleteShare(listed[0].id)); // deletes nothing
    EXPECT_EQ(await(service->listMyShares()).size(), 2u);

    await(service->revokeShare(listed[1].id));
    // This pauses both links. The one revoked before still reports revoked, and the other one
    // reports paused.
    ownerSql(QStringLiteral("UPDATE public.strategies SET deleted_at = now() WHERE id = '%1'")
                 .arg(playId));
    listed = await(service->listMyShares());
    EXPECT_EQ(listed[1].lifecycleAt(DateTime::nowUtc()), ShareLifecycle::revoked);
    EXPECT_TRUE(listed[0].pausedAt.has_value());
    EXPECT_EQ(listed[0].lifecycleAt(DateTime::nowUtc()), ShareLifecycle::paused);
    await(service->deleteShare(listed[0].id));
    EXPECT_EQ(await(service->listMyShares()).size(), 1u);

    // The stand-in's clock is this machine's: the offset is small.
    const int64_t offset = await(service->getServerTimeOffset());
    // The offset is in microseconds, so this allows two seconds.
    EXPECT_LT(std::llabs(offset), 2'000'000);
    device->online = false;
    // An unknown server time counts as no offset. Being offline, a null time and a server error
    // all give 0 instead of an exception.
    EXPECT_EQ(await(service->getServerTimeOffset()), 0);
    device->online = true;
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_server_time" },
        { "status", 200 }, { "body", "{\"server_time\":null}" }, { "count", 1 } });
    EXPECT_EQ(await(service->getServerTimeOffset()), 0);
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_server_time" },
        { "status", 500 }, { "body", "{}" }, { "count", 1 } });
    EXPECT_EQ(await(service->getServerTimeOffset()), 0);
    // A server clock 2 s ahead, read while the answer travels: about 2 s.
    const QString ahead = DateTime::nowUtc().addMilliseconds(2000).toIso8601();
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_server_time" },
        { "status", 200 }, { "body", Json { { "server_time", ahead.toStdString() } }.dump() },
        { "count", 1 } });
    EXPECT_NEAR(static_cast<double>(await(service->getServerTimeOffset())), 2e6, 3e5);
}

TEST_F(ShareLinksTest, TheAccessLogListsTheFiftyNewest)
{
    const ShareResult link = create();
    // 60 entries, each a second older than the one before. now() stays the same within a
    // statement, so no two times are equal and the strict order below can hold.
    ownerSql(QStringLiteral("INSERT INTO public.share_access_log (share_id, accessed_at, "
                            "access_type) SELECT '%1', now() - (g || ' seconds')::interval, "
                            "'view' FROM generate_series(1, 60) g")
                 .arg(link.shareId));
    const std::vector<ShareAccessEntry> log = await(service->getAccessLog(link.shareId));
    ASSERT_EQ(log.size(), 50u);
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_TRUE(log[i].accessedAt.isBefore(log[i - 1].accessedAt));
    auto nobody = anonymous();
    EXPECT_EQ(failureFrom(failureOf(serviceOf(*nobody)->getAccessLog(link.shareId))).message,
        QStringLiteral("Cannot get access log: not authenticated"));
}

// More links than the server hands out in one answer are all listed.
TEST_F(ShareLinksTest, AllOfManyLinksAreListed)
{
    // Inserted with one statement, as creating 1200 links through the service would be slow. The
    // sealed columns hold single letters, which is enough because listing does not decrypt them.
    ownerSql(QStringLiteral(
        "INSERT INTO public.strategy_shares (strategy_id, owner_id, encrypted_ssk_share, "
        "ssk_share_nonce, encrypted_strategy, strategy_nonce, created_at) "
        "SELECT '%1', '%2', 'a', 'b', 'c', 'd', now() - (g || ' seconds')::interval "
        "FROM generate_series(1, 1200) g")
                 .arg(playId, device->userId));
    const std::vector<ShareInfo> listed = await(service->listMyShares(), 60000);
    EXPECT_EQ(listed.size(), 1200u);
    // The count alone would miss a link that is listed twice while another is left out; 1200
    // different ids rule that out.
    QSet<QString> ids;
    for (const ShareInfo& info : listed)
        ids.insert(info.id);
    EXPECT_EQ(ids.size(), 1200);
}

TEST_F(ShareLinksTest, TheLifecycleRule)
{
    // A fixed time instead of the clock, so the cases at the exact millisecond give the same
    // result on each run.
    const DateTime now = DateTime::parse(QStringLiteral("2024-06-01T12:00:00.000Z"));
    // Starts from a default ShareInfo and lets each case change only the fields it is about.
    const auto info = [&](auto change) {
        ShareInfo i;
        i.createdAt = now;
        change(i);
        return i;
    };
    struct Case {
        const char* what;
        ShareInfo info;
        ShareLifecycle expected;
    };
    // The limits are inclusive: an expiry equal to now has passed, and 10 of 10 views are used up.
    // A limit of 0 is reached without a single view. Where several states hold, revoked comes
    // before expired, and expired before paused.
    const Case cases[] = {
        { "expiry equals now", info([&](ShareInfo& i) { i.expiresAt = now; }),
            ShareLifecycle::expired },
        { "expiry a millisecond later",
            info([&](ShareInfo& i) { i.expiresAt = now.addMilliseconds(1); }),
            ShareLifecycle::active },
        { "10 of 10", info([](ShareInfo& i) { i.maxViews = 10, i.currentViews = 10; }),
            ShareLifecycle::viewLimit },
        { "9 of 10", info([](ShareInfo& i) { i.maxViews = 10, i.currentViews = 9; }),
            ShareLifecycle::active },
        { "limit 0", info([](ShareInfo& i) { i.maxViews = 0; }), ShareLifecycle::viewLimit },
        { "revoked past expiry", info([&](ShareInfo& i) {
             i.isActive = false;
             i.revokedAt = now;
             i.expiresAt = now.addMilliseconds(-5);
         }),
            ShareLifecycle::revoked },
        { "expired and paused", info([&](ShareInfo& i) {
             i.expiresAt = now.addMilliseconds(-5);
             i.pausedAt = now;
         }),
            ShareLifecycle::expired },
        { "paused", info([&](ShareInfo& i) { i.pausedAt = now; }), ShareLifecycle::paused },
    };
    ShareState state;
    for (const Case& c : cases) {
        EXPECT_EQ(c.info.lifecycleAt(now), c.expected) << c.what;
    }
    // Picked by index, so a case added in between would shift them. They are active, at the view
    // limit, paused and expired, and two of the four count as live, so the active link is not the
    // only one counted.
    state.known = { cases[1].info, cases[2].info, cases[7].info, cases[0].info };
    EXPECT_EQ(state.liveCountAt(now), 2);
}

} // namespace
} // namespace velmora::testing
