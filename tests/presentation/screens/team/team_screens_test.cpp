/*
 * Runs the team pages, dialogs and sheets in a routed window against data held in the fixture's
 * own fields. Provider overrides read those fields whenever they are built, so a test sets them,
 * opens a page, and later changes a field, invalidates its provider and lets the window settle.
 * Some fakes publish a new team directly, while others hold an action on a gate until the test
 * completes it. Overrides and first values belong before open(), which starts the app; keys are
 * unlocked after it. Derived fixtures add busy buttons, the board's footer, member management, the
 * play library and position sheets.
 */
#include "../../painters/registered_activities.h"
#include "../settings/settings_fixture.h"

#include "core/links/deeplink_manager.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/pending_rekey_runner.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_folders.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_invite_service.h"
#include "domain/services/team/team_folder_tree.h"
#include "i18n/date_skeleton.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/screens/team/strategy_detail_analytics_screen.h"
#include "presentation/screens/team/team_analytics_screen.h"
#include "presentation/screens/team/team_calendar_screen.h"
#include "presentation/screens/team/team_create_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/screens/team/team_invite_screen.h"
#include "presentation/screens/team/team_join_screen.h"
#include "presentation/screens/team/team_library_writes.h"
#include "presentation/screens/team/team_management_screen.h"
#include "presentation/screens/team/team_strategy_browser_screen.h"
#include "presentation/services/deep_link_dispatcher.h"
#include "presentation/theme/floating_label.h"
#include "presentation/theme/keyboard_focus.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_badges.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_lazy_area.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/animated_entrance.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/invitation_tile.h"
#include "presentation/widgets/team/join_team_dialog.h"
#include "presentation/widgets/team/member_position_sheet.h"
#include "presentation/widgets/team/team_agenda_section.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/team/team_hub_view.h"
#include "presentation/widgets/team/team_landing_view.h"
#include "presentation/widgets/team/team_member_card.h"
#include "presentation/widgets/team/team_owner_left_banner.h"
#include "presentation/widgets/team/team_parts.h"
#include "presentation/widgets/team/training_calendar_section.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/high_contrast_look.h"
#include "support/icon_glyph_drawn.h"
#include "support/symbol_texts.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/network_exceptions.h"
#include "core/links/link_secret_vault.h"
#include "core/platform_errors.h"
#include "presentation/providers/team/team_fakes.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_style.h"
#include "presentation/theme/tones.h"
#include "support/drawn_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <QAccessible>

#include <map>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using state::AsyncValue;

// Waits until the test completes `gate`, then fails as refused: an action held in flight.
template<typename T> Task<T> releasedThenRefused(Completer<void>* gate)
{
    // The gate's task is kept in a local of the coroutine until it completes. The throw then ends
    // the coroutine, so no value of T is ever made, and one template serves actions with quite
    // different results.
    Task<void> released = gate->task();
    co_await released;
    throw StateError(QStringLiteral("refused"));
}

// The current team as a test sets it; its actions are those of the real holder. Each build
// takes the state the test holds at that moment.
class SetTeam final : public CurrentTeam {
public:
    // Both arguments are pointers into the fixture, not copies. They have to outlive this holder,
    // and a change to the fixture's value is picked up at the next build, not at once.
    SetTeam(const AsyncValue<std::optional<Team>>* initial, int* builds)
        : m_initial(initial)
        , m_builds(builds)
    {
    }
    // Three outcomes, tested in this order: an error fails the load, a state without a value stays
    // loading for good, and a value is delivered at once. A delivered value may still be empty,
    // which means that the user has no team.
    Task<std::optional<Team>> build() override
    {
        // Counted before the outcome is chosen, so failed loads count too. The retry test relies
        // on this to see a second load.
        ++*m_builds;
        if (m_initial->hasError())
            return Task<std::optional<Team>>::failed(m_initial->error());
        if (!m_initial->value())
            return m_never.task();
        return Task<std::optional<Team>>::ready(*m_initial->value());
    }
    // Sets the state without a build. A later invalidation runs build() again and brings back
    // whatever the fixture's initialTeam holds, not the value published here.
    void publish(AsyncValue<std::optional<Team>> next) { setState(std::move(next)); }
    // Refused with `claimRefusal` when one is set, else the user owns the team again and the
    // call ends when the test completes `claimAnswered`, as the backend's answer comes later.
    Task<void> claimTeam() override
    {
        // A set refusal is raised before anything else, so the published team stays ownerless and
        // the banner remains for another try.
        if (claimRefusal)
            std::rethrow_exception(claimRefusal);
        if (held) {
            // Fails once the test releases it.
            Task<void> refused = releasedThenRefused<void>(held);
            co_await refused;
        }
        // Needs a loaded team in the state, since both layers are unwrapped without a check. The
        // fields are copied, the user is made owner, the ownerless time is cleared and the status
        // becomes active.
        Team::Fields fields = state().value()->value().fields();
        fields.ownerId = QStringLiteral("user-1");
        fields.ownerlessSince.reset();
        fields.status = TeamStatus::active;
        // The owned team is published while the call is still waiting for its answer. Widgets that
        // watch the team can therefore be rebuilt, and the banner that made the call can vanish,
        // before the call returns.
        publish(AsyncValue<std::optional<Team>>::data(Team(fields)));
        Task<void> answered = claimAnswered.task();
        co_await answered;
    }
    // Held until the test completes it, then refused (a creation or a take-over).
    Task<void> createTeam(QString name) override
    {
        // Without a gate the real creation runs. The test for a device without a data key needs
        // that, because it checks the message of the real failure.
        if (!held)
            return CurrentTeam::createTeam(std::move(name));
        return releasedThenRefused<void>(held);
    }
    // Null means that the claim succeeds. A test may set another refusal between two claims.
    std::exception_ptr claimRefusal;
    Completer<void> claimAnswered;
    // When set, createTeam() and claimTeam() wait on this gate and then fail. It points at a gate
    // of the test's fixture and is not owned here.
    Completer<void>* held = nullptr;
    // A parting found while nobody looked (a load that found the user removed): noted only.
    void noteOnly(TeamDeparture departure) { noteDeparture(std::move(departure)); }
    // As parting from the team leaves it: the notice noted, then no team.
    void part(TeamDeparture departure)
    {
        // The notice is stored before the team disappears, so it is already there when the hub
        // reacts to having no team.
        noteDeparture(std::move(departure));
        publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    }

private:
    const AsyncValue<std::optional<Team>>* m_initial;
    int* m_builds;
    // Never completed anywhere in this class. Its task stands for a load that has not finished for
    // as long as the holder lives.
    Completer<std::optional<Team>> m_never;
};

// An invitation whose making takes as long as the test lets it, and then fails.
class HeldInvitation final : public TeamInvitationActions {
public:
    HeldInvitation(QString teamId, Completer<void>* gate)
        : TeamInvitationActions(std::move(teamId))
        , m_gate(gate)
    {
    }
    Task<TeamInviteResult> createInvitation(std::chrono::seconds, int64_t, TeamRole) override
    {
        // The role, the number of uses and the expiry are ignored: the busy-button test is
        // concerned with the time between the press and the end of the call.
        return releasedThenRefused<TeamInviteResult>(m_gate);
    }

private:
    Completer<void>* m_gate;
};

// Invitations that preview as `refusal` (by default nothing known) and join as late as the
// test lets them, refused.
class HeldJoin final : public TeamInviteService {
public:
    // The base class gets null collaborators. The two overridden calls do without them, so tests
    // using this fake should reach the preview and the join and nothing else of the service.
    explicit HeldJoin(Completer<void>* gate,
        std::exception_ptr refusal = std::make_exception_ptr(StateError(QStringLiteral("offline"))))
        : TeamInviteService(nullptr, nullptr, nullptr, RemoteBackend {}, nullptr)
        , m_gate(gate)
        , m_refusal(std::move(refusal))
    {
    }
    Task<TeamInvitePreview> previewInvite(QString, QString) override
    {
        // The preview fails at once; only the join waits for the gate. With the default "offline"
        // failure the join button stays enabled, whereas an expired-invitation failure makes the
        // page invalid.
        return Task<TeamInvitePreview>::failed(m_refusal);
    }
    void refusePreviewsWith(std::exception_ptr refusal) { m_refusal = std::move(refusal); }
    Task<TeamJoinResult> joinTeam(QString, QString) override
    {
        // Counted before the wait, so a count of zero proves that the join was never called, and
        // not merely that it has not finished.
        ++joins;
        return releasedThenRefused<TeamJoinResult>(m_gate);
    }

    int joins = 0;

private:
    Completer<void>* m_gate;
    std::exception_ptr m_refusal;
};

// Previews that know one token only; any other reads as ended.
class OneLivePreview final : public TeamInviteService {
public:
    // Knows a single live token. It lets one join screen be shown first with a dead link and then
    // with a good one.
    explicit OneLivePreview(QString live)
        : TeamInviteService(nullptr, nullptr, nullptr, RemoteBackend {}, nullptr)
        , m_live(std::move(live))
    {
    }
    Task<TeamInvitePreview> previewInvite(QString, QString token) override
    {
        // Recorded before the comparison, so refused tokens are listed too, in the order asked. A
        // repeated link would show up here as an extra entry.
        asked.append(token);
        if (token == m_live)
            return Task<TeamInvitePreview>::ready(
                TeamInvitePreview { TeamRole::player, QStringLiteral("Falcons") });
        return Task<TeamInvitePreview>::failed(std::make_exception_ptr(
            TeamInviteExpiredException(QString::fromLatin1(kInviteInvalidMessage))));
    }
    QStringList asked;

private:
    QString m_live;
};

// The team's plays and threads as a test sets them; the holders' actions are the real ones.
class SetPlays final : public TeamStrategies {
public:
    // Holds a pointer to the fixture's list. Replacing the list has no effect until the
    // strategies' provider is invalidated and build() reads it again.
    explicit SetPlays(const std::vector<TeamStrategy>* plays)
        : m_plays(plays)
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready(*m_plays);
    }

private:
    const std::vector<TeamStrategy>* m_plays;
};

// The same arrangement as for the plays: the threads and their read marks are taken from the
// fixture at the moment of the build.
class SetThreads final : public TeamThreads {
public:
    explicit SetThreads(const TeamThreadsState* threads)
        : m_threads(threads)
    {
    }
    Task<TeamThreadsState> build() override { return Task<TeamThreadsState>::ready(*m_threads); }

private:
    const TeamThreadsState* m_threads;
};

// The standard team, owned by the signed-in user-1. The version stands for the team key's version,
// so two calls with 3 and 4 describe a key rotation; another id describes a different team. The
// name carries bold tags to show that names written by members are displayed literally.
Team falcons(int64_t version = 3, TeamStatus status = TeamStatus::active,
    QString id = QStringLiteral("team-1"))
{
    Team::Fields fields;
    fields.id = std::move(id);
    fields.ownerId = QStringLiteral("user-1");
    fields.decryptedName = QStringLiteral("Falcons <b>U18</b>");
    fields.gskVersion = version;
    fields.status = status;
    return Team(fields);
}

// Pads the day to two digits, so 3 becomes "03". Noon in UTC falls on the same calendar day in
// zones from twelve hours behind to just under twelve hours ahead, which keeps displayed days
// steady on most machines.
DateTime noonUtc(int day)
{
    return DateTime::parse(
        QStringLiteral("2026-12-%1T12:00:00.000Z").arg(day, 2, 10, QLatin1Char('0')));
}

// A shared play without a name: its record carries just an id, a day and a status. Pages have to
// find the name elsewhere or fall back to a part of the id.
TeamStrategy sharedPlay(const char* id, int day, TeamStrategyStatus status)
{
    TeamStrategy::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.teamId = QStringLiteral("team-1");
    fields.sharedAt = noonUtc(day);
    fields.status = status;
    return TeamStrategy(fields);
}

// The thread belongs to strategy "ts-1" at frame 2, the anchor that the sheet tests open. It is
// asked by user-2 unless told otherwise, so by default it is not the signed-in user's own
// question.
CommentThread question(const char* id, int64_t messageCount, std::optional<DateTime> last,
    CommentThreadStatus status = CommentThreadStatus::open, const char* by = "user-2")
{
    CommentThread::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.teamId = QStringLiteral("team-1");
    fields.anchorType = QStringLiteral("strategy");
    fields.strategyId = QStringLiteral("ts-1");
    fields.frameNumber = 2;
    fields.createdBy = QString::fromLatin1(by);
    fields.createdAt = noonUtc(1);
    fields.status = status;
    fields.messageCount = messageCount;
    fields.lastMessageAt = std::move(last);
    return CommentThread(fields);
}

// A plan without items, enough for calendars, counts and agenda rows. An empty date makes it an
// unscheduled plan.
TrainingPlan teamPlan(
    const char* id, const char* name, TrainingPlanStatus status, std::optional<DateTime> at)
{
    TrainingPlan::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromUtf8(name);
    fields.status = status;
    fields.scheduledAt = std::move(at);
    return TrainingPlan(fields);
}

// The id joins the thread and the day, so "th-1" on day 10 becomes "th-110". Two messages of one
// thread on the same day would share an id. A message can lack words in two ways: no body at all,
// or a body with a deletion time.
TeamComment said(const char* thread, const char* author, std::optional<QString> body, int day,
    bool deleted = false)
{
    TeamComment::Fields fields;
    fields.id = QString::fromLatin1(thread) + QString::number(day);
    fields.threadId = QString::fromLatin1(thread);
    fields.teamId = QStringLiteral("team-1");
    fields.authorId = QString::fromLatin1(author);
    fields.body = std::move(body);
    fields.createdAt = noonUtc(day);
    if (deleted)
        fields.deletedAt = noonUtc(day);
    return TeamComment(fields);
}

// A wheel turned up twice at the top of a scrolling view: a pull that refreshes it.
void pullAtTop(QWidget* viewport)
{
    // One notch of a usual mouse wheel is 120 units, and a positive value turns up. The events go
    // straight to the viewport, so the caller has to make sure that the view is at its top
    // already.
    const QPointF at(20, 20);
    for (int turn = 0; turn < 2; ++turn) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

// Ann, user-1, signed in.
AuthState signedInAnn()
{
    // The id matches the owner of falcons() and the default member, so by default the signed-in
    // user owns the team that the tests load.
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.user = BackendUser { .id = QStringLiteral("user-1"),
        .email = QStringLiteral("ann@club.test"),
        .displayName = QStringLiteral("Ann"),
        .isAnonymous = false,
        .emailConfirmed = true };
    return auth;
}

// The shared fixture of the team pages. Its fields at the end are the backend of the tests: the
// overrides in SetUp() capture the fixture and read them when a provider is built. Fields set
// before open() are seen at once; later changes need an invalidation of the matching provider, or
// team()->publish() for the team.
class TeamScreens : public SettingsScreenTest {
protected:
    // The invite page of the Falcons, which hold one open one-use player invitation.
    TeamInviteScreen* openInvitePageWithOneInvitation()
    {
        // Team and invitations are set before open() so that the first build already sees them.
        // The page is pushed over the hub, which leaves a page to go back to. The caller has to
        // check the result for null.
        initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
        invitations = { invitation(QStringLiteral("mine"), TeamRole::player, 0, 1, 24h * 6) };
        open(QStringLiteral("/team"));
        router->push(QStringLiteral("/team/invite"));
        settle();
        return findWidget<TeamInviteScreen>(host.get());
    }
    // Switches the interface language, waiting until it is in place.
    void switchTo(i18n::AppLocale locale)
    {
        // The language setting is shared by the whole process, so a test that switches away has to
        // switch back to English before it ends, or later tests would look for texts in the wrong
        // language.
        i18n::registerBuiltInLanguages();
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        // Waits for at most ten rounds, so a language that never loads ends in a failed assertion
        // and not in an endless loop. That assertion leaves this helper only; the calling test
        // goes on.
        for (int i = 0; i < 10 && !done.isReady(); ++i)
            settle();
        ASSERT_TRUE(done.isReady());
    }
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        TeamHubScreen::registerRoutes();
        // The vault is one instance for the whole process. Clearing it here and in TearDown()
        // stops a link token of one test from being found by the next.
        LinkSecretVault::instance().clearForTesting();
        overrideWith(currentTeamProvider.overrideWith(
            [this] { return std::make_shared<SetTeam>(&initialTeam, &teamBuilds); }));
        // The team id is ignored, so whichever team is asked for gets the same members. Tests that
        // switch to "team-2" therefore keep the user's role and change nothing but the team.
        overrideWith(teamMembersProvider.overrideWith(
            [this](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                // While the members are held, the load stops at the gate. The list is read after
                // the release, so a change made in the meantime is included.
                if (membersHeld) {
                    Task<void> released = membersGate.task();
                    co_await released;
                }
                co_return members;
            }));
        overrideWith(trainingPlansProvider.overrideWith(
            [this](state::Ref&) -> Task<std::vector<TrainingPlan>> { co_return plans; }));
        overrideWith(teamStrategiesProvider.overrideWith(
            [this] { return std::make_shared<SetPlays>(&plays); }));
        overrideWith(teamThreadsProvider.overrideWith(
            [this] { return std::make_shared<SetThreads>(&threads); }));
        overrideWith(threadMessagesProvider.overrideWith(
            [this](state::Ref&, const QString& id) -> Task<std::vector<TeamComment>> {
                // The map's index operator adds an empty list for an unknown thread, so a question
                // for which the test set no messages loads as an empty thread and does not fail.
                co_return messages[id];
            }));
        overrideWith(teamInvitationsProvider.overrideWith(
            [this](state::Ref&, const QString&) -> Task<std::vector<TeamInvitation>> {
                co_return invitations;
            }));
    }
    void TearDown() override
    {
        // Sheets and pages closed by the test go with the events still posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LinkSecretVault::instance().clearForTesting();
        SettingsScreenTest::TearDown();
    }
    // The usual way into a page: signed in as a coach unless told otherwise. A test has to place
    // its overrides and first values before this call, and anything that needs the running
    // container, such as unlockKeys(), after it.
    void open(const QString& location, const char* role = "coach", bool signedInUser = true)
    {
        useAuth(signedInUser ? signedInAnn() : AuthState {});
        startUp();
        // The role lives in storage, which is reached through the running container, so it can be
        // written only after startUp(). The role provider is then invalidated, in case it had
        // already read the storage without this role.
        await(valueOf(storageRepositoryProvider)
                  ->metadata()
                  .setValue(QStringLiteral("user_role"), QString::fromLatin1(role)));
        container().invalidate(userRoleManagerProvider);
        showAt(location, false);
    }
    std::shared_ptr<SetTeam> team() const
    {
        // The downcast holds because SetUp() makes the current-team provider build a SetTeam. It
        // gives tests access to publish(), part() and the switches of the fake.
        return std::static_pointer_cast<SetTeam>(
            const_cast<TeamScreens*>(this)->container().notifier(currentTeamProvider));
    }
    // Both landing tests share these checks. The flag says whether creating a team is offered, and
    // the look of the Join button follows from it: a plain text button beside Create, the filled
    // action when it stands alone.
    void checkLanding(const char* role, bool create, const char* benefit)
    {
        open(QStringLiteral("/team"), role);
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
        auto* landing = findWidget<TeamLandingView>(host.get());
        ASSERT_NE(landing, nullptr);
        EXPECT_EQ(landing->createButton() != nullptr, create);
        EXPECT_EQ(shown(host.get(), QStringLiteral("Create Team")) != nullptr, create);
        ASSERT_NE(landing->joinButton(), nullptr);
        // The filled action carries its icon (add, or sign-in for a player's Join); a coach's
        // Join is a plain text button.
        if (create) {
            EXPECT_FALSE(landing->createButton()->icon().isNull());
        }
        // The expected value is the flag itself: with Create on offer the Join button has no icon,
        // and without Create it carries one.
        EXPECT_EQ(landing->joinButton()->icon().isNull(), create);
        if (create) {
            EXPECT_EQ(landing->createButton()->property("buttonKind").toString(), "filled");
        }
        EXPECT_EQ(
            landing->joinButton()->property("buttonKind").toString(), create ? "text" : "filled");
        // The three blocks come in through the shared entrance.
        auto* entrance = findWidget<AnimatedEntrance>(landing);
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->children().size(), 3u);
        EXPECT_TRUE(entrance->isStarted());
        EXPECT_NE(shown(host.get(), QString::fromLatin1(benefit)), nullptr);
        EXPECT_NE(shown(host.get(), QStringLiteral("Team Up")), nullptr);
    }
    // Tiles in the order the host lists its children, hidden ones left out. The tests index the
    // result in the order of the invitations they set.
    std::vector<InvitationTile*> tiles() const
    {
        std::vector<InvitationTile*> shownTiles;
        // The tile declares no meta-object of its own: look for it by its C++ type.
        for (QWidget* widget : host->findChildren<QWidget*>()) {
            auto* tile = dynamic_cast<InvitationTile*>(widget);
            if (tile && tile->isVisible())
                shownTiles.push_back(tile);
        }
        return shownTiles;
    }
    TeamHubView* hub() const { return findWidget<TeamHubView>(host.get()); }
    CommentThreadSheet* sheet() const { return findWidget<CommentThreadSheet>(host.get()); }
    // Without an anchor the sheet lists the team's questions and offers no way to ask one. An
    // anchor of kind, strategy id and frame narrows it to that place and adds the button for
    // asking.
    void openSheet(ThreadAnchor anchor = {})
    {
        runTeamAction(CommentThreadSheet::show(host.get(), container(), *router, anchor));
        settle();
    }
    // The join page of team-1 with the link's token, as a link opens it (the token held in the
    // vault, never in the location).
    TeamJoinScreen* openJoinWithToken()
    {
        // The link is built in parts and handed to the vault first; the location pushed afterwards
        // carries the team but no token. The order matters, because the page looks for the token
        // when it opens.
        QUrl kept;
        kept.setPath(QStringLiteral("/join"));
        kept.setQuery(QStringLiteral("t=team-1"));
        kept.setFragment(QStringLiteral("tok="));
        LinkSecretVault::instance().deposit(kept);
        router->push(QStringLiteral("/join?t=team-1"));
        settle();
        return findWidget<TeamJoinScreen>(host.get());
    }
    // Any active key opens the lock that the pages check, so 32 equal bytes are enough. The
    // container has to be running already, which is why tests call this after open().
    void unlockKeys()
    {
        container().read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x11'));
    }
    // Needs an open sheet. The wait lets the sheet finish going back a page or closing before the
    // test looks again.
    void pressEscape()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(sheet(), &press);
        advance(400ms);
    }
    // The lifetime gets one extra minute (60,000,000 microseconds). Without it, six days would
    // already read as five days and some hours by the time the page is drawn; with it "6d left"
    // and "23h left" hold while the test runs.
    TeamInvitation invitation(QString id, TeamRole role, int64_t used, int64_t max,
        std::chrono::hours left, QString by = QStringLiteral("user-1"))
    {
        TeamInvitation::Fields fields;
        fields.id = std::move(id);
        fields.teamId = QStringLiteral("team-1");
        fields.role = role;
        fields.currentUses = used;
        fields.maxUses = max;
        fields.createdBy = std::move(by);
        fields.expiresAt = DateTime::now().addMicroseconds(
            std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 60'000'000);
        fields.encryptedTokenForCreator = QStringLiteral("sealed");
        fields.creatorTokenNonce = QStringLiteral("nonce");
        return TeamInvitation(fields);
    }

    // Starts as a finished load without a team, which is the landing page. A failed or a loading
    // state can be put here as well and is passed on by SetTeam::build().
    AsyncValue<std::optional<Team>> initialTeam
        = AsyncValue<std::optional<Team>>::data(std::nullopt);
    // By default the signed-in user is alone in the team and its owner. The role in this list
    // decides what the team pages offer, independently of the stored user role given to open().
    std::vector<TeamMember> members { teamMember("user-1", TeamRole::owner) };
    // While held, the members' load waits for the gate.
    bool membersHeld = false;
    // Completing it releases the members' load that is waiting. It has an effect only when
    // membersHeld was set before the page asked for the members.
    Completer<void> membersGate;
    std::vector<TeamInvitation> invitations;
    std::vector<TrainingPlan> plans;
    std::vector<TeamStrategy> plays;
    TeamThreadsState threads;
    std::map<QString, std::vector<TeamComment>> messages;
    // Counts the loads of the team, failed ones included, and is increased by SetTeam::build().
    int teamBuilds = 0;
};

TEST_F(TeamScreens, TheLandingOffersCreatingToCoaches)
{
    checkLanding("coach", true, "Invite and manage up to 50 members");
}

TEST_F(TeamScreens, TheLandingOffersAPlayerOnlyJoining)
{
    checkLanding("player", false, "Compare progress with teammates");
}

TEST_F(TeamScreens, AFailedLoadOffersRetryAndAGuestIsAskedToSignInFirst)
{
    // The hub shows its failed face for this error. The test opens it without an account, so it
    // covers the retry first and then the question that a guest gets.
    initialTeam = AsyncValue<std::optional<Team>>::failed(
        std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    open(QStringLiteral("/team"), "coach", false);
    ASSERT_EQ(hub()->face(), TeamHubView::Face::failed);
    EXPECT_NE(shown(host.get(), QStringLiteral("Failed to load team")), nullptr);
    const int before = teamBuilds;
    // Changed before Retry is pressed, because the new build reads this field then. Left as it
    // was, the second load would fail again and the landing would never appear.
    initialTeam = AsyncValue<std::optional<Team>>::data(std::nullopt);
    click(QStringLiteral("Retry"));
    advance(100ms);
    EXPECT_GT(teamBuilds, before);
    ASSERT_EQ(hub()->face(), TeamHubView::Face::landing);

    // Without an account the create screen is not reached.
    click(QStringLiteral("Create Team"));
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Sign In Required")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/team"));
    click(QStringLiteral("Sign In"));
    advance(400ms);
    // The page to return to travels as one encoded parameter: the slash of "/team" becomes %2F.
    // The guest is led to the sign-up tab, whereas unlocking an existing account leads to the
    // sign-in tab.
    EXPECT_EQ(location(), QStringLiteral("/auth?tab=sign-up&return=%2Fteam"));
}

