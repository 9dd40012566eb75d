#include "data/providers/sync/sync_engine_factory.h"

#include "data/models/id_utils.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_service.h"
#include "data/services/sync/sync_share_handler.h"

#include "engine_fakes.h"
#include "sync_device.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "core/errors/business_exceptions.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The share links as the engine reaches them: each retrieval logged, the play of a share
// handed out, or the refusal of a share that has ended.
struct FakeShareService final : CloudShareService {
    // One retrieval with its arguments, so that a test can check which key was handed over and
    // that a sync does not ask for a view to be counted.
    struct Call {
        QString shareId;
        QString linkKey;
        bool countView;
    };
    std::vector<Call> calls;
    // Keyed by share id. A share missing here is refused as revoked, so a test ends a share simply
    // by leaving it out.
    std::map<QString, Strategy> plays;

    Task<RetrievedShareData> retrieveShare(
        QString shareId, QString linkKey, bool countView) override
    {
        // Logged before the lookup, so a refused retrieval counts as well: one pass over a share
        // that is there and one that has ended gives two calls.
        calls.push_back({ shareId, linkKey, countView });
        co_await Task<void>::ready();
        const auto it = plays.find(shareId);
        if (it == plays.end())
            throw ShareAccessException(QStringLiteral("Share has been revoked"),
                { .shareId = shareId, .wasRevoked = true });
        co_return RetrievedShareData { .strategy = it->second };
    }
};

// Adds lookups by share id to the fake device. The pointers they return lead into the device's
// vectors, so they must be fetched again after a sync or an assignment that changes those vectors.
struct ShareDevice : sync_fakes::SyncDevice {
    // A mark without a value, such as lastOwnedShareSync, means that the phase has not completed
    // on this device yet, so its next pass is still treated as a first one.
    SyncMetadata marks() { return engine->context().getSyncMetadata(); }
    const OwnedShare* owned(const QString& shareId) const
    {
        // The first match is returned, which matters when a device holds two records of one share:
        // the record listed first is the one the checks see.
        for (const OwnedShare& s : ownedShares)
            if (s.shareId() == shareId)
                return &s;
        return nullptr;
    }
    const ReceivedShare* received(const QString& shareId) const
    {
        for (const ReceivedShare& s : receivedShares)
            if (s.shareId() == shareId)
                return &s;
        return nullptr;
    }
};

