#include "presentation/field_editor/drawing_layer.h"

namespace velmora {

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

} // namespace velmora
