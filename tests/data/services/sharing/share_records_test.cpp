#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/owned_share_service.h"
#include "data/services/sharing/received_share_service.h"

#include "data/models/id_utils.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/owned_share_cloud_codec.h"

#include "core/errors/business_exceptions.h"

#include "data/repositories/remote/standin_backend.h"
#include "data/repositories/storage_test_support.h"
#include "data/services/sharing/share_test_support.h"

namespace velmora::testing {
namespace {

// An exception of another type, or an AppException without a code, gives an empty string, so a
// comparison with a real code fails as a normal test mismatch. The pointer must not be null,
// because std::rethrow_exception requires a live exception.
QString codeOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.code().value_or(QString());
    } catch (...) {
        return QString();
    }
}

// Handlers are tried in order, so an AppException is read through its own message() before the
// general what() is considered. Unlike codeOf there is no catch-all: an exception of an unrelated
// type leaves this function.
QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// The owner's and a recipient's records of live links, against the stand-in.
class ShareRecordsTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the device and account it provides are used below,
        // and the library must be set up before storages are taken from it.
        StandinBackendTest::SetUp();
        library.SetUp();
        ownerStorage = library.storage(UserRole::coach);
        recipientStorage = library.storage(UserRole::player);
        // The two accounts get different key bytes, so neither side's key manager holds the
        // other's data key. A test that needs the same account on a second device builds another
        // manager with the owner's byte.
        ownerKeys = keysWith('\x05');
        recipientKeys = keysWith('\x06');
        // The backend row uses the bare id, while the local play carries the same id behind the
        // "strategy_" prefix. SQL in the tests therefore uses playId, and service calls use
        // play.id().
        playId = newPlayRow(device->userId);
        play = testing::play(QStringLiteral("strategy_") + playId, QStringLiteral("Press"),
            DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000")), device->userId);
        recipient = otherAccount();
        ownerCloud = cloudOf(*device, ownerKeys);
        recipientCloud = cloudOf(*recipient, recipientKeys);
        owned = ownedOf(*device, ownerKeys, *ownerStorage);
        received = receivedOf(*recipient, recipientKeys, *recipientStorage);
    }
    void TearDown() override
    {
        // Pending continuations run while the services and storages still exist. The services go
        // next and the storages after them, since the services keep pointers or references into
        // the storages; the library closes once nothing uses it.
        drainMicrotasks();
        owned.reset();
        received.reset();
        ownerStorage.reset();
        recipientStorage.reset();
        library.TearDown();
        StandinBackendTest::TearDown();
    }

    // Each call builds a separate service, so the one inside ownedOf or receivedOf is not
    // ownerCloud or recipientCloud. They still act alike, because they share the device's state
    // and the same KeyManager.
    std::shared_ptr<CloudShareService> cloudOf(Device& d, std::shared_ptr<KeyManager> keys)
    {
        CloudShareService::Parts parts;
        parts.backend = d.backend();
        // The device is captured by reference and its flag is read at each call, so setting online
        // to false takes effect at once. The device must outlive the service.
        parts.isReachable = [&d] { return d.online; };
        parts.keys = std::move(keys);
        return std::make_shared<CloudShareService>(std::move(parts));
    }
    // Wires the owner's service to one device and one storage. Both are captured by reference, so
    // they must stay alive as long as the service does.
    std::shared_ptr<OwnedShareService> ownedOf(
        Device& d, std::shared_ptr<KeyManager> keys, StorageRepository& storage)
    {
        auto remote = std::make_shared<RemoteOwnedShareRepository>(d.backend(), nullptr);
        OwnedShareService::Parts parts;
        parts.cloud = cloudOf(d, keys);
        // The keys are copied here and not moved, so this service and its cloud part hold the same
        // manager. Clearing the data key once locks both.
        parts.keys = keys;
        parts.local = [&storage]() -> OwnedShareRepository* { return &storage.ownedShares(); };
        parts.remote = [remote] { return remote; };
        parts.userId = [&d]() -> std::optional<QString> { return d.userId; };
        return std::make_shared<OwnedShareService>(std::move(parts));
    }
    std::shared_ptr<ReceivedShareService> receivedOf(
        Device& d, std::shared_ptr<KeyManager> keys, StorageRepository& storage)
    {
        ReceivedShareService::Parts parts;
        parts.cloud = cloudOf(d, keys);
        parts.keys = keys;
        // Plain addresses into the storage are kept, so the storage must be destroyed after this
        // service.
        parts.local = &storage.receivedShares();
        parts.strategies = &storage.strategies();
        parts.remote = std::make_shared<RemoteReceivedShareRepository>(d.backend(), nullptr);
        // An empty user id is reported as no account. It is evaluated at each call, which lets a
        // test sign the recipient out by clearing the string after the service has been built.
        parts.userId = [&d]() -> std::optional<QString> {
            return d.userId.isEmpty() ? std::nullopt : std::optional<QString>(d.userId);
        };
        return std::make_shared<ReceivedShareService>(std::move(parts));
    }

    // A new link of the owner's play, recorded as the owner's share; the link and its key.
    ShareResult share(std::optional<QString> name = {}, bool track = true)
    {
        QByteArray contentKey;
        // The content key arrives only through the callback, which writes to a local by reference.
        // Awaiting the creation here keeps that local alive until the callback has run and fills
        // it before tracking needs it.
        const ShareResult result = await(ownerCloud->createShare(
            play, { .name = name }, [&contentKey](QByteArray key) { contentKey = key; }));
        // With track false the link exists on the backend but the owner has no record of it.
        if (track)
            (void)await(owned->trackOwnedShare(result.shareId, result.shareKeyFragment(), name,
                contentKey, play.id(), play.name()));
        return result;
    }
    // Turns the text form of the key carried in the link back into bytes. Retrieval takes the text
    // form, whereas importing and upgrading take the bytes.
    QByteArray linkKeyOf(const ShareResult& link) const
    {
        return KeyManager::decodeShareKeyFromUrl(link.shareKeyFragment());
    }
    // Follows the recipient's whole path for a live copy: fetch and open the share with the link's
    // key, then store the play together with that key so later updates can be read.
    ReceivedShare importLive(const ShareResult& link)
    {
        const RetrievedShareData data
            = await(recipientCloud->retrieveShare(link.shareId, link.shareKeyFragment(), true));
        return await(received->importShareAuthenticated(
            link.shareId, linkKeyOf(link), data.shareName, data.strategy));
    }
    // Changes the row behind the services' backs, so records already held locally stay as they
    // were. The assignments are inserted as raw SQL, so callers write their own quotes; both
    // placeholders are filled in a single arg call, so a percent sign in the first is not expanded
    // again.
    void sqlOnShare(const QString& shareId, const QString& assignments)
    {
        ownerSql(QStringLiteral("UPDATE public.strategy_shares SET %1 WHERE share_id = '%2'")
                     .arg(assignments, shareId));
    }

    // Members are destroyed in reverse order, so the services declared last go before the
    // recipient device whose state they refer to.
    Library library;
    std::unique_ptr<StorageRepository> ownerStorage;
    std::unique_ptr<StorageRepository> recipientStorage;
    std::shared_ptr<KeyManager> ownerKeys;
    std::shared_ptr<KeyManager> recipientKeys;
    QString playId;
    Strategy play;
    std::unique_ptr<Device> recipient;
    std::shared_ptr<CloudShareService> ownerCloud;
    std::shared_ptr<CloudShareService> recipientCloud;
    std::shared_ptr<OwnedShareService> owned;
    std::shared_ptr<ReceivedShareService> received;
};

