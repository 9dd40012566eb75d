/*
 * Carries the state and the gestures of the field editor's canvas: it reads the play and the
 * object states from the provider container, runs hit tests, creates objects, places the quick
 * buttons and prepares what the painter draws. A tap is turned into field coordinates and then
 * either creates an object or changes the selection. Parsed objects, magnetism positions and
 * painted entries share one cache, which parsedObjects() creates and refreshes, so the other
 * readers call it first. Failures in gestures end in handleError(), which shows a banner for a
 * while. Runs on the UI thread.
 */
#include "presentation/field_editor/field_editor_widget_state.h"
#include "domain/analytics/analytics_events.h"

#include "domain/editor/transform_manager.h"
#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/canvas_error_text.h"
#include "presentation/field_editor/culling_bounds.h"
#include "presentation/field_editor/play_copies.h"
#include "presentation/field_editor/tap_cycle_decision.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/painting/strategy_renderer.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_geometry_service.h"
#include "domain/editor/object_hit_candidate.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "domain/utils/position_bounds.h"

#include "data/models/id_utils.h"

#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/errors/error_handler.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <QHash>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr std::chrono::milliseconds errorBannerTime { 5000 };
constexpr std::chrono::milliseconds tapCycleWindow { 500 };

// Keeps the low 32 bits, so a colour stored as a negative number and its positive form become one
// value: -16777216 gives 4278190080, which is 0xFF000000. Jersey numbers and team ids are looked
// up by this value and would split in two otherwise.
int64_t argb(int64_t color)
{
    return color & 0xFFFFFFFFLL;
}

Json positionJson(const Position& p)
{
    Json j = Json::object();
    j["x"] = p.x();
    j["y"] = p.y();
    return j;
}

// A "position"-like map of a properties object: missing coordinates read 0.5.
std::optional<Position> positionProperty(const Json& properties, const char* key)
{
    // contains() has to come before the read with []: on a constant map that read cannot insert a
    // missing key.
    if (!properties.is_object() || !properties.contains(key) || !properties[key].is_object())
        return std::nullopt;
    const Json& map = properties[key];
    const auto coordinate = [&](const char* name) {
        return map.contains(name) && map[name].is_number() ? map[name].get<double>() : 0.5;
    };
    return Position(coordinate("x"), coordinate("y"));
}

// With y growing down, a positive angle turns clockwise on the screen: (1, 0) turned by a quarter
// becomes (0, 1), which points down.
QPointF rotated(QPointF p, double angle)
{
    return { p.x() * std::cos(angle) - p.y() * std::sin(angle),
        p.x() * std::sin(angle) + p.y() * std::cos(angle) };
}

} // namespace

double TurnDial::follow(double angle)
{
    // Takes the short way round where the angle jumps at half a turn. From 3.0 to -3.0 the raw
    // difference is -6.0; adding a full turn gives about 0.28, so the total goes on growing. One
    // correction is enough while both angles lie within the same full turn and a step stays under
    // half a turn.
    double delta = angle - lastAngle;
    if (delta > M_PI)
        delta -= 2 * M_PI;
    else if (delta < -M_PI)
        delta += 2 * M_PI;
    lastAngle = angle;
    total += delta;
    return total;
}

FieldEditorWidgetState::FieldEditorWidgetState(
    state::ProviderContainer& container, FieldEditorInputs inputs)
    : m_container(container)
    , m_inputs(std::move(inputs))
{
}

FieldEditorWidgetState::~FieldEditorWidgetState()
{
    // Goes first, so that a microtask still waiting finds its weak pointer expired and leaves this
    // object alone. The timer is cancelled because its callback holds a plain `this`.
    m_alive.reset();
    detach();
    m_errorTimer.cancel();
}

void FieldEditorWidgetState::setCanvasSize(QSizeF size)
{
    // An empty size is ignored and the last usable one kept, since the projection and the button
    // placement are worked out from it.
    if (!size.isEmpty())
        m.canvasSize = size;
}

void FieldEditorWidgetState::playLoaded()
{
    if (const auto p = play())
        m_jerseys.restoreFrom(*p);
    else
        m_jerseys.clear();
    // Forgets what was synced last. A new play often opens on the same frame and branch as the old
    // one, and the sync below would then take the work as done and keep the old play's links.
    m.lastSyncedFrameIndex.reset();
    m.lastSyncedBranchId.reset();
    syncMagnetismController();
    if (m_inputs.onReady)
        m_inputs.onReady();
}

// ---- holders

std::shared_ptr<CanvasDocument> FieldEditorWidgetState::document() const
{
    return std::make_shared<CanvasDocument>(m_container);
}

std::shared_ptr<const Json> FieldEditorWidgetState::play() const
{
    const auto doc = document();
    auto value = doc ? doc->document() : nullptr;
    // Anything but a map counts as no play, so callers can look up keys after a null check. The
    // shared pointer keeps the document alive while they read.
    return value && value->is_object() ? value : nullptr;
}

std::shared_ptr<ObjectStateManagerComponent> FieldEditorWidgetState::objectStates() const
{
    return m_container.read(objectStateManagerProvider);
}

std::shared_ptr<BranchAwareFrameStore> FieldEditorWidgetState::frameStore() const
{
    return m_container.read(frameStoreProvider);
}

std::shared_ptr<SelectionManagerComponent> FieldEditorWidgetState::selection() const
{
    return m_container.read(selectionManagerProvider);
}

std::shared_ptr<TransformManagerComponent> FieldEditorWidgetState::transform() const
{
    return m_container.read(transformManagerProvider);
}

std::shared_ptr<BallMagnetismControllerComponent> FieldEditorWidgetState::magnetism() const
{
    return m_container.read(magnetismControllerProvider);
}

QString FieldEditorWidgetState::currentTool() const
{
    return m_container.read(currentToolProvider);
}

int64_t FieldEditorWidgetState::drawingColor() const
{
    return argb(m_container.read(currentDrawingColorProvider));
}

QRectF FieldEditorWidgetState::validBounds() const
{
    const FieldConfiguration configuration = getFieldConfiguration();
    return ActivityRegistry::instance().positionBoundsFor(
        m_inputs.activityId.value_or(QStringLiteral("rugby")), configuration);
}

// Hands the same bounds to playback, the object states, the magnetism editor and the magnetism
// controller. They are worked out once, at the call, so a change of field or activity needs
// another call.
void FieldEditorWidgetState::pushFieldBounds()
{
    const PositionBounds bounds = PositionBounds::fromRect(validBounds());
    const FieldConfiguration configuration = getFieldConfiguration();
    // Playback works in metres: its samples need the field's own x:y scale, not 1:1.
    m_container.notifier(timelineControllerProvider)
        ->setFieldConfig(bounds, configuration.baseCanvasWidth(),
            configuration.width() * configuration.pixelsPerMeter());
    const auto states = objectStates();
    states->setValidBounds(bounds);
    // A keyframe load writes its stored states unchecked; the end of the load pushes again.
    if (!frameStore()->isLoadingFrames())
        states->setValidationEnabled(true);
    // A failure here is dropped so that the controller below still gets its bounds.
    try {
        m_container.read(magnetismEditorProvider)->setBounds(bounds);
    } catch (...) {
    }
    magnetism()->setPositionBounds(bounds);
}

EditorPorts FieldEditorWidgetState::ports() const
{
    const auto installed = m_container.read(editorPortsProvider);
    return installed ? *installed : EditorPorts {};
}

void FieldEditorWidgetState::haptic(HapticKind kind) const
{
    ports().performHaptic(kind);
}

std::chrono::microseconds FieldEditorWidgetState::now() const
{
    return Scheduler::current().now();
}

// Whatever the step throws ends in the error banner and does not reach the caller. Nothing is
// rolled back: what the step changed before it threw stays changed.
void FieldEditorWidgetState::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        handleError(std::current_exception());
    }
}

// ---- reads

FieldConfiguration FieldEditorWidgetState::getFieldConfiguration() const
{
    if (const auto p = play();
        p && p->contains("fieldConfiguration") && (*p)["fieldConfiguration"].is_object()) {
        const Json& entry = (*p)["fieldConfiguration"];
        try {
            return FieldConfiguration::fromJson(entry);
        } catch (const std::exception&) {
            // Paint must not throw: the activity's own field is drawn, and the failure goes to
            // the error banner once per damaged entry, after the current step.
            std::string text = dumpJson(entry);
            // Painting asks for the configuration again and again, so the damaged entry's text is
            // remembered: the same text is reported once, a different damaged text again.
            if (text != m_unreadableFieldReported) {
                m_unreadableFieldReported = std::move(text);
                // The microtask may run after this object is gone. It takes the weak pointer along
                // and touches `self` only while that is still alive.
                const std::weak_ptr<bool> alive = m_alive;
                auto* self = const_cast<FieldEditorWidgetState*>(this);
                scheduleMicrotask([self, alive, error = std::current_exception()] {
                    if (!alive.expired())
                        self->handleError(error);
                });
            }
        }
    }
    // Reached when the play has no entry or one that does not read. The order from here is the
    // activity's default field, the rugby field, and its constant when even that throws.
    if (m_inputs.activityId && !m_inputs.activityId->isEmpty()) {
        if (const auto activity = ActivityRegistry::instance().tryGet(*m_inputs.activityId))
            return activity->createDefaultFieldConfiguration();
    }
    try {
        return rugbyField();
    } catch (...) {
        return rugbyFieldConstant();
    }
}

