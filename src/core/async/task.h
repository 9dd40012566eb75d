#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

template<typename T> class Task;
template<typename T> class Completer;

namespace detail {

[[noreturn]] void throwTaskNotReady();
[[noreturn]] void throwTaskAlreadyCompleted();
[[noreturn]] void throwInvalidTask();

// The shared result of one asynchronous operation: pending, then a value or an error, once.
// Owned jointly by the Task handles, the coroutine or Completer producing it and the awaiters.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    bool isReady() const noexcept { return m_status != Status::pending; }
    bool hasValue() const noexcept { return m_status == Status::value; }
    bool hasError() const noexcept { return m_status == Status::error; }

    // The error, marking it as seen; null unless failed.
    std::exception_ptr error() noexcept;
    // Fails the task; throws when it already completed.
    void fail(std::exception_ptr error);
    // Fails the task with a StateError because its producer went away without completing it.
    void abandon() noexcept;
    // Queues `continuation` as a microtask once the task completes (at once if it already has).
    void addContinuation(std::function<void()> continuation);

protected:
    ~TaskStateBase();
    void checkPending() const;
    void completeWithValue();
    // Rethrows the error (marking it seen) or throws a StateError while pending.
    void checkValue();

private:
    enum class Status : unsigned char { pending, value, error };
    void settle();

    Status m_status = Status::pending;
    bool m_errorSeen = false;
    std::exception_ptr m_error;
    // Nearly every task has one awaiter: its continuation is kept in place, any further ones
    // after it in the list.
    std::function<void()> m_continuation;
    std::vector<std::function<void()>> m_laterContinuations;
};

template<typename T> class TaskState final : public TaskStateBase {
public:
    template<typename U> void setValue(U&& value)
    {
        checkPending();
        m_value.emplace(std::forward<U>(value));
        completeWithValue();
    }
    const T& value()
    {
        checkValue();
        return *m_value;
    }
    // What an awaiter receives: a copy, or the value itself when nobody else can read it (`sole`)
    // or the type is move-only (await once). Large results (rows, documents) pass up a chain of
    // awaits without a deep copy per step.
    T take(bool sole)
    {
        checkValue();
        if constexpr (std::is_copy_constructible_v<T>) {
            if (!sole) {
                return *m_value;
            }
        }
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
};

template<> class TaskState<void> final : public TaskStateBase {
public:
    void setValue()
    {
        checkPending();
        completeWithValue();
    }
    void value() { checkValue(); }
    void take(bool) { checkValue(); }
};

template<typename T> class PromiseBase {
public:
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase()
    {
        if (!m_state->isReady()) {
            m_state->abandon();
        }
    }

    Task<T> get_return_object() noexcept { return Task<T>(m_state); }
    // Eager: the body runs until its first suspension before the caller gets the Task.
    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame frees itself on completion; the result lives on in the shared state.
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { m_state->fail(std::current_exception()); }

protected:
    std::shared_ptr<TaskState<T>> m_state = std::make_shared<TaskState<T>>();
};

template<typename T> class TaskPromise final : public PromiseBase<T> {
public:
    template<typename U = T>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) { this->m_state->setValue(std::forward<U>(value)); }
};

template<> class TaskPromise<void> final : public PromiseBase<void> {
public:
    void return_void() { m_state->setValue(); }
};

} // namespace detail

