/*
 * Shows the player's home and keeps it current: rebuild() watches the providers, works out whether
 * this is a first run, and makes a key for each section from what it displays. HomeSections
 * compares the keys, and only sections whose key changed are made again. Anything new that a
 * section draws must therefore enter its key, unless the widget follows it by itself. Presses lead
 * to the router through push() and go(), or to the tutorial, import and share flows. The import
 * flow can outlast the screen, so it checks a shared flag before touching it again.
 */
#include "presentation/screens/home/player_welcome_screen.h"

#include "presentation/widgets/foundation/language_follower.h"
#include "presentation/widgets/team/study/plan_study_hero.h"

#include "core/animation/curves.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/training_plans_provider.h"
#include "domain/home/home_texts.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/providers/home/player_home_providers.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/home/home_sections.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/team_chip.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/home/messages/app_message_card.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/update/update_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kRecentHeight = 170;

// A play that was never modified counts with its creation time, so a rename, an edit or a new
// order changes the key. Play "p1" named "Zone" gives "p1:Zone:" with the microseconds and ";",
// and no plays give an empty key.
QString playerPlaysKey(const std::vector<StrategyMetadata>& plays)
{
    QString key;
    for (const StrategyMetadata& play : plays)
        key += play.id() + u':' + play.name() + u':'
            + QString::number(play.modifiedAt().value_or(play.createdAt()).microsecondsSinceEpoch)
            + u';';
    return key;
}

QString playerFocusKey(const PlayerHomeFocus& focus)
{
    // The index of the alternative comes first, so 3 new team plays and a playbook of 3 get
    // different keys. It is also all that a focus without a branch below contributes, and it keeps
    // the key from being empty.
    QString key = QString::number(focus.index());
    if (const auto* learn = std::get_if<player::FocusLearn>(&focus))
        key += learn->tutorialId + QString::number(learn->completed) + u'/'
            + QString::number(learn->total);
    else if (const auto* resume = std::get_if<player::FocusResumePlay>(&focus))
        key += resume->strategy.id() + resume->strategy.name();
    else if (const auto* plays = std::get_if<player::FocusNewTeamPlays>(&focus))
        key += QString::number(plays->count);
    else if (const auto* book = std::get_if<player::FocusTeamPlaybook>(&focus))
        key += QString::number(book->count);
    else if (const auto* study = std::get_if<player::FocusStudySession>(&focus)) {
        // The hero shows the plan's name, date and the standing's progress and action: a study
        // gone on (a play watched, the check taken) builds it again.
        key += study->plan.id() + u'|' + study->plan.name() + u'|'
            + (study->plan.scheduledAt() ? study->plan.scheduledAt()->toIso8601() : QString());
        // With 3 done, stage 1 and a total of 8 this adds "|3/1/8". Without a standing nothing is
        // added, so its arrival changes the key too.
        if (study->standing)
            key += QStringLiteral("|%1/%2/%3")
                       .arg(study->standing->done)
                       .arg(int(study->standing->stage))
                       .arg(study->standing->total);
    } else if (const auto* due = std::get_if<player::FocusExercisesDue>(&focus))
        key += due->plan.id() + QString::number(due->count);
    return key;
}

} // namespace

// The order matters: makeHomePage supplies the column, the sections are created in it, and only
// then can rebuildNow() fill them.
PlayerWelcomeScreenV2::PlayerWelcomeScreenV2(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("player-welcome-screen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll
        = makeHomePage(this, QStringLiteral("player-home-body"), m_fade, m_fadeTick, column);
    // The names fix the order from top to bottom, and rebuild() must use the same ones. The
    // column's parent widget is the page, which becomes the owner of the holders.
    m_sections = std::make_unique<HomeSections>(column->parentWidget(), column,
        std::initializer_list<const char*> { "top", "greeting", "syncLocked", "notice", "setup",
            "now", "upcoming", "recent", "invitation", "messageCard" });
    // The stretch takes the spare height, so a short page keeps its sections together at the top.
    column->addStretch(1);
    // Pulled with the wheel or a drag at the top, or F5: the library, the plans and the team
    // load again.
    m_pull = new PullRefreshWatch(*scroll, [this] { return refresh(); });
    outer->addWidget(scroll, 1);
    // Without a router the screen still shows its sections but has no bottom bar, and push() and
    // go() do nothing.
    if (m_router) {
        m_nav = new AppBottomNav(container, *m_router, 0, this);
        outer->addWidget(m_nav);
    }
    // The sections read their texts as they are made; another language makes them anew.
    followLanguage(this, [this] { rebuildNow(); });
    rebuildNow();
}

// The flag is shared with a running import, which holds its own copy and learns from it that the
// screen is gone.
PlayerWelcomeScreenV2::~PlayerWelcomeScreenV2()
{
    *m_alive = false;
}

void PlayerWelcomeScreenV2::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("player-welcome"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new PlayerWelcomeScreenV2(router.container(), &router, parent);
        });
}

