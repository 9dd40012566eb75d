#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/owned_share_cloud_codec.h"

#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"

#include "standin_backend.h"

#include <QUuid>

namespace velmora::testing {
namespace {

QString bareUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A share link's public id: twelve letters and digits.
QString newShareId()
{
    // Without its hyphens a UUID is 32 hex digits, and the first twelve are kept, so two ids made
    // in one test are practically sure to differ.
    return bareUuid().remove(u'-').left(12);
}

DateTime utc(const char* text)
{
    return DateTime::parse(QString::fromLatin1(text));
}

// A flat copy of an exception's details. The direction and the cause fields are filled only for a
// SyncException; for other types they stay empty.
struct ShareRepositoryFailure {
    QString type;
    QString message;
    std::optional<QString> code {};
    std::optional<QString> causeCode {};
    std::optional<QString> direction {};
    QString causeMessage {};
};

// The pointer must hold an exception, since rethrowing a null one is undefined. Something that
// does not derive from std::exception passes through to the caller.
ShareRepositoryFailure shareRepositoryFailureFrom(std::exception_ptr error)
{
    // The first matching handler wins, so the specific types stand before AppException and
    // std::exception; in the reverse order a derived type would be reported as "other".
    try {
        std::rethrow_exception(error);
    } catch (const SyncException& e) {
        std::optional<QString> causeCode;
        QString causeMessage = e.cause() ? e.cause()->text() : QString();
        // A cause may carry an exception of its own. If that is an AppException, its code and
        // message replace the cause's text; with another type the text is kept and causeCode stays
        // empty.
        if (e.cause() && e.cause()->exception()) {
            try {
                std::rethrow_exception(e.cause()->exception());
            } catch (const AppException& inner) {
                causeCode = inner.code();
                causeMessage = inner.message();
            } catch (...) {
            }
        }
        return { QStringLiteral("SyncException"), e.message(), e.code(), causeCode, e.direction(),
            causeMessage };
    } catch (const SupabaseException& e) {
        return { QStringLiteral("SupabaseException"), e.message(), e.code() };
    } catch (const AppException& e) {
        return { QStringLiteral("other"), e.message(), e.code() };
    } catch (const std::exception& e) {
        return { QStringLiteral("other"), QString::fromUtf8(e.what()) };
    }
}

// Gives a key manager whose active data key is 32 bytes of one character. Two managers with the
// same fill can open each other's sealed names, while 'a' and 'b' stand for two accounts that
// cannot.
std::shared_ptr<KeyManager> keysOf(char fill)
{
    auto keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    keys->setActiveDek(QByteArray(32, fill));
    return keys;
}

// The mirrors of the user's links and live copies, against the stand-in's tables.
class RemoteShareRepositoryTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the repositories and the play row below are built
        // from its device.
        StandinBackendTest::SetUp();
        owned = std::make_unique<RemoteOwnedShareRepository>(device->backend(), nullptr);
        received = std::make_unique<RemoteReceivedShareRepository>(device->backend(), nullptr);
        playId = newPlayRow(device->userId);
    }
    void sql(const QString& statement) { ownerSql(statement); }
    QString newLink() { return newShareLink(device->userId, playId); }
    // Each call draws a new row id, so two rows made for the same share clash on user and share,
    // not on the id. To be uploaded, the row needs a shareId that names an existing link, as
    // newLink() provides.
    CloudOwnedShare ownedRow(const QString& shareId) const
    {
        return { .id = bareUuid(),
            .userId = device->userId,
            .shareId = shareId,
            .encryptedSsk = QStringLiteral("c3NrLWNpcGhlcnRleHQ="),
            .sskNonce = QStringLiteral("bm9uY2UxMjM0NTY="),
            .strategyId = QStringLiteral("strategy_") + playId,
            .lastKnownChecksum = QStringLiteral("sum1"),
            .createdAt = utc("2024-03-01T10:00:00.000Z") };
    }
    // Unlike an owned row, this one uploads with a shareId that has no link behind it, which is
    // why tests pass newShareId() here. The import and creation times differ by one second, so a
    // read that mixed them up would fail the importedAt check.
    CloudReceivedShare receivedRow(const QString& shareId) const
    {
        return { .id = bareUuid(),
            .userId = device->userId,
            .shareId = shareId,
            .encryptedShareKey = QStringLiteral("a2V5LWNpcGhlcnRleHQ="),
            .shareKeyNonce = QStringLiteral("bm9uY2UxMjM0NTY="),
            .cachedStrategyId = QStringLiteral("strategy_copy"),
            .lastKnownChecksum = QStringLiteral("sum1"),
            .lastSyncedAt = utc("2024-03-02T10:00:00.000Z"),
            .importType = QStringLiteral("authenticated"),
            .importedAt = utc("2024-03-01T10:00:00.000Z"),
            .createdAt = utc("2024-03-01T10:00:01.000Z") };
    }

