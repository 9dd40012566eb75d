#pragma once

#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/exercises/exercise_session.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/providers/team/study/study_inputs.h"
#include "presentation/providers/team/study/study_session.h"

#include "domain/services/exercises/exercise_fixtures.h"
#include "domain/services/exercises/exercise_generator.h"
#include "domain/services/exercises/review_schedule.h"

#include "data/models/team/team_models.h"
#include "data/models/team/team_view_recorder.h"
#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_plan_study_repository.h"

#include "presentation/providers/team/team_fakes.h"

#include "core/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

// A team plan of plays with a recording backend, real study and memory boxes and a virtual
// clock, for the study and quiz sessions.
namespace velmora::testing {

class RecordingBackend final : public StudyBackend {
public:
    Task<void> upsertPlanProgress(Json row) override
    {
        progressRows.push_back(row);
        if (failMirror)
            throw std::runtime_error("offline");
        co_return;
    }
    Task<Json> fetchTeamPlanProgress(QString) override
    {
        if (failFetch)
            throw std::runtime_error("offline");
        co_return tallyRows;
    }
    Task<Json> fetchTeamPlanReadiness(QString) override
    {
        if (failFetch)
            throw std::runtime_error("offline");
        co_return readinessRows;
    }
    Task<void> insertExerciseResult(Json row) override
    {
        resultRows.push_back(row);
        co_return;
    }
    Task<Strategy> obtainPlay(TeamStrategy record) override
    {
        const auto found = plays.find(record.id());
        if (found == plays.end())
            throw std::runtime_error("cannot decrypt");
        co_return found->second;
    }

    std::vector<Json> progressRows;
    std::vector<Json> resultRows;
    Json tallyRows = Json::array();
    Json readinessRows = Json::array();
    std::map<QString, Strategy> plays;
    bool failMirror = false;
    bool failFetch = false;
};

// The team's view service as the study's trackers reach it: every start and finish kept.
class RecordingViews final : public TeamViewRecorder {
public:
    Task<bool> recordViewStart(TeamStrategyView view) override
    {
        starts.push_back(view);
        return Task<bool>::ready(true);
    }
    Task<bool> recordViewFinish(TeamStrategyView view) override
    {
        finishes.push_back(view);
        return Task<bool>::ready(true);
    }
    Task<bool> markNeedsClarification(QString viewId, std::optional<QString> note) override
    {
        asked.append(viewId);
        notes.push_back(std::move(note));
        return Task<bool>::ready(true);
    }
    int64_t startsOf(const QString& play) const
    {
        return std::count_if(starts.begin(), starts.end(),
            [&](const TeamStrategyView& v) { return v.teamStrategyId() == play; });
    }
    std::vector<TeamStrategyView> finishesOf(const QString& play) const
    {
        std::vector<TeamStrategyView> out;
        for (const TeamStrategyView& v : finishes)
            if (v.teamStrategyId() == play)
                out.push_back(v);
        return out;
    }
    std::vector<TeamStrategyView> starts;
    std::vector<TeamStrategyView> finishes;
    QStringList asked;
    std::vector<std::optional<QString>> notes; // one per ask, in order
};

inline const QString planId = QStringLiteral("plan-1");

inline TeamStrategy sharedPlay(
    const QString& id, TeamStrategyStatus status = TeamStrategyStatus::active)
{
    return TeamStrategy(
        TeamStrategy::Fields { .id = id, .teamId = QStringLiteral("team-1"), .status = status });
}

inline TrainingPlanItem planItem(const QString& play, int64_t order, const QString& uid = {})
{
    return TrainingPlanItem(
        TrainingPlanItem::Fields { .teamStrategyId = play, .order = order, .uid = uid });
}

inline TrainingPlan teamPlan(std::vector<TrainingPlanItem> items,
    TrainingPlanStatus status = TrainingPlanStatus::published,
    TrainingPlanType type = TrainingPlanType::training)
{
    return TrainingPlan(TrainingPlan::Fields { .id = planId,
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Plan"),
        .items = std::move(items),
        .type = type,
        .status = status });
}

inline ExerciseMemory memoryOf(
    const QString& item, exercises::ExerciseKind kind, int64_t box, std::optional<DateTime> due)
{
    return ExerciseMemory(ExerciseMemory::Fields { .planId = planId,
        .teamId = QStringLiteral("team-1"),
        .itemKey = item,
        .kind = exercises::wireKey(kind),
        .box = box,
        .dueAt = due });
}

// A play whose own player "a" moves over four keyframes: two spots and one run to ask.
inline exercises::testing::PlayBuilder movingPlay()
{
    using namespace exercises::testing;
    PlayBuilder b;
    b.player("z1", blue).player("z2", blue).player("a", red, "FH", "10");
    const double xs[] = { 40, 42.5, 52.5, 53.5 };
    for (double x : xs) {
        b.frame();
        b.at("z1", 1, 1).at("z2", 99, 69).at("a", x, 35);
    }
    return b;
}

class StudyWorldTest : public ProviderTest {
protected:
    void TearDown() override
    {
        m_studyWatch.reset();
        ProviderTest::TearDown();
    }
    // Seeds come from `withSeeds` (entry index: a play that offers questions) and fail for
    // indices in `failingSeeds`; every other play offers nothing.
    void useWorld(TrainingPlan plan, std::vector<TeamStrategy> plays,
        std::optional<TeamRole> role = TeamRole::player, bool signedIn = true)
    {
        m_plan = plan;
        overrideWith(trainingPlansProvider.overrideWithValue({ plan }));
        overrideWith(teamStrategiesProvider.overrideWith(
            [plays] { return std::make_shared<ListedPlays>(plays); }));
        overrideWith(studyBackendProvider.overrideWithValue(backend));
        overrideWith(studyViewRecorderProvider.overrideWithValue(views));
        overrideWith(currentUserIdProvider.overrideWithValue(
            signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt));
        overrideWith(myTeamRoleProvider.overrideWithValue(role));
        overrideWith(currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
        overrideWith(
            boxOpenerProvider.overrideWithValue(std::make_shared<const BoxOpener>(opener())));
        auto seeded = withSeeds;
        auto failing = failingSeeds;
        overrideWith(exerciseSeedsProvider.overrideWith(
            [seeded, failing](state::Ref& ref,
                const std::pair<QString, int64_t>& key) -> Task<ExerciseSeedRecord> {
                Task<PlanStudy> loading = ref.watchFuture(planStudyProvider(key.first));
                const PlanStudy study = co_await loading;
                if (failing.count(key.second))
                    throw std::runtime_error("no seeds");
                const PlanStudyEntry& entry
                    = study.entries.at(static_cast<std::size_t>(key.second));
                const exercises::testing::PlayBuilder b = movingPlay();
                const StudyItem item { QStringLiteral("main"), {}, entry.item, b.play(),
                    entry.teamStrategy };
                std::vector<exercises::ExerciseSeed> seeds;
                if (seeded.count(key.second))
                    seeds = exercises::eligibleSeeds(exercises::testing::wholeBoard, {},
                        studyItemKey(entry.item), b.frames(), QStringLiteral("main"), b.play(),
                        { QStringLiteral("a") });
                co_return ExerciseSeedRecord { exercises::testing::wholeBoard, item, b.frames(),
                    seeds };
            }));
        startUp();
    }

    template<typename T> decltype(auto) finish(const Task<T>& task)
    {
        for (int i = 0; i < 200 && !task.isReady(); ++i) {
            drainMicrotasks();
            scheduler().advance(std::chrono::milliseconds(1));
        }
        drainMicrotasks();
        return task.result();
    }
    // The settled value of an async holder, listened to while it loads.
    template<state::AsyncProviderLike P> auto settledOf(const P& provider)
    {
        const auto subscription = container().listen(provider, [](auto&&, auto&&) {});
        return finish(container().readFuture(provider));
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            drainMicrotasks();
            scheduler().advance(std::chrono::milliseconds(1));
        }
        drainMicrotasks();
    }