TEST_F(ShareRecordsTest, ATrackedLinkIsShownAgainHereAndOnAnotherDevice)
{
    const ShareResult link = share(QStringLiteral("Drill"));
    const std::vector<OwnedShare> records = await(owned->getAllOwnedSharesByStrategyId(play.id()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shareName(), QStringLiteral("Drill"));
    EXPECT_EQ(records[0].encryptedSsk().size(), 64);
    EXPECT_EQ(records[0].encryptedShareKey()->size(), 80);
    EXPECT_TRUE(records[0].lastKnownChecksum().has_value());
    // The address is rebuilt from the sealed key in the record and must equal the one given at
    // creation, both from a record in hand and by share id.
    EXPECT_EQ(await(owned->shareUrlOf(records[0])), link.shareUrl);
    EXPECT_EQ(await(owned->shareUrlFor(link.shareId)), link.shareUrl);

    // A second device of the account: the row comes down as a record and shows the link.
    auto second = newDevice(email, false);
    RemoteOwnedShareRepository remote(second->backend(), nullptr);
    // Backend rows are keyed without the local prefix, so it is stripped before the lookup.
    const auto row = await(remote.fetchOwnedShare(IdUtils::stripOwnedSharePrefix(records[0].id())));
    ASSERT_TRUE(row);
    auto secondStorage = library.storage(UserRole::player);
    // A separate manager with the same key byte stands for the same account signed in elsewhere.
    // Nothing is shared in memory with the first device, so the link can only come from the row
    // and this key.
    const auto secondKeys = keysWith('\x05');
    const OwnedShare arrived
        = await(OwnedShareCloudCodec(std::make_shared<DekFieldSealer>(secondKeys))
                    .toLocal(*row, play.name()));
    await(secondStorage->ownedShares().createOwnedShare(arrived));
    const auto secondService = ownedOf(*second, secondKeys, *secondStorage);
    EXPECT_EQ(await(secondService->shareUrlFor(link.shareId)), link.shareUrl);

    // A sealed key moved into the record of another share opens nothing.
    const ShareResult other = share();
    OwnedShare moved = *await(ownerStorage->ownedShares().getOwnedShareByShareId(other.shareId));
    // Ciphertext and nonce are moved together, so the nonce still fits. Only the share id differs
    // from the one the key was sealed for, and that alone makes opening fail; the service answers
    // with no address instead of throwing.
    moved = moved.copyWith({ .encryptedShareKey = *records[0].encryptedShareKey(),
        .shareKeyNonce = *records[0].shareKeyNonce() });
    EXPECT_EQ(await(owned->shareUrlOf(moved)), std::nullopt);
}

TEST_F(ShareRecordsTest, TheLinkKeyIsBoundToItsColumnAndShareAndAnEarlierBindingStillOpens)
{
    const ShareResult link = share();
    const OwnedShare record
        = *await(ownerStorage->ownedShares().getOwnedShareByShareId(link.shareId));
    const DekSealedField sealed { *record.encryptedShareKey(), *record.shareKeyNonce() };
    const DekFieldSealer sealer(ownerKeys);
    // The context text must match the one used for sealing. For a share id of abc it is
    // "user_owned_shares.encrypted_share_key:abc"; the shorter "encrypted_share_key:abc" must fail
    // on this same field.
    const QString key = await(sealer.openText(
        sealed, QStringLiteral("user_owned_shares.encrypted_share_key:") + link.shareId));
    EXPECT_FALSE(key.isEmpty());
    EXPECT_ANY_THROW(
        await(sealer.openText(sealed, QStringLiteral("encrypted_share_key:") + link.shareId)));

    // A key sealed by an earlier build, under the shorter binding, still gives the link.
    const DekSealedField earlier
        = await(sealer.sealText(key, QStringLiteral("encrypted_share_key:") + link.shareId));
    // Nothing is written to storage; the changed copy is handed straight to the service. This
    // fallback to the shorter context has to stay, or records sealed that way would no longer show
    // their link.
    const OwnedShare older = record.copyWith(
        { .encryptedShareKey = earlier.ciphertext, .shareKeyNonce = earlier.nonce });
    EXPECT_EQ(await(owned->shareUrlOf(older)), link.shareUrl);
}

TEST_F(ShareRecordsTest, WithTheDataKeyLockedNothingIsRecorded)
{
    ownerKeys->clearKeys();
    // Creating the link works without the data key. Only recording it needs that key, so the
    // failure expected below belongs to tracking alone.
    const ShareResult link = share({}, false);
    const auto tracking = owned->trackOwnedShare(
        link.shareId, link.shareKeyFragment(), {}, QByteArray(32, '\x01'), play.id(), play.name());
    const std::exception_ptr error = failureOf(tracking);
    EXPECT_EQ(codeOf(error), QStringLiteral("DEK_UNAVAILABLE"));
    EXPECT_EQ(messageOf(error), QStringLiteral("Cannot track owned share: DEK not available"));
    // The refusal must come before any local write, so that no half-made record remains.
    EXPECT_TRUE(await(ownerStorage->ownedShares().getAllOwnedShares()).empty());
}

TEST_F(ShareRecordsTest, ContentUpdatesFollowTheRecords)
{
    // Without links (and with the key locked) nothing is sent.
    control("DELETE", "/journal");
    EXPECT_FALSE(await(owned->updateCloudShareIfExists(play.id(), play)));
    EXPECT_TRUE(journal("/rest/v1/").empty());

    const ShareResult kept = share();
    const ShareResult gone = share();
    control("DELETE", "/journal");
    ownerKeys->clearKeys();
    EXPECT_FALSE(await(owned->updateCloudShareIfExists(play.id(), play)));
    EXPECT_TRUE(journal("/rest/v1/").empty());
    // Puts back the same key byte that set-up used, so the records sealed before the lock can be
    // opened again.
    ownerKeys->setActiveDek(QByteArray(32, '\x05'));

    // Offline: every update fails and nothing is forgotten.
    device->online = false;
    EXPECT_FALSE(await(owned->updateCloudShareIfExists(play.id(), play)));
    // Being offline must not be mistaken for a deleted share. If it were, both records would be
    // dropped here and their links could no longer be shown or updated.
    EXPECT_EQ(await(owned->getAllOwnedSharesByStrategyId(play.id())).size(), 2u);
    device->online = true;

    // A share deleted on the backend loses its record; the other takes the new content.
    ownerSql(QStringLiteral("DELETE FROM public.strategy_shares WHERE share_id = '%1'")
                 .arg(gone.shareId));
    const Strategy renamed = play.copyWith({ .name = QStringLiteral("Press v2") });
    // One of the two links is gone, yet the result is true because the other took the content. The
    // same call also cleans up: two records go in and one is left.
    EXPECT_TRUE(await(owned->updateCloudShareIfExists(play.id(), renamed)));
    const auto records = await(owned->getAllOwnedSharesByStrategyId(play.id()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shareId(), kept.shareId);
    const RetrievedShareData opened
        = await(recipientCloud->retrieveShare(kept.shareId, kept.shareKeyFragment(), false));
    EXPECT_EQ(opened.strategy.name(), QStringLiteral("Press v2"));
    const auto checksum = await(ownerCloud->getShareChecksum(kept.shareId));
    // The record has to take over the checksum of the new upload, not keep the one from tracking
    // time.
    EXPECT_EQ(records[0].lastKnownChecksum(), checksum->checksum);
}

TEST_F(ShareRecordsTest, CopiesAreTheRecipientsOwnPlays)
{
    const ShareResult link = share(QStringLiteral("Named"));
    const RetrievedShareData data
        = await(recipientCloud->retrieveShare(link.shareId, link.shareKeyFragment(), true));
    // The same link is imported twice into one storage, first as a static copy and then as a live
    // one. Both must carry the same origin details, and neither play may name an owner or a
    // folder.
    const ReceivedShare copy
        = await(received->importShareAnonymous(link.shareId, data.shareName, data.strategy));
    const ReceivedShare live = importLive(link);
    for (const ReceivedShare& record : { copy, live }) {
        const auto stored
            = await(recipientStorage->strategies().getStrategy(record.cachedStrategyId()));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->ownerUserId(), std::nullopt);
        EXPECT_EQ(stored->groupId(), std::nullopt);
        EXPECT_EQ(stored->metadata().json()["shareName"], "Named");
        EXPECT_EQ(stored->metadata().json()["originalId"], play.id().toStdString());
    }
    EXPECT_FALSE(copy.isLiveUpdating());
    // A static copy keeps no key, so it has no means of reading later content of the link.
    EXPECT_EQ(copy.encryptedShareKey(), std::nullopt);
    EXPECT_TRUE(live.isLiveUpdating());
    EXPECT_TRUE(live.lastKnownChecksum().has_value());
    // The live copy's row is mirrored.
    RemoteReceivedShareRepository remote(recipient->backend(), nullptr);
    EXPECT_TRUE(await(remote.fetchReceivedShare(IdUtils::stripReceivedSharePrefix(live.id()))));
}

TEST_F(ShareRecordsTest, TheUpdateCheckOfAReceivedShare)
{
    const ShareResult link = share();
    const ReceivedShare live = importLive(link);
    EXPECT_EQ(await(received->checkForUpdates(live)).status, ShareUpdateStatus::upToDate);
    // copyWith alters only the record passed in, not the stored one, so each variant below starts
    // from the same live record.
    EXPECT_EQ(await(received->checkForUpdates(live.copyWith({ .isLiveUpdating = false }))).status,
        ShareUpdateStatus::staticCopy);
    // A record without a checksum cannot be shown to be current, so the check offers an update.
    // The checksum it reports equals the one noted at import, since the link has not changed in
    // between.
    EXPECT_EQ(
        await(received->checkForUpdates(live.copyWith({ .lastKnownChecksum = std::nullopt }))),
        ShareUpdateResult::updateAvailable(*live.lastKnownChecksum()));
    // The very same play is sent again and the checksum still changes. An available update
    // therefore means the owner uploaded again, not that the content necessarily differs.
    EXPECT_TRUE(await(owned->updateCloudShareIfExists(play.id(), play)));
    const ShareUpdateResult changed = await(received->checkForUpdates(live));
    EXPECT_EQ(changed.status, ShareUpdateStatus::updateAvailable);
    EXPECT_NE(changed.newChecksum, live.lastKnownChecksum());

    struct Case {
        const char* what;
        QString assignments;
        ShareUpdateStatus expected;
    };
    const Case cases[] = {
        { "expired", QStringLiteral("expires_at = now() - interval '1 minute'"),
            ShareUpdateStatus::shareExpired },
        { "revoked", QStringLiteral("revoked_at = now()"), ShareUpdateStatus::shareRevoked },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a link of its own, so an expiry set in one round cannot influence the
        // result of the next.
        const ShareResult other = share();
        const ReceivedShare record = importLive(other);
        sqlOnShare(other.shareId, c.assignments);
        EXPECT_EQ(await(received->checkForUpdates(record)).status, c.expected);
    }
    const ShareResult paused = share();
    const ReceivedShare pausedRecord = importLive(paused);
    // Marking the play as deleted pauses every link made from it, including the one behind the
    // first live record. That is why this step follows the expiry and revocation cases; the later
    // checks on that record rely on being offline or on a prepared reply.
    ownerSql(QStringLiteral("UPDATE public.strategies SET deleted_at = now() WHERE id = '%1'")
                 .arg(playId));
    EXPECT_EQ(
        await(received->checkForUpdates(pausedRecord)).status, ShareUpdateStatus::sharePaused);
    // The play is still marked as deleted here, so this also shows that a missing share row is
    // reported as deleted and not as paused.
    ownerSql(QStringLiteral("DELETE FROM public.strategy_shares WHERE share_id = '%1'")
                 .arg(paused.shareId));
    EXPECT_EQ(
        await(received->checkForUpdates(pausedRecord)).status, ShareUpdateStatus::shareDeleted);

    recipient->online = false;
    EXPECT_EQ(await(received->checkForUpdates(live)).status, ShareUpdateStatus::offline);
    recipient->online = true;
    // The reply says the share is not valid but sets none of the reason flags. The check falls
    // back to revoked, so an unexplained invalid share is not taken as current.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_share_checksum" },
        { "status", 200 },
        { "body",
            R"([{"checksum":"x","is_valid":false,"is_revoked":false,"is_expired":false,"is_paused":false}])" },
        { "count", 1 } });
    EXPECT_EQ(await(received->checkForUpdates(live)).status, ShareUpdateStatus::shareRevoked);
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_share_checksum" },
        { "status", 500 }, { "body", "{}" }, { "count", 1 } });
    // A server error comes back as a result with a status and a message. The awaited call does not
    // throw, so callers have to look at the status.
    const ShareUpdateResult failed = await(received->checkForUpdates(live));
    EXPECT_EQ(failed.status, ShareUpdateStatus::error);
    EXPECT_TRUE(failed.errorMessage.has_value());
}

