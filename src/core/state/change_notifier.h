#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace velmora::state {

// A plain listener list for the mutable components that state holders own (frame store, object
// states, history, selection ...). Listeners are called in the order they were added; the same
// listener may be added more than once and is then called once per entry. UI thread only.
class ChangeNotifier {
public:
    using Callback = std::function<void()>;

    // A listener's identity: copies of one Listener are the same listener, two Listeners made from
    // equal-looking callbacks are not.
    class Listener {
    public:
        explicit Listener(Callback callback);
        friend bool operator==(const Listener& a, const Listener& b) noexcept
        {
            return a.m_callback == b.m_callback;
        }

    private:
        friend class ChangeNotifier;
        std::shared_ptr<const Callback> m_callback;
    };

    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;
    virtual ~ChangeNotifier();

    // Adds a new listener at the end and returns it, for removing it later.
    Listener addListener(Callback callback);
    // Adds `listener` at the end, also when it is already registered. Ignored once disposed.
    void addListener(const Listener& listener);
    // Removes the first entry of `listener`; nothing when it is not registered.
    void removeListener(const Listener& listener);
    bool hasListeners() const { return !m_listeners.empty(); }

    // Calls every listener registered when the call starts, in order; listeners added or removed
    // meanwhile take effect from the next call. A listener's exception ends the call and reaches
    // the caller. Does nothing once disposed.
    void notifyListeners();

    // Drops every listener; later notifications do nothing.
    virtual void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    std::vector<Listener> m_listeners;
    bool m_disposed = false;
};

// The name the editor's components (frame store, link controller, history ...) derive from.
using SimpleChangeNotifier = ChangeNotifier;

} // namespace velmora::state
