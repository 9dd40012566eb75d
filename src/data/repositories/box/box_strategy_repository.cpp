/*
 * Stores each play or template as two records in one box, the full play under its id and a short
 * list entry under metaKey of that id, and writes both in one batch when a play is saved. Full
 * listings read the plays themselves, filter and perhaps sort them, and pass the result through
 * the viewer. Metadata listings read the list entries instead and rebuild one from the play when
 * it is missing or unreadable, storing it on the way. Backups live in a second box, where failures
 * are swallowed, whereas failures on plays surface as storage errors.
 */
#include "data/repositories/box/box_strategy_repository.h"

#include "data/repositories/box/stored_values.h"
#include "data/repositories/storage/storage_errors.h"

#include "box_store/box/box.h"
#include "core/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

bool isTeamCopy(const JsonMap& metadata)
{
    // find gives end() for JSON that is not an object, and the kind is checked before get, which
    // throws on a mismatch. Only a real true counts: the text "true" or the number 1 does not make
    // a team copy.
    const auto it = metadata.json().find("isTeamCopy");
    return it != metadata.json().end() && it->is_boolean() && it->get<bool>();
}

bool mapIsTeamCopy(const BoxValue& play)
{
    // The same test on the stored value, without building a Strategy, so it also works on a play
    // whose other fields would not parse.
    const BoxValue* metadata = stored::entry(play, "metadata");
    if (!metadata)
        return false;
    const BoxValue* flag = stored::entry(*metadata, "isTeamCopy");
    return flag && flag->kind() == BoxValue::Kind::Bool && flag->toBool();
}

bool mapHasDeletedAt(const BoxValue& value)
{
    // A deletedAt that is present but null counts as not trashed.
    const BoxValue* deletedAt = stored::entry(value, "deletedAt");
    return deletedAt && !deletedAt->isNull();
}

// The operands are swapped to get descending order: with a created at 10:00 and b at 09:00, b is
// before a, so a comes first. The stable sort leaves items of equal time in the order in which
// they were read.
template<typename T> void sortByCreatedDesc(std::vector<T>& items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const T& a, const T& b) { return b.createdAt().isBefore(a.createdAt()); });
}

// The list entry is derived from the finished play, so it has to be made after the last change to
// that play, or the two records would disagree.
Json metadataJson(const Strategy& strategy)
{
    return StrategyMetadata::fromStrategy(strategy).toJson();
}

Strategy taggedWithRole(const Strategy& strategy, UserRole role)
{
    // Works on a copy of the metadata: userRole replaces an earlier one and the other keys stay.
    // Without metadata it starts from an empty object, so that the key has an object to go into.
    Json metadata = strategy.metadata().isEmpty() ? Json::object() : strategy.metadata().json();
    metadata["userRole"] = toJson(userRoleName(role));
    return strategy.copyWith({ .metadata = JsonMap(std::move(metadata)) });
}

// The play and its library entry as the box holds them.
std::vector<box_store::Box::Entry> storedEntries(const Strategy& strategy)
{
    // Both values are converted before the caller reaches putAll, so a conversion that throws
    // leaves the box as it was.
    return { { BoxKey(strategy.id()), stored::fromJson(strategy.toJson()) },
        { BoxKey(BoxStrategyRepository::metaKey(strategy.id())),
            stored::fromJson(metadataJson(strategy)) } };
}

// `read` of each key, awaiting `pause` between two reads (an empty pause reads straight
// through); a key that reads as none, such as a play deleted during a pause, is left out.
template<typename T, typename Read>
Task<std::vector<T>> readKeysPaced(
    std::vector<QString> keys, BoxStrategyRepository::Pause pause, Read read)
{
    // The keys were listed before the first pause, so a play added during a pause is not read. The
    // callers' `read` lambdas hold the repository's `this`, so the repository must live until the
    // task has finished.
    std::vector<T> items;
    bool first = true;
    for (const QString& key : keys) {
        // Pauses fall only between reads: three keys give two pauses, a single key none.
        if (pause && !first) {
            Task<void> pausing = pause();
            co_await pausing;
        }
        first = false;
        if (std::optional<T> item = read(key))
            items.push_back(std::move(*item));
    }
    co_return items;
}

} // namespace

// Gives callers with their own vector of plays the same order as the sorted listings; it sorts in
// place.
void sortNewestCreatedFirst(std::vector<Strategy>& items)
{
    sortByCreatedDesc(items);
}

