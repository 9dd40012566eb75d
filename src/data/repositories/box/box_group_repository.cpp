/*
 * Keeps nested folders in one key-value box and moves the items of a second box between them, with
 * one template serving both folder families. A table of texts per family supplies the box name,
 * the item prefix and the error words. The coroutines are thin shells: the private helpers do the
 * work synchronously, and the shell turns a failure into the error of its operation. Nothing here
 * suspends between reads and writes, so other work on the thread does not see a half-done
 * operation. Lookups by id reach any owner's folder, while listings and child searches pass
 * through the viewer. Nesting is read from parentGroupId alone.
 */
#include "data/repositories/box/box_group_repository.h"

#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/stored_values.h"
#include "data/repositories/storage/storage_errors.h"

#include "data/models/strategy.h"

#include "box_store/box/box.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

// The words and codes that tell the two folder families apart.
struct GroupRepositoryTexts {
    // Base name only; roleBoxName combines it with the role to give the name of the box.
    const char* groupsBox;
    // Both families keep their items in the same "strategies" box, and this key prefix is what
    // tells them apart in itemsIn.
    const char* itemPrefix;
    const char* getAll;
    const char* getAllCode;
    const char* get;
    const char* getCode;
    const char* children;
    const char* childrenCode;
    const char* create;
    const char* createCode;
    const char* update;
    const char* updateCode;
    const char* remove;
    const char* removeCode;
    const char* move;
    const char* moveCode;
    const char* smart;
    const char* smartCode;
    const char* invalidGroup;
    const char* invalidGroupCode;
    const char* groupNotFound;
    // Has no code of its own: a missing target is raised with groupNotFoundCode.
    const char* targetNotFound;
    const char* groupNotFoundCode;
    const char* itemNotFound;
    const char* itemNotFoundCode;
    const char* invalidItem;
};

namespace {

// Filled by position, and every field has the same type, so a swapped or misplaced entry would
// still compile. Keep the order of GroupRepositoryTexts. Texts to which an id or a type name is
// added end in a space.
const GroupRepositoryTexts strategyFolderTexts {
    "strategy_groups",
    "strategy_",
    "Failed to get all strategy folders: ",
    "STRATEGY_GROUPS_GET_ALL_FAILED",
    "Failed to get strategy folder ",
    "STRATEGY_GROUP_GET_FAILED",
    "Failed to get child strategy folders for ",
    "STRATEGY_CHILD_GROUPS_FAILED",
    "Failed to create strategy folder: ",
    "STRATEGY_GROUP_CREATE_FAILED",
    "Failed to update strategy folder: ",
    "STRATEGY_GROUP_UPDATE_FAILED",
    "Failed to delete strategy folder ",
    "STRATEGY_GROUP_DELETE_FAILED",
    "Failed to move strategy: ",
    "STRATEGY_MOVE_FAILED",
    "Failed to smart delete strategy folder ",
    "STRATEGY_GROUP_SMART_DELETE_FAILED",
    "Invalid strategy folder data format: expected Map or StrategyGroup, got ",
    "INVALID_STRATEGY_GROUP_DATA",
    "Strategy folder ",
    "Target folder ",
    "STRATEGY_GROUP_NOT_FOUND",
    "Strategy ",
    "STRATEGY_NOT_FOUND",
    "Invalid strategy data format: expected Map or Strategy, got ",
};

// The item text names Strategy here too, because move() reads a template as a Strategy.
const GroupRepositoryTexts templateGroupTexts {
    "template_groups",
    "template_",
    "Failed to get all template groups: ",
    "GROUPS_GET_ALL_FAILED",
    "Failed to get template group ",
    "GROUP_GET_FAILED",
    "Failed to get child groups for ",
    "CHILD_GROUPS_FAILED",
    "Failed to create template group: ",
    "GROUP_CREATE_FAILED",
    "Failed to update template group: ",
    "GROUP_UPDATE_FAILED",
    "Failed to delete template group ",
    "GROUP_DELETE_FAILED",
    "Failed to move template: ",
    "TEMPLATE_MOVE_FAILED",
    "Failed to smart delete template group ",
    "GROUP_SMART_DELETE_FAILED",
    "Invalid group data format: expected Map or TemplateGroup, got ",
    "INVALID_GROUP_DATA",
    "Template group ",
    "Target group ",
    "GROUP_NOT_FOUND",
    "Template ",
    "TEMPLATE_NOT_FOUND",
    "Invalid template data format: expected Map or Strategy, got ",
};

// Declared without a general body, so a further folder type needs its own specialisation before
// the repository can be built for it.
template<typename G> const GroupRepositoryTexts& textsFor();
template<> const GroupRepositoryTexts& textsFor<StrategyGroup>()
{
    return strategyFolderTexts;
}
template<> const GroupRepositoryTexts& textsFor<TemplateGroup>()
{
    return templateGroupTexts;
}

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// With the prefix "Target folder " and the id "a1" this gives "Target folder a1 not found".
QString notFoundText(const char* prefix, const QString& id)
{
    return text(prefix) + id + QStringLiteral(" not found");
}

// A missing key and a JSON null both give none; an empty text counts as present.
std::optional<QString> jsonText(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return toQString(it->get<std::string>()); // throws for another kind
}

} // namespace