    std::unique_ptr<RemoteOwnedShareRepository> owned;
    std::unique_ptr<RemoteReceivedShareRepository> received;
    QString playId;
};

// Takes a record along the whole path: toCloud, upload, fetch, toLocal. The "ownedshare_" prefix
// is dropped on the way up and put back on the way down, so the row's id is the bare UUID while
// the record's id ends as it began.
TEST_F(RemoteShareRepositoryTest, AnOwnedShareGoesUpAndComesBackAsItsRecord)
{
    const auto keys = keysOf('a');
    const OwnedShareCloudCodec codec(std::make_shared<const DekFieldSealer>(keys));
    struct Case {
        const char* what;
        std::optional<QString> shareName;
        std::optional<QString> linkKey;
    };
    const Case cases[] = {
        { "neither a name nor a link key", std::nullopt, std::nullopt },
        { "a name and a link key", QStringLiteral("For the backs ✓"), QStringLiteral("bGluaw==") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bare = bareUuid();
        // The link key and its nonce are set or left out together, so no case holds half a pair.
        const OwnedShare record({ .id = QStringLiteral("ownedshare_") + bare,
            .shareId = newLink(),
            .strategyId = QStringLiteral("strategy_") + playId,
            .encryptedSsk = QStringLiteral("c3NrLWNpcGhlcnRleHQ="),
            .sskNonce = QStringLiteral("bm9uY2UxMjM0NTY="),
            .createdAt = utc("2024-03-01T10:00:00.000Z"),
            .lastKnownChecksum = QStringLiteral("sum1"),
            .strategyName = QStringLiteral("Lineout"),
            .shareName = c.shareName,
            .encryptedShareKey = c.linkKey,
            .shareKeyNonce
            = c.linkKey ? std::optional<QString>(QStringLiteral("bm9uY2U=")) : std::nullopt });
        const CloudOwnedShare row = await(codec.toCloud(record, device->userId));
        EXPECT_EQ(row.id, bare);
        EXPECT_EQ(row.encryptionVersion, 1);
        EXPECT_EQ(row.encryptedShareName.has_value(), c.shareName.has_value());
        await(owned->uploadOwnedShare(row));

        const auto back = await(owned->fetchOwnedShare(bare));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->strategyId, QStringLiteral("strategy_") + playId);
        // The sealed name is compared as sealed text here, which checks only the transport. That
        // it also opens to the original name is checked on the local record below.
        EXPECT_EQ(back->encryptedShareName, row.encryptedShareName);
        // The play's name is handed in by the caller; it is not read from the cloud row.
        const OwnedShare local = await(codec.toLocal(*back, QStringLiteral("Lineout")));
        EXPECT_EQ(local.id(), record.id());
        EXPECT_EQ(local.shareId(), record.shareId());
        EXPECT_EQ(local.strategyId(), record.strategyId());
        EXPECT_EQ(local.encryptedSsk(), record.encryptedSsk());
        EXPECT_EQ(local.sskNonce(), record.sskNonce());
        EXPECT_EQ(local.lastKnownChecksum(), record.lastKnownChecksum());
        EXPECT_EQ(local.shareName(), c.shareName);
        EXPECT_EQ(local.encryptedShareKey(), c.linkKey);
        EXPECT_EQ(
            local.createdAt().microsecondsSinceEpoch, record.createdAt().microsecondsSinceEpoch);
    }
    const std::vector<RemoteOwnedShareMetadata> rows
        = await(owned->fetchOwnedShareMetadata(device->userId));
    // Both cases used the same user and play but a link each, so both rows are listed.
    ASSERT_EQ(rows.size(), 2u);
    for (const RemoteOwnedShareMetadata& m : rows) {
        EXPECT_EQ(m.strategyId, QStringLiteral("strategy_") + playId);
        EXPECT_EQ(m.checksum, QStringLiteral("sum1"));
    }
    // Exactly one of the two records had a link key. Comparing the rows with each other avoids
    // relying on the order in which they are returned.
    EXPECT_NE(rows[0].hasShareKey, rows[1].hasShareKey);
}

