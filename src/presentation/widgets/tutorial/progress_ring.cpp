/*
 * Draws a small progress ring with its count in the middle. Each repaint turns the stored counts
 * and the current theme into a painter value, which draws the track and then the arc over it, and
 * the widget puts the text on top. Nothing is cached between paints, so new counts or colours show
 * at the next repaint.
 */
#include "presentation/widgets/tutorial/progress_ring.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

double fractionOf(int completed, int total)
{
    if (total < 1)
        return 0.0;
    // Converted before dividing, since whole numbers would give 0 for 3 of 7 instead of about
    // 0.43; 9 of 7 is cut to 1.
    return std::clamp(double(completed) / double(total), 0.0, 1.0);
}

void ProgressRingPainter::paint(QPainter& painter, double side) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the stroke falls outside it: side 44 and stroke 4 give
    // a 40 pixel square at 2,2, and the ring's outer edge meets the widget's.
    const double inset = strokeWidth / 2.0;
    const QRectF area(inset, inset, side - strokeWidth, side - strokeWidth);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(trackColor, strokeWidth));
    painter.drawEllipse(area);
    if (fraction > 0.0) {
        const double sweep = std::min(fraction, 1.0);
        QPen arc(progressColor, strokeWidth);
        arc.setCapStyle(sweep < 1.0 ? Qt::RoundCap : Qt::FlatCap);
        painter.setPen(arc);
        // Sixteenths of a degree; negative sweeps run clockwise.
        painter.drawArc(area, 90 * 16, -int(std::lround(sweep * 360.0 * 16.0)));
    }
    painter.restore();
}

ProgressRing::ProgressRing(
    int completed, int total, QString semanticLabel, int size, double strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_completed(completed)
    , m_total(total)
    , m_size(size)
    , m_strokeWidth(strokeWidth)
{
    setObjectName(QStringLiteral("progress_ring"));
    setAccessibleName(semanticLabel);
    setFixedSize(size, size);
}

void ProgressRing::setProgress(int completed, int total)
{
    m_completed = completed;
    m_total = total;
    update();
}

QString ProgressRing::centreText() const
{
    // std::clamp needs an upper bound no lower than 0, so a negative total counts as 0 and reads
    // "0/0".
    const int total = std::max(m_total, 0);
    return QString::number(std::clamp(m_completed, 0, total)) + u'/' + QString::number(total);
}

ProgressRingPainter ProgressRing::ringPainter() const
{
    const AppTheme& theme = currentTheme();
    const QColor text = theme.scheme.onSurface;
    const QColor surface = theme.scheme.surface;
    // A faint tint of the text colour over the surface: white 1.0 with black 0.0 gives 0.88 per
    // channel.
    const auto mix = [](double a, double b) { return a * 0.88 + b * 0.12; };
    const QColor track = QColor::fromRgbF(float(mix(surface.redF(), text.redF())),
        float(mix(surface.greenF(), text.greenF())), float(mix(surface.blueF(), text.blueF())));
    return { fractionOf(m_completed, m_total), track, theme.accent(), m_strokeWidth };
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ringPainter().paint(painter, m_size);
    // The count, bold, shrunk until it fits 6 pixels inside the ring.
    const QString label = centreText();
    const double room = m_size - 2.0 * (m_strokeWidth + 6.0);
    QFont font = painter.font();
    font.setBold(true);
    int pixels = std::max(6, m_size / 4);
    // Size 44 and stroke 4 leave 24 pixels of room and start at 11; the floor of 6 is taken
    // without measuring.
    for (; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(label) <= room)
            break;
    }
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(currentTheme().scheme.onSurface);
    painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, label);
}

} // namespace velmora
