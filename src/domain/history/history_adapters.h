#pragma once

#include "domain/history/history_collaborators.h"

#include <memory>

namespace velmora {

class BranchAwareFrameStore;
class MagnetismEditor;
class ObjectStateManagerComponent;

// The domain's own collaborators seen through the history's interfaces. Each adapter keeps its
// target alive. UI thread only.
std::shared_ptr<HistoryFrameStore> historyFrameStoreOf(std::shared_ptr<BranchAwareFrameStore> store);
std::shared_ptr<HistoryStateComponent> historyStateComponentOf(
    std::shared_ptr<ObjectStateManagerComponent> component);
// The replay flag becomes the editor's skipHistory.
std::shared_ptr<HistoryMagnetismEditor> historyMagnetismEditorOf(
    std::shared_ptr<MagnetismEditor> editor);

} // namespace velmora
