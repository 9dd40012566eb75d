#include "core/platform/app_lifecycle.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/home/coach_home_focus_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "data/services/crypto/key_manager.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/screens/browser/browser_tour.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/month_calendar_section.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/planner/plan_target_sheet.h"
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "presentation/widgets/update/update_widgets.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/mouse_input.h"

#include "../routed_screen_fixture.h"
#include "presentation/providers/team/team_fakes.h"

#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "support/high_contrast_look.h"
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace velmora::testing {
namespace {

DateTime at(int day, int hour, int minute = 0)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

// "Set pieces" on Friday at 18:00, two plays.
ScheduledSession fridaySetPieces()
{
    ScheduledSession friday;
    friday.id = QStringLiteral("f1");
    friday.name = QStringLiteral("Set pieces");
    friday.start = at(6, 18);
    friday.itemCount = 2;
    return friday;
}

const DateTime kNow = at(4, 10);

class FixedPlays : public StrategiesMetadataCache {
public:
    explicit FixedPlays(MetadataList plays, std::shared_ptr<int> reads = {})
        : m_plays(std::move(plays))
        , m_reads(std::move(reads))
    {
    }
    Task<MetadataList> build() override
    {
        if (m_reads)
            ++*m_reads;
        return Task<MetadataList>::ready(m_plays);
    }

private:
    MetadataList m_plays;
    std::shared_ptr<int> m_reads;
};

// The team's shared plays, as listed.
class FixedTeamPlays : public TeamStrategies {
public:
    explicit FixedTeamPlays(std::vector<TeamStrategy> plays)
        : m_plays(std::move(plays))
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready(m_plays);
    }

private:
    std::vector<TeamStrategy> m_plays;
};

// A library whose read never ends.
// A library read the test ends itself: a read left pending holds its holder in a cycle that
// outlives the container.
class UnreadPlays : public StrategiesMetadataCache {
public:
    explicit UnreadPlays(Completer<MetadataList> read)
        : m_read(std::move(read))
    {
    }
    Task<MetadataList> build() override { return m_read.task(); }

private:
    Completer<MetadataList> m_read;
};

MetadataList plays(int count)
{
    MetadataList list;
    for (int i = 0; i < count; ++i) {
        StrategyMetadata::Fields fields;
        fields.id = QStringLiteral("p") + QString::number(i);
        fields.name = QStringLiteral("Play ") + QString::number(i);
        fields.createdAt = kNow.addMicroseconds(-int64_t(i + 1) * 3600 * 1000000);
        list.push_back(StrategyMetadata(fields));
    }
    return list;
}

class HomeScreensTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        routing::AppRouter::clearScreenFactoriesForTesting();
        CoachWelcomeScreenV2::registerRoute();
        PlayerWelcomeScreenV2::registerRoute();
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
    void use(MetadataList library, std::vector<ScheduledSession> sessions = {}, bool team = false,
        std::vector<TeamStrategy> teamPlays = {})
    {
        overrideWith(homeFixedNowProvider.overrideWithValue(kNow));
        const std::shared_ptr<int> reads = libraryReads;
        overrideWith(strategiesMetadataCacheProvider.overrideWith(
            [library, reads] { return std::make_shared<FixedPlays>(library, reads); }));
        if (team) {
            overrideWith(
                currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
            overrideWith(teamStrategiesProvider.overrideWith(
                [teamPlays] { return std::make_shared<FixedTeamPlays>(teamPlays); }));
        } else if (otherTeam) {
            overrideWith(currentTeamProvider.overrideWith(otherTeam));
        } else
            overrideWith(
                currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
        overrideWith(mergedSessionsProvider.overrideWithValue(std::move(sessions)));
    }
    // The current team use() gives a player without one, when set.
    std::function<std::shared_ptr<CurrentTeam>()> otherTeam;
    // A user without a role is sent back to the role choice, so each home has its role set.
    void showHome(UserRole role, const QString& location)
    {
        startUp();
        await(container().notifier(userRoleManagerProvider)->setRole(role));
        showAt(location, false);
    }
    void showPlayerHome() { showHome(UserRole::player, QStringLiteral("/player")); }
    void showCoachHome(const QString& location = QStringLiteral("/coach"))
    {
        showHome(UserRole::coach, location);
    }
    template<typename W> W* find() { return findWidget<W>(host.get()); }
    // How often the library was read.
    std::shared_ptr<int> libraryReads = std::make_shared<int>(0);
    QPushButton* buttonNamed(const QString& key)
    {
        for (QPushButton* b : host->findChildren<QPushButton*>(key)) {
            if (b->isVisibleTo(host.get()))
                return b;
        }
        return nullptr;
    }
};

TEST_F(HomeScreensTest, ANewCoachSeesTheGuidedFirstPlayAndTheExamples)
{
    use({});
    showCoachHome();
    advance(std::chrono::milliseconds(700));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->tourRequested());
    ASSERT_TRUE(home->heroCard());
    EXPECT_TRUE(std::holds_alternative<coach::FocusFirstPlay>(home->heroCard()->focus()));
    EXPECT_EQ(home->heroCard()->buttonText(), QStringLiteral("Start"));
    // No week strip and no coming-up row on a first run; the examples instead of recent plays.
    EXPECT_EQ(home->heroCard()->weekStrip(), nullptr);
    EXPECT_FALSE(find<ComingUpRow>());
    EXPECT_TRUE(find<DefaultContentSection>());
    EXPECT_FALSE(find<RecentStrategiesRow>());
    auto* greeting = find<CoachGreeting>();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->headlineText(), QStringLiteral("Welcome."));
    // The guided start opens the first lesson.
    buttonNamed(QStringLiteral("coach-home-cta"))->click();
    settle();
    EXPECT_TRUE(location().contains(QStringLiteral("tutorialId=create_first")))
        << qPrintable(location());
}