BoxStrategyRepository::BoxStrategyRepository(
    const BoxSet& boxes, UserRole role, RecordViewer viewer)
    : m_strategies(boxFrom(boxes, roleBoxName(QStringLiteral("strategies"), role)))
    , m_backups(boxFrom(boxes, roleBoxName(QStringLiteral("strategy_backups"), role)))
    , m_role(role)
    , m_viewer(std::move(viewer))
{
}

// With isTemplateKey this splits the keys of the box: "a1" is a play, "template_7" a template, and
// "template_7_meta" neither, which keeps list entries from being read as plays. No key passes both
// tests.
bool BoxStrategyRepository::isPlayKey(const QString& key)
{
    return !key.startsWith(QLatin1String("template_")) && !key.endsWith(QLatin1String("_meta"));
}

bool BoxStrategyRepository::isTemplateKey(const QString& key)
{
    return key.startsWith(QLatin1String("template_")) && !key.endsWith(QLatin1String("_meta"));
}

// Accepts both stored shapes, a typed Strategy, which is copied out, and a map, which is parsed as
// JSON. None means the box gave null for the id; a value of any other kind throws.
std::optional<Strategy> BoxStrategyRepository::readStrategy(const QString& id) const
{
    try {
        const BoxValue value = m_strategies->get(BoxKey(id));
        if (value.isNull())
            return std::nullopt;
        if (const auto* record = value.objectAs<Strategy>())
            return *record;
        if (stored::isMap(value))
            return Strategy::fromJson(stored::toStringKeyedMap(value));
        throw storageError(
            QStringLiteral("Invalid strategy data format: expected Map or Strategy, got ")
                + stored::typeName(value),
            "INVALID_DATA_FORMAT");
    } catch (const StorageException&) {
        // Passed on unchanged, or the handler below would replace INVALID_DATA_FORMAT with the
        // general STRATEGY_GET_FAILED.
        throw;
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get strategy ") + id + QStringLiteral(": "),
            "STRATEGY_GET_FAILED");
    }
}

Strategy BoxStrategyRepository::tagWithRole(const Strategy& strategy) const
{
    return taggedWithRole(strategy, m_role);
}

void BoxStrategyRepository::writeWithMetadata(const Strategy& strategy)
{
    m_strategies->putAll(storedEntries(strategy));
}

// Finished box entries, so that createPrepared has nothing left to convert and only writes.
struct BoxStrategyRepository::PreparedPlay {
    std::vector<box_store::Box::Entry> entries;
};

// Uses no box and no state of a repository, which is why the role comes in as a parameter instead
// of from m_role. The result is shared and const, so it can be passed along without copying the
// entries.
std::shared_ptr<const BoxStrategyRepository::PreparedPlay> BoxStrategyRepository::prepareCreate(
    const Strategy& strategy, UserRole role)
{
    return std::make_shared<const PreparedPlay>(
        PreparedPlay { storedEntries(taggedWithRole(strategy, role)) });
}

// The second half of prepareCreate. It fails under the same code as createStrategy, so callers can
// treat the two ways of creating alike.
void BoxStrategyRepository::createPrepared(const PreparedPlay& play)
{
    try {
        m_strategies->putAll(play.entries);
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to create strategy: "), "STRATEGY_CREATE_FAILED");
    }
}

Task<QString> BoxStrategyRepository::createStrategy(Strategy strategy)
{
    try {
        // Tagging changes only the metadata, so the id returned below is the one the play was
        // stored under.
        writeWithMetadata(tagWithRole(strategy));
        co_return strategy.id();
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to create strategy: "), "STRATEGY_CREATE_FAILED");
    }
}

Task<std::optional<Strategy>> BoxStrategyRepository::getStrategy(QString id)
{
    co_return readStrategy(id);
}

Task<void> BoxStrategyRepository::updateStrategy(Strategy strategy, bool preserveTimestamps)
{
    try {
        // With preserveTimestamps the play is written exactly as passed: the userRole tag is left
        // alone as well as modifiedAt. Otherwise both are set on a copy first.
        if (!preserveTimestamps)
            strategy = tagWithRole(strategy).copyWith({ .modifiedAt = DateTime::now() });
        writeWithMetadata(strategy);
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to update strategy: "), "STRATEGY_UPDATE_FAILED");
    }
}

