#include "presentation/widgets/gamification/leaderboard_pulse_card.h"

#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"

#include <QVBoxLayout>

namespace velmora::gamification {

LeaderboardPulseCard::LeaderboardPulseCard(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("leaderboardPulse"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Watched once: the board's holder goes when nobody watches it, and watching it afresh on
    // each rebuild would load it again and again.
    watch(teamLeaderboardProvider);
    watch(currentUserIdProvider);
    rebuild();
}

void LeaderboardPulseCard::rebuild()
{
    const state::AsyncValue<std::optional<LeaderboardData>> board
        = container().read(teamLeaderboardProvider);
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    if (board.isLoading() && m_compact)
        return; // the rows shown so far stay while it reloads
    if (m_compact) {
        layout()->removeWidget(m_compact);
        m_compact->hide();
        m_compact->deleteLater();
        m_compact = nullptr;
    }
    const bool shown = board.hasValue() && board.value()->has_value();
    setVisible(shown);
    if (!shown)
        return;
    routing::AppRouter* router = m_router;
    m_compact = new LeaderboardCompact(
        **board.value(), userId,
        [router] {
            router->push(QStringLiteral("/leaderboard")).then([](const Task<std::any>& done) {
                (void)done.error();
            });
        },
        this);
    layout()->addWidget(m_compact);
}

} // namespace velmora::gamification