TEST_F(HomeScreensTest, ACoachWithPlaysAndAWeekPlansAndPicksDays)
{
    const ScheduledSession friday = fridaySetPieces();
    use(plays(12), { friday });
    showCoachHome();
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_TRUE(std::holds_alternative<coach::FocusPlanNextSession>(home->heroCard()->focus()));
    ASSERT_TRUE(home->heroCard()->weekStrip());
    auto* recent = find<RecentStrategiesRow>();
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->plays().size(), 10u);
    EXPECT_EQ(recent->plays().front().id(), QStringLiteral("p0"));
    // Its heading is held to two lines.
    auto* heading = recent->findChild<LinesLabel*>(QStringLiteral("recent-title"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->maxLines(), 2);
    EXPECT_EQ(heading->text(), QStringLiteral("Recent Strategies"));
    auto* agenda = find<ComingUpRow>();
    ASSERT_TRUE(agenda);
    EXPECT_EQ(agenda->labelText(), QStringLiteral("COMING UP"));

    // Picking a day, then the same day again, clears the selection.
    home->selectDay(at(6, 0));
    settle();
    EXPECT_EQ(home->selectedDay(), at(6, 0));
    home->selectDay(at(6, 15));
    settle();
    EXPECT_FALSE(home->selectedDay());

    // Planning a day as a coach without a team goes to the personal planner at 18:00.
    await(home->planOn(at(5, 9)));
    settle();
    EXPECT_EQ(location(), QStringLiteral("/planner/edit?date=2026-03-05T18%3A00%3A00.000"));
}

// A day planned for the squad keeps the evening hour a personal session starts at, through the
// team plan door's key check.
TEST_F(HomeScreensTest, ADayPlannedForTheSquadStartsAtSixInTheEvening)
{
    use(plays(2), {}, true);
    overrideWith(isTeamCoachProvider.overrideWithValue(true));
    showCoachHome();
    container().read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x11'));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    const Task<void> planning = home->planOn(at(5, 9));
    settle();
    QWidget* squad = nullptr;
    for (QWidget* tile : host->findChildren<QWidget*>(QStringLiteral("plan-target-tile")))
        squad = tile->accessibleName() == QStringLiteral("For the squad") ? tile : squad;
    ASSERT_TRUE(squad) << "the target sheet asks where the session goes";
    test::click(squad);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/training-plans/edit?date=2026-03-05T18%3A00%3A00.000"));
}

// Twice the design's text: the agenda's row doubles, the plays' carousel grows only to 1.6 times.
TEST_F(HomeScreensTest, TheCoachHomesRowsFollowTheDesktopsText)
{
    const ScheduledSession friday = fridaySetPieces();
    use(plays(3), { friday });
    TextScaler::setOverride(2.0);
    showCoachHome();
    TextScaler::setOverride(std::nullopt);
    auto* recent = find<RecentStrategiesRow>();
    ASSERT_TRUE(recent);
    auto* card = findWidget<StrategyPreviewCard>(recent);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->minimumHeight(), 288);
    EXPECT_EQ(card->maximumHeight(), 288);
    auto* agenda = find<ComingUpRow>();
    ASSERT_TRUE(agenda);
    EXPECT_EQ(agenda->findChild<QScrollArea*>()->height(), 224);
}

