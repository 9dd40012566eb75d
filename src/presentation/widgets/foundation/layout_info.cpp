/*
 * Turns a widget's window or a given area into a width class, and from that derives side paddings
 * and a centred column. ContentColumn feeds its own width through LayoutInfo::from for its
 * padding, and both its resizing and its height go through childRectFor, so they agree on the
 * child's width.
 */
#include "presentation/widgets/foundation/layout_info.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
QSizeF windowSize(const QWidget* widget)
{
    if (widget && widget->window())
        return QSizeF(widget->window()->size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return QSizeF(screen->size());
    return QSizeF(1280, 800);
}
} // namespace

LayoutInfo LayoutInfo::of(const QWidget* widget)
{
    return LayoutInfo { windowSize(widget) };
}

LayoutInfo LayoutInfo::from(QSizeF available, const QWidget* widget)
{
    const QSizeF window = windowSize(widget);
    // Replaces infinities and NaN only; zero and negative bounds pass through unchanged.
    const auto bounded
        = [](double value, double fallback) { return std::isfinite(value) ? value : fallback; };
    return LayoutInfo { QSizeF(
        bounded(available.width(), window.width()), bounded(available.height(), window.height())) };
}

WidthClass LayoutInfo::widthClass() const
{
    const double width = size.width();
    if (width < 600)
        return WidthClass::compact;
    if (width < 840)
        return WidthClass::medium;
    if (width < 1200)
        return WidthClass::expanded;
    return WidthClass::large;
}

bool LayoutInfo::isPhone() const
{
    // Goes by the shorter side, so a 900 by 500 window is a phone although its width class is
    // expanded.
    return std::min(size.width(), size.height()) < 600;
}

double sidePaddingFor(WidthClass widthClass)
{
    return widthClass == WidthClass::expanded || widthClass == WidthClass::large ? 24 : 16;
}

double scrollContentInset(WidthClass screenClass, double extent, double maxWidth)
{
    // With an expanded screen, extent 1000 and maxWidth 720 this gives 24 + 140 = 164 on each
    // side, leaving 672 for the content.
    return sidePaddingFor(screenClass) + (extent > maxWidth ? (extent - maxWidth) / 2 : 0.0);
}

ContentColumn::ContentColumn(QWidget* child, double maxWidth, bool padded, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_maxWidth(maxWidth)
    , m_padded(padded)
{
    m_child->setParent(this);
}

QRect ContentColumn::childRectFor(const QSize& size) const
{
    const LayoutInfo info = LayoutInfo::from(QSizeF(size), this);
    const double padding = m_padded ? sidePaddingFor(info.widthClass()) : 0;
    const double column = std::min(m_maxWidth, double(size.width()));
    // For a padded column 1000 wide with maxWidth 720: left is 140 + 24 = 164 and width 720 - 48 =
    // 672.
    const double left = (size.width() - column) / 2 + padding;
    const double width = std::max(0.0, column - 2 * padding);
    return QRect(int(std::lround(left)), 0, int(std::lround(width)), size.height());
}

void ContentColumn::resizeEvent(QResizeEvent* event)
{
    m_child->setGeometry(childRectFor(event->size()));
}

QSize ContentColumn::sizeHint() const
{
    return m_child->sizeHint();
}

int ContentColumn::heightForWidth(int width) const
{
    // The height of 0 is harmless here, as the child's width depends on the given width alone.
    return m_child->heightForWidth(childRectFor(QSize(width, 0)).width());
}

} // namespace velmora
