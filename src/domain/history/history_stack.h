#pragma once

#include "data/models/history_action.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace velmora {

// A bounded pair of undo and redo queues. The undo queue holds at most `maxSize` entries after a
// push (the oldest are dropped and counted); popping moves entries between the queues without
// trimming. A value type. UI thread only.
class HistoryStack {
public:
    // Throws ArgumentError "Must be positive" (name "maxSize") for a size of 0 or less.
    explicit HistoryStack(int maxSize);

    int maxSize() const { return m_maxSize; }
    // Oldest first, newest (next to undo) last.
    const std::deque<HistoryAction>& undoQueue() const { return m_undo; }
    // The most recently undone entry (next to redo) last.
    const std::deque<HistoryAction>& redoQueue() const { return m_redo; }
    int64_t totalPushed() const { return m_totalPushed; }
    int64_t droppedCount() const { return m_droppedCount; }

    // Appends to the undo queue, empties the redo queue, drops the oldest undo entry past maxSize.
    void push(HistoryAction action);
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    std::optional<HistoryAction> peekUndo() const;
    std::optional<HistoryAction> peekRedo() const;
    // The newest undo entry, now the newest redo entry; nothing when empty.
    std::optional<HistoryAction> popForUndo();
    // The newest redo entry, now the newest undo entry (no trimming); nothing when empty.
    std::optional<HistoryAction> popForRedo();
    // Drops the oldest undo entries until at most `size` remain, counting each as dropped.
    void compact(int size);
    void clear();

    // Copies, newest first.
    std::vector<HistoryAction> getUndoActions() const;
    // Copies, next to redo first; only the first `limit` when given.
    std::vector<HistoryAction> getRedoActions(std::optional<int> limit = std::nullopt) const;

    // "HistoryStack(undo: 3/100, redo: 1, total: 4)".
    QString toString() const;

private:
    int m_maxSize;
    std::deque<HistoryAction> m_undo;
    std::deque<HistoryAction> m_redo;
    int64_t m_totalPushed = 0;
    int64_t m_droppedCount = 0;
};

} // namespace velmora
