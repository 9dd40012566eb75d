/*
 * Gives a play, template or folder a new id by saving a copy under that id and deleting the old
 * record last. For a folder, everything that refers to the old id is repointed between those two
 * steps. Both folder kinds run through one routine that receives its storage functions as a table,
 * so the order of steps is written once. No step is rolled back when a later one throws.
 */
#include "data/services/sync/sync_reidentifier.h"

#include "data/models/id_utils.h"
#include "data/services/sync/sync_engine_context.h"

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

namespace {

template<typename Record> Record renamed(const Record& record, const QString& id)
{
    typename Record::Changes changes;
    changes.id = id;
    return record.copyWith(changes);
}

// The local reads and writes of one folder kind and of the records filed in its folders.
template<typename Group, typename Member> struct FolderKind {
    std::function<Task<std::vector<Group>>()> groups;
    std::function<Task<std::optional<Group>>(QString)> group;
    std::function<Task<void>(Group)> saveGroup;
    std::function<Task<void>(QString)> deleteGroup;
    std::function<Task<std::vector<Member>>()> members;
    std::function<Task<void>(Member)> saveMember;
    QString (*generateId)();
};

// Moving folder A to B under parent P: B is saved, child folders and members pointing to A are
// saved pointing to B, P's list X, A becomes X, B, and then A is deleted. Deleting A any earlier
// would leave records filed in a folder that no longer exists if a later step threw.
template<typename Group, typename Member>
Task<Group> moveFolder(FolderKind<Group, Member> kind, Group folder)
{
    const QString oldId = folder.id();
    const Group moved = renamed(folder, kind.generateId());
    const QString newId = moved.id();
    co_await kind.saveGroup(moved);
    for (const Group& child : co_await kind.groups()) {
        if (child.parentGroupId() != oldId)
            continue;
        typename Group::Changes changes;
        changes.parentGroupId = newId;
        co_await kind.saveGroup(child.copyWith(changes));
    }
    for (const Member& member : co_await kind.members()) {
        if (member.groupId() != oldId)
            continue;
        typename Member::Changes changes;
        changes.groupId = newId;
        changes.modifiedAt = DateTime::now();
        // A member at version 4 is saved as 5; members of other folders are not written at all.
        changes.version = member.version() + 1;
        co_await kind.saveMember(member.copyWith(changes));
    }
    // A top-level folder has no parent, and a parent id may find no stored folder. Either way the
    // list update is passed over and the old folder is still deleted.
    if (const std::optional<QString> parentId = folder.parentGroupId()) {
        if (const std::optional<Group> parent = co_await kind.group(*parentId)) {
            typename Group::Changes changes;
            changes.childGroupIds = SyncReidentifier::swap(parent->childGroupIds(), oldId, newId);
            co_await kind.saveGroup(parent->copyWith(changes));
        }
    }
    co_await kind.deleteGroup(oldId);
    co_return moved;
}

} // namespace

SyncReidentifier::SyncReidentifier(SyncEngineContext& context)
    : m_context(context)
{
}

// Works on its own copy of the list and keeps positions: a, b, a with a replaced by n gives n, b,
// n.
QStringList SyncReidentifier::swap(QStringList ids, const QString& oldId, const QString& newId)
{
    for (QString& id : ids)
        if (id == oldId)
            id = newId;
    return ids;
}

Task<Strategy> SyncReidentifier::strategy(Strategy play)
{
    // The rename yields a copy, so `play` still carries the old id that the delete below needs.
    const Strategy moved = renamed(play, IdUtils::generateStrategyId());
    co_await m_context.storage().saveLocalStrategy(moved);
    co_await m_context.storage().deleteLocalStrategy(play.id());
    co_return moved;
}

Task<Strategy> SyncReidentifier::templateItem(Strategy item)
{
    const Strategy moved = renamed(item, IdUtils::generateTemplateId());
    co_await m_context.storage().saveLocalTemplate(moved);
    co_await m_context.storage().deleteLocalTemplate(item.id());
    co_return moved;
}

Task<StrategyGroup> SyncReidentifier::strategyGroup(StrategyGroup group)
{
    const SyncEngineContext::Storage& s = m_context.storage();
    // This is no coroutine: it hands back the task of moveFolder, which takes the table and the
    // folder by value and so does not depend on this call's locals.
    return moveFolder<StrategyGroup, Strategy>(
        { s.getLocalStrategyGroups, s.getLocalStrategyGroup, s.saveLocalStrategyGroup,
            s.deleteLocalStrategyGroup, s.getLocalStrategies, s.saveLocalStrategy,
            &IdUtils::generateStrategyGroupId },
        std::move(group));
}

Task<TemplateGroup> SyncReidentifier::templateGroup(TemplateGroup group)
{
    const SyncEngineContext::Storage& s = m_context.storage();
    // Templates are Strategy records too, so the storage functions and the id generator alone tell
    // the two libraries apart.
    return moveFolder<TemplateGroup, Strategy>(
        { s.getLocalTemplateGroups, s.getLocalTemplateGroup, s.saveLocalTemplateGroup,
            s.deleteLocalTemplateGroup, s.getLocalTemplates, s.saveLocalTemplate,
            &IdUtils::generateTemplateGroupId },
        std::move(group));
}

} // namespace velmora
