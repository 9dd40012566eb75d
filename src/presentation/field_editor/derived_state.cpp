/*
 * Derives small read-only facts for the editor's screens from the timeline, the history, the
 * selection and the live document. Each provider watches what it reads, so a change there computes
 * it anew. The selected player and the position highlight look into the document's raw JSON, where
 * an entry that is missing or of the wrong kind means no answer and not an error. The highlight
 * first asks whether the play is a team copy, then reads the objects and matches them against the
 * user's codes.
 */
#include "presentation/field_editor/derived_state.h"

#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/json_map.h"

#include <algorithm>

namespace velmora {

namespace {

// Null when `map` is no map or lacks the key, so lookups can be chained. The pointer leads into
// `map` and is valid only while that lives unchanged. A stored JSON null gives a non-null pointer,
// which is why callers still test the kind.
const Json* member(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

} // namespace

const state::Provider<bool> isTimelinePlayingProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        return ref.watch(timelineControllerProvider).playbackState()
            == TimelinePlaybackState::playing;
    } };

const state::Provider<bool> canUndoProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(historyAvailabilityProvider).canUndo; } };

const state::Provider<bool> canRedoProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(historyAvailabilityProvider).canRedo; } };

const state::Provider<QString> activeBranchProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentBranchId(); } };

const state::Provider<double> timelineProgressProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        const int current = ref.watch(currentTimelineFrameProvider);
        const int total = ref.watch(totalTimelineFramesProvider);
        // Frame 2 of 5 gives 2 / 4 x 100 = 50, and the last frame gives 100. The test keeps a
        // single frame from dividing by zero, and the cast keeps the division from being done in
        // whole numbers.
        if (total > 1)
            return static_cast<double>(current) / (total - 1) * 100.0;
        return 100.0;
    } };

const state::Provider<std::optional<QString>> selectedPlayerIdProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<QString> {
        const auto selection = ref.watch(selectionManagerProvider);
        const std::vector<QString> ids = selection->selectedObjectIds();
        // Leaves before the document is watched: with none or several objects selected, the answer
        // does not depend on the document.
        if (ids.size() != 1)
            return std::nullopt;
        const LiveDocument document = watchLiveDocument(ref);
        if (!document)
            return std::nullopt;
        const Json* objects = member(*document, "objects");
        const Json* object
            = objects ? member(*objects, ids.front().toStdString().c_str()) : nullptr;
        const Json* type = object ? member(*object, "type") : nullptr;
        if (type && type->is_string() && type->get<std::string>() == "player")
            return ids.front();
        return std::nullopt;
    }
};

PositionMatch PositionObjectMatcher::find(
    const std::vector<StrategyObject>& objects, const std::vector<QString>& codes)
{
    // Empty codes are dropped first, or a player whose "positionCode" is an empty text would match
    // one.
    std::vector<QString> wanted;
    for (const QString& code : codes)
        if (!code.isEmpty())
            wanted.push_back(code);
    PositionMatch match;
    std::set<QString> matchedCodes;
    for (const StrategyObject& object : objects) {
        if (object.type() != StrategyObjectType::player)
            continue;
        const Json* code = member(object.properties().json(), "positionCode");
        if (!code || !code->is_string())
            continue;
        const QString text = toQString(code->get<std::string>());
        if (std::find(wanted.begin(), wanted.end(), text) == wanted.end())
            continue;
        match.objectIds.insert(object.id());
        matchedCodes.insert(text);
    }
    // A second pass over the wanted codes gives their order and drops repeats: wanted 9, 10, 9
    // with both matched gives 9, 10, whatever order the players came in.
    for (const QString& code : wanted)
        if (matchedCodes.count(code)
            && std::find(match.positionCodes.begin(), match.positionCodes.end(), code)
                == match.positionCodes.end())
            match.positionCodes.push_back(code);
    return match;
}

bool isTeamCopy(const Json& document)
{
    const Json* metadata = member(document, "metadata");
    const Json* flag = metadata ? member(*metadata, "isTeamCopy") : nullptr;
    // Only a JSON true counts; the text "true" or the number 1 does not.
    return flag && flag->is_boolean() && flag->get<bool>();
}

PositionMatch positionMatchIn(const Json& document, const std::vector<QString>& codes)
{
    if (codes.empty())
        return {};
    const Json* objects = member(document, "objects");
    if (!objects || !objects->is_object())
        return {};
    std::vector<StrategyObject> read;
    for (const auto& [id, object] : objects->items()) {
        if (!object.is_object())
            continue;
        // JSON keys are text already; an object that does not read is not a player of anyone.
        try {
            read.push_back(StrategyObject::fromJson(object));
        } catch (const std::exception&) {
        }
    }
    return PositionObjectMatcher::find(read, codes);
}

const state::Provider<PositionMatch> editorPositionHighlightProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> PositionMatch {
        const LiveDocument document = watchLiveDocument(ref);
        // Outside a team copy this returns before the user's codes are watched, so a change of
        // them does not matter there.
        if (!document || !document->is_object() || !isTeamCopy(*document))
            return {};
        return positionMatchIn(*document, ref.watch(myPositionCodesProvider));
    } };

} // namespace velmora
