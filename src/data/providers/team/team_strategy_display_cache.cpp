/*
 * Resolves team plays into display entries on demand. request() queues a record and a microtask
 * starts drain(), which takes one play at a time through resolveOne(). Outcomes gather in
 * m_resolvedBatch until publishResolved() moves them into the watched map, so a lookup has to
 * consider both places, as latest() does. m_pending holds the waiting records and m_queue their
 * order, and the two have to change together. The providers at the end read the map and the
 * counters, and the one for briefs also feeds requests back into the cache.
 */
#include "data/providers/team/team_strategy_display_cache.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/services/crypto/key_manager.h"

#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/errors/business_exceptions.h"
#include "core/state/ref.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

using Entry = AsyncValue<TeamStrategyDisplay>;

// The work between two changes of the map and two turns of the event loop.
constexpr std::chrono::milliseconds kSlice { 16 };

// An exception_ptr reveals its type only when rethrown, so the catch clauses do the test.
bool refusedForLockedKeys(const Entry& entry)
{
    // A value counts before an error: an entry that still has one is not treated as refused.
    if (entry.value() || !entry.hasError())
        return false;
    try {
        std::rethrow_exception(entry.error());
    } catch (const TeamAccessDeniedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

TeamStrategyDisplay displayOf(const Strategy& copy)
{
    return { copy.activityId(), copy.name(), copy };
}

} // namespace

TeamStrategyDisplayMap TeamStrategyDisplayCache::build()
{
    // A drain that resumes after this finds the queue empty and leaves its loop; outcomes still
    // held back are dropped.
    ref().onDispose([this] {
        m_queue.clear();
        m_pending.clear();
        m_resolvedBatch.clear();
    });
    return {};
}

bool TeamStrategyDisplayCache::keysUnlocked() const
{
    const std::shared_ptr<KeyManager> keys = ref().read(backendKeyManagerProvider);
    return keys && keys->hasActiveDek();
}

// The pointer leads into the batch or the map, so it must be used before either changes and not
// kept across a co_await.
const AsyncValue<TeamStrategyDisplay>* TeamStrategyDisplayCache::latest(const QString& id) const
{
    // Searched from the back so that the newest outcome of an id wins, as it also does when
    // publishResolved() applies the batch in order.
    for (auto it = m_resolvedBatch.rbegin(); it != m_resolvedBatch.rend(); ++it) {
        if (it->first == id)
            return &it->second;
    }
    return hasState() ? state().find(id) : nullptr;
}

void TeamStrategyDisplayCache::request(const TeamStrategy& record)
{
    const QString& id = record.id();
    // While an id waits, the record queued first is the one resolved; a later record with the same
    // id is ignored.
    if (m_pending.contains(id))
        return;
    if (const Entry* entry = latest(id)) {
        // An existing entry ends the request, whether it holds a value or a failure. Only a
        // refusal that unlocked keys might now overturn goes on to the queue.
        if (!refusedForLockedKeys(*entry) || !keysUnlocked())
            return;
    }
    // The requests of one step (the cards one layout built) form one wave.
    if (!m_waveOpen) {
        // The first request of a step raises the number and the microtask closes the wave. Three
        // cards built in one layout all get wave 1; a card requested after that microtask gets
        // wave 2.
        m_waveOpen = true;
        ++m_wave;
    }
    m_pending.insert(id, record);
    m_queue.push_back({ id, m_wave });
    ++m_requested;
    const std::weak_ptr<const void> alive = keepAlive();
    // Each request schedules its own microtask. The first to run starts the drain; the others find
    // it running or the queue already empty. The weak reference keeps a waiting microtask from
    // prolonging the cache's life.
    scheduleMicrotask([this, alive] {
        if (const auto held = alive.lock(); held && mounted()) {
            m_waveOpen = false;
            (void)drain();
        }
    });
}

void TeamStrategyDisplayCache::resolveAll(const std::vector<TeamStrategy>& records)
{
    for (const TeamStrategy& record : records)
        request(record);
}

Task<void> TeamStrategyDisplayCache::drain()
{
    const auto alive = keepAlive();
    // One drain runs at a time. Requests made meanwhile join m_queue, and the running loop picks
    // them up.
    if (m_draining)
        co_return;
    m_draining = true;
    try {
        Scheduler::Microseconds sliceStart = Scheduler::current().now();
        while (!m_queue.empty() && mounted()) {
            const auto [id, wave] = m_queue.front();
            m_queue.pop_front();
            const auto found = m_pending.find(id);
            if (found == m_pending.end())
                continue;
            // Copied before the erase, which invalidates `found`.
            const TeamStrategy record = found.value();
            m_pending.erase(found);
            const Entry* entry = latest(id);
            // An id can be queued again while it is being resolved, because m_pending no longer
            // holds it. If the first pass brought a value, the second has nothing to do.
            if (entry && entry->value())
                continue;
            // Tested before every play, since the keys can be locked while the drain is suspended.
            if (!keysUnlocked()) {
                // Published first, so that failPending() builds on a map that already holds the
                // plays resolved so far.
                publishResolved();
                failPending(record);
                break;
            }
            Task<void> resolving = resolveOne(record);
            co_await resolving;
            // One change per slice of work rather than per play: every change rebuilds the
            // screens that show the plays, which costs more than resolving one. A wave's end
            // goes out at once, so that the cards asked for first show before those asked later.
            if (m_queue.empty() || m_queue.front().second != wave
                || Scheduler::current().now() - sliceStart >= kSlice) {
                // With a and b from wave 1 and c from wave 2, the map changes after b however
                // little of the 16 ms is used, and already after a if that play alone took 20 ms.
                publishResolved();
                Task<void> yielding = Scheduler::current().delay(std::chrono::milliseconds(0));
                co_await yielding;
                // Measured anew after the yield, so that time spent on other work is not charged
                // to the next slice.
                sliceStart = Scheduler::current().now();
            }
        }
    } catch (...) {
        publishResolved();
        // Without this, every later drain would return at once and the queue would never move
        // again.
        m_draining = false;
        throw;
    }
    publishResolved();
    m_requested = 0;
    m_resolved = 0;
    m_draining = false;
}

Task<void> TeamStrategyDisplayCache::resolveOne(TeamStrategy record)
{
    const auto alive = keepAlive();
    // Kept apart because `record` is moved from before the outcome is stored under its id.
    const QString id = record.id();
    const std::shared_ptr<TeamStrategyAccess> access = ref().read(teamStrategyAccessProvider);
    try {
        Task<Strategy> obtaining = access->obtainLocalCopy(std::move(record));
        const Strategy copy = co_await obtaining;
        // Counted before the change goes out, so that the last one shows the run as done.
        ++m_resolved;
        m_resolvedBatch.emplace_back(id, Entry::data(displayOf(copy)));
    } catch (...) {
        // A play that fails becomes an entry with its error instead of ending the drain, so the
        // plays behind it still get their turn.
        ++m_resolved;
        m_resolvedBatch.emplace_back(id, Entry::failed(std::current_exception()));
    }
}

void TeamStrategyDisplayCache::publishResolved()
{
    if (m_resolvedBatch.empty())
        return;
    // Taken out before the mounted check, so an unmounted cache drops the outcomes rather than
    // holding them.
    std::vector<std::pair<QString, Entry>> batch = std::move(m_resolvedBatch);
    m_resolvedBatch.clear();
    if (!mounted())
        return;
    TeamStrategyDisplayMap next = state();
    for (auto& [id, entry] : batch)
        next.set(id, std::move(entry));
    setState(std::move(next));
}

// Refuses the play in hand and everything still queued in one change. `taken` is passed separately
// because drain() has already removed it from both m_queue and m_pending. The exception is of the
// type refusedForLockedKeys() looks for, which lets a later request try these plays again.
void TeamStrategyDisplayCache::failPending(const TeamStrategy& taken)
{
    const std::exception_ptr refusal = std::make_exception_ptr(
        TeamAccessDeniedException(QStringLiteral("Encryption keys not available."),
            { .teamId = taken.teamId(), .reason = QStringLiteral("dek_unavailable") }));
    TeamStrategyDisplayMap next = state();
    next.set(taken.id(), Entry::failed(refusal));
    for (const auto& [id, wave] : m_queue)
        next.set(id, Entry::failed(refusal));
    m_queue.clear();
    m_pending.clear();
    m_requested = 0;
    m_resolved = 0;
    setState(std::move(next));
}

Task<void> TeamStrategyDisplayCache::warmFromCache(std::vector<TeamStrategy> records)
{
    const auto alive = keepAlive();
    const std::shared_ptr<TeamStrategyAccess> access = ref().read(teamStrategyAccessProvider);
    std::vector<std::pair<QString, Entry>> found;
    for (const TeamStrategy& record : records) {
        if (!mounted())
            co_return;
        // Any entry counts here, a failed one included.
        if (state().contains(record.id()))
            continue;
        try {
            Task<std::optional<Strategy>> reading = access->cachedCopy(record);
            const std::optional<Strategy> copy = co_await reading;
            if (copy)
                found.emplace_back(record.id(), Entry::data(displayOf(*copy)));
        } catch (...) {
            // This record resolves when it is requested.
        }
    }
    if (found.empty() || !mounted())
        co_return;
    TeamStrategyDisplayMap next = state();
    for (auto& [id, entry] : found) {
        // Checked again because a drain may have published this id during the awaits; its outcome
        // stands.
        if (!next.contains(id))
            next.set(id, std::move(entry));
    }
    setState(std::move(next));
}

void TeamStrategyDisplayCache::evictStale(const std::vector<TeamStrategy>& listed)
{
    // Outcomes still held back are judged with the rest.
    publishResolved();
    QHash<QString, QString> checksums;
    for (const TeamStrategy& record : listed)
        checksums.insert(record.id(), record.contentChecksum());
    std::vector<QString> stale;
    for (const auto& [id, entry] : state()) {
        if (!checksums.contains(id)) {
            stale.push_back(id);
            continue;
        }
        // A failed entry has no copy to compare, so it stays for as long as its row is listed.
        if (!entry.value())
            continue;
        const Json& metadata = entry.value()->strategy.metadata().json();
        const auto kept = metadata.find("teamChecksum");
        // A copy marked "a1" is dropped once its row lists "b2", and the next request resolves the
        // play anew. A copy without a checksum string is kept.
        if (kept != metadata.end() && kept->is_string()
            && QString::fromStdString(kept->get<std::string>()) != checksums.value(id))
            stale.push_back(id);
    }
    if (stale.empty())
        return;
    TeamStrategyDisplayMap next = state();
    // Ids are collected first because the loop above walks the map itself; with none collected,
    // the map is not set and nobody is notified.
    for (const QString& id : stale)
        next.erase(id);
    setState(std::move(next));
}

const state::NotifierProvider<TeamStrategyDisplayCache> teamStrategyDisplayCacheProvider {
    Lifetime::kept
};

const state::ProviderFamily<TeamStrategyBrief, QString> teamStrategyBriefProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& rowId) {
        const TeamStrategyDisplayMap entries = ref.watch(teamStrategyDisplayCacheProvider);
        TeamStrategyBrief brief;
        const Entry* entry = entries.find(rowId);
        if (entry && entry->value()) {
            brief.name = entry->value()->name;
            brief.activityId = entry->value()->activityId;
            brief.presets = entry->value()->strategy.visibilityPresets().values();
            // Compared in lower case, so "alpha" comes before "Beta"; presets whose names differ
            // only in case keep their order.
            std::stable_sort(brief.presets.begin(), brief.presets.end(),
                [](const VisibilityPreset& a, const VisibilityPreset& b) {
                    return a.name().toLower() < b.name().toLower();
                });
            return brief;
        }
        const AsyncValue<std::vector<TeamStrategy>> listed = ref.watch(teamStrategiesProvider);
        if (listed.value()) {
            for (const TeamStrategy& record : *listed.value()) {
                if (record.id() == rowId) {
                    // This only queues the play and schedules a microtask, so the watched map does
                    // not change while the brief is being built. A repeated call for a failed play
                    // is turned away by request().
                    ref.notifier(teamStrategyDisplayCacheProvider)->request(record);
                    break;
                }
            }
        }
        return brief;
    }
};

const state::Provider<std::optional<double>> teamStrategyResolutionProgressProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> std::optional<double> {
        (void)ref.watch(teamStrategyDisplayCacheProvider);
        const std::shared_ptr<TeamStrategyDisplayCache> cache
            = ref.notifier(teamStrategyDisplayCacheProvider);
        const int64_t requested = cache->requestedCount();
        const int64_t resolved = cache->resolvedCount();
        // The counters do not notify anyone; the map watched above does. 3 of 4 gives 0.75, while
        // 4 of 4 and 0 of 0 both give none, so it makes no difference whether drain() has reset
        // them yet.
        if (requested > 0 && resolved < requested)
            return static_cast<double>(resolved) / static_cast<double>(requested);
        return std::nullopt;
    }
};

} // namespace velmora
