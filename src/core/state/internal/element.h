#pragma once

// The container's machinery behind the typed declarations: holder instances ("elements"), their
// dependency graph, listener slots and the container core that owns them. Nothing here is meant
// for direct use; the typed front is in core/state/*.h.

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class QThread;

namespace velmora::state {

class Ref;

// Whether a holder is dropped when nothing watches or listens to it any more (`autoDispose`: it
// starts afresh from its build the next time it is used) or lives as long as its container.
enum class Lifetime { autoDispose, kept };

// The default hash of family arguments: std::hash, a qHash found for the type, or the combined
// hashes of the parts of a pair or tuple.
template<typename T> struct ArgumentHash;

namespace internal {

class ContainerCore;
class ElementBase;

inline std::size_t combineHash(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template<typename T>
concept StdHashable = requires(const T& value)
{
    {
        std::hash<T> {}(value)
        } -> std::convertible_to<std::size_t>;
};

template<typename T>
concept QtHashable = requires(const T& value)
{
    {
        qHash(value, std::size_t { 0 })
        } -> std::convertible_to<std::size_t>;
};

template<typename T>
concept TupleLike = requires
{
    std::tuple_size<T>::value;
};

} // namespace internal

template<typename T> struct ArgumentHash {
    std::size_t operator()(const T& value) const
    {
        if constexpr (internal::StdHashable<T>) {
            return std::hash<T> {}(value);
        } else if constexpr (internal::QtHashable<T>) {
            return static_cast<std::size_t>(qHash(value, std::size_t { 0 }));
        } else if constexpr (internal::TupleLike<T>) {
            return std::apply(
                [](const auto&... parts) {
                    std::size_t seed = 0;
                    ((seed = internal::combineHash(
                          seed, ArgumentHash<std::decay_t<decltype(parts)>> {}(parts))),
                        ...);
                    return seed;
                },
                value);
        } else {
            static_assert(sizeof(T) == 0,
                "A family argument needs std::hash, qHash, or a hash type given to the "
                "family");
        }
    }
};

namespace internal {

// A declaration's identity is its address, so declarations are neither copied nor moved.
class DeclarationBase {
public:
    explicit DeclarationBase(Lifetime lifetime)
        : m_lifetime(lifetime)
    {
    }
    DeclarationBase(const DeclarationBase&) = delete;
    DeclarationBase& operator=(const DeclarationBase&) = delete;
    Lifetime lifetime() const { return m_lifetime; }

protected:
    ~DeclarationBase() = default;

private:
    Lifetime m_lifetime;
};

// A family argument behind a uniform interface so that one table holds every holder.
class ErasedArgument {
public:
    virtual ~ErasedArgument() = default;
    virtual std::size_t hash() const = 0;
    // Only called for arguments of the same family, hence of the same type.
    virtual bool equals(const ErasedArgument& other) const = 0;
};

template<typename Arg, typename Hash> class TypedArgument final : public ErasedArgument {
public:
    explicit TypedArgument(Arg value)
        : m_value(std::move(value))
        , m_hash(Hash {}(m_value))
    {
    }
    const Arg& value() const { return m_value; }
    std::size_t hash() const override { return m_hash; }
    bool equals(const ErasedArgument& other) const override
    {
        return static_cast<const TypedArgument&>(other).m_value == m_value;
    }

private:
    Arg m_value;
    std::size_t m_hash;
};

// One holder in a container: a declaration, plus the argument of a family member.
struct ProviderKey {
    const DeclarationBase* declaration = nullptr;
    std::shared_ptr<const ErasedArgument> argument;

    friend bool operator==(const ProviderKey& a, const ProviderKey& b)
    {
        if (a.declaration != b.declaration) {
            return false;
        }
        if (!a.argument || !b.argument) {
            return a.argument == b.argument;
        }
        return a.argument->equals(*b.argument);
    }
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const noexcept
    {
        const std::size_t seed = std::hash<const void*> {}(key.declaration);
        return key.argument ? combineHash(seed, key.argument->hash()) : seed;
    }
};

// A registered listener. Its owner is cleared when it is removed or the holder goes, so that a
// subscription outliving either is harmless.
class ListenerSlotBase {
public:
    virtual ~ListenerSlotBase() = default;
    ElementBase* owner() const { return m_owner; }

private:
    friend class ElementBase;
    ElementBase* m_owner = nullptr;
};

template<typename T> class ListenerSlot final : public ListenerSlotBase {
public:
    using Callback = std::function<void(const std::optional<T>& previous, const T& next)>;
    explicit ListenerSlot(Callback callback)
        : m_callback(std::move(callback))
    {
    }
    void call(const std::optional<T>& previous, const T& next) const { m_callback(previous, next); }

private:
    Callback m_callback;
};

// What a Ref points at: the element during one build generation. Cleared when the element
// rebuilds or is disposed, so refs kept by callbacks or coroutines fail cleanly afterwards.
struct RefCore {
    ElementBase* element = nullptr;
};

// How a dependent follows a holder: on every state change, or only when it starts a new build
// (what awaiting an async holder's result needs).
enum class Edge { state, rebuild };

// Hands an exception of a listener or disposal callback to the unhandled-error handler.
void reportCallbackError(std::exception_ptr error) noexcept;

class ElementBase {
public:
    ElementBase(ContainerCore& core, ProviderKey key, Lifetime lifetime);
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;
    virtual ~ElementBase();