std::vector<StrategyObject> FieldEditorWidgetState::getObjectsListFromStrategy(
    const Json* playMap) const
{
    std::vector<StrategyObject> objects;
    try {
        if (!playMap || !playMap->is_object() || !playMap->contains("objects")
            || !(*playMap)["objects"].is_object())
            return objects;
        for (const auto& [id, value] : (*playMap)["objects"].items()) {
            (void)id;
            // An entry that is no map, or that does not read, is left out by itself; the other
            // objects still come through.
            if (!value.is_object())
                continue;
            try {
                objects.push_back(StrategyObject::fromJson(value));
            } catch (...) {
            }
        }
        // Paint order, from bottom to top of the stack as comparePaintOrder() ranks it. The sort
        // is stable, so objects that compare equal keep the document's order and do not swap
        // places between two reads.
        std::stable_sort(
            objects.begin(), objects.end(), [](const StrategyObject& a, const StrategyObject& b) {
                return ObjectStacking::comparePaintOrder(a, b) < 0;
            });
    } catch (...) {
        // A failure during the sort could leave the list in a mixed order, so none is handed out.
        objects.clear();
    }
    return objects;
}

namespace {

// Starts at 1, which leaves the 0 of a fresh entry free to mean that it has no revision yet. The
// count is shared by all canvases, so two of them cannot give out the same number.
std::uint64_t nextObjectRevision()
{
    static std::uint64_t last = 0; // UI thread only, like the canvases
    return ++last;
}

} // namespace

// Three layers that depend on one another. The parsed objects hold for one document and edit
// count; the magnetism objects hold for those and for a revision of the object states; the shown
// entries hold for one parsed list, zoom, object scale and field size. When a lower layer is read
// anew, those above it must be dropped or brought up to date, as parsedObjects() and
// paintedObjects() do.
struct FieldEditorWidgetState::ObjectReadCache {
    // The document read last and its edit count then; held so that its address is not reused.
    std::shared_ptr<const Json> document;
    int editCount = -1;
    std::shared_ptr<const std::vector<StrategyObject>> objects;
    // The document's players and balls in its own order, with their kind: all the magnetism
    // looks at. `positionKeys` holds the same keys (at no particular position), so that the
    // positions of all of them make a map without hashing a key.
    OrderedMap<QString, StrategyObjectType> documentKinds;
    OrderedMap<QString, Position> positionKeys;
    // The magnetism objects last read, and the state component and revision they were read at.
    std::optional<MagnetismObjects> magnetism;
    std::weak_ptr<const ObjectStateManagerComponent> magnetismStates;
    std::uint64_t magnetismRevision = 0;

    struct Shown {
        ObjectState state;
        StrategyObject object; // at the state's position
        QRectF bounds;
        bool hasState = true; // false: shown at its live drag position only
        // Unique to this entry: no other entry of any canvas had it before.
        std::uint64_t revision = 0;
    };
    // By place in `objects`; valid for that list at one zoom, object scale and field size.
    const void* shownFor = nullptr;
    // Where each id of `objects` sits in it; when ids repeat, every read reads all.
    QHash<QString, std::size_t> placeOf;
    bool idsRepeat = false;
    // The state component and its revision `shown` was read from, whether some object was
    // shown at its live drag position only, the painted places and the painted position of
    // each place (SIZE_MAX: not painted).
    std::weak_ptr<const ObjectStateManagerComponent> shownStates;
    std::uint64_t shownRevision = 0;
    bool livePlacedShown = false;
    std::vector<std::size_t> paintedAt;
    std::vector<std::size_t> paintedPos;
    double zoom = 0.0;
    double objectScale = 0.0;
    QSizeF field;
    std::vector<std::optional<Shown>> shown;
    // The painted list last handed out, its ids, the revisions of its entries and the states
    // of those with one, in step with `shown`.
    std::shared_ptr<std::vector<StrategyObject>> painted;
    std::vector<QString> paintedIds;
    std::shared_ptr<std::vector<std::uint64_t>> paintedRevisions;
    std::shared_ptr<ObjectStateMap> paintedStates;
};

std::shared_ptr<const std::vector<StrategyObject>> FieldEditorWidgetState::parsedObjects() const
{
    // Made at the first read, and by a const method, hence the cast. magnetismObjects() and
    // paintedObjects() use the pointer without a test, so they have to call this method before
    // they touch the cache.
    if (!m_objectCache)
        const_cast<FieldEditorWidgetState*>(this)->m_objectCache
            = std::make_shared<ObjectReadCache>();
    ObjectReadCache& cache = *m_objectCache;
    const auto p = play();
    const int edits = m_container.notifier(currentStrategyProvider)->editCount();
    // Both are compared: the pointer tells a new document, and the edit count tells a change made
    // inside the same one, where the pointer stays equal.
    if (!cache.objects || p != cache.document || edits != cache.editCount) {
        // A new list for each read, not a rewrite of the old one, so a caller still holding the
        // earlier list keeps it unchanged.
        cache.objects = std::make_shared<const std::vector<StrategyObject>>(
            getObjectsListFromStrategy(p.get()));
        cache.document = p;
        cache.editCount = edits;
        cache.documentKinds.clear();
        if (p && p->contains("objects") && (*p)["objects"].is_object()) {
            for (const auto& [key, object] : (*p)["objects"].items()) {
                // A type of the wrong kind names no player or ball.
                const auto type = object.is_object() ? object.find("type") : object.end();
                if (type != object.end() && *type == "player")
                    cache.documentKinds.set(
                        QString::fromStdString(key), StrategyObjectType::player);
                else if (type != object.end() && *type == "ball")
                    cache.documentKinds.set(QString::fromStdString(key), StrategyObjectType::ball);
            }
        }
        // The kinds and keys above were just replaced, so magnetism objects built on the earlier
        // ones no longer fit and are read again at the next request.
        cache.magnetism.reset();
        cache.positionKeys.clear();
        for (const auto& [id, kind] : cache.documentKinds) {
            (void)kind;
            cache.positionKeys.set(id, Position());
        }
    }
    return cache.objects;
}

FieldEditorWidgetState::MagnetismObjects FieldEditorWidgetState::magnetismObjects() const
{
    parsedObjects();
    ObjectReadCache& cache = *m_objectCache;
    const auto states = objectStates();
    // Since the last read, only the positions written may have moved.
    if (cache.magnetism && cache.magnetismStates.lock() == states) {
        // An empty answer means the states cannot tell what was written since that revision; then
        // everything is read below. Ids that are neither player nor ball are passed over, as
        // magnetism does not look at them.
        if (const auto writes = states->currentFrameWritesSince(cache.magnetismRevision)) {
            bool placed = true;
            for (const QString& id : *writes) {
                if (!cache.documentKinds.contains(id))
                    continue;
                Position* at = cache.magnetism->positions.find(id);
                const ObjectState* state = states->findObjectState(id);
                if (!at || !state) {
                    placed = false; // newly placed: read all
                    break;
                }
                *at = state->position();
            }
            if (placed) {
                cache.magnetismRevision = states->revision();
                return *cache.magnetism;
            }
        }
    }
    cache.magnetism = [&]() -> MagnetismObjects {
        // Positions are gathered in the order of `documentKinds`, which is also the order
        // `positionKeys` was filled in. withKeysOf() pairs keys and positions by place, so the two
        // orders must stay the same. The first object without a state ends the loop, and the
        // unequal sizes then lead to the slower way.
        std::vector<Position> positions;
        positions.reserve(cache.documentKinds.size());
        for (const auto& [id, kind] : cache.documentKinds) {
            (void)kind;
            const ObjectState* state = states->findObjectState(id);
            if (!state)
                break;
            positions.push_back(state->position());
        }
        // Every player and ball placed (the usual case): the cached keys serve as they are.
        if (positions.size() == cache.documentKinds.size())
            return { OrderedMap<QString, Position>::withKeysOf(
                         cache.positionKeys, std::move(positions)),
                cache.documentKinds };
        // Some player or ball has no state in this frame. It is left out of both maps, so each id
        // with a kind also has a position.
        MagnetismObjects out;
        for (const auto& [id, kind] : cache.documentKinds) {
            const ObjectState* state = states->findObjectState(id);
            if (!state)
                continue;
            out.positions.set(id, state->position());
            out.kinds.set(id, kind);
        }
        return out;
    }();
    cache.magnetismStates = states;
    // Noted together with the values: the next call asks only for writes made after this revision
    // and patches the positions kept here.
    cache.magnetismRevision = states->revision();
    return *cache.magnetism;
}