// Two or three devices of one account, each with its own boxes and library, syncing their share
// records through the stand-in.
class ShareSyncTest : public testing::StandinBackendTest {
protected:
    // Builds a new device over the given account's backend. Using an id a second time gives a
    // fresh engine without the marks of the earlier one, which the failure test relies on to start
    // each round with a first pass.
    std::unique_ptr<ShareDevice> deviceOf(StandinBackendTest::Device& account, const char* id)
    {
        auto d = std::make_unique<ShareDevice>();
        SyncEngineFactory::Services services;
        services.backend = account.backend();
        services.keyManager = keys;
        services.receivedShares
            = std::make_shared<RemoteReceivedShareRepository>(account.backend(), nullptr);
        services.ownedShares
            = std::make_shared<RemoteOwnedShareRepository>(account.backend(), nullptr);
        // The lambda reads the fixture's pointer when it is called, not when the device is built,
        // so a test can take the share service away and put it back while the device lives on.
        services.cloudShares = [this]() -> std::shared_ptr<CloudShareService> { return shares; };
        // The play and template passes stand aside: only the share passes reach the cloud.
        services.makeHandlers = [this](SyncEngineContext& context) {
            return SyncEngineService::Handlers { std::make_shared<sync_fakes::StrategyHandler>(
                                                     context, passes),
                std::make_shared<sync_fakes::TemplateHandler>(context, passes),
                std::make_shared<SyncShareHandler>(
                    context, std::make_shared<SyncEncodingHelper>(keys)) };
        };
        d->start(services, QString::fromLatin1(id));
        return d;
    }
    // The base set-up has to come first, since it provides the signed-in device that a is built
    // on. b uses a second sign-in of the same account, and c stays null until a test makes it.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        playRow = newPlayRow(device->userId);
        a = deviceOf(*device, "device-a");
        second = newDevice(email, false);
        b = deviceOf(*second, "device-b");
    }
    // The engines are disposed and the devices dropped while the backends they were built on still
    // exist. That is why second goes after a, b and c, and the base tear-down, which owns the
    // first device, runs last.
    void TearDown() override
    {
        for (ShareDevice* d : { a.get(), b.get(), c.get() })
            if (d)
                await(d->engine->dispose());
        a.reset();
        b.reset();
        c.reset();
        second.reset();
        StandinBackendTest::TearDown();
    }
    // Both phases have to report success even in the tests where a request is refused. A failed
    // read or send shows in the missing mark of that phase, not in its result, so a test about
    // failures has to look at marks().
    void sync(ShareDevice& d)
    {
        const SyncPhaseResults results = await(d.engine->performUnifiedStartupSync(), 60000);
        EXPECT_TRUE(results.at(QStringLiteral("receivedShares")).success);
        EXPECT_TRUE(results.at(QStringLiteral("ownedShares")).success);
    }
    // The repository is a temporary, but it lives until the end of the full expression and so
    // until await has returned. Splitting the expression would leave the pending task without its
    // repository.
    std::vector<RemoteOwnedShareMetadata> ownedRows()
    {
        return await(RemoteOwnedShareRepository(device->backend(), nullptr)
                         .fetchOwnedShareMetadata(device->userId));
    }
    std::vector<RemoteReceivedShareMetadata> receivedRows()
    {
        return await(RemoteReceivedShareRepository(device->backend(), nullptr)
                         .fetchReceivedShareMetadata(device->userId));
    }
    // Each call makes a new record id, also for a share id used before, which is how the first
    // test gets two different records of one share. The play id is the prefix plus playRow, the
    // same row the share links are made for.
    OwnedShare ownedShare(const QString& shareId, std::optional<QString> name = {}) const
    {
        // Filled field by field: GCC 12 takes the optional members of a designated initialiser
        // here for unset.
        OwnedShare::Fields fields;
        fields.id = QStringLiteral("ownedshare_") + IdUtils::generateUuidV4();
        fields.shareId = shareId;
        fields.strategyId = QStringLiteral("strategy_") + playRow;
        fields.encryptedSsk = QStringLiteral("c3NrLWNpcGhlcnRleHQ=");
        fields.sskNonce = QStringLiteral("bm9uY2UxMjM0NTY=");
        fields.createdAt = testing::at("2024-03-01T10:00:00.000Z");
        fields.strategyName = QStringLiteral("Lineout");
        fields.shareName = std::move(name);
        return OwnedShare(std::move(fields));
    }
    // A live copy taken on this account: its link key sealed with the account's data key.
    ReceivedShare liveCopy(const QString& shareId, const QString& copyId)
    {
        // Sealing needs an active data key, which the key manager has from the moment the fixture
        // is built. The copyId may name a play the device does not hold; the record goes up all
        // the same.
        const DekSealedField key = await(DekFieldSealer(keys).seal(linkKey));
        return ReceivedShare({ .id = IdUtils::generateReceivedShareId(),
            .shareId = shareId,
            .encryptedShareKey = key.ciphertext,
            .shareKeyNonce = key.nonce,
            .cachedStrategyId = copyId,
            .lastKnownChecksum = QStringLiteral("content-1"),
            .originalName = QStringLiteral("Their lineout"),
            .receivedAt = testing::at("2024-03-01T10:00:00.000Z"),
            .lastUpdateCheck = testing::at("2024-03-02T10:00:00.000Z"),
            .isLiveUpdating = true });
    }
    // The folder and owner belong to the sender on purpose: the rebuild test needs them set here
    // to show that neither is carried over into the copy.
    static Strategy sharedPlay(const char* name)
    {
        return testing::play(IdUtils::generateStrategyId(), QString::fromLatin1(name),
            testing::at("2024-04-01T08:00:00Z"))
            .copyWith({ .groupId = QStringLiteral("strategygroup_theirs"),
                .ownerUserId = QStringLiteral("the-sender") });
    }
    // The fault has no count, so it applies to further matching requests until the faults are
    // deleted. The path is a prefix and the method narrows it, which lets a test refuse the writes
    // to a table while its reads go through.
    void failFor(const char* path, const char* method, int status)
    {
        fault({ { "kind", "status" }, { "path_prefix", path }, { "method", method },
            { "status", status }, { "body", R"({"code":"XX000","message":"refused"})" } });
    }

    // One manager with a fixed active key serves all devices of a test. With a manager and key of
    // its own, a device could not open the link keys sealed by the others.
    std::shared_ptr<KeyManager> keys = [] {
        auto k = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        k->setActiveDek(QByteArray(32, 'a'));
        return k;
    }();
    // The raw bytes as they are sealed into a record. The share service gets them as base64 text,
    // so checks on a logged call have to encode them first.
    const QByteArray linkKey = QByteArray(32, '\x5a');
    std::shared_ptr<FakeShareService> shares = std::make_shared<FakeShareService>();
    sync_fakes::FakeHandlers passes;
    QString playRow;
    std::unique_ptr<ShareDevice> a;
    std::unique_ptr<ShareDevice> b;
    std::unique_ptr<ShareDevice> c;
    std::unique_ptr<StandinBackendTest::Device> second;
};

