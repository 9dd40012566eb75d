#pragma once

#include "data/models/backup/backup_contents.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora {

// Where restored records get their fresh ids; by default the library's own generators.
struct RestoreIds {
    std::function<QString()> strategy {};
    std::function<QString()> template_ {};
    std::function<QString()> strategyFolder {};
    std::function<QString()> templateFolder {};
    std::function<QString()> plan {};

    static RestoreIds standard();
};

// The records a restore adds, and how many backup items were on the device already.
struct RestorePlan {
    std::vector<StrategyGroup> strategyFolders {};
    std::vector<TemplateGroup> templateFolders {};
    std::vector<Strategy> strategies {};
    std::vector<Strategy> templates {};
    std::vector<PersonalPlan> plans {};
    BackupCounts counts {}; // already present, not added
};

// The metadata member of a play restored under the id it had in the backup (its
// id was free here): the version it came back with. The first sync that meets the cloud's row
// under that id tells an unchanged play (the same version: the two are one) from one that moved
// on or was deleted there (the restored item then goes on under a fresh id of its own).
inline constexpr char kRestoredVersionKey[] = "restoredVersion";

// Decides, without touching storage, what a restore of `contents` adds to a library that holds
// `inventory`. Nothing local is replaced: unchanged items are left alone; a play whose id the
// library does not hold at all comes back under that id (so that the cloud's copy
// of it, met by the next sync, is the same play and not a second one), marked with
// kRestoredVersionKey; everything else comes back under a fresh id, and a changed item whose id
// is still here gets `copySuffix` on its name. Folders merge into local folders of the same
// trimmed, case-folded name under the same parent.
RestorePlan planRestore(const BackupContents& contents, const LibraryInventory& inventory,
    const QString& copySuffix, const RestoreIds& ids = RestoreIds::standard());

// A name that gets `suffix`, cut so both together hold at most 100 UTF-16 code units.
QString withCopySuffix(const QString& name, const QString& suffix);

} // namespace velmora
