#pragma once

#include "core/state/family.h"
#include "core/state/internal/declaration.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora::state {

namespace internal {

template<typename T> class ProviderElement final : public StateElement<T> {
public:
    using Recipe = std::function<T(Ref&)>;
    using StateType = T;

    ProviderElement(ContainerCore& core, ProviderKey key, Lifetime lifetime,
        std::shared_ptr<const Recipe> build)
        : StateElement<T>(core, std::move(key), lifetime)
        , m_build(std::move(build))
    {
    }

protected:
    T computeState(Ref& ref) override { return (*m_build)(ref); }

private:
    std::shared_ptr<const Recipe> m_build;
};

} // namespace internal

// A computed holder: its build derives the state from the holders it watches and runs again
// whenever one of them changes. Declared once, at namespace scope:
//   inline const Provider<bool> hasSelectionProvider{Lifetime::autoDispose,
//       [](Ref& ref) { return ref.watch(selectionProvider)->hasSelection(); }};
template<typename T>
class Provider final : public internal::RecipeDeclaration<internal::ProviderElement<T>> {
public:
    using internal::RecipeDeclaration<internal::ProviderElement<T>>::RecipeDeclaration;

    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&) { return value; });
    }
};

// Computed holders keyed by an argument: `family(argument)` names one member, built with
// (ref, argument).
template<typename T, typename Arg, typename Hash = ArgumentHash<Arg>>
class ProviderFamily final : public internal::RecipeFamily<internal::ProviderElement<T>, Arg, Hash,
                                 std::function<T(Ref&, const Arg&)>> {
public:
    using internal::RecipeFamily<internal::ProviderElement<T>, Arg, Hash,
        std::function<T(Ref&, const Arg&)>>::RecipeFamily;

    FamilyMember<ProviderFamily> operator()(Arg argument) const
    {
        return FamilyMember<ProviderFamily>(*this, std::move(argument));
    }
};

// A holder backed by a notifier object of class N (derived from Notifier<T>), made on first use
// (by N's default constructor unless a factory is given) and kept until the holder is disposed.
// overrideWith takes another factory (one making a fake derived from N, say).
template<typename N>
class NotifierProvider final : public internal::RecipeDeclaration<internal::NotifierElement<N>>,
                               public internal::NotifierOf<internal::NotifierElement<N>> {
    using Base = internal::RecipeDeclaration<internal::NotifierElement<N>>;

public:
    static_assert(
        std::is_base_of_v<Notifier<typename N::State>, N>, "N must derive from Notifier<State>");

    using Base::Base;
    explicit NotifierProvider(Lifetime lifetime) requires std::is_default_constructible_v<N>
        : Base(lifetime, [] { return std::make_shared<N>(); })
    {
    }
};

// Notifier-backed holders keyed by an argument; each member's notifier is made from the
// argument (by N(argument) unless a factory is given).
template<typename N, typename Arg, typename Hash = ArgumentHash<Arg>>
class NotifierProviderFamily final : public internal::RecipeFamily<internal::NotifierElement<N>,
                                         Arg, Hash, std::function<std::shared_ptr<N>(const Arg&)>>,
                                     public internal::NotifierOf<internal::NotifierElement<N>> {
    using Base = internal::RecipeFamily<internal::NotifierElement<N>, Arg, Hash,
        std::function<std::shared_ptr<N>(const Arg&)>>;

public:
    static_assert(
        std::is_base_of_v<Notifier<typename N::State>, N>, "N must derive from Notifier<State>");

    using Base::Base;
    explicit NotifierProviderFamily(
        Lifetime lifetime) requires std::is_constructible_v<N, const Arg&>
        : Base(lifetime, [](const Arg& argument) { return std::make_shared<N>(argument); })
    {
    }

    FamilyMember<NotifierProviderFamily> operator()(Arg argument) const
    {
        return FamilyMember<NotifierProviderFamily>(*this, std::move(argument));
    }
};

// The notifier of a plain value holder: the state is set from outside.
template<typename T> class StateController final : public Notifier<T> {
public:
    explicit StateController(std::function<T(Ref&)> initial)
        : m_initial(std::move(initial))
    {
    }
    T build() override
    {
        Ref ref = this->ref();
        return m_initial(ref);
    }

private:
    std::function<T(Ref&)> m_initial;
};

// A plain value holder, starting from an initial value (or one computed by watching others);
// `container.notifier(p)->setState(v)` replaces it.
template<typename T>
class StateProvider final
    : public internal::RecipeDeclaration<internal::NotifierElement<StateController<T>>>,
      public internal::NotifierOf<internal::NotifierElement<StateController<T>>> {
    using Base = internal::RecipeDeclaration<internal::NotifierElement<StateController<T>>>;

public:
    using Initial = std::function<T(Ref&)>;

    StateProvider(Lifetime lifetime, T initial)
        : StateProvider(lifetime, Initial([initial = std::move(initial)](Ref&) { return initial; }))
    {
    }
    StateProvider(Lifetime lifetime, Initial initial)
        : Base(lifetime, controller(std::move(initial)))
    {
    }

    Override overrideWithValue(T value) const
    {
        return this->overrideWith(controller([value = std::move(value)](Ref&) { return value; }));
    }

private:
    static typename Base::Recipe controller(Initial initial)
    {
        return [initial = std::move(initial)] {
            return std::make_shared<StateController<T>>(initial);
        };
    }
};

} // namespace velmora::state
