#include "data/providers/home/coach_home_markers.h"

#include "data/providers/home/home_marker_store.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/state/ref.h"

#include <array>

namespace velmora {

namespace {

const QString claimKey = QStringLiteral("coach_claim_prompt");
const QString discoverKey = QStringLiteral("coach_discover_tip_shown");
const QString skippedKey = QStringLiteral("coach_tutorials_skipped");

constexpr std::array<const char*, 5> claimNames { "none", "pending", "shown", "dismissed",
    "accepted" };

} // namespace

const state::AsyncNotifierProvider<CoachHomeMarkersManager> coachHomeMarkersManagerProvider {
    state::Lifetime::kept
};

QString claimPromptStateName(ClaimPromptState state)
{
    return QString::fromLatin1(claimNames[size_t(state)]);
}

ClaimPromptState parseClaimPromptState(const std::optional<QString>& name)
{
    if (name) {
        for (size_t i = 0; i < claimNames.size(); ++i) {
            if (*name == QLatin1String(claimNames[i]))
                return ClaimPromptState(i);
        }
    }
    return ClaimPromptState::none;
}

Task<CoachHomeMarkers> CoachHomeMarkersManager::build()
{
    m_loading = load();
    return *m_loading;
}

Task<CoachHomeMarkers> CoachHomeMarkersManager::load()
{
    const state::Ref r = ref();
    const std::shared_ptr<StorageRepository> storage
        = co_await r.watchFuture(storageRepositoryProvider);
    BoxMetadataRepository& metadata = storage->metadata();
    CoachHomeMarkers markers;
    markers.tutorialsSkipped = (co_await metadata.getValue<bool>(skippedKey)).value_or(false);
    markers.claim = parseClaimPromptState(co_await metadata.getValue<QString>(claimKey));
    markers.discoverTipShown = (co_await metadata.getValue<bool>(discoverKey)).value_or(false);
    co_return markers;
}

Task<std::optional<CoachHomeMarkers>> CoachHomeMarkersManager::settled()
{
    if (state().hasValue() || !m_loading)
        co_return state().value();
    try {
        Task<CoachHomeMarkers> loading = *m_loading;
        co_return co_await loading;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<void> CoachHomeMarkersManager::setClaim(ClaimPromptState next,
    std::optional<ClaimPromptState> onlyFrom, std::optional<CoachHomeMarkers> known)
{
    const auto alive = keepAlive();
    try {
        const std::optional<CoachHomeMarkers> current
            = state().hasValue() ? state().value() : known;
        if (!current || current->claim == next || (onlyFrom && current->claim != *onlyFrom))
            co_return;
        co_await storeHomeMarker(ref(), claimKey, claimPromptStateName(next));
        if (!mounted())
            co_return;
        CoachHomeMarkers published = state().value().value_or(*current);
        published.claim = next;
        setState(state::AsyncValue<CoachHomeMarkers>::data(published));
    } catch (...) {
        // The marker stays as it was; nothing reaches the screen.
    }
}

Task<void> CoachHomeMarkersManager::markClaimEligible(bool eligible)
{
    const auto alive = keepAlive();
    if (!eligible)
        co_return;
    const std::optional<CoachHomeMarkers> loaded = co_await settled();
    if (!mounted())
        co_return;
    co_await setClaim(ClaimPromptState::pending, ClaimPromptState::none, loaded);
}

Task<void> CoachHomeMarkersManager::markClaimShown()
{
    return setClaim(ClaimPromptState::shown, ClaimPromptState::pending);
}

Task<void> CoachHomeMarkersManager::dismissClaim()
{
    return setClaim(ClaimPromptState::dismissed, std::nullopt);
}

Task<void> CoachHomeMarkersManager::acceptClaim()
{
    return setClaim(ClaimPromptState::accepted, std::nullopt);
}

Task<void> CoachHomeMarkersManager::markDiscoverTipShown()
{
    const auto alive = keepAlive();
    try {
        const std::optional<CoachHomeMarkers> current = state().value();
        if (!current || current->discoverTipShown)
            co_return;
        co_await storeHomeMarker(ref(), discoverKey, true);
        if (!mounted())
            co_return;
        CoachHomeMarkers published = state().value().value_or(*current);
        published.discoverTipShown = true;
        setState(state::AsyncValue<CoachHomeMarkers>::data(published));
    } catch (...) {
    }
}

Task<void> CoachHomeMarkersManager::setSkipped(bool skipped)
{
    const auto alive = keepAlive();
    try {
        // A load still in flight would publish the old value over this one: wait for it.
        const std::optional<CoachHomeMarkers> loaded = co_await settled();
        if (!mounted())
            co_return;
        const std::optional<CoachHomeMarkers> current
            = state().hasValue() ? state().value() : loaded;
        if (current && current->tutorialsSkipped == skipped)
            co_return;
        co_await storeHomeMarker(ref(), skippedKey, skipped);
        if (!mounted())
            co_return;
        CoachHomeMarkers published
            = state().value().value_or(current.value_or(CoachHomeMarkers {}));
        published.tutorialsSkipped = skipped;
        setState(state::AsyncValue<CoachHomeMarkers>::data(published));
    } catch (...) {
    }
}

Task<void> CoachHomeMarkersManager::skipTutorials()
{
    return setSkipped(true);
}

Task<void> CoachHomeMarkersManager::restoreTutorials()
{
    return setSkipped(false);
}

} // namespace velmora
