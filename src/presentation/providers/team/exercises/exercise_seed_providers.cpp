#include "presentation/providers/team/exercises/exercise_seed_providers.h"

#include "domain/services/exercises/exercise_generator.h"
#include "domain/services/exercises/review_schedule.h"

#include "activities/core/activity_registry.h"

#include "data/providers/team/plan_study_providers.h"
#include "data/repositories/team/local_plan_study_repository.h"
#include "data/services/sharing/strategy_codec.h"

#include "core/state/ref.h"

#include <QSet>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<ExerciseSeedRecord, std::pair<QString, int64_t>>
    exerciseSeedsProvider { Lifetime::autoDispose,
        [](Ref& ref, const std::pair<QString, int64_t>& key) -> Task<ExerciseSeedRecord> {
            Task<StudyItem> itemLoad = ref.watchFuture(studyItemProvider(key));
            const StudyItem item = co_await itemLoad;
            const Strategy& play = item.strategy;
            // The forks of the tree name the keyframes by id: both from one decoding.
            StrategyCodec::BranchView view = StrategyCodec::decodeBranchView(play, item.branchId);
            std::vector<FrameData> frames = std::move(view.frames);
            const QRectF area = ActivityRegistry::instance().positionBoundsFor(
                play.activityId(), play.fieldConfiguration());
            const exercises::FieldRect bounds { area.left(), area.top(), area.right(),
                area.bottom() };
            const exercises::BranchNodeMap& branches = view.branches;
            QSet<QString> own;
            for (const QString& id : item.highlight.objectIds)
                own.insert(id);
            std::vector<exercises::ExerciseSeed> seeds = exercises::eligibleSeeds(
                bounds, branches, studyItemKey(item.item), frames, item.branchId, play, own);
            co_return ExerciseSeedRecord { bounds, item, std::move(frames), std::move(seeds) };
        } };

const state::FutureProviderFamily<exercises::MemoryMap, QString> exerciseMemoriesProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<exercises::MemoryMap> {
        const std::shared_ptr<LocalExerciseMemoryRepository> store
            = ref.watch(localExerciseMemoryRepositoryProvider);
        Task<void> opening = store->initialize();
        co_await opening;
        Task<std::vector<ExerciseMemory>> reading = store->getForPlan(planId);
        const std::vector<ExerciseMemory> memories = co_await reading;
        co_return exercises::memoryMapOf(memories);
    }
};

const state::FutureProviderFamily<exercises::DueSummary, QString> exercisesDueProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<exercises::DueSummary> {
        Task<PlanStudy> studyLoad = ref.watchFuture(planStudyProvider(planId));
        const PlanStudy study = co_await studyLoad;
        const DateTime now = DateTime::now();
        if (!exercises::exercisesApplyTo(study.plan)
            || exercises::planRetired(study.plan.scheduledAt(), now))
            co_return exercises::DueSummary {};
        Task<std::optional<PlanStudyProgress>> progressLoad
            = ref.watchFuture(planStudyProgressProvider(planId));
        const std::optional<PlanStudyProgress> progress = co_await progressLoad;
        Task<exercises::MemoryMap> memoriesLoad = ref.watchFuture(exerciseMemoriesProvider(planId));
        const exercises::MemoryMap memories = co_await memoriesLoad;
        exercises::SeedsByItem seeds;
        for (std::size_t i = 0; i < study.entries.size(); ++i) {
            Task<ExerciseSeedRecord> seedLoad = ref.watchFuture(
                exerciseSeedsProvider(std::pair(planId, static_cast<int64_t>(i))));
            const ExerciseSeedRecord record = co_await seedLoad;
            seeds.set(studyItemKey(study.entries[i].item), record.seeds);
        }
        QSet<QString> studied;
        if (progress)
            for (const QString& key : progress->completedStrategyIds())
                studied.insert(key);
        co_return exercises::dueSummary(memories, now, seeds, studied);
    }
};

} // namespace velmora
