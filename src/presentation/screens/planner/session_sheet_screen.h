#pragma once

#include "presentation/screens/settings/settings_subpage.h"

#include <QString>

class QLabel;

namespace velmora {

// "/planner/:id/sheet": the printable summary of one of the user's plans (title, date, steps
// and minutes) with the session sheet button, which prints it as a PDF into Downloads. A plan
// the user does not have says so. UI thread.
class SessionSheetScreen : public SettingsSubpage {
public:
    SessionSheetScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString planId, QWidget* parent = nullptr);

    static void registerRoute();

private:
    Task<void> load();
    Task<void> print();

    QString m_planId;
    QLabel* m_summary = nullptr;
};

} // namespace velmora