Task<void> BoxStrategyRepository::updateStrategyRaw(QString id, Json strategy, Json metadata)
{
    try {
        // The play goes in as given, without parsing, role tag or new modifiedAt. The key comes
        // from `id`, and nothing compares it with an id inside the JSON, so the caller must keep
        // the two equal.
        m_strategies->putAll({ { BoxKey(id), stored::fromJson(strategy) },
            { BoxKey(metaKey(id)), stored::fromJson(metadata) } });
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to write raw strategy: "), "RAW_STRATEGY_WRITE_FAILED");
    }
}

Task<void> BoxStrategyRepository::updateStrategyRaw(
    QString id, Json strategy, std::vector<std::shared_ptr<const Json>> frames, Json metadata)
{
    try {
        // The frames arrive apart from the play and are converted together with it; apart from
        // that, the same rules hold as in the other overload.
        m_strategies->putAll({ { BoxKey(id), stored::playFromJson(strategy, frames) },
            { BoxKey(metaKey(id)), stored::fromJson(metadata) } });
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to write raw strategy: "), "RAW_STRATEGY_WRITE_FAILED");
    }
}

Task<void> BoxStrategyRepository::trashStrategy(QString id)
{
    try {
        const std::optional<Strategy> strategy = readStrategy(id);
        // A missing play is an error here, whereas permanentDeleteStrategy does not look whether
        // the play exists.
        if (!strategy)
            throw storageError(QStringLiteral("Strategy ") + id + QStringLiteral(" not found"),
                "STRATEGY_NOT_FOUND");
        // Trashing a play a second time is no error and moves deletedAt to the later time.
        // modifiedAt stays as it was.
        const Strategy trashed = strategy->copyWith({ .deletedAt = DateTime::now() });
        // The play and its list entry in one batch: never one changed without the other.
        m_strategies->putAll({ { BoxKey(id), stored::fromJson(trashed.toJson()) },
            { BoxKey(metaKey(id)), stored::fromJson(metadataJson(trashed)) } });
        co_return;
    } catch (const StorageException&) {
        // Keeps STRATEGY_NOT_FOUND and the codes of readStrategy, which the next handler would
        // turn into STRATEGY_TRASH_FAILED.
        throw;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to trash strategy ") + id + QStringLiteral(": "),
            "STRATEGY_TRASH_FAILED");
    }
}

Task<void> BoxStrategyRepository::restoreStrategy(QString id)
{
    try {
        const std::optional<Strategy> strategy = readStrategy(id);
        // Only an absent play is refused; one that is not in the trash passes without an error.
        if (!strategy)
            throw storageError(QStringLiteral("Strategy ") + id + QStringLiteral(" not found"),
                "STRATEGY_NOT_FOUND");
        const Strategy restored = strategy->copyWith({ .deletedAt = std::nullopt });
        // The play and its list entry in one batch: never one changed without the other.
        m_strategies->putAll({ { BoxKey(id), stored::fromJson(restored.toJson()) },
            { BoxKey(metaKey(id)), stored::fromJson(metadataJson(restored)) } });
        co_return;
    } catch (const StorageException&) {
        throw;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to restore strategy ") + id + QStringLiteral(": "),
            "STRATEGY_RESTORE_FAILED");
    }
}

Task<void> BoxStrategyRepository::permanentDeleteStrategy(QString id)
{
    try {
        // Both keys go in one call, so that no list entry is left without its play. A backup under
        // the same id is in the other box and stays until clearBackup.
        m_strategies->deleteAll({ BoxKey(id), BoxKey(metaKey(id)) });
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to permanently delete strategy ") + id + QStringLiteral(": "),
            "STRATEGY_PERMANENT_DELETE_FAILED");
    }
}

QStringList BoxStrategyRepository::storedIds() const
{
    QStringList ids;
    for (const BoxKey& key : m_strategies->keys()) {
        const QString text = stored::keyText(key);
        // Only the suffix is tested, so templates, trashed plays and team copies are included.
        if (!text.endsWith(QLatin1String("_meta")))
            ids.push_back(text);
    }
    return ids;
}

std::vector<QString> BoxStrategyRepository::keysOf(Kind kind) const
{
    // The result is a list apart from the box, so callers can write to the box while they walk it,
    // as the rebuilding in playMetadata does.
    std::vector<QString> keys;
    for (const BoxKey& key : m_strategies->keys()) {
        const QString text = stored::keyText(key);
        if (kind == Kind::plays ? isPlayKey(text) : isTemplateKey(text))
            keys.push_back(text);
    }
    return keys;
}

std::vector<Strategy> BoxStrategyRepository::readAll(Kind kind) const
{
    std::vector<Strategy> items;
    for (const QString& key : keysOf(kind)) {
        // An absent record is passed over, but one that cannot be read throws and ends the whole
        // listing.
        if (auto strategy = readStrategy(key))
            items.push_back(std::move(*strategy));
    }
    return items;
}