    // The study session of the plan, watched by the test, once loaded.
    std::shared_ptr<StudySession> openStudy()
    {
        m_studyWatch.emplace(
            container().listen(studySessionProvider(planId), [](auto&&, auto&&) {}));
        (void)finish(container().readFuture(studySessionProvider(planId)));
        settle();
        return container().notifier(studySessionProvider(planId));
    }
    PlanStudyProgress progress() { return *container().read(studySessionProvider(planId)).value(); }
    std::optional<PlanStudyProgress> stored()
    {
        auto store = container().read(localPlanStudyRepositoryProvider);
        (void)finish(store->initialize());
        return finish(store->getProgress(planId));
    }
    void store(const PlanStudyProgress& progress)
    {
        auto repository = container().read(localPlanStudyRepositoryProvider);
        (void)finish(repository->initialize());
        finish(repository->saveProgress(progress));
    }
    void wipeStores()
    {
        auto progressStore = container().read(localPlanStudyRepositoryProvider);
        (void)finish(progressStore->initialize());
        finish(progressStore->clearAll());
        auto memoryStore = container().read(localExerciseMemoryRepositoryProvider);
        (void)finish(memoryStore->initialize());
        finish(memoryStore->clearAll());
    }
    void storeMemory(const ExerciseMemory& memory)
    {
        auto repository = container().read(localExerciseMemoryRepositoryProvider);
        (void)finish(repository->initialize());
        finish(repository->save(memory));
    }
    std::vector<ExerciseMemory> memories()
    {
        auto repository = container().read(localExerciseMemoryRepositoryProvider);
        (void)finish(repository->initialize());
        return finish(repository->getForPlan(planId));
    }

    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    std::shared_ptr<RecordingViews> views = std::make_shared<RecordingViews>();
    std::set<int64_t> withSeeds;
    std::set<int64_t> failingSeeds;

private:
    std::optional<TrainingPlan> m_plan;
    std::optional<state::ProviderSubscription<state::AsyncValue<PlanStudyProgress>>> m_studyWatch;
};

} // namespace velmora::testing
