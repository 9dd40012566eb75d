/*
 * Turns the exercise seeds of plan items and a player's stored memories into an ordered session, a
 * due count or a one-per-item check. planSession groups each item's seeds by kind into pools,
 * drops kinds that are closed, retired or not yet due, ranks the resulting chains with comesBefore
 * and lets pick draw from them until the limit is reached. dueSummary applies similar gates but
 * only counts, and planCheck runs planSession once per item. All randomness comes from the passed
 * ExerciseRandom, and the memory map is only read.
 */
#include "domain/services/exercises/session_planner.h"

#include "domain/services/exercises/review_schedule.h"

#include "data/models/training_plan_models.h"

#include <algorithm>

namespace velmora::exercises {

namespace {

constexpr int64_t openRunsBox = 3;
// Boxes 0 to 3 are still asked; a kind whose memory reaches box 4 is retired and enters neither a
// session nor the due count. This limit is independent of openRunsBox, although both are 3.
constexpr int64_t lastReviewBox = 3;

// One kind of one item, with its state at planning time. Without a stored memory, box is 0 and due
// is true.
struct KindPool {
    std::vector<ExerciseSeed> seeds;
    std::optional<ExerciseMemory> memory;
    int64_t box = 0;
    bool due = false;
    // Set once pick has taken a seed from this pool; from then on the pool may not repeat a frame
    // the chain already uses.
    bool gave = false;
};

struct ItemChain {
    std::vector<KindPool> pools;
    // Drawn once per chain and stored, so that the last tie-break gives the same answer in every
    // comparison.
    double jitter = 0.0;

    // A kind without a memory is due but is not a review, so an item with only new kinds answers
    // false and ranks behind items that have something to repeat.
    bool isDueReview() const
    {
        return std::any_of(pools.begin(), pools.end(),
            [](const KindPool& pool) { return pool.memory && pool.due; });
    }
    std::optional<DateTime> dueAt() const
    {
        std::optional<DateTime> earliest;
        for (const KindPool& pool : pools) {
            if (!pool.due || !pool.memory || !pool.memory->dueAt())
                continue;
            if (!earliest || pool.memory->dueAt()->isBefore(*earliest))
                earliest = pool.memory->dueAt();
        }
        return earliest;
    }
    bool isOwn() const
    {
        return std::any_of(pools.begin(), pools.end(), [](const KindPool& pool) {
            return std::any_of(pool.seeds.begin(), pool.seeds.end(),
                [](const ExerciseSeed& seed) { return seed.subject.isOwn; });
        });
    }
    // The least known kind speaks for the item: pools in boxes 2 and 0 give 0. The start value 4
    // lies above the box of any pool planSession admits, so it remains only for an empty list.
    int64_t box() const
    {
        int64_t least = lastReviewBox + 1;
        for (const KindPool& pool : pools)
            least = std::min(least, pool.box);
        return least;
    }
};

struct ChainKeys {
    bool isDueReview;
    std::optional<DateTime> dueAt;
    bool isOwn;
    int64_t box;
    double jitter;
};

// The first rule that differs decides. Times count only when both sides have one, which allows
// cycles: take reviews A (due first, box 3), B (due later, box 1) and C (no time, box 2), alike in
// isOwn. A precedes B by time, B precedes C by box, and C precedes A by box. std::sort must not be
// given this comparison.
bool comesBefore(const ChainKeys& a, const ChainKeys& b)
{
    if (a.isDueReview != b.isDueReview)
        return a.isDueReview;
    if (a.dueAt && b.dueAt && a.dueAt->microsecondsSinceEpoch != b.dueAt->microsecondsSinceEpoch)
        return a.dueAt->isBefore(*b.dueAt);
    if (a.isOwn != b.isOwn)
        return a.isOwn;
    if (a.box != b.box)
        return a.box < b.box;
    return a.jitter < b.jitter;
}

// Insertion sort: keeps equals in order and stays in bounds even where the rules above do not
// form a strict order (memories without a due time).
template<typename T, typename Before> void insertionSort(std::vector<T>& items, Before before)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::size_t j = i;
        while (j > 0 && before(items[j], items[j - 1])) {
            std::swap(items[j], items[j - 1]);
            --j;
        }
    }
}

const ExerciseMemory* memoryOf(const MemoryMap& memories, const QString& itemKey, ExerciseKind kind)
{
    return memories.find(exerciseMemoryKey(itemKey, kind));
}

// Kinds in order of first appearance. planSession shuffles the pools' seeds in this order, so it
// also decides which random draws go to which kind; a QSet would not give a defined order.
std::vector<ExerciseKind> kindsInOrder(const std::vector<ExerciseSeed>& seeds)
{
    std::vector<ExerciseKind> kinds;
    for (const ExerciseSeed& seed : seeds)
        if (std::find(kinds.begin(), kinds.end(), seed.kind) == kinds.end())
            kinds.push_back(seed.kind);
    return kinds;
}