// The strip's "Calendar" link opens the month in place of the days; a day picked there is the
// home's selected day, and closing the month keeps it only within the week.
TEST_F(HomeScreensTest, TheMonthReplacesTheDaysAndKeepsItsOwnSelection)
{
    ScheduledSession later;
    later.id = QStringLiteral("m1");
    later.name = QStringLiteral("Match prep");
    later.start = at(24, 18);
    later.source = PlanSource::personal;
    later.itemCount = 1;
    const ScheduledSession friday = fridaySetPieces();
    use(plays(3), { friday, later });
    showCoachHome();
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    QPushButton* calendarLink = buttonNamed(QStringLiteral("week-calendar"));
    ASSERT_TRUE(calendarLink);
    EXPECT_EQ(calendarLink->text(), QStringLiteral("Calendar"));
    calendarLink->click();
    settle();
    EXPECT_TRUE(home->monthOpen());
    auto* month = find<MonthCalendarSection>();
    ASSERT_TRUE(month);
    EXPECT_FALSE(find<ComingUpRow>()) << "the agenda waits while the month is open";
    ASSERT_TRUE(buttonNamed(QStringLiteral("week-calendar")));
    EXPECT_EQ(buttonNamed(QStringLiteral("week-calendar"))->text(), QStringLiteral("Week"));
    PlanCalendar* calendar = month->calendar();
    EXPECT_EQ(calendar->focusedMonth(), QDate(2026, 3, 1));
    // A day of the month, outside the week: the calendar stays the same widget.
    calendar->tapDay(QDate(2026, 3, 24));
    settle();
    EXPECT_EQ(home->selectedDay(), at(24, 0));
    ASSERT_EQ(find<MonthCalendarSection>(), month);
    ASSERT_EQ(calendar->selectedEntries().size(), 1u);
    EXPECT_EQ(calendar->selectedEntries().front().subtitle, QStringLiteral("1 strategy"));
    calendar->changeMonth(1);
    settle();
    EXPECT_FALSE(home->selectedDay());
    EXPECT_EQ(calendar->focusedMonth(), QDate(2026, 4, 1)) << "the month stays where it went";
    calendar->changeMonth(-1);
    calendar->tapDay(QDate(2026, 3, 24));
    settle();

    buttonNamed(QStringLiteral("week-calendar"))->click();
    settle();
    EXPECT_FALSE(home->monthOpen());
    EXPECT_FALSE(home->selectedDay()) << "24 March lies outside the week of 4 March";
    EXPECT_TRUE(find<ComingUpRow>());
}

