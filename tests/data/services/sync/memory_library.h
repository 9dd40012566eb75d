#pragma once

// Plays and play folders of one device in memory, saved in place by id, as the sync engine's
// storage callbacks reach them.

#include "data/services/sync/sync_engine_context.h"

#include <optional>
#include <vector>

namespace velmora::sync_fakes {

struct MemoryLibrary {
    std::vector<Strategy> plays;
    std::vector<StrategyGroup> folders;

    template<typename R> static void put(std::vector<R>& list, const R& record)
    {
        for (auto& r : list)
            if (r.id() == record.id()) {
                r = record;
                return;
            }
        list.push_back(record);
    }
    template<typename R> static std::optional<R> get(const std::vector<R>& list, const QString& id)
    {
        for (const auto& r : list)
            if (r.id() == id)
                return r;
        return std::nullopt;
    }
    std::optional<Strategy> play(const QString& id) const { return get(plays, id); }

    // The callbacks over this library; it must outlive them.
    SyncEngineContext::Storage storage()
    {
        SyncEngineContext::Storage s;
        s.getLocalStrategies = [this]() -> Task<std::vector<Strategy>> { co_return plays; };
        s.getLocalStrategy
            = [this](QString id) -> Task<std::optional<Strategy>> { co_return get(plays, id); };
        s.saveLocalStrategy = [this](Strategy p) -> Task<void> {
            put(plays, p);
            co_return;
        };
        s.deleteLocalStrategy = [this](QString id) -> Task<void> {
            std::erase_if(plays, [&](const Strategy& p) { return p.id() == id; });
            co_return;
        };
        s.getLocalStrategyGroups
            = [this]() -> Task<std::vector<StrategyGroup>> { co_return folders; };
        s.getLocalStrategyGroup = [this](QString id) -> Task<std::optional<StrategyGroup>> {
            co_return get(folders, id);
        };
        s.saveLocalStrategyGroup = [this](StrategyGroup g) -> Task<void> {
            put(folders, g);
            co_return;
        };
        s.deleteLocalStrategyGroup = [this](QString id) -> Task<void> {
            std::erase_if(folders, [&](const StrategyGroup& g) { return g.id() == id; });
            co_return;
        };
        s.getLocalTemplateGroups
            = []() -> Task<std::vector<TemplateGroup>> { co_return std::vector<TemplateGroup> {}; };
        return s;
    }
};

} // namespace velmora::sync_fakes
