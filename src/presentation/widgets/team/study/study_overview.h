#pragma once

#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/team/study/flow/study_flow_page.h"

#include "data/models/team/plan_study_models.h"
#include "data/models/training_plan_models.h"

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <set>

class QLabel;
class QToolButton;

namespace velmora {

// The route as one row of segments: done steps in the accent, the current one white, the rest
// faint; 3 px between the steps of one block, 9 px where a new block starts.
class StudyProgressBar : public QWidget {
public:
    StudyProgressBar(StudyRoute route, std::optional<PlanStudyProgress> progress,
        const StudyStep* current, QWidget* parent = nullptr);

    void setState(
        StudyRoute route, std::optional<PlanStudyProgress> progress, const StudyStep* current);
    // The segments' rectangles within `width`.
    static std::vector<QRectF> segmentsFor(const StudyRoute& route, double width);
    QSize sizeHint() const override { return { 200, 4 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudyRoute m_route;
    std::optional<PlanStudyProgress> m_progress;
    const StudyStep* m_current = nullptr;
};

// Up and down arrows for mouse users; no space at all after a touch, back on a mouse press.
// An arrow without its action is disabled; with neither action nothing shows.
class StudyFeedNav : public QWidget {
public:
    StudyFeedNav(QWidget* parent = nullptr);
    void setActions(std::function<void()> previous, std::function<void()> next);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

private:
    void follow();

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    std::function<void()> m_previous;
    std::function<void()> m_next;
    Subscription m_pointer;
};

// A nodding pill telling how to reach the next play: the arrow key for a mouse user, a swipe
// after a touch.
class StudySwipeHint : public QWidget {
public:
    explicit StudySwipeHint(QWidget* parent = nullptr);
    QString text() const;
    // The icon's offset from its place, in its own heights (negative is up).
    double iconShift() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QLabel* m_label = nullptr;
    AnimationController m_nod { AnimationController::Milliseconds { 900 } };
    Subscription m_nodTick;
    Subscription m_pointer;
};

// Before the feed: the plan, when it takes place, the stage, the route's progress, objectives
// and description, every section and step (a tap opens the feed there), and one main button
// whose label follows the stage.
class StudyOverview : public HolderWidget {
public:
    StudyOverview(state::ProviderContainer& container, QString planId, TrainingPlan plan,
        StudyRoute route, std::optional<PlanStudyProgress> progress, StudyStage stage,
        std::function<void(int stop)> onOpen, std::function<void()> onAction,
        std::function<void()> onClose, QWidget* parent = nullptr);

    // The main button's label for a stage and progress.
    static QString actionLabel(
        StudyStage stage, const StudyRoute& route, const PlanStudyProgress* progress);
    // The plan's time (local, "MMMEd HH:mm") and minutes, " · " between.
    static QString whenLine(const TrainingPlan& plan);

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_planId;
    TrainingPlan m_plan;
    StudyRoute m_route;
    std::optional<PlanStudyProgress> m_progress;
    StudyStage m_stage;
    std::function<void(int)> m_onOpen;
    std::function<void()> m_onAction;
    std::function<void()> m_onClose;
    QWidget* m_body = nullptr;
    std::set<int64_t> m_watched; // entry indices whose items are watched
};

} // namespace velmora