// Where the coach home's buttons go, one home per case.
TEST_F(HomeScreensTest, EachCoachControlGoesWhereItSays)
{
    ScheduledSession draft;
    draft.id = QStringLiteral("d1");
    draft.name = QStringLiteral("Match prep");
    draft.start = kNow.addMicroseconds(int64_t(30) * 24 * 3600 * 1000000);
    draft.itemCount = 2;
    draft.source = PlanSource::team;
    draft.isDraft = true;
    const struct {
        const char* name;
        std::vector<ScheduledSession> sessions;
        bool claim;
        const char* key;
        const char* location;
    } cases[] = {
        { "drafts", { draft }, false, "coach-home-cta", "/training-plans?filter=draft" },
        { "planner", {}, false, "week-planner", "/planner" },
        { "all plays", {}, false, "recent-view-all", "/strategy-browser" },
        // Last: the stored claim outlives the case.
        { "claim", {}, true, "claim_playbook_keep", "/auth?tab=sign-up&return=%2Fcoach" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(plays(2), c.sessions);
        startUp();
        await(container().notifier(userRoleManagerProvider)->setRole(UserRole::coach));
        if (c.claim) {
            await(container().readFuture(coachHomeMarkersManagerProvider));
            await(container().notifier(coachHomeMarkersManagerProvider)->markClaimEligible(true));
        }
        showAt(QStringLiteral("/coach"), false);
        QPushButton* control = buttonNamed(QString::fromLatin1(c.key));
        ASSERT_TRUE(control);
        control->click();
        settle();
        EXPECT_EQ(location(), QString::fromUtf8(c.location));
        closeWindow();
        dropContainer();
    }
}

TEST_F(HomeScreensTest, ResumingClearsTheSelection)
{
    use(plays(1));
    showCoachHome();
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    home->selectDay(at(5, 0));
    home->onResumed();
    settle();
    EXPECT_FALSE(home->selectedDay());
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

// A day picked in the strip is shown by the strip already there (so it can animate); the hero
// card is not made anew.
TEST_F(HomeScreensTest, PickingADayKeepsTheHeroAndItsStrip)
{
    use(plays(2));
    showCoachHome();
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    CoachHomeCard* hero = home->heroCard();
    auto* strip = dynamic_cast<WeekStrip*>(hero->weekStrip());
    ASSERT_TRUE(strip);
    home->selectDay(at(5, 0));
    settle();
    EXPECT_EQ(home->heroCard(), hero);
    EXPECT_EQ(strip->selectedDay(), at(5, 0));
    EXPECT_EQ(strip->footerText(), QStringLiteral("New session on Thursday"));
    home->selectDay(at(5, 0));
    settle();
    EXPECT_EQ(home->heroCard(), hero);
    EXPECT_FALSE(strip->selectedDay());
}

// The week follows the clock only when the application comes back: past the midnight between
// Sunday and Monday it stays on the old week until the resumed transition, which moves it on,
// clears the selection and closes the month; "resumed" told again without leaving changes
// nothing.
TEST_F(HomeScreensTest, AResumeAfterMidnightMovesTheWeek)
{
    const DateTime sundayLate = at(8, 23, 50);
    const DateTime mondayEarly = at(9, 0, 10);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    use(plays(2));
    showCoachHome();
    container().notifier(homeFixedNowProvider)->setState(sundayLate);
    container().notifier(focusedWeekProvider)->reset();
    settle();
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    const auto stripWeek = [&] {
        auto* strip = dynamic_cast<WeekStrip*>(home->heroCard()->weekStrip());
        return strip ? strip->week().start : DateTime();
    };
    EXPECT_EQ(stripWeek(), at(2, 0));

    container().notifier(homeFixedNowProvider)->setState(mondayEarly);
    home->selectDay(at(8, 0));
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(stripWeek(), at(2, 0)) << "no resume, no new week";
    EXPECT_EQ(home->selectedDay(), at(8, 0));

    home->toggleMonth();
    AppLifecycle::instance().notify(AppLifecycleState::inactive);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(container().read(focusedWeekProvider).start, at(9, 0));
    EXPECT_FALSE(home->monthOpen());
    EXPECT_EQ(stripWeek(), at(9, 0));
    EXPECT_FALSE(home->selectedDay());
}

TEST_F(HomeScreensTest, TheWelcomeTourStartsAfterTheFade)
{
    use({});
    showCoachHome(QStringLiteral("/coach?tour=welcome"));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->tourRequested());
    advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(home->tour());
    advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(home->tour());
    EXPECT_TRUE(home->tour()->isRunning());
    // A guided first run has no lesson card: three stops.
    home->tour()->next();
    home->tour()->next();
    settle();
    ASSERT_TRUE(home->tour());
    EXPECT_EQ(home->tour()->currentStop(), 2);
    home->tour()->next();
    settle();
    EXPECT_TRUE(!home->tour() || !home->tour()->isRunning());
    // The tip never competes with the tour.
    EXPECT_FALSE(valueOf(coachHomeMarkersManagerProvider).discoverTipShown);
}

TEST_F(HomeScreensTest, TheDiscoverTipNeedsAPlayAndShowsOnce)
{
    use(plays(1));
    showCoachHome();
    advance(std::chrono::milliseconds(700));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(home->tour());
    EXPECT_TRUE(home->tour()->isRunning());
    EXPECT_TRUE(valueOf(coachHomeMarkersManagerProvider).discoverTipShown);
    home->tour()->leaveTour();
    router->go(QStringLiteral("/player"));
    settle();
    router->go(QStringLiteral("/coach"));
    advance(std::chrono::milliseconds(700));
    home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->tour());
}

TEST_F(HomeScreensTest, TheDiscoverTipWaitsForTheTutorialFlagsToBeRead)
{
    use(plays(1));
    showCoachHome();
    // The flags read again (a change of role, a reset): the tip waits for them.
    container().notifier(tutorialCompletionLoadedProvider)->setState(false);
    advance(std::chrono::milliseconds(700));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->tour());
    EXPECT_FALSE(valueOf(coachHomeMarkersManagerProvider).discoverTipShown);
    container().notifier(tutorialCompletionLoadedProvider)->setState(true);
    settle();
    ASSERT_TRUE(home->tour());
    EXPECT_TRUE(home->tour()->isRunning());
}

TEST_F(HomeScreensTest, ANewCoachGetsNoDiscoverTip)
{
    use({});
    showCoachHome();
    advance(std::chrono::milliseconds(700));
    auto* home = find<CoachWelcomeScreenV2>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->tour());
}

