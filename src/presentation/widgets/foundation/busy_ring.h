#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace velmora {

// The one busy indicator of the app: an arc of three quarters of a circle `diameter` pixels wide,
// turning on the scheduler's ticker while it is shown (a still arc when the theme reduces
// motion), in the theme's primary colour unless given another. UI thread.
class BusyRing : public QWidget {
public:
    explicit BusyRing(int diameter, double strokeWidth, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // A ring that is not running holds still where it is; a new ring runs.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    bool isTurning() const { return m_turn.isAnimating(); }
    // The start of the arc in degrees: 0 at three o'clock, growing clockwise.
    double angle() const { return 360.0 * m_turn.value(); }
    int diameter() const { return m_diameter; }
    double strokeWidth() const { return m_strokeWidth; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    int m_diameter;
    double m_strokeWidth;
    std::optional<QColor> m_color;
    bool m_running = true;
    AnimationController m_turn { AnimationController::Milliseconds { 1000 } };
    Subscription m_listener;
};

// Shows `button` busy or not: while busy it keeps the width it had, is disabled and shows a
// ring in the label's colour in place of its label and icon, which come back when it is not.
// The ring's stroke is `strokeWidth`, or an eighth of the diameter (at least 2) when not given.
void setButtonBusy(QAbstractButton* button, bool busy, int diameter = 16,
    std::optional<double> strokeWidth = std::nullopt);
// The same with the label kept: the ring stands where the icon was, the button disabled.
void setButtonIconBusy(QAbstractButton* button, bool busy, int diameter = 16);
// The ring a busy button shows, or null.
BusyRing* buttonBusyRing(const QAbstractButton* button);

} // namespace velmora
