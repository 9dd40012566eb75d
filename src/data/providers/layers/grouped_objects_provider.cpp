/*
 * Turns the live document into the rows of the layers list, bucketed by object kind. The provider
 * watches the document and the visibility map, so a change in either reruns the whole grouping;
 * the function keeps no state and works only from its arguments. It first walks the entries to
 * fill the buckets, then sorts each bucket in place.
 */
#include "data/providers/layers/grouped_objects_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "core/json.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace velmora::editor {

GroupedObjects groupObjectsWithVisibility(
    const Json& document, const OrderedMap<QString, bool>& visibility)
{
    GroupedObjects groups;
    if (!document.is_object())
        return groups;
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_object())
        return groups;
    for (const auto& [key, entry] : objects->items()) {
        std::optional<StrategyObject> object;
        try {
            object = StrategyObject::fromJson(entry);
        } catch (...) {
            // One unreadable entry costs only its own row; the rest of the document is still
            // listed.
            continue;
        }
        const QString id = toQString(key);
        const StrategyObjectType type = object->type();
        std::vector<ObjectListItem>* items = groups.find(type);
        if (!items) {
            groups.set(type, {});
            // Looked up again because rows must go into the bucket stored inside the map.
            items = groups.find(type);
        }
        items->push_back({ id, std::move(*object), visibility.valueOr(id, true) });
    }
    for (const StrategyObjectType type : groups.keys()) {
        std::vector<ObjectListItem>& sorted = *groups.find(type);
        // Rows equal in colour and name keep the order they were read in.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            // Compared unsigned: 0xFF000000 is 4278190080 and sorts after 0x40FFFFFF (1090519039);
            // as a signed value it would be negative and come first.
            const auto ca = static_cast<uint32_t>(a.object.color());
            const auto cb = static_cast<uint32_t>(b.object.color());
            if (ca != cb)
                return ca < cb;
            return QString::compare(a.object.name(), b.object.name()) < 0;
        });
    }
    return groups;
}

const state::Provider<GroupedObjects> groupedObjectsWithVisibilityProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        const state::AsyncValue<std::shared_ptr<Json>> document
            = ref.watch(currentStrategyProvider);
        const GlobalVisibility& visibility = ref.watch(globalVisibilityManagerProvider);
        if (document.isLoading() || document.hasError() || !document.value() || !*document.value())
            return GroupedObjects();
        return groupObjectsWithVisibility(**document.value(), visibility);
    }
};

} // namespace velmora::editor
