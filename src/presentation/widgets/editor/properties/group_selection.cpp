/*
 * Reduces a selection of several objects to the values its members share, and applies one change
 * to all of them. Type, colour and line properties come from the document's objects, while
 * elevation and visibility come from the object states of one frame. Writing splits the same way:
 * rewriteObjects replaces entries in a copy of the document, and changeStates edits the state
 * manager, then hands the frame to the frame store and announces the document again. Reading
 * tolerates missing or mistyped data, so one unreadable entry does not stop work on the others.
 */
#include "presentation/widgets/editor/properties/group_selection.h"

#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_style.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/object_state.h"

#include <set>

namespace velmora {

namespace {

// Empty when the map is not an object, the id is unknown or the entry cannot be parsed. Callers
// skip such an id instead of failing the whole group.
std::optional<StrategyObject> groupMember(const Json& objects, const QString& id)
{
    if (!objects.is_object())
        return std::nullopt;
    const auto entry = objects.find(id.toStdString());
    if (entry == objects.end())
        return std::nullopt;
    try {
        return StrategyObject::fromJson(*entry);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> groupLineStyleOf(const StrategyObject& object)
{
    const Json& properties = object.properties().json();
    // The is_object checks come before the lookup and again before the iterator is used, so
    // properties of another JSON kind count as having no style.
    const auto found = properties.is_object() ? properties.find("lineStyle") : properties.end();
    if (!properties.is_object() || found == properties.end() || !found->is_string())
        return std::nullopt;
    return toQString(found->get<std::string>());
}

std::optional<double> lineWidthOf(const StrategyObject& object)
{
    const Json& properties = object.properties().json();
    const auto found = properties.is_object() ? properties.find("lineWidth") : properties.end();
    if (!properties.is_object() || found == properties.end() || !found->is_number())
        return std::nullopt;
    const double width = found->get<double>();
    // Non-finite widths are dropped here, which lets the value be rounded to an integer later.
    return std::isfinite(width) ? std::optional<double>(width) : std::nullopt;
}

// The one value all entries share, if they share one.
template<typename T> std::optional<T> uniform(const std::vector<T>& values)
{
    // With an optional element type the result has two levels. An outer empty means the entries
    // differ; an outer value holding an inner empty means that they all agree on having none.
    if (values.empty())
        return std::nullopt;
    for (const T& value : values)
        if (!(value == values.front()))
            return std::nullopt;
    return values.front();
}

} // namespace

// A group of mixed types has no commonType, which equals none of these. Linings together with
// drawings therefore get no line rows, although either type alone would.
bool GroupSelectionInfo::showLineStyle() const
{
    return commonType == StrategyObjectType::lining || commonType == StrategyObjectType::measure
        || commonType == StrategyObjectType::drawing;
}

bool GroupSelectionInfo::showVisibility() const
{
    return commonType == StrategyObjectType::annotation
        || commonType == StrategyObjectType::areaHighlight
        || commonType == StrategyObjectType::polygonAnnotation
        || commonType == StrategyObjectType::lining || commonType == StrategyObjectType::measure;
}

bool GroupSelectionInfo::showElevation() const
{
    return commonType == StrategyObjectType::player || commonType == StrategyObjectType::ball;
}

// Looks at the members one by one instead of at commonType, so a player selected together with a
// cone still counts.
bool GroupSelectionInfo::hasPlayerOrBall() const
{
    return std::any_of(objects.begin(), objects.end(), [](const StrategyObject& object) {
        return object.type() == StrategyObjectType::player
            || object.type() == StrategyObjectType::ball;
    });
}

// Maps the two custom flags to one state. A missing state, a missing flag or a flag that is not a
// boolean counts as not set, and inAir wins if both are true.
ElevationState elevationOf(const std::optional<ObjectState>& state)
{
    if (!state)
        return ElevationState::normal;
    const Json& custom = state->customProperties().json();
    const auto flag = [&](const char* key) {
        if (!custom.is_object())
            return false;
        const auto found = custom.find(key);
        return found != custom.end() && found->is_boolean() && found->get<bool>();
    };
    if (flag("inAir"))
        return ElevationState::inAir;
    return flag("onGround") ? ElevationState::onGround : ElevationState::normal;
}

const char* elevationName(ElevationState state)
{
    switch (state) {
    case ElevationState::inAir:
        return "inAir";
    case ElevationState::onGround:
        return "onGround";
    case ElevationState::normal:
        break;
    }
    return "normal";
}

// Collects each attribute into a list and lets uniform decide whether the group shares it. Gives
// nothing for fewer than two ids, or when fewer than two of them can be read. The result's objects
// can be fewer than its selectedIds, so the two lists must not be matched by index.
std::optional<GroupSelectionInfo> GroupSelectionHelper::analyze(int frameIndex,
    const ObjectStateManagerComponent& states, const Json& objects,
    const std::vector<QString>& selectedIds)
{
    if (selectedIds.size() < 2)
        return std::nullopt;
    GroupSelectionInfo info;
    info.selectedIds = selectedIds;
    for (const QString& id : selectedIds)
        if (auto object = groupMember(objects, id))
            info.objects.push_back(std::move(*object));
    if (info.objects.size() < 2)
        return std::nullopt;
    std::vector<StrategyObjectType> types;
    std::vector<int64_t> colors;
    std::vector<std::optional<QString>> styles;
    std::vector<std::optional<double>> widths;
    for (const StrategyObject& object : info.objects) {
        types.push_back(object.type());
        // Keeps the low 32 bits so that signed and unsigned forms of one colour compare equal:
        // -14575885 and 4280391411 are both 0xFF2196F3.
        colors.push_back(object.color() & 0xFFFFFFFF);
        styles.push_back(groupLineStyleOf(object));
        widths.push_back(lineWidthOf(object));
    }
    std::vector<ElevationState> elevations;
    std::vector<bool> visibilities;
    // States are looked up by id, apart from the objects read above. An id without a state in this
    // frame counts as normal and visible.
    for (const QString& id : selectedIds) {
        const std::optional<ObjectState> state = states.getObjectState(id, frameIndex);
        elevations.push_back(elevationOf(state));
        visibilities.push_back(!state || state->isVisible());
    }
    info.commonType = uniform(types);
    info.hasUniformColor = uniform(colors).has_value();
    // The first object's own value is passed on, not the masked one, so it can still be negative.
    if (info.hasUniformColor)
        info.commonColor = info.objects.front().color();
    info.commonElevation = uniform(elevations);
    info.hasUniformElevation = info.commonElevation.has_value();
    info.commonVisibility = uniform(visibilities);
    info.hasUniformVisibility = info.commonVisibility.has_value();
    // Two levels of optional keep "differ" apart from "none". Styles of solid and none give
    // hasUniformLineStyle false; none and none give true with commonLineStyle empty. The
    // properties section chooses its placeholder by this difference.
    const auto style = uniform(styles);
    info.hasUniformLineStyle = style.has_value();
    info.commonLineStyle = style.value_or(std::nullopt);
    info.commonLineWidth = uniform(widths).value_or(std::nullopt);
    return info;
}

// Gives a copy in the new colour, along with the properties that must follow it. For types without
// such properties only the object's own colour changes.
StrategyObject colouredObject(const StrategyObject& object, int64_t argb)
{
    Json properties = object.properties().json();
    if (!properties.is_object())
        properties = Json::object();
    if (object.type() == StrategyObjectType::areaHighlight
        || object.type() == StrategyObjectType::polygonAnnotation) {
        properties["strokeColor"] = argb;
        // Swaps the alpha for 0x40, about a quarter opaque, so the area's fill stays see-through:
        // 0xFF2196F3 gives 0x402196F3.
        properties["fillColor"] = (argb & 0x00FFFFFF) | 0x40000000;
        properties["textColor"] = argb;
    } else if (object.type() == StrategyObjectType::player) {
        // The number is drawn on the player's colour, so it is chosen anew to contrast with it.
        const QColor number
            = ColorExtensions::contrastingTextColor(QColor::fromRgba(static_cast<QRgb>(argb)));
        properties["numberColor"] = static_cast<int64_t>(number.rgba());
    }
    return object.copyWith({ .color = argb,
        .properties = JsonMap(properties),
        .modifiedAt = CopyArg<DateTime>(DateTime::now()) });
}

QString objectTypeDisplayName(StrategyObjectType type, const Json& properties)
{
    switch (type) {
    case StrategyObjectType::player:
        return editorText("fieldEditor.properties.player");
    case StrategyObjectType::ball:
        return editorText("fieldEditor.properties.ball");
    case StrategyObjectType::drawing:
        return editorText("fieldEditor.properties.drawing");
    case StrategyObjectType::annotation:
        return editorText("fieldEditor.properties.annotation");
    case StrategyObjectType::marker: {
        // A marker whose markerType is "cone" shares its name with the separate cone type; any
        // other or missing markerType gives the plain marker name.
        const auto kind = properties.is_object() ? properties.find("markerType") : properties.end();
        const bool cone = properties.is_object() && kind != properties.end() && kind->is_string()
            && kind->get<std::string>() == "cone";
        return editorText(cone ? "fieldEditor.properties.cone" : "fieldEditor.properties.marker");
    }
    case StrategyObjectType::cone:
        return editorText("fieldEditor.properties.cone");
    case StrategyObjectType::areaHighlight:
        return editorText("fieldEditor.properties.area");
    case StrategyObjectType::tacklingBag:
        return editorText("fieldEditor.properties.tacklingBag");
    case StrategyObjectType::triangleCone:
        return editorText("fieldEditor.properties.triangleCone");
    case StrategyObjectType::polygonAnnotation:
        return editorText("fieldEditor.properties.polygon");
    case StrategyObjectType::crossMark:
        return editorText("fieldEditor.properties.crossMark");
    case StrategyObjectType::lining:
        return editorText("fieldEditor.properties.lining");
    case StrategyObjectType::measure:
        // Leaves the switch so that the final return serves measures and the function returns a
        // value on every path.
        break;
    }
    return editorText("fieldEditor.properties.measure");
}

GroupUpdates::GroupUpdates(state::ProviderContainer& container)
    : m_container(&container)
{
}

// Runs change on each readable object and publishes the whole group as one document update. Ids
// that are unknown or unreadable are passed over. Without an open document nothing happens.
template<typename Change>
void GroupUpdates::rewriteObjects(const std::vector<QString>& ids, Change change)
{
    const auto live = m_container->notifier(currentStrategyProvider);
    const std::shared_ptr<Json> document = live->documentMap();
    if (!document || !document->is_object())
        return;
    // Works on a copy, so the held document stays as it was until updateStrategy receives the
    // finished result.
    Json next = *document;
    if (!next.contains("objects") || !next["objects"].is_object())
        next["objects"] = Json::object();
    Json& objects = next["objects"];
    for (const QString& id : ids) {
        const std::optional<StrategyObject> object = groupMember(objects, id);
        if (!object)
            continue;
        try {
            // The right side is evaluated before the assignment, so an exception from change or
            // toJson leaves the old entry whole.
            objects[id.toStdString()] = change(*object).toJson();
        } catch (...) {
            // An object that cannot take the change keeps its entry; the others still change.
        }
    }
    next["modifiedAt"] = DateTime::now().toIso8601().toStdString();
    live->updateStrategy(std::move(next));
}

void GroupUpdates::updateGroupObjectProperty(
    const std::vector<QString>& ids, const QString& key, const Json& value)
{
    const std::string name = key.toStdString();
    rewriteObjects(ids, [&](const StrategyObject& object) {
        // Starts from the object's present properties, so setting one key keeps the others.
        Json properties = object.properties().json();
        if (!properties.is_object())
            properties = Json::object();
        properties[name] = value;
        return object.copyWith({ .properties = JsonMap(properties),
            .modifiedAt = CopyArg<DateTime>(DateTime::now()) });
    });
}

void GroupUpdates::updateGroupObjectColor(const std::vector<QString>& ids, int64_t argb)
{
    rewriteObjects(ids, [&](const StrategyObject& object) { return colouredObject(object, argb); });
}

// Applies change to the current frame's states, then passes them on to the frame store and the
// live document. The result is the first failure, or null when all went well. Elevation changes
// also drop the cached animation; visibility changes leave it alone.
template<typename Change>
std::exception_ptr GroupUpdates::changeStates(Change change, bool elevation)
{
    const auto states = m_container->read(objectStateManagerProvider);
    const int frame = m_container->read(currentTimelineFrameProvider);
    std::exception_ptr failure;
    try {
        change(*states, frame);
    } catch (...) {
        // Held back instead of thrown on, because the steps below must run even after a change
        // that stopped halfway.
        failure = std::current_exception();
    }
    // What changed before a failure is kept: the store and the document must show it too.
    try {
        const auto store = m_container->read(frameStoreProvider);
        // The frame is read back from the manager after the change, so the store receives what was
        // really applied, even if only some ids got through.
        store->updateObjectStates(store->currentBranchId(), frame, states->getFrameStates(frame));
        if (elevation)
            m_container->notifier(timelineControllerProvider)->invalidateAnimationCache();
        const auto live = m_container->notifier(currentStrategyProvider);
        // The held map itself: an edit of it, not a copy of the whole play.
        if (const std::shared_ptr<Json> document = live->documentMap())
            live->updateStrategy(document);
    } catch (...) {
        // A second failure does not replace the first, which is nearer to the cause.
        if (!failure)
            failure = std::current_exception();
    }
    return failure;
}

std::exception_ptr GroupUpdates::updateGroupVisibility(
    const std::vector<QString>& ids, bool visible)
{
    return changeStates(
        [&](ObjectStateManagerComponent& states, int frame) {
            for (const QString& id : ids)
                states.updateObjectVisibility(id, visible, frame);
        },
        false);
}

std::exception_ptr GroupUpdates::setGroupElevationState(
    const std::vector<QString>& ids, ElevationState target)
{
    return changeStates(
        [&](ObjectStateManagerComponent& states, int frame) {
            for (const QString& id : ids) {
                const std::optional<ObjectState> state = states.getObjectState(id, frame);
                // An object without a state in this frame is skipped; no state is created for it.
                if (!state)
                    continue;
                Json custom = state->customProperties().json();
                if (!custom.is_object())
                    custom = Json::object();
                // Both flags are written each time, so at most one is true afterwards: inAir gives
                // true and false, normal gives false and false. Setting one alone could leave the
                // other behind, and elevationOf would then read a stale state.
                custom["inAir"] = target == ElevationState::inAir;
                custom["onGround"] = target == ElevationState::onGround;
                states.setObjectStateForFrame(
                    id, state->copyWith({ .customProperties = JsonMap(custom) }), frame, true);
            }
        },
        true);
}

} // namespace velmora