// A link at its view limit keeps serving the live copies already made of it.
TEST_F(ShareRecordsTest, ALiveCopyAtTheViewLimitIsNotEnded)
{
    QByteArray contentKey;
    // The steps of share() are written out here because that helper has no way to pass a view
    // limit.
    const ShareResult link = await(ownerCloud->createShare(
        play, { .maxViews = 1 }, [&contentKey](QByteArray key) { contentKey = key; }));
    (void)await(owned->trackOwnedShare(
        link.shareId, link.shareKeyFragment(), {}, contentKey, play.id(), play.name()));
    // This import takes the single view allowed. The checks and the update that follow must still
    // work for the copy made by it.
    const ReceivedShare live = importLive(link);
    EXPECT_EQ(await(received->checkForUpdates(live)).status, ShareUpdateStatus::upToDate);
    EXPECT_TRUE(await(owned->updateCloudShareIfExists(
        play.id(), play.copyWith({ .name = QStringLiteral("After the limit") }))));
    EXPECT_EQ(await(received->checkForUpdates(live)).status, ShareUpdateStatus::updateAvailable);
    EXPECT_EQ(await(received->applyUpdate(live)).name(), QStringLiteral("After the limit"));

    // Without its row (the mirror failed) the copy's check reads as a failure, not an end.
    RemoteReceivedShareRepository remote(recipient->backend(), nullptr);
    // Only the recipient's row on the backend is removed; the local record passed to the check is
    // the same as before. The changed answer shows that this row is what lets a live copy past the
    // limit.
    await(remote.deleteReceivedShare(IdUtils::stripReceivedSharePrefix(live.id())));
    const ShareUpdateResult limited = await(received->checkForUpdates(live));
    // The result has to be an error and not a terminal status, because ending the share would cost
    // the recipient a copy whose link still exists.
    EXPECT_EQ(limited, ShareUpdateResult::error(QStringLiteral("Share view limit reached")));
}