    ContainerCore& core() const { return *m_core; }
    const ProviderKey& key() const { return m_key; }
    bool isDisposed() const { return m_disposed; }
    bool isBuilding() const { return m_building; }
    // Watched by another holder or listened to.
    bool isObserved() const { return !m_listeners.empty() || !m_dependents.empty(); }

    // Builds now when never built or marked for a rebuild; throws StateError on a cycle.
    void ensureBuilt();
    // Marks the holder for a rebuild: at once (in the container's flush) when observed, otherwise
    // on its next use.
    void markNeedsBuild();
    // The current build of this holder depends on `target`; throws StateError on a cycle.
    void dependOn(ElementBase& target, Edge edge);

    void addListenerSlot(std::shared_ptr<ListenerSlotBase> slot);
    void removeListenerSlot(ListenerSlotBase& slot);
    // A subscription this holder made; closed when its build ends.
    void keepSubscription(std::shared_ptr<ListenerSlotBase> slot);
    void addDisposeCallback(std::function<void()> callback);
    // The ref core of the current build generation.
    const std::shared_ptr<RefCore>& currentRef() const { return m_ref; }

protected:
    // Runs the holder's build; calls finishBuild before it applies the result.
    virtual void performBuild(Ref& ref) = 0;
    virtual void onDisposed() { }

    // Ends the building phase: drops the dependencies that the new build no longer uses.
    void finishBuild();
    // Marks the dependents following `edge` for a rebuild.
    void wakeDependents(Edge edge);
    // Listeners in registration order; entries whose owner is cleared were removed meanwhile.
    std::vector<std::shared_ptr<ListenerSlotBase>> listenerSnapshot() const { return m_listeners; }
    bool hasListeners() const { return !m_listeners.empty(); }

private:
    friend class ContainerCore;

    struct Link {
        ElementBase* element;
        Edge edge;
        friend bool operator==(const Link&, const Link&) = default;
    };

    void rebuild();
    // Ends the current build generation: the ref, the subscriptions and the dispose callbacks.
    void endGeneration();
    void removeDependent(ElementBase& dependent, Edge edge);
    bool dependsOn(const ElementBase& other) const;
    void dispose();

    ContainerCore* m_core;
    ProviderKey m_key;
    Lifetime m_lifetime;
    std::shared_ptr<RefCore> m_ref;
    std::vector<Link> m_dependencies;
    std::vector<Link> m_staleDependencies;
    std::vector<Link> m_dependents;
    std::vector<std::shared_ptr<ListenerSlotBase>> m_listeners;
    std::vector<std::shared_ptr<ListenerSlotBase>> m_subscriptions;
    std::vector<std::function<void()>> m_disposeCallbacks;
    int m_depth = 0;
    bool m_hasBuilt = false;
    bool m_dirty = true;
    bool m_building = false;
    bool m_disposed = false;
    bool m_queued = false;
    bool m_disposalPending = false;
};

// Owns the elements of one ProviderContainer.
class ContainerCore : public std::enable_shared_from_this<ContainerCore> {
public:
    using Factory = std::function<std::unique_ptr<ElementBase>(ContainerCore&, const ProviderKey&)>;
    using Overrides = std::unordered_map<const DeclarationBase*, Factory>;

    explicit ContainerCore(Overrides overrides);
    ContainerCore(const ContainerCore&) = delete;
    ContainerCore& operator=(const ContainerCore&) = delete;
    ~ContainerCore();

    ElementBase* find(const ProviderKey& key) const;
    // Whether any holder of `declaration` exists (for a family, any member): a look over many
    // arguments of a family without members hashes none of them.
    bool holdsAnyOf(const DeclarationBase* declaration) const;
    const Factory* overrideFor(const DeclarationBase* declaration) const;
    // Takes a new element into the table and builds it.
    ElementBase& adopt(std::unique_ptr<ElementBase> element);