// m_texts must stay declared before m_groups in the class: members are initialised in declaration
// order, and the box name is read through m_texts.
template<typename G>
BoxGroupRepository<G>::BoxGroupRepository(const BoxSet& boxes, UserRole role, RecordViewer viewer)
    : m_texts(textsFor<G>())
    , m_groups(boxFrom(boxes, roleBoxName(text(m_texts.groupsBox), role)))
    , m_items(boxFrom(boxes, roleBoxName(QStringLiteral("strategies"), role)))
    , m_role(role)
    , m_viewer(std::move(viewer))
{
}

// Accepts two stored forms, a typed object or a map to be parsed. An absent key gives none, while
// a value of another form throws, so callers can tell "not there" from "not readable".
template<typename G> std::optional<G> BoxGroupRepository<G>::readGroup(const QString& id) const
{
    const BoxValue value = m_groups->get(BoxKey(id));
    if (value.isNull())
        return std::nullopt;
    if (const auto* record = value.template objectAs<G>())
        return *record;
    if (stored::isMap(value)) {
        for (const auto& [key, element] : value.toMap().entries()) {
            if (key.kind() != BoxValue::Kind::String)
                throw FormatError(QStringLiteral("A folder map key is not a text"));
        }
        return G::fromJson(stored::toStringKeyedMap(value));
    }
    throw storageError(
        text(m_texts.invalidGroup) + stored::typeName(value), m_texts.invalidGroupCode);
}

// Every record is decoded before the viewer filters by owner, so one unreadable folder makes the
// whole listing throw, and with it childrenOf.
template<typename G> std::vector<G> BoxGroupRepository<G>::allGroups() const
{
    std::vector<G> groups;
    for (const BoxKey& key : m_groups->keys()) {
        if (auto group = readGroup(stored::keyText(key)))
            groups.push_back(std::move(*group));
    }
    groups = m_viewer.only(std::move(groups), [](const G& g) { return g.ownerUserId(); });
    // Stability keeps equal folders in the order of the box: visible keys a, b, c with sortOrder
    // 2, 1, 1 come out as b, c, a.
    std::stable_sort(groups.begin(), groups.end(),
        [](const G& a, const G& b) { return a.sortOrder() < b.sortOrder(); });
    return groups;
}

// Finds direct children only, by scanning all visible folders for a matching parentGroupId. The
// parent's childGroupIds is not consulted, since it may still name folders that are gone.
template<typename G> std::vector<G> BoxGroupRepository<G>::childrenOf(const QString& id) const
{
    std::vector<G> children;
    for (auto& group : allGroups()) {
        if (group.parentGroupId() && *group.parentGroupId() == id)
            children.push_back(std::move(group));
    }
    return children;
}

// Replaces the caller's modifiedAt with the current time. It neither raises the version nor checks
// that the id is already stored; a caller that needs either does it first.
template<typename G> void BoxGroupRepository<G>::writeUpdated(const G& group)
{
    const G copy = group.copyWith({ .modifiedAt = DateTime::now() });
    m_groups->put(BoxKey(copy.id()), BoxValue::object(copy));
}

// Reads the keys alone and decodes no record, so a folder that readGroup would reject is still
// listed.
template<typename G> QStringList BoxGroupRepository<G>::storedIds() const
{
    QStringList ids;
    for (const BoxKey& key : m_groups->keys())
        ids.push_back(stored::keyText(key));
    return ids;
}

template<typename G> Task<std::vector<G>> BoxGroupRepository<G>::getAllGroups()
{
    try {
        co_return allGroups();
    } catch (...) {
        // Must be called inside the catch block, because it is given no exception and works on the
        // one being handled.
        rethrowAsStorageError(text(m_texts.getAll), m_texts.getAllCode);
    }
}

template<typename G> Task<std::optional<G>> BoxGroupRepository<G>::getGroup(QString id)
{
    try {
        co_return readGroup(id);
    } catch (...) {
        rethrowAsStorageError(text(m_texts.get) + id + QStringLiteral(": "), m_texts.getCode);
    }
}

// The parent itself is not looked up: an unknown id gives an empty list, or the folders that still
// name it as their parent.
template<typename G> Task<std::vector<G>> BoxGroupRepository<G>::getChildGroups(QString parentId)
{
    try {
        co_return childrenOf(parentId);
    } catch (...) {
        rethrowAsStorageError(
            text(m_texts.children) + parentId + QStringLiteral(": "), m_texts.childrenCode);
    }
}

