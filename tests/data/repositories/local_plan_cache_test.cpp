/*
 * Checks the stored caches for personal plans and team training plans: list order, replacement,
 * pending operations, the cycle of initialize() and close(), and how failures come out. Tests
 * build a repository over a shared opener, write through it, and often restart the engine before
 * reading with a new repository, so that the data must come from the files. The personal cache
 * works on two boxes, one for plans and one for pending operations, and the team cache on one.
 * Reads and writes of plans need initialize() first, while clearAll() opens the boxes itself.
 */
#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"

#include "box_store/box_store_error.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include "storage_test_support.h"

#include <QFile>

namespace velmora {
namespace {

using testing::at;
using testing::await;

// Without scheduledAt the plan has only its creation time to be sorted by. Equal arguments give
// equal plans, so a test can build the expected plan again instead of keeping the first one.
PersonalPlan personal(const char* id, const char* owner, const char* createdAt,
    std::optional<const char*> scheduledAt = std::nullopt)
{
    return PersonalPlan({ .id = QString::fromLatin1(id),
        .ownerId = QString::fromLatin1(owner),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .scheduledAt = scheduledAt ? std::optional(at(*scheduledAt)) : std::nullopt,
        .createdAt = at(createdAt) });
}

TrainingPlan team(const char* id, const char* teamId, const char* createdAt,
    std::optional<const char*> scheduledAt = std::nullopt)
{
    // Designated initialisers have to follow the order in which the fields are declared, so a new
    // field cannot be added at just any place here.
    return TrainingPlan({ .id = QString::fromLatin1(id),
        .teamId = QString::fromLatin1(teamId),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .scheduledAt = scheduledAt ? std::optional(at(*scheduledAt)) : std::nullopt,
        .gskVersion = 1,
        .createdAt = at(createdAt) });
}

// A team plan of team "U" with every field set, layout included.
TrainingPlan sampleLikeTeamPlan()
{
    // The entries refer to two kinds of step: u1 is the uid of the plan item below, f1 the free
    // step in this block.
    const PlanBlock block({ .id = QStringLiteral("b"),
        .title = QStringLiteral("Attack"),
        .simultaneous = true,
        .entries = { QStringLiteral("u1"), QStringLiteral("f1") },
        .freeSteps = { PlanFreeStep({ .id = QStringLiteral("f1"), .minutes = 5 }) },
        .sides = { PlanSide({ .id = QStringLiteral("s"),
            .bib = QStringLiteral("orange"),
            .memberIds = { QStringLiteral("m1") } }) } });
    // Times here end in Z, unlike those the other tests pass in, so UTC times go through the file
    // as well.
    return TrainingPlan({ .id = QStringLiteral("x"),
        .teamId = QStringLiteral("U"),
        .name = QStringLiteral("Full"),
        .description = QStringLiteral("All fields"),
        .items = { TrainingPlanItem({ .teamStrategyId = QStringLiteral("ts"),
            .order = 0,
            .presetId = QStringLiteral("preset"),
            .uid = QStringLiteral("u1") }) },
        .objectives = { QStringLiteral("one") },
        .type = TrainingPlanType::review,
        .status = TrainingPlanStatus::archived,
        .scheduledAt = at("2025-02-01T10:00:00.000Z"),
        .publishedAt = at("2025-01-20T10:00:00.000Z"),
        .createdBy = QStringLiteral("coach"),
        .gskVersion = 7,
        .createdAt = at("2025-01-10T10:00:00.000Z"),
        .updatedAt = at("2025-01-21T10:00:00.000Z"),
        .layout = PlanLayout({ .blocks = { block } }) });
}

// Keeps the order of the plans, so comparing the ids also checks the sorting.
template<typename Plan> QStringList idsOf(const std::vector<Plan>& plans)
{
    QStringList ids;
    for (const Plan& plan : plans)
        ids.push_back(plan.id());
    return ids;
}

// The message of the StateError a task fails with.
template<typename T> QString stateErrorOf(const Task<T>& task)
{
    // Only StateError is caught. Another exception leaves the function and fails the test instead
    // of being taken for the expected one.
    try {
        await(task);
    } catch (const StateError& e) {
        return e.message();
    }
    // Reached when the task succeeds. The text differs from both messages below, so a missing
    // error fails the comparison.
    return QStringLiteral("no StateError");
}

const QString personalNotReady
    = QStringLiteral("LocalPersonalPlanRepository not initialized. Call initialize() first.");
const QString trainingNotReady
    = QStringLiteral("LocalTrainingPlanRepository not initialized. Call initialize() first.");

// The caches register the plan adapters on the engine themselves; a restart starts a new engine
// on the same files.
class PlanCacheTest : public testing::StorageTest {
protected:
    // Repositories made earlier still belong to the former engine. Tests make a new one after this
    // call before they read.
    void reopenFromDisk() { restart(); }
    // Copies the opener as it is now into shared ownership. After a restart a new copy is needed.
    std::shared_ptr<const BoxOpener> sharedOpener()
    {
        return std::make_shared<const BoxOpener>(opener());
    }
    // Returns a repository that is ready for use. Tests about the uninitialised state construct
    // the repository directly instead.
    std::unique_ptr<LocalPersonalPlanRepository> personalCache()
    {
        auto repository = std::make_unique<LocalPersonalPlanRepository>(sharedOpener());
        await(repository->initialize());
        return repository;
    }
    std::unique_ptr<LocalTrainingPlanRepository> trainingCache()
    {
        auto repository = std::make_unique<LocalTrainingPlanRepository>(sharedOpener());
        await(repository->initialize());
        return repository;
    }
};

TEST_F(PlanCacheTest, PersonalPlansListByTimeForTheirOwner)
{
    auto cache = personalCache();
    await(cache->cachePlans(
        { personal("c", "me", "2025-05-01T07:00:00.000", "2025-05-02T09:00:00.000"),
            personal("a", "me", "2025-05-01T07:00:00.000", "2025-05-02T08:00:00.000"),
            personal("b", "me", "2025-05-02T08:30:00.000"),
            personal("d", "someone", "2025-05-01T07:00:00.000"),
            // Equal times keep key order.
            personal("f", "me", "2025-05-03T10:00:00.000"),
            personal("e", "me", "2025-05-01T00:00:00.000", "2025-05-03T10:00:00.000") }));
    // The sort time is scheduledAt, or createdAt if the plan has none. On 2 May that gives a at
    // 08:00, b at 08:30 by its creation time, and c at 09:00. Plans e and f share 3 May 10:00, so
    // e comes first by key although f was cached before it.
    EXPECT_EQ(idsOf(await(cache->getPlans(QStringLiteral("me")))),
        QStringList({ "a", "b", "c", "e", "f" }));
    EXPECT_EQ(idsOf(await(cache->getPlans(QStringLiteral("someone")))), QStringList({ "d" }));
    // An owner without plans gets an empty list, not an error.
    EXPECT_TRUE(await(cache->getPlans(QStringLiteral("local"))).empty());

    reopenFromDisk();
    cache = personalCache();
    EXPECT_EQ(idsOf(await(cache->getPlans(QStringLiteral("me")))),
        QStringList({ "a", "b", "c", "e", "f" }));
    // Lookup by id takes no owner, so a plan of someone else is found too.
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("d"))),
        personal("d", "someone", "2025-05-01T07:00:00.000"));
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("missing"))), std::nullopt);
}

