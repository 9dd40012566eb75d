#pragma once

#include "data/models/team/team_folder_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The rules of a team's folder tree over a manifest: unique ids, at most five levels, siblings
// ordered by `order` then name. Each edit returns a new manifest with the version and schema
// of the one given; folders never change parent except when their parent is removed. Pure.
class TeamFolderTree {
public:
    static constexpr int maxDepth = 4; // depth of the deepest folder: five levels

    // StateError "Folder <id> already exists", or "Maximum folder depth (5) reached" when the
    // parent is too deep, missing or in a broken chain. Name and description are trimmed.
    static TeamFolderManifest add(const TeamFolderManifest& manifest, const QString& id,
        const QString& name, std::optional<int64_t> colorArgb, std::optional<QString> parentId,
        const QString& description);
    static bool canNestUnder(
        const TeamFolderManifest& manifest, const std::optional<QString>& parentId);
    // The number of ancestors; -1 for a missing folder, a missing ancestor or a cycle.
    static int depthOf(const TeamFolderManifest& manifest, const QString& folderId);
    // By order, then by name in lower case.
    static std::vector<TeamFolder> childrenOf(
        const TeamFolderManifest& manifest, const std::optional<QString>& parentId);
    // The manifest without the folder, its children one level up (their subtrees with them),
    // and the children's ids in childrenOf order; an unknown id changes nothing.
    static std::pair<TeamFolderManifest, std::vector<QString>> remove(
        const TeamFolderManifest& manifest, const QString& folderId);
    // StateError "Folder <id> not found" for an unknown id.
    static TeamFolderManifest rename(
        const TeamFolderManifest& manifest, const QString& folderId, const QString& name);
    static TeamFolderManifest recolor(const TeamFolderManifest& manifest, const QString& folderId,
        std::optional<int64_t> colorArgb);
    static TeamFolderManifest redescribe(
        const TeamFolderManifest& manifest, const QString& folderId, const QString& description);
};

} // namespace velmora
