#include "presentation/widgets/browser/browser_filter.h"

#include "core/text.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace velmora {

namespace {

// Sorting (key, position) pairs keeps the sort's moves small; the stable sort keeps equal
// items in their given order.
template<typename Key, typename Less>
void sortInto(std::vector<uint32_t>& order, std::vector<std::pair<Key, uint32_t>>& keyed, Less less)
{
    std::stable_sort(keyed.begin(), keyed.end(),
        [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (const auto& entry : keyed)
        order.push_back(entry.second);
}

// The folder ids as an open-addressed table of (hash, id), probed with the hash each item
// keeps: most lookups cost one slot and one comparison of texts.
class FolderIds {
public:
    explicit FolderIds(const std::vector<BrowserFolder>& folders)
    {
        std::size_t size = 16;
        while (size < folders.size() * 2)
            size *= 2;
        m_slots.assign(size, Slot {});
        for (const BrowserFolder& folder : folders) {
            const uint32_t hash = static_cast<uint32_t>(qHash(folder.id));
            std::size_t at = hash & (size - 1);
            while (m_slots[at].id)
                at = (at + 1) & (size - 1);
            m_slots[at] = { hash, &folder.id };
        }
    }
    bool contains(QStringView id, uint32_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask; m_slots[at].id; at = (at + 1) & mask)
            if (m_slots[at].hash == hash && sameText(*m_slots[at].id, id))
                return true;
        return false;
    }

private:
    // Ids are short: comparing their code units in place beats the general text comparison.
    static bool sameText(const QString& a, QStringView b)
    {
        return a.size() == b.size()
            && (a.constData() == b.data()
                || std::memcmp(a.constData(), b.data(), sizeof(QChar) * std::size_t(a.size()))
                    == 0);
    }
    struct Slot {
        uint32_t hash = 0;
        const QString* id = nullptr;
    };
    std::vector<Slot> m_slots;
};

} // namespace

BrowserItemList browserFilterSort(const BrowserItemList& items, const BrowserIdSet& activityIds,
    const QString& query, BrowserSortOption sort)
{
    const QString needle = trimText(query).toLower();
    std::vector<std::pair<uint32_t, const QString*>> wanted;
    for (const QString& id : activityIds)
        wanted.emplace_back(static_cast<uint32_t>(qHash(id)), &id);
    // A handful of ids: a scan of their hashes beats a table and reads no item's text unless a
    // hash matches.
    const std::vector<BrowserItemList::Keys>& keys = items.m_store->keys;
    // The item itself is read only when its hash matches a wanted activity, for the query and
    // for a sort by name.
    const auto activityWanted
        = [&wanted, &items](const BrowserItemList::Keys& key, uint32_t position) {
              if (wanted.empty())
                  return true;
              for (const auto& [hash, id] : wanted)
                  if (hash == key.activityHash && *id == items.atPosition(position).activityId())
                      return true;
              return false;
          };

    std::vector<std::pair<int64_t, uint32_t>> byTime;
    std::vector<std::pair<QStringView, uint32_t>> byName;
    std::vector<std::pair<int64_t, uint32_t>> unresolved; // by name: after the named ones
    const std::size_t count = items.size();
    (sort == BrowserSortOption::name ? byName.reserve(count) : byTime.reserve(count));
    for (std::size_t at = 0; at < count; ++at) {
        const uint32_t position = items.position(at);
        const BrowserItemList::Keys& key = keys[position & ~BrowserItemList::atRootBit];
        if (key.resolved
            && (!activityWanted(key, position)
                || (!needle.isEmpty()
                    && !items.atPosition(position).nameKey().contains(needle, Qt::CaseSensitive))))
            continue;
        switch (sort) {
        case BrowserSortOption::name:
            if (key.resolved)
                byName.emplace_back(items.atPosition(position).nameKey(), position);
            else
                unresolved.emplace_back(key.modifiedAt, position);
            break;
        case BrowserSortOption::dateModified:
            byTime.emplace_back(key.modifiedAt, position);
            break;
        case BrowserSortOption::dateCreated:
            byTime.emplace_back(key.createdAt, position);
            break;
        }
    }
    const auto newerFirst = [](int64_t a, int64_t b) { return a > b; };
    auto order = std::make_shared<std::vector<uint32_t>>();
    order->reserve(byTime.size() + byName.size() + unresolved.size());
    sortInto(*order, byName, [](QStringView a, QStringView b) { return lessUtf16(a, b); });
    sortInto(*order, unresolved, newerFirst);
    sortInto(*order, byTime, newerFirst);
    return BrowserItemList(items.m_store, std::move(order));
}

BrowserItemList browserReconcileFolders(
    const BrowserItemList& items, const std::vector<BrowserFolder>& folders)
{
    const BrowserItemList::Store& store = *items.m_store;
    // Which of the folders the items name are gone: one lookup per folder, not one per item.
    const FolderIds known(folders);
    std::vector<uint8_t> gone(store.folderIds.size());
    bool anyGone = false;
    for (std::size_t slot = 0; slot < gone.size(); ++slot) {
        gone[slot] = !known.contains(store.folderIds[slot], store.folderHashes[slot]);
        anyGone = anyGone || gone[slot] != 0;
    }
    if (!anyGone)
        return items;
    const std::size_t count = items.size();
    std::shared_ptr<std::vector<uint32_t>> order;
    for (std::size_t at = 0; at < count; ++at) {
        const uint32_t position = items.position(at);
        if (position & BrowserItemList::atRootBit)
            continue;
        const uint32_t slot = store.folderSlots[position];
        if (slot == BrowserItemList::noFolder || !gone[slot])
            continue;
        if (!order) {
            if (items.m_order) {
                order = std::make_shared<std::vector<uint32_t>>(*items.m_order);
            } else {
                order = std::make_shared<std::vector<uint32_t>>(count);
                std::iota(order->begin(), order->end(), 0u);
            }
        }
        (*order)[at] = position | BrowserItemList::atRootBit;
    }
    if (!order)
        return items;
    return BrowserItemList(items.m_store, std::move(order));
}

} // namespace velmora
