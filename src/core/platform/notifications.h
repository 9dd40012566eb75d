#pragma once

#include "core/async/task.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

// The data map of a push message: texts by key ("type", "plan_id" ...).
using NotificationData = QMap<QString, QString>;

// The operating system's local notifications. UI thread.
class NotificationFacility {
public:
    virtual ~NotificationFacility() = default;
    // Readies the facility; fails when it is not there.
    virtual Task<void> initialize() = 0;
    // Shows one notification opening with `action` "default"; the id the system gave it.
    virtual Task<uint32_t> show(QString title, QString body, QString payload) = 0;
    // Called with the payload of a notification the user opened.
    void onOpened(std::function<void(const QString& payload)> handler)
    {
        m_onOpened = std::move(handler);
    }

protected:
    void opened(const QString& payload) const
    {
        if (m_onOpened)
            m_onOpened(payload);
    }

private:
    std::function<void(const QString& payload)> m_onOpened;
};

// One push message: its data and, when it has one, its notification part.
struct PushMessage {
    NotificationData data;
    bool hasNotification = false;
    QString title {};
    QString body {};
};

// The platform's push-messaging service: permission, tokens and delivered messages. UI thread.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    // Whether the user lets the application notify.
    virtual Task<bool> requestPermission() = 0;
    // The current push token, or none.
    virtual Task<std::optional<QString>> token() = 0;
    // The message whose notification started the application, or none.
    virtual Task<std::optional<PushMessage>> initialMessage() = 0;

    struct Listeners {
        std::function<void(const PushMessage&)> foreground;
        std::function<void(const PushMessage&)> opened;
        std::function<void(const QString& token)> tokenRefreshed;
    };
    // Replaces the listeners of delivered messages and token refreshes.
    virtual void listen(Listeners listeners) = 0;
};

// Push messaging where no push provider exists (this platform): permission is denied, so the
// push set-up ends quietly and the application works without push.
class NoPushMessaging final : public PushMessaging {
public:
    Task<bool> requestPermission() override { return Task<bool>::ready(false); }
    Task<std::optional<QString>> token() override
    {
        return Task<std::optional<QString>>::ready(std::nullopt);
    }
    Task<std::optional<PushMessage>> initialMessage() override
    {
        return Task<std::optional<PushMessage>>::ready(std::nullopt);
    }
    void listen(Listeners) override { }
};

} // namespace velmora
