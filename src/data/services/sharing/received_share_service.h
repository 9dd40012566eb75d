#pragma once

#include "data/models/sharing/received_share_models.h"
#include "data/models/strategy.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BoxStrategyRepository;
class CloudShareService;
class CryptoService;
class DekFieldSealer;
class KeyManager;
class ReceivedShareRepository;
class RemoteReceivedShareRepository;

// Keeps the plays a user received through live links: a static copy (no account) or a live copy
// whose link key stays sealed under the data key, so it follows the owner's changes by checksum.
// Copies are the recipient's own plays: never the sender's owner stamp. Failures are
// ShareException; nothing is rolled back. UI thread.
class ReceivedShareService {
public:
    struct Parts {
        std::shared_ptr<CloudShareService> cloud {};
        std::shared_ptr<KeyManager> keys {};
        std::shared_ptr<CryptoService> crypto {};
        ReceivedShareRepository* local = nullptr; // the current role's records
        BoxStrategyRepository* strategies = nullptr; // the current role's plays
        std::shared_ptr<RemoteReceivedShareRepository> remote {};
        std::function<std::optional<QString>()> userId {};
        // What keeps `local` and `strategies` alive as long as the service.
        std::shared_ptr<const void> owner {};
    };

    explicit ReceivedShareService(Parts parts);
    ~ReceivedShareService();

    Task<ReceivedShare> importShareAnonymous(
        QString shareId, std::optional<QString> shareName, Strategy strategy);
    // `linkKey` (32 bytes) is wiped before this returns.
    Task<ReceivedShare> importShareAuthenticated(
        QString shareId, QByteArray linkKey, std::optional<QString> shareName, Strategy strategy);
    // Never fails.
    Task<ShareUpdateResult> checkForUpdates(ReceivedShare share);
    // The updated local copy.
    Task<Strategy> applyUpdate(ReceivedShare share);
    // Removes the row, trashes the copy and deletes the record, each step whatever the one
    // before did. Never fails.
    Task<void> handleTerminalShareStatus(ReceivedShare share);
    // `linkKey` is wiped unless the record was already live.
    Task<ReceivedShare> upgradeToLiveUpdating(ReceivedShare share, QByteArray linkKey);

private:
    Strategy copyOf(const Strategy& retrieved, const QString& shareId,
        const std::optional<QString>& shareName, bool isStatic) const;
    Task<ReceivedShare> importCopy(
        QString shareId, std::optional<QString> shareName, Strategy strategy, QByteArray* linkKey);

    Parts m;
    std::shared_ptr<DekFieldSealer> m_sealer;
};

} // namespace velmora