// The sync banner keeps its room outside: above it on the coach's home, below it on the
// player's.
TEST_F(HomeScreensTest, TheSyncBannerKeepsItsRoomAboveOnTheCoachsHome)
{
    use({});
    showCoachHome();
    advance(std::chrono::milliseconds(700));
    auto* banner = find<SyncLockedBanner>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->insets(), QMargins(0, 12, 0, 0));
    // The update notice stands in the opening column right under it, scrolling with the page.
    auto* update = find<UpdateNoticeBanner>();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->parentWidget(), banner->parentWidget());
    const QBoxLayout* pair = qobject_cast<QBoxLayout*>(banner->parentWidget()->layout());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->indexOf(update), pair->indexOf(banner) + 1);
    EXPECT_TRUE(banner->parentWidget()->parentWidget()->objectName() == "syncLocked");
}

TEST_F(HomeScreensTest, TheSyncBannerKeepsItsRoomBelowOnThePlayersHome)
{
    use({});
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    auto* banner = find<SyncLockedBanner>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->insets(), QMargins(0, 0, 0, 12));
    // The update notice right under it, in the page's column.
    auto* update = find<UpdateNoticeBanner>();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->parentWidget(), banner->parentWidget());
    const QBoxLayout* pair = qobject_cast<QBoxLayout*>(banner->parentWidget()->layout());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->indexOf(update), pair->indexOf(banner) + 1);
    EXPECT_EQ(banner->parentWidget()->parentWidget()->objectName(), "syncLocked");
}

TEST_F(HomeScreensTest, ANewPlayerSeesTheTrackAndTheInvitation)
{
    use({});
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(find<PlayerWelcomeScreenV2>());
    EXPECT_TRUE(find<PlayerSetupTrack>());
    EXPECT_FALSE(find<PlayerNowCard>());
    auto* invite = find<TeamInvitationCard>();
    ASSERT_TRUE(invite);
    EXPECT_FALSE(invite->isCompact());
    auto* hero = host->findChild<QLabel*>(QStringLiteral("welcome-hero-title"));
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->text(), QStringLiteral("Welcome 👋"));
    buttonNamed(QStringLiteral("track-start"))->click();
    settle();
    EXPECT_TRUE(location().contains(QStringLiteral("tutorialId=explore_strategy")))
        << qPrintable(location());
}

// Until the library and the markers are read nothing tells a new player from a returning one:
// the home waits with the now card's placeholder, not the first run's track and greeting.
TEST_F(HomeScreensTest, APlayerHomeStillReadingShowsThePlaceholderNotTheFirstRun)
{
    overrideWith(homeFixedNowProvider.overrideWithValue(kNow));
    const Completer<MetadataList> read;
    overrideWith(strategiesMetadataCacheProvider.overrideWith(
        [read] { return std::make_shared<UnreadPlays>(read); }));
    overrideWith(currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
    overrideWith(mergedSessionsProvider.overrideWithValue(std::vector<ScheduledSession> {}));
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(find<PlayerWelcomeScreenV2>());
    EXPECT_FALSE(find<PlayerSetupTrack>());
    EXPECT_FALSE(find<WelcomeHeroSection>());
    EXPECT_TRUE(find<TeamInvitationCard>()) << "a player with no team is invited at once";
    auto* card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->height(), PlayerNowCard::kLoadingHeight);
    read.complete(MetadataList {});
    settle();
}

// A team whose load ends when the test says so.
class LoadingTeamOf final : public CurrentTeam {
public:
    explicit LoadingTeamOf(Completer<std::optional<Team>> loaded)
        : m_loaded(std::move(loaded))
    {
    }
    Task<std::optional<Team>> build() override { return m_loaded.task(); }

private:
    Completer<std::optional<Team>> m_loaded;
};

// A team that fails to load.
class FailedTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        return Task<std::optional<Team>>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    }
};

// While the team loads and when it failed, the player counts as having none: the invitation
// shows; the coming sessions stand under the now card whatever it shows.
void expectInvitationAndStrip(const QWidget* host)
{
    auto* card = findWidget<PlayerNowCard>(host);
    ASSERT_TRUE(card);
    EXPECT_TRUE(findWidget<TeamInvitationCard>(host));
    auto* strip = findWidget<UpcomingSessionsStrip>(host);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(card->isAncestorOf(strip));
}

TEST_F(HomeScreensTest, APlayerWhoseTeamFailedIsInvitedAndSeesTheStrip)
{
    otherTeam = [] { return std::make_shared<FailedTeam>(); };
    use(plays(3));
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    expectInvitationAndStrip(host.get());
}