TEST_F(PlanCacheTest, CachingReplacesAndRemoves)
{
    auto cache = personalCache();
    const PersonalPlan kept = personal("k", "me", "2025-01-01T00:00:00.000");
    await(cache->cachePlan(kept));
    // Two plans with one id: the later wins; plans under other ids stay.
    const PersonalPlan first = personal("p", "me", "2025-01-01T00:00:00.000");
    // Changes only the name, so both plans compete for the key p.
    const PersonalPlan second = first.copyWith({ .name = QStringLiteral("second") });
    await(cache->cachePlans({ first, second }));
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("p"))), second);
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("k"))), kept);

    await(cache->cachePlan(second.copyWith({ .name = QStringLiteral("third") })));
    await(cache->removePlan(QStringLiteral("k")));
    // Removing an id that was never cached is accepted without an error.
    await(cache->removePlan(QStringLiteral("never-cached")));

    reopenFromDisk();
    cache = personalCache();
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("p")))->name(), QStringLiteral("third"));
    EXPECT_EQ(await(cache->getPlan(QStringLiteral("k"))), std::nullopt);
    // Three writes under the key p leave one plan, and k has been removed.
    EXPECT_EQ(await(cache->getPlans(QStringLiteral("me"))).size(), 1u);
}

TEST_F(PlanCacheTest, PendingOperationsOneSlotPerPlanInKeyOrder)
{
    auto cache = personalCache();
    await(cache->markPending(QStringLiteral("b"), QStringLiteral("upsert")));
    await(cache->markPending(QStringLiteral("a"), QStringLiteral("upsert")));
    await(cache->markPending(QStringLiteral("c"), QStringLiteral("upsert")));
    // Takes the slot already held by a: delete replaces upsert, and the earlier operation is not
    // kept.
    await(cache->markPending(QStringLiteral("a"), QStringLiteral("delete")));

    const OrderedMap<QString, QString> ops = cache->pendingOps();
    QStringList seen;
    for (const auto& [id, op] : ops)
        seen.push_back(id + u'=' + op);
    // Marked in the order b, a, c but listed by key.
    EXPECT_EQ(seen, QStringList({ "a=delete", "b=upsert", "c=upsert" }));

    // A map already handed out does not follow the box.
    await(cache->clearPending(QStringLiteral("b")));
    EXPECT_EQ(ops.size(), 3u);

    reopenFromDisk();
    cache = personalCache();
    seen.clear();
    for (const auto& [id, op] : cache->pendingOps())
        seen.push_back(id + u'=' + op);
    EXPECT_EQ(seen, QStringList({ "a=delete", "c=upsert" }));
}

