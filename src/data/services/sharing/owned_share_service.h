#pragma once

#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class CloudShareService;
class CryptoService;
class DekFieldSealer;
class KeyManager;
class OwnedShareCloudCodec;
class OwnedShareRepository;
class RemoteOwnedShareRepository;

// Keeps the user's own live links usable after creation: records each new link with both keys
// sealed under the data key (the link key bound to its share id, so it opens only in its own
// record), mirrors the record to the cloud, rebuilds a link to show it again, refreshes the
// shared content after the play was saved, and forgets records. UI thread.
class OwnedShareService {
public:
    struct Parts {
        std::shared_ptr<CloudShareService> cloud {};
        std::shared_ptr<KeyManager> keys {};
        std::shared_ptr<CryptoService> crypto {};
        // The current role's records; none while the storage is not open.
        std::function<OwnedShareRepository*()> local {};
        // The cloud mirror of the records; none while the backend client does not exist.
        std::function<std::shared_ptr<RemoteOwnedShareRepository>()> remote {};
        // The signed-in user; none while signed out.
        std::function<std::optional<QString>()> userId {};
    };

    // A service without parts updates nothing.
    OwnedShareService() = default;
    explicit OwnedShareService(Parts parts);
    virtual ~OwnedShareService();

    // The bound text of a sealed link key: one fixed label and the share id.
    static QString linkKeyBinding(const QString& shareId);

    // Records a new link; "DEK_UNAVAILABLE" while the data key is locked. `contentKey` is wiped.
    Task<OwnedShare> trackOwnedShare(QString shareId, QString linkKeyText,
        std::optional<QString> shareName, QByteArray contentKey, QString strategyId,
        QString strategyName);
    // The record's link, or none (no sealed key, a locked data key, a seal that does not open).
    Task<std::optional<QString>> shareUrlOf(OwnedShare record);
    Task<std::optional<QString>> shareUrlFor(QString shareId);
    // Re-encrypts and uploads the new content of every share of the play; whether any share
    // was updated. A share the backend no longer knows loses its record. Never fails.
    virtual Task<bool> updateCloudShareIfExists(QString strategyId, Strategy strategy);
    // Forgets the local record of a share; never fails.
    Task<void> removeOwnedShare(QString shareId);
    Task<std::vector<OwnedShare>> getAllOwnedSharesByStrategyId(QString strategyId);

private:
    OwnedShareRepository& local() const;
    bool dekAvailable() const;
    Task<bool> isGone(QString shareId);
    // Whether the record's row was written.
    Task<bool> uploadToCloud(OwnedShare record);
    Task<bool> updateOne(OwnedShare record, Strategy strategy);

    Parts m;
    std::shared_ptr<DekFieldSealer> m_sealer;
    std::shared_ptr<OwnedShareCloudCodec> m_codec;
};

} // namespace velmora