// The devices take turns: a and c send a record each in their first pass, b receives both, and
// then a removed row is met once by c in a later pass and once by b after its cursors were reset.
TEST_F(ShareSyncTest, OwnedSharesGoUpOnTheFirstPassAndFollowTheCloudAfterIt)
{
    const QString live = newShareLink(device->userId, playRow);
    // No share link is made for this id, so its record has nothing in the cloud to belong to.
    const QString gone = QStringLiteral("AAAAAAAAAAAA");
    a->ownedShares
        = { ownedShare(live, QStringLiteral("For the backs")), ownedShare(gone), ownedShare(live) };
    // Taken before the sync, because the pass removes the second entry. Afterwards the list has
    // two entries and index 2 lies past its end.
    const QString duplicate = a->ownedShares[2].id();
    sync(*a);
    // Sent; the link that no longer exists takes its record with it; a second record of a
    // share already in the cloud stays as it is.
    ASSERT_EQ(ownedRows().size(), 1u);
    EXPECT_EQ(ownedRows()[0].shareId, live);
    EXPECT_FALSE(a->owned(gone));
    EXPECT_EQ(a->ownedShares.size(), 2u);
    EXPECT_TRUE(ShareDevice::get(a->ownedShares, duplicate));
    EXPECT_TRUE(a->marks().lastOwnedShareSync);

    // A new device brings the record down: with its play's name, or the play id without it.
    const QString other = newShareLink(device->userId, playRow);
    c = deviceOf(*device, "device-c");
    c->ownedShares = { ownedShare(other) };
    // c sends other in its own first pass, so that b's first pass finds two rows, one from a and
    // one from c.
    sync(*c);
    sync(*b);
    ASSERT_TRUE(b->owned(live));
    EXPECT_EQ(b->owned(live)->strategyName(), QStringLiteral("strategy_") + playRow);
    EXPECT_EQ(b->owned(live)->shareName(), QStringLiteral("For the backs"));
    EXPECT_EQ(b->owned(live)->id(), a->owned(live)->id());
    b->plays = { testing::play(QStringLiteral("strategy_") + playRow, QStringLiteral("Lineout"),
        testing::at("2024-04-01T08:00:00Z")) };
    // Emptying the list is not a deletion as far as the cloud is concerned: the rows stay, and the
    // next pass brings the records back, this time named after the play b now holds.
    b->ownedShares.clear();
    sync(*b);
    ASSERT_TRUE(b->owned(other));
    EXPECT_EQ(b->owned(other)->strategyName(), QStringLiteral("Lineout"));

    // The link removed on another device: a later pass here removes the record; a manual sync
    // elsewhere, starting over as a first pass, sends it again instead.
    ownerSql(
        QStringLiteral("DELETE FROM public.user_owned_shares WHERE share_id = '%1'").arg(other));
    sync(*c);
    EXPECT_FALSE(c->owned(other));
    b->engine->context().resetSyncCursors();
    sync(*b);
    EXPECT_TRUE(b->owned(other));
    // The row of live was untouched throughout and other is back, which makes two.
    EXPECT_EQ(ownedRows().size(), 2u);
}

