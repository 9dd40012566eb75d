#pragma once

#include "presentation/widgets/common/painted_parts.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace velmora {

// The keyframe marks behind a seek bar: a short vertical line per position (a fraction of the
// bar, clamped), `inset` pixels kept free at each end; nothing when no span is left.
void paintTimelineTicks(
    QPainter& painter, QSizeF size, const std::vector<double>& positions, double inset);

// The one-frame step's icon of size `size` with its top left at `topLeft`: the play arrow, a
// step mark over it and a small "1" at the top right.
void paintPlayOneFrameIcon(QPainter& painter, QPointF topLeft, double size, const QColor& color);
// The same icon for a button: `size` pixels square, drawn at twice that for doubled screens.
QIcon playOneFrameIcon(int size, const QColor& color);

// "1×", "0.5×": whole speeds without a fraction.
QString speedLabel(double speed);

// The player's control bar, 48 px high: play or pause, the one-frame step, the seek bar with
// its keyframe marks, the speed, the paths toggle and the keyframe counter. It holds no state of
// its own: the player sets its values and hears its operations. Play, one-frame, speed and the
// seek bar work only with more than one sample; the paths toggle always. UI thread.
class StrategyPlayerControls : public QWidget, public PaintedParts {
public:
    struct Values {
        int frame = 0;
        int sampleCount = 0;
        int keyframeCount = 1;
        int keyframe = 0; // the keyframe shown at `frame`
        std::vector<double> ticks {};
        bool isPlaying = false;
        double speed = 1.0;
        bool showPaths = false;
    };
    struct Operations {
        std::function<void()> togglePlay, playOneFrame, cycleSpeed, togglePaths;
        std::function<void()> seekStart;
        std::function<void(double)> seek;
        std::function<void()> seekEnd;
    };
    enum Part { playPart, oneFramePart, seekPart, speedPart, pathsPart, counterPart, partCount };

    StrategyPlayerControls(Operations operations, QWidget* parent = nullptr);

    void setValues(Values values);
    const Values& values() const { return m_values; }
    bool enabled() const { return m_values.sampleCount > 1; }
    // The seek bar's value: the frame over the last sample, 0 without two samples.
    double seekValue() const;
    QRect partRect(int part) const;
    QString partName(int part) const;

    int paintedPartCount() const override { return partCount; }
    QString paintedPartName(int index) const override { return partName(index); }
    QRect paintedPartRect(int index) const override { return partRect(index); }
    bool paintedPartEnabled(int index) const override;

    QSize sizeHint() const override { return { 320, 48 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double seekValueAt(double x) const;

    Operations m_operations;
    Values m_values;
    bool m_seeking = false;
};

} // namespace velmora
