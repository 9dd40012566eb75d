#pragma once

namespace velmora {

// The registration of the application's URL scheme for the current user. Neither call throws:
// a failure leaves the scheme unregistered and the application runs on.
class UrlSchemeRegistrar {
public:
    virtual ~UrlSchemeRegistrar() = default;
    // Writes the registration when it is missing or names another executable.
    virtual void registerScheme() = 0;
    virtual void unregisterScheme() = 0;
};

} // namespace velmora
