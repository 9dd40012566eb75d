#include "presentation/widgets/browser/browser_layout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double gridGap = 12;

struct Walk {
    const BrowserItemList& items;
    const std::vector<BrowserFolder>& folders;
    const QHash<QString, bool>& expanded;
    QHash<QString, std::vector<std::size_t>> itemsOf;
    std::vector<BrowserListRow> rows;

    void walk(const std::optional<QString>& parent, int depth)
    {
        std::vector<const BrowserFolder*> level;
        for (const BrowserFolder& folder : folders)
            if (folder.parentId == parent)
                level.push_back(&folder);
        std::stable_sort(level.begin(), level.end(),
            [](const auto* a, const auto* b) { return a->sortOrder < b->sortOrder; });
        for (const BrowserFolder* folder : level) {
            const std::vector<std::size_t>& inside = itemsOf[folder->id];
            const auto stored = expanded.constFind(folder->id);
            const bool open = stored != expanded.constEnd() ? *stored : folder->isExpanded;
            rows.push_back({ .kind = BrowserListRow::Kind::folder,
                .folder = folder,
                .depth = depth,
                .count = static_cast<int>(inside.size()),
                .open = open,
                .key = QStringLiteral("folder:") + folder->id });
            if (!open)
                continue;
            for (std::size_t at : inside)
                rows.push_back({ .kind = BrowserListRow::Kind::item,
                    .item = at,
                    .depth = depth + 1,
                    .key = QStringLiteral("item:") + items[at].id() });
            walk(folder->id, depth + 1);
        }
    }
};

} // namespace

std::vector<BrowserListRow> browserListRows(const BrowserItemList& items,
    const std::vector<BrowserFolder>& folders, const QHash<QString, bool>& expanded)
{
    Walk walk { items, folders, expanded, {}, {} };
    std::vector<std::size_t> topLevel;
    for (std::size_t at = 0; at < items.size(); ++at) {
        const BrowserItem& item = items[at];
        if (item.folderId())
            walk.itemsOf[*item.folderId()].push_back(at);
        else
            topLevel.push_back(at);
    }
    walk.walk(std::nullopt, 0);
    if (!topLevel.empty() && !folders.empty())
        walk.rows.push_back({ .kind = BrowserListRow::Kind::uncategorized,
            .count = static_cast<int>(topLevel.size()),
            .key = QStringLiteral("uncategorized") });
    for (std::size_t at : topLevel)
        walk.rows.push_back({ .kind = BrowserListRow::Kind::item,
            .item = at,
            .key = QStringLiteral("item:") + items[at].id() });
    return std::move(walk.rows);
}

std::vector<BrowserGridEntry> browserGridEntries(const BrowserItemList& items,
    const std::vector<BrowserFolder>& folders,
    const QHash<QString, std::vector<QString>>& itemIdsByFolder,
    const std::optional<QString>& scopeFolderId)
{
    std::vector<BrowserGridEntry> entries;
    for (const BrowserFolder& folder : folders) {
        if (folder.parentId != scopeFolderId)
            continue;
        BrowserGridEntry entry { .folder = &folder, .key = QStringLiteral("folder:") + folder.id };
        entry.subfolders = static_cast<int>(std::count_if(folders.begin(), folders.end(),
            [&folder](const BrowserFolder& other) { return other.parentId == folder.id; }));
        const auto inside = itemIdsByFolder.constFind(folder.id);
        if (inside != itemIdsByFolder.constEnd())
            entry.shownIds.assign(
                inside->begin(), inside->begin() + std::min<std::size_t>(4, inside->size()));
        entries.push_back(std::move(entry));
    }
    for (std::size_t at = 0; at < items.size(); ++at) {
        const BrowserItem& item = items[at];
        if (item.folderId() != scopeFolderId)
            continue;
        entries.push_back(
            { .item = at, .shownIds = { item.id() }, .key = QStringLiteral("item:") + item.id() });
    }
    return entries;
}

int browserGridMaxCardWidth(double availableWidth)
{
    if (availableWidth > 1200)
        return 220;
    if (availableWidth > 840)
        return 210;
    return 200;
}

int browserGridColumns(double availableWidth)
{
    const double card = browserGridMaxCardWidth(availableWidth);
    return std::max(1, static_cast<int>(std::ceil((availableWidth + gridGap) / (card + gridGap))));
}

} // namespace velmora
