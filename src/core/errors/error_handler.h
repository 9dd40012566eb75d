#pragma once

#include "core/errors/error_kinds.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <functional>
#include <memory>

namespace velmora {

// The texts of the error handler, by key path ("errors.network.connectionError"); `field`
// fills the one parameter of "errors.validation.checkField". The interface-language module
// installs the lookup of the current language; without one the key path itself is answered.
using ErrorTextLookup = std::function<QString(const QString& keyPath, const QString& field)>;
ErrorTextLookup setErrorTextLookup(ErrorTextLookup lookup);

// What the handler made of one error.
struct HandledError {
    QString errorId;
    ErrorCategory category = ErrorCategory::system;
    QString userMessage;
    QStringList recoveryActions;
    std::shared_ptr<const nlohmann::ordered_json> logData;
    QString logLine;
};

// How a foreign error (one not of the AppException family) is classified.
struct ErrorClassification {
    ErrorCategory category;
    ErrorSeverity severity;
    bool isRecoverable;
};

// The one sink for failures nobody else handled. UI thread.
struct ErrorHandler {
    // `error` may be any thrown value; `stackTrace` is logged for foreign errors only.
    static HandledError handleError(std::exception_ptr error, const QString& stackTrace = {});
    // "ERR_<epoch ms>_<counter, at least four digits>", the counter incremented before use.
    static QString nextErrorId();
    static ErrorClassification classify(const QString& errorText);

    // Told of every handled error in every build, unlike the log line, which release builds
    // drop: for whoever must know that a failure was reported. Installs `observer` (empty:
    // none) and returns the previous one.
    using Observer = std::function<void(const HandledError&)>;
    static Observer setObserver(Observer observer);
};

struct UserMessageGenerator {
    static QString generateUserMessage(std::exception_ptr error, ErrorCategory category);
    static QStringList generateRecoveryActions(std::exception_ptr error, ErrorCategory category);
};

} // namespace velmora
