#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QPushButton>

#include <functional>

namespace velmora {

// The fire count of a card's bottom band: a pill of the flame and the count, orange-bordered
// when the user's fire is on the post. A tap pops it (1.0 to 1.2 and back, 150 ms each way) and
// calls the click at once. It paints itself: the band it lies on records it as a picture, and
// `onFrame` tells the band that the drawing moved on.
class FireChip : public QPushButton {
public:
    static constexpr double kPopScale = 1.2;

    explicit FireChip(QWidget* parent = nullptr);

    void setCount(int64_t count, bool active);
    bool isActive() const { return m_active; }
    // The scale the pill is drawn at now.
    double scale() const;
    void setOnFrame(std::function<void()> onFrame) { m_onFrame = std::move(onFrame); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The pill at rest, unscaled.
    QSize pillSize() const;
    // The pill at rest, inside the room kept for its pop.
    QRectF pillRect() const;
    void frame();

    bool m_active = false;
    AnimationController m_pop { AnimationController::Milliseconds { 150 } };
    Subscription m_tick;
    Subscription m_status;
    std::function<void()> m_onFrame;
};

} // namespace velmora
