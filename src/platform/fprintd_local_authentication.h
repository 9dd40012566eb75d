#pragma once

#include "core/platform/local_authentication.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace velmora {

// The user-presence check through the fingerprint daemon (fprintd) on the system D-Bus. No
// daemon, no reader or nothing enrolled read as "not available". The daemon shows no prompt:
// while the reader waits, the installed UserPresencePrompt shows the reason and a cancel, which
// stops the check and answers false. UI thread.
class FprintdLocalAuthentication final : public LocalAuthentication {
public:
    // Over the system bus, connected on the first check rather than at start-up.
    FprintdLocalAuthentication();
    // Over `bus` (tests hand in a private one). `userName` empty means the user running the
    // process.
    explicit FprintdLocalAuthentication(QDBusConnection bus, QString userName = {});

    Task<bool> canCheckBiometrics() override;
    Task<bool> isDeviceSupported() override;
    Task<std::vector<QString>> getAvailableBiometrics() override;
    Task<bool> authenticate(QString reason, LocalAuthOptions options) override;

private:
    // The default reader's object path; empty without daemon or reader.
    Task<QString> defaultDevice();

    QDBusConnection& bus();

    std::optional<QDBusConnection> m_bus; // empty until the system bus is first needed
    QString m_userName;
};

} // namespace velmora
