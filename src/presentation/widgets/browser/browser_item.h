#pragma once

#include "core/date_time.h"
#include "core/ordered_set.h"
#include "presentation/widgets/foundation/item_action.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace velmora {

// The display model of every browser (the library, the template gallery, a team's plays): what
// the views and cards draw, with no knowledge of where it came from. QtCore only, so that the
// filter and sort can be measured without widgets.

using BrowserIdSet = OrderedSet<QString>;

enum class BrowserItemResolution { resolved, pending, failed };
enum class BrowserSortOption { name, dateModified, dateCreated };
enum class BrowserViewMode { list, grid };

// A cached thumbnail, identified by the play, its activity and its modification time.
struct StoredThumbnail {
    QString strategyId;
    QString activityId;
    DateTime modifiedAt;
    friend bool operator==(const StoredThumbnail&, const StoredThumbnail&) = default;
};
// No thumbnail yet: drawn as a ghost.
struct PendingThumbnail {
    friend bool operator==(const PendingThumbnail&, const PendingThumbnail&) = default;
};
// std::monostate: no thumbnail at all (an empty frame).
using BrowserThumbnailSource = std::variant<std::monostate, StoredThumbnail, PendingThumbnail>;

enum class BrowserBadgeSlot { topLeft, topRight, bottomLeft };

// A corner decoration of a card. `makeView` builds the badge's widget under `parent` each time a
// card or row is built (a badge may watch state of its own, as the received-share badge does).
struct BrowserBadge {
    BrowserBadgeSlot slot = BrowserBadgeSlot::topLeft;
    std::function<QWidget*(QWidget* parent)> makeView;
};

// One card or row. Immutable; copies share one body, so the lists of a rebuild copy cheaply.
class BrowserItem {
public:
    struct Fields {
        QString id;
        std::optional<QString> name; // absent while unresolved
        QString activityId; // empty while unresolved
        std::optional<QString> folderId; // absent: at the root ("Uncategorized")
        DateTime modifiedAt;
        DateTime createdAt;
        QString subtitle;
        BrowserItemResolution resolution = BrowserItemResolution::resolved;
        BrowserThumbnailSource thumbnail;
        QList<BrowserBadge> badges;
        bool draggable = true;
        bool dimmed = false;
    };

    explicit BrowserItem(Fields fields);

    const QString& id() const { return m_body->fields.id; }
    const std::optional<QString>& name() const { return m_body->fields.name; }
    const QString& activityId() const { return m_body->fields.activityId; }
    const std::optional<QString>& folderId() const { return m_body->fields.folderId; }
    DateTime modifiedAt() const { return { m_modifiedAt, m_modifiedUtc }; }
    DateTime createdAt() const { return { m_createdAt, m_createdUtc }; }
    const QString& subtitle() const { return m_body->fields.subtitle; }
    BrowserItemResolution resolution() const { return m_resolution; }
    bool isResolved() const { return m_resolution == BrowserItemResolution::resolved; }
    const BrowserThumbnailSource& thumbnail() const { return m_body->fields.thumbnail; }
    const QList<BrowserBadge>& badges() const { return m_body->fields.badges; }
    bool draggable() const { return m_body->fields.draggable; }
    bool dimmed() const { return m_body->fields.dimmed; }
    const Fields& fields() const { return m_body->fields; }

    // Kept beside the handle rather than in the shared body: filtering, sorting and reconciling
    // run over the whole library on every rebuild and then read no body at all.
    // The name lower-cased (absent = empty).
    QStringView nameKey() const { return m_nameKey; }
    int64_t modifiedKey() const { return m_modifiedAt; }
    int64_t createdKey() const { return m_createdAt; }
    // The folder id (null without one) as a view of the body's text; the low 32 bits of the
    // qHash of the activity id and of the folder id (0 without a folder).
    QStringView folderKey() const { return m_folderKey; }
    bool hasFolder() const { return m_hasFolder; }
    uint32_t activityHash() const { return m_activityHash; }
    uint32_t folderHash() const { return m_folderHash; }

    // The one copy a browser makes: the item moved to the root, everything else unchanged.
    BrowserItem withoutFolder() const;

    // The very same body (the same built item).
    bool isSameAs(const BrowserItem& other) const { return m_body == other.m_body; }

private:
    struct Body {
        Fields fields;
        QString nameKey;
    };
    void takeKeys();