    void enqueueRebuild(ElementBase& element);
    // Rebuilds the observed holders marked for a rebuild, those nearer the sources first, so that
    // each rebuilds once per change. Does nothing inside a build or a running flush, which pick
    // the work up when they end.
    void flush();
    // Disposes `element` after the current step unless it is observed again by then.
    void scheduleDisposalCheck(ElementBase& element);
    // Disposes every holder, dependents before what they depend on.
    void disposeAll();

private:
    friend class ElementBase;

    void runDisposalChecks();
    void disposeWithDependents(ElementBase& element);
    void disposeElement(ElementBase& element);

    std::unordered_map<ProviderKey, std::unique_ptr<ElementBase>, ProviderKeyHash> m_elements;
    std::unordered_map<const DeclarationBase*, std::size_t> m_holdersOf;
    Overrides m_overrides;
    std::vector<ElementBase*> m_rebuildQueue;
    std::vector<ElementBase*> m_disposalCandidates;
    QThread* m_thread;
    int m_activeBuilds = 0;
    bool m_flushing = false;
    bool m_disposalScheduled = false;
    bool m_tearingDown = false;
};

[[noreturn]] void throwDisposed();
[[noreturn]] void throwChangedWhileBuilding();
[[noreturn]] void throwNoState();

// The typed part of an element: its state, compared by the state's own == before anyone is
// woken.
template<typename T> class StateElement : public ElementBase {
    static_assert(std::equality_comparable<T>,
        "A holder's state needs operator== so that watchers wake only on a change");

public:
    using Callback = typename ListenerSlot<T>::Callback;
    using ElementBase::ElementBase;

    // The current state; rethrows the error of a failed build. Call ensureBuilt first.
    const T& state() const
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if (!m_state) {
            throwNoState();
        }
        return *m_state;
    }
    bool hasState() const { return m_state != nullptr; }

    std::shared_ptr<ListenerSlot<T>> listen(Callback callback)
    {
        auto slot = std::make_shared<ListenerSlot<T>>(std::move(callback));
        addListenerSlot(slot);
        return slot;
    }

    // A new state from outside the build (a notifier's method): wakes listeners and watchers
    // when it differs from the current one.
    void replaceState(T next)
    {
        checkChangeable();
        applyState(std::make_shared<T>(std::move(next)), false);
        core().flush();
    }
    // Wakes listeners and watchers although the state is unchanged, for a holder whose state is
    // one mutable object.
    void forceNotify()
    {
        checkChangeable();
        if (m_state) {
            applyState(m_state, true);
            core().flush();
        }
    }

protected:
    // The holder's own build: computes its state, watching and reading other holders.
    virtual T computeState(Ref& ref) = 0;
    // Called after every applied state.
    virtual void stateApplied() { }

    // A state that a build delivers later (an async result).
    void completeState(T next)
    {
        if (isDisposed()) {
            return;
        }
        applyState(std::make_shared<T>(std::move(next)), false);
        core().flush();
    }

private:
    void performBuild(Ref& ref) final
    {
        std::shared_ptr<const T> next;
        std::exception_ptr error;
        try {
            next = std::make_shared<T>(computeState(ref));
        } catch (...) {
            error = std::current_exception();
        }
        finishBuild();
        if (error) {
            m_state.reset();
            m_error = std::move(error);
            wakeDependents(Edge::state);
        } else {
            applyState(std::move(next), false);
        }
    }

    void applyState(std::shared_ptr<const T> next, bool force)
    {
        if (!force && m_state && *m_state == *next) {
            // Equal by the state's own ==, which may leave fields out: keep the new object
            // (with those fields) but wake nobody.
            m_state = std::move(next);
            return;
        }
        const std::shared_ptr<const T> previous = std::exchange(m_state, next);
        m_error = nullptr;
        if (hasListeners()) {
            // The state replaced is nobody else's once swapped out (readers hold references
            // only, and every state is made here as a mutable object): its value moves to the
            // listeners instead of being copied, which for a long list was the most of a change.
            std::optional<T> previousValue;
            if (previous && previous.use_count() == 1) {
                previousValue.emplace(std::move(const_cast<T&>(*previous)));
            } else if (previous) {
                previousValue.emplace(*previous);
            }
            for (const auto& slot : listenerSnapshot()) {
                if (slot->owner() != this) {
                    continue;
                }
                try {
                    static_cast<const ListenerSlot<T>&>(*slot).call(previousValue, *next);
                } catch (...) {
                    reportCallbackError(std::current_exception());
                }
            }
        }
        wakeDependents(Edge::state);
        stateApplied();
    }

    void checkChangeable() const
    {
        if (isDisposed()) {
            throwDisposed();
        }
        if (isBuilding()) {
            throwChangedWhileBuilding();
        }
    }

    std::shared_ptr<const T> m_state;
    std::exception_ptr m_error;
};

} // namespace internal
} // namespace velmora::state
