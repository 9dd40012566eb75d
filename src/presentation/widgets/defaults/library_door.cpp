/*
 * Gives the door into the drill library its two forms. The card only fills in a description and
 * leaves the rest to DefaultPreviewCard, while the row paints itself and handles its own clicks.
 * Both take their colour from libraryDoorTint and their count wording from SheetLabels, and both
 * get the tap action from whoever builds them.
 */
#include "presentation/widgets/defaults/library_door.h"

#include "presentation/screens/library/sheet_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

QColor libraryDoorTint()
{
    // Read from the theme on each call, so a row that repaints after a theme change gets the new
    // shade without being rebuilt.
    const QColor surface = currentTheme().scheme.surface;
    return Tones::onContainer(QColor(0x3F, 0x51, 0xB5), surface, 3.0);
}

LibraryDoorCard::LibraryDoorCard(state::ProviderContainer& container, const LibraryDoorInfo& door,
    double width, std::function<void()> onTap, QWidget* parent)
    : DefaultPreviewCard(container,
        { .tint = libraryDoorTint(),
            .icon = ShellIcons::menuBook,
            .title = browserText("discover.library"),
            .countLabel = SheetLabels::situationCount(door.count),
            .count = door.count,
            .forwardArrow = true },
        door.preview, width, std::move(onTap), parent)
{
    setObjectName(QStringLiteral("libraryDoorCard"));
}

LibraryDoorRow::LibraryDoorRow(
    const LibraryDoorInfo& door, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_subtitle(browserText("defaults.libraryDoor") + QStringLiteral(" · ")
          + SheetLabels::situationCount(door.count))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("libraryDoorRow"));
    raiseContrastCard(this);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(browserText("discover.library"));
    // paintEvent may shorten this line to fit, so the tooltip carries it whole.
    setToolTip(m_subtitle);
    setFixedHeight(rowHeight);
}

void LibraryDoorRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QColor tint = libraryDoorTint();
    // The 1.5 px outline is centred on the card's edge, so an inset of 0.75 keeps it just inside
    // the widget at the sides. The larger vertical inset leaves 2 px of gap above and below.
    const QRectF card = QRectF(rect()).adjusted(0.75, 2.75, -0.75, -2.75);
    painter.setPen(QPen(tint, 1.5));
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(card, 12, 12);
    paintIcon(painter, QRectF(card.left() + 16, card.center().y() - 12, 24, 24),
        ShellIcons::menuBook, tint, 24);
    paintIcon(painter, QRectF(card.right() - 36, card.center().y() - 12, 24, 24),
        ShellIcons::chevronRight, browserMutedColor(), 24);
    // Text starts after the book icon: 16 + 24 + 16 px. It ends 8 px before the arrow, which
    // begins 36 px from the card's right. A 300 px wide row leaves 198.5 px for text.
    const double left = card.left() + 56;
    const double textWidth = card.right() - 44 - left;
    QFont title = theme.texts.bodyLarge.font();
    title.setWeight(QFont::Medium);
    painter.setFont(title);
    painter.setPen(theme.scheme.onSurface);
    painter.drawText(QRectF(left, card.center().y() - 20, textWidth, 20),
        Qt::AlignLeft | Qt::AlignVCenter, browserText("discover.library"));
    const QFont small = theme.texts.bodySmall.font();
    painter.setFont(small);
    painter.setPen(browserMutedColor());
    painter.drawText(QRectF(left, card.center().y(), textWidth, 20),
        Qt::AlignLeft | Qt::AlignVCenter, browserElided(m_subtitle, small, textWidth));
}

void LibraryDoorRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the left press makes Qt send the matching release here. Other buttons are ignored
    // and pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void LibraryDoorRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row cancels the tap. An empty callback is allowed and does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_onTap)
        m_onTap();
}

} // namespace velmora
