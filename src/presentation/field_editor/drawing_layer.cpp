/*
 * Counts the freehand drawings of the live document and removes them all on request. The count is
 * taken again from the document whenever the state is built. Clearing works on a copy of the
 * document, takes the drawings' states out of the frame store and out of the states the editor
 * holds, and hands the copy over last.
 */
#include "presentation/field_editor/drawing_layer.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/date_time.h"

namespace velmora {

QString DrawingLayerState::toString() const
{
    return QStringLiteral("DrawingLayerState(isVisible: ")
        + (isVisible ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", drawingCount: ") + QString::number(drawingCount)
        + QStringLiteral(", lastDrawingId: ") + lastDrawingId.value_or(QStringLiteral("null"))
        + QStringLiteral(", lastClearedCount: ") + QString::number(lastClearedCount) + u')';
}

DrawingLayerState DrawingLayerState::copyWith(const Changes& changes) const
{
    DrawingLayerState next = *this;
    if (changes.drawingCount)
        next.drawingCount = *changes.drawingCount;
    if (changes.lastClearedCount)
        next.lastClearedCount = *changes.lastClearedCount;
    return next;
}

Json DrawingLayerState::toJson() const
{
    Json json = Json::object();
    json["isVisible"] = isVisible;
    json["drawingCount"] = drawingCount;
    // The qualified name is needed: inside this method a plain toJson would find the member, which
    // hides the free function. Without an id the entry is a JSON null.
    json["lastDrawingId"] = lastDrawingId ? velmora::toJson(*lastDrawingId) : Json();
    json["lastClearedCount"] = lastClearedCount;
    return json;
}

int64_t countDrawings(const LiveDocument& document)
{
    if (!document || !document->is_object())
        return 0;
    const auto objects = document->find("objects");
    if (objects == document->end() || !objects->is_object())
        return 0;
    int64_t count = 0;
    for (const auto& [id, object] : objects->items()) {
        if (!object.is_object())
            continue;
        const auto type = object.find("type");
        // The same test as in drawingIdsOf() below; the two must agree, or the count shown would
        // differ from the number that clearing removes.
        if (type != object.end() && type->is_string() && type->get<std::string>() == "drawing")
            ++count;
    }
    return count;
}

DrawingLayerState DrawingLayerManager::build()
{
    DrawingLayerState state;
    state.drawingCount = countDrawings(watchLiveDocument(ref()));
    return state;
}

Json DrawingLayerManager::deepCopyStrategy(const Json& document)
{
    // Json holds its members by value, so one copy covers every level.
    return document;
}

namespace {

// Gathers the keys of "objects", not an "id" inside the entries, because the keys are what is
// erased. They are collected first, as erasing during the loop would disturb the iteration.
std::vector<QString> drawingIdsOf(const Json& document)
{
    std::vector<QString> ids;
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_object())
        return ids;
    for (const auto& [id, object] : objects->items()) {
        if (!object.is_object())
            continue;
        const auto type = object.find("type");
        if (type != object.end() && type->is_string() && type->get<std::string>() == "drawing")
            ids.push_back(QString::fromStdString(id));
    }
    return ids;
}

} // namespace

Task<int64_t> DrawingLayerManager::clearAllDrawings()
{
    const auto live = ref().notifier(currentStrategyProvider);
    const std::shared_ptr<Json> current = live->documentMap();
    if (!current)
        co_return 0;
    // The live document stays as it is until updateStrategy() below. When a step before that
    // throws, the document still has its drawings, while states already taken out of the store
    // stay out.
    Json copy = deepCopyStrategy(*current);
    const std::vector<QString> ids = drawingIdsOf(copy);
    const auto store = ref().read(frameStoreProvider);
    for (const QString& id : ids) {
        copy["objects"].erase(id.toStdString());
        if (!store)
            continue;
        for (const auto& [branchId, node] : store->branches()) {
            // Read again for each drawing: updateObjectStates() is given a whole map, so one read
            // before the last write would bring back the drawing just taken out.
            const FrameList frames = store->getResolvedFrames(branchId);
            for (int index = 0; index < static_cast<int>(frames.size()); ++index) {
                const ObjectStateMap& states = frames[index].objectStates();
                if (!states.contains(id))
                    continue;
                ObjectStateMap without = states;
                without.erase(id);
                store->updateObjectStates(branchId, index, without);
            }
        }
    }
    // The object states the editor holds go too: the shown keyframe's states are written back
    // into the store when the editor moves on, and would bring the drawings back there.
    if (!ids.empty() && ref().exists(objectStateManagerProvider)) {
        const auto states = ref().read(objectStateManagerProvider);
        const int frames = states->frameCount();
        for (const QString& id : ids)
            for (int frame = 0; frame < frames; ++frame)
                states->removeObject(id, frame);
    }
    copy["modifiedAt"] = DateTime::now().toIso8601().toStdString();
    // Also reached when no drawing was found: the document is then stamped and handed over, and
    // the answer is 0.
    live->updateStrategy(copy);
    const auto removed = static_cast<int64_t>(ids.size());
    // build() leaves lastClearedCount at 0, so the number removed has to be set here.
    setState(DrawingLayerState { true, 0, std::nullopt, removed });
    co_return removed;
}

} // namespace velmora