// Above half again the design's text size the invite button keeps only its icon.
TEST_F(TeamScreens, TheInviteButtonTurnsCompactAboveOneAndAHalfTimesTheText)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    // The limit itself still shows the label: 1.5 is not compact and 1.51 is. The rows on both
    // sides of it would catch a comparison that includes the limit.
    for (const auto& [factor, compact] :
        { std::pair { 1.0, false }, { 1.5, false }, { 1.51, true }, { 2.0, true } }) {
        TextScaler::setOverride(factor);
        // A rebuild of the header reads the factor anew.
        members = { teamMember("user-1", TeamRole::player) };
        // Turning the user into a player removes the invite button, and turning back into the
        // owner builds a new one. That new button is created under the current text factor, which
        // a mere change of the factor would not bring about.
        container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
        settle();
        members = { teamMember("user-1", TeamRole::owner) };
        container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
        settle();
        auto* board = findWidget<TeamHubBoard>(host.get());
        ASSERT_NE(board, nullptr);
        QPushButton* invite = board->inviteButton();
        ASSERT_NE(invite, nullptr) << factor;
        // In the compact form the label moves into the tooltip, so the action can still be read.
        // Text and tooltip are never both filled.
        EXPECT_EQ(invite->text(), compact ? QString() : QStringLiteral("Invite")) << factor;
        EXPECT_EQ(invite->toolTip(), compact ? QStringLiteral("Invite") : QString()) << factor;
        EXPECT_FALSE(invite->icon().isNull()) << factor;
    }
    // The factor is a process-wide override. It is removed here both for the width check that
    // follows and for later tests.
    TextScaler::setOverride(std::nullopt);
    // Failing large text, a header narrower than 320 leaves no room for the label either.
    members = { teamMember("user-1", TeamRole::player) };
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    members = { teamMember("user-1", TeamRole::owner) };
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    QPushButton* invite = findWidget<TeamHubBoard>(host.get())->inviteButton();
    ASSERT_NE(invite, nullptr);
    QWidget* header = invite->parentWidget();
    // The two widths differ by one pixel: at 319 the label is dropped and at 320 it is back. The
    // same button is resized, so the change must work both ways without a rebuild of the header.
    for (const auto& [width, compact] : { std::pair { 319, true }, { 320, false } }) {
        header->resize(width, header->height());
        QApplication::processEvents();
        EXPECT_EQ(invite->text(), compact ? QString() : QStringLiteral("Invite")) << width;
        EXPECT_EQ(invite->toolTip(), compact ? QStringLiteral("Invite") : QString()) << width;
    }
}

TEST_F(TeamScreens, TheBoardShowsTheTeamByRoleAndGivesWayToTheLanding)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    auto* board = findWidget<TeamHubBoard>(host.get());
    ASSERT_NE(board, nullptr);
    // Member-written names stay literal.
    EXPECT_NE(shown(host.get(), QStringLiteral("Falcons <b>U18</b>")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 member")), nullptr);
    EXPECT_NE(board->inviteButton(), nullptr);

    // A player's board has neither the invite button nor the statistics link.
    members = { teamMember("user-1", TeamRole::player) };
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    board = findWidget<TeamHubBoard>(host.get());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->inviteButton(), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Team statistics")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("My achievements")), nullptr);

    // Losing the team while the board is shown has to bring the landing back in place, on the same
    // route.
    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
}

TEST_F(TeamScreens, EachWayOfPartingIsToldOnceForFiveSeconds)
{
    // The three ways of losing a team, each with its sentence. The name in the sentence comes from
    // the departure notice, so it is available although the team itself is gone.
    const struct {
        TeamDepartureKind kind;
        const char* told;
    } rows[] = {
        { TeamDepartureKind::left, "You have left Falcons <b>U18</b>." },
        { TeamDepartureKind::removed, "You have been removed from Falcons <b>U18</b>." },
        { TeamDepartureKind::dissolved, "Falcons <b>U18</b> has been dissolved." },
    };
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.told);
        // Each round begins from a team again, because the previous one ended on the landing.
        team()->publish(AsyncValue<std::optional<Team>>::data(falcons()));
        settle();
        ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
        // Longer than the five seconds a notice stays, so the text checked next cannot be left
        // over from the round before.
        advance(6000ms);
        team()->part({ QStringLiteral("Falcons <b>U18</b>"), row.kind });
        settle();
        EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
        EXPECT_EQ(snackText(), QString::fromUtf8(row.told));
        ASSERT_NE(AppSnack::current(host.get()), nullptr);
        EXPECT_EQ(AppSnack::current(host.get())->duration(), 5000ms);
        // Told once: the landing shown again says nothing more.
        advance(6000ms);
        // The same state once more. A hub that told the parting whenever it saw no team would
        // speak again here.
        team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
        settle();
        EXPECT_EQ(snackText(), QString());
    }
}

// Removed from one team, the user joins another before the hub told it: the hub says nothing of
// the old team while the new one loads, nor on its board; the next landing tells it, once.
TEST_F(TeamScreens, APartingIsNotToldOverTheTeamJustJoined)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(std::nullopt);
    open(QStringLiteral("/team"));
    settle();
    ASSERT_EQ(hub()->face(), TeamHubView::Face::landing);
    // The notice is stored without any change of the team, so the hub gets no occasion to tell it
    // yet.
    team()->noteOnly({ QStringLiteral("Riverside"), TeamDepartureKind::removed });
    // A loading state that still carries its previous value, which was "no team". Judged by the
    // value alone it would look like the landing, so the hub has to see that a load is under way.
    team()->publish(AsyncValue<std::optional<Team>>::loading().withPrevious(
        AsyncValue<std::optional<Team>>::data(std::nullopt)));
    settle();
    EXPECT_EQ(snackText(), QString()) << "told while the joined team loads";
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons()));
    settle();
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    EXPECT_EQ(snackText(), QString());
    // The notice survives the visit to the new team's board and is told at the next landing, with
    // the name of the old team.
    advance(6000ms);
    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
    EXPECT_EQ(snackText(), QStringLiteral("You have been removed from Riverside."));
    advance(6000ms);
    // A second round from team to landing, with nothing new noted, shows that telling the notice
    // also used it up.
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons()));
    settle();
    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_EQ(snackText(), QString()) << "told twice";

    // A parting noted while the team reloads is told once the load settles.
    team()->noteOnly({ QStringLiteral("Falcons <b>U18</b>"), TeamDepartureKind::left });
    team()->publish(AsyncValue<std::optional<Team>>::loading().withPrevious(
        AsyncValue<std::optional<Team>>::data(std::nullopt)));
    settle();
    EXPECT_EQ(snackText(), QString());
    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("You have left Falcons <b>U18</b>."));
}

TEST_F(TeamScreens, TakingOverAnOwnerlessTeamIsToldByItsOutcome)
{
    // Refusals leave the banner for another try; the last row takes the team over.
    const struct {
        const char* name;
        std::exception_ptr refusal;
        const char* told;
        // What the backend said, printed after the prefix.
        const char* reason;
    } rows[] = {
        { "owned meanwhile",
            std::make_exception_ptr(TeamOwnershipRefusedException(OwnershipRefusal::hasOwner)),
            "This team already has an owner.", "" },
        { "not a member",
            std::make_exception_ptr(TeamAccessDeniedException(
                QStringLiteral("Insufficient permissions: Only an active member can claim the "
                               "team"))),
            "Could not take over the team: ", "Only an active member can claim the team" },
        { "taken over", nullptr, "You now own this team.", "" },
    };
    // An archived team without an owner, left 29 days ago. One day is 86,400,000,000 microseconds;
    // the negative factor moves the moment into the past.
    Team::Fields fields = falcons(3, TeamStatus::archived).fields();
    fields.ownerId.reset();
    fields.ownerlessSince = DateTime::nowUtc().addMicroseconds(-29 * 86'400'000'000LL);
    initialTeam = AsyncValue<std::optional<Team>>::data(Team(fields));
    members = { teamMember("user-1", TeamRole::player) };
    open(QStringLiteral("/team"), "player");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null refusal in the last row lets the claim through.
        team()->claimRefusal = row.refusal;
        ASSERT_NE(shown(host.get(), QStringLiteral("The owner left")), nullptr);
        click(QStringLiteral("Take over the team"));
        advance(400ms);
        ASSERT_NE(shown(host.get(), QStringLiteral("Take over this team?")), nullptr);
        click(QStringLiteral("Take over"));
        settle();
        if (!row.refusal) {
            // The owned team's board replaces the banner before the call has ended.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The deletions posted for the old banner are carried out first, and only then does
            // the backend answer. The final message must therefore not depend on the banner that
            // started the claim.
            team()->claimAnswered.complete();
            settle();
        }
        EXPECT_TRUE(snackText().startsWith(QString::fromUtf8(row.told)))
            << snackText().toStdString();
        // The prefix and the reason are checked apart, because "Insufficient permissions" from the
        // error must not be required here. For rows without a reason the text is empty and this
        // line adds nothing.
        EXPECT_TRUE(snackText().contains(QString::fromUtf8(row.reason)));
        // The button has to be there exactly when the claim was refused, so one line covers both
        // outcomes.
        EXPECT_EQ(shown(host.get(), QStringLiteral("Take over the team")) != nullptr,
            row.refusal != nullptr);
        advance(7000ms);
    }
    EXPECT_EQ(shown(host.get(), QStringLiteral("The owner left")), nullptr);
}

// Past the lock date the banner stands on the error-container colours, its title in their ink;
// before it on the highest surface container.
TEST_F(TeamScreens, TheLockedOwnerLeftBannerStandsOnTheErrorContainer)
{
    const struct {
        // Days since the owner left. 29 is before the lock and 40 after it, which places the limit
        // somewhere between the two without stating it.
        int ownerlessDays;
        const char* title;
        bool locked;
    } rows[] = {
        { 29, "The owner left", false },
        { 40, "This team is read-only", true },
    };
    members = { teamMember("user-1", TeamRole::player) };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        Team::Fields fields = falcons(3, TeamStatus::archived).fields();
        fields.ownerId.reset();
        fields.ownerlessSince
            = DateTime::nowUtc().addMicroseconds(-row.ownerlessDays * 86'400'000'000LL);
        const Team team(fields);
        // The banner is built on its own, without the hub, so its colours are measured on the bare
        // widget at a fixed width of 360.
        TeamOwnerLeftBanner banner(container(), team);
        banner.resize(360, banner.sizeHint().height());
        banner.show();
        const QImage face = velmora::testing::drawn(banner);
        const AppTheme& theme = currentTheme();
        // The ground is sampled half way across and four pixels below the top edge, a spot above
        // the banner's content.
        const QColor ground = face.pixelColor(banner.width() / 2, 4);
        if (!row.locked) {
            EXPECT_EQ(ground.name(), theme.scheme.surfaceContainerHighest.name());
            continue;
        }
        EXPECT_EQ(ground.name(),
            Tones::containerOn(theme.scheme.error, theme.scaffoldBackground).fill.name());
        const QWidget* title = shown(&banner, QString::fromUtf8(row.title));
        ASSERT_NE(title, nullptr);
        // The ink is taken from the drawn pixels of the title, not from a style property, so the
        // check covers what the user sees.
        const QColor ink
            = velmora::testing::inkOn(face, velmora::testing::areaOf(title, &banner), ground);
        // 4.5 to 1 is the usual minimum contrast for normal text under the WCAG accessibility
        // rules.
        EXPECT_GE(Tones::contrastRatio(ink, ground), 4.5) << ink.name().toStdString();
        EXPECT_EQ(ink.name(), Tones::onContainer(theme.scheme.error, ground).name());
    }
}

TEST_F(TeamScreens, ARotatedKeyIsToldToOwnersAndCoachesOfTheSameTeamOnly)
{
    // A rotation is told when the key's version rises within one team and the user is its owner or
    // a coach. The last three rows break one condition each: a player, another team, and the same
    // version again.
    const struct {
        TeamRole role;
        Team next;
        bool told;
    } rows[] = {
        { TeamRole::owner, falcons(4), true },
        { TeamRole::coach, falcons(4), true },
        { TeamRole::player, falcons(4), false },
        { TeamRole::owner, falcons(4, TeamStatus::active, QStringLiteral("team-2")), false },
        { TeamRole::owner, falcons(3), false },
    };
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3));
    open(QStringLiteral("/team"));
    const QString told = QStringLiteral("The team key was rotated: previously shared invite links "
                                        "are no longer valid. Create a new invite.");
    for (const auto& row : rows) {
        SCOPED_TRACE(enumName(row.role).toStdString());
        members = { teamMember("user-1", row.role) };
        container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
        // Goes back to version 3 before each row, so that every row starts from the same team and
        // key. A fall from 4 to 3 must not be told either.
        team()->publish(AsyncValue<std::optional<Team>>::data(falcons(3)));
        // The warning stays for six seconds; seven are enough for the one from the previous row to
        // leave before the next check.
        advance(7000ms);
        ASSERT_NE(snackText(), told);
        team()->publish(AsyncValue<std::optional<Team>>::data(row.next));
        settle();
        EXPECT_EQ(snackText() == told, row.told);
        if (row.told) {
            EXPECT_EQ(AppSnack::current(host.get())->duration(), 6000ms);
        }
    }
}

TEST_F(TeamScreens, ARotatedKeyUnderAnotherPageLeavesItsOutcomeAndIsToldOnReturnOnce)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3));
    members = { teamMember("user-1", TeamRole::owner) };
    open(QStringLiteral("/team"));
    // The hub stays in the navigator under the page pushed here, so it still sees the change of
    // the team while it is covered.
    router->push(QStringLiteral("/team/manage"));
    advance(400ms);
    ASSERT_EQ(location(), QStringLiteral("/team/manage"));
    // What the members' page shows when its removal (which rotates the key) has ended.
    showAppSnackBar(host.get(), AppSnackKind::info, QStringLiteral("Member removed"));
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons(4)));
    settle();
    // The warning about the links must not replace the page's own notice. The hub keeps it until
    // it is on top again.
    EXPECT_EQ(snackText(), QStringLiteral("Member removed"));
    const QString told = QStringLiteral("The team key was rotated: previously shared invite links "
                                        "are no longer valid. Create a new invite.");
    router->pop();
    advance(400ms);
    EXPECT_EQ(snackText(), told);
    advance(7000ms);
    // Covering and uncovering the hub again without a new rotation must not repeat the warning.
    router->push(QStringLiteral("/team/manage"));
    advance(400ms);
    router->pop();
    advance(400ms);
    EXPECT_NE(snackText(), told) << "told once";

    // Rotated under the page, then another team became the current one: nothing to tell.
    advance(7000ms);
    router->push(QStringLiteral("/team/manage"));
    advance(400ms);
    // Version 5 belongs to the old team and would be worth a warning. The switch to "team-2"
    // before the return makes it pointless, so the waiting warning has to be dropped.
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons(5)));
    settle();
    team()->publish(AsyncValue<std::optional<Team>>::data(
        falcons(6, TeamStatus::active, QStringLiteral("team-2"))));
    settle();
    router->pop();
    advance(400ms);
    EXPECT_NE(snackText(), told) << "not of a team left meanwhile";
}

// A link made under the new key is not among those the warning speaks of: made on the invite
// page after the rotation, it keeps the hub quiet; one made before does not.
TEST_F(TeamScreens, ARotationIsToldOnlyOverLinksMadeBeforeIt)
{
    const QString told = QStringLiteral("The team key was rotated: previously shared invite links "
                                        "are no longer valid. Create a new invite.");
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3));
    TeamInvitation::Fields fields
        = invitation(QStringLiteral("fresh"), TeamRole::player, 0, 1, 24h * 6).fields();
    // The link was made under key version 4. Compared with the version after a rotation this tells
    // whether the link still works: 4 against 4 does, 4 against 5 does not.
    fields.gskVersionAtCreation = 4;
    invitations = { TeamInvitation(fields) };
    open(QStringLiteral("/team"));
    // The key rotated to `version` while the invite page stood over the hub.
    const auto rotateUnderTheInvitePage = [this](int64_t version) {
        // The page is pushed before the rotation and popped after it, so the hub is covered at the
        // moment the key changes and speaks, if at all, on return.
        router->push(QStringLiteral("/team/invite"));
        advance(400ms);
        team()->publish(AsyncValue<std::optional<Team>>::data(falcons(version)));
        settle();
        router->pop();
        advance(400ms);
    };
    // The link on the page was made under version 4.
    rotateUnderTheInvitePage(4);
    EXPECT_NE(snackText(), told);
    // The next rotation leaves that link behind.
    rotateUnderTheInvitePage(5);
    EXPECT_EQ(snackText(), told);
}

// A team action held by `gate` (see the Held* fakes): pressing the button that `button` finds
// turns a ring in its place, at its width, until the action ends with its label back.
class TeamBusyButtons : public TeamScreens {
protected:
    void SetUp() override
    {
        // The base fixture installs its overrides first; these add the two held actions. Creating
        // and taking over a team are held through the SetTeam fake, because they are actions of
        // the current team itself.
        TeamScreens::SetUp();
        overrideWith(teamInvitationActionsProvider.overrideWith(
            [this](const QString& id) { return std::make_shared<HeldInvitation>(id, &gate); }));
        overrideWith(
            teamInviteServiceProvider.overrideWithValue(std::make_shared<HeldJoin>(&gate)));
    }
    // `keepsLabel`: the ring stands where the icon was and the label stays.
    void expectBusyUntilTheEnd(const std::function<QPushButton*()>& button,
        const QString& confirm = QString(), bool keepsLabel = false)
    {
        // Makes the team's own actions wait on the same gate as the invitation fakes, so this
        // helper serves all four buttons without knowing which action runs.
        team()->held = &gate;
        // The button is fetched through a function three times: idle, busy and afterwards. A page
        // may replace the button when it rebuilds, and a pointer kept from before the click could
        // then be dangling.
        QPushButton* idle = button();
        ASSERT_NE(idle, nullptr);
        const QString label = idle->text();
        // Label and width are recorded before the click. A width above zero shows that the button
        // was laid out, without which the later comparison would mean nothing.
        const int width = idle->width();
        ASSERT_GT(width, 0);
        ASSERT_TRUE(idle->isEnabled());
        click(idle);
        // Some actions ask first. The wait lets the dialog open, and the action starts when its
        // button is pressed.
        if (!confirm.isEmpty()) {
            advance(400ms);
            click(confirm);
        }
        QPushButton* busy = button();
        ASSERT_NE(busy, nullptr);
        auto* ring = findWidget<BusyRing>(busy);
        ASSERT_NE(ring, nullptr) << "a ring in the button while the action runs";
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(ring->isTurning());
        EXPECT_EQ(busy->text(), keepsLabel ? label : QString()) << "the label while busy";
        EXPECT_FALSE(busy->isEnabled());
        EXPECT_EQ(busy->width(), width) << "the button keeps its width";
        // Completing the gate makes the fake fail, so this also shows that a refused action gives
        // the button back, enabled and with its label.
        gate.complete();
        settle();
        QPushButton* after = button();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(findWidget<BusyRing>(after), nullptr);
        EXPECT_EQ(after->text(), label);
        EXPECT_TRUE(after->isEnabled());
    }
    // The one shown (a button built again replaces the one before it).
    QPushButton* named(const char* name) const
    {
        // A rebuilt button can exist next to the one it replaces until that one is deleted, so the
        // first visible widget of this name is taken.
        for (QWidget* found : host->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (found->isVisible())
                return qobject_cast<QPushButton*>(found);
        }
        return nullptr;
    }

    Completer<void> gate;
};

TEST_F(TeamBusyButtons, CreatingATeam)
{
    open(QStringLiteral("/team"));
    // The keys are opened first, so that the press reaches the held creation and not the unlock
    // dialog. The name set below satisfies the length check for the same reason.
    unlockKeys();
    router->push(QStringLiteral("/team/create"));
    settle();
    auto* create = findWidget<TeamCreateScreen>(host.get());
    ASSERT_NE(create, nullptr);
    create->nameField()->setText(QStringLiteral("Riverside Hawks"));
    expectBusyUntilTheEnd([create] { return create->createButton(); });
}

TEST_F(TeamBusyButtons, GeneratingAnInvite)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    unlockKeys();
    router->push(QStringLiteral("/team/invite"));
    settle();
    expectBusyUntilTheEnd([this] { return named("generateInvite"); }, QString(), true);
}

TEST_F(TeamBusyButtons, JoiningATeam)
{
    open(QStringLiteral("/team"), "player");
    unlockKeys();
    // The preview of the held service fails as offline, which says nothing against the link, so
    // the button stays enabled and the press reaches the held join.
    TeamJoinScreen* join = openJoinWithToken();
    ASSERT_NE(join, nullptr);
    expectBusyUntilTheEnd([join] { return join->joinButton(); });
}

TEST_F(TeamBusyButtons, TakingOverAnOwnerlessTeam)
{
    Team::Fields fields = falcons(3, TeamStatus::archived).fields();
    fields.ownerId.reset();
    fields.ownerlessSince = DateTime::nowUtc().addMicroseconds(-29 * 86'400'000'000LL);
    initialTeam = AsyncValue<std::optional<Team>>::data(Team(fields));
    members = { teamMember("user-1", TeamRole::player) };
    open(QStringLiteral("/team"), "player");
    // This action has a confirmation between the press and the call, so the text of its button is
    // passed along, and the label stays beside the ring.
    expectBusyUntilTheEnd([this] { return named("claimTeam"); }, QStringLiteral("Take over"), true);
}

TEST_F(TeamScreens, ATeamNameIsCheckedOnlyOnPressAndAFailedCreateKeepsTheScreen)
{
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/create"));
    settle();
    auto* create = findWidget<TeamCreateScreen>(host.get());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->nameField()->maxLength(), 50);
    // The create button leaves the property for its kind unset, unlike the filled, tonal and text
    // buttons found on the other team pages.
    EXPECT_FALSE(create->createButton()->property("buttonKind").isValid())
        << "the theme's raised button, of no kind";
    // The outlined field with its floating label and no label of its own above it; its focused
    // border is its only focus outline.
    const FloatingLabel* floating = findWidget<FloatingLabel>(create->nameField());
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->label(), QStringLiteral("Team Name"));
    for (QLabel* label : create->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("Team Name"));
    EXPECT_TRUE(create->nameField()->property(KeyboardFocus::kOwnOutline).toBool());
    // Three spaces count as no name. The message must wait for the press, because typing alone is
    // not checked.
    create->nameField()->setText(QStringLiteral("   "));
    EXPECT_EQ(create->problemText(), QString()) << "nothing while typing";
    click(create->createButton());
    EXPECT_EQ(create->problemText(), QStringLiteral("Please enter a team name"));
    create->nameField()->setText(QStringLiteral("  "));
    EXPECT_EQ(create->problemText(), QStringLiteral("Please enter a team name"));
    // A name typed: asking for one is no longer true.
    create->nameField()->setText(QStringLiteral(" R "));
    // " R " is one letter after trimming. It is a name, so the request for one goes away at once,
    // but the press then finds it shorter than two characters.
    EXPECT_EQ(create->problemText(), QString());
    click(create->createButton());
    EXPECT_EQ(create->problemText(), QStringLiteral("Team name must be at least 2 characters"));
    // Any other message stays until the next press.
    create->nameField()->setText(QStringLiteral(" Ri "));
    // " Ri " has two letters and would pass, yet the message about the length stays until the next
    // press. Only the request for a name is withdrawn while typing.
    EXPECT_EQ(create->problemText(), QStringLiteral("Team name must be at least 2 characters"));

    // No data key on this device: the holder fails and the screen stays with the name.
    create->nameField()->setText(QStringLiteral("Riverside Hawks"));
    click(create->createButton());
    advance(500ms);
    // The same object, not merely a screen of the same type: a rebuilt page would have lost the
    // typed name.
    ASSERT_EQ(findWidget<TeamCreateScreen>(host.get()), create);
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to create team: ")))
        << snackText().toStdString();
    EXPECT_EQ(create->nameField()->text(), QStringLiteral("Riverside Hawks"));
    EXPECT_TRUE(create->createButton()->isEnabled());
    // A failed creation must not be reported as a created team in the recorded events.
    for (const QString& event : events)
        EXPECT_FALSE(event.startsWith(QStringLiteral("team_created"))) << event.toStdString();
}

TEST_F(TeamScreens, AReadOnlyTeamRefusesANewInviteWithThePrintedRefusal)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3, TeamStatus::archived));
    // Refused before any link is made: the invitation service is never reached.
    overrideWith(teamInviteServiceProvider.overrideWithValue(nullptr));
    open(QStringLiteral("/team"));
    // With open keys the lock cannot be what stops the action, so the refusal has to come from the
    // team's archived state.
    unlockKeys();
    router->push(QStringLiteral("/team/invite"));
    settle();
    auto* invite = findWidget<TeamInviteScreen>(host.get());
    ASSERT_NE(invite, nullptr);
    runTeamAction(invite->generateInvite());
    settle();
    EXPECT_EQ(
        snackText(), QStringLiteral("Failed to create invite: Team is read-only: its owner left"));
    EXPECT_EQ(location(), QStringLiteral("/team/invite"));
}

