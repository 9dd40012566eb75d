#pragma once

#include "data/models/team/team_folder_models.h"

#include "core/async/task.h"
#include "core/platform_errors.h"
#include "core/state/future_provider.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// Three writes of one folder edit all met a newer folder tree on the server.
class TeamFolderConflictException : public PlatformError {
public:
    explicit TeamFolderConflictException(QString teamId);
    const QString& teamId() const { return m_teamId; }
    // "TeamFolderConflictException: folder tree changed under us (team <id>)"
    QString toString() const override;

private:
    QString m_teamId;
};

// The current team's folder tree, decrypted from the team row (the device's cache when that
// fails; empty without a team). Edits are written with the folder version they were made on;
// on a conflict the edit is applied again to the server's newer tree, up to three times. A
// tree written by a newer format is shown but not edited. Kept; UI thread.
class TeamFolders : public state::AsyncNotifier<TeamFolderManifest> {
public:
    Task<TeamFolderManifest> build() override;

    // Fails with the tree's StateErrors ("Maximum folder depth (5) reached"), "Group key
    // unavailable for team <id>", "This team's folders were created by a newer version of the
    // app. Update to edit them.", TeamFolderConflictException, or the backend's failure (after
    // which the tree loads again). Nothing happens without a team.
    Task<void> createFolder(QString name, std::optional<int64_t> colorArgb,
        std::optional<QString> parentId, QString description);
    // Name, colour (none clears it) and description in one edit.
    Task<void> editFolder(
        QString folderId, QString name, std::optional<int64_t> colorArgb, QString description);
    // The direct children that moved up one level.
    Task<std::vector<QString>> deleteFolder(QString folderId);

private:
    using Change = std::function<TeamFolderManifest(const TeamFolderManifest&)>;
    Task<TeamFolderManifest> load(QString teamId);
    // With `currentKey`, opened with the key of the team's current version as the backend
    // holds it (after a conflict, which a rotation that re-sealed the tree also gives).
    Task<TeamFolderManifest> fetchAndDecrypt(QString teamId, bool currentKey = false);
    Task<QByteArray> keyFor(QString teamId, std::optional<int64_t> minVersion);
    // The key new folders are sealed with and its version: never older than the team's current
    // version.
    Task<std::pair<QByteArray, int64_t>> sealingKeyFor(QString teamId, int64_t knownVersion);
    Task<void> mutate(Change change);
};

extern const state::AsyncNotifierProvider<TeamFolders> teamFoldersProvider;

} // namespace velmora
