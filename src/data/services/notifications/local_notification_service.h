#pragma once

#include "core/async/task.h"
#include "core/platform/notifications.h"

#include <functional>
#include <memory>

namespace velmora {

// The local notifications of this run: readies the system's facility once, shows one
// notification per foreground push message (each with an id of its own from the counter) and
// hands the data of an opened one to the tap handler. The payload of a notification is its data
// map as JSON text. UI thread.
class LocalNotificationService {
public:
    using TapHandler = std::function<void(const NotificationData&)>;

    explicit LocalNotificationService(std::shared_ptr<NotificationFacility> facility);

    Task<void> initialize();
    // Shows `message`'s notification part with its data as the payload; the id it was given.
    Task<int64_t> show(PushMessage message);
    void setTapHandler(TapHandler handler) { m_onTap = std::move(handler); }

    // The data of a payload; an unreadable payload or a value that is no text is left out.
    static NotificationData dataOf(const QString& payload);
    static QString payloadOf(const NotificationData& data);

    bool isInitialized() const { return m_initialized; }
    int64_t counter() const { return m_counter; }

private:
    std::shared_ptr<NotificationFacility> m_facility;
    TapHandler m_onTap;
    bool m_initialized = false;
    int64_t m_counter = 0;
};

} // namespace velmora
