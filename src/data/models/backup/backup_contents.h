#pragma once

#include "data/models/backup/backup_manifest.h"
#include "data/models/json_fwd.h"
#include "data/models/personal_plan_models.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora {

// Which kinds a backup holds. Plays bring the play folders, templates the template folders.
struct BackupSelection {
    bool strategies = true;
    bool templates = true;
    bool plans = true;

    bool isEmpty() const { return !strategies && !templates && !plans; }
    friend bool operator==(const BackupSelection&, const BackupSelection&) = default;
};

// One item as the archive writer takes it and the reader gives it back.
struct BackupItemRecord {
    QString id {};
    Json json {}; // the item's own JSON map
    BackupKind kind = BackupKind::strategy;
};

// What a backup holds, kind by kind, in archive order.
struct BackupContents {
    std::vector<Strategy> strategies {};
    std::vector<Strategy> templates {};
    std::vector<StrategyGroup> strategyFolders {};
    std::vector<TemplateGroup> templateFolders {};
    std::vector<PersonalPlan> plans {};

    BackupCounts counts() const;
    // Every folder of plays, every folder of templates, every play, template and plan, each
    // kind in list order; the JSON maps are made as they are asked for.
    template<typename Visit> void forEachRecord(Visit&& visit) const
    {
        for (const auto& folder : strategyFolders)
            visit(BackupItemRecord { folder.id(), folder.toJson(), BackupKind::strategyFolder });
        for (const auto& folder : templateFolders)
            visit(BackupItemRecord { folder.id(), folder.toJson(), BackupKind::templateFolder });
        for (const auto& play : strategies)
            visit(BackupItemRecord { play.id(), play.toJson(), BackupKind::strategy });
        for (const auto& item : templates)
            visit(BackupItemRecord { item.id(), item.toJson(), BackupKind::template_ });
        for (const auto& plan : plans)
            visit(BackupItemRecord { plan.id(), plan.toJson(), BackupKind::plan });
    }
    // The records from position `from` on (counting from 0, in the order above) while `visit`
    // returns true; only the visited records' JSON maps are made.
    template<typename Visit> void visitRecordsFrom(int64_t from, Visit&& visit) const
    {
        int64_t at = 0;
        const auto walk = [&](const auto& list, BackupKind kind) {
            for (const auto& item : list) {
                if (at++ < from)
                    continue;
                if (!visit(BackupItemRecord { item.id(), item.toJson(), kind }))
                    return false;
            }
            return true;
        };
        walk(strategyFolders, BackupKind::strategyFolder)
            && walk(templateFolders, BackupKind::templateFolder)
            && walk(strategies, BackupKind::strategy) && walk(templates, BackupKind::template_)
            && walk(plans, BackupKind::plan);
    }
};

// Files decoded entries of an archive being read.
class BackupContentsBuilder {
public:
    // True when the map decoded as a record of the kind; nothing is kept otherwise.
    bool add(BackupKind kind, const Json& json);
    BackupContents build() &&;

private:
    BackupContents m_contents {};
};

// A folder as the restore planner places it.
struct FolderEntry {
    QString id {};
    QString name {};
    std::optional<QString> parentId {};
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// What the library holds already: for plays, templates and plans the time of the last change
// (modifiedAt or updatedAt, else createdAt) by id.
struct LibraryInventory {
    OrderedMap<QString, DateTime> strategies {};
    OrderedMap<QString, DateTime> templates {};
    std::vector<FolderEntry> strategyFolders {};
    std::vector<FolderEntry> templateFolders {};
    OrderedMap<QString, DateTime> plans {};
    // Every play and template id the library's box holds, trashed ones and those of another
    // account included: a restored item never takes one of them.
    QSet<QString> heldIds {};
    // Likewise every folder id of each kind, another account's included.
    QSet<QString> heldStrategyFolderIds {};
    QSet<QString> heldTemplateFolderIds {};
};

// A made backup, whole in memory.
struct BackupFile {
    QString fileName {};
    QByteArray bytes {};
    BackupCounts counts {};
    bool isEncrypted = false;
};

enum class BackupStep { gather, deriveKey, pack, read, restore };

// A total of 0: the step has no measurable progress.
struct BackupProgress {
    BackupStep step = BackupStep::gather;
    int64_t done = 0;
    int64_t total = 0;
    friend bool operator==(const BackupProgress&, const BackupProgress&) = default;
};

// An item that could not be read, decoded or stored; the name when it was readable.
struct SkippedItem {
    BackupKind kind = BackupKind::strategy;
    std::optional<QString> name {};
    friend bool operator==(const SkippedItem&, const SkippedItem&) = default;
};

struct RestoreReport {
    BackupCounts restored {};
    BackupCounts alreadyPresent {};
    std::vector<SkippedItem> skipped {};
};

} // namespace velmora
