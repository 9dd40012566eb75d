#pragma once

#include "core/errors/base_exception.h"

namespace velmora {

// Sign-in and account failures (severity critical, category security, recoverable). The code
// is the system's own or that of the authentication service; often there is none.
class AuthenticationException : public AppException {
public:
    using Options = ErrorOptions;
    explicit AuthenticationException(QString message, Options options = {});

protected:
    AuthenticationException(const char* typeName, QString message, ErrorOptions basics);
};

struct SessionExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> sessionState {}; // such as "no_user"
    std::optional<bool> wasRevoked {};
};

// The session is missing, expired or revoked.
class SessionException : public AuthenticationException {
public:
    using Options = SessionExceptionOptions;
    explicit SessionException(QString message, Options options = {});

    const std::optional<QString>& sessionState() const { return m_sessionState; }
    const std::optional<bool>& wasRevoked() const { return m_wasRevoked; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_sessionState;
    std::optional<bool> m_wasRevoked;
};

struct DeviceAuthorizationExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> deviceId {};
    // "create_request", "submit", "approve", "reject", "complete" or "decrypt"
    std::optional<QString> authMethod {};
};

// A step of authorising a new device failed. The device id is kept for diagnosis but never
// logged: the log map says only whether it was given.
class DeviceAuthorizationException : public AuthenticationException {
public:
    using Options = DeviceAuthorizationExceptionOptions;
    explicit DeviceAuthorizationException(QString message, Options options = {});

    const std::optional<QString>& deviceId() const { return m_deviceId; }
    const std::optional<QString>& authMethod() const { return m_authMethod; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_deviceId;
    std::optional<QString> m_authMethod;
};

// The second factor failed; the method is always "totp" and the code never counts as expired.
class TwoFactorException : public AuthenticationException {
public:
    using Options = ErrorOptions;
    explicit TwoFactorException(QString message, Options options = {});

    QString method() const { return QStringLiteral("totp"); }
    bool codeExpired() const { return false; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;
};

struct RecoveryCodeExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> recoveryOperation {};
};

class RecoveryCodeException : public AuthenticationException {
public:
    using Options = RecoveryCodeExceptionOptions;
    explicit RecoveryCodeException(QString message, Options options = {});

    const std::optional<QString>& recoveryOperation() const { return m_recoveryOperation; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_recoveryOperation;
};

// The biometric check failed; the code is the name of its error kind (such as "userCanceled").
class BiometricException : public AuthenticationException {
public:
    using Options = ErrorOptions;
    explicit BiometricException(QString message, Options options = {});
};

} // namespace velmora
