/*
 * Shows desktop notifications over the session bus and reports the payload of one that the user
 * opens. initialize() subscribes to the server's signals, show() sends the call and files the
 * payload under the id in the reply, and the signals later look that id up. m_payloads thus holds
 * the notifications that were shown and neither opened nor closed.
 */
#include "platform/dbus_notifications.h"

#include "core/platform_errors.h"
#include "platform/internal/dbus_signal_receiver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace velmora {

namespace {
const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
} // namespace

DbusNotificationFacility::DbusNotificationFacility(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_receiver(std::make_unique<internal::DbusSignalReceiver>())
{
    m_receiver->onAction = [this](uint id, const QString& action) { actionInvoked(id, action); };
    m_receiver->onClosed = [this](uint id) { m_payloads.remove(id); };
}

DbusNotificationFacility::~DbusNotificationFacility() = default;

Task<void> DbusNotificationFacility::initialize()
{
    if (!m_bus.isConnected())
        throw StateError(QStringLiteral("No session bus"));
    // A second call must not connect again, or one click would be delivered twice.
    if (!m_connected) {
        m_connected = m_bus.connect(notificationsService, notificationsPath, notificationsInterface,
                          QStringLiteral("ActionInvoked"), m_receiver.get(),
                          SLOT(actionInvoked(uint, QString)))
            && m_bus.connect(notificationsService, notificationsPath, notificationsInterface,
                QStringLiteral("NotificationClosed"), m_receiver.get(),
                SLOT(notificationClosed(uint, uint)));
        if (!m_connected)
            throw StateError(QStringLiteral("The notification server's signals are not there"));
    }
    co_return;
}

Task<uint32_t> DbusNotificationFacility::show(QString title, QString body, QString payload)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, notificationsInterface, QStringLiteral("Notify"));
    // D-Bus matches argument types strictly, hence the explicit uint and int. Actions are listed
    // as pairs of key and label; the key "default" comes back in ActionInvoked, where
    // actionInvoked compares it.
    call << QStringLiteral("Velmora") << uint(0) << QString() << title << body
         << QStringList { defaultAction, title } << QVariantMap() << int(-1);
    Completer<uint32_t> done;
    // The receiver is both the watcher's parent and the callback's context, so once it is
    // destroyed the callback cannot run on a facility that is gone.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), m_receiver.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_receiver.get(),
        [this, done, watcher, payload = std::move(payload)] {
            // Deleted later because the watcher is still emitting the signal that runs this code.
            watcher->deleteLater();
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
                done.completeError(std::make_exception_ptr(
                    StateError(QStringLiteral("Notify failed: ") + reply.error().name())));
                return;
            }
            // The id is known only from the reply. The payload is stored before the task
            // completes, so code resumed by it finds the notification already on file.
            m_payloads.insert(reply.value(), payload);
            done.complete(reply.value());
        });
    return done.task();
}

void DbusNotificationFacility::actionInvoked(uint id, const QString& action)
{
    const auto found = m_payloads.constFind(id);
    if (found == m_payloads.constEnd() || action != defaultAction)
        return;
    // Copied first, since erasing ends the life of the map's own string. Erasing before opened()
    // means a repeated signal for this id finds nothing, and a handler may show a new notification
    // without disturbing the iterator.
    const QString payload = found.value();
    m_payloads.erase(found);
    opened(payload);
}

} // namespace velmora
