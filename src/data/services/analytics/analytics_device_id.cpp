#include "data/services/analytics/analytics_device_id.h"

#include "core/ids.h"
#include "core/platform/secure_storage.h"

namespace velmora::analytics {

AnalyticsDeviceId::AnalyticsDeviceId(std::shared_ptr<SecureStorage> storage)
    : m_storage(std::move(storage))
{
}

Task<QString> AnalyticsDeviceId::get()
{
    if (m_cached)
        co_return *m_cached;
    std::optional<QString> stored;
    try {
        if (m_storage)
            stored = co_await m_storage->read(storageKey);
    } catch (...) {
        stored.reset();
    }
    if (m_cached)
        co_return *m_cached;
    if (!stored || stored->isEmpty())
        co_return co_await rotate();
    m_cached = *stored;
    co_return *stored;
}

Task<QString> AnalyticsDeviceId::rotate()
{
    const QString id = randomUuidV4();
    m_cached = id;
    try {
        if (m_storage)
            co_await m_storage->write(storageKey, id);
    } catch (...) {
    }
    co_return id;
}

} // namespace velmora::analytics