    std::shared_ptr<const Body> m_body;
    QStringView m_nameKey; // into m_body->nameKey
    QStringView m_folderKey;
    int64_t m_modifiedAt = 0;
    int64_t m_createdAt = 0;
    uint32_t m_activityHash = 0;
    uint32_t m_folderHash = 0;
    BrowserItemResolution m_resolution = BrowserItemResolution::resolved;
    bool m_hasFolder = false;
    bool m_modifiedUtc = false;
    bool m_createdUtc = false;
};

struct BrowserFolder;

// A list of items as the browsers pass it on: the items the owner built, shared, and the
// order in which to show them. Filtering, sorting and reconciling make new orders over the same
// items and copy none; an unchanged list is recognised with isSameAs. UI thread.
class BrowserItemList {
public:
    BrowserItemList();
    BrowserItemList(std::vector<BrowserItem> items);

    std::size_t size() const { return m_order ? m_order->size() : m_store->items.size(); }
    bool empty() const { return size() == 0; }
    const BrowserItem& operator[](std::size_t at) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BrowserItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const BrowserItem*;
        using reference = const BrowserItem&;
        const_iterator(const BrowserItemList* list, std::size_t at)
            : m_list(list)
            , m_at(at)
        {
        }
        reference operator*() const { return (*m_list)[m_at]; }
        pointer operator->() const { return &(*m_list)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const BrowserItemList* m_list;
        std::size_t m_at;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

    // The very same list: the same items in the same order object.
    bool isSameAs(const BrowserItemList& other) const
    {
        return m_store == other.m_store && m_order == other.m_order;
    }

private:
    friend BrowserItemList browserFilterSort(
        const BrowserItemList&, const BrowserIdSet&, const QString&, BrowserSortOption);
    friend BrowserItemList browserReconcileFolders(
        const BrowserItemList&, const std::vector<BrowserFolder>&);

    // A position with this bit set stands for the item's copy at the root.
    static constexpr uint32_t atRootBit = 0x8000'0000u;
    // What a filter and a time sort read of each item, side by side, so that a pass over
    // thousands of items reads one small array instead of every item.
    struct Keys {
        int64_t modifiedAt;
        int64_t createdAt;
        uint32_t activityHash;
        bool resolved;
    };
    // No folder: the item sits at the root.
    static constexpr uint32_t noFolder = 0xFFFF'FFFFu;
    struct Store {
        std::vector<BrowserItem> items;
        // The copies at the root, made when first shown (UI thread, so no lock).
        mutable std::vector<std::optional<BrowserItem>> atRoot;
        std::vector<Keys> keys; // by stored position; a copy at the root has its item's keys
        // Each folder id the items name, once, with its hash; a reconcile looks up these few
        // ids rather than one per item.
        std::vector<QStringView> folderIds;
        std::vector<uint32_t> folderHashes;
        std::vector<uint32_t> folderSlots; // by stored position: index into folderIds or noFolder
    };
    BrowserItemList(
        std::shared_ptr<const Store> store, std::shared_ptr<const std::vector<uint32_t>> order)
        : m_store(std::move(store))
        , m_order(std::move(order))
    {
    }
    uint32_t position(std::size_t at) const
    {
        return m_order ? (*m_order)[at] : static_cast<uint32_t>(at);
    }
    const BrowserItem& atPosition(uint32_t position) const;

    std::shared_ptr<const Store> m_store;
    std::shared_ptr<const std::vector<uint32_t>> m_order; // null: the items' own order
};

// One folder (for the library: a StrategyGroup field by field).
struct BrowserFolder {
    QString id {};
    QString name {};
    std::optional<QString> parentId {};
    std::optional<int64_t> color {}; // 0xAARRGGBB
    std::optional<QString> description {};
    int64_t sortOrder = 0;
    bool isExpanded = false;

    friend bool operator==(const BrowserFolder&, const BrowserFolder&) = default;
};

// The stored names ("name", "dateModified", "dateCreated"; "list", "grid").
QString browserSortOptionName(BrowserSortOption option);
QString browserViewModeName(BrowserViewMode mode);
// An absent or unknown name reads as dateModified.
BrowserSortOption browserSortOptionFromName(const std::optional<QString>& name);
// Anything but "list" reads as grid.
BrowserViewMode browserViewModeFromName(const std::optional<QString>& name);

} // namespace velmora
