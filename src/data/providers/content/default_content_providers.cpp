#include "data/providers/content/default_content_providers.h"

namespace velmora {

const state::FutureProvider<std::vector<DefaultContentEntry>> allDefaultTemplatesProvider {
    state::Lifetime::kept,
    [](state::Ref ref) -> Task<std::vector<DefaultContentEntry>> {
        const auto service = ref.watch(defaultContentServiceProvider);
        co_return co_await service->getAllTemplates();
    }
};

Task<bool> TemplatesFolderExpanded::build()
{
    const auto service = ref().watch(defaultContentServiceProvider);
    co_return co_await service->isTemplatesFolderExpanded();
}

Task<void> TemplatesFolderExpanded::toggle()
{
    const state::AsyncValue<bool>& now = state();
    const bool next = !(now.hasValue() ? *now.value() : true);
    const auto service = ref().read(defaultContentServiceProvider);
    co_await service->setTemplatesFolderExpanded(next);
    setState(state::AsyncValue<bool>::data(next));
}

const state::AsyncNotifierProvider<TemplatesFolderExpanded> templatesFolderExpandedProvider {
    state::Lifetime::kept
};

} // namespace velmora
