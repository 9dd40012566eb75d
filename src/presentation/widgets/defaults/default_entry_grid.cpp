/*
 * Lays built-in entry cards on a canvas inside a scroll area, in as many equal columns as the
 * viewport's width calls for. The constructor makes one card per entry, and place() positions
 * them, once at construction and again on each resize. It measures the viewport rather than the
 * widget, so a vertical scroll bar that narrows the viewport leads to another pass with the
 * smaller width.
 */
#include "presentation/widgets/defaults/default_entry_grid.h"

#include "presentation/widgets/defaults/default_entry_card.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace velmora {

DefaultEntryGrid::DefaultEntryGrid(state::ProviderContainer& container,
    std::vector<DefaultEntry> entries, std::function<void(const DefaultEntry&)> onOpen,
    std::optional<DefaultEntryBadge> badge, QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("defaultEntryGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    for (DefaultEntry& entry : entries)
        m_cards.push_back(
            new DefaultEntryCard(container, std::move(entry), badge, onOpen, m_canvas));
    setWidget(m_canvas);
    place();
}

double DefaultEntryGrid::maxTileWidth(double width)
{
    return width > 1200 ? 220 : (width > 840 ? 210 : 200);
}

// Rounding up keeps a tile no wider than maxTileWidth: at width 1000 the inner width is 968 and
// (968 + 12) / (210 + 12) is about 4.4, so 5 columns of 184. The added spacing makes up for the
// gap the last column lacks.
int DefaultEntryGrid::columnsFor(double width)
{
    const double inner = std::max(0.0, width - 2 * margin);
    return std::max(
        1, static_cast<int>(std::ceil((inner + spacing) / (maxTileWidth(width) + spacing))));
}

DefaultEntryCard* DefaultEntryGrid::cardOf(const QString& entryId) const
{
    for (DefaultEntryCard* card : m_cards) {
        if (card->entry().id == entryId)
            return card;
    }
    return nullptr;
}

void DefaultEntryGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    place();
}

void DefaultEntryGrid::place()
{
    const double width = viewport()->width();
    const int columns = columnsFor(width);
    const double inner = std::max(0.0, width - 2 * margin);
    const double tile = std::max(1.0, (inner - (columns - 1) * spacing) / columns);
    const double tileHeight = tile / 0.85;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        m_cards[i]->setGeometry(QRectF(margin + column * (tile + spacing),
            margin + row * (tileHeight + spacing), tile, tileHeight)
                                    .toRect());
    }
    // Rounds up: 7 cards in 5 columns make 2 rows, and no cards make 0 rows, leaving just the two
    // margins.
    const int rows = (static_cast<int>(m_cards.size()) + columns - 1) / columns;
    const int contentHeight = static_cast<int>(
        std::ceil(2 * margin + rows * tileHeight + std::max(0, rows - 1) * spacing));
    // The scroll area does not resize its widget here, so the canvas must be given its size by
    // hand.
    m_canvas->resize(static_cast<int>(width), std::max(contentHeight, viewport()->height()));
}

} // namespace velmora
