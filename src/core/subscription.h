#pragma once

#include <functional>
#include <utility>

namespace velmora {

// A registration (a listener, a watch) that ends when this object is destroyed, reset or assigned
// over. Move-only: exactly one owner ends it, once. The cancel function must not throw; it may
// outlive the source it unregisters from only if it checks that source itself (use a weak handle).
// Thread affinity is the source's.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(Subscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Ends the registration now; later calls do nothing.
    void reset() noexcept
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    // Gives up ownership without ending: the registration then lives as long as its source.
    void release() noexcept { m_cancel = nullptr; }
    bool isActive() const noexcept { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace velmora
