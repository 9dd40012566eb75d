#include "data/providers/content/default_content_providers.h"

namespace velmora {

const state::FutureProviderFamily<std::vector<DefaultEntry>, QString> defaultStrategiesProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& activityId) -> Task<std::vector<DefaultEntry>> {
        const QString id = activityId;
        const auto service = ref.watch(defaultContentServiceProvider);
        co_return co_await service->getStrategiesForActivity(id);
    }
};

const state::FutureProviderFamily<std::vector<DefaultEntry>, QString> defaultTemplatesProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& activityId) -> Task<std::vector<DefaultEntry>> {
        const QString id = activityId;
        const auto service = ref.watch(defaultContentServiceProvider);
        co_return co_await service->getTemplatesForActivity(id);
    }
};

const state::FutureProvider<std::vector<DefaultEntry>> allDefaultStrategiesProvider {
    state::Lifetime::kept,
    [](state::Ref ref) -> Task<std::vector<DefaultEntry>> {
        const auto service = ref.watch(defaultContentServiceProvider);
        co_return co_await service->getAllStrategies();
    }
};

const state::FutureProvider<std::vector<DefaultEntry>> allDefaultTemplatesProvider {
    state::Lifetime::kept,
    [](state::Ref ref) -> Task<std::vector<DefaultEntry>> {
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

Task<bool> GetStartedCollapsed::build()
{
    const auto service = ref().watch(defaultContentServiceProvider);
    co_return co_await service->isSectionCollapsed();
}

Task<void> GetStartedCollapsed::toggle()
{
    const state::AsyncValue<bool>& now = state();
    const bool next = !(now.hasValue() ? *now.value() : false);
    const auto service = ref().read(defaultContentServiceProvider);
    co_await service->setSectionCollapsed(next);
    setState(state::AsyncValue<bool>::data(next));
}

const state::AsyncNotifierProvider<GetStartedCollapsed> getStartedCollapsedProvider {
    state::Lifetime::kept
};

} // namespace velmora
