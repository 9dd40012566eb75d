/*
 * Builds the sign-in branch of the exception family: the public constructors hand a type name, a
 * message and the common options to one protected constructor, which fixes the traits they share.
 * Types with details of their own keep them as members and add them to the log map in
 * appendLogData(), which AppException::toLogData() calls once the common keys are in place.
 */
#include "core/errors/auth_exceptions.h"

#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;

AuthenticationException::AuthenticationException(QString message, Options options)
    : AuthenticationException("AuthenticationException", std::move(message), std::move(options))
{
}

AuthenticationException::AuthenticationException(
    const char* typeName, QString message, ErrorOptions basics)
    : AppException(typeName, { ErrorSeverity::critical, ErrorCategory::security, true },
        std::move(message), std::move(basics))
{
}

// The base is built first, so ErrorOptions::from() reads the options while sessionState is still
// in them; only afterwards is it moved into the member.
SessionException::SessionException(QString message, Options options)
    : AuthenticationException("SessionException", std::move(message), ErrorOptions::from(options))
    , m_sessionState(std::move(options.sessionState))
    , m_wasRevoked(options.wasRevoked)
{
}

void SessionException::appendLogData(Json& data) const
{
    // AuthenticationException has no override of its own, so this reaches AppException's empty
    // one. The call keeps the chain whole if a class in between gains keys.
    AuthenticationException::appendLogData(data);
    data["session_state"] = logValue(m_sessionState);
    data["was_revoked"] = logValue(m_wasRevoked);
}

DeviceAuthorizationException::DeviceAuthorizationException(QString message, Options options)
    : AuthenticationException(
        "DeviceAuthorizationException", std::move(message), ErrorOptions::from(options))
    , m_deviceId(std::move(options.deviceId))
    , m_authMethod(std::move(options.authMethod))
{
}

void DeviceAuthorizationException::appendLogData(Json& data) const
{
    AuthenticationException::appendLogData(data);
    data["device_id_provided"] = m_deviceId.has_value();
    data["auth_method"] = logValue(m_authMethod);
}

TwoFactorException::TwoFactorException(QString message, Options options)
    : AuthenticationException("TwoFactorException", std::move(message), std::move(options))
{
}

void TwoFactorException::appendLogData(Json& data) const
{
    AuthenticationException::appendLogData(data);
    // Qualified because inside the class the plain name finds the member AppException::toJson(),
    // which takes no arguments.
    data["method"] = velmora::toJson(method());
    data["code_expired"] = codeExpired();
}

RecoveryCodeException::RecoveryCodeException(QString message, Options options)
    : AuthenticationException(
        "RecoveryCodeException", std::move(message), ErrorOptions::from(options))
    , m_recoveryOperation(std::move(options.recoveryOperation))
{
}

void RecoveryCodeException::appendLogData(Json& data) const
{
    AuthenticationException::appendLogData(data);
    data["recovery_operation"] = logValue(m_recoveryOperation);
}

BiometricException::BiometricException(QString message, Options options)
    : AuthenticationException("BiometricException", std::move(message), std::move(options))
{
}

} // namespace velmora
