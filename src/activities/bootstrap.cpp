#include "activities/bootstrap.h"

#include "activities/american_football/american_football_activity.h"
#include "activities/core/activity_registry.h"
#include "activities/rugby/rugby_activity.h"

#include <memory>
#include <vector>

namespace velmora {

ActivityRegistry& registerAllActivities()
{
    // In registration order: rugby, soccer, handball, basketball, volleyball, baseball, tennis,
    // badminton, tableTennis, americanFootball, tchoukball, rocketLeague, dancing, theater,
    // synchronized_swimming, other.
    const std::vector<std::shared_ptr<const Activity>> activities{
        std::make_shared<const RugbyActivity>(),
        std::make_shared<const AmericanFootballActivity>(),
    };
    ActivityRegistry& registry = ActivityRegistry::instance();
    for (const auto& activity : activities)
        registry.registerActivity(activity);
    ActivityLookup::setInstance(&registry);
    return registry;
}

} // namespace velmora
