#pragma once

#include "data/models/gamification/gamification_models.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

struct AppTheme;

namespace gamification {

// Gold, silver and bronze for the first three ranks, the theme's outline colour after them.
QColor rankColour(int64_t rank, const AppTheme& theme);
// The entry's display name, else "Player " and the first `idChars` characters of its user id.
QString leaderboardName(const LeaderboardEntry& entry, int idChars);
// "Week of 3/2/2025": the week start's own calendar day.
QString weekLine(const LeaderboardData& board);

// One row of the full list: the rank's trophy (or "#4"), the name, what the player studied, and
// the points; the current user's row raised and tinted.
class LeaderboardTile : public QWidget {
public:
    LeaderboardTile(const LeaderboardEntry& entry, bool isCurrentUser, QWidget* parent = nullptr);

    bool isCurrentUser() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_current;
};

// The team hub's card: the first three of the week and, further down, the user's own row.
class LeaderboardCompact : public QWidget {
public:
    LeaderboardCompact(const LeaderboardData& board, std::optional<QString> currentUserId,
        std::function<void()> onViewAll, QWidget* parent = nullptr);

    // The rows shown, in order, with the user's own row last when it was added below a divider.
    const std::vector<LeaderboardEntry>& shownRows() const { return m_rows; }
    bool hasOwnRowBelow() const { return m_ownBelow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LeaderboardEntry> m_rows;
    bool m_ownBelow = false;
};

} // namespace gamification
} // namespace velmora
