#include "data/repositories/team_strategy/local_team_strategy_repository.h"

#include "data/models/box/team_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <algorithm>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

LocalTeamStrategyRepository::LocalTeamStrategyRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalTeamStrategyRepository::~LocalTeamStrategyRepository() = default;

void LocalTeamStrategyRepository::ensureInitialized() const
{
    if (!m_initialized) {
        throw StateError(QStringLiteral(
            "LocalTeamStrategyRepository not initialized. Call initialize() first."));
    }
}

Task<void> LocalTeamStrategyRepository::initialize()
{
    if (m_initialized)
        co_return;
    if (!m_opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    TeamStrategyTypeAdapters::registerAdapters(m_opener->engine());
    m_box = m_opener->openBox(
        QStringLiteral("team_strategies_cache"), QStringLiteral("TeamStrategy"));
    m_initialized = true;
}

Task<std::vector<TeamStrategy>> LocalTeamStrategyRepository::getTeamStrategies(QString teamId)
{
    ensureInitialized();
    std::vector<TeamStrategy> plays;
    for (const BoxValue& value : m_box->values()) {
        const TeamStrategy* play = value.objectAs<TeamStrategy>();
        if (play && play->teamId() == teamId && play->status() != TeamStrategyStatus::deleted)
            plays.push_back(*play);
    }
    std::stable_sort(plays.begin(), plays.end(), [](const TeamStrategy& a, const TeamStrategy& b) {
        return a.sharedAt().microsecondsSinceEpoch > b.sharedAt().microsecondsSinceEpoch;
    });
    co_return plays;
}

Task<void> LocalTeamStrategyRepository::cacheTeamStrategies(std::vector<TeamStrategy> strategies)
{
    ensureInitialized();
    if (strategies.empty())
        co_return;
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(strategies.size());
    for (const TeamStrategy& play : strategies)
        entries.emplace_back(BoxKey(play.id()), BoxValue::object(play));
    m_box->putAll(entries);
}

Task<void> LocalTeamStrategyRepository::clearTeamCache(QString teamId)
{
    ensureInitialized();
    std::vector<BoxKey> keys;
    for (const BoxKey& key : m_box->keys()) {
        const BoxValue value = m_box->get(key);
        const TeamStrategy* play = value.objectAs<TeamStrategy>();
        if (play && play->teamId() == teamId)
            keys.push_back(key);
    }
    for (const BoxKey& key : keys)
        m_box->deleteKey(key);
    co_return;
}

Task<void> LocalTeamStrategyRepository::clearAll()
{
    co_await initialize();
    m_box->clear();
}

Task<void> LocalTeamStrategyRepository::close()
{
    if (m_box && m_box->isOpen())
        m_box->close();
    m_box.reset();
    m_initialized = false;
    co_return;
}

} // namespace velmora