// The role of this repository overrides the one in `group`, while modifiedAt stays as the caller
// set it. The folder is stored before its parent is touched.
template<typename G> Task<QString> BoxGroupRepository<G>::createGroup(G group)
{
    try {
        const G copy = group.copyWith({ .userRole = userRoleName(m_role) });
        m_groups->put(BoxKey(copy.id()), BoxValue::object(copy));
        if (copy.parentGroupId()) {
            // A parent that is not stored is no error: the new folder keeps its parentGroupId and
            // just no list is updated.
            if (auto parent = readGroup(*copy.parentGroupId())) {
                QStringList children = parent->childGroupIds();
                // Keeps the list free of duplicates when an id is created again: [a] becomes [a,
                // b] on creating b, and a second creation of b leaves [a, b].
                if (!children.contains(copy.id()))
                    children.push_back(copy.id());
                writeUpdated(parent->copyWith({ .childGroupIds = children }));
            }
        }
        co_return copy.id();
    } catch (...) {
        rethrowAsStorageError(text(m_texts.create), m_texts.createCode);
    }
}

// Stores the whole record as given. A changed parentGroupId counts at once for childrenOf, while
// the childGroupIds of the old and new parent stay as they were.
template<typename G> Task<void> BoxGroupRepository<G>::updateGroup(G group)
{
    try {
        writeUpdated(group);
        co_return;
    } catch (...) {
        rethrowAsStorageError(text(m_texts.update), m_texts.updateCode);
    }
}

// Works from the bottom up: for a holding b holding c, the keys go in the order c, b, a.
// childrenOf returns a list of its own, so deleting keys does not disturb the loop over it.
template<typename G> void BoxGroupRepository<G>::deleteTree(const QString& id)
{
    if (!readGroup(id))
        throw storageError(notFoundText(m_texts.groupNotFound, id), m_texts.groupNotFoundCode);
    for (const G& child : childrenOf(id))
        deleteTree(child.id());
    m_groups->deleteKey(BoxKey(id));
}

template<typename G> Task<void> BoxGroupRepository<G>::deleteGroup(QString id)
{
    try {
        deleteTree(id);
        co_return;
    } catch (...) {
        rethrowAsStorageError(text(m_texts.remove) + id + QStringLiteral(": "), m_texts.removeCode);
    }
}

// All checks come before the first write, so a missing item, an unreadable one or an unknown
// target leaves both boxes unchanged.
template<typename G>
void BoxGroupRepository<G>::move(const QString& itemId, const std::optional<QString>& targetId)
{
    const BoxValue value = m_items->get(BoxKey(itemId));
    if (value.isNull())
        throw storageError(notFoundText(m_texts.itemNotFound, itemId), m_texts.itemNotFoundCode);
    std::optional<Strategy> item;
    if (const auto* record = value.template objectAs<Strategy>())
        item = *record;
    else if (stored::isMap(value))
        item = Strategy::fromJson(stored::toStringKeyedMap(value));
    else
        throw storageError(
            text(m_texts.invalidItem) + stored::typeName(value), "INVALID_DATA_FORMAT");
    // Looks the target up without the viewer, so another owner's folder is accepted. No target
    // means the top level and skips the check.
    if (targetId && !readGroup(*targetId))
        throw storageError(
            notFoundText(m_texts.targetNotFound, *targetId), m_texts.groupNotFoundCode);
    // The version rises by one with each move, 3 to 4 for example. The top level needs the
    // explicit clear() so that the old groupId is removed.
    const Strategy moved = item->copyWith({
        .modifiedAt = DateTime::now(),
        .version = item->version() + 1,
        .groupId = targetId ? CopyArg<QString>(*targetId) : CopyArg<QString>::clear(),
    });
    // Written as a map even if it was read as a typed object. Once the metadata entry below is
    // gone, itemsIn takes the groupId from this map.
    m_items->put(BoxKey(itemId), stored::fromJson(moved.toJson()));
    // The play list rebuilds the entry from the moved play at its next run.
    m_items->deleteKey(BoxKey(BoxStrategyRepository::metaKey(itemId)));
}

// The work sits in move() so that deleteGroupSmart can share it and report a failure under its own
// code instead of this one.
template<typename G>
Task<void> BoxGroupRepository<G>::moveItem(QString itemId, std::optional<QString> targetId)
{
    try {
        move(itemId, targetId);
        co_return;
    } catch (...) {
        rethrowAsStorageError(text(m_texts.move), m_texts.moveCode);
    }
}

