#include "presentation/providers/team/study_world.h"

namespace velmora::testing {
namespace {

QString statusOf(const Json& row)
{
    return QString::fromStdString(row.at("status").get<std::string>());
}

class StudySessionTest : public StudyWorldTest {
protected:
    // Three plays of which the first two share no uid, keyed by their play ids.
    void useThreePlays(TrainingPlanType type = TrainingPlanType::training)
    {
        useWorld(
            teamPlan({ planItem("s1", 0, "u1"), planItem("s2", 1, "u2"), planItem("s3", 2, "u3") },
                TrainingPlanStatus::published, type),
            { sharedPlay("s1"), sharedPlay("s2"), sharedPlay("s3") });
    }
};

TEST_F(StudySessionTest, APlanNeverStudiedStartsEmptyAndIsNotStored)
{
    useThreePlays();
    openStudy();
    const PlanStudyProgress now = progress();
    EXPECT_EQ(now.planId(), planId);
    EXPECT_EQ(now.teamId(), "team-1");
    EXPECT_EQ(now.totalItems(), std::optional<int64_t>(3));
    EXPECT_TRUE(now.completedStrategyIds().isEmpty());
    EXPECT_FALSE(now.completedAt().has_value());
    EXPECT_FALSE(stored().has_value());
    EXPECT_TRUE(backend->progressRows.empty());
}

TEST_F(StudySessionTest, APlayCountsAsWatchedAtNinetyPercentOfItsKeyframes)
{
    struct Case {
        int64_t count;
        std::vector<int64_t> shown;
        bool watched;
    };
    const Case cases[] = {
        { 10, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
        { 10, { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, true },
        { 10, { 0, 9 }, true }, // seeking to the end
        { 10, { 9, 0 }, true },
        { 3, { 0, 1 }, false },
        { 3, { 2 }, true },
        { 1, { 0 }, true },
        { 0, { 0, 1, 2 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " keyframes, last " << c.shown.back());
        backend->progressRows.clear();
        useThreePlays();
        wipeStores();
        const auto session = openStudy();
        for (int64_t k : c.shown)
            session->onKeyframeChanged(1, k, c.count);
        settle();
        EXPECT_EQ(progress().completedStrategyIds().contains("u2"), c.watched);
        EXPECT_EQ(backend->progressRows.size(), c.watched ? 1u : 0u);
        dropContainer();
    }
}

TEST_F(StudySessionTest, AWatchedPlayIsWrittenOnceStoredAndMirrored)
{
    withSeeds = { 0 };
    useThreePlays();
    const auto session = openStudy();
    session->onKeyframeChanged(0, 4, 4);
    session->onKeyframeChanged(0, 4, 4); // again before the first write ended
    settle();
    session->onKeyframeChanged(0, 4, 4); // and after
    settle();
    ASSERT_EQ(backend->progressRows.size(), 1u);
    const Json& row = backend->progressRows.front();
    EXPECT_EQ(row.at("plan_id"), "plan-1");
    EXPECT_EQ(row.at("user_id"), "user-1");
    EXPECT_EQ(row.at("team_id"), "team-1");
    EXPECT_EQ(statusOf(row), "viewed");
    EXPECT_EQ(row.at("items_completed"), 1);
    EXPECT_EQ(row.at("total_items"), 3);
    const std::optional<PlanStudyProgress> kept = stored();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->completedStrategyIds(), QStringList { "u1" });
    // The play asks questions, so its check stays open.
    EXPECT_TRUE(kept->checkedItems().isEmpty());
    const PlanStudy study = settledOf(planStudyProvider(planId));
    EXPECT_EQ(kept->standingOver(studyKeysOf(study)).stage, StudyStage::inProgress);
}

TEST_F(StudySessionTest, PlaysOfAPlanWithoutExercisesAreCheckedWhenWatched)
{
    useThreePlays(TrainingPlanType::review);
    const auto session = openStudy();
    for (int64_t i = 0; i < 3; ++i) {
        session->onKeyframeChanged(i, 0, 1);
        settle();
    }
    const PlanStudyProgress now = progress();
    EXPECT_EQ(now.checkedItems(), (QStringList { "u1", "u2", "u3" }));
    EXPECT_TRUE(now.completedAt().has_value());
    ASSERT_EQ(backend->progressRows.size(), 3u);
    EXPECT_EQ(statusOf(backend->progressRows[1]), "viewed");
    EXPECT_EQ(statusOf(backend->progressRows[2]), "completed");
    EXPECT_EQ(settledOf(planStudyStandingProvider(planId)),
        (StudyStanding { 3, StudyStage::finished, 3 }));
}

TEST_F(StudySessionTest, StoredRecordsAreSettledOnLoadStoredAndMirrored)
{
    const DateTime before = DateTime::nowUtc().addMicroseconds(-3600'000'000LL);
    // A record from before checks were kept: finished, but no checked items.
    const PlanStudyProgress legacy(PlanStudyProgress::Fields { .planId = planId,
        .teamId = QStringLiteral("team-1"),
        .completedStrategyIds = { "u1", "u2", "u3" },
        .totalItems = 3,
        .completedAt = before });
    // Every key watched and checked, never stamped finished.
    const PlanStudyProgress unstamped(PlanStudyProgress::Fields { .planId = planId,
        .teamId = QStringLiteral("team-1"),
        .completedStrategyIds = { "u1", "u2", "u3" },
        .totalItems = 3,
        .checkedItems = { "u1", "u2", "u3" } });
    for (const PlanStudyProgress& start : { legacy, unstamped }) {
        SCOPED_TRACE(start.toString().toStdString());
        backend->progressRows.clear();
        useThreePlays();
        wipeStores();
        store(start);
        openStudy();
        const std::optional<PlanStudyProgress> kept = stored();
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->checkedItems(), (QStringList { "u1", "u2", "u3" }));
        ASSERT_TRUE(kept->completedAt().has_value());
        if (start.completedAt()) { // kept, never moved
            EXPECT_EQ(*kept->completedAt(), before);
        }
        ASSERT_EQ(backend->progressRows.size(), 1u);
        EXPECT_EQ(statusOf(backend->progressRows[0]), "completed");
        EXPECT_EQ(backend->progressRows[0].at("items_completed"), 3);
        dropContainer();
    }
}

TEST_F(StudySessionTest, EntriesSharingAKeyCountTwiceInTheTotalAndOnceInTheStanding)
{
    useWorld(teamPlan({ planItem("s1", 0), planItem("s1", 1), planItem("s2", 2) }),
        { sharedPlay("s1"), sharedPlay("s2") });
    const auto session = openStudy();
    session->onKeyframeChanged(0, 0, 1);
    settle();
    EXPECT_EQ(progress().totalItems(), std::optional<int64_t>(3));
    ASSERT_EQ(backend->progressRows.size(), 1u);
    EXPECT_EQ(backend->progressRows[0].at("total_items"), 3);
    EXPECT_EQ(backend->progressRows[0].at("items_completed"), 1);
    EXPECT_EQ(settledOf(planStudyStandingProvider(planId)),
        (StudyStanding { 1, StudyStage::inProgress, 2 }));
}

TEST_F(StudySessionTest, OverlappingWritesAreAllKept)
{
    useThreePlays();
    const auto session = openStudy();
    Task<void> seen = session->markSeen(QStringLiteral("step-a"));
    session->onKeyframeChanged(2, 0, 1);
    Task<void> checks = session->settleChecks({ "u1", "u1", "u2" });
    Task<void> seenToo = session->markSeen(QStringLiteral("step-b"));
    settle();
    finish(seen);
    finish(checks);
    finish(seenToo);
    const std::optional<PlanStudyProgress> kept = stored();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->seenSteps(), (QStringList { "step-a", "step-b" }));
    EXPECT_EQ(kept->completedStrategyIds(), QStringList { "u3" });
    EXPECT_EQ(kept->checkedItems(), (QStringList { "u1", "u2", "u3" }));
    // Seen steps are not mirrored; the watched play and the checks are.
    EXPECT_EQ(backend->progressRows.size(), 2u);
}

TEST_F(StudySessionTest, ViewRecordsOnePerPlayPausedInTheBackground)
{
    useThreePlays();
    const auto session = openStudy();
    EXPECT_FALSE(finish(session->markNeedsClarification(0, QStringLiteral("why?"))));
    EXPECT_TRUE(views->asked.isEmpty());
    finish(session->onPageVisible(0));
    finish(session->onPageVisible(0));
    ASSERT_EQ(views->startsOf("s1"), 1);
    EXPECT_EQ(views->starts.front().viewerId(), "user-1");
    EXPECT_EQ(views->starts.front().teamId(), "team-1");
    scheduler().advance(std::chrono::seconds(3));
    session->onLifecycle(AppLifecycleState::paused);
    scheduler().advance(std::chrono::seconds(60)); // away: not watch time
    session->onLifecycle(AppLifecycleState::resumed);
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(finish(session->markNeedsClarification(0, QStringLiteral("why?"))));
    EXPECT_EQ(views->asked, QStringList { views->starts.front().id() });
    finish(session->onPageVisible(1));
    ASSERT_EQ(views->finishesOf("s1").size(), 1u);
    const TeamStrategyView ended = views->finishesOf("s1").front();
    EXPECT_EQ(ended.completionStatus(), ViewCompletionStatus::needsClarification);
    EXPECT_EQ(ended.feedbackText(), std::optional<QString>("why?"));
    ASSERT_TRUE(ended.viewDurationSeconds().has_value());
    EXPECT_GE(*ended.viewDurationSeconds(), 5);
    EXPECT_LT(*ended.viewDurationSeconds(), 60);
    finish(session->onPageVisible(0)); // a play revisited keeps its first view
    EXPECT_EQ(views->startsOf("s1"), 1);
    session->finishCurrent();
    EXPECT_EQ(views->finishesOf("s1").size(), 1u);
    EXPECT_EQ(views->finishesOf("s2").size(), 1u);
}

TEST_F(StudySessionTest, SignedOutStudyIsKeptButNeitherMirroredNorTracked)
{
    useWorld(teamPlan({ planItem("s1", 0) }), { sharedPlay("s1") }, TeamRole::player, false);
    const auto session = openStudy();
    finish(session->onPageVisible(0));
    session->onKeyframeChanged(0, 0, 1);
    settle();
    EXPECT_TRUE(views->starts.empty());
    EXPECT_TRUE(backend->progressRows.empty());
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->completedStrategyIds(), QStringList { "s1" });
}

TEST_F(StudySessionTest, AFailingMirrorLeavesTheLocalRecord)
{
    backend->failMirror = true;
    useThreePlays();
    const auto session = openStudy();
    session->onKeyframeChanged(0, 0, 1);
    settle();
    EXPECT_EQ(backend->progressRows.size(), 1u);
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->completedStrategyIds(), QStringList { "u1" });
}

TEST_F(StudySessionTest, AnUnknownPlanIsTheSessionsError)
{
    useThreePlays();
    const auto subscription
        = container().listen(studySessionProvider(QStringLiteral("other")), [](auto&&, auto&&) {});
    settle();
    const auto state = container().read(studySessionProvider(QStringLiteral("other")));
    ASSERT_TRUE(state.hasError());
    try {
        std::rethrow_exception(state.error());
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Plan other not found");
    }
}

} // namespace
} // namespace velmora::testing