std::vector<Strategy> BoxStrategyRepository::visible(std::vector<Strategy> items) const
{
    // The viewer filters by the owner id of each item. The listings of plays, templates and their
    // metadata apply this last; getStrategy, storedIds and deleteTeamCopies do not, so they work
    // on plays whoever owns them.
    return m_viewer.only(std::move(items), [](const Strategy& s) { return s.ownerUserId(); });
}

std::vector<StrategyMetadata> BoxStrategyRepository::visible(
    std::vector<StrategyMetadata> items) const
{
    return m_viewer.only(
        std::move(items), [](const StrategyMetadata& s) { return s.ownerUserId(); });
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllStrategies()
{
    return getAllStrategies(Pause {});
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllStrategies(Pause pause)
{
    try {
        std::vector<Strategy> items;
        Task<std::vector<Strategy>> reading = readKeysPaced<Strategy>(keysOf(Kind::plays),
            std::move(pause), [this](const QString& key) { return readStrategy(key); });
        for (auto& s : co_await std::move(reading)) {
            if (!isTeamCopy(s.metadata()) && !s.deletedAt())
                items.push_back(std::move(s));
        }
        sortByCreatedDesc(items);
        co_return visible(std::move(items));
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to get all strategies: "), "STRATEGIES_GET_ALL_FAILED");
    }
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllTemplates()
{
    return getAllTemplates(Pause {});
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllTemplates(Pause pause)
{
    try {
        std::vector<Strategy> items;
        Task<std::vector<Strategy>> reading = readKeysPaced<Strategy>(keysOf(Kind::templates),
            std::move(pause), [this](const QString& key) { return readStrategy(key); });
        for (auto& s : co_await std::move(reading)) {
            // Templates are not tested for the team copy flag, unlike the plays in
            // getAllStrategies.
            if (!s.deletedAt())
                items.push_back(std::move(s));
        }
        sortByCreatedDesc(items);
        co_return visible(std::move(items));
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to get all templates: "), "TEMPLATES_GET_ALL_FAILED");
    }
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllStrategiesIncludingTrashed()
{
    try {
        std::vector<Strategy> items;
        // Reads without pauses and does not sort, so the plays reach the viewer in the order of
        // the box's keys.
        for (auto& s : readAll(Kind::plays)) {
            if (!isTeamCopy(s.metadata()))
                items.push_back(std::move(s));
        }
        co_return visible(std::move(items));
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get all strategies (including trashed): "),
            "STRATEGIES_ALL_INCL_TRASHED_FAILED");
    }
}

Task<std::vector<Strategy>> BoxStrategyRepository::getAllTemplatesIncludingTrashed()
{
    try {
        co_return visible(readAll(Kind::templates));
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get all templates (including trashed): "),
            "TEMPLATES_ALL_INCL_TRASHED_FAILED");
    }
}

Task<std::vector<Strategy>> BoxStrategyRepository::getTrashedStrategies()
{
    try {
        std::vector<Strategy> items;
        for (const QString& key : keysOf(Kind::plays)) {
            // Looks at the stored values first, to avoid parsing plays that neither record marks
            // as deleted. The parsed play then decides: a list entry with a deletedAt beside a
            // play without one is not listed.
            if (!mapHasDeletedAt(m_strategies->get(BoxKey(metaKey(key))))
                && !mapHasDeletedAt(m_strategies->get(BoxKey(key))))
                continue;
            auto strategy = readStrategy(key);
            if (strategy && strategy->deletedAt() && !isTeamCopy(strategy->metadata()))
                items.push_back(std::move(*strategy));
        }
        // Latest deletion first. Both optionals hold a value here, because the loop kept only
        // plays with a deletedAt.
        std::stable_sort(items.begin(), items.end(), [](const Strategy& a, const Strategy& b) {
            return b.deletedAt()->isBefore(*a.deletedAt());
        });
        co_return visible(std::move(items));
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to get trashed strategies: "), "TRASHED_STRATEGIES_GET_FAILED");
    }
}

// Gives the list entry of one play and may write to the box while doing so. The result is none
// when no stored entry is usable and the play is not a map, or when no entry can be built from it.
std::optional<StrategyMetadata> BoxStrategyRepository::playMetadata(const QString& key)
{
    const BoxValue meta = m_strategies->get(BoxKey(metaKey(key)));
    const BoxValue play = m_strategies->get(BoxKey(key));
    if (stored::isMap(meta)) {
        try {
            StrategyMetadata entry = StrategyMetadata::fromJson(stored::toStringKeyedMap(meta));
            // An object count of 0 is checked against a play stored as a map: 0 in the entry and 4
            // objects in the play lead to a rebuild, 0 in both lets the entry stand. A count other
            // than 0 is taken as it is, so 3 beside 4 stays 3.
            bool fresh = entry.objectCount() != 0 || !stored::isMap(play);
            if (!fresh) {
                const BoxValue* objects = stored::entry(play, "objects");
                size_t count = 0;
                // Objects may be stored as a map or as a list. With neither, the count stays 0 and
                // the entry is accepted.
                if (objects && objects->kind() == BoxValue::Kind::Map)
                    count = objects->toMap().size();
                else if (objects && objects->kind() == BoxValue::Kind::List)
                    count = objects->toList().size();
                fresh = count == 0;
            }
            if (fresh)
                return entry;
        } catch (const std::exception&) {
            // An unreadable entry is rebuilt from the play below.
        }
    }
    if (!stored::isMap(play))
        return std::nullopt;
    // A play's ids, names and dates count in their text form; a template's must be texts.
    auto rebuilt = stored::metadataFromPlayMap(stored::toStringKeyedMap(play), key,
        QStringLiteral("Unnamed Strategy"), stored::TextValues::inTheirTextForm);
    if (!rebuilt)
        return std::nullopt;
    try {
        // Stored so that a later listing can read the entry instead of building it again.
        m_strategies->put(BoxKey(metaKey(key)), stored::fromJson(rebuilt->toJson()));
    } catch (const std::exception&) {
        // The listing keeps the rebuilt entry even when it cannot be stored.
    }
    return rebuilt;
}

// A stored entry is used whenever it parses; its object count is not compared with the template as
// it is in playMetadata. The template itself is read only when the entry is missing or unreadable.
std::optional<StrategyMetadata> BoxStrategyRepository::templateMetadata(const QString& key)
{
    const BoxValue meta = m_strategies->get(BoxKey(metaKey(key)));
    if (stored::isMap(meta)) {
        try {
            return StrategyMetadata::fromJson(stored::toStringKeyedMap(meta));
        } catch (const std::exception&) {
            // Rebuilt below.
        }
    }
    const BoxValue value = m_strategies->get(BoxKey(key));
    if (!stored::isMap(value))
        return std::nullopt;
    Json map = stored::toStringKeyedMap(value);
    auto rebuilt = stored::metadataFromPlayMap(map, key, QStringLiteral("Unnamed Template"));
    if (!rebuilt)
        return std::nullopt;
    // A copy to be changed below. Metadata that is absent or not an object becomes an empty
    // object, so the lookups and the assignment that follow work on an object in every case.
    Json metadata = map.contains("metadata") && map["metadata"].is_object() ? map["metadata"]
                                                                            : Json::object();
    const Json* info = metadata.contains("additionalInfo") ? &metadata["additionalInfo"] : nullptr;
    // Lifts a nested flag to the top level: {"additionalInfo": {"halfFieldMode": true}} also gets
    // "halfFieldMode": true beside additionalInfo. A false or a value of another kind adds
    // nothing. `info` points into the metadata, so the flag is read out before the metadata is
    // changed.
    const bool halfField = info && info->is_object() && info->contains("halfFieldMode")
        && (*info)["halfFieldMode"].is_boolean() && (*info)["halfFieldMode"].get<bool>();
    if (halfField)
        metadata["halfFieldMode"] = true;
    // The template's own metadata, with the lifted flag, replaces what metadataFromPlayMap set,
    // and hasVideoReference is false for every rebuilt template entry.
    StrategyMetadata entry
        = rebuilt->copyWith({ .metadata = JsonMap(metadata), .hasVideoReference = false });
    try {
        m_strategies->put(BoxKey(metaKey(key)), stored::fromJson(entry.toJson()));
    } catch (const std::exception&) {
        // Listed all the same.
    }
    return entry;
}

Task<std::vector<StrategyMetadata>> BoxStrategyRepository::getAllStrategiesMetadata()
{
    return getAllStrategiesMetadata(Pause {});
}

Task<std::vector<StrategyMetadata>> BoxStrategyRepository::getAllStrategiesMetadata(Pause pause)
{
    try {
        Task<std::vector<StrategyMetadata>> reading
            = readKeysPaced<StrategyMetadata>(keysOf(Kind::plays), std::move(pause),
                [this](const QString& key) { return playMetadata(key); });
        std::vector<StrategyMetadata> kept;
        for (auto& entry : co_await std::move(reading)) {
            // The list entry alone decides here, not the play. This is why trashing and restoring
            // must write both records: a play trashed without its entry would still be listed.
            if (!isTeamCopy(entry.metadata()) && !entry.deletedAt())
                kept.push_back(std::move(entry));
        }
        sortByCreatedDesc(kept);
        co_return visible(std::move(kept));
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get all strategies metadata: "),
            "STRATEGIES_METADATA_GET_ALL_FAILED");
    }
}

Task<std::vector<StrategyMetadata>> BoxStrategyRepository::getAllTemplatesMetadata()
{
    return getAllTemplatesMetadata(Pause {});
}

Task<std::vector<StrategyMetadata>> BoxStrategyRepository::getAllTemplatesMetadata(Pause pause)
{
    try {
        Task<std::vector<StrategyMetadata>> reading
            = readKeysPaced<StrategyMetadata>(keysOf(Kind::templates), std::move(pause),
                [this](const QString& key) { return templateMetadata(key); });
        std::vector<StrategyMetadata> kept;
        for (auto& entry : co_await std::move(reading)) {
            // As in getAllTemplates, only the trash mark is tested and not the team copy flag.
            if (!entry.deletedAt())
                kept.push_back(std::move(entry));
        }
        sortByCreatedDesc(kept);
        co_return visible(std::move(kept));
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get all templates metadata: "),
            "TEMPLATES_METADATA_GET_ALL_FAILED");
    }
}

Task<int64_t> BoxStrategyRepository::deleteTeamCopies()
{
    try {
        // Keys are gathered first and deleted afterwards, so a read that fails during the search
        // leaves the box unchanged.
        std::vector<QString> doomed;
        for (const QString& key : keysOf(Kind::plays)) {
            // Neither deletedAt nor the owner is looked at, so trashed team copies are removed
            // too.
            if (mapIsTeamCopy(m_strategies->get(BoxKey(key)))) {
                doomed.push_back(key);
                doomed.push_back(metaKey(key));
            }
        }
        for (const QString& key : doomed)
            m_strategies->deleteKey(BoxKey(key));
        // Each play put two keys in the list, so half its size is the number of plays: 3 copies
        // give 6 keys and the result 3.
        co_return static_cast<int64_t>(doomed.size() / 2);
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to delete team copies: "), "TEAM_COPIES_DELETE_FAILED");
    }
}

Task<void> BoxStrategyRepository::writeBackup(QString id, QString json)
{
    try {
        m_backups->put(BoxKey(id), BoxValue(json));
    } catch (const std::exception&) {
        // A lost backup must never break the save it accompanies.
    }
    co_return;
}

Task<std::optional<QString>> BoxStrategyRepository::readBackup(QString id)
{
    try {
        const BoxValue value = m_backups->get(BoxKey(id));
        if (value.isNull())
            co_return std::nullopt;
        // Text comes back as writeBackup stored it; a value of another kind is read as a map and
        // written out as JSON, so the caller gets text in both cases.
        if (value.kind() == BoxValue::Kind::String)
            co_return value.toString();
        co_return toQString(dumpJson(stored::toStringKeyedMap(value)));
    } catch (const std::exception&) {
    }
    // Also reached after a failure, so to the caller an unreadable backup looks like an absent
    // one.
    co_return std::nullopt;
}

Task<void> BoxStrategyRepository::clearBackup(QString id)
{
    try {
        // A failure is not reported, and the backup may then still turn up in listBackupIds.
        m_backups->deleteKey(BoxKey(id));
    } catch (const std::exception&) {
    }
    co_return;
}

Task<void> BoxStrategyRepository::flushBackups()
{
    try {
        // Completion of the task does not prove that the flush worked, since an exception from it
        // is dropped.
        m_backups->flush();
    } catch (const std::exception&) {
    }
    co_return;
}

Task<QStringList> BoxStrategyRepository::listBackupIds()
{
    QStringList ids;
    try {
        for (const BoxKey& key : m_backups->keys()) {
            // Keys that are not texts are passed over, as a backup is written under a text id.
            if (key.isString())
                ids.push_back(key.toString());
        }
    } catch (const std::exception&) {
        // A failure partway gives an empty list, not the part read so far.
        ids.clear();
    }
    co_return ids;
}

} // namespace velmora
