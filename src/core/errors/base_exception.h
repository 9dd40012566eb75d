#pragma once

#include "core/errors/error_cause.h"
#include "core/errors/error_kinds.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

// Free-form details of a failure (the offending position, the frame index, the ids involved):
// a JSON object, or nothing. The details are shared between copies and never change.
class ErrorContext {
public:
    ErrorContext() = default;
    // Implicit, so that options read `.context = Json{{"frameIndex", 3}}`.
    ErrorContext(const nlohmann::ordered_json& details); // NOLINT(google-explicit-constructor)

    bool isSet() const { return m_details != nullptr; }
    // The details, or a null JSON value when none were given.
    const nlohmann::ordered_json& details() const;

private:
    std::shared_ptr<const nlohmann::ordered_json> m_details;
};

// The members that every exception's options start with, in this order. Each class's options
// struct is flat so that callers can use designated initializers:
//   throw StorageException(msg, {.code = QStringLiteral("BOX_OPEN_FAILED"),
//                                .cause = ErrorCause::of(e)});
// The class's own fields follow, those of its bases first. Every member has a default
// initializer (so skipped members raise no missing-initializer warning); that is also why each
// struct lives at namespace scope as <Class>Options, with Class::Options naming it. Write the
// context as Json{{"key", value}}: a bare braced pair would become a JSON array.
#define VELMORA_ERROR_BASICS                                                                       \
    std::optional<QString> code {};                                                                \
    std::optional<velmora::ErrorCause> cause {};                                                   \
    std::optional<QString> stackTrace {};                                                          \
    velmora::ErrorContext context { }

// Options of the classes that add no field of their own; also what every constructor hands to
// the root.
struct ErrorOptions {
    VELMORA_ERROR_BASICS;

    template<class Options> static ErrorOptions from(const Options& options)
    {
        return { options.code, options.cause, options.stackTrace, options.context };
    }
    // The same, with `code` when the thrower gave none.
    ErrorOptions withDefaultCode(const char* code) const;
};

// What each class fixes for all its instances.
struct ErrorTraits {
    ErrorSeverity severity;
    ErrorCategory category;
    bool isRecoverable;
};

// The root of every failure that the system raises itself. Severity, category and the
// recoverable flag are fixed by the class. Objects are immutable once built, so one instance
// may be thrown from several places and threads. what() is the UTF-8 of toString().
class AppException : public std::exception {
public:
    const char* what() const noexcept override { return m_what.c_str(); }

    // The class name, as in "type" and "error_type" of the maps.
    QString typeName() const { return QString::fromLatin1(m_typeName); }
    const QString& message() const { return m_message; }
    const std::optional<QString>& code() const { return m_basics.code; }
    const std::optional<ErrorCause>& cause() const { return m_basics.cause; }
    const std::optional<QString>& stackTrace() const { return m_basics.stackTrace; }
    ErrorSeverity severity() const { return m_traits.severity; }
    ErrorCategory category() const { return m_traits.category; }
    const ErrorContext& context() const { return m_basics.context; }
    bool isRecoverable() const { return m_traits.isRecoverable; }

    // "<class>: <message>", followed by " (Code: <code>)" when a code is set.
    QString toString() const;
    // type, message, code, severity, category, is_recoverable, context, timestamp (local time
    // of the call, ISO-8601 without zone).
    nlohmann::ordered_json toJson() const;
    // The error handler's map: the ten base keys, then those of each subclass down to this
    // one; an absent field is present with a null value.
    nlohmann::ordered_json toLogData() const;

protected:
    // `typeName` is the most derived class's name, a string literal.
    AppException(const char* typeName, ErrorTraits traits, QString message, ErrorOptions basics);

    // Each class appends its keys after those of its base (call the base first).
    virtual void appendLogData(nlohmann::ordered_json& data) const;

private:
    void putHead(nlohmann::ordered_json& data, const char* typeKey) const;

    const char* m_typeName;
    ErrorTraits m_traits;
    QString m_message;
    ErrorOptions m_basics;
    std::string m_what;
};

} // namespace velmora
