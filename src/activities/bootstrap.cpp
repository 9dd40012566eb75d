/*
 * Creates one object of each activity and hands them to the shared registry in list order, then
 * makes that registry the one ActivityLookup uses. The whole list is built before the registry is
 * touched, so a failure while constructing an activity leaves nothing half registered.
 */
#include "activities/bootstrap.h"

#include "activities/american_football/american_football_activity.h"
#include "activities/badminton/badminton_activity.h"
#include "activities/baseball/baseball_activity.h"
#include "activities/basketball/basketball_activity.h"
#include "activities/core/activity_registry.h"
#include "activities/dancing/dancing_activity.h"
#include "activities/handball/handball_activity.h"
#include "activities/other/other_activity.h"
#include "activities/rocket_league/rocket_league_activity.h"
#include "activities/rugby/rugby_activity.h"
#include "activities/soccer/soccer_activity.h"
#include "activities/synchronized_swimming/synchronized_swimming_activity.h"
#include "activities/table_tennis/table_tennis_activity.h"
#include "activities/tchoukball/tchoukball_activity.h"
#include "activities/tennis/tennis_activity.h"
#include "activities/theater/theater_activity.h"
#include "activities/volleyball/volleyball_activity.h"

#include <memory>
#include <vector>

namespace velmora {

// The returned reference is the process-wide instance, not a new registry, so the caller doesn't
// own it.
ActivityRegistry& registerAllActivities()
{
    // The order is what every chooser shows, and the first one is the default sport.
    const std::vector<std::shared_ptr<const Activity>> activities {
        std::make_shared<const RugbyActivity>(),
        std::make_shared<const SoccerActivity>(),
        std::make_shared<const HandballActivity>(),
        std::make_shared<const BasketballActivity>(),
        std::make_shared<const VolleyballActivity>(),
        std::make_shared<const BaseballActivity>(),
        std::make_shared<const TennisActivity>(),
        std::make_shared<const BadmintonActivity>(),
        std::make_shared<const TableTennisActivity>(),
        std::make_shared<const AmericanFootballActivity>(),
        std::make_shared<const TchoukballActivity>(),
        std::make_shared<const RocketLeagueActivity>(),
        std::make_shared<const DancingActivity>(),
        std::make_shared<const TheaterActivity>(),
        std::make_shared<const SynchronizedSwimmingActivity>(),
        std::make_shared<const OtherActivity>(),
    };
    ActivityRegistry& registry = ActivityRegistry::instance();
    // A repeated call fails on the first element, before anything is added. Putting another
    // activity first changes both the default sport and the id named in that error.
    for (const auto& activity : activities)
        registry.registerActivity(activity);
    // Installed last, so that a lookup through ActivityLookup finds the complete list; an
    // exception in the loop above skips this step.
    ActivityLookup::setInstance(&registry);
    return registry;
}

} // namespace velmora
