#include "data/providers/sharing/received_shares_provider.h"
#include "data/providers/sharing/share_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sync/sync_coordinator_service.h"

#include "core/errors/business_exceptions.h"
#include "core/state/provider_container.h"

#include "data/repositories/remote/standin_backend.h"
#include "data/repositories/storage_test_support.h"
#include "data/services/sharing/share_test_support.h"

namespace velmora::testing {
namespace {

// A rebuild of this holder returns to initial, not to the state last given to set(). set()
// publishes on the living holder, so whatever depends on it sees the change as a real sign-in or
// sign-out.
class SettableAuth final : public Auth {
public:
    Task<AuthState> build() override { return Task<AuthState>::ready(initial); }
    void set(AuthState next) { setState(state::AsyncValue<AuthState>::data(std::move(next))); }
    AuthState initial = AuthState::signedOut();
};

// Fills in the status and the user's id and leaves the rest of the account at its defaults.
AuthState sharesSignedInAs(const QString& user)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    BackendUser account;
    account.id = user;
    state.user = account;
    return state;
}

// The role's storage, switched by hand as a role change switches it.
class SwitchableStorage final : public RoleAwareStorageRepository {
public:
    Task<std::shared_ptr<StorageRepository>> build() override
    {
        return Task<std::shared_ptr<StorageRepository>>::ready(current);
    }
    // The pointer is copied into current before it is moved into the state; the other way round
    // current would end up empty. With current kept up to date, a rebuild gives the same storage
    // again. A null pointer is published as a settled value and stands for storage that has not
    // opened.
    void use(std::shared_ptr<StorageRepository> next)
    {
        current = next;
        setState(state::AsyncValue<std::shared_ptr<StorageRepository>>::data(std::move(next)));
    }
    std::shared_ptr<StorageRepository> current;
};

// Refuses a new play with a failed task, not with a throw from the call itself, so the error
// reaches the caller where it waits for the task.
class FailingQueue final : public SyncCoordinatorService {
public:
    Task<void> queueCreate(Strategy) override
    {
        return Task<void>::failed(StateError(QStringLiteral("queue closed")));
    }
};

// The sharing holders in a container over the stand-in: the owner's share service, a settable
// sign-in state and a switchable role storage.
class ShareHoldersTest : public StandinBackendTest {
protected:
    // The order matters: the device must exist before the play's row is made for its user, and the
    // library must be set up before it hands out storages. Nothing is built in the container yet,
    // so auth and roles are still null when this returns.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        library.SetUp();
        // Two storages from one library, one for each role, so that a switch of role can be told
        // by the lists they hold.
        coach = library.storage(UserRole::coach);
        player = library.storage(UserRole::player);
        keys = keysWith('\x05');
        playId = newPlayRow(device->userId);
        // The local id is the backend row's id behind "strategy_", so a row "abc" belongs to the
        // play "strategy_abc".
        play = testing::play(QStringLiteral("strategy_") + playId, QStringLiteral("Press"),
            DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000")), device->userId);
        CloudShareService::Parts parts;
        parts.backend = device->backend();
        // Looks at the flag on each call, so a test takes the service offline in its middle by
        // clearing device->online.
        parts.isReachable = [this] { return device->online; };
        parts.keys = keys;
        service = std::make_shared<CloudShareService>(std::move(parts));
        std::vector<state::Override> overrides;
        overrides.push_back(cloudShareServiceProvider.overrideWithValue(service));
        overrides.push_back(backendKeyManagerProvider.overrideWithValue(keys));
        // The factory runs when the holder is first needed and leaves the instance in auth, which
        // is how the tests reach it later.
        overrides.push_back(authProvider.overrideWith([this] {
            auto a = std::make_shared<SettableAuth>();
            a->initial = sharesSignedInAs(device->userId);
            auth = a;
            return a;
        }));
        overrides.push_back(roleAwareStorageRepositoryProvider.overrideWith([this] {
            auto s = std::make_shared<SwitchableStorage>();
            // The empty deleter leaves ownership with the fixture's unique_ptr. Deleting through
            // this pointer too would free the storage twice.
            s->current = std::shared_ptr<StorageRepository>(coach.get(), [](StorageRepository*) {});
            roles = s;
            return s;
        }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    // The holders go first, and the work they left queued is run while the storages still stand.
    // Then the storages close, and only after them the library and the backend. Dropping the
    // storages earlier would leave the holders with dangling pointers, since they do not own them.
    void TearDown() override
    {
        container.reset();
        drainMicrotasks();
        coach.reset();
        player.reset();
        library.TearDown();
        StandinBackendTest::TearDown();
    }

    template<typename T> T settle(Task<T> task) { return await(std::move(task)); }
    template<state::AsyncProviderLike P> auto valueOf(const P& provider)
    {
        return await(container->readFuture(provider));
    }
    // Goes to the service directly, past the holders, so a list that is already loaded learns of
    // the new link only by reloading.
    ShareResult newLink(ShareOptions options = {})
    {
        return await(service->createShare(play, options));
    }
    // The result does not keep the storage alive, so the one passed in must outlive every holder
    // that is given it.
    std::shared_ptr<StorageRepository> unowned(StorageRepository& s)
    {
        return std::shared_ptr<StorageRepository>(&s, [](StorageRepository*) {});
    }

    // Members are destroyed in reverse order, so the container goes before the storages, and the
    // storages before the library they came from.
    Library library;
    std::unique_ptr<StorageRepository> coach;
    std::unique_ptr<StorageRepository> player;
    std::shared_ptr<KeyManager> keys;
    QString playId;
    Strategy play;
    std::shared_ptr<CloudShareService> service;
    std::shared_ptr<SettableAuth> auth;
    std::shared_ptr<SwitchableStorage> roles;
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(ShareHoldersTest, OpeningALinkPublishesOneOfFourShapes)
{
    const auto retrieve = container->notifier(retrieveShareProvider);
    EXPECT_EQ(container->read(retrieveShareProvider), RetrieveShareState {});
    // The two permission flags are copying and editing, in that order, as the published state
    // below shows: allowCopying is false and allowEditing is true.
    const ShareResult link
        = newLink({ .name = QStringLiteral("Named"), .permissions = { false, true } });
    std::vector<RetrieveShareState> seen;
    auto watching = container->listen(retrieveShareProvider,
        [&seen](const auto&, const RetrieveShareState& next) { seen.push_back(next); });

    const std::optional<Strategy> opened
        = await(retrieve->retrieve(link.shareId, link.shareKeyFragment()));
    ASSERT_TRUE(opened);
    // Loading and the result are the least that must be seen. The last entry is compared through
    // back(), so a step between them would not break the test.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], RetrieveShareState { .isLoading = true });
    EXPECT_EQ(seen.back(),
        (RetrieveShareState { .strategy = play,
            .shareId = link.shareId,
            .allowCopying = false,
            .allowEditing = true,
            .shareName = QStringLiteral("Named") }));

    // The same link again: no second view and no second access.
    QElapsedTimer logged; // the first access is recorded without being awaited
    logged.start();
    // Waits up to five seconds for the first access to arrive. If it came in after the journal is
    // cleared below, it would be counted against the second opening.
    while (journal("/rest/v1/rpc/log_share_access").empty() && logged.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(journal("/rest/v1/rpc/log_share_access").empty());
    control("DELETE", "/journal");
    // The play comes back as before, while both journals checked next stay empty.
    EXPECT_EQ(await(retrieve->retrieve(link.shareId, link.shareKeyFragment())), play);
    EXPECT_TRUE(journal("/rest/v1/rpc/increment_share_views").empty());
    EXPECT_TRUE(journal("/rest/v1/rpc/log_share_access").empty());

    // A failing state read keeps the play.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_share_checksum" },
        { "status", 500 }, { "body", "{}" }, { "count", 1 } });
    EXPECT_EQ(await(retrieve->retrieve(link.shareId, link.shareKeyFragment())), play);

    // Revoked since: a full retrieval that fails.
    ownerSql(QStringLiteral("UPDATE public.strategy_shares SET revoked_at = now() WHERE "
                            "share_id = '%1'")
                 .arg(link.shareId));
    // A failed retrieval gives std::nullopt instead of throwing. The reason is found in the
    // published state, from which the play and the share's id are gone.
    EXPECT_EQ(await(retrieve->retrieve(link.shareId, link.shareKeyFragment())), std::nullopt);
    EXPECT_EQ(container->read(retrieveShareProvider),
        (RetrieveShareState {
            .error = QStringLiteral("Share has been revoked"), .errorType = ShareError::revoked }));
    retrieve->reset();
    EXPECT_EQ(container->read(retrieveShareProvider), RetrieveShareState {});
}

TEST_F(ShareHoldersTest, FailuresMapToTheirKinds)
{
    // Sets the reason text and the three flags separately. The revoked, expired and limit rows
    // carry both a reason and its flag, while "not found" and "paused" can be told by the reason
    // alone.
    const auto access = [](const char* reason, bool revoked, bool expired, bool limit) {
        ShareAccessException::Options o;
        o.accessDeniedReason = QString::fromLatin1(reason);
        o.wasRevoked = revoked;
        o.wasExpired = expired;
        o.viewLimitReached = limit;
        return std::make_exception_ptr(ShareAccessException(QStringLiteral("x"), o));
    };
    // The code is what makes this a network error: the "generic" row has the same exception type
    // without a code and maps to unknown.
    ShareException::Options offline;
    offline.code = QStringLiteral("OFFLINE");
    struct Case {
        const char* what;
        std::exception_ptr failure;
        ShareError expected;
    };
    const Case cases[] = {
        { "offline",
            std::make_exception_ptr(ShareException(QStringLiteral("Device is offline"), offline)),
            ShareError::networkError },
        { "revoked", access("revoked", true, false, false), ShareError::revoked },
        { "expired", access("expired", false, true, false), ShareError::expired },
        { "limit", access("view_limit", false, false, true), ShareError::viewLimitReached },
        { "not found", access("not_found", false, false, false), ShareError::notFound },
        { "paused", access("paused", false, false, false), ShareError::paused },
        { "unknown refusal", access("unknown", false, false, false), ShareError::unknown },
        { "decryption", std::make_exception_ptr(ShareDecryptionException(QStringLiteral("x"))),
            ShareError::decryptionFailed },
        { "generic",
            std::make_exception_ptr(ShareException(QStringLiteral("Failed to retrieve share"))),
            ShareError::unknown },
        { "foreign", std::make_exception_ptr(StateError(QStringLiteral("x"))),
            ShareError::unknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetrieveShare::errorKindOf(c.failure), c.expected) << c.what;
}

TEST_F(ShareHoldersTest, AnEditableCopyIsTheRecipientsNewPlay)
{
    const auto retrieve = container->notifier(retrieveShareProvider);
    // The sync queue refuses the new play, yet the import has to report success, because the copy
    // is already in the local library.
    container->notifier(syncCoordinatorProvider)->setState(std::make_shared<FailingQueue>());
    // A checksum and a folder of the sender's, neither of which may carry over as such into the
    // recipient's copy.
    const Strategy shared = play.copyWith(
        { .checksum = QStringLiteral("sender-sum"), .groupId = QStringLiteral("folder_owner") });
    EXPECT_TRUE(await(retrieve->importStrategy(shared, QStringLiteral("share1"))));
    const std::vector<Strategy> plays = await(coach->strategies().getAllStrategies());
    ASSERT_EQ(plays.size(), 1u);
    const Strategy& copy = plays[0];
    EXPECT_NE(copy.id(), play.id());
    // The sender's folder, owner and checksum are all dropped. The folder's id lives on only in
    // the metadata, as originalGroupId.
    EXPECT_EQ(copy.groupId(), std::nullopt);
    EXPECT_EQ(copy.ownerUserId(), std::nullopt);
    EXPECT_EQ(copy.checksum(), std::nullopt);
    const Json metadata = copy.metadata().json();
    EXPECT_EQ(metadata["originalGroupId"], "folder_owner");
    EXPECT_EQ(metadata["importedFrom"], "cloud_share");
    EXPECT_EQ(metadata["shareId"], "share1");
    EXPECT_TRUE(await(retrieve->importStrategy(
        play.copyWith({ .groupId = std::nullopt }), QStringLiteral("share2"))));
    // For a play without a folder the key must be there and hold null. contains() is asked first
    // so that a missing key cannot pass for a null one. The loop picks the copy by its shareId,
    // since the first import is still in the library.
    bool sawNull = false;
    for (const Strategy& s : await(coach->strategies().getAllStrategies()))
        if (s.metadata().json()["shareId"] == "share2")
            sawNull = s.metadata().json().contains("originalGroupId")
                && s.metadata().json()["originalGroupId"].is_null();
    EXPECT_TRUE(sawNull);
}

TEST_F(ShareHoldersTest, CreatingALinkWithTheKeyLockedStillReturnsIt)
{
    // The service for the owner's records is put in place, and the role's storage is settled on
    // the next line, so only the locked key can keep a record from being written.
    container->notifier(ownedShareServiceProvider)->setState(makeOwnedShareService(*container));
    (void)valueOf(roleAwareStorageRepositoryProvider);
    const auto create = container->notifier(createShareProvider);
    auto watching = container->listen(createShareProvider, [](const auto&, const auto&) {});
    // With no key the link is still made on the server and published without an error. What is
    // missing is the local record of it.
    keys->clearKeys();
    const ShareResult result = await(create->create(play, {}));
    EXPECT_FALSE(result.shareId.isEmpty());
    EXPECT_EQ(container->read(createShareProvider), CreateShareState { .result = result });
    EXPECT_TRUE(await(coach->ownedShares().getAllOwnedShares()).empty());

    // The same byte the fixture's keys were made with. Only the link created from here on gets a
    // record: one is found, with the second link's id, and the first link is not added afterwards.
    keys->setActiveDek(QByteArray(32, '\x05'));
    const ShareResult tracked = await(create->create(play, { .name = QStringLiteral("n") }));
    const auto records = await(coach->ownedShares().getAllOwnedShares());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shareId(), tracked.shareId);
}

TEST_F(ShareHoldersTest, TheOwnersListReloadsWithoutFlicker)
{
    // Made before the list is first read, so the first build already finds one link.
    newLink();
    const ShareState first = valueOf(sharesProvider);
    ASSERT_EQ(first.known.size(), 1u);
    const auto shares = container->notifier(sharesProvider);
    auto watching = container->listen(sharesProvider, [](const auto&, const auto&) {});

    // Three calls during a pass: one more pass, all complete together.
    newLink();
    control("DELETE", "/journal");
    // The first call starts a pass, and the other three arrive while it runs. None is awaited in
    // between, or each would get a pass of its own.
    Task<void> a = shares->refresh();
    Task<void> b = shares->refresh();
    Task<void> c = shares->refresh();
    Task<void> d = shares->refresh();
    await(a);
    // Only the first task was awaited. That the others are ready too shows that it completes with
    // the last pass, not with its own.
    EXPECT_TRUE(b.isReady() && c.isReady() && d.isReady());
    // Four calls cost two reads: the pass that was running and one more for b, c and d together.
    // The second link brings the list to two.
    EXPECT_EQ(journal("/rest/v1/strategy_shares", "GET").size(), 2u);
    EXPECT_EQ(container->read(sharesProvider).value()->known.size(), 2u);

    // A failed reload keeps the list with the error; the next one clears it.
    device->online = false;
    // The refresh itself completes normally even offline. The failure is found in the state,
    // beside the two links already known.
    await(shares->refresh());
    const ShareState failed = *container->read(sharesProvider).value();
    EXPECT_EQ(failed.known.size(), 2u);
    // Stops the test when there is no error, because the checks below look inside it.
    ASSERT_TRUE(failed.error);
    // The error reads as its kind, for people.
    EXPECT_TRUE(failed.error->contains(QStringLiteral("network"), Qt::CaseInsensitive))
        << failed.error->toStdString();
    EXPECT_FALSE(failed.error->contains(QStringLiteral("Device is offline")));
    device->online = true;
    await(shares->refresh());
    EXPECT_EQ(container->read(sharesProvider).value()->error, std::nullopt);

    // Revoking another's row fails and reloads nothing; deleting a row not listed reloads.
    control("DELETE", "/journal");
    // A fresh random id matches no share of this owner. Unlike a failed refresh, a failed
    // revocation reaches the caller as a failed task.
    EXPECT_TRUE(failureOf(shares->revokeShare(QUuid::createUuid().toString(QUuid::WithoutBraces))));
    EXPECT_TRUE(journal("/rest/v1/strategy_shares", "GET").empty());

    // A reload overtaken by a rebuild (here a sign-out) leaves the rebuild's value.
    fault({ { "kind", "latency" }, { "path_prefix", "/rest/v1/strategy_shares" },
        { "method", "GET" }, { "latency_ms", 600 }, { "count", 1 } });
    Task<void> overtaken = shares->refresh();
    QElapsedTimer waited;
    waited.start();
    // The answer is held back for 600 ms and the sign-out comes after about 150, so the request
    // has time to leave but its answer is still to come when the holder is rebuilt.
    while (waited.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auth->set(AuthState::signedOut());
    // The overtaken refresh still has to complete without an error, or whoever waits for it would
    // hang or fail.
    await(overtaken);
    EXPECT_EQ(valueOf(sharesProvider), ShareState {});
    control("DELETE", "/faults");
    // Signing in again loads both links from the server, so the empty list belonged to the
    // signed-out state only.
    auth->set(sharesSignedInAs(device->userId));
    EXPECT_EQ(valueOf(sharesProvider).known.size(), 2u);

    // Signed out: empty, nothing sent, and a refresh leaves it so.
    auth->set(AuthState::signedOut());
    // Cleared after the sign-out, so whatever the journal holds at the end was sent while nobody
    // was signed in.
    control("DELETE", "/journal");
    EXPECT_EQ(valueOf(sharesProvider), ShareState {});
    await(shares->refresh());
    EXPECT_EQ(valueOf(sharesProvider), ShareState {});
    EXPECT_TRUE(journal("/rest/v1/strategy_shares").empty());
}

TEST_F(ShareHoldersTest, TheReceivedSharesFollowTheUserAndTheRole)
{
    const ShareResult link = newLink();
    const RetrievedShareData data
        = await(service->retrieveShare(link.shareId, link.shareKeyFragment(), false));
    // Before the storage has opened: an empty list, not loading, no error.
    (void)valueOf(roleAwareStorageRepositoryProvider);
    // roles is set by the factory, which the read just above has made run. Without that read this
    // would go through a null pointer.
    roles->use(nullptr);
    const auto cache = container->notifier(receivedSharesCacheProvider);
    auto watching = container->listen(receivedSharesCacheProvider, [](const auto&, const auto&) {});
    EXPECT_EQ(valueOf(receivedSharesCacheProvider), ReceivedSharesState {});
    roles->use(unowned(*coach));
    await(cache->refresh());

    // A live copy takes both the request for it and the share's key, decoded here from the link's
    // fragment. Compare the last import in this test, which passes no key.
    const ReceivedShare record = await(cache->importShare(true, link.shareId,
        KeyManager::decodeShareKeyFromUrl(link.shareKeyFragment()), {}, data.strategy));
    ReceivedSharesState state = valueOf(receivedSharesCacheProvider);
    ASSERT_EQ(state.shares.size(), 1u);
    EXPECT_TRUE(state.shares[0].isLiveUpdating());
    EXPECT_EQ(state.getByStrategyId(record.cachedStrategyId()), record);

    // The result is returned and also published under the cached play's id, where other parts can
    // watch it. An id that was never checked reads std::nullopt, not upToDate.
    EXPECT_EQ(await(cache->checkForUpdates(record)).status, ShareUpdateStatus::upToDate);
    EXPECT_EQ(container->read(shareUpdateStatusProvider(record.cachedStrategyId())),
        ShareUpdateStatus::upToDate);
    EXPECT_EQ(
        container->read(shareUpdateStatusProvider(QStringLiteral("strategy_other"))), std::nullopt);
    (void)await(cache->applyUpdate(record));
    // Applying the update clears the published status, so an old result is not shown for the new
    // content.
    EXPECT_EQ(container->read(shareUpdateStatusProvider(record.cachedStrategyId())), std::nullopt);

    // A role switch shows the other box's list at once.
    roles->use(unowned(*player));
    for (int i = 0; i < 20; ++i)
        drainMicrotasks();
    state = valueOf(receivedSharesCacheProvider);
    // The player's box never received the import. The coach's record is not lost by this: it shows
    // again after the switch back.
    EXPECT_TRUE(state.shares.empty());
    roles->use(unowned(*coach));
    for (int i = 0; i < 20; ++i)
        drainMicrotasks();
    EXPECT_EQ(valueOf(receivedSharesCacheProvider).shares.size(), 1u);

    // Another user: the holder rebuilds and reads the list again.
    await(coach->receivedShares().deleteReceivedShare(record.id()));
    auth->set(sharesSignedInAs(QStringLiteral("someone-else")));
    EXPECT_TRUE(valueOf(receivedSharesCacheProvider).shares.empty());
    // Back to the first user before the next import, so that the copy is made under the sign-in
    // the test began with.
    auth->set(sharesSignedInAs(device->userId));

    // Asking for a live copy without a key keeps a static one.
    const ReceivedShare copy
        = await(cache->importShare(true, link.shareId, std::nullopt, {}, data.strategy));
    EXPECT_FALSE(copy.isLiveUpdating());
    EXPECT_EQ(valueOf(receivedSharesCacheProvider).shares.size(), 1u);
    // Once a share has come to its end, its copy leaves the received list.
    await(cache->handleTerminalStatus(copy));
    EXPECT_TRUE(valueOf(receivedSharesCacheProvider).shares.empty());
}

} // namespace
} // namespace velmora::testing