// The result of an asynchronous operation, and the return type of coroutines.
//
// A coroutine returning Task<T> starts at once and runs until its first co_await. Awaiting a task
// always suspends; the awaiter resumes as a microtask on the UI thread after the task completes
// (even when it already has), receives its value, or has its exception rethrown. A Task is a cheap
// copyable handle: copies share one result, and dropping every handle of a pending task does not
// stop the work. A task that fails with nobody awaiting it or asking for its result reports the
// error to the unhandled-error handler when its last reference goes.
//
// Coroutine parameters should be taken by value: references dangle once the coroutine suspends.
// UI thread only (use runOffThread for work elsewhere).
template<typename T> class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using ValueType = T;

    // A task with no operation behind it; only isValid() may be asked.
    Task() = default;

    // An already completed task.
    template<typename U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) static Task ready(U&& value)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->setValue(std::forward<U>(value));
        return Task(std::move(state));
    }
    static Task ready() requires std::is_void_v<T>
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->setValue();
        return Task(std::move(state));
    }
    // An already failed task.
    static Task failed(std::exception_ptr error)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->fail(std::move(error));
        return Task(std::move(state));
    }
    template<typename E>
    requires std::is_base_of_v<std::exception, E>
    static Task failed(E error) { return failed(std::make_exception_ptr(std::move(error))); }

    bool isValid() const noexcept { return m_state != nullptr; }
    // Completed, with a value or an error.
    bool isReady() const { return state().isReady(); }
    bool hasValue() const { return state().hasValue(); }
    bool hasError() const { return state().hasError(); }

    // The value (const T& or void); rethrows the task's error; throws StateError while pending.
    decltype(auto) result() const { return state().value(); }
    // The error of a failed task, null otherwise.
    std::exception_ptr error() const { return state().error(); }

    // Calls `callback` with this task as a microtask once it completes, for code that cannot await.
    // Asking the task for its result or error inside the callback marks an error as handled.
    // The callback's task is the only handle the continuation keeps, so `std::move(done).take()`
    // there moves the value out when no other handle is left.
    void then(std::function<void(Task)> callback) const
    {
        auto keep = m_state;
        state().addContinuation([keep = std::move(keep), callback = std::move(callback)]() mutable {
            callback(Task(std::move(keep)));
        });
    }

    // The value, moved out when this is the last handle of the task (nobody else can read it
    // again), a copy otherwise; rethrows the task's error; throws StateError while pending.
    T take() && requires(!std::is_void_v<T>)
    {
        const bool sole = m_state.use_count() == 1;
        return state().take(sole);
    }

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<detail::TaskState<T>> state, bool fromTemporary)
            : m_state(std::move(state))
            , m_fromTemporary(fromTemporary)
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            m_state->addContinuation([awaiting] { awaiting.resume(); });
        }
        // A task awaited as a temporary whose state nobody else holds any more hands its value
        // over; one awaited by name keeps it for later reads.
        decltype(auto) await_resume()
        {
            return m_state->take(m_fromTemporary && m_state.use_count() == 1);
        }

    private:
        std::shared_ptr<detail::TaskState<T>> m_state;
        bool m_fromTemporary;
    };

    Awaiter operator co_await() const&
    {
        state();
        return Awaiter(m_state, false);
    }
    Awaiter operator co_await() &&
    {
        state();
        return Awaiter(std::move(m_state), true);
    }

    // True when both handles share one operation.
    friend bool operator==(const Task& a, const Task& b) noexcept { return a.m_state == b.m_state; }

private:
    friend class detail::PromiseBase<T>;
    friend class Completer<T>;

    explicit Task(std::shared_ptr<detail::TaskState<T>> state)
        : m_state(std::move(state))
    {
    }
    detail::TaskState<T>& state() const
    {
        if (!m_state) {
            detail::throwInvalidTask();
        }
        return *m_state;
    }

    std::shared_ptr<detail::TaskState<T>> m_state;
};

// Completes a Task from code that is not a coroutine: timer callbacks, network replies, signals.
// Copies share one task. When the last copy goes without completing it, the task fails with a
// StateError so that its awaiters are not left hanging. A coroutine awaiting the task must not
// keep a copy of its completer: the two would keep each other alive. UI thread only.
template<typename T> class Completer {
public:
    Completer()
        : m_core(std::make_shared<Core>())
    {
    }

    Task<T> task() const { return Task<T>(core().state); }
    bool isCompleted() const { return core().state->isReady(); }

    // Completes the task; throws StateError when it already completed.
    template<typename U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) void complete(U&& value) const
    {
        core().state->setValue(std::forward<U>(value));
    }
    void complete() const requires std::is_void_v<T> { core().state->setValue(); }
    // Fails the task; throws StateError when it already completed.
    void completeError(std::exception_ptr error) const { core().state->fail(std::move(error)); }
    template<typename E>
    requires std::is_base_of_v<std::exception, E>
    void completeError(E error) const { completeError(std::make_exception_ptr(std::move(error))); }

private:
    struct Core {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        Core() = default;
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        ~Core()
        {
            if (!state->isReady()) {
                state->abandon();
            }
        }
    };
    Core& core() const
    {
        if (!m_core) {
            detail::throwInvalidTask();
        }
        return *m_core;
    }

    std::shared_ptr<Core> m_core;
};

} // namespace velmora
