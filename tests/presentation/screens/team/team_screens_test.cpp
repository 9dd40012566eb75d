#include "../settings/settings_fixture.h"

#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/screens/team/team_create_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/screens/team/team_invite_screen.h"
#include "presentation/screens/team/team_join_screen.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/team/invitation_tile.h"
#include "presentation/widgets/team/join_team_dialog.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/team/team_hub_view.h"
#include "presentation/widgets/team/team_landing_view.h"
#include "presentation/widgets/widget_lookup.h"

#include "core/links/link_secret_vault.h"
#include "core/platform_errors.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using state::AsyncValue;

// The current team as a test sets it; its actions are those of the real holder. Each build
// takes the state the test holds at that moment.
class SetTeam final : public CurrentTeam {
public:
    SetTeam(const AsyncValue<std::optional<Team>>* initial, int* builds)
        : m_initial(initial)
        , m_builds(builds)
    {
    }
    Task<std::optional<Team>> build() override
    {
        ++*m_builds;
        if (m_initial->hasError())
            return Task<std::optional<Team>>::failed(m_initial->error());
        if (!m_initial->value())
            return m_never.task();
        return Task<std::optional<Team>>::ready(*m_initial->value());
    }
    void publish(AsyncValue<std::optional<Team>> next) { setState(std::move(next)); }

private:
    const AsyncValue<std::optional<Team>>* m_initial;
    int* m_builds;
    Completer<std::optional<Team>> m_never;
};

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

TeamMember memberRow(const char* userId, TeamRole role)
{
    TeamMember::Fields fields;
    fields.teamId = QStringLiteral("team-1");
    fields.userId = QString::fromLatin1(userId);
    fields.role = role;
    fields.status = TeamMemberStatus::active;
    return TeamMember(fields);
}

class TeamScreens : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        TeamHubScreen::registerRoutes();
        LinkSecretVault::instance().clearForTesting();
        overrideWith(currentTeamProvider.overrideWith(
            [this] { return std::make_shared<SetTeam>(&initialTeam, &teamBuilds); }));
        overrideWith(teamMembersProvider.overrideWith(
            [this](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return members;
            }));
        overrideWith(trainingPlansProvider.overrideWith(
            [](state::Ref&) -> Task<std::vector<TrainingPlan>> { co_return {}; }));
        overrideWith(teamInvitationsProvider.overrideWith(
            [this](state::Ref&, const QString&) -> Task<std::vector<TeamInvitation>> {
                co_return invitations;
            }));
    }
    void TearDown() override
    {
        LinkSecretVault::instance().clearForTesting();
        SettingsScreenTest::TearDown();
    }
    void open(const QString& location, const char* role = "coach", bool signedInUser = true)
    {
        AuthState auth;
        if (signedInUser) {
            auth.status = AuthStatus::authenticated;
            auth.user = BackendUser { .id = QStringLiteral("user-1"),
                .email = QStringLiteral("ann@club.test"),
                .displayName = QStringLiteral("Ann"),
                .isAnonymous = false,
                .emailConfirmed = true };
        }
        useAuth(auth);
        startUp();
        await(valueOf(storageRepositoryProvider)
                  ->metadata()
                  .setValue(QStringLiteral("user_role"), QString::fromLatin1(role)));
        container().invalidate(userRoleManagerProvider);
        showAt(location, false);
    }
    std::shared_ptr<SetTeam> team() const
    {
        return std::static_pointer_cast<SetTeam>(
            const_cast<TeamScreens*>(this)->container().notifier(currentTeamProvider));
    }
    void checkLanding(const char* role, bool create, const char* benefit)
    {
        open(QStringLiteral("/team"), role);
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
        auto* landing = findWidget<TeamLandingView>(host.get());
        ASSERT_NE(landing, nullptr);
        EXPECT_EQ(landing->createButton() != nullptr, create);
        EXPECT_EQ(shown(host.get(), QStringLiteral("Create Team")) != nullptr, create);
        EXPECT_NE(landing->joinButton(), nullptr);
        EXPECT_NE(shown(host.get(), QString::fromLatin1(benefit)), nullptr);
        EXPECT_NE(shown(host.get(), QStringLiteral("Team Up")), nullptr);
    }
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

    AsyncValue<std::optional<Team>> initialTeam
        = AsyncValue<std::optional<Team>>::data(std::nullopt);
    std::vector<TeamMember> members { memberRow("user-1", TeamRole::owner) };
    std::vector<TeamInvitation> invitations;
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
    initialTeam = AsyncValue<std::optional<Team>>::failed(
        std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    open(QStringLiteral("/team"), "coach", false);
    ASSERT_EQ(hub()->face(), TeamHubView::Face::failed);
    EXPECT_NE(shown(host.get(), QStringLiteral("Failed to load team")), nullptr);
    const int before = teamBuilds;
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
    EXPECT_EQ(location(), QStringLiteral("/auth?return=%2Fteam"));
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
    members = { memberRow("user-1", TeamRole::player) };
    container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
    settle();
    board = findWidget<TeamHubBoard>(host.get());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->inviteButton(), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Team statistics")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("My achievements")), nullptr);

    team()->publish(AsyncValue<std::optional<Team>>::data(std::nullopt));
    settle();
    EXPECT_EQ(hub()->face(), TeamHubView::Face::landing);
}

