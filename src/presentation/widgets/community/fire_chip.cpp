/*
 * Draws a flame and a count as a pill that grows and shrinks back when clicked. A click starts
 * m_pop; its ticks go through frame(), which repaints the chip and notifies the parent, and
 * scale() turns the animation value into the drawn size. Layout and painting both start from
 * pillSize(), so the room reserved by sizeHint() matches what paintEvent() draws.
 */
#include "presentation/widgets/community/fire_chip.h"

#include "presentation/widgets/community/community_parts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

constexpr int kFireIcon = 14;
constexpr int kFireGap = 4;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
constexpr qreal kFireRadius = 16;
// The alpha byte comes first, so this is opaque. paintEvent() repeats the same red, green and blue
// for the translucent ground, and the two have to change together.
constexpr QRgb kFire = 0xFFFF6D00;

// Used both for measuring and for painting; with two different fonts the count could be cut off.
QFont countFont(QFont font)
{
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

FireChip::FireChip(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("fireChip"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The application's push-button rule (padding, least width and height) would grow the chip
    // past the room its own painting lays out.
    setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-width: 0; min-height: 0; "
                                 "border: none; background: transparent; }"));
    // The subscriptions are held in members declared after m_pop, so they are destroyed before it.
    m_tick = m_pop.addListener([this] { frame(); });
    // Grown all the way, it shrinks back.
    m_status = m_pop.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed)
            m_pop.reverse();
    });
    // Starting from 0.0 makes a tap during a pop begin it again from rest. Connected here, it runs
    // before click handlers added later from outside.
    connect(this, &QPushButton::clicked, this, [this] { m_pop.forward(0.0); });
}

void FireChip::setCount(int64_t count, bool active)
{
    const QString shown = QString::number(count);
    // The text is empty at first, so even a first count of 0 passes this test and is shown.
    if (shown == text() && active == m_active)
        return;
    m_active = active;
    setText(shown);
    setAccessibleName(shown);
    // The width depends on the digits, so the layout has to ask for sizeHint() again.
    updateGeometry();
    update();
}

double FireChip::scale() const
{
    // Halfway through the growth, at a value of 0.5, the scale is 1.1.
    return 1.0 + (kPopScale - 1.0) * m_pop.value();
}

QSize FireChip::pillSize() const
{
    // A count 20 wide and 15 high gives a pill of 54 by 23, for which sizeHint() reserves 65 by
    // 28.
    const QFontMetrics metrics(countFont(font()));
    return { kPadX * 2 + kFireIcon + kFireGap + metrics.horizontalAdvance(text()),
        kPadY * 2 + std::max(kFireIcon, metrics.height()) };
}

QSize FireChip::sizeHint() const
{
    const QSize pill = pillSize();
    // Room for the pop: it grows from its left edge to the right and both ways up and down.
    return { int(std::ceil(pill.width() * kPopScale)), int(std::ceil(pill.height() * kPopScale)) };
}

QRectF FireChip::pillRect() const
{
    // From the chip's real rectangle: whatever size it is given, the pill sits at its left edge,
    // centred from top to bottom.
    const QSize pill = pillSize();
    return { 0.5, (height() - pill.height()) / 2.0, pill.width() - 1.0, qreal(pill.height()) };
}

void FireChip::frame()
{
    update();
    if (m_onFrame)
        m_onFrame();
}

void FireChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const qreal s = scale();
    // Scales about the middle of the pill's left edge: that point stays still while the rest grows
    // away from it.
    painter.translate(pill.left(), pill.center().y());
    painter.scale(s, s);
    painter.translate(-pill.left(), -pill.center().y());
    const QColor ink = m_active ? QColor::fromRgba(kFire) : QColor(Qt::white);
    const QColor ground = m_active ? QColor(0xFF, 0x6D, 0x00, 77) : QColor(255, 255, 255, 38);
    // A pill 23 high gets a radius of 11.5 and so fully round ends; the cap of 16 matters only
    // above a height of 32.
    const qreal radius = std::min(kFireRadius, pill.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    painter.fillPath(shape, ground);
    if (m_active) {
        // Half the pen width: the stroke is centred on its path, so this keeps its outer side on
        // the pill's edge.
        const qreal inset = 0.75;
        QPainterPath edge;
        edge.addRoundedRect(
            pill.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        painter.setPen(QPen(ink, 1.5));
        painter.drawPath(edge);
    }
    const QRectF icon(
        pill.left() + kPadX, pill.center().y() - kFireIcon / 2.0, kFireIcon, kFireIcon);
    CommunityParts::glyphIcon(CommunityParts::Icons::flame, ink, kFireIcon)
        .paint(&painter, icon.toRect());
    painter.setFont(countFont(font()));
    painter.setPen(ink);
    painter.drawText(
        QRectF(icon.right() + kFireGap, pill.top(), pill.right() - icon.right(), pill.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace velmora
