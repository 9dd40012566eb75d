/*
 * Turns team data, a given time and caught failures into the answers the team hub shows: refusal
 * texts, labels, sunset phases and an agenda. Nothing is kept between calls, and the clock comes
 * in as an argument, so results meant to agree need the same `now`. The owner-left texts rest on
 * the sunset phase, the phase on the lock date, and all of them on one test for an ownerless team.
 * The agenda and its countdown texts both count in local calendar days, while the sunset dates and
 * invitation labels count in exact microseconds.
 */
#include "data/services/team/team_hub_rules.h"

#include "data/services/team/team_invite_service.h"
#include "data/services/team/team_texts.h"

#include "core/errors/business_exceptions.h"
#include "core/links/app_link.h"
#include "core/network/error_text.h"
#include "core/text.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/text_value.h"
#include "i18n/translations.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

QString teamText(const char* key, const i18n::TextArgs& args = {})
{
    return teamServiceText(key, args);
}

// The first factor is widened because the product, 3,600,000,000, does not fit a 32-bit int.
constexpr int64_t kMicrosPerHour = int64_t(3600) * 1000 * 1000;

} // namespace

// Only blanks and the lower bound are tested; kTeamNameMaxLength is not enforced here. " A " trims
// to one character and is refused, "AB" passes. The size counts UTF-16 units, so a single emoji
// outside the basic plane counts as two.
std::optional<QString> teamNameProblem(const QString& name)
{
    const QString trimmed = trimText(name);
    if (trimmed.isEmpty())
        return teamText("team.pleaseEnterTeamName");
    if (trimmed.size() < 2)
        return teamText("team.teamNameMinLength");
    return std::nullopt;
}

std::optional<int64_t> steppedInviteUses(int64_t current, int delta)
{
    const auto* begin = std::begin(kInviteUseChoices);
    const auto* end = std::end(kInviteUseChoices);
    const auto* at = std::find(begin, end, current);
    // A limit that is not among the choices gets index -1, so a step of +1 lands on the first
    // choice and a step of -1 on none. From the list, 5 (index 1) steps up to 10, and 30 (index 3)
    // has nothing above it.
    const long index = at == end ? -1 : long(at - begin);
    const long next = index + delta;
    if (next < 0 || next >= long(std::size(kInviteUseChoices)))
        return std::nullopt;
    return kInviteUseChoices[next];
}

QString inviteExpiryLabel(const TeamInvitation& invitation, const DateTime& now)
{
    const int64_t left = invitation.expiresAt().microsecondsSinceEpoch - now.microsecondsSinceEpoch;
    // Truncated toward zero, so a past expiry never reads as time left.
    const int64_t days = left / (24 * kMicrosPerHour);
    // Units are cut, not rounded: 6 days 23 hours reads as 6 days, 23 hours 59 minutes as 23
    // hours, and 59 minutes falls through to the last text.
    if (days >= 1)
        return teamText("team.nDaysLeft", { { QStringLiteral("n"), QString::number(days) } });
    const int64_t hours = left / kMicrosPerHour;
    if (hours >= 1)
        return teamText("team.nHoursLeft", { { QStringLiteral("n"), QString::number(hours) } });
    return teamText("team.expiringSoon");
}

QString inviteUsesLabel(int64_t maxUses)
{
    return teamText("team.nUses", { { QStringLiteral("n"), QString::number(maxUses) } });
}

// A name of only blanks counts as no name, so the sentence never has a gap where the team should
// stand.
QString inviteShareText(const std::optional<QString>& teamName, const QString& link)
{
    const QString name = teamName ? trimText(*teamName) : QString();
    if (name.isEmpty())
        return teamText("team.shareInviteTextUnnamed", { { QStringLiteral("url"), link } });
    return teamText("team.shareInviteText",
        { { QStringLiteral("team"), name }, { QStringLiteral("url"), link } });
}

std::optional<TeamInvitation> shownInvitationNow(const std::optional<TeamInvitation>& shown,
    const std::vector<TeamInvitation>* listed, const DateTime& now)
{
    if (!shown)
        return std::nullopt;
    std::optional<TeamInvitation> candidate;
    // A null list means "not loaded" and keeps the shown copy. A loaded list is the authority: if
    // it lacks the id, the candidate stays empty and the card shows nothing.
    if (listed) {
        for (const TeamInvitation& invitation : *listed) {
            if (invitation.id() == shown->id())
                candidate = invitation;
        }
    } else {
        candidate = shown;
    }
    // The open test runs on the listed copy, so a change that came with the list takes effect even
    // if the shown copy still looked open.
    if (candidate && candidate->isOpenAt(now))
        return candidate;
    return std::nullopt;
}

