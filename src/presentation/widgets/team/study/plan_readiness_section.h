#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/team/plan_readiness.h"

#include <QSet>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace velmora {

// The players block of a coach's plan detail: a row per active player with how far they got
// (not studied, watching, check to do, done or right answers), "Ready" where the backend says
// so, and, on plans with exercises, a nudge to assign positions to those without one. Takes no
// space while the team or its members are not known or there are no active players. `onNavigate`
// gets the location the nudge leads to. UI thread.
class PlanReadinessSection : public HolderWidget {
public:
    PlanReadinessSection(state::ProviderContainer& container, QString planId, bool exercisesApply,
        std::function<void(const QString&)> onNavigate, QWidget* parent = nullptr);

    const std::vector<PlayerLine>& lines() const { return m_lines; }
    // Players without a position (0 without exercises or while positions load).
    int64_t nudgeCount() const { return m_nudge; }

    // The subtitle of a player's row.
    static QString subtitleOf(const PlayerLine& line, bool exercisesApply);

protected:
    void rebuild() override;

private:
    void clear();

    QString m_planId;
    bool m_exercisesApply;
    std::function<void(const QString&)> m_onNavigate;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    std::vector<PlayerLine> m_lines;
    int64_t m_nudge = 0;
    QSet<QString> m_watchedTeams;
};

} // namespace velmora
