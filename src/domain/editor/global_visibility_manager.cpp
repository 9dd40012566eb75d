/*
 * Keeps one visibility flag per object in step with the live document, and writes changed flags
 * back into it. build() reads the document and then follows it through read(), which compares it
 * with the entries cached in m_read and parses again as few objects as it can. The setters publish
 * the new flags first, mark the state as not read, and then have writeObjects() update the
 * document, with the active preset if asked.
 */
#include "domain/editor/global_visibility_manager.h"

#include "domain/document/live_document.h"

#include "data/models/visibility_preset.h"

#include "core/date_time.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// Gives an empty object when the entry is missing or of another type, so callers can search and
// iterate without a check.
Json objectsOf(const Json& document)
{
    const auto it = document.find("objects");
    return it != document.end() && it->is_object() ? *it : Json::object();
}

Json nowText()
{
    return toJson(DateTime::now().toIso8601());
}

} // namespace

GlobalVisibility GlobalVisibilityManager::build()
{
    // Followed by listening, not watching: a key typed into a label replaces the document, and
    // the flags, all unchanged, are then left as they are instead of being built afresh.
    ref().listen(currentStrategyProvider,
        [this](const auto&, const state::AsyncValue<std::shared_ptr<Json>>& document) {
            // No value means that the flags are unchanged, and then listeners are not notified.
            if (auto next = read(document, true))
                setState(std::move(*next));
        });
    m_stateIsRead = false;
    // read() returns nothing only when keepUnchanged is true, so with false there is a value to
    // dereference.
    return *read(ref().read(currentStrategyProvider), false);
}

std::optional<GlobalVisibility> GlobalVisibilityManager::read(
    const state::AsyncValue<std::shared_ptr<Json>>& document, bool keepUnchanged)
{
    GlobalVisibility visibility;
    // A flag set ahead of its write may differ from what the document holds: only a state
    // that was read can be kept as it is.
    const bool stateWasRead = std::exchange(m_stateIsRead, true);
    // Without a usable document the flags are empty, and valueOr(id, true) then treats every
    // object as visible. m_read is left alone, so its entries can be reused once a document
    // arrives.
    if (document.isLoading() || document.hasError() || !document.value() || !*document.value())
        return visibility;
    const Json& map = **document.value();
    if (!map.is_object())
        return visibility;
    static const Json none = Json::object();
    const auto found = map.find("objects");
    const Json& objects = found != map.end() && found->is_object() ? *found : none;
    const auto readFlag = [](const Json& object) {
        try {
            return StrategyObject::fromJson(object).isGloballyVisible();
        } catch (...) {
            // An object that cannot be parsed counts as visible.
            return true;
        }
    };
    const auto live = ref().notifier(currentStrategyProvider);
    const DocumentStamp readFrom = live->stamp();
    const auto flagsOfRead = [&] {
        m_readFrom = readFrom;
        std::vector<bool> flags;
        flags.reserve(m_read.size());
        for (const ReadFlag& known : m_read)
            flags.push_back(known.visible);
        // Flags are matched to the published keys by position alone, so this may be called only
        // while m_read has the same ids in the same order as state().
        return GlobalVisibility::withKeysOf(state(), std::move(flags));
    };
    // The state's size is checked too, because an empty map may have been published since m_read
    // was filled, for instance while loading; its keys could not be reused.
    bool sameIds = hasState() && state().size() == m_read.size() && objects.size() == m_read.size();
    // After an edit that names its objects, only those are read again; the ids are those of the
    // last build, in the same order.
    if (const auto* changed = sameIds ? live->objectsChangedSince(m_readFrom) : nullptr) {
        bool found = true;
        bool flagChanged = false;
        for (const std::string& id : *changed) {
            const auto entry = objects.find(id);
            const auto known = std::find_if(
                m_read.begin(), m_read.end(), [&](const ReadFlag& read) { return read.id == id; });
            if (entry == objects.end() || known == m_read.end()) {
                // An id missing on either side means the ids may no longer match, so the full
                // comparison below decides. Entries refreshed so far remain valid for it, since
                // entry and flag are updated together.
                found = false;
                break;
            }
            known->entry = *entry;
            const bool visible = readFlag(*entry);
            flagChanged = flagChanged || visible != known->visible;
            known->visible = visible;
        }
        // After a setter the published flags may differ from m_read even though no flag read here
        // changed, so they must be published again; stateWasRead is false then.
        if (found && !flagChanged && keepUnchanged && stateWasRead) {
            // The stamp moves on although nothing is published, so the next query covers just the
            // edits after this read.
            m_readFrom = readFrom;
            return std::nullopt;
        }
        if (found)
            return flagsOfRead();
    }
    // After any other edit of one object the ids are still mostly those of the last build, in
    // the same order: the flags go into a map with the published map's keys, so no id is
    // converted or hashed.
    if (sameIds) {
        // The index stays in range because sameIds already implies equal sizes. One id out of
        // place is enough to give up the reuse of keys.
        std::size_t i = 0;
        for (const auto& [id, object] : objects.items()) {
            if (m_read[i++].id != id) {
                sameIds = false;
                break;
            }
        }
    }
    if (sameIds) {
        std::size_t i = 0;
        for (const auto& [id, object] : objects.items()) {
            ReadFlag& known = m_read[i++];
            // An equal entry keeps its flag, which saves parsing the object again.
            if (!(known.entry == object)) {
                known.entry = object;
                known.visible = readFlag(object);
            }
        }
        return flagsOfRead();
    }
    // Ids were added, removed or reordered: cached entries are now looked up by id instead of
    // position.
    std::unordered_map<std::string, std::size_t> known;
    for (std::size_t i = 0; i < m_read.size(); ++i)
        known.emplace(m_read[i].id, i);
    std::vector<ReadFlag> read;
    read.reserve(objects.size());
    for (const auto& [id, object] : objects.items()) {
        const auto found = known.find(id);
        if (found != known.end() && m_read[found->second].entry == object) {
            ReadFlag& kept = m_read[found->second];
            visibility.set(toQString(id), kept.visible);
            // Moving out of m_read is allowed because the whole list is replaced below, and an id
            // occurs once in a JSON object, so no entry is moved twice.
            read.push_back(std::move(kept));
            continue;
        }
        const bool visible = readFlag(object);
        visibility.set(toQString(id), visible);
        read.push_back(ReadFlag { id, object, visible });
    }
    // The new list was filled from the document's objects alone, so removed objects drop out of
    // the cache here.
    m_read = std::move(read);
    m_readFrom = readFrom;
    return visibility;
}

