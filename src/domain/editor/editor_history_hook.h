#pragma once

#include "data/models/history_action.h"

#include "core/state/provider.h"

#include <memory>

#include <QString>

namespace velmora {

// Where the timeline and the magnetism editor record undo steps; the live document connects the
// history component behind it. Implementations swallow their own failures. UI thread only.
class EditorHistoryHook {
public:
    virtual ~EditorHistoryHook() = default;
    // The keyframe whose undo stack takes the frame-scoped actions that follow.
    virtual void setCurrentFrameContext(int frameIndex) = 0;
    virtual void recordAction(const HistoryAction& action) = 0;
    // True while an undo or redo is being applied: nothing may be recorded then.
    virtual bool isReplaying() const { return false; }
    // A move of the timeline's current keyframe.
    virtual void recordFrameSwitch(int fromFrame, int toFrame) = 0;
};

// The hook in use; none until the live document connects the history.
inline const state::StateProvider<std::shared_ptr<EditorHistoryHook>> editorHistoryHookProvider {
    state::Lifetime::kept, std::shared_ptr<EditorHistoryHook>()
};

} // namespace velmora
