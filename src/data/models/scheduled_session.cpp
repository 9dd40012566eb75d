#include "data/models/scheduled_session.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/text_form.h"

#include <QDateTime>
#include <QTimeZone>

namespace velmora {

using namespace models_internal;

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

std::size_t ScheduledSession::hash() const
{
    return hashRecord(
        "ScheduledSession", id, name, start, source, type, itemCount, minutes, isDraft);
}

QString ScheduledSession::toString() const
{
    return QStringLiteral("ScheduledSession(%1, %2, %3, items: %4, draft: %5)")
        .arg(name, enumName(source), textOf(start), textOf(itemCount), textOf(isDraft));
}

QString PlannerWeek::toString() const
{
    return QStringLiteral("PlannerWeek(%1 \u2013 %2)").arg(textOf(start), textOf(end));
}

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
