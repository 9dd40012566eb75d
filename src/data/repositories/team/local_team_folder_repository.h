#pragma once

#include "data/models/team/team_folder_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of each team's last decrypted folder manifest ("team_folders_cache", by
// team id, with the server version it was read or written at). A box that does not open is
// deleted and made anew: the cache fills again at the next load. Every operation but
// initialize fails with StateError "LocalTeamFolderRepository not initialized. Call
// initialize() first." until initialize has completed. UI thread.
class LocalTeamFolderRepository {
public:
    static constexpr int kDeleteAttempts = 10;
    static constexpr int kDeletePauseMs = 50;

    // Null until storage has been set up, in which case initialize fails with StateError.
    explicit LocalTeamFolderRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalTeamFolderRepository();
    LocalTeamFolderRepository(const LocalTeamFolderRepository&) = delete;
    LocalTeamFolderRepository& operator=(const LocalTeamFolderRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    // Opens the box once; on any failure deletes its files (up to ten attempts, 50 ms apart)
    // and opens it again, whose failure propagates.
    Task<void> initialize();
    std::optional<TeamFolderManifest> get(const QString& teamId) const;
    Task<void> cache(QString teamId, TeamFolderManifest manifest);
    Task<void> clearTeam(QString teamId);
    // Does not initialise by itself.
    Task<void> clearAll();

private:
    void ensureInitialized() const;
    Task<void> deleteBoxWithRetry();

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    bool m_initialized = false;
};

} // namespace velmora
