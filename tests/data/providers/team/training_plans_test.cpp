/*
 * Exercises the training plan, reminder and hub summary providers from two signed-in devices, a
 * coach who writes and a player who reads. Saves, archivings and deletions go through the action
 * notifiers, and the results are read back through the providers of either device. The tests can
 * also change the backend behind a device's back, through owner SQL and injected faults. A device
 * loads its current team before its plans are read or written, which is why each test begins with
 * a plans() call whose result is dropped.
 */
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_hub_summary.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"

#include "core/errors/business_exceptions.h"

#include "../../repositories/storage_test_support.h"
#include "team_device.h"

#include <QDateTime>

namespace velmora::testing {
namespace {

// Takes the hour in the machine's own time zone, so 18:00 means 18:00 wherever the test runs and
// the reminder expectations can be given as local hours.
DateTime localAt(int day, int hour)
{
    const QDateTime t(QDate(2030, 6, day), QTime(hour, 0), Qt::LocalTime);
    return DateTime::fromMillisecondsSinceEpoch(t.toMSecsSinceEpoch(), false);
}

// A coach writes the team's plans; the player's device reads them.
class TrainingPlansTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
    }

    // The id comes only from the team id and the given letter, so building plan "A" again gives
    // the same id. Later steps rely on this to archive or delete a plan without keeping the saved
    // object. The day only sets the session time, at 18:00 local.
    TrainingPlan plan(const QString& id, int day)
    {
        return TrainingPlan({ .id = team.id().left(8) + u'-' + id,
            .teamId = team.id(),
            .name = QStringLiteral("Session ") + id,
            .status = TrainingPlanStatus::published,
            .scheduledAt = localAt(day, 18),
            .createdBy = coach.userId(),
            .gskVersion = 1,
            .createdAt = at("2030-05-01T09:00:00Z") });
    }
    // Waits for the current team before asking for the plans, also after a test has invalidated
    // the team and it has to be loaded again.
    std::vector<TrainingPlan> plans(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(trainingPlansProvider));
    }
    // The reminders as a watching screen gets them (an unwatched entry is gone before it loads).
    std::vector<PlanReminder> reminders(TeamDevice& d, const QString& planId)
    {
        auto watching
            = d.container().listen(planRemindersProvider(planId), [](const auto&, const auto&) {});
        return await(d.container().readFuture(planRemindersProvider(planId)));
    }
    // Keeps the order of the list, so comparing names also checks how the provider sorts.
    QStringList names(const std::vector<TrainingPlan>& list)
    {
        QStringList out;
        for (const TrainingPlan& p : list)
            out.push_back(p.name());
        return out;
    }

    Member coach;
    Member player;
};

TEST_F(TrainingPlansTest, PlansSaveListAndFallBackToTheCache)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    (void)plans(coaching);
    const auto actions = coaching.container().notifier(trainingPlanActionsProvider);
    // B (12 June) is saved before A (10 June), so the expected order A, B cannot come from the
    // order of saving.
    await(actions->savePlan(plan(QStringLiteral("B"), 12)));
    await(actions->savePlan(plan(QStringLiteral("A"), 10)));
    EXPECT_EQ(names(plans(coaching)), (QStringList { u"Session A"_qs, u"Session B"_qs }));

    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    EXPECT_EQ(names(plans(playing)), (QStringList { u"Session A"_qs, u"Session B"_qs }));

    // One row sealed under a key nobody has: the rest load, and it leaves the cache.
    ownerSql(QStringLiteral("UPDATE public.team_training_plans SET encrypted_data = "
                            "decode('00112233445566778899aabbccddeeff', 'hex') WHERE id = '%1'")
                 .arg(plan(QStringLiteral("B"), 12).id()));
    // Without this the provider would answer with the list it loaded before the row was changed.
    playing.container().invalidate(trainingPlansProvider);
    EXPECT_EQ(names(plans(playing)), QStringList { u"Session A"_qs });

    // The backend refuses: the cached plans of the team.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_training_plans" } });
    // B was dropped from the cache by the load above; had it stayed, this fallback would list it
    // again beside A.
    playing.container().invalidate(trainingPlansProvider);
    EXPECT_EQ(names(plans(playing)), QStringList { u"Session A"_qs });
    // The fault must be gone before the next steps, because the coach's lists below are loaded
    // with the same kind of GET.
    control("DELETE", "/faults");

    await(actions->archivePlan(plan(QStringLiteral("A"), 10).id()));
    // An archived plan stays in the list with its new status, and only the deletion below removes
    // it. B's row is still in the table but cannot be opened, so the one entry is A.
    ASSERT_EQ(plans(coaching).size(), 1u);
    EXPECT_EQ(plans(coaching)[0].status(), TrainingPlanStatus::archived);
    await(actions->deletePlan(plan(QStringLiteral("A"), 10).id()));
    EXPECT_TRUE(plans(coaching).empty());

    // A team whose owner left more than 30 days ago takes no plan.
    ownerSql(QStringLiteral("UPDATE public.teams SET owner_id = NULL, status = 'archived', "
                            "ownerless_since = now() - interval '31 days' WHERE id = '%1'")
                 .arg(team.id()));
    // The device loaded the team while it still had an owner; it has to load it again to learn of
    // the change before the save is tried.
    coaching.container().invalidate(currentTeamProvider);
    (void)plans(coaching);
    const std::exception_ptr refused = failureOf(actions->savePlan(plan(QStringLiteral("C"), 14)));
    // The failure arrives as an exception pointer, so it is rethrown to check its type as well as
    // its code. Any other type ends in the catch-all and fails the test.
    try {
        std::rethrow_exception(refused);
    } catch (const TeamReadOnlyException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("TEAM_READ_ONLY"));
    } catch (...) {
        ADD_FAILURE() << "another failure";
    }
    (void)plans(coaching);
    settle();
}

