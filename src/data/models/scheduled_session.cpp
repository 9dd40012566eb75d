#include "data/models/scheduled_session.h"

#include <QDateTime>
#include <QTimeZone>

namespace velmora {

namespace {

// Local midnight of a calendar day: days move by the calendar, so a week across a change of
// daylight-saving time still runs from midnight to midnight.
DateTime midnightOf(const QDate& date)
{
    return DateTime::fromMillisecondsSinceEpoch(date.startOfDay().toMSecsSinceEpoch());
}

QDate localDateOf(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

} // namespace

PlannerWeek PlannerWeek::containing(const DateTime& at)
{
    const QDate day = at.isUtc
        ? QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch(), QTimeZone::utc()).date()
        : localDateOf(at);
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return { midnightOf(monday), midnightOf(monday.addDays(7)) };
}

DateTime PlannerWeek::lastDay() const
{
    return midnightOf(localDateOf(start).addDays(6));
}

} // namespace velmora