std::vector<StrategyObject> FieldEditorWidgetState::currentObjects() const
{
    return *parsedObjects();
}

double FieldEditorWidgetState::getObjectScale() const
{
    return m_container.read(globalObjectScaleProvider);
}

double FieldEditorWidgetState::activitySizeMultiplier(StrategyObjectType type) const
{
    if (!m_inputs.activityId)
        return 1.0;
    const auto activity = ActivityRegistry::instance().tryGet(*m_inputs.activityId);
    return activity ? activity->objectSizeMultiplier(type) : 1.0;
}

QSizeF FieldEditorWidgetState::fieldSizePixels() const
{
    // The x extent is the canvas width, the y extent the field's width in metres times the pixels
    // per metre: 70 m at 10 pixels each gives 700. Normalised coordinates times this size give
    // field pixels, the unit of the hit tests.
    const FieldConfiguration c = getFieldConfiguration();
    return { c.baseCanvasWidth(), c.width() * c.pixelsPerMeter() };
}

FieldProjection FieldEditorWidgetState::fieldProjection() const
{
    const TransformState& t = transform()->state();
    return { m.canvasSize, fieldSizePixels(), t.scale, t.panOffset, t.rotationAngle };
}

std::optional<Position> FieldEditorWidgetState::screenToFieldPosition(QPointF point) const
{
    try {
        return fieldProjection().toField(point);
    } catch (...) {
        return std::nullopt;
    }
}

// Takes the first of these that exists for each object: its state in the current frame, the
// "position" property, the "initialPosition" property, the centre of the field. When something
// throws on the way, the positions gathered so far are returned.
OrderedMap<QString, Position> FieldEditorWidgetState::getAllObjectPositions() const
{
    OrderedMap<QString, Position> positions;
    try {
        const auto p = play();
        if (!p || !p->contains("objects") || !(*p)["objects"].is_object())
            return positions;
        const auto states = objectStates();
        for (const auto& [key, object] : (*p)["objects"].items()) {
            const QString id = QString::fromStdString(key);
            if (const auto state = states->getObjectState(id)) {
                positions.set(id, state->position());
                continue;
            }
            const Json properties
                = object.is_object() ? object.value("properties", Json()) : Json();
            if (const auto position = positionProperty(properties, "position"))
                positions.set(id, *position);
            else if (const auto initial = positionProperty(properties, "initialPosition"))
                positions.set(id, *initial);
            else
                positions.set(id, Position(0.5, 0.5));
        }
    } catch (...) {
    }
    return positions;
}

std::vector<QString> FieldEditorWidgetState::getDescendantBranches(
    const QString& branchId, int64_t frameNumber) const
{
    return descendantBranches(branchId, frameNumber, *frameStore());
}

// ---- errors

void FieldEditorWidgetState::handleError(std::exception_ptr error)
{
    m.errorMessage = formatUserFriendlyError(error);
    ErrorHandler::handleError(error);
    // Restarts the time for the new message. With errors at 0 s and 3 s the banner closes at 8 s;
    // without the cancel, the first timer would take the second message away at 5 s.
    m_errorTimer.cancel();
    m_errorTimer = Scheduler::current().singleShot(errorBannerTime, [this] { closeErrorBanner(); });
    // The banner rides on the canvas's next frame, also when the failing handler paints none.
    if (m_onRepaint)
        m_onRepaint();
}

void FieldEditorWidgetState::closeErrorBanner()
{
    // Also called when the banner may already be closed; without a message there is nothing to
    // change and no repaint is asked for.
    if (!m.errorMessage)
        return;
    m.errorMessage.reset();
    if (m_onRepaint)
        m_onRepaint();
}

// ---- hit tests

std::vector<QString> FieldEditorWidgetState::findAllObjectsAtPosition(
    const Position& position, bool selectedOnly)
{
    try {
        const std::vector<QString> selected = selection()->selectedObjectIds();
        const std::vector<StrategyObject> objects = currentObjects();
        if (objects.empty())
            return {};
        const auto states = objectStates();
        const double globalScale = getObjectScale();
        const TransformState& t = transform()->state();
        const FieldConfiguration configuration = getFieldConfiguration();
        const QSizeF field = fieldSizePixels();
        // Compared in field pixels, where a step means the same distance both ways. On a field of
        // 1000 by 700, 0.1 is 100 pixels across but only 70 down, so distances in normalised units
        // would be skewed.
        const QPointF probe(position.x() * field.width(), position.y() * field.height());
        std::vector<ObjectHitCandidate> candidates;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const StrategyObject& object = objects[i];
            if (selectedOnly
                && std::find(selected.begin(), selected.end(), object.id()) == selected.end())
                continue;
            // An object without a state in this frame cannot be hit, even though the play contains
            // it.
            const auto state = states->getObjectState(object.id());
            if (!state)
                continue;
            const ObjectGeometry geometry
                = ObjectGeometryService::calculateGeometry(field, configuration, object, *state,
                    globalScale, t.scale, activitySizeMultiplier(object.type()));
            if (!geometry.selection)
                continue;
            std::optional<SelectionHit> hit;
            if (const auto* circle
                = dynamic_cast<const CircularSelection*>(geometry.selection.get())) {
                // With a radius of 20 and a hit radius of 30, a tap 18 away is a direct hit, one
                // 25 away a hit within tolerance, and one 31 away none. The kind goes along with
                // the distance, so the ranking can tell the two apart.
                const double d = QLineF(probe, circle->center).length();
                if (d <= circle->radius)
                    hit = SelectionHit { SelectionHitKind::direct, d };
                else if (d <= circle->hitRadius)
                    hit = SelectionHit { SelectionHitKind::tolerance, d };
            } else {
                hit = geometry.selection->hitTest(probe, t.rotationAngle);
            }
            // `i` is the place in the whole paint order, counted over skipped objects too, so the
            // ranking can see which candidate is drawn above another.
            if (hit)
                candidates.push_back({ object.id(), static_cast<int>(i), *hit });
        }
        return rankHitCandidates(candidates);
    } catch (...) {
        // The failure goes to the banner and the caller gets an empty list, which reads like a tap
        // on empty field.
        handleError(std::current_exception());
        return {};
    }
}

std::optional<QString> FieldEditorWidgetState::findObjectAtPosition(
    const Position& position, bool selectedOnly)
{
    const std::vector<QString> all = findAllObjectsAtPosition(position, selectedOnly);
    return all.empty() ? std::nullopt : std::optional<QString>(all.front());
}

bool FieldEditorWidgetState::detectRotationHandle(const QString& objectId, QPointF screen) const
{
    try {
        const auto state = objectStates()->getObjectState(objectId);
        if (!state)
            return false;
        const FieldProjection projection = fieldProjection();
        const QPointF centre = projection.toCanvas(state->position());
        const std::vector<StrategyObject> objects = currentObjects();
        const auto found = std::find_if(objects.begin(), objects.end(),
            [&](const StrategyObject& o) { return o.id() == objectId; });
        if (found == objects.end())
            return false;
        const TransformState& t = transform()->state();
        const ObjectGeometry geometry
            = ObjectGeometryService::calculateGeometry(fieldSizePixels(), getFieldConfiguration(),
                *found, *state, getObjectScale(), t.scale, activitySizeMultiplier(found->type()));
        if (!geometry.selection)
            return false;
        // Radius of the object's body, used when its selection is not a circle. Like the circle's
        // hit radius it is in field pixels and is multiplied by the zoom before it is compared
        // with screen distances.
        double radius = 25.0 * getObjectScale();
        if (const auto* circle = dynamic_cast<const CircularSelection*>(geometry.selection.get()))
            radius = circle->hitRadius;
        const auto handle = std::find_if(geometry.handles.begin(), geometry.handles.end(),
            [](const HandleGeometry& h) { return h.type == HandleType::rotation; });
        if (handle == geometry.handles.end())
            return false;
        // The handle's distance from the anchor is taken in field pixels and brought to the screen
        // by the zoom; the direction is the view's turn plus the object's own. A handle 40 away at
        // zoom 2, on an object turned by a quarter in an unturned view, lies 80 pixels below the
        // centre.
        const double reach = QLineF(geometry.anchor, handle->position).length() * t.scale;
        const double direction = t.rotationAngle + state->rotation();
        // Where the painter draws it: along the facing (angle 0 points right, y grows down).
        const QPointF onScreen
            = centre + QPointF(reach * std::cos(direction), reach * std::sin(direction));
        // The body comes before the handle: a press on the object itself has to move or select it,
        // even where the handle's touch area overlaps it.
        if (QLineF(screen, centre).length() <= radius * t.scale)
            return false;
        const double d = QLineF(screen, onScreen).length();
        // The touch target is compared with a distance on the screen and is not zoomed, so the
        // handle is as easy to grab in a small view as in a large one.
        return !std::isnan(d) && d <= handle->touchTarget;
    } catch (...) {
        return false;
    }
}

