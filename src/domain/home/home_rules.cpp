/*
 * Settles small questions for the home pages: which lesson to offer, which plays count as recent,
 * which drafts still lie ahead, and which in-app path opens or plans a session. The functions keep
 * no state; planOnPath also depends on the system time zone.
 */
#include "domain/home/home_rules.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace velmora {

std::optional<LessonOffer> coachLessonOffer(bool firstRun,
    const std::optional<bool>& tutorialsSkipped, const std::optional<QString>& suggestionId)
{
    // Unknown skip markers count as not skipped, so a suggestion is still offered without them.
    if (tutorialsSkipped.value_or(false) || !suggestionId)
        return std::nullopt;
    return LessonOffer { *suggestionId,
        firstRun && *suggestionId == QStringLiteral("create_first") };
}

std::vector<StrategyMetadata> recentActivePlays(const std::vector<StrategyMetadata>& plays,
    std::size_t limit, const std::optional<QString>& leaveOut)
{
    // The newest `limit` by their last change, ties in list order; only those are copied (a
    // library holds thousands, a home shows a handful).
    struct Candidate {
        int64_t changed;
        std::size_t index;
    };
    std::vector<Candidate> active;
    active.reserve(plays.size());
    for (std::size_t i = 0; i < plays.size(); ++i) {
        const StrategyMetadata& play = plays[i];
        if (!play.deletedAt() && (!leaveOut || play.id() != *leaveOut))
            active.push_back(
                { play.modifiedAt().value_or(play.createdAt()).microsecondsSinceEpoch, i });
    }
    const auto newer = [](const Candidate& a, const Candidate& b) {
        // The index breaks ties because partial_sort isn't stable; without it, plays changed at
        // the same moment could come out in any order.
        return a.changed != b.changed ? a.changed > b.changed : a.index < b.index;
    };
    // Keeps the middle iterator within the list: a limit of 5 with 3 active plays sorts and copies
    // 3.
    const std::size_t kept = std::min(limit, active.size());
    std::partial_sort(active.begin(), active.begin() + std::ptrdiff_t(kept), active.end(), newer);
    std::vector<StrategyMetadata> recent;
    recent.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        recent.push_back(plays[active[i].index]);
    return recent;
}

QString sessionPath(const ScheduledSession& session)
{
    // Encoding keeps the id in one path segment: a slash in it becomes %2F.
    return (session.source == PlanSource::team ? QStringLiteral("/training-plans/")
                                               : QStringLiteral("/planner/"))
        + QString::fromUtf8(QUrl::toPercentEncoding(session.id));
}

QString sessionEditPath(const ScheduledSession& session)
{
    return (session.source == PlanSource::team ? QStringLiteral("/training-plans/edit?id=")
                                               : QStringLiteral("/planner/edit?id="))
        + QString::fromUtf8(QUrl::toPercentEncoding(session.id));
}

QString planOnPath(bool team, const std::optional<DateTime>& day)
{
    const QString path
        = team ? QStringLiteral("/training-plans/edit") : QStringLiteral("/planner/edit");
    if (!day)
        return path;
    // The calendar day is read in local time, so 23:30 UTC lands on the next day in a zone two
    // hours ahead.
    const QDate date = QDateTime::fromMSecsSinceEpoch(day->millisecondsSinceEpoch()).date();
    const DateTime evening
        = DateTime::fromMillisecondsSinceEpoch(QDateTime(date, QTime(18, 0)).toMSecsSinceEpoch());
    return path + QStringLiteral("?date=")
        + QString::fromUtf8(QUrl::toPercentEncoding(evening.toIso8601()));
}

std::vector<DateTime> futureDraftDays(
    const std::vector<ScheduledSession>& sessions, const DateTime& now)
{
    std::vector<DateTime> days;
    for (const ScheduledSession& session : sessions) {
        // A draft starting exactly at now is left out, and two drafts on one day give two entries.
        if (session.isDraft && session.start.isAfter(now))
            days.push_back(session.start);
    }
    return days;
}

} // namespace velmora
