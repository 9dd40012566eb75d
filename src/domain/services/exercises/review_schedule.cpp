/*
 * Moves a question's memory through the review boxes and works out when it is due again. settle
 * handles one answer: it shifts the box, retires it after the session, and pulls the due time
 * forward before a session. settleSitting passes the worst outcome of a sitting through settle
 * once, then rebuilds the counters from the starting memory. Memories are replaced, not changed,
 * and the caller supplies the current time.
 */
#include "domain/services/exercises/review_schedule.h"

#include "core/platform_errors.h"

#include <algorithm>
#include <array>

namespace velmora::exercises {

namespace {

constexpr int64_t secondUs = 1'000'000;
constexpr int64_t hourUs = 3600 * secondUs;
constexpr int64_t dayUs = 24 * hourUs;
constexpr int64_t retiredBox = 4;
// Indexed by box; the retired box has no entry, so it must be kept out before the lookup.
constexpr std::array<int64_t, 4> intervalsUs = { 0, dayUs, 3 * dayUs, 7 * dayUs };

bool sessionOver(const std::optional<DateTime>& session, const DateTime& now)
{
    return session && now.isAfter(session->addMicroseconds(6 * hourUs));
}

} // namespace

QString exerciseMemoryKey(const QString& itemKey, ExerciseKind kind)
{
    return itemKey + u'|' + wireKey(kind);
}

ExerciseMemory freshMemory(const QString& itemKey, ExerciseKind kind, const DateTime& now,
    const QString& planId, const QString& teamId)
{
    return ExerciseMemory({ planId, teamId, itemKey, wireKey(kind), 0, now, std::nullopt, 0, 0,
        std::nullopt, std::nullopt });
}

ExerciseMemory settle(const ExerciseMemory& memory, const DateTime& now, ExerciseOutcome outcome,
    const std::optional<DateTime>& session)
{
    // The clamp below holds off answers at box 0 and right answers at box 4. An off answer on a
    // retired question moves it back to box 3, where it is due again unless the session is over.
    const int64_t step = outcome == ExerciseOutcome::right ? 1
        : outcome == ExerciseOutcome::off                  ? -1
                                                           : 0;
    int64_t box = std::clamp(memory.box() + step, int64_t { 0 }, retiredBox);
    if (sessionOver(session, now))
        box = retiredBox;
    std::optional<DateTime> due;
    if (box < retiredBox) {
        due = now.addMicroseconds(intervalsUs[static_cast<std::size_t>(box)]);
        if (session) {
            const DateTime cap = session->addMicroseconds(-dayUs);
            // The cap applies only while it still lies ahead, so a due time is never pulled into
            // the past. With the session in 5 days, box 3 would be due in 7 days and is moved to
            // day 4; within the last day before the session the plain interval stands.
            if (now.isBefore(cap) && due->isAfter(cap))
                due = cap;
        }
    }
    return ExerciseMemory({ memory.planId(), memory.teamId(), memory.itemKey(), memory.kind(), box,
        due, wireKey(outcome), memory.answered() + 1,
        memory.right() + (outcome == ExerciseOutcome::right ? 1 : 0), now, now });
}

ExerciseMemory settleSitting(bool counts, const ExerciseMemory& memory, const DateTime& now,
    const std::vector<ExerciseOutcome>& outcomes, const std::optional<DateTime>& session)
{
    if (outcomes.empty())
        throw ArgumentError(QStringLiteral("A sitting needs at least one outcome"), "outcomes");
    // Relies on the enum rising from right to off.
    const ExerciseOutcome worst = *std::max_element(
        outcomes.begin(), outcomes.end(), [](ExerciseOutcome a, ExerciseOutcome b) {
            return static_cast<int>(a) < static_cast<int>(b);
        });
    const ExerciseMemory settled = counts ? settle(memory, now, worst, session) : memory;
    const auto rights = std::count(outcomes.begin(), outcomes.end(), ExerciseOutcome::right);
    // Only box and due time come from the settled memory. The counters start from the given
    // memory, since settle has already added one answer to its own. The stored outcome is the
    // latest one, not the worst: right, off, right moves box 2 to 1 when the answers count, stores
    // right and adds 3 answers, 2 of them right.
    return ExerciseMemory({ memory.planId(), memory.teamId(), memory.itemKey(), memory.kind(),
        settled.box(), settled.dueAt(), wireKey(outcomes.back()),
        memory.answered() + static_cast<int64_t>(outcomes.size()), memory.right() + rights, now,
        now });
}

bool planRetired(const std::optional<DateTime>& session, const DateTime& now)
{
    // The 7 days run from the end of the 6-hour grace in sessionOver, so questions retire a week
    // before their plan does.
    return session && now.isAfter(session->addMicroseconds(6 * hourUs + 7 * dayUs));
}

} // namespace velmora::exercises
