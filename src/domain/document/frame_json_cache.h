#pragma once

#include "domain/timeline/frame_data.h"

#include "core/json.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace velmora {

// The stored JSON maps of keyframes already serialised, by keyframe id, each with the keyframe
// object it was made from: a keyframe is serialised again only when the store holds another
// object for it (identity, not equality). A map, once made, never changes, so the save worker
// may read it on its own thread while the cache drops or replaces it. Owned by the live
// document. UI thread only.
class FrameJsonCache {
public:
    // The JSON map of frame.toTimelineFrame(), made now unless the cached one was made from this
    // very keyframe.
    const std::shared_ptr<const Json>& jsonFor(const FrameData& frame);
    // Drops every entry whose id is not in `ids`. A dropped map nobody else holds is taken
    // apart (faster than its own destruction); one a save still holds stays whole.
    void retainOnly(const std::unordered_set<QString>& ids);
    void clear();
    // Moves every entry of `other` whose id this cache does not hold yet into it (an entry stays
    // bound to its own keyframe object, so it is only ever used for that one); `other` is left
    // empty. Its maps count as made by this cache.
    void takeFrom(FrameJsonCache& other);

    std::size_t size() const { return m_entries.size(); }
    // How many maps jsonFor has made since construction.
    int serializedCount() const { return m_serializedCount; }

private:
    struct Entry {
        // Made as a plain (not const) map, so that its last holder may take it apart.
        std::shared_ptr<const Json> frameJson;
        FrameData sourceFrame;
    };
    static void drop(Entry& entry);
    std::unordered_map<QString, Entry> m_entries;
    int m_serializedCount = 0;
};

} // namespace velmora