TEST_F(TeamScreens, ARotatedKeyIsToldToOwnersAndCoachesOfTheSameTeamOnly)
{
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
        members = { memberRow("user-1", row.role) };
        container().invalidate(teamMembersProvider(QStringLiteral("team-1")));
        team()->publish(AsyncValue<std::optional<Team>>::data(falcons(3)));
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

TEST_F(TeamScreens, ATeamNameIsCheckedOnlyOnPressAndAFailedCreateKeepsTheScreen)
{
    open(QStringLiteral("/team"));
    router->push(QStringLiteral("/team/create"));
    settle();
    auto* create = findWidget<TeamCreateScreen>(host.get());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->nameField()->maxLength(), 50);
    create->nameField()->setText(QStringLiteral("   "));
    EXPECT_EQ(create->problemText(), QString()) << "nothing while typing";
    click(create->createButton());
    EXPECT_EQ(create->problemText(), QStringLiteral("Please enter a team name"));
    create->nameField()->setText(QStringLiteral(" R "));
    click(create->createButton());
    EXPECT_EQ(create->problemText(), QStringLiteral("Team name must be at least 2 characters"));

    // No data key on this device: the holder fails and the screen stays with the name.
    create->nameField()->setText(QStringLiteral("Riverside Hawks"));
    click(create->createButton());
    advance(500ms);
    ASSERT_EQ(findWidget<TeamCreateScreen>(host.get()), create);
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to create team: ")))
        << snackText().toStdString();
    EXPECT_EQ(create->nameField()->text(), QStringLiteral("Riverside Hawks"));
    EXPECT_TRUE(create->createButton()->isEnabled());
    for (const QString& event : events)
        EXPECT_FALSE(event.startsWith(QStringLiteral("team_created"))) << event.toStdString();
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
    EXPECT_EQ(invite->expiry(), 604800s);
    EXPECT_NE(shown(host.get(), QStringLiteral("Invite Players")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("No active invitations")), nullptr);
    auto* sevenDays = qobject_cast<QPushButton*>(shown(host.get(), QStringLiteral("7 days")));
    ASSERT_NE(sevenDays, nullptr);
    EXPECT_TRUE(sevenDays->isChecked());
    EXPECT_NE(shown(host.get(), QStringLiteral("1 use")), nullptr);
    EXPECT_FALSE(shown(host.get(), QStringLiteral("−"))->isEnabled());
    for (const char* next : { "5 uses", "10 uses", "30 uses" }) {
        click(QStringLiteral("+"));
        EXPECT_NE(shown(host.get(), QString::fromUtf8(next)), nullptr) << next;
    }
    EXPECT_FALSE(shown(host.get(), QStringLiteral("+"))->isEnabled());
    EXPECT_EQ(invite->maxUses(), 30);
}

TEST_F(TeamScreens, TheLinkCardFollowsTheListAndShowLinkIsOnlyForOwnOpenInvitations)
{
    initialTeam = AsyncValue<std::optional<Team>>::data(falcons());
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
    EXPECT_NE(shown(host.get(), QStringLiteral("5/5 used · 1h left")), nullptr);

    const QString link = QStringLiteral("https://velmora.app/join?t=team-1#secret");
    invite->showInvitation(invitations[0], link);
    settle();
    EXPECT_EQ(invite->shownLink(), link);
    // Its one use is taken: the card goes at the next rebuild.
    invitations[0] = invitation(QStringLiteral("mine"), TeamRole::player, 1, 1, 24h * 6);
    container().invalidate(teamInvitationsProvider(QStringLiteral("team-1")));
    settle();
    EXPECT_EQ(invite->shownLink(), QString());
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
    EXPECT_TRUE(join->invalid());
    EXPECT_EQ(join->errorText(),
        QStringLiteral("This invite link has expired. Ask your coach for a new one."));
    ASSERT_NE(join->joinButton(), nullptr);
    EXPECT_FALSE(join->joinButton()->isEnabled());
    router->pop();
    settle();

    // A user without a session signs in first; the token waits in the vault.
    publishAuth(AuthState::signedOut());
    LinkSecretVault::instance().depositKey(
        QStringLiteral("/join?t=team-1"), QStringLiteral("tok="));
    router->push(QStringLiteral("/join?t=team-1"));
    settle();
    join = findWidget<TeamJoinScreen>(host.get());
    ASSERT_NE(join, nullptr);
    EXPECT_TRUE(join->hasInvite());
    EXPECT_NE(shown(host.get(), QStringLiteral("Sign In Required")), nullptr);
    click(QStringLiteral("Sign In"));
    EXPECT_EQ(location(), QStringLiteral("/auth?return=%2Fjoin%3Ft%3Dteam-1"));
    EXPECT_FALSE(location().contains(QStringLiteral("tok")));
    EXPECT_EQ(LinkSecretVault::instance().takeKey(QStringLiteral("/join?t=team-1")),
        QStringLiteral("tok="));
}

TEST_F(TeamScreens, ThePastedLinkMustBeAJoinLink)
{
    open(QStringLiteral("/team"));
    JoinTeamDialog dialog;
    dialog.linkField()->setText(QStringLiteral("https://example.com/join?t=1#k"));
    dialog.submit();
    EXPECT_EQ(dialog.errorText(),
        QStringLiteral("Invalid invite link. Please check the link and try again."));
    dialog.linkField()->setText(QStringLiteral("velmora://join?t=team-1#tok="));
    EXPECT_EQ(dialog.errorText(), QString()) << "typing clears the message";
}

} // namespace
} // namespace velmora::testing
