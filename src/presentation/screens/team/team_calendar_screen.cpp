#include "presentation/screens/team/team_calendar_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/widgets/team/team_parts.h"
#include "presentation/widgets/team/training_calendar_section.h"

#include "data/providers/team/team_members.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

TeamCalendarScreen::TeamCalendarScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("TeamCalendarScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    routing::AppRouter* at = &router;
    column->addWidget(
        teamTitleBar(this, teamText("training.calendarTitle"), [at] { leaveScreen(*at); }));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("teamCalendarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("#teamCalendarScroll, #teamCalendarScroll > QWidget > "
                                         "QWidget { background: transparent; }"));
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 24);
    m_section = new TrainingCalendarSection(
        container, router, container.read(isTeamCoachProvider), DateTime::now(), false, holder);
    m_section->setMaximumWidth(720);
    // At most 720 wide, centred: the stretches share what is left over.
    centring->addStretch(0);
    centring->addWidget(m_section, 1, Qt::AlignTop);
    centring->addStretch(0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
}

} // namespace velmora
