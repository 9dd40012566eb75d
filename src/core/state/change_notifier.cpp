/*
 * Keeps callbacks in a shared list that each subscription reaches only through weak handles.
 * Adding appends an entry, ending the subscription erases exactly that entry, and notifying walks
 * a copy of the list.
 */
#include "core/state/change_notifier.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::state {

struct ChangeNotifier::Entries {
    // One pointer per entry: its address is the entry's identity, and a notification's copy keeps
    // the callback alive even if its entry is removed while it runs.
    std::vector<std::shared_ptr<const Callback>> list;
};

ChangeNotifier::ChangeNotifier()
    : m_entries(std::make_shared<Entries>())
{
}

ChangeNotifier::~ChangeNotifier() = default;

Subscription ChangeNotifier::addListener(Callback callback)
{
    if (m_disposed) {
        return {};
    }
    auto entry = std::make_shared<const Callback>(std::move(callback));
    m_entries->list.push_back(entry);
    return Subscription([weakEntries = std::weak_ptr<Entries>(m_entries),
                            weakEntry = std::weak_ptr<const Callback>(entry)] {
        const auto entries = weakEntries.lock();
        const auto mine = weakEntry.lock();
        if (!entries || !mine) {
            return;
        }
        auto& list = entries->list;
        // The search compares pointers, so a callable added twice loses only the entry of this
        // subscription.
        const auto found = std::find(list.begin(), list.end(), mine);
        if (found != list.end()) {
            list.erase(found);
        }
    });
}

bool ChangeNotifier::hasListeners() const
{
    return !m_entries->list.empty();
}

void ChangeNotifier::notifyListeners()
{
    if (m_disposed || m_entries->list.empty()) {
        return;
    }
    // Callbacks may change the list, which would invalidate iterators into it. Because the copy is
    // walked, a listener removed or a notifier disposed midway does not stop the remaining calls.
    const std::vector<std::shared_ptr<const Callback>> snapshot = m_entries->list;
    for (const auto& callback : snapshot) {
        (*callback)();
    }
}

void ChangeNotifier::dispose()
{
    m_disposed = true;
    m_entries->list.clear();
}

} // namespace velmora::state
