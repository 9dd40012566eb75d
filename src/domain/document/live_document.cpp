#include "domain/document/live_document.h"

#include "domain/document/save_status.h"

#include "core/async/microtask_queue.h"
#include "core/json_copies.h"

namespace velmora {

Task<std::shared_ptr<Json>> LiveDocumentNotifier::build()
{
    ref().onDispose([this] { onDisposed(); });
    return Task<std::shared_ptr<Json>>::ready(nullptr);
}

std::shared_ptr<Json> LiveDocumentNotifier::document() const
{
    if (!hasState())
        return nullptr;
    const auto& value = state().value();
    return value ? *value : nullptr;
}

std::shared_ptr<Json> LiveDocumentNotifier::documentMap() const
{
    auto map = document();
    return map && map->is_object() ? map : nullptr;
}

void LiveDocumentNotifier::updateStrategy(const std::shared_ptr<Json>& map, bool skipAutoSave)
{
    if (map && map == document()) {
        markEdited();
        return;
    }
    updateStrategy(map ? *map : Json(), skipAutoSave);
}

void LiveDocumentNotifier::updateStrategy(const Json& map, bool skipAutoSave)
{
    updateStrategy(Json(map), skipAutoSave);
}

void LiveDocumentNotifier::updateStrategy(Json&& map, bool skipAutoSave)
{
    hold(std::move(map), std::nullopt, skipAutoSave);
}

void LiveDocumentNotifier::updateStrategy(Json&& map, DocumentEdit edit, bool skipAutoSave)
{
    hold(std::move(map), std::move(edit), skipAutoSave);
}

namespace {

// The storage of a map's "frames" list: the same object for as long as the list lives, and
// handed on with the value when the value is moved.
const void* framesListOf(const Json& map)
{
    if (!map.is_object())
        return nullptr;
    const auto frames = map.find("frames");
    return frames != map.end() && frames->is_array() ? frames->get_ptr<const Json::array_t*>()
                                                     : nullptr;
}

} // namespace

void LiveDocumentNotifier::hold(Json&& map, std::optional<DocumentEdit> edit, bool skipAutoSave)
{
    auto held = std::make_shared<Json>(std::move(map));
    if (const void* frames = framesListOf(*held); !frames || frames != m_heldFrames) {
        ++m_framesGeneration;
        m_heldFrames = frames;
    }
    const DocumentStamp before = stamp();
    ++m_editCount;
    // Told before the watchers wake: they ask what changed while they are told.
    m_lastEdit.reset();
    if (edit && before.map.lock())
        m_lastEdit = LastEdit { before, { held, m_editCount }, std::move(edit->changedObjects) };
    std::shared_ptr<Json> previous = document();
    setState(state::AsyncValue<std::shared_ptr<Json>>::data(held));
    // The map handed over last is a whole play: when nobody kept it, it is taken apart (faster
    // than its own destruction) once the work in hand has run to its next wait, so that opening
    // a play does not wait on freeing the one before.
    if (previous && previous.use_count() == 1)
        scheduleMicrotask([previous = std::move(previous)] {
            if (previous.use_count() == 1)
                releaseJson(*previous);
        });
    previous.reset();
    if (!skipAutoSave)
        scheduleSaveFor(held);
}

DocumentStamp LiveDocumentNotifier::stamp() const
{
    return { document(), m_editCount };
}

namespace {

// The same map, even after it went: a stamp's weak pointer keeps the map's control block, so no
// later map can take its place.
bool sameMap(const std::weak_ptr<const Json>& a, const std::weak_ptr<const Json>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

const std::vector<std::string>* LiveDocumentNotifier::objectsChangedSince(
    const DocumentStamp& since) const
{
    if (!m_lastEdit || m_lastEdit->after.editCount != m_editCount
        || m_lastEdit->before.editCount != since.editCount
        || !sameMap(m_lastEdit->before.map, since.map))
        return nullptr;
    const std::shared_ptr<const Json> held = document();
    if (!held || !sameMap(m_lastEdit->after.map, std::weak_ptr<const Json>(held)))
        return nullptr;
    return &m_lastEdit->changedObjects;
}

void LiveDocumentNotifier::markEdited()
{
    const auto map = documentMap();
    if (!map)
        return;
    framesChangedInPlace();
    ++m_editCount;
    advanceRevision();
    scheduleSaveFor(map);
}

void LiveDocumentNotifier::framesChangedInPlace()
{
    ++m_framesGeneration;
    const auto map = document();
    m_heldFrames = map ? framesListOf(*map) : nullptr;
}

void LiveDocumentNotifier::advanceRevision()
{
    try {
        ref().notifier(strategyRevisionProvider)->bump();
    } catch (...) {
        // A disposed revision holder never stops an edit.
    }
}

void LiveDocumentNotifier::setViewerFrame(const std::optional<JsonMap>& authoredMetadata)
{
    const auto map = documentMap();
    if (!map)
        return;
    Json& metadata = metadataOf(*map);
    if (authoredMetadata) {
        for (const auto& [key, value] : authoredMetadata->json().items())
            metadata[key] = value;
    } else {
        for (const char* key : { "viewer_frame_center_x", "viewer_frame_center_y",
                 "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" })
            metadata.erase(key);
    }
    markEdited();
}

Json& metadataOf(Json& map)
{
    Json& metadata = map["metadata"];
    if (!metadata.is_object())
        metadata = Json::object();
    return metadata;
}

} // namespace velmora
