/*
 * Checks two providers: the device id service, which writes its id through the process-wide
 * SecureStorage, and the session manager, which stays pending until start-up settles
 * authentication. The fixture puts an in-memory EntryStorage in as the SecureStorage instance
 * after the base SetUp, so a test can look into its entries, and puts the earlier instance back
 * before the base TearDown.
 */
#include "core/platform/secure_storage.h"
#include "data/memory_secure_storage.h"
#include "data/providers/auth_provider.h"
#include "data/services/auth/session_manager.h"
#include "data/services/device_id_service.h"

#include "core/async_test_support.h"
#include "data/providers/provider_test_support.h"

namespace velmora::testing {
namespace {

class AuthProvidersTest : public ProviderTest {
protected:
    std::shared_ptr<EntryStorage> storage = std::make_shared<EntryStorage>();
    // Read while the fixture is constructed, before SetUp replaces the instance; read any later it
    // would hold the test's own store, and TearDown would leave that one in place for the tests
    // that follow.
    std::shared_ptr<SecureStorage> previous = SecureStorage::instance();

    void SetUp() override
    {
        ProviderTest::SetUp();
        SecureStorage::setInstance(storage);
    }
    void TearDown() override
    {
        SecureStorage::setInstance(previous);
        ProviderTest::TearDown();
    }
};

TEST_F(AuthProvidersTest, OneDeviceIdServiceOverTheProcessStore)
{
    const auto service = container().read(deviceIdServiceProvider);
    EXPECT_EQ(container().read(deviceIdServiceProvider), service) << "kept";
    Task<QString> id = service->getDeviceId();
    drainMicrotasks();
    ASSERT_TRUE(id.isReady());
    EXPECT_TRUE(id.result().startsWith(QStringLiteral("device_")));
    EXPECT_EQ(storage->entries[QStringLiteral("velmora_device_id")], id.result());
}

TEST_F(AuthProvidersTest, SessionManagerWaitsForAuthenticationAndNeedsTheBackendClient)
{
    Task<std::shared_ptr<SessionManager>> manager = container().readFuture(sessionManagerProvider);
    drainMicrotasks();
    EXPECT_FALSE(manager.isReady()) << "waits for the authentication state";
    startUp();
    drainMicrotasks();
    ASSERT_TRUE(manager.isReady());
    // No backend client in this process: the holder fails instead of the process.
    EXPECT_TRUE(manager.hasError());
    EXPECT_NE(
        describe(manager.error()).find("SupabaseClientService not initialized"), std::string::npos);
}

} // namespace
} // namespace velmora::testing
