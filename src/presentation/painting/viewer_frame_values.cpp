/*
 * Derives two values from the open document: its authored frame, and how well that frame fits the
 * play's objects. The second provider watches the first and stops early when there is no frame;
 * otherwise it combines object data from the document with object states from the frame store.
 * Malformed JSON parts are treated as absent.
 */
#include "presentation/painting/viewer_frame_values.h"

#include "domain/document/live_document.h"
#include "domain/document/save_status.h"
#include "domain/editor/coordinate_system.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/json_map.h"

#include "core/json.h"

namespace velmora {

namespace {

// The live document's map when it is one.
const Json* documentMapOf(const state::AsyncValue<std::shared_ptr<Json>>& value)
{
    // Covers a missing value, a null pointer and JSON that is not an object. The returned pointer
    // is borrowed, so callers keep the watched value in a local while they use it.
    if (!value.value() || !*value.value() || !(*value.value())->is_object())
        return nullptr;
    return value.value()->get();
}

QSizeF canvasOf(state::Ref& ref)
{
    return FrameFits::canvasOf(ref.watch(coordinateSystemProvider)->fieldConfiguration());
}

} // namespace

const state::Provider<std::optional<ViewerFrame>> authoredViewerFrameProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<ViewerFrame> {
        // The result is unused; watching alone makes edits inside the shared document trigger a
        // recompute.
        ref.watch(strategyRevisionProvider);
        const auto document = ref.watch(currentStrategyProvider);
        const Json* map = documentMapOf(document);
        if (!map)
            return std::nullopt;
        const auto metadata = map->find("metadata");
        if (metadata == map->end() || !metadata->is_object())
            return std::nullopt;
        return ViewerFrame::authoredFromMetadata(JsonMap(*metadata), canvasOf(ref));
    }
};

const state::Provider<FrameFit> viewerFrameFitProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        const std::optional<ViewerFrame> frame = ref.watch(authoredViewerFrameProvider);
        if (!frame)
            return FrameFit::automatic;
        // An edit can change an object and leave the authored frame equal, so the fit needs its
        // own watch on the revision.
        ref.watch(strategyRevisionProvider);
        const auto store = ref.watch(frameStoreProvider);
        const auto document = ref.watch(currentStrategyProvider);
        const QSizeF canvas = canvasOf(ref);
        const Json* map = documentMapOf(document);
        // Starts as an empty object, so without a usable document every id lookup below simply
        // finds nothing.
        Json objects = Json::object();
        if (map) {
            const auto it = map->find("objects");
            if (it != map->end() && it->is_object())
                objects = *it;
        }
        const AxisTest axis = [&objects](const QString& id) -> std::optional<LineAxis> {
            const auto it = objects.find(id.toStdString());
            if (it == objects.end() || !it->is_object())
                return std::nullopt;
            const auto type = it->find("type");
            const auto properties = it->find("properties");
            // A type that is not text becomes an empty string and bad properties an empty map;
            // only an unknown id skips lineAxisOf.
            return PlayPoses::lineAxisOf(type != it->end() && type->is_string()
                    ? toQString(type->get<std::string>())
                    : QString(),
                properties != it->end() && properties->is_object() ? JsonMap(*properties)
                                                                   : JsonMap());
        };
        // Globally hidden objects and ids the play does not hold are not framed.
        const IncludeTest visible = [&objects](const QString& id) {
            const auto it = objects.find(id.toStdString());
            if (it == objects.end() || !it->is_object())
                return false;
            const auto flag = it->find("isGloballyVisible");
            // Only a boolean false hides an object; a missing flag or the text "false" leaves it
            // visible.
            return !(flag != it->end() && flag->is_boolean() && !flag->get<bool>());
        };
        const std::vector<FrameData> frames = store->exportAllFrames();
        FrameStates states;
        for (const FrameData& keyframe : frames)
            states.push_back(&keyframe.objectStates());
        return FrameFits::ofPlay(*frame, axis, states, visible, canvas);
    } };

} // namespace velmora
