#pragma once

#include "core/date_time.h"
#include "data/models/strategy_metadata.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

// Asks a guest to keep the plays drawn on this device: "Keep them" ("claim_playbook_keep") and
// "Not now" ("claim_playbook_not_now"). UI thread.
class ClaimPlaybookCard : public QWidget {
public:
    ClaimPlaybookCard(
        std::function<void()> onKeep, std::function<void()> onNotNow, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Tells a player without a team that the coach can invite them, keyed "team-invitation-card";
// compact once a setup step is done. UI thread.
class TeamInvitationCard : public QWidget {
public:
    TeamInvitationCard(bool compact, std::function<void()> onAsk, QWidget* parent = nullptr);
    bool isCompact() const { return m_compact; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_compact;
};

// A header ("Recent Strategies" or the player's "Recent strategies", "View All" when given) over
// a horizontal row of preview cards `height` high; nothing without plays. UI thread.
class RecentStrategiesRow : public QWidget {
public:
    RecentStrategiesRow(state::ProviderContainer& container, QString title,
        std::vector<StrategyMetadata> plays, std::function<void(const QString& id)> onOpen,
        std::function<void()> onViewAll, DateTime now, int height, QWidget* parent = nullptr);
    const std::vector<StrategyMetadata>& plays() const { return m_plays; }

private:
    std::vector<StrategyMetadata> m_plays;
};

} // namespace velmora
