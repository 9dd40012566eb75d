#pragma once

#include "data/services/content/default_content_service.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The built-in plays, drills and rules of one sport, by sortOrder. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<DefaultEntry>, QString>
    defaultStrategiesProvider;
// The starter templates of one sport. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<DefaultEntry>, QString>
    defaultTemplatesProvider;
// Every built-in play, drill and rule, grouped by sport. Kept.
extern const state::FutureProvider<std::vector<DefaultEntry>> allDefaultStrategiesProvider;
// Every built-in template entry, grouped by sport (`DefaultContentService::getAllTemplates`).
// Kept. UI thread.
extern const state::FutureProvider<std::vector<DefaultEntry>> allDefaultTemplatesProvider;

// Whether the template gallery's starter-templates folder is open; shared by every gallery.
class TemplatesFolderExpanded : public state::AsyncNotifier<bool> {
public:
    Task<bool> build() override;
    // The known value (true while none is known) negated, stored, then published. A storing
    // failure propagates and leaves the state.
    Task<void> toggle();
};

// Kept.
extern const state::AsyncNotifierProvider<TemplatesFolderExpanded> templatesFolderExpandedProvider;

// Whether the library's get-started section is collapsed; shared by every library screen.
class GetStartedCollapsed : public state::AsyncNotifier<bool> {
public:
    Task<bool> build() override;
    // The known value (false while none is known) negated, stored, then published.
    Task<void> toggle();
};

// Kept.
extern const state::AsyncNotifierProvider<GetStartedCollapsed> getStartedCollapsedProvider;

} // namespace velmora
