/*
 * Builds the coach's home page as a column of named sections and keeps it in step with the app's
 * providers. A rebuild reads the providers into one Inputs value and passes it to the build
 * methods, which derive a text key from what they show and replace their section only when that
 * key has changed. The selected day and the open month are kept in the screen itself, so changing
 * them from the strip calls rebuildNow() directly. The first show starts a coroutine that waits
 * out the fade, then runs the requested welcome tour or considers the discover tip. Coroutines
 * copy a shared alive flag, cleared by the destructor, and test it after a wait before using the
 * screen again.
 */
#include "presentation/screens/home/coach_welcome_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/animation/curves.h"
#include "core/async/scheduler.h"
#include "core/platform/app_lifecycle.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/home/coach_home_focus_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "domain/analytics/analytics_events.h"
#include "domain/home/coach_home_focus.h"
#include "domain/home/home_texts.h"
#include "presentation/analytics/tour_analytics.h"
#include "presentation/analytics/track_on_show.h"
#include "presentation/helpers/library_open.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/providers/team/study/coach_home_study.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/home/home_sections.h"
#include "presentation/screens/home/month_calendar_section.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/services/create_strategy_flow.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/language_follower.h"
#include "presentation/widgets/foundation/team_chip.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/home/messages/app_message_card.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/planner/plan_target_sheet.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/tutorial/card_style.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/update/update_widgets.h"

#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A card of the home as a stop of the welcome tour: rounded, 4 px of room, and either the first
// stop's Next or the last one's Previous. Reaching for the card leaves a running tour.
void markTourStop(QWidget* card, const QString& key, const char* title, const char* text,
    double radius, bool first)
{
    ThemedShowcase::Settings stop;
    stop.showcaseKey = key;
    stop.title = homeText(title);
    stop.description = homeText(text);
    stop.shape = TourHighlightShape { TourHighlightShape::Kind::roundedRectangle, radius };
    stop.targetPadding = QMargins(4, 4, 4, 4);
    stop.showNext = first;
    stop.showPrevious = !first;
    stop.blockTarget = true;
    new ThemedShowcase(card, std::move(stop));
    ShowcaseWithDismiss::endOnPointerDown(card);
}

// Upper bound on the plays asked of recentActivePlays() for the recent row.
constexpr std::size_t kRecentLimit = 10;
// Height at normal text size; buildPlays() scales it with the reader's text factor.
constexpr int kCarouselHeight = 180;

// Joins the session's fields into one comparable string, so a change in any of them remakes the
// sections that include it. Missing minutes are written as -1, which keeps "no duration" apart
// from a duration of 0. A further session field shown on the page has to be added here, or a
// change in it alone would leave the old widget standing.
QString sessionKey(const ScheduledSession& s)
{
    return s.id + u'|' + s.name + u'|' + QString::number(s.start.microsecondsSinceEpoch) + u'|'
        + QString::number(int(s.source)) + u'|' + QString::number(s.itemCount) + u'|'
        + QString::number(s.minutes.value_or(-1)) + u'|' + QString::number(s.isDraft);
}

// An absent number becomes "-", so "not known yet" and 0 give different keys and the section is
// remade when the number arrives.
QString optionalKey(const std::optional<int64_t>& value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Starts with the index of the variant's alternative, so kinds that add no data of their own still
// differ from each other. The data of the kinds handled below follows it.
QString coachFocusKey(const CoachHomeFocus& focus)
{
    QString key = QString::number(focus.index());
    if (const auto* soon = std::get_if<coach::FocusSessionSoon>(&focus)) {
        // With 3 of 12 players studied and no ready count, the part after the session reads
        // "|3/12-"; without a tally it reads "|--".
        key += sessionKey(soon->session) + u'|'
            + (soon->tally ? QString::number(soon->tally->studied) + u'/'
                        + QString::number(soon->tally->total)
                           : QStringLiteral("-"))
            + optionalKey(soon->readyCount);
    } else if (const auto* drafts = std::get_if<coach::FocusDraftsToPublish>(&focus)) {
        key += QString::number(drafts->count) + optionalKey(drafts->memberCount)
            + optionalKey(drafts->playerCount);
    } else if (const auto* empty = std::get_if<coach::FocusEmptySession>(&focus)) {
        key += sessionKey(empty->session);
    } else if (const auto* plan = std::get_if<coach::FocusPlanNextSession>(&focus)) {
        key += QString::number(plan->playCount) + optionalKey(plan->memberCount)
            + optionalKey(plan->playerCount);
    }
    return key;
}

// Depends on the order of the list as well as on id, name and time, so renaming, editing or
// reordering a play changes it. A play that was never modified counts with its creation time. An
// empty list gives an empty string, to which the caller adds a prefix.
QString coachPlaysKey(const std::vector<StrategyMetadata>& plays)
{
    QString key;
    for (const StrategyMetadata& play : plays)
        key += play.id() + u':' + play.name() + u':'
            + QString::number(play.modifiedAt().value_or(play.createdAt()).microsecondsSinceEpoch)
            + u';';
    return key;
}

} // namespace

