#pragma once

#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace routing {
class AppRouter;
}

class TrainingCalendarSection;

// "/team/calendar": the team's plans on the month calendar under an app bar titled "Schedule",
// for layouts too narrow to show it beside the agenda. UI thread.
class TeamCalendarScreen : public HolderWidget {
public:
    TeamCalendarScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    TrainingCalendarSection* section() const { return m_section; }

private:
    TrainingCalendarSection* m_section;
};

} // namespace velmora
