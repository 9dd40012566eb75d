#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

class QLabel;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// "/team/analytics/strategy/:id": one shared play's figures (views, viewers, completion, watch
// time), the players' questions about it with "Mark Resolved", and one card per player who
// viewed it with their latest status. UI thread.
class StrategyDetailAnalyticsScreen : public HolderWidget {
public:
    StrategyDetailAnalyticsScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString strategyId, QWidget* parent = nullptr);

    Task<void> resolveClarification(QString viewId);
    void refresh();

protected:
    void rebuild() override;

private:
    Task<void> resolveName();
    Task<void> pulled();

    routing::AppRouter* m_router;
    QString m_id;
    QWidget* m_titleBar = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace velmora