// What one rebuild read from the holders.
struct CoachWelcomeScreenV2::Inputs {
    CoachHomeFocus focus;
    // True only while the focus is FocusFirstPlay; it switches the page to example content and
    // leaves out the week strip and the agenda.
    bool firstRun = false;
    state::AsyncValue<MetadataList> plays = state::AsyncValue<MetadataList>::loading();
    // While this is false, offer and progress keep their defaults and must not be taken as an
    // answer.
    bool lessonReady = false;
    std::optional<LessonOffer> offer;
    TutorialProgress progress;
    // Unset until the markers have loaded, which is different from loaded markers with nothing
    // set.
    std::optional<CoachHomeMarkers> markers;
    bool guest = false;
    std::optional<QString> firstName;
    std::optional<QString> teamName;
    QString activityId;
    PlannerWeek week;
    std::vector<ScheduledSession> weekSessions;
    std::vector<ScheduledSession> allSessions;
    std::optional<AppMessage> messageCard;
    // The clock is read once per rebuild, so the sections agree on today even if midnight passes
    // while they are being built.
    DateTime now;
};

// Sets up the fixed frame (scroll area, section slots, tour, bottom bar, observers) and then fills
// it with a first rebuild. The router may be null: the bottom bar is then left out and navigation
// requests do nothing.
CoachWelcomeScreenV2::CoachWelcomeScreenV2(state::ProviderContainer& container,
    routing::AppRouter* router, bool tourRequested, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_tourRequested(tourRequested)
{
    setObjectName(QStringLiteral("coach-welcome-screen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QVBoxLayout* column = nullptr;
    m_scroll = makeHomePage(this, QStringLiteral("coach-home-body"), m_fade, m_fadeTick, column);
    // These names are the slots that rebuild() and the build methods fill. A name passed to fill()
    // has to be in this list; "tourTexts" is absent because it is only used as a change key and
    // has no widget.
    m_sections = std::make_unique<HomeSections>(column->parentWidget(), column,
        std::initializer_list<const char*> { "greeting", "syncLocked", "notice", "claim",
            "tutorial", "hero", "agenda", "plays", "messageCard" });
    // The stretch takes up spare height, so a page with few sections stays at the top instead of
    // spreading out.
    column->addStretch(1);
    outer->addWidget(m_scroll, 1);
    ShowcaseWithDismiss::Config tour;
    tour.keys = { heroKey, navigationKey, discoverKey, tutorialKey };
    for (const QString& key : tour.keys)
        tour.dismissPositions[key]
            = { DismissButtonPosition::Alignment::topRight, QMargins(0, 16, 16, 0) };
    tour.analytics = std::make_shared<TourAnalytics>(analytics::TourId::welcome);
    m_showcase = new ShowcaseWithDismiss(this, std::move(tour));
    if (m_router) {
        // The bar goes into the outer layout, beside the scroll area rather than inside it, so it
        // stays in place while the page scrolls.
        m_nav = new AppBottomNav(container, *m_router, 0, this);
        outer->addWidget(m_nav);
    }

    // The sync-locked banner with the update notice, and the in-app notice, decide themselves
    // whether they show.
    m_resumed = AppLifecycle::instance().current() == AppLifecycleState::resumed;
    m_lifecycle = AppLifecycle::instance().observe([this](AppLifecycleState state) {
        // Compared before m_resumed is overwritten on the next line. Only a change from another
        // state to resumed counts; a repeated resumed report would otherwise clear the coach's
        // selected day.
        const bool back = state == AppLifecycleState::resumed && !m_resumed;
        m_resumed = state == AppLifecycleState::resumed;
        if (back)
            onResumed();
    });
    // The sections read their texts as they are made; another language makes them anew.
    followLanguage(this, [this] { rebuildNow(); });
    // Has to come after m_sections and m_nav are set, since rebuild() uses both.
    rebuildNow();
}

// The alive flag is cleared before the waiting completer is completed. Completing it lets
// offerDiscoverTip() run on, and it must then find the flag false and return without using the
// screen. The isReady() test avoids completing the same wait twice.
CoachWelcomeScreenV2::~CoachWelcomeScreenV2()
{
    *m_alive = false;
    // A tip still waiting for the completion flags ends with the screen.
    if (m_completionLoaded && !m_completionLoaded->task().isReady())
        m_completionLoaded->complete();
}

// These keys tie a tour step to its target. The hero and tutorial keys are attached to their cards
// by markTourStop(), the two navigation keys through the bottom bar's setTourTargets().
const QString CoachWelcomeScreenV2::heroKey = QStringLiteral("coach-home-card");
const QString CoachWelcomeScreenV2::navigationKey = QStringLiteral("home-navigation");
const QString CoachWelcomeScreenV2::discoverKey = QStringLiteral("home-navigation-discover");
const QString CoachWelcomeScreenV2::tutorialKey = QStringLiteral("coach-tutorial-card");

// Null until a tour or the discover tip has started. Nothing here sets m_tourStarted back, so the
// result stays non-null after the tour has ended.
ShowcaseWithDismiss* CoachWelcomeScreenV2::tour() const
{
    return m_tourStarted ? m_showcase : nullptr;
}

// Can run many times for one screen, for example when the coach comes back to it. The study
// figures are refreshed on each show, while the arrival sequence runs only on the first.
void CoachWelcomeScreenV2::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // Another home further down the stack may hold the study figures from before: the players
    // may have studied meanwhile.
    refreshStudyTally(container());
    if (m_arrived)
        return;
    m_arrived = true;
    // The welcome tour when the route asks for it; the discover tip never competes with it.
    afterArrival().then([](const Task<void>& done) { (void)done.error(); });
}

Task<void> CoachWelcomeScreenV2::afterArrival()
{
    // A local copy, because the coroutine may outlive the screen and could not read the member
    // then.
    const auto alive = m_alive;
    // Waits as long as the page's fade, so a tour does not begin on a page that is still fading
    // in.
    co_await Scheduler::current().delay(kFadeDuration);
    if (!*alive)
        co_return;
    if (m_tourRequested) {
        startTour(true);
        co_return;
    }
    try {
        co_await offerDiscoverTip();
    } catch (...) {
        // The tip is a nicety: any failure shows nothing.
    }
}

// Asks isHidden() rather than isVisible(): the second is also false while a parent is not on view,
// which says nothing about whether the section itself has a card.
bool CoachWelcomeScreenV2::lessonCardShows() const
{
    const QWidget* holder = m_sections->holder("tutorial");
    return holder && !holder->isHidden();
}

// Passes several gates in turn: the tip was not shown before, the library has loaded, the
// completion flags have loaded, and the coach has a play or a finished lesson. Any gate that fails
// ends it silently, and a load that throws is caught in afterArrival().
Task<void> CoachWelcomeScreenV2::offerDiscoverTip()
{
    const auto alive = m_alive;
    state::ProviderContainer& held = container();
    Task<CoachHomeMarkers> readingMarkers = held.readFuture(coachHomeMarkersManagerProvider);
    const CoachHomeMarkers markers = co_await readingMarkers;
    if (!*alive || markers.discoverTipShown)
        co_return;
    Task<MetadataList> readingPlays = held.readFuture(strategiesMetadataCacheProvider);
    const MetadataList plays = co_await readingPlays;
    if (!*alive)
        co_return;
    // The tutorial progress is judged once every completion flag has been read.
    if (!held.read(tutorialCompletionLoadedProvider)) {
        // The completer is shared by the listener below, which completes it when the flags load,
        // and by the destructor, which completes it if the screen goes first. Whichever comes
        // second finds the task ready and leaves it alone.
        const Completer<void> loaded;
        m_completionLoaded = loaded;
        // Kept in a local so the subscription lasts across the wait that follows.
        const auto keep
            = held.listen(tutorialCompletionLoadedProvider, [loaded](const auto&, const bool& now) {
                  if (now && !loaded.task().isReady())
                      loaded.complete();
              });
        co_await loaded.task();
        if (!*alive)
            co_return;
        // The wait is over, so the destructor has nothing left to complete.
        m_completionLoaded.reset();
    }
    // Deleted plays stay in the metadata list and must not count. With two plays, both deleted,
    // and no finished lesson the tip is withheld; one finished lesson is enough to offer it.
    const bool anyPlay = std::any_of(
        plays.begin(), plays.end(), [](const StrategyMetadata& play) { return !play.deletedAt(); });
    if (!anyPlay && held.read(tutorialProgressProvider).completed <= 0)
        co_return;
    // Recorded before the tip starts and without waiting for the write. A failed write is dropped
    // and does not hold the tip back.
    held.notifier(coachHomeMarkersManagerProvider)
        ->markDiscoverTipShown()
        .then([](const Task<void>& done) { (void)done.error(); });
    startTour(false);
}

// Runs at most one tour in the life of a screen; a second call returns at once. The welcome tour
// walks through several stops, the tip shows the discover stop alone.
void CoachWelcomeScreenV2::startTour(bool welcome)
{
    if (m_tourStarted)
        return;
    // Also stops rebuild() from replacing the bottom bar's tour targets while they are in use.
    m_tourStarted = true;
    if (!welcome) {
        // Passes its own analytics, so the tip is not counted under the welcome tour set in the
        // constructor.
        m_showcase->start(
            { discoverKey }, std::make_shared<TourAnalytics>(analytics::TourId::discoverTip));
        return;
    }
    QStringList keys { heroKey, navigationKey, discoverKey };
    // The lesson card is not on every home. Its stop is added only when the card is there, as the
    // tour would otherwise lead to a missing target.
    if (lessonCardShows())
        keys.append(tutorialKey);
    m_showcase->start(keys);
}

// Has to run before the router is asked for "coach-welcome". Screens made through this factory
// always have a router, since its address is taken from a reference.
void CoachWelcomeScreenV2::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("coach-welcome"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new CoachWelcomeScreenV2(router.container(), &router,
                arguments.value(QStringLiteral("startWelcomeTour")).toBool(), parent);
        });
}

