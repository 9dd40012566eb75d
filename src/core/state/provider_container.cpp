/*
 * Turns the override list into the core's lookup table, and disposes the holders when the
 * container goes.
 */
#include "core/state/provider_container.h"

#include "core/platform_errors.h"

namespace velmora::state {

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
{
    internal::ContainerCore::Overrides table;
    for (Override& entry : overrides) {
        // For a repeated target emplace inserts nothing and yields false, so this throws before
        // any core exists.
        if (!table.emplace(entry.m_target, std::move(entry.m_factory)).second) {
            throw ArgumentError(
                QStringLiteral("A declaration is overridden twice"), QStringLiteral("overrides"));
        }
    }
    m_core = std::make_shared<internal::ContainerCore>(std::move(table));
}

ProviderContainer::~ProviderContainer()
{
    m_core->disposeAll();
}

} // namespace velmora::state
