#pragma once

#include "core/state/ref.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::state {

// A replacement of one declaration (or of a whole family) inside one container, for tests and
// previews. Made by the declarations' `overrideWith` / `overrideWithValue`.
class Override {
public:
    Override(const internal::DeclarationBase& target, internal::ContainerCore::Factory factory)
        : m_target(&target)
        , m_factory(std::move(factory))
    {
    }

private:
    friend class ProviderContainer;
    const internal::DeclarationBase* m_target;
    internal::ContainerCore::Factory m_factory;
};

// A listener registered from outside the container (a view). Closing it, or dropping it, removes
// the listener; an auto-disposed holder left without observers is disposed after the current
// step. Harmless after the holder or the container is gone. Move-only; UI thread only.
template<typename T> class ProviderSubscription {
public:
    ProviderSubscription() = default;
    explicit ProviderSubscription(std::shared_ptr<internal::ListenerSlot<T>> slot)
        : m_slot(std::move(slot))
    {
    }
    ProviderSubscription(ProviderSubscription&& other) noexcept
        : m_slot(std::exchange(other.m_slot, nullptr))
    {
    }
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept
    {
        if (this != &other) {
            close();
            m_slot = std::exchange(other.m_slot, nullptr);
        }
        return *this;
    }
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { close(); }

    // Still listening to a living holder.
    bool isActive() const { return m_slot && m_slot->owner(); }

    // The holder's current state (rebuilt first when it is marked for a rebuild). Throws
    // StateError when the subscription is closed; rethrows the error of a failed build.
    T read() const
    {
        internal::ElementBase* owner = m_slot ? m_slot->owner() : nullptr;
        if (!owner) {
            internal::throwDisposed();
        }
        owner->ensureBuilt();
        return static_cast<internal::StateElement<T>&>(*owner).state();
    }

    void close()
    {
        if (m_slot) {
            if (internal::ElementBase* owner = m_slot->owner()) {
                owner->removeListenerSlot(*m_slot);
            }
            m_slot.reset();
        }
    }

private:
    std::shared_ptr<internal::ListenerSlot<T>> m_slot;
};

// The dependency container: owns the holders, creates each on first use, rebuilds dependents
// when what they watch changes, and disposes auto-disposed holders once nothing observes them.
// Destroying the container disposes every holder, dependents first; it must not be destroyed
// from inside one of its own holders' builds or callbacks. Not copyable or movable; UI thread
// only.
class ProviderContainer {
public:
    // Throws ArgumentError when two overrides replace the same declaration.
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    ~ProviderContainer();

    // The state of `provider`; rethrows the error of a failed build. An auto-disposed holder read
    // this way and observed by nothing is disposed after the current step.
    template<ProviderLike P> typename P::State read(const P& provider)
    {
        return internal::obtain(*m_core, provider).state();
    }

    // The notifier object of `provider`, for calling its methods. Once the holder is disposed its
    // methods that change the state throw StateError.
    template<NotifierProviderLike P>
    std::shared_ptr<typename P::NotifierType> notifier(const P& provider)
    {
        return P::notifierOf(internal::obtain(*m_core, provider));
    }

    // Calls `onChange(previous, next)` on every change of `provider`'s state (by its ==, or a
    // forced notification) until the subscription is closed.
    template<ProviderLike P, typename F>
    [[nodiscard]] ProviderSubscription<typename P::State> listen(const P& provider, F&& onChange)
    {
        using State = typename P::State;
        auto& element = internal::obtain(*m_core, provider);
        return ProviderSubscription<State>(
            element.listen(internal::listenerCallback<State>(std::forward<F>(onChange))));
    }

    // Marks `provider` for a rebuild: at once when something observes it, otherwise on its next
    // use. Nothing when it does not exist.
    template<ProviderLike P> void invalidate(const P& provider)
    {
        if (auto* element = internal::existing(*m_core, provider)) {
            element->markNeedsBuild();
            m_core->flush();
        }
    }

    // Whether the holder currently exists (created and not disposed).
    template<ProviderLike P> bool exists(const P& provider) const
    {
        return internal::existing(*m_core, provider) != nullptr;
    }

    // The result of an async holder as a task; see Ref::readFuture.
    template<AsyncProviderLike P> Task<typename P::ValueType> readFuture(const P& provider);

private:
    std::shared_ptr<internal::ContainerCore> m_core;
};

} // namespace velmora::state
