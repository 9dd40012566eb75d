#pragma once

#include "core/async/task.h"
#include "core/state/async_value.h"
#include "core/state/family.h"
#include "core/state/internal/declaration.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora::state {

// A notifier whose build is asynchronous: the holder is loading until the Task of `build`
// completes, then holds its value or its error. Methods may publish states of their own with
// setState (a later completion of the build still wins).
template<typename T> class AsyncNotifier : public NotifierBase<AsyncValue<T>> {
public:
    using ValueType = T;
    virtual Task<T> build() = 0;
};

namespace internal {

// The element of every async holder: follows the Task of the current build and publishes its
// outcome, keeping the previous value while loading and after a failure.
template<typename T> class AsyncStateElement : public StateElement<AsyncValue<T>> {
    static_assert(!std::is_void_v<T>, "An async holder needs a value type");

public:
    using StateElement<AsyncValue<T>>::StateElement;

    // The settled outcome now, or that of the build in flight.
    Task<T> future()
    {
        const AsyncValue<T>& current = this->state();
        if (!current.isLoading()) {
            return current.hasError() ? Task<T>::failed(current.error())
                                      : Task<T>::ready(*current.value());
        }
        if (!m_waiting) {
            m_waiting.emplace();
        }
        return m_waiting->task();
    }

protected:
    // The state a build starts in, given the task of that build. `keepAlive` holds what the
    // task's coroutine refers to (its builder, its notifier, its ref) until it completes.
    template<typename KeepAlive> AsyncValue<T> track(Task<T> task, KeepAlive keepAlive)
    {
        if (!task.isValid()) {
            task = Task<T>::failed(std::make_exception_ptr(noTaskError()));
        }
        if (task.isReady()) {
            return withPrevious(outcome(task));
        }
        const std::shared_ptr<RefCore> generation = this->currentRef();
        task.then([generation, keepAlive = std::move(keepAlive)](const Task<T>& done) {
            // Reading the outcome also marks a failure of a stale build as seen.
            AsyncValue<T> result = outcome(done);
            if (ElementBase* element = generation->element) {
                auto& self = static_cast<AsyncStateElement&>(*element);
                self.completeState(self.withPrevious(std::move(result)));
            }
        });
        return withPrevious(AsyncValue<T>::loading());
    }

    void stateApplied() override
    {
        if (!m_waiting) {
            return;
        }
        const AsyncValue<T>& current = this->state();
        if (current.isLoading()) {
            return;
        }
        const Completer<T> waiting = *m_waiting;
        m_waiting.reset();
        if (current.hasError()) {
            waiting.completeError(current.error());
        } else {
            waiting.complete(*current.value());
        }
    }

    void onDisposed() override { m_waiting.reset(); }

private:
    static StateError noTaskError() { return StateError(QStringLiteral("The build gave no task")); }

    static AsyncValue<T> outcome(const Task<T>& done)
    {
        if (done.hasError()) {
            return AsyncValue<T>::failed(done.error());
        }
        return AsyncValue<T>::data(done.result());
    }

    AsyncValue<T> withPrevious(AsyncValue<T> next) const
    {
        return this->hasState() ? next.withPrevious(this->state()) : next;
    }

    std::optional<Completer<T>> m_waiting;
};

template<typename T> class FutureElement final : public AsyncStateElement<T> {
public:
    using Recipe = std::function<Task<T>(Ref&)>;
    using StateType = AsyncValue<T>;

    FutureElement(ContainerCore& core, ProviderKey key, Lifetime lifetime,
        std::shared_ptr<const Recipe> build)
        : AsyncStateElement<T>(core, std::move(key), lifetime)
        , m_build(std::move(build))
    {
    }

protected:
    AsyncValue<T> computeState(Ref& ref) override
    {
        // The coroutine may hold on to the ref it was given; it stays alive with the task.
        auto kept = std::make_shared<Ref>(ref);
        Task<T> task;
        try {
            task = (*m_build)(*kept);
        } catch (...) {
            task = Task<T>::failed(std::current_exception());
        }
        return this->track(std::move(task), std::make_pair(m_build, std::move(kept)));
    }

private:
    std::shared_ptr<const Recipe> m_build;
};

template<typename N>
class AsyncNotifierElement final
    : public NotifierOwningElement<N, AsyncStateElement<typename N::ValueType>> {
public:
    using NotifierOwningElement<N, AsyncStateElement<typename N::ValueType>>::NotifierOwningElement;

protected:
    AsyncValue<typename N::ValueType> computeState(Ref& ref) override
    {
        using Value = typename N::ValueType;
        AsyncNotifier<Value>& notifier = this->prepare(ref);
        Task<Value> task;
        try {
            task = notifier.build();
        } catch (...) {
            task = Task<Value>::failed(std::current_exception());
        }
        // The notifier stays alive while its build's coroutine runs.
        return this->track(std::move(task), this->notifier());
    }
};

} // namespace internal

