/*
 * Turns an exception into a HandledError with an id, a user text, recovery hints and a log record,
 * then hands it to the installed observer. handleError first asks whether the exception is an
 * AppException, which brings its own category and log data, or a foreign one, which is described
 * by type and text and classified by keywords. The category then selects text keys, which an
 * installable lookup resolves. The observer, the lookup and the id counter are process-wide and
 * unlocked, so calls must stay on one thread.
 */
#include "core/errors/error_handler.h"

#include "core/date_time.h"
#include "core/errors/app_exception.h"
#include "core/platform_errors.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace velmora {

namespace {

// A function-local static is built on first use, so the slot is ready even for a static
// initialiser elsewhere that installs an observer early. An empty function means nobody is told.
ErrorHandler::Observer& handledErrorObserver()
{
    static ErrorHandler::Observer observer;
    return observer;
}

ErrorTextLookup& lookupSlot()
{
    static ErrorTextLookup lookup;
    return lookup;
}

QString text(const char* keyPath, const QString& field = {})
{
    const QString key = QString::fromLatin1(keyPath);
    if (const ErrorTextLookup& lookup = lookupSlot()) {
        const QString found = lookup(key, field);
        // An empty answer counts as not found and falls through to the key path, so a missing text
        // never leaves a blank message.
        if (!found.isEmpty())
            return found;
    }
    return key;
}

QStringList texts(std::initializer_list<const char*> recoveryKeys)
{
    QStringList out;
    for (const char* key : recoveryKeys)
        out.append(text(key));
    return out;
}

QString demangled(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free, not
    // delete. On failure the pointer is null, which free accepts, and the raw type name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString out = status == 0 && name ? QString::fromUtf8(name) : QString::fromLatin1(type.name());
    std::free(name);
    // Only the part after the last "::" stays: "velmora::PlatformError" becomes "PlatformError".
    const qsizetype colon = out.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? out.mid(colon + 2) : out;
}

struct Foreign {
    QString typeName;
    QString text;
};

// An exception_ptr cannot be inspected directly, so the error is rethrown and sorted by catch
// clause. It must not be null, because rethrowing a null pointer is undefined; handleError covers
// that case itself.
Foreign describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        return { demangled(typeid(e)), e.toString() };
    } catch (const std::exception& e) {
        // Caught by reference, so typeid sees the class really thrown: a std::runtime_error is
        // reported as "runtime_error", not "exception".
        return { demangled(typeid(e)), QString::fromUtf8(e.what()) };
    } catch (...) {
        // Thrown values outside both families, such as an int, carry no text that could be read
        // here.
        return { QStringLiteral("Object"), QStringLiteral("Unknown error") };
    }
}

// Answers with a borrowed pointer, or null for a foreign error. The caller must test `error` for
// null first and keep it alive while using the result.
const AppException* asApp(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return &e; // the exception object lives as long as `error`
    } catch (...) {
        return nullptr;
    }
}

// Subclasses match too: a DekException passes as EncryptionException, a MigrationException as
// StorageException.
template<typename T> bool is(const AppException& e)
{
    return dynamic_cast<const T*>(&e) != nullptr;
}

int g_counter = 0;

} // namespace

// The previous lookup comes back to the caller, who can reinstall it later.
ErrorTextLookup setErrorTextLookup(ErrorTextLookup lookup)
{
    return std::exchange(lookupSlot(), std::move(lookup));
}

QString ErrorHandler::nextErrorId()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                            .count();
    ++g_counter;
    // The division cuts microseconds to milliseconds, and the padding only widens:
    // 1700000000123456 with counter 7 gives "ERR_1700000000123_0007", while counter 10000 keeps
    // its five digits. The counter tells apart ids made within one millisecond.
    return QStringLiteral("ERR_%1_%2")
        .arg(micros / 1000)
        .arg(QString::number(g_counter).rightJustified(4, QLatin1Char('0')));
}

