/*
 * Shows the training calendar in a scroll area under a title bar and swaps it when the user's
 * coach flag changes. The constructor lays out the page, watches the flag and builds a first
 * section from its value. Each later rebuild() reads the flag again and, only if it differs, puts
 * a new section in the old one's place.
 */
#include "presentation/screens/team/team_calendar_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/scrolled_bar_shadow.h"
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
    , m_router(router)
{
    setObjectName(QStringLiteral("TeamCalendarScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    routing::AppRouter* at = &router;
    QWidget* bar
        = teamTitleBar(this, teamText("training.calendarTitle"), [at] { leaveScreen(*at); });
    column->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("teamCalendarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("#teamCalendarScroll, #teamCalendarScroll > QWidget > "
                                         "QWidget { background: transparent; }"));
    auto* holder = new QWidget;
    m_centring = new QHBoxLayout(holder);
    m_centring->setContentsMargins(16, 16, 16, 24);
    m_coach = watch(isTeamCoachProvider);
    m_section = makeSection(m_coach);
    // At most 720 wide, centred: the stretches share what is left over.
    m_centring->addStretch(0);
    m_centring->addWidget(m_section, 1, Qt::AlignTop);
    m_centring->addStretch(0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    ScrolledBarShadow::attach(bar)->follow(scroll);
}

// The flag is handed over at construction, so a changed flag needs a new section. m_centring must
// exist first, because its parent widget becomes the section's parent.
TrainingCalendarSection* TeamCalendarScreen::makeSection(bool coach)
{
    auto* section = new TrainingCalendarSection(
        container(), m_router, coach, DateTime::now(), false, m_centring->parentWidget());
    // In a holder 1000 wide the side margins leave 968, so 720 go to the section and 248 to the
    // stretches.
    section->setMaximumWidth(720);
    return section;
}

void TeamCalendarScreen::rebuild()
{
    // Opened before the members load, the screen first sees a player.
    const bool coach = container().read(isTeamCoachProvider);
    // Rebuilding for an unchanged flag would throw away whatever the user had open in the
    // calendar.
    if (coach == m_coach || !m_section)
        return;
    m_coach = coach;
    TrainingCalendarSection* next = makeSection(coach);
    // replaceWidget() hands back the old layout item, which the caller owns. Deleting it leaves
    // the old widget alive, so that is released separately.
    delete m_centring->replaceWidget(m_section, next);
    m_section->deleteLater();
    m_section = next;
}

} // namespace velmora
