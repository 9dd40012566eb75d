#pragma once

#include "data/repositories/storage/box_set.h"
#include "data/repositories/storage/record_viewer.h"
#include "data/repositories/storage/user_role.h"

#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// What a smart folder deletion promoted and moved; a deletion fills its own family's lists.
struct SmartDeletionResult {
    std::vector<TemplateGroup> promotedTemplateGroups;
    std::vector<StrategyGroup> promotedStrategyGroups;
    std::vector<StrategyMetadata> movedTemplates;
    std::vector<StrategyMetadata> movedStrategies;
};

struct GroupRepositoryTexts;

// The folders of one role's plays (StrategyGroup) or templates (TemplateGroup) in the role's
// folder box, and the moving of items between them. Folders nest by parentGroupId; a child is
// added to its parent's childGroupIds on creation and never removed. Every public operation
// raises its own StorageException with the caught failure as cause. UI thread.
template<typename G> class BoxGroupRepository {
public:
    BoxGroupRepository(const BoxSet& boxes, UserRole role, RecordViewer viewer = {});

    // Visible folders by sortOrder, equal ones in key order.
    Task<std::vector<G>> getAllGroups();
    // The id of every folder the box holds, any owner's.
    QStringList storedIds() const;
    // Any owner's folder, or none.
    Task<std::optional<G>> getGroup(QString id);
    Task<std::vector<G>> getChildGroups(QString parentId);
    Task<QString> createGroup(G group);
    Task<void> updateGroup(G group);
    // The folder and every visible folder below it; their items keep their groupId.
    Task<void> deleteGroup(QString id);
    Task<SmartDeletionResult> deleteGroupSmart(QString id);

protected:
    // Moves a play (or template) into `targetId`, or to the top level for none.
    Task<void> moveItem(QString itemId, std::optional<QString> targetId);

private:
    std::optional<G> readGroup(const QString& id) const;
    std::vector<G> allGroups() const;
    std::vector<G> childrenOf(const QString& id) const;
    void writeUpdated(const G& group);
    void deleteTree(const QString& id);
    void move(const QString& itemId, const std::optional<QString>& targetId);
    std::vector<StrategyMetadata> itemsIn(const QString& id) const;

    const GroupRepositoryTexts& m_texts;
    std::shared_ptr<box_store::Box> m_groups;
    std::shared_ptr<box_store::Box> m_items;
    UserRole m_role;
    RecordViewer m_viewer;
};

class BoxStrategyFolderRepository : public BoxGroupRepository<StrategyGroup> {
public:
    using BoxGroupRepository::BoxGroupRepository;
    Task<void> moveStrategy(QString strategyId, std::optional<QString> targetGroupId)
    {
        return moveItem(std::move(strategyId), std::move(targetGroupId));
    }
};

class BoxTemplateGroupRepository : public BoxGroupRepository<TemplateGroup> {
public:
    using BoxGroupRepository::BoxGroupRepository;
    Task<void> moveTemplate(QString templateId, std::optional<QString> targetGroupId)
    {
        return moveItem(std::move(templateId), std::move(targetGroupId));
    }
};

extern template class BoxGroupRepository<StrategyGroup>;
extern template class BoxGroupRepository<TemplateGroup>;

} // namespace velmora
