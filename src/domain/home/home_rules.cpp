#include "domain/home/home_rules.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace velmora {

std::optional<LessonOffer> coachLessonOffer(bool firstRun,
    const std::optional<bool>& tutorialsSkipped, const std::optional<QString>& suggestionId)
{
    if (tutorialsSkipped.value_or(false) || !suggestionId)
        return std::nullopt;
    return LessonOffer { *suggestionId,
        firstRun && *suggestionId == QStringLiteral("create_first") };
}

std::vector<StrategyMetadata> recentActivePlays(const std::vector<StrategyMetadata>& plays,
    std::size_t limit, const std::optional<QString>& leaveOut)
{
    std::vector<StrategyMetadata> active;
    for (const StrategyMetadata& play : plays) {
        if (!play.deletedAt() && (!leaveOut || play.id() != *leaveOut))
            active.push_back(play);
    }
    const auto changed = [](const StrategyMetadata& play) {
        return play.modifiedAt().value_or(play.createdAt()).microsecondsSinceEpoch;
    };
    std::stable_sort(
        active.begin(), active.end(), [&](const StrategyMetadata& a, const StrategyMetadata& b) {
            return changed(a) > changed(b);
        });
    if (active.size() > limit)
        active.resize(limit);
    return active;
}

QString sessionPath(const ScheduledSession& session)
{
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
        if (session.draft && session.startsAt.isAfter(now))
            days.push_back(session.startsAt);
    }
    return days;
}

} // namespace velmora
