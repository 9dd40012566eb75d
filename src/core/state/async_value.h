#pragma once

#include "core/platform_errors.h"

#include <exception>
#include <optional>
#include <utility>

namespace velmora::state {

// The state of an asynchronous holder: loading, a value, or an error. A reload keeps the last
// value (and error) while it is loading, and a failure keeps the last value, so that views can go
// on showing it; `isLoading` and `hasError` tell what the newest outcome is.
template<typename T> class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(std::nullopt, nullptr, true); }
    static AsyncValue data(T value) { return AsyncValue(std::move(value), nullptr, false); }
    // `error` must not be null.
    static AsyncValue failed(std::exception_ptr error)
    {
        return AsyncValue(std::nullopt, std::move(error), false);
    }

    // Loading takes over the previous value and error; an error takes over the previous value
    // when it has none of its own; data stays as it is.
    AsyncValue withPrevious(const AsyncValue& previous) const
    {
        AsyncValue result = *this;
        if (m_loading) {
            result.m_value = previous.m_value;
            result.m_error = previous.m_error;
        } else if (m_error && !m_value) {
            result.m_value = previous.m_value;
        }
        return result;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Loading again after a value or an error.
    bool isRefreshing() const { return m_loading && (hasValue() || hasError()); }

    // The newest value, also while reloading or after a failure; none before the first value.
    const std::optional<T>& value() const { return m_value; }
    // The value; rethrows the error of a failed state, throws StateError while loading without
    // one.
    const T& requireValue() const
    {
        if (m_error && !m_loading) {
            std::rethrow_exception(m_error);
        }
        if (!m_value) {
            throw StateError(QStringLiteral("The value is still loading"));
        }
        return *m_value;
    }
    std::exception_ptr error() const { return m_error; }

    // Calls the callback for the newest outcome: `loading()`, `onError(error)` or `onData(value)`.
    template<typename OnData, typename OnError, typename OnLoading>
    decltype(auto) when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const
    {
        if (m_loading) {
            return std::forward<OnLoading>(onLoading)();
        }
        if (m_error) {
            return std::forward<OnError>(onError)(m_error);
        }
        return std::forward<OnData>(onData)(*m_value);
    }

    // Errors compare by identity (the same thrown object).
    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
    {
        return a.m_loading == b.m_loading && a.m_error == b.m_error && a.m_value == b.m_value;
    }

private:
    AsyncValue(std::optional<T> value, std::exception_ptr error, bool loading)
        : m_value(std::move(value))
        , m_error(std::move(error))
        , m_loading(loading)
    {
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading;
};

} // namespace velmora::state