// Play "p1" gives "/strategy-editor?id=p1", and with autoPlay
// "/strategy-editor?id=p1&autoPlay=true". The id is encoded so that its characters can't be taken
// for part of the query.
QString PlayerWelcomeScreenV2::strategyPath(const QString& id, bool autoPlay)
{
    return QStringLiteral("/strategy-editor?id=") + routing::encodeComponent(id)
        + (autoPlay ? QStringLiteral("&autoPlay=true") : QString());
}

void PlayerWelcomeScreenV2::rebuild()
{
    // The watches are taken anew on each pass because they depend on the state: the tutorial
    // progress is watched only on a first run, and the message provider is chosen by `firstRun`.
    // Without this, those of the other state would stay.
    clearWatches();
    // A fixed time, when one is set, replaces the clock. It is read and not watched, so it doesn't
    // cause a rebuild.
    const DateTime now = container().read(homeFixedNowProvider).value_or(DateTime::now());
    const PlayerSetupProgress setup = watch(playerSetupProgressProvider);
    const PlayerHomeFocus focus = watch(playerHomeFocusProvider);
    // Until the focus is known the setup reads as nothing done: the page waits with the now
    // card's placeholder instead of showing a returning player the first run.
    const bool loading = std::holds_alternative<player::FocusLoading>(focus);
    // One of the two steps is enough to end the first run: a player who collected plays but
    // learned nothing already gets the rail and the now card.
    const bool firstRun = !loading && !setup.learned && !setup.collected;
    const auto team = watch(currentTeamProvider);
    const bool hasTeam = team.value() && team.value()->has_value();
    // A team can be present without a readable name. It then shows no chip, yet still counts as a
    // team and keeps the invitation away.
    const std::optional<QString> teamName
        = hasTeam ? (*team.value())->decryptedName() : std::nullopt;
    const auto plays = watch(strategiesMetadataCacheProvider);
    const std::optional<AppMessage> message = watch(appMessageCardProvider(firstRun));
    const bool learnOrCollect = std::holds_alternative<player::FocusLearn>(focus)
        || std::holds_alternative<player::FocusCollect>(focus);

    // The help button is there with or without a team, so this section is never emptied.
    if (m_sections->changed("top", teamName.value_or(QString()))) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        if (teamName) {
            layout->addWidget(new TeamChip(
                *teamName, [this] { go(QStringLiteral("/strategy-browser?tab=team")); }, row));
        }
        layout->addWidget(
            new HelpButton(m_router, HelpSource::playerHome, FaqCategory::gettingStarted, row));
        m_sections->fill("top", row);
    }

    // While the focus loads neither part holds, so no greeting appears that would have to be
    // swapped a moment later. The key has three values: "first", "back", and empty for no
    // greeting.
    const bool greets = firstRun || learnOrCollect;
    if (m_sections->changed("greeting",
            greets ? (firstRun ? QStringLiteral("first") : QStringLiteral("back")) : QString())) {
        m_sections->fill("greeting",
            greets ? new WelcomeHeroSection(homeText(firstRun ? "home.player.greetingFirstRun"
                                                              : "home.player.greetingReturning"),
                firstRun ? std::optional<QString>(homeText("home.player.trackSub")) : std::nullopt,
                firstRun ? std::nullopt : std::optional<int>(88))
                   : nullptr);
    }
    // The constant key means the banners are made once, and again only for another language.
    if (m_sections->changed("syncLocked", QString()))
        m_sections->fill(
            "syncLocked", syncAndUpdateBanners(container(), m_router, QMargins(0, 0, 0, 12)));
    // The banner is given `firstRun` when it is made, so a change of it needs a new banner.
    if (m_sections->changed("notice", firstRun ? QStringLiteral("1") : QStringLiteral("0")))
        m_sections->fill("notice",
            new AppMessageBanner(container(), firstRun, {}, { m_router, {} }, {}, nullptr));

    if (firstRun) {
        const TutorialProgress progress = watch(tutorialProgressProvider);
        // Two of five lessons give "track2/5". The prefix sets these keys apart from the rail's,
        // so the end of the first run replaces the track.
        if (m_sections->changed("setup",
                QStringLiteral("track") + QString::number(progress.completed) + u'/'
                    + QString::number(progress.total))) {
            m_sections->fill("setup",
                new PlayerSetupTrack(
                    progress.completed, progress.total, [this] { startNextTutorial(); },
                    [this] { skipTutorials(); }));
        }
        // On a first run the setup track stands in for the now card. A focus key is never empty,
        // so the card is made again once the first run ends.
        if (m_sections->changed("now", QString()))
            m_sections->fill("now", nullptr);
    } else {
        const bool rail = PlayerSetupRail::showsFor(setup);
        // The last sign records whether the rail has an action. Without it, a focus moving to or
        // from the lessons with the same progress would leave the rail with the wrong one.
        if (m_sections->changed(
                "setup", rail ? setup.toString() + (learnOrCollect ? u'-' : u'+') : QString())) {
            // The step left: collecting plays once the lessons are learned, else the lessons.
            std::function<void()> todo;
            // When the now card already offers lessons or collecting, the rail gets no action of
            // its own.
            if (!learnOrCollect)
                todo = setup.learned ? std::function<void()>([this] { importPlays(); })
                                     : std::function<void()>([this] { startNextTutorial(); });
            // The rail shown stays and moves its colours to the new progress.
            QWidget* holder = m_sections->holder("setup");
            // The rail has no meta-object of its own: found by its type.
            PlayerSetupRail* shown = nullptr;
            // A replaced widget stays a child of the holder, hidden, until its deferred deletion
            // runs. Skipping hidden children keeps the update from going to a rail about to be
            // deleted. A hidden holder has nothing to reuse.
            for (QObject* child : holder->isHidden() ? QObjectList() : holder->children()) {
                if (auto* rail = dynamic_cast<PlayerSetupRail*>(child); rail && !rail->isHidden())
                    shown = rail;
            }
            // The rail is reused only if there is one to show before and after the change.
            // Otherwise fill() makes a new one, or empties the section when the setup no longer
            // needs it.
            if (rail && shown && PlayerSetupRail::showsFor(shown->progress()))
                shown->setProgress(setup, todo);
            else
                m_sections->fill("setup", rail ? new PlayerSetupRail(setup, todo) : nullptr);
        }
        if (m_sections->changed("now", playerFocusKey(focus))) {
            PlayerNowCard::Actions actions;
            // The focus is captured by value, because the card calls this long after rebuild() has
            // returned. For a focus of another kind the action does nothing.
            actions.study = [this, focus] {
                if (const auto* f = std::get_if<player::FocusStudySession>(&focus))
                    push(QStringLiteral("/study/") + routing::encodeComponent(f->plan.id()));
            };
            actions.exercises = [this, focus] {
                if (const auto* f = std::get_if<player::FocusExercisesDue>(&focus))
                    push(QStringLiteral("/exercises/") + routing::encodeComponent(f->plan.id())
                        + QStringLiteral("?from=home"));
            };
            actions.teamPlays = [this] { push(QStringLiteral("/team/strategies")); };
            actions.openPlay = [this](const QString& id) { go(strategyPath(id, false)); };
            // Resuming differs from opening only in the autoPlay flag of the path.
            actions.resume = [this](const QString& id) { go(strategyPath(id, true)); };
            actions.startTutorial = [this] { startNextTutorial(); };
            actions.openRoute = [this](const QString& location) { push(location); };
            actions.skipTutorials = [this] { skipTutorials(); };
            actions.scanCode = [this] { importPlays(); };
            m_sections->fill("now", new PlayerNowCard(container(), focus, actions, now));
        }
    }

    // The team's coming sessions, whatever the now card shows; the strip decides when it shows.
    if (m_sections->changed("upcoming", QStringLiteral("strip")))
        m_sections->fill("upcoming",
            new UpcomingSessionsStrip(
                container(), [this](const QString& location) { push(location); }, nullptr));

    // The recent plays leave out the play the now card offers.
    std::optional<QString> leaveOut;
    if (const auto* resume = std::get_if<player::FocusResumePlay>(&focus))
        leaveOut = resume->strategy.id();
    // Until the plays have loaded the list is empty, which hides the row.
    const std::vector<StrategyMetadata> recent = plays.value()
        ? recentStrategies(*plays.value(), leaveOut)
        : std::vector<StrategyMetadata> {};
    // Deleted plays stay in the cached list with a deletion time, so they are left out of the
    // count.
    int64_t active = 0;
    if (plays.value()) {
        for (const StrategyMetadata& play : *plays.value())
            active += play.deletedAt() ? 0 : 1;
    }
    // The link shows only if it leads to plays not already on the page. With 6 recent plays and
    // one in the now card, 7 active plays give 7 > 7 and no link, while 8 give one.
    const bool viewAll = active > int64_t(recent.size()) + (leaveOut ? 1 : 0);
    // The sign brings the link in or takes it away even when the plays in the row stay the same.
    if (m_sections->changed("recent", playerPlaysKey(recent) + (viewAll ? u'+' : u'-'))) {
        m_sections->fill("recent",
            recent.empty() ? nullptr
                           : new RecentStrategiesRow(
                               container(), homeText("home.player.recentStrategies"), recent,
                               [this](const QString& id) { go(strategyPath(id, false)); },
                               viewAll ? std::function<void()>(
                                   [this] { go(QStringLiteral("/strategy-browser")); })
                                       : std::function<void()>(),
                               now, kRecentHeight));
    }

    // While the team loads or when it failed to load, the player counts as having none.
    const bool invites = !hasTeam;
    // The first run gets the full card and later visits the compact one, so the key tells the two
    // apart as well as the absence of an invitation.
    if (m_sections->changed("invitation",
            !invites ? QString()
                     : (firstRun ? QStringLiteral("full") : QStringLiteral("compact")))) {
        m_sections->fill("invitation",
            invites ? new TeamInvitationCard(!firstRun,
                [this] { askMyCoach().then([](const Task<void>& done) { (void)done.error(); }); })
                    : nullptr);
    }
    // The message's id alone is the key: the card stays while the same message is current, and no
    // message hides the section.
    if (m_sections->changed("messageCard", message ? message->id : QString())) {
        m_sections->fill("messageCard",
            message ? new AppMessageCard(container(), *message, { m_router, {} }, {}, nullptr)
                    : nullptr);
    }
}

