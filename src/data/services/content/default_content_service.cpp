#include "data/services/content/default_content_service.h"

#include "data/models/id_utils.h"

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

Task<std::vector<DefaultContentEntry>> DefaultContentService::getAllTemplates()
{
    const DefaultContentManifest manifest = co_await loadManifest();
    QStringList sports;
    for (const DefaultContentEntry& entry : manifest.templates) {
        if (!sports.contains(entry.activityId))
            sports.append(entry.activityId);
    }
    std::vector<DefaultContentEntry> grouped;
    for (const QString& sport : sports) {
        for (const DefaultContentEntry& entry : manifest.templates) {
            if (entry.activityId == sport)
                grouped.push_back(entry);
        }
    }
    co_return grouped;
}

Task<bool> DefaultContentService::isTemplatesFolderExpanded()
{
    co_return m_templatesFolderExpanded;
}

Task<void> DefaultContentService::setTemplatesFolderExpanded(bool expanded)
{
    m_templatesFolderExpanded = expanded;
    co_return;
}

Task<Strategy> DefaultContentService::loadAsStrategy(
    DefaultContentEntry entry, std::optional<QString> activityOverride)
{
    // A new play of the user's, which remembers the entry it came from.
    const DateTime now = DateTime::now();
    Json metadata = entry.strategy.metadata().json();
    if (!metadata.is_object())
        metadata = Json::object();
    metadata["sourceDefaultId"] = entry.id.toStdString();
    Strategy play = entry.strategy.copyWith({ .id = IdUtils::generateStrategyId(),
        .createdAt = now,
        .modifiedAt = CopyArg<DateTime>(now),
        .metadata = JsonMap(std::move(metadata)),
        .version = 1 });
    if (activityOverride)
        play = play.copyWith({ .activityId = *activityOverride });
    co_return play;
}

void DefaultContentService::recordCopy(const QString& entryId, const QString& strategyId)
{
    m_copies.emplace_back(entryId, strategyId);
}

} // namespace velmora