// With locked keys, Generate opens the unlock dialog with its explanation and "Later", and
// makes nothing; the page stays.
TEST_F(TeamScreens, GeneratingWithLockedKeysAsksToUnlockInPlace)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // With no service behind the page, the lock has to be noticed before the service is needed.
    overrideWith(teamInviteServiceProvider.overrideWithValue(nullptr));
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/invite"));
    settle();
    auto* invite = findWidget<TeamInviteScreen>(host.get());
    ASSERT_NE(invite, nullptr);
    runTeamAction(invite->generateInvite());
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/team/invite"));
    click(QStringLiteral("Later"));
    advance(400ms);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/team/invite"));
    EXPECT_EQ(snackText(), QString()) << "nothing was asked of the service";
}

// The name field's example is one whole example, not the hint with a second one appended.
TEST_F(TeamScreens, TheTeamNameHintIsOneExample)
{
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/create"));
    settle();
    auto* create = findWidget<TeamCreateScreen>(host.get());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->nameField()->placeholderText(), QStringLiteral("e.g., Riverside FC U18"));
}

// The team's cards, on the board and on its pages, are outlined and raised as the theme's cards
// with high contrast and keep their plain ground otherwise.
TEST_F(TeamScreens, TheCardsAreOutlinedInHighContrastOnly)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // Opens the invite page, judges its card and goes back, so it can be called under either
    // theme. The result is taken before the pop, while the card exists, and the null check comes
    // first because the expectation below does not stop the lambda.
    const auto inviteCardOutlined = [this] {
        router->push(QStringLiteral("/team/invite"));
        settle();
        auto* card = host->findChild<QFrame*>(QStringLiteral("inviteConfig"));
        const bool outlined = card && outlinedAsCard(card) && raisedAsCard(card);
        EXPECT_NE(card, nullptr);
        router->pop();
        settle();
        return outlined;
    };
    {
        // The contrast setting lasts as long as this object. The page checked after the block is
        // therefore built under the normal theme again.
        const ScopedContrast scoped(true);
        open(QStringLiteral("/team"));
        auto* tile = host->findChild<QFrame*>(QStringLiteral("libraryTile"));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(outlinedAsCard(tile)) << "board tile";
        EXPECT_TRUE(raisedAsCard(tile)) << "board tile";
        EXPECT_TRUE(inviteCardOutlined());
    }
    EXPECT_FALSE(inviteCardOutlined()) << "normal theme";
}

// The danger zone's card keeps its own warning outline and rises like every card with high
// contrast, and only then.
TEST_F(TeamScreens, TheDangerZoneCardRisesInHighContrastOnly)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/manage"));
    advance(400ms);
    ASSERT_EQ(location(), QStringLiteral("/team/manage"));
    auto* card = topPage()->findChild<QFrame*>(QStringLiteral("dangerCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(raisedAsCard(card)) << "normal theme";
    {
        // The card is kept across both changes of the theme, so it has to follow the switch in
        // place, in both directions, and not only when it is built.
        const ScopedContrast scoped(true);
        EXPECT_TRUE(raisedAsCard(card));
    }
    EXPECT_FALSE(raisedAsCard(card)) << "back to the normal theme";
}

// On the team's pages the bar casts the theme's scrolled elevation once the page scrolls under
// it, eight with high contrast.
TEST_F(TeamScreens, TheBarsCastTheirShadowOnceThePageScrollsUnderThem)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const ScopedContrast scoped(true);
    open(QStringLiteral("/team"));
    // Short enough that every page scrolls.
    host->resize(1280, 200);
    // The host and the navigator inside it are both resized, so that the pages are laid out in the
    // low height.
    router->navigator()->resize(1280, 200);
    settle();
    for (const char* page :
        { "/team/calendar", "/team/invite", "/team/manage", "/team/analytics" }) {
        SCOPED_TRACE(page);
        router->push(QString::fromLatin1(page));
        advance(400ms);
        QWidget* top = topPage();
        QAbstractScrollArea* area = nullptr;
        // Takes the first visible scroll area that has something to scroll. A page that fits
        // completely would leave no area to move under the bar.
        for (QAbstractScrollArea* each : top->findChildren<QAbstractScrollArea*>())
            if (!area && each->isVisible() && each->verticalScrollBar()->maximum() > 0)
                area = each;
        expectBarShadowFollows(top, area);
        router->pop();
        advance(400ms);
    }
}

// With high contrast the agenda's cards are raised as the theme's cards, the later card outlined
// too, and the divider between later sessions is two thick.
TEST_F(TeamScreens, TheAgendasCardsAreRaisedAndItsDividerThickInHighContrast)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    const auto inDays = [&now](const char* id, int days) {
        return teamPlan(
            id, id, TrainingPlanStatus::published, now.addMicroseconds(days * 86'400'000'000LL));
    };
    // The plan in one day is the next session and gets the agenda card. Those in 9 and 12 days
    // share the card for later ones.
    plans = { inDays("p1", 1), inDays("p2", 9), inDays("p3", 12) };
    const ScopedContrast scoped(true);
    open(QStringLiteral("/team"));
    settle();
    auto* next = host->findChild<QFrame*>(QStringLiteral("agendaCard"));
    auto* later = host->findChild<QFrame*>(QStringLiteral("laterCard"));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(raisedAsCard(next));
    EXPECT_TRUE(raisedAsCard(later));
    EXPECT_TRUE(outlinedAsCard(later));
    // Two later sessions have a single line between them, hence one entry in the list, with its
    // thickness of two.
    EXPECT_EQ(lineDividerWidths(later), std::vector<int> { 2 });
}

// The next session's weekday and how soon it is, in the accent, read on its card in every theme.
TEST_F(TeamScreens, TheNextSessionsAccentTextsReadOnItsCardInEveryTheme)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    plans = { teamPlan(
        "p1", "p1", TrainingPlanStatus::published, now.addMicroseconds(86'400'000'000LL)) };
    // The theme host is shared by the process, so the theme in use is kept here and put back at
    // the end.
    const AppTheme before = currentTheme();
    open(QStringLiteral("/team"));
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        // The page is shown again after the change, so its card is built under the theme being
        // measured. One image of the whole host then serves both labels.
        showAt(QStringLiteral("/team"), false);
        settle();
        auto* next = host->findChild<QFrame*>(QStringLiteral("agendaCard"));
        ASSERT_NE(next, nullptr);
        const QImage image = drawn(*host);
        int accents = 0;
        for (QLabel* label : next->findChildren<QLabel*>()) {
            const QString text = label->text();
            // "Tomorrow", and the weekday in capitals ("MON").
            static const QRegularExpression weekday(QStringLiteral("^[A-Z]{2,4}\\.?$"));
            if (text != QStringLiteral("Tomorrow") && !weekday.match(text).hasMatch())
                continue;
            ++accents;
            EXPECT_GE(drawnRatio(image, areaOf(label, host.get())), 4.5) << text.toStdString();
        }
        // Guards the loop above: if the labels were renamed or missing, no contrast would be
        // measured and the test would pass without checking anything.
        EXPECT_EQ(accents, 2) << "the weekday and Tomorrow";
    }
    ThemeHost::instance().setTheme(before, false);
}

TEST_F(TeamScreens, TheInviteScreenStartsAtItsDefaultsAndStepsItsUses)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/invite"));
    settle();
    auto* invite = findWidget<TeamInviteScreen>(host.get());
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->role(), TeamRole::player);
    EXPECT_EQ(invite->maxUses(), 1);
    // 604,800 seconds are seven days, which is why the "7 days" button below is the checked one.
    EXPECT_EQ(invite->expiry(), 604800s);
    EXPECT_NE(shown(host.get(), QStringLiteral("Invite Players")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("No active invitations")), nullptr);
    auto* sevenDays = qobject_cast<QPushButton*>(shown(host.get(), QStringLiteral("7 days")));
    ASSERT_NE(sevenDays, nullptr);
    EXPECT_TRUE(sevenDays->isChecked());
    EXPECT_NE(shown(host.get(), QStringLiteral("1 use")), nullptr);
    EXPECT_FALSE(shown(host.get(), QStringLiteral("−"))->isEnabled());
    // The uses move through fixed steps, 1, 5, 10 and 30, and not by one. At either end the button
    // that would leave the range is disabled.
    for (const char* next : { "5 uses", "10 uses", "30 uses" }) {
        click(QStringLiteral("+"));
        EXPECT_NE(shown(host.get(), QString::fromUtf8(next)), nullptr) << next;
    }
    EXPECT_FALSE(shown(host.get(), QStringLiteral("+"))->isEnabled());
    EXPECT_EQ(invite->maxUses(), 30);
}

// A team page opens without the keyboard's ring on its back button, whether a click or a key on
// the board opened it; Tab then reaches the back button and marks it.
TEST_F(TeamScreens, TheBackButtonOpensWithoutAFocusRingAndTabStillMarksIt)
{
    ThemeStyle::install();
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    // Qt gives keyboard focus to widgets of the active window, so the host is made active before
    // any focus is set.
    QApplication::setActiveWindow(host.get());
    // Sends a press and its release to a widget directly. Tab carries its tab character as a real
    // key press does; the other keys are sent without text.
    const auto sendKey = [](QWidget* to, int key) {
        ASSERT_TRUE(to);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
            key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
    };
    for (const char* page :
        { "/team/invite", "/team/manage", "/team/strategies", "/team/analytics" }) {
        for (const bool byKey : { false, true }) {
            SCOPED_TRACE(std::string(page) + (byKey ? " by a key" : " by a click"));
            ASSERT_EQ(location(), QStringLiteral("/team"));
            QAbstractButton* onBoard = nullptr;
            // The first visible button of the board that Tab can reach stands for whatever opened
            // the page. It must accept focus, or there would be nothing for the new page to take
            // over.
            for (QAbstractButton* button : hub()->findChildren<QAbstractButton*>())
                if (!onBoard && button->isVisible() && (button->focusPolicy() & Qt::TabFocus))
                    onBoard = button;
            ASSERT_NE(onBoard, nullptr);
            // Shift moves no focus and triggers nothing. It simply makes the keyboard the last
            // thing used before the page opens, the case in which a ring could wrongly appear.
            if (byKey)
                sendKey(onBoard, Qt::Key_Shift);
            onBoard->setFocus(byKey ? Qt::TabFocusReason : Qt::MouseFocusReason);
            router->push(QString::fromLatin1(page));
            advance(400ms);
            QAbstractButton* back = routing::backControlOf(host.get());
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(KeyboardFocus::ring(), nullptr)
                << "focus on " << QApplication::focusWidget()->metaObject()->className();

            // The key goes to whatever has the focus after opening. One Tab has to be enough to
            // reach the back button, and this time the ring must be drawn around it.
            sendKey(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), back);
            ASSERT_NE(KeyboardFocus::ring(), nullptr);
            EXPECT_TRUE(KeyboardFocus::ring()->geometry().contains(back->geometry()));
            router->pop();
            advance(400ms);
        }
    }
}

TEST_F(TeamScreens, TheLinkCardFollowsTheListAndShowLinkIsOnlyForOwnOpenInvitations)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // Three invitations that differ in one way each: the user's own open one, one made by user-9,
    // and the user's own with its five uses taken. Only the first may offer its link, while all
    // three can be revoked.
    invitations = { invitation(QStringLiteral("mine"), TeamRole::player, 0, 1, 24h * 6),
        invitation(QStringLiteral("other"), TeamRole::coach, 0, 5, 23h, QStringLiteral("user-9")),
        invitation(QStringLiteral("used"), TeamRole::player, 5, 5, 1h) };
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/invite"));
    settle();
    auto* invite = findWidget<TeamInviteScreen>(host.get());
    ASSERT_NE(invite, nullptr);
    const std::vector<InvitationTile*> listed = tiles();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_NE(listed[0]->showLinkButton(), nullptr);
    EXPECT_EQ(listed[1]->showLinkButton(), nullptr) << "another coach's invitation";
    EXPECT_EQ(listed[2]->showLinkButton(), nullptr) << "used up";
    for (InvitationTile* tile : listed)
        EXPECT_NE(tile->revokeButton(), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("0/1 used · 6d left")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("0/5 used · 23h left")), nullptr);
    // A used-up invitation stays in the list with its remaining time, so it can still be revoked.
    EXPECT_NE(shown(host.get(), QStringLiteral("5/5 used · 1h left")), nullptr);

    const QString link = QStringLiteral("https://velmora.app/join?t=team-1#secret");
    // The page is handed the link together with its invitation, because it follows the
    // invitation's state: the link goes away when that invitation is used up.
    invite->showInvitation(invitations[0], link);
    settle();
    EXPECT_EQ(invite->shownLink(), link);
    // The QR card grows into the lightbox; "Share" opens the desktop's share sheet.
    auto* card = findWidget<QrCard>(host.get());
    ASSERT_NE(card, nullptr);
    click(card);
    advance(400ms);
    EXPECT_NE(findWidget<QrLightbox>(host->window()), nullptr);
    // Checked again, because the expectation above does not stop the test. The lightbox is
    // dismissed before the Share button, which lies behind it, is clicked.
    if (auto* lightbox = findWidget<QrLightbox>(host->window())) {
        lightbox->dismiss();
        advance(400ms);
    }
    click(QStringLiteral("Share"));
    advance(400ms);
    EXPECT_NE(
        shown(host.get(),
            QStringLiteral(
                "Join \"Falcons <b>U18</b>\" on Velmora — tap the link to accept the invitation: ")
                + link),
        nullptr);
    // Its one use is taken: the card goes at the next rebuild.
    invitations[0] = invitation(QStringLiteral("mine"), TeamRole::player, 1, 1, 24h * 6);
    container().invalidate(teamInvitationsProvider(QStringLiteral("team-1")));
    settle();
    EXPECT_EQ(invite->shownLink(), QString());
    // After the reload the same three tiles are there. The invitation with its use taken is now
    // listed without a link button, like the used-up one.
    ASSERT_EQ(tiles().size(), 3u) << "no card, three listed";
    EXPECT_EQ(tiles()[0]->showLinkButton(), nullptr);
}

TEST_F(TeamScreens, AJoinWithoutTokenReadsAsExpiredAndTheGateKeepsTheTokenOutOfLocations)
{
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/join?t=team-1"));
    settle();
    auto* join = findWidget<TeamJoinScreen>(host.get());
    ASSERT_NE(join, nullptr);
    // The page treats a missing token like an expired invitation: the same message and a disabled
    // button, without asking the service.
    EXPECT_TRUE(join->invalid());
    EXPECT_EQ(join->errorText(),
        QStringLiteral("This invite link has expired. Ask your coach for a new one."));
    ASSERT_NE(join->joinButton(), nullptr);
    EXPECT_FALSE(join->joinButton()->isEnabled());
    router->pop();
    settle();

    // A user without a session signs in first; the token waits in the vault.
    publishAuth(AuthState::signedOut());
    // The token is stored under the location it belongs to. That lets the page find it again after
    // the sign-in, which returns to that location.
    LinkSecretVault::instance().depositKey(
        QStringLiteral("/join?t=team-1"), QStringLiteral("tok="));
    router->push(QStringLiteral("/join?t=team-1"));
    settle();
    join = findWidget<TeamJoinScreen>(host.get());
    ASSERT_NE(join, nullptr);
    EXPECT_TRUE(join->hasInvite());
    EXPECT_NE(shown(host.get(), QStringLiteral("Sign In Required")), nullptr);
    click(QStringLiteral("Sign In"));
    // The whole join location is packed into one parameter: its slash, question mark and equals
    // sign are encoded, so the sign-in page does not read "t" as a parameter of its own.
    EXPECT_EQ(location(), QStringLiteral("/auth?return=%2Fjoin%3Ft%3Dteam-1"));
    EXPECT_FALSE(location().contains(QStringLiteral("tok")));
    // The token is still in the vault after the user was sent to sign in, so the join can go on
    // afterwards.
    EXPECT_EQ(LinkSecretVault::instance().takeKey(QStringLiteral("/join?t=team-1")),
        QStringLiteral("tok="));
}

// A link shown below the fold comes into view over 300 ms, not in one jump.
TEST_F(TeamScreens, AShownLinkCardScrollsIntoViewOverAMoment)
{
    TeamInviteScreen* invite = openInvitePageWithOneInvitation();
    ASSERT_NE(invite, nullptr);
    // A low window: the card reaches below it.
    host->resize(1280, 600);
    router->navigator(host.get())->resize(1280, 600);
    settle();
    invite->showInvitation(invitations[0], QStringLiteral("https://velmora.app/join?t=team-1#s"));
    settle();
    auto* scroll = host->findChild<QScrollArea*>(QStringLiteral("teamInviteScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without something to scroll, the comparisons of positions below would say nothing.
    ASSERT_GT(bar->maximum(), 0) << "the card reaches below the window";
    // Three samples: at the start, after 100 ms and after 500 ms. The middle one must lie strictly
    // between the others, which an instant jump or a late start would fail. The last one is taken
    // well after the 300 ms have passed.
    const int start = bar->value();
    advance(100ms);
    const int midway = bar->value();
    advance(400ms);
    const int end = bar->value();
    EXPECT_GT(end, start);
    EXPECT_GT(midway, start) << "under way";
    EXPECT_LT(midway, end) << "not there at once";
    auto* card = host->findChild<QWidget*>(QStringLiteral("inviteLinkCard"));
    ASSERT_NE(card, nullptr);
    // Measured relative to the visible part of the scroll area: a negative value would mean that
    // the card's top was scrolled out above it.
    const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0) << "its top in view";
}

// The invitation's link stands in the shared link field of the sharing screens, its label on
// the outline and its copy button inside; copying puts the link on the clipboard and says so.
TEST_F(TeamScreens, TheInviteLinkSitsInTheSharedLinkFieldWithItsCopyButton)
{
    TeamInviteScreen* invite = openInvitePageWithOneInvitation();
    ASSERT_NE(invite, nullptr);
    const QString link = QStringLiteral("https://velmora.app/join?t=team-1#s");
    invite->showInvitation(invitations[0], link);
    settle();
    auto* card = host->findChild<QWidget*>(QStringLiteral("inviteLinkCard"));
    ASSERT_NE(card, nullptr);
    // The field declares no meta-object of its own: look for it by its C++ type.
    ShareLinkField* field = nullptr;
    for (QWidget* part : card->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<ShareLinkField*>(part))
            field = found;
    ASSERT_NE(field, nullptr) << "the shared link field";
    EXPECT_EQ(field->link(), link);
    EXPECT_TRUE(shownTexts(field).contains(QStringLiteral("Invite Link")));
    QToolButton* copy = nullptr;
    for (QToolButton* button : field->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("Copy Link"))
            copy = button;
    ASSERT_NE(copy, nullptr) << "its copy button inside the field";
    // Emptied first, so the link found there afterwards can come from this click alone.
    QApplication::clipboard()->clear();
    click(copy);
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), link);
    EXPECT_EQ(snackText(), QStringLiteral("Invite link copied!"));
}

TEST_F(TeamScreens, AnInvitationTheServiceRefusesReadsExpiredWhateverEndedIt)
{
    // An ended and a rotated invitation are different refusals of the service, but the user can do
    // the same thing about both, so the page gives one message.
    const struct {
        const char* refusal;
        const char* told;
    } rows[] = {
        { kInviteInvalidMessage, "This invite link has expired. Ask your coach for a new one." },
        { kInviteRotatedMessage, "This invite link has expired. Ask your coach for a new one." },
    };
    Completer<void> gate;
    // One fake serves both rows and its refusal is swapped in between. The gate is never
    // completed, since no join is started here.
    const auto invites = std::make_shared<HeldJoin>(&gate);
    overrideWith(teamInviteServiceProvider.overrideWithValue(invites));
    open(QStringLiteral("/team"), "player");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.told);
        invites->refusePreviewsWith(
            std::make_exception_ptr(TeamInviteExpiredException(QString::fromLatin1(row.refusal))));
        // Stores the token anew in each round. It has to, because a refused link's token is
        // removed from the vault, as checked at the end of the round.
        TeamJoinScreen* join = openJoinWithToken();
        ASSERT_NE(join, nullptr);
        EXPECT_TRUE(join->invalid());
        EXPECT_EQ(join->errorText(), QString::fromUtf8(row.told));
        ASSERT_NE(join->joinButton(), nullptr);
        EXPECT_FALSE(join->joinButton()->isEnabled());
        EXPECT_EQ(
            LinkSecretVault::instance().readKey(QStringLiteral("/join?t=team-1")), std::nullopt)
            << "a refused link's token is forgotten";
        router->pop();
        settle();
    }
}

// A new link to the team whose join screen shows (its first link ended) brings its token to
// that screen, which checks it afresh; the screen is not opened a second time.
TEST_F(TeamScreens, ANewLinksTokenReachesTheJoinScreenAlreadyShown)
{
    const auto invites = std::make_shared<OneLivePreview>(QStringLiteral("fresh"));
    overrideWith(teamInviteServiceProvider.overrideWithValue(invites));
    open(QStringLiteral("/team"), "player");
    TeamJoinScreen* join = openJoinWithToken();
    ASSERT_NE(join, nullptr);
    // The first token, "tok=", is not the live one, so the screen starts out invalid. This is the
    // state that the new link has to undo.
    EXPECT_TRUE(join->invalid());
    // The depth is noted to tell an updated screen from a second one pushed on top; the pointer
    // check alone could still find the lower screen.
    const int depth = router->navigator()->depth();
    // The queue of links belongs to the process. It is emptied before use and again at the end, so
    // that no link of another test is dispatched here.
    DeeplinkManager::resetForTesting();
    DeepLinkDispatcher dispatcher;
    dispatcher.setNavigator(std::make_shared<RouterLinkNavigator>(*router));
    DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team-1#fresh"));
    EXPECT_TRUE(dispatcher.dispatchPending());
    settle();
    EXPECT_EQ(findWidget<TeamJoinScreen>(host.get()), join) << "the same screen";
    EXPECT_EQ(router->navigator()->depth(), depth);
    EXPECT_FALSE(join->invalid());
    EXPECT_EQ(join->errorText(), std::nullopt);
    ASSERT_TRUE(join->preview());
    EXPECT_EQ(join->preview()->teamName, QStringLiteral("Falcons"));
    ASSERT_NE(join->joinButton(), nullptr);
    EXPECT_TRUE(join->joinButton()->isEnabled());
    EXPECT_EQ(LinkSecretVault::instance().readKey(QStringLiteral("/join?t=team-1")),
        QStringLiteral("fresh"))
        << "kept until joined or refused";
    // The same link again changes nothing.
    DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team-1#fresh"));
    // The location is already shown and the token already known, so nothing is left to dispatch.
    // The list of asked tokens below confirms that the preview was not requested a third time.
    EXPECT_FALSE(dispatcher.dispatchPending());
    settle();
    EXPECT_EQ(invites->asked, QStringList({ QStringLiteral("tok="), QStringLiteral("fresh") }));
    DeeplinkManager::resetForTesting();
    LinkSecretVault::instance().clearForTesting();
}

TEST_F(TeamScreens, ThePastedLinkMustBeAJoinLink)
{
    open(QStringLiteral("/team"));
    JoinTeamDialog dialog;
    // The path and the parameters look like an invitation, but the host is not the app's, so the
    // link is refused.
    dialog.linkField()->setPlainText(QStringLiteral("https://example.com/join?t=1#k"));
    dialog.submit();
    EXPECT_EQ(dialog.errorText(),
        QStringLiteral("Invalid invite link. Please check the link and try again."));
    // A correct link this time, yet the old refusal remains, since the field is checked on submit
    // and not while it changes.
    dialog.linkField()->setPlainText(QStringLiteral("velmora://join?t=team-1#tok="));
    EXPECT_EQ(dialog.errorText(),
        QStringLiteral("Invalid invite link. Please check the link and try again."))
        << "the refusal stands until the next check";
}

TEST_F(TeamScreens, ARefusedLinkSaysWhyInARowOfItsOwnUnderTheField)
{
    open(QStringLiteral("/team"));
    // The task is kept in a variable for as long as the dialog is open; its answer is not used by
    // this test.
    Task<std::optional<PastedInvite>> asking = JoinTeamDialog::show(host.get());
    advance(400ms);
    auto* dialog = findWidget<JoinTeamDialog>(host.get());
    ASSERT_NE(dialog, nullptr);
    const int before = dialog->height();
    dialog->linkField()->setPlainText(QStringLiteral("https://example.com/join?t=1#k"));
    dialog->submit();
    advance(400ms);
    ASSERT_FALSE(dialog->errorText().isEmpty());
    EXPECT_GT(dialog->height(), before) << "the dialog grows to hold the refusal";
    // Every line of the dialog has its own room, inside the dialog.
    QList<QWidget*> parts;
    // Direct children only, so the geometries share the dialog's coordinates and can be compared
    // with one another.
    for (QWidget* part : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (part->isVisible()
            && (qobject_cast<QLabel*>(part) || qobject_cast<QPlainTextEdit*>(part)
                || part->objectName() == QStringLiteral("join_error")))
            parts << part;
    }
    const QWidget* refusal = nullptr;
    for (QWidget* part : parts) {
        if (part->objectName() == QStringLiteral("join_error"))
            refusal = part;
        EXPECT_TRUE(dialog->rect().contains(part->geometry())) << part->metaObject()->className();
        // Each part is compared with each other part, so an overlap is found whichever of the two
        // was placed wrongly.
        for (QWidget* other : parts) {
            if (other != part) {
                EXPECT_FALSE(part->geometry().intersects(other->geometry()))
                    << part->metaObject()->className() << " over "
                    << other->metaObject()->className();
            }
        }
    }
    ASSERT_NE(refusal, nullptr);
    EXPECT_GE(refusal->geometry().top(), dialog->linkField()->geometry().bottom());
    const auto* said = refusal->findChild<QLabel*>();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), dialog->errorText());
    // A wrapped label needs the height its text takes at the given width; less would cut off the
    // last line of the refusal.
    EXPECT_GE(said->height(), said->heightForWidth(said->width()));
    click(QStringLiteral("Close"));
    advance(400ms);
}

