/*
 * Creates, lists, revokes, previews and redeems team invitations, each built on a random token
 * that travels in the link. The backend is sent the token's hash, the group key wrapped under the
 * token, and a copy of the token sealed for its creator, so the clear token stays with the link.
 * Preview and join decode the token, send its hash, and unwrap the group key on the device from
 * the answer. Methods that handle a clear token or key catch their failure first, wipe the
 * buffers, and only then report, so the cleanup runs on both paths. Failures of creating,
 * previewing and joining leave as team exceptions, while listing passes them on unchanged.
 */
#include "data/services/team/team_invite_service.h"

#include "data/data_helpers.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"

#include "core/date_time.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"

#include <QRegularExpression>

namespace velmora {

namespace {

// Pieces of the backend's error texts, matched with case. They are the only sign that tells these
// refusals from other failures, so they must stay in step with the wording of the backend's
// functions.
const char* const kRotationMarker = "expired after key rotation";
const char* const kInvalidMarker = "Invalid or expired invitation";
const char* const kMemberMarker = "Already a team member";

// The URL alphabet uses "-" and "_" in place of "+" and "/", which would need escaping in a link.
// Padding is kept: a 32-byte token gives 44 characters, the last one "=".
QString tokenText(const QByteArray& token)
{
    return QString::fromLatin1(token.toBase64(QByteArray::Base64UrlEncoding));
}

// The two expiry refusals the join functions name in their errors; the rotation's wins.
std::optional<QString> expiryMessage(const QString& errorText)
{
    if (errorText.contains(QLatin1String(kRotationMarker)))
        return QString::fromLatin1(kInviteRotatedMessage);
    if (errorText.contains(QLatin1String(kInvalidMarker)))
        return QString::fromLatin1(kInviteInvalidMessage);
    return std::nullopt;
}

// The hub's classifyJoinFailure recognises this type before it looks at any text, so an expiry
// must be raised through it to be told reliably.
[[noreturn]] void raiseExpired(const QString& message, const QString& teamId)
{
    throw TeamInviteExpiredException(message,
        { .code = QStringLiteral("TEAM_INVITE_EXPIRED"),
            .teamId = teamId,
            .teamOperation = QStringLiteral("join") });
}

// The original failure's text goes into the message and its cause into the details, so the caller
// sees one type without losing the reason.
[[noreturn]] void raiseDenied(
    std::exception_ptr error, const char* prefix, const char* operation, const QString& teamId)
{
    const ErrorCause cause = ErrorCause::of(error);
    throw TeamAccessDeniedException(QLatin1String(prefix) + cause.text(),
        { .code = QStringLiteral("TEAM_ACCESS_DENIED"),
            .cause = cause,
            .teamId = teamId,
            .teamOperation = QLatin1String(operation) });
}

// The pointer must not be null; callers ask only once a failure has been caught.
bool isExpired(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TeamInviteExpiredException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Tells errors that already have their final form from raw ones, so joinTeam does not wrap a
// refusal a second time.
bool isTeamRefusal(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TeamInviteExpiredException&) {
        return true;
    } catch (const TeamAccessDeniedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

QByteArray decodeToken(const QString& text)
{
    return KeyManager::decodeShareKeyFromUrl(text);
}

// A null value counts as missing. The result refers into `answer`, which must outlive it.
const Json& requiredField(const Json& answer, const char* key)
{
    if (!answer.is_object() || !answer.contains(key) || answer.at(key).is_null())
        throw FormatError(QStringLiteral("The answer has no \"%1\"").arg(QLatin1String(key)));
    return answer.at(key);
}

} // namespace

// `keys` is copied into m_keys and then moved into m_sealer. Members are initialised in the order
// the class declares them, so m_keys has to be declared before m_sealer, or it could copy an
// emptied pointer.
TeamInviteService::TeamInviteService(std::shared_ptr<CryptoService> crypto,
    std::shared_ptr<RequestExecutor> executor, std::shared_ptr<KeyManager> keys,
    RemoteBackend backend, std::shared_ptr<TeamCryptoService> teamCrypto)
    : RepositoryRunner(std::move(executor))
    , m_crypto(std::move(crypto))
    , m_keys(keys)
    , m_backend(std::move(backend))
    , m_teamCrypto(std::move(teamCrypto))
    , m_sealer(std::move(keys))
{
}

// Ties a sealed token to one team and one invitation. createInvitation seals with this text and
// inviteUrlOf opens with it, so a change to the format would separate stored rows from the text
// they were sealed with.
QString TeamInviteService::creatorTokenBinding(const QString& teamId, const QString& tokenHash)
{
    return QStringLiteral("team_invitations.encrypted_token_for_creator:") + teamId
        + QLatin1Char(':') + tokenHash;
}

// The column's bytes are themselves base64 text, so one layer is removed and the inner one is
// returned for unpackBase64. "QVFJPQ==" becomes "AQI=".
QString TeamInviteService::rpcByteaToBase64(const Json& value)
{
    QString compact = readString(value, "bytea");
    // Base64 from a database may be broken into lines, and the strict decoding below would reject
    // the line breaks.
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    // Without the abort option Qt skips characters outside the alphabet, and damaged input would
    // yield wrong bytes instead of an error.
    auto decoded = QByteArray::fromBase64Encoding(
        compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("A byte column is not base64"));
    return QString::fromLatin1(*decoded);
}

// Gives an empty string, not an error, when no link can be formed.
QString TeamInviteService::buildInviteUrl(const QString& teamId, const QByteArray& token)
{
    return AppLinkUrls::httpsUrl(AppLink::teamJoin(teamId, tokenText(token))).value_or(QString());
}

QString TeamInviteService::buildInviteDeepLink(const QString& teamId, const QByteArray& token)
{
    return AppLinkUrls::deepLinkUrl(AppLink::teamJoin(teamId, tokenText(token)))
        .value_or(QString());
}

// Wraps `gsk` under a new token, seals the token for its creator, and inserts the row; the
// returned link is the clear token's way out. `gskVersion` must be the version of the `gsk` passed
// in, since the row records them together.
Task<TeamInviteResult> TeamInviteService::createInvitation(QString teamId, QByteArray gsk,
    int64_t gskVersion, TeamRole role, int64_t maxUses, std::chrono::milliseconds lifetime)
{
    std::exception_ptr failure;
    std::optional<TeamInviteResult> result;
    QByteArray token = m_crypto->generateSecureRandom(32);
    try {
        Task<EncryptedData> step1 = m_teamCrypto->wrapGskForInvite(gsk, token, teamId);
        const EncryptedData wrapped = co_await step1;
        const QString hash = TeamCryptoService::hashInviteToken(token);
        Task<DekSealedField> step2 = m_sealer.seal(token, creatorTokenBinding(teamId, hash));
        const DekSealedField sealedToken = co_await step2;
        // Checked before any request, so without a signed-in user no row is written. The
        // StateError is caught below and leaves as an access denial.
        const std::optional<QString> userId = m_backend.currentUserId();
        if (!userId)
            throw StateError(QStringLiteral("No signed-in user"));
        // The expiry is counted from the device's clock: a lifetime of one hour, 3,600,000 ms,
        // adds 3,600,000,000 microseconds.
        const DateTime expires = DateTime::nowUtc().addMicroseconds(
            std::chrono::duration_cast<std::chrono::microseconds>(lifetime).count());
        Json row = Json::object();
        row["team_id"] = toJson(teamId);
        row["created_by"] = toJson(*userId);
        row["token_hash"] = toJson(hash);
        row["encrypted_gsk_for_invite"] = toJson(wrapped.packBase64());
        row["gsk_invite_nonce"] = toJson(wrapped.nonceBase64());
        row["gsk_version_at_creation"] = gskVersion;
        row["encrypted_token_for_creator"] = toJson(sealedToken.ciphertext);
        row["creator_token_nonce"] = toJson(sealedToken.nonce);
        row["role"] = toJson(enumName(role));
        row["max_uses"] = maxUses;
        row["expires_at"] = toJson(expires.toIso8601());
        // The request captures copies of the row and the plain client pointer, so the client must
        // stay alive until the request ends.
        const BackendClient* client = m_backend.client;
        Task<Json> step3 = run<Json>(
            [client, row] {
                RestQuery query = client->from(QStringLiteral("team_invitations"));
                query.insert(row).returning();
                return query.single();
            },
            QStringLiteral("teamInvite.createInvitation"),
            RunOptions { .direction = QStringLiteral("upload") });
        const Json inserted = co_await step3;
        // The link needs the clear token and must therefore be built before the wipe below.
        result = TeamInviteResult { TeamInvitation::fromSupabase(inserted),
            buildInviteUrl(teamId, token) };
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(token);
    if (failure) {
        if (isExpired(failure))
            std::rethrow_exception(failure);
        raiseDenied(failure, "Failed to create invitation: ", "create_invite", teamId);
    }
    // No failure means the result was set as the last step of the try block, so the dereference
    // holds.
    co_return std::move(*result);
}

// The backend leaves out revoked and expired rows, judged by the device's time at the call. No
// condition looks at the use count, so callers that need an invitation that can still be used must
// test it themselves, as shownInvitationNow does with isOpenAt.
Task<std::vector<TeamInvitation>> TeamInviteService::getActiveInvitations(
    QString teamId, std::function<bool()> wanted)
{
    const BackendClient* client = m_backend.client;
    const QString now = DateTime::nowUtc().toIso8601();
    Task<Json> step4 = run<Json>(
        [client, teamId, now]() -> Task<Json> {
            RestQuery query = client->from(QStringLiteral("team_invitations"));
            query.select()
                .eq(QStringLiteral("team_id"), toJson(teamId))
                .is(QStringLiteral("revoked_at"), Json())
                .gte(QStringLiteral("expires_at"), toJson(now))
                .order(QStringLiteral("created_at"), false);
            Task<RestResult> sending = query.execute();
            RestResult result = co_await sending;
            co_return std::move(result.rows);
        },
        QStringLiteral("teamInvite.getActiveInvitations"), { .wanted = std::move(wanted) });
    const Json rows = co_await step4;
    std::vector<TeamInvitation> invitations;
    // An answer that is not an array gives an empty list, while a failed request throws.
    if (rows.is_array()) {
        for (const Json& row : rows)
            invitations.push_back(TeamInvitation::fromSupabase(row));
    }
    co_return invitations;
}

// Marks the row as revoked and does not delete it. The id is asked back because the returned rows
// are the only proof that the update reached one.
Task<void> TeamInviteService::revokeInvitation(QString invitationId)
{
    const BackendClient* client = m_backend.client;
    Json changes = Json::object();
    changes["revoked_at"] = toJson(DateTime::nowUtc().toIso8601());
    Task<Json> step5 = run<Json>(
        [client, invitationId, changes]() -> Task<Json> {
            RestQuery query = client->from(QStringLiteral("team_invitations"));
            query.update(changes)
                .eq(QStringLiteral("id"), toJson(invitationId))
                .returning(QStringLiteral("id"));
            Task<RestResult> sending = query.execute();
            RestResult result = co_await sending;
            co_return std::move(result.rows);
        },
        QStringLiteral("teamInvite.revokeInvitation"),
        RunOptions { .direction = QStringLiteral("upload") });
    const Json rows = co_await step5;
    // The row rules answer a revoke they refuse (a role that may not revoke, a row gone) with no
    // row and no error: the link would still work.
    if (!rows.is_array() || rows.empty())
        throw TeamAccessDeniedException(
            QStringLiteral("The invitation was not revoked: your role in the team does not allow "
                           "it, or the invitation is gone"),
            { .teamOperation = QStringLiteral("teamInvite.revokeInvitation"),
                .reason = QStringLiteral("insufficient_permissions") });
}

// Rebuilds the link from the creator's sealed token. Having no link is an ordinary outcome here,
// so a missing user, a token not kept for this user, a locked key or a failed opening all give
// none.
Task<std::optional<QString>> TeamInviteService::inviteUrlOf(TeamInvitation invitation)
{
    const std::optional<QString> userId = m_backend.currentUserId();
    // The user test comes first because keepsTokenFor needs the id, and m_keys is tested before it
    // is asked for its active key.
    if (!userId || !invitation.keepsTokenFor(*userId) || !m_keys || !m_keys->hasActiveDek())
        co_return std::nullopt;
    QByteArray token;
    std::optional<QString> url;
    try {
        Task<QByteArray> step6 = m_sealer.open(
            DekSealedField { invitation.encryptedTokenForCreator().value_or(QString()),
                invitation.creatorTokenNonce().value_or(QString()) },
            creatorTokenBinding(invitation.teamId(), invitation.tokenHash()));
        token = co_await step6;
        url = buildInviteUrl(invitation.teamId(), token);
    } catch (...) {
        url.reset();
    }
    m_crypto->secureWipe(token);
    co_return url;
}

// `answer` is held by reference across a suspension, so the caller must keep it alive until the
// task ends; both callers await the task while `answer` is still their local. The token and team
// id must be those the key was wrapped with.
Task<QByteArray> TeamInviteService::unwrapAnswerGsk(
    const Json& answer, QByteArray token, QString teamId)
{
    const EncryptedData wrapped
        = EncryptedData::unpackBase64(rpcByteaToBase64(requiredField(answer, "encrypted_gsk")),
            rpcByteaToBase64(requiredField(answer, "gsk_nonce")), 1);
    Task<QByteArray> step7 = m_teamCrypto->unwrapGskFromInvite(wrapped, token, teamId);
    co_return co_await step7;
}

// Shows the team's name and the offered role before joining. The name arrives encrypted, so the
// group key is unwrapped first, used once, and wiped without being stored on the device.
Task<TeamInvitePreview> TeamInviteService::previewInvite(QString teamId, QString tokenText)
{
    std::exception_ptr failure;
    std::optional<TeamInvitePreview> preview;
    QByteArray token;
    QByteArray gsk;
    try {
        token = decodeToken(tokenText);
        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        // The hash is enough for the backend to find the invitation; the token itself is not among
        // the parameters.
        params["p_token_hash"] = toJson(TeamCryptoService::hashInviteToken(token));
        const BackendClient* client = m_backend.client;
        Task<Json> step8 = run<Json>(
            [client, params] { return client->rpc(QStringLiteral("preview_invite"), params); },
            QStringLiteral("teamInvite.previewInvite"));
        const Json answer = co_await step8;
        Task<QByteArray> step9 = unwrapAnswerGsk(answer, token, teamId);
        gsk = co_await step9;
        const EncryptedData name
            = EncryptedData::unpackBase64(rpcByteaToBase64(requiredField(answer, "encrypted_name")),
                rpcByteaToBase64(requiredField(answer, "name_nonce")), 1);
        Task<QString> step10 = m_teamCrypto->decryptTeamName(name, gsk);
        const QString teamName = co_await step10;
        // A missing role is handed on as null here, whereas joinTeam treats it as a broken answer.
        const Json* role = answer.contains("role") ? &answer.at("role") : nullptr;
        preview = TeamInvitePreview { teamRoleFromRow(role), teamName };
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(gsk);
    m_crypto->secureWipe(token);
    if (failure) {
        // From the most exact to the least: a typed expiry passes as it is, a known backend text
        // becomes one, and everything else turns into a denial.
        if (isExpired(failure))
            std::rethrow_exception(failure);
        if (const auto message = expiryMessage(ErrorCause::of(failure).text()))
            raiseExpired(*message, teamId);
        raiseDenied(failure, "Failed to preview invitation: ", "preview_invite", teamId);
    }
    co_return std::move(*preview);
}

// Stores a new key pair, asks the backend to add the member, then unwraps and caches the group
// key. A failure after the backend has accepted still ends in an error, but the stored pair stays,
// because the new membership depends on it.
Task<TeamJoinResult> TeamInviteService::joinTeam(QString teamId, QString tokenText)
{
    std::exception_ptr failure;
    std::optional<TeamJoinResult> joined;
    QByteArray token;
    QByteArray gsk;
    std::optional<TeamKeypairTexts> replaced;
    bool refusedByBackend = false;
    try {
        token = decodeToken(tokenText);
        const QString hash = TeamCryptoService::hashInviteToken(token);
        // Read before the new pair overwrites it, as this is the only copy that can be put back
        // after a refusal.
        Task<std::optional<TeamKeypairTexts>> step11 = m_teamCrypto->getTeamKeypairRaw(teamId);
        replaced = co_await step11;
        Task<X25519KeyPair> step12 = m_teamCrypto->generateTeamKeypair();
        X25519KeyPair pair = co_await step12;
        // Kept as text because both the request and the returned member need the public half after
        // the pair has been stored.
        const QString publicKey = base64Text(pair.publicKey);
        // Stored first: a crash after the backend took the key must not lose its private half.
        Task<void> step13 = m_teamCrypto->storeTeamKeypair(teamId, pair);
        co_await step13;
        m_crypto->secureWipe(pair.privateKey);

        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        params["p_token_hash"] = toJson(hash);
        params["p_public_key"] = toJson(publicKey);
        params["p_public_key_algorithm"] = "X25519";
        const BackendClient* client = m_backend.client;
        std::exception_ptr calling;
        Json answer;
        // A block of its own, so that only an error of this call can count as a backend refusal;
        // later failures come after the membership exists.
        try {
            Task<Json> step14 = run<Json>(
                [client, params] { return client->rpc(QStringLiteral("join_team"), params); },
                QStringLiteral("teamInvite.joinTeam"),
                RunOptions { .direction = QStringLiteral("upload") });
            answer = co_await step14;
        } catch (...) {
            calling = std::current_exception();
        }
        if (calling) {
            const QString errorText = ErrorCause::of(calling).text();
            // Set only for texts that prove the backend said no. After a timeout or a lost
            // connection the join may still have gone through, and putting the old pair back would
            // then lose the private half of the key just registered.
            refusedByBackend = errorText.contains(QLatin1String(kMemberMarker))
                || errorText.contains(QLatin1String(kRotationMarker))
                || errorText.contains(QLatin1String(kInvalidMarker));
            std::rethrow_exception(calling);
        }

        const QString memberId = readString(requiredField(answer, "member_id"), "member_id");
        const TeamRole role = teamRoleFromRow(&requiredField(answer, "role"));
        const int64_t version = readInt(requiredField(answer, "gsk_version"), "gsk_version");
        // Unlike the preview, the key is kept: the next step caches it under the version the
        // backend named.
        Task<QByteArray> step15 = unwrapAnswerGsk(answer, token, teamId);
        gsk = co_await step15;
        // Without the key on the device the team cannot be read: that fails the join. Only the
        // account's backup of the keys may fail quietly (it is made again at the next team load).
        Task<void> step16 = m_teamCrypto->cacheGskLocally(teamId, gsk, version);
        co_await step16;
        try {
            // Both maps are read after this team's pair and group key were stored, so the backup
            // includes the new team as well as the older ones.
            Task<TeamKeypairMap> step17 = m_teamCrypto->getAllTeamKeypairsRaw();
            TeamKeypairMap pairs = co_await step17;
            Task<TeamGskMap> step18 = m_teamCrypto->getAllCachedGsksRaw();
            TeamGskMap gsks = co_await step18;
            Task<void> step19 = m_keys->syncTeamKeypairsToCloud(std::move(pairs), std::move(gsks));
            co_await step19;
        } catch (...) {
        }
        // Confirms that the new member can read the team. The parsed row is dropped, but a row
        // that cannot be fetched or parsed fails the join.
        Task<Json> step20 = run<Json>(
            [client, teamId] {
                return client->from(QStringLiteral("teams"))
                    .select()
                    .eq(QStringLiteral("id"), toJson(teamId))
                    .single();
            },
            QStringLiteral("teamInvite.fetchTeamAfterJoin"));
        const Json teamRow = co_await step20;
        (void)Team::fromSupabase(teamRow);

        // The member is put together from the backend's answer and local values, without reading
        // its row. Both dates are the device's present time, so they may differ slightly from the
        // stored ones.
        const DateTime now = DateTime::nowUtc();
        TeamMember::Fields member;
        member.id = memberId;
        member.teamId = teamId;
        member.userId = m_backend.currentUserId().value_or(QString());
        member.role = role;
        member.status = TeamMemberStatus::active;
        member.publicKey = publicKey;
        member.publicKeyAlgorithm = QStringLiteral("X25519");
        member.gskVersion = version;
        member.invitedAt = now;
        member.joinedAt = now;
        joined = TeamJoinResult { TeamMember(std::move(member)) };
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(gsk);
    m_crypto->secureWipe(token);
    // A member who opens a link to their own team shows the case: pair A is stored, pair B
    // replaces it, the backend answers "Already a team member", and A is put back. With no earlier
    // pair there is nothing to restore.
    if (failure && refusedByBackend && replaced) {
        // The backend kept the membership it had: its envelope needs the pair replaced above.
        try {
            Task<void> restoring = m_teamCrypto->storeTeamKeypairRaw(
                teamId, replaced->privateKey, replaced->publicKey);
            co_await restoring;
        } catch (...) {
            // The join's own error is the one to report.
        }
    }
    if (replaced) {
        // Clearing a string releases its memory without overwriting it, so the characters are
        // replaced first.
        replaced->privateKey.fill(QChar(u'0'));
        replaced->privateKey.clear();
    }
    if (failure) {
        // Checked before any text is read, so a refusal that is already typed keeps its own
        // message and details.
        if (isTeamRefusal(failure))
            std::rethrow_exception(failure);
        const QString errorText = ErrorCause::of(failure).text();
        if (const auto message = expiryMessage(errorText))
            raiseExpired(*message, teamId);
        if (errorText.contains(QLatin1String(kMemberMarker))) {
            // The reason code lets callers tell this from other denials, and the message contains
            // the "already" that classifyJoinFailure looks for.
            throw TeamAccessDeniedException(QStringLiteral("You are already a member of this team"),
                { .code = QStringLiteral("TEAM_ACCESS_DENIED"),
                    .teamId = teamId,
                    .teamOperation = QStringLiteral("join"),
                    .reason = QStringLiteral("already_member") });
        }
        raiseDenied(failure, "Failed to join team: ", "join", teamId);
    }
    co_return std::move(*joined);
}

} // namespace velmora
