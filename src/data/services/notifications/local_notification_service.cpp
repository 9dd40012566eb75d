#include "data/services/notifications/local_notification_service.h"

#include <nlohmann/json.hpp>

namespace velmora {

LocalNotificationService::LocalNotificationService(std::shared_ptr<NotificationFacility> facility)
    : m_facility(std::move(facility))
{
    m_facility->onOpened([this](const QString& payload) {
        if (m_onTap)
            m_onTap(dataOf(payload));
    });
}

Task<void> LocalNotificationService::initialize()
{
    if (m_initialized)
        co_return;
    Task<void> readying = m_facility->initialize();
    co_await readying;
    m_initialized = true;
}

Task<int64_t> LocalNotificationService::show(PushMessage message)
{
    Task<void> readying = initialize();
    co_await readying;
    const int64_t id = ++m_counter;
    Task<uint32_t> shown = m_facility->show(message.title, message.body, payloadOf(message.data));
    co_await shown;
    co_return id;
}

NotificationData LocalNotificationService::dataOf(const QString& payload)
{
    NotificationData data;
    const nlohmann::json parsed = nlohmann::json::parse(payload.toStdString(), nullptr, false);
    if (!parsed.is_object())
        return data;
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string())
            data.insert(
                QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return data;
}

QString LocalNotificationService::payloadOf(const NotificationData& data)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        json[it.key().toStdString()] = it.value().toStdString();
    return QString::fromStdString(json.dump());
}

} // namespace velmora