TEST_F(TeamScreens, LockedKeysShowTheUnlockDialogAtBothDoorsAndOpenNothing)
{
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::landing);
    // Both ways into a team are tried in turn. Each has to stop at the unlock dialog before its
    // own page or dialog is made.
    for (const QString& door : { QStringLiteral("Create Team"), QStringLiteral("Join Team") }) {
        SCOPED_TRACE(door.toStdString());
        click(door);
        advance(400ms);
        EXPECT_NE(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
        EXPECT_EQ(findWidget<JoinTeamDialog>(host.get()), nullptr);
        EXPECT_EQ(findWidget<TeamCreateScreen>(host.get()), nullptr);
        click(QStringLiteral("Later"));
        advance(400ms);
        EXPECT_EQ(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
        EXPECT_EQ(location(), QStringLiteral("/team"));
    }
    // Unlocking is signing in with the account's address, back on the team afterwards.
    click(QStringLiteral("Create Team"));
    advance(400ms);
    click(QStringLiteral("Unlock"));
    advance(400ms);
    // The account's address is passed on for the sign-in form, with its at sign encoded as %40,
    // and the page to return to follows as its own parameter.
    EXPECT_EQ(location(), QStringLiteral("/auth?tab=sign-in&email=ann%40club.test&return=%2Fteam"));
}

// Joining with locked keys asks to unlock in place, as the doors do, and sends nothing; the
// token stays kept for the sign-in that unlocks.
TEST_F(TeamScreens, JoiningWithLockedKeysAsksToUnlockInPlace)
{
    Completer<void> gate;
    const auto invites = std::make_shared<HeldJoin>(&gate);
    overrideWith(teamInviteServiceProvider.overrideWithValue(invites));
    open(QStringLiteral("/team"), "player");
    TeamJoinScreen* join = openJoinWithToken();
    ASSERT_NE(join, nullptr);
    ASSERT_NE(join->joinButton(), nullptr);
    click(join->joinButton());
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    // Neither a call to the service nor an error on the page: being asked to unlock is not a
    // failed join, and the button can be pressed again.
    EXPECT_EQ(invites->joins, 0);
    EXPECT_FALSE(join->joined());
    EXPECT_EQ(join->errorText(), std::nullopt);
    click(QStringLiteral("Later"));
    advance(400ms);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/join?t=team-1"));
    click(join->joinButton());
    advance(400ms);
    click(QStringLiteral("Unlock"));
    advance(400ms);
    EXPECT_TRUE(location().startsWith(QStringLiteral("/auth?tab=sign-in&email=")));
    EXPECT_FALSE(location().contains(QStringLiteral("tok")));
    // The token is still stored after the user left for the sign-in, and it does not appear in the
    // location, so unlocking does not cost the invitation.
    EXPECT_EQ(LinkSecretVault::instance().readKey(QStringLiteral("/join?t=team-1")),
        QStringLiteral("tok="));
}

TEST_F(TeamScreens, ANewTeamPlanIsRefusedOnAReadOnlyTeamAndNeedsOpenKeys)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3, TeamStatus::archived));
    open(QStringLiteral("/team"));
    // The read-only check comes before the key check: the keys are locked here too, but no unlock
    // dialog appears.
    openNewTeamPlan(*router, host.get());
    advance(400ms);
    EXPECT_EQ(snackText(), QStringLiteral("This team is read-only: its owner left."));
    EXPECT_EQ(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/team"));

    // A writable team passes to the key check, which stops here on a locked device.
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons()));
    settle();
    // Creating and editing are started one after the other on the locked device. Neither may leave
    // the hub.
    openNewTeamPlan(*router, host.get());
    editTeamPlan(*router, QStringLiteral("plan-1"));
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/team"));
}

TEST(TeamPlanDoors, EveryIdAndDateIsOneEncodedComponent)
{
    // A time of day is given on purpose: the location keeps the day and drops the hour.
    const DateTime day = DateTime::parse(u"2026-03-14T18:00:00.000");
    struct Case {
        const char* name;
        QString location;
        QString expected;
    };
    // Ids are encoded as a whole, so one that contains slashes, a question mark, an ampersand or a
    // hash remains a single value. "p&q" becomes p%26q and cannot start a second parameter.
    // Without a date or a source, no query is written at all.
    const Case cases[] = {
        { "edit", teamPlanEditLocation(QStringLiteral("plan-1")),
            QStringLiteral("/training-plans/edit?id=plan-1") },
        { "edit, hostile id", teamPlanEditLocation(QStringLiteral("a/../b?x=1&id=2#f")),
            QStringLiteral("/training-plans/edit?id=a%2F..%2Fb%3Fx%3D1%26id%3D2%23f") },
        { "new", newTeamPlanLocation(std::nullopt, std::nullopt),
            QStringLiteral("/training-plans/edit") },
        { "new on a day", newTeamPlanLocation(std::nullopt, day),
            QStringLiteral("/training-plans/edit?date=2026-03-14") },
        { "copy on a day", newTeamPlanLocation(QStringLiteral("p&q"), day),
            QStringLiteral("/training-plans/edit?date=2026-03-14&copy=p%26q") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.location, c.expected) << c.name;
}

TEST_F(TeamScreens, TheTilesCountFromTheSummaryAndNameTheLastShare)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // Two active plays, of days 3 and 20, and an archived one of day 25. The tile has to count 2
    // and name day 20, although the archived play was shared later.
    plays = { sharedPlay("ts-1", 3, TeamStrategyStatus::active),
        sharedPlay("ts-2", 20, TeamStrategyStatus::active),
        sharedPlay("ts-3", 25, TeamStrategyStatus::archived) };
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    QStringList tiles;
    for (QWidget* widget : host->findChildren<QWidget*>(QStringLiteral("libraryTile")))
        tiles.append(widget->accessibleName());
    // The accessible name joins the number, the label and the subtitle, so one comparison covers
    // the whole tile.
    EXPECT_EQ(tiles,
        QStringList({ QStringLiteral("2, Strategies, Last shared Dec 20"),
            QStringLiteral("0, Plans, Nothing ahead") }));

    // Only archived plays: counted as none, and no date.
    plays = { sharedPlay("ts-3", 25, TeamStrategyStatus::archived) };
    // The plays' list was replaced in the fixture, and the page sees it only through this
    // invalidation.
    container().invalidate(teamStrategiesProvider);
    settle();
    EXPECT_EQ(
        host->findChildren<QWidget*>(QStringLiteral("libraryTile")).value(0)->accessibleName(),
        QStringLiteral("0, Strategies"));
}

TEST_F(TeamScreens, APullAtTheTopOfTheBoardLoadsWhatItShowsAgain)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // A thread whose messages are loaded separately from it. Reloading the threads alone would
    // therefore not bring the new message.
    threads.threads = { question("th-1", 1, noonUtc(12)) };
    messages[QStringLiteral("th-1")]
        = { said("th-1", "user-2", QStringLiteral("Who covers?"), 10) };
    open(QStringLiteral("/team"));
    ASSERT_NE(shown(host.get(), QStringLiteral("Who covers?")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 member")), nullptr);

    // The same team comes back: the latest question's messages still load again.
    messages[QStringLiteral("th-1")].push_back(
        said("th-1", "user-2", QStringLiteral("Anyone?"), 11));
    // Changed behind the page's back: neither the message nor the member is shown until the pull
    // loads the data again.
    members.push_back(teamMember("user-2", TeamRole::player));
    QWidget* viewport
        = host->findChild<QAbstractScrollArea*>(QStringLiteral("teamBoardScroll"))->viewport();
    pullAtTop(viewport);
    settle();
    // Time for the reload and the change of the cards to finish before the texts are looked up.
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Anyone?")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("2 members")), nullptr);
}

TEST_F(TeamScreens, TheQuestionsCardShowsTheLatestSayingLiterallyAndOpensEveryQuestion)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    threads.threads = { question("th-1", 3, noonUtc(12)),
        question("th-2", 1, noonUtc(10), CommentThreadStatus::archived) };
    // The thread was read up to day 11 and its last message is of day 12, so it counts as new. The
    // archived thread has no read mark but is left out before that matters.
    threads.readCursors.set(QStringLiteral("th-1"), noonUtc(11));
    // The latest message has an empty body and the one before it was deleted, so the card goes
    // back to the message of day 10 for its words.
    messages[QStringLiteral("th-1")]
        = { said("th-1", "user-2", QStringLiteral("<b>Who</b> covers?"), 10),
              said("th-1", "user-1", QStringLiteral("Me"), 11, true),
              said("th-1", "user-1", QString(), 12) };
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 new")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("<b>Who</b> covers?")), nullptr)
        << "the last message with words, as written";

    click(host->findChild<QWidget*>(QStringLiteral("teamQuestionsCard")));
    advance(400ms);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::list);
    EXPECT_EQ(shown(sheet(), QStringLiteral("Ask a question")), nullptr) << "no anchor, no asking";
    QStringList titles;
    // Hidden titles are skipped, since the sheet may keep widgets of pages that are not shown.
    for (QWidget* title : sheet()->findChildren<QWidget*>(QStringLiteral("threadTitle")))
        if (title->isVisible())
            titles.append(static_cast<QLabel*>(title)->text());
    EXPECT_EQ(titles, QStringList { QStringLiteral("Team strategy") }) << "archived left out";
    EXPECT_EQ(sheet()->findChildren<QWidget*>(QStringLiteral("unreadDot")).size(), 1);

    // The account's keys are locked: the thread shows the notice and no reply box.
    click(sheet()->findChild<QWidget*>(QStringLiteral("threadTile")));
    advance(400ms);
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::thread);
    EXPECT_NE(
        shown(sheet(),
            QStringLiteral("Messages are end-to-end encrypted. Unlock your account to read them.")),
        nullptr);
    auto* unlock = qobject_cast<QPushButton*>(shown(sheet(), QStringLiteral("Unlock")));
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->property("buttonKind").toString(), "tonal");
    EXPECT_FALSE(sheet()->findChild<QWidget*>(QStringLiteral("replyField"))->isVisibleTo(sheet()));
    // Escape goes back one step at a time: from the thread to the list, and from the list out of
    // the sheet.
    pressEscape();
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::list);
    pressEscape();
    EXPECT_TRUE(!sheet() || !sheet()->isVisible()) << "Escape on the list closes the sheet";
}

TEST_F(TeamScreens, AThreadShowsItsBubblesKeepsAFailedReplyAndHidesTheBoxOnAReadOnlyTeam)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const QString longBody = QString(2000, QLatin1Char('x'));
    // The first question was asked by user-3, so the right to resolve it must come from the user's
    // role as owner. The second is archived and serves for the "Resolved" mark at the end.
    threads.threads = { question("th-1", 3, noonUtc(12), CommentThreadStatus::open, "user-3"),
        question("th-2", 1, noonUtc(9), CommentThreadStatus::archived) };
    // Three bodies: one that starts with a right-to-left mark and contains tags, one of the full
    // 2,000 characters, and none at all. The last one appears as "Message deleted" and not as an
    // empty bubble.
    messages[QStringLiteral("th-1")]
        = { said("th-1", "user-3", QStringLiteral("\u200Fright-to-left <i>mark</i>"), 10),
              said("th-1", "user-1", longBody, 11), said("th-1", "user-3", std::nullopt, 12) };
    open(QStringLiteral("/team"));
    unlockKeys();
    // The anchor matches the strategy and the frame that question() gives its threads, so both are
    // listed.
    openSheet({ QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 });
    ASSERT_NE(sheet(), nullptr);
    // Anchored: archived threads stay in the list, and questions can be asked.
    EXPECT_EQ(sheet()->findChildren<QWidget*>(QStringLiteral("threadTile")).size(), 2);
    EXPECT_NE(shown(sheet(), QStringLiteral("Ask a question")), nullptr);
    {
        // A tonal button with its add-comment icon.
        auto* ask = qobject_cast<QPushButton*>(shown(sheet(), QStringLiteral("Ask a question")));
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->property("buttonKind").toString(), QStringLiteral("tonal"));
        EXPECT_FALSE(ask->icon().isNull());
    }

    sheet()->openThread(threads.threads.front());
    advance(400ms);
    QStringList bodies;
    for (QWidget* body : sheet()->findChildren<QWidget*>(QStringLiteral("messageBody")))
        bodies.append(static_cast<QLabel*>(body)->text());
    EXPECT_EQ(bodies, QStringList({ QStringLiteral("\u200Fright-to-left <i>mark</i>"), longBody }));
    EXPECT_NE(shown(sheet(), QStringLiteral("Message deleted")), nullptr);
    EXPECT_NE(shown(sheet(), QStringLiteral("Mark resolved")), nullptr) << "the owner may resolve";

    // No backend answers: the reply fails and stays in the box.
    auto* reply
        = static_cast<QPlainTextEdit*>(sheet()->findChild<QWidget*>(QStringLiteral("replyField")));
    ASSERT_TRUE(reply->isVisibleTo(sheet()));
    // The spaces around the text are part of the check: after the failure the box has to hold
    // exactly what was typed, not a trimmed version.
    reply->setPlainText(QStringLiteral("  Left back covers.  "));
    click(sheet()->findChild<QWidget*>(QStringLiteral("sendReplyButton")));
    advance(2000ms);
    EXPECT_EQ(snackText(), QStringLiteral("Failed to send feedback"));
    EXPECT_EQ(reply->toPlainText(), QStringLiteral("  Left back covers.  "));

    // A read-only team takes no replies.
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons(3, TeamStatus::archived)));
    settle();
    // The open thread has to follow the team's state; the box goes away without the sheet being
    // opened again.
    EXPECT_FALSE(reply->isVisibleTo(sheet()));

    // A thread that is not open says so with the icon font's check before "Resolved".
    sheet()->openThread(threads.threads.back());
    advance(400ms);
    QWidget* chip = sheet()->findChild<QWidget*>(QStringLiteral("resolvedChip"));
    ASSERT_NE(chip, nullptr);
    ASSERT_NE(findWidget<IconLabel>(chip), nullptr);
    EXPECT_EQ(findWidget<IconLabel>(chip)->codePoint(), ShellIcons::check);
    EXPECT_NE(shown(chip, QStringLiteral("Resolved")), nullptr);
    // Looks for characters used as icons inside ordinary texts. They would depend on the fonts of
    // the machine, while an icon label draws from the icon font.
    EXPECT_TRUE(test::symbolTextsUnder(*sheet()).isEmpty())
        << test::symbolTextsUnder(*sheet()).join(u' ').toStdString();
}

TEST_F(TeamScreens, ANewQuestionNamesItsFrameAndAFailedSendKeepsTheText)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    unlockKeys();
    openSheet({ QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 });
    ASSERT_NE(sheet(), nullptr);
    EXPECT_NE(shown(sheet(), QStringLiteral("No questions on this strategy yet.")), nullptr);
    click(QStringLiteral("Ask a question"));
    advance(400ms);
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::newQuestion);
    // The anchor counts frames from zero and the page from one, so frame 2 is shown as "Frame 3".
    EXPECT_NE(shown(sheet(), QStringLiteral("Team strategy · Frame 3")), nullptr);
    auto* field = static_cast<QPlainTextEdit*>(
        sheet()->findChild<QWidget*>(QStringLiteral("questionField")));
    ASSERT_NE(field, nullptr);
    // 100 characters too many; the field has to cut at its limit even for text that is set in one
    // go.
    field->setPlainText(QString(2100, QLatin1Char('q')));
    EXPECT_EQ(field->toPlainText().size(), 2000) << "bodies stop at 2,000 characters";
    field->setPlainText(QStringLiteral("Why the switch?"));
    click(sheet()->findChild<QWidget*>(QStringLiteral("sendQuestionButton")));
    advance(2000ms);
    EXPECT_EQ(snackText(), QStringLiteral("Failed to send feedback"));
    // A failed send keeps the page and its text. Leaving is up to the user, who does so with
    // Cancel.
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::newQuestion);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Why the switch?"));
    click(QStringLiteral("Cancel"));
    advance(400ms);
    EXPECT_EQ(sheet()->page(), CommentThreadSheet::Page::list);
}

// Asked with locked keys, the page shows the lock notice; once the unlock dialog has opened the
// keys, the page offers the question field in its place.
TEST_F(TeamScreens, ANewQuestionAskedLockedOffersItsFieldOnceUnlocked)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    openSheet({ QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 });
    ASSERT_NE(sheet(), nullptr);
    click(QStringLiteral("Ask a question"));
    advance(400ms);
    ASSERT_EQ(sheet()->page(), CommentThreadSheet::Page::newQuestion);
    // While the keys are locked the field is not even built, so it cannot be found hidden either.
    EXPECT_EQ(sheet()->findChild<QWidget*>(QStringLiteral("questionField")), nullptr);
    click(QStringLiteral("Unlock"));
    advance(400ms);
    ASSERT_NE(shown(host.get(), QStringLiteral("Later")), nullptr) << "the unlock dialog";
    // The keys are opened while the dialog is still shown and the dialog is then closed with
    // "Later". The page therefore has to look at the keys again after the dialog, and not trust
    // the way it was closed.
    unlockKeys();
    click(QStringLiteral("Later"));
    advance(400ms);
    ASSERT_EQ(sheet()->page(), CommentThreadSheet::Page::newQuestion);
    auto* field = sheet()->findChild<QWidget*>(QStringLiteral("questionField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisibleTo(sheet()));
    EXPECT_EQ(shown(sheet(), QStringLiteral("Unlock")), nullptr);
}

TEST_F(TeamScreens, QuestionsWearTheirIconsInTheirForms)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    threads.threads = { question("th-1", 1, noonUtc(12)),
        question("th-2", 1, noonUtc(10), CommentThreadStatus::resolved) };
    open(QStringLiteral("/team"));
    openSheet({ QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 });
    ASSERT_NE(sheet(), nullptr);
    // An open question leads with the outlined speech bubbles, a resolved one with the outlined
    // check circle.
    std::vector<char32_t> leading;
    for (QWidget* tile : sheet()->findChildren<QWidget*>(QStringLiteral("threadTile")))
        if (auto* icon = findWidget<IconLabel>(tile))
            leading.push_back(icon->codePoint());
    // Sorted by code point, because this test is about which icons appear and not about the order
    // of the threads.
    std::sort(leading.begin(), leading.end());
    EXPECT_EQ(
        leading, (std::vector<char32_t> { ShellIcons::checkCircleOutline, outlined(0xE0BF) }));

    auto* ask = qobject_cast<QPushButton*>(shown(sheet(), QStringLiteral("Ask a question")));
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(test::iconDrawsGlyph(ask->icon(), 0xE266)) << "the add-comment icon";

    // The keys are locked: the thread's notice unlocks with the open lock beside its text.
    sheet()->openThread(threads.threads.front());
    advance(400ms);
    auto* unlock = qobject_cast<QPushButton*>(shown(sheet(), QStringLiteral("Unlock")));
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(test::iconDrawsGlyph(unlock->icon(), ShellIcons::lockOpen));
    // The closed lock is ruled out as well, so a glyph check that accepted either lock would not
    // slip through.
    EXPECT_FALSE(test::iconDrawsGlyph(unlock->icon(), ShellIcons::lock));
}

TEST_F(TeamScreens, ReturnSendsAQuestionOrAReplyAndShiftReturnAddsALineThatStaysInSight)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    threads.threads = { question("th-1", 1, noonUtc(12), CommentThreadStatus::open, "user-3") };
    messages[QStringLiteral("th-1")] = { said("th-1", "user-3", QStringLiteral("Left?"), 10) };
    open(QStringLiteral("/team"));
    unlockKeys();
    openSheet({ QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 });
    ASSERT_NE(sheet(), nullptr);
    const auto press = [](QWidget* field, int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(field, &up);
    };
    // A key event with no key code but with a text: the editor inserts the text, just as if it had
    // been typed in one go.
    const auto type = [](QWidget* field, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(field, &down);
    };
    // The same steps run in the question field and in the reply field. They are separate editors,
    // so the handling of Return is checked in both.
    for (const char* box : { "questionField", "replyField" }) {
        SCOPED_TRACE(box);
        if (QLatin1String(box) == QLatin1String("questionField"))
            click(QStringLiteral("Ask a question"));
        else
            sheet()->openThread(threads.threads.front());
        advance(400ms);
        auto* field
            = static_cast<QPlainTextEdit*>(sheet()->findChild<QWidget*>(QString::fromLatin1(box)));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisibleTo(sheet()));
        field->setFocus();
        type(field, QStringLiteral("Why"));
        press(field, Qt::Key_Return, Qt::ShiftModifier);
        type(field, QStringLiteral("now"));
        settle();
        // Shift with Return adds the line break; the plain Return further down must leave the text
        // unchanged and send it.
        EXPECT_EQ(field->toPlainText(), QStringLiteral("Why\nnow"));
        // Both lines in sight: nothing scrolled away above the field's top.
        EXPECT_EQ(field->verticalScrollBar()->value(), 0);
        // The last line's cursor rectangle has to end inside the viewport, so the field grew with
        // its text and did not hide the new line below its edge.
        QTextCursor last(field->document()->lastBlock());
        EXPECT_LE(field->cursorRect(last).bottom(), field->viewport()->height());
        // No notice may be showing yet, or the failure message checked after Return could be an
        // old one.
        ASSERT_TRUE(snackText().isEmpty());
        press(field, Qt::Key_Return);
        advance(2000ms);
        EXPECT_EQ(field->toPlainText(), QStringLiteral("Why\nnow")) << "Return adds no line";
        EXPECT_EQ(snackText(), QStringLiteral("Failed to send feedback")) << "Return sent it";
        pressEscape();
        // Long enough for the failure notice to leave, so the next round can again begin without
        // one.
        advance(8000ms);
        ASSERT_EQ(sheet()->page(), CommentThreadSheet::Page::list);
    }
}

