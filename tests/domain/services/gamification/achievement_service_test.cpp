/*
 * Exercises the unlock rule and the whole refresh run against in-memory fakes. A run fetches the
 * stats, records each newly reached achievement, fetches again if there was one, and saves a
 * rebuilt profile. The fake backend is both the source of the stats and the target of the unlock
 * writes, so a recorded row appears in the next fetch. The tests drain the microtask queue by hand
 * before they read a task's result.
 */
#include "domain/services/gamification/achievement_service.h"

#include "core/async/microtask_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::gamification {
namespace {

// The backend's side as a fake: counters, the unlock rows written, and the calls made.
class FakeBackend : public GamificationStatsRepository, public AchievementUnlockRecorder {
public:
    Task<GamificationStats> fetchStats(QString teamId) override
    {
        // Logged before the failure check, so an attempt that throws still shows in calls.
        calls.push_back("fetch " + teamId);
        if (failFetch)
            throw std::runtime_error("offline");
        // Works on a copy, so that repeated fetches do not add the same points twice. With rows
        // worth 10 and 25 on a base of 0, each fetch reports 35.
        GamificationStats out = stats;
        for (const auto& [id, points] : rows) {
            out.unlockedAchievementIds.push_back(id);
            out.totalPoints += points;
        }
        co_return out;
    }
    Task<void> recordAchievementUnlock(QString id, int64_t points, QString teamId) override
    {
        calls.push_back("record " + id + " " + QString::number(points) + " " + teamId);
        // A refused id throws before its row is written, so later fetches still report it as
        // locked.
        if (id == failOn)
            throw std::runtime_error("refused");
        rows.emplace_back(id, points);
        co_return;
    }

