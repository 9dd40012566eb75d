#include "data/providers/home/player_home_markers.h"

#include "data/providers/home/home_clock.h"
#include "data/providers/home/home_marker_store.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/state/ref.h"

namespace velmora {

namespace {

const QString openedKey = QStringLiteral("player_last_opened_strategy_id");
const QString seenKey = QStringLiteral("player_team_content_seen_at");
const QString skippedKey = QStringLiteral("player_tutorials_skipped");

} // namespace

const state::AsyncNotifierProvider<PlayerHomeMarkersManager> playerHomeMarkersManagerProvider {
    state::Lifetime::kept
};

Task<PlayerHomeMarkers> PlayerHomeMarkersManager::build()
{
    const state::Ref r = ref();
    const std::shared_ptr<StorageRepository> storage
        = co_await r.watchFuture(storageRepositoryProvider);
    BoxMetadataRepository& metadata = storage->metadata();
    PlayerHomeMarkers markers;
    markers.lastOpenedStrategyId = co_await metadata.getValue<QString>(openedKey);
    if (const std::optional<QString> seen = co_await metadata.getValue<QString>(seenKey))
        markers.teamContentSeenAt = DateTime::tryParse(*seen);
    markers.tutorialsSkipped = (co_await metadata.getValue<bool>(skippedKey)).value_or(false);
    co_return markers;
}

Task<void> PlayerHomeMarkersManager::recordStrategyOpened(QString strategyId)
{
    const auto alive = keepAlive();
    try {
        if (strategyId.isEmpty())
            co_return;
        const std::optional<PlayerHomeMarkers> current = state().value();
        if (current && current->lastOpenedStrategyId == strategyId)
            co_return;
        co_await storeHomeMarker(ref(), openedKey, strategyId);
        if (!mounted())
            co_return;
        PlayerHomeMarkers next = state().value().value_or(PlayerHomeMarkers {});
        next.lastOpenedStrategyId = strategyId;
        setState(state::AsyncValue<PlayerHomeMarkers>::data(next));
    } catch (...) {
        // The marker stays as it was.
    }
}

Task<void> PlayerHomeMarkersManager::markTeamContentSeen()
{
    const auto alive = keepAlive();
    try {
        const DateTime now = homeNow(ref());
        co_await storeHomeMarker(ref(), seenKey, now.toIso8601());
        if (!mounted())
            co_return;
        PlayerHomeMarkers next = state().value().value_or(PlayerHomeMarkers {});
        next.teamContentSeenAt = now;
        setState(state::AsyncValue<PlayerHomeMarkers>::data(next));
    } catch (...) {
    }
}

Task<void> PlayerHomeMarkersManager::setSkipped(bool skipped)
{
    const auto alive = keepAlive();
    try {
        // A load still in flight would publish the old value over this one: wait for it.
        if (!state().hasValue()) {
            try {
                Task<PlayerHomeMarkers> loading
                    = ref().readFuture(playerHomeMarkersManagerProvider);
                co_await loading;
            } catch (...) {
            }
            if (!mounted())
                co_return;
        }
        const std::optional<PlayerHomeMarkers> current = state().value();
        if (current && current->tutorialsSkipped == skipped)
            co_return;
        co_await storeHomeMarker(ref(), skippedKey, skipped);
        if (!mounted())
            co_return;
        PlayerHomeMarkers next = state().value().value_or(PlayerHomeMarkers {});
        next.tutorialsSkipped = skipped;
        setState(state::AsyncValue<PlayerHomeMarkers>::data(next));
    } catch (...) {
    }
}

Task<void> PlayerHomeMarkersManager::skipTutorials()
{
    return setSkipped(true);
}

Task<void> PlayerHomeMarkersManager::restoreTutorials()
{
    return setSkipped(false);
}

} // namespace velmora
