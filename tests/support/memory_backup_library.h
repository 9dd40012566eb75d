#pragma once

#include "data/services/backup/storage_backup_library.h"

#include "core/async/task.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::testing {

// A library in memory; its export can be held back until released.
class MemoryLibrary final : public BackupLibrary {
public:
    BackupContents contents;
    int exports = 0;
    std::optional<Completer<void>> gate;
    std::optional<Completer<void>> inventoryGate;
    std::optional<std::string> exportFailure;

    Task<BackupContents> exportContents(BackupSelection selection) override
    {
        ++exports;
        if (gate)
            co_await gate->task();
        if (exportFailure)
            throw std::runtime_error(*exportFailure);
        BackupContents out;
        if (selection.strategies) {
            out.strategies = contents.strategies;
            out.strategyFolders = contents.strategyFolders;
        }
        if (selection.templates) {
            out.templates = contents.templates;
            out.templateFolders = contents.templateFolders;
        }
        if (selection.plans)
            out.plans = contents.plans;
        co_return out;
    }
    Task<LibraryInventory> inventory() override
    {
        if (inventoryGate)
            co_await inventoryGate->task();
        LibraryInventory out;
        for (const Strategy& item : contents.strategies)
            out.strategies.set(item.id(), item.modifiedAt().value_or(item.createdAt()));
        co_return out;
    }
    Task<void> addPlay(Strategy item) override
    {
        contents.strategies.push_back(item);
        co_return;
    }
    Task<void> addStrategyFolder(StrategyGroup item) override
    {
        contents.strategyFolders.push_back(item);
        co_return;
    }
    Task<void> addTemplateFolder(TemplateGroup item) override
    {
        contents.templateFolders.push_back(item);
        co_return;
    }
    Task<void> addPlan(PersonalPlan item) override
    {
        contents.plans.push_back(item);
        co_return;
    }
};

} // namespace velmora::testing
