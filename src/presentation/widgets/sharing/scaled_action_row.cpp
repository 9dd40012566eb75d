/*
 * Keeps the size, font and icon size each widget had when it was added, and derives the scaled
 * ones from those on each pass, so repeated resizes do not compound their rounding. A resize turns
 * the offered width into a factor of at most 1, and applyScale spreads that factor over spacing,
 * fonts, icons and widget sizes. The layout then only places widgets whose sizes are already
 * settled.
 */
#include "presentation/widgets/sharing/scaled_action_row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

ScaledActionRow::ScaledActionRow(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("scaled_action_row"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
}

void ScaledActionRow::addWidget(QWidget* widget)
{
    // Parented before it is measured, so the hint and font kept as natural already include what
    // the widget inherits from this row.
    widget->setParent(this);
    Item item { widget, widget->sizeHint(), widget->font(), {} };
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        item.iconSize = button->iconSize();
    m_items.push_back(item);
    m_row->addWidget(widget);
    applyScale(m_scale);
}

void ScaledActionRow::addStretch(int stretch)
{
    m_row->addStretch(stretch);
}

int ScaledActionRow::naturalWidth() const
{
    int width = 0;
    for (const Item& item : m_items)
        width += item.natural.width();
    if (m_items.size() > 1)
        width += m_row->spacing() * int(m_items.size() - 1);
    return width;
}

QSize ScaledActionRow::sizeHint() const
{
    int height = 0;
    for (const Item& item : m_items)
        height = std::max(height, item.natural.height());
    return { naturalWidth(), height };
}

QSize ScaledActionRow::minimumSizeHint() const
{
    // Never the reason a dialog is wider: the row shrinks instead.
    return { 0, int(std::ceil(sizeHint().height() * m_scale)) };
}

void ScaledActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int natural = naturalWidth();
    const double scale = natural > 0 && event->size().width() < natural
        ? double(event->size().width()) / natural
        : 1.0;
    // applyScale ends in updateGeometry, which can bring another resize; differences up to 0.001
    // are ignored so that round ends.
    if (std::abs(scale - m_scale) > 1e-3)
        applyScale(scale);
}

void ScaledActionRow::applyScale(double scale)
{
    m_scale = scale;
    const bool shrunk = scale < 1.0;
    m_row->setSpacing(int(std::round(8 * scale)));
    for (const Item& item : m_items) {
        // At 0.75 a 14 px font becomes 11 px (10.5 rounded) and a 100 by 40 widget becomes 75 by
        // 30. A font set in points reports no positive pixel size, hence the second branch.
        QFont font = item.font;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::round(font.pixelSize() * scale))));
        else
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
        item.widget->setFont(font);
        if (auto* button = qobject_cast<QAbstractButton*>(item.widget);
            button && item.iconSize.isValid())
            button->setIconSize(item.iconSize * scale);
        if (shrunk)
            item.widget->setFixedSize(int(std::floor(item.natural.width() * scale)),
                int(std::ceil(item.natural.height() * scale)));
        else {
            // Lifts the fixed size a shrunk pass left behind; without this the widget would stay
            // small once there is room again.
            item.widget->setMinimumSize(0, 0);
            item.widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    updateGeometry();
}

} // namespace velmora
