#pragma once

#include "core/subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::state {

// A list of listeners that take an event, beside a component's plain change listeners. Each call
// reaches the listeners registered when it starts, in order; one that throws does not stop the
// next. A subscription may outlive the list. UI thread only.
template<typename Event> class EventListeners {
public:
    using Listener = std::function<void(const Event&)>;

    [[nodiscard]] Subscription add(Listener listener)
    {
        const int64_t id = ++m_entries->nextId;
        m_entries->list.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
        return Subscription([weak = std::weak_ptr<Entries>(m_entries), id] {
            if (const auto entries = weak.lock())
                std::erase_if(entries->list, [id](const auto& entry) { return entry.first == id; });
        });
    }

    void fire(const Event& event) const
    {
        const auto list = m_entries->list;
        for (const auto& [id, listener] : list) {
            try {
                (*listener)(event);
            } catch (...) {
            }
        }
    }

    bool isEmpty() const { return m_entries->list.empty(); }
    void clear() { m_entries->list.clear(); }

private:
    struct Entries {
        int64_t nextId = 0;
        std::vector<std::pair<int64_t, std::shared_ptr<Listener>>> list;
    };
    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
};

} // namespace velmora::state