// A fixed time from the provider takes the place of the real clock when one is set.
DateTime CoachWelcomeScreenV2::now() const
{
    return container().read(homeFixedNowProvider).value_or(DateTime::now());
}

// Gathers the inputs first and builds afterwards, so the sections work from the same values. It
// may run often: a section whose key is unchanged keeps its widget, and with it any scroll
// position or animation.
void CoachWelcomeScreenV2::rebuild()
{
    // The set of watched providers varies between runs, for instance with the first-run flag and
    // the loaded state, so the old watches are dropped before new ones are made.
    clearWatches();
    Inputs in;
    in.now = now();
    in.focus = watch(coachHomeStudyFocusProvider);
    in.firstRun = std::holds_alternative<coach::FocusFirstPlay>(in.focus);
    in.plays = watch(strategiesMetadataCacheProvider);
    // The value is not used; the watch is there so that a change in the completion flags rebuilds
    // the page.
    watch(tutorialCompletionProvider);
    const auto markers = watch(coachHomeMarkersManagerProvider);
    in.markers = markers.value();
    // The offer is known once the library and the lesson flags have loaded.
    in.lessonReady = in.plays.hasValue() && watch(tutorialCompletionLoadedProvider);
    if (in.lessonReady) {
        in.progress = watch(tutorialProgressProvider);
        // While the markers are still loading, the skipped flag is passed as unknown rather than
        // as false, so coachLessonOffer() can tell the two apart.
        in.offer = coachLessonOffer(in.firstRun,
            in.markers ? std::optional<bool>(in.markers->tutorialsSkipped) : std::nullopt,
            in.progress.suggestionId);
    }
    const auto auth = watch(authProvider);
    if (auth.value()) {
        const AuthStatus status = auth.value()->status;
        // An unverified account counts as signed in. Without an auth value guest stays false, so
        // the claim prompt does not appear to someone whose sign-in is still being read.
        in.guest = status != AuthStatus::authenticated && status != AuthStatus::unverified;
        if (auth.value()->user)
            in.firstName = firstNameOf(auth.value()->user->displayName);
    }
    const auto team = watch(currentTeamProvider);
    // Two tests are needed: the provider may have no value yet, and a loaded value may still hold
    // no team.
    if (team.value() && *team.value())
        in.teamName = (*team.value())->decryptedName();
    in.activityId = watch(selectedActivityProvider).value_or(QStringLiteral("rugby"));
    in.week = watch(focusedWeekProvider);
    in.weekSessions = watch(focusedWeekSessionsProvider);
    const auto merged = watch(mergedSessionsProvider);
    // A list that is loading or has failed without a value is treated as having no sessions.
    in.allSessions = merged.value().value_or(std::vector<ScheduledSession> {});
    in.messageCard = watch(appMessageCardProvider(in.firstRun));

    // The tour's texts are read as its stops are made: anew in another language, unless it runs.
    if (m_nav && !m_tourStarted && m_sections->changed("tourTexts", QString())) {
        m_nav->setTourTargets({ navigationKey, homeText("navigation.navOverview"),
                                  homeText("navigation.navOverviewDesc") },
            { discoverKey, homeText("navigation.discoverHighlight"),
                homeText("navigation.discoverTipDesc") });
    }
    // The key never varies, so ordinary rebuilds keep the banners that were made first.
    if (m_sections->changed("syncLocked", QString()))
        m_sections->fill(
            "syncLocked", syncAndUpdateBanners(container(), m_router, QMargins(0, 12, 0, 0)));
    buildGreeting(in);
    // The banner gets the container and follows its messages itself; only the first-run flag,
    // fixed when it is made, calls for a new one.
    if (m_sections->changed("notice", in.firstRun ? QStringLiteral("1") : QStringLiteral("0"))) {
        m_sections->fill("notice",
            new AppMessageBanner(container(), in.firstRun, {}, { m_router, {} }, {}, nullptr));
    }
    buildClaim(in);
    buildTutorialCard(in);
    buildHero(in);
    buildAgenda(in);
    buildPlays(in);
    buildMessageCard(in);
}