// An async holder whose build returns a Task; its state is an AsyncValue. The coroutine may take
// the Ref by value or by reference: either stays valid while it runs (its calls throw once the
// holder was rebuilt or disposed).
//   inline const FutureProvider<Repository> repositoryProvider{Lifetime::kept,
//       [](Ref ref) -> Task<Repository> { co_return co_await openRepository(); }};
template<typename T>
class FutureProvider final : public internal::RecipeDeclaration<internal::FutureElement<T>> {
public:
    using ValueType = T;
    using internal::RecipeDeclaration<internal::FutureElement<T>>::RecipeDeclaration;

    // Holds `value` from the start.
    Override overrideWithValue(T value) const
    {
        return this->overrideWith(
            [value = std::move(value)](Ref&) { return Task<T>::ready(value); });
    }
};

// Async holders keyed by an argument, built with (ref, argument). The argument reference stays
// valid while the coroutine runs.
template<typename T, typename Arg, typename Hash = ArgumentHash<Arg>>
class FutureProviderFamily final : public internal::RecipeFamily<internal::FutureElement<T>, Arg,
                                       Hash, std::function<Task<T>(Ref&, const Arg&)>> {
public:
    using ValueType = T;
    using internal::RecipeFamily<internal::FutureElement<T>, Arg, Hash,
        std::function<Task<T>(Ref&, const Arg&)>>::RecipeFamily;

    FamilyMember<FutureProviderFamily> operator()(Arg argument) const
    {
        return FamilyMember<FutureProviderFamily>(*this, std::move(argument));
    }
};

// A holder backed by an AsyncNotifier subclass N, made on first use (by N's default constructor
// unless a factory is given) and kept until the holder is disposed.
template<typename N>
class AsyncNotifierProvider final
    : public internal::RecipeDeclaration<internal::AsyncNotifierElement<N>>,
      public internal::NotifierOf<internal::AsyncNotifierElement<N>> {
    using Base = internal::RecipeDeclaration<internal::AsyncNotifierElement<N>>;

public:
    using ValueType = typename N::ValueType;
    static_assert(
        std::is_base_of_v<AsyncNotifier<ValueType>, N>, "N must derive from AsyncNotifier<T>");

    using Base::Base;
    explicit AsyncNotifierProvider(Lifetime lifetime) requires std::is_default_constructible_v<N>
        : Base(lifetime, [] { return std::make_shared<N>(); })
    {
    }
};

// AsyncNotifier-backed holders keyed by an argument; each member's notifier is made from the
// argument (by N(argument) unless a factory is given).
template<typename N, typename Arg, typename Hash = ArgumentHash<Arg>>
class AsyncNotifierProviderFamily final
    : public internal::RecipeFamily<internal::AsyncNotifierElement<N>, Arg, Hash,
          std::function<std::shared_ptr<N>(const Arg&)>>,
      public internal::NotifierOf<internal::AsyncNotifierElement<N>> {
    using Base = internal::RecipeFamily<internal::AsyncNotifierElement<N>, Arg, Hash,
        std::function<std::shared_ptr<N>(const Arg&)>>;

public:
    using ValueType = typename N::ValueType;
    static_assert(
        std::is_base_of_v<AsyncNotifier<ValueType>, N>, "N must derive from AsyncNotifier<T>");

    using Base::Base;
    explicit AsyncNotifierProviderFamily(
        Lifetime lifetime) requires std::is_constructible_v<N, const Arg&>
        : Base(lifetime, [](const Arg& argument) { return std::make_shared<N>(argument); })
    {
    }

    FamilyMember<AsyncNotifierProviderFamily> operator()(Arg argument) const
    {
        return FamilyMember<AsyncNotifierProviderFamily>(*this, std::move(argument));
    }
};

template<AsyncProviderLike P> Task<typename P::ValueType> Ref::watchFuture(const P& provider) const
{
    internal::ElementBase& self = element();
    auto& target = internal::obtain(self.core(), provider);
    self.dependOn(target, internal::Edge::rebuild);
    return static_cast<internal::AsyncStateElement<typename P::ValueType>&>(target).future();
}

template<AsyncProviderLike P> Task<typename P::ValueType> Ref::readFuture(const P& provider) const
{
    auto& target = internal::obtain(element().core(), provider);
    return static_cast<internal::AsyncStateElement<typename P::ValueType>&>(target).future();
}

template<AsyncProviderLike P>
Task<typename P::ValueType> ProviderContainer::readFuture(const P& provider)
{
    auto& target = internal::obtain(*m_core, provider);
    return static_cast<internal::AsyncStateElement<typename P::ValueType>&>(target).future();
}

} // namespace velmora::state
