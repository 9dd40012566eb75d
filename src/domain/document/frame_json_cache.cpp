#include "domain/document/frame_json_cache.h"

#include "core/json_copies.h"

#include <utility>

namespace velmora {

void FrameJsonCache::drop(Entry& entry)
{
    if (entry.frameJson && entry.frameJson.use_count() == 1)
        releaseJson(const_cast<Json&>(*entry.frameJson));
    entry.frameJson.reset();
}

const std::shared_ptr<const Json>& FrameJsonCache::jsonFor(const FrameData& frame)
{
    auto it = m_entries.find(frame.id());
    if (it != m_entries.end() && it->second.sourceFrame.isSameAs(frame))
        return it->second.frameJson;
    ++m_serializedCount;
    Entry entry { std::make_shared<Json>(frame.toTimelineFrame().toJson()), frame };
    if (it == m_entries.end()) {
        it = m_entries.emplace(frame.id(), std::move(entry)).first;
    } else {
        drop(it->second);
        it->second = std::move(entry);
    }
    return it->second.frameJson;
}

void FrameJsonCache::retainOnly(const std::unordered_set<QString>& ids)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        drop(it->second);
        it = m_entries.erase(it);
    }
}

void FrameJsonCache::clear()
{
    for (auto& [id, entry] : m_entries)
        drop(entry);
    m_entries.clear();
}

void FrameJsonCache::takeFrom(FrameJsonCache& other)
{
    for (auto& [id, entry] : other.m_entries) {
        if (!m_entries.try_emplace(id, std::move(entry)).second)
            drop(entry);
    }
    other.m_entries.clear();
    m_serializedCount += std::exchange(other.m_serializedCount, 0);
}

} // namespace velmora