QString refusedInviteText(const TeamInviteExpiredException&)
{
    // Whatever ended the invitation (its time, its uses, a revoke, a key rotation), the player
    // is asked for a new link.
    return teamText("team.inviteExpired");
}

// The exception type is tried first and the printed text second, because only
// TeamInviteExpiredException is certain without reading words.
JoinRefusalText classifyJoinFailure(const std::exception_ptr& failure)
{
    std::optional<QString> refused;
    try {
        // Rethrowing a null exception_ptr is undefined, hence the test.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const TeamInviteExpiredException& refusal) {
        refused = refusedInviteText(refusal);
    } catch (...) {
    }
    if (refused)
        return { JoinRefusal::expired, *refused };
    const QString printed = errorText(failure);
    // The searches are case-sensitive and the first hit wins: a text holding both "expired" and
    // "already" is told as expired. Reordering them changes the recorded refusal as well as the
    // message.
    if (printed.contains(QStringLiteral("expired")))
        return { JoinRefusal::expired, teamText("team.inviteExpired") };
    if (printed.contains(QStringLiteral("already")))
        return { JoinRefusal::alreadyMember, teamText("team.alreadyMember") };
    if (printed.contains(QStringLiteral("max_uses")))
        return { JoinRefusal::maxUses, teamText("team.inviteMaxUsesReached") };
    return { JoinRefusal::other,
        teamText(
            "team.failedToJoinTeam", { { QStringLiteral("error"), userErrorText(failure) } }) };
}

std::optional<PastedInvite> parseInviteLink(const QString& text)
{
    const std::optional<AppLink> link = AppLinkParser::tryParse(text);
    // A valid app link of another kind is refused like plain text, and so is a join link lacking
    // its team id or token, so a returned PastedInvite has both parts filled.
    if (!link || link->kind() != AppLinkKind::teamJoin || link->teamId().isEmpty()
        || link->tokenB64().isEmpty())
        return std::nullopt;
    return PastedInvite { link->teamId(), link->tokenB64() };
}

// Version 3 to 4 of one team is a rotation; 4 to 4, 4 to 3, a switch of team or a missing value is
// not.
bool keysRotated(const std::optional<Team>& previous, const std::optional<Team>& next)
{
    return previous && next && previous->id() == next->id()
        && previous->gskVersion() < next->gskVersion();
}

} // namespace velmora

namespace velmora {

namespace {

constexpr int64_t kMicrosPerDay = int64_t(86400) * 1000 * 1000;

// Both conditions are needed: an archived team that still has an owner is outside the sunset and
// gets neither dates nor a phase.
bool ownerless(const Team& team)
{
    return team.status() == TeamStatus::archived && !team.ownerId();
}

// The day in local time: abbreviated month, day and year in the language's order.
QString sunsetDate(const DateTime& at)
{
    const QDate day
        = QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).toLocalTime().date();
    // Month names follow the language chosen in the app, not the system's locale.
    const i18n::AppLocale locale = i18n::LocaleSettings::instance().currentLocale();
    const QString pattern = locale == i18n::AppLocale::en ? QStringLiteral("MMM d, yyyy")
        : locale == i18n::AppLocale::de                   ? QStringLiteral("d. MMM yyyy")
                                                          : QStringLiteral("d MMM yyyy");
    return QLocale(i18n::languageCode(locale)).toString(day, pattern);
}

} // namespace

std::optional<DateTime> TeamSunset::lockDate(const Team& team)
{
    if (!ownerless(team) || !team.ownerlessSince())
        return std::nullopt;
    // Thirty times 24 hours, not a calendar step: ownerless since 1 March 10:00 UTC locks on 31
    // March 10:00 UTC.
    return team.ownerlessSince()->addMicroseconds(30 * kMicrosPerDay);
}

std::optional<DateTime> TeamSunset::purgeDate(const Team& team)
{
    if (!ownerless(team) || !team.ownerlessSince())
        return std::nullopt;
    return team.ownerlessSince()->addMicroseconds(90 * kMicrosPerDay);
}

TeamSunsetPhase TeamSunset::phaseOf(const Team& team, const DateTime& now)
{
    if (!ownerless(team))
        return TeamSunsetPhase::none;
    const std::optional<DateTime> lock = lockDate(team);
    // An ownerless team without a recorded start has no lock date and stays open without limit.
    // The lock instant itself already counts as locked, and the phase remains locked after the
    // purge date.
    if (!lock || now.microsecondsSinceEpoch < lock->microsecondsSinceEpoch)
        return TeamSunsetPhase::open;
    return TeamSunsetPhase::locked;
}