void CoachWelcomeScreenV2::buildGreeting(const Inputs& in)
{
    // The local hour is part of the key because the greeting is given the time. A rebuild at 11:59
    // and one at 12:00 give 11 and 12, so the second makes a new greeting, while two within the
    // same hour share one.
    const QString hour = QString::number(
        QDateTime::fromMSecsSinceEpoch(in.now.millisecondsSinceEpoch()).time().hour());
    if (!m_sections->changed("greeting",
            coachFocusKey(in.focus) + in.firstName.value_or(QString()) + u'|'
                + in.teamName.value_or(QString()) + u'|' + hour))
        return;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new CoachGreeting(in.firstName, in.focus, in.now, row), 1);
    if (in.teamName) {
        layout->addWidget(
            new TeamChip(
                *in.teamName, [this] { go(QStringLiteral("/strategy-browser?tab=team")); }, row),
            0, Qt::AlignTop);
    }
    layout->addWidget(
        new HelpButton(m_router, HelpSource::coachHome, FaqCategory::gettingStarted, row), 0,
        Qt::AlignTop);
    m_sections->fill("greeting", row);
}

void CoachWelcomeScreenV2::buildClaim(const Inputs& in)
{
    // Needs a guest, loaded markers and a claim that is pending or already shown; other claim
    // states leave the section empty.
    const bool shows = in.guest && in.markers
        && (in.markers->claim == ClaimPromptState::pending
            || in.markers->claim == ClaimPromptState::shown);
    const bool pending = shows && in.markers->claim == ClaimPromptState::pending;
    // A shown prompt keeps its card; only a pending one is recorded.
    if (!m_sections->changed("claim", shows ? QStringLiteral("shows") : QString()))
        return;
    if (!shows) {
        m_sections->fill("claim", nullptr);
        return;
    }
    state::ProviderContainer& held = container();
    // Accepting records the outcome and then opens sign-up with an encoded path back to this home.
    // Dismissing only records it: the marker change triggers a rebuild in which shows is false,
    // and that removes the card.
    auto* card = new ClaimPlaybookCard(
        [this, &held] {
            track(analytics::ClaimPrompt(analytics::ClaimPromptOutcome::accepted));
            held.notifier(coachHomeMarkersManagerProvider)
                ->acceptClaim()
                .then([](const Task<void>& done) { (void)done.error(); });
            push(QStringLiteral("/auth?tab=sign-up&return=")
                + routing::encodeComponent(QStringLiteral("/coach")));
        },
        [&held] {
            track(analytics::ClaimPrompt(analytics::ClaimPromptOutcome::dismissed));
            held.notifier(coachHomeMarkersManagerProvider)
                ->dismissClaim()
                .then([](const Task<void>& done) { (void)done.error(); });
        });
    if (!pending) {
        m_sections->fill("claim", card);
        return;
    }
    // Once the card is seen, the marker moves from pending to shown and the page rebuilds. The key
    // is "shows" in both states, so the visible card is not replaced by its own record.
    m_sections->fill("claim",
        new TrackOnShow(analytics::ClaimPrompt(analytics::ClaimPromptOutcome::shown), card,
            QStringLiteral("claim"), [&held] {
                held.notifier(coachHomeMarkersManagerProvider)
                    ->markClaimShown()
                    .then([](const Task<void>& done) { (void)done.error(); });
            }));
}

