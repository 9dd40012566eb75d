#pragma once

#include "data/models/team/team_models.h"
#include "data/models/training_plan_models.h"

#include "core/date_time.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace velmora {

// The rules of the team hub's forms and lists, apart from the widgets that show them. Texts
// come from the text tree of the current language. Values; UI thread (the text tree).

// Why a team name is refused, or none: blank, or under 2 characters once trimmed.
std::optional<QString> teamNameProblem(const QString& name);
// The longest team name the field takes.
inline constexpr int kTeamNameMaxLength = 50;

// The use limits an invitation may have, in the order the stepper walks them.
inline constexpr int64_t kInviteUseChoices[] = { 1, 5, 10, 30 };
// The limit one step away from `current` (delta -1 or +1), none where the stepper stops.
std::optional<int64_t> steppedInviteUses(int64_t current, int delta);

// "6d left", "23h left", or "Expiring soon" below an hour (and after the expiry).
QString inviteExpiryLabel(const TeamInvitation& invitation, const DateTime& now);
// "1 use" or "{n} uses".
QString inviteUsesLabel(int64_t maxUses);
// The text sent with a shared link, naming the team when it has a name.
QString inviteShareText(const std::optional<QString>& teamName, const QString& link);
// The invitation a link card shows: the listed copy of `shown` (the last of several) when the
// list is loaded, else `shown` itself; none unless it is open at `now`.
std::optional<TeamInvitation> shownInvitationNow(const std::optional<TeamInvitation>& shown,
    const std::vector<TeamInvitation>* listed, const DateTime& now);

class TeamInviteExpiredException;

// What the join screen says of an invitation the service refused: "This invite link expired
// when the team key was rotated" after a rotation, else "This invitation is no longer valid".
QString refusedInviteText(const TeamInviteExpiredException& refusal);

// How a refused join is told and recorded, from the failure's printed text.
enum class JoinRefusal { expired, alreadyMember, maxUses, other };
struct JoinRefusalText {
    JoinRefusal refusal = JoinRefusal::other;
    QString message;
};
JoinRefusalText classifyJoinFailure(const std::exception_ptr& failure);

// A team id and invite token from a pasted join link (the https or the app-scheme form, path
// "/join", the id in "t", the token in the fragment); none for anything else.
struct PastedInvite {
    QString teamId;
    QString token;
};
std::optional<PastedInvite> parseInviteLink(const QString& text);

// Whether the same team's group key moved to a newer version between two values.
bool keysRotated(const std::optional<Team>& previous, const std::optional<Team>& next);

} // namespace velmora

namespace velmora {

// How an ownerless team runs out: open for 30 days after its owner left, then read-only until
// it closes at 90 days, unless a member takes it over.
enum class TeamSunsetPhase { none, open, locked };
struct TeamSunset {
    // Ownerless-since plus 30 days for an archived team without owner; none otherwise.
    static std::optional<DateTime> lockDate(const Team& team);
    // Ownerless-since plus 90 days under the same conditions.
    static std::optional<DateTime> purgeDate(const Team& team);
    static TeamSunsetPhase phaseOf(const Team& team, const DateTime& now);
    // Active, or archived while still open.
    static bool canWrite(const Team& team, const DateTime& now);
};

// The owner-left banner's title and body for `team` at `now`, dates in local time in the
// language's medium form.
struct OwnerLeftTexts {
    QString title;
    QString body;
    bool locked = false;
};
OwnerLeftTexts ownerLeftTexts(const Team& team, const DateTime& now);

} // namespace velmora

namespace velmora {

// What is coming for a team: the published sessions of the next seven days (and one that
// began under 6 hours ago), the next three after those, how many lie ahead in all, and, for
// organisers, the drafts still to publish.
struct TeamAgenda {
    std::vector<TrainingPlan> soon;
    std::vector<TrainingPlan> later;
    int64_t upcomingCount = 0;
    int64_t draftCount = 0;

    // `now` in local time; the week ends at the local midnight that starts the seventh day.
    static TeamAgenda of(const std::vector<TrainingPlan>& plans, bool coach, const DateTime& now);
    // Calendar days from the local day of `now` to the local day of `date`, never below 0.
    static int64_t daysUntil(const DateTime& date, const DateTime& now);

    friend bool operator==(const TeamAgenda&, const TeamAgenda&) = default;
};

// "Today", "Tomorrow" or "In {n} days" for a session at `date`.
QString agendaHowSoon(const DateTime& date, const DateTime& now);

} // namespace velmora
