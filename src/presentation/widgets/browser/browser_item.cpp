#include "presentation/widgets/browser/browser_item.h"

#include <QHash>

namespace velmora {

BrowserItem::BrowserItem(Fields fields)
{
    QString key = fields.name ? fields.name->toLower() : QString();
    m_body = std::make_shared<const Body>(Body { std::move(fields), std::move(key) });
    takeKeys();
}

void BrowserItem::takeKeys()
{
    const Fields& f = m_body->fields;
    m_nameKey = m_body->nameKey;
    m_hasFolder = f.folderId.has_value();
    m_folderKey = m_hasFolder ? QStringView(*f.folderId) : QStringView();
    m_modifiedAt = f.modifiedAt.microsecondsSinceEpoch;
    m_modifiedUtc = f.modifiedAt.isUtc;
    m_createdAt = f.createdAt.microsecondsSinceEpoch;
    m_createdUtc = f.createdAt.isUtc;
    m_activityHash = static_cast<uint32_t>(qHash(f.activityId));
    m_folderHash = f.folderId ? static_cast<uint32_t>(qHash(*f.folderId)) : 0;
    m_resolution = f.resolution;
}

BrowserItem BrowserItem::withoutFolder() const
{
    if (!m_body->fields.folderId)
        return *this;
    auto body = std::make_shared<Body>(*m_body);
    body->fields.folderId.reset();
    BrowserItem copy = *this;
    copy.m_body = std::move(body);
    copy.takeKeys();
    return copy;
}

BrowserItemList::BrowserItemList()
    : m_store(std::make_shared<const Store>())
{
}

BrowserItemList::BrowserItemList(std::vector<BrowserItem> items)
{
    Store store { std::move(items), {}, {}, {}, {}, {} };
    store.keys.reserve(store.items.size());
    store.folderSlots.reserve(store.items.size());
    // The views point into the items' bodies, which the store keeps.
    QHash<QStringView, uint32_t> slots;
    for (const BrowserItem& item : store.items) {
        store.keys.push_back(
            { item.modifiedKey(), item.createdKey(), item.activityHash(), item.isResolved() });
        if (!item.hasFolder()) {
            store.folderSlots.push_back(noFolder);
            continue;
        }
        auto at = slots.constFind(item.folderKey());
        if (at == slots.constEnd()) {
            at = slots.insert(item.folderKey(), static_cast<uint32_t>(store.folderIds.size()));
            store.folderIds.push_back(item.folderKey());
            store.folderHashes.push_back(item.folderHash());
        }
        store.folderSlots.push_back(*at);
    }
    m_store = std::make_shared<const Store>(std::move(store));
}

const BrowserItem& BrowserItemList::operator[](std::size_t at) const
{
    return atPosition(position(at));
}

const BrowserItem& BrowserItemList::atPosition(uint32_t position) const
{
    if (!(position & atRootBit))
        return m_store->items[position];
    const uint32_t at = position & ~atRootBit;
    auto& copies = m_store->atRoot;
    if (copies.empty())
        copies.resize(m_store->items.size()); // never resized again: references stay valid
    if (!copies[at])
        copies[at] = m_store->items[at].withoutFolder();
    return *copies[at];
}

QString browserSortOptionName(BrowserSortOption option)
{
    switch (option) {
    case BrowserSortOption::name:
        return QStringLiteral("name");
    case BrowserSortOption::dateCreated:
        return QStringLiteral("dateCreated");
    case BrowserSortOption::dateModified:
        break;
    }
    return QStringLiteral("dateModified");
}

QString browserViewModeName(BrowserViewMode mode)
{
    return mode == BrowserViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

BrowserSortOption browserSortOptionFromName(const std::optional<QString>& name)
{
    if (name) {
        for (BrowserSortOption option : { BrowserSortOption::name, BrowserSortOption::dateModified,
                 BrowserSortOption::dateCreated })
            if (*name == browserSortOptionName(option))
                return option;
    }
    return BrowserSortOption::dateModified;
}

BrowserViewMode browserViewModeFromName(const std::optional<QString>& name)
{
    return name && *name == QStringLiteral("list") ? BrowserViewMode::list : BrowserViewMode::grid;
}

} // namespace velmora
