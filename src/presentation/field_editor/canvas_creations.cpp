// Objects that exist from the frame being edited onward: text annotations and measures.

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/play_copies.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/painting/field_measurement.h"

#include "domain/animation/trajectory_math.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_manager_component.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/field_editor/canvas_document.h"

#include "core/date_time.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/state/provider_container.h"
#include "i18n/error_texts.h"

#include "core/text.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr double shortestMeasureMetres = 0.5;

bool ownedBy(const FrameData& frame, const QString& branchId)
{
    return frame.branchId().value_or(QStringLiteral("main")) == branchId;
}

// The label dialog's field takes this many characters at most.
constexpr int labelMaxLength = 50;

Json baseCustom()
{
    Json custom = Json::object();
    custom["locked"] = false;
    custom["selected"] = false;
    return custom;
}

} // namespace

void FieldEditorWidgetState::placeInCurrentFrameOnly(const QString& id, const ObjectState& state)
{
    const auto states = objectStates();
    const auto store = frameStore();
    const int frame = store->currentFrameIndex();
    states->setObjectStateForFrame(id, state, frame);
    store->updateObjectStates(store->currentBranchId(), frame, states->getFrameStates(frame));
}

void FieldEditorWidgetState::placeFromCurrentFrameOnward(
    const QString& id, const ObjectState& visible, bool logChanges)
{
    const auto store = frameStore();
    const ObjectState hidden = visible.copyWith({ .isVisible = false });
    const QString branch = store->currentBranchId();
    const FrameList current = store->getResolvedFrames(branch);
    const std::optional<FrameData> currentFrame = current.at(store->currentFrameIndex());
    const int64_t f = currentFrame ? currentFrame->frameNumber() : store->currentFrameIndex();
    const auto writeOwned = [&](const QString& b, const ObjectState& state, int64_t from) {
        const FrameList frames = store->getResolvedFrames(b);
        for (int i = 0; i < frames.size(); ++i) {
            if (ownedBy(frames[i], b) && frames[i].frameNumber() >= from)
                store->updateSingleObjectState(b, i, id, state);
        }
    };
    const std::vector<QString> branches = store->branches().keys();
    for (const QString& b : branches)
        writeOwned(b, hidden, std::numeric_limits<int64_t>::min());
    writeOwned(branch, visible, f);
    for (const FrameData& frame : current) {
        if (frame.frameNumber() != f)
            continue;
        const QString source = frame.branchId().value_or(QStringLiteral("main"));
        if (source != branch)
            writeOwned(source, visible, f);
        break;
    }
    for (const QString& later : descendantBranches(branch, f, *store))
        writeOwned(later, visible, std::numeric_limits<int64_t>::min());
    const auto states = objectStates();
    for (const FrameData& frame : store->getResolvedFrames(branch)) {
        if (const ObjectState* state = frame.objectStates().find(id))
            states->setObjectStateForFrame(
                id, *state, static_cast<int>(frame.frameNumber()), logChanges);
    }
}

void FieldEditorWidgetState::showTextInputDialog(const Position& position)
{
    m.showTextInput = true;
    m.textInputPosition = position;
}

void FieldEditorWidgetState::submitTextInput(const QString& text)
{
    if (trimText(text).isEmpty())
        return;
    m.showTextInput = false;
    createTextAnnotation(m.textInputPosition, text);
}

