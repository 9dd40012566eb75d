/*
 * Edits to an object's properties or colour run as read, copy, store: objectOf() takes the object
 * out of the live document, a changed copy is built, and store() hands a new document map to the
 * notifier. The label, jersey number and measure writes check or convert their input and then go
 * through updateObjectProperty(). Visibility and elevation leave the document alone: they change
 * the object's state in the current keyframe first, then copy that frame's states into the frame
 * store. The shared fingerprint is updated only after a document write has gone through, so a
 * write that throws leaves it as it was.
 */
#include "presentation/widgets/editor/properties/property_updates.h"

#include "presentation/painting/field_measurement.h"
#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/object_reads.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/strategy_object.h"

#include "core/errors/error_handler.h"
#include "core/platform/editor_ports.h"

#include <QRegularExpression>

#include <cmath>

namespace velmora {

namespace {

// "10+", "A7", "-": one to three letters, digits, '+' or '-'.
bool isJerseyText(const QString& text)
{
    // \A and \z tie the match to the whole text, and \z, unlike $, does not tolerate a trailing
    // newline. "10+" passes, "1234" and "" do not. Being static, the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("\\A[a-zA-Z0-9+\\-]{1,3}\\z"));
    return pattern.match(text).hasMatch();
}

// A missing key, a value that is not a number and a non-finite number all count as 0, so a measure
// without a stored offset ends where it starts.
double numberOrZero(const Json& properties, const char* key)
{
    if (!properties.is_object())
        return 0;
    const auto found = properties.find(key);
    if (found == properties.end() || !found->is_number())
        return 0;
    const double value = found->get<double>();
    return std::isfinite(value) ? value : 0;
}

} // namespace

PropertyUpdates::PropertyUpdates(state::ProviderContainer& container, SyncFingerprint& fingerprint)
    : m_container(&container)
    , m_fingerprint(&fingerprint)
{
}

// The result is a copy, so a caller can still compare against the old values after store() has
// replaced the object in the document.
std::optional<StrategyObject> PropertyUpdates::objectOf(const QString& objectId) const
{
    const std::shared_ptr<Json> document
        = m_container->notifier(currentStrategyProvider)->documentMap();
    if (!document)
        return std::nullopt;
    const auto objects = document->find("objects");
    if (objects == document->end() || !objects->is_object())
        return std::nullopt;
    const auto entry = objects->find(objectId.toStdString());
    if (entry == objects->end())
        return std::nullopt;
    return *readStrategyObject(*entry);
}

// Needs a loaded document and an object with modifiedAt set, since both are dereferenced
// unchecked. The callers get here only after objectOf() has found the object in a document.
void PropertyUpdates::store(const StrategyObject& object)
{
    const auto live = m_container->notifier(currentStrategyProvider);
    // The whole map is copied before it is changed, so anyone still holding the previous map keeps
    // seeing the old document.
    Json next = *live->documentMap();
    if (!next.contains("objects") || !next["objects"].is_object())
        next["objects"] = Json::object();
    const std::string id = object.id().toStdString();
    // operator[] inserts null for an unknown id, which is how a new object is told from a replaced
    // one. The test has to come before the assignment, after which the entry is no longer null.
    Json& entry = next["objects"][id];
    // An object already there keeps its place, and the panels read only it again.
    const bool replaced = !entry.is_null();
    entry = object.toJson();
    next["modifiedAt"] = object.modifiedAt()->toIso8601().toStdString();
    if (replaced)
        live->updateStrategy(std::move(next), DocumentEdit { { id } });
    else
        live->updateStrategy(std::move(next));
}

// The value passed on names what changed, a property key or "color", not the new content. Without
// editor ports nothing is reported.
void PropertyUpdates::report(const QString& value, const QString& objectId)
{
    if (const auto ports = m_container->read(editorPortsProvider))
        ports->autoAdvance(QStringLiteral("objectPropertyChanged"), value, objectId);
}

void PropertyUpdates::updateObjectProperty(
    const QString& objectId, const QString& key, const Json& value)
{
    const std::optional<StrategyObject> object = objectOf(objectId);
    if (!object)
        return;
    Json properties = object->properties().json();
    if (!properties.is_object())
        properties = Json::object();
    const std::string name = key.toStdString();
    // A missing key counts as null, so writing null to a key that was absent is stored but not
    // reported.
    const Json previous = properties.contains(name) ? properties[name] : Json();
    properties[name] = value;
    const StrategyObject changed = object->copyWith(
        { .properties = JsonMap(properties), .modifiedAt = CopyArg<DateTime>(DateTime::now()) });
    store(changed);
    m_fingerprint->modifiedAt = changed.modifiedAt();
    m_fingerprint->properties = changed.properties().toString();
    // Only the report depends on a real change. Writing an equal value still stores the object
    // with a new modifiedAt.
    if (!deepEquals(previous, value))
        report(key, objectId);
}

void PropertyUpdates::updateAreaLabel(const QString& objectId, const QString& text)
{
    updateObjectProperty(objectId, QStringLiteral("labelText"), toJson(text));
}

void PropertyUpdates::updateJerseyNumber(const QString& objectId, const QString& text)
{
    // The empty text is let through separately because the pattern demands at least one character;
    // this is how a number is cleared.
    if (!text.isEmpty() && !isJerseyText(text))
        return;
    updateObjectProperty(objectId, QStringLiteral("jerseyNumber"), toJson(text));
}

void PropertyUpdates::applyMeasureLength(const QString& objectId, const QString& text)
{
    QString number = text.trimmed();
    // Every comma becomes a point, so "12,5" gives 12.5, while "1,000.5" becomes "1.000.5" and
    // fails to parse.
    number.replace(u',', u'.');
    bool parsed = false;
    const double meters = number.toDouble(&parsed);
    if (!parsed || !std::isfinite(meters) || meters < 0.1 || meters > 500)
        return;
    const std::optional<StrategyObject> object = objectOf(objectId);
    if (!object)
        return;
    const auto states = m_container->read(objectStateManagerProvider);
    const std::optional<ObjectState> state = states->getObjectState(objectId);
    if (!state)
        return;
    const Json& properties = object->properties().json();
    // The start comes from the object's state, not from the document, and the end is kept as an
    // offset from it. With a start of (2, 3), endDx 4 and endDy 0 the end is (6, 3); if the new
    // endpoint is (10, 3), the offsets written back are 8 and 0.
    const Position start = state->position();
    const Position end(start.x() + numberOrZero(properties, "endDx"),
        start.y() + numberOrZero(properties, "endDy"));
    const FieldConfiguration field = m_container->read(activeFieldConfigurationProvider);
    const Position next = FieldMeasurement::endpointAtDistance(field, start, end, meters);
    // Two writes in a row: the second sees the map the first stored.
    updateObjectProperty(objectId, QStringLiteral("endDx"), Json(next.x() - start.x()));
    updateObjectProperty(objectId, QStringLiteral("endDy"), Json(next.y() - start.y()));
}

void PropertyUpdates::updateObjectColor(const QString& objectId, int64_t argb)
{
    try {
        const std::optional<StrategyObject> object = objectOf(objectId);
        if (!object)
            return;
        const StrategyObject changed = colouredObject(*object, argb);
        store(changed);
        m_fingerprint->modifiedAt = changed.modifiedAt();
        // `object` is the copy read before the write, so it still holds the old colour here.
        if (argb != object->color())
            report(QStringLiteral("color"), objectId);
    } catch (...) {
    }
}

void PropertyUpdates::updateVisibility(const QString& objectId, bool visible)
{
    const auto states = m_container->read(objectStateManagerProvider);
    // Read once and used for both steps, so the keyframe and the frame store are changed at the
    // same frame.
    const int frame = m_container->read(currentTimelineFrameProvider);
    try {
        states->updateObjectVisibility(objectId, visible, frame);
    } catch (...) {
        // Refused: nothing changed, and the user hears why.
        ErrorHandler::handleError(std::current_exception());
        return;
    }
    try {
        const auto store = m_container->read(frameStoreProvider);
        // The store receives the states of the whole frame, not just this object's, so they are
        // read after the keyframe has changed.
        store->updateObjectStates(store->currentBranchId(), frame, states->getFrameStates(frame));
    } catch (...) {
        // The keyframe keeps the change; the store catches up with the next frame write.
    }
}

void PropertyUpdates::setElevationState(const QString& objectId, ElevationState elevation)
{
    try {
        const auto states = m_container->read(objectStateManagerProvider);
        const int frame = m_container->read(currentTimelineFrameProvider);
        const std::optional<ObjectState> state = states->getObjectState(objectId, frame);
        if (!state)
            return;
        Json custom = state->customProperties().json();
        if (!custom.is_object())
            custom = Json::object();
        // The two flags are derived from one value and so are never both true: inAir gives true
        // and false, onGround false and true, normal false twice. Other custom properties are
        // kept.
        custom["inAir"] = elevation == ElevationState::inAir;
        custom["onGround"] = elevation == ElevationState::onGround;
        states->setObjectStateForFrame(
            objectId, state->copyWith({ .customProperties = JsonMap(custom) }), frame, true);
        const auto store = m_container->read(frameStoreProvider);
        store->updateObjectStates(store->currentBranchId(), frame, states->getFrameStates(frame));
        // Runs after both writes, so an animation computed from here on starts from the new flags.
        m_container->notifier(timelineControllerProvider)->invalidateAnimationCache();
    } catch (...) {
        ErrorHandler::handleError(std::current_exception());
    }
}

} // namespace velmora
