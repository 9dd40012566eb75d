#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/team/plan_study_models.h"
#include "data/models/training_plan_models.h"

#include "core/date_time.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace velmora {

// What the player's study card shows of a plan: the kicker, name, ring, progress and action.
struct PlanStudyHeroValues {
    int64_t done = 0;
    int64_t total = 0;
    double progress = 0.0;
    bool upcoming = false;
    QString kicker;
    QString name;
    QString action;
    QString progressText;
    QString date; // "MMMEd" of the stored time; empty when not scheduled

    static PlanStudyHeroValues of(
        const TrainingPlan& plan, const std::optional<StudyStanding>& standing, DateTime now);
};

// The player home's card of the plan to study now; a press anywhere on it, or its button,
// calls `onOpen`. Screen readers read it as one button. UI thread.
class PlanStudyHero : public QWidget {
public:
    PlanStudyHero(const TrainingPlan& plan, const std::optional<StudyStanding>& standing,
        std::function<void()> onOpen, DateTime now, QWidget* parent = nullptr);

    const PlanStudyHeroValues& values() const { return m_values; }
    QPushButton* actionButton() const { return m_button; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PlanStudyHeroValues m_values;
    std::function<void()> m_onOpen;
    QPushButton* m_button = nullptr;
};

// The next published sessions of the current team after the first (the hero shows that one):
// the 2nd to the 4th, by scheduled time; `onOpen` gets the plan detail's location. Nothing
// without a team, on a failed list or with fewer than two sessions. UI thread.
class UpcomingSessionsStrip : public HolderWidget {
public:
    UpcomingSessionsStrip(state::ProviderContainer& container,
        std::function<void(const QString&)> onOpen, QWidget* parent = nullptr);

    // Published, scheduled later than six hours before `now`, earliest first, past the first.
    static std::vector<TrainingPlan> selectUpcoming(
        const std::vector<TrainingPlan>& plans, DateTime now);
    const std::vector<TrainingPlan>& shown() const { return m_shown; }

protected:
    void rebuild() override;

private:
    std::function<void(const QString&)> m_onOpen;
    QWidget* m_content = nullptr;
    std::vector<TrainingPlan> m_shown;
};

} // namespace velmora