// Handles only offers that are not guided; a guided one appears in the hero card instead, so the
// two never show the same offer together.
void CoachWelcomeScreenV2::buildTutorialCard(const Inputs& in)
{
    const bool shows = in.lessonReady && in.offer && !in.offer->guided;
    // The progress is part of the key: going from 2 of 5 lessons to 3 of 5 changes the end from
    // "|2/5" to "|3/5" and remakes the card with the new count.
    const QString key = shows ? in.offer->tutorialId + u'|' + QString::number(in.progress.completed)
            + u'/' + QString::number(in.progress.total)
                              : QString();
    if (!m_sections->changed("tutorial", key))
        return;
    if (!shows) {
        m_sections->fill("tutorial", nullptr);
        return;
    }
    const QString id = in.offer->tutorialId;
    const TutorialDisplayInfo info = tutorialInfoFor(id);
    state::ProviderContainer& held = container();
    // Reads null once the screen is destroyed. The dismiss callback hands on this guarded pointer,
    // and its closures hold the container instead of the screen, so they do not depend on the page
    // still being open.
    QPointer<QWidget> self = this;
    auto* card = new CoachTutorialCard(
        info.title, info.icon, in.progress.completed, in.progress.total,
        [this, id] {
            track(analytics::TutorialCardOpen(id));
            if (m_router)
                openTutorial(*m_router, this, id, analytics::TutorialSurface::card);
        },
        [self, &held] {
            track(analytics::TutorialCardDismissed());
            // The order of the closures matters: the first restores the lessons, the second skips
            // them.
            dismissTutorialsWithUndo(
                self,
                [&held]() -> Task<void> {
                    return held.notifier(coachHomeMarkersManagerProvider)->restoreTutorials();
                },
                [&held]() -> Task<void> {
                    return held.notifier(coachHomeMarkersManagerProvider)->skipTutorials();
                })
                .then([](const Task<void>& done) { (void)done.error(); });
        });
    markTourStop(card, tutorialKey, "welcome.coach.getStartedTitle", "welcome.coach.getStartedDesc",
        12.0, false);
    m_sections->fill("tutorial",
        new TrackOnShow(
            analytics::TutorialCardShown(id, in.progress.completed, in.progress.total), card, id));
}