TEST_F(RemoteShareRepositoryTest, TheCodecKeepsPrefixesOnceAndNeverFailsOnAName)
{
    const auto mine = keysOf('a');
    const OwnedShareCloudCodec codec(std::make_shared<const DekFieldSealer>(mine));
    CloudOwnedShare row = ownedRow(QStringLiteral("Ab3dE"));
    row.id = QStringLiteral("ownedshare_") + bareUuid();
    // The id already carries the prefix, so it must come back unchanged rather than prefixed
    // twice.
    EXPECT_EQ(await(codec.toLocal(row, QStringLiteral("P"))).id(), row.id);

    // A name sealed under another account's key, or damaged, leaves the record without one.
    const OwnedShareCloudCodec theirs(std::make_shared<const DekFieldSealer>(keysOf('b')));
    const OwnedShare named({ .id = QStringLiteral("ownedshare_x"),
        .shareId = QStringLiteral("Ab3dE"),
        .strategyId = QStringLiteral("strategy_1"),
        .encryptedSsk = QStringLiteral("c3Nr"),
        .sskNonce = QStringLiteral("bm9uY2U="),
        .createdAt = utc("2024-03-01T10:00:00.000Z"),
        .strategyName = QStringLiteral("P"),
        .shareName = QStringLiteral("Secret") });
    const CloudOwnedShare sealed = await(theirs.toCloud(named, device->userId));
    // The control for the next check: the name opens with the key that sealed it, so its absence
    // under the other key comes from the key and not from a bad seal.
    EXPECT_EQ(
        await(theirs.toLocal(sealed, QStringLiteral("P"))).shareName(), QStringLiteral("Secret"));
    EXPECT_FALSE(await(codec.toLocal(sealed, QStringLiteral("P"))).shareName());
    // Starts from a row that is otherwise whole, so only the name's text is broken. Reading it
    // must give a record without a name, not an exception.
    CloudOwnedShare damaged = sealed;
    damaged.encryptedShareName = QStringLiteral("not base64 !");
    EXPECT_FALSE(await(codec.toLocal(damaged, QStringLiteral("P"))).shareName());

    // Sealing a name needs the data key; a record without a name needs none.
    auto locked = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    // This manager never gets an active key, in contrast to those from keysOf().
    const OwnedShareCloudCodec lockedCodec(std::make_shared<const DekFieldSealer>(locked));
    EXPECT_EQ(
        shareRepositoryFailureFrom(failureOf(lockedCodec.toCloud(named, device->userId))).message,
        QStringLiteral("Cannot encrypt: DEK not available"));
    // The explicit nullopt clears the name. Everything else in the record is the same as in the
    // refused call, so the name alone decides whether the key is needed.
    EXPECT_FALSE(
        await(lockedCodec.toCloud(named.copyWith({ .shareName = std::nullopt }), device->userId))
            .encryptedShareName);
}

