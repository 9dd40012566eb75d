#pragma once

#include <QWidget>

namespace velmora {

class BusyRing;

// What every pull to refresh shows while its refresh runs: the busy ring in the tertiary colour,
// stroke 2.5, turning on a raised disc in the surface colour, centred across the view near its
// top. Hidden until `setRunning(true)`; lets the pointer through. UI thread.
class PullRefreshIndicator : public QWidget {
public:
    static constexpr int kDiscDiameter = 40;
    static constexpr int kRingDiameter = 18;
    static constexpr double kStrokeWidth = 2.5;
    // Room around the disc for its shadow.
    static constexpr int kMargin = 4;
    // From the top of the view to the top of the disc.
    static constexpr int kTopGap = 16;

    explicit PullRefreshIndicator(QWidget* parent);

    void setRunning(bool running);
    BusyRing* ring() const { return m_ring; }
    // Centres it across `view`, a rectangle in the parent's coordinates, `kTopGap` down.
    void placeIn(const QRect& view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusyRing* m_ring;
};

} // namespace velmora
