#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"

#include "data/models/field_configuration.h"

#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"

namespace velmora::test {

inline void ensureActivities()
{
    static const ActivityRegistry& registry = registerAllActivities();
    (void)registry;
}

// 100 x 70 m at 20 px/m: a canvas of 2000 x 1400.
inline FieldConfiguration field2000x1400()
{
    FieldConfiguration::Fields f;
    f.length = 100;
    f.width = 70;
    f.pixelsPerMeter = 20;
    return FieldConfiguration(f);
}

// Another field, 40 x 20 m, for the holders that start over with a new field.
inline FieldConfiguration smallField()
{
    FieldConfiguration::Fields f;
    f.length = 40;
    f.width = 20;
    return FieldConfiguration(f);
}

// The object-state and history holders keep one component for the process; each fixture starts
// and ends with fresh ones so no test sees another's objects.
struct FreshEditorComponents {
    FreshEditorComponents() { reset(); }
    ~FreshEditorComponents() { reset(); }
    static void reset()
    {
        ObjectStateManagerNotifier::forceFreshInstance();
        HistoryManagerNotifier::forceFreshInstance();
    }
};

// A container on a virtual clock whose active field is 2000 x 1400 canvas pixels.
struct EditorFixture {
    EditorFixture()
    {
        ensureActivities();
        container.notifier(activeFieldConfigurationProvider)->set(field2000x1400());
    }
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    FreshEditorComponents fresh;
    state::ProviderContainer container;
};

} // namespace velmora::test
