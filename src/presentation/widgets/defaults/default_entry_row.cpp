/*
 * Paints one built-in entry as a list row and reports a tap on it. The picture is a child widget
 * in a masked frame, while the card, the texts and a placeholder's icon are drawn in paintEvent.
 * m_thumbnail is also the switch between the two looks: the constructor creates it for a real
 * entry and leaves it null for a placeholder, whose icon is then painted in the same frameRect().
 */
#include "presentation/widgets/defaults/default_entry_row.h"

#include "data/services/content/default_entry_text.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/foundation/contrast_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int padding = 8;
constexpr double frameRadius = 8;
} // namespace

DefaultEntryRow::DefaultEntryRow(state::ProviderContainer& container, DefaultEntry entry,
    std::function<void(const DefaultEntry&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("defaultEntryRow:") + m_entry.id);
    raiseContrastCard(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    setToolTip(DefaultEntryText::displayName(m_entry));
    // Returning here leaves m_thumbnail null, which paintEvent takes as the sign to draw the icon.
    // Being disabled, the row gets no mouse events from Qt either.
    if (m_entry.placeholder) {
        setEnabled(false);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    auto* frame = new QWidget(this);
    frame->setGeometry(frameRect());
    // The attribute covers the frame's children too, so a tap on the picture reaches the row's own
    // mouse handlers.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, frame->width(), frame->height()), frameRadius, frameRadius);
    // A child paints over its parent, so the row cannot round the picture's corners itself; the
    // mask cuts them off.
    frame->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_thumbnail = new DefaultEntryThumbnail(container, m_entry.id, m_entry.activityId, frame);
    layout->addWidget(m_thumbnail);
}

QColor DefaultEntryRow::color() const
{
    if (const auto sport = defaultSportColor(m_entry.activityId))
        return *sport;
    const AppTheme& theme = currentTheme();
    return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
}

QString DefaultEntryRow::subtitle() const
{
    if (m_entry.placeholder)
        return browserText("defaults.comingSoon");
    // A missing description becomes an empty string, for which paintEvent centres the name alone.
    return browserOneLine(DefaultEntryText::description(m_entry).value_or(QString()));
}

QRect DefaultEntryRow::frameRect()
{
    return QRect(padding + 1, (rowHeight - 54) / 2, 96, 54);
}

QSize DefaultEntryRow::sizeHint() const
{
    return { 320, rowHeight };
}

void DefaultEntryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    // 0.75 is half the border's pen, which keeps the stroke inside the widget; the further 2 above
    // and below set stacked rows apart.
    const QRectF card = QRectF(rect()).adjusted(0.75, 2.75, -0.75, -2.75);
    painter.setPen(QPen(color(), 1.5));
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(card, 12, 12);

    const QRectF frame(frameRect());
    if (!m_thumbnail) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(browserThumbnailBackground());
        painter.drawRoundedRect(frame, frameRadius, frameRadius);
        StrategyThumbnailWidget::paintActivityIcon(painter, frame, m_entry.activityId, 24, 0.35);
    }

    // As a QRectF the frame ends at 9 + 96 = 105, so the text starts at 117 and a row 320 wide
    // leaves 320 - 117 - 12 = 191 for it.
    const double textLeft = frame.right() + 12;
    const double textWidth = width() - textLeft - padding - 4;
    QFont title = theme.texts.bodyLarge.font();
    title.setWeight(QFont::Medium);
    const QString sub = subtitle();
    const double lines = sub.isEmpty() ? 1 : 2;
    const double lineHeight = 20;
    // At the row's height of 70, two lines start at 15 and a lone name at 25.
    double top = (height() - lines * lineHeight) / 2;
    painter.setFont(title);
    painter.setPen(m_entry.placeholder ? browserMutedColor() : theme.scheme.onSurface);
    painter.drawText(QRectF(textLeft, top, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        browserElided(DefaultEntryText::displayName(m_entry), title, textWidth));
    if (sub.isEmpty())
        return;
    top += lineHeight;
    QFont small = theme.texts.bodySmall.font();
    small.setItalic(m_entry.placeholder);
    painter.setFont(small);
    painter.setPen(browserMutedColor());
    painter.drawText(QRectF(textLeft, top, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        browserElided(sub, small, textWidth));
}

// Presses of other buttons stay unaccepted and go on to the parent.
void DefaultEntryRow::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

// A release outside the row is dropped, so a press can be cancelled by moving off before letting
// go.
void DefaultEntryRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (!m_entry.placeholder && m_onOpen)
        m_onOpen(m_entry);
}

} // namespace velmora
