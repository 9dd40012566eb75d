#pragma once

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// Counts, per cloud play, downloads that failed on content this build cannot read, in the box
// "sync_quarantine". At three failures the play is quarantined: the play pass stops fetching it
// outside a manual sync, and it is reported as unreadable. Entries written by a build that read
// fewer payload formats are released so this build tries again. Before initialize every
// operation does nothing and readers answer 0 or empty. UI thread.
class SyncQuarantineStore {
public:
    static constexpr const char* boxName = "sync_quarantine";
    static constexpr int64_t quarantineAttempts = 3;
    // The newest play payload format this build reads.
    static constexpr int64_t wireGeneration = 17;

    explicit SyncQuarantineStore(std::shared_ptr<const BoxOpener> opener);

    Task<void> initialize();
    // The new attempt count (at most 3); 0 before initialize.
    Task<int64_t> recordFailure(QString code, QString strategyId, QString message);
    int64_t attemptCount(const QString& strategyId) const;
    // Ids at three attempts or more, in the box's key order.
    QStringList quarantinedIds() const;
    int64_t quarantinedCount() const;
    Task<void> clearEntry(QString strategyId);
    // Deletes every entry whose id is not among `fetchedIds`; the number deleted.
    Task<int64_t> pruneMissing(QStringList fetchedIds);
    // Deletes entries of an older wire generation; the number deleted.
    Task<int64_t> releaseOutdated();
    Task<void> close();
    // Empties the quarantine box without a store.
    static Task<void> wipe(const BoxOpener& opener);

private:
    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
};

} // namespace velmora