// The row that b sends carries a sealed key, while a starts with the same record without one. The
// pass on a fills in the two key fields and leaves the rest of a's record as it was.
TEST_F(ShareSyncTest, ARecordWithoutItsLinkKeyTakesTheSealedKeyOfItsRow)
{
    const QString shareId = newShareLink(device->userId, playRow);
    OwnedShare withKey = ownedShare(shareId).copyWith(
        { .encryptedShareKey = QStringLiteral("c2VhbGVkLWxpbmsta2V5"),
            .shareKeyNonce = QStringLiteral("a2V5LW5vbmNl") });
    b->ownedShares = { withKey };
    sync(*b);
    // An explicit nullopt clears a field in copyWith, whereas a field left out keeps its value.
    // Record id and share id therefore stay the same as in b's record, and the pass can pair the
    // two.
    a->ownedShares = { withKey.copyWith({ .strategyName = QStringLiteral("Kept"),
        .encryptedShareKey = std::nullopt,
        .shareKeyNonce = std::nullopt }) };
    sync(*a);
    ASSERT_EQ(a->ownedShares.size(), 1u);
    EXPECT_EQ(a->ownedShares[0].encryptedShareKey(), QStringLiteral("c2VhbGVkLWxpbmsta2V5"));
    EXPECT_EQ(a->ownedShares[0].shareKeyNonce(), QStringLiteral("a2V5LW5vbmNl"));
    EXPECT_EQ(a->ownedShares[0].strategyName(), QStringLiteral("Kept"));
}

// a sends the record, b has to fetch the play through the link, c already holds the play, and at
// last the row is removed and a drops both the record and its copy.
TEST_F(ShareSyncTest, ALiveCopyIsRebuiltOnANewDeviceThroughItsLink)
{
    const QString shareId
        = QStringLiteral("Shr") + IdUtils::generateShortId() + QStringLiteral("x");
    const QString staticShare = QStringLiteral("Sta") + IdUtils::generateShortId() + u'x';
    const QString keyless = QStringLiteral("Kyl") + IdUtils::generateShortId() + u'x';
    a->plays = { testing::play(IdUtils::generateStrategyId(), QStringLiteral("Their lineout"),
        testing::at("2024-04-01T08:00:00Z")) };
    const QString copyId = a->plays[0].id();
    const ReceivedShare copy = liveCopy(shareId, copyId);
    // The third record keeps its nonce and its live flag and lacks just the ciphertext, which
    // shows that half a sealed key is not enough for a row.
    a->receivedShares = { copy,
        liveCopy(staticShare, IdUtils::generateStrategyId())
            .copyWith({ .encryptedShareKey = std::nullopt,
                .shareKeyNonce = std::nullopt,
                .isLiveUpdating = false }),
        liveCopy(keyless, IdUtils::generateStrategyId())
            .copyWith({ .encryptedShareKey = std::nullopt }) };
    sync(*a);
    // Only the live copy with its key has a row; a copy already here needs no link.
    ASSERT_EQ(receivedRows().size(), 1u);
    EXPECT_EQ(receivedRows()[0].shareId, shareId);
    EXPECT_TRUE(shares->calls.empty());

    // The name differs from that of a's copy, so the checks below can tell a play fetched through
    // the link from one put together out of the row.
    shares->plays.emplace(shareId, sharedPlay("Their lineout, v3"));
    sync(*b);
    ASSERT_EQ(shares->calls.size(), 1u);
    EXPECT_EQ(shares->calls[0].shareId, shareId);
    // The row holds the key in sealed form, so a match here shows that b opened it and passed it
    // on as base64.
    EXPECT_EQ(shares->calls[0].linkKey, QString::fromLatin1(linkKey.toBase64()));
    EXPECT_FALSE(shares->calls[0].countView);
    const ReceivedShare* record = b->received(shareId);
    ASSERT_TRUE(record);
    const auto rebuilt = b->play(record->cachedStrategyId());
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(IdUtils::isValidStrategyId(rebuilt->id()));
    // The play id differs between the devices while the record id, checked below, is the same on
    // both. cachedStrategyId therefore has to be read per device.
    EXPECT_NE(rebuilt->id(), copyId);
    EXPECT_NE(rebuilt->id(), shares->plays.at(shareId).id());
    EXPECT_EQ(rebuilt->name(), QStringLiteral("Their lineout, v3"));
    EXPECT_EQ(rebuilt->metadata().json().value("isReceivedShare", false), true);
    EXPECT_EQ(rebuilt->metadata().json().value("shareId", ""), shareId.toStdString());
    EXPECT_FALSE(rebuilt->groupId());
    EXPECT_FALSE(rebuilt->ownerUserId()) << "the sender's stamp would hide the copy";
    EXPECT_EQ(record->id(), copy.id());
    EXPECT_EQ(record->encryptedShareKey(), copy.encryptedShareKey());
    // The checksum, the dates and the sealed key come from the row, but the name comes from the
    // play just fetched: the row said "Their lineout", the record now says "Their lineout, v3".
    EXPECT_EQ(record->lastKnownChecksum(), QStringLiteral("content-1"));
    EXPECT_EQ(record->originalName(), QStringLiteral("Their lineout, v3"));
    EXPECT_TRUE(record->isLiveUpdating());
    EXPECT_FALSE(record->hasUpdateAvailable());
    EXPECT_EQ(
        record->receivedAt().microsecondsSinceEpoch, copy.receivedAt().microsecondsSinceEpoch);
    EXPECT_EQ(b->receivedShares.size(), 1u) << "static and keyless copies stay on their device";

    // A device that holds the copy already takes the record without the link.
    c = deviceOf(*device, "device-c");
    // The row names a's play id as the cached copy. Since c now has a play with that id, nothing
    // is retrieved and the call count stays at 1.
    c->plays = a->plays;
    sync(*c);
    ASSERT_TRUE(c->received(shareId));
    EXPECT_EQ(c->received(shareId)->cachedStrategyId(), copyId);
    EXPECT_EQ(shares->calls.size(), 1u);

    // The share ended elsewhere: the record and its copy go here; the static copy stays.
    ownerSql(QStringLiteral("DELETE FROM public.user_received_shares WHERE share_id = '%1'")
                 .arg(shareId));
    sync(*a);
    EXPECT_FALSE(a->received(shareId));
    EXPECT_FALSE(a->play(copyId));
    // The static and the keyless record never had a row, so a missing row says nothing about them.
    // Treating them like the live copy would delete plays that no other device has a record of.
    EXPECT_TRUE(a->received(staticShare));
    EXPECT_TRUE(a->received(keyless));
    EXPECT_TRUE(receivedRows().empty());
}

