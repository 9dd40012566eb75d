/*
 * Draws a raised disc with a busy ring as its child, hidden until a refresh runs. setRunning keeps
 * showing the widget and turning the ring together, while placeIn only moves it, so the owner has
 * to call it to position the disc.
 */
#include "presentation/widgets/foundation/pull_refresh_indicator.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include <QPainter>

namespace velmora {

PullRefreshIndicator::PullRefreshIndicator(QWidget* parent)
    : QWidget(parent)
    , m_ring(new BusyRing(kRingDiameter, kStrokeWidth, this))
{
    setObjectName(QStringLiteral("pullRefreshIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    const QSize ring = m_ring->sizeHint();
    // Centres the ring on the 48 px square (the 40 px disc plus 4 px on each side), and so on the
    // disc.
    m_ring->setGeometry(QRect(
        QPoint((width() - ring.width()) / 2, (kMargin * 2 + kDiscDiameter - ring.height()) / 2),
        ring));
    hide();
}

QSize PullRefreshIndicator::sizeHint() const
{
    const int side = kDiscDiameter + 2 * kMargin;
    return { side, side };
}

void PullRefreshIndicator::setRunning(bool running)
{
    if (running) {
        // The colour is taken at each start, so a theme changed since is followed.
        m_ring->setColor(currentTheme().scheme.tertiary);
        show();
        // Siblings created or raised later would otherwise cover it.
        raise();
    } else {
        hide();
    }
    m_ring->setRunning(running);
}

void PullRefreshIndicator::placeIn(const QRect& view)
{
    // Taking the margin off puts the widget at 12 and so its disc at 16, the gap promised.
    move(view.left() + (view.width() - width()) / 2, view.top() + kTopGap - kMargin);
}

void PullRefreshIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc(kMargin, kMargin, kDiscDiameter, kDiscDiameter);
    // A soft shadow below, so that the disc stands out from a ground of its own colour.
    painter.setBrush(QColor(0, 0, 0, 20));
    // Reaches 2.5 px below the disc, within the 4 px margin, so the shadow is not clipped.
    painter.drawEllipse(disc.adjusted(-1, 0, 1, 2.5));
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(disc.adjusted(-0.5, 0, 0.5, 1.2));
    painter.setBrush(currentTheme().scheme.surface);
    painter.drawEllipse(disc);
}

} // namespace velmora
