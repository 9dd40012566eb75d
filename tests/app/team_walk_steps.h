#pragma once

// Steps of the walks that need a team: a new account made from the library's Team tab and a
// team created by it. They drive a WalkedApp by its driver lines, so walks with two devices use
// them on either window.
#include "app_walk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::testing {

// One driver line on `app`, "ok" expected (see WalkedApp::send for `timeoutMs`).
::testing::AssertionResult step(WalkedApp& app, const QString& line, int timeoutMs = 0);
::testing::AssertionResult steps(WalkedApp& app, const QStringList& lines);
// Waits up to `seconds` for the team board's library tile labelled `plural` ("Plans"), whose
// label reads in the singular (`singular`, "Plan") while the team holds one; `label` gets the one
// shown.
::testing::AssertionResult waitHubTile(
    WalkedApp& app, const QString& singular, const QString& plural, int seconds, QString* label);
// The same tile waited for and clicked.
::testing::AssertionResult clickHubTile(
    WalkedApp& app, const QString& singular, const QString& plural, int seconds = kBackendSeconds);
// Waits until the location starts with `prefix`.
::testing::AssertionResult reach(
    WalkedApp& app, const QString& prefix, int seconds = kBackendSeconds);

// The stand-in's mails to an address.
using Outbox = std::function<Json(const QString& email)>;

// From the sign-in screen: a new account (password "lantern harbor quietly 42") confirmed and
// signed in, its recovery codes kept, back where the user came from.
::testing::AssertionResult signUp(
    WalkedApp& app, const Outbox& outbox, const QString& name, const QString& email);
// The library's Team tab, opened from the bottom navigation.
::testing::AssertionResult openTeamTab(WalkedApp& app);
// From the Team tab of a guest: "Create Team" asks for an account, which is made (see signUp);
// ends on the Team tab again with "Create Team" shown.
::testing::AssertionResult signUpFromTeamTab(
    WalkedApp& app, const Outbox& outbox, const QString& name, const QString& email);
// From the Team tab of an account without a team: "Create Team" named `teamName`; ends on the
// team's board with its one member. With `showsSteps`, a blank name is refused first and the
// shots team-create and team-created are taken.
::testing::AssertionResult createTeam(
    WalkedApp& app, const QString& teamName, bool showsSteps = false);

// From the team's board of its coach: an invitation for one player made and its link copied
// into `link`. With `showsSteps`, the invitation's texts are checked and the shot team-invite
// taken.
::testing::AssertionResult copyInviteLink(WalkedApp& coach, QString* link, bool showsSteps = false);
// On the invitation page: its "Copy Link" pressed until the clipboard holds a join link other
// than `other`, which goes into `link`.
::testing::AssertionResult copyShownInviteLink(
    WalkedApp& coach, QString* link, const QString& other = {});
// From the first screen of a new profile: the player role, the Team tab, an account made on the
// way (see signUp) and the team of `link` (`teamName`) joined; ends on the Team tab with
// `memberCount` members. With `showsSteps`, the shot team-join is taken on the invitation page.
::testing::AssertionResult joinTeamAsNewPlayer(WalkedApp& player, const Outbox& outbox,
    const QString& name, const QString& email, const QString& link, const QString& teamName,
    int memberCount = 2, bool showsSteps = false);
// From the first screen of a new profile: the player role and an account made from the Team
// tab's "Join Team" (see signUp); ends on the Team tab. With `showsSteps`, the tab is checked
// to offer no create action.
::testing::AssertionResult signUpAsNewPlayer(WalkedApp& player, const Outbox& outbox,
    const QString& name, const QString& email, bool showsSteps = false);
// In the editor of a play of a team's coach: "More options" -> "Share to Team", through the
// first-share gate (shown to a device's first share only: `firstShare`), until "`playName`" is
// shared with team `teamName` (not checked when empty). With `showsSteps`, the shots
// team-share-walk-menu, -dialog, -gate and -shared are taken.
::testing::AssertionResult shareOpenPlayWithTeam(WalkedApp& app, const QString& teamName,
    const QString& playName, bool showsSteps = false, bool firstShare = true);
// In an open plan or session editor: the name typed into `nameField`, one objective and the
// rugby drill from "Add Strategies" (the picker shot as `pickerShot` when named).
::testing::AssertionResult nameObjectiveAndDrill(WalkedApp& app, const QString& nameField,
    const QString& name, const QString& objective, const QString& pickerShot = {});
// From anywhere, for an account with a team: the library's rugby drill saved to the playbook
// and shared with the team from the editor's "More options" (through the first-share gate).
::testing::AssertionResult shareDrillWithTeam(WalkedApp& app);
// From anywhere, for an organiser: a team plan `name` holding the drill, published from the
// hub's plans; ends on the team's plan list.
::testing::AssertionResult publishTeamPlanWithDrill(WalkedApp& app, const QString& name);

// From anywhere, for a member of a team: the team's plan `name` opened from the hub's plans and
// studied; ends on its first play with the questions at hand.
::testing::AssertionResult studyTeamPlan(WalkedApp& app, const QString& name);

// From the first screen of a new coach: an account made from the Team tab (see signUp), the team
// `teamName` created and the library's rugby drill shared with it (see shareDrillWithTeam);
// ends on the team's board with an invitation link for one player in `link`.
::testing::AssertionResult newTeamSharingTheDrill(WalkedApp& coach, const Outbox& outbox,
    const QString& name, const QString& email, const QString& teamName, QString* link);
// From anywhere, for a member of a team: the hub's "Strategies" tile, until "Team Strategies"
// is shown.
::testing::AssertionResult openTeamLibrary(WalkedApp& app);
// From the home of a new coach: the Team tab, an account made from it (see signUpFromTeamTab)
// and the team typed as `typedName` created; ends on its board, named `teamName`.
::testing::AssertionResult signUpAndCreateTeam(WalkedApp& coach, const Outbox& outbox,
    const QString& name, const QString& email, const QString& typedName, const QString& teamName);
// From anywhere, for the coach of team `teamName` with `joined` members so far: each of the
// players named `names` (handles `handles`, both followed by `suffix`) joins with a link of its
// own on a new device made by `newDevice`, which lands in `players`.
::testing::AssertionResult joinPlayers(WalkedApp& coach, const Outbox& outbox,
    const std::function<std::unique_ptr<WalkedApp>()>& newDevice, const QStringList& names,
    const QStringList& handles, const QString& suffix, const QString& teamName, int joined,
    std::vector<std::unique_ptr<WalkedApp>>* players);
// On the members' page of an organiser: the member shown as `handle` removed through the
// confirmation, until "Member removed" shows.
::testing::AssertionResult removeMemberShownAs(WalkedApp& app, const QString& handle);
// From the team's board of an organiser: the header's "`memberCount` members" opens the
// members' page, until its danger zone shows.
::testing::AssertionResult openMembersFromBoard(WalkedApp& app, int memberCount);
// On the members' page: the actions menu of the member shown as `handle`, until `entry` shows.
::testing::AssertionResult memberMenu(WalkedApp& app, const QString& handle, const QString& entry);
// Until `text` is shown on `app`.
::testing::AssertionResult waitOn(
    WalkedApp& app, const QString& text, int seconds = kBackendSeconds);
// The actions menu of the library card of `name` (its button in the card's lower right).
::testing::AssertionResult itemMenu(WalkedApp& app, const QString& name);

} // namespace velmora::testing
