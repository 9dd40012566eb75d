#include "presentation/field_editor/field_renderer_value.h"

#include "domain/editor/coordinate_system.h"
#include "domain/editor/transform_manager.h"
#include "presentation/field_editor/live_document.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"

namespace velmora {

namespace {

// What the field drawing is made from. A key in a panel replaces the document without touching
// either, so the drawing is kept.
struct FieldSource {
    QString activityId;
    Json field; // null when absent or not a map
    bool operator==(const FieldSource&) const = default;
};

const state::Provider<FieldSource> fieldSourceProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        FieldSource source;
        const LiveDocument document = watchLiveDocument(ref);
        if (!document || !document->is_object())
            return source;
        const auto id = document->find("activityId");
        if (id != document->end() && id->is_string())
            source.activityId = toQString(id->get<std::string>());
        const auto field = document->find("fieldConfiguration");
        if (field != document->end() && field->is_object())
            source.field = *field;
        return source;
    } };

std::shared_ptr<const FieldRendererComponent> rendererFor(const FieldSource& source,
    const CoordinateSystemPtr& coordinates, const TransformManagerPtr& manager)
{
    std::optional<FieldConfiguration> configuration;
    if (source.field.is_object()) {
        // A field map that does not read falls back to the activity's default instead of
        // leaving the canvas without a field.
        try {
            configuration = FieldConfiguration::fromJson(source.field);
        } catch (const std::exception&) {
        }
    }
    const ActivityLookup& lookup = ActivityLookup::instance();
    std::shared_ptr<const Activity> activity = lookup.tryGet(source.activityId);
    if (!activity)
        activity = lookup.tryGet(u"rugby");
    if (!activity)
        return nullptr;
    if (!configuration)
        configuration = activity->createDefaultFieldConfiguration();
    auto system = std::make_shared<const CoordinateSystemComponent>(
        coordinates->copyWith(*configuration, std::nullopt, manager->state().combinedMatrix));
    auto component = fieldRendererComponentForPlay(activity->id(), configuration, system);
    if (!component)
        return nullptr;
    return std::make_shared<const FieldRendererComponent>(std::move(*component));
}

} // namespace

const state::Provider<std::shared_ptr<const FieldRendererComponent>> editorFieldRendererProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        const CoordinateSystemPtr coordinates = ref.watch(coordinateSystemProvider);
        const TransformManagerPtr manager = ref.watch(transformManagerProvider);
        return rendererFor(ref.watch(fieldSourceProvider), coordinates, manager);
    }
};

} // namespace velmora
