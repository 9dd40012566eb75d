/*
 * Sorts a caught exception by rethrowing it and letting the catch clauses pick its type, then
 * gives a type name, a log text, a user text or a verdict on whether the connection failed.
 * errorText is the common fallback: isTransportError searches it for signatures, and userErrorText
 * classifies it when the type alone does not settle the message. Text from an error's own message
 * passes the readsAsWords filter before userErrorText returns it directly.
 */
#include "core/network/error_text.h"

#include "core/async/timeout_error.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/base_exception.h"
#include "core/errors/error_handler.h"
#include "core/errors/system_exceptions.h"
#include "core/network/socket_exception.h"
#include "core/platform_errors.h"

#include <QRegularExpression>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace velmora {

namespace {

// Drops everything up to the last "::", so "velmora::StateError" becomes "StateError". When
// demangling fails, the raw name takes the same path.
QString demangledName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with free
    // rather than delete.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString text = QString::fromLatin1(status == 0 && name ? name.get() : type.name());
    const qsizetype scope = text.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? text.mid(scope + 2) : text;
}

// Words written for people: no class name of an error, no code in the family's form.
bool readsAsWords(const QString& message)
{
    // Needs at least one character before the suffix: "SocketException" is caught, while a
    // sentence that begins with the plain word "Error" is not.
    static const QRegularExpression typeName(
        QStringLiteral("\\b[A-Z][A-Za-z0-9]*(Exception|Error)\\b"));
    // A class of the code (three or more joined capitalised words) or a call written out.
    static const QRegularExpression codeName(
        QStringLiteral("\\b[A-Z][a-z0-9]+(?:[A-Z][a-z0-9]+){2,}\\b|\\w\\(\\)"));
    // Both patterns are case-sensitive. "NetworkHealthMonitor" and "decide()" are refused as code,
    // while two joined words such as "RetryPolicy" pass.
    return !message.trimmed().isEmpty() && !message.contains(typeName)
        && !message.contains(codeName) && !message.contains(QLatin1String("(Code: "));
}

bool isTransportCause(const AppException& error)
{
    const std::optional<ErrorCause>& cause = error.cause();
    return cause && cause->exception() && isTransportError(cause->exception());
}

} // namespace

std::optional<QString> messageForPeople(const AppException& error)
{
    const QString& message = error.message();
    // A message "Sync failed: no route" with the cause text "no route" gives none. The empty check
    // is needed because every string contains the empty one, which would refuse each message whose
    // cause has no text.
    if (const std::optional<ErrorCause>& cause = error.cause();
        cause && !cause->text().isEmpty() && message.contains(cause->text()))
        return std::nullopt;
    return readsAsWords(message) ? std::optional(message) : std::nullopt;
}

QString errorTypeName(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("Null");
    }
    try {
        // An exception_ptr shows its type only when rethrown. The first matching clause wins, so
        // the specific classes must stay ahead of std::exception.
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.typeName();
    } catch (const TimeoutError&) {
        return QStringLiteral("TimeoutException");
    } catch (const std::exception& e) {
        // std::exception is polymorphic, so typeid on the reference yields the class that was
        // thrown, not the base.
        return demangledName(typeid(e));
    } catch (...) {
        return QStringLiteral("Object");
    }
}

QString errorText(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("null");
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const PlatformError& e) {
        return e.toString();
    } catch (const BackendQueryError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Instance of 'Object'");
    }
}

QString userErrorText(const std::exception_ptr& error)
{
    if (!error)
        return UserMessageGenerator::generateUserMessage(nullptr, ErrorCategory::system);
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        // Tested before the category, so that an error wrapping a lost connection reads as a
        // network failure whatever category it carries.
        if (e.code() == QLatin1String("OFFLINE") || isTransportCause(e))
            return UserMessageGenerator::generateUserMessage(error, ErrorCategory::network);
        if (dynamic_cast<const DecodingException*>(&e))
            return UserMessageGenerator::generateUserMessage(nullptr, ErrorCategory::validation);
        // Null replaces the error here, which keeps a message built from another error's text out
        // of the generator's reach. A business message that passes the filter goes on with its
        // error below.
        if (e.category() == ErrorCategory::business && !messageForPeople(e))
            return UserMessageGenerator::generateUserMessage(nullptr, ErrorCategory::business);
        return UserMessageGenerator::generateUserMessage(error, e.category());
    } catch (const StateError& e) {
        // The system's own refusals and waits that ran out say what happened in their message;
        // one that passes on a lost connection's words (a host name among them) reads as that.
        if (isTransportError(error))
            return UserMessageGenerator::generateUserMessage(nullptr, ErrorCategory::network);
        // When the message does not read as words, nothing is returned and control falls out of
        // the try block to the classification by text below.
        if (readsAsWords(e.message()))
            return e.message();
    } catch (const TimeoutError& e) {
        if (readsAsWords(e.message()))
            return e.message();
    } catch (...) {
    }
    // Reached by foreign exceptions and by a StateError or TimeoutError whose message was refused
    // above; the AppException clause returns on each of its paths. Such a time-out still becomes
    // the network message, since isTransportError knows it by type.
    const QString printed = errorText(error);
    const ErrorCategory category
        = isTransportError(error) || printed.contains(QLatin1String("offline"), Qt::CaseInsensitive)
        ? ErrorCategory::network
        : ErrorHandler::classify(printed).category;
    return UserMessageGenerator::generateUserMessage(error, category);
}

bool isTransportError(const std::exception_ptr& error)
{
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const SocketException&) {
        return true;
    } catch (const TimeoutError&) {
        return true;
    } catch (...) {
    }
    // Other types are judged by their printed form. The search is case-sensitive and matches
    // anywhere in the text, so an error that prints "host lookup" from its cause counts too.
    const QString text = errorText(error);
    for (const char* signature : { "SocketException", "timed out", "Connection reset",
             "Connection refused", "Connection closed", "host lookup" }) {
        if (text.contains(QLatin1String(signature))) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