TEST_F(PlanCacheTest, EveryOperationNeedsInitialize)
{
    // Constructed without initialize(). The constructor opens no box.
    LocalPersonalPlanRepository cache(sharedOpener());
    EXPECT_FALSE(cache.isInitialized());
    EXPECT_EQ(stateErrorOf(cache.getPlan(QStringLiteral("p"))), personalNotReady);
    EXPECT_EQ(stateErrorOf(cache.getPlans(QStringLiteral("me"))), personalNotReady);
    EXPECT_EQ(stateErrorOf(cache.cachePlan(personal("p", "me", "2025-01-01T00:00:00.000"))),
        personalNotReady);
    // Even an empty list is refused, so the check for initialisation does not depend on there
    // being something to write.
    EXPECT_EQ(stateErrorOf(cache.cachePlans({})), personalNotReady);
    EXPECT_EQ(stateErrorOf(cache.removePlan(QStringLiteral("p"))), personalNotReady);
    EXPECT_EQ(stateErrorOf(cache.markPending(QStringLiteral("p"), QStringLiteral("upsert"))),
        personalNotReady);
    EXPECT_EQ(stateErrorOf(cache.clearPending(QStringLiteral("p"))), personalNotReady);
    // pendingOps returns its map directly and not as a task, so it throws at the call and
    // stateErrorOf cannot be used.
    try {
        cache.pendingOps();
        ADD_FAILURE() << "pendingOps before initialize";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), personalNotReady);
        // The message itself has no prefix; toString puts "Bad state: " in front.
        EXPECT_EQ(e.toString(), QStringLiteral("Bad state: ") + personalNotReady);
    }
    // Nothing was opened or written.
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("personal_plans_cache")));

    LocalTrainingPlanRepository teamCache(sharedOpener());
    EXPECT_EQ(stateErrorOf(teamCache.getTrainingPlans(QStringLiteral("t"))), trainingNotReady);
    EXPECT_EQ(stateErrorOf(teamCache.cacheTrainingPlans({})), trainingNotReady);
    EXPECT_EQ(stateErrorOf(teamCache.removeTrainingPlan(QStringLiteral("p"))), trainingNotReady);
    EXPECT_EQ(stateErrorOf(teamCache.clearCache(QStringLiteral("t"))), trainingNotReady);
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("training_plans_cache")));
}

