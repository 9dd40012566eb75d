#include "data/providers/storage_providers.h"
#include "data/repositories/storage/storage_repository.h"

#include "data/providers/provider_test_support.h"

#include <memory>

namespace velmora::testing {
namespace {

// The fixture run inside a test, so that its end can be looked at.
class ProviderTestProbe : public ProviderTest {
public:
    void TestBody() override { }
    void begin() { SetUp(); }
    void end() { TearDown(); }
    using ProviderTest::scheduler;
    using ProviderTest::startUp;
    using ProviderTest::valueOf;
};

// Work still waiting on the fixture's clock when a test ends ends with that test, while the
// test's storage engine still stands: the trash clean-up started with the storage lets go of
// its repositories then, instead of resuming in a later test against a freed engine.
TEST(ProviderTestEnd, WorkLeftOnTheClockEndsBeforeTheStorageGoes)
{
    auto probe = std::make_unique<ProviderTestProbe>();
    probe->begin();
    probe->startUp();
    std::weak_ptr<StorageRepository> coach;
    std::weak_ptr<StorageRepository> player;
    {
        const DualStorageRepository pair = probe->valueOf(dualStorageRepositoryProvider);
        coach = pair.coach;
        player = pair.player;
    }
    ASSERT_GT(probe->scheduler().pendingTimerCount(), 0) << "the clean-up waits its moment";
    probe->end();
    EXPECT_TRUE(coach.expired());
    EXPECT_TRUE(player.expired());
    EXPECT_EQ(probe->scheduler().pendingTimerCount(), 0);
    probe.reset();
    EXPECT_EQ(drainMicrotasks(), 0u) << "nothing resumes after the fixture is gone";
}

} // namespace
} // namespace velmora::testing