std::optional<QString> FieldEditorWidgetState::turnPivotOf(
    const std::vector<QString>& selectedIds, const std::vector<StrategyObject>& objects) const
{
    try {
        const QSizeF field = fieldSizePixels();
        OrderedMap<QString, StrategyObjectType> kinds;
        for (const StrategyObject& object : objects)
            kinds.set(object.id(), object.type());
        const auto states = objectStates();
        OrderedMap<QString, QPointF> players;
        OrderedMap<QString, QPointF> balls;
        // Splits the selection into players and balls, in the order of the selection, with their
        // places in field pixels. Other kinds and objects without a state are left out;
        // turnLeadOf() chooses the pivot from what remains, so a selection of cones alone offers
        // it two empty maps.
        for (const QString& id : selectedIds) {
            const auto kind = kinds.value(id);
            const auto state = states->getObjectState(id);
            if (!kind || !state)
                continue;
            const QPointF p(
                state->position().x() * field.width(), state->position().y() * field.height());
            if (*kind == StrategyObjectType::player)
                players.set(id, p);
            else if (*kind == StrategyObjectType::ball)
                balls.set(id, p);
        }
        return turnLeadOf(balls, players);
    } catch (...) {
        return std::nullopt;
    }
}

// ---- adding

bool FieldEditorWidgetState::addObjectToStrategy(const StrategyObject& object)
{
    const auto doc = document();
    const auto live = play();
    if (!doc || !live)
        return false;
    try {
        // All changes go into a copy, which updateStrategy() hands over in one piece. If anything
        // throws before that, the live play is as it was.
        Json copy = deepCopyStrategy(live.get());
        if (!copy.contains("objects") || copy["objects"].is_null())
            copy["objects"] = Json::object();
        track(analytics::ObjectAdded(enumName(object.type())));
        copy["objects"][object.id().toStdString()] = object.toJson();
        Position initial(0.5, 0.5);
        // finishPointCreation() has written the states by now, so a newly tapped object is
        // recorded at the place of the tap. The property and then the centre serve callers that
        // come without a state.
        if (const auto state = objectStates()->getObjectState(object.id()))
            initial = state->position();
        else if (const auto p = positionProperty(object.properties().json(), "position"))
            initial = *p;
        copy["modifiedAt"] = DateTime::now().toIso8601().toStdString();
        copy["metadata"] = m_jerseys.savedInto(copy.value("metadata", Json::object()));
        doc->updateStrategy(copy);
        // The play already holds the object here. A failure to record the history entry is
        // therefore dropped: answering false would tell the caller that nothing was added.
        try {
            doc->recordObjectCreate(object, initial);
        } catch (...) {
        }
        return true;
    } catch (...) {
        handleError(std::current_exception());
        return false;
    }
}

void FieldEditorWidgetState::placeInEveryKeyframe(const QString& id, const ObjectState& state)
{
    // Gives the object the same state in every stored keyframe, first in the states the editor
    // holds and then in the frame store. Both need it: a keyframe missing in either would show the
    // object in one place and not in the other. A frame that names no branch is written to "main".
    const auto store = frameStore();
    const auto states = objectStates();
    const std::vector<FrameData> frames = store->exportAllFrames();
    for (const FrameData& frame : frames)
        states->setObjectStateForFrame(id, state, static_cast<int>(frame.frameNumber()));
    for (const FrameData& frame : frames) {
        store->updateSingleObjectState(frame.branchId().value_or(QStringLiteral("main")),
            static_cast<int>(frame.frameNumber()), id, state);
    }
}

void FieldEditorWidgetState::finishPointCreation(
    const StrategyObject& object, const ObjectState& state)
{
    // The states go in before the object because addObjectToStrategy() reads the starting position
    // from them. When adding fails, the method ends there: the jersey number is not marked as used
    // and the creation callback is not called.
    placeInEveryKeyframe(object.id(), state);
    if (!addObjectToStrategy(object))
        return;
    if (object.type() == StrategyObjectType::player) {
        const Json& properties = object.properties().json();
        m_jerseys.markUsed(drawingColor(),
            QString::fromStdString(properties.value("jerseyNumber", std::string())));
    }
    if (m_inputs.onObjectCreated)
        m_inputs.onObjectCreated(object);
}

namespace {

ObjectState firstState(const Position& position, double scale, Json custom)
{
    return ObjectState(ObjectState::Fields {
        .position = position, .scale = scale, .customProperties = JsonMap(std::move(custom)) });
}

Json baseCustom()
{
    Json custom = Json::object();
    custom["locked"] = false;
    custom["selected"] = false;
    return custom;
}

// A cone, triangle cone, cross mark or tackling bag: built here, not by the factory.
StrategyObject markerObject(const char* idWord, const char* name, StrategyObjectType type,
    int64_t color, const Json& properties)
{
    return StrategyObject(
        StrategyObject::Fields { .id = IdUtils::generateObjectId(QString::fromLatin1(idWord)),
            .name = QLatin1String(name),
            .type = type,
            .color = color,
            .properties = JsonMap(properties),
            .createdAt = DateTime::now() });
}

Json markerProperties(double size, std::optional<std::string> bagType = std::nullopt)
{
    Json p = Json::object();
    p["isSelectable"] = true;
    p["isMovable"] = true;
    p["isEditable"] = true;
    if (bagType)
        p["tacklingBagType"] = *bagType;
    p["size"] = size;
    return p;
}

} // namespace

void FieldEditorWidgetState::createPlayerAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        const QString number = getNextJerseyNumber(color);
        // The team is named after the colour's decimal value, so players of one colour share a
        // team: 0xFF000000 gives "team_4278190080".
        const StrategyObject player = ObjectFactoryComponent::createPlayer(
            number, color, QStringLiteral("team_") + QString::number(color));
        // Number and colour are put into the state as well as into the object, because a state
        // carries custom properties of its own for each keyframe.
        Json custom = baseCustom();
        custom["jerseyNumber"] = number.toStdString();
        custom["teamColor"] = color;
        finishPointCreation(player, firstState(position, 1.0, std::move(custom)));
    });
}

void FieldEditorWidgetState::createBallAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        const StrategyObject ball = ObjectFactoryComponent::createBall(m_inputs.activityId, color);
        Json custom = baseCustom();
        custom["ballColor"] = color;
        finishPointCreation(ball, firstState(position, 1.0, std::move(custom)));
    });
}

void FieldEditorWidgetState::createConeAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        Json properties = markerProperties(0.8);
        properties["position"] = positionJson(position);
        properties["initialPosition"] = positionJson(position);
        const StrategyObject cone
            = markerObject("cone", "Cone", StrategyObjectType::cone, color, properties);
        Json custom = baseCustom();
        custom["coneColor"] = color;
        // Copies the marker's properties, both positions included, into the state's custom
        // properties. None of the names is "locked", "selected" or "coneColor", so nothing set
        // above is overwritten.
        for (const auto& [key, value] : properties.items())
            custom[key] = value;
        finishPointCreation(cone, firstState(position, 0.5, std::move(custom)));
    });
}

void FieldEditorWidgetState::createTriangleConeAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        Json properties = markerProperties(1.0);
        properties["position"] = positionJson(position);
        properties["initialPosition"] = positionJson(position);
        const StrategyObject cone = markerObject(
            "triangleCone", "Triangle Cone", StrategyObjectType::triangleCone, color, properties);
        Json custom = baseCustom();
        custom["triangleConeColor"] = color;
        // Named: iterating the items of a temporary would read it after it is gone.
        const Json shape = markerProperties(1.0);
        for (const auto& [key, value] : shape.items())
            custom[key] = value;
        finishPointCreation(cone, firstState(position, 0.5, std::move(custom)));
    });
}

void FieldEditorWidgetState::createCrossMarkAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        Json properties = markerProperties(1.0);
        properties["position"] = positionJson(position);
        properties["initialPosition"] = positionJson(position);
        const StrategyObject mark = markerObject(
            "crossMark", "Cross Mark", StrategyObjectType::crossMark, color, properties);
        Json custom = baseCustom();
        custom["crossMarkColor"] = color;
        // Named: iterating the items of a temporary would read it after it is gone.
        const Json shape = markerProperties(1.0);
        for (const auto& [key, value] : shape.items())
            custom[key] = value;
        finishPointCreation(mark, firstState(position, 0.5, std::move(custom)));
    });
}

