#include "data/services/notifications/fcm_service.h"

#include "data/network/executor/repository_runner.h"
#include "data/services/device_id_service.h"
#include "data/services/notifications/local_notification_service.h"

#include <QLocale>

namespace velmora {

namespace {

// The backend tells the platforms' tokens apart by this value; it knows no other.
constexpr const char* pushPlatform = "android";

Task<void> swallowed(Task<void> work)
{
    try {
        co_await work;
    } catch (...) {
    }
}

} // namespace

FcmService::FcmService(std::shared_ptr<PushTokenBackend> backend,
    std::shared_ptr<DeviceIdService> deviceIds, std::shared_ptr<RequestExecutor> executor,
    std::shared_ptr<PushMessaging> push, std::shared_ptr<LocalNotificationService> local)
    : m_backend(std::move(backend))
    , m_deviceIds(std::move(deviceIds))
    , m_executor(std::move(executor))
    , m_push(std::move(push))
    , m_local(std::move(local))
{
}

FcmService::~FcmService()
{
    *m_alive = false;
    m_push->listen({});
    m_local->setTapHandler({});
}

void FcmService::tap(const NotificationData& data) const
{
    if (m_onTap)
        m_onTap(data);
}

Task<void> FcmService::install()
{
    Task<bool> asking = m_push->requestPermission();
    if (!co_await asking)
        co_return;
    Task<void> readying = m_local->initialize();
    co_await readying;
    m_local->setTapHandler([this](const NotificationData& data) { tap(data); });
    const std::weak_ptr<bool> alive = m_alive;
    m_push->listen({ .foreground =
                         [this, alive](const PushMessage& message) {
                             if (alive.expired() || !message.hasNotification)
                                 return;
                             swallowed([](std::shared_ptr<LocalNotificationService> local,
                                           PushMessage message) -> Task<void> {
                                 Task<int64_t> shown = local->show(std::move(message));
                                 co_await shown;
                             }(m_local, message));
                         },
        .opened =
            [this, alive](const PushMessage& message) {
                if (!alive.expired())
                    tap(message.data);
            },
        .tokenRefreshed =
            [this, alive](const QString& token) {
                if (!alive.expired())
                    registerToken(token);
            } });
    Task<std::optional<PushMessage>> starting = m_push->initialMessage();
    const std::optional<PushMessage> initial = co_await starting;
    if (initial && m_onTap)
        tap(initial->data);
    m_initialized = true;
}

Task<void> FcmService::initialize()
{
    try {
        if (!m_backend->hasSession())
            co_return;
        if (!m_initialized) {
            if (!m_installing)
                m_installing = install();
            const Task<void> installing = *m_installing;
            try {
                co_await installing;
            } catch (...) {
                m_installing.reset();
                throw;
            }
            m_installing.reset();
            if (!m_initialized)
                co_return; // permission denied; the next run asks again
        }
        Task<std::optional<QString>> asking = m_push->token();
        const std::optional<QString> token = co_await asking;
        if (token) {
            Task<void> registering = registerToken(*token);
            co_await registering;
        }
    } catch (...) {
    }
}

Task<void> FcmService::registerToken(QString token)
{
    try {
        if (!m_backend->userId())
            co_return;
        Task<QString> reading = m_deviceIds->getDeviceId();
        const QString deviceId = co_await reading;
        Json params = Json::object();
        params["p_device_id"] = deviceId.toStdString();
        params["p_fcm_token"] = token.toStdString();
        params["p_platform"] = pushPlatform;
        params["p_locale"] = QLocale::system().bcp47Name().toStdString();
        const RepositoryRunner runner(m_executor);
        const std::shared_ptr<PushTokenBackend> backend = m_backend;
        Task<bool> call = runner.run<bool>(
            [backend, params]() -> Task<bool> {
                return [](std::shared_ptr<PushTokenBackend> backend, Json params) -> Task<bool> {
                    Task<void> registered = backend->registerDeviceToken(std::move(params));
                    co_await registered;
                    co_return true;
                }(backend, params);
            },
            QStringLiteral("fcm.registerToken"), { .direction = QStringLiteral("upload") });
        co_await call;
    } catch (...) {
    }
}

Task<void> FcmService::removeToken()
{
    try {
        const std::optional<QString> user = m_backend->userId();
        if (!user)
            co_return;
        Task<QString> reading = m_deviceIds->getDeviceId();
        const QString deviceId = co_await reading;
        const RepositoryRunner runner(m_executor);
        const std::shared_ptr<PushTokenBackend> backend = m_backend;
        Task<bool> call = runner.run<bool>(
            [backend, user = *user, deviceId]() -> Task<bool> {
                return [](std::shared_ptr<PushTokenBackend> backend, QString user,
                           QString device) -> Task<bool> {
                    Task<void> removed
                        = backend->removeDeviceToken(std::move(user), std::move(device));
                    co_await removed;
                    co_return true;
                }(backend, user, deviceId);
            },
            QStringLiteral("fcm.removeToken"), { .direction = QStringLiteral("upload") });
        co_await call;
    } catch (...) {
    }
}

} // namespace velmora