Task<void> GlobalVisibilityManager::toggleObject(QString objectId)
{
    // An id without a flag counts as visible, so its first toggle hides it.
    const bool next = !state().valueOr(objectId, true);
    GlobalVisibility updated = state();
    updated.set(objectId, next);
    setState(updated);
    // Cleared before the write, since updating the document can lead the listener back into
    // read(), which must not take the flag just set for one it has read.
    m_stateIsRead = false;
    GlobalVisibility change;
    change.set(objectId, next);
    // Passes the single change rather than the whole map, so other objects are not rewritten.
    writeObjects(change, false);
    return Task<void>::ready();
}

void GlobalVisibilityManager::writeObjects(
    const GlobalVisibility& changes, bool onlyDiffering, bool fold)
{
    try {
        const auto doc = ref().notifier(currentStrategyProvider);
        const auto held = doc->documentMap();
        if (!held)
            return;
        // A copy is edited, so the held document stays as it is until updateStrategy() receives
        // the finished one.
        Json objects = objectsOf(*held);
        GlobalVisibility applied;
        for (const auto& [id, visible] : changes) {
            const auto entry = objects.find(id.toStdString());
            // An id that the document does not hold is skipped; its flag remains in the published
            // state only.
            if (entry == objects.end())
                continue;
            try {
                const StrategyObject object = StrategyObject::fromJson(*entry);
                // Keeps an object that already has the wanted visibility from getting a new
                // modification time.
                if (onlyDiffering && object.isGloballyVisible() == visible)
                    continue;
                *entry
                    = object
                          .copyWith({ .modifiedAt = DateTime::now(), .isGloballyVisible = visible })
                          .toJson();
                applied.set(id, visible);
            } catch (...) {
                // An object that cannot be read is left as it is.
            }
        }
        // With no object rewritten the document is not replaced, and the preset is not touched
        // either, even when fold is set.
        if (applied.isEmpty())
            return;
        Json copy = *held;
        copy["objects"] = std::move(objects);
        copy["modifiedAt"] = nowText();
        // The preset takes every given id, also those already at that visibility: applying it
        // again must give what the user now sees.
        doc->updateStrategy(fold ? applyToActivePreset(changes, std::move(copy)) : std::move(copy));
    } catch (...) {
    }
}

