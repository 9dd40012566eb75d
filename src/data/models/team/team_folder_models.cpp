/*
 * Holds a team's folders as value records, with copying, lookup, id normalisation, JSON, hashing
 * and debug text. A manifest wraps the folder list, and changes to either type go through
 * copyWith, which returns a new value and leaves the source as it was. JSON is read and written
 * under the same keys, but the manifest's version stays outside it and has to be put back by the
 * caller after reading.
 */
#include "data/models/team/team_folder_models.h"

#include "data/models/id_utils.h"
#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

// ---- TeamFolder ----

TeamFolder TeamFolder::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.colorArgb, c.colorArgb);
    // The parent and the colour may themselves be none, so their changes are CopyArg instead of a
    // plain optional: "leave it" and "clear it" need to be told apart.
    change(f.parentId, c.parentId);
    change(f.order, c.order);
    change(f.description, c.description);
    return TeamFolder(std::move(f));
}

Json TeamFolder::toJson() const
{
    return ObjectWriter(6)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("colorArgb", jsonOptionalInt(m.colorArgb))
        .add("parentId", jsonOptionalText(m.parentId))
        .add("order", m.order)
        .add("description", jsonText(m.description))
        .take();
}

TeamFolder TeamFolder::fromJson(const Json& json)
{
    expectRecordObject(json, "TeamFolder");
    // Only id and name are required. An absent order becomes 0 and an absent description empty,
    // while colour and parent stay none.
    return TeamFolder({
        .id = requiredString(json, "id"),
        .name = requiredString(json, "name"),
        .colorArgb = readOptionalInt(json, "colorArgb"),
        .parentId = readOptionalString(json, "parentId"),
        .order = intOr(json, "order", 0),
        .description = stringOr(json, "description", {}),
    });
}

std::size_t TeamFolder::hash() const
{
    return hashRecord("TeamFolder", m.id, m.name, m.colorArgb, m.parentId, m.order, m.description);
}

QString TeamFolder::toString() const
{
    return TextForm("TeamFolder")
        .field("id", m.id)
        .field("name", m.name)
        .field("colorArgb", m.colorArgb)
        .field("parentId", m.parentId)
        .field("order", m.order)
        .field("description", m.description)
        .text();
}

// ---- TeamFolderManifest ----

const TeamFolderManifest& TeamFolderManifest::empty()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and every caller shares the one instance.
    static const TeamFolderManifest instance;
    return instance;
}

std::optional<TeamFolder> TeamFolderManifest::byId(const QString& folderId) const
{
    // A linear scan with exact text comparison: an id spelled in another case or form is not
    // found, so look up canonical ids in a canonicalised manifest. The result is a copy of the
    // folder.
    for (const TeamFolder& folder : folders())
        if (folder.id() == folderId)
            return folder;
    return std::nullopt;
}

TeamFolderManifest TeamFolderManifest::canonicalised() const
{
    std::vector<TeamFolder> rewritten;
    bool changed = false;
    rewritten.reserve(folders().size());
    for (const TeamFolder& folder : folders()) {
        const QString id = IdUtils::canonicalUuid(folder.id());
        const std::optional<QString> parent = folder.parentId()
            ? std::optional<QString>(IdUtils::canonicalUuid(*folder.parentId()))
            : std::nullopt;
        // Both ids must already be canonical for the folder to be kept as it is; one differing
        // parent id is enough to mark the manifest as changed.
        if (id == folder.id() && parent == folder.parentId()) {
            rewritten.push_back(folder);
            continue;
        }
        changed = true;
        // A default CopyArg leaves the parent untouched. That is correct here, because parent is
        // none only when the folder had none to begin with.
        rewritten.push_back(folder.copyWith(
            { .id = id, .parentId = parent ? CopyArg<QString>(*parent) : CopyArg<QString>() }));
    }
    // Returning a copy of this manifest keeps the shared list. Going through copyWith would
    // install the rebuilt list, equal in content but a different object.
    if (!changed)
        return *this;
    return copyWith({ .folders = std::move(rewritten) });
}

TeamFolderManifest TeamFolderManifest::copyWith(Changes c) const
{
    Fields f = m;
    change(f.folders, c.folders);
    change(f.version, c.version);
    change(f.schema, c.schema);
    return TeamFolderManifest(std::move(f));
}

Json TeamFolderManifest::toJson() const
{
    return ObjectWriter(2)
        .add("folders", writeRecordList(folders()))
        .add("schema", m.schema)
        .take();
}

TeamFolderManifest TeamFolderManifest::fromJson(const Json& json)
{
    expectRecordObject(json, "TeamFolderManifest");
    std::vector<TeamFolder> folders;
    // A manifest without "folders" reads as an empty list, not as an error.
    if (const Json* list = presentMember(json, "folders"))
        folders = readRecordList<TeamFolder>(*list, "folders");
    return TeamFolderManifest({
        .folders = std::move(folders),
        .version = 0,
        .schema = intOr(json, "schema", 1),
    });
}

std::size_t TeamFolderManifest::hash() const
{
    // The version counts here though the JSON omits it: a manifest at version 5 that is written
    // and read back has version 0, so it no longer equals the original until copyWith restores the
    // 5.
    return hashRecord("TeamFolderManifest", m.folders, m.version, m.schema);
}

QString TeamFolderManifest::toString() const
{
    return TextForm("TeamFolderManifest")
        .field("folders", m.folders)
        .field("version", m.version)
        .field("schema", m.schema)
        .text();
}

} // namespace velmora
