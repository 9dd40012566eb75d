/*
 * Picks the coach's next step by testing cases in a fixed order and returning the first that
 * applies, and offers small filters for a planner week. resolveCoachHomeFocus first narrows the
 * sessions to those still open and sorts them, and the later tests rely on both. The functions
 * keep no state, and the current time comes in as an argument.
 */
#include "domain/home/coach_home_focus.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int64_t microsPerHour = int64_t(3600) * 1000 * 1000;

// Works on its own copy, so the caller's order stays as it was; sessions with equal starts keep
// their incoming order.
std::vector<ScheduledSession> byStart(std::vector<ScheduledSession> sessions)
{
    std::stable_sort(
        sessions.begin(), sessions.end(), [](const ScheduledSession& a, const ScheduledSession& b) {
            return a.start.isBefore(b.start);
        });
    return sessions;
}

} // namespace

CoachHomeFocus resolveCoachHomeFocus(bool hasTeam, const DateTime& now,
    const std::vector<ScheduledSession>& sessions, int64_t activePlayCount,
    std::optional<int64_t> memberCount, std::optional<int64_t> playerCount)
{
    const DateTime windowStart = now.addMicroseconds(-kSessionGraceHours * microsPerHour);
    const DateTime windowEnd = now.addMicroseconds(48 * microsPerHour);
    std::vector<ScheduledSession> open;
    for (const ScheduledSession& session : sessions) {
        // With now at 12:00, a session from 06:00 is dropped and one from 06:01 stays.
        if (session.start.isAfter(windowStart))
            open.push_back(session);
    }
    open = byStart(std::move(open));

    for (const ScheduledSession& session : open) {
        // Stopping here relies on the sort; a start exactly 48 hours ahead still counts.
        if (session.start.isAfter(windowEnd))
            break;
        if (!session.isDraft && session.itemCount != 0)
            return coach::FocusSessionSoon { session };
    }
    // Drafts count over the whole open list, also beyond 48 hours, so past this step no open
    // session is a draft.
    const auto drafts = std::count_if(
        open.begin(), open.end(), [](const ScheduledSession& s) { return s.isDraft; });
    if (drafts > 0)
        return coach::FocusDraftsToPublish { int64_t(drafts), memberCount, playerCount };
    for (const ScheduledSession& session : open) {
        if (session.itemCount == 0)
            return coach::FocusEmptySession { session };
    }
    // An unknown member count skips this case rather than reading as an empty team.
    if (hasTeam && memberCount && *memberCount <= 1)
        return coach::FocusTeamNoMembers {};
    if (activePlayCount <= 0)
        return coach::FocusFirstPlay {};
    return coach::FocusPlanNextSession { activePlayCount, memberCount, playerCount };
}

coach::FocusSessionSoon withStudyTally(coach::FocusSessionSoon focus,
    std::optional<coach::StudyTally> tally, std::optional<int64_t> readyCount)
{
    if (!tally || focus.session.source != PlanSource::team)
        return focus;
    return coach::FocusSessionSoon { std::move(focus.session), tally, readyCount };
}

std::vector<ScheduledSession> sessionsInWeek(
    const std::vector<ScheduledSession>& sessions, const DateTime& start, const DateTime& end)
{
    std::vector<ScheduledSession> inside;
    for (const ScheduledSession& session : sessions) {
        if (!session.start.isBefore(start) && session.start.isBefore(end))
            inside.push_back(session);
    }
    return byStart(std::move(inside));
}

std::optional<DateTime> selectionWithinWeek(
    const std::optional<DateTime>& day, const PlannerWeek& week)
{
    if (day && !day->isBefore(week.start) && day->isBefore(week.end))
        return day;
    return std::nullopt;
}

std::pair<int64_t, int64_t> countWeekSources(const std::vector<ScheduledSession>& sessions)
{
    const auto team = std::count_if(sessions.begin(), sessions.end(),
        [](const ScheduledSession& s) { return s.source == PlanSource::team; });
    // Whatever isn't from a team counts as personal, so the pair adds up to the list's size.
    return { int64_t(sessions.size()) - int64_t(team), int64_t(team) };
}

} // namespace velmora
