#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QString>
#include <array>
#include <map>
#include <optional>

class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// "/team/analytics": how the team uses its shared plays, for its coaches: the overview figures,
// the week's views by day, the alerts on plays that need attention and one row per shared play
// with its reach and completion. A pull reloads overview, week and alerts. UI thread.
class TeamAnalyticsScreen : public HolderWidget {
public:
    TeamAnalyticsScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    // Overview, week and alerts load again; the rows keep what they loaded.
    void refreshAll();

protected:
    void rebuild() override;

private:
    Task<void> pulled();
    QWidget* overviewSection(QWidget* parent);
    QWidget* weekSection(QWidget* parent);
    void addAlerts();
    void addStrategyRows(int64_t activePlayers);
    int64_t activePlayers();

    routing::AppRouter* m_router;
    QVBoxLayout* m_column = nullptr;
    QSet<QString> m_watchedTeams;
    std::map<QString, QPointer<QWidget>> m_rows;
    // The week's counts the chart shows, which a change moves from.
    std::optional<std::array<int64_t, 7>> m_shownWeek;
};

} // namespace velmora