TEST_F(HomeScreensTest, APlayerWhoseTeamStillLoadsIsInvitedAndSeesTheStrip)
{
    const Completer<std::optional<Team>> loaded;
    otherTeam = [loaded] { return std::make_shared<LoadingTeamOf>(loaded); };
    use(plays(3));
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    expectInvitationAndStrip(host.get());
    loaded.complete(std::nullopt);
    settle();
}

TEST_F(HomeScreensTest, APlayerWithPlaysResumesTheLatest)
{
    use(plays(8));
    showPlayerHome();
    auto* card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleText(), QStringLiteral("Play 0"));
    auto* recent = find<RecentStrategiesRow>();
    ASSERT_TRUE(recent);
    // Six others, and "View All" since the library holds more.
    EXPECT_EQ(recent->plays().size(), 6u);
    EXPECT_EQ(recent->plays().front().id(), QStringLiteral("p1"));
    auto* viewAll = recent->findChild<QPushButton*>(QStringLiteral("recent-view-all"));
    ASSERT_TRUE(viewAll);
    EXPECT_EQ(viewAll->property("buttonKind").toString(), "text");
    EXPECT_TRUE(find<PlayerSetupRail>());
    buttonNamed(QStringLiteral("now-cta"))->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/strategy-editor?id=p0&autoPlay=true"));
}

// Far enough from now that whichever clock stamps the player's last look, it lies between.
constexpr int kLater = 24 * 800;

// A play shared with the team `hours` after now, archived when asked.
TeamStrategy teamPlay(const char* id, int hours, bool archived = false)
{
    return TeamStrategy(TeamStrategy::Fields { .id = QString::fromLatin1(id),
        .teamId = QStringLiteral("team-1"),
        .sharedAt = DateTime::now().addMicroseconds(int64_t(hours) * 3600 * 1000000),
        .status = archived ? TeamStrategyStatus::archived : TeamStrategyStatus::active });
}

// A team player without plays of their own: the team's plays lead the now card, new ones (shared
// after the player last looked, archived ones never) before the playbook.
// A published team plan of one play, tomorrow: the player's lead plan.
TrainingPlan leadPlan()
{
    return TrainingPlan(TrainingPlan::Fields { .id = QStringLiteral("plan-1"),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Saturday"),
        .items
        = { TrainingPlanItem(TrainingPlanItem::Fields { .teamStrategyId = QStringLiteral("s1") }) },
        .status = TrainingPlanStatus::published,
        .scheduledAt = kNow.addMicroseconds(int64_t(26) * 3600 * 1000000) });
}

// Team plays that fail before they ever had a value, or team plans that do, leave the now card
// waiting rather than telling a member who has a library to resume it.
class FailedTeamPlays final : public TeamStrategies {
public:
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    }
};

class NeverLoaded : public HomeScreensTest, public ::testing::WithParamInterface<bool> { };

TEST_P(NeverLoaded, TeamPlaysOrPlansKeepTheNowCardWaiting)
{
    const bool playsFail = GetParam();
    if (playsFail) {
        otherTeam = [] { return std::make_shared<StudyTeam>(); };
        use(plays(2));
        overrideWith(teamStrategiesProvider.overrideWith(
            [] { return std::make_shared<FailedTeamPlays>(); }));
        overrideWith(trainingPlansProvider.overrideWithValue({}));
    } else {
        use(plays(2), {}, true, { teamPlay("t1", 2) });
        overrideWith(trainingPlansProvider.overrideWith([](state::Ref&) {
            return Task<std::vector<TrainingPlan>>::failed(
                std::make_exception_ptr(StateError(QStringLiteral("offline"))));
        }));
    }
    showPlayerHome();
    advance(std::chrono::milliseconds(700));
    auto* card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->height(), PlayerNowCard::kLoadingHeight);
}

// The team's plays, then its plans.
INSTANTIATE_TEST_SUITE_P(Failed, NeverLoaded, ::testing::Values(true, false));

TEST_F(HomeScreensTest, TheTeamsPlaysLeadThePlayersNowCard)
{
    use({}, {}, true,
        { teamPlay("t1", kLater), teamPlay("t2", kLater), teamPlay("t3", -kLater),
            teamPlay("t4", kLater, true) });
    overrideWith(trainingPlansProvider.overrideWithValue({}));
    showPlayerHome();
    await(container().notifier(playerHomeMarkersManagerProvider)->skipTutorials());
    settle();
    auto* card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleText(), QStringLiteral("Team Strategies")) << "never looked: nothing new";
    EXPECT_EQ(card->buttonText(), QStringLiteral("Open team playbook"));

    await(container().notifier(playerHomeMarkersManagerProvider)->markTeamContentSeen());
    settle();
    card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleText(), QStringLiteral("2 new strategies"));
    buttonNamed(QStringLiteral("now-cta"))->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/team/strategies"));
}

