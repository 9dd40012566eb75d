#include "presentation/widgets/browser/browser_grid_view.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_lazy_area.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

QWidget* makeBrowserEmptyFolderState(QWidget* parent)
{
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("browserEmptyFolder"));
    auto* column = new QVBoxLayout(state);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    auto* icon = new IconLabel(BrowserIcons::folderOpen, 48, state);
    icon->setColor(browserMutedColor());
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(browserText("strategies.emptyFolder"), state);
    title->setFont(currentTheme().texts.titleMedium.font());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* message = new QLabel(browserText("strategies.dragStrategiesHere"), state);
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    column->addWidget(message);
    return state;
}

BrowserGridView::BrowserGridView(Input input, QWidget* parent)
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

BrowserGridView::~BrowserGridView() = default;

void BrowserGridView::setInput(Input input)
{
    const bool newHeader = static_cast<bool>(input.headerBuilder);
    m_input = std::move(input);
    if (!newHeader)
        m_area->setHeader(nullptr);
    m_headerCardWidth = -1; // the header is built afresh for the new input
    relayout();
}

int BrowserGridView::columns() const
{
    return browserGridColumns(std::max(0, m_area->availableWidth() - 2 * margin));
}

double BrowserGridView::cellWidth() const
{
    const double available = std::max(0, m_area->availableWidth() - 2 * margin);
    const int n = columns();
    return (available - (n - 1) * spacing) / n;
}

QStringList BrowserGridView::entryKeys() const
{
    QStringList keys;
    for (const BrowserGridEntry& entry : m_entries)
        keys.append(entry.key);
    return keys;
}

QWidget* BrowserGridView::entryWidget(const QString& key) const
{
    return m_area->builtWidget(key);
}

bool BrowserGridView::showsEmptyFolder() const
{
    return m_input.scopeFolderId && m_entries.empty();
}

void BrowserGridView::relayout()
{
    m_tracked = m_tracking.tracked(m_input.callbacks);
    QHash<QString, std::vector<QString>> idsByFolder;
    for (auto it = m_input.itemsByFolder.cbegin(); it != m_input.itemsByFolder.cend(); ++it) {
        std::vector<QString>& ids = idsByFolder[it.key()];
        for (const BrowserItem& item : it.value()) {
            if (ids.size() == 4)
                break;
            ids.push_back(item.id());
        }
    }
    m_entries
        = browserGridEntries(m_input.items, m_input.folders, idsByFolder, m_input.scopeFolderId);

    const double cell = cellWidth();
    if (m_input.headerBuilder && std::abs(cell - m_headerCardWidth) > 0.5) {
        m_headerCardWidth = cell;
        m_area->setHeader(m_input.headerBuilder(cell, nullptr));
    }
    const int n = columns();
    const double cellHeight = cell / 0.85;
    const int top = m_area->headerHeight() + margin;
    const bool drops = static_cast<bool>(m_input.callbacks.onDropOnFolder);

    std::vector<BrowserLazyArea::Entry> entries;
    entries.reserve(m_entries.size() + 1);
    if (showsEmptyFolder()) {
        BrowserLazyArea::Entry empty;
        empty.key = QStringLiteral("emptyFolder");
        empty.rect = QRect(margin, top, std::max(0, m_area->availableWidth() - 2 * margin),
            std::max(200, m_area->viewport()->height() - top - margin));
        empty.build = [](QWidget* parent) { return makeBrowserEmptyFolderState(parent); };
        entries.push_back(std::move(empty));
    }
    const auto shown = m_input.callbacks.onItemShown;
    for (std::size_t at = 0; at < m_entries.size(); ++at) {
        const BrowserGridEntry& grid = m_entries[at];
        const int row = static_cast<int>(at) / n;
        const int column = static_cast<int>(at) % n;
        BrowserLazyArea::Entry entry;
        entry.key = grid.key;
        entry.rect = QRect(static_cast<int>(std::round(margin + column * (cell + spacing))),
            static_cast<int>(std::round(top + row * (cellHeight + spacing))),
            static_cast<int>(std::floor(cell)), static_cast<int>(std::floor(cellHeight)));
        const std::vector<QString> shownIds = grid.shownIds;
        if (grid.folder) {
            const BrowserFolder folder = *grid.folder;
            const auto found = m_input.itemsByFolder.constFind(folder.id);
            std::vector<BrowserItem> items;
            if (found != m_input.itemsByFolder.constEnd())
                items = *found;
            const int count = static_cast<int>(items.size());
            const BrowserFolderView::State state { .folder = folder,
                .items = std::move(items),
                .itemCount = count,
                .subfolders = grid.subfolders,
                .callbacks = m_input.callbacks,
                .selection = m_input.selection,
                .dropsPossible = drops };
            entry.build = [state, shown, shownIds](QWidget* parent) {
                if (shown) {
                    for (const QString& id : shownIds)
                        shown(id);
                }
                return new BrowserFolderCard(state, parent);
            };
            entry.refresh = [state](QWidget* built) {
                static_cast<BrowserFolderView*>(built)->setState(state);
            };
        } else {
            const BrowserItem& item = m_input.items[grid.item];
            const BrowserItemView::State state { .item = item,
                .selection = m_input.selection,
                .callbacks = m_tracked,
                .carried = m_tracking.isCarried(m_input.selection, item.id()) };
            entry.build = [state, shown](QWidget* parent) {
                if (shown)
                    shown(state.item.id());
                return new BrowserItemCard(state, parent);
            };
            entry.refresh = [state](QWidget* built) {
                static_cast<BrowserItemView*>(built)->setState(state);
            };
        }
        entries.push_back(std::move(entry));
    }
    const int rows = (static_cast<int>(m_entries.size()) + n - 1) / n;
    const int height = top + static_cast<int>(std::ceil(rows * (cellHeight + spacing))) + margin;
    const auto dragging = m_tracking.draggingId();
    m_area->setPinnedKey(
        dragging ? std::optional<QString>(QStringLiteral("item:") + *dragging) : std::nullopt);
    m_area->setEntries(std::move(entries), showsEmptyFolder() ? 0 : height);
}

} // namespace velmora
