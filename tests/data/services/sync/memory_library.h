/*
 * Backs the sync engine's storage callbacks with plain vectors, so a test can seed the lists, let
 * the engine work and read the outcome from the same lists. Three static helpers match records by
 * id, and the lambdas made by storage() only forward to them. Reads hand out copies, so a change
 * reaches the library only through a save or delete callback or by editing the vectors directly.
 * Deleting a received share is the one callback that touches two lists.
 */
#pragma once

// Plays, templates, their folders and the share records of one device in memory, saved in place by
// id, as the sync engine's storage callbacks reach them.

#include "data/services/sync/sync_engine_context.h"

#include <optional>
#include <vector>

namespace velmora::sync_fakes {

struct MemoryLibrary {
    std::vector<Strategy> plays;
    std::vector<StrategyGroup> folders;
    // Templates have the same type as plays but a list of their own, so a lookup or delete in one
    // never reaches the other.
    std::vector<Strategy> templates;
    std::vector<TemplateGroup> templateFolders;
    std::vector<OwnedShare> ownedShares;
    std::vector<ReceivedShare> receivedShares;

    // Overwrites the first record with the same id in its place, or appends. With [a, b] stored,
    // saving a newer a gives [a, b] with a replaced, and saving c then gives [a, b, c].
    template<typename R> static void put(std::vector<R>& list, const R& record)
    {
        for (auto& r : list)
            if (r.id() == record.id()) {
                r = record;
                // Without this return the record would also be appended and its id would be in the
                // list twice.
                return;
            }
        list.push_back(record);
    }
    // Removes every record with the id and does nothing if there is none. The id must not refer
    // into the list itself, since records are moved while it is still being compared.
    template<typename R> static void drop(std::vector<R>& list, const QString& id)
    {
        std::erase_if(list, [&](const R& record) { return record.id() == id; });
    }
    // Returns a copy, or nothing for an unknown id, so the result stays valid when the list
    // changes later.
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
        // The lambdas point at this very object, so a copied library needs its own storage() call.
        // They are also coroutines that reach `this` through the lambda object, so the callbacks
        // must stay alive until the tasks they started have finished.
        SyncEngineContext::Storage s;
        s.getLocalStrategies = [this]() -> Task<std::vector<Strategy>> { co_return plays; };
        s.getLocalStrategy
            = [this](QString id) -> Task<std::optional<Strategy>> { co_return get(plays, id); };
        s.saveLocalStrategy = [this](Strategy p) -> Task<void> {
            put(plays, p);
            co_return;
        };
        s.deleteLocalStrategy = [this](QString id) -> Task<void> {
            drop(plays, id);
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
            drop(folders, id);
            co_return;
        };
        s.getLocalTemplates = [this]() -> Task<std::vector<Strategy>> { co_return templates; };
        s.getLocalTemplate
            = [this](QString id) -> Task<std::optional<Strategy>> { co_return get(templates, id); };
        s.saveLocalTemplate = [this](Strategy t) -> Task<void> {
            put(templates, t);
            co_return;
        };
        s.deleteLocalTemplate = [this](QString id) -> Task<void> {
            drop(templates, id);
            co_return;
        };
        s.getLocalTemplateGroups
            = [this]() -> Task<std::vector<TemplateGroup>> { co_return templateFolders; };
        s.getLocalTemplateGroup = [this](QString id) -> Task<std::optional<TemplateGroup>> {
            co_return get(templateFolders, id);
        };
        s.saveLocalTemplateGroup = [this](TemplateGroup g) -> Task<void> {
            put(templateFolders, g);
            co_return;
        };
        s.deleteLocalTemplateGroup = [this](QString id) -> Task<void> {
            drop(templateFolders, id);
            co_return;
        };
        s.getLocalOwnedShares
            = [this]() -> Task<std::vector<OwnedShare>> { co_return ownedShares; };
        s.saveLocalOwnedShare = [this](OwnedShare r) -> Task<void> {
            put(ownedShares, r);
            co_return;
        };
        s.deleteLocalOwnedShare = [this](QString id) -> Task<void> {
            drop(ownedShares, id);
            co_return;
        };
        s.getLocalReceivedShares
            = [this]() -> Task<std::vector<ReceivedShare>> { co_return receivedShares; };
        s.saveLocalReceivedShare = [this](ReceivedShare r) -> Task<void> {
            put(receivedShares, r);
            co_return;
        };
        // The record goes with the play copy it cached.
        s.deleteLocalReceivedShare = [this](QString id) -> Task<void> {
            // Copied out before the drop, because the id of the cached play is needed after the
            // record is gone. For an unknown share id the copy is empty and no play is removed.
            const auto record = get(receivedShares, id);
            drop(receivedShares, id);
            if (record)
                std::erase_if(
                    plays, [&](const Strategy& p) { return p.id() == record->cachedStrategyId(); });
            co_return;
        };
        return s;
    }
};

} // namespace velmora::sync_fakes
