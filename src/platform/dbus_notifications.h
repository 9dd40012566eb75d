#pragma once

#include "core/platform/notifications.h"

#include <QDBusConnection>
#include <QHash>

#include <memory>

namespace velmora {

namespace internal {
class DbusSignalReceiver;
}

// Local notifications through the desktop's notification server (org.freedesktop.Notifications
// on the session bus): each one is sent as "Velmora" with the action "default", and the id the
// server returns is kept with its payload until the user opens or closes it. UI thread.
class DbusNotificationFacility final : public NotificationFacility {
public:
    // `bus` is the session bus unless a test gives its own.
    explicit DbusNotificationFacility(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DbusNotificationFacility() override;

    // Fails when the bus or the notification server is not there.
    Task<void> initialize() override;
    Task<uint32_t> show(QString title, QString body, QString payload) override;

    // The payloads of the notifications still shown, by the server's id.
    const QHash<uint32_t, QString>& shown() const { return m_payloads; }

private:
    void actionInvoked(uint id, const QString& action);

    QDBusConnection m_bus;
    std::unique_ptr<internal::DbusSignalReceiver> m_receiver;
    bool m_connected = false;
    QHash<uint32_t, QString> m_payloads;
};

} // namespace velmora
