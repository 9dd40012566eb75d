#pragma once

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

class BiometricException;
class LocalAuthError;
class LocalAuthentication;

enum class BiometricType { face, fingerprint, iris, strong, weak };

// What the device can do: supported, something enrolled, and the enrolled kinds.
struct BiometricCapability {
    bool deviceSupported = false;
    bool biometricsAvailable = false;
    std::vector<BiometricType> enrolledKinds;

    static BiometricCapability empty() { return {}; }
    friend bool operator==(const BiometricCapability&, const BiometricCapability&) = default;
};

enum class BiometricErrorType {
    passcodeNotSet,
    notEnrolled,
    notAvailable,
    lockout,
    permanentLockout,
    userCanceled,
    userFallback,
    unknown
};

// The only door to the platform's user-presence check. Holds no keys and no state; the
// questions never raise (a failing platform reads as "not available"); the prompt raises only
// BiometricException. UI thread.
class BiometricService {
public:
    explicit BiometricService(std::shared_ptr<LocalAuthentication> platform);

    Task<BiometricCapability> checkCapability();
    Task<bool> canAuthenticate();
    // True when the user passed; false when the prompt was refused or dismissed.
    Task<bool> authenticate(QString reason);

    static BiometricErrorType errorTypeOf(const LocalAuthError& error);
    static BiometricException handleLocalAuthException(const LocalAuthError& error);
    // Kinds the platform names that this system does not know are dropped.
    static std::vector<BiometricType> mapBiometricTypes(const std::vector<QString>& kinds);

private:
    std::shared_ptr<LocalAuthentication> m_platform;
};

} // namespace velmora
