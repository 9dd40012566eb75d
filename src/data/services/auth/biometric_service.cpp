/*
 * Turns the platform's user-presence check into answers and errors the app can show. The
 * capability questions go through checkCapability, which folds a failure into an empty capability,
 * while authenticate lets failures out as BiometricException. One table of error codes drives both
 * the error type and the message, so the two agree on which codes are known.
 */
#include "data/services/auth/biometric_service.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/platform/local_authentication.h"

namespace velmora {

namespace {

const QString kFailed = QStringLiteral("Biometric authentication failed");

struct ErrorRow {
    BiometricErrorType type;
    const char* code;
    const char* message; // null: the platform's own message
};

const ErrorRow kErrorRows[] = {
    { BiometricErrorType::passcodeNotSet, "passcodeNotSet",
        "Please set up a device passcode first" },
    { BiometricErrorType::notEnrolled, "notEnrolled",
        "No biometrics enrolled. Please set up Face ID or fingerprint in device settings" },
    { BiometricErrorType::notAvailable, "notAvailable",
        "Biometric authentication is not available on this device" },
    { BiometricErrorType::lockout, "lockout", "Too many failed attempts. Please try again later" },
    { BiometricErrorType::permanentLockout, "permanentLockout",
        "Biometric authentication is locked. Please use your device passcode" },
    { BiometricErrorType::userCanceled, "userCanceled", "Authentication was canceled by user" },
    { BiometricErrorType::userFallback, "userFallback", nullptr },
};

// Codes match exactly, case included. The result points into the static table, so it outlives the
// call; null means the code has no row.
const ErrorRow* rowOf(const LocalAuthError& error)
{
    for (const ErrorRow& row : kErrorRows) {
        if (error.code() == QLatin1String(row.code)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// A null platform falls back to the process-wide instance, so the other methods can use m_platform
// without testing it.
BiometricService::BiometricService(std::shared_ptr<LocalAuthentication> platform)
    : m_platform(platform ? std::move(platform) : LocalAuthentication::instance())
{
}

Task<BiometricCapability> BiometricService::checkCapability()
{
    try {
        Task<bool> checking = m_platform->canCheckBiometrics();
        const bool canCheck = co_await checking;
        Task<bool> supporting = m_platform->isDeviceSupported();
        const bool supported = co_await supporting;
        // Either "no" gives the empty capability, so deviceSupported also reads false on a
        // supported device whose biometrics cannot be checked. The enrolled kinds are not asked
        // for in that case.
        if (!canCheck || !supported) {
            co_return BiometricCapability::empty();
        }
        Task<std::vector<QString>> listing = m_platform->getAvailableBiometrics();
        const std::vector<BiometricType> kinds = mapBiometricTypes(co_await listing);
        // Availability rests on the mapped kinds: a device listing just unrecognised names reports
        // supported = true and available = false.
        co_return BiometricCapability { true, !kinds.empty(), kinds };
    } catch (...) {
        co_return BiometricCapability::empty();
    }
}

Task<bool> BiometricService::canAuthenticate()
{
    Task<BiometricCapability> checking = checkCapability();
    const BiometricCapability capability = co_await checking;
    co_return capability.deviceSupported&& capability.biometricsAvailable;
}

Task<bool> BiometricService::authenticate(QString reason)
{
    std::exception_ptr failure;
    try {
        Task<bool> prompting = m_platform->authenticate(reason,
            { .biometricOnly = false,
                .useErrorDialogs = false,
                .stickyAuth = true,
                .sensitiveTransaction = false });
        co_return co_await prompting;
    } catch (const LocalAuthError& e) {
        // An exception thrown here is not caught by the catch-all below, so the specific message
        // and code reach the caller unwrapped.
        throw handleLocalAuthException(e);
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures of other kinds get the general text and no code, with the captured exception kept
    // as the cause.
    throw BiometricException(kFailed, { .cause = ErrorCause::of(failure) });
}

BiometricErrorType BiometricService::errorTypeOf(const LocalAuthError& error)
{
    const ErrorRow* row = rowOf(error);
    return row ? row->type : BiometricErrorType::unknown;
}

BiometricException BiometricService::handleLocalAuthException(const LocalAuthError& error)
{
    const ErrorRow* row = rowOf(error);
    QString message;
    if (row && row->message) {
        message = QString::fromLatin1(row->message);
    } else {
        // Reached for unlisted codes and for userFallback, whose row has no text. An empty
        // platform message becomes kFailed, so the user still sees a sentence; the original code
        // is passed on either way.
        message = error.message().isEmpty() ? kFailed : error.message();
    }
    return BiometricException(message, { .code = error.code(), .cause = ErrorCause::of(error) });
}

std::vector<BiometricType> BiometricService::mapBiometricTypes(const std::vector<QString>& kinds)
{
    static const std::pair<const char*, BiometricType> kKinds[] = {
        { "face", BiometricType::face },
        { "fingerprint", BiometricType::fingerprint },
        { "iris", BiometricType::iris },
        { "strong", BiometricType::strong },
        { "weak", BiometricType::weak },
    };
    std::vector<BiometricType> out;
    // Order and duplicates of the input are kept; an empty list gives an empty result.
    for (const QString& kind : kinds) {
        for (const auto& [name, type] : kKinds) {
            if (kind == QLatin1String(name)) {
                out.push_back(type);
            }
        }
    }
    return out;
}

} // namespace velmora
