/*
 * Turns raw counts, seconds and timestamps into the whole numbers and short texts that are
 * displayed. Each function works from its arguments alone, with wording taken from the team texts
 * where a phrase is needed.
 */
#include "data/services/team/team_analytics_rules.h"

#include "data/models/team/team_analytics_models.h"
#include "data/services/team/team_texts.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace velmora {

int64_t completionPercent(const StrategyAnalytics& analytics)
{
    // Also keeps the division below away from zero.
    if (analytics.totalViews() < 1)
        return 0;
    // 2 completed of 3 views give 66.67, shown as 67.
    return int64_t(
        std::round(double(analytics.completedCount()) / double(analytics.totalViews()) * 100.0));
}

QString averageCompletionText(double percent)
{
    return QString::number(int64_t(std::round(percent))) + QLatin1Char('%');
}

int64_t weekTotal(const std::array<int64_t, 7>& dailyCounts)
{
    int64_t total = 0;
    for (const int64_t count : dailyCounts)
        total += count;
    return total;
}

bool hasLowReach(int64_t uniqueViewers, int64_t activePlayers)
{
    // Exactly half is not low: 5 of 10 gives false, 4 of 10 gives true.
    return activePlayers > 0 && double(uniqueViewers) / double(activePlayers) < 0.5;
}

QString strategyFallbackName(const QString& strategyId)
{
    return teamServiceText(
        "team.strategyFallbackName", { { QStringLiteral("id"), strategyId.left(8) } });
}

QString watchTimeText(double seconds)
{
    // NaN and infinity become 0 before llround, which has no defined result for them. Rounding
    // comes before the split into minutes, so 59.5 seconds reads "1m" and not "60s".
    const int64_t whole = std::isfinite(seconds) ? std::max<int64_t>(0, std::llround(seconds)) : 0;
    if (whole < 60)
        return QString::number(whole) + QLatin1Char('s');
    // 125 seconds give "2m 5s". There is no hour unit: 3600 seconds give "60m".
    const int64_t rest = whole % 60;
    QString out = QString::number(whole / 60) + QLatin1Char('m');
    if (rest >= 1)
        out += QLatin1Char(' ') + QString::number(rest) + QLatin1Char('s');
    return out;
}

// Counts full 24-hour spans, not calendar days: something from 23 hours ago is "today" even if
// midnight has passed since.
QString relativeDayText(const DateTime& at, const DateTime& now, bool brief)
{
    // Clock skew would make a negative count.
    const int64_t days = std::max<int64_t>(
        0, (now.microsecondsSinceEpoch - at.microsecondsSinceEpoch) / 86'400'000'000LL);
    if (days == 0)
        return teamServiceText("general.today");
    if (days == 1)
        return teamServiceText("general.yesterday");
    if (days < 7)
        return teamServiceText(
            brief ? "team.nDaysAgoShort" : "general.daysAgo", { { QStringLiteral("n"), days } });
    // The day as the device's clock reads it, not the stored UTC day.
    const QDate day
        = QDateTime::fromMSecsSinceEpoch(at.microsecondsSinceEpoch / 1000).toLocalTime().date();
    QString out = QString::number(day.day()) + QLatin1Char('/') + QString::number(day.month());
    if (!brief)
        out += QLatin1Char('/') + QString::number(day.year());
    return out;
}

} // namespace velmora