void FieldEditorWidgetState::createTextAnnotation(const Position& position, const QString& text)
{
    guarded([&] {
        const QString trimmed = trimText(text);
        if (trimmed.isEmpty())
            return;
        const int64_t color = drawingColor();
        StrategyObject annotation
            = ObjectFactoryComponent::createAnnotation(trimmed, validBounds(), position, color);
        Json properties = annotation.properties().json();
        properties["position"] = position.toJson();
        properties["initialPosition"] = position.toJson();
        annotation = annotation.copyWith({ .properties = JsonMap(properties) });
        Json custom = baseCustom();
        custom["textColor"] = color;
        custom["annotationText"] = trimmed.toStdString();
        for (const auto& [key, value] : properties.items())
            custom[key] = value;
        placeFromCurrentFrameOnward(annotation.id(),
            ObjectState(
                ObjectState::Fields { .position = position, .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(annotation) && m_inputs.onObjectCreated)
            m_inputs.onObjectCreated(annotation);
    });
}

void FieldEditorWidgetState::finalizeMeasureCreation()
{
    struct Reset {
        FieldEditorFields& m;
        ~Reset()
        {
            m.isCreatingMeasure = false;
            m.measureStart.reset();
            m.measureEnd.reset();
        }
    } reset { m };
    guarded([&] {
        if (!m.measureStart || !m.measureEnd)
            return;
        const Position start = *m.measureStart;
        const Position end = *m.measureEnd;
        if (FieldMeasurement::distanceMeters(getFieldConfiguration(), start, end)
            < shortestMeasureMetres)
            return;
        const QString mode = currentTool() == QLatin1String("measureRadius")
            ? QStringLiteral("radius")
            : QStringLiteral("segment");
        const StrategyObject measure = ObjectFactoryComponent::createMeasure(
            drawingColor(), mode, end.x() - start.x(), end.y() - start.y());
        Json custom = baseCustom();
        for (const auto& [key, value] : measure.properties().json().items())
            custom[key] = value;
        placeFromCurrentFrameOnward(measure.id(),
            ObjectState(
                ObjectState::Fields { .position = start, .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(measure)) {
            if (m_inputs.onObjectCreated)
                m_inputs.onObjectCreated(measure);
            haptic(HapticKind::mediumImpact);
        }
    });
}

void FieldEditorWidgetState::finishStroke()
{
    struct Reset {
        FieldEditorFields& m;
        ~Reset()
        {
            m.manualActiveStroke.reset();
            m.isDrawing = false;
        }
    } reset { m };
    guarded([&] {
        if (!m.manualActiveStroke || m.manualActiveStroke->rawPoints.empty())
            return;
        std::vector<Position> points;
        for (const DrawingPoint& point : m.manualActiveStroke->processedPoints)
            points.push_back(point.position);
        const StrategyObject drawing = ObjectFactoryComponent::createDrawing(validBounds(),
            QStringLiteral("Drawing"), points, QStringLiteral("freehand"),
            m.manualActiveStroke->settings.color, m.manualActiveStroke->settings.strokeWidth);
        // The painter draws only what has a state in the frame shown: without one the stroke
        // would vanish on release. It belongs to the frame it was drawn in, as a tapped arrow.
        Json custom = baseCustom();
        for (const auto& [key, value] : drawing.properties().json().items())
            custom[key] = value;
        placeInCurrentFrameOnly(drawing.id(),
            ObjectState(ObjectState::Fields {
                .position = points.front(), .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(drawing) && m_inputs.onObjectCreated)
            m_inputs.onObjectCreated(drawing);
    });
}

void FieldEditorWidgetState::finishDraggedArrow()
{
    struct Reset {
        FieldEditorFields& m;
        ~Reset()
        {
            m.isDrawingArrow = false;
            m.arrowPoints.clear();
            m.arrowSamples.clear();
            m.isCapturingArrowPath = false;
        }
    } reset { m };
    guarded([&] {
        if (m.arrowPoints.size() < 2)
            return;
        const Position s = m.arrowPoints.front();
        const Position e = m.arrowPoints.back();
        const int64_t color = (drawingColor() & 0x00FFFFFF) | (int64_t(180) << 24);
        std::vector<Position> points { s, e };
        std::optional<QString> pathKind;
        if (m.isCapturingArrowPath && m.arrowSamples.size() >= 3) {
            std::vector<Position> samples = m.arrowSamples;
            if (!(samples.back() == e))
                samples.push_back(e);
            if (const auto curve = trajectory_math::buildCurvyTrajectory(samples)) {
                points = curve->knots();
                pathKind = QStringLiteral("catmullRom");
            }
        }
        const StrategyObject arrow = ObjectFactoryComponent::createDrawing(validBounds(),
            QStringLiteral("Arrow"), points, QStringLiteral("arrow"), color,
            m_container.read(currentStrokeWidthProvider), pathKind);
        Json custom = baseCustom();
        custom["arrowColor"] = color;
        for (const auto& [key, value] : arrow.properties().json().items())
            custom[key] = value;
        placeInEveryKeyframe(arrow.id(),
            ObjectState(
                ObjectState::Fields { .position = s, .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(arrow) && m_inputs.onObjectCreated)
            m_inputs.onObjectCreated(arrow);
    });
}

Task<void> FieldEditorWidgetState::finishAreaCreation()
{
    const Position a = *m.areaStart;
    const Position b = *m.areaEnd;
    const auto clear = [this] {
        m.isCreatingArea = false;
        m.areaStart.reset();
        m.areaEnd.reset();
    };
    std::optional<QString> label;
    // The canvas may be gone when the prompt answers.
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const TextPromptRequest request { i18n::currentText(
                                              QStringLiteral("fieldEditor.areaLabelDialog")),
            i18n::currentText(QStringLiteral("fieldEditor.hints.labelText")), QString(), true,
            labelMaxLength };
        label = co_await ports().prompt(request);
    } catch (...) {
        if (alive.expired())
            co_return;
        clear();
        handleError(std::current_exception());
        co_return;
    }
    if (alive.expired())
        co_return;
    if (!label) {
        clear();
        co_return;
    }
    guarded([&] {
        const QRectF r(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        const int64_t color = drawingColor();
        const int64_t fill = (color & 0x00FFFFFF) | (int64_t(std::lround(0.25 * 255)) << 24);
        const StrategyObject area
            = ObjectFactoryComponent::createAreaHighlight(r, fill, *label, color, validBounds());
        Json custom = baseCustom();
        for (const auto& [key, value] : area.properties().json().items())
            custom[key] = value;
        placeFromCurrentFrameOnward(area.id(),
            ObjectState(ObjectState::Fields { .position = Position(r.center().x(), r.center().y()),
                .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(area)) {
            if (m_inputs.onObjectCreated)
                m_inputs.onObjectCreated(area);
            haptic(HapticKind::mediumImpact);
        }
    });
    clear();
}

void FieldEditorWidgetState::resetPolygon()
{
    m.isCreatingPolygon = false;
    m.isFinishingPolygon = false;
    m.polygonVertices.clear();
    m.polygonPreviewPoint.reset();
    m.lastPolygonTapTime.reset();
    m.lastPolygonTapScreen.reset();
}

void FieldEditorWidgetState::handlePolygonTap(const Position& position, QPointF screen)
{
    guarded([&] {
        const auto time = now();
        const int64_t ms = m.lastPolygonTapTime
            ? std::chrono::duration_cast<std::chrono::milliseconds>(time - *m.lastPolygonTapTime)
                  .count()
            : -1;
        const double d = m.lastPolygonTapScreen
            ? std::hypot(
                screen.x() - m.lastPolygonTapScreen->x(), screen.y() - m.lastPolygonTapScreen->y())
            : std::numeric_limits<double>::infinity();
        if (ms >= 0 && ms < 300 && d < 40 && m.polygonVertices.size() >= 3) {
            m_pendingPrompt = finishPolygon();
            return;
        }
        m.polygonVertices.push_back(position);
        m.isCreatingPolygon = true;
        m.lastPolygonTapTime = time;
        m.lastPolygonTapScreen = screen;
        haptic(HapticKind::selectionClick);
    });
}

Task<void> FieldEditorWidgetState::finishPolygon()
{
    if (m.polygonVertices.size() < 3)
        co_return;
    m.isFinishingPolygon = true;
    m.polygonPreviewPoint.reset();
    std::optional<QString> label;
    const std::weak_ptr<bool> alive = m_alive;
    try {
        co_await Scheduler::current().delay(std::chrono::milliseconds(0));
        if (alive.expired())
            co_return;
        const TextPromptRequest request { i18n::currentText(
                                              QStringLiteral("fieldEditor.areaLabelDialog")),
            i18n::currentText(QStringLiteral("fieldEditor.hints.labelText")), QString(), true,
            labelMaxLength };
        label = co_await ports().prompt(request);
    } catch (...) {
        if (alive.expired())
            co_return;
        handleError(std::current_exception());
        resetPolygon();
        co_return;
    }
    if (alive.expired())
        co_return;
    if (label) {
        guarded([&] {
            const int64_t color = drawingColor();
            const int64_t fill = (color & 0x00FFFFFF) | (int64_t(std::lround(0.25 * 255)) << 24);
            const StrategyObject polygon = ObjectFactoryComponent::createPolygon(
                fill, trimText(*label), color, m.polygonVertices);
            double sx = 0;
            double sy = 0;
            for (const Position& v : m.polygonVertices) {
                sx += v.x();
                sy += v.y();
            }
            const double n = static_cast<double>(m.polygonVertices.size());
            Json custom = baseCustom();
            for (const auto& [key, value] : polygon.properties().json().items())
                custom[key] = value;
            // Unlike the other placed objects, a polygon enters the frames' change logs.
            placeFromCurrentFrameOnward(polygon.id(),
                ObjectState(ObjectState::Fields {
                    .position = Position(sx / n, sy / n), .customProperties = JsonMap(custom) }),
                true);
            if (addObjectToStrategy(polygon)) {
                if (m_inputs.onObjectCreated)
                    m_inputs.onObjectCreated(polygon);
                haptic(HapticKind::mediumImpact);
            }
        });
    }
    resetPolygon();
}

Task<void> FieldEditorWidgetState::createLiningAtPosition(Position position)
{
    std::optional<QString> label;
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const TextPromptRequest request { i18n::currentText(
                                              QStringLiteral("fieldEditor.areaLabelDialog")),
            i18n::currentText(QStringLiteral("fieldEditor.hints.labelText")), QString(), false,
            labelMaxLength };
        label = co_await ports().prompt(request);
    } catch (...) {
        if (!alive.expired())
            handleError(std::current_exception());
        co_return;
    }
    if (!label || alive.expired())
        co_return;
    guarded([&] {
        const StrategyObject lining
            = ObjectFactoryComponent::createLining(drawingColor(), trimText(*label));
        Json custom = baseCustom();
        for (const auto& [key, value] : lining.properties().json().items())
            custom[key] = value;
        placeFromCurrentFrameOnward(lining.id(),
            ObjectState(ObjectState::Fields {
                .position = Position(position.x(), 0.5), .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(lining)) {
            if (m_inputs.onObjectCreated)
                m_inputs.onObjectCreated(lining);
            haptic(HapticKind::mediumImpact);
        }
    });
}

std::optional<QString> FieldEditorWidgetState::detectMeasureHandle(
    const QString& measureId, QPointF screen) const
{
    try {
        const auto state = objectStates()->getObjectState(measureId);
        if (!state)
            return std::nullopt;
        for (const StrategyObject& object : currentObjects()) {
            if (object.id() != measureId || object.type() != StrategyObjectType::measure)
                continue;
            const Json& p = object.properties().json();
            const double dx
                = p.contains("endDx") && p["endDx"].is_number() ? p["endDx"].get<double>() : 0;
            const double dy
                = p.contains("endDy") && p["endDy"].is_number() ? p["endDy"].get<double>() : 0;
            const FieldProjection projection = fieldProjection();
            const Position anchor = state->position();
            const QPointF end = projection.toCanvas({ anchor.x() + dx, anchor.y() + dy });
            if (std::hypot(end.x() - screen.x(), end.y() - screen.y()) <= 18.0)
                return QStringLiteral("endpoint");
            const QPointF start = projection.toCanvas(anchor);
            if (std::hypot(start.x() - screen.x(), start.y() - screen.y()) <= 18.0)
                return QStringLiteral("anchor");
        }
    } catch (...) {
    }
    return std::nullopt;
}

void FieldEditorWidgetState::commitMeasureEndpointDrag()
{
    struct Reset {
        FieldEditorFields& m;
        ~Reset()
        {
            m.isDraggingMeasureEndpoint = false;
            m.measureEndpoint.reset();
            m.measureDragObjectId.reset();
            m.measureStartEndOffset.reset();
            m.measureStartAnchor.reset();
            m.measureStartEndPoint.reset();
        }
    } reset { m };
    guarded([&] {
        const auto doc = document();
        const auto live = play();
        if (!m.measureDragObjectId || !m.measureStartEndOffset || !doc || !live)
            return;
        const QString id = *m.measureDragObjectId;
        const QPointF n = *m.measureStartEndOffset;
        const bool anchorDrag = m.measureEndpoint == QLatin1String("anchor");
        Json copy = deepCopyStrategy(live.get());
        const std::string key = id.toStdString();
        if (!copy.contains("objects") || !copy["objects"].is_object()
            || !copy["objects"].contains(key))
            return;
        Json& entry = copy["objects"][key];
        Json properties = entry.value("properties", Json::object());
        const auto stored = [&](const char* k) {
            return properties.contains(k) && properties[k].is_number() ? properties[k].get<double>()
                                                                       : 0.0;
        };
        const double ox = stored("endDx");
        const double oy = stored("endDy");
        const bool offsetChanged = n.x() != ox || n.y() != oy;
        if (!offsetChanged && !anchorDrag)
            return;
        std::vector<HistoryAction> actions;
        const auto states = objectStates();
        const auto store = frameStore();
        if (anchorDrag && m.measureStartAnchor) {
            if (const auto state = states->getObjectState(id)) {
                const Position anchor(m.measureStartAnchor->x(), m.measureStartAnchor->y());
                const EditedFrame frame = editedFrameOf(*store);
                states->setObjectStateForFrame(
                    id, state->copyWith({ .position = anchor }), store->currentFrameIndex());
                try {
                    store->updateObjectStates(store->currentBranchId(), store->currentFrameIndex(),
                        states->getFrameStates(store->currentFrameIndex()));
                } catch (...) {
                }
                m_container.notifier(timelineControllerProvider)->invalidateCurrentAnimation();
                if (!(anchor == state->position())) {
                    actions.push_back(HistoryAction::objectMove({ .objectId = id,
                        .fromPosition = state->position(),
                        .toPosition = anchor,
                        .frameNumber = frame.frameNumber,
                        .branchId = frame.branchId }));
                }
            }
        }
        if (offsetChanged) {
            properties["endDx"] = n.x();
            properties["endDy"] = n.y();
            entry["properties"] = properties;
            copy["modifiedAt"] = DateTime::now().toIso8601().toStdString();
            doc->updateStrategy(copy);
            Json next = Json::object();
            next["endDx"] = n.x();
            next["endDy"] = n.y();
            Json previous = Json::object();
            previous["endDx"] = ox;
            previous["endDy"] = oy;
            actions.push_back(HistoryAction::objectModify(
                id, JsonMap(previous), JsonMap(next), QStringLiteral("Adjusted measure endpoint")));
        }
        try {
            const auto history = doc->history();
            if (actions.size() == 1) {
                doc->recordAction(actions.front());
            } else if (actions.size() > 1 && history) {
                const QString batch = history->startBatch(QStringLiteral("Move measure anchor"));
                for (const HistoryAction& action : actions)
                    history->addToBatch(batch, action);
                history->commitBatch(batch, QStringLiteral("Adjusted measure endpoint"));
            }
        } catch (...) {
        }
        haptic(HapticKind::mediumImpact);
    });
}

void FieldEditorWidgetState::endArrowDrawing(const Position& end)
{
    struct Reset {
        FieldEditorFields& m;
        ~Reset()
        {
            m.isDrawingArrow = false;
            m.arrowPoints.clear();
            m.arrowSamples.clear();
            m.isCapturingArrowPath = false;
        }
    } reset { m };
    guarded([&] {
        if (m.arrowPoints.empty())
            return;
        const Position start = m.arrowPoints.front();
        const int64_t color = (drawingColor() & 0x00FFFFFF) | (int64_t(180) << 24);
        const StrategyObject arrow = ObjectFactoryComponent::createDrawing(validBounds(),
            QStringLiteral("Arrow"), { start, end }, QStringLiteral("arrow"), color,
            m_container.read(currentStrokeWidthProvider));
        Json custom = baseCustom();
        custom["arrowColor"] = color;
        for (const auto& [key, value] : arrow.properties().json().items())
            custom[key] = value;
        placeInCurrentFrameOnly(arrow.id(),
            ObjectState(
                ObjectState::Fields { .position = start, .customProperties = JsonMap(custom) }));
        if (addObjectToStrategy(arrow) && m_inputs.onObjectCreated)
            m_inputs.onObjectCreated(arrow);
    });
}

} // namespace velmora
