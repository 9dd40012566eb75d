/*
 * Checks the spaced repetition rules that decide when an exercise is asked again. A memory sits in
 * a box from 0 to 4; an answer moves it between boxes and the new box sets the next due time,
 * while box 4 means retired with no due time. The planned session can pull a due time forward or
 * retire the memory outright. Single answers go through settle, a whole sitting through
 * settleSitting, and both also update the counters and the last outcome. Time is fixed and counted
 * in microseconds.
 */
#include "domain/services/exercises/review_schedule.h"

#include <gtest/gtest.h>

namespace velmora::exercises {
namespace {

constexpr int64_t reviewHour = 3600LL * 1000000;
constexpr int64_t day = 24 * reviewHour;
const DateTime reviewNow { 1'750'000'000'000'000, true };

// Starts with 5 answers, 3 of them right, and a due time a day ago, so a test can tell updated
// counters and times from kept ones.
ExerciseMemory atBox(int64_t box)
{
    return ExerciseMemory({ "plan", "team", "item", "next_position", box,
        reviewNow.addMicroseconds(-day), QString("close"), 5, 3, std::nullopt, std::nullopt });
}

TEST(ReviewScheduleTest, SettleMovesBoxesAndDueTimes)
{
    const auto R = ExerciseOutcome::right, C = ExerciseOutcome::close, O = ExerciseOutcome::off;
    const std::optional<DateTime> none;
    const std::optional<DateTime> twoDaysAhead = reviewNow.addMicroseconds(2 * day);
    const std::optional<DateTime> tenHoursAhead = reviewNow.addMicroseconds(10 * reviewHour);
    const std::optional<DateTime> sevenHoursPast = reviewNow.addMicroseconds(-7 * reviewHour);
    // An empty due time means never again, which must stay distinct from 0, due at once.
    const std::optional<int64_t> never;
    struct Case {
        int64_t box;
        ExerciseOutcome outcome;
        std::optional<DateTime> session;
        int64_t expectedBox;
        std::optional<int64_t> dueIn; // none: no due time
    };
    // Right moves up a box, close stays and off moves down, stopping at 0 and 4. The wait follows
    // the new box: 0, 1, 3 and 7 days for boxes 0 to 3. So off in box 2 leads to box 1 and one
    // day. With a session two days ahead the cap falls one day from now and shortens 3 days to 1,
    // but leaves a due time of now alone. Box 4 is not final: off brings it back to box 3.
    const Case cases[] = {
        { 0, R, none, 1, day },
        { 0, C, none, 0, 0 },
        { 0, O, none, 0, 0 },
        { 1, R, none, 2, 3 * day },
        { 1, C, none, 1, day },
        { 1, O, none, 0, 0 },
        { 2, R, none, 3, 7 * day },
        { 2, C, none, 2, 3 * day },
        { 2, O, none, 1, day },
        { 3, R, none, 4, never },
        { 3, C, none, 3, 7 * day },
        { 3, O, none, 2, 3 * day },
        { 4, R, none, 4, never },
        { 4, C, none, 4, never },
        { 4, O, none, 3, 7 * day },
        // the cap a day before the session
        { 0, R, twoDaysAhead, 1, day },
        { 1, R, twoDaysAhead, 2, day },
        { 3, C, twoDaysAhead, 3, day },
        { 0, O, twoDaysAhead, 0, 0 },
        { 3, R, twoDaysAhead, 4, never },
        { 4, O, twoDaysAhead, 3, day },
        // the cap already passed: no cap
        { 0, R, tenHoursAhead, 1, day },
        { 2, R, tenHoursAhead, 3, 7 * day },
        // the session is over: retired whatever the answer
        { 0, R, sevenHoursPast, 4, never },
        { 2, C, sevenHoursPast, 4, never },
        { 1, O, sevenHoursPast, 4, never },
    };
    for (const Case& c : cases) {
        const ExerciseMemory settled = settle(atBox(c.box), reviewNow, c.outcome, c.session);
        const std::string label = std::to_string(c.box) + " " + wireKey(c.outcome).toStdString()
            + (c.session ? " session" : "");
        EXPECT_EQ(settled.box(), c.expectedBox) << label;
        // The wait counts from the moment of the answer, not from the old due time, which was
        // already a day past.
        if (c.dueIn)
            EXPECT_EQ(settled.dueAt(), reviewNow.addMicroseconds(*c.dueIn)) << label;
        else
            EXPECT_FALSE(settled.dueAt().has_value()) << label;
        EXPECT_EQ(settled.answered(), 6) << label;
        EXPECT_EQ(settled.right(), c.outcome == R ? 4 : 3) << label;
        EXPECT_EQ(settled.lastOutcome(), wireKey(c.outcome)) << label;
        EXPECT_EQ(settled.lastAnsweredAt(), reviewNow) << label;
        EXPECT_EQ(settled.updatedAt(), reviewNow) << label;
        EXPECT_EQ(settled.planId(), "plan");
        EXPECT_EQ(settled.itemKey(), "item");
        EXPECT_EQ(settled.kind(), "next_position");
    }
}

TEST(ReviewScheduleTest, SittingsMoveTheBoxOnceByTheWorstOutcome)
{
    const std::vector<ExerciseOutcome> rightThenOff { ExerciseOutcome::right,
        ExerciseOutcome::off };
    const ExerciseMemory start = atBox(2);
    // The box moves once, by the worst outcome, from 2 to 1. The counters still take each answer:
    // 5 + 2 answered and 3 + 1 right.
    const ExerciseMemory counted
        = settleSitting(true, start, reviewNow, rightThenOff, std::nullopt);
    EXPECT_EQ(counted.box(), 1);
    EXPECT_EQ(counted.dueAt(), reviewNow.addMicroseconds(day));
    EXPECT_EQ(counted.answered(), 7);
    EXPECT_EQ(counted.right(), 4);
    EXPECT_EQ(counted.lastOutcome(), "off");
    EXPECT_EQ(counted.updatedAt(), reviewNow);
    // A sitting that does not count leaves box and due time as they were, though its answers still
    // enter the counters and the last outcome.
    const ExerciseMemory uncounted
        = settleSitting(false, start, reviewNow, rightThenOff, std::nullopt);
    EXPECT_EQ(uncounted.box(), 2);
    EXPECT_EQ(uncounted.dueAt(), start.dueAt());
    EXPECT_EQ(uncounted.answered(), 7);
    EXPECT_EQ(uncounted.right(), 4);
    EXPECT_EQ(uncounted.lastOutcome(), "off");
    // In the sitting above the worst outcome is also the last. Here they differ: off decides the
    // box, while close, given last, is what is remembered.
    const ExerciseMemory closeLast = settleSitting(
        true, start, reviewNow, { ExerciseOutcome::off, ExerciseOutcome::close }, std::nullopt);
    EXPECT_EQ(closeLast.box(), 1);
    EXPECT_EQ(closeLast.lastOutcome(), "close");
}

TEST(ReviewScheduleTest, FreshMemoriesKeysAndRetirement)
{
    const ExerciseMemory fresh
        = freshMemory("item", ExerciseKind::nextPath, reviewNow, "plan", "team");
    // A new memory starts in box 0 and is due immediately, with no outcome or answer time yet.
    EXPECT_EQ(fresh,
        ExerciseMemory({ "plan", "team", "item", "next_path", 0, reviewNow, std::nullopt, 0, 0,
            std::nullopt, std::nullopt }));
    EXPECT_EQ(exerciseMemoryKey("u-1", ExerciseKind::ballNext), "u-1|ball_next");
    const DateTime session = reviewNow;
    // Without a session date a plan does not retire.
    EXPECT_FALSE(planRetired(std::nullopt, reviewNow));
    EXPECT_FALSE(planRetired(session, reviewNow.addMicroseconds(7 * day + 5 * reviewHour)));
    // The limit of seven days and six hours is itself not yet retired; the plan must be past it.
    EXPECT_FALSE(planRetired(session, reviewNow.addMicroseconds(7 * day + 6 * reviewHour)));
    EXPECT_TRUE(planRetired(session, reviewNow.addMicroseconds(7 * day + 7 * reviewHour)));
}

} // namespace
} // namespace velmora::exercises
