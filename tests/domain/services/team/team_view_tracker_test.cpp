/*
 * Follows a strategy view from start to finish and checks the rows handed to the recorder. In
 * between, the tracker collects frames, pauses and questions, and the final row is worked out from
 * them when the view finishes. Time comes from a virtual clock that the tests advance themselves,
 * so durations are exact and nothing waits.
 */
#include "domain/services/team/team_view_tracker.h"

#include "data/models/team/team_view_recorder.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Keeps what it is handed; answers at once.
class KeptViews final : public TeamViewRecorder {
public:
    Task<bool> recordViewStart(TeamStrategyView view) override
    {
        starts.push_back(std::move(view));
        return Task<bool>::ready(true);
    }
    Task<bool> recordViewFinish(TeamStrategyView view) override
    {
        finishes.push_back(std::move(view));
        // Answers false where the start answers true; finishView still completes without an
        // exception.
        return Task<bool>::ready(false);
    }
    Task<bool> markNeedsClarification(QString, std::optional<QString>) override
    {
        return Task<bool>::ready(true);
    }

    std::vector<TeamStrategyView> starts;
    std::vector<TeamStrategyView> finishes;
};

class TeamViewTrackerTest : public ::testing::Test {
protected:
    // The order of these members matters. The scope makes the virtual clock current before the
    // tracker is built, and as members are destroyed in reverse, the tracker goes before the
    // clock.
    VirtualScheduler clock;
    ScopedCurrentScheduler scope { clock };
    std::shared_ptr<KeptViews> views = std::make_shared<KeptViews>();
    TeamViewTracker tracker { views, QStringLiteral("t"), QStringLiteral("ts"),
        QStringLiteral("u") };

    // Calls result() to rethrow a failure held in the task, which readiness alone would not show.
    void settle(Task<void> task)
    {
        drainMicrotasks();
        ASSERT_TRUE(task.isReady());
        task.result();
    }
    // Ends the fixture's view and returns the row it sent. The reference points into the finishes
    // vector, and the tests copy the row from it.
    const TeamStrategyView& finished()
    {
        settle(tracker.finishView());
        EXPECT_EQ(views->finishes.size(), 1u);
        return views->finishes.back();
    }
};

TEST_F(TeamViewTrackerTest, CompletionFollowsTheFramesReached)
{
    struct Case {
        int lastIndex; // -1: no report
        int total;
        int64_t framesViewed;
        ViewCompletionStatus status;
    };
    // With frames reported from 0 on, the count viewed is the last index plus one. The cut for
    // completed lies above 9 of 11 (about 0.818) and no higher than 9 of 10 (0.9), so 10 of 11
    // passes and 4 of 5 does not. Without a report the counts are 0 of 0 and the status is viewed.
    const Case cases[] = {
        { 8, 10, 9, ViewCompletionStatus::completed },
        { 7, 10, 8, ViewCompletionStatus::viewed },
        { 9, 10, 10, ViewCompletionStatus::completed },
        { 9, 11, 10, ViewCompletionStatus::completed },
        { 8, 11, 9, ViewCompletionStatus::viewed },
        { 3, 5, 4, ViewCompletionStatus::viewed },
        { 4, 5, 5, ViewCompletionStatus::completed },
        { -1, 0, 0, ViewCompletionStatus::viewed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastIndex << " of " << c.total);
        auto kept = std::make_shared<KeptViews>();
        // Each case needs its own tracker, since a finished one sends nothing more.
        TeamViewTracker one(kept, QStringLiteral("t"), QStringLiteral("ts"), QStringLiteral("u"));
        settle(one.startView());
        for (int i = 0; i <= c.lastIndex; ++i)
            one.onFrameChanged(i, c.total);
        settle(one.finishView());
        ASSERT_EQ(kept->finishes.size(), 1u);
        EXPECT_EQ(kept->finishes[0].framesViewed(), c.framesViewed);
        EXPECT_EQ(kept->finishes[0].totalFrames(), c.total);
        EXPECT_EQ(kept->finishes[0].completionStatus(), c.status);
    }
}

TEST_F(TeamViewTrackerTest, WatchedTimeLeavesPausesOutAndRoundsDown)
{
    tracker.pauseView(); // before the start: nothing
    // These 5 s fall before the start and do not count.
    clock.advance(5s);
    settle(tracker.startView());
    ASSERT_EQ(views->starts.size(), 1u);
    // The reference stays valid because no second start is recorded, so the vector does not grow.
    const TeamStrategyView& start = views->starts[0];
    EXPECT_EQ(start.id(), tracker.viewId());
    EXPECT_EQ(start.viewDurationSeconds(), std::nullopt);
    EXPECT_EQ(start.completionStatus(), ViewCompletionStatus::viewed);
    clock.advance(8s);
    tracker.pauseView();
    clock.advance(60s);
    tracker.resumeView();
    clock.advance(4900ms);
    // 8 s before the pause and 4.9 s after it make 12.9 s; the 60 s between are left out and the
    // fraction is dropped.
    const TeamStrategyView end = finished();
    EXPECT_EQ(end.viewDurationSeconds(), 12) << "12.9 s watched";
    EXPECT_EQ(end.id(), start.id()) << "the end updates the row the start made";
    EXPECT_EQ(end.feedbackAt(), std::nullopt);

    // Finished: nothing more is sent, and the stopwatch stays stopped.
    tracker.resumeView();
    settle(tracker.finishView());
    settle(tracker.startView());
    EXPECT_EQ(views->finishes.size(), 1u);
    EXPECT_EQ(views->starts.size(), 1u);
}

TEST_F(TeamViewTrackerTest, AFlaggedViewNeedsClarificationWhateverItsFrames)
{
    settle(tracker.startView());
    // 10 of 10 frames would otherwise give completed, but the flag takes precedence.
    for (int i = 0; i < 10; ++i)
        tracker.onFrameChanged(i, 10);
    tracker.markNeedsClarification(QStringLiteral("Who marks 9?"));
    const TeamStrategyView end = finished();
    EXPECT_EQ(end.completionStatus(), ViewCompletionStatus::needsClarification);
    EXPECT_EQ(end.feedbackText(), QStringLiteral("Who marks 9?"));
    EXPECT_EQ(end.feedbackAt(), end.viewedAt()) << "asked when the view ended";

    // A question cleared again keeps the flag.
    auto kept = std::make_shared<KeptViews>();
    TeamViewTracker other(kept, QStringLiteral("t"), QStringLiteral("ts"), QStringLiteral("u"));
    // Flagging works before the view is started. The later call replaces the question text, here
    // with none.
    other.markNeedsClarification(QStringLiteral("first"));
    other.markNeedsClarification(std::nullopt);
    settle(other.startView());
    settle(other.finishView());
    EXPECT_EQ(kept->finishes.at(0).completionStatus(), ViewCompletionStatus::needsClarification);
    EXPECT_EQ(kept->finishes.at(0).feedbackText(), std::nullopt);
    // Two trackers built with the same arguments still get different view ids.
    EXPECT_NE(other.viewId(), tracker.viewId());
}

} // namespace
} // namespace velmora