void GlobalVisibilityManager::setMultipleVisibility(
    const std::vector<QString>& objectIds, bool visible, bool foldIntoActivePreset)
{
    if (objectIds.empty())
        return;
    // Two maps are built: the full one is published, the one with just the given ids is written.
    GlobalVisibility updated = state();
    GlobalVisibility changes;
    for (const QString& id : objectIds) {
        updated.set(id, visible);
        changes.set(id, visible);
    }
    setState(updated);
    m_stateIsRead = false;
    writeObjects(changes, true, foldIntoActivePreset);
}

void GlobalVisibilityManager::toggleObjectType(StrategyObjectType type)
{
    const auto held = ref().notifier(currentStrategyProvider)->documentMap();
    if (!held)
        return;
    std::vector<QString> ids;
    bool anyVisible = false;
    const Json objects = objectsOf(*held);
    for (const auto& [id, object] : objects.items()) {
        try {
            if (StrategyObject::fromJson(object).type() != type)
                continue;
        } catch (...) {
            // Objects whose type cannot be read belong to no group and are not toggled.
            continue;
        }
        const QString key = toQString(id);
        ids.push_back(key);
        // Asks the published state, not the object, so a flag set ahead of its write counts.
        anyVisible = anyVisible || state().valueOr(key, true);
    }
    // One visible object is enough to hide the whole type: flags true, false, false become all
    // false, and the next call makes all three true.
    if (!ids.empty())
        setMultipleVisibility(ids, !anyVisible);
}

void GlobalVisibilityManager::hideAll()
{
    std::vector<QString> ids;
    // The ids are gathered first because setMultipleVisibility() replaces the state being
    // iterated.
    for (const auto& [id, visible] : state()) {
        (void)visible;
        ids.push_back(id);
    }
    if (!ids.empty())
        setMultipleVisibility(ids, false);
}

void GlobalVisibilityManager::showAll()
{
    std::vector<QString> ids;
    for (const auto& [id, visible] : state()) {
        (void)visible;
        ids.push_back(id);
    }
    if (!ids.empty())
        setMultipleVisibility(ids, true);
}

// Returns the document with the changes merged into its active preset, or as given when there is
// no such preset. The caller passes a document that already holds the object changes.
Json GlobalVisibilityManager::applyToActivePreset(const GlobalVisibility& changes, Json document)
{
    if (!document.is_object() || document.empty())
        return document;
    try {
        const auto active = document.find("activePresetId");
        if (active == document.end() || !active->is_string())
            return document;
        const std::string presetId = active->get<std::string>();
        Json presets
            = document.contains("visibilityPresets") && document["visibilityPresets"].is_object()
            ? document["visibilityPresets"]
            : Json::object();
        const auto entry = presets.find(presetId);
        // The active id may name a preset that is not in the list; none is created for it.
        if (entry == presets.end())
            return document;
        const VisibilityPreset preset = VisibilityPreset::fromJson(*entry);
        VisibilityMap map = preset.visibilityMap();
        // Ids new to the preset are added and its other ids keep their visibility.
        for (const auto& [id, visible] : changes)
            map.set(id, visible);
        *entry = preset.copyWith({ .visibilityMap = map }).toJson();
        Json copy = document;
        copy["visibilityPresets"] = std::move(presets);
        copy["modifiedAt"] = nowText();
        return copy;
    } catch (...) {
        // The work above is done on copies, so a preset that cannot be read costs only the merge;
        // the object changes in the document survive.
        return document;
    }
}

} // namespace velmora