void FieldEditorWidgetState::createTacklingBagAtPosition(const Position& position)
{
    guarded([&] {
        const int64_t color = drawingColor();
        // Holds no position: the place of the bag comes only from the state made below, which
        // finishPointCreation() writes to the keyframes before the object is added.
        const Json properties = markerProperties(1.2, "standard");
        const StrategyObject bag = markerObject(
            "tacklingBag", "Tackling Bag", StrategyObjectType::tacklingBag, color, properties);
        Json custom = baseCustom();
        custom["tacklingBagColor"] = color;
        for (const auto& [key, value] : properties.items())
            custom[key] = value;
        finishPointCreation(bag, firstState(position, 1.0, std::move(custom)));
    });
}

// ---- taps

void FieldEditorWidgetState::resetTapCycle()
{
    m.tapCycleCandidates.reset();
    m.lastTapPosition.reset();
    m.lastTapTime.reset();
    m.tapCycleIndex = 0;
}

void FieldEditorWidgetState::handleTapUp(const CanvasTapEvent& tap)
{
    try {
        const std::vector<QString> selected = selection()->selectedObjectIds();
        // A tap on the rotation handle belongs to turning. Without this exit it would go on to the
        // selection, miss the object beside the handle and clear the very selection that shows it.
        if (const auto pivot = turnPivotOf(selected, currentObjects());
            pivot && detectRotationHandle(*pivot, tap.position))
            return;
        const QSizeF s = m.canvasSize;
        const QSizeF field = fieldSizePixels();
        const TransformState& t = transform()->state();
        // Undoes the view in reverse order: takes off the canvas centre and the pan, divides by
        // the zoom, turns back, then adds the field's centre. On a canvas of 800 by 600 at zoom 2
        // without pan or turn, a tap at (600, 300) lies 100 field pixels right of the centre; on a
        // field of 1000 by 700 that is position (0.6, 0.5).
        const double dx = (tap.position.x() - s.width() / 2 - t.panOffset.x()) / t.scale;
        const double dy = (tap.position.y() - s.height() / 2 - t.panOffset.y()) / t.scale;
        const QPointF turned = rotated(QPointF(dx, dy), -t.rotationAngle);
        const Position position((field.width() / 2 + turned.x()) / field.width(),
            (field.height() / 2 + turned.y()) / field.height());
        const QString tool = currentTool();
        const bool readOnly = m_inputs.isReadOnly;
        using Creator = void (FieldEditorWidgetState::*)(const Position&);
        const std::pair<const char*, Creator> creators[] = {
            { "player", &FieldEditorWidgetState::createPlayerAtPosition },
            { "ball", &FieldEditorWidgetState::createBallAtPosition },
            { "cone", &FieldEditorWidgetState::createConeAtPosition },
            { "triangleCone", &FieldEditorWidgetState::createTriangleConeAtPosition },
            { "crossMark", &FieldEditorWidgetState::createCrossMarkAtPosition },
            { "tacklingBag", &FieldEditorWidgetState::createTacklingBagAtPosition },
        };
        bool dispatched = false;
        for (const auto& [id, creator] : creators) {
            if (tool == QLatin1String(id)) {
                if (!readOnly)
                    (this->*creator)(position);
                // Set on a read-only canvas too. Otherwise a tap with a creation tool would fall
                // through to the branches below and change the selection.
                dispatched = true;
            }
        }
        if (!dispatched) {
            if (tool == QLatin1String("arrow")) {
                // The first tap sets the arrow's start and the second one ends it at the tapped
                // position. toolChanged() throws away an arrow that was only started.
                if (m.isDrawingArrow) {
                    endArrowDrawing(position);
                } else {
                    m.arrowPoints = { position };
                    m.isDrawingArrow = true;
                }
            } else if (tool == QLatin1String("annotation")) {
                if (!readOnly) {
                    m.textInputPosition = position;
                    m.showTextInput = true;
                }
            } else if (tool == QLatin1String("area") || tool == QLatin1String("measure")
                || tool == QLatin1String("measureRadius")) {
            } else if (tool == QLatin1String("polygon")) {
                if (!readOnly)
                    handlePolygonTap(position, tap.position);
            } else if (tool == QLatin1String("lining")) {
                if (!readOnly)
                    m_pendingPrompt = createLiningAtPosition(position);
            } else {
                handleObjectSelection(
                    position, tool == QLatin1String("multi_select"), tap.position, tap.shift);
            }
        }
        haptic(HapticKind::lightImpact);
    } catch (...) {
        handleError(std::current_exception());
    }
}

void FieldEditorWidgetState::handleObjectSelection(
    const Position& position, bool multiSelect, QPointF screen, bool shift)
{
    try {
        const std::vector<QString> candidates = findAllObjectsAtPosition(position);
        const auto time = now();
        // Decides whether this tap is a new one or goes on to the next of several stacked objects.
        // It compares the tap with the previous one, so the stored candidates, place and time may
        // be overwritten only after this call.
        const TapCycleDecision decision = decideTapCycle(tapCycleWindow, candidates,
            m.tapCycleCandidates, m.tapCycleIndex, m.lastTapPosition, m.lastTapTime, time, screen);
        if (!candidates.empty()) {
            m.tapCycleCandidates = candidates;
            m.lastTapPosition = screen;
            m.lastTapTime = time;
        } else {
            // A tap on empty field breaks the cycle: the next tap on a stack has nothing to go on
            // from.
            m.tapCycleCandidates.reset();
            m.lastTapPosition.reset();
            m.lastTapTime.reset();
        }
        m.tapCycleIndex = decision.index;
        const auto notifier = m_container.notifier(selectionManagerProvider);
        if (!decision.selectedId) {
            // Applies to the multi-select tool and to shift as well: a tap that hits nothing
            // clears the whole selection and closes the single object's button.
            notifier->clearSelection();
            m.quickFabObjectId.reset();
        } else {
            const QString& id = *decision.selectedId;
            if (multiSelect || shift) {
                // With the multi-select tool or shift a tap toggles: a selected object leaves the
                // selection, another joins it. Without them the tapped object becomes the
                // selection.
                if (selection()->isSelected(id))
                    selection()->deselectObject(id);
                else
                    notifier->addToSelection(id);
            } else {
                notifier->selectObject(id);
            }
            syncMagnetismController();
            haptic(HapticKind::selectionClick);
        }
        if (m_inputs.onSelectionChanged)
            m_inputs.onSelectionChanged(selection()->selectedObjectIds());
    } catch (...) {
        handleError(std::current_exception());
    }
}

// ---- magnetism sync

void FieldEditorWidgetState::syncMagnetismController()
{
    // During a drag the links are left alone. The second test stops a nested call: the sync writes
    // object states, and a listener of those may come back here.
    if (m.draggedObjectId || m.isSyncingMagnetism)
        return;
    const auto store = frameStore();
    const auto p = play();
    const auto states = objectStates();
    // Leaves without noting the frame, so a call made once the frames are loaded and states exist
    // does the sync then.
    if (store->isLoadingFrames() || !p || states->getFrameStates().isEmpty())
        return;
    const int frame = store->currentFrameIndex();
    const QString branch = store->currentBranchId();
    if (m.lastSyncedFrameIndex == frame && m.lastSyncedBranchId == branch)
        return;
    m.isSyncingMagnetism = true;
    try {
        performMagnetismSync(*p, branch, frame);
    } catch (...) {
        // The flag must come down before the error goes on, or every later sync would be taken for
        // a nested one. Frame and branch are not noted, so the next call tries again.
        m.isSyncingMagnetism = false;
        throw;
    }
    m.lastSyncedFrameIndex = frame;
    m.lastSyncedBranchId = branch;
    m.isSyncingMagnetism = false;
}

