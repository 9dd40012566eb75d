#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class CryptoService;
class Strategy;
class StrategyEncoderService;
class TeamStrategy;

// Turns a play into the encrypted content of one "team_strategies" row and back. Every share
// and every content update gets a fresh content key, wrapped with the caller's group key, so a
// rotation re-wraps 32-byte keys instead of re-encrypting plays. Content keys are wiped before
// each operation ends, also on failure. Stateless; UI thread.
class TeamSharingService {
public:
    struct Update {
        bool contentChanged = false;
        Json row;
    };

    TeamSharingService(std::shared_ptr<CryptoService> crypto,
        std::shared_ptr<const StrategyEncoderService> encoder);

    // The insert row. TeamSharingException "Failed to encrypt strategy for sharing: ..." for
    // any failure that is not already a team exception.
    // Done before it returns: the play is only read, never copied.
    Task<Json> shareStrategy(const QByteArray& gsk, int64_t gskVersion, const QString& sharedBy,
        const Strategy& strategy, const QString& teamId) const;
    // The update row and whether the payload differs from `previousChecksum` (always, for an
    // empty one). TeamSharingException "Failed to update shared strategy: ...".
    // Done before it returns, like `shareStrategy`.
    Task<Update> updateSharedStrategy(const QByteArray& gsk, int64_t gskVersion,
        const QString& previousChecksum, const Strategy& strategy, const QString& teamId,
        const QString& rowId, const QString& updatedBy) const;
    // TeamSharingException "Failed to decrypt team strategy: ..." (wrong key included).
    Task<Strategy> decryptTeamStrategy(QByteArray gsk, TeamStrategy record) const;
    // Never raises: any failure gives none.
    Task<std::optional<QString>> decryptStrategyName(QByteArray gsk, TeamStrategy record) const;
    // {"wrapped_dek", "dek_wrap_nonce"} of the record's content key under `newGsk`; the
    // underlying failure passes unchanged.
    Task<Json> rewrapStrategyDek(QByteArray newGsk, QByteArray oldGsk, TeamStrategy record) const;

    // The synchronous steps.
    Strategy decryptNow(const QByteArray& gsk, const TeamStrategy& record) const;
    Json rewrapNow(
        const QByteArray& newGsk, const QByteArray& oldGsk, const TeamStrategy& record) const;

    // SHA-256 of the plain payload as 64 lower-case hexadecimal digits.
    static QString contentChecksum(const QByteArray& payload);

private:
    struct Sealed;
    Sealed seal(const QByteArray& gsk, const Strategy& strategy, bool withRowId = false) const;
    QByteArray openPayload(const QByteArray& gsk, const TeamStrategy& record) const;
    QByteArray unwrapDek(const QByteArray& gsk, const TeamStrategy& record) const;

    std::shared_ptr<CryptoService> m_crypto;
    std::shared_ptr<const StrategyEncoderService> m_encoder;
};

} // namespace velmora