QSet<ExerciseKind> kindSet(const std::vector<ExerciseKind>& kinds)
{
    return QSet<ExerciseKind>(kinds.begin(), kinds.end());
}

// A missing memory or a missing due time counts as due, and so does a due time exactly equal to
// now.
bool isDue(const ExerciseMemory* memory, const DateTime& now)
{
    return !memory || !memory->dueAt() || !memory->dueAt()->isAfter(now);
}

// Takes up to n seeds in sweeps, at most one per pool and sweep, so that the kinds mix before any
// of them gives a second one. The chosen seeds are moved out of the pools, which means a chain can
// be picked from only once and its ranking keys must be read beforehand.
std::vector<PlannedExercise> pick(std::vector<KindPool>& pools, int64_t n)
{
    std::vector<PlannedExercise> picked;
    QSet<int64_t> usedFrames;
    bool pickedInSweep = true;
    // A sweep that takes nothing ends the loop; without that flag, pools that are empty or have
    // only used frames left would keep it running for ever when n is not reached.
    while (static_cast<int64_t>(picked.size()) < n && pickedInSweep) {
        pickedInSweep = false;
        for (KindPool& pool : pools) {
            if (static_cast<int64_t>(picked.size()) >= n)
                break;
            if (pool.seeds.empty())
                continue;
            auto it = std::find_if(
                pool.seeds.begin(), pool.seeds.end(), [&usedFrames](const ExerciseSeed& seed) {
                    return !usedFrames.contains(seed.frame);
                });
            // Every frame left in this pool is already used. A pool that has not given yet may
            // repeat one, so its kind is still represented; a pool that has given sits out.
            if (it == pool.seeds.end()) {
                if (pool.gave)
                    continue;
                it = pool.seeds.begin();
            }
            // The seed is moved out before the erase, because erasing invalidates the iterator.
            ExerciseSeed seed = std::move(*it);
            pool.seeds.erase(it);
            usedFrames.insert(seed.frame);
            pool.gave = true;
            picked.push_back({ pool.due, pool.memory, std::move(seed) });
            pickedInSweep = true;
        }
    }
    // Picking order served variety; the exercises are asked by frame, and by the enum order of the
    // kinds within a frame.
    std::stable_sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) {
        if (a.seed.frame != b.seed.frame)
            return a.seed.frame < b.seed.frame;
        return static_cast<int>(a.seed.kind) < static_cast<int>(b.seed.kind);
    });
    return picked;
}

} // namespace

bool exercisesApplyTo(const TrainingPlan& plan)
{
    return plan.status() == TrainingPlanStatus::published && plan.type() != TrainingPlanType::review
        && !plan.items().empty();
}

// With both kinds present, nextPosition is open and nextPath closed while the spot is in boxes 0
// to 2, and the two swap at box 3. An item without nextPath seeds keeps nextPosition open, as
// nothing could replace it.
bool kindOpen(ExerciseKind kind, const QSet<ExerciseKind>& kinds, const QString& itemKey,
    const MemoryMap& memories)
{
    const ExerciseMemory* spot = memoryOf(memories, itemKey, ExerciseKind::nextPosition);
    const int64_t p = spot ? spot->box() : 0;
    switch (kind) {
    case ExerciseKind::nextPath:
        return p >= openRunsBox;
    case ExerciseKind::nextPosition:
        return !(kinds.contains(ExerciseKind::nextPath) && p >= openRunsBox);
    case ExerciseKind::ballNext:
    case ExerciseKind::branchCall:
        return true;
    }
    return true;
}

// Counts open kinds, not seeds: three seeds of one kind add 1. A kind without a memory counts only
// for a studied item and never sets dueBy, so count can be positive while dueBy is empty.
DueSummary dueSummary(const MemoryMap& memories, const DateTime& now, const SeedsByItem& seeds,
    const QSet<QString>& studiedItems)
{
    DueSummary summary;
    for (const auto& [item, itemSeeds] : seeds) {
        const std::vector<ExerciseKind> kinds = kindsInOrder(itemSeeds);
        const QSet<ExerciseKind> present = kindSet(kinds);
        for (ExerciseKind kind : kinds) {
            if (!kindOpen(kind, present, item, memories))
                continue;
            const ExerciseMemory* memory = memoryOf(memories, item, kind);
            if (!memory) {
                if (studiedItems.contains(item))
                    summary.count += 1;
                continue;
            }
            if (memory->box() > lastReviewBox || (memory->dueAt() && memory->dueAt()->isAfter(now)))
                continue;
            summary.count += 1;
            if (memory->dueAt() && (!summary.dueBy || memory->dueAt()->isBefore(*summary.dueBy)))
                summary.dueBy = memory->dueAt();
        }
    }
    return summary;
}

