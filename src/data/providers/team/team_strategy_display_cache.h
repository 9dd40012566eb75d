#pragma once

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/visibility_preset.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// A team play resolved for lists and pickers: its sport, name and decrypted local copy.
struct TeamStrategyDisplay {
    QString activityId;
    QString name;
    Strategy strategy;

    friend bool operator==(const TeamStrategyDisplay&, const TeamStrategyDisplay&) = default;
};

using TeamStrategyDisplayMap = OrderedMap<QString, state::AsyncValue<TeamStrategyDisplay>>;

// Resolves team plays by row id, one after another in slices of a few milliseconds with a yield
// to the event loop between slices, each at most once per content checksum. The plays a slice
// resolved go out as one new map at its end; a slice also ends with the requests made in one
// step (a wave). Entries refused because the account's keys were locked are tried again by a
// later request once they are unlocked; other failures stay until the row leaves the list.
// Kept; UI thread.
class TeamStrategyDisplayCache : public state::Notifier<TeamStrategyDisplayMap> {
public:
    TeamStrategyDisplayMap build() override;

    void request(const TeamStrategy& record);
    void resolveAll(const std::vector<TeamStrategy>& records);
    // Entries for the records whose fresh copy is stored, in one change, without decrypting.
    Task<void> warmFromCache(std::vector<TeamStrategy> records);
    // Drops the entries whose row is not listed or whose copy is of other content.
    void evictStale(const std::vector<TeamStrategy>& listed);

    // Ids queued since the last drain ended, and ids the running drain resolved.
    int64_t requestedCount() const { return m_requested; }
    int64_t resolvedCount() const { return m_resolved; }

private:
    Task<void> drain();
    Task<void> resolveOne(TeamStrategy record);
    void failPending(const TeamStrategy& taken);
    bool keysUnlocked() const;
    // The entry of `id` resolved but not yet published, else the map's.
    const state::AsyncValue<TeamStrategyDisplay>* latest(const QString& id) const;
    // Puts the outcomes resolved since the last change into the map, in one change.
    void publishResolved();

    // Row ids with the wave of requests each came in.
    std::deque<std::pair<QString, int64_t>> m_queue;
    QHash<QString, TeamStrategy> m_pending;
    std::vector<std::pair<QString, state::AsyncValue<TeamStrategyDisplay>>> m_resolvedBatch;
    bool m_draining = false;
    int64_t m_wave = 0;
    bool m_waveOpen = false;
    int64_t m_requested = 0;
    int64_t m_resolved = 0;
};

extern const state::NotifierProvider<TeamStrategyDisplayCache> teamStrategyDisplayCacheProvider;

// A team play's name once resolved (none before) and its visibility presets by name.
struct TeamStrategyBrief {
    std::optional<QString> name;
    std::vector<VisibilityPreset> presets;
    // The play's sport, once read.
    std::optional<QString> activityId {};

    friend bool operator==(const TeamStrategyBrief&, const TeamStrategyBrief&) = default;
};

// By row id; asks the cache for a play of the current team list that is not resolved yet.
// Disposed when unwatched.
extern const state::ProviderFamily<TeamStrategyBrief, QString> teamStrategyBriefProvider;
// The share of the running resolution that is done, from 0 to 1; none when nothing runs.
// Disposed when unwatched.
extern const state::Provider<std::optional<double>> teamStrategyResolutionProgressProvider;

} // namespace velmora
