#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

enum class EditorSaveStatus { idle, saving, saved, failed };

// The play open in the editor, as the save guard needs it; the editor's live document
// implements it. UI thread.
class CurrentStrategy {
public:
    virtual ~CurrentStrategy() = default;
    virtual EditorSaveStatus saveStatus() const = 0;
    virtual Task<void> saveImmediately() = 0;
    virtual Task<void> syncToCloud(bool force) = 0;
    virtual Task<void> flushToDisk() = 0;
};

// The live document; null while no play is open. Kept.
extern const state::StateProvider<std::shared_ptr<CurrentStrategy>> currentStrategyProvider;

} // namespace velmora