TEST(CommentThreads, UnreadMeansAMessageAfterTheReadMark)
{
    // A thread is unread when its last message is strictly later than the read mark. Equal times
    // count as read, a missing mark makes any message unread, and without messages there is
    // nothing to read.
    const struct {
        const char* name;
        std::optional<DateTime> last;
        std::optional<DateTime> readAt;
        bool unread;
    } cases[] = {
        { "no messages", std::nullopt, std::nullopt, false },
        { "never read", noonUtc(5), std::nullopt, true },
        { "read at the same instant", noonUtc(5), noonUtc(5), false },
        { "read before", noonUtc(5), noonUtc(4), true },
        { "read after", noonUtc(5), noonUtc(6), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(threadUnread(question("th", 1, c.last), c.readAt), c.unread) << c.name;
}

TEST(TeamCalendar, EntriesFollowTheRoleAndLeaveUndatedPlansOut)
{
    // One plan for each case: a published one, an archived one with a blank name, a draft and one
    // without a date. The undated plan appears for nobody, and the draft only for those who
    // organise.
    const std::vector<TrainingPlan> plans {
        teamPlan("p1", "Pressing", TrainingPlanStatus::published, noonUtc(3)),
        teamPlan("p2", "  ", TrainingPlanStatus::archived, noonUtc(4)),
        teamPlan("p3", "Draft", TrainingPlanStatus::draft, noonUtc(5)),
        teamPlan("p4", "Someday", TrainingPlanStatus::published, std::nullopt),
    };
    // Folds each entry into one string of id, title and draft mark, so that a failure shows at a
    // glance which entry is missing or wrong.
    const auto summary = [](const std::vector<PlanCalendarEntry>& entries) {
        QStringList out;
        for (const PlanCalendarEntry& entry : entries)
            out.append(entry.id + QLatin1Char(':') + entry.title
                + (entry.isDraft ? QStringLiteral(" (draft)") : QString()));
        return out;
    };
    EXPECT_EQ(summary(teamCalendarEntries(plans, false)),
        QStringList({ QStringLiteral("p1:Pressing"), QStringLiteral("p2:Untitled Plan") }));
    EXPECT_EQ(summary(teamCalendarEntries(plans, true)),
        QStringList({ QStringLiteral("p1:Pressing"), QStringLiteral("p2:Untitled Plan"),
            QStringLiteral("p3:Draft (draft)") }));
}

TEST_F(TeamScreens, TheNarrowBoardLeadsToTheScheduleScreenAndTheWideOneShowsIt)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    plans = { teamPlan("p1", "Pressing", TrainingPlanStatus::published, DateTime::now()) };
    open(QStringLiteral("/team"));
    // 839 is the widest layout that still hides the calendar and 840 the first that shows it. The
    // button to the schedule and the calendar exclude each other.
    router->navigator()->resize(839, 800);
    settle();
    ASSERT_NE(findWidget<TeamHubBoard>(host.get()), nullptr);
    EXPECT_EQ(findWidget<TrainingCalendarSection>(host.get()), nullptr);
    click(QStringLiteral("Schedule"));
    advance(400ms);
    EXPECT_EQ(location(), QStringLiteral("/team/calendar"));
    auto* screen = findWidget<TeamCalendarScreen>(host.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Schedule")), nullptr);
    router->pop();
    advance(400ms);
    router->navigator()->resize(840, 800);
    settle();
    EXPECT_NE(findWidget<TrainingCalendarSection>(host.get()), nullptr);
    for (const QPushButton* button :
        findWidget<TeamHubBoard>(host.get())->findChildren<QPushButton*>())
        EXPECT_NE(button->text().trimmed(), QStringLiteral("Schedule")) << "no calendar button";
}

// The agenda's two buttons: "Schedule" a text button with its calendar icon, "Plan a session" a
// tonal one with its add icon.
TEST_F(TeamScreens, TheAgendasButtonsCarryTheirIconsAndKinds)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    open(QStringLiteral("/team"));
    // The narrow layout is needed here, because the wide board shows the calendar itself and has
    // no "Schedule" button.
    router->navigator()->resize(839, 800);
    settle();
    struct Case {
        const char* text;
        const char* kind;
    };
    for (const Case& c : { Case { "Schedule", "text" }, Case { "Plan a session", "tonal" } }) {
        SCOPED_TRACE(c.text);
        QPushButton* button = nullptr;
        for (QPushButton* found : host->findChildren<QPushButton*>())
            if (found->text() == QString::fromUtf8(c.text) && found->isVisibleTo(host.get()))
                button = found;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("buttonKind").toString(), QString::fromUtf8(c.kind));
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(TeamScreens, CountsNotKnownYetAreSkeletonsNeverZero)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    plays = { sharedPlay("ts-1", 3, TeamStrategyStatus::active) };
    // Set before open(), so the very first load of the members is the one that waits.
    membersHeld = true;
    open(QStringLiteral("/team"));
    auto* board = findWidget<TeamHubBoard>(host.get());
    ASSERT_NE(board, nullptr);
    // Captures the board pointer by reference, so it keeps counting on the right widget when the
    // test looks the board up again.
    const auto visibleSkeletons = [&board] {
        int n = 0;
        for (const Skeleton* skeleton : findWidgets<Skeleton>(board))
            n += skeleton->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_GT(visibleSkeletons(), 0);
    // A tile that starts with "0" would claim that there are no plays or plans while the answer is
    // still on its way.
    for (QWidget* tile : host->findChildren<QWidget*>(QStringLiteral("libraryTile")))
        EXPECT_FALSE(tile->accessibleName().startsWith(QStringLiteral("0")))
            << tile->accessibleName().toStdString();
    EXPECT_EQ(shown(host.get(), QStringLiteral("0 members")), nullptr);
    // What differs by role (an organiser's agenda, the calendar beside it) waits for the members
    // rather than showing a player's first.
    router->navigator()->resize(1280, 800);
    // At this width the calendar would be shown to a member whose role is known. Its absence is
    // therefore due to the missing members and not to a lack of room.
    settle();
    ASSERT_TRUE(board->twoColumns());
    EXPECT_EQ(findWidget<TrainingCalendarSection>(board), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Plan a session")), nullptr);
    const TeamHubBoard* waiting = board;

    membersGate.complete();
    settle();
    board = findWidget<TeamHubBoard>(host.get());
    // The same board object as before the members arrived. A rebuilt one would lose its scroll
    // position and make the page flicker.
    ASSERT_EQ(board, waiting) << "the sections change in place";
    EXPECT_NE(shown(host.get(), QStringLiteral("1 member")), nullptr);
    EXPECT_NE(findWidget<TrainingCalendarSection>(board), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Plan a session")), nullptr);
    QStringList tiles;
    for (QWidget* tile : host->findChildren<QWidget*>(QStringLiteral("libraryTile")))
        tiles.append(tile->accessibleName());
    // One play: the label agrees with its count.
    EXPECT_EQ(tiles.value(0), QStringLiteral("1, Strategy, Last shared Dec 3"));
    // A subtitle runs to two lines at most, the second cut with "…" when the tile is narrow.
    QWidget* tile = host->findChildren<QWidget*>(QStringLiteral("libraryTile")).value(0);
    ASSERT_TRUE(tile);
    LinesLabel* subtitle = nullptr;
    for (QWidget* part : tile->findChildren<QWidget*>())
        if (auto* lines = dynamic_cast<LinesLabel*>(part);
            lines && lines->fullText().startsWith(QStringLiteral("Last shared")))
            subtitle = lines;
    ASSERT_TRUE(subtitle);
    // A long text and a width of 60 pixels force more than two lines; the label has to stop at the
    // second and mark the cut.
    subtitle->setFullText(
        QStringLiteral("Last shared a very long time ago by the assistant coach"));
    subtitle->resize(60, subtitle->heightForWidth(60));
    ASSERT_EQ(subtitle->shownLines().size(), 2);
    EXPECT_TRUE(subtitle->shownLines().last().endsWith(QChar(0x2026)));
}

TEST_F(TeamScreens, BeyondTheWeekTheAgendaSaysSoListsThreeLaterAndTellsCoachesOfDrafts)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    // Whole days from the present moment. Distances from eight days on lie beyond the week that
    // the agenda looks ahead.
    const auto inDays = [&now](int days) { return now.addMicroseconds(days * 86'400'000'000LL); };
    const auto published = TrainingPlanStatus::published;
    // Five published plans beyond the week and two drafts, one of them undated. The expected
    // figures follow from this: three of the five are listed, five are upcoming and two are
    // drafts. The nearer draft must not count as the next session.
    plans = { teamPlan("p1", "Later one", published, inDays(8)),
        teamPlan("p2", "Later two", published, inDays(9)),
        teamPlan("p3", "Later three", published, inDays(10)),
        teamPlan("p4", "Later four", published, inDays(11)),
        teamPlan("p5", "Later five", published, inDays(12)),
        teamPlan("d1", "Draft one", TrainingPlanStatus::draft, inDays(1)),
        teamPlan("d2", "Draft two", TrainingPlanStatus::draft, std::nullopt) };
    const auto plansTile = [this] {
        for (QWidget* tile : host->findChildren<QWidget*>(QStringLiteral("libraryTile"))) {
            // "Plan" for one plan, "Plans" otherwise.
            if (tile->accessibleName().contains(QStringLiteral(", Plan")))
                return tile->accessibleName();
        }
        return QString();
    };
    const auto laterShown = [this] {
        QStringList names;
        for (const char* name :
            { "Later one", "Later two", "Later three", "Later four", "Later five" }) {
            if (shown(host.get(), QString::fromLatin1(name)))
                names << QString::fromLatin1(name);
        }
        return names;
    };
    open(QStringLiteral("/team"));
    ASSERT_EQ(hub()->face(), TeamHubView::Face::board);
    EXPECT_NE(shown(host.get(), QStringLiteral("Nothing planned until then.")), nullptr);
    EXPECT_EQ(laterShown(),
        QStringList({ QStringLiteral("Later one"), QStringLiteral("Later two"),
            QStringLiteral("Later three") }));
    EXPECT_NE(shown(host.get(), QStringLiteral("2 drafts to publish")), nullptr);
    EXPECT_TRUE(plansTile().endsWith(QStringLiteral(", 5 upcoming"))) << plansTile().toStdString();

    // A player is told of no drafts; one session ahead is "1 upcoming".
    members = { teamMember("user-1", TeamRole::player) };
    plans = { teamPlan("p1", "Later one", published, inDays(8)),
        teamPlan("d1", "Draft one", TrainingPlanStatus::draft, inDays(1)) };
    // Role and plans change together, so both providers are invalidated before the page settles
    // once.
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    container().invalidate(trainingPlansProvider);
    settle();
    // The draft still exists; it is merely not mentioned to a player.
    EXPECT_EQ(shown(host.get(), QStringLiteral("1 draft to publish")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Later one")), nullptr);
    EXPECT_TRUE(plansTile().endsWith(QStringLiteral(", 1 upcoming"))) << plansTile().toStdString();
}

// The agenda in another language: each card and later row names its plan's type by badge and
// label, and dates follow the language's own order.
TEST_F(TeamScreens, TheAgendaNamesEachPlansTypeAndDatesInTheScreensLanguage)
{
    switchTo(i18n::AppLocale::de);
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    const auto typed = [&now](const char* id, const char* name, int days, TrainingPlanType type) {
        return teamPlan(
            id, name, TrainingPlanStatus::published, now.addMicroseconds(days * 86'400'000'000LL))
            .copyWith({ .type = type });
    };
    // A match tomorrow fills the agenda card and a second plan, nine days ahead, the later row.
    // Two different types make a badge that always showed the same one fail.
    plans = { typed("p1", "Derby", 1, TrainingPlanType::match),
        typed("p2", "Film", 9, TrainingPlanType::review) };
    open(QStringLiteral("/team"));
    settle();
    const auto badgesIn = [](const QWidget* w) {
        QStringList out;
        for (const QLabel* badge : w->findChildren<QLabel*>(QStringLiteral("agendaTypeBadge")))
            out << badge->text();
        return out;
    };
    const QList<QWidget*> cards = host->findChildren<QWidget*>(QStringLiteral("agendaCard"));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(badgesIn(cards[0]), QStringList { planTypeName(TrainingPlanType::match) });
    // The expected dates come from the same formatter with the language given explicitly. The test
    // thereby checks the choice of pattern and language, whatever day it runs on.
    const QString day
        = i18n::formatDateSkeleton(plans[0].scheduledAt()->toLocal(), u"MMMMEEEEd", u"de");
    const QString time = i18n::formatDateSkeleton(plans[0].scheduledAt()->toLocal(), u"Hm", u"de");
    EXPECT_EQ(cards[0]->accessibleName(),
        teamText("team.hub.tomorrow") + QStringLiteral(", ") + planTypeName(TrainingPlanType::match)
            + QStringLiteral(", Derby, ") + day + QStringLiteral(", ") + time);

    const QString laterDate
        = i18n::formatDateSkeleton(plans[1].scheduledAt()->toLocal(), u"MMMEd", u"de");
    const QString laterName = laterDate + QStringLiteral(", ")
        + planTypeName(TrainingPlanType::review) + QStringLiteral(", Film");
    const QWidget* later = nullptr;
    for (const QWidget* w : host->findChildren<QWidget*>())
        later = w->accessibleName() == laterName ? w : later;
    ASSERT_NE(later, nullptr) << laterName.toStdString();
    EXPECT_EQ(badgesIn(later), QStringList { planTypeName(TrainingPlanType::review) });
    EXPECT_NE(shown(host.get(), laterDate), nullptr);
    // The language applies to the whole process; later tests look for English texts.
    switchTo(i18n::AppLocale::en);
}

// Assistive technology reads the hub's section titles as headings and each session card as one
// button, in the user's language; the card's labels are not nodes of their own, and pressing it
// opens the plan as a click does.
TEST_F(TeamScreens, TheHubsHeadingsAndCardsReadAsOneNodeEach)
{
    switchTo(i18n::AppLocale::de);
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    plans = { teamPlan("p1", "Derby", TrainingPlanStatus::published,
                  now.addMicroseconds(86'400'000'000LL)),
        teamPlan("p2", "Film", TrainingPlanStatus::published,
            now.addMicroseconds(9 * 86'400'000'000LL)) };
    open(QStringLiteral("/team"));
    settle();
    QStringList headings;
    // Each visible widget is asked for its accessible node, and those in the heading role are
    // collected. A heading has no children, so a reader announces it once.
    for (QWidget* w : host->findChildren<QWidget*>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
        if (w->isVisibleTo(host.get()) && node && node->role() == QAccessible::Heading) {
            headings << node->text(QAccessible::Name);
            EXPECT_EQ(node->childCount(), 0);
        }
    }
    EXPECT_TRUE(headings.contains(teamText("team.hub.soon").toUpper()))
        << headings.join(u'|').toStdString();

    const QList<QWidget*> cards = host->findChildren<QWidget*>(QStringLiteral("agendaCard"));
    ASSERT_EQ(cards.size(), 1);
    auto* laterCard = host->findChild<QWidget*>(QStringLiteral("laterCard"));
    ASSERT_NE(laterCard, nullptr);
    QWidget* laterRow = nullptr;
    // The row carries no name for lookups, so it is found by the end of its accessible name, which
    // is the plan's title.
    for (QWidget* w : laterCard->findChildren<QWidget*>())
        if (w->accessibleName().endsWith(QStringLiteral(", Film")))
            laterRow = w;
    ASSERT_NE(laterRow, nullptr);
    for (QWidget* card : { cards[0], laterRow }) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(card);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), card->accessibleName());
        EXPECT_TRUE(
            node->text(QAccessible::Name).contains(planTypeName(TrainingPlanType::training)))
            << node->text(QAccessible::Name).toStdString();
        // The labels inside a card must not appear as texts of their own, or a screen reader would
        // read the card's content twice.
        for (int i = 0; i < node->childCount(); ++i)
            EXPECT_NE(node->child(i)->role(), QAccessible::StaticText)
                << node->child(i)->text(QAccessible::Name).toStdString();
        ASSERT_NE(node->actionInterface(), nullptr);
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    // Goes through the accessibility action and not through a mouse event, since assistive
    // technology can press the card in no other way.
    QAccessible::queryAccessibleInterface(cards[0])->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    advance(400ms);
    EXPECT_NE(location(), QStringLiteral("/team")) << "the press opened the plan";
    switchTo(i18n::AppLocale::en);
}

// A plan's name too long for the agenda card keeps two whole lines, the second ending in "…".
TEST_F(TeamScreens, TheAgendaCardsTitleTakesTwoWholeLinesAtMost)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    const DateTime now = DateTime::now();
    std::string name;
    // Ten repetitions make the name far longer than two lines at the width of the card, whatever
    // font is in use.
    for (int i = 0; i < 10; ++i)
        name += "Derby preparation with set pieces and pressing ";
    plans = { teamPlan(
        "p1", name.c_str(), TrainingPlanStatus::published, now.addMicroseconds(86'400'000'000LL)) };
    open(QStringLiteral("/team"));
    settle();
    const QList<QWidget*> cards = host->findChildren<QWidget*>(QStringLiteral("agendaCard"));
    ASSERT_EQ(cards.size(), 1);
    auto* title = cards[0]->findChild<LinesLabel*>(QStringLiteral("agendaTitle"));
    ASSERT_NE(title, nullptr);
    const QStringList lines = title->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    EXPECT_GE(title->height(), 2 * QFontMetrics(title->font()).lineSpacing());
    // The label shows a shortened text but still hands out the full name, which its shown lines
    // alone could not tell.
    EXPECT_EQ(title->text(), QString::fromStdString(name));
}

// Opened before the members load, the schedule first knows only a player; it turns into the
// organiser's when they arrive.
TEST_F(TeamScreens, TheScheduleScreenFollowsTheRoleOnceTheMembersLoad)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    membersHeld = true;
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/calendar"));
    settle();
    auto* screen = findWidget<TeamCalendarScreen>(host.get());
    ASSERT_NE(screen, nullptr);
    // Adds up the matches by tooltip and by accessible name, so a button that has both counts
    // twice. The test therefore asks only for zero or more than zero.
    const auto adds = [&screen] {
        int n = 0;
        for (const QWidget* w : screen->findChildren<QWidget*>())
            n += w->isVisible() && w->toolTip() == QStringLiteral("New Plan") ? 1 : 0;
        for (const QWidget* w : screen->findChildren<QWidget*>())
            n += w->isVisible() && w->accessibleName() == QStringLiteral("New Plan") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(adds(), 0);
    membersGate.complete();
    settle();
    EXPECT_GT(adds(), 0) << "an organiser plans from the schedule";
}

// A member who joins while the link is shown reloads the team: the page stays as it is.
TEST_F(TeamScreens, TheInviteScreenKeepsItsTeamWhileTheTeamReloads)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/invite"));
    settle();
    ASSERT_NE(shown(host.get(), QStringLiteral("Invite Players")), nullptr);
    // A reload that still carries the team it had before. The page has to go by that value and not
    // treat loading as "no team".
    team()->publish(AsyncValue<std::optional<Team>>::loading().withPrevious(
        AsyncValue<std::optional<Team>>::data(falcons())));
    settle();
    EXPECT_EQ(shown(host.get(), QStringLiteral("No team available")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Invite Players")), nullptr);
    team()->publish(AsyncValue<std::optional<Team>>::data(falcons(4)));
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("Invite Players")), nullptr);
    // Here the load has finished without a team, and only now may the page say so.
    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("No team available")), nullptr);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// The slash in the id is there to test locations: it has to be encoded as %2F when the id becomes
// a part of a path. The items' order follows their index, and zero items give an empty plan.
TrainingPlan planOfItems(int items, std::optional<DateTime> at)
{
    TrainingPlan::Fields fields;
    fields.id = QStringLiteral("plan/1");
    fields.name = QStringLiteral("Lineouts");
    fields.status = TrainingPlanStatus::published;
    fields.scheduledAt = std::move(at);
    for (int i = 0; i < items; ++i) {
        TrainingPlanItem::Fields item;
        item.teamStrategyId = QStringLiteral("ts-%1").arg(i);
        item.order = i;
        fields.items.push_back(TrainingPlanItem(item));
    }
    return TrainingPlan(fields);
}

TEST(TeamAgenda, TheLeadFooterFollowsTheRoleAndWhatIsKnown)
{
    const TrainingPlan three = planOfItems(3, DateTime::now());
    // One row for each case of the footer. A plan without items has none. An organiser gets one
    // once the tally is known: 3 of 7 gives the fraction 3/7, and 0 of 0 must give 0 without a
    // division. A player gets one at any time; with no standing yet, the total is the plan's own 3
    // items, and with one it is the standing's total, 4.
    const struct {
        const char* name;
        TrainingPlan plan;
        bool coach;
        std::optional<TeamPlanTally> tally;
        std::optional<StudyStanding> standing;
        std::optional<AgendaLeadFooter> footer;
    } cases[] = {
        { "no items, coach", planOfItems(0, DateTime::now()), true, TeamPlanTally { 1, 2 },
            std::nullopt, std::nullopt },
        { "no items, player", planOfItems(0, DateTime::now()), false, std::nullopt,
            StudyStanding { 1, StudyStage::inProgress, 2 }, std::nullopt },
        { "tally unknown", three, true, std::nullopt, std::nullopt, std::nullopt },
        { "some finished", three, true, TeamPlanTally { 3, 7 }, std::nullopt,
            AgendaLeadFooter { 3.0 / 7.0, QStringLiteral("3 of 7 finished it"), std::nullopt } },
        { "nobody yet", three, true, TeamPlanTally { 0, 7 }, std::nullopt,
            AgendaLeadFooter { 0.0, QStringLiteral("Nobody has finished it yet"), std::nullopt } },
        { "no players", three, true, TeamPlanTally { 0, 0 }, std::nullopt,
            AgendaLeadFooter { 0.0, QStringLiteral("Nobody has finished it yet"), std::nullopt } },
        { "standing unknown", three, false, std::nullopt, std::nullopt,
            AgendaLeadFooter { 0.0, QStringLiteral("0 of 3 strategies studied"),
                QStringLiteral("Enter study mode") } },
        { "half way", three, false, std::nullopt, StudyStanding { 2, StudyStage::inProgress, 4 },
            AgendaLeadFooter { 0.5, QStringLiteral("2 of 4 strategies studied"),
                QStringLiteral("Continue studying") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agendaLeadFooter(c.plan, c.coach, c.tally, c.standing), c.footer);
    }
}

class TeamBoardFooter : public TeamScreens {
protected:
    void SetUp() override
    {
        TeamScreens::SetUp();
        // Team and plan are fixed for this fixture: one published plan with three items, an hour
        // from now, so it leads the agenda.
        initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
        plans = { planOfItems(3, DateTime::now().addMicroseconds(3'600'000'000LL)) };
        overrideWith(teamPlanTallyProvider.overrideWith(
            [this](state::Ref&, const QString&) -> Task<std::optional<TeamPlanTally>> {
                co_return tally;
            }));
        overrideWith(planStudyStandingProvider.overrideWith(
            [this](state::Ref&, const QString& id) -> Task<StudyStanding> {
                // Keeps the id the board asked for, which shows that it asks for the plan on its
                // lead card, with the slash unencoded.
                standingAskedFor = id;
                // A missing standing is a failed load here, so the footer has to manage without
                // it.
                if (!standing)
                    throw StateError(QStringLiteral("not yet"));
                co_return *standing;
            }));
        overrideWith(teamLeaderboardProvider.overrideWith(
            [this](state::Ref&) -> Task<std::optional<LeaderboardData>> {
                // The two ways of having no leaderboard are kept apart: a failed load, and a
                // successful one that holds nothing.
                if (leaderboardFails)
                    throw StateError(QStringLiteral("offline"));
                co_return leaderboard;
            }));
    }
    QWidget* pulse() const { return host->findChild<QWidget*>(QStringLiteral("teamPulse")); }

    std::optional<TeamPlanTally> tally;
    std::optional<StudyStanding> standing;
    QString standingAskedFor;
    std::optional<LeaderboardData> leaderboard;
    bool leaderboardFails = false;
};

TEST_F(TeamBoardFooter, AnOrganiserSeesTheTeamsTallyAndTheWeeksLeaderboard)
{
    tally = TeamPlanTally { 3, 7 };
    LeaderboardEntry::Fields ann;
    ann.userId = QStringLiteral("user-1");
    ann.displayName = QStringLiteral("Ann");
    leaderboard = LeaderboardData(
        { .teamId = QStringLiteral("team-1"), .rankings = { LeaderboardEntry(ann) } });
    open(QStringLiteral("/team"));
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("3 of 7 finished it")), nullptr);
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("agendaStudyButton")), nullptr)
        << "an organiser's footer has no button";
    ASSERT_NE(pulse(), nullptr);
    EXPECT_TRUE(pulse()->isVisibleTo(host.get()));

    // A leaderboard switched off or failing leaves the pulse out.
    leaderboard.reset();
    // First an empty answer, then a failing one. Both have to remove the section that was on the
    // board a moment before.
    container().invalidate(teamLeaderboardProvider);
    settle();
    EXPECT_EQ(pulse(), nullptr);
    leaderboardFails = true;
    container().invalidate(teamLeaderboardProvider);
    settle();
    EXPECT_EQ(pulse(), nullptr);
}

TEST_F(TeamBoardFooter, APlayerSeesOwnStandingAndStudiesFromTheLeadCard)
{
    members = { teamMember("user-1", TeamRole::player) };
    // A failing leaderboard must not get in the way of the lead card, which is what this test
    // looks at.
    leaderboardFails = true;
    open(QStringLiteral("/team"), "player");
    settle();
    // Not known yet: nothing studied of the plan's three plays.
    EXPECT_NE(shown(host.get(), QStringLiteral("0 of 3 strategies studied")), nullptr);
    EXPECT_EQ(standingAskedFor, QStringLiteral("plan/1"));
    standing = StudyStanding { 1, StudyStage::inProgress, 3 };
    // The provider is kept per plan, so the id belongs to the invalidation; another id would leave
    // the shown footer as it is.
    container().invalidate(planStudyStandingProvider(QStringLiteral("plan/1")));
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("1 of 3 strategies studied")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("3 of 7 finished it")), nullptr);
    click(QStringLiteral("Continue studying"));
    advance(400ms);
    // The plan's id becomes one path segment: "plan/1" is written as plan%2F1 and cannot be taken
    // for two segments.
    EXPECT_EQ(location(), QStringLiteral("/study/plan%2F1"));
}

// The question sheet takes its share of the window however little its first page holds, and a
// body with no room to break at words still wraps inside the bubble.
TEST_F(TeamScreens, TheQuestionSheetIsTallAndALongWordWrapsInsideItsBubble)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    open(QStringLiteral("/team"));
    unlockKeys();
    openSheet();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_NE(shown(sheet(), QStringLiteral("No questions yet.")), nullptr);
    const int windowHeight = host->window()->height();
    // Eight tenths of the window, less 60 pixels of tolerance. With a window of 800 that asks for
    // a sheet of at least 580, although it holds just one line of text.
    EXPECT_GE(sheet()->height(), windowHeight * 8 / 10 - 60) << "window " << windowHeight;
    pressEscape();

    const QString longBody = QString(2000, QLatin1Char('x'));
    threads.threads = { question("th-1", 1, noonUtc(12)) };
    messages[QStringLiteral("th-1")] = { said("th-1", "user-3", longBody, 10) };
    // The threads were loaded without this question, so they are read again before the sheet is
    // opened a second time.
    container().invalidate(teamThreadsProvider);
    settle();
    openSheet();
    sheet()->openThread(threads.threads.front());
    advance(400ms);
    auto* body = static_cast<QLabel*>(sheet()->findChild<QWidget*>(QStringLiteral("messageBody")));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), longBody);
    EXPECT_LE(body->width(), 296);
    // Every character has its room: the lines together are as long as the text.
    const int lineWidth = body->width();
    // The number of lines is worked out from the height. Lines times width has to reach 95 percent
    // of the text's length on a single line, so hardly any of the 2,000 characters can be missing.
    // The product is made in 64 bits.
    const int lines = body->height() / body->fontMetrics().lineSpacing();
    EXPECT_GE(
        int64_t(lines) * lineWidth, body->fontMetrics().horizontalAdvance(longBody) * 95 / 100);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// Builds the member anew from a few fields and takes the team and user ids from teamMember();
// anything else that helper sets is not carried over.
TeamMember namedMember(const char* userId, TeamRole role, const char* name,
    TeamMemberStatus status = TeamMemberStatus::active)
{
    TeamMember member = teamMember(userId, role);
    TeamMember::Fields fields;
    fields.teamId = member.teamId();
    fields.userId = member.userId();
    fields.role = role;
    fields.status = status;
    fields.displayName = QString::fromUtf8(name);
    return TeamMember(fields);
}

class TeamManagement : public TeamScreens {
protected:
    TeamManagementScreen* screen() const { return findWidget<TeamManagementScreen>(host.get()); }
    // Keeps one owner in the team whatever role the user takes: user-2 is the owner, unless the
    // user is, in which case user-2 becomes a coach. The third member has a name with markup and
    // is always a player.
    void openAs(TeamRole role)
    {
        members = { namedMember("user-1", role, "Ann"),
            namedMember(
                "user-2", role == TeamRole::owner ? TeamRole::coach : TeamRole::owner, "Bea"),
            namedMember("user-3", TeamRole::player, "Cal <i>") };
        initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
        open(QStringLiteral("/team/manage"));
        settle();
    }
};

TEST_F(TeamManagement, TheHeadersOpenActionLeadsToTheMembersByRole)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    open(QStringLiteral("/team"));
    // The member count in the hub's header doubles as the way to the members' page.
    click(QStringLiteral("1 member"));
    advance(400ms);
    EXPECT_EQ(location(), QStringLiteral("/team/manage"));
    ASSERT_NE(screen(), nullptr) << "the screen, not the plain route page";
    EXPECT_NE(shown(host.get(), QStringLiteral("Team Members")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("You")), nullptr);
    // Alone, the owner can only dissolve.
    EXPECT_NE(
        shown(host.get(), QStringLiteral("There is no other member to transfer ownership to.")),
        nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Dissolve team")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Leave team")), nullptr);
}

TEST_F(TeamManagement, AnOwnerActsOnOthersAndAPlayerOnNobody)
{
    openAs(TeamRole::owner);
    ASSERT_NE(screen(), nullptr);
    // Names stay literal; the owner comes first.
    EXPECT_NE(shown(host.get(), QStringLiteral("Cal <i>")), nullptr);
    // Nobody acts on themselves: the user's own card has no menu, while the other members' cards
    // do.
    EXPECT_EQ(screen()->cardOf(QStringLiteral("user-1"))->actionsButton(), nullptr);
    ASSERT_NE(screen()->cardOf(QStringLiteral("user-3"))->actionsButton(), nullptr);
    QStringList labels;
    for (const ItemAction& action :
        screen()->cardOf(QStringLiteral("user-3"))->actionsButton()->actions())
        labels.append(action.label);
    EXPECT_EQ(labels, QStringList({ "Promote to Coach", "Make owner", "Remove" }));
    EXPECT_NE(shown(host.get(), QStringLiteral("Weekly leaderboard")), nullptr);
    // The two ways out are outlined buttons of one shape.
    QWidget* transfer = shown(host.get(), QStringLiteral("Transfer ownership"));
    QWidget* dissolve = shown(host.get(), QStringLiteral("Dissolve team"));
    ASSERT_TRUE(transfer && dissolve);
    EXPECT_EQ(transfer->height(), dissolve->height());
    EXPECT_EQ(dissolve->property("buttonKind").toString(), QStringLiteral("outlined"));
    // The button may colour itself but not set its own corner radius, which would make its shape
    // differ from its neighbour's.
    EXPECT_FALSE(dissolve->styleSheet().contains(QStringLiteral("radius")));
    EXPECT_FALSE(screen()->searchField()->isVisibleTo(screen())) << "three members: no search";

    // Removal with locked keys asks to unlock, never to confirm.
    screen()->cardOf(QStringLiteral("user-3"))->choose(QStringLiteral("remove"));
    // The lock is noticed before the question is asked, so the user does not confirm something
    // that cannot be carried out.
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Encryption Locked")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Remove Member?")), nullptr);
    click(QStringLiteral("Later"));
    advance(400ms);

    // No backend: the role change fails with its text.
    screen()->cardOf(QStringLiteral("user-3"))->choose(QStringLiteral("promote"));
    // The call needs time to fail for want of a backend. The message then begins with a fixed
    // text, followed by the reason, which this test does not pin down.
    advance(2000ms);
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to change role: ")))
        << snackText().toStdString();
}

TEST_F(TeamManagement, APlayerOnlyLeavesAndSixMembersBringTheSearch)
{
    openAs(TeamRole::player);
    ASSERT_NE(screen(), nullptr);
    // A player has no menu on any card, not even on the own one; the way out is the button checked
    // next.
    for (const char* id : { "user-1", "user-2", "user-3" })
        EXPECT_EQ(screen()->cardOf(QString::fromLatin1(id))->actionsButton(), nullptr) << id;
    EXPECT_NE(shown(host.get(), QStringLiteral("Leave team")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Weekly leaderboard")), nullptr);
    click(QStringLiteral("Leave team"));
    advance(400ms);
    EXPECT_NE(shown(host.get(), QStringLiteral("Leave Falcons <b>U18</b>?")), nullptr);
    click(QStringLiteral("Cancel"));
    advance(400ms);
    EXPECT_EQ(location(), QStringLiteral("/team/manage")) << "cancelling changes nothing";

    // Three more members make six, and the search appears. The openAs() test with three members
    // checks the opposite.
    members.push_back(namedMember("user-4", TeamRole::player, "Dee"));
    members.push_back(namedMember("user-5", TeamRole::coach, "Eve"));
    members.push_back(namedMember("user-6", TeamRole::player, "Finn"));
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    ASSERT_TRUE(screen()->searchField()->isVisibleTo(screen()));
    screen()->setRoleFilter(TeamRole::coach);
    settle();
    // The filter goes by the exact role: an owner may do what a coach does but is not listed as
    // one.
    EXPECT_EQ(screen()->cardOf(QStringLiteral("user-2")), nullptr) << "the owner is no coach";
    EXPECT_NE(screen()->cardOf(QStringLiteral("user-5")), nullptr);
    screen()->setRoleFilter(std::nullopt);
    // The role filter is cleared first, since both conditions apply together. Capital letters find
    // "Finn", so the case does not matter.
    screen()->setQuery(QStringLiteral("FI"));
    settle();
    EXPECT_NE(screen()->cardOf(QStringLiteral("user-6")), nullptr);
    EXPECT_EQ(screen()->cardOf(QStringLiteral("user-4")), nullptr);
}

// An archived team's banner heads the page: the search and the chips of six members follow it.
TEST_F(TeamManagement, TheOwnerLeftBannerStandsAboveTheSearch)
{
    members = { namedMember("user-1", TeamRole::coach, "Ann") };
    // The ids serve as names here; only the number of members matters, because six of them bring
    // the search field.
    for (const char* id : { "user-2", "user-3", "user-4", "user-5", "user-6" })
        members.push_back(namedMember(id, TeamRole::player, id));
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons(3, TeamStatus::archived));
    open(QStringLiteral("/team/manage"));
    settle();
    ASSERT_NE(screen(), nullptr);
    const QWidget* banner = findWidget<TeamOwnerLeftBanner>(screen());
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(screen()->searchField()->isVisibleTo(screen()));
    const auto topOf
        = [this](const QWidget* widget) { return widget->mapTo(screen(), QPoint(0, 0)).y(); };
    // The added pixel allows the banner to end exactly where the search begins; an overlap of one
    // pixel or more fails.
    EXPECT_LT(topOf(banner) + banner->height(), topOf(screen()->searchField()) + 1);
    EXPECT_LT(topOf(screen()->searchField()), topOf(screen()->cardOf(QStringLiteral("user-1"))));
}

// A removal whose rotation takes as long as the test lets it.
class HeldRemoval final : public TeamMemberActions {
public:
    // Unlike the other held fakes this one succeeds: after the gate opens it returns the outcome
    // given here.
    HeldRemoval(QString teamId, Completer<void>* gate, MemberRemoval outcome = {})
        : TeamMemberActions(std::move(teamId))
        , m_gate(gate)
        , m_outcome(outcome)
    {
    }
    Task<MemberRemoval> removeMember(QString) override
    {
        Task<void> released = m_gate->task();
        co_await released;
        co_return m_outcome;
    }

private:
    Completer<void>* m_gate;
    MemberRemoval m_outcome;
};

TEST_F(TeamManagement, ARemovalShowsItsProgressUntilItEnds)
{
    // Declared before the override that refers to it and completed near the end, so that the
    // removal can be watched while it runs.
    Completer<void> gate;
    overrideWith(teamMemberActionsProvider.overrideWith(
        [&gate](const QString& id) { return std::make_shared<HeldRemoval>(id, &gate); }));
    openAs(TeamRole::owner);
    unlockKeys();
    screen()->cardOf(QStringLiteral("user-3"))->choose(QStringLiteral("remove"));
    advance(400ms);
    ASSERT_NE(shown(host.get(), QStringLiteral("Remove Member?")), nullptr);
    click(QStringLiteral("Remove"));
    // Ten seconds are longer than the usual notices last. The one for the running removal has to
    // stay until the work has ended.
    advance(10s);
    SnackBar* notice = AppSnack::current(host.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Removing the member and replacing the team key"));
    EXPECT_TRUE(notice->isBusy());
    gate.complete();
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Member removed"));
}

struct RemovalCase {
    // What the removal reports: whether the team key was replaced and how many items could not be
    // carried over to it.
    MemberRemoval outcome;
    const char* notice;
};

// The member is gone whatever the key rotation after it did: the notice says what became of the
// key, never that the removal failed.
class RemovalNotice : public TeamManagement, public ::testing::WithParamInterface<RemovalCase> { };

TEST_P(RemovalNotice, TellsWhatBecameOfTheTeamKey)
{
    Completer<void> gate;
    // Completed in advance, so the removal ends at once; this test is about the final notice and
    // not about the wait.
    gate.complete();
    const MemberRemoval outcome = GetParam().outcome;
    // The gate is captured by reference and the outcome by value. Both live until the end of the
    // test, and the fake may be built at any time before that.
    overrideWith(teamMemberActionsProvider.overrideWith([&gate, outcome](const QString& id) {
        return std::make_shared<HeldRemoval>(id, &gate, outcome);
    }));
    openAs(TeamRole::owner);
    unlockKeys();
    screen()->cardOf(QStringLiteral("user-3"))->choose(QStringLiteral("remove"));
    advance(400ms);
    click(QStringLiteral("Remove"));
    settle();
    EXPECT_EQ(snackText(), QString::fromUtf8(GetParam().notice));
}

// Without a new key the notice promises one at the next load. With a new key it counts what was
// left behind, with a singular for one item, and says nothing more when that number is zero.
INSTANTIATE_TEST_SUITE_P(TeamManagement, RemovalNotice,
    ::testing::Values(RemovalCase { { .rekeyed = false, .itemsLeft = 0 },
                          "Member removed. The team's key will be renewed at the next team load." },
        RemovalCase { { .rekeyed = true, .itemsLeft = 1 },
            "Member removed. 1 item could not be carried over to the new key." },
        RemovalCase { { .rekeyed = true, .itemsLeft = 3 },
            "Member removed. 3 items could not be carried over to the new key." },
        RemovalCase { { .rekeyed = true, .itemsLeft = 0 }, "Member removed" }));

// The owner's badge is amber: the container of the amber on the member card, of its hue.
TEST(MemberRoleBadge, TheOwnersBadgeIsAmber)
{
    const MemberRoleBadge badge(TeamRole::owner);
    // The expected colours are computed for the ground on which the badge stands, the card's
    // container colour, since the same amber gives other shades on another ground.
    const ContainerColours amber = Tones::containerOn(
        QColor::fromRgba(MemberRoleBadge::ownerAmber), currentTheme().scheme.surfaceContainer);
    EXPECT_EQ(badge.textColour(), amber.ink);
    EXPECT_EQ(badge.fillColour(), amber.fill);
    // Hues run from 0 to 1 here, so 0.03 is about eleven degrees of the colour circle. It allows
    // the container to be lighter or darker but not to turn into another colour.
    EXPECT_NEAR(
        badge.fillColour().hueF(), QColor::fromRgba(MemberRoleBadge::ownerAmber).hueF(), 0.03);
    EXPECT_EQ(badge.text(), QStringLiteral("Owner"));
}

// The coach's badge: the primary-container colours on the card, its name in the ink readable on
// them.
TEST(MemberRoleBadge, TheCoachsBadgeStandsOnThePrimaryContainer)
{
    MemberRoleBadge badge(TeamRole::coach);
    badge.resize(badge.sizeHint());
    badge.show();
    const QImage face = velmora::testing::drawn(badge);
    const AppTheme& theme = currentTheme();
    const QColor ground
        = Tones::containerOn(theme.scheme.primary, theme.scheme.surfaceContainer).fill;
    // One pixel below the top edge, half way across: inside the badge, but above its letters.
    EXPECT_EQ(face.pixelColor(face.width() / 2, 1).name(), ground.name());
    EXPECT_GE(
        Tones::contrastRatio(velmora::testing::inkOn(face, face.rect(), ground), ground), 4.5);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// A rotation resumed at the team's load that left items behind is told on the hub, once.
TEST_F(TeamScreens, TheHubTellsWhatAResumedRotationLeftBehind)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    open(QStringLiteral("/team"));
    settle();
    // The number is posted to the provider directly, as a rotation that was resumed would report
    // it. The hub has to react while it is already open.
    container().notifier(rekeyItemsLeftProvider)->post(2);
    settle();
    EXPECT_EQ(snackText(),
        QStringLiteral("The team's key was renewed. 2 items could not be carried over to the new "
                       "key."));
    // The hub sets the number back after telling it. Otherwise each rebuild would repeat the
    // message, and the next report could not be told apart from this one.
    EXPECT_EQ(container().read(rekeyItemsLeftProvider), 0) << "told once";
    container().notifier(rekeyItemsLeftProvider)->post(1);
    settle();
    EXPECT_EQ(snackText(),
        QStringLiteral("The team's key was renewed. 1 item could not be carried over to the new "
                       "key."));
}

TEST_F(TeamScreens, TheStatisticsLinkShowsTheFiguresAlertsAndOneRowPerPlay)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    // Seven players beside the owner. The reach is measured against the players, so three viewers
    // are 3 of 7. The temporary byte array lives until the end of the statement, which is as long
    // as the pointer into it is used.
    for (int i = 0; i < 7; ++i)
        members.push_back(
            teamMember(QStringLiteral("p%1").arg(i).toLatin1().constData(), TeamRole::player));
    plays = { sharedPlay("0123456789abcdef", 3, TeamStrategyStatus::active) };
    overrideWith(teamOverviewStatsProvider.overrideWith([](state::Ref&) -> Task<TeamOverviewStats> {
        co_return TeamOverviewStats({ .teamId = QStringLiteral("team-1"),
            .totalStrategies = 1,
            .totalViews = 9,
            .uniqueViewers = 3,
            .avgCompletionRate = 66.5 });
    }));
    overrideWith(weeklyViewDataProvider.overrideWith([](state::Ref&) -> Task<WeeklyViewData> {
        WeeklyViewData::Fields fields;
        // Seven days ending with Sunday. Their sum, 6, is the chart's accessible text, and the
        // last value, 3, is the tooltip's.
        fields.dailyCounts = { 1, 0, 2, 0, 0, 0, 3 };
        co_return WeeklyViewData(fields);
    }));
    overrideWith(
        analyticsAlertsProvider.overrideWith([](state::Ref&) -> Task<std::vector<AnalyticsAlert>> {
            // The alert names its strategy, which is what makes it lead to that play's page when
            // it is clicked.
            co_return std::vector<AnalyticsAlert> { AnalyticsAlert(
                { .type = AnalyticsAlertType::lowViewership,
                    .title = QStringLiteral("Low viewership"),
                    .message = QStringLiteral("Only 3/7 players have viewed this strategy"),
                    .strategyId = QStringLiteral("0123456789abcdef") }) };
        }));
    overrideWith(strategyAnalyticsProvider.overrideWith(
        [](state::Ref&, const QString& id) -> Task<StrategyAnalytics> {
            // These figures give the row both badges: three viewers among seven players is a low
            // reach, and one question is open.
            co_return StrategyAnalytics({ .strategyId = id,
                .totalViews = 3,
                .uniqueViewers = 3,
                .completedCount = 2,
                .needsClarificationCount = 1 });
        }));
    open(QStringLiteral("/team"));
    click(QStringLiteral("Team statistics"));
    advance(400ms);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/team/analytics"));
    ASSERT_NE(findWidget<TeamAnalyticsScreen>(host.get()), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("67%")), nullptr) << "66.5 rounds up";
    EXPECT_NE(
        shown(host.get(), QStringLiteral("Only 3/7 players have viewed this strategy")), nullptr);
    auto* chart = host->findChild<QWidget*>(QStringLiteral("weeklyEngagementChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->accessibleName(), QStringLiteral("6 strategy views this week"));
    // Over Sunday's bar: its views, bold and centred, in the on-primary colour on the primary.
    const QPointF sunday(chart->width() * 13.0 / 14.0, chart->height() - 30.0);
    QMouseEvent hover(QEvent::MouseMove, sunday, chart->mapToGlobal(sunday), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &hover);
    auto* tip = chart->findChild<QLabel*>(QStringLiteral("weekTooltip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QStringLiteral("3 views"));
    EXPECT_TRUE(tip->font().bold());
    EXPECT_TRUE(tip->alignment() & Qt::AlignHCenter);
    // The colour is read from the drawn tooltip, two pixels below its top edge, where no text
    // lies.
    const QImage tipDrawn = tip->grab().toImage();
    EXPECT_EQ(
        tipDrawn.pixelColor(tipDrawn.width() / 2, 2).rgb(), currentTheme().scheme.primary.rgb());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_FALSE(tip->isVisible());
    // No key for the name: the row keeps the start of the id, with its figures and badges.
    EXPECT_NE(shown(host.get(), QStringLiteral("Strategy 01234567")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("3 viewers  67% complete")), nullptr);
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("lowReachBadge")), nullptr)
        << "3 of 7 players";
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("clarificationBadge")), nullptr);
    // The badges are small rounded grounds: orange 100 for low reach, red 100 with the help
    // icon and the count for questions.
    const auto groundOf = [this](const char* name) {
        QWidget* badge = host->findChild<QWidget*>(QString::fromLatin1(name));
        const QImage drawn = badge ? badge->grab().toImage() : QImage();
        return drawn.isNull() ? QColor() : drawn.pixelColor(4, drawn.height() / 2);
    };
    EXPECT_EQ(groundOf("lowReachBadge"), QColor::fromRgba(0xFFFFE0B2));
    EXPECT_EQ(groundOf("clarificationBadge"), QColor::fromRgba(0xFFFFCDD2));
    // Collects the code point and the width of each icon inside a widget. The icon label is found
    // by its C++ type.
    const auto glyphsIn = [](QWidget* in) {
        std::vector<std::pair<char32_t, int>> glyphs;
        for (QWidget* part : in->findChildren<QWidget*>())
            if (const auto* icon = dynamic_cast<const IconLabel*>(part))
                glyphs.emplace_back(icon->codePoint(), icon->width());
        return glyphs;
    };
    QWidget* asked = host->findChild<QWidget*>(QStringLiteral("clarificationBadge"));
    ASSERT_NE(asked, nullptr);
    EXPECT_LT(asked->height(), 30) << "a small badge, not the row's height";
    EXPECT_EQ(glyphsIn(asked).size(), 1u) << "the help icon";
    EXPECT_NE(shown(asked, QStringLiteral("1")), nullptr);
    // An alert's icon: 20 across on a round ground.
    QWidget* alertCard = host->findChild<QWidget*>(QStringLiteral("analyticsAlert"));
    ASSERT_NE(alertCard, nullptr);
    QWidget* circle = alertCard->findChild<QWidget*>(QStringLiteral("teamIconTile"));
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(glyphsIn(circle).size(), 1u);
    EXPECT_EQ(glyphsIn(circle)[0].second, 20);
    // A round ground leaves the corner outside and covers the middle of the top edge, so these two
    // pixels differ. On a square they would be equal.
    const QImage round = circle->grab().toImage();
    EXPECT_NE(round.pixelColor(1, 1), round.pixelColor(round.width() / 2, 2))
        << "the corner lies outside the circle";
    click(host->findChild<QWidget*>(QStringLiteral("analyticsAlert")));
    advance(400ms);
    EXPECT_EQ(location(), QStringLiteral("/team/analytics/strategy/0123456789abcdef"));

    // The alert's title in its colour's shade that reads on the alert's tint, in every theme.
    const AppTheme before = currentTheme();
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        showAt(QStringLiteral("/team/analytics"), false);
        advance(400ms);
        settle();
        QWidget* title = shown(host.get(), QStringLiteral("Low viewership"));
        ASSERT_NE(title, nullptr);
        EXPECT_GE(drawnRatio(drawn(*host), areaOf(title, host.get())), 4.5);
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// Opened straight from a notification, the rows are built before the members arrive: their reach
// badge follows the members once they do. With no team key a row takes its local copy's name.
TEST_F(TeamScreens, AnAnalyticsRowFollowsTheMembersAndTakesItsLocalCopysName)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    members = { teamMember("user-1", TeamRole::owner) };
    plays = { sharedPlay("0123456789abcdef", 3, TeamStrategyStatus::active) };
    overrideWith(strategyAnalyticsProvider.overrideWith(
        [](state::Ref&, const QString& id) -> Task<StrategyAnalytics> {
            co_return StrategyAnalytics({ .strategyId = id, .totalViews = 3, .uniqueViewers = 3 });
        }));
    // The steps of open() are written out here, because the local copy has to be stored after the
    // start but before the page is shown for the first time.
    useAuth(signedInAnn());
    startUp();
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
    container().invalidate(userRoleManagerProvider);
    const std::shared_ptr<StorageRepository> storage
        = await(container().readFuture(roleAwareStorageRepositoryProvider));
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    const DateTime now = DateTime::now();
    // The copy is stored under the id that the app derives from the shared play. The page finds
    // the readable name through that id, without any team key.
    await(storage->strategies().createStrategy(
        Strategy({ .id = TeamStrategyAccess::localCopyId(plays[0]),
            .name = QStringLiteral("Blitz defence"),
            .fieldConfiguration = FieldConfiguration(field),
            .frames
            = std::vector<TimelineFrame> { TimelineFrame({ .frameNumber = 0, .createdAt = now }) },
            .createdAt = now })));
    showAt(QStringLiteral("/team/analytics"), false);
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("Blitz defence")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Strategy 01234567")), nullptr);
    // With no players there is nobody to reach, so three viewers must not be reported as a low
    // reach.
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("lowReachBadge")), nullptr)
        << "no players yet";

    for (int i = 0; i < 7; ++i)
        members.push_back(
            teamMember(QStringLiteral("p%1").arg(i).toLatin1().constData(), TeamRole::player));
    // The rows already exist and are not opened again; the badge has to appear through the reload
    // of the members.
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("lowReachBadge")), nullptr)
        << "3 of 7 players";
}

