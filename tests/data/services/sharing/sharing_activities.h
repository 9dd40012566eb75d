#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_registry.h"

namespace velmora::testing {

// The real sports installed as the activity lookup for one test, and uninstalled after it.
class WithActivities {
public:
    WithActivities()
        : m_previous(ActivityLookup::hasInstance() ? &ActivityLookup::instance() : nullptr)
    {
        static ActivityRegistry& registry = registerAllActivities();
        ActivityLookup::setInstance(&registry);
    }
    ~WithActivities() { ActivityLookup::setInstance(m_previous); }
    WithActivities(const WithActivities&) = delete;
    WithActivities& operator=(const WithActivities&) = delete;

private:
    const ActivityLookup* m_previous;
};

} // namespace velmora::testing