// Works out what the card shows, builds a key from it, and then either updates the existing strip
// or makes a new card. The card holds the week strip, which in turn holds the month when that is
// open, so a change in any of them remakes the whole card.
void CoachWelcomeScreenV2::buildHero(const Inputs& in)
{
    // On a first run the card waits for the guided offer's inputs.
    const CoachHomeFocus shown
        = in.firstRun && !in.lessonReady ? CoachHomeFocus(coach::FocusLoading {}) : in.focus;
    // Part of the key on its own, since the guided offer can come or go while the focus stays the
    // same.
    const bool guided = in.offer && in.offer->guided;
    // Tests shown rather than in.focus, so the strip is also left out while the card displays its
    // loading state.
    const bool withStrip = !in.firstRun && !std::holds_alternative<coach::FocusLoading>(shown);
    QString key = coachFocusKey(shown) + (guided ? u'g' : u'-');
    // The days with drafts are handed to the card, so they belong in the key even when no strip is
    // shown.
    const std::vector<DateTime> drafts = futureDraftDays(in.allSessions, in.now);
    for (const DateTime& day : drafts)
        key += QString::number(day.microsecondsSinceEpoch) + u',';
    if (withStrip && m_monthOpen) {
        // The month keeps its own shown month and selection: a day picked in it rebuilds
        // nothing, so only the sessions and today count.
        key += QStringLiteral("month|") + QString::number(WeekStrip::dayKey(in.now)) + u'|';
        for (const ScheduledSession& s : in.allSessions)
            key += sessionKey(s);
    } else if (withStrip) {
        // The selection is not part of it: the strip shown animates to a new one.
        key += QString::number(in.week.start.microsecondsSinceEpoch) + u'|'
            + QString::number(WeekStrip::dayKey(in.now)) + u'|';
        for (const ScheduledSession& s : in.weekSessions)
            key += sessionKey(s);
    }
    // With an unchanged key only the selection can have moved, and the existing strip is told
    // about it. An open month is left alone because it tracks its own selection.
    if (!m_sections->changed("hero", key)) {
        if (auto* shownStrip = m_hero ? dynamic_cast<WeekStrip*>(m_hero->weekStrip()) : nullptr;
            shownStrip && !m_monthOpen)
            shownStrip->setSelectedDay(m_selectedDay);
        return;
    }
    WeekStrip* strip = nullptr;
    if (withStrip) {
        MonthCalendarSection* month = nullptr;
        if (m_monthOpen) {
            // Made before the strip, which receives it as its last argument. A day picked here is
            // only stored in m_selectedDay; toggleMonth() adjusts it when the month closes.
            month = new MonthCalendarSection(in.allSessions, in.now, m_selectedDay,
                { .openSession = [this](const ScheduledSession& s) { openSession(s); },
                    .newSessionOn =
                        [this](std::optional<DateTime> day) {
                            planOn(day).then([](const Task<void>& done) { (void)done.error(); });
                        },
                    .selectDay = [this](std::optional<DateTime> day) { m_selectedDay = day; } });
        }
        // Unlike the month, the strip reports a picked day through selectDay(), which rebuilds so
        // that the agenda follows.
        strip = new WeekStrip(in.week, in.weekSessions, in.now, m_selectedDay,
            { .selectDay = [this](const DateTime& day) { selectDay(day); },
                .openPlanner = [this] { push(QStringLiteral("/planner")); },
                .newSessionOn =
                    [this](const DateTime& day) {
                        planOn(day).then([](const Task<void>& done) { (void)done.error(); });
                    },
                .toggleMonth = [this] { toggleMonth(); } },
            nullptr, month);
    }
    const bool emptySession = std::holds_alternative<coach::FocusEmptySession>(in.focus);
    CoachHomeCard::Actions actions;
    // A session without content opens in its editor, any other in its normal view. The choice is
    // fixed when the card is made, which holds because the focus is part of the key.
    actions.openSession = [this, emptySession](const ScheduledSession& s) {
        emptySession ? editSession(s) : openSession(s);
    };
    actions.seeWho = [this](const ScheduledSession& s) { openSession(s); };
    actions.reviewDrafts = [this] { push(QStringLiteral("/training-plans?filter=draft")); };
    actions.invitePlayers = [this] { push(QStringLiteral("/team/invite")); };
    // Reads m_selectedDay when pressed, not when the card is made. Selecting a day does not remake
    // the card, so a copied value would go stale.
    actions.planSession = [this] {
        planOn(m_selectedDay).then([](const Task<void>& done) { (void)done.error(); });
    };
    actions.newPlay = [this] { newPlay(); };
    // Without a guided offer both actions stay unset.
    if (guided) {
        actions.startGuide = [this] { startGuidedFirstPlay(); };
        actions.skipGuide
            = [this] { skipGuide().then([](const Task<void>& done) { (void)done.error(); }); };
    }
    // Cleared before the old card is replaced, so m_hero does not point at it while the new one is
    // being made and filled in.
    m_hero = nullptr;
    auto* card = new CoachHomeCard(shown, strip, in.now, std::move(actions), drafts);
    markTourStop(
        card, heroKey, "welcome.coach.heroTourTitle", "welcome.coach.heroTourDesc", 20.0, true);
    m_sections->fill("hero", card);
    m_hero = card;
}