std::vector<PlannedExercise> planSession(int64_t limit, const MemoryMap& memories,
    const DateTime& now, ExerciseRandom& random, const SeedsByItem& seeds,
    const SessionOptions& options)
{
    std::vector<ItemChain> chains;
    for (const auto& [item, itemSeeds] : seeds) {
        if (options.onlyItem && item != *options.onlyItem)
            continue;
        const std::vector<ExerciseKind> kinds = kindsInOrder(itemSeeds);
        // An item outside the studied set still takes part if any of its kinds has a memory.
        // Asking for a single item bypasses this filter.
        if (!options.onlyItem && options.studiedItems && !options.studiedItems->contains(item)) {
            // A structured binding is not captured by clang 14: name the item.
            const auto& studied = item;
            const bool remembered = std::any_of(kinds.begin(), kinds.end(),
                [&](ExerciseKind kind) { return memoryOf(memories, studied, kind) != nullptr; });
            if (!remembered)
                continue;
        }
        const QSet<ExerciseKind> present = kindSet(kinds);
        std::vector<KindPool> pools;
        for (ExerciseKind kind : kinds) {
            const ExerciseMemory* memory = memoryOf(memories, item, kind);
            const int64_t box = memory ? memory->box() : 0;
            if (box > lastReviewBox || !kindOpen(kind, present, item, memories))
                continue;
            const bool due = isDue(memory, now);
            // With onlyItem set, kinds that are not due stay in, and their due flag remains false
            // in the planned exercise.
            if (!due && !options.onlyItem)
                continue;
            KindPool pool;
            for (const ExerciseSeed& seed : itemSeeds)
                if (seed.kind == kind)
                    pool.seeds.push_back(seed);
            shuffleWith(pool.seeds, random);
            if (memory)
                pool.memory = *memory;
            pool.box = box;
            pool.due = due;
            pools.push_back(std::move(pool));
        }
        if (pools.empty())
            continue;
        shuffleWith(pools, random);
        // The smallest pool goes first because it has the fewest frames to choose from. If one
        // pool holds only frame 2 and another holds 2 and 5, this order yields 2 and 5; the
        // reverse could use 2 twice. The stable sort keeps the shuffled order among pools of equal
        // size.
        std::stable_sort(pools.begin(), pools.end(),
            [](const KindPool& a, const KindPool& b) { return a.seeds.size() < b.seeds.size(); });
        ItemChain chain { std::move(pools), nextUnitDouble(random) };
        chains.push_back(std::move(chain));
    }
    // The keys are computed once, before pick empties the pools that isOwn reads, and sorting
    // pairs with an index leaves the chains in place.
    std::vector<std::pair<ChainKeys, std::size_t>> order;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const ItemChain& chain = chains[i];
        order.push_back(
            { { chain.isDueReview(), chain.dueAt(), chain.isOwn(), chain.box(), chain.jitter },
                i });
    }
    insertionSort(
        order, [](const auto& a, const auto& b) { return comesBefore(a.first, b.first); });
    std::vector<PlannedExercise> result;
    for (const auto& [keys, index] : order) {
        if (static_cast<int64_t>(result.size()) >= limit)
            break;
        for (PlannedExercise& planned : pick(chains[index].pools, options.chain))
            result.push_back(std::move(planned));
    }
    // The last chain can overshoot: with limit 5 and chain 3, two full chains give 6 and one is
    // cut. A negative limit is treated as 0.
    if (static_cast<int64_t>(result.size()) > std::max<int64_t>(limit, 0))
        result.resize(static_cast<std::size_t>(std::max<int64_t>(limit, 0)));
    return result;
}

// Each item gets its own session of one exercise, and setting onlyItem admits kinds that are not
// yet due. With a chain of 1 only the first pool gives, so the kind with the fewest seeds is asked
// and ties fall to the shuffle. An item with no eligible kind adds nothing.
std::vector<PlannedExercise> planCheck(const MemoryMap& memories, const DateTime& now,
    const std::vector<std::pair<QString, std::vector<ExerciseSeed>>>& items, ExerciseRandom& random)
{
    std::vector<PlannedExercise> result;
    for (const auto& [item, itemSeeds] : items) {
        SeedsByItem only;
        only.set(item, itemSeeds);
        SessionOptions options;
        options.chain = 1;
        options.onlyItem = item;
        for (PlannedExercise& planned : planSession(1, memories, now, random, only, options))
            result.push_back(std::move(planned));
    }
    return result;
}

MemoryMap memoryMapOf(const std::vector<ExerciseMemory>& memories)
{
    MemoryMap out;
    for (const ExerciseMemory& memory : memories) {
        const std::optional<ExerciseKind> kind = kindFromWireKey(memory.kind());
        if (!kind)
            continue;
        // The key must come from the same function memoryOf uses, or lookups would miss.
        out.set(exerciseMemoryKey(memory.itemKey(), *kind), memory);
    }
    return out;
}

} // namespace velmora::exercises
