#pragma once

#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace velmora {

// The guided-tour overlay over one screen: a veil with the current stop's control cut out, the
// stop's bubble (title, text, Previous and Next) beside it and one floating widget for the whole
// tour. It runs one sequence of keys at a time, passing over keys without a laid-out control,
// and tells its owner of each step, the finish and a dismissal. A tap on the veil moves on; a
// vertical drag on it goes to the drag handlers while they are set. UI thread.
class TourOverlay : public QWidget {
public:
    using LinkedHighlight = TourLinkedHighlight;
    struct Hooks {
        std::function<void(std::optional<int> step, const QString& key)> onStepStart;
        std::function<void()> onFinish;
        std::function<void(const QString& key)> onDismiss;
        // In the overlay's coordinates; none passes the key over, unless the key waits.
        std::function<std::optional<QRect>(const QString& key)> targetRect;
        // Whether a key without a rectangle waits for its control (on a hidden tab) rather
        // than being passed over; the overlay then hides and tells `onWait`.
        std::function<bool(const QString& key)> waits;
        std::function<void(int step, const QString& key)> onWait;
        std::function<std::optional<ResolvedStop>(const QString& key)> stopFor;
        // The key's linked targets, lit beside its stop's own.
        std::function<std::vector<LinkedHighlight>(const QString& key)> linkedTargets;
        // A tap on an unblocked highlight.
        std::function<void(const QString& key)> onTargetTap;
        // Previous on a stop whose sequence can step back.
        std::function<void()> onStepBack;
        // Escape: the user skips the tour (without it Escape dismisses the overlay).
        std::function<void()> onSkip;
        std::function<QWidget*(QWidget* parent)> floating;
        std::function<PillPlacement()> floatingPlacement;
    };
    struct DragHandlers {
        std::function<void()> start;
        std::function<void(int dy)> update; // total movement since the start
        std::function<void(double velocity)> end; // pixels per second
        std::function<void()> cancel;
    };

    TourOverlay(QWidget* screen, Hooks hooks);

    void startSequence(const QStringList& keys);
    void dismiss();
    void next();
    void previous();
    // Measures the current stop's control again and redraws the highlight.
    void remeasure();

    const QStringList& sequence() const { return m_keys; }
    // The step shown now, none while hidden.
    std::optional<int> currentStep() const;
    std::optional<QString> currentKey() const;
    std::optional<QRect> highlight() const;
    // The current stop's linked targets, padded; empty while hidden.
    std::vector<LinkedHighlight> linkedHighlights() const;
    QWidget* bubble() const { return m_bubble; }
    QWidget* floatingWidget() const { return m_floating; }
    void setDragHandlers(std::optional<DragHandlers> handlers);
    bool catchesDrags() const { return m_drag.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape skips the tour, Return and the right arrow go on as Next, the left arrow goes
    // back as Previous, each only where the stop shows that button.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(int step);
    // The Previous button's step: back in the sequence, or the sequence's own step back.
    void stepBack();
    bool waits(const QString& key) const { return m_hooks.waits && m_hooks.waits(key); }
    bool laidOut(const QString& key) const { return m_hooks.targetRect && m_hooks.targetRect(key); }
    void place();
    void buildBubble(const ResolvedStop& stop);
    QRectF paddedHighlight() const;
    // The veil's hole: the padded highlight and every linked target, each in its shape.
    QPainterPath holes() const;
    bool onHighlight(QPoint at) const;
    void followCursor(QPoint at);

    QPointer<QWidget> m_screen;
    Hooks m_hooks;
    QStringList m_keys;
    int m_step = -1;
    std::optional<ResolvedStop> m_stop;
    QWidget* m_bubble;
    QLabel* m_title;
    QLabel* m_text;
    QWidget* m_buttons;
    QHBoxLayout* m_buttonRow;
    QWidget* m_floating = nullptr;
    std::optional<DragHandlers> m_drag;
    std::optional<QPoint> m_pressAt;
    bool m_dragging = false;
    Scheduler::Microseconds m_lastMoveTime {};
    int m_lastDy = 0;
    double m_velocity = 0.0;
};

} // namespace velmora
