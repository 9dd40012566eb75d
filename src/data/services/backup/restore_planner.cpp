/*
 * Works out which folders, plays, templates and plans of a backup must be added to the library, as
 * plain data with no storage access. Folders come first: building a FolderPlacement maps the
 * backup's folder ids to a local folder or to one to create. playCopies then asks that placement
 * where each item lands and records the id it will have after the restore. Plans come after the
 * plays, because their steps are rewritten through that id map.
 */
#include "data/services/backup/restore_planner.h"

#include "data/models/id_utils.h"

#include "core/json.h"
#include "core/text.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace velmora {

namespace {

constexpr qsizetype kNameLimit = 100;

// The zero character keeps parent and name apart, so parent "ab" with name "c" and parent "a" with
// name "bc" give different keys. Parent "g1" and name " Zone " become "g1", the zero, "zone". No
// parent and an empty parent id give the same key.
QString nameKey(const std::optional<QString>& parentId, const QString& name)
{
    return parentId.value_or(QString()) + QChar(u'\0') + trimText(name).toLower();
}

// Only the instant counts, down to the microsecond; neither side is treated as newer.
bool sameMoment(const DateTime& a, const DateTime& b)
{
    return a.microsecondsSinceEpoch == b.microsecondsSinceEpoch;
}

// Places the backup's folders of one kind onto local folders or onto folders to create.
template<typename G> class FolderPlacement {
public:
    // `from` is the id in the backup, `id` the one the new folder gets. `parentId` is already
    // translated: it names a folder on the device or one created earlier in the list.
    struct Creation {
        QString from;
        QString id;
        std::optional<QString> parentId;
    };

    // `held`: every folder id the box holds, hidden ones included; `local` the visible ones.
    FolderPlacement(const std::vector<G>& backup, const std::vector<FolderEntry>& local,
        const QSet<QString>& held, std::function<QString()> freshId)
        : m_freshId(std::move(freshId))
        , m_held(held)
    {
        // The first folder wins when an id occurs twice. The map points into `backup`, so that
        // vector has to outlive this object.
        for (const G& folder : backup)
            if (!m_backup.contains(folder.id()))
                m_backup.insert(folder.id(), &folder);
        // Both indexes must be complete before the first place() call, which reads them. If two
        // local folders share a key, the later one takes the match.
        for (const FolderEntry& folder : local) {
            m_localIds.insert(folder.id);
            m_nameIndex.insert(nameKey(folder.parentId, folder.name), folder.id);
        }
        for (const G& folder : backup)
            place(folder);
    }

    // The folder an item of group `groupId` lands in; none for the top level.
    std::optional<QString> folderFor(const std::optional<QString>& groupId) const
    {
        if (!groupId)
            return std::nullopt;
        // A backup folder can have been merged or given a new id, so the placement is asked before
        // the id is tried as a local one.
        if (const auto placed = m_placement.constFind(*groupId); placed != m_placement.cend())
            return *placed;
        // The backup may name a folder it does not contain; the item still goes there if that
        // folder is visible here. Otherwise it lands at the top level.
        if (m_localIds.contains(*groupId))
            return *groupId;
        return std::nullopt;
    }

    const std::vector<Creation>& creations() const { return m_creations; }
    int64_t matched() const { return m_matched; }
    // Only for the `from` of a creation: an id that is not in m_backup would dereference null.
    const G& backupFolder(const QString& id) const { return *m_backup.value(id); }

private:
    // Settles the parent by recursion before the folder itself, so a parent to be created stands
    // in m_creations ahead of its children. Each id is settled once, which also keeps m_matched
    // from counting it twice.
    QString place(const G& folder)
    {
        if (const auto placed = m_placement.constFind(folder.id()); placed != m_placement.cend())
            return *placed;
        if (m_localIds.contains(folder.id()))
            return settle(folder.id(), folder.id(), true);
        // Breaks parent cycles. If A names B and B names A, placing A goes to B, finds A still
        // being visited and puts B at the top level; A is then placed under B.
        m_visiting.insert(folder.id());
        std::optional<QString> parent;
        const std::optional<QString>& named = folder.parentGroupId();
        if (named && m_backup.contains(*named) && !m_visiting.contains(*named))
            parent = place(*m_backup.value(*named));
        else if (named && m_localIds.contains(*named))
            parent = *named;
        m_visiting.remove(folder.id());
        // A parent placed meanwhile (through a cycle) may have placed this folder already.
        if (const auto placed = m_placement.constFind(folder.id()); placed != m_placement.cend())
            return *placed;
        // The key uses the translated parent, so children of a merged folder are compared with
        // what the local folder holds.
        if (const auto local = m_nameIndex.constFind(nameKey(parent, folder.name()));
            local != m_nameIndex.cend())
            return settle(folder.id(), *local, true);
        // A folder the device does not hold keeps its id where it keeps its place: the cloud's
        // copy of it (the same id under the same parent) is then the same folder to the sync.
        // An id held in any form (another account's folder) is never written over.
        const bool keepsId = (named && !named->isEmpty() ? named : std::nullopt) == parent
            && !m_held.contains(folder.id());
        // For example, "c" under "p" gets a fresh id when "p" was merged into local "q", since its
        // parent is now "q".
        const QString id = keepsId ? folder.id() : m_freshId();
        m_creations.push_back(Creation { folder.id(), id, parent });
        return settle(folder.id(), id, false);
    }

    QString settle(const QString& from, const QString& to, bool matched)
    {
        m_placement.insert(from, to);
        if (matched)
            ++m_matched;
        return to;
    }

    std::function<QString()> m_freshId;
    QSet<QString> m_held;
    QHash<QString, const G*> m_backup;
    QSet<QString> m_localIds;
    QHash<QString, QString> m_nameIndex;
    // From backup folder id to the id on the device after the restore.
    QHash<QString, QString> m_placement;
    // Folders on the current recursion path, not all those seen.
    QSet<QString> m_visiting;
    std::vector<Creation> m_creations;
    int64_t m_matched = 0;
};

template<typename G> std::vector<G> folderRecords(const FolderPlacement<G>& placement)
{
    std::vector<G> out;
    out.reserve(placement.creations().size());
    // Keeps the order of the creations, parents before children.
    for (const auto& creation : placement.creations()) {
        const G& from = placement.backupFolder(creation.from);
        typename G::Fields fields;
        fields.id = creation.id;
        fields.name = from.name();
        fields.description = from.description();
        fields.color = from.color();
        fields.parentGroupId = creation.parentId;
        fields.createdAt = from.createdAt();
        fields.modifiedAt = from.modifiedAt();
        fields.sortOrder = from.sortOrder();
        fields.isExpanded = from.isExpanded();
        fields.version = 1;
        fields.userRole = from.userRole();
        out.push_back(G(std::move(fields)));
    }
    return out;
}

// Plays or templates: the copies to add, with the map from backup id to the id after restore.
// With `held` (plays), an item whose id the box does not hold keeps it.
template<typename G>
std::vector<Strategy> playCopies(const std::vector<Strategy>& items,
    const OrderedMap<QString, DateTime>& local, const FolderPlacement<G>& placement,
    const QSet<QString>* held, const std::function<QString()>& freshId, const QString& suffix,
    QHash<QString, QString>& idMap, int64_t& present)
{
    std::vector<Strategy> out;
    for (const Strategy& item : items) {
        const DateTime* localTime = local.find(item.id());
        // A difference in either direction makes a copy, even if the local item is the newer one.
        if (localTime && sameMoment(*localTime, item.modifiedAt().value_or(item.createdAt()))) {
            ++present;
            // Mapped to itself, so plan steps that use this play keep pointing at the local one.
            idMap.insert(item.id(), item.id());
            continue;
        }
        // `local` lists what is visible, `held` what is stored in any form; a play missing from
        // the first but found in the second gets a fresh id. Templates pass null and so always get
        // one.
        const bool keepsId = held && !localTime && !held->contains(item.id());
        const QString id = keepsId ? item.id() : freshId();
        idMap.insert(item.id(), id);
        const std::optional<QString> folder = placement.folderFor(item.groupId());
        // Metadata that is not a JSON object is replaced by an empty one, so the member below can
        // be set or erased by key.
        Json metadata
            = item.metadata().json().is_object() ? item.metadata().json() : Json::object();
        // A kept play of version 7 carries 7 here. A copy under a fresh id must drop a marker left
        // by an earlier restore, as it would speak of another id.
        if (keepsId)
            metadata[kRestoredVersionKey] = item.version();
        else
            metadata.erase(kRestoredVersionKey);
        out.push_back(item.copyWith({ .id = id,
            .name = localTime ? withCopySuffix(item.name(), suffix) : item.name(),
            .metadata = JsonMap(std::move(metadata)),
            .checksum = std::nullopt,
            .lastModifiedByDevice = std::nullopt,
            .deletedAt = std::nullopt,
            .groupId = folder ? CopyArg<QString>(*folder) : CopyArg<QString>::clear(),
            .ownerUserId = std::nullopt }));
    }
    return out;
}

} // namespace

