/*
 * Measures and draws the pill of a filter and turns a click or key press into a request to open
 * its menu. A new entry updates the tooltip, the wanted size and the picture. The layout then asks
 * sizeHint and gives a width, which resizeEvent records as a second limit on the label beside the
 * one set by the owner. labelFits is the single rule for whether the label has room, so measuring
 * and painting agree. Mouse and keyboard both end in open, which passes the pill's global
 * rectangle to the callback.
 */
#include "presentation/widgets/common/filter_pill/filter_pill_trigger.h"

#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace velmora {

namespace {
// With a label 50 wide the full pill takes 10 + 16 + 6 + 50 + 22 + 4 = 108; its height is 2 * 6 +
// 22 = 34.
constexpr int kLeft = 10;
constexpr int kRight = 4;
constexpr int kVertical = 6;
constexpr int kTriggerIcon = 16;
constexpr int kTriggerGap = 6;
constexpr int kArrowSize = 22;

QColor triggerMutedColor(const ColorScheme& scheme)
{
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}
} // namespace

FilterIcon glyphFilterIcon(char32_t codePoint, QColor color)
{
    return [codePoint, color](QPainter& painter, const QRectF& square) {
        // The theme is read at each drawing, so an icon without a colour of its own follows a
        // theme change.
        const QColor shown = color.isValid() ? color : triggerMutedColor(currentTheme().scheme);
        paintIcon(painter, square, codePoint, shown, int(std::lround(square.height())));
    };
}

namespace {

// Whether `widget` is an item of `layout` or of a layout nested in it.
bool holds(const QLayout* layout, const QWidget* widget)
{
    // An item that is no layout gives a null nested layout, which ends the recursion here.
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || holds(item->layout(), widget))
            return true;
    }
    return false;
}

} // namespace

PillTrigger::PillTrigger(QWidget* parent)
    : QWidget(parent)
    , m_availableWidth(std::numeric_limits<double>::infinity())
{
    setObjectName(QStringLiteral("FilterPill"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A layout short of room narrows the pill down to its icon and arrow; the label then goes.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PillTrigger::setEntry(FilterIcon icon, const QString& label, bool active)
{
    m_icon = std::move(icon);
    m_label = label;
    m_active = active;
    // Comes last because the label and the font weight chosen by the active state both change the
    // measured width.
    refresh();
}

double PillTrigger::highlightAmount()
{
    return m_highlight.amount(0, m_active);
}

void PillTrigger::setAvailableWidth(double width)
{
    m_availableWidth = width;
    refresh();
}

void PillTrigger::refresh()
{
    // Only a layout offers a width; a pill placed by hand is sized to what it asks for.
    if (!parentWidget() || !holds(parentWidget()->layout(), this))
        m_allottedWidth = std::numeric_limits<double>::infinity();
    // A label that is hidden for lack of room is offered as the tooltip instead.
    setToolTip(labelShown() ? QString() : m_label);
    updateGeometry();
    update();
}

QFont PillTrigger::labelFont() const
{
    ThemeTextStyle style = currentTheme().texts.labelMedium;
    style.weight = m_active ? 600 : 400;
    // Drawn, and so measured, at the desktop's text size.
    return TextScaler::scaled(style.font(), TextScaler::factorFor(this));
}

bool PillTrigger::labelFits(const QString& label, const QFont& font, double maxWidth)
{
    if (!std::isfinite(maxWidth))
        return true;
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    return maxWidth >= kLeft + kRight + kTriggerIcon + kTriggerGap + width + kArrowSize;
}

bool PillTrigger::labelShown() const
{
    return labelFits(m_label, labelFont(), std::min(m_availableWidth, m_allottedWidth));
}

QSize PillTrigger::minimumSizeHint() const
{
    // 10 + 16 + 22 + 4 = 52: the gap goes together with the label.
    return { kLeft + kTriggerIcon + kArrowSize + kRight, sizeHint().height() };
}

void PillTrigger::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width the layout gave is the room offered; the wanted size stays as it was.
    m_allottedWidth = width();
    setToolTip(labelShown() ? QString() : m_label);
    update();
}

QSize PillTrigger::sizeHint() const
{
    int width = kLeft + kTriggerIcon + kArrowSize + kRight;
    // Asks only about m_availableWidth: if the allotted width counted too, a pill once narrowed
    // would want just 52 and the layout would have no reason to widen it again. Rounding up
    // matters as well: a label of 50.3 needs 108.3, so a hint of 108 would hide it at its own
    // wanted size, while 109 shows it.
    if (labelFits(m_label, labelFont(), m_availableWidth))
        width
            += kTriggerGap + int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(m_label)));
    return { width, kVertical * 2 + kArrowSize };
}

void PillTrigger::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const double radius = std::min(20.0, area.height() / 2);
    const double lit = highlightAmount();
    if (lit > 0) {
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(0.10 * lit);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, radius, radius);
    }
    if (hasFocus()) {
        // Inset by 1 so that the outer half of the 1.5 pen, 0.75, stays within the widget.
        painter.setPen(QPen(theme.scheme.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    double x = kLeft;
    if (m_icon)
        m_icon(painter, QRectF(x, (area.height() - kTriggerIcon) / 2, kTriggerIcon, kTriggerIcon));
    x += kTriggerIcon;
    if (labelShown()) {
        x += kTriggerGap;
        painter.setFont(labelFont());
        painter.setPen(m_active                           ? theme.scheme.onSurface
                : theme.texts.labelMedium.color.isValid() ? theme.texts.labelMedium.color
                                                          : theme.scheme.onSurface);
        const double room = area.width() - x - kArrowSize - kRight;
        painter.drawText(
            QRectF(x, 0, room, area.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    paintIcon(painter,
        QRectF(area.width() - kRight - kArrowSize, (area.height() - kArrowSize) / 2, kArrowSize,
            kArrowSize),
        rounded(ShellIcons::arrowDropDown),
        m_active ? theme.scheme.onSurface : triggerMutedColor(theme.scheme), kArrowSize);
}

void PillTrigger::mousePressEvent(QMouseEvent* event)
{
    // Presses of other buttons are ignored and go on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PillTrigger::mouseReleaseEvent(QMouseEvent* event)
{
    // Opening on release lets a press be called off by dragging out of the pill before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void PillTrigger::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        open();
        return;
    }
    event->ignore();
}

// The mouse and keyboard paths meet here. The size test also keeps a FilterPill without entries,
// fixed at 0 by 0, from opening.
void PillTrigger::open()
{
    // Only a laid-out pill has a rectangle to open under.
    if (size().isEmpty() || !m_onOpen)
        return;
    m_onOpen(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace velmora
