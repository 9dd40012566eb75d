#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace velmora {

class CryptoService;
class TeamComment;
struct EncryptedTeamComment;

// Seals thread message bodies under the group key (not deflated) and opens them again.
// Stateless; UI thread.
class TeamCommentService {
public:
    explicit TeamCommentService(std::shared_ptr<CryptoService> crypto);

    // The "team_thread_messages" row to insert; the backend stamps the time.
    // TeamSharingException "Failed to encrypt message: ..." on a failure.
    Task<Json> buildMessageRow(QString authorId, QString body, QByteArray gsk, int64_t gskVersion,
        QString teamId, QString threadId) const;
    // Never fails: a deleted message or one that does not open has no body.
    Task<TeamComment> decrypt(EncryptedTeamComment row, QByteArray gsk) const;
    TeamComment decryptNow(const EncryptedTeamComment& row, const QByteArray& gsk) const;
    // {"id", "body", "nonce"} under `newGsk`. TeamSharingException "Cannot re-key a deleted
    // message <id>" without ciphertext; other failures pass unchanged.
    Task<Json> reencrypt(EncryptedTeamComment row, QByteArray newGsk, QByteArray oldGsk) const;
    Json reencryptNow(
        const EncryptedTeamComment& row, const QByteArray& newGsk, const QByteArray& oldGsk) const;

private:
    std::shared_ptr<CryptoService> m_crypto;
};

} // namespace velmora
