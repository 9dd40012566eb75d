#include "core/async/task.h"

#include "core/async/microtask_queue.h"
#include "core/async/unhandled_error.h"
#include "core/platform_errors.h"

namespace velmora::detail {

void throwTaskNotReady()
{
    throw StateError(QStringLiteral("Task has not completed yet"));
}

void throwTaskAlreadyCompleted()
{
    throw StateError(QStringLiteral("Future already completed"));
}

void throwInvalidTask()
{
    throw StateError(QStringLiteral("Task has no operation behind it"));
}

TaskStateBase::~TaskStateBase()
{
    if (m_status == Status::error && !m_errorSeen) {
        reportUnhandledError(m_error);
    }
}

std::exception_ptr TaskStateBase::error() noexcept
{
    m_errorSeen = true;
    return m_error;
}

void TaskStateBase::fail(std::exception_ptr error)
{
    checkPending();
    m_error = error
        ? std::move(error)
        : std::make_exception_ptr(StateError(QStringLiteral("Task failed without an error")));
    m_status = Status::error;
    settle();
}

void TaskStateBase::abandon() noexcept
{
    if (isReady()) {
        return;
    }
    m_error = std::make_exception_ptr(
        StateError(QStringLiteral("Task was abandoned before it completed")));
    m_status = Status::error;
    // Whoever waits hears of it (and a coroutine that fails by it reports as any failure does);
    // by itself a producer going away at teardown is no error anybody could handle.
    m_errorSeen = true;
    settle();
}

void TaskStateBase::addContinuation(std::function<void()> continuation)
{
    if (isReady()) {
        scheduleMicrotask(std::move(continuation));
    } else if (!m_continuation) {
        m_continuation = std::move(continuation);
    } else {
        m_laterContinuations.push_back(std::move(continuation));
    }
}

void TaskStateBase::checkPending() const
{
    if (isReady()) {
        throwTaskAlreadyCompleted();
    }
}

void TaskStateBase::completeWithValue()
{
    m_status = Status::value;
    settle();
}

void TaskStateBase::checkValue()
{
    if (m_status == Status::pending) {
        throwTaskNotReady();
    }
    if (m_status == Status::error) {
        m_errorSeen = true;
        std::rethrow_exception(m_error);
    }
}

void TaskStateBase::settle()
{
    // Awaiters never resume inside the code that completed the task; they resume in the order
    // they came.
    auto first = std::move(m_continuation);
    m_continuation = nullptr;
    auto later = std::move(m_laterContinuations);
    m_laterContinuations.clear();
    if (first) {
        scheduleMicrotask(std::move(first));
    }
    for (auto& continuation : later) {
        scheduleMicrotask(std::move(continuation));
    }
}

} // namespace velmora::detail