// After the first completed pass a record missing in the cloud is taken as removed elsewhere,
// but only when its row was ever there: a live copy upgraded from a static one and a link whose
// mirror upload failed have none yet, and are sent up instead of deleted with their copy. Once
// mirrored, a row removed elsewhere takes the record as before.
TEST_F(ShareSyncTest, ARecordNeverMirroredIsSentUpNotDeleted)
{
    // An empty pass completes both phases, so from here on a record without a row would count as
    // removed elsewhere if it were not for the mirrored flag.
    sync(*a);
    ASSERT_TRUE(a->marks().lastOwnedShareSync);
    ASSERT_TRUE(a->marks().lastReceivedShareSync);

    const QString linkShare = newShareLink(device->userId, playRow);
    const QString copyShare = QStringLiteral("Upg") + IdUtils::generateShortId() + u'x';
    a->plays = { testing::play(IdUtils::generateStrategyId(), QStringLiteral("Their lineout"),
        testing::at("2024-04-01T08:00:00Z")) };
    const QString copyId = a->plays[0].id();
    // mirrored = false tells these records from ones whose row has gone. The pass sends them up
    // and sets the flag, and from then on they follow the cloud.
    a->ownedShares = { ownedShare(linkShare).copyWith({ .encryptedShareKey = QStringLiteral("a2V5"),
        .shareKeyNonce = QStringLiteral("bm9uY2U="),
        .mirrored = false }) };
    a->receivedShares = { liveCopy(copyShare, copyId).copyWith({ .mirrored = false }) };
    sync(*a);
    ASSERT_TRUE(a->owned(linkShare)) << "the only sealed link key stays";
    EXPECT_EQ(a->owned(linkShare)->encryptedShareKey(), QStringLiteral("a2V5"));
    EXPECT_TRUE(a->owned(linkShare)->mirrored());
    ASSERT_TRUE(a->received(copyShare));
    EXPECT_TRUE(a->received(copyShare)->mirrored());
    EXPECT_TRUE(a->play(copyId)) << "the copy stays";
    ASSERT_EQ(ownedRows().size(), 1u);
    EXPECT_EQ(ownedRows()[0].shareId, linkShare);
    ASSERT_EQ(receivedRows().size(), 1u);
    EXPECT_EQ(receivedRows()[0].shareId, copyShare);

    ownerSql(QStringLiteral("DELETE FROM public.user_owned_shares WHERE share_id = '%1'")
                 .arg(linkShare));
    ownerSql(QStringLiteral("DELETE FROM public.user_received_shares WHERE share_id = '%1'")
                 .arg(copyShare));
    // The rows are missing just as they were before the last pass, but both records are mirrored
    // by now, so this time the records go.
    sync(*a);
    EXPECT_FALSE(a->owned(linkShare));
    EXPECT_FALSE(a->received(copyShare));
    EXPECT_TRUE(ownedRows().empty());
    EXPECT_TRUE(receivedRows().empty());
}

