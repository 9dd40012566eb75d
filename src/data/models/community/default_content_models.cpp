/*
 * Reads the catalogue of built-in entries from JSON, writes it back and groups its entries into
 * folders. Parsing runs from the manifest through entriesOf to DefaultEntry::fromJson, and a
 * FormatError at any depth abandons the whole manifest instead of skipping an entry. The folder
 * functions work on plain entry lists and return copies, so their results don't depend on the
 * manifest staying alive.
 */
#include "data/models/community/default_content_models.h"

#include "core/platform_errors.h"

#include <QHash>

namespace velmora {

namespace {

// Only absence is reported here; a key that is present with null goes on to readString.
QString requiredText(const Json& json, const char* key)
{
    // Has to come before json[key], since looking up a key in a const object requires that the key
    // exists.
    if (!json.contains(key))
        throw FormatError(QStringLiteral("Missing required key \"%1\"").arg(QLatin1String(key)));
    return readString(json[key], key);
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    return readOptionalString(json, key);
}

// Null counts as absent: it fails for a required list and gives no entries for an optional one. An
// empty array is accepted in both cases, so required means that the list is present, not that it
// has content.
std::vector<DefaultEntry> entriesOf(const Json& json, const char* key, bool required)
{
    if (!json.contains(key) || json[key].is_null()) {
        if (required)
            throw FormatError(
                QStringLiteral("Missing required key \"%1\"").arg(QLatin1String(key)));
        return {};
    }
    const Json& list = json[key];
    if (!list.is_array())
        throw FormatError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    std::vector<DefaultEntry> entries;
    entries.reserve(list.size());
    // Keeps the order of the file, which find and the folders rely on. The first bad element
    // throws and the entries read so far are dropped.
    for (const Json& element : list)
        entries.push_back(DefaultEntry::fromJson(element));
    return entries;
}

Json entriesJson(const std::vector<DefaultEntry>& entries)
{
    // Starts as an array so that no entries are written as [] and not as null.
    Json list = Json::array();
    for (const DefaultEntry& entry : entries)
        list.push_back(entry.toJson());
    return list;
}

// Keeps a missing text apart from an empty one: none becomes null, an empty text stays a string.
Json optionalJson(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json(nullptr);
}

// None and the literal text "null" give the same form. The hash may therefore collide for them,
// while operator== still tells the two entries apart.
QString optionalForm(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

DefaultEntry DefaultEntry::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("A built-in entry is not an object"));
    DefaultEntry entry;
    entry.id = requiredText(json, "id");
    entry.activityId = requiredText(json, "activityId");
    entry.asset = requiredText(json, "asset");
    entry.nameKey = requiredText(json, "nameKey");
    entry.descriptionKey = optionalText(json, "descriptionKey");
    // An absent or null kind leaves the default, play. A name that is present must be known, so
    // "drill" is taken but "game" throws.
    if (json.contains("kind") && !json["kind"].is_null()) {
        const QString name = readString(json["kind"], "kind");
        const std::optional<DefaultEntryKind> kind = enumFromName<DefaultEntryKind>(name);
        if (!kind)
            throw FormatError(QStringLiteral("Unknown entry kind \"%1\"").arg(name));
        entry.kind = *kind;
    }
    if (json.contains("tags") && !json["tags"].is_null()) {
        if (!json["tags"].is_array())
            throw FormatError(QStringLiteral("\"tags\" is not a list"));
        // Tags are appended in file order, with duplicates kept; one tag that is not text fails
        // the entry.
        for (const Json& tag : json["tags"])
            entry.tags.append(readString(tag, "tags"));
    }
    // Absent values take the same defaults as the struct: position 0 and not a placeholder.
    entry.sortOrder = readOptionalInt(json, "sortOrder").value_or(0);
    entry.placeholder = readOptionalBool(json, "placeholder").value_or(false);
    entry.tutorialId = optionalText(json, "tutorialId");
    entry.forRole = optionalText(json, "forRole");
    return entry;
}

Json DefaultEntry::toJson() const
{
    Json tagList = Json::array();
    // The qualifier is needed: inside this class the plain name toJson finds the member, which
    // hides the free function for texts.
    for (const QString& tag : tags)
        tagList.push_back(velmora::toJson(tag));
    // All eleven keys are written, the optional texts as null when absent, so the shape of the
    // object doesn't depend on the entry.
    return Json { { "id", velmora::toJson(id) }, { "activityId", velmora::toJson(activityId) },
        { "asset", velmora::toJson(asset) }, { "nameKey", velmora::toJson(nameKey) },
        { "descriptionKey", optionalJson(descriptionKey) },
        { "kind", enumName(kind).toStdString() }, { "tags", tagList }, { "sortOrder", sortOrder },
        { "placeholder", placeholder }, { "tutorialId", optionalJson(tutorialId) },
        { "forRole", optionalJson(forRole) } };
}

std::size_t DefaultEntry::hash() const
{
    std::size_t seed = qHashMulti(0, id, activityId, asset, nameKey, optionalForm(descriptionKey),
        static_cast<int>(kind), sortOrder, placeholder, optionalForm(tutorialId),
        optionalForm(forRole));
    // Each tag is mixed into the seed left by the one before, so the order matters, as it does in
    // operator==: [a, b] and [b, a] are different entries.
    for (const QString& tag : tags)
        seed = qHashMulti(seed, tag);
    return seed;
}

QString DefaultEntry::toString() const
{
    // All values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, an id that contains "%2" would have its own text replaced by the next value.
    return QStringLiteral("DefaultEntry(id: %1, activityId: %2, asset: %3, nameKey: %4, "
                          "descriptionKey: %5, kind: %6, tags: [%7], sortOrder: %8, "
                          "placeholder: %9, tutorialId: %10, forRole: %11)")
        .arg(id, activityId, asset, nameKey, optionalForm(descriptionKey), enumText(kind),
            tags.join(QStringLiteral(", ")), QString::number(sortOrder),
            placeholder ? QStringLiteral("true") : QStringLiteral("false"),
            optionalForm(tutorialId), optionalForm(forRole));
}

DefaultManifest DefaultManifest::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("The manifest is not an object"));
    if (!json.contains("version"))
        throw FormatError(QStringLiteral("Missing required key \"version\""));
    DefaultManifest manifest;
    // The number is only stored; no version is rejected or treated differently here.
    manifest.version = readInt(json["version"], "version");
    manifest.strategies = entriesOf(json, "strategies", true);
    manifest.templates = entriesOf(json, "templates", true);
    // The one optional list: a manifest without tutorials gets an empty vector, which toJson then
    // writes as [].
    manifest.tutorials = entriesOf(json, "tutorials", false);
    return manifest;
}

