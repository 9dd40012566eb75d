#pragma once

#include "core/animation/curves.h"
#include "core/async/scheduler.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace velmora {

// The values a `Tweened` moves: geometry and colour (another value type gives a `lerp` of its
// own in its namespace).
namespace tween {
inline double lerp(double a, double b, double t)
{
    return lerpDouble(a, b, t);
}
inline int lerp(int a, int b, double t)
{
    return int(std::lround(lerpDouble(a, b, t)));
}
inline QPoint lerp(const QPoint& a, const QPoint& b, double t)
{
    return { lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t) };
}
inline QSize lerp(const QSize& a, const QSize& b, double t)
{
    return { lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t) };
}
inline QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return { lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t) };
}
inline QSizeF lerp(const QSizeF& a, const QSizeF& b, double t)
{
    return { lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t) };
}
inline QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return { lerp(a.topLeft(), b.topLeft(), t), lerp(a.size(), b.size(), t) };
}
inline QRect lerp(const QRect& a, const QRect& b, double t)
{
    return { lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
        lerp(a.height(), b.height(), t) };
}
// Every channel, alpha included.
QColor lerp(const QColor& a, const QColor& b, double t);

// Whether the theme asks for reduced motion now: moves then jump to their end.
bool motionReduced();
} // namespace tween

// A value that moves to each new target over its duration along an easing curve, driven by the
// current Scheduler's ticker (so a VirtualScheduler drives it in tests). Under Reduce Motion it
// jumps at once. `onChanged` hears every change of the value, the last one at the target.
// Dropping it stops the move. UI thread.
template<typename T> class Tweened {
public:
    using Milliseconds = Scheduler::Milliseconds;

    explicit Tweened(T initial, Milliseconds duration, Cubic curve = Curves::easeInOut)
        : m_value(initial)
        , m_from(initial)
        , m_target(initial)
        , m_duration(duration)
        , m_curve(curve)
    {
    }
    Tweened(const Tweened&) = delete;
    Tweened& operator=(const Tweened&) = delete;
    ~Tweened()
    {
        *m_alive = false;
        m_ticker.cancel();
    }

    const T& value() const { return m_value; }
    const T& target() const { return m_target; }
    bool isAnimating() const { return m_ticker.isActive(); }
    Milliseconds duration() const { return m_duration; }
    void setDuration(Milliseconds duration) { m_duration = duration; }
    void setCurve(Cubic curve) { m_curve = curve; }
    void onChanged(std::function<void()> listener) { m_onChanged = std::move(listener); }

    // Moves from where it is now to `target`; the same target again leaves the running move be.
    void animateTo(const T& target)
    {
        if (target == m_target)
            return;
        animate(m_value, target);
    }
    // Moves from `from` to `target`, from the start.
    void animate(const T& from, const T& target)
    {
        m_ticker.cancel();
        m_from = from;
        m_target = target;
        if (m_duration.count() <= 0 || tween::motionReduced()) {
            change(target);
            return;
        }
        const auto alive = m_alive;
        const double length
            = double(std::chrono::duration_cast<Scheduler::Microseconds>(m_duration).count());
        m_ticker = Scheduler::current().startTicker(
            [this, alive, length](Scheduler::Microseconds elapsed) {
                if (!*alive)
                    return;
                const double t = std::min(1.0, double(elapsed.count()) / length);
                if (t >= 1.0)
                    m_ticker.cancel();
                // A value type of another namespace brings its own `lerp`, found beside it.
                using tween::lerp;
                change(t >= 1.0 ? m_target : lerp(m_from, m_target, m_curve.transform(t)));
            });
        // Under way before the first change is heard: a listener waiting for the end tells the
        // start from it.
        change(from);
    }
    // Stops any move and sets the value.
    void jumpTo(const T& value)
    {
        m_ticker.cancel();
        m_from = value;
        m_target = value;
        change(value);
    }

private:
    void change(const T& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        if (m_onChanged)
            m_onChanged();
    }

    T m_value;
    T m_from;
    T m_target;
    Milliseconds m_duration;
    Cubic m_curve;
    TimerHandle m_ticker;
    std::function<void()> m_onChanged;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
