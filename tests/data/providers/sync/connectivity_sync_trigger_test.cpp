#include "data/providers/sync/sync_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/offline_queue_service.h"

#include "../../services/sync/engine_fakes.h"
#include "../provider_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace sync_fakes;
using testing::await;

class SettableOnline final : public OnlineStatus {
public:
    bool build() override { return false; }
    void set(bool online) { setState(online); }
};

class FixedAuth final : public Auth {
public:
    explicit FixedAuth(bool unlocked)
        : m_unlocked(unlocked)
    {
    }
    Task<AuthState> build() override
    {
        AuthState state;
        state.status = AuthStatus::authenticated;
        state.user.emplace().id = QStringLiteral("u1");
        state.hasEncryptionKeys = m_unlocked;
        return Task<AuthState>::ready(state);
    }

private:
    bool m_unlocked;
};

class ConnectivitySyncTriggerTest : public testing::ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        keys->setActiveDek(QByteArray(32, 'k'));
        SyncEngineService::Services services;
        services.context.opener = std::make_shared<const BoxOpener>(opener());
        services.context.keyManager = keys;
        services.context.currentUserId
            = [] { return std::optional<QString>(QStringLiteral("u1")); };
        services.context.isOnline = [] { return true; };
        services.isNetworkOffline = [] { return false; };
        services.makeHandlers = fakeHandlers(h);
        engine = std::make_shared<SyncEngineService>(
            std::move(services), SyncEngineContext::Storage {});
        await(engine->initializeSyncMetadata());
        overrideWith(
            onlineStatusProvider.overrideWith([] { return std::make_shared<SettableOnline>(); }));
        overrideWith(activeSyncEngineProvider.overrideWithValue(engine));
    }
    void TearDown() override
    {
        dropContainer();
        await(engine->dispose());
        engine.reset();
        ProviderTest::TearDown();
    }

    void unlock(bool unlocked)
    {
        overrideWith(authProvider.overrideWith(
            [unlocked] { return std::make_shared<FixedAuth>(unlocked); }));
    }
    void setOnline(bool online)
    {
        std::static_pointer_cast<SettableOnline>(container().notifier(onlineStatusProvider))
            ->set(online);
        drainMicrotasks();
    }
    // Unified runs so far: each runs the template pass once.
    long runs() const
    {
        return std::count(h.log.begin(), h.log.end(), QStringLiteral("templates"));
    }
    void watchTrigger()
    {
        m_watch = container().listen(
            connectivitySyncTriggerProvider, [](const std::optional<bool>&, const bool&) {});
        valueOf(authProvider);
    }

    std::shared_ptr<KeyManager> keys
        = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    FakeHandlers h;
    std::shared_ptr<SyncEngineService> engine;

private:
    state::ProviderSubscription<bool> m_watch;
};

TEST_F(ConnectivitySyncTriggerTest, AReturnSyncsOnceThreeSecondsLaterEvenWhenItFlaps)
{
    unlock(true);
    watchTrigger();
    setOnline(true);
    scheduler().advance(2999ms);
    EXPECT_EQ(runs(), 0);
    scheduler().advance(1ms);
    EXPECT_EQ(runs(), 1) << "the first online flag seen counts as a return";

    setOnline(false);
    setOnline(true);
    scheduler().advance(1500ms);
    setOnline(false);
    setOnline(true);
    scheduler().advance(2999ms);
    EXPECT_EQ(runs(), 1);
    scheduler().advance(1ms);
    EXPECT_EQ(runs(), 2) << "two returns within the pause give one sync";
    EXPECT_TRUE(container().read(connectivitySyncTriggerProvider));
}

TEST_F(ConnectivitySyncTriggerTest, WithLockedKeysAReturnSyncsNothing)
{
    unlock(false);
    watchTrigger();
    setOnline(true);
    scheduler().advance(6000ms);
    EXPECT_EQ(runs(), 0);
}

} // namespace
} // namespace velmora
