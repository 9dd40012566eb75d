#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace velmora {

// The share of `total` that `completed` is: 0 when `total` is below 1, else clamped to 0..1.
double fractionOf(int completed, int total);

// A ring track with a progress arc from twelve o'clock, clockwise. QtGui only.
struct ProgressRingPainter {
    double fraction = 0.0;
    QColor trackColor;
    QColor progressColor;
    double strokeWidth = 4.0;

    // Paints into the square `side` x `side` at the painter's origin: the arc has round ends
    // while it is partial and flat ends once full.
    void paint(QPainter& painter, double side) const;
    friend bool operator==(const ProgressRingPainter&, const ProgressRingPainter&) = default;
};

// A ring `size` pixels wide with "completed/total" in its middle; screen readers read only the
// semantic label. Colours follow the current theme. UI thread.
class ProgressRing : public QWidget {
public:
    ProgressRing(int completed, int total, QString semanticLabel, int size = 44,
        double strokeWidth = 4.0, QWidget* parent = nullptr);

    void setProgress(int completed, int total);
    // "3/7", the completed count clamped to 0..total.
    QString centreText() const;
    ProgressRingPainter ringPainter() const;
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_completed;
    int m_total;
    int m_size;
    double m_strokeWidth;
};

} // namespace velmora
