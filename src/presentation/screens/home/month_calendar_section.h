#pragma once

#include "data/models/scheduled_session.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class PlanCalendar;

// The coach home's month: every merged session on the plan calendar (no title row, no card),
// keyed "coach-month-calendar". Tapping an entry opens its session, the add action plans on the
// calendar's selected day, and the day selection is reported (none when cleared). UI thread.
class MonthCalendarSection : public QWidget {
public:
    struct Actions {
        std::function<void(const ScheduledSession&)> openSession;
        std::function<void(std::optional<DateTime> day)> newSessionOn;
        std::function<void(std::optional<DateTime> day)> selectDay;
    };

    MonthCalendarSection(std::vector<ScheduledSession> sessions, DateTime now,
        std::optional<DateTime> selectedDay, Actions actions, QWidget* parent = nullptr);

    PlanCalendar* calendar() const { return m_calendar; }

private:
    std::vector<ScheduledSession> m_sessions;
    Actions m_actions;
    PlanCalendar* m_calendar = nullptr;
};

} // namespace velmora