void CoachWelcomeScreenV2::buildAgenda(const Inputs& in)
{
    // Hidden on a first run, while the month is open, and in a week without sessions; its key is
    // then empty, so repeated rebuilds do nothing.
    const bool shows = !in.firstRun && !m_monthOpen && !in.weekSessions.empty();
    QString key = shows
        ? (m_selectedDay ? QString::number(WeekStrip::dayKey(*m_selectedDay)) : QStringLiteral("-"))
        : QString();
    if (shows) {
        for (const ScheduledSession& s : in.weekSessions)
            key += sessionKey(s);
    }
    if (!m_sections->changed("agenda", key))
        return;
    if (!shows) {
        m_sections->fill("agenda", nullptr);
        // The row it pointed to has just been removed from the section.
        m_agendaRow = nullptr;
        return;
    }
    auto* row = new ComingUpRow(
        in.weekSessions, in.now, m_selectedDay,
        [this](const ScheduledSession& s) { openSession(s); }, this);
    // A new selection or another number of sessions scrolls on from where the old row stood.
    const std::optional<int> day
        = m_selectedDay ? std::optional<int>(WeekStrip::dayKey(*m_selectedDay)) : std::nullopt;
    // The old row is still in place here, so its offset has to be read before fill() replaces it.
    // Going from 4 sessions to 5 starts from the old offset; a renamed session, with the same day
    // and count, does not.
    if (m_agendaRow && (day != m_agendaDay || in.weekSessions.size() != m_agendaCount))
        row->scrollFrom(m_agendaRow->scrollOffset());
    // Kept for the comparison on the next remake.
    m_agendaDay = day;
    m_agendaCount = in.weekSessions.size();
    m_sections->fill("agenda", row);
    m_agendaRow = row;
}

// Shows one of several states: examples on a first run, nothing while loading, an error panel, or
// the recent plays. The keys start with different words, so moving between states always counts as
// a change.
void CoachWelcomeScreenV2::buildPlays(const Inputs& in)
{
    if (in.firstRun) {
        if (!m_sections->changed("plays", QStringLiteral("examples:") + in.activityId))
            return;
        const QString activity = in.activityId;
        // The entry callback captures the router pointer by itself, as it needs nothing else from
        // the screen.
        routing::AppRouter* router = m_router;
        m_sections->fill("plays",
            new DefaultContentSection(
                container(), activity,
                [router](const DefaultEntry& entry) {
                    if (router)
                        openDefaultEntry(*router, entry, LibrarySurface::home)
                            .then([](const Task<void>& done) { (void)done.error(); });
                },
                [this, activity] { push(libraryPath(activity, LibraryDoor::home)); }));
        return;
    }
    // Only a load with no earlier value empties the section. A refresh that still carries the old
    // list goes on showing it, and the same holds for the error test below.
    if (in.plays.isLoading() && !in.plays.hasValue()) {
        if (m_sections->changed("plays", QStringLiteral("loading")))
            m_sections->fill("plays", nullptr);
        return;
    }
    if (in.plays.hasError() && !in.plays.hasValue()) {
        if (!m_sections->changed("plays", QStringLiteral("error")))
            return;
        const AppTheme& theme = currentTheme();
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("recent-error"));
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, card_style::faded(theme.scheme.error, 0.10));
        panel->setPalette(palette);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(16, 12, 12, 12);
        auto* icon = new IconLabel(ShellIcons::errorOutline, 20, panel);
        icon->setColor(theme.scheme.error);
        row->addWidget(icon);
        QLabel* text = card_style::plainLabel(panel, QStringLiteral("recent-error-text"), false);
        text->setText(homeText("strategies.failedToLoad"));
        row->addWidget(text, 1);
        QPushButton* retry = card_style::keyedButton(
            panel, QStringLiteral("recent-retry"), homeText("general.tryAgain"));
        // Read on the error tint over the page.
        retry->setProperty("buttonKind", QStringLiteral("text"));
        retry->setStyleSheet(card_style::textButtonSheet(card_style::accentOn(
            card_style::blend(theme.scaffoldBackground, theme.scheme.error, 0.10))));
        state::ProviderContainer& held = container();
        // The panel is the connection's context, so the connection ends with it. Invalidating
        // makes the library load again, and the watch in rebuild() brings the result back to this
        // method.
        QObject::connect(retry, &QPushButton::clicked, panel,
            [&held] { held.invalidate(strategiesMetadataCacheProvider); });
        row->addWidget(retry);
        m_sections->fill("plays", panel);
        return;
    }
    // The key covers only the plays that made the list, so a change to a play outside it leaves
    // the row as it is.
    const std::vector<StrategyMetadata> recent
        = recentActivePlays(in.plays.value().value_or(MetadataList {}), kRecentLimit);
    if (!m_sections->changed("plays", QStringLiteral("recent:") + coachPlaysKey(recent)))
        return;
    if (recent.empty()) {
        m_sections->fill("plays", nullptr);
        return;
    }
    // The height follows the text factor, held between 1.0 and 1.6: a factor of 1.25 gives 225,
    // 0.8 stays at 180, and 2.0 stops at 288.
    m_sections->fill("plays",
        new RecentStrategiesRow(
            container(), homeText("home.recentStrategies"), recent,
            [this](const QString& id) {
                go(QStringLiteral("/strategy-editor?id=") + routing::encodeComponent(id));
            },
            [this] { go(QStringLiteral("/strategy-browser")); }, in.now,
            int(std::lround(kCarouselHeight * std::clamp(TextScaler::factorFor(this), 1.0, 1.6)))));
}