TEST_F(ShareRecordsTest, AnUpdateReplacesTheCopyButKeepsItsPlace)
{
    const ShareResult link = share(QStringLiteral("Named"));
    const ReceivedShare live = importLive(link);
    BoxStrategyRepository& plays = recipientStorage->strategies();
    const Strategy local = *await(plays.getStrategy(live.cachedStrategyId()));
    Json mine = local.metadata().json();
    mine["myNote"] = "x";
    // The recipient changes three things: the name, a metadata entry and the folder. The update
    // below overwrites the first two and keeps only the folder.
    await(plays.updateStrategy(local.copyWith({ .name = QStringLiteral("My name"),
        .metadata = JsonMap(mine),
        .groupId = QStringLiteral("folder_1") })));
    EXPECT_TRUE(await(owned->updateCloudShareIfExists(
        play.id(), play.copyWith({ .name = QStringLiteral("Owner v2") }))));

    const Strategy updated = await(received->applyUpdate(live));
    EXPECT_EQ(updated.id(), live.cachedStrategyId());
    EXPECT_EQ(updated.name(), QStringLiteral("Owner v2"));
    EXPECT_EQ(updated.groupId(), QStringLiteral("folder_1"));
    EXPECT_EQ(updated.ownerUserId(), std::nullopt);
    const Json metadata = updated.metadata().json();
    EXPECT_FALSE(metadata.contains("myNote"));
    // Metadata is replaced as a whole, so even the share name written at import disappears, while
    // the time of the update is added.
    EXPECT_FALSE(metadata.contains("shareName"));
    EXPECT_TRUE(metadata.contains("lastUpdatedAt"));
    // The record is read again because applyUpdate returns the play, and the live variable still
    // holds the checksum from the import.
    const ReceivedShare record
        = *await(recipientStorage->receivedShares().getReceivedShare(live.id()));
    EXPECT_EQ(record.lastKnownChecksum(),
        await(recipientCloud->getShareChecksum(link.shareId))->checksum);

    // In the trash: the update takes it out; erased for good: written again.
    await(plays.trashStrategy(live.cachedStrategyId()));
    // The record is already current at this point, yet the update is carried out again.
    // applyUpdate does not skip the work when the checksum is unchanged, which is what allows it
    // to restore a play.
    EXPECT_EQ(await(received->applyUpdate(record)).deletedAt(), std::nullopt);
    EXPECT_FALSE(await(plays.getStrategy(live.cachedStrategyId()))->deletedAt().has_value());
    // With the local play erased there is no folder left to carry over. The update recreates the
    // play under the same id, but outside any folder.
    await(plays.permanentDeleteStrategy(live.cachedStrategyId()));
    (void)await(received->applyUpdate(record));
    const auto rewritten = await(plays.getStrategy(live.cachedStrategyId()));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->groupId(), std::nullopt);

    // A static copy and a locked data key are refused.
    EXPECT_EQ(
        messageOf(failureOf(received->applyUpdate(live.copyWith({ .isLiveUpdating = false })))),
        QStringLiteral("Cannot apply update: share is static copy"));
    // Locking comes last because the updates above need the data key. The live record is used so
    // that the refusal comes from the key and not from the static-copy rule.
    recipientKeys->clearKeys();
    EXPECT_EQ(codeOf(failureOf(received->applyUpdate(live))), QStringLiteral("DEK_UNAVAILABLE"));
}

