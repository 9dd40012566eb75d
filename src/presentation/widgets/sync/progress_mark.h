#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QWidget>

namespace velmora {

// A turning arc in the theme's primary colour, driven by the scheduler's ticker while running.
// UI thread.
class ProgressMark final : public QWidget {
public:
    explicit ProgressMark(int diameter, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return m_turn.isAnimating(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    AnimationController m_turn { AnimationController::Milliseconds { 1000 } };
    Subscription m_listener;
};

} // namespace velmora
