/*
 * Checks how the coach's home focus gains study figures: a team session that starts soon gets a
 * tally and a count of ready players, and other foci come through unchanged. The fixture replaces
 * the resolved focus, the team, its members and the backend, then reads
 * coachHomeStudyFocusProvider once its asynchronous work has run. The recording backend is shared
 * between test and providers, so a test sets rows on it before the fetch that should see them.
 */
#include "presentation/providers/team/study/coach_home_study.h"

#include "presentation/providers/team/study_world.h"

#include "data/providers/home/coach_home_focus_provider.h"
#include "presentation/providers/team/team_fakes.h"

namespace velmora::testing {
namespace {

// The session is the same on each call except for its source. A test can therefore build the
// expected focus with a second call and compare by value.
coach::FocusSessionSoon soon(PlanSource source)
{
    ScheduledSession session;
    session.id = QStringLiteral("plan-1");
    session.name = QStringLiteral("Saturday");
    session.source = source;
    session.itemCount = 2;
    return coach::FocusSessionSoon { session };
}

class CoachHomeStudyTest : public ProviderTest {
protected:
    // Call this before the focus is read, and again after dropContainer(). The members are one
    // active coach, the active players p1 and p2 and the suspended player p3, so two people can
    // count as ready at most.
    void useFocus(CoachHomeFocus focus)
    {
        overrideWith(coachHomeFocusProvider.overrideWithValue(std::move(focus)));
        overrideWith(studyBackendProvider.overrideWithValue(backend));
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        overrideWith(teamMembersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return std::vector<TeamMember> {
                    teamMember("coach", TeamRole::coach, TeamMemberStatus::active),
                    teamMember("p1", TeamRole::player, TeamMemberStatus::active),
                    teamMember("p2", TeamRole::player, TeamMemberStatus::active),
                    teamMember("p3", TeamRole::player, TeamMemberStatus::suspended),
                };
            }));
    }
    CoachHomeFocus settled()
    {
        // The subscription stays open while the microtasks drain, because the figures arrive in
        // several asynchronous steps. The value is copied before the subscription is closed.
        auto focus
            = container().listen(coachHomeStudyFocusProvider, [](const auto&, const auto&) {});
        for (int i = 0; i < 4; ++i)
            drainMicrotasks();
        CoachHomeFocus read = focus.read();
        focus.close();
        return read;
    }

    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
};

// The ready count takes only the team's active players: a former member or a suspended one
// who is still ready in the backend's rows does not count; the tally counts finished players.
TEST_F(CoachHomeStudyTest, ATeamSessionSoonCarriesItsTallyAndTheReadyActivePlayers)
{
    backend->tallyRows = Json::parse(R"([
        {"user_id": "p1", "status": "completed", "completed_at": "2026-01-01T00:00:00Z"},
        {"user_id": "p2", "items_completed": 1, "total_items": 2}])");
    backend->readinessRows = Json::parse(R"([
        {"user_id": "p1", "answered": 2, "right": 2, "ready": true},
        {"user_id": "p2", "answered": 1, "ready": false},
        {"user_id": "p3", "answered": 2, "ready": true},
        {"user_id": "gone", "answered": 2, "ready": true}])");
    useFocus(soon(PlanSource::team));
    const CoachHomeFocus focus = settled();
    const auto* enriched = std::get_if<coach::FocusSessionSoon>(&focus);
    ASSERT_TRUE(enriched);
    ASSERT_TRUE(enriched->tally);
    // p1 has completed the session and p2 has done 1 item of 2, so one of two has studied. Of the
    // three rows marked ready, p3 is suspended and "gone" is no member, which leaves p1.
    EXPECT_EQ(enriched->tally->studied, 1);
    EXPECT_EQ(enriched->tally->total, 2);
    EXPECT_EQ(enriched->readyCount, 1);
}

// Without study figures (a personal session, or a fetch that fails) the focus stays as it was
// resolved: no tally and no ready count.
TEST_F(CoachHomeStudyTest, WithoutStudyFiguresTheFocusStaysAsResolved)
{
    struct Case {
        const char* name;
        PlanSource source;
        bool failing;
    };
    for (const Case& c : { Case { "personal", PlanSource::personal, false },
             Case { "offline", PlanSource::team, true } }) {
        SCOPED_TRACE(c.name);
        backend->failFetch = c.failing;
        // A ready player is on offer in both cases, so a missing ready count is due to the source
        // or to the failed fetch and not to a lack of rows.
        backend->readinessRows
            = Json::parse(R"([{"user_id": "p1", "answered": 2, "ready": true}])");
        useFocus(soon(c.source));
        EXPECT_EQ(settled(), CoachHomeFocus(soon(c.source)));
        // The next case needs a fresh container, or it would read the figures and overrides of
        // this one.
        dropContainer();
    }
}

// The home kept under other pages holds its figures: coming back to it, or to the application,
// fetches them again.
TEST_F(CoachHomeStudyTest, TheFiguresAreFetchedAgainOnReturn)
{
    backend->tallyRows
        = Json::parse(R"([{"user_id": "p1", "items_completed": 1, "total_items": 2}])");
    useFocus(soon(PlanSource::team));
    auto focus = container().listen(coachHomeStudyFocusProvider, [](const auto&, const auto&) {});
    const auto drain = [] {
        for (int i = 0; i < 4; ++i)
            drainMicrotasks();
    };
    drain();
    const auto before = std::get<coach::FocusSessionSoon>(focus.read());
    ASSERT_TRUE(before.tally);
    // 1 item of 2 is not finished, so p1 is not counted yet. The tally is present with a zero,
    // which differs from having no tally.
    EXPECT_EQ(before.tally->studied, 0);
    EXPECT_EQ(before.readyCount, 0);
    // The new rows alone must change nothing: the open subscription keeps the figures already
    // fetched until a refresh is asked for.
    backend->tallyRows = Json::parse(R"([{"user_id": "p1", "status": "completed"}])");
    backend->readinessRows = Json::parse(R"([{"user_id": "p1", "answered": 1, "ready": true}])");
    drain();
    EXPECT_EQ(std::get<coach::FocusSessionSoon>(focus.read()).tally->studied, 0) << "held";
    // One refresh renews both figures, the tally and the ready count, while the same subscription
    // stays open.
    refreshStudyTally(container());
    drain();
    const auto after = std::get<coach::FocusSessionSoon>(focus.read());
    ASSERT_TRUE(after.tally);
    EXPECT_EQ(after.tally->studied, 1);
    EXPECT_EQ(after.readyCount, 1);
    focus.close();
}

// Other foci pass through untouched.
TEST_F(CoachHomeStudyTest, OtherFociPassThrough)
{
    useFocus(coach::FocusFirstPlay {});
    EXPECT_EQ(settled(), CoachHomeFocus(coach::FocusFirstPlay {}));
    // Passing a focus through must not write any study progress to the backend either.
    EXPECT_TRUE(backend->progressRows.empty());
}

} // namespace
} // namespace velmora::testing