TEST_F(TrainingPlansTest, RemindersBeforeTheSessionOrAtATime)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    (void)plans(coaching);
    const TrainingPlan session = plan(QStringLiteral("R"), 20);
    await(coaching.container().notifier(trainingPlanActionsProvider)->savePlan(session));
    const auto adding = coaching.container().notifier(planReminderActionsProvider(session.id()));
    // The offset form counts back from the session time in the third argument: 60 minutes before
    // 18:00 on 20 June gives 17:00 that day.
    EXPECT_TRUE(await(adding->addReminder(60, std::nullopt, session.scheduledAt(), team.id())));
    // The fixed form gives the time itself and needs no session time.
    EXPECT_TRUE(await(adding->addReminder(std::nullopt, localAt(19, 9), std::nullopt, team.id())));
    // An offset without a session time has nothing to count back from: the answer is false and the
    // list below holds only the first two.
    EXPECT_FALSE(await(adding->addReminder(60, std::nullopt, std::nullopt, team.id())))
        << "no session: none";
    std::vector<PlanReminder> listed = reminders(coaching, session.id());
    ASSERT_EQ(listed.size(), 2u);
    // Reminders are listed by the time they fire: 19 June 09:00 comes before 20 June 17:00
    // although it was added second.
    EXPECT_EQ(listed[0].remindAt, localAt(19, 9));
    EXPECT_EQ(listed[0].offsetMinutes, std::nullopt);
    EXPECT_EQ(listed[1].remindAt, localAt(20, 17)) << "an hour before 18:00 local";
    EXPECT_EQ(listed[1].offsetMinutes, 60);

    // The id must be taken from the first listing before the next line replaces that list.
    await(adding->cancelReminder(listed[0].id));
    listed = reminders(coaching, session.id());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].offsetMinutes, 60);
    settle();
}

TEST_F(TrainingPlansTest, TheHubCountsWhatTheMemberMaySee)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    (void)plans(coaching);
    const auto actions = coaching.container().notifier(trainingPlanActionsProvider);
    TrainingPlan draft = plan(QStringLiteral("D"), 10);
    // Only the status changes; id and day stay those of plan D.
    draft = draft.copyWith({ .status = TrainingPlanStatus::draft });
    await(actions->savePlan(draft));
    await(actions->savePlan(plan(QStringLiteral("P"), 11)));
    await(actions->savePlan(plan(QStringLiteral("X"), 12)));
    await(actions->archivePlan(plan(QStringLiteral("X"), 12).id()));

    // The summary is read at once, not awaited, so the plans, strategies and members it counts
    // have to be loaded first. The subscription keeps it watched meanwhile. The current team is
    // dereferenced without a check, so the device's user must be in one.
    const auto summaryOf = [this](TeamDevice& d) {
        auto watching
            = d.container().listen(teamHubSummaryProvider, [](const auto&, const auto&) {});
        (void)plans(d);
        (void)await(d.container().readFuture(teamStrategiesProvider));
        (void)await(d.container().readFuture(
            teamMembersProvider((*await(d.container().readFuture(currentTeamProvider))).id())));
        return d.container().read(teamHubSummaryProvider);
    };
    const std::optional<TeamHubSummary> coaches = summaryOf(coaching);
    ASSERT_TRUE(coaches);
    // The coach's three are the draft D, the published P and the archived X.
    EXPECT_EQ(coaches->planCount, 3);
    EXPECT_EQ(coaches->memberCount, 3);
    EXPECT_EQ(coaches->playerCount, 1) << "the owner and the coach are not players";
    EXPECT_EQ(coaches->strategyCount, 0);

    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    const std::optional<TeamHubSummary> players = summaryOf(playing);
    ASSERT_TRUE(players);
    EXPECT_EQ(players->planCount, 2) << "published and archived, not the draft";
    settle();
}

} // namespace
} // namespace velmora::testing
