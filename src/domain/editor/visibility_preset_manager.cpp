// The visibility presets of the open play (declared in global_visibility_manager.h).

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/neighbours/analytics.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/timeline_branch.h"

#include "core/date_time.h"
#include "core/ids.h"

#include <algorithm>

namespace velmora {

namespace {

// The live document's map, or nothing while it is loading, failed or absent.
std::optional<Json> documentOf(const state::Ref& ref)
{
    const state::AsyncValue<std::shared_ptr<Json>> value = ref.read(currentStrategyProvider);
    if (value.isLoading() || value.hasError() || !value.value() || !*value.value()
        || !(*value.value())->is_object())
        return std::nullopt;
    // Returns a copy that callers may edit. It does not follow later updates, so code that has
    // changed the document in between must call this again before it writes.
    return **value.value();
}

// The pointer leads into `map` and is valid as long as that object lives unchanged. A missing key
// and a value of another type both give null.
const Json* mapAt(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? &*it : nullptr;
}

Json visibilityJson(const VisibilityMap& map)
{
    Json out = Json::object();
    for (const auto& [id, visible] : map)
        out[id.toStdString()] = visible;
    return out;
}

// A copy of the document whose listed branches take the given visibility; unknown ids are left
// out. A branch entry that does not read fails the operation.
Json withBranchVisibility(const Json& document, const VisibilityMap& visibility)
{
    // A document without a branch map gets an empty one, so the result has a "branches" object in
    // either case.
    Json branches = mapAt(document, "branches") ? document["branches"] : Json::object();
    for (const auto& [id, visible] : visibility) {
        const std::string key = id.toStdString();
        // Checked first because operator[] on a JSON object would add a null entry for an unknown
        // id.
        if (!branches.contains(key))
            continue;
        branches[key]
            = TimelineBranch::fromJson(branches[key]).copyWith({ .isVisible = visible }).toJson();
    }
    Json copy = document;
    copy["branches"] = std::move(branches);
    return copy;
}

Json nowText()
{
    return toJson(DateTime::now().toIso8601());
}

void showAndHide(
    GlobalVisibilityManager& visibility, const VisibilityMap& map, bool foldIntoActivePreset)
{
    std::vector<QString> shown;
    std::vector<QString> hidden;
    // Sorted into two lists so that the manager gets at most one call to show and one to hide, and
    // none for an empty list.
    for (const auto& [id, visible] : map)
        (visible ? shown : hidden).push_back(id);
    if (!shown.empty())
        visibility.setMultipleVisibility(shown, true, foldIntoActivePreset);
    if (!hidden.empty())
        visibility.setMultipleVisibility(hidden, false, foldIntoActivePreset);
}

} // namespace

// Shows the preset's objects, writes its branch visibility into the document, moves off a branch
// it hides, and marks it active last. The id is taken by value because the coroutine may suspend
// and outlive the caller's string.
Task<void> VisibilityPresetManager::applyPreset(QString presetId)
{
    const auto alive = keepAlive();
    AsyncMutex::Guard lock = co_await m_mutex.lock();
    // Checked after the wait for the lock, since an earlier operation may have applied this very
    // preset, or the notifier may have gone, in the meantime.
    if (!mounted() || state() == presetId)
        co_return;
    const auto document = documentOf(ref());
    if (!document)
        co_return;
    const Json* presets = mapAt(*document, "visibilityPresets");
    if (!presets || !presets->contains(presetId.toStdString()))
        co_return;
    const VisibilityPreset preset = VisibilityPreset::fromJson((*presets)[presetId.toStdString()]);
    trackUnlessSandbox(ref().read(editorSandboxProvider),
        editorFeatureUsedEvent(analytics::EditorFeature::visibilityPreset));

    const auto visibility = ref().notifier(globalVisibilityManagerProvider);
    // The default view is captured when no preset is active. Going from preset A straight to B
    // keeps the view from before A, so clearing B leads back to that and not to A's.
    if (!state()) {
        m_defaultVisibilityMap = ref().read(globalVisibilityManagerProvider);
        VisibilityMap branches;
        if (const Json* stored = mapAt(*document, "branches"))
            for (const auto& [id, branch] : stored->items())
                branches.set(toQString(id), TimelineBranch::fromJson(branch).isVisible());
        m_defaultBranchVisibilityMap = branches;
    }
    // Applying a preset changes no preset's own map.
    showAndHide(*visibility, preset.visibilityMap(), false);

    // Read again because visibility was changed since the first copy. Writing from that older copy
    // would drop whatever reached the document in between.
    const auto changed = documentOf(ref());
    if (!changed)
        co_return;
    Json next = withBranchVisibility(*changed, preset.branchVisibilityMap());
    next["activePresetId"] = toJson(presetId);
    // Stored next to the active id as the view to return to, or as null when none was captured.
    next["defaultVisibilityMap"]
        = m_defaultVisibilityMap ? visibilityJson(*m_defaultVisibilityMap) : Json();
    ref().notifier(currentStrategyProvider)->updateStrategy(next);

    const QString current = ref().read(frameStoreProvider)->currentBranchId();
    // A branch the preset does not mention counts as hidden here. With b1 current and a preset of
    // b1 hidden, b2 and b3 visible, the timeline switches to b2, the first visible one in the
    // map's order. If the preset shows no branch at all, the current one stays.
    if (!preset.branchVisibilityMap().valueOr(current, false)) {
        for (const auto& [id, visible] : preset.branchVisibilityMap()) {
            if (!visible)
                continue;
            co_await ref().notifier(timelineControllerProvider)->switchToBranch(id);
            // The switch writes the branches as the timeline holds them: the preset's branch
            // visibility goes on top again.
            if (!mounted())
                co_return;
            if (const auto switched = documentOf(ref()))
                ref()
                    .notifier(currentStrategyProvider)
                    ->updateStrategy(withBranchVisibility(*switched, preset.branchVisibilityMap()));
            break;
        }
    }
    // Tested again because the branch switch may have suspended. The state changes after all the
    // writes, so watchers see the preset as active once its view is in place.
    if (mounted())
        setState(presetId);
}

// Takes the lock and leaves the work to clearUnlocked, which deletePreset calls directly because
// it already holds the lock.
Task<void> VisibilityPresetManager::clearActivePreset()
{
    const auto alive = keepAlive();
    AsyncMutex::Guard lock = co_await m_mutex.lock();
    if (mounted())
        co_await clearUnlocked();
}

// The caller must hold the lock and have checked that the notifier is mounted. The document is
// written twice: first to drop the active preset, then, after object visibility is restored, to
// put the branches back.
Task<void> VisibilityPresetManager::clearUnlocked()
{
    const auto document = documentOf(ref());
    if (!document)
        co_return;
    Json cleared = *document;
    cleared["activePresetId"] = Json();
    cleared.erase("defaultVisibilityMap");
    ref().notifier(currentStrategyProvider)->updateStrategy(cleared);
    setState(std::nullopt);
    // The document names no preset now, so no preset takes these changes.
    if (m_defaultVisibilityMap)
        showAndHide(
            *ref().notifier(globalVisibilityManagerProvider), *m_defaultVisibilityMap, true);

    // A fresh copy again, as the restored object visibility may have altered the document since
    // `cleared` was written.
    const auto changed = documentOf(ref());
    if (!changed)
        co_return;
    VisibilityMap branches;
    if (m_defaultBranchVisibilityMap) {
        branches = *m_defaultBranchVisibilityMap;
    } else if (const Json* stored = mapAt(*changed, "branches")) {
        // Without captured branch defaults, each stored branch becomes visible.
        for (const auto& [id, branch] : stored->items())
            branches.set(toQString(id), true);
    }
    Json restored = withBranchVisibility(*changed, branches);
    restored["activePresetId"] = Json();
    ref().notifier(currentStrategyProvider)->updateStrategy(restored);
    // Dropped once the view is restored. The next applyPreset finds no active preset and captures
    // the view anew.
    m_defaultVisibilityMap.reset();
    m_defaultBranchVisibilityMap.reset();
}

// Adds the preset under a new random id without making it active. The live document is updated
// before the save, so the save finds the new entry in it.
Task<void> VisibilityPresetManager::createPreset(NewPreset preset)
{
    const auto alive = keepAlive();
    AsyncMutex::Guard lock = co_await m_mutex.lock();
    if (!mounted())
        co_return;
    const auto document = documentOf(ref());
    if (!document)
        co_return;
    const VisibilityPreset created({ .id = randomUuidV4(),
        .name = preset.name,
        .description = preset.description,
        .visibilityMap = preset.visibilityMap,
        .createdAt = DateTime::now(),
        .branchVisibilityMap = preset.branchVisibilityMap });
    Json next = *document;
    // Starts from an empty map when the document has none, or holds something other than an object
    // under that key.
    Json presets = mapAt(next, "visibilityPresets") ? next["visibilityPresets"] : Json::object();
    presets[created.id().toStdString()] = created.toJson();
    next["visibilityPresets"] = std::move(presets);
    next["modifiedAt"] = nowText();
    ref().notifier(currentStrategyProvider)->updateStrategy(next);
    co_await saveNow();
}

Task<void> VisibilityPresetManager::deletePreset(QString presetId)
{
    const auto alive = keepAlive();
    AsyncMutex::Guard lock = co_await m_mutex.lock();
    if (!mounted())
        co_return;
    // An active preset is cleared first, so the default view is back before its entry goes.
    // Clearing rewrites the document, which is why it is read after this block.
    if (state() == presetId) {
        co_await clearUnlocked();
        if (!mounted())
            co_return;
    }
    const auto document = documentOf(ref());
    if (!document)
        co_return;
    Json next = *document;
    Json presets = mapAt(next, "visibilityPresets") ? next["visibilityPresets"] : Json::object();
    // Erasing an id that is not in the map does nothing; the modification time is still renewed
    // and the document saved.
    presets.erase(presetId.toStdString());
    next["visibilityPresets"] = std::move(presets);
    const auto active = next.find("activePresetId");
    // The document's own reference is checked apart from state(), so no id of a deleted preset
    // stays in it. The entry may be null, and reading that as a string would throw.
    if (active != next.end() && active->is_string()
        && toQString(active->get<std::string>()) == presetId)
        next["activePresetId"] = Json();
    next["modifiedAt"] = nowText();
    ref().notifier(currentStrategyProvider)->updateStrategy(next);
    co_await saveNow();
}

// The session's own immediate full save: it stores the play's canonical form with the default
// view and no active preset, as every save does. A failure is swallowed; the autosave stores the
// change later.
Task<void> VisibilityPresetManager::saveNow()
{
    try {
        co_await ref().notifier(currentStrategyProvider)->saveImmediately();
    } catch (...) {
    }
}

const state::Provider<std::vector<VisibilityPreset>> visibilityPresetsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        std::vector<VisibilityPreset> presets;
        const state::AsyncValue<std::shared_ptr<Json>> document
            = ref.watch(currentStrategyProvider);
        // Until the document is there, and when loading failed, the list is empty instead of an
        // error.
        if (document.isLoading() || document.hasError() || !document.value() || !*document.value())
            return presets;
        const Json& map = **document.value();
        if (!map.is_object())
            return presets;
        if (const Json* stored = mapAt(map, "visibilityPresets"))
            for (const auto& [id, preset] : stored->items()) {
                // The try sits inside the loop, so one unreadable entry does not cost the others.
                try {
                    presets.push_back(VisibilityPreset::fromJson(preset));
                } catch (...) {
                    // A preset that does not read is not listed.
                }
            }
        // Newest first. The stable sort leaves presets with the same creation time in the order of
        // the stored map, so they do not swap places between rebuilds.
        std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
            return a.createdAt().microsecondsSinceEpoch > b.createdAt().microsecondsSinceEpoch;
        });
        return presets;
    }
};

} // namespace velmora
