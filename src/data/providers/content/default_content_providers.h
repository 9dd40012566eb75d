#pragma once

#include "data/services/content/default_content_service.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// Every built-in template entry, grouped by sport (`DefaultContentService::getAllTemplates`).
// Kept. UI thread.
extern const state::FutureProvider<std::vector<DefaultContentEntry>> allDefaultTemplatesProvider;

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

} // namespace velmora