TEST_F(TeamScreens, APlaysAnalyticsListQuestionsByStateAndARefusedResolveSaysSo)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    overrideWith(strategyAnalyticsProvider.overrideWith(
        [](state::Ref&, const QString& id) -> Task<StrategyAnalytics> {
            // One open question with a text and one that is resolved, has no author's name and has
            // no text. The second must still get its row.
            std::vector<ClarificationEntry> asked {
                ClarificationEntry({ .viewId = QStringLiteral("v1"),
                    .displayName = QStringLiteral("Pia"),
                    .feedbackText = QStringLiteral("Who covers <b>the</b> wing?"),
                    .feedbackAt = DateTime::now() }),
                ClarificationEntry({ .viewId = QStringLiteral("v2"),
                    .displayName = std::nullopt,
                    .feedbackAt = DateTime::now(),
                    .resolvedAt = DateTime::now() }),
            };
            co_return StrategyAnalytics({ .strategyId = id,
                .totalViews = 2,
                .uniqueViewers = 1,
                .avgDurationSeconds = 59.5,
                .completedCount = 1,
                .needsClarificationCount = 1,
                .clarifications = std::move(asked) });
        }));
    open(QStringLiteral("/team/analytics/strategy/unknown-id"));
    settle();
    ASSERT_NE(findWidget<StrategyDetailAnalyticsScreen>(host.get()), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Strategy Analytics")), nullptr)
        << "an unknown id keeps the title";
    // An average of 59.5 seconds is shown as one minute, and not as 59 seconds or as a fraction.
    EXPECT_NE(shown(host.get(), QStringLiteral("1m")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("50%")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 open")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Who covers <b>the</b> wing?")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Resolved today")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("No views yet")), nullptr);
    // No backend answers: the resolve is refused.
    click(QStringLiteral("Mark Resolved"));
    // The time the call needs to fail without a backend. The page then has to say so and must not
    // mark the question as resolved.
    advance(2000ms);
    EXPECT_EQ(snackText(), QStringLiteral("Failed to resolve clarification"));
}

TEST_F(TeamScreens, AResolvedQuestionLeavesNoOpenCountBehind)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    // Shared with the loader, so the test can switch the question from open to resolved between
    // two loads of the same page.
    auto settled = std::make_shared<bool>(false);
    overrideWith(strategyAnalyticsProvider.overrideWith([settled](state::Ref&, const QString& id)
                                                            -> Task<StrategyAnalytics> {
        std::vector<ClarificationEntry> asked { ClarificationEntry({ .viewId = QStringLiteral("v1"),
            .displayName = QStringLiteral("Pia"),
            .feedbackText = QStringLiteral("Who covers the wing?"),
            .feedbackAt = DateTime::now(),
            .resolvedAt = *settled ? std::optional<DateTime>(DateTime::now()) : std::nullopt }) };
        co_return StrategyAnalytics({ .strategyId = id,
            .totalViews = 1,
            .uniqueViewers = 1,
            .needsClarificationCount = *settled ? 0 : 1,
            .clarifications = std::move(asked) });
    }));
    open(QStringLiteral("/team/analytics/strategy/ts-1"));
    settle();
    ASSERT_NE(shown(host.get(), QStringLiteral("1 open")), nullptr);
    *settled = true;
    // The provider is kept per strategy, so the id has to be the one from the opened location.
    container().invalidate(strategyAnalyticsProvider(QStringLiteral("ts-1")));
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("Resolved today")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("1 open")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Mark Resolved")), nullptr);
    // A section that was added again at each rebuild would leave two headers after the second
    // load; counting finds what a search for the first match would miss.
    int headers = 0;
    for (const QLabel* label : host->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == QStringLiteral("Clarification Requests"))
            ++headers;
    }
    EXPECT_EQ(headers, 1) << "one header, not one a build";
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// The team's folder tree as a test sets it; a write of the test's own writes publishes it again.
class SetFolders final : public TeamFolders {
public:
    // Reads the fixture's folder tree at each build. The recorded writes change that tree and then
    // invalidate the provider, which closes the circle from an action to the page.
    explicit SetFolders(const TeamFolderManifest* manifest)
        : m_manifest(manifest)
    {
    }
    Task<TeamFolderManifest> build() override
    {
        return Task<TeamFolderManifest>::ready(*m_manifest);
    }

private:
    const TeamFolderManifest* m_manifest;
};