    GamificationStats stats;
    std::vector<std::pair<QString, int64_t>> rows;
    QStringList calls;
    bool failFetch = false;
    QString failOn;
};

class FakeProfiles : public PlayerProfileRepository {
public:
    Task<void> saveProfile(PlayerProfile profile) override
    {
        saved.push_back(std::move(profile));
        co_return;
    }
    std::vector<PlayerProfile> saved;
};

// Drains the queue and returns the result, or rethrows the exception held in the task. It uses
// EXPECT because ASSERT works only in functions that return void.
template<typename T> T settle(Task<T> task)
{
    drainMicrotasks();
    EXPECT_TRUE(task.isReady());
    return task.result();
}

QStringList idsOf(const std::vector<AchievementDefinition>& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids.push_back(row.idName());
    return ids;
}

class AchievementServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();
    std::shared_ptr<AchievementService> service = std::make_shared<AchievementService>(backend);
    DateTime now { 1'740'000'000'000'000, false };
    // The clock lambda reads the member, so a test that assigns now changes the time the next run
    // sees. The orchestrator comes last because its initialiser uses the members above it.
    GamificationOrchestrator orchestrator { backend, service, profiles, [this] { return now; } };
};

TEST_F(AchievementServiceTest, TheUnlockRule)
{
    GamificationStats stats;
    stats.totalViews = 5; // firstSteps (1) and strategist5 (5, exactly)
    stats.exercisesRight = 9; // playmaker10 not yet
    stats.totalWatchTimeSeconds = 3600; // studious1h
    EXPECT_EQ(idsOf(service->checkNewUnlocks(stats)),
        (QStringList { "firstSteps", "strategist5", "studious1h" }));
    // An id that the table does not know is ignored, and one already unlocked is left out of the
    // answer. 49 views now reach strategist25 but no higher view target.
    stats.unlockedAchievementIds = { "strategist5", "unknownOne" };
    stats.totalViews = 49;
    EXPECT_EQ(idsOf(service->checkNewUnlocks(stats)),
        (QStringList { "firstSteps", "strategist25", "studious1h" }));
    // counters of the inactive rows are never read
    PlayerProfile::Fields f = PlayerProfile::empty("u").fields();
    f.notesAdded = 100;
    f.bookmarksAdded = 100;
    f.practiceMarks = 100;
    f.totalCompletions = 7;
    const PlayerProfile profile(f);
    // Progress is a pair of current value and target. The inactive row shows 0 of 5 in spite of
    // 100 notes, while the active one below shows 7 of 10.
    EXPECT_EQ(service->getProgress(profile, *getAchievementDefByStringId("noteTaker5")),
        std::make_pair(int64_t { 0 }, int64_t { 5 }));
    EXPECT_EQ(service->getProgress(profile, *getAchievementDefByStringId("completionist10")),
        std::make_pair(int64_t { 7 }, int64_t { 10 }));
    EXPECT_EQ(counterFromStats(stats, "slowMotionUses"), 0);
}

TEST_F(AchievementServiceTest, ARunRecordsRefetchesAndRebuildsTheProfile)
{
    backend->stats.totalViews = 1;
    backend->stats.totalCompletions = 1;
    // The weekly figure is passed through as set here, while the fake sums the total from its
    // rows: 10 + 25 = 35.
    backend->stats.weeklyPoints = 35;
    const auto unlocked = settle(orchestrator.refreshAndCheck("team", "u"));
    EXPECT_EQ(idsOf(unlocked), (QStringList { "firstSteps", "teamPlayer" }));
    // The second fetch follows the writes, so the saved profile includes the points just recorded.
    EXPECT_EQ(backend->calls,
        (QStringList { "fetch team", "record firstSteps 10 team", "record teamPlayer 25 team",
            "fetch team" }));
    ASSERT_EQ(profiles->saved.size(), 1u);
    const PlayerProfile& saved = profiles->saved.back();
    EXPECT_EQ(saved.userId(), "u");
    EXPECT_EQ(saved.totalPoints(), 35);
    EXPECT_EQ(saved.weeklyPoints(), 35);
    EXPECT_EQ(saved.totalViews(), 1);
    EXPECT_EQ(saved.lastAchievementCheck(), now);
    EXPECT_EQ(saved.streak(), StreakData::zero());
    ASSERT_EQ(saved.achievements().size(), 2u);
    EXPECT_EQ(saved.achievements()[0], AchievementRecord({ "firstSteps", now, 1, 1 }));

    // nothing new: one fetch, no write, the profile saved again with a new check time
    backend->calls.clear();
    backend->rows.emplace_back("mystery", 0);
    now = now.addMicroseconds(1000);
    EXPECT_TRUE(settle(orchestrator.refreshAndCheck("team", "u")).empty());
    EXPECT_EQ(backend->calls, (QStringList { "fetch team" }));
    ASSERT_EQ(profiles->saved.size(), 2u);
    EXPECT_EQ(profiles->saved.back().lastAchievementCheck(), now);
    ASSERT_EQ(profiles->saved.back().achievements().size(), 3u);
    // An unlocked id without a table row still gets a record, with 0 for both numbers where
    // firstSteps has 1 and 1.
    EXPECT_EQ(
        profiles->saved.back().achievements()[2], AchievementRecord({ "mystery", now, 0, 0 }));
}

TEST_F(AchievementServiceTest, FailuresStopTheRunBeforeSaving)
{
    backend->stats.totalViews = 1;
    backend->stats.totalCompletions = 1;
    backend->failOn = "teamPlayer";
    // The task is kept rather than passed to settle, so that its stored exception surfaces inside
    // EXPECT_ANY_THROW.
    Task<std::vector<AchievementDefinition>> run = orchestrator.refreshAndCheck("team", "u");
    drainMicrotasks();
    ASSERT_TRUE(run.isReady());
    EXPECT_ANY_THROW(run.result());
    EXPECT_EQ(backend->rows.size(), 1u); // firstSteps stays recorded
    EXPECT_TRUE(profiles->saved.empty());
    // the next run reports only what was not recorded
    backend->failOn.clear();
    EXPECT_EQ(
        idsOf(settle(orchestrator.refreshAndCheck("team", "u"))), (QStringList { "teamPlayer" }));
    backend->failFetch = true;
    Task<std::vector<AchievementDefinition>> offline = orchestrator.refreshAndCheck("team", "u");
    drainMicrotasks();
    EXPECT_ANY_THROW(offline.result());
    // The one saved profile comes from the successful run before this; the failed fetch added
    // none.
    EXPECT_EQ(profiles->saved.size(), 1u);
}

} // namespace
} // namespace velmora::gamification