ErrorClassification ErrorHandler::classify(const QString& errorText)
{
    // The marks below are lower case, so the text has to be lowered before the search.
    const QString lower = errorText.toLower();
    const auto any = [&](std::initializer_list<const char*> marks) {
        for (const char* mark : marks) {
            if (lower.contains(QLatin1String(mark)))
                return true;
        }
        return false;
    };
    // The first matching group wins, so the order of the groups matters: "Invalid file format" is
    // storage because "file" is tested before "invalid" and "format", and "Connection timeout
    // while reading file" is network.
    if (any({ "socket", "network", "connection", "timeout" }))
        return { ErrorCategory::network, ErrorSeverity::error, true };
    if (any({ "permission", "file", "directory", "storage" }))
        return { ErrorCategory::storage, ErrorSeverity::error, false };
    if (any({ "format", "invalid", "parse" }))
        return { ErrorCategory::validation, ErrorSeverity::warning, true };
    return { ErrorCategory::system, ErrorSeverity::error, false };
}

ErrorHandler::Observer ErrorHandler::setObserver(Observer observer)
{
    return std::exchange(handledErrorObserver(), std::move(observer));
}

HandledError ErrorHandler::handleError(std::exception_ptr error, const QString& stackTrace)
{
    const DateTime now = DateTime::now();
    HandledError handled;
    handled.errorId = nextErrorId();
    nlohmann::ordered_json log;
    QString typeName;
    QString errorText;
    // `app` points into the exception that the `error` parameter holds, so it stays valid
    // throughout this branch.
    if (const AppException* app = error ? asApp(error) : nullptr) {
        handled.category = app->category();
        log = app->toLogData();
        typeName = app->typeName();
        errorText = app->toString();
    } else {
        // A null pointer becomes the text "null", which matches no mark and so ends as a system
        // error that is not recoverable.
        const Foreign foreign
            = error ? describe(error) : Foreign { QStringLiteral("Null"), QStringLiteral("null") };
        const ErrorClassification kind = classify(foreign.text);
        handled.category = kind.category;
        typeName = foreign.typeName;
        errorText = foreign.text;
        // ordered_json keeps insertion order, so the sequence of these assignments is the order of
        // the keys in the record.
        log["error_type"] = typeName.toStdString();
        log["message"] = errorText.toStdString();
        log["severity"] = name(kind.severity).toStdString();
        log["category"] = name(kind.category).toStdString();
        log["is_recoverable"] = kind.isRecoverable;
        log["original_error"] = errorText.toStdString();
        log["stack_trace"] = stackTrace.toStdString();
        log["timestamp"] = now.toIso8601().toStdString();
    }
    // Added after both branches, so own and foreign errors alike can be found in the log by the id
    // in the HandledError.
    log["error_id"] = handled.errorId.toStdString();
    handled.userMessage = UserMessageGenerator::generateUserMessage(error, handled.category);
    handled.recoveryActions
        = UserMessageGenerator::generateRecoveryActions(error, handled.category);
    // Copies of the HandledError share this one constant record; `log` is moved from and must not
    // be used afterwards.
    handled.logData = std::make_shared<const nlohmann::ordered_json>(std::move(log));
    // The three-argument arg fills all places in one pass, so a "%1" inside the error text is left
    // as it is.
    handled.logLine = QStringLiteral("[%1] %2: %3").arg(handled.errorId, typeName, errorText);
#ifndef NDEBUG
    qWarning().noquote() << handled.logLine;
#endif
    // Runs before handleError returns, with every field of the record already filled.
    if (const Observer& observer = handledErrorObserver())
        observer(handled);
    return handled;
}