// Names already decrypted, as a test sets them; any other play is asked for as the screen asks.
class SetDisplay final : public TeamStrategyDisplayCache {
public:
    // Starts the cache with the names the test knows. The rest of the cache stays real, so an
    // unknown play is still requested, and without keys that request fails.
    explicit SetDisplay(const TeamStrategyDisplayMap* map)
        : m_map(map)
    {
    }
    TeamStrategyDisplayMap build() override { return *m_map; }

private:
    const TeamStrategyDisplayMap* m_map;
};

// A folder without a parent lies at the top. Siblings that share the same order, as they do by
// default, are sorted by name.
TeamFolder teamFolder(const char* id, const char* name, std::optional<QString> parent = {},
    int64_t order = 0, std::optional<int64_t> color = {})
{
    TeamFolder::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromUtf8(name);
    fields.parentId = std::move(parent);
    fields.order = order;
    fields.colorArgb = color;
    return TeamFolder(fields);
}

TeamFolderManifest manifestOf(std::vector<TeamFolder> folders)
{
    TeamFolderManifest::Fields fields;
    fields.folders = std::move(folders);
    fields.version = 1;
    return TeamFolderManifest(fields);
}

// Builds on sharedPlay() and adds the folder; none means the top of the library. It is shared by
// the signed-in user.
TeamStrategy playIn(const char* id, int day, std::optional<QString> folder,
    TeamStrategyStatus status = TeamStrategyStatus::active)
{
    TeamStrategy::Fields fields = sharedPlay(id, day, status).fields();
    fields.folderId = std::move(folder);
    fields.sharedBy = QStringLiteral("user-1");
    return TeamStrategy(fields);
}

// The fixture for the team's play library. It holds the folder tree and the known names next to
// the plays of its base, and a recorder for the writes. An action on the page is recorded there,
// changes these fields and comes back to the page through an invalidated provider.
class TeamLibrary : public TeamScreens {
protected:
    // The writes the screen makes, recorded; each one changes the test's lists as the services
    // would, unless a failure is set for its kind.
    class Writes final : public TeamLibraryWrites {
    public:
        explicit Writes(TeamLibrary* test)
            : m_test(test)
        {
        }
        Task<void> moveToFolder(QString rowId, std::optional<QString> folderId) override
        {
            // Recorded before the check for a failure, so the list of calls shows what was
            // attempted, and not only what succeeded. Several tests rely on that to see where a
            // series of writes stopped.
            record(QStringLiteral("move ") + rowId + QStringLiteral(" ")
                + folderId.value_or(QStringLiteral("root")));
            if (auto failure = failing(QStringLiteral("move")))
                return Task<void>::failed(failure);
            // Changes the folder in the fixture's own list and leaves the other plays alone. An
            // unknown id changes nothing and still succeeds.
            for (TeamStrategy& play : m_test->plays) {
                if (play.id() == rowId) {
                    TeamStrategy::Fields fields = play.fields();
                    fields.folderId = folderId;
                    play = TeamStrategy(fields);
                }
            }
            m_test->container().invalidate(teamStrategiesProvider);
            return Task<void>::ready();
        }
        Task<void> setArchived(QString rowId, bool archived) override
        {
            // Archiving and restoring are recorded under different words but share one key for
            // failures, "archive". The play's status is left as it is, because the tests look at
            // the call and not at a changed list.
            record((archived ? QStringLiteral("archive ") : QStringLiteral("restore ")) + rowId);
            if (auto failure = failing(QStringLiteral("archive")))
                return Task<void>::failed(failure);
            return Task<void>::ready();
        }
        Task<void> deleteStrategy(QString rowId) override
        {
            record(QStringLiteral("delete ") + rowId);
            return Task<void>::ready();
        }
        Task<Strategy> forkToPlaybook(TeamStrategy record) override
        {
            // The parameter has the same name as the recording method and hides it, so the method
            // has to be called through this.
            this->record(QStringLiteral("fork ") + record.id());
            Strategy::Fields fields;
            // The copy's name is fixed and carries bold tags, whichever play was copied, so the
            // notice can be checked for showing it literally.
            fields.id = QStringLiteral("strategy_copy");
            fields.name = QStringLiteral("Blitz <b>left</b>");
            return Task<Strategy>::ready(Strategy(fields));
        }
        Task<void> createFolder(QString name, std::optional<int64_t> colorArgb,
            std::optional<QString> parentId, QString) override
        {
            record(QStringLiteral("create ") + name + QStringLiteral(" in ")
                + parentId.value_or(QStringLiteral("root")));
            if (auto failure = failing(QStringLiteral("create")))
                return Task<void>::failed(failure);
            std::vector<TeamFolder> folders = m_test->manifest.folders();
            // The new folder always gets the id "f-new", which lets a test predict the moves that
            // follow. Creating two folders in one test would give both the same id.
            folders.push_back(TeamFolder(TeamFolder::Fields { .id = QStringLiteral("f-new"),
                .name = name,
                .colorArgb = colorArgb,
                .parentId = parentId,
                .order = 9,
                .description = {} }));
            m_test->manifest = manifestOf(std::move(folders));
            m_test->container().invalidate(teamFoldersProvider);
            return Task<void>::ready();
        }
        Task<void> editFolder(
            QString folderId, QString name, std::optional<int64_t>, QString) override
        {
            record(QStringLiteral("edit ") + folderId + QStringLiteral(" ") + name);
            return Task<void>::ready();
        }
        Task<void> deleteFolder(QString folderId) override
        {
            record(QStringLiteral("deleteFolder ") + folderId);
            if (auto failure = failing(QStringLiteral("deleteFolder")))
                return Task<void>::failed(failure);
            // The app's own folder tree decides what is left after the deletion, for instance that
            // a subfolder moves up. The plays are not touched here; the page has to move them
            // through moveToFolder().
            auto [next, moved] = TeamFolderTree::remove(m_test->manifest, folderId);
            m_test->manifest = next;
            m_test->container().invalidate(teamFoldersProvider);
            return Task<void>::ready();
        }

        QStringList calls;
        std::map<QString, std::exception_ptr> failures;

    private:
        void record(QString call) { calls.append(std::move(call)); }
        // Null when no failure is set for this kind of write, which callers test directly.
        std::exception_ptr failing(const QString& kind) const
        {
            const auto found = failures.find(kind);
            return found == failures.end() ? nullptr : found->second;
        }
        TeamLibrary* m_test;
    };

    void SetUp() override
    {
        TeamScreens::SetUp();
        // Made before the override that hands it out. The test keeps its own pointer to read the
        // calls and to set failures later on.
        writes = std::make_shared<Writes>(this);
        overrideWith(teamFoldersProvider.overrideWith(
            [this] { return std::make_shared<SetFolders>(&manifest); }));
        overrideWith(teamStrategyDisplayCacheProvider.overrideWith(
            [this] { return std::make_shared<SetDisplay>(&display); }));
        overrideWith(teamLibraryWritesProvider.overrideWithValue(
            std::static_pointer_cast<TeamLibraryWrites>(writes)));
        initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
    }
    // The library of the signed-in user-1 with `role`, the stored choices set first.
    void openLibrary(TeamRole role = TeamRole::owner, std::optional<QString> storedMode = {},
        std::optional<QString> storedSort = {}, bool unlocked = false)
    {
        // Makes user-2 the owner when the user is not, so the team keeps an owner in every role
        // that is tested.
        members = { namedMember("user-1", role, "Ann"),
            namedMember(
                "user-2", role == TeamRole::owner ? TeamRole::coach : TeamRole::owner, "Bea") };
        const AuthState auth = signedInAnn();
        // The app is started once for each test, although some tests open the library several
        // times. Later calls change the stored values and show the page again.
        if (!m_started) {
            m_started = true;
            useAuth(auth);
            startUp();
        }
        // Each opening reads the lists anew.
        for (const auto reset :
            { &TeamLibrary::resetPlays, &TeamLibrary::resetFolders, &TeamLibrary::resetDisplay })
            (this->*reset)();
        auto& metadata = valueOf(storageRepositoryProvider)->metadata();
        await(metadata.setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        // A choice that is not given is left as it was and is not removed. In a test with several
        // rows, the row without stored choices has to come first.
        if (storedMode)
            await(
                metadata.setValue(QStringLiteral("team_strategy_browser_view_mode"), *storedMode));
        if (storedSort)
            await(metadata.setValue(
                QStringLiteral("team_strategy_browser_sort_option"), *storedSort));
        container().invalidate(userRoleManagerProvider);
        // The keys are opened before the page is shown, so its first build is already an unlocked
        // one.
        if (unlocked)
            unlockKeys();
        showAt(QStringLiteral("/team/strategies"), false);
        settle();
        advance(400ms);
    }
    void named(const char* id, const char* name)
    {
        // Gives a play a readable name, as if it had been decrypted. An already open library sees
        // it only after the display cache is invalidated.
        Strategy::Fields fields;
        fields.id = QStringLiteral("teamcopy_") + QString::fromLatin1(id);
        fields.name = QString::fromUtf8(name);
        display.set(QString::fromLatin1(id),
            AsyncValue<TeamStrategyDisplay>::data(
                TeamStrategyDisplay { QStringLiteral("rugby"), fields.name, Strategy(fields) }));
    }
    TeamStrategyBrowserScreen* screen() const
    {
        return findWidget<TeamStrategyBrowserScreen>(host.get());
    }
    // The ids of the shown cards or rows, in order ("item:" ids only).
    QStringList shownItems() const
    {
        // The list and the grid keep their keys in different widgets, and the current view mode
        // decides which one is asked. Without either view the result is empty.
        QStringList keys;
        if (screen()->viewMode() == BrowserViewMode::list && screen()->listView())
            keys = screen()->listView()->rowKeys();
        else if (screen()->gridView())
            keys = screen()->gridView()->entryKeys();
        QStringList items;
        for (const QString& key : keys) {
            // Keys carry their kind in front: "item:ts-1" becomes "ts-1", while "folder:f-1" is
            // left out. The prefix has five characters.
            if (key.startsWith(QStringLiteral("item:")))
                items.append(key.mid(5));
        }
        return items;
    }
    QStringList actionLabels(const char* id) const
    {
        // Asks the page's callback for the actions of a play, so the labels can be compared
        // without opening a menu.
        QStringList labels;
        for (const ItemAction& action : screen()->callbacks().itemActions(QString::fromLatin1(id)))
            labels.append(action.label);
        return labels;
    }
    BrowserFolderForm* folderForm() const
    {
        for (BrowserFolderForm* form : findWidgets<BrowserFolderForm>(host.get())) {
            if (form->isVisible())
                return form;
        }
        return nullptr;
    }
    void confirmShown()
    {
        // Presses the confirming button of the first visible dialog and returns at once, because
        // the press may remove the widgets the loop is walking over. If none is shown, the test is
        // marked as failed.
        for (ConfirmBody* body : findWidgets<ConfirmBody>(host.get())) {
            if (body->isVisible()) {
                body->confirmButton()->click();
                advance(400ms);
                return;
            }
        }
        ADD_FAILURE() << "no confirmation shown";
    }
    bool badgeShown(const QString& text) const
    {
        for (BrowserBadgeLabel* badge : findWidgets<BrowserBadgeLabel>(host.get())) {
            if (badge->isVisible() && badge->look().text == text)
                return true;
        }
        return false;
    }
    // The plays whose names were asked for: without keys each fails as soon as it is asked.
    int namesAsked() const
    {
        // Counts the entries of the cache that ended in an error. Names that a test has set are
        // not among them, so 120 plays with 2 names give at most 118.
        int asked = 0;
        for (const auto& [id, entry] :
            const_cast<TeamLibrary*>(this)->container().read(teamStrategyDisplayCacheProvider)) {
            if (entry.hasError())
                ++asked;
        }
        return asked;
    }
    bool unlockAsked() const
    {
        return shown(host.get(), QStringLiteral("Encryption Locked")) != nullptr;
    }

    void resetPlays() { container().invalidate(teamStrategiesProvider); }
    void resetFolders() { container().invalidate(teamFoldersProvider); }
    void resetDisplay() { container().invalidate(teamStrategyDisplayCacheProvider); }

    TeamFolderManifest manifest = TeamFolderManifest::empty();
    TeamStrategyDisplayMap display;
    std::shared_ptr<Writes> writes;
    // Remembers that the app is running, so that openLibrary() may be called again within one
    // test.
    bool m_started = false;
};

TEST_F(TeamLibrary, TheStoredChoicesGiveTheLayoutAndTheOrder)
{
    struct Case {
        std::optional<QString> mode;
        std::optional<QString> sort;
        BrowserViewMode shownMode;
        BrowserSortOption shownSort;
        QStringList order;
    };
    // ts-b is named "alpha", ts-c "Bravo", ts-a has no name yet; ts-a is the newest.
    const Case cases[] = {
        { {}, {}, BrowserViewMode::grid, BrowserSortOption::dateModified,
            { "ts-a", "ts-c", "ts-b" } },
        { QStringLiteral("list"), QStringLiteral("name"), BrowserViewMode::list,
            BrowserSortOption::name, { "ts-b", "ts-c", "ts-a" } },
        { QStringLiteral("List"), QStringLiteral("newest"), BrowserViewMode::grid,
            BrowserSortOption::dateModified, { "ts-a", "ts-c", "ts-b" } },
        { QStringLiteral("grid"), QStringLiteral("dateCreated"), BrowserViewMode::grid,
            BrowserSortOption::dateCreated, { "ts-a", "ts-c", "ts-b" } },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.mode.value_or(QStringLiteral("-")).toStdString() + " "
            + row.sort.value_or(QStringLiteral("-")).toStdString());
        plays = { playIn("ts-b", 3, {}), playIn("ts-c", 5, {}), playIn("ts-a", 9, {}) };
        // Each row starts with just these two names, so nothing decrypted in an earlier row can
        // influence the order.
        display = {};
        named("ts-b", "alpha");
        named("ts-c", "Bravo");
        openLibrary(TeamRole::owner, row.mode, row.sort);
        ASSERT_NE(screen(), nullptr) << "the screen, not the plain route page";
        // The stored words have to match exactly: "List" with a capital and the unknown order
        // "newest" both fall back to the grid and the date of change. By name, "alpha" comes
        // before "Bravo" regardless of case, and the unnamed play goes last.
        EXPECT_EQ(screen()->viewMode(), row.shownMode);
        EXPECT_EQ(screen()->sortOption(), row.shownSort);
        EXPECT_EQ(shownItems(), row.order);
        closeWindow();
    }
}

// A soccer coach's empty team library shows a soccer ball, not rugby's.
TEST_F(TeamLibrary, TheEmptyLibraryShowsTheUsersOwnSport)
{
    overrideWith(selectedActivityProvider.overrideWithValue(
        std::optional<QString>(QStringLiteral("soccer"))));
    // The keys are open, because with locked keys an empty library shows the lock and not the
    // empty state.
    openLibrary(TeamRole::owner, {}, {}, true);
    ASSERT_EQ(screen()->contentKind(), QStringLiteral("empty"));
    auto* ball = host->findChild<SportIcon*>(QStringLiteral("teamLibraryEmptySport"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->activityId(), QStringLiteral("soccer"));
    EXPECT_TRUE(ball->isVisibleTo(host.get()));
}

TEST_F(TeamLibrary, EmptyArchivedLockedAndFoldersOnly)
{
    // Everything archived and no folder: the empty state alone.
    plays = { playIn("ts-1", 3, {}, TeamStrategyStatus::archived) };
    named("ts-1", "Old drill");
    openLibrary(TeamRole::owner, {}, {}, true);
    EXPECT_EQ(screen()->contentKind(), QStringLiteral("empty"));
    EXPECT_NE(shown(host.get(), QStringLiteral("No Strategies Shared Yet")), nullptr);
    // With nothing to sort or search, the action bar stays hidden. It comes back as soon as the
    // archived play is shown.
    EXPECT_FALSE(screen()->actionBar()->isVisible());
    // "Show archived": the play, dimmed and badged.
    screen()->setShowArchived(true);
    settle();
    EXPECT_EQ(screen()->contentKind(), QStringLiteral("grid"));
    EXPECT_TRUE(screen()->actionBar()->isVisible());
    EXPECT_EQ(shownItems(), QStringList { "ts-1" });
    EXPECT_TRUE(screen()->newFolderButton()->isVisible());
    EXPECT_TRUE(badgeShown(QStringLiteral("Archived")));
    // An archived play offers "Restore" in the place of "Archive", and there is no move while no
    // folder exists.
    EXPECT_EQ(actionLabels("ts-1"),
        QStringList({ "Open", "Save copy to my Playbook", "Restore", "Delete" }));
    closeWindow();

    // Folders and no play: the folders, no empty state.
    plays = {};
    manifest = manifestOf({ teamFolder("f-1", "Lineouts") });
    openLibrary();
    EXPECT_EQ(screen()->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(screen()->gridView()->entryKeys(), QStringList { "folder:f-1" });
    closeWindow();

    // Locked keys and nothing to show: the lock and its way out.
    manifest = TeamFolderManifest::empty();
    // The first part of this test opened the keys, and they stay open in the container until they
    // are cleared.
    container().read(backendKeyManagerProvider)->clearKeys();
    openLibrary();
    EXPECT_NE(shown(host.get(), QStringLiteral("Unlock to see team strategies")), nullptr);
    click(QStringLiteral("Unlock"));
    advance(400ms);
    EXPECT_TRUE(unlockAsked());
}

TEST_F(TeamLibrary, APlayerBrowsesOpensAndCopiesOnly)
{
    plays = { playIn("ts-1", 3, QStringLiteral("f-1")), playIn("ts-2", 4, {}) };
    manifest = manifestOf({ teamFolder("f-1", "Lineouts") });
    named("ts-1", "Lift");
    named("ts-2", "Blitz");
    openLibrary(TeamRole::player);
    EXPECT_FALSE(screen()->newFolderButton()->isVisible());
    EXPECT_EQ(actionLabels("ts-2"), QStringList({ "Open", "Save copy to my Playbook" }));
    // The callbacks are not merely disabled for a player but absent, so neither a menu on a folder
    // nor a drop can start a write.
    EXPECT_FALSE(screen()->callbacks().folderActions);
    EXPECT_FALSE(screen()->callbacks().onDropOnFolder);
    EXPECT_FALSE(screen()->callbacks().onDropOnItem);

    // A copy into the player's own playbook, its name as plain text.
    screen()->callbacks().onItemAction(QStringLiteral("fork"), QStringLiteral("ts-2"));
    // The copy goes to the user's own playbook, which is why a player may make it without any
    // right to change the team's library.
    settle();
    EXPECT_EQ(writes->calls, QStringList { "fork ts-2" });
    EXPECT_EQ(snackText(), QStringLiteral("\"Blitz <b>left</b>\" saved to your Playbook"));
}

TEST_F(TeamLibrary, AnOrganisersMenuFollowsFoldersAndStatus)
{
    plays = { playIn("ts-1", 3, {}), playIn("ts-2", 4, {}, TeamStrategyStatus::archived) };
    named("ts-1", "Lift");
    openLibrary(TeamRole::coach);
    EXPECT_TRUE(screen()->newFolderButton()->isVisible());
    EXPECT_EQ(actionLabels("ts-1"),
        QStringList({ "Open", "Save copy to my Playbook", "Archive", "Delete" }))
        << "no folders: no move";
    manifest = manifestOf({ teamFolder("f-1", "Lineouts") });
    // The menu of a play depends on the folder tree: the move appears as soon as there is
    // somewhere to move to, without reopening the page.
    container().invalidate(teamFoldersProvider);
    settle();
    EXPECT_EQ(actionLabels("ts-1"),
        QStringList({ "Open", "Save copy to my Playbook", "Move to folder", "Archive", "Delete" }));
    // Asks the function for the menu of the archived play directly, as an organiser and with
    // folders present. Position 3 is then the change of status and position 4 the deletion.
    const std::vector<ItemAction> actions = teamLibraryItemActions(plays[1], true, true);
    EXPECT_EQ(actions[3].id, QStringLiteral("unarchive"));
    EXPECT_TRUE(actions[3].dividerBefore);
    EXPECT_TRUE(actions[4].destructive);
    // Open in new, then the outlined library add, file move, unarchive and bin.
    std::vector<char32_t> icons;
    for (const ItemAction& action : actions)
        icons.push_back(action.icon);
    EXPECT_EQ(icons,
        (std::vector<char32_t> { ShellIcons::openInNew, outlined(ShellIcons::libraryAdd),
            outlined(ShellIcons::driveFileMove), outlined(0xE169), ShellIcons::deleteOutline }));
    EXPECT_EQ(teamLibraryItemActions(plays[0], true, true)[3].icon, outlined(ShellIcons::archive));
}

TEST_F(TeamLibrary, AFolderOrLayoutChangeCrossFadesAndAPullAtTheTopReloads)
{
    manifest = manifestOf({ teamFolder("f-1", "Lineouts") });
    plays = { playIn("ts-1", 3, std::nullopt), playIn("ts-2", 2, QStringLiteral("f-1")) };
    openLibrary();
    auto* fader = findWidget<CrossFadeHost>(screen());
    ASSERT_NE(fader, nullptr);
    // The very first content has nothing to fade from, so it has to appear at once.
    EXPECT_FALSE(fader->isFading()) << "the first view stands at once";
    screen()->openFolder(QStringLiteral("f-1"));
    // Checked without settling, which would let time pass and could end the fade that the next
    // lines look for.
    ASSERT_EQ(screen()->contentKind(), QStringLiteral("scope"));
    EXPECT_TRUE(fader->isFading());
    ASSERT_NE(fader->outgoing(), nullptr) << "the grid's picture fades out over the folder";
    // Still fading after 150 ms and finished after 250, so the length lies between the two without
    // being pinned down.
    advance(150ms);
    EXPECT_TRUE(fader->isFading());
    advance(100ms);
    EXPECT_FALSE(fader->isFading());
    EXPECT_EQ(fader->outgoing(), nullptr);
    // A graphics effect left on the view would keep sending its painting through an extra image,
    // so it has to be gone once the fade has ended.
    EXPECT_EQ(fader->content()->graphicsEffect(), nullptr) << "painted straight again";

    // A wheel turned up at the top of the open folder reads both lists again.
    plays.push_back(playIn("ts-3", 4, QStringLiteral("f-1")));
    QWidget* viewport = screen()->gridView()->area()->viewport();
    // The new play is of day 4 and the other one of day 2, so after the reload it stands first.
    pullAtTop(viewport);
    settle();
    advance(400ms);
    EXPECT_EQ(shownItems(), (QStringList { "ts-3", "ts-2" }));
}

TEST_F(TeamLibrary, BackClimbsTheFoldersThenLeaves)
{
    manifest = manifestOf(
        { teamFolder("f-1", "Attack"), teamFolder("f-2", "Lineouts", QStringLiteral("f-1")) });
    // The play lies two folders deep, so both steps upwards can be told apart: first to "f-1" and
    // then to the top.
    plays = { playIn("ts-1", 3, QStringLiteral("f-2")) };
    named("ts-1", "Lift");
    openLibrary();
    screen()->openFolder(QStringLiteral("f-2"));
    settle();
    EXPECT_EQ(screen()->contentKind(), QStringLiteral("scope"));
    EXPECT_EQ(shownItems(), QStringList { "ts-1" });
    screen()->handleBack();
    settle();
    EXPECT_EQ(screen()->scopeFolderId(), std::optional<QString>(QStringLiteral("f-1")));
    screen()->handleBack();
    settle();
    EXPECT_EQ(screen()->scopeFolderId(), std::nullopt);
    EXPECT_EQ(screen()->contentKind(), QStringLiteral("grid"));
    // The list always shows the root.
    screen()->openFolder(QStringLiteral("f-2"));
    settle();
    // Switching to the list also leaves the open folder, because the list shows the whole tree
    // from the top.
    screen()->actionBar()->viewModeButton()->click();
    settle();
    EXPECT_EQ(screen()->viewMode(), BrowserViewMode::list);
    EXPECT_EQ(screen()->scopeFolderId(), std::nullopt);
    // Nothing to pop: the library's Team tab.
    screen()->handleBack();
    // The page was opened directly, with nothing below it, so going back leads to the library's
    // own location and not to a previous page.
    advance(400ms);
    EXPECT_EQ(location(), QStringLiteral("/strategy-browser?tab=team"));
}

TEST_F(TeamLibrary, SearchKeepsUnresolvedPlaysAndOnlyBuiltCardsAreDecrypted)
{
    // 120 plays are far more than fit into the window. The remainder by 28 keeps the day between 1
    // and 28, which is valid in any month.
    for (int i = 0; i < 120; ++i)
        plays.push_back(playIn(qPrintable(QStringLiteral("ts-%1").arg(i)), 1 + i % 28, {}));
    named("ts-0", "Maul");
    named("ts-1", "Lift");
    openLibrary();
    const int asked = namesAsked();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 100) << "only the cards the grid built";
    screen()->actionBar()->searchToggle()->click();
    settle();
    screen()->actionBar()->searchField()->setText(QStringLiteral("LI"));
    // Setting the text in code does not make a line edit send its signal for edited text, so it is
    // emitted by hand, as typing would do.
    screen()->actionBar()->searchField()->textEdited(QStringLiteral("LI"));
    advance(300ms);
    // All 120 plays except the two with known names. The grid had asked for fewer than 100 before
    // the search.
    EXPECT_EQ(namesAsked(), 118) << "a search needs every name";
    // Without keys the others fail to resolve; they stay listed, the named match among them.
    const QStringList shownIds = shownItems();
    EXPECT_TRUE(shownIds.contains(QStringLiteral("ts-1")));
    EXPECT_FALSE(shownIds.contains(QStringLiteral("ts-0")));
    // Only "ts-0" drops out, because its name is known and does not match. A play that could not
    // be resolved stays listed, as it might be the one looked for.
    EXPECT_EQ(shownIds.size(), 119);
}

TEST_F(TeamLibrary, APlayResolvedLaterRebuildsOnlyItsOwnCard)
{
    plays = { playIn("ts-1", 3, QStringLiteral("f-1")), playIn("ts-2", 4, {}),
        playIn("ts-3", 5, {}) };
    manifest = manifestOf({ teamFolder("f-1", "Lineouts") });
    named("ts-1", "Lift");
    named("ts-2", "Blitz");
    openLibrary(TeamRole::player);
    // Finds the cards by the id of their play, so the same play can be compared before and after
    // the change, wherever it stands.
    const auto cards = [&] {
        QHash<QString, BrowserItemView*> byId;
        for (BrowserItemView* card : findWidgets<BrowserItemView>(screen()->gridView()))
            byId.insert(card->state().item.id(), card);
        return byId;
    };
    const auto childrenOf = [](QWidget* card) {
        // A QPointer becomes null when its widget is deleted. Holding one for each child shows
        // afterwards whether a card kept its content or was built again.
        std::vector<QPointer<QWidget>> held;
        for (QWidget* child : card->findChildren<QWidget*>())
            held.emplace_back(child);
        return held;
    };
    const auto allAlive = [](const std::vector<QPointer<QWidget>>& held) {
        return std::all_of(held.begin(), held.end(), [](const auto& w) { return !w.isNull(); });
    };
    const QHash<QString, BrowserItemView*> before = cards();
    ASSERT_TRUE(before.contains(QStringLiteral("ts-2")) && before.contains(QStringLiteral("ts-3")));
    const BrowserItem resolved = before[QStringLiteral("ts-2")]->state().item;
    const auto resolvedChildren = childrenOf(before[QStringLiteral("ts-2")]);
    const auto waitingChildren = childrenOf(before[QStringLiteral("ts-3")]);
    const auto folders = findWidgets<BrowserFolderView>(screen()->gridView());
    ASSERT_EQ(folders.size(), 1);
    ASSERT_FALSE(folders[0]->state().items.empty());
    // The folder's card shows a preview of its plays, which must not be rebuilt either, as "ts-1"
    // has not changed.
    const BrowserItem preview = folders[0]->state().items.front();
    EXPECT_FALSE(before[QStringLiteral("ts-3")]->state().item.isResolved());

    named("ts-3", "Maul");
    // Only "ts-3" has a new name, but the whole cache is read again. The page has to find out by
    // itself which cards really differ.
    container().invalidate(teamStrategyDisplayCacheProvider);
    settle();
    advance(400ms);

    const QHash<QString, BrowserItemView*> after = cards();
    // The same object as before. The content is compared as well, since a kept card could still
    // have been given other data.
    ASSERT_EQ(after.value(QStringLiteral("ts-2")), before[QStringLiteral("ts-2")]);
    EXPECT_TRUE(after[QStringLiteral("ts-2")]->state().item.isSameAs(resolved))
        << "an unchanged play keeps its card";
    EXPECT_TRUE(allAlive(resolvedChildren)) << "and the card its badges and thumbnail";
    EXPECT_TRUE(folders[0]->state().items.front().isSameAs(preview));
    ASSERT_TRUE(after.contains(QStringLiteral("ts-3")));
    EXPECT_EQ(after[QStringLiteral("ts-3")]->state().item.name(), QStringLiteral("Maul"));
    EXPECT_FALSE(allAlive(waitingChildren)) << "the resolved play's card is built again";
}

TEST_F(TeamLibrary, DropsAcceptPlaysOfTheSameFolderAndMakeAFolderOfThem)
{
    manifest = manifestOf({ teamFolder("f-1", "Attack") });
    plays = { playIn("ts-1", 3, QStringLiteral("f-1")), playIn("ts-2", 4, QStringLiteral("f-1")),
        playIn("ts-3", 5, {}) };
    openLibrary();
    const BrowserCallbacks& callbacks = screen()->callbacks();
    const auto accepts = [&](const char* target, QStringList dragged) {
        BrowserIdSet ids;
        for (const QString& id : dragged)
            ids.insert(id);
        // The callback may also give no answer, which counts here as permission.
        return callbacks.canDropOnItem(QString::fromLatin1(target), ids).value_or(true);
    };
    EXPECT_TRUE(accepts("ts-1", { "ts-2" }));
    // Plays can be combined if they lie in the same folder: "ts-3" is at the top and "ts-1" in
    // "f-1", so this pair is refused.
    EXPECT_FALSE(accepts("ts-1", { "ts-3" })) << "from another folder";
    EXPECT_FALSE(accepts("ts-9", { "ts-2" })) << "no such target";
    EXPECT_TRUE(accepts("ts-3", { "ts-unknown" })) << "an unknown play counts as at the root";

    BrowserIdSet dragged;
    dragged.insert(QStringLiteral("ts-2"));
    // Dropping one play on another asks for the name of a new folder before anything is written.
    callbacks.onDropOnItem(QStringLiteral("ts-1"), dragged);
    advance(400ms);
    ASSERT_NE(folderForm(), nullptr);
    folderForm()->nameField()->setText(QStringLiteral("  Pair  "));
    folderForm()->submit();
    advance(400ms);
    // The typed name is trimmed, the folder is made inside the one both plays share, and then the
    // target is moved before the dragged play. The moves use the new folder's id, so they have to
    // follow its creation.
    EXPECT_EQ(
        writes->calls, QStringList({ "create Pair in f-1", "move ts-1 f-new", "move ts-2 f-new" }));
}

TEST_F(TeamLibrary, DeletingAFolderSendsItsOwnPlaysToTheTopAndClosesIt)
{
    manifest = manifestOf(
        { teamFolder("f-1", "Attack"), teamFolder("f-2", "Lineouts", QStringLiteral("f-1")) });
    // One play for each case: directly in the folder, in its subfolder, at the top, and directly
    // in the folder but archived.
    plays = { playIn("ts-1", 3, QStringLiteral("f-1")), playIn("ts-2", 4, QStringLiteral("f-2")),
        playIn("ts-3", 5, {}),
        playIn("ts-4", 6, QStringLiteral("f-1"), TeamStrategyStatus::archived) };
    openLibrary();
    screen()->openFolder(QStringLiteral("f-1"));
    settle();
    screen()->callbacks().onFolderAction(QStringLiteral("delete"), QStringLiteral("f-1"));
    advance(400ms);
    EXPECT_NE(
        shown(host.get(),
            QStringLiteral("Delete \"Attack\"? The strategies inside stay in the team library.")),
        nullptr);
    confirmShown();
    // The folder is deleted first and its own plays are moved afterwards. The archived play goes
    // too, although it is not shown; the one in the subfolder keeps its place, because that folder
    // still exists.
    EXPECT_EQ(
        writes->calls, QStringList({ "deleteFolder f-1", "move ts-1 root", "move ts-4 root" }));
    // The page was inside the deleted folder, so it has to leave it and go to the top.
    EXPECT_EQ(screen()->scopeFolderId(), std::nullopt);
    ASSERT_TRUE(manifest.byId(QStringLiteral("f-2")));
    EXPECT_EQ(manifest.byId(QStringLiteral("f-2"))->parentId(), std::nullopt) << "moved up";
    EXPECT_EQ(plays[1].folderId(), std::optional<QString>(QStringLiteral("f-2")));
}

TEST_F(TeamLibrary, AFolderThatCouldNotBeDeletedStaysOpen)
{
    manifest = manifestOf({ teamFolder("f-1", "Attack") });
    plays = { playIn("ts-1", 3, QStringLiteral("f-1")) };
    // The conflict stands for someone else having changed the folders in the meantime.
    writes->failures = { { QStringLiteral("deleteFolder"),
        std::make_exception_ptr(TeamFolderConflictException(QStringLiteral("team-1"))) } };
    openLibrary();
    screen()->openFolder(QStringLiteral("f-1"));
    settle();
    screen()->callbacks().onFolderAction(QStringLiteral("delete"), QStringLiteral("f-1"));
    advance(400ms);
    confirmShown();
    // With the folder still there, moving its plays out would empty it against the user's wish, so
    // the series has to stop at the first failure.
    EXPECT_EQ(writes->calls, QStringList { "deleteFolder f-1" }) << "no play is moved";
    EXPECT_EQ(snackText(),
        QStringLiteral("Another coach changed the folders. Showing the latest version."));
    EXPECT_EQ(screen()->scopeFolderId(), std::optional<QString>(QStringLiteral("f-1")))
        << "the folder still exists and stays open";
}

TEST_F(TeamLibrary, FolderWriteFailuresAreToldByKind)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        const char* snack; // empty: the unlock dialog instead
    };
    // Failures are sorted by what the user can do. A conflict gets its own message, a missing
    // group key leads to the unlock dialog, whether it is recognised by its code or by its text,
    // and anything else gets the general message without internal details.
    const Case cases[] = {
        { "conflict",
            std::make_exception_ptr(TeamFolderConflictException(QStringLiteral("team-1"))),
            "Another coach changed the folders. Showing the latest version." },
        { "depth",
            std::make_exception_ptr(StateError(QStringLiteral("Maximum folder depth (5) reached"))),
            "An unexpected error occurred" },
        { "group key",
            std::make_exception_ptr(TeamSharingException(
                QStringLiteral("GSK not available"), { .code = QStringLiteral("NO_GSK") })),
            "" },
        { "group key text",
            std::make_exception_ptr(
                StateError(QStringLiteral("Group key unavailable for team team-1"))),
            "" },
    };
    plays = { playIn("ts-1", 3, {}) };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        writes->failures = { { QStringLiteral("create"), row.failure } };
        // The recorder lives through all rows, so its list is emptied before each one.
        writes->calls.clear();
        openLibrary();
        screen()->createFolderHere();
        advance(400ms);
        ASSERT_NE(folderForm(), nullptr);
        folderForm()->nameField()->setText(QStringLiteral("Deep"));
        folderForm()->submit();
        advance(400ms);
        EXPECT_EQ(writes->calls, QStringList { "create Deep in root" });
        if (*row.snack) {
            EXPECT_EQ(snackText(), QString::fromUtf8(row.snack));
            EXPECT_FALSE(unlockAsked());
        } else {
            EXPECT_TRUE(unlockAsked());
            EXPECT_EQ(snackText(), QString());
        }
        // Closes the window with its notice or dialog, so the next row begins on a freshly opened
        // page.
        closeWindow();
    }
}

