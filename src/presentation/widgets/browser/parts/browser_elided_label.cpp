/*
 * Draws one line of text cut to the widget's current width. Painting and the tooltip choice both
 * go through shownText(), so the full text is offered exactly when the drawn line differs from it.
 */
#include "presentation/widgets/browser/parts/browser_elided_label.h"

#include "presentation/widgets/browser/parts/browser_paint.h"

#include <QPainter>

namespace velmora {

BrowserElidedLabel::BrowserElidedLabel(QString text, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    // Ignored lets a layout give the label whatever width is left; Fixed holds its height at the
    // one font line from sizeHint().
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString BrowserElidedLabel::shownText() const
{
    return browserElided(m_text, font(), width());
}

void BrowserElidedLabel::setColor(QColor color)
{
    m_color = std::move(color);
    update();
}

QSize BrowserElidedLabel::sizeHint() const
{
    return { 0, fontMetrics().height() };
}

QSize BrowserElidedLabel::minimumSizeHint() const
{
    return sizeHint();
}

void BrowserElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void BrowserElidedLabel::resizeEvent(QResizeEvent*)
{
    setToolTip(shownText() == m_text ? QString() : m_text);
}

} // namespace velmora
