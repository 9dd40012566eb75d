#include "data/services/content/default_content_service.h"

namespace velmora {

std::optional<DefaultContentEntry> DefaultContentManifest::find(const QString& id) const
{
    for (const auto* list : { &strategies, &templates, &tutorials }) {
        for (const DefaultContentEntry& entry : *list) {
            if (entry.id == id)
                return entry;
        }
    }
    return std::nullopt;
}

Task<DefaultContentManifest> DefaultContentService::loadManifest()
{
    co_return DefaultContentManifest {};
}

Task<std::optional<DefaultContentEntry>> DefaultContentService::getTutorialEntry(QString tutorialId)
{
    const DefaultContentManifest manifest = co_await loadManifest();
    for (const DefaultContentEntry& entry : manifest.tutorials) {
        if (entry.tutorialId == tutorialId && !entry.isPlaceholder)
            co_return entry;
    }
    co_return std::nullopt;
}

Task<Strategy> DefaultContentService::loadAsStrategy(
    DefaultContentEntry entry, std::optional<QString> activityOverride)
{
    Strategy play = entry.strategy;
    if (activityOverride)
        play = play.copyWith({ .activityId = *activityOverride });
    co_return play;
}

void DefaultContentService::recordCopy(const QString& entryId, const QString& strategyId)
{
    m_copies.emplace_back(entryId, strategyId);
}

} // namespace velmora
