#pragma once

#include "core/state/internal/element.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmora {
template<typename T> class Task;
} // namespace velmora

namespace velmora::state {

// Anything that names one holder: a declaration, or a member of a family (`family(argument)`).
template<typename P>
concept ProviderLike
    = requires(const P& provider, internal::ContainerCore& core, const internal::ProviderKey& key)
{
    typename P::State;
    {
        provider.key()
        } -> std::same_as<internal::ProviderKey>;
    {
        provider.createElement(core, key)
        } -> std::same_as<std::unique_ptr<internal::ElementBase>>;
};

// A holder whose state is managed by a notifier object with methods of its own.
template<typename P>
concept NotifierProviderLike = ProviderLike<P> && requires(internal::ElementBase& element)
{
    typename P::NotifierType;
    {
        P::notifierOf(element)
        } -> std::same_as<std::shared_ptr<typename P::NotifierType>>;
};

// A holder whose state is an AsyncValue<P::ValueType> built from a Task.
template<typename P>
concept AsyncProviderLike = ProviderLike<P> && requires
{
    typename P::ValueType;
};

namespace internal {

// The element of `provider` in `core`, created and built on first use.
template<ProviderLike P>
StateElement<typename P::State>& obtain(ContainerCore& core, const P& provider)
{
    const ProviderKey key = provider.key();
    ElementBase* element = core.find(key);
    if (element) {
        element->ensureBuilt();
    } else {
        const ContainerCore::Factory* replacement = core.overrideFor(key.declaration);
        element = &core.adopt(
            replacement ? (*replacement)(core, key) : provider.createElement(core, key));
    }
    // Every element made for a declaration holds that declaration's state type.
    return static_cast<StateElement<typename P::State>&>(*element);
}

template<ProviderLike P>
StateElement<typename P::State>* existing(const ContainerCore& core, const P& provider)
{
    return static_cast<StateElement<typename P::State>*>(core.find(provider.key()));
}

template<typename State, typename F>
typename ListenerSlot<State>::Callback listenerCallback(F&& onChange)
{
    static_assert(std::is_invocable_v<F&, const std::optional<State>&, const State&>,
        "A listener takes (const std::optional<State>& previous, const State& next)");
    return typename ListenerSlot<State>::Callback(std::forward<F>(onChange));
}

} // namespace internal

// A holder's access to the container during one build generation: what it watches, reads and
// listens to, and what must happen when it is rebuilt or disposed. Copies are cheap handles. Once
// the holder rebuilds or is disposed the ref is no longer mounted and every call but `mounted`
// throws StateError, so a ref kept by a callback or a coroutine cannot reach a stale holder.
// UI thread only.
class Ref {
public:
    // A ref of no holder; not mounted.
    Ref() = default;
    explicit Ref(std::shared_ptr<internal::RefCore> core)
        : m_core(std::move(core))
    {
    }

    // The state of `provider`; this holder is rebuilt when that state changes (by its ==).
    // Rethrows the error of a failed build of `provider`.
    template<ProviderLike P> typename P::State watch(const P& provider) const
    {
        internal::ElementBase& self = element();
        auto& target = internal::obtain(self.core(), provider);
        self.dependOn(target, internal::Edge::state);
        return target.state();
    }

    // The state of `provider` without following it.
    template<ProviderLike P> typename P::State read(const P& provider) const
    {
        return internal::obtain(element().core(), provider).state();
    }

    // The notifier object of `provider`, for calling its methods; nothing is followed.
    template<NotifierProviderLike P>
    std::shared_ptr<typename P::NotifierType> notifier(const P& provider) const
    {
        return P::notifierOf(internal::obtain(element().core(), provider));
    }

    // The notifier of `family`'s member for `argument` when that holder exists, else null. Makes
    // nothing, not even the member's key on the heap: for a look over many arguments, of which
    // few have a holder.
    template<typename Family>
    std::shared_ptr<typename Family::NotifierType> existingNotifier(
        const Family& family, const typename Family::Argument& argument) const
    {
        if (!element().core().holdsAnyOf(&family))
            return nullptr;
        const typename Family::ArgumentBox box(argument);
        // A key that owns nothing: it lives only for the look-up.
        const internal::ProviderKey key { &family,
            std::shared_ptr<const internal::ErasedArgument>(
                std::shared_ptr<const internal::ErasedArgument>(), &box) };
        internal::ElementBase* found = element().core().find(key);
        if (found == nullptr)
            return nullptr;
        found->ensureBuilt();
        return Family::notifierOf(*found);
    }

    // Calls `onChange(previous, next)` on every change of `provider`'s state until this holder
    // rebuilds or is disposed. Keeps `provider` alive meanwhile.
    template<ProviderLike P, typename F> void listen(const P& provider, F&& onChange) const
    {
        using State = typename P::State;
        internal::ElementBase& self = element();
        auto& target = internal::obtain(self.core(), provider);
        self.keepSubscription(
            target.listen(internal::listenerCallback<State>(std::forward<F>(onChange))));
    }

    // Marks `provider` for a rebuild (at once when it is observed, else on its next use); nothing
    // when it does not exist.
    template<ProviderLike P> void invalidate(const P& provider) const
    {
        internal::ContainerCore& core = element().core();
        if (auto* target = internal::existing(core, provider)) {
            target->markNeedsBuild();
            core.flush();
        }
    }

    // Whether `provider`'s holder currently exists (created and not disposed); creates nothing.
    template<ProviderLike P> bool exists(const P& provider) const
    {
        return internal::existing(element().core(), provider) != nullptr;
    }

    // Marks this holder for a rebuild.
    void invalidateSelf() const;

    // Runs `callback` when this build ends: before a rebuild, or when the holder is disposed.
    // Timers and subscriptions a build starts are cancelled here.
    void onDispose(std::function<void()> callback) const;

    // True while this is the ref of the holder's current build.
    bool mounted() const { return m_core && m_core->element; }

    // The result of an async holder as a task: ready when it has settled, otherwise completing
    // with the outcome of its build in flight. `watchFuture` rebuilds this holder when that one
    // starts a new build (not on each of its states). Defined in core/state/future_provider.h.
    template<AsyncProviderLike P> Task<typename P::ValueType> watchFuture(const P& provider) const;
    template<AsyncProviderLike P> Task<typename P::ValueType> readFuture(const P& provider) const;

private:
    internal::ElementBase& element() const;

    std::shared_ptr<internal::RefCore> m_core;
};

} // namespace velmora::state