QString UserMessageGenerator::generateUserMessage(std::exception_ptr error, ErrorCategory category)
{
    const AppException* app = error ? asApp(error) : nullptr;
    if (!app) {
        // Foreign errors get the general texts. handleError passes only validation, storage,
        // network or system here, the categories classify can give; the others serve direct
        // callers.
        switch (category) {
        case ErrorCategory::validation:
            return text("errors.validation.checkInput");
        case ErrorCategory::storage:
            return text("errors.storage.unableToSaveGeneric");
        case ErrorCategory::network:
            return text("errors.network.checkConnection");
        case ErrorCategory::security:
            return text("errors.security.securityRestart");
        case ErrorCategory::system:
            return text("errors.system.systemError");
        case ErrorCategory::business:
            return text("errors.business.operationFailed");
        case ErrorCategory::performance:
            return text("errors.performance.performanceIssue");
        }
        return text("errors.system.systemError");
    }
    switch (category) {
    case ErrorCategory::validation:
        // The text naming the field needs both a ValidationException and a field; otherwise the
        // general input text is used.
        if (const auto* v = dynamic_cast<const ValidationException*>(app); v && v->field())
            return text("errors.validation.checkField", *v->field());
        return text("errors.validation.checkInput");
    case ErrorCategory::storage:
        // The category alone does not prove the class, so a storage error from outside the
        // StorageException family gets the wider text.
        return is<StorageException>(*app) ? text("errors.storage.unableToSaveStrategy")
                                          : text("errors.storage.unableToSaveData");
    case ErrorCategory::network:
        return text("errors.network.connectionError");
    case ErrorCategory::security:
        if (is<AuthenticationException>(*app))
            return text("errors.security.authFailed");
        // Also covers DekException and KeyDerivationException. SecureStorageException and
        // DeviceSafeLockedException derive directly from AppException and get the general security
        // text.
        if (is<EncryptionException>(*app))
            return text("errors.security.encryptionError");
        return text("errors.security.securityError");
    case ErrorCategory::system:
        return text("errors.system.systemError");
    case ErrorCategory::business:
        // The exception's own message is shown unchanged, without a lookup, so whoever throws a
        // business error writes text for the user.
        return app->message();
    case ErrorCategory::performance:
        return text("errors.performance.performanceIssue");
    }
    return text("errors.system.systemError");
}

QStringList UserMessageGenerator::generateRecoveryActions(
    std::exception_ptr error, ErrorCategory category)
{
    // Only the family matters here, not the exact class: own errors get the fuller lists, foreign
    // ones the short lists below.
    const bool own = error && asApp(error);
    if (own) {
        switch (category) {
        case ErrorCategory::validation:
            return texts({ "errors.recovery.reviewFields", "errors.recovery.correctValues",
                "errors.recovery.trySubmitting" });
        case ErrorCategory::storage:
            return texts({ "errors.recovery.checkStorage", "errors.recovery.closeApps",
                "errors.recovery.tryAgain", "errors.recovery.restartApp" });
        case ErrorCategory::network:
            return texts({ "errors.recovery.checkInternet", "errors.recovery.tryMoments",
                "errors.recovery.switchNetwork" });
        case ErrorCategory::security:
            return texts({ "errors.recovery.restartAppAction", "errors.recovery.signInAgain",
                "errors.recovery.contactSupport" });
        case ErrorCategory::system:
            return texts({ "errors.recovery.restartAppAction", "errors.recovery.restartDevice",
                "errors.recovery.contactSupportContinue" });
        case ErrorCategory::business:
            return texts(
                { "errors.recovery.reviewRequirements", "errors.recovery.tryDifferentParams" });
        case ErrorCategory::performance:
            return texts({ "errors.recovery.closeApps", "errors.recovery.restartAppAction",
                "errors.recovery.restartDevice" });
        }
        // Reached only by a value outside the enumerators, which yields no actions.
        return {};
    }
    switch (category) {
    case ErrorCategory::validation:
        return texts({ "errors.recovery.checkInput", "errors.recovery.tryAgain" });
    case ErrorCategory::storage:
        return texts({ "errors.recovery.checkStorageSpace", "errors.recovery.tryAgain" });
    case ErrorCategory::network:
        return texts({ "errors.recovery.checkInternet", "errors.recovery.tryAgain" });
    case ErrorCategory::business:
        return texts({ "errors.recovery.reviewReqs", "errors.recovery.tryAgain" });
    case ErrorCategory::performance:
        return texts({ "errors.recovery.closeApps", "errors.recovery.restartAppAction" });
    case ErrorCategory::security:
    case ErrorCategory::system:
        return texts({ "errors.recovery.restartAppAction", "errors.recovery.contactSupport" });
    }
    return {};
}

} // namespace velmora
