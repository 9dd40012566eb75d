#include "data/services/content/default_content_service.h"

#include "box_store/box/box.h"
#include "data/models/id_utils.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"

namespace velmora {

namespace {

const QString stateBoxName = QStringLiteral("default_content_state");
const QString templatesFolderExpandedKey = QStringLiteral("templates_folder_expanded");
const QString sectionCollapsedKey = QStringLiteral("section_collapsed");

Task<BoxOpener> appBoxOpener(state::Ref ref)
{
    const AppReady ready = co_await ref.readFuture(appInitializationProvider);
    co_return *ready.boxOpener;
}

} // namespace

std::shared_ptr<DefaultContentService> makeDefaultContentService(state::Ref& ref)
{
    return std::make_shared<DefaultContentService>([ref] { return appBoxOpener(ref); });
}

DefaultContentService::DefaultContentService(StateBoxOpener stateBoxOpener)
    : m_stateBoxOpener(std::move(stateBoxOpener))
{
}

DefaultContentService::~DefaultContentService() = default;

Task<std::shared_ptr<box_store::Box>> DefaultContentService::stateBox()
{
    if (m_stateBox && m_stateBox->isOpen())
        co_return m_stateBox;
    Task<BoxOpener> opening = m_stateBoxOpener();
    const BoxOpener opener = co_await opening;
    m_stateBox = opener.openBox(stateBoxName);
    co_return m_stateBox;
}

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

Task<bool> DefaultContentService::readFlag(QString key, bool absent)
{
    if (!m_stateBoxOpener) {
        const auto kept = m_flags.find(key);
        co_return kept == m_flags.end() ? absent : kept->second;
    }
    const std::shared_ptr<box_store::Box> box = co_await stateBox();
    const box_store::BoxValue value = box->get(box_store::BoxKey(key));
    co_return value.kind() == box_store::BoxValue::Kind::Bool ? value.toBool() : absent;
}

Task<void> DefaultContentService::writeFlag(QString key, bool value)
{
    if (!m_stateBoxOpener) {
        m_flags[key] = value;
        co_return;
    }
    const std::shared_ptr<box_store::Box> box = co_await stateBox();
    box->put(box_store::BoxKey(key), box_store::BoxValue(value));
}

Task<bool> DefaultContentService::isTemplatesFolderExpanded()
{
    return readFlag(templatesFolderExpandedKey, true);
}

Task<void> DefaultContentService::setTemplatesFolderExpanded(bool expanded)
{
    return writeFlag(templatesFolderExpandedKey, expanded);
}

Task<bool> DefaultContentService::isSectionCollapsed()
{
    return readFlag(sectionCollapsedKey, false);
}

Task<void> DefaultContentService::setSectionCollapsed(bool collapsed)
{
    return writeFlag(sectionCollapsedKey, collapsed);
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
    if (!m_stateBoxOpener)
        return;
    // The copy itself is stored already; a state box that cannot open loses only this note.
    stateBox().then([key = QStringLiteral("copied:") + entryId, strategyId](
                        const Task<std::shared_ptr<box_store::Box>>& opened) {
        if (opened.error())
            return;
        try {
            opened.result()->put(box_store::BoxKey(key), box_store::BoxValue(strategyId));
        } catch (...) {
        }
    });
}

} // namespace velmora
