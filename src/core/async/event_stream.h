#pragma once

#include "core/subscription.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// A broadcast stream of events (data or errors) that holders listen to, such as the sync
// engine's item events. Events go to the listeners registered when `add` starts, in the order
// they were registered, synchronously; a listener added or removed meanwhile takes effect from
// the next event. A listener's exception reaches the caller of `add`. Subscriptions may outlive
// the stream. UI thread only.
template<typename T> class EventStream {
public:
    using DataListener = std::function<void(const T&)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    EventStream() = default;
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // The listener hears every event until the subscription ends; errors go to `onError` (none:
    // they are dropped for this listener).
    [[nodiscard]] Subscription listen(DataListener onData, ErrorListener onError = {})
    {
        const int id = m_nextId++;
        m_entries->push_back(
            { id, std::make_shared<Entry>(Entry { std::move(onData), std::move(onError) }) });
        return Subscription([weak = std::weak_ptr<Entries>(m_entries), id] {
            if (const auto entries = weak.lock()) {
                std::erase_if(*entries, [id](const auto& e) { return e.first == id; });
            }
        });
    }

    void add(const T& event)
    {
        for (const auto& entry : snapshot()) {
            if (entry->onData)
                entry->onData(event);
        }
    }
    void addError(std::exception_ptr error)
    {
        for (const auto& entry : snapshot()) {
            if (entry->onError)
                entry->onError(error);
        }
    }

    bool hasListeners() const { return !m_entries->empty(); }

private:
    struct Entry {
        DataListener onData;
        ErrorListener onError;
    };
    using Entries = std::vector<std::pair<int, std::shared_ptr<Entry>>>;

    std::vector<std::shared_ptr<Entry>> snapshot() const
    {
        std::vector<std::shared_ptr<Entry>> out;
        out.reserve(m_entries->size());
        for (const auto& e : *m_entries)
            out.push_back(e.second);
        return out;
    }

    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    int m_nextId = 0;
};

} // namespace velmora