TEST_F(ShareRecordsTest, AnEndedShareGoesEverywhereAndAStaticCopyUpgrades)
{
    const ShareResult link = share();
    const ReceivedShare live = importLive(link);
    // The handler acts on the record it is given without the link having ended on the backend,
    // which is why the same link can be opened again below. The record and its row are removed,
    // but the play only goes to the trash, where its row remains.
    await(received->handleTerminalShareStatus(live));
    EXPECT_FALSE(await(recipientStorage->receivedShares().getReceivedShare(live.id())));
    EXPECT_TRUE(await(recipientStorage->strategies().getStrategy(live.cachedStrategyId()))
                    ->deletedAt()
                    .has_value());
    RemoteReceivedShareRepository remote(recipient->backend(), nullptr);
    EXPECT_FALSE(await(remote.fetchReceivedShare(IdUtils::stripReceivedSharePrefix(live.id()))));

    const RetrievedShareData data
        = await(recipientCloud->retrieveShare(link.shareId, link.shareKeyFragment(), false));
    const ReceivedShare copy
        = await(received->importShareAnonymous(link.shareId, {}, data.strategy));
    // Reads the mark from the stored play and not from the record, so it shows whether the upgrade
    // also rewrote the play. A missing play is reported by a non-fatal check and a false result,
    // because a fatal assertion cannot be used in a lambda that returns a value.
    const auto staticMark = [&](const ReceivedShare& r) {
        const std::optional<Strategy> play
            = await(recipientStorage->strategies().getStrategy(r.cachedStrategyId()));
        EXPECT_TRUE(play);
        return play && play->metadata().json().value("isStaticCopy", false);
    };
    EXPECT_TRUE(staticMark(copy));
    QByteArray key = linkKeyOf(link);
    const ReceivedShare upgraded = await(received->upgradeToLiveUpdating(copy, key));
    EXPECT_TRUE(upgraded.isLiveUpdating());
    EXPECT_FALSE(staticMark(upgraded)) << "a live copy is no longer badged as a static one";
    EXPECT_TRUE(upgraded.encryptedShareKey().has_value());
    EXPECT_EQ(await(received->checkForUpdates(upgraded)).status, ShareUpdateStatus::upToDate);
    // Upgrading a second time must return an equal record. The buffer compared next has passed
    // through both calls and must still hold the link's key.
    EXPECT_EQ(await(received->upgradeToLiveUpdating(upgraded, key)), upgraded);
    EXPECT_EQ(key, linkKeyOf(link)); // an already live record leaves the buffer alone

    // Without an account the row step is skipped and the rest still runs.
    recipient->userId.clear();
    await(received->handleTerminalShareStatus(upgraded));
    EXPECT_FALSE(await(recipientStorage->receivedShares().getReceivedShare(upgraded.id())));
}

} // namespace
} // namespace velmora::testing
