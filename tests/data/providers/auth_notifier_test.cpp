#include "core/errors/auth_exceptions.h"
#include "core/platform/local_authentication.h"
#include "core/platform/secure_storage.h"
#include "data/providers/account_deletion_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/notification_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/session_manager.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/notifications/fcm_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"

#include "../repositories/remote/standin_backend.h"
#include "core/async_test_support.h"
#include "data/providers/provider_test_support.h"
#include "data/services/startup_test_support.h"
#include "support/iso_time.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <vector>

namespace velmora::testing {
namespace {

const QString kPassword = QStringLiteral("correct-horse-battery");

// Approves every request and counts them, so a test can tell how often the user would have been
// asked.
class YesPrompt final : public LocalAuthentication {
public:
    int prompts = 0;
    Task<bool> canCheckBiometrics() override { return Task<bool>::ready(true); }
    Task<bool> isDeviceSupported() override { return Task<bool>::ready(true); }
    Task<std::vector<QString>> getAvailableBiometrics() override
    {
        return Task<std::vector<QString>>::ready({ QStringLiteral("fingerprint") });
    }
    Task<bool> authenticate(QString, LocalAuthOptions) override
    {
        ++prompts;
        return Task<bool>::ready(true);
    }
};

// The token rows: notes each removal and whether the account's keys were still unlocked then.
class TokenRows final : public PushTokenBackend {
public:
    std::function<bool()> keysUnlocked;
    std::vector<QString> removedFor;
    std::vector<bool> keysAtRemoval;
    // Session and user are read live from the backend client, so they change as soon as the holder
    // signs in or out.
    bool hasSession() const override
    {
        return SupabaseClientService::instance().auth().currentSession().has_value();
    }
    std::optional<QString> userId() const override
    {
        const auto session = SupabaseClientService::instance().auth().currentSession();
        return session ? std::optional<QString>(session->userId()) : std::nullopt;
    }
    Task<void> registerDeviceToken(Json) override { return Task<void>::ready(); }
    Task<void> removeDeviceToken(QString user, QString) override
    {
        removedFor.push_back(user);
        // Sampled at the moment of removal, because after sign-out the keys are gone in any case.
        // An unset callback counts as locked.
        keysAtRemoval.push_back(keysUnlocked && keysUnlocked());
        return Task<void>::ready();
    }
};

// The authentication holder of the real container over the process's backend client, which
// talks to a stand-in.
class AuthNotifierTest : public ProviderTest {
protected:
    // One process serves all tests of the suite, so its accounts outlive a single test; each test
    // therefore signs up under its own address.
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<test::StandinProcess>();
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_standin.reset(); }

