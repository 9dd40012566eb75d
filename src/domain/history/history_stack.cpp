/*
 * Keeps undo and redo entries in two deques whose backs are the next entries to take, so undoing
 * and redoing shift an entry from one back to the other. A push starts a new line of history by
 * emptying the redo side, and the oldest undo entries are dropped from the front. Peeks and lists
 * hand out copies and leave both queues as they are.
 */
#include "domain/history/history_stack.h"

#include "core/platform_errors.h"

#include <QVariant>

#include <algorithm>

namespace velmora {

HistoryStack::HistoryStack(int maxSize)
    : m_maxSize(maxSize)
{
    if (maxSize <= 0)
        throw ArgumentError::value(
            maxSize, QStringLiteral("maxSize"), QStringLiteral("Must be positive"));
}

void HistoryStack::push(HistoryAction action)
{
    m_undo.push_back(std::move(action));
    m_redo.clear();
    ++m_totalPushed;
    // Pushing empties the redo side and popping only shifts entries, so both queues together never
    // exceed maxSize and one drop is enough: at 100, the 101st push drops the first entry.
    if (static_cast<int64_t>(m_undo.size()) > m_maxSize) {
        m_undo.pop_front();
        ++m_droppedCount;
    }
}

std::optional<HistoryAction> HistoryStack::peekUndo() const
{
    if (m_undo.empty())
        return std::nullopt;
    return m_undo.back();
}

std::optional<HistoryAction> HistoryStack::peekRedo() const
{
    if (m_redo.empty())
        return std::nullopt;
    return m_redo.back();
}

std::optional<HistoryAction> HistoryStack::popForUndo()
{
    if (m_undo.empty())
        return std::nullopt;
    HistoryAction action = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(action);
    return action;
}

std::optional<HistoryAction> HistoryStack::popForRedo()
{
    if (m_redo.empty())
        return std::nullopt;
    HistoryAction action = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(action);
    return action;
}

void HistoryStack::compact(int size)
{
    // A negative size counts as 0 and keeps nothing.
    const auto keep = static_cast<std::size_t>(std::max(size, 0));
    while (m_undo.size() > keep) {
        m_undo.pop_front();
        ++m_droppedCount;
    }
}

void HistoryStack::clear()
{
    // The counters run on; cleared entries are not counted as dropped.
    m_undo.clear();
    m_redo.clear();
}

std::vector<HistoryAction> HistoryStack::getUndoActions() const
{
    return { m_undo.rbegin(), m_undo.rend() };
}

std::vector<HistoryAction> HistoryStack::getRedoActions(std::optional<int> limit) const
{
    std::size_t count = m_redo.size();
    // A negative limit gives an empty list, and one above the queue's size gives the whole queue.
    if (limit)
        count = std::min(count, static_cast<std::size_t>(std::max(*limit, 0)));
    return { m_redo.rbegin(), m_redo.rbegin() + static_cast<std::ptrdiff_t>(count) };
}

QString HistoryStack::toString() const
{
    return QStringLiteral("HistoryStack(undo: %1/%2, redo: %3, total: %4)")
        .arg(m_undo.size())
        .arg(m_maxSize)
        .arg(m_redo.size())
        .arg(m_totalPushed);
}

} // namespace velmora