RestoreIds RestoreIds::standard()
{
    return RestoreIds { &IdUtils::generateStrategyId, &IdUtils::generateTemplateId,
        &IdUtils::generateStrategyGroupId, &IdUtils::generateTemplateGroupId,
        &IdUtils::generateUuidV4 };
}

// With a 98-unit name and a 7-unit suffix, 105 exceeds 100, so 93 units of the name stay. The
// lower bound of 0 matters because left() returns the whole string for a negative count.
QString withCopySuffix(const QString& name, const QString& suffix)
{
    if (name.size() + suffix.size() > kNameLimit)
        return name.left(std::max<qsizetype>(0, kNameLimit - suffix.size())) + suffix;
    return name + suffix;
}

RestorePlan planRestore(const BackupContents& contents, const LibraryInventory& inventory,
    const QString& copySuffix, const RestoreIds& ids)
{
    RestorePlan plan;
    // The constructor does all the placing, so both objects are final before any item asks for its
    // folder.
    const FolderPlacement<StrategyGroup> strategyFolders(contents.strategyFolders,
        inventory.strategyFolders, inventory.heldStrategyFolderIds, ids.strategyFolder);
    const FolderPlacement<TemplateGroup> templateFolders(contents.templateFolders,
        inventory.templateFolders, inventory.heldTemplateFolderIds, ids.templateFolder);

    QHash<QString, QString> playIds;
    QHash<QString, QString> templateIds;
    plan.strategies = playCopies(contents.strategies, inventory.strategies, strategyFolders,
        &inventory.heldIds, ids.strategy, copySuffix, playIds, plan.counts.strategies);
    plan.templates = playCopies(contents.templates, inventory.templates, templateFolders, nullptr,
        ids.template_, copySuffix, templateIds, plan.counts.templates);

    // Unlike plays, a plan that is added gets a fresh id even when its old one is free.
    for (const PersonalPlan& item : contents.plans) {
        const DateTime* localTime = inventory.plans.find(item.id());
        if (localTime && sameMoment(*localTime, item.updatedAt().value_or(item.createdAt()))) {
            ++plan.counts.plans;
            continue;
        }
        std::vector<PersonalPlanItem> steps;
        steps.reserve(item.items().size());
        // If play "s1" comes back as "s7", steps naming "s1" now name "s7". A step whose play is
        // not in the backup keeps its id.
        for (const PersonalPlanItem& step : item.items())
            steps.push_back(step.copyWith(
                { .strategyId = playIds.value(step.strategyId(), step.strategyId()) }));
        plan.plans.push_back(item.copyWith({ .id = ids.plan(),
            .name = localTime ? withCopySuffix(item.name(), copySuffix) : item.name(),
            .items = std::move(steps) }));
    }

    plan.strategyFolders = folderRecords(strategyFolders);
    plan.templateFolders = folderRecords(templateFolders);
    plan.counts.strategyFolders = strategyFolders.matched();
    plan.counts.templateFolders = templateFolders.matched();
    return plan;
}

} // namespace velmora
