#pragma once

#include "presentation/widgets/holder_widget.h"

class QHBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class TrainingCalendarSection;

// "/team/calendar": the team's plans on the month calendar under an app bar titled "Schedule",
// for layouts too narrow to show it beside the agenda. The calendar follows the user's coach
// flag as the member list loads or changes. UI thread.
class TeamCalendarScreen : public HolderWidget {
public:
    TeamCalendarScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    TrainingCalendarSection* section() const { return m_section; }

protected:
    void rebuild() override;

private:
    TrainingCalendarSection* makeSection(bool coach);

    routing::AppRouter& m_router;
    QHBoxLayout* m_centring = nullptr;
    TrainingCalendarSection* m_section = nullptr;
    bool m_coach = false;
};

} // namespace velmora
