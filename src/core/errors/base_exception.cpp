/*
 * Provides the root of the exception family and the values it carries: names for severity and
 * category, the cause, the context and the common options. An exception composes its what() text
 * once, when it is constructed, whereas its two JSON maps are built afresh on request. Both maps
 * open with the same keys from putHead(); the log map then adds the cause and stack trace and lets
 * the derived class append its own keys.
 */
#include "core/errors/base_exception.h"

#include "core/date_time.h"
#include "core/errors/internal/exception_support.h"
#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

struct KindNames {
    const char* name;
    const char* displayName;
};

// Rows must follow the order of the enumerators, because namesOf() uses the enumerator's value as
// the index. A new enumerator needs its row at the same position; the category table below works
// the same way.
constexpr KindNames kSeverityNames[] = {
    { "info", "Information" },
    { "warning", "Warning" },
    { "error", "Error" },
    { "critical", "Critical Error" },
    { "fatal", "Fatal Error" },
};

constexpr KindNames kCategoryNames[] = {
    { "validation", "Validation" },
    { "storage", "Storage" },
    { "network", "Network" },
    { "security", "Security" },
    { "system", "System" },
    { "business", "Business Logic" },
    { "performance", "Performance" },
};

const KindNames& namesOf(ErrorSeverity severity)
{
    return kSeverityNames[static_cast<int>(severity)];
}

const KindNames& namesOf(ErrorCategory category)
{
    return kCategoryNames[static_cast<int>(category)];
}

QString timestampNow()
{
    // This is the moment the map is built, not the moment of the throw, so two maps of one
    // exception can carry different times. It is local time, written without a zone.
    return DateTime::now().toIso8601();
}

} // namespace

QString name(ErrorSeverity severity)
{
    return QString::fromLatin1(namesOf(severity).name);
}

QString name(ErrorCategory category)
{
    return QString::fromLatin1(namesOf(category).name);
}

QString displayName(ErrorSeverity severity)
{
    return QString::fromLatin1(namesOf(severity).displayName);
}

QString displayName(ErrorCategory category)
{
    return QString::fromLatin1(namesOf(category).displayName);
}

QString toString(ErrorSeverity severity)
{
    return QStringLiteral("ErrorSeverity.") + name(severity);
}

QString toString(ErrorCategory category)
{
    return QStringLiteral("ErrorCategory.") + name(category);
}

// ---- ErrorCause

ErrorCause::ErrorCause(QString text, std::exception_ptr exception)
    : m_text(std::move(text))
    , m_exception(std::move(exception))
{
}

// The text is taken at once, so the cause stays readable even when the exception itself is not
// kept. Called outside a catch block, where std::current_exception() is null, it yields the text
// alone.
ErrorCause ErrorCause::of(const std::exception& error)
{
    QString text;
    if (const auto* own = dynamic_cast<const AppException*>(&error)) {
        text = own->toString();
    } else if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) {
        text = platform->toString();
    } else {
        text = QString::fromUtf8(error.what());
    }
    // Keep the exception itself only when it is the one being handled right now; a reference
    // to anything else may not outlive this call.
    std::exception_ptr kept;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& caught) {
            // Comparing addresses, not types or texts, tells whether the caller passed the very
            // object being handled. With any other object, even an equal copy, only its text is
            // stored.
            if (&caught == &error) {
                kept = current;
            }
        } catch (...) {
        }
    }
    return ErrorCause(std::move(text), std::move(kept));
}

ErrorCause ErrorCause::of(std::exception_ptr error)
{
    if (!error) {
        return ErrorCause(QStringLiteral("Unknown error"), nullptr);
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        // Runs inside the handler for this very error, so the overload above finds it as the
        // current exception and can keep it along with its text.
        return of(caught);
    } catch (...) {
        // Something thrown that is not a std::exception has no text to read, but the pointer is
        // kept so that it can still be rethrown.
        return ErrorCause(QStringLiteral("Unknown error"), error);
    }
}

ErrorCause ErrorCause::of(QString text)
{
    return ErrorCause(std::move(text), nullptr);
}

// ---- ErrorContext

ErrorContext::ErrorContext(const Json& details)
    : m_details(std::make_shared<const Json>(details))
{
}

const Json& ErrorContext::details() const
{
    // Stands in for a context without details, so callers get a valid reference to a JSON null
    // rather than a null pointer to check.
    static const Json none;
    return m_details ? *m_details : none;
}

ErrorOptions ErrorOptions::withDefaultCode(const char* fallback) const
{
    // Works on a copy: the options it is called on stay unchanged, and a code that is already set
    // wins over the fallback.
    ErrorOptions result = *this;
    if (!result.code) {
        result.code = QString::fromLatin1(fallback);
    }
    return result;
}

// ---- AppException

AppException::AppException(
    const char* typeName, ErrorTraits traits, QString message, ErrorOptions basics)
    : m_typeName(typeName)
    , m_traits(traits)
    , m_message(std::move(message))
    , m_basics(std::move(basics))
    , m_what(toString().toStdString())
{
}

// The constructor calls this to fill m_what, so it may read only members initialised before that
// one. Message "Expired" with code "x1" in a SessionException gives "SessionException: Expired
// (Code: x1)".
QString AppException::toString() const
{
    QString text = typeName() + QStringLiteral(": ") + m_message;
    if (m_basics.code) {
        text += QStringLiteral(" (Code: ") + *m_basics.code + QLatin1Char(')');
    }
    return text;
}

// The keys that both maps open with; only the name of the first differs.
void AppException::putHead(Json& data, const char* typeKey) const
{
    data[typeKey] = velmora::toJson(typeName());
    data["message"] = velmora::toJson(m_message);
    data["code"] = internal::logValue(m_basics.code);
    data["severity"] = velmora::toJson(name(m_traits.severity));
    data["category"] = velmora::toJson(name(m_traits.category));
    data["is_recoverable"] = m_traits.isRecoverable;
}

// Leaves out the cause and the stack trace, which only toLogData() carries.
Json AppException::toJson() const
{
    Json data = Json::object();
    putHead(data, "type");
    data["context"] = m_basics.context.details();
    data["timestamp"] = velmora::toJson(timestampNow());
    return data;
}

Json AppException::toLogData() const
{
    Json data = Json::object();
    putHead(data, "error_type");
    data["original_error"] = m_basics.cause ? velmora::toJson(m_basics.cause->text()) : Json();
    data["stack_trace"] = internal::logValue(m_basics.stackTrace);
    data["context"] = m_basics.context.details();
    data["timestamp"] = velmora::toJson(timestampNow());
    // Comes last, so a derived class that reuses one of the common keys replaces the value set
    // above.
    appendLogData(data);
    return data;
}

// Ends the chain of overrides that call their base first; a type without details of its own needs
// no override.
void AppException::appendLogData(Json& /*data*/) const { }

} // namespace velmora