TEST_F(PlanCacheTest, ClearAllOpensAndEmptiesBothBoxes)
{
    {
        // Fills both caches and closes them, so that the repositories below start with data in the
        // files and no box open.
        auto cache = personalCache();
        await(cache->cachePlan(personal("p", "me", "2025-01-01T00:00:00.000")));
        await(cache->markPending(QStringLiteral("p"), QStringLiteral("upsert")));
        await(cache->close());
        auto teams = trainingCache();
        await(teams->cacheTrainingPlans({ team("t1", "T", "2025-01-01T00:00:00.000") }));
        await(teams->close());
    }
    reopenFromDisk();
    // Not initialised on purpose: clearAll has to open the boxes before it can empty them.
    LocalPersonalPlanRepository cache(sharedOpener());
    await(cache.clearAll());
    // The repository is left ready for use, so the reads that follow need no initialize() of their
    // own.
    EXPECT_TRUE(cache.isInitialized());
    EXPECT_TRUE(await(cache.getPlans(QStringLiteral("me"))).empty());
    EXPECT_EQ(cache.pendingOps().size(), 0u);
    LocalTrainingPlanRepository teams(sharedOpener());
    await(teams.clearAll());
    EXPECT_TRUE(await(teams.getTrainingPlans(QStringLiteral("T"))).empty());

    reopenFromDisk();
    auto again = personalCache();
    // Read after another restart, to show that the emptying reached the files and not just the
    // open boxes.
    EXPECT_EQ(await(again->getPlan(QStringLiteral("p"))), std::nullopt);
    EXPECT_EQ(again->pendingOps().size(), 0u);
}

TEST_F(PlanCacheTest, CloseThenInitializeAgain)
{
    auto teams = trainingCache();
    // By id or by creation time a would come first. Its scheduled time, 3 January, puts it after
    // b, which has only its creation time of 2 January.
    await(teams->cacheTrainingPlans({ team("b", "T", "2025-01-02T00:00:00.000"),
        team("a", "T", "2025-01-01T00:00:00.000", "2025-01-03T00:00:00.000") }));
    await(teams->close());
    // close() clears the flag as well as closing the box, so later calls get the not-initialised
    // error and not one from a closed box.
    EXPECT_FALSE(teams->isInitialized());
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("training_plans_cache")));
    EXPECT_EQ(stateErrorOf(teams->getTrainingPlans(QStringLiteral("T"))), trainingNotReady);
    await(teams->close()); // a second close does nothing

    await(teams->initialize());
    await(teams->initialize()); // idempotent
    // The plans cached before close() are back after initialize(), without being cached again.
    EXPECT_EQ(
        idsOf(await(teams->getTrainingPlans(QStringLiteral("T")))), QStringList({ "b", "a" }));

    auto cache = personalCache();
    await(cache->close());
    EXPECT_EQ(stateErrorOf(cache->getPlan(QStringLiteral("p"))), personalNotReady);
    // Closing the personal cache also closes its second box, the one for pending operations.
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("personal_plans_pending")));
}

TEST_F(PlanCacheTest, ClearCacheRemovesOneTeamsPlans)
{
    auto teams = trainingCache();
    const TrainingPlan full = sampleLikeTeamPlan();
    // Plans of teams T and U are mixed in one call. They share one box, so clearing a team has to
    // pick out its records by teamId.
    await(teams->cacheTrainingPlans(
        { team("t1", "T", "2025-01-01T00:00:00.000"), team("u1", "U", "2025-01-01T00:00:00.000"),
            team("t2", "T", "2025-01-02T00:00:00.000"), full }));
    await(teams->clearCache(QStringLiteral("T")));
    EXPECT_TRUE(await(teams->getTrainingPlans(QStringLiteral("T"))).empty());
    // Sorted by time: u1 by its creation on 1 January, x by its schedule on 1 February.
    EXPECT_EQ(
        idsOf(await(teams->getTrainingPlans(QStringLiteral("U")))), QStringList({ "u1", "x" }));

    await(teams->removeTrainingPlan(QStringLiteral("u1")));
    reopenFromDisk();
    teams = trainingCache();
    const auto left = await(teams->getTrainingPlans(QStringLiteral("U")));
    ASSERT_EQ(left.size(), 1u);
    // A full record, layout included, comes back from the file as it went in.
    EXPECT_EQ(left[0], full);
}

