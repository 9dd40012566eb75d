/*
 * Turns the team's training plans into calendar entries and shows them in a PlanCalendar whose
 * taps lead to team routes. The constructor wires the callbacks and watches the plans provider;
 * rebuild() then replaces the calendar's whole set of entries from the provider's current value.
 * The `coach` flag decides both which plans are listed and whether adding one is offered.
 */
#include "presentation/widgets/team/training_calendar_section.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/team/training_plans_provider.h"

#include <QVBoxLayout>

namespace velmora {

std::vector<PlanCalendarEntry> teamCalendarEntries(
    const std::vector<TrainingPlan>& plans, bool coach)
{
    std::vector<PlanCalendarEntry> entries;
    for (const TrainingPlan& plan : TrainingPlanFilters::visibleTo(plans, coach)) {
        // The date is dereferenced below, so a plan without one has to be skipped first.
        if (!plan.scheduledAt())
            continue;
        PlanCalendarEntry entry;
        entry.id = plan.id();
        entry.date = *plan.scheduledAt();
        entry.type = plan.type();
        // Trimming serves only the test: a name of blanks gets the untitled text, any other name
        // is shown as written.
        entry.title
            = plan.name().trimmed().isEmpty() ? teamText("training.untitledPlan") : plan.name();
        entry.subtitle = teamText(
            "training.nStrategies", { { QStringLiteral("n"), int64_t(plan.items().size()) } });
        entry.isDraft = coach && plan.status() == TrainingPlanStatus::draft;
        entry.source = PlanSource::team;
        entries.push_back(std::move(entry));
    }
    return entries;
}

TrainingCalendarSection::TrainingCalendarSection(state::ProviderContainer& container,
    routing::AppRouter& router, bool coach, DateTime now, bool showTitle, QWidget* parent)
    : HolderWidget(container, parent)
    , m_coach(coach)
{
    setObjectName(QStringLiteral("trainingCalendarSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The callbacks keep this pointer, so the router must outlive the calendar.
    routing::AppRouter* at = &router;
    PlanCalendar::Settings settings;
    settings.title = teamText("training.calendarTitle");
    settings.showTitle = showTitle;
    settings.asCard = true;
    settings.today = now;
    settings.onEntryTap = [at](const QString& id) {
        // Encoded so that the id stands as a single part of the path.
        pushTeamRoute(*at, QStringLiteral("/training-plans/") + routing::encodeComponent(id));
    };
    settings.onViewAll = [at] { pushTeamRoute(*at, QStringLiteral("/training-plans")); };
    // For anyone but a coach onAddPlan stays unset.
    if (coach) {
        settings.onAddPlan = [this, at](std::optional<DateTime> day) {
            openNewTeamPlan(*at, this, std::nullopt, day);
        };
    }
    m_calendar = new PlanCalendar(std::move(settings), this);
    column->addWidget(m_calendar);
    // Comes after the calendar is created, because rebuild() uses m_calendar without a null test.
    watch(trainingPlansProvider);
    rebuildNow();
}

void TrainingCalendarSection::rebuild()
{
    const state::AsyncValue<std::vector<TrainingPlan>> plans
        = container().read(trainingPlansProvider);
    // An error empties the month even if earlier plans are still held beside it.
    m_calendar->setEntries(plans.value() && !plans.hasError()
            ? teamCalendarEntries(*plans.value(), m_coach)
            : std::vector<PlanCalendarEntry>());
}

} // namespace velmora
