#pragma once

#include "core/subscription.h"

#include <functional>
#include <memory>

namespace velmora::state {

// A plain listener list for the mutable components that state holders own (frame store, object
// states, history, selection ...). Listeners are called in the order they were added; the same
// callable may be added more than once and is then called once per entry. UI thread only.
class ChangeNotifier {
public:
    using Callback = std::function<void()>;

    ChangeNotifier();
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;
    virtual ~ChangeNotifier();

    // Adds `callback` as a new entry at the end; the entry is removed when the returned
    // subscription ends. The subscription may outlive this notifier (it then ends nothing).
    // Once disposed nothing is added and the subscription is inactive.
    [[nodiscard]] Subscription addListener(Callback callback);
    bool hasListeners() const;

    // Calls every listener registered when the call starts, in order; listeners added or removed
    // meanwhile take effect from the next call. A listener's exception ends the call and reaches
    // the caller. Does nothing once disposed.
    void notifyListeners();

    // Drops every listener; later notifications do nothing.
    virtual void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    struct Entries;

    // Shared with the subscriptions through weak handles, so that they can outlive it.
    std::shared_ptr<Entries> m_entries;
    bool m_disposed = false;
};

} // namespace velmora::state
