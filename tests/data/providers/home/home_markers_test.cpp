#include "data/providers/home/coach_home_focus_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_hub_summary.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "../provider_test_support.h"

#include <QDateTime>

namespace velmora::testing {
namespace {

// The home markers and the coach focus holder over a real library in box files.
class HomeMarkersTest : public ProviderTest {
protected:
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    template<typename T> std::optional<T> stored(const char* key)
    {
        return await(metadata().getValue<T>(QString::fromLatin1(key)));
    }
    CoachHomeMarkers coachMarkers() { return valueOf(coachHomeMarkersManagerProvider); }
    CoachHomeMarkersManager& coach()
    {
        return *container().notifier(coachHomeMarkersManagerProvider);
    }
    PlayerHomeMarkersManager& player()
    {
        return *container().notifier(playerHomeMarkersManagerProvider);
    }
};

TEST_F(HomeMarkersTest, CoachMarkersStoreEveryStepOfTheClaim)
{
    startUp();
    EXPECT_EQ(coachMarkers(), (CoachHomeMarkers {}));
    // Shown before pending changes nothing.
    await(coach().markClaimShown());
    EXPECT_EQ(coachMarkers().claim, ClaimPromptState::none);
    await(coach().markClaimEligible(false));
    EXPECT_EQ(coachMarkers().claim, ClaimPromptState::none);
    const struct {
        const char* step;
        std::function<Task<void>()> run;
        ClaimPromptState expected;
    } steps[] = {
        { "eligible", [&] { return coach().markClaimEligible(true); }, ClaimPromptState::pending },
        { "shown", [&] { return coach().markClaimShown(); }, ClaimPromptState::shown },
        { "eligible again", [&] { return coach().markClaimEligible(true); },
            ClaimPromptState::shown },
        { "dismissed", [&] { return coach().dismissClaim(); }, ClaimPromptState::dismissed },
        { "accepted", [&] { return coach().acceptClaim(); }, ClaimPromptState::accepted },
    };
    for (const auto& step : steps) {
        await(step.run());
        EXPECT_EQ(coachMarkers().claim, step.expected) << step.step;
        EXPECT_EQ(stored<QString>("coach_claim_prompt").value_or(QString()),
            step.expected == ClaimPromptState::none ? QString()
                                                    : claimPromptStateName(step.expected))
            << step.step;
    }
    await(coach().markDiscoverTipShown());
    EXPECT_TRUE(coachMarkers().discoverTipShown);
    EXPECT_EQ(stored<bool>("coach_discover_tip_shown"), true);
    await(coach().skipTutorials());
    EXPECT_EQ(stored<bool>("coach_tutorials_skipped"), true);
    await(coach().restoreTutorials());
    EXPECT_EQ(stored<bool>("coach_tutorials_skipped"), false);
    EXPECT_FALSE(coachMarkers().tutorialsSkipped);

    // A new container reads what was stored.
    dropContainer();
    startUp();
    EXPECT_EQ(coachMarkers(), (CoachHomeMarkers { ClaimPromptState::accepted, true, false }));
}

TEST_F(HomeMarkersTest, CoachMarkersReadStoredFormsAndWaitForTheirLoad)
{
    startUp();
    await(metadata().setValue(QStringLiteral("coach_claim_prompt"), QStringLiteral("dismissed")));
    dropContainer();
    startUp();
    // Eligible while loading waits, and a dismissed prompt stays dismissed.
    const Task<void> eligible = coach().markClaimEligible(true);
    await(eligible);
    EXPECT_EQ(coachMarkers().claim, ClaimPromptState::dismissed);

    EXPECT_EQ(parseClaimPromptState(std::nullopt), ClaimPromptState::none);
    EXPECT_EQ(parseClaimPromptState(QStringLiteral("bogus")), ClaimPromptState::none);
    EXPECT_EQ(parseClaimPromptState(QStringLiteral("pending")), ClaimPromptState::pending);

    // A value of the wrong kind fails the load.
    await(metadata().setValue(QStringLiteral("coach_tutorials_skipped"), QStringLiteral("yes")));
    dropContainer();
    startUp();
    const Task<CoachHomeMarkers> loading = container().readFuture(coachHomeMarkersManagerProvider);
    drainMicrotasks();
    EXPECT_TRUE(loading.error());
}

TEST_F(HomeMarkersTest, SkippingBeforeTheLoadPublishesDefaults)
{
    startUp();
    dropContainer();
    startUp();
    await(coach().skipTutorials());
    EXPECT_EQ(coachMarkers(), (CoachHomeMarkers { ClaimPromptState::none, false, true }));
    EXPECT_EQ(stored<bool>("coach_tutorials_skipped"), true);
    // The player's skip does not lose to the load either.
    await(player().skipTutorials());
    EXPECT_TRUE(valueOf(playerHomeMarkersManagerProvider).tutorialsSkipped);
    EXPECT_EQ(stored<bool>("player_tutorials_skipped"), true);
}

TEST_F(HomeMarkersTest, PlayerMarkersWriteOnlyChanges)
{
    startUp();
    EXPECT_EQ(valueOf(playerHomeMarkersManagerProvider), (PlayerHomeMarkers {}));
    await(player().recordStrategyOpened(QString()));
    EXPECT_FALSE(stored<QString>("player_last_opened_strategy_id"));
    await(player().recordStrategyOpened(QStringLiteral("p1")));
    EXPECT_EQ(stored<QString>("player_last_opened_strategy_id"), QStringLiteral("p1"));
    // The same id again writes nothing: a changed stored value stays.
    await(
        metadata().setValue(QStringLiteral("player_last_opened_strategy_id"), QStringLiteral("x")));
    await(player().recordStrategyOpened(QStringLiteral("p1")));
    EXPECT_EQ(stored<QString>("player_last_opened_strategy_id"), QStringLiteral("x"));

    const DateTime fixed = DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch());
    container().notifier(homeFixedNowProvider)->setState(fixed);
    await(player().markTeamContentSeen());
    EXPECT_EQ(valueOf(playerHomeMarkersManagerProvider).teamContentSeenAt, fixed);
    EXPECT_EQ(stored<QString>("player_team_content_seen_at"), fixed.toIso8601());

