#pragma once

#include "core/state/notifier.h"

#include <memory>

namespace velmora::state {

// The notifier of a holder that publishes one long-lived component: every build hands out the
// same object, whose changes the holder's dependents re-read from it. A reset or disposal of the
// holder retires the component (its `dispose()`, when it has one, and `retire`); the next build
// makes a fresh one. UI thread only.
template<typename C> class ComponentNotifier : public Notifier<std::shared_ptr<C>> {
public:
    std::shared_ptr<C> build() final
    {
        if (m_component)
            return m_component;
        m_component = make();
        this->ref().onDispose([this, component = m_component] {
            retire(*component);
            if constexpr (requires(C & c) { c.dispose(); })
                component->dispose();
            if (m_component == component)
                m_component.reset();
        });
        return m_component;
    }

protected:
    // Makes the component; the build's ref() is at hand.
    virtual std::shared_ptr<C> make() = 0;
    // Ends what make() attached to the component, before its own dispose().
    virtual void retire(C&) { }

private:
    std::shared_ptr<C> m_component;
};

} // namespace velmora::state