// An archived team that has an owner is in phase none, not open, so it cannot be written to.
bool TeamSunset::canWrite(const Team& team, const DateTime& now)
{
    return team.status() == TeamStatus::active
        || (team.status() == TeamStatus::archived && phaseOf(team, now) == TeamSunsetPhase::open);
}

OwnerLeftTexts ownerLeftTexts(const Team& team, const DateTime& now)
{
    const std::optional<DateTime> lock = TeamSunset::lockDate(team);
    const std::optional<DateTime> purge = TeamSunset::purgeDate(team);
    // Locked implies a lock date, and the purge date needs the same conditions, so the test of
    // `purge` mainly guards the dereference below.
    if (TeamSunset::phaseOf(team, now) == TeamSunsetPhase::locked && purge)
        return { teamText("team.ownerLeft.lockedTitle"),
            teamText("team.ownerLeft.lockedBody",
                { { QStringLiteral("purgeDate"), sunsetDate(*purge) } }),
            true };
    // Reached when the start was not recorded, and also for a team that is not ownerless, so this
    // function does not decide whether a banner is due.
    if (!lock || !purge)
        return { teamText("team.ownerLeft.bannerTitle"),
            teamText("team.ownerLeft.bannerBodyUndated"), false };
    return { teamText("team.ownerLeft.bannerTitle"),
        teamText("team.ownerLeft.bannerBody",
            { { QStringLiteral("lockDate"), sunsetDate(*lock) },
                { QStringLiteral("purgeDate"), sunsetDate(*purge) } }),
        false };
}

} // namespace velmora

namespace velmora {

namespace {

// The day depends on the device's time zone: 23:30 UTC already belongs to the next day at UTC+1.
QDate localDay(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).toLocalTime().date();
}

} // namespace

int64_t TeamAgenda::daysUntil(const DateTime& date, const DateTime& now)
{
    // Between the two days' midnights in UTC, so a change of daylight saving never shortens one.
    const int64_t days = localDay(now).daysTo(localDay(date));
    // Days are compared, not hours: from 23:50 to 00:10 is one day. A session that began yesterday
    // gives -1, which becomes 0 and so reads as today.
    return days < 0 ? 0 : days;
}

TeamAgenda TeamAgenda::of(const std::vector<TrainingPlan>& plans, bool coach, const DateTime& now)
{
    TeamAgenda agenda;
    // Strictly later than this passes, so a session that began exactly 6 hours ago is dropped.
    const int64_t from = now.microsecondsSinceEpoch - 6 * kMicrosPerHour;
    // Days are added before converting to an instant, so a clock change within the week does not
    // move the end off local midnight. On a Monday the end is next Monday 00:00, and a session at
    // that very moment goes to `later`.
    const QDateTime weekEnd(localDay(now).addDays(7), QTime(0, 0));
    const int64_t until = weekEnd.toMSecsSinceEpoch() * 1000;
    std::vector<TrainingPlan> ahead;
    for (const TrainingPlan& plan : plans) {
        // Drafts count with or without a date, but only for a coach, and they never enter the
        // lists.
        if (plan.status() == TrainingPlanStatus::draft) {
            if (coach)
                ++agenda.draftCount;
            continue;
        }
        if (plan.status() != TrainingPlanStatus::published || !plan.scheduledAt())
            continue;
        if (plan.scheduledAt()->microsecondsSinceEpoch > from)
            ahead.push_back(plan);
    }
    // The filter above let in only plans with a date, which the comparison relies on. Plans at the
    // same time keep their given order.
    std::stable_sort(ahead.begin(), ahead.end(), [](const TrainingPlan& a, const TrainingPlan& b) {
        return a.scheduledAt()->microsecondsSinceEpoch < b.scheduledAt()->microsecondsSinceEpoch;
    });
    // Taken before the cut to three: 2 sessions this week and 5 after it give a count of 7, with 2
    // in `soon` and 3 in `later`.
    agenda.upcomingCount = int64_t(ahead.size());
    for (const TrainingPlan& plan : ahead) {
        if (plan.scheduledAt()->microsecondsSinceEpoch < until)
            agenda.soon.push_back(plan);
        else if (agenda.later.size() < 3)
            agenda.later.push_back(plan);
    }
    return agenda;
}

QString agendaHowSoon(const DateTime& date, const DateTime& now)
{
    const int64_t days = TeamAgenda::daysUntil(date, now);
    if (days == 0)
        return teamText("team.hub.today");
    if (days == 1)
        return teamText("team.hub.tomorrow");
    return teamText("team.hub.inDays", { { QStringLiteral("n"), days } });
}

} // namespace velmora