// Looks at each item's metadata entry first and at the item's own map only if that entry is
// missing or unreadable. The viewer is not applied, so items of any owner are returned.
template<typename G>
std::vector<StrategyMetadata> BoxGroupRepository<G>::itemsIn(const QString& id) const
{
    std::vector<StrategyMetadata> items;
    for (const BoxKey& key : m_items->keys()) {
        const QString itemKey = stored::keyText(key);
        // For the prefix "strategy_", the key "strategy_7" passes, while "strategy_7_meta" and
        // "template_7" are skipped.
        if (!itemKey.startsWith(QLatin1String(m_texts.itemPrefix))
            || itemKey.endsWith(QLatin1String("_meta")))
            continue;
        const BoxValue meta = m_items->get(BoxKey(BoxStrategyRepository::metaKey(itemKey)));
        // An entry is read only as a map of texts; any other key sends the play to its own map.
        if (stored::isMap(meta) && meta.kind() == BoxValue::Kind::Map
            && std::all_of(meta.toMap().entries().begin(), meta.toMap().entries().end(),
                [](const box_store::BoxMap::Entry& e) {
                    return e.first.kind() == BoxValue::Kind::String;
                })) {
            try {
                StrategyMetadata entry = StrategyMetadata::fromJson(stored::toStringKeyedMap(meta));
                if (entry.groupId() == id)
                    items.push_back(std::move(entry));
                // A readable entry settles the question: if it names another folder, the item is
                // left out and its own map is not asked.
                continue;
            } catch (const std::exception&) {
                // Falls back to the item's own map.
            }
        }
        const BoxValue value = m_items->get(key);
        if (!stored::isMap(value))
            continue;
        // Caught per item, so one bad map does not end the search for the rest.
        try {
            const Json map = stored::toStringKeyedMap(value);
            // None differs from every id, so items at the top level are skipped here.
            if (jsonText(map, "groupId") != id)
                continue;
            // Id, name and creation time must all be present as texts; an item lacking one is not
            // reported and therefore not moved.
            auto entry = stored::metadataFromPlayMap(map, itemKey, QString());
            if (!entry || !jsonText(map, "id") || !jsonText(map, "name")
                || !jsonText(map, "createdAt"))
                continue;
            // Built from the play's own fields alone: no trash mark rides along.
            items.push_back(entry->copyWith({ .metadata = JsonMap(),
                .visibilityPresetsCount = 0,
                .activityId = QStringLiteral("rugby"),
                .deletedAt = CopyArg<DateTime>::clear(),
                .ownerUserId = CopyArg<QString>::clear() }));
        } catch (const std::exception&) {
            // A play map that cannot be read is left where it is.
        }
    }
    return items;
}

// Removes one folder but keeps its contents: child folders are rewritten and items go to the
// deleted folder's parent. For folder b inside a, an item with groupId b ends up with groupId a;
// if b has no parent, the item goes to the top level.
template<typename G> Task<SmartDeletionResult> BoxGroupRepository<G>::deleteGroupSmart(QString id)
{
    try {
        const std::optional<G> group = readGroup(id);
        if (!group)
            throw storageError(notFoundText(m_texts.groupNotFound, id), m_texts.groupNotFoundCode);
        // Both lists are complete before the first write, so a failure while reading changes
        // nothing and the writes below cannot alter what is being walked.
        const std::vector<G> children = childrenOf(id);
        const std::vector<StrategyMetadata> items = itemsIn(id);
        SmartDeletionResult result;
        for (const G& child : children) {
            const G promoted = child.copyWith({ .parentGroupId = std::nullopt,
                .modifiedAt = DateTime::now(),
                .version = child.version() + 1 });
            writeUpdated(promoted);
            // Decided at compile time because the two lists hold different folder types, and the
            // branch of the other family would not compile.
            if constexpr (std::is_same_v<G, StrategyGroup>)
                result.promotedStrategyGroups.push_back(promoted);
            else
                result.promotedTemplateGroups.push_back(promoted);
        }
        for (const StrategyMetadata& item : items) {
            // Looks the item up by the id in its metadata, so that id has to equal its key in the
            // box. The result receives the entry as it was before the move, still with the old
            // groupId.
            move(item.id(), group->parentGroupId());
            if constexpr (std::is_same_v<G, StrategyGroup>)
                result.movedStrategies.push_back(item);
            else
                result.movedTemplates.push_back(item);
        }
        // Comes last, so that a throw in the loops above leaves the folder in place for another
        // attempt.
        m_groups->deleteKey(BoxKey(id));
        co_return result;
    } catch (...) {
        rethrowAsStorageError(text(m_texts.smart) + id + QStringLiteral(": "), m_texts.smartCode);
    }
}

// The template bodies live in this file and the header declares both instances extern, so without
// these two lines other files would fail to link.
template class BoxGroupRepository<StrategyGroup>;
template class BoxGroupRepository<TemplateGroup>;

} // namespace velmora
