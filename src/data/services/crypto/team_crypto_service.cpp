#include "data/services/crypto/team_crypto_service.h"

#include "core/json.h"
#include "core/platform/secure_storage.h"

namespace velmora {

TeamCryptoService::TeamCryptoService(std::shared_ptr<SecureStorage> storage)
    : m_storage(std::move(storage))
{
}

Task<void> TeamCryptoService::clearAllTeamKeys()
{
    try {
        Task<std::optional<QString>> reading = m_storage->read(QStringLiteral("team_kp_index"));
        const std::optional<QString> stored = co_await reading;
        if (!stored) {
            co_return;
        }
        const Json index = Json::parse(stored->toStdString(), nullptr, false);
        if (index.is_array()) {
            for (const Json& id : index) {
                if (!id.is_string()) {
                    continue;
                }
                const QString teamId = QString::fromStdString(id.get<std::string>());
                Task<void> first = m_storage->remove(QStringLiteral("gsk_") + teamId);
                co_await first;
                Task<void> second = m_storage->remove(QStringLiteral("team_kp_") + teamId);
                co_await second;
            }
        }
        Task<void> last = m_storage->remove(QStringLiteral("team_kp_index"));
        co_await last;
    } catch (...) {
        // Sign-out goes on; a leftover sealed key is useless without the DEK.
    }
}

} // namespace velmora