// "Scan a code" on the now card and the rail's step left both open the play import dialog; one
// closed without a play reloads nothing.
class PlayerImportTest : public HomeScreensTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PlayerImportTest, ScanACodeAndTheRailsAddPlaysOpenTheImport)
{
    const bool team = GetParam();
    // A team whose one play is archived has given the player none of its plays yet.
    use({}, {}, team, { teamPlay("t1", -2, true) });
    overrideWith(trainingPlansProvider.overrideWithValue(
        team ? std::vector<TrainingPlan> { leadPlan() } : std::vector<TrainingPlan> {}));
    overrideWith(planStudyStandingProvider.overrideWith([](state::Ref&, const QString&) {
        return Task<StudyStanding>::ready(StudyStanding { 0, StudyStage::toStudy, 2 });
    }));
    showPlayerHome();
    await(container().notifier(playerHomeMarkersManagerProvider)->skipTutorials());
    settle();
    QPushButton* button
        = buttonNamed(team ? QStringLiteral("rail-todo") : QStringLiteral("now-cta"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    const int reads = *libraryReads;
    button->click();
    settle();
    auto* dialog = findWidget<ImportStrategyDialog>(host.get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Closed with Escape, without a play.
    auto* barrier = host->findChild<QWidget*>(QStringLiteral("ModalBarrier"));
    ASSERT_TRUE(barrier);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(barrier, &escape);
    for (int frame = 0; frame < 40; ++frame)
        advance(std::chrono::milliseconds(16));
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("player-welcome"));
    EXPECT_EQ(location(), QStringLiteral("/player"));
    EXPECT_EQ(*libraryReads, reads);
}

// The collect card alone, and the rail over the team's plan.
INSTANTIATE_TEST_SUITE_P(Ways, PlayerImportTest, ::testing::Values(false, true));

// "Ask my coach" shows the message in the share sheet, not silently on the clipboard.
TEST_F(HomeScreensTest, AskMyCoachOpensTheShareSheetWithTheMessage)
{
    use({});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    showPlayerHome();
    buttonNamed(QStringLiteral("ask-my-coach"))->click();
    settle();
    auto* sheet = findWidget<ShareSheetPanel>(host.get());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("can you invite me?")))
        << qPrintable(texts.join(u'|'));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// F5, the wheel or a drag at the top read the library again.
TEST_F(HomeScreensTest, F5OrAPullReloadsThePlayerHome)
{
    use(plays(2));
    showPlayerHome();
    auto* home = find<PlayerWelcomeScreenV2>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(home->pull());
    const int reads = *libraryReads;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(home, &press);
    settle();
    EXPECT_EQ(*libraryReads, reads + 1);
    EXPECT_EQ(find<PlayerNowCard>()->titleText(), QStringLiteral("Play 0"));
}

// The hero follows the study while the home stays shown under it: a watched play, then the
// check due, turn its progress and its action.
TEST_F(HomeScreensTest, TheStudyHeroFollowsTheStandingWhileTheHomeIsShown)
{
    use(plays(2), {}, true);
    overrideWith(trainingPlansProvider.overrideWithValue({ leadPlan() }));
    auto standing = std::make_shared<StudyStanding>(StudyStanding { 0, StudyStage::toStudy, 2 });
    overrideWith(planStudyStandingProvider.overrideWith(
        [standing](state::Ref&, const QString&) -> Task<StudyStanding> {
            return Task<StudyStanding>::ready(*standing);
        }));
    showPlayerHome();
    settle();
    const struct {
        StudyStanding standing;
        const char* action;
    } steps[] = { { { 0, StudyStage::toStudy, 2 }, "Enter study mode" },
        { { 1, StudyStage::inProgress, 2 }, "Continue studying" },
        { { 2, StudyStage::toCheck, 2 }, "Take the check" } };
    for (const auto& step : steps) {
        *standing = step.standing;
        container().invalidate(planStudyStandingProvider(QStringLiteral("plan-1")));
        settle();
        QPushButton* action = buttonNamed(QStringLiteral("plan-study-hero-action"));
        ASSERT_TRUE(action) << step.action;
        EXPECT_EQ(action->text(), QString::fromUtf8(step.action));
        const auto* hero = find<PlanStudyHero>();
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->values().progressText,
            QStringLiteral("%1 of 2 strategies studied").arg(step.standing.done));
    }
}

