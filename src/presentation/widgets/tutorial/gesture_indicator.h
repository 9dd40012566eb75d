#pragma once

#include "core/async/scheduler.h"
#include "presentation/widgets/tutorial/gesture_type.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmora {

// A small looping cue of the gesture a tutorial asks for (tap, double tap, long press, drag,
// swipe, pinch): the gesture's vector animation file, tinted in one colour inside a square of
// `size` logical pixels, optionally mirrored left to right. The loop runs on the current
// Scheduler's ticker while the widget is shown; where the file cannot be loaded, or motion is
// reduced, a still icon at 60 % of the square stands in. It lets the pointer through, so the
// control under it stays usable. UI thread.
class GestureIndicator : public QWidget {
public:
    static constexpr QRgb kDefaultColor = 0xFFE040FB;
    // One round of a cue whose file gives no length of its own.
    static constexpr Scheduler::Milliseconds kLoopDuration { 1600 };

    // The animation file of `gesture`, under the packaged assets.
    static QString assetPath(tutorial::GestureType gesture);
    // Where the files are read from (":/", the packaged assets, unless a test moves it); the
    // files are read again after a move.
    static void setAssetRoot(const QString& root);
    // Whether the file of `gesture` was read and holds an animation.
    static bool hasAnimation(tutorial::GestureType gesture);
    // One round of `gesture`'s loop: its file's length.
    static Scheduler::Milliseconds loopDuration(tutorial::GestureType gesture);

    explicit GestureIndicator(tutorial::GestureType gesture, int size = 96, bool flip = false,
        std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    ~GestureIndicator() override;

    tutorial::GestureType gesture() const { return m_gesture; }
    void setGesture(tutorial::GestureType gesture);
    int indicatorSize() const { return m_size; }
    // Also resizes the widget to `size` x `size`.
    void setIndicatorSize(int size);
    bool isFlipped() const { return m_flip; }
    void setFlip(bool flip);
    QColor color() const { return m_color; }
    // None restores the default purple.
    void setColor(std::optional<QColor> color);

    // The still icon is shown instead of the loop.
    bool showsIcon() const;
    // Where the loop is now, from 0 up to (not including) 1; 0 while it does not run.
    double phase() const { return m_phase; }

    // One moment (`phase` 0 to 1) of `gesture`'s loop, filling `square`; the icon when its
    // file cannot be loaded.
    static void paintCue(QPainter& painter, const QRectF& square, tutorial::GestureType gesture,
        double phase, const QColor& color, bool flip);
    // The still icon of `gesture`, 0.6 x the square's side, centred in `square`.
    static void paintIcon(QPainter& painter, const QRectF& square, tutorial::GestureType gesture,
        const QColor& color, bool flip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startLoop();
    void stopLoop();

    tutorial::GestureType m_gesture;
    int m_size;
    bool m_flip;
    QColor m_color;
    double m_phase = 0.0;
    TimerHandle m_ticker;
};

} // namespace velmora
