#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"

#include "data/models/field_configuration.h"

#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "support/pending_work.h"

namespace velmora::test {

// Other tests of the same executable may have registered them already.
inline void ensureActivities()
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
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

// Makes `play` the container's live document (none clears it), as a load does.
inline void setLiveDocument(
    state::ProviderContainer& container, const std::shared_ptr<const Json>& play)
{
    const auto live = container.notifier(currentStrategyProvider);
    if (play)
        live->updateStrategy(*play, true);
    else
        live->updateStrategy(std::shared_ptr<Json>(), true);
}

// The object-state and history holders keep one component for the process; each fixture starts
// and ends with fresh ones so no test sees another's objects.
struct FreshEditorComponents {
    FreshEditorComponents() { reset(); }
    ~FreshEditorComponents() { reset(); }
    static void reset() { HistoryManagerNotifier::forceFreshInstance(); }
};

// A container on a virtual clock whose active field is 2000 x 1400 canvas pixels.
struct EditorFixture {
    explicit EditorFixture(std::vector<state::Override> overrides = {})
        : container(std::move(overrides))
    {
        ensureActivities();
        container.notifier(activeFieldConfigurationProvider)->set(field2000x1400());
    }
    ~EditorFixture() { testing::endPendingWork(scheduler); }
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    FreshEditorComponents fresh;
    state::ProviderContainer container;
};

} // namespace velmora::test
