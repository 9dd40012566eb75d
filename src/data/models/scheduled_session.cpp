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
    return hashRecord("ScheduledSession", id, name, startsAt, source, type, items, minutes, draft);
}

QString ScheduledSession::toString() const
{
    return TextForm("ScheduledSession")
        .field("id", id)
        .field("name", name)
        .field("startsAt", startsAt)
        .field("source", source)
        .field("type", type)
        .field("items", items)
        .field("minutes", minutes)
        .field("draft", draft)
        .text();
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