    await(player().skipTutorials());
    EXPECT_TRUE(valueOf(playerHomeMarkersManagerProvider).tutorialsSkipped);
    await(player().restoreTutorials());
    EXPECT_EQ(stored<bool>("player_tutorials_skipped"), false);

    // An unreadable seen-at text reads as none.
    await(
        metadata().setValue(QStringLiteral("player_team_content_seen_at"), QStringLiteral("soon")));
    dropContainer();
    startUp();
    const PlayerHomeMarkers read = valueOf(playerHomeMarkersManagerProvider);
    EXPECT_FALSE(read.teamContentSeenAt);
    EXPECT_EQ(read.lastOpenedStrategyId, QStringLiteral("x"));
}

// A team holder that answers when the test says so.
class GatedTeam : public CurrentTeam {
public:
    explicit GatedTeam(Completer<std::optional<Team>> gate)
        : m_gate(std::move(gate))
    {
    }
    Task<std::optional<Team>> build() override { return m_gate.task(); }

private:
    Completer<std::optional<Team>> m_gate;
};

// The coach focus's inputs: the team when `gate` says, an empty calendar.
std::vector<state::Override> coachInputs(const Completer<std::optional<Team>>& gate)
{
    std::vector<state::Override> inputs;
    inputs.push_back(
        currentTeamProvider.overrideWith([gate] { return std::make_shared<GatedTeam>(gate); }));
    inputs.push_back(mergedSessionsProvider.overrideWithValue({}));
    return inputs;
}

TEST_F(HomeMarkersTest, TheCoachFocusWaitsForItsInputs)
{
    Completer<std::optional<Team>> gate;
    for (state::Override& input : coachInputs(gate))
        overrideWith(std::move(input));
    startUp();
    auto focus = container().listen(coachHomeFocusProvider, [](const auto&, const auto&) {});
    drainMicrotasks();
    EXPECT_EQ(focus.read(), CoachHomeFocus(coach::FocusLoading {}));
    gate.complete(std::nullopt);
    drainMicrotasks();
    // An empty library is the first run.
    EXPECT_EQ(focus.read(), CoachHomeFocus(coach::FocusFirstPlay {}));
    EXPECT_TRUE(container().read(focusedWeekSessionsProvider).empty());
    focus.close();
}

// The squad size comes from the team's summary: a team of one asks for players, a summary not
// there yet leaves the size out and the team rule quiet.
TEST_F(HomeMarkersTest, TheCoachFocusTakesTheSquadSizeFromTheTeamSummary)
{
    Completer<std::optional<Team>> gate;
    gate.complete(Team(Team::Fields { .id = QStringLiteral("team-1") }));
    const struct {
        const char* name;
        std::optional<int64_t> members;
        CoachHomeFocus focus;
    } cases[] = {
        { "a team of one", 1, coach::FocusTeamNoMembers {} },
        { "a squad", 12, coach::FocusFirstPlay {} },
        { "no summary yet", std::nullopt, coach::FocusFirstPlay {} },
    };
    for (const auto& c : cases) {
        std::optional<TeamHubSummary> summary;
        if (c.members)
            summary = TeamHubSummary { .memberCount = *c.members };
        overrideWith(teamHubSummaryProvider.overrideWithValue(summary));
        for (state::Override& input : coachInputs(gate))
            overrideWith(std::move(input));
        startUp();
        auto focus = container().listen(coachHomeFocusProvider, [](const auto&, const auto&) {});
        drainMicrotasks();
        EXPECT_EQ(focus.read(), c.focus) << c.name;
        focus.close();
        dropContainer();
    }
}

// The home asks for the sessions before the library is open; they follow once it is, so the
// home does not wait for ever.
TEST_F(HomeMarkersTest, TheSessionsWaitForTheOpenLibrary)
{
    auto sessions = container().listen(mergedSessionsProvider, [](const auto&, const auto&) {});
    drainMicrotasks();
    EXPECT_FALSE(sessions.read().hasValue());
    startUp();
    drainMicrotasks();
    ASSERT_TRUE(sessions.read().hasValue());
    EXPECT_TRUE(sessions.read().value()->empty());
    sessions.close();
}

} // namespace
} // namespace velmora::testing
