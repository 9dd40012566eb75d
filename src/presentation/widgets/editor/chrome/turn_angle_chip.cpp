/*
 * Shows an angle as a pill that is as wide as its text. setAngle stores the angle, fixes the size
 * again from sizeHint and repaints. sizeHint and paintEvent use the same font, label and pixel
 * offsets, so a change to one has to be made in the other.
 */
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"

#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "presentation/painting/tabular_digits.h"

#include "presentation/theme/theme_host.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora {

TurnAngleChip::TurnAngleChip(double angle, QWidget* parent)
    : QWidget(parent)
    , m_angle(angle)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QString TurnAngleChip::label(double angle)
{
    // The sign is dropped because the glyph shows the direction: both 1.5 and -1.5 radians are
    // 85.94 degrees and read 86.
    const double degrees = std::abs(angle) * 180 / std::numbers::pi;
    return QString::number(static_cast<long long>(std::round(degrees))) + QChar(0x00B0);
}

void TurnAngleChip::setAngle(double angle)
{
    m_angle = angle;
    setFixedSize(sizeHint());
    update();
}

QFont TurnAngleChip::labelFont() const
{
    return currentTheme().texts.labelLarge.font();
}

QSize TurnAngleChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Left margin 10, glyph 16, gap 4, text, right margin 10. The text therefore starts at 30 in
    // paintEvent and takes the width less 40.
    const double width = 10 + 16 + 4 + TabularDigits::width(labelFont(), label(m_angle)) + 10;
    const double height = 5 + std::max(16.0, metrics.height()) + 5;
    return { int(std::ceil(width)), int(std::ceil(height)) };
}

void TurnAngleChip::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = EditorChrome::inverseSurface(scheme);
    fill.setAlphaF(0.92f);
    QPainterPath pill;
    // A radius of half the height turns both ends into half circles.
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, fill);
    const QColor ink = EditorChrome::onInverseSurface(scheme);
    paintIcon(painter, QRectF(10, (height() - 16) / 2.0, 16, 16), glyph(), ink, 16);
    painter.setFont(labelFont());
    painter.setPen(ink);
    TabularDigits::draw(painter, QRectF(30, 0, width() - 40, height()),
        Qt::AlignLeft | Qt::AlignVCenter, label(m_angle));
}

} // namespace velmora
