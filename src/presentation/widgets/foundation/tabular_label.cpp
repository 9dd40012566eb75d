/*
 * Replaces the label's measuring and painting with TabularDigits, so that the size asked for and
 * the digits drawn agree.
 */
#include "presentation/widgets/foundation/tabular_label.h"

#include "presentation/painting/tabular_digits.h"

#include <QPainter>

#include <cmath>

namespace velmora {

TabularLabel::TabularLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

QSize TabularLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Rounded up below, so a fractional width such as 30.2 gets 31 pixels and the last digit is
    // not cut.
    const double width = TabularDigits::width(font(), text());
    return { int(std::ceil(width)) + m.left() + m.right(),
        fontMetrics().height() + m.top() + m.bottom() };
}

void TabularLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    TabularDigits::draw(painter, QRectF(contentsRect()), int(alignment()), text());
}

} // namespace velmora
