#pragma once

#include "core/state/ref.h"

#include <functional>
#include <memory>
#include <utility>

namespace velmora::state {

namespace internal {
struct NotifierAccess;
} // namespace internal

// What every notifier offers: the state it publishes, changing it, and its ref. A notifier object
// lives as long as its holder: a rebuild calls `build` again on the same object, a disposal
// detaches it for good (a new holder gets a new object). UI thread only.
template<typename S> class NotifierBase {
public:
    using State = S;

    NotifierBase(const NotifierBase&) = delete;
    NotifierBase& operator=(const NotifierBase&) = delete;
    virtual ~NotifierBase() = default;

    // The published state. Throws StateError before the first build and once disposed; rethrows
    // the error of a failed build.
    const S& state() const
    {
        if (!m_element) {
            internal::throwDisposed();
        }
        return m_element->state();
    }
    // Whether there is a state to read (false during the first build and after a failed one).
    bool hasState() const { return m_element && m_element->hasState(); }

    // Publishes `next`; listeners and watchers wake only when it differs from the state by its
    // ==. Throws StateError during this holder's build and once it is disposed.
    void setState(S next)
    {
        if (!m_element) {
            internal::throwDisposed();
        }
        m_element->replaceState(std::move(next));
    }

    // Wakes listeners and watchers with the same state, for a state that is one mutable object
    // changed in place. Throws like setState.
    void notifyListeners()
    {
        if (!m_element) {
            internal::throwDisposed();
        }
        m_element->forceNotify();
    }

    // Whether the holder still exists.
    bool mounted() const { return m_element != nullptr; }

protected:
    NotifierBase() = default;

    // Keeps this object alive while a method that awaits runs: take it into a local before the
    // first co_await, and check mounted() after each one (stop when it is false), since the
    // holder may be disposed meanwhile (see state.h). Empty for an object no holder owns.
    [[nodiscard]] std::shared_ptr<const void> keepAlive() const { return m_self.lock(); }

    // The ref of the current build; throws StateError once the holder is disposed.
    const Ref& ref() const
    {
        if (!m_element) {
            internal::throwDisposed();
        }
        return m_ref;
    }

private:
    friend struct internal::NotifierAccess;

    internal::StateElement<S>* m_element = nullptr;
    Ref m_ref;
    // The owning pointer's control block, set when a holder takes this object.
    std::weak_ptr<const void> m_self;
};

// A holder whose state comes from a notifier object: `build` gives the first state (watching
// what it depends on), the subclass's methods change it through setState.
template<typename T> class Notifier : public NotifierBase<T> {
public:
    virtual T build() = 0;
};

namespace internal {

[[noreturn]] void throwNotifierReused();
[[noreturn]] void throwNoNotifier();

struct NotifierAccess {
    template<typename S>
    static void attach(
        NotifierBase<S>& notifier, StateElement<S>& element, std::weak_ptr<const void> self)
    {
        if (notifier.m_element) {
            throwNotifierReused();
        }
        notifier.m_element = &element;
        notifier.m_self = std::move(self);
    }
    template<typename S> static void setRef(NotifierBase<S>& notifier, const Ref& ref)
    {
        notifier.m_ref = ref;
    }
    template<typename S> static void detach(NotifierBase<S>& notifier)
    {
        notifier.m_element = nullptr;
        notifier.m_ref = Ref();
    }
};

// An element that owns the notifier object of its holder, made by the recipe when the holder
// is created. `Base` is the element kind the notifier publishes through.
template<typename N, typename Base> class NotifierOwningElement : public Base {
public:
    using Recipe = std::function<std::shared_ptr<N>()>;
    using StateType = typename N::State;
    using NotifierType = N;

    NotifierOwningElement(ContainerCore& core, ProviderKey key, Lifetime lifetime,
        const std::shared_ptr<const Recipe>& make)
        : Base(core, std::move(key), lifetime)
        , m_notifier((*make)())
    {
        if (!m_notifier) {
            throwNoNotifier();
        }
        NotifierAccess::attach<StateType>(*m_notifier, *this, m_notifier);
    }

    const std::shared_ptr<N>& notifier() const { return m_notifier; }

protected:
    // The notifier, given the ref of the build about to run.
    N& prepare(Ref& ref)
    {
        NotifierAccess::setRef<StateType>(*m_notifier, ref);
        return *m_notifier;
    }
    void onDisposed() override
    {
        Base::onDisposed();
        NotifierAccess::detach<StateType>(*m_notifier);
    }

private:
    std::shared_ptr<N> m_notifier;
};

template<typename N>
class NotifierElement final : public NotifierOwningElement<N, StateElement<typename N::State>> {
public:
    using NotifierOwningElement<N, StateElement<typename N::State>>::NotifierOwningElement;

protected:
    typename N::State computeState(Ref& ref) override
    {
        Notifier<typename N::State>& notifier = this->prepare(ref);
        return notifier.build();
    }
};

} // namespace internal
} // namespace velmora::state
