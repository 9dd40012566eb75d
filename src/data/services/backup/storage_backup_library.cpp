/*
 * Connects backup and restore to the stored repositories. For a backup it reads full records of
 * the chosen kinds; for a restore it first condenses the library into ids, times and folder
 * entries, which planRestore compares with the archive, and then stores the records of the
 * resulting plan one by one. Plays, templates and folders go through m_storage, plans through
 * m_plans, where they are kept by owner.
 */
#include "data/services/backup/storage_backup_library.h"

#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

namespace {

// Owner of plans kept without a user id.
const QString kLocalOwner = QStringLiteral("local");

// Keeps the three values folder matching needs: id, name and parent.
template<typename G> std::vector<FolderEntry> entriesOf(const std::vector<G>& folders)
{
    std::vector<FolderEntry> out;
    out.reserve(folders.size());
    for (const G& folder : folders)
        out.push_back(FolderEntry { folder.id(), folder.name(), folder.parentGroupId() });
    return out;
}

// Falls back to the creation time just as playCopies does. The two must agree, or an item never
// modified would look changed and come back as a copy.
OrderedMap<QString, DateTime> timesOf(const std::vector<StrategyMetadata>& entries)
{
    OrderedMap<QString, DateTime> out;
    for (const StrategyMetadata& entry : entries)
        out.set(entry.id(), entry.modifiedAt().value_or(entry.createdAt()));
    return out;
}

} // namespace

// Splits adding a play into a preparing call and the storing call it returns. In this general form
// the first only keeps the play, and all work happens in addPlay. Both closures hold `this`, so
// the library must outlive them.
std::function<BackupLibrary::PlayStore(Strategy)> BackupLibrary::playPreparer()
{
    return [this](Strategy play) -> PlayStore {
        return [this, play = std::move(play)] { return addPlay(play); };
    };
}

StorageBackupLibrary::StorageBackupLibrary(std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<LocalPersonalPlanRepository> plans, std::optional<QString> userId,
    std::function<Task<void>()> pause)
    : m_storage(std::move(storage))
    , m_plans(std::move(plans))
    , m_userId(std::move(userId))
    , m_pause(std::move(pause))
{
}

Task<std::vector<PersonalPlan>> StorageBackupLibrary::ownPlans()
{
    std::vector<PersonalPlan> plans;
    // Without the second check, a user id equal to the local owner would read the same plans
    // twice.
    if (m_userId && *m_userId != kLocalOwner)
        plans = co_await m_plans->getPlans(*m_userId);
    // Plans of the local owner belong to the result for a signed-in user too, after the user's
    // own.
    std::vector<PersonalPlan> local = co_await m_plans->getPlans(kLocalOwner);
    plans.insert(
        plans.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
    co_return plans;
}

// Kinds that are not selected stay empty, and folders are read only together with the items they
// group.
Task<BackupContents> StorageBackupLibrary::exportContents(BackupSelection selection)
{
    BackupContents contents;
    if (selection.strategies) {
        Task<std::vector<Strategy>> plays = m_storage->strategies().getAllStrategies(m_pause);
        contents.strategies = co_await std::move(plays);
        contents.strategyFolders = co_await m_storage->strategyFolders().getAllGroups();
    }
    if (selection.templates) {
        Task<std::vector<Strategy>> templates = m_storage->strategies().getAllTemplates(m_pause);
        contents.templates = co_await std::move(templates);
        contents.templateFolders = co_await m_storage->templateGroups().getAllGroups();
    }
    if (selection.plans)
        contents.plans = co_await ownPlans();
    co_return contents;
}

Task<LibraryInventory> StorageBackupLibrary::inventory()
{
    // The listings pause as the backup's read does: a large library would hold the window.
    Task<std::vector<StrategyMetadata>> plays
        = m_storage->strategies().getAllStrategiesMetadata(m_pause);
    Task<std::vector<StrategyMetadata>> templates
        = m_storage->strategies().getAllTemplatesMetadata(m_pause);
    Task<std::vector<StrategyGroup>> strategyFolders = m_storage->strategyFolders().getAllGroups();
    Task<std::vector<TemplateGroup>> templateFolders = m_storage->templateGroups().getAllGroups();
    Task<std::vector<PersonalPlan>> plans = ownPlans();
    LibraryInventory inventory;
    inventory.strategies = timesOf(co_await std::move(plays));
    inventory.templates = timesOf(co_await std::move(templates));
    // Taken from the stored ids rather than from the listing above: a play the listing leaves out
    // would otherwise count as free, and a restore could reuse its id.
    for (const QString& id : m_storage->strategies().storedIds())
        inventory.heldIds.insert(id);
    for (const QString& id : m_storage->strategyFolders().storedIds())
        inventory.heldStrategyFolderIds.insert(id);
    for (const QString& id : m_storage->templateGroups().storedIds())
        inventory.heldTemplateFolderIds.insert(id);
    inventory.strategyFolders = entriesOf(co_await std::move(strategyFolders));
    inventory.templateFolders = entriesOf(co_await std::move(templateFolders));
    const std::vector<PersonalPlan> own = co_await std::move(plans);
    // The same fallback as in planRestore, so an unchanged plan is recognised.
    for (const PersonalPlan& plan : own)
        inventory.plans.set(plan.id(), plan.updatedAt().value_or(plan.createdAt()));
    co_return inventory;
}

Task<void> StorageBackupLibrary::addPlay(Strategy play)
{
    co_await m_storage->strategies().createStrategy(std::move(play));
}

// Here the first call does real work: it builds the prepared play from the play and the role
// alone, without going to m_storage. The second call only writes the result.
std::function<BackupLibrary::PlayStore(Strategy)> StorageBackupLibrary::playPreparer()
{
    // The role is read once, when the preparer is made, and applies to every play prepared with
    // it.
    return [this, role = m_storage->strategies().userRole()](Strategy play) -> PlayStore {
        std::shared_ptr<const BoxStrategyRepository::PreparedPlay> prepared
            = BoxStrategyRepository::prepareCreate(play, role);
        // Copies of this closure share one prepared play. The write happens inside the call and
        // the returned task is already finished, so an exception leaves the call itself and not a
        // later co_await.
        return [this, prepared = std::move(prepared)] {
            m_storage->strategies().createPrepared(*prepared);
            return Task<void>::ready();
        };
    };
}

Task<void> StorageBackupLibrary::addStrategyFolder(StrategyGroup folder)
{
    co_await m_storage->strategyFolders().createGroup(std::move(folder));
}

Task<void> StorageBackupLibrary::addTemplateFolder(TemplateGroup folder)
{
    co_await m_storage->templateGroups().createGroup(std::move(folder));
}

Task<void> StorageBackupLibrary::addPlan(PersonalPlan plan)
{
    // The owner recorded in the backup is replaced by the current one, the same ids ownPlans reads
    // by.
    const QString owner = m_userId.value_or(kLocalOwner);
    const QString id = plan.id();
    PersonalPlan owned = plan.copyWith({ .ownerId = owner });
    // Cached before it is marked: if caching throws, no pending mark is left for a plan that was
    // not stored. Without a user id nothing is marked.
    co_await m_plans->cachePlan(std::move(owned));
    if (m_userId)
        co_await m_plans->markPending(id, QStringLiteral("upsert"));
}

} // namespace velmora