void FieldEditorWidgetState::performMagnetismSync(
    const Json& playMap, const QString& branch, int frame)
{
    const auto controller = magnetism();
    const auto states = objectStates();
    // Starts from no links at all, then fills in the positions and kinds, then the stored links.
    // Links of the frame shown before would otherwise live on and pull balls to their old players.
    controller->clearAllLinksForAnimation();
    OrderedMap<QString, Position> positions;
    OrderedMap<QString, StrategyObjectType> kinds;
    const Json objects = playMap.value("objects", Json::object());
    if (objects.is_object()) {
        for (const auto& [key, object] : objects.items()) {
            const QString id = QString::fromStdString(key);
            std::optional<ObjectState> state = states->getObjectState(id);
            if (!state) {
                const Json properties
                    = object.is_object() ? object.value("properties", Json()) : Json();
                Position at(0.5, 0.5);
                if (auto p = positionProperty(properties, "position"))
                    at = *p;
                else if (auto q = positionProperty(properties, "initialPosition"))
                    at = *q;
                // Applies only to objects without a state, whose place comes from the properties:
                // (1.2, -0.1) becomes (1.0, 0.0). The state made from it is stored, so later reads
                // of this frame find the object in the same place.
                at = Position(std::clamp(at.x(), 0.0, 1.0), std::clamp(at.y(), 0.0, 1.0));
                state = ObjectState::atPosition(at);
                m_container.notifier(objectStateManagerProvider)
                    ->updateObjectState(id, *state, true);
            }
            // Every object gets a position, but only players and balls get a kind. The link checks
            // below use the positions to see whether an id still exists in the play.
            positions.set(id, state->position());
            const std::string type = object.is_object() ? object.value("type", std::string()) : "";
            if (type == "player")
                kinds.set(id, StrategyObjectType::player);
            else if (type == "ball")
                kinds.set(id, StrategyObjectType::ball);
        }
    }
    controller->updateObjectData(positions, kinds);
    // Stored links come back as they were stored: a link over the per-player limit is restored,
    // one the controller refuses is skipped and the sync goes on.
    for (const auto& [ball, link] :
        m_container.read(magnetismEditorProvider)->getFrameLinks(frame, branch)) {
        // Leaves out links whose ball or player is no longer in the play, and balls that already
        // have a link.
        if (!positions.contains(ball) || !positions.contains(link.playerId())
            || controller->getLink(ball))
            continue;
        try {
            controller->restoreLink(ball, link.playerId(), link.linkOffset(), link.linkStrength(),
                link.linkType(), link.priority());
        } catch (...) {
        }
    }
    // The older form: a link kept in a state's "magnetism" property.
    for (const auto& [id, state] : states->getFrameStates()) {
        // Runs after the frame links, and a ball that got one above is passed over. So where both
        // forms exist, the link kept by the magnetism editor wins over the one in the state.
        const Json& custom = state.customProperties().json();
        if (!custom.is_object() || !custom.contains("magnetism") || !custom["magnetism"].is_object()
            || controller->getLink(id))
            continue;
        const Json& stored = custom["magnetism"];
        if (!stored.contains("playerId") || !stored["playerId"].is_string())
            break;
        const QString player = QString::fromStdString(stored["playerId"].get<std::string>());
        if (!positions.contains(id) || !positions.contains(player))
            continue;
        // A link with a field missing or of the wrong kind is skipped, never guessed: defaults
        // would put the ball on the player's centre.
        const auto number = [&stored](const char* key) {
            const auto it = stored.find(key);
            return it != stored.end() && it->is_number() ? std::optional(it->get<double>())
                                                         : std::nullopt;
        };
        const auto integer = [&stored](const char* key) {
            const auto it = stored.find(key);
            return it != stored.end() && it->is_number_integer() ? std::optional(it->get<int64_t>())
                                                                 : std::nullopt;
        };
        // The type is stored as a whole number, so a value such as 1.0 is refused by the integer
        // reader, while offsets and strength accept whole numbers and fractions alike.
        const auto typeIndex = integer("linkType");
        const auto type = typeIndex ? enumFromIndex<MagnetismLinkType>(*typeIndex) : std::nullopt;
        const auto dx = number("offsetX");
        const auto dy = number("offsetY");
        const auto strength = number("strength");
        const auto priority = integer("priority");
        if (!type || !dx || !dy || !strength || !priority)
            continue;
        try {
            controller->restoreLink(id, player, { *dx, *dy }, *strength, *type, *priority);
        } catch (...) {
        }
    }
}

// ---- context actions

void FieldEditorWidgetState::handleSecondaryTapDown(QPointF position)
{
    // Where the press began is kept until the release, which compares the two points to tell a
    // click from a drag.
    m.secondaryTapDownPosition = position;
    m.secondaryTapDownPan = transform()->state().panOffset;
    m.isSecondaryButtonDown = true;
}

void FieldEditorWidgetState::openSingleFab(const QString& id)
{
    const auto placement = calculateFABPosition(id);
    // Without a place nothing is changed, so a button that was already open stays as it was.
    if (!placement)
        return;
    // The single id and the group exclude each other: opening one kind of button clears the other,
    // and the code that draws them can go by whichever is set.
    m.quickFabObjectId = id;
    m.quickFabGroupIds.reset();
    m.quickFabPosition = placement->first;
    m.quickFabCorner = placement->second;
    haptic(HapticKind::mediumImpact);
}

void FieldEditorWidgetState::openGroupFab(const OrderedSet<QString>& ids)
{
    const auto placement = calculateGroupFABPosition(ids);
    if (!placement)
        return;
    m.quickFabObjectId.reset();
    m.quickFabGroupIds = ids;
    m.quickFabPosition = placement->first;
    m.quickFabCorner = placement->second;
    haptic(HapticKind::mediumImpact);
}

void FieldEditorWidgetState::handleSecondaryTapUp(QPointF position)
{
    try {
        // Less than 5 pixels between press and release counts as a click: from (100, 100) to (103,
        // 103) is about 4.2 and opens a button, to (104, 104) is about 5.7 and does not.
        if (!m_inputs.isReadOnly && m.secondaryTapDownPosition
            && QLineF(*m.secondaryTapDownPosition, position).length() < 5.0) {
            const auto field = screenToFieldPosition(position);
            const auto id = field ? findObjectAtPosition(*field) : std::nullopt;
            if (id) {
                OrderedSet<QString> selected;
                for (const QString& s : selection()->selectedObjectIds())
                    selected.insert(s);
                // A click on a member of a larger selection keeps that selection and opens the
                // group's button. Selecting the object, as the last case does, would throw the
                // others out.
                if (selected.contains(*id) && selected.size() > 1) {
                    openGroupFab(selected);
                } else if (currentTool() == QLatin1String("multi_select")) {
                    selection()->selectObject(*id, SelectionMode::multi);
                    // Read again after the change, because the object just clicked now belongs to
                    // the selection. With one object in it the single button opens, from two on
                    // the group's.
                    const std::vector<QString> now = selection()->selectedObjectIds();
                    if (now.size() < 2) {
                        openSingleFab(*id);
                    } else {
                        OrderedSet<QString> group;
                        for (const QString& s : now)
                            group.insert(s);
                        openGroupFab(group);
                    }
                } else {
                    selection()->selectObject(*id);
                    openSingleFab(*id);
                }
            }
        }
        // Also a button that was open before the click counts as opened; a read-only canvas
        // opens none.
        if (!m_inputs.isReadOnly && (m.quickFabObjectId || m.quickFabGroupIds))
            ports().autoAdvance(QStringLiteral("quickFabOpened"));
    } catch (...) {
        // The press is forgotten on both ways out. If it stayed, the secondary button would still
        // count as down after the release.
        m.secondaryTapDownPosition.reset();
        m.secondaryTapDownPan.reset();
        m.isSecondaryButtonDown = false;
        handleError(std::current_exception());
        return;
    }
    m.secondaryTapDownPosition.reset();
    m.secondaryTapDownPan.reset();
    m.isSecondaryButtonDown = false;
}

void FieldEditorWidgetState::handleLongPressStart(QPointF position)
{
    // A long press acts on the selection, not on what lies under the finger.
    (void)position;
    if (m_inputs.isReadOnly)
        return;
    guarded([&] {
        const std::vector<QString> selected = selection()->selectedObjectIds();
        if (selected.size() == 1) {
            openSingleFab(selected.front());
            // openSingleFab() may find no place and open nothing. The comparison lets the step
            // advance only when the button belongs to the selected object.
            if (m.quickFabObjectId == selected.front())
                ports().autoAdvance(QStringLiteral("quickFabOpened"));
        } else if (selected.size() > 1) {
            OrderedSet<QString> group;
            for (const QString& id : selected)
                group.insert(id);
            openGroupFab(group);
        }
    });
}

// ---- quick-properties button placement

double FieldEditorWidgetState::calculateFABScaleFactor() const
{
    // Three steps by window width: 399 gives 0.7, 400 to 599 gives 0.8, 600 and more gives 0.9.
    const double width = ports().window().size.width();
    return width < 400 ? 0.7 : width < 600 ? 0.8 : 0.9;
}

namespace {

// Widths before scaling. No type means that the id was not found among the play's objects. A
// player's 289 on a window 500 wide becomes 289 x 0.8 = 231.2.
double singleWidth(std::optional<StrategyObjectType> type)
{
    if (!type)
        return 89;
    switch (*type) {
    case StrategyObjectType::player:
        return 289;
    case StrategyObjectType::ball:
        return 163;
    case StrategyObjectType::annotation:
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
        return 132;
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        return 177;
    default:
        return 87;
    }
}

} // namespace

double FieldEditorWidgetState::calculateFABWidth(const QString& objectId) const
{
    std::optional<StrategyObjectType> type;
    for (const StrategyObject& object : currentObjects()) {
        if (object.id() == objectId)
            type = object.type();
    }
    // Already scaled, unlike the result of calculateGroupFABWidth(), which its caller multiplies
    // by the factor. Scaling this one again would make the button too narrow for its place.
    return singleWidth(type) * calculateFABScaleFactor();
}