// The result of the pushed page isn't used. A failure's error is taken and dropped, so the player
// isn't told of it.
void PlayerWelcomeScreenV2::push(const QString& location)
{
    if (m_router)
        m_router->push(location).then([](const Task<std::any>& done) { (void)done.error(); });
}

void PlayerWelcomeScreenV2::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

void PlayerWelcomeScreenV2::startNextTutorial()
{
    // Read at the time of the press and not watched, so the suggestion is the current one even if
    // the card was made earlier. With no suggestion left, "explore_strategy" is opened.
    const TutorialProgress progress = container().read(tutorialProgressProvider);
    if (m_router)
        openTutorial(*m_router, this,
            progress.suggestionId.value_or(QStringLiteral("explore_strategy")),
            analytics::TutorialSurface::nudge);
}

void PlayerWelcomeScreenV2::skipTutorials()
{
    // The callbacks capture the container and not the screen, so an undo pressed after leaving the
    // home doesn't touch a deleted widget. The container has to outlive them.
    state::ProviderContainer& held = container();
    // The order of the two callbacks matters: the first brings the tutorials back, the second
    // skips them.
    dismissTutorialsWithUndo(
        this,
        [&held]() -> Task<void> {
            return held.notifier(playerHomeMarkersManagerProvider)->restoreTutorials();
        },
        [&held]() -> Task<void> {
            return held.notifier(playerHomeMarkersManagerProvider)->skipTutorials();
        })
        .then([](const Task<void>& done) { (void)done.error(); });
}

