#pragma once

#include "core/async/task.h"
#include "core/platform_errors.h"
#include "core/subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

namespace detail {

// The shared list of listeners of one broadcast stream. Values go to the listeners registered
// when they are added (a listener that joins later sees only later values), synchronously and in
// registration order; a listener may cancel itself or others while a value is delivered.
template<typename T> class BroadcastCore {
public:
    struct Listener {
        std::function<void(const T&)> onData;
        std::function<void()> onDone;
        bool active = true;
    };

    Subscription listen(std::function<void(const T&)> onData, std::function<void()> onDone)
    {
        auto listener
            = std::make_shared<Listener>(Listener { std::move(onData), std::move(onDone) });
        if (m_closed) {
            // Like a stream that is already done: the listener only hears the end.
            if (listener->onDone) {
                listener->onDone();
            }
            return {};
        }
        m_listeners.push_back(listener);
        // Only the stream owns a listener, so that a listener holding its own subscription (as
        // firstWhere does) goes with the stream.
        std::weak_ptr<BroadcastCore> weakCore = m_self;
        std::weak_ptr<Listener> weakListener = listener;
        return Subscription([weakCore, weakListener] {
            if (auto kept = weakListener.lock()) {
                kept->active = false;
            }
            if (auto core = weakCore.lock()) {
                core->prune();
            }
        });
    }

    void add(const T& value)
    {
        if (m_closed) {
            throw StateError(QStringLiteral("Cannot add event after closing"));
        }
        const auto snapshot = m_listeners;
        for (const auto& listener : snapshot) {
            if (listener->active && listener->onData) {
                listener->onData(value);
            }
        }
    }

    void close()
    {
        if (m_closed) {
            return;
        }
        m_closed = true;
        const auto snapshot = std::exchange(m_listeners, {});
        for (const auto& listener : snapshot) {
            if (listener->active) {
                listener->active = false;
                if (listener->onDone) {
                    listener->onDone();
                }
            }
        }
    }

    bool isClosed() const { return m_closed; }
    bool hasListener() const
    {
        for (const auto& listener : m_listeners) {
            if (listener->active) {
                return true;
            }
        }
        return false;
    }

    static std::shared_ptr<BroadcastCore> make()
    {
        auto core = std::shared_ptr<BroadcastCore>(new BroadcastCore());
        core->m_self = core;
        return core;
    }

private:
    BroadcastCore() = default;
    void prune()
    {
        std::erase_if(m_listeners, [](const auto& listener) { return !listener->active; });
    }

    std::weak_ptr<BroadcastCore> m_self;
    std::vector<std::shared_ptr<Listener>> m_listeners;
    bool m_closed = false;
};

} // namespace detail

// The listening side of a broadcast stream: any number of listeners, each of which sees only
// the values added after it started listening. Copies are cheap views of one stream. UI thread.
template<typename T> class Stream {
public:
    // A stream that never produces anything and never ends.
    Stream()
        : m_core(detail::BroadcastCore<T>::make())
    {
    }

    // Calls `onData` for every later value and `onDone` once the stream closes (at once when it
    // already has). Listening ends with the returned subscription.
    [[nodiscard]] Subscription listen(
        std::function<void(const T&)> onData, std::function<void()> onDone = {}) const
    {
        return m_core->listen(std::move(onData), std::move(onDone));
    }

    bool isClosed() const { return m_core->isClosed(); }

    // The first later value for which `test` holds; fails with StateError "No element" when the
    // stream closes first.
    Task<T> firstWhere(std::function<bool(const T&)> test) const
    {
        const Completer<T> result;
        auto subscription = std::make_shared<Subscription>();
        *subscription = listen(
            [result, test = std::move(test), subscription](const T& value) {
                if (!result.isCompleted() && test(value)) {
                    result.complete(value);
                    subscription->reset();
                }
            },
            [result, subscription] {
                subscription->reset();
                if (!result.isCompleted()) {
                    result.completeError(StateError(QStringLiteral("No element")));
                }
            });
        // The listener holds the subscription and the subscription the listener: the cycle ends
        // when the value arrives or the stream closes.
        Task<T> task = result.task();
        task.then([subscription](const Task<T>&) { subscription->reset(); });
        return task;
    }

private:
    template<typename> friend class StreamController;
    explicit Stream(std::shared_ptr<detail::BroadcastCore<T>> core)
        : m_core(std::move(core))
    {
    }

    std::shared_ptr<detail::BroadcastCore<T>> m_core;
};

// The producing side of a broadcast stream. Adding after close throws StateError; closing twice
// does nothing. UI thread.
template<typename T> class StreamController {
public:
    StreamController()
        : m_core(detail::BroadcastCore<T>::make())
    {
    }
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;

    Stream<T> stream() const { return Stream<T>(m_core); }
    void add(const T& value) { m_core->add(value); }
    void close() { m_core->close(); }
    bool isClosed() const { return m_core->isClosed(); }
    bool hasListener() const { return m_core->hasListener(); }

private:
    std::shared_ptr<detail::BroadcastCore<T>> m_core;
};

} // namespace velmora
