#pragma once

#include "data/models/team/member_position_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of decrypted member positions ("member_positions_cache", keyed
// "<team id>:<user id>"), encrypted with the device key. Every operation but initialize and
// clearAll fails with StateError "LocalMemberPositionRepository not initialized. Call
// initialize() first." until initialize; an opening error propagates. UI thread.
class LocalMemberPositionRepository {
public:
    // Null until storage has been set up, in which case initialize fails with StateError.
    explicit LocalMemberPositionRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalMemberPositionRepository();
    LocalMemberPositionRepository(const LocalMemberPositionRepository&) = delete;
    LocalMemberPositionRepository& operator=(const LocalMemberPositionRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    Task<void> initialize();
    // Replaces the team's entries (chosen by the stored value's team): the old ones go one key
    // at a time, the new ones in one batch, a later assignment of a member winning.
    Task<void> cacheAssignments(QString teamId, std::vector<MemberPositionAssignment> assignments);
    // In key order.
    Task<std::vector<MemberPositionAssignment>> getForTeam(QString teamId);
    Task<void> removeAssignment(QString teamId, QString userId);
    Task<void> clearCache(QString teamId);
    // Initialises when needed, then empties the box.
    Task<void> clearAll();

private:
    void ensureInitialized() const;
    static QString key(const QString& teamId, const QString& userId);
    std::vector<QString> keysOfTeam(const QString& teamId) const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    bool m_initialized = false;
};

} // namespace velmora
