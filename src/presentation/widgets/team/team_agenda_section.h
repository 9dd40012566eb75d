#pragma once

#include "data/services/team/team_hub_rules.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

// The actions the agenda hands back to the hub.
struct TeamAgendaActions {
    std::function<void(const TrainingPlan&)> openPlan;
    std::function<void()> openDrafts;
    std::function<void()> planSession;
    // Given only when the month calendar is not beside the agenda.
    std::function<void()> openCalendar;
};

// The heading of a hub section: its title in small capitals, at least 40 high.
QWidget* hubSectionHeading(const QString& title, QWidget* parent);
// A section of the hub: its title in small capitals, an optional control at the end of the
// header row, then its children. UI thread.
QWidget* hubSection(const QString& title, QWidget* trailing, const std::vector<QWidget*>& children,
    QWidget* parent);

// The next sessions, the later ones, the drafts to publish and "Plan a session" for
// organisers; a skeleton while the plans load. UI thread.
QWidget* teamAgendaSection(const std::optional<TeamAgenda>& agenda, bool coach, const DateTime& now,
    const TeamAgendaActions& actions, QWidget* parent);

} // namespace velmora