// Starts the dialog without waiting for it, since the presses that lead here have nothing to do
// with its result.
void PlayerWelcomeScreenV2::importPlays()
{
    showImportDialog().then([](const Task<void>& done) { (void)done.error(); });
}

Task<void> PlayerWelcomeScreenV2::showImportDialog()
{
    // Copied into the coroutine before it first waits, because members can't be read once the
    // screen is gone.
    const std::shared_ptr<bool> alive = m_alive;
    ImportStrategyDialog::Inputs inputs;
    inputs.role = UserRole::player;
    // The router pointer is copied too, so the dialog's navigation doesn't go through the screen.
    routing::AppRouter* router = m_router;
    inputs.navigate = [router](const QString& location) {
        if (router)
            router->push(location).then([](const Task<std::any>& done) { (void)done.error(); });
    };
    Task<std::optional<Strategy>> importing
        = ImportStrategyDialog::show(this, container(), std::move(inputs));
    // The screen may be destroyed during this wait. From here on only locals may be used until
    // `alive` has been checked. A dialog closed without an import gives none and leaves the
    // library as it is.
    const std::optional<Strategy> imported = co_await importing;
    // The library reloads, so the play shows on the home.
    if (imported && *alive)
        container().invalidate(strategiesMetadataCacheProvider);
}

// Only marks the three providers as stale. The returned task is already done, so the pull doesn't
// wait for the new data, which reaches the sections through the watches in rebuild().
Task<void> PlayerWelcomeScreenV2::refresh()
{
    container().invalidate(strategiesMetadataCacheProvider);
    container().invalidate(trainingPlansProvider);
    container().invalidate(currentTeamProvider);
    return Task<void>::ready();
}

Task<void> PlayerWelcomeScreenV2::askMyCoach()
{
    // The desktop's share sheet shows the message with its way to copy it.
    const QPointer<QWidget> context(this);
    InWindowShareSheet sheet([context] { return context.data(); });
    Task<void> sharing
        = sheet.share(homeText("home.player.askCoachMessage"), QString(), std::nullopt);
    // The sheet is a local of this coroutine. Waiting here keeps it alive until the sharing ends,
    // whereas returning the task directly would destroy it at once.
    co_await sharing;
}

} // namespace velmora
