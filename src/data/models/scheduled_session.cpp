#include "data/models/scheduled_session.h"

#include <QDateTime>

namespace velmora {

PlannerWeek PlannerWeek::containing(const DateTime& at)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    const auto startOf = [](const QDate& date) {
        return DateTime::fromMillisecondsSinceEpoch(date.startOfDay().toMSecsSinceEpoch());
    };
    return { startOf(monday), startOf(monday.addDays(7)) };
}

} // namespace velmora
