#pragma once

#include "core/async/scheduler.h"
#include "core/subscription.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "presentation/widgets/tutorial/gesture_type.h"

class QPainter;

namespace velmora {

// Where the field guide draws its hint, in canvas pixels: a point to act on, optionally the end
// of a drag, or a looping gesture centred on the start.
struct TutorialFieldCue {
    QPointF start;
    std::optional<QPointF> end;
    std::optional<tutorial::GestureType> gestureType;
    friend bool operator==(const TutorialFieldCue&, const TutorialFieldCue&) = default;
};

// Moving a cue's free points (spots on the field, not objects) clear of the tool rail on the left
// and the guidance panel at the bottom, with a 46 px margin. Pure functions; any thread.
namespace tutorial_field_guide {

inline constexpr double keepOutMargin = 46.0;

// Right of the rail when the point is beside it, but never nearer the canvas's right edge
// than the margin.
QPointF slideClearOfRail(QPointF point, const std::optional<QRectF>& rail, double canvasWidth);
// Above the panel when the point is over it, never above the margin.
QPointF liftClearOfPanel(QPointF point, const std::optional<QRectF>& panel);
QPointF keepSpotClear(QPointF point, QSizeF canvas, const std::optional<QRectF>& panel,
    const std::optional<QRectF>& rail);
// A drag whose two ends are free moves as one piece, so it keeps its shape.
TutorialFieldCue keepCueClear(const TutorialFieldCue& cue, bool startIsFree, QSizeF canvas,
    bool endIsFree, const std::optional<QRectF>& panel, const std::optional<QRectF>& rail);

// The side of the looping gesture over a guide of this size.
double gestureSizeFor(QSizeF guide);

} // namespace tutorial_field_guide

// The lesson's hint over the field canvas: a pulsing ring where the user should act, a dashed
// path with an arrowhead and a travelling dot for a drag, or a looping gesture mark. It asks for
// its cue on every paint, so it follows the objects of the frame without being rebuilt, and runs
// a 1600 ms clock while shown. With animations turned off the clock stands still (at 0.45 when it
// was running, at 0 when it never ran) and no ticker runs; a theme change sets it up again.
// Never takes pointer input. UI thread.
class TutorialFieldGuide : public QWidget {
public:
    static constexpr Scheduler::Milliseconds period { 1600 };
    // Where a running clock stops when animations are turned off.
    static constexpr double stillClock = 0.45;

    using CueSource = std::function<std::optional<TutorialFieldCue>()>;
    TutorialFieldGuide(CueSource cue, QColor color, double radius, QWidget* parent);
    ~TutorialFieldGuide() override;

    // The clock's value, 0 to 1.
    double clock() const { return m_clock; }
    bool clockRunning() const { return m_ticker.isActive(); }
    // Paints the guide for clock value `t` (tests and the widget's own paint).
    void paintGuide(QPainter& painter, double t) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTarget(QPainter& painter, QPointF centre, bool withPath, double t) const;
    void paintDragPath(QPainter& painter, QPointF from, QPointF to, double t) const;
    // Starts or stops the clock for the current motion setting while shown.
    void applyMotion();

    CueSource m_cue;
    QColor m_color;
    double m_radius;
    double m_clock = 0.0;
    TimerHandle m_ticker;
    Subscription m_theme;
};

} // namespace velmora
