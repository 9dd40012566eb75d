#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "activities/support/fake_activity.h"

namespace velmora::test {

// Every sport, registered once, and the registry the painters look activities up in.
inline const ActivityRegistry& registeredActivities()
{
    // Other tests of this executable may have registered them already.
    static const ActivityRegistry& filled = ActivityRegistry::instance().isNotEmpty()
        ? ActivityRegistry::instance()
        : registerAllActivities();
    ActivityLookup::setInstance(&filled);
    return filled;
}

} // namespace velmora::test
