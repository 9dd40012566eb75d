/*
 * Keeps two kinds of study records on the device, progress per plan and exercise memories, each in
 * a box of its own behind its own repository. Both open their box through openStudyBox() on the
 * first initialize() and share no other state. Reads and writes need that call first, whereas
 * clearAll() makes it itself. Lookups by a field that is not the key, such as a progress record's
 * team or a memory's plan, scan the whole box.
 */
#include "data/repositories/team/local_plan_study_repository.h"

#include "data/models/box/team_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

std::shared_ptr<box_store::Box> openStudyBox(
    const BoxOpener* opener, const char* name, const char* valueType)
{
    if (!opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    // Both adapter sets are registered whichever box is being opened, so registration is repeated
    // when the second repository initialises on the same engine and has to tolerate that.
    PlanStudyTypeAdapters::registerAdapters(opener->engine());
    ExerciseTypeAdapters::registerAdapters(opener->engine());
    return opener->openBox(QLatin1String(name), QLatin1String(valueType));
}

[[noreturn]] void notInitialized(const char* repository)
{
    // The class name begins the message, as in "LocalPlanStudyRepository not initialized. Call
    // initialize() first."
    throw StateError(
        QLatin1String(repository) + QStringLiteral(" not initialized. Call initialize() first."));
}

} // namespace

// ---- LocalPlanStudyRepository ----

LocalPlanStudyRepository::LocalPlanStudyRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalPlanStudyRepository::~LocalPlanStudyRepository() = default;

void LocalPlanStudyRepository::ensureInitialized() const
{
    if (!m_initialized)
        notInitialized("LocalPlanStudyRepository");
}

Task<void> LocalPlanStudyRepository::initialize()
{
    if (!m_initialized) {
        m_box = openStudyBox(m_opener.get(), "plan_study_progress", "PlanStudyProgress");
        // Left false when opening throws, so a call made before storage was ready does not count
        // as initialised.
        m_initialized = true;
    }
    co_return;
}

Task<std::optional<PlanStudyProgress>> LocalPlanStudyRepository::getProgress(QString planId)
{
    ensureInitialized();
    const BoxValue value = m_box->get(BoxKey(planId));
    const auto* progress = value.objectAs<PlanStudyProgress>();
    // A null pointer, meaning no PlanStudyProgress under that key, becomes an empty result rather
    // than an error. Otherwise the record is copied, since `value` ends with this call.
    co_return progress ? std::optional<PlanStudyProgress>(*progress) : std::nullopt;
}

Task<void> LocalPlanStudyRepository::saveProgress(PlanStudyProgress progress)
{
    ensureInitialized();
    // The key comes from the record itself, so a plan has one entry and saving again replaces it.
    m_box->put(BoxKey(progress.planId()), BoxValue::object(progress));
    co_return;
}

Task<void> LocalPlanStudyRepository::clearCache(QString teamId)
{
    ensureInitialized();
    // The box is keyed by plan, so the team is known only from each value. With p1 and p3 of team
    // t1 and p2 of team t2, clearing t1 collects p1 and p3, then deletes them once the walk is
    // over; p2 stays.
    std::vector<BoxKey> keys;
    for (const BoxKey& key : m_box->keys()) {
        const BoxValue value = m_box->get(key);
        const auto* progress = value.objectAs<PlanStudyProgress>();
        if (progress && progress->teamId() == teamId)
            keys.push_back(key);
    }
    for (const BoxKey& key : keys)
        m_box->deleteKey(key);
    co_return;
}

Task<void> LocalPlanStudyRepository::clearAll()
{
    // Opens the box when nobody has done so yet, as m_box is null before that; an opening error
    // propagates and nothing is cleared.
    Task<void> opening = initialize();
    co_await opening;
    m_box->clear();
}

// ---- LocalExerciseMemoryRepository ----

LocalExerciseMemoryRepository::LocalExerciseMemoryRepository(
    std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalExerciseMemoryRepository::~LocalExerciseMemoryRepository() = default;

void LocalExerciseMemoryRepository::ensureInitialized() const
{
    if (!m_initialized)
        notInitialized("LocalExerciseMemoryRepository");
}

Task<void> LocalExerciseMemoryRepository::initialize()
{
    if (!m_initialized) {
        // Uses a different box from the progress records, so clearing one repository leaves the
        // other's data in place.
        m_box = openStudyBox(m_opener.get(), "exercise_memory", "ExerciseMemory");
        m_initialized = true;
    }
    co_return;
}

Task<std::vector<ExerciseMemory>> LocalExerciseMemoryRepository::getForPlan(QString planId)
{
    ensureInitialized();
    std::vector<ExerciseMemory> memories;
    for (const BoxValue& value : m_box->values()) {
        const auto* memory = value.objectAs<ExerciseMemory>();
        // The plan is matched on the stored memory, not on its key, so every entry is visited; a
        // plan without memories gives an empty list.
        if (memory && memory->planId() == planId)
            memories.push_back(*memory);
    }
    co_return memories;
}

Task<void> LocalExerciseMemoryRepository::save(ExerciseMemory memory)
{
    ensureInitialized();
    // The key is computed by the memory, and two memories with equal keys share one entry, the
    // later save winning.
    m_box->put(BoxKey(memory.key()), BoxValue::object(memory));
    co_return;
}

Task<void> LocalExerciseMemoryRepository::clearAll()
{
    // Works before initialize() has been called, unlike getForPlan() and save().
    Task<void> opening = initialize();
    co_await opening;
    m_box->clear();
}

} // namespace velmora
