#include "app/startup.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/sync/library_sync.h"

#include <gtest/gtest.h>

// Without the save pipeline over the live document the editor keeps every edit in memory only
// and a play reopened shows none of them.
TEST(ApplicationOverrides, TheLiveDocumentIsTheSavingOne)
{
    velmora::state::ProviderContainer container(velmora::app::applicationOverrides());
    const auto document = container.notifier(velmora::currentStrategyProvider);
    EXPECT_NE(dynamic_cast<velmora::CurrentStrategy*>(document.get()), nullptr);
}

// Without the installed queue the window's changes never reach the cloud: the coordinator
// stores nothing and the engine has nothing to drain.
TEST(ApplicationOverrides, TheWindowHasAnOfflineQueue)
{
    velmora::state::ProviderContainer container(velmora::app::applicationOverrides());
    const auto queue = container.read(velmora::offlineQueueProvider);
    ASSERT_NE(queue, nullptr);
    EXPECT_FALSE(queue->isInitialized()) << "its box opens with the application's storage";
}
