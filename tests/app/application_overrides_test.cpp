#include "app/startup.h"
#include "data/providers/strategy/strategy_providers.h"

#include <gtest/gtest.h>

// Without the save pipeline over the live document the editor keeps every edit in memory only
// and a play reopened shows none of them.
TEST(ApplicationOverrides, TheLiveDocumentIsTheSavingOne)
{
    velmora::state::ProviderContainer container(velmora::app::applicationOverrides());
    const auto document = container.notifier(velmora::currentStrategyProvider);
    EXPECT_NE(dynamic_cast<velmora::CurrentStrategy*>(document.get()), nullptr);
}
