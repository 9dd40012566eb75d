/*
 * Decides which achievements a player has newly earned, records them and rebuilds the local
 * profile. Counter keys from the catalogue select a number in the stats or the profile, and that
 * number is measured against the row's target. refreshAndCheck drives the sequence of fetching,
 * checking, recording, fetching again if needed and saving.
 */
#include "domain/services/gamification/achievement_service.h"

#include <QSet>

namespace velmora::gamification {

namespace {

// Serves both GamificationStats and PlayerProfile::Fields, so these counters must have the same
// member names in both. An unknown key reads 0, which stays below every target in the catalogue,
// the smallest being 1.
template<typename Counters> int64_t counterOf(const Counters& c, const QString& key)
{
    if (key == u"totalViews")
        return c.totalViews;
    if (key == u"totalCompletions")
        return c.totalCompletions;
    if (key == u"totalWatchTimeSeconds")
        return c.totalWatchTimeSeconds;
    if (key == u"firstViewCompletions")
        return c.firstViewCompletions;
    if (key == u"plansCompleted")
        return c.plansCompleted;
    if (key == u"exercisesRight")
        return c.exercisesRight;
    return 0;
}

} // namespace

int64_t counterFromStats(const GamificationStats& stats, const QString& key)
{
    return counterOf(stats, key);
}

int64_t counterFromProfile(const PlayerProfile& profile, const QString& key)
{
    return counterOf(profile.fields(), key);
}

AchievementService::AchievementService(std::shared_ptr<AchievementUnlockRecorder> recorder)
    : m_recorder(std::move(recorder))
{
}

// Several tiers can unlock in one call: with 30 views and nothing unlocked yet, firstSteps,
// strategist5 and strategist25 are all returned.
std::vector<AchievementDefinition> AchievementService::checkNewUnlocks(
    const GamificationStats& stats) const
{
    const QSet<QString> unlocked(
        stats.unlockedAchievementIds.begin(), stats.unlockedAchievementIds.end());
    std::vector<AchievementDefinition> found;
    for (const AchievementDefinition& definition : activeAchievementDefinitions()) {
        if (unlocked.contains(definition.idName()))
            continue;
        if (counterFromStats(stats, definition.counterKey()) >= definition.target())
            found.push_back(definition);
    }
    return found;
}

// The parameters are taken by value because the coroutine still needs them after it suspends. The
// service itself must outlive the task, since m_recorder is read again in each round.
Task<void> AchievementService::persistUnlocks(
    std::vector<AchievementDefinition> unlocks, QString teamId)
{
    for (const AchievementDefinition& definition : unlocks) {
        Task<void> recording
            = m_recorder->recordAchievementUnlock(definition.idName(), definition.points(), teamId);
        co_await recording;
    }
}

// Progress is not capped: 30 views against strategist25 give (30, 25). Watch time comes back in
// seconds.
std::pair<int64_t, int64_t> AchievementService::getProgress(
    const PlayerProfile& profile, const AchievementDefinition& definition) const
{
    return { counterFromProfile(profile, definition.counterKey()), definition.target() };
}

// An empty clock is replaced by the wall clock here, because calling an empty std::function
// throws.
GamificationOrchestrator::GamificationOrchestrator(
    std::shared_ptr<GamificationStatsRepository> stats,
    std::shared_ptr<AchievementService> achievements,
    std::shared_ptr<PlayerProfileRepository> profiles, Clock clock)
    : m_stats(std::move(stats))
    , m_achievements(std::move(achievements))
    , m_profiles(std::move(profiles))
    , m_clock(clock ? std::move(clock) : Clock([] { return DateTime::now(); }))
{
}

Task<std::vector<AchievementDefinition>> GamificationOrchestrator::refreshAndCheck(
    QString teamId, QString userId)
{
    Task<GamificationStats> fetching = m_stats->fetchStats(teamId);
    GamificationStats stats = co_await fetching;
    const std::vector<AchievementDefinition> unlocks = m_achievements->checkNewUnlocks(stats);
    if (!unlocks.empty()) {
        Task<void> recording = m_achievements->persistUnlocks(unlocks, teamId);
        co_await recording;
        // The first stats predate the records just made, so the profile built below needs a fresh
        // copy. The new stats are not checked again; a target reached in the meantime waits for
        // the next run.
        Task<GamificationStats> again = m_stats->fetchStats(teamId);
        stats = co_await again;
    }
    const DateTime now = m_clock();
    PlayerProfile::Fields f;
    f.userId = userId;
    f.totalPoints = stats.totalPoints;
    f.weeklyPoints = stats.weeklyPoints;
    f.totalViews = stats.totalViews;
    f.totalCompletions = stats.totalCompletions;
    f.totalWatchTimeSeconds = stats.totalWatchTimeSeconds;
    f.plansCompleted = stats.plansCompleted;
    f.firstViewCompletions = stats.firstViewCompletions;
    f.exercisesRight = stats.exercisesRight;
    for (const QString& id : stats.unlockedAchievementIds) {
        const std::optional<AchievementDefinition> definition = getAchievementDefByStringId(id);
        // An id the catalogue does not know is kept, with 0 for both values; a known one gets its
        // target twice, as a completed achievement.
        const int64_t target = definition ? definition->target() : 0;
        f.achievements.emplace_back(AchievementRecord::Fields { id, now, target, target });
    }
    f.lastAchievementCheck = now;
    Task<void> saving = m_profiles->saveProfile(PlayerProfile(std::move(f)));
    co_await saving;
    co_return unlocks;
}

} // namespace velmora::gamification