TEST_F(TeamLibrary, PlayActionsAndTheirFailures)
{
    plays = { playIn("ts-1", 3, {}) };
    named("ts-1", "Lift");
    openLibrary();
    // Locked keys: the unlock dialog and no question.
    screen()->callbacks().onItemAction(QStringLiteral("delete"), QStringLiteral("ts-1"));
    advance(400ms);
    EXPECT_TRUE(unlockAsked());
    EXPECT_EQ(shown(host.get(), QStringLiteral("Delete Strategy")), nullptr);
    // Nothing was attempted: the lock is checked both before the question and before the write.
    EXPECT_TRUE(writes->calls.isEmpty());
    click(QStringLiteral("Later"));
    advance(400ms);

    unlockKeys();
    screen()->callbacks().onItemAction(QStringLiteral("delete"), QStringLiteral("ts-1"));
    advance(400ms);
    // The name in the question is the decrypted one; a warning about something final should say
    // which play is meant.
    EXPECT_NE(
        shown(host.get(),
            QStringLiteral("Permanently delete \"Lift\" from the team? This cannot be undone.")),
        nullptr);
    confirmShown();
    EXPECT_EQ(snackText(), QStringLiteral("Strategy deleted"));

    writes->failures = { { QStringLiteral("archive"),
        std::make_exception_ptr(NetworkException(QStringLiteral("offline"))) } };
    screen()->callbacks().onItemAction(QStringLiteral("archive"), QStringLiteral("ts-1"));
    settle();
    // The beginning of the message comes from the page and the second half from the kind of
    // failure, here the network.
    EXPECT_TRUE(
        snackText().startsWith(QStringLiteral("Failed to delete: Network connection error.")))
        << snackText().toStdString();
}

TEST_F(TeamLibrary, TheMoveSheetIndentsByLevelAndUncategorizedGoesToTheTop)
{
    // Built out of order, so the sorting is really tested: "zeta" is listed first but belongs
    // after "Attack" and everything below it.
    manifest = manifestOf({ teamFolder("f-2", "zeta"), teamFolder("f-1", "Attack"),
        teamFolder("f-3", "Lineouts", QStringLiteral("f-1")),
        teamFolder("f-4", "Throws", QStringLiteral("f-3")) });
    plays = { playIn("ts-1", 3, QStringLiteral("f-3")) };
    // Depth-first, siblings by order then name.
    QStringList walked;
    for (const auto& [folder, depth] : teamLibraryFolderRows(manifest))
        walked.append(folder.id() + QStringLiteral("/") + QString::number(depth));
    // Each entry is an id and its depth: a folder is followed directly by what lies inside it, and
    // only then by its next sibling.
    EXPECT_EQ(walked, QStringList({ "f-1/0", "f-3/1", "f-4/2", "f-2/0" }));

    openLibrary();
    screen()->callbacks().onItemAction(QStringLiteral("move"), QStringLiteral("ts-1"));
    advance(400ms);
    QList<QWidget*> rows;
    for (QWidget* row : host->findChildren<QWidget*>(QStringLiteral("moveSheetRow"))) {
        if (row->isVisible())
            rows.append(row);
    }
    // Four folders and the row for the top of the library.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Uncategorized"));
    EXPECT_FALSE(rows[0]->property("selected").toBool());
    // The indent is 16 for the top level and 16 more for each level below: depths 0, 1 and 2 give
    // 16, 32 and 48. The first row, the top of the library, has no depth and starts at 16 as well.
    const int lefts[] = { 16, 16, 32, 48, 16 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i]->layout()->contentsMargins().left(), lefts[i]) << i;
    EXPECT_TRUE(rows[2]->property("selected").toBool()) << "the play's own folder";
    // A press and its release are sent by hand, since the row is a plain widget to this test and
    // offers no click of its own.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows[0], &press);
    QApplication::sendEvent(rows[0], &release);
    advance(400ms);
    EXPECT_EQ(writes->calls, QStringList { "move ts-1 root" });
}

TEST_F(TeamLibrary, LockedVaultFailuresAreRecognised)
{
    // Some failures mean locked keys although their types differ: a refused access, a certain
    // code, or a certain text. The rows that expect false have the same types with another code or
    // text, so the type alone does not decide.
    const std::pair<std::exception_ptr, bool> cases[] = {
        { std::make_exception_ptr(TeamAccessDeniedException(QStringLiteral("no"))), true },
        { std::make_exception_ptr(
              TeamException(QStringLiteral("x"), { .code = QStringLiteral("NO_DEK") })),
            true },
        { std::make_exception_ptr(
              TeamException(QStringLiteral("x"), { .code = QStringLiteral("NO_TEAM") })),
            false },
        { std::make_exception_ptr(StateError(QStringLiteral("DEK_UNAVAILABLE right now"))), true },
        { std::make_exception_ptr(StateError(QStringLiteral("Encryption keys not available"))),
            true },
        { std::make_exception_ptr(StateError(QStringLiteral("Maximum folder depth (5) reached"))),
            false },
    };
    for (const auto& [error, locked] : cases)
        EXPECT_EQ(isLockedVaultFailure(error), locked) << teamFailureText(error).toStdString();
}

TEST(MemberPositionOrder, WholeNumbersByValueOthersByText)
{
    // Numbers are compared by value, so "3" comes before "10", which a comparison of texts would
    // turn round. Codes that are not numbers follow after them in alphabetical order.
    const std::pair<QStringList, QStringList> cases[] = {
        { { "12", "3", "10" }, { "3", "10", "12" } },
        { { "QB", "10" }, { "10", "QB" } },
        { { "RB", "QB", "2" }, { "2", "QB", "RB" } },
    };
    // A set has no order of its own, so the result has to come entirely from the sorting.
    for (const auto& [picked, stored] : cases)
        EXPECT_EQ(positionCodesInOrder(QSet<QString>(picked.begin(), picked.end())), stored);
}

// The fixture for assigning positions. The choice of positions depends on the user's sport, so it
// stores an activity before the members' page is opened.
class MemberPositionSheets : public TeamScreens {
protected:
    void openManagement(const char* activity)
    {
        // The activities have to be registered before the app starts to look one up. The stored
        // choice below refers to them by id.
        velmora::test::registeredActivities();
        members = { namedMember("user-1", TeamRole::owner, "Ann"),
            namedMember("user-3", TeamRole::player, "Cal") };
        initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
        const AuthState auth = signedInAnn();
        useAuth(auth);
        startUp();
        auto& metadata = valueOf(storageRepositoryProvider)->metadata();
        await(metadata.setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        await(
            metadata.setValue(QStringLiteral("selected_activity"), QString::fromLatin1(activity)));
        // Both values were written after the start, so their providers may hold older ones and are
        // read again before the page is shown.
        container().invalidate(userRoleManagerProvider);
        container().invalidate(activityPreferenceProvider);
        showAt(QStringLiteral("/team/manage"), false);
        settle();
    }
    TeamManagementScreen* management() const
    {
        return findWidget<TeamManagementScreen>(host.get());
    }
    // Hides the question sheet's accessor of the base fixture: within these tests, sheet() is the
    // positions sheet. A hidden sheet does not count, so null also means that it was closed.
    MemberPositionSheet* sheet() const
    {
        for (MemberPositionSheet* sheet : findWidgets<MemberPositionSheet>(host.get())) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

    // The rugby team's management page with a player's "Assign positions" sheet open.
    void openPositionsOfAPlayer()
    {
        // The assertions here leave only this helper. Tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE, so that they stop as well and do not go on without a sheet.
        openManagement("rugby");
        ASSERT_NE(management(), nullptr);
        TeamMemberCard* card = management()->cardOf(QStringLiteral("user-3"));
        ASSERT_NE(card, nullptr);
        card->choose(QStringLiteral("assign_positions"));
        advance(400ms);
        ASSERT_NE(sheet(), nullptr);
    }
};

TEST_F(MemberPositionSheets, ACardOpensTheSheetOfTheActivitysPositions)
{
    ASSERT_NO_FATAL_FAILURE(openPositionsOfAPlayer());
    EXPECT_NE(shown(host.get(), QStringLiteral("Assign positions")), nullptr);
    ASSERT_NE(sheet()->chipOf(QStringLiteral("10")), nullptr);
    // Picked out of order, so the sorted result below cannot simply be the order of the clicks.
    for (const char* code : { "12", "3", "10" })
        sheet()->chipOf(QString::fromLatin1(code))->click();
    EXPECT_EQ(positionCodesInOrder(sheet()->selected()), QStringList({ "3", "10", "12" }));
    sheet()->chipOf(QStringLiteral("12"))->click();
    EXPECT_FALSE(sheet()->chipOf(QStringLiteral("12"))->isChecked());

    // No backend: the save fails, and the sheet stays as it was.
    sheet()->saveButton()->click();
    // Checked right after the press, before any time passes: while the save runs, the button is
    // disabled and cannot start a second one.
    EXPECT_TRUE(sheet()->isSaving());
    EXPECT_FALSE(sheet()->saveButton()->isEnabled());
    advance(3000ms);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_FALSE(sheet()->isSaving());
    EXPECT_TRUE(sheet()->saveButton()->isEnabled());
    // The chosen positions survive the failed save, so the user can try again without picking them
    // anew.
    EXPECT_EQ(positionCodesInOrder(sheet()->selected()), QStringList({ "3", "10" }));
    EXPECT_NE(snackText(), QStringLiteral("Positions saved"));
}

// The positions list scrolls on the sheet's own ground: the gap between two groups reads the
// same colour as the sheet beside the list.
TEST_F(MemberPositionSheets, TheListScrollsOnTheSheetsGround)
{
    ASSERT_NO_FATAL_FAILURE(openPositionsOfAPlayer());
    QScrollArea* list = sheet()->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    // As the window draws it: the sheet's frame paints its ground.
    QWidget* window = sheet()->window();
    // Drawn once for the whole window, so both points come from the same picture and include
    // whatever ground lies below transparent parts.
    const QImage drawn = window->grab().toImage();
    // Beside the title, within the sheet; and at the list's top edge, above its first heading,
    // where nothing but the ground is drawn.
    QWidget* title = shown(sheet(), QStringLiteral("Assign positions"));
    ASSERT_NE(title, nullptr);
    // Ten pixels from the sheet's right edge at the height of the title, a place the title does
    // not reach.
    const QPoint besideTitle = sheet()->mapTo(
        window, QPoint(sheet()->width() - 10, title->mapTo(sheet(), QPoint(0, 4)).y()));
    const QPoint inList = list->viewport()->mapTo(window, QPoint(list->viewport()->width() / 2, 2));
    // On a screen with scaling the picture has more pixels than the widget has units. With a ratio
    // of 2 the point (10, 4) lies at pixel (20, 8).
    const double ratio = drawn.devicePixelRatio();
    const auto at
        = [&](QPoint p) { return drawn.pixelColor(int(p.x() * ratio), int(p.y() * ratio)).name(); };
    EXPECT_EQ(at(inList), at(besideTitle));
}

// A member card is one node named by its label, role and status; of what is inside it only its
// actions button is a node of its own. The sheet's position groups are headings.
TEST_F(MemberPositionSheets, AMemberCardIsOneNodeAndItsGroupsAreHeadings)
{
    openManagement("rugby");
    ASSERT_NE(management(), nullptr);
    TeamMemberCard* card = management()->cardOf(QStringLiteral("user-3"));
    ASSERT_NE(card, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), card->accessibleName());
    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
    bool actionsReachable = false;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        ASSERT_NE(child, nullptr);
        // Asking for a child by its number and for the number of that child must agree, since
        // assistive technology uses both ways to find its place.
        EXPECT_EQ(node->indexOfChild(child), i);
        EXPECT_NE(child->role(), QAccessible::StaticText)
            << child->text(QAccessible::Name).toStdString();
        // Compared by the widget behind the node, so the button is recognised whatever name or
        // role it has.
        actionsReachable = actionsReachable || child->object() == card->actionsButton();
    }
    EXPECT_TRUE(actionsReachable);

    card->choose(QStringLiteral("assign_positions"));
    advance(400ms);
    ASSERT_NE(sheet(), nullptr);
    int headings = 0;
    for (QLabel* label : sheet()->findChildren<QLabel*>()) {
        QAccessibleInterface* each = QAccessible::queryAccessibleInterface(label);
        if (each && each->role() == QAccessible::Heading) {
            ++headings;
            // Each heading is read with the text it shows.
            EXPECT_EQ(each->text(QAccessible::Name), label->text());
        }
    }
    EXPECT_GT(headings, 0);
}

// The actions' header carries the member's round avatar: a person for a player.
TEST_F(MemberPositionSheets, TheActionsHeaderCarriesTheMembersAvatar)
{
    openManagement("rugby");
    ASSERT_NE(management(), nullptr);
    TeamMemberCard* card = management()->cardOf(QStringLiteral("user-3"));
    ASSERT_NE(card, nullptr);
    // The button is looked up by its object name and then cast to its C++ type, which is what
    // offers open() and the menu.
    auto* button = dynamic_cast<ItemActionsButton*>(
        card->findChild<QWidget*>(QStringLiteral("memberActions")));
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->open();
    ASSERT_NE(menu, nullptr);
    advance(400ms);
    bool avatar = false;
    for (QWidget* part : menu->findChildren<QWidget*>()) {
        const auto* icon = dynamic_cast<const IconLabel*>(part);
        // The avatar is recognised by the glyph of the person icon. The flag is combined with
        // "or", so one match among the menu's parts is enough.
        avatar = avatar || (icon && icon->codePoint() == team_icons::person);
    }
    EXPECT_TRUE(avatar);
    // Closed and given time to go before the test ends, so the menu does not stay open over the
    // next one.
    menu->close();
    advance(400ms);
}

TEST_F(MemberPositionSheets, WithoutACatalogueThereIsNoSheet)
{
    openManagement("theater");
    ASSERT_NE(management(), nullptr);
    // Makes sure that this activity really has no positions, as otherwise the missing sheet would
    // have another cause.
    EXPECT_TRUE(selectedPositionCatalog(container()).empty());
    // The action has to end by itself without a sheet. It is run on the player, the second of the
    // two members.
    runTeamAction(MemberPositionSheet::show(host.get(), container(), members[1]));
    advance(400ms);
    EXPECT_EQ(sheet(), nullptr);
}

TEST(MemberPositionLabels, KnownCodesAreNamedAndOthersShownAsTheyAre)
{
    PositionCatalog catalog;
    // Name and group are functions and not texts, so they can be given in the language in use at
    // the moment they are shown.
    catalog.push_back(PlayerPosition { QStringLiteral("10"),
        [] { return QStringLiteral("Fly-half"); }, [] { return QStringLiteral("Backs"); } });
    MemberPositionAssignment::Fields fields;
    // One code is missing from the catalogue and stays as it is; the known one is followed by its
    // name. The order of the assignment is kept, so "QB" remains in front of "10".
    fields.positionCodes = { QStringLiteral("QB"), QStringLiteral("10") };
    EXPECT_EQ(positionLabels(MemberPositionAssignment(fields), catalog),
        QStringList({ "QB", "10 · Fly-half" }));
    EXPECT_TRUE(positionLabels(std::nullopt, catalog).isEmpty());
}

} // namespace
} // namespace velmora::testing
