#pragma once

#include <optional>
#include <utility>

namespace velmora {

// The argument of a copyWith for an optional field: left out keeps the current value, an
// explicit empty value (CopyArg<T>::clear() or std::nullopt) clears it, a value sets it.
template<typename T> class CopyArg {
public:
    CopyArg() = default; // keep
    CopyArg(std::nullopt_t)
        : m_state(State::clear)
    {
    }
    CopyArg(T value)
        : m_state(State::set)
        , m_value(std::move(value))
    {
    }
    template<typename U>
    requires std::is_constructible_v<T, U&&> &&(!std::is_same_v<std::decay_t<U>, T>)&&(
        !std::is_same_v<std::decay_t<U>, std::nullopt_t>)&&(!std::is_same_v<std::decay_t<U>,
                                                            CopyArg>)CopyArg(U&& value)
        : m_state(State::set)
        , m_value(T(std::forward<U>(value)))
    {
    }
    static CopyArg clear() { return CopyArg(std::nullopt); }

    bool isKeep() const { return m_state == State::keep; }
    bool isClear() const { return m_state == State::clear; }
    bool isSet() const { return m_state == State::set; }

    // The field's new value given its current one.
    std::optional<T> apply(const std::optional<T>& current) const
    {
        switch (m_state) {
        case State::keep:
            return current;
        case State::clear:
            return std::nullopt;
        case State::set:
            return m_value;
        }
        return current;
    }

private:
    enum class State { keep, clear, set };
    State m_state = State::keep;
    std::optional<T> m_value;
};

} // namespace velmora
