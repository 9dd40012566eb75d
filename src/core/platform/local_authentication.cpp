#include "core/platform/local_authentication.h"

namespace velmora {

namespace {

// Stands in when the platform installed nothing: no hardware, nothing enrolled.
class NoLocalAuthentication final : public LocalAuthentication {
public:
    Task<bool> canCheckBiometrics() override { return Task<bool>::ready(false); }
    Task<bool> isDeviceSupported() override { return Task<bool>::ready(false); }
    Task<std::vector<QString>> getAvailableBiometrics() override
    {
        return Task<std::vector<QString>>::ready({});
    }
    Task<bool> authenticate(QString, LocalAuthOptions) override
    {
        // Fails instead of answering false, which would read as a check the user did not pass;
        // callers must handle the error.
        return Task<bool>::failed(LocalAuthError(QStringLiteral("notAvailable"), {}));
    }
};

std::shared_ptr<LocalAuthentication>& installed()
{
    static std::shared_ptr<LocalAuthentication> facade;
    return facade;
}

} // namespace

std::shared_ptr<LocalAuthentication> LocalAuthentication::instance()
{
    if (!installed()) {
        installed() = std::make_shared<NoLocalAuthentication>();
    }
    return installed();
}

void LocalAuthentication::setInstance(std::shared_ptr<LocalAuthentication> facade)
{
    installed() = std::move(facade);
}

} // namespace velmora
