#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <functional>
#include <map>
#include <memory>

namespace velmora {

// A 0..1 amount per key (a pill, a menu row) that follows its on/off state over `duration`: the
// first reading of a key stands at once, each later change runs on the Scheduler's ticker and
// calls `onChange` every frame. UI thread.
class SelectionFade {
public:
    SelectionFade(AnimationController::Milliseconds duration, std::function<void()> onChange)
        : m_duration(duration)
        , m_onChange(std::move(onChange))
    {
    }

    double amount(int key, bool on)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            Entry entry;
            entry.on = on;
            entry.controller = std::make_unique<AnimationController>(m_duration);
            entry.controller->setValue(on ? 1.0 : 0.0);
            entry.tick = entry.controller->addListener([this] {
                if (m_onChange)
                    m_onChange();
            });
            found = m_entries.emplace(key, std::move(entry)).first;
        } else if (found->second.on != on) {
            found->second.on = on;
            if (on)
                found->second.controller->forward();
            else
                found->second.controller->reverse();
        }
        return found->second.controller->value();
    }

private:
    struct Entry {
        bool on = false;
        std::unique_ptr<AnimationController> controller;
        Subscription tick;
    };
    AnimationController::Milliseconds m_duration;
    std::function<void()> m_onChange;
    std::map<int, Entry> m_entries;
};

} // namespace velmora