Json DefaultManifest::toJson() const
{
    return Json { { "version", version }, { "strategies", entriesJson(strategies) },
        { "templates", entriesJson(templates) }, { "tutorials", entriesJson(tutorials) } };
}

std::optional<DefaultEntry> DefaultManifest::find(const QString& id) const
{
    // The loop goes over pointers so that the three vectors aren't copied. Nothing checks that ids
    // are unique: if a strategy and a tutorial share one, the strategy is returned and the
    // tutorial can't be reached by id.
    for (const auto* list : { &strategies, &templates, &tutorials }) {
        for (const DefaultEntry& entry : *list) {
            if (entry.id == id)
                return entry;
        }
    }
    return std::nullopt;
}

// Makes one pass over the entries for each kind, which keeps their given order within a folder;
// sortOrder is not consulted. Drill A, play B, drill C become a play folder with B, then a drill
// folder with A and C.
std::vector<DefaultFolder> defaultFoldersOf(const std::vector<DefaultEntry>& entries)
{
    std::vector<DefaultFolder> folders;
    // This list sets both the folder order and what is shown at all: entries of a kind not named
    // here would end up in no folder.
    for (const DefaultEntryKind kind :
        { DefaultEntryKind::play, DefaultEntryKind::drill, DefaultEntryKind::rule }) {
        DefaultFolder folder { kind, {} };
        for (const DefaultEntry& entry : entries) {
            if (entry.kind == kind)
                folder.entries.push_back(entry);
        }
        // Kinds without entries get no folder, so callers never receive an empty one.
        if (!folder.entries.empty())
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<DefaultFolder> defaultFoldersFor(
    const std::vector<DefaultEntry>& entries, const QStringList& activityIds)
{
    // No chosen activities means no filter. Without this check an empty choice would match nothing
    // and give no folders.
    if (activityIds.isEmpty())
        return defaultFoldersOf(entries);
    std::vector<DefaultEntry> kept;
    for (const DefaultEntry& entry : entries) {
        // Matches the exact, case-sensitive id. If no entry matches, the result is an empty list,
        // not the full catalogue.
        if (activityIds.contains(entry.activityId))
            kept.push_back(entry);
    }
    return defaultFoldersOf(kept);
}

// Returns a copy. On folders made by defaultFoldersOf, none means that no entry of that kind was
// there.
std::optional<DefaultFolder> defaultFolderOf(
    const std::vector<DefaultFolder>& folders, DefaultEntryKind kind)
{
    for (const DefaultFolder& folder : folders) {
        if (folder.kind == kind)
            return folder;
    }
    return std::nullopt;
}

} // namespace velmora
