#include "presentation/widgets/browser/browser_list_view.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_lazy_area.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

BrowserDragTracking::BrowserDragTracking(std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_reset([this] {
        if (!m_draggingId)
            return;
        m_draggingId.reset();
        m_changed();
    })
{
}

BrowserCallbacks BrowserDragTracking::tracked(const BrowserCallbacks& owner)
{
    m_owner = owner;
    const std::weak_ptr<bool> alive = m_alive;
    return owner.withDragHooks(
        [this, alive] {
            if (alive.expired())
                return;
            auto* self = this;
            self->m_reset.disarm();
            const auto ownerEnded = self->m_owner.onDragEnded;
            if (self->m_draggingId) {
                self->m_draggingId.reset();
                self->m_changed();
            }
            if (ownerEnded)
                ownerEnded();
        },
        [this, alive](const QString& itemId, QWidget* dragged) {
            if (alive.expired())
                return;
            // Copies: the rebuild below replaces the callbacks that hold this hook.
            auto* self = this;
            const std::weak_ptr<bool> stillAlive = alive;
            const QString id = itemId;
            self->m_draggingId = id;
            self->m_changed();
            if (stillAlive.expired())
                return;
            self->m_reset.arm();
            if (const auto started = self->m_owner.onDragStarted)
                started(id, dragged);
        });
}

BrowserListView::BrowserListView(Input input, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_area(new BrowserLazyArea(this))
    , m_tracking([this] { relayout(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    m_area->onWidthChanged([this] { relayout(); });
    relayout();
}

BrowserListView::~BrowserListView() = default;

void BrowserListView::setInput(Input input)
{
    m_input = std::move(input);
    relayout();
}

void BrowserListView::setHeader(QWidget* header)
{
    m_area->setHeader(header);
    relayout();
}

QStringList BrowserListView::rowKeys() const
{
    QStringList keys;
    for (const BrowserListRow& row : m_rows)
        keys.append(row.key);
    return keys;
}

QWidget* BrowserListView::rowWidget(const QString& key) const
{
    return m_area->builtWidget(key);
}

void BrowserListView::relayout()
{
    m_tracked = m_tracking.tracked(m_input.callbacks);
    m_rows = browserListRows(m_input.items, m_input.folders, m_input.expanded);
    const bool drops = static_cast<bool>(m_input.callbacks.onDropOnFolder);
    const int width = std::max(0, m_area->availableWidth() - 2 * 12);
    int y = m_area->headerHeight() + 8;
    std::vector<BrowserLazyArea::Entry> entries;
    entries.reserve(m_rows.size());
    for (const BrowserListRow& row : m_rows) {
        BrowserLazyArea::Entry entry;
        entry.key = row.key;
        switch (row.kind) {
        case BrowserListRow::Kind::folder: {
            const BrowserFolder folder = *row.folder;
            const BrowserFolderView::State state { .folder = folder,
                .itemCount = row.count,
                .callbacks = m_input.callbacks,
                .selection = m_input.selection,
                .open = row.open,
                .depth = row.depth,
                .dropsPossible = drops };
            entry.rect = QRect(12, y, width, BrowserFolderView::rowHeight + 8);
            entry.build = [state](QWidget* parent) { return new BrowserFolderTile(state, parent); };
            entry.refresh = [state](QWidget* built) {
                static_cast<BrowserFolderView*>(built)->setState(state);
            };
            break;
        }
        case BrowserListRow::Kind::item: {
            const BrowserItem& item = m_input.items[row.item];
            const BrowserItemView::State state { .item = item,
                .selection = m_input.selection,
                .callbacks = m_tracked,
                .carried = m_tracking.isCarried(m_input.selection, item.id()) };
            const int indent = row.depth * 20;
            entry.rect = QRect(12 + indent, y, width - indent, BrowserItemView::rowHeight + 8);
            const auto shown = m_input.callbacks.onItemShown;
            entry.build = [state, shown](QWidget* parent) {
                if (shown)
                    shown(state.item.id());
                return new BrowserItemTile(state, parent);
            };
            entry.refresh = [state](QWidget* built) {
                static_cast<BrowserItemView*>(built)->setState(state);
            };
            break;
        }
        case BrowserListRow::Kind::uncategorized: {
            const int count = row.count;
            const BrowserCallbacks callbacks = m_input.callbacks;
            const BrowserSelection selection = m_input.selection;
            entry.rect = QRect(12, y, width, uncategorizedHeight);
            entry.build = [=](QWidget* parent) {
                return new BrowserUncategorizedHeader(count, callbacks, selection, parent);
            };
            entry.refresh = [=](QWidget* built) {
                static_cast<BrowserUncategorizedHeader*>(built)->setState(
                    count, callbacks, selection);
            };
            break;
        }
        }
        y += entry.rect.height();
        entries.push_back(std::move(entry));
    }
    const auto dragging = m_tracking.draggingId();
    m_area->setPinnedKey(
        dragging ? std::optional<QString>(QStringLiteral("item:") + *dragging) : std::nullopt);
    m_area->setEntries(std::move(entries), y + 24);
}

BrowserUncategorizedHeader::BrowserUncategorizedHeader(
    int count, BrowserCallbacks callbacks, BrowserSelection selection, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_callbacks(std::move(callbacks))
    , m_selection(std::move(selection))
{
    const QPointer<BrowserUncategorizedHeader> self(this);
    new BrowserDropArea(this,
        { .accepts =
                [self](const QString&) {
                    return self && static_cast<bool>(self->m_callbacks.onDropOnFolder);
                },
            .onHover =
                [self](bool hovered) {
                    if (!self)
                        return;
                    self->m_hovered = hovered;
                    self->update();
                },
            .onDrop =
                [self](const QString& draggedId) {
                    if (!self || !self->m_callbacks.onDropOnFolder)
                        return;
                    self->m_hovered = false;
                    const auto onDrop = self->m_callbacks.onDropOnFolder;
                    onDrop(self->m_selection.batchFor(draggedId), std::nullopt);
                } });
}

void BrowserUncategorizedHeader::setState(
    int count, BrowserCallbacks callbacks, BrowserSelection selection)
{
    m_count = count;
    m_callbacks = std::move(callbacks);
    m_selection = std::move(selection);
    update();
}

void BrowserUncategorizedHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRectF face = QRectF(rect()).adjusted(0, 4, 0, -4);
    if (m_hovered) {
        painter.setPen(QPen(browserAccentColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    paintIcon(painter, QRectF(8, face.top(), 24, face.height()), BrowserIcons::inbox,
        browserMutedColor(), 20);
    const QFont font = theme.texts.titleSmall.font();
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurface);
    const QString label = browserText("strategies.uncategorized");
    painter.drawText(QRectF(40, face.top(), face.width() - 48, face.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label + QStringLiteral("  ") + QString::number(m_count));
}

} // namespace velmora
