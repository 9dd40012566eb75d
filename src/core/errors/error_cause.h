#pragma once

#include <QString>

#include <exception>

namespace velmora {

// The foreign error behind a failure: its text form, and the error itself when it was caught
// as an exception. A small value, cheap to copy; it never changes once made.
class ErrorCause {
public:
    // Inside a catch block for `error`, the caught exception is kept as well; elsewhere only
    // its text. The text is toString() for the system's own errors and what() for any other.
    static ErrorCause of(const std::exception& error);
    // A caught exception in flight (from std::current_exception or a coroutine); a thrown value
    // that is not a std::exception is known only as "Unknown error".
    static ErrorCause of(std::exception_ptr error);
    // A foreign error known only by its text.
    static ErrorCause of(QString text);

    const QString& text() const { return m_text; }
    // The caught exception, or null when the cause was made from text alone.
    const std::exception_ptr& exception() const { return m_exception; }

private:
    ErrorCause(QString text, std::exception_ptr exception);

    QString m_text;
    std::exception_ptr m_exception;
};

} // namespace velmora