// With high contrast a recent play's card rests at the theme's card elevation, its shadow cast
// round it so that its picture stays where it is; the usual themes raise it on hover only.
TEST_F(HomeScreensTest, APreviewCardRestsRaisedInHighContrastOnly)
{
    use(plays(3), {});
    showCoachHome();
    auto* recent = find<RecentStrategiesRow>();
    ASSERT_TRUE(recent);
    auto* card = findWidget<StrategyPreviewCard>(recent);
    ASSERT_TRUE(card);
    const QRect picture = card->pictureRect();
    EXPECT_TRUE(!card->shadow() || card->shadow()->shadows().empty());
    const ScopedContrast scoped(true);
    ASSERT_TRUE(card->shadow());
    EXPECT_FALSE(card->shadow()->shadows().empty());
    EXPECT_EQ(card->pictureRect(), picture);
}

// The study hero is the theme's card with high contrast: outlined and raised.
TEST_F(HomeScreensTest, TheStudyHeroIsOutlinedInHighContrastOnly)
{
    use(plays(2), {}, true);
    overrideWith(trainingPlansProvider.overrideWithValue({ leadPlan() }));
    overrideWith(planStudyStandingProvider.overrideWith(
        [](state::Ref&, const QString&) -> Task<StudyStanding> {
            return Task<StudyStanding>::ready(StudyStanding { 0, StudyStage::toStudy, 2 });
        }));
    showPlayerHome();
    settle();
    auto* hero = const_cast<PlanStudyHero*>(find<PlanStudyHero>());
    ASSERT_TRUE(hero);
    EXPECT_FALSE(outlinedAsCard(hero));
    const ScopedContrast scoped(true);
    EXPECT_TRUE(outlinedAsCard(hero));
}

// The lead plan's questions take the now card once its study is finished and any are due.
struct LeadPlanCase {
    StudyStage stage;
    int64_t due;
    const char* title;
    const char* button;
    const char* opens;
};

class LeadPlanHomeTest : public HomeScreensTest,
                         public ::testing::WithParamInterface<LeadPlanCase> { };

TEST_P(LeadPlanHomeTest, TheNowCardFollowsTheLeadPlansStudyAndQuestionsDue)
{
    const LeadPlanCase& c = GetParam();
    use(plays(2), {}, true);
    overrideWith(trainingPlansProvider.overrideWithValue({ leadPlan() }));
    const StudyStanding standing { 1, c.stage, 1 };
    overrideWith(planStudyStandingProvider.overrideWith(
        [standing](state::Ref&, const QString&) -> Task<StudyStanding> {
            return Task<StudyStanding>::ready(standing);
        }));
    const exercises::DueSummary due { c.due, c.due > 0 ? std::optional(kNow) : std::nullopt };
    overrideWith(exercisesDueProvider.overrideWith(
        [due](state::Ref&, const QString&) -> Task<exercises::DueSummary> {
            return Task<exercises::DueSummary>::ready(due);
        }));
    showPlayerHome();
    settle();
    auto* card = find<PlayerNowCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleText(), QString::fromUtf8(c.title));
    EXPECT_EQ(card->buttonText(), QString::fromUtf8(c.button));
    // The study hero stands in the card's place with its own action.
    QPushButton* action = buttonNamed(QStringLiteral("now-cta"));
    if (!action)
        action = buttonNamed(QStringLiteral("plan-study-hero-action"));
    ASSERT_TRUE(action);
    action->click();
    settle();
    EXPECT_EQ(location(), QString::fromUtf8(c.opens));
}

INSTANTIATE_TEST_SUITE_P(Cases, LeadPlanHomeTest,
    ::testing::Values(LeadPlanCase { StudyStage::finished, 2, "2 exercises due",
                          "Start · about 3 min", "/exercises/plan-1?from=home" },
        LeadPlanCase { StudyStage::finished, 1, "1 exercise due", "Start · about 3 min",
            "/exercises/plan-1?from=home" },
        // Nothing due: the card goes on to the player's own plays.
        LeadPlanCase {
            StudyStage::finished, 0, "Play 0", "Resume", "/strategy-editor?id=p0&autoPlay=true" },
        // Not studied through yet: the study comes first, whatever is due.
        LeadPlanCase { StudyStage::toCheck, 3, "Saturday", "Take the check", "/study/plan-1" }));

} // namespace
} // namespace velmora::testing
