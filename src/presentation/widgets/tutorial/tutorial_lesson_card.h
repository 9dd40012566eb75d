#pragma once

#include "core/animation/animation_controller.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace velmora {

// One lesson of the tutorial list, keyed "lesson_" + id: its tile, title (with a "Completed"
// pill once done), description, duration pill and chevron; a tap anywhere runs `onTap`. A
// lesson with learns adds a "What you'll learn" toggle that unfolds them over 200 ms (at once
// when motion is reduced). Keeps no tutorial state. UI thread.
class TutorialLessonCard : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kUnfoldDuration { 200 };

    TutorialLessonCard(
        QString tutorialId, bool completed, std::function<void()> onTap, QWidget* parent = nullptr);
    ~TutorialLessonCard() override;

    bool isExpanded() const { return m_expanded; }
    // The "What you'll learn" toggle; null for a lesson without learns.
    QPushButton* outcomesToggle() const { return m_toggle; }
    // The unfolding list of learns; null for a lesson without learns.
    QWidget* outcomesList() const { return m_outcomes; }
    void toggleExpanded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();

    QString m_id;
    bool m_completed;
    std::function<void()> m_onTap;
    bool m_expanded = false;
    bool m_pressed = false;
    QPushButton* m_toggle = nullptr;
    QWidget* m_outcomes = nullptr;
    QWidget* m_turning = nullptr;
    std::unique_ptr<AnimationController> m_unfold;
    Subscription m_tick;
};

} // namespace velmora