TEST_F(ShareSyncTest, ACopyThatCannotBeRebuiltIsSkippedAndTriedAgain)
{
    const QString ended = QStringLiteral("End") + IdUtils::generateShortId() + u'x';
    const QString waiting = QStringLiteral("Wai") + IdUtils::generateShortId() + u'x';
    // a holds neither of the plays these records point to. That does not stop the rows from going
    // up, as sending needs just the record and its sealed key.
    a->receivedShares = { liveCopy(ended, IdUtils::generateStrategyId()),
        liveCopy(waiting, IdUtils::generateStrategyId()) };
    sync(*a);
    ASSERT_EQ(receivedRows().size(), 2u);

    // No share service yet: neither copy can be made, and nothing else is lost.
    const std::shared_ptr<FakeShareService> service = std::exchange(shares, nullptr);
    // The fixture's pointer is null now, and b's engine gets that null when it asks for the share
    // service.
    sync(*b);
    EXPECT_TRUE(b->receivedShares.empty());
    EXPECT_TRUE(b->plays.empty());
    // The phase counts as completed although both copies were skipped. The retry below therefore
    // has to work in a later pass and not merely in a repeated first one.
    EXPECT_TRUE(b->marks().lastReceivedShareSync);

    // Once it is there, the next pass makes the one it can; the ended share stays away.
    shares = service;
    shares->plays.emplace(waiting, sharedPlay("Waiting"));
    sync(*b);
    EXPECT_TRUE(b->received(waiting));
    EXPECT_FALSE(b->received(ended));
    EXPECT_EQ(b->plays.size(), 1u);
    // One call makes the copy of waiting, the other is refused for ended. The pass without a
    // service added none.
    EXPECT_EQ(shares->calls.size(), 2u);
    EXPECT_EQ(receivedRows().size(), 2u) << "the rows stay for the devices that have them";
}