    void SetUp() override
    {
        ProviderTest::SetUp();
        // The two process-wide instances are kept so that TearDown can put them back for later
        // suites.
        previousStorage = SecureStorage::instance();
        previousPrompt = LocalAuthentication::instance();
        SecureStorage::setInstance(storage);
        LocalAuthentication::setInstance(prompt);
        // Set before startBackend, which passes neither URL nor key to initialize.
        qputenv("SUPABASE_URL", s_standin->baseUrl().toUtf8());
        qputenv("SUPABASE_ANON_KEY", s_standin->anonKey().toUtf8());
        qputenv("VELMORA_BREACH_RANGE_URL", (s_standin->baseUrl() + "/breach").toUtf8());
        startBackend();
        // The process id and a running counter keep the address unique across tests and runs.
        address = QStringLiteral("notifier-%1-%2@example.test")
                      .arg(QCoreApplication::applicationPid())
                      .arg(++s_counter);
    }
    void TearDown() override
    {
        // The container goes first because its providers use the backend client that is shut down
        // next. The previous instances and the environment are restored after that.
        dropContainer();
        SupabaseClientService::shutdown();
        SecureStorage::setInstance(previousStorage);
        LocalAuthentication::setInstance(previousPrompt);
        qunsetenv("SUPABASE_URL");
        qunsetenv("SUPABASE_ANON_KEY");
        qunsetenv("VELMORA_BREACH_RANGE_URL");
        ProviderTest::TearDown();
    }
    // Also used by the restart test. It hands over the same storage object each time, which is how
    // a session survives from one client to the next.
    void startBackend()
    {
        Task<SupabaseClientService*> init
            = SupabaseClientService::initialize({ .connectivity = {}, .storage = storage });
        ASSERT_TRUE(pumpUntilReady(init));
        (void)init.result();
    }
    BackendClient& client() { return SupabaseClientService::instance().client(); }
    Json control(const QByteArray& method, const char* path, const Json& body = nullptr)
    {
        return standinControl(*s_standin, controlHttp, method, path, body);
    }
    // Control requests use their own HTTP client, so injecting a fault or running SQL does not go
    // through the client being tested.
    ResilientHttpClient controlHttp;
    std::shared_ptr<Auth> auth() { return container().notifier(authProvider); }
    AuthState current()
    {
        const auto value = container().read(authProvider);
        EXPECT_TRUE(value.hasValue());
        // A holder still loading or in error records a failure and yields a default state, so the
        // missing value is not dereferenced and the test can go on.
        return value.hasValue() ? *value.value() : AuthState {};
    }
    // Lets the follow-up steps run to their ends.
    void settleMicrotasks(int ms = 1500)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Waits up to 60 s of real time. A failed task throws from result(), so an unexpected error
    // ends the test at that call.
    template<typename T> T done(Task<T> task)
    {
        EXPECT_TRUE(pumpUntilReady(task, 60000));
        return task.result();
    }
    // Gives an expected failure as text. AppException is caught first so that its own toString,
    // with the code suffix, is used rather than what(). A task that succeeds yields "no error",
    // which makes a failed comparison readable.
    std::string failureText(Task<void> task)
    {
        EXPECT_TRUE(pumpUntilReady(task, 60000));
        try {
            task.result();
        } catch (const AppException& e) {
            return e.toString().toStdString();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
    // Starts the application's providers and waits for the first authentication state. Overrides
    // and listeners that must see this build are set up before the call.
    void built()
    {
        startUp();
        ASSERT_TRUE(pumpUntilReady(container().readFuture(authProvider)));
    }

    static inline std::unique_ptr<test::StandinProcess> s_standin;
    static inline int s_counter = 0;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<YesPrompt> prompt = std::make_shared<YesPrompt>();
    std::shared_ptr<SecureStorage> previousStorage;
    std::shared_ptr<LocalAuthentication> previousPrompt;
    QString address;
};

TEST_F(AuthNotifierTest, SignUpSignOutAndSignInFollowTheAccount)
{
    built();
    EXPECT_EQ(current(), AuthState::signedOut());
    EXPECT_FALSE(container().read(isSignedInProvider));
    // Both calls fail while signed out: there is no address to verify and no anonymous user to
    // upgrade.
    EXPECT_EQ(failureText(auth()->resendVerificationEmail()),
        "AuthenticationException: No email address available for verification (Code: NO_EMAIL)");
    EXPECT_EQ(failureText(auth()->upgradeToEmail(std::nullopt, address, std::nullopt, kPassword)),
        "AuthenticationException: Not an anonymous user");

    done(auth()->signUpWithEmail(QStringLiteral("Ann"), address, std::nullopt, kPassword));
    AuthState state = current();
    EXPECT_EQ(state.status, AuthStatus::authenticated);
    EXPECT_TRUE(state.hasEncryptionKeys);
    EXPECT_TRUE(container().read(hasEncryptionKeysProvider));
    EXPECT_EQ(container().read(currentUserIdProvider), client().auth().currentSession()->userId());
    // Planted team key entries, with an index naming t1. Sign-out has to remove the key as well as
    // the index.
    storage->entries["team_kp_index"] = R"(["t1"])";
    storage->entries["team_kp_t1"] = "{}";

    done(auth()->signOut());
    EXPECT_EQ(current(), AuthState::signedOut());
    EXPECT_FALSE(client().auth().currentSession());
    EXPECT_FALSE(auth()->authService()->keyManager()->hasActiveDek());
    EXPECT_FALSE(storage->entries.contains("team_kp_t1"));
    EXPECT_FALSE(storage->entries.contains("team_kp_index"));

    // A wrong password puts back the state it found.
    EXPECT_EQ(failureText(auth()->signInWithEmail(address, "wrong-horse-battery")),
        "AuthenticationException: Invalid login credentials (Code: 400)");
    EXPECT_EQ(current(), AuthState::signedOut());

    done(auth()->signInWithEmail(address, kPassword));
    // The handle and recovery flags are checked after this pause, since follow-up work may go on
    // once the sign-in task has finished.
    settleMicrotasks();
    state = current();
    EXPECT_EQ(state.status, AuthStatus::authenticated);
    EXPECT_TRUE(state.hasEncryptionKeys);
    EXPECT_TRUE(state.needsHandleSetup) << "no handle yet";
    EXPECT_TRUE(state.needsRecoverySetup) << "no recovery codes yet";
    // Each flag is cleared in the published state alone; no handle or recovery code is created
    // here.
    auth()->clearHandleSetup();
    auth()->clearRecoverySetup();
    EXPECT_FALSE(current().needsHandleSetup);
    EXPECT_FALSE(current().needsRecoverySetup);
    EXPECT_TRUE(done(auth()->authService()->keyManager()->hasDeviceRecovery()))
        << "the sign-in renewed this device's recovery key";

    done(auth()->enableBiometricWithPassword(kPassword));
    EXPECT_TRUE(current().biometricAvailable);
    done(auth()->disableBiometric());
    EXPECT_FALSE(current().biometricAvailable);
}

// One session manager for the process: signing out ends its timers and its session channel,
// signing in again (as another account too) starts them anew, and the holder hands out the same
// manager throughout.
TEST_F(AuthNotifierTest, SigningOutAndInAgainRestartsTheOneSessionManager)
{
    built();
    done(auth()->signUpWithEmail(QStringLiteral("Ann"), address, std::nullopt, kPassword));
    settleMicrotasks();
    // Kept so that the later checks can compare identity, not just whether some manager exists.
    const std::shared_ptr<SessionManager> first
        = done(container().readFuture(sessionManagerProvider));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isWatching());

    done(auth()->signOut());
    settleMicrotasks();
    EXPECT_FALSE(first->isWatching());
    // Asked for while signed out: the provider still hands out the stopped manager.
    EXPECT_EQ(done(container().readFuture(sessionManagerProvider)), first);

    // A different account on the same device, to show that the manager is not tied to the first
    // one.
    const QString other = address + QStringLiteral(".second");
    done(auth()->signUpWithEmail(QStringLiteral("Bo"), other, std::nullopt, kPassword));
    settleMicrotasks();
    EXPECT_EQ(done(container().readFuture(sessionManagerProvider)), first) << "no second manager";
    EXPECT_TRUE(first->isWatching());
    done(auth()->signOut());
    settleMicrotasks();
    EXPECT_FALSE(first->isWatching());

    done(auth()->signInWithEmail(address, kPassword));
    settleMicrotasks();
    EXPECT_TRUE(first->isWatching());
}

TEST_F(AuthNotifierTest, SignOutRemovesThisDevicesPushTokenWhileTheKeysStillStand)
{
    const auto rows = std::make_shared<TokenRows>();
    overrideWith(
        pushTokenBackendProvider.overrideWithValue(std::shared_ptr<PushTokenBackend>(rows)));
    built();
    // Set after built() because it reaches the key manager through the holder. It runs later, at
    // the moment the token row is removed.
    rows->keysUnlocked = [this] { return auth()->authService()->keyManager()->hasActiveDek(); };
    done(auth()->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    // Read before signing out, since the session that holds it is gone afterwards.
    const QString user = client().auth().currentSession()->userId();

    done(auth()->signOut());
    EXPECT_EQ(rows->removedFor, std::vector<QString>({ user }));
    // One removal, made with the keys still unlocked, so it came before sign-out dropped them.
    EXPECT_EQ(rows->keysAtRemoval, std::vector<bool>({ true }));
    EXPECT_EQ(current(), AuthState::signedOut());
}

// Sign-out empties the library and drops the queue: changes still waiting go to the cloud
// first, here two new folders that nothing else would send (the engine's start-up sync is over
// and its debounce never comes on the virtual clock).
TEST_F(AuthNotifierTest, SigningOutSendsWaitingChangesFirst)
{
    // The queue and the library below work on the same boxes as the container, so the engine finds
    // the folders that the queue entries refer to.
    const auto boxes = std::make_shared<const BoxOpener>(opener());
    const auto queue = std::make_shared<OfflineQueueService>(boxes);
    done(queue->initialize());
    // Placed in the provider before built(), so the providers started there get this queue.
    container().notifier(offlineQueueProvider)->setState(queue);
    built();
    done(auth()->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    const QString user = client().auth().currentSession()->userId();
    const std::shared_ptr<SyncEngineService> engine
        = done(container().readFuture(activeSyncEngineProvider));
    ASSERT_TRUE(engine);
    QElapsedTimer waited;
    waited.start();
    // Pumps at least once before the first check, so a start-up sync has a chance to begin, then
    // waits up to 30 s for it to end. The folders are added only after that; otherwise the
    // start-up sync might send them and the test would prove nothing about sign-out.
    do
        settleMicrotasks(50);
    while (engine->hasSyncInFlight() && waited.elapsed() < 30000);
    ASSERT_FALSE(engine->hasSyncInFlight());

    StorageRepository library(*boxes, UserRole::coach);
    done(library.initialize());
    // Each folder needs both parts: the row in the library, which holds the content, and the queue
    // entry, which says that it still has to be sent.
    for (const char* name : { "Attack", "Defence" }) {
        const QString id
            = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        done(library.strategyFolders().createGroup(StrategyGroup({ .id = id,
            .name = QString::fromLatin1(name),
            .createdAt = testing::at("2024-04-01T08:00:00Z") })));
        done(queue->enqueue(SyncOperation::create(
            id, SyncEntityType::strategyGroup, SyncOperationType::create, 1)));
    }
    ASSERT_EQ(queue->pendingCount(), 2);

    done(auth()->signOut());
    EXPECT_EQ(queue->pendingCount(), 0);
    // An empty queue alone would also fit a queue that was dropped unsent, so the database is
    // asked. The block raises an error unless exactly 2 rows belong to the user, and an error
    // shows up as a "message" field in the answer.
    const Json answer = control("POST", "/sql",
        Json { { "sql",
            QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM public.strategy_groups WHERE "
                           "user_id = '%1') <> 2 THEN RAISE EXCEPTION 'missing'; END IF; END $$")
                .arg(user)
                .toStdString() } });
    EXPECT_FALSE(answer.is_object() && answer.contains("message"))
        << "both folders reached the cloud before the queue was dropped: " << answer.dump();
    done(library.close());
    done(queue->dispose());
}

// A session without unlocked keys that the holder did not start is ended, and the published state
// stays signed out.
TEST_F(AuthNotifierTest, ASessionThisHolderDidNotAskForIsSignedOut)
{
    built();
    done(auth()->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    done(auth()->signOut());
    // Signed in behind the holder's back: no key was unlocked for it.
    done(client().auth().signInWithPassword(address, kPassword));
    // The holder learns of the session from the client and reacts by itself, so there is no task
    // to wait for.
    settleMicrotasks(1000);
    EXPECT_FALSE(client().auth().currentSession());
    EXPECT_EQ(current(), AuthState::signedOut());
}

// The restored session is published locked first (the screen can offer quick unlock), then the
// unlock opens it with the same key without a password. How many event-loop turns the unlock
// takes varies, so the states are recorded as published rather than sampled once.
TEST_F(AuthNotifierTest, AStoredSessionUnlocksByItselfThroughQuickUnlock)
{
    built();
    done(auth()->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    done(auth()->enableBiometricWithPassword(kPassword));
    // Kept to show that the restart unlocks the very same key and does not create a new one.
    const QByteArray dek = auth()->authService()->keyManager()->getActiveDek();

    // The next start of the application: a new backend client and container, same store.
    dropContainer();
    SupabaseClientService::shutdown();
    startBackend();
    ASSERT_TRUE(client().auth().currentSession()) << "the session was restored";
    std::vector<AuthState> seen;
    // Attached before built(), so the first published states are recorded as well.
    const auto watch = container().listen(authProvider, [&seen](const auto&, const auto& next) {
        if (next.hasValue())
            seen.push_back(*next.value());
    });
    built();
    settleMicrotasks();
    ASSERT_FALSE(seen.empty());
    const auto locked = std::find_if(seen.begin(), seen.end(), [](const AuthState& state) {
        return state.status == AuthStatus::authenticated && !state.hasEncryptionKeys;
    });
    ASSERT_NE(locked, seen.end()) << "never published locked";
    EXPECT_TRUE(locked->biometricAvailable);
    // Looks at the states before the first locked one; none of them may already carry keys.
    EXPECT_TRUE(std::none_of(seen.begin(), locked, [](const AuthState& state) {
        return state.hasEncryptionKeys;
    })) << "unlocked before it was published locked";
    // The prompt object lives through the simulated restart, so the count covers the whole test:
    // enabling quick unlock and unlocking together asked once.
    EXPECT_EQ(prompt->prompts, 1);
    EXPECT_TRUE(current().hasEncryptionKeys);
    EXPECT_EQ(auth()->authService()->keyManager()->getActiveDek(), dek);
}

TEST_F(AuthNotifierTest, DeletionRemovesTheAccountAndLeavesOnlyTheDeviceSafeKey)
{
    built();
    done(auth()->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    // One entry that deletion must keep and one that it must remove.
    storage->entries["device_safe_key"] = "kept";
    storage->entries["velmora_app_state"] = "gone";
    const auto manager = container().notifier(accountDeletionManagerProvider);
    const AccountDeletionInfo info = done(manager->checkRequirements());
    // A fresh account has nothing to report in either number.
    EXPECT_EQ(info, (AccountDeletionInfo { 0, 0 }));

    // The server refuses: nothing on the device is touched.
    control("POST", "/faults",
        Json { { "kind", "status" }, { "status", 400 },
            { "path_prefix", "/rest/v1/rpc/delete_my_account" } });
    EXPECT_NE(
        failureText(manager->deleteAccount(false)).find("Injected failure"), std::string::npos);
    EXPECT_TRUE(container().read(accountDeletionManagerProvider).hasError());
    EXPECT_TRUE(storage->entries.contains("velmora_app_state"));
    // The fault stays in force until removed, and would make the second attempt fail as well.
    control("DELETE", "/faults");

    done(manager->deleteAccount(true));
    EXPECT_FALSE(container().read(accountDeletionManagerProvider).hasError());
    // Exactly one entry is left, so the session and key entries of the account are gone too, not
    // just the planted one.
    EXPECT_EQ(storage->entries.size(), 1u);
    EXPECT_TRUE(storage->entries.contains("device_safe_key"));
    done(manager->signOutAfterDeletion());
    EXPECT_EQ(current(), AuthState::signedOut());
    // Goes straight to the client and keeps the task, because the failure is the expected outcome
    // and done() would throw it.
    Task<AuthResponse> again = client().auth().signInWithPassword(address, kPassword);
    ASSERT_TRUE(pumpUntilReady(again));
    ASSERT_TRUE(again.hasError()) << "the account is gone";
    EXPECT_NE(describe(again.error()).find("Invalid login credentials"), std::string::npos);
}

} // namespace
} // namespace velmora::testing
