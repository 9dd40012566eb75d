#include "domain/document/frame_json_cache.h"

namespace velmora {

const std::shared_ptr<const Json>& FrameJsonCache::jsonFor(const FrameData& frame)
{
    auto it = m_entries.find(frame.id());
    if (it != m_entries.end() && it->second.sourceFrame.isSameAs(frame))
        return it->second.frameJson;
    ++m_serializedCount;
    Entry entry { std::make_shared<const Json>(frame.toTimelineFrame().toJson()), frame };
    if (it == m_entries.end())
        it = m_entries.emplace(frame.id(), std::move(entry)).first;
    else
        it->second = std::move(entry);
    return it->second.frameJson;
}

void FrameJsonCache::retainOnly(const std::unordered_set<QString>& ids)
{
    std::erase_if(m_entries, [&ids](const auto& entry) { return !ids.contains(entry.first); });
}

void FrameJsonCache::clear()
{
    m_entries.clear();
}

} // namespace velmora
