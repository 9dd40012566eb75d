#pragma once

#include "data/models/team/team_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/services/crypto/dek_field_sealer.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The two refusals of an invitation the service raises as TeamInviteExpiredException, by their
// messages: its key is older than the team's (a rotation), or no usable invitation matches it.
inline constexpr char kInviteRotatedMessage[]
    = "This invite link expired when the team key was rotated";
inline constexpr char kInviteInvalidMessage[] = "This invitation is no longer valid";

class CryptoService;
class KeyManager;
class TeamCryptoService;

struct TeamInviteResult {
    TeamInvitation invitation;
    QString inviteUrl; // the https join link
};

struct TeamJoinResult {
    TeamMember member;
};

struct TeamInvitePreview {
    TeamRole role = TeamRole::player;
    QString teamName;
};

// Join links of a team: a 32-byte random token that only the link carries (in its fragment);
// the backend keeps the token's hash and the group key wrapped under a key derived from the
// token, and the creator keeps the token sealed with the data key, bound to the invitation, to
// show the link again. Creating, previewing and joining raise only team exceptions. UI thread.
class TeamInviteService : public RepositoryRunner {
public:
    TeamInviteService(std::shared_ptr<CryptoService> crypto,
        std::shared_ptr<RequestExecutor> executor, std::shared_ptr<KeyManager> keys,
        RemoteBackend backend, std::shared_ptr<TeamCryptoService> teamCrypto);
    virtual ~TeamInviteService() = default;

    virtual Task<TeamInviteResult> createInvitation(QString teamId, QByteArray gsk,
        int64_t gskVersion, TeamRole role, int64_t maxUses, std::chrono::milliseconds lifetime);
    static QString buildInviteUrl(const QString& teamId, const QByteArray& token);
    static QString buildInviteDeepLink(const QString& teamId, const QByteArray& token);
    // Neither revoked nor expired, newest first; used-up ones included (see isOpenAt). Once
    // `wanted` says no, no further attempt is sent (see RunOptions::wanted).
    Task<std::vector<TeamInvitation>> getActiveInvitations(
        QString teamId, std::function<bool()> wanted = {});
    Task<void> revokeInvitation(QString invitationId);
    // The https link again, for its creator with the data key unlocked; none otherwise and on
    // any failure.
    Task<std::optional<QString>> inviteUrlOf(TeamInvitation invitation);
    virtual Task<TeamInvitePreview> previewInvite(QString teamId, QString tokenText);
    // Stores a fresh key pair for the team before the backend is asked; a pair it replaced is
    // put back when the backend refuses the join.
    virtual Task<TeamJoinResult> joinTeam(QString teamId, QString tokenText);

    // The bound text of the creator's sealed token.
    static QString creatorTokenBinding(const QString& teamId, const QString& tokenHash);
    // A byte column of a function's answer (base64 of the stored bytes, maybe in lines) as the
    // base64 text that was stored.
    static QString rpcByteaToBase64(const Json& value);

private:
    Task<QByteArray> unwrapAnswerGsk(const Json& answer, QByteArray token, QString teamId);

    std::shared_ptr<CryptoService> m_crypto;
    std::shared_ptr<KeyManager> m_keys;
    RemoteBackend m_backend;
    std::shared_ptr<TeamCryptoService> m_teamCrypto;
    DekFieldSealer m_sealer;
};

} // namespace velmora
