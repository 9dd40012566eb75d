/*
 * Reads team, member and invitation rows into value records, and gives those records copying,
 * JSON, hashing and debug text. The row readers insist on identifiers but supply defaults for
 * roles, statuses, flags and use counts, and byte columns become base64 text without being
 * decrypted. Values a row does not supply, such as a team's decrypted name or a member's display
 * name, are put in afterwards through copyWith. The file also holds the localised role names and
 * the rules for whether an invitation can still be used.
 */
#include "data/models/team/team_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"
#include "i18n/locale_settings.h"

namespace velmora {

using namespace models_internal;

namespace {

// When no translation is found the key path itself is returned, so the user sees "team.roleCoach"
// instead of a blank label.
QString textAt(const char16_t* keyPath)
{
    const QStringView key(keyPath);
    return i18n::translationOrNull(key).value_or(key.toString());
}

// The enumeration value of a text column; anything that is not one of its names falls back.
template<typename E> E enumColumn(const Json& row, const char* column, E fallback)
{
    const Json* value = presentMember(row, column);
    // The kind is tested before the text is read, so a status of 3 takes the fallback just as an
    // unknown name does.
    if (!value || !value->is_string())
        return fallback;
    return enumFromName<E>(readString(*value, column)).value_or(fallback);
}

// A byte column that may be absent: none stays none.
std::optional<QString> optionalByteColumn(const Json& row, const char* column)
{
    const Json* value = presentMember(row, column);
    return value ? std::optional<QString>(pgByteaToBase64(*value)) : std::nullopt;
}

// Raises no error of its own for an absent column: it hands a null JSON value to pgByteaToBase64,
// which decides what a missing value means, so absent and null columns are treated alike.
QString requiredBytes(const Json& row, const char* column)
{
    const Json* value = member(row, column);
    return pgByteaToBase64(value ? *value : Json());
}

// An absent column or a value that is not text gives none. Only text reaches DateTime::parse.
std::optional<DateTime> textDate(const Json& row, const char* column)
{
    const Json* value = member(row, column);
    if (!value || !value->is_string())
        return std::nullopt;
    return DateTime::parse(readString(*value, column));
}

} // namespace

QString displayName(TeamRole role)
{
    switch (role) {
    case TeamRole::owner:
        return textAt(u"team.roleOwner");
    case TeamRole::coach:
        return textAt(u"team.roleCoach");
    case TeamRole::player:
        // Player leaves the switch and shares the final return, so the function also yields a
        // label for a value outside the listed roles.
        break;
    }
    return textAt(u"team.rolePlayer");
}

// Accepts a null pointer, so the result of presentMember can be passed straight in. Absent,
// non-text and unknown roles all become player, which means a bad value cannot turn a member or an
// invitation into an owner or a coach.
TeamRole teamRoleFromRow(const Json* value)
{
    if (!value || !value->is_string())
        return TeamRole::player;
    const std::optional<TeamRole> role
        = enumFromName<TeamRole>(QString::fromStdString(value->get<std::string>()));
    return role && *role != TeamRole::player ? *role : TeamRole::player;
}

// ---- Team ----

Team Team::copyWith(const Changes& c) const
{
    // The id, the key algorithm and both timestamps are carried over as they are. In particular,
    // updatedAt does not move when a copy changes something else.
    Fields f = m;
    change(f.ownerId, c.ownerId);
    change(f.encryptedName, c.encryptedName);
    change(f.nameNonce, c.nameNonce);
    change(f.gskVersion, c.gskVersion);
    change(f.status, c.status);
    change(f.decryptedName, c.decryptedName);
    change(f.pendingRekey, c.pendingRekey);
    change(f.leaderboardEnabled, c.leaderboardEnabled);
    change(f.ownerlessSince, c.ownerlessSince);
    return Team(std::move(f));
}

// Leaves decryptedName at its initial value, since the row holds the name only as ciphertext and
// nonce. Code that has the team key adds the readable name through copyWith.
Team Team::fromSupabase(const Json& row)
{
    expectRecordObject(row, "Team");
    Fields f;
    f.id = requiredString(row, "id");
    f.ownerId = readOptionalString(row, "owner_id");
    // Both halves of the name are required, unlike a member's key columns, which may be none.
    f.encryptedName = requiredBytes(row, "encrypted_name");
    f.nameNonce = requiredBytes(row, "name_nonce");
    f.gskVersion = requiredInt(row, "gsk_version");
    // The field's own initial value serves as the fallback, so the default algorithm is defined in
    // one place, the Fields struct.
    f.gskAlgorithm = stringOr(row, "gsk_algorithm", f.gskAlgorithm);
    // An unknown status counts as active; code that relies on this status cannot tell such a row
    // from one that really says active.
    f.status = enumColumn(row, "status", TeamStatus::active);
    f.createdAt = requiredDateTime(row, "created_at");
    f.updatedAt = requiredDateTime(row, "updated_at");
    f.pendingRekey = boolOr(row, "pending_rekey", false);
    f.leaderboardEnabled = boolOr(row, "leaderboard_enabled", false);
    f.ownerlessSince = textDate(row, "ownerless_since");
    return Team(std::move(f));
}

Json Team::toJson() const
{
    // Twelve of the thirteen fields: the decrypted name is left out, so the JSON holds the name
    // only in encrypted form. Keep it that way when adding fields.
    return ObjectWriter(12)
        .add("id", jsonText(m.id))
        .add("ownerId", jsonOptionalText(m.ownerId))
        .add("encryptedName", jsonText(m.encryptedName))
        .add("nameNonce", jsonText(m.nameNonce))
        .add("gskVersion", m.gskVersion)
        .add("gskAlgorithm", jsonText(m.gskAlgorithm))
        .add("status", jsonText(enumName(m.status)))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("updatedAt", jsonDateTime(m.updatedAt))
        .add("pendingRekey", m.pendingRekey)
        .add("leaderboardEnabled", m.leaderboardEnabled)
        .add("ownerlessSince", jsonOptionalDateTime(m.ownerlessSince))
        .take();
}

std::size_t Team::hash() const
{
    // The decrypted name is included although the JSON omits it. A team fresh from its row and the
    // same team with its name filled in are therefore hashed from different input.
    return hashRecord("Team", m.id, m.ownerId, m.encryptedName, m.nameNonce, m.gskVersion,
        m.gskAlgorithm, m.status, m.createdAt, m.updatedAt, m.decryptedName, m.pendingRekey,
        m.leaderboardEnabled, m.ownerlessSince);
}

QString Team::toString() const
{
    return TextForm("Team")
        .field("id", m.id)
        .field("ownerId", m.ownerId)
        .field("encryptedName", m.encryptedName)
        .field("nameNonce", m.nameNonce)
        .field("gskVersion", m.gskVersion)
        .field("gskAlgorithm", m.gskAlgorithm)
        .field("status", m.status)
        .field("createdAt", m.createdAt)
        .field("updatedAt", m.updatedAt)
        .field("decryptedName", m.decryptedName)
        .field("pendingRekey", m.pendingRekey)
        .field("leaderboardEnabled", m.leaderboardEnabled)
        .field("ownerlessSince", m.ownerlessSince)
        .text();
}

// ---- TeamMember ----

TeamMember TeamMember::copyWith(const Changes& c) const
{
    // The ids, the public key algorithm and the invitation details stay as they were. The wrapped
    // key, its nonce, its ephemeral key and its version are changed one by one and nothing ties
    // them together, so a caller that replaces the wrapped key has to pass all four.
    Fields f = m;
    change(f.role, c.role);
    change(f.status, c.status);
    change(f.publicKey, c.publicKey);
    change(f.wrappedGsk, c.wrappedGsk);
    change(f.gskWrapNonce, c.gskWrapNonce);
    change(f.gskVersion, c.gskVersion);
    change(f.gskWrapEphemeralKey, c.gskWrapEphemeralKey);
    change(f.joinedAt, c.joinedAt);
    change(f.displayName, c.displayName);
    return TeamMember(std::move(f));
}

// Does not set displayName, which the row is not asked for; it is supplied later through copyWith.
// The key columns are optional, so a member without any key material still reads.
TeamMember TeamMember::fromSupabase(const Json& row)
{
    expectRecordObject(row, "TeamMember");
    Fields f;
    f.id = requiredString(row, "id");
    f.teamId = requiredString(row, "team_id");
    f.userId = requiredString(row, "user_id");
    f.role = teamRoleFromRow(presentMember(row, "role"));
    // The fallback is invited, not active, so a member whose status cannot be recognised is not
    // taken for one who has joined.
    f.status = enumColumn(row, "status", TeamMemberStatus::invited);
    f.publicKey = optionalByteColumn(row, "public_key");
    f.publicKeyAlgorithm = stringOr(row, "public_key_algorithm", f.publicKeyAlgorithm);
    f.wrappedGsk = optionalByteColumn(row, "wrapped_gsk");
    f.gskWrapNonce = optionalByteColumn(row, "gsk_wrap_nonce");
    // Optional here but required for a team: a member without a wrapped key has no version to
    // state.
    f.gskVersion = readOptionalInt(row, "gsk_version");
    f.gskWrapEphemeralKey = optionalByteColumn(row, "gsk_wrap_ephemeral_key");
    f.invitedBy = readOptionalString(row, "invited_by");
    // Without an invitation date the moment of reading is used. The value is not stable then:
    // reading the same row again gives a later date and so a different input to the hash.
    f.invitedAt = optionalDateTime(row, "invited_at").value_or(DateTime::now());
    f.joinedAt = optionalDateTime(row, "joined_at");
    return TeamMember(std::move(f));
}

Json TeamMember::toJson() const
{
    // The display name is written here even though fromSupabase does not read it, so the JSON can
    // hold more than the row did.
    return ObjectWriter(15)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("userId", jsonText(m.userId))
        .add("role", jsonText(enumName(m.role)))
        .add("status", jsonText(enumName(m.status)))
        .add("publicKey", jsonOptionalText(m.publicKey))
        .add("publicKeyAlgorithm", jsonText(m.publicKeyAlgorithm))
        .add("wrappedGsk", jsonOptionalText(m.wrappedGsk))
        .add("gskWrapNonce", jsonOptionalText(m.gskWrapNonce))
        .add("gskVersion", jsonOptionalInt(m.gskVersion))
        .add("gskWrapEphemeralKey", jsonOptionalText(m.gskWrapEphemeralKey))
        .add("invitedBy", jsonOptionalText(m.invitedBy))
        .add("invitedAt", jsonDateTime(m.invitedAt))
        .add("joinedAt", jsonOptionalDateTime(m.joinedAt))
        .add("displayName", jsonOptionalText(m.displayName))
        .take();
}

std::size_t TeamMember::hash() const
{
    return hashRecord("TeamMember", m.id, m.teamId, m.userId, m.role, m.status, m.publicKey,
        m.publicKeyAlgorithm, m.wrappedGsk, m.gskWrapNonce, m.gskVersion, m.gskWrapEphemeralKey,
        m.invitedBy, m.invitedAt, m.joinedAt, m.displayName);
}

QString TeamMember::toString() const
{
    return TextForm("TeamMember")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("userId", m.userId)
        .field("role", m.role)
        .field("status", m.status)
        .field("publicKey", m.publicKey)
        .field("publicKeyAlgorithm", m.publicKeyAlgorithm)
        .field("wrappedGsk", m.wrappedGsk)
        .field("gskWrapNonce", m.gskWrapNonce)
        .field("gskVersion", m.gskVersion)
        .field("gskWrapEphemeralKey", m.gskWrapEphemeralKey)
        .field("invitedBy", m.invitedBy)
        .field("invitedAt", m.invitedAt)
        .field("joinedAt", m.joinedAt)
        .field("displayName", m.displayName)
        .text();
}

// ---- TeamInvitation ----

bool TeamInvitation::keepsTokenFor(const QString& userId) const
{
    // Ciphertext and nonce are both needed to recover the token, so one without the other counts
    // as not kept. Only their presence is tested, not whether they decrypt.
    return m.createdBy == userId && m.encryptedTokenForCreator && m.creatorTokenNonce;
}

bool TeamInvitation::isOpenAt(const DateTime& time) const
{
    // Both limits are exclusive. With an expiry at 1000 microseconds the invitation is open at 999
    // and closed at 1000; with maxUses 1 it is open at 0 uses and closed at 1. A revocation closes
    // it for every time asked about, even one before revokedAt.
    return !m.revokedAt && m.expiresAt.microsecondsSinceEpoch > time.microsecondsSinceEpoch
        && m.currentUses < m.maxUses;
}

TeamInvitation TeamInvitation::fromSupabase(const Json& row)
{
    expectRecordObject(row, "TeamInvitation");
    Fields f;
    f.id = requiredString(row, "id");
    f.teamId = requiredString(row, "team_id");
    // The hash is read as plain text, not through the byte decoder, so it keeps exactly the form
    // the column has.
    f.tokenHash = requiredString(row, "token_hash");
    f.encryptedGskForInvite = optionalByteColumn(row, "encrypted_gsk_for_invite");
    f.gskInviteNonce = optionalByteColumn(row, "gsk_invite_nonce");
    f.gskVersionAtCreation = readOptionalInt(row, "gsk_version_at_creation");
    f.role = teamRoleFromRow(presentMember(row, "role"));
    // Absent counters describe a single-use invitation that has not been used: 0 is below 1, so it
    // stays open until it expires or is revoked.
    f.maxUses = intOr(row, "max_uses", 1);
    f.currentUses = intOr(row, "current_uses", 0);
    f.createdBy = requiredString(row, "created_by");
    f.createdAt = requiredDateTime(row, "created_at");
    f.expiresAt = requiredDateTime(row, "expires_at");
    f.revokedAt = optionalDateTime(row, "revoked_at");
    // Read separately from the nonce below; keepsTokenFor is where the two are required together.
    f.encryptedTokenForCreator = optionalByteColumn(row, "encrypted_token_for_creator");
    f.creatorTokenNonce = optionalByteColumn(row, "creator_token_nonce");
    return TeamInvitation(std::move(f));
}

Json TeamInvitation::toJson() const
{
    // The token appears only as its hash and in the creator's encrypted copy; the record has no
    // field for the readable token.
    return ObjectWriter(15)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("tokenHash", jsonText(m.tokenHash))
        .add("encryptedGskForInvite", jsonOptionalText(m.encryptedGskForInvite))
        .add("gskInviteNonce", jsonOptionalText(m.gskInviteNonce))
        .add("gskVersionAtCreation", jsonOptionalInt(m.gskVersionAtCreation))
        .add("role", jsonText(enumName(m.role)))
        .add("maxUses", m.maxUses)
        .add("currentUses", m.currentUses)
        .add("createdBy", jsonText(m.createdBy))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("expiresAt", jsonDateTime(m.expiresAt))
        .add("revokedAt", jsonOptionalDateTime(m.revokedAt))
        .add("encryptedTokenForCreator", jsonOptionalText(m.encryptedTokenForCreator))
        .add("creatorTokenNonce", jsonOptionalText(m.creatorTokenNonce))
        .take();
}

std::size_t TeamInvitation::hash() const
{
    // The use count and the revocation date take part, so an invitation read again after a use or
    // a revocation is hashed from different input. Use the id, not the whole record, to follow one
    // invitation over time.
    return hashRecord("TeamInvitation", m.id, m.teamId, m.tokenHash, m.encryptedGskForInvite,
        m.gskInviteNonce, m.gskVersionAtCreation, m.role, m.maxUses, m.currentUses, m.createdBy,
        m.createdAt, m.expiresAt, m.revokedAt, m.encryptedTokenForCreator, m.creatorTokenNonce);
}

QString TeamInvitation::toString() const
{
    return TextForm("TeamInvitation")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("tokenHash", m.tokenHash)
        .field("encryptedGskForInvite", m.encryptedGskForInvite)
        .field("gskInviteNonce", m.gskInviteNonce)
        .field("gskVersionAtCreation", m.gskVersionAtCreation)
        .field("role", m.role)
        .field("maxUses", m.maxUses)
        .field("currentUses", m.currentUses)
        .field("createdBy", m.createdBy)
        .field("createdAt", m.createdAt)
        .field("expiresAt", m.expiresAt)
        .field("revokedAt", m.revokedAt)
        .field("encryptedTokenForCreator", m.encryptedTokenForCreator)
        .field("creatorTokenNonce", m.creatorTokenNonce)
        .text();
}

} // namespace velmora
