/*
 * Edits and queries a folder tree kept as a flat list in a manifest, where a folder names its
 * parent by id. Queries follow those links; edits change a copy of the list and wrap it in a new
 * manifest, so the caller's manifest stays as it was. Adding takes its depth check from depthOf
 * and its position from childrenOf, and the single-folder edits share one find-and-replace helper.
 */
#include "domain/services/team/team_folder_tree.h"

#include "core/platform_errors.h"
#include "core/text.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

TeamFolderManifest withFolders(const TeamFolderManifest& manifest, std::vector<TeamFolder> folders)
{
    return manifest.copyWith({ .folders = std::move(folders) });
}

// Shared by rename, recolor and redescribe: applies change to one folder in a copied list. Its
// place in the list and the other folders stay untouched, and an unknown id throws before change
// is called.
TeamFolderManifest replaced(const TeamFolderManifest& manifest, const QString& folderId,
    const std::function<TeamFolder(const TeamFolder&)>& change)
{
    std::vector<TeamFolder> folders = manifest.folders();
    const auto found = std::find_if(folders.begin(), folders.end(),
        [&](const TeamFolder& folder) { return folder.id() == folderId; });
    if (found == folders.end())
        throw StateError(QStringLiteral("Folder ") + folderId + QStringLiteral(" not found"));
    *found = change(*found);
    return withFolders(manifest, std::move(folders));
}

} // namespace

int TeamFolderTree::depthOf(const TeamFolderManifest& manifest, const QString& folderId)
{
    std::optional<TeamFolder> folder = manifest.byId(folderId);
    if (!folder)
        return -1;
    int depth = 0;
    // Parent links may form a loop, as when a and b name each other; meeting an id a second time
    // ends the walk.
    QSet<QString> visited;
    while (folder->parentId()) {
        if (visited.contains(folder->id()))
            return -1;
        visited.insert(folder->id());
        folder = manifest.byId(*folder->parentId());
        if (!folder)
            return -1;
        ++depth;
    }
    return depth;
}

bool TeamFolderTree::canNestUnder(
    const TeamFolderManifest& manifest, const std::optional<QString>& parentId)
{
    if (!parentId)
        return true;
    const int depth = depthOf(manifest, *parentId);
    // A parent at depth 3 passes and its child lands on 4, the deepest level; a parent at 4 is
    // refused. The lower bound turns away the -1 of a missing or looping chain.
    return depth >= 0 && depth < maxDepth;
}

std::vector<TeamFolder> TeamFolderTree::childrenOf(
    const TeamFolderManifest& manifest, const std::optional<QString>& parentId)
{
    std::vector<TeamFolder> children;
    for (const TeamFolder& folder : manifest.folders()) {
        // Two empty optionals compare equal, so an empty parentId selects the top-level folders.
        if (folder.parentId() == parentId)
            children.push_back(folder);
    }
    std::stable_sort(
        children.begin(), children.end(), [](const TeamFolder& a, const TeamFolder& b) {
            if (a.order() != b.order())
                return a.order() < b.order();
            return a.name().toLower() < b.name().toLower();
        });
    return children;
}

TeamFolderManifest TeamFolderTree::add(const TeamFolderManifest& manifest, const QString& id,
    const QString& name, std::optional<int64_t> colorArgb, std::optional<QString> parentId,
    const QString& description)
{
    if (manifest.byId(id))
        throw StateError(QStringLiteral("Folder ") + id + QStringLiteral(" already exists"));
    if (!canNestUnder(manifest, parentId))
        throw StateError(QStringLiteral("Maximum folder depth (5) reached"));
    const std::vector<TeamFolder> siblings = childrenOf(manifest, parentId);
    // The siblings are sorted, so the last holds the highest order: 0, 1, 4 gives 5. Counting them
    // would give 3 and put the new folder before the last one.
    const int64_t order = siblings.empty() ? 0 : siblings.back().order() + 1;
    std::vector<TeamFolder> folders = manifest.folders();
    folders.emplace_back(TeamFolder::Fields { .id = id,
        .name = trimText(name),
        .colorArgb = colorArgb,
        .parentId = std::move(parentId),
        .order = order,
        .description = trimText(description) });
    return withFolders(manifest, std::move(folders));
}

std::pair<TeamFolderManifest, std::vector<QString>> TeamFolderTree::remove(
    const TeamFolderManifest& manifest, const QString& folderId)
{
    const std::optional<TeamFolder> removed = manifest.byId(folderId);
    if (!removed)
        return { manifest, {} };
    std::vector<QString> moved;
    for (const TeamFolder& child : childrenOf(manifest, folderId))
        moved.push_back(child.id());
    // Children of a top-level folder become top-level themselves, which takes an explicit clear();
    // a field left out of copyWith keeps its old value.
    const CopyArg<QString> newParent
        = removed->parentId() ? CopyArg<QString>(*removed->parentId()) : CopyArg<QString>::clear();
    std::vector<TeamFolder> folders;
    for (const TeamFolder& folder : manifest.folders()) {
        if (folder.id() == folderId)
            continue;
        // Moved children keep their order value, so one can tie with a new sibling; childrenOf
        // then decides by name.
        folders.push_back(
            folder.parentId() == folderId ? folder.copyWith({ .parentId = newParent }) : folder);
    }
    return { withFolders(manifest, std::move(folders)), std::move(moved) };
}

TeamFolderManifest TeamFolderTree::rename(
    const TeamFolderManifest& manifest, const QString& folderId, const QString& name)
{
    const QString trimmed = trimText(name);
    return replaced(manifest, folderId,
        [&](const TeamFolder& folder) { return folder.copyWith({ .name = trimmed }); });
}

TeamFolderManifest TeamFolderTree::recolor(
    const TeamFolderManifest& manifest, const QString& folderId, std::optional<int64_t> colorArgb)
{
    // An empty colour asks for the stored one to be removed, so it has to reach copyWith as
    // clear().
    const CopyArg<int64_t> colour
        = colorArgb ? CopyArg<int64_t>(*colorArgb) : CopyArg<int64_t>::clear();
    return replaced(manifest, folderId,
        [&](const TeamFolder& folder) { return folder.copyWith({ .colorArgb = colour }); });
}

TeamFolderManifest TeamFolderTree::redescribe(
    const TeamFolderManifest& manifest, const QString& folderId, const QString& description)
{
    const QString trimmed = trimText(description);
    return replaced(manifest, folderId,
        [&](const TeamFolder& folder) { return folder.copyWith({ .description = trimmed }); });
}

} // namespace velmora
