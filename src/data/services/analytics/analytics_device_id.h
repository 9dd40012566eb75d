#pragma once

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {
class SecureStorage;
}

namespace velmora::analytics {

// The installation's analytics id: a random UUID in secure storage, cached once read. A failed
// read counts as no value and a failed write is ignored, so a broken store gives a fresh id
// each run. UI thread.
class AnalyticsDeviceId {
public:
    static inline const QString storageKey = QStringLiteral("velmora_analytics_device_id");

    explicit AnalyticsDeviceId(std::shared_ptr<SecureStorage> storage);

    Task<QString> get();
    // A new id, cached at once and then stored.
    Task<QString> rotate();
    const std::optional<QString>& cached() const { return m_cached; }

private:
    std::shared_ptr<SecureStorage> m_storage;
    std::optional<QString> m_cached;
};

} // namespace velmora::analytics