// Four rounds, one for the read and one for the send of either kind of record. The fault must hold
// back the mark of its own kind and leave the other kind's phase to complete.
TEST_F(ShareSyncTest, AFailedReadOrSendLeavesThePassToBeDoneAgain)
{
    const QString link = newShareLink(device->userId, playRow);
    const QString copyShare = QStringLiteral("Cop") + IdUtils::generateShortId() + u'x';
    struct Case {
        const char* what;
        const char* path;
        const char* method;
    };
    const Case cases[] = {
        { "the owned rows cannot be read", "/rest/v1/user_owned_shares", "GET" },
        { "the received rows cannot be read", "/rest/v1/user_received_shares", "GET" },
        { "the owned record cannot be sent", "/rest/v1/user_owned_shares", "POST" },
        { "the received record cannot be sent", "/rest/v1/user_received_shares", "POST" },
    };
    // Inside the loop c is the case, hiding the fixture's third device of the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cloud and the device start over in each round. A mark or row left from the round
        // before would make the next pass a later one and hide what the fault does.
        ownerSql(QStringLiteral("DELETE FROM public.user_owned_shares"));
        ownerSql(QStringLiteral("DELETE FROM public.user_received_shares"));
        ASSERT_TRUE(ownedRows().empty());
        // The old engine has to be disposed before its device is replaced, in the same order as in
        // the tear-down.
        await(a->engine->dispose());
        a = deviceOf(*device, "device-a");
        a->ownedShares = { ownedShare(link) };
        a->receivedShares = { liveCopy(copyShare, IdUtils::generateStrategyId()) };
        failFor(c.path, c.method, 400);
        sync(*a);
        // Lifted before the second sync, which has to make up for the failed work.
        control("DELETE", "/faults");
        // Not completed: were it, the next pass would take the records for removed elsewhere.
        const bool owned = std::string(c.path).find("owned") != std::string::npos;
        // For the two owned cases the owned mark is missing and the received one is set; for the
        // two received cases it is the other way round. The path "/rest/v1/user_owned_shares"
        // contains "owned", the other does not.
        EXPECT_EQ(a->marks().lastOwnedShareSync.has_value(), !owned);
        EXPECT_EQ(a->marks().lastReceivedShareSync.has_value(), owned);
        sync(*a);
        EXPECT_EQ(ownedRows().size(), 1u);
        EXPECT_EQ(receivedRows().size(), 1u);
        EXPECT_EQ(a->ownedShares.size(), 1u);
        EXPECT_EQ(a->receivedShares.size(), 1u);
    }
}

// The delete is queued under the record's id, not its share id. After the record has been sent up,
// each round queues one delete, runs the queue once and looks at what is left in it.
TEST_F(ShareSyncTest, AQueuedDeleteOfAReceivedShareReachesTheCloud)
{
    const QString shareId = QStringLiteral("Del") + IdUtils::generateShortId() + u'x';
    a->receivedShares = { liveCopy(shareId, IdUtils::generateStrategyId()) };
    const QString id = a->receivedShares[0].id();
    sync(*a);
    ASSERT_EQ(receivedRows().size(), 1u);
    const auto queueDelete = [&] {
        await(a->queue->enqueue(SyncOperation::create(
            id, SyncEntityType::receivedShare, SyncOperationType::remove, 1)));
    };
    // Other kinds of operation do nothing.
    await(a->queue->enqueue(
        SyncOperation::create(id, SyncEntityType::receivedShare, SyncOperationType::update, 1)));
    a->queuePass();
    // The update has left the queue without touching the row, so it cannot block the deletes that
    // follow.
    EXPECT_EQ(receivedRows().size(), 1u);
    EXPECT_TRUE(a->queue->getPending().empty());

    struct Case {
        const char* what;
        int status; // 0: no fault
        const char* body;
        bool done;
    };
    // A 404 and a 406 with code PGRST116 both mean that there is no row to delete, so the
    // operation counts as done. The 400 is a real refusal and keeps it queued. The last case sets
    // no fault, and its delete reaches the row.
    const Case cases[] = {
        { "a refusal", 400, R"({"code":"22P02","message":"invalid input"})", false },
        { "a row not found", 404, R"({"code":"PGRST116","message":"Row not found"})", true },
        { "0 rows", 406, R"({"code":"PGRST116","message":"0 rows returned"})", true },
        { "the delete", 0, "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The faults and the operation left from the round before are cleared, so that the queue
        // holds just this round's delete. Without this the refused one would be run again and
        // counted with the next case.
        control("DELETE", "/faults");
        await(a->queue->removeForEntity(id, SyncEntityType::receivedShare));
        if (c.status)
            fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/user_received_shares" },
                { "method", "DELETE" }, { "status", c.status }, { "body", c.body } });
        queueDelete();
        a->queuePass();
        const std::vector<SyncOperation> pending = a->queue->getPending();
        EXPECT_EQ(pending.empty(), c.done);
        if (!c.done) {
            ASSERT_EQ(pending.size(), 1u);
            // The refused delete stays for a later pass with one try counted.
            EXPECT_EQ(pending[0].retryCount, 1);
        }
    }
    EXPECT_TRUE(receivedRows().empty());
}

} // namespace
} // namespace velmora