TEST_F(PlanCacheTest, BoxErrorsPassThroughUnchanged)
{
    auto cache = personalCache();
    // Another owner closes the shared box under the repository.
    engine().box(QStringLiteral("personal_plans_cache"), QStringLiteral("PersonalPlan"))->close();
    // The repository's own flag is still set, so the call passes the initialisation check and the
    // box raises the error. It must arrive as the box's own type, not wrapped in a StateError.
    try {
        await(cache->getPlan(QStringLiteral("p")));
        ADD_FAILURE() << "read from a closed box";
    } catch (const box_store::BoxStoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Box has already been closed."));
    }
    // A repository without an opener cannot open anything and stays uninitialised.
    LocalTrainingPlanRepository orphan(nullptr);
    EXPECT_THROW(await(orphan.initialize()), StateError);
    EXPECT_FALSE(orphan.isInitialized());
}

TEST_F(PlanCacheTest, AFailedInitializeLeavesTheFlagClearAndCanBeRetried)
{
    // The pending box is already open for another kind of value, so opening it fails after the
    // cache box has opened.
    const auto blocker = opener().openBox(QStringLiteral("personal_plans_pending"));
    LocalPersonalPlanRepository cache(sharedOpener());
    EXPECT_THROW(await(cache.initialize()), box_store::BoxStoreError);
    EXPECT_FALSE(cache.isInitialized());
    // The box opened before the failure stays open, but the flag is set only when both are open.
    // Until then the operations refuse to work.
    EXPECT_TRUE(engine().isBoxOpen(QStringLiteral("personal_plans_cache")));
    EXPECT_EQ(stateErrorOf(cache.getPlan(QStringLiteral("p"))), personalNotReady);

    // With the untyped box closed the same repository can be initialised again. The cache box,
    // still open from the first attempt, does not get in the way.
    blocker->close();
    await(cache.initialize());
    EXPECT_TRUE(cache.isInitialized());
    await(cache.markPending(QStringLiteral("p"), QStringLiteral("upsert")));
    EXPECT_EQ(cache.pendingOps().size(), 1u);
}

TEST_F(PlanCacheTest, ContainerEntriesCreateUninitialisedRepositoriesAndCloseThem)
{
    {
        state::ProviderContainer container;
        // The opener entry starts out null. It has to be set before a repository is read from the
        // container, as a repository without an opener cannot be initialised.
        EXPECT_EQ(container.read(boxOpenerProvider), nullptr);
        container.notifier(boxOpenerProvider)->setState(sharedOpener());
        const auto cache = container.read(localPersonalPlanRepositoryProvider);
        // Reading the entry again gives the same repository, so its users share one set of open
        // boxes and one flag.
        EXPECT_EQ(container.read(localPersonalPlanRepositoryProvider), cache);
        // The container only constructs the repository. Whoever reads it must call initialize()
        // before using it.
        EXPECT_FALSE(cache->isInitialized());
        await(cache->initialize());
        await(cache->cachePlan(personal("p", "me", "2025-01-01T00:00:00.000")));
        const auto teams = container.read(localTrainingPlanRepositoryProvider);
        await(teams->initialize());
        // Shows that the box is open before the container goes out of scope, so the closed state
        // checked below is the work of the disposal.
        EXPECT_TRUE(engine().isBoxOpen(QStringLiteral("training_plans_cache")));
    }
    // Disposing the container closed both repositories and their boxes.
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("personal_plans_cache")));
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("personal_plans_pending")));
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("training_plans_cache")));
    // The plan written before the disposal is still stored: closing the repositories does not
    // clear their data.
    EXPECT_EQ(await(personalCache()->getPlan(QStringLiteral("p")))->id(), QStringLiteral("p"));
}

} // namespace
} // namespace velmora
