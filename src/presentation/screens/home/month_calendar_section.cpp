/*
 * Shows the sessions on a PlanCalendar and turns what is pressed there into the caller's actions.
 * The calendar reports an entry by its id alone, so the section keeps the sessions and looks the
 * pressed one up before passing it on. The callbacks are set up before the calendar exists and
 * read it only when they run.
 */
#include "presentation/screens/home/month_calendar_section.h"

#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <QVBoxLayout>

namespace velmora {

MonthCalendarSection::MonthCalendarSection(std::vector<ScheduledSession> sessions, DateTime now,
    std::optional<DateTime> selectedDay, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_sessions(std::move(sessions))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("coach-month-calendar"));
    std::vector<PlanCalendarEntry> entries;
    entries.reserve(m_sessions.size());
    // The parameter was moved from in the initializer list, so the member is read here.
    for (const ScheduledSession& session : m_sessions) {
        entries.push_back({ .id = session.id,
            .date = session.start,
            .type = session.type,
            .title = session.name,
            .subtitle
            = plannerText("training.nStrategies", { { QStringLiteral("n"), session.itemCount } }),
            .isDraft = session.isDraft,
            .source = session.source });
    }
    PlanCalendar::Settings settings;
    settings.title = plannerText("home.coach.thisWeekLabel");
    settings.showTitle = false;
    settings.asCard = false;
    settings.entries = std::move(entries);
    settings.today = now;
    settings.initialDay = selectedDay;
    // An id that matches no session does nothing, and of two equal ids the first wins.
    settings.onEntryTap = [this](const QString& id) {
        for (const ScheduledSession& session : m_sessions) {
            if (session.id == id) {
                const ScheduledSession chosen = session; // the tap may rebuild the section
                // An action may be left unset, and calling an empty std::function would throw.
                if (m_actions.openSession)
                    m_actions.openSession(chosen);
                return;
            }
        }
    };
    settings.onAddPlan = [this](std::optional<DateTime> day) {
        // The header's button brings no day: the calendar's selected day counts.
        std::optional<DateTime> on = day;
        if (!on && m_calendar && m_calendar->selectedDay()) {
            // The calendar's day has no time, so the plan gets the moment that day starts in local
            // time. With no day selected either, the action receives none.
            on = DateTime::fromMillisecondsSinceEpoch(
                m_calendar->selectedDay()->startOfDay().toMSecsSinceEpoch());
        }
        if (m_actions.newSessionOn)
            m_actions.newSessionOn(on);
    };
    settings.onDaySelected = [this](std::optional<DateTime> day) {
        if (m_actions.selectDay)
            m_actions.selectDay(day);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_calendar = new PlanCalendar(std::move(settings), this);
    column->addWidget(m_calendar);
}

} // namespace velmora
