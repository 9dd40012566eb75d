#pragma once

#include "data/models/team/member_position_models.h"

#include "core/async/task.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace velmora {

class CryptoService;

// Seals a member's position assignment into its backend row under the team's group key, opens
// such a row, and re-seals one for a key rotation. Stateless; UI thread.
class MemberPositionService {
public:
    explicit MemberPositionService(std::shared_ptr<CryptoService> crypto);

    // "team_id", "user_id", "encrypted_position", "position_nonce", "gsk_version",
    // "assigned_by". TeamSharingException "Failed to encrypt position assignment: ..." on a
    // failure that is not already a team failure.
    Task<Json> buildRow(QString actingUserId, MemberPositionAssignment assignment, QByteArray gsk,
        int64_t gskVersion) const;
    // TeamSharingException "Failed to decrypt position assignment: ..." for a wrong key, a
    // damaged payload or one that does not read.
    Task<MemberPositionAssignment> decrypt(EncryptedMemberPositions row, QByteArray gsk) const;
    // "encrypted_position" and "position_nonce" of the same payload under the new key; errors
    // pass unchanged, and the opened payload is wiped either way.
    Task<std::map<QString, QString>> reencrypt(
        EncryptedMemberPositions row, QByteArray newGsk, QByteArray oldGsk) const;

private:
    std::shared_ptr<CryptoService> m_crypto;
};

} // namespace velmora