TEST_F(RemoteShareRepositoryTest, RefusedOwnedUploads)
{
    const QString shareId = newLink();
    // This first upload must succeed; it is the row that the duplicate case below collides with.
    await(owned->uploadOwnedShare(ownedRow(shareId)));
    // The stranger's row gets a fresh link, so the foreign user id is the only thing wrong with
    // it.
    CloudOwnedShare stranger = ownedRow(newLink());
    stranger.userId = otherAccount()->userId;
    struct Case {
        const char* what;
        CloudOwnedShare row;
        // Left empty when the message ends in the database's own words; then only its beginning is
        // checked.
        QString message;
        std::optional<QString> code {};
        std::optional<QString> causeCode {};
    };
    // The three refusals surface differently. A duplicate gets a code of its own, a missing link
    // passes on PostgreSQL's foreign key code 23503, and a foreign user id leaves the outer code
    // empty and names INVALID_USER only in the cause.
    const Case cases[] = {
        { "a second row of the same share", ownedRow(shareId),
            QStringLiteral("Owned share already exists for user"),
            QStringLiteral("DUPLICATE_SHARE") },
        { "a link that no longer exists", ownedRow(QStringLiteral("AAAAAAAAAAAA")), {},
            QStringLiteral("23503") },
        { "a row of another user", stranger, QStringLiteral("Failed to upload owned share"),
            std::nullopt, QStringLiteral("INVALID_USER") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShareRepositoryFailure f
            = shareRepositoryFailureFrom(failureOf(owned->uploadOwnedShare(c.row)));
        EXPECT_EQ(f.type, QStringLiteral("SyncException"));
        if (!c.message.isEmpty())
            EXPECT_EQ(f.message, c.message);
        else
            EXPECT_TRUE(f.message.startsWith(QStringLiteral("Failed to upload owned share: ")))
                << f.message.toStdString();
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.causeCode, c.causeCode);
        EXPECT_EQ(f.direction, QStringLiteral("upload"));
    }
    // Just the first upload remains: neither the duplicate nor the row with the dead link was
    // stored.
    EXPECT_EQ(await(owned->fetchOwnedShareMetadata(device->userId)).size(), 1u);

    // Without a session nothing is sent, for either kind of row.
    Device signedOut;
    signedOut.client = std::make_unique<BackendClient>(
        QUrl(s_standin->baseUrl()), s_standin->anonKey(), signedOut.http);
    // Clears the requests made so far, so that the empty journal below speaks only for the two
    // signed-out uploads.
    control("DELETE", "/journal");
    // The repository is a temporary that lives until the end of this whole expression, so its task
    // has to finish inside failureOf.
    const ShareRepositoryFailure noOwner = shareRepositoryFailureFrom(
        failureOf(RemoteOwnedShareRepository(signedOut.backend(), nullptr)
                      .uploadOwnedShare(ownedRow(shareId))));
    EXPECT_EQ(noOwner.message, QStringLiteral("Failed to upload owned share"));
    // The outer message is the general one; the reason is found only in the cause.
    EXPECT_EQ(noOwner.causeMessage, QStringLiteral("Cannot upload: not authenticated"));
    const ShareRepositoryFailure noImporter = shareRepositoryFailureFrom(
        failureOf(RemoteReceivedShareRepository(signedOut.backend(), nullptr)
                      .uploadReceivedShare(receivedRow(shareId))));
    EXPECT_EQ(noImporter.message, QStringLiteral("Failed to upload received share"));
    EXPECT_EQ(noImporter.causeMessage, QStringLiteral("Cannot upload: not authenticated"));
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

TEST_F(RemoteShareRepositoryTest, SealedColumnsInTheDatabasesHexFormReadAsTheirTexts)
{
    CloudOwnedShare row = ownedRow(newLink());
    // ownedRow() leaves the link key and nonce unset. They are filled here because the SQL below
    // would turn a NULL column into NULL and leave nothing to compare.
    row.encryptedShareKey = QStringLiteral("bGluaw==");
    row.shareKeyNonce = QStringLiteral("bm9uY2U=");
    await(owned->uploadOwnedShare(row));
    const CloudReceivedShare copy = receivedRow(newShareId());
    await(received->uploadReceivedShare(copy));
    // Builds an assignment that rewrites a column as "\x" followed by the hex of its UTF-8 bytes;
    // a stored "ab" becomes "\x6162". Both %1 markers are filled by the one arg() call.
    const auto hexOf = [](const char* column) {
        return QStringLiteral("%1 = '\\x' || encode(convert_to(%1, 'UTF8'), 'hex')")
            .arg(QLatin1String(column));
    };
    // The rows are changed in place after the upload, so only the reading side meets the hex form.
    // The values to expect are still the ones first uploaded.
    sql(QStringLiteral("UPDATE public.user_owned_shares SET %1, %2, %3 WHERE id = '%4'")
            .arg(hexOf("encrypted_ssk"), hexOf("ssk_nonce"), hexOf("encrypted_share_key"), row.id));
    sql(QStringLiteral("UPDATE public.user_received_shares SET %1, %2 WHERE id = '%3'")
            .arg(hexOf("encrypted_share_key"), hexOf("share_key_nonce"), copy.id));
    const auto ownedBack = await(owned->fetchOwnedShare(row.id));
    ASSERT_TRUE(ownedBack);
    EXPECT_EQ(ownedBack->encryptedSsk, row.encryptedSsk);
    EXPECT_EQ(ownedBack->sskNonce, row.sskNonce);
    EXPECT_EQ(ownedBack->encryptedShareKey, row.encryptedShareKey);
    const auto receivedBack = await(received->fetchReceivedShare(copy.id));
    ASSERT_TRUE(receivedBack);
    EXPECT_EQ(receivedBack->encryptedShareKey, copy.encryptedShareKey);
    EXPECT_EQ(receivedBack->shareKeyNonce, copy.shareKeyNonce);
}

TEST_F(RemoteShareRepositoryTest, AReceivedShareRowRoundTripsAndIsImportedOnce)
{
    const CloudReceivedShare row = receivedRow(newShareId());
    await(received->uploadReceivedShare(row));
    const auto back = await(received->fetchReceivedShare(row.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shareId, row.shareId);
    EXPECT_EQ(back->cachedStrategyId, row.cachedStrategyId);
    EXPECT_EQ(back->encryptedShareKey, row.encryptedShareKey);
    EXPECT_EQ(back->lastKnownChecksum, row.lastKnownChecksum);
    EXPECT_EQ(back->importType, QStringLiteral("authenticated"));
    EXPECT_EQ(back->encryptionVersion, 1);
    EXPECT_EQ(back->importedAt.microsecondsSinceEpoch, row.importedAt.microsecondsSinceEpoch);
    ASSERT_TRUE(back->lastSyncedAt);
    EXPECT_EQ(back->lastSyncedAt->microsecondsSinceEpoch, row.lastSyncedAt->microsecondsSinceEpoch);
    // An id without a row gives an empty result, not a failure.
    EXPECT_FALSE(await(received->fetchReceivedShare(bareUuid())));

    // A new row id with the same share: the refusal must come from the pair of user and share,
    // since the ids do not collide.
    CloudReceivedShare again = receivedRow(row.shareId);
    ShareRepositoryFailure f
        = shareRepositoryFailureFrom(failureOf(received->uploadReceivedShare(again)));
    EXPECT_EQ(f.message, QStringLiteral("Share already imported by user"));
    EXPECT_EQ(f.code, QStringLiteral("DUPLICATE_SHARE"));
    // The share is still one already imported, but under a foreign user id the failure is
    // INVALID_USER and no longer the duplicate.
    again.userId = otherAccount()->userId;
    f = shareRepositoryFailureFrom(failureOf(received->uploadReceivedShare(again)));
    EXPECT_EQ(f.message, QStringLiteral("Failed to upload received share"));
    EXPECT_EQ(f.causeCode, QStringLiteral("INVALID_USER"));

    // A row without its sync time reads as one never synced.
    sql(QStringLiteral("UPDATE public.user_received_shares SET last_synced_at = NULL WHERE id = "
                       "'%1'")
            .arg(row.id));
    // uploadReceivedShare() had stored a sync time, so the empty value here comes from the NULL
    // just written.
    EXPECT_FALSE(await(received->fetchReceivedShare(row.id))->lastSyncedAt);

    const std::vector<RemoteReceivedShareMetadata> rows
        = await(received->fetchReceivedShareMetadata(device->userId));
    // The two refused uploads left no row of this user behind.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(
        rows[0], (RemoteReceivedShareMetadata { row.id, row.shareId, row.lastKnownChecksum }));
    await(received->deleteReceivedShare(row.id));
    // The second delete finds no row and must still complete without a failure.
    await(received->deleteReceivedShare(row.id));
    EXPECT_TRUE(await(received->fetchReceivedShareMetadata(device->userId)).empty());
}

TEST_F(RemoteShareRepositoryTest, TheSyncMetadataUpdateChangesOnlyItsRow)
{
    const CloudOwnedShare row = ownedRow(newLink());
    await(owned->uploadOwnedShare(row));
    // An id that matches no row is accepted without a failure.
    await(owned->updateSyncMetadata(bareUuid(), QStringLiteral("other")));
    await(owned->updateSyncMetadata(row.id, QStringLiteral("sum2")));
    const auto back = await(owned->fetchOwnedShare(row.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lastKnownChecksum, QStringLiteral("sum2"));
    // ownedRow() sets no sync time, so a value here was written by the metadata update.
    ASSERT_TRUE(back->lastSyncedAt);
    // The stamp is compared with the local clock and may be off by up to one minute (60'000'000
    // microseconds) either way.
    EXPECT_LT(std::abs(back->lastSyncedAt->microsecondsSinceEpoch
                  - DateTime::now().microsecondsSinceEpoch),
        60'000'000);
}

// The hosted backend's row rules may keep a row of the user's as it is; the stand-in's let the
// user change every row of theirs, so a policy that refuses every change stands in for them.
class ShareTablesTest : public RemoteShareRepositoryTest {
protected:
    // Adds or drops four policies, UPDATE and DELETE on both tables. A restrictive policy has to
    // pass in addition to the permissive ones, so USING (false) hides every row from these
    // commands. PostgreSQL then reports zero changed rows and no error, while reads go on working.
    void refuseChanges(bool refuse)
    {
        // Creating a policy that exists or dropping one that does not is an SQL error, and
        // TearDown() asks for false even when the test has already lifted the refusal.
        if (refuse == m_refusing)
            return;
        m_refusing = refuse;
        for (const char* table : { "user_owned_shares", "user_received_shares" }) {
            for (const char* command : { "UPDATE", "DELETE" }) {
                // A policy name has to be unique only within its table, so both tables can use the
                // same two names.
                const QString name = QStringLiteral("refuse_%1").arg(QLatin1String(command));
                sql(refuse ? QStringLiteral("CREATE POLICY %1 ON public.%2 AS RESTRICTIVE FOR %3 "
                                            "TO authenticated USING (false)")
                                 .arg(name, QLatin1String(table), QLatin1String(command))
                           : QStringLiteral("DROP POLICY %1 ON public.%2")
                                 .arg(name, QLatin1String(table)));
            }
        }
    }
    void TearDown() override
    {
        // The policies belong to the tables, not to the test's rows, and would go on refusing
        // changes after it. They are dropped before the base fixture is taken down.
        refuseChanges(false);
        RemoteShareRepositoryTest::TearDown();
    }

private:
    bool m_refusing = false;
};

TEST_F(ShareTablesTest, ARefusedWriteIsReportedAsRefused)
{
    const CloudOwnedShare mine = ownedRow(newLink());
    await(owned->uploadOwnedShare(mine));
    const CloudReceivedShare copy = receivedRow(newShareId());
    await(received->uploadReceivedShare(copy));
    // Both rows must be stored before this point, so that each write below has a row it could have
    // changed.
    refuseChanges(true);

    struct Case {
        const char* what;
        // Holds the call rather than a started task, so each write is made inside the loop, under
        // its own trace.
        std::function<Task<void>()> write;
        QString message;
    };
    const Case cases[] = {
        { "sync metadata",
            [&] { return owned->updateSyncMetadata(mine.id, QStringLiteral("sum2")); },
            QStringLiteral("Failed to update sync metadata: Nothing was changed") },
        { "received delete", [&] { return received->deleteReceivedShare(copy.id); },
            QStringLiteral("Failed to delete received share: Nothing was changed") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database raises no error for such a write, so the repository has to notice by itself
        // that nothing was changed and report WRITE_REFUSED.
        const ShareRepositoryFailure f = shareRepositoryFailureFrom(failureOf(c.write()));
        EXPECT_EQ(f.type, QStringLiteral("SyncException"));
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.code, QStringLiteral("WRITE_REFUSED"));
        EXPECT_EQ(f.direction, QStringLiteral("upload"));
    }
    // Reads are not covered by the policies, so they can show that both rows are still there with
    // the old checksum.
    EXPECT_EQ(await(owned->fetchOwnedShare(mine.id))->lastKnownChecksum, QStringLiteral("sum1"));
    EXPECT_TRUE(await(received->fetchReceivedShare(copy.id)));

    // An id without a row is no refusal: nothing to change.
    await(owned->updateSyncMetadata(bareUuid(), QStringLiteral("other")));
    // The policies are still in force here. A missing row and a refused one both change nothing,
    // yet only the refused one may be reported as a failure.
    await(received->deleteReceivedShare(bareUuid()));

    refuseChanges(false);
    // The same two calls now succeed, which ties the earlier refusals to the policies and not to
    // the rows.
    await(owned->updateSyncMetadata(mine.id, QStringLiteral("sum2")));
    await(received->deleteReceivedShare(copy.id));
    EXPECT_EQ(await(owned->fetchOwnedShare(mine.id))->lastKnownChecksum, QStringLiteral("sum2"));
    EXPECT_FALSE(await(received->fetchReceivedShare(copy.id)));
}

// More rows than the server answers in one read: each metadata read takes them all, in pages.
TEST_F(RemoteShareRepositoryTest, MetadataReadsPastTheServerRowCap)
{
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore { [this] { control("PUT", "/settings", Json { { "max_rows", 1000 } }); } };
    // With the cap at 200 this makes two full pages and a partial one: 200 + 200 + 50.
    constexpr int count = 450;
    // The links go in first, because an owned row must refer to an existing one. lpad fills the
    // number up to nine digits, so n = 7 gives cap000000007, twelve characters like other share
    // ids.
    sql(QStringLiteral("INSERT INTO public.strategy_shares (share_id, strategy_id, owner_id, "
                       "encrypted_ssk_share, ssk_share_nonce, encrypted_strategy, strategy_nonce) "
                       "SELECT 'cap' || lpad(n::text, 9, '0'), '%1', '%2', 'a', 'b', 'c', 'd' "
                       "FROM generate_series(1, %3) AS n")
            .arg(playId, device->userId)
            .arg(count));
    for (const char* table : { "user_owned_shares", "user_received_shares" }) {
        const bool isOwned = table == std::string("user_owned_shares");
        // One statement serves both tables; only the column list and its values differ. Row ids
        // are the first eight characters of the user id, a hyphen and n. The count is filled in by
        // a second arg() call, which takes the remaining %6.
        sql(QStringLiteral("INSERT INTO public.%1 (id, user_id, share_id, %2) SELECT '%3-' || n, "
                           "'%4', 'cap' || lpad(n::text, 9, '0'), %5 FROM generate_series(1, %6) "
                           "AS n")
                .arg(QLatin1String(table),
                    isOwned ? QStringLiteral("encrypted_ssk, ssk_nonce, strategy_id")
                            : QStringLiteral("encrypted_share_key, share_key_nonce, "
                                             "cached_strategy_id"),
                    device->userId.left(8), device->userId,
                    isOwned ? QStringLiteral("'a', 'b', '%1'").arg(playId)
                            : QStringLiteral("'a', 'b', 'copy'"))
                .arg(count));
    }
    // The cap is lowered only once the rows are in place, and the journal is cleared after that,
    // so it holds just the reads under test.
    control("PUT", "/settings", Json { { "max_rows", 200 } });
    control("DELETE", "/journal");
    EXPECT_EQ(
        await(owned->fetchOwnedShareMetadata(device->userId)).size(), static_cast<size_t>(count));
    EXPECT_EQ(await(received->fetchReceivedShareMetadata(device->userId)).size(),
        static_cast<size_t>(count));
    // 450 rows at 200 a page take three requests; the short third page ends the read without an
    // empty fourth one.
    EXPECT_EQ(journal("/rest/v1/user_owned_shares", "GET").size(), 3u);
    EXPECT_EQ(journal("/rest/v1/user_received_shares", "GET").size(), 3u);
}

TEST_F(RemoteShareRepositoryTest, OfflineSendsNothingAndRefusedReadsSayWhat)
{
    device->online = false;
    control("DELETE", "/journal");
    // The calls cover both repositories, uploads and reads alike. The unknown share id does no
    // harm, as the offline check comes before anything is sent.
    const std::vector<std::exception_ptr> failures {
        failureOf(owned->uploadOwnedShare(ownedRow(QStringLiteral("Ab3dE")))),
        failureOf(owned->fetchOwnedShare(bareUuid())),
        failureOf(owned->fetchOwnedShareMetadata(device->userId)),
        failureOf(owned->updateSyncMetadata(bareUuid(), QStringLiteral("s"))),
        failureOf(received->uploadReceivedShare(receivedRow(QStringLiteral("Ab3dE")))),
        failureOf(received->fetchReceivedShare(bareUuid())),
        failureOf(received->fetchReceivedShareMetadata(device->userId)),
        failureOf(received->deleteReceivedShare(bareUuid())),
    };
    for (const std::exception_ptr& failure : failures) {
        const ShareRepositoryFailure f = shareRepositoryFailureFrom(failure);
        EXPECT_EQ(f.message, QStringLiteral("Device is offline"));
        EXPECT_EQ(f.code, QStringLiteral("OFFLINE"));
        // The offline failure names no direction, not even for an upload.
        EXPECT_EQ(f.direction, QStringLiteral("unknown"));
    }
    EXPECT_TRUE(journal("/rest/v1/").empty());

    device->online = true;
    // The prefix matches both share tables, and the fault is set once for all four reads below.
    // Its body has the form of a database error, whose code and message the failures should carry.
    const Json refusal = { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/user_" },
        { "body", R"({"code":"42703","message":"column does not exist"})" } };
    fault(refusal);
    ShareRepositoryFailure f
        = shareRepositoryFailureFrom(failureOf(owned->fetchOwnedShareMetadata(device->userId)));
    // The metadata reads wrap the server's error: their own text comes first, the code is passed
    // on and the direction is set.
    EXPECT_EQ(
        f.message, QStringLiteral("Failed to fetch owned share metadata: column does not exist"));
    EXPECT_EQ(f.code, QStringLiteral("42703"));
    EXPECT_EQ(f.direction, QStringLiteral("download"));
    f = shareRepositoryFailureFrom(failureOf(received->fetchReceivedShareMetadata(device->userId)));
    EXPECT_EQ(f.message,
        QStringLiteral("Failed to fetch received share metadata: column does not exist"));
    f = shareRepositoryFailureFrom(failureOf(owned->fetchOwnedShare(bareUuid())));
    // Reading a single row does not wrap the error; the SupabaseException reaches the caller with
    // its code.
    EXPECT_EQ(f.type, QStringLiteral("SupabaseException"));
    EXPECT_EQ(f.code, QStringLiteral("42703"));
    f = shareRepositoryFailureFrom(failureOf(received->fetchReceivedShare(bareUuid())));
    EXPECT_EQ(f.type, QStringLiteral("SupabaseException"));
}

} // namespace
} // namespace velmora::testing