double FieldEditorWidgetState::calculateGroupFABWidth(const OrderedSet<QString>& ids) const
{
    std::optional<StrategyObjectType> common;
    bool mixed = false;
    for (const StrategyObject& object : currentObjects()) {
        if (!ids.contains(object.id()))
            continue;
        // Once two types differ the group stays mixed, whatever follows: player, ball, ball ends
        // as mixed although the last two agree. A mixed group and one with no known object both
        // get the narrow width.
        if (common && *common != object.type())
            mixed = true;
        common = object.type();
    }
    if (!common || mixed)
        return 87;
    switch (*common) {
    case StrategyObjectType::player:
    case StrategyObjectType::ball:
        return 163;
    case StrategyObjectType::annotation:
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
    case StrategyObjectType::drawing:
        return 132;
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        return 177;
    default:
        return 87;
    }
}

std::optional<std::pair<QPointF, FabCornerPosition>> FieldEditorWidgetState::calculateFABPosition(
    const QString& objectId) const
{
    try {
        const auto state = objectStates()->getObjectState(objectId);
        if (!state)
            return std::nullopt;
        const double W = m.canvasSize.width();
        const double H = m.canvasSize.height();
        const QPointF p = fieldProjection().toCanvas(state->position());
        const double s = calculateFABScaleFactor();
        const double w = calculateFABWidth(objectId);
        const double h = 48 * s;
        const WindowMetrics window = ports().window();
        const double diagonal = std::hypot(window.size.width(), window.size.height());
        const double lateral = diagonal >= 1300 ? 64 : 56;
        const double appBar = window.topInset + 56 + 16;
        // Distance between object and button: it grows with the zoom from 40 pixels at zoom 1 or
        // less to 60 at 1.5 or more, as the object itself is drawn larger.
        const double g = 40 * std::clamp(transform()->state().scale, 1.0, 1.5);
        double x = p.x() + g;
        // Right of the object by default, left of it when the right side is too narrow. On a
        // canvas 800 wide with a button of 200 and a gap of 40, an object at x = 700 would need
        // 940, over the limit of 784, so the button goes to 700 - 200 - 40 = 460.
        if (x + w > W - 16)
            x = p.x() - w - g;
        double y = p.y() - g - h;
        // Above the object by default; below it when the button would run into the bar at the top.
        if (y < appBar + 16 && !(y + h > H - 16))
            y = p.y() + g;
        // std::clamp needs a lower bound that is not above the upper one. On a canvas too small
        // for that there is no place, and the button is not opened.
        if (lateral + 16 > W - w - 16 || appBar + 16 > H - h - 16)
            return std::nullopt;
        x = std::clamp(x, lateral + 16, W - w - 16);
        y = std::clamp(y, appBar + 16, H - h - 16);
        // Decided after the clamping, from where the button really ended up. The corner is the one
        // that faces the object: a button to the upper left of its object gets the bottom right
        // corner.
        const bool right = p.x() > x + w / 2;
        const bool below = p.y() > y + h / 2;
        const FabCornerPosition corner = right && below ? FabCornerPosition::bottomRight
            : below                                     ? FabCornerPosition::bottomLeft
            : right                                     ? FabCornerPosition::topRight
                                                        : FabCornerPosition::topLeft;
        return std::make_pair(QPointF(x, y), corner);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::pair<QPointF, FabCornerPosition>>
FieldEditorWidgetState::calculateGroupFABPosition(const OrderedSet<QString>& ids) const
{
    const auto states = objectStates();
    const FieldProjection projection = fieldProjection();
    QPointF sum;
    int count = 0;
    for (const QString& id : ids) {
        if (const auto state = states->getObjectState(id)) {
            // Averaged on the canvas, after projection, so the button follows the group as it
            // appears on the screen. Ids without a state in this frame do not count, and a group
            // with none at all has no place.
            sum += projection.toCanvas(state->position());
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    const QPointF mean = sum / count;
    const double s = calculateFABScaleFactor();
    const double gw = calculateGroupFABWidth(ids) * s;
    const double W = m.canvasSize.width();
    const double H = m.canvasSize.height();
    // A canvas too small for the button has no place for it: the button hides (a selection
    // listener calls this, and nothing there may throw).
    if (8 > W - gw - 8 || 8 > H - 48 * s - 8)
        return std::nullopt;
    // Centred on the mean and 20 pixels above it. With the mean at (400, 300), a factor of 0.8 and
    // a mixed group, the button is 69.6 by 38.4 and sits at (365.2, 241.6). Near the top edge the
    // clamp can push it below the mean: a mean at y = 5 gives y = 8, and the top left corner is
    // then the one reported.
    const double x = std::clamp(mean.x() - gw / 2, 8.0, W - gw - 8);
    const double y = std::clamp(mean.y() - 48 * s - 20, 8.0, H - 48 * s - 8);
    return std::make_pair(
        QPointF(x, y), y >= mean.y() ? FabCornerPosition::topLeft : FabCornerPosition::bottomLeft);
}

// ---- tool changes and the painter's object list

void FieldEditorWidgetState::toolChanged(const QString& from, const QString& to)
{
    // A change of tool drops whatever the old one had half done, or its points would turn up when
    // the tool is taken up again. The tap cycle ends as well.
    resetTapCycle();
    if (from == QLatin1String("arrow") && m.isDrawingArrow) {
        m.isDrawingArrow = false;
        m.arrowPoints.clear();
        m.arrowSamples.clear();
        m.isCapturingArrowPath = false;
    }
    if (from == QLatin1String("polygon") && m.isCreatingPolygon) {
        m.isCreatingPolygon = false;
        m.isFinishingPolygon = false;
        m.polygonVertices.clear();
        m.polygonPreviewPoint.reset();
        m.lastPolygonTapTime.reset();
        m.lastPolygonTapScreen.reset();
    }
    const auto selecting = [](const QString& tool) {
        return tool == QLatin1String("select") || tool == QLatin1String("multi_select");
    };
    // Going between the two selecting tools keeps the selection, so it can be extended with the
    // other one. Any other tool clears it.
    if (selecting(from) && !selecting(to))
        m_container.notifier(selectionManagerProvider)->clearSelection();
}

std::vector<StrategyObject> FieldEditorWidgetState::objectsForPainter()
{
    return *paintedObjects().objects;
}

FieldEditorWidgetState::PaintedObjects FieldEditorWidgetState::paintedObjects()
{
    // Works in three steps: bring the shown entries up to date, bring the lists and the state map
    // for the painter up to date, then bring the spatial index up to date. Each has a short way
    // that touches only the moved objects and a full way that builds anew. parsedObjects() must
    // come first, since it creates the cache.
    const auto objects = parsedObjects();
    ObjectReadCache& cache = *m_objectCache;
    const auto states = objectStates();
    const QSizeF field = fieldSizePixels();
    const double zoom = transform()->state().scale;
    const double objectScale = getObjectScale();
    // The entries hold bounds worked out for this zoom, scale and field, so a change of any of
    // them throws all entries away. Resetting `shownStates` also closes the short way below, so
    // that every object is shown anew.
    if (cache.shownFor != objects.get() || !(cache.zoom == zoom)
        || !(cache.objectScale == objectScale) || cache.field != field) {
        cache.shown.clear();
        cache.shownStates.reset();
        if (cache.shownFor != objects.get()) {
            cache.placeOf.clear();
            cache.placeOf.reserve(static_cast<qsizetype>(objects->size()));
            for (std::size_t i = 0; i < objects->size(); ++i)
                cache.placeOf.insert((*objects)[i].id(), i);
            // A repeated id takes one place in the map: ids a, b, a give 2 places for 3 objects. A
            // write to such an id could then be followed to only one of its objects.
            cache.idsRepeat = cache.placeOf.size() != static_cast<qsizetype>(objects->size());
        }
        cache.shownFor = objects.get();
        cache.zoom = zoom;
        cache.objectScale = objectScale;
        cache.field = field;
    }
    cache.shown.resize(objects->size());
    // Filled at the first object that needs it and used for the rest of the call, as reading it
    // parses the play's entry. When nothing moved it is not read at all.
    std::optional<FieldConfiguration> configuration;
    // Shows the object at `i` in `state` anew; false when it was shown so already.
    const auto reshow = [&](std::size_t i, const ObjectState& state, bool hasState) {
        std::optional<ObjectReadCache::Shown>& shown = cache.shown[i];
        // A write that leaves the state equal changes nothing here: the entry keeps its revision
        // and the object does not count as moved. `hasState` is compared too, because an object
        // first shown at its live drag position may later get an equal state of its own, and only
        // then belongs in the state map.
        if (shown && shown->state == state && shown->hasState == hasState)
            return false;
        const StrategyObject& object = (*objects)[i];
        Json properties = object.properties().json();
        if (!properties.is_object())
            properties = Json::object();
        // The painted copy carries the state's position in its properties; the parsed object,
        // which others share, is left as it is.
        properties["position"] = positionJson(state.position());
        StrategyObject placed = object.copyWith({ .properties = JsonMap(std::move(properties)) });
        if (!configuration)
            configuration = getFieldConfiguration();
        const ObjectGeometry geometry
            = ObjectGeometryService::calculateGeometry(field, *configuration, placed, state,
                objectScale, zoom, activitySizeMultiplier(placed.type()));
        const QRectF rect
            = cullingBoundsOf(placed, state, geometry.selectionCoreBoundsNormalized());
        // Even an object that returns to an earlier place gets a new revision, so whoever compares
        // revisions sees that the entry was made again.
        shown = ObjectReadCache::Shown { state, std::move(placed), rect, hasState,
            nextObjectRevision() };
        return true;
    };
    // The painted objects in order (their places in `objects`, held above), and the moved ones
    // with their place in that order.
    std::vector<std::size_t> painted;
    // Each pair is the place in the painted order, then the place in `objects`. The two differ as
    // soon as an object before it is not painted.
    std::vector<std::pair<std::size_t, std::size_t>> moved;
    // These two flags say whether the spatial index and the painted list already hold exactly
    // these ids in this order. They choose between patching and building anew further down.
    bool sameIndexed = false;
    bool samePainted = false;
    // The ids written since the last read when those say all that changed, else none.
    const auto writesSinceShown = [&]() -> std::optional<std::vector<QString>> {
        // Any of these rules out going by the writes alone: another state component, an object
        // shown at its drag position, which moves without a write, ids that repeat, or lists not
        // built yet.
        if (cache.shownStates.lock() != states || cache.livePlacedShown || cache.idsRepeat
            || !cache.painted || !cache.paintedStates || !cache.paintedRevisions
            || cache.paintedPos.size() != objects->size())
            return std::nullopt;
        // An object without a state of its own would now show at its live drag position.
        if (m.draggedObjectId)
            for (const auto& [id, position] : m.dragLivePositions) {
                (void)position;
                if (!states->findObjectState(id))
                    return std::nullopt;
            }
        auto writes = states->currentFrameWritesSince(cache.shownRevision);
        if (!writes)
            return std::nullopt;
        // A state for an object not painted last time changes which objects are painted.
        for (const QString& id : *writes) {
            const auto place = cache.placeOf.constFind(id);
            if (place != cache.placeOf.cend() && cache.paintedPos[*place] == SIZE_MAX)
                return std::nullopt;
        }
        return writes;
    };
    if (const auto writes = writesSinceShown()) {
        // Only the states written since the last read can have changed.
        painted = cache.paintedAt;
        sameIndexed = m.indexedObjectIds && m.indexedObjectIds->size() == painted.size();
        samePainted = true;
        for (const QString& id : *writes) {
            const auto place = cache.placeOf.constFind(id);
            if (place == cache.placeOf.cend())
                continue; // no object of the play
            const std::size_t i = *place;
            const ObjectState* state = states->findObjectState(id); // written, never removed
            if (state && reshow(i, *state, true))
                moved.emplace_back(cache.paintedPos[i], i);
        }
    } else {
        painted.reserve(objects->size());
        const std::vector<QString>* indexed = m.indexedObjectIds ? &*m.indexedObjectIds : nullptr;
        sameIndexed = indexed != nullptr;
        samePainted = cache.painted != nullptr;
        cache.livePlacedShown = false;
        cache.paintedPos.assign(objects->size(), SIZE_MAX);
        // Stands outside the inner blocks because `state` points into it until the end of the
        // pass. Each emplace replaces the one before, so the pointer must not be kept for the next
        // object.
        std::optional<ObjectState> livePlaced;
        for (std::size_t i = 0; i < objects->size(); ++i) {
            const StrategyObject& object = (*objects)[i];
            // Read in place: only the objects whose state changed are copied.
            const ObjectState* state = states->findObjectState(object.id());
            const bool hasState = state != nullptr;
            // An object being dragged in may have no state yet; it is painted at its live position
            // so that it is visible under the finger. Without a position there either, it is not
            // painted.
            if (!state && m.draggedObjectId) {
                if (const Position* live = m.dragLivePositions.find(object.id())) {
                    state = &livePlaced.emplace(ObjectState::atPosition(*live));
                    cache.livePlacedShown = true;
                }
            }
            if (!state)
                continue;
            const std::size_t at = painted.size();
            painted.push_back(i);
            // The reverse of `paintedAt`. With three objects of which the middle one is not
            // painted, `paintedAt` is 0, 2 and `paintedPos` is 0, SIZE_MAX, 1.
            cache.paintedPos[i] = at;
            sameIndexed = sameIndexed && at < indexed->size() && (*indexed)[at] == object.id();
            samePainted = samePainted && at < cache.paintedIds.size()
                && cache.paintedIds[at] == object.id();
            if (reshow(i, *state, hasState))
                moved.emplace_back(at, i);
        }
        // The loop has compared only as many ids as are painted now. Painted a, b against indexed
        // a, b, c agrees all the way, and the sizes alone tell that c is gone.
        sameIndexed = sameIndexed && painted.size() == indexed->size();
        samePainted = samePainted && painted.size() == cache.paintedIds.size();
        cache.paintedAt = painted;
    }
    cache.shownStates = states;
    // Noted once the entries match the states, so the next call needs to look only at what is
    // written after this point.
    cache.shownRevision = states->revision();
    const auto shownAt
        = [&](std::size_t i) -> const ObjectReadCache::Shown& { return *cache.shown[i]; };
    const auto idList = [&] {
        std::vector<QString> out;
        out.reserve(painted.size());
        for (const std::size_t i : painted)
            out.push_back((*objects)[i].id());
        return out;
    };

    // Nothing moved, or nobody else holds the lists: they stay, rewritten where they changed.
    if (samePainted && cache.paintedRevisions
        && (moved.empty()
            || (cache.painted.use_count() == 1 && cache.paintedRevisions.use_count() == 1))) {
        for (const auto& [at, i] : moved) {
            (*cache.painted)[at] = shownAt(i).object;
            (*cache.paintedRevisions)[at] = shownAt(i).revision;
        }
    } else {
        // The ids differ, or something moved while somebody still holds the last lists. New ones
        // are made, so a holder's lists do not change while it reads them.
        auto list = std::make_shared<std::vector<StrategyObject>>();
        auto revisions = std::make_shared<std::vector<std::uint64_t>>();
        list->reserve(painted.size());
        revisions->reserve(painted.size());
        for (const std::size_t i : painted) {
            list->push_back(shownAt(i).object);
            revisions->push_back(shownAt(i).revision);
        }
        cache.painted = std::move(list);
        cache.paintedRevisions = std::move(revisions);
        cache.paintedIds = idList();
    }
    // In place only while every moved object keeps its entry, so the map stays in paint order.
    const auto keepsEntry = [&](const std::pair<std::size_t, std::size_t>& entry) {
        const ObjectReadCache::Shown& shown = shownAt(entry.second);
        return shown.hasState && cache.paintedStates->contains(shown.object.id());
    };
    if (samePainted && cache.paintedStates
        && (moved.empty()
            || (cache.paintedStates.use_count() == 1
                && std::all_of(moved.begin(), moved.end(), keepsEntry)))) {
        for (const auto& [at, i] : moved) {
            (void)at;
            cache.paintedStates->set(shownAt(i).object.id(), shownAt(i).state);
        }
    } else {
        // A new map, which hides the component of the same name above. Only entries with a state
        // go in, so an object at its drag position is in the painted list but not here. Filling it
        // in painted order gives the map that order.
        auto states = std::make_shared<ObjectStateMap>();
        for (const std::size_t i : painted) {
            const ObjectReadCache::Shown& shown = shownAt(i);
            if (shown.hasState)
                states->set(shown.object.id(), shown.state);
        }
        cache.paintedStates = std::move(states);
    }

    // Moving single entries pays only for fewer than half of them: 4 moved of 10 are moved one by
    // one, 5 of 10 lead to a rebuild. An empty list also goes to the rebuild, which empties the
    // index.
    if (sameIndexed && moved.size() * 2 < painted.size()) {
        // The same objects: only the moved ones change their place in the index.
        for (const auto& [at, i] : moved) {
            (void)at;
            m_spatialIndex.move(shownAt(i).object.id(), shownAt(i).bounds);
        }
    } else {
        OrderedMap<QString, QRectF> bounds;
        for (const std::size_t i : painted)
            bounds.set(shownAt(i).object.id(), shownAt(i).bounds);
        m_spatialIndex.rebuild(bounds);
        // Must be written with every rebuild: the next call compares against these ids to decide
        // whether the index may be patched.
        m.indexedObjectIds = idList();
    }
    // The lists are shared with the caller, not copied. While the caller holds on to them, the
    // next change builds new ones; once it lets go, they are rewritten in place.
    return { cache.painted, cache.paintedStates, cache.paintedRevisions };
}

} // namespace velmora
