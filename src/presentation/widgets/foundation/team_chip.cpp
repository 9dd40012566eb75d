/*
 * Paints a chip of icon and name and turns a tap or a key press into the callback. Measuring,
 * cutting and drawing the name share nameFont(), so the size asked for fits the text drawn. A left
 * press sets m_pressed, which darkens the ground and lets the following release count as a tap.
 */
#include "presentation/widgets/foundation/team_chip.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr int kNameWidth = 140;
constexpr int kChipInsetX = 12;
constexpr int kChipInsetY = 8;
constexpr int kChipIcon = 16;
constexpr int kChipGap = 8;
} // namespace

TeamChip::TeamChip(const QString& name, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("team-chip"));
    setAccessibleName(name);
    markAsOneButton(
        this,
        [this] {
            if (m_onTap)
                m_onTap();
        },
        true);
    setToolTip(QString());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so a tap does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont TeamChip::nameFont() const
{
    ThemeTextStyle style = currentTheme().texts.labelLarge;
    style.size = 14;
    style.weight = 600;
    return style.font();
}

QString TeamChip::shownName() const
{
    return QFontMetrics(nameFont()).elidedText(m_name, Qt::ElideRight, kNameWidth);
}

QSize TeamChip::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    const int text = std::min(kNameWidth, metrics.horizontalAdvance(shownName()));
    // 14 * 1.3 = 18.2 rounds up to 19, which exceeds the icon's 16, so the chip is 8 + 19 + 8 = 35
    // high. Its width is at most 24 + 16 + 8 + 140 = 188.
    const int lineHeight = int(std::ceil(14 * 1.3));
    return { kChipInsetX * 2 + kChipIcon + kChipGap + text,
        kChipInsetY * 2 + std::max(kChipIcon, lineHeight) };
}

void TeamChip::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    QColor ground = theme.scheme.surfaceContainerHighest;
    if (m_pressed)
        ground = Tones::blend(theme.scheme.onSurface, 0.1, ground);
    painter.setBrush(ground);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const double top = (area.height() - kChipIcon) / 2;
    paintIcon(painter, QRectF(kChipInsetX, top, kChipIcon, kChipIcon), rounded(ShellIcons::groups),
        theme.scheme.onSurfaceVariant, kChipIcon);
    painter.setFont(nameFont());
    painter.setPen(theme.scheme.onSurface);
    const double left = kChipInsetX + kChipIcon + kChipGap;
    painter.drawText(QRectF(left, 0, area.width() - left - kChipInsetX, area.height()),
        Qt::AlignLeft | Qt::AlignVCenter, shownName());
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, or the widget's edge would cut the outer half of the
        // stroke.
        const QRectF ring = area.adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void TeamChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void TeamChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a left press on the chip before it is not a tap.
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    // Stadium-shaped target: the rounded ends do not take taps outside their curve.
    const QRectF area = rect();
    const double r = area.height() / 2;
    const QPointF at = event->position();
    // The nearest point of the middle line between the two end centres; the tap counts within r of
    // it. On a chip 100 by 35, r is 17.5: a tap at (2, 2) clamps x to 17.5 and lies about 21.9
    // away, so it misses, while (2, 17.5) is 15.5 away and hits.
    const double x = std::clamp(at.x(), area.left() + r, area.right() - r);
    if (QLineF(at, QPointF(x, area.center().y())).length() <= r && m_onTap)
        m_onTap();
}

void TeamChip::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onTap) {
        m_onTap();
        return;
    }
    // Other keys go on to the parent, so shortcuts handled there still work.
    event->ignore();
}

} // namespace velmora
