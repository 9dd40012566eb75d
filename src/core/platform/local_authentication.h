#pragma once

#include "core/async/task.h"

#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// How the user-presence prompt behaves.
struct LocalAuthOptions {
    bool biometricOnly = false; // the device credential is accepted too
    bool useErrorDialogs = false; // the platform shows no error dialogs of its own
    bool stickyAuth = true; // the prompt survives the application leaving the foreground
    bool sensitiveTransaction = false;
};

// A failure of the platform's user-presence check. `code` names its kind: "passcodeNotSet",
// "notEnrolled", "notAvailable", "lockout", "permanentLockout", "userCanceled",
// "userFallback", or another platform code; `message` may be empty.
class LocalAuthError : public std::exception {
public:
    LocalAuthError(QString code, QString message)
        : m_code(std::move(code))
        , m_message(std::move(message))
        , m_what((m_code + QStringLiteral(": ") + m_message).toStdString())
    {
    }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

// The operating system's local user-presence check (on Linux: the fingerprint daemon). Kinds
// are "face", "fingerprint", "iris", "strong" or "weak". Failures are LocalAuthError. UI thread.
class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;

    // Whether biometric hardware is present and usable.
    virtual Task<bool> canCheckBiometrics() = 0;
    // Whether the device supports local authentication at all.
    virtual Task<bool> isDeviceSupported() = 0;
    virtual Task<std::vector<QString>> getAvailableBiometrics() = 0;
    // True when the user passed, false when the check was refused or dismissed.
    virtual Task<bool> authenticate(QString reason, LocalAuthOptions options) = 0;

    // The process's facade; the platform installs one at start-up. Without one every question
    // answers no.
    static std::shared_ptr<LocalAuthentication> instance();
    static void setInstance(std::shared_ptr<LocalAuthentication> facade);
};

} // namespace velmora