// The message id alone is the key, so a card stays in place as long as the provider returns the
// same message.
void CoachWelcomeScreenV2::buildMessageCard(const Inputs& in)
{
    const QString key = in.messageCard ? in.messageCard->id : QString();
    if (!m_sections->changed("messageCard", key))
        return;
    if (!in.messageCard) {
        m_sections->fill("messageCard", nullptr);
        return;
    }
    m_sections->fill("messageCard",
        new AppMessageCard(container(), *in.messageCard, { m_router, {} }, {}, nullptr));
}

// Picking the selected day again clears the selection. Days are compared by dayKey(), so two times
// on the same day count as equal. The rebuild moves the strip's selection and remakes the agenda
// for the new day.
void CoachWelcomeScreenV2::selectDay(const DateTime& day)
{
    if (m_selectedDay && WeekStrip::dayKey(*m_selectedDay) == WeekStrip::dayKey(day))
        m_selectedDay.reset();
    else
        m_selectedDay = day;
    rebuildNow();
}

void CoachWelcomeScreenV2::toggleMonth()
{
    m_monthOpen = !m_monthOpen;
    // The month can select a day outside the week that the strip shows. On closing, the selection
    // is fitted to the focused week, so the strip is not left with a day it cannot display.
    if (!m_monthOpen)
        m_selectedDay = selectionWithinWeek(m_selectedDay, container().read(focusedWeekProvider));
    rebuildNow();
}

// Coming back to the app returns the home to its starting state: the week is reset, the selection
// cleared and the month closed. The closing rebuild is needed because the last two are plain
// members that no provider watch reports.
void CoachWelcomeScreenV2::onResumed()
{
    container().notifier(focusedWeekProvider)->reset();
    refreshStudyTally(container());
    m_selectedDay.reset();
    m_monthOpen = false;
    rebuildNow();
}

// Does nothing without a router. The result of the pushed page is not used, and a failure is
// dropped.
void CoachWelcomeScreenV2::push(const QString& location)
{
    if (m_router)
        m_router->push(location).then([](const Task<std::any>& done) { (void)done.error(); });
}

void CoachWelcomeScreenV2::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

void CoachWelcomeScreenV2::openSession(const ScheduledSession& session)
{
    push(sessionPath(session));
}

void CoachWelcomeScreenV2::editSession(const ScheduledSession& session)
{
    push(sessionEditPath(session));
}

// Takes the day by value because the coroutine may wait on a sheet, long after a caller's
// reference has ended. No day is allowed and is passed on as it is.
Task<void> CoachWelcomeScreenV2::planOn(std::optional<DateTime> day)
{
    const auto alive = m_alive;
    // A coach of a team chooses where the session goes; anyone else plans personally.
    if (container().read(isTeamCoachProvider)) {
        // An empty answer means no target was chosen, and nothing is opened. The alive test comes
        // first, since the screen may have gone while the sheet was open.
        const std::optional<PlanSource> target = co_await showPlanTargetSheet(this, day);
        if (!*alive || !target)
            co_return;
        // A team session passes the team plan door: read-only teams and locked keys stop there.
        // The day keeps its evening hour, as a personal session's does.
        if (*target == PlanSource::team) {
            if (m_router)
                openNewTeamPlanAt(*m_router, this, planOnPath(true, day));
            co_return;
        }
    }
    // Reached by those who do not coach a team, and by a team coach who chose a target other than
    // the team.
    push(planOnPath(false, day));
}

void CoachWelcomeScreenV2::newPlay()
{
    if (m_router)
        createStrategyFlow(this, container(), *m_router).then([](const Task<void>& done) {
            (void)done.error();
        });
}

// Opens the lesson under the hero surface, so analytics can tell it from one opened through the
// lesson card.
void CoachWelcomeScreenV2::startGuidedFirstPlay()
{
    if (m_router)
        openTutorial(
            *m_router, this, QStringLiteral("create_first"), analytics::TutorialSurface::hero);
}

// Waits until the skip is stored and only then opens a new play. If storing fails, the exception
// leaves the coroutine before newPlay(), and the caller drops it.
Task<void> CoachWelcomeScreenV2::skipGuide()
{
    const auto alive = m_alive;
    track(analytics::TutorialCardDismissed());
    Task<void> skipping = container().notifier(coachHomeMarkersManagerProvider)->skipTutorials();
    co_await skipping;
    if (*alive)
        newPlay();
}

} // namespace velmora
