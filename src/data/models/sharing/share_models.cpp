/*
 * Carries share data between three forms: rows from the backend, typed values and JSON maps. Rows
 * use snake_case columns and are read by fromDatabase, fromRow and fromInsertRow, while the toJson
 * methods write camelCase keys, so a written map is not a row that can be read back that way.
 * OwnedShare is the one type here that also reads its own map. Reading is strict about ids and
 * creation times and lenient about counters and flags, which fall back to defaults. ShareInfo
 * feeds both ShareResult, when an existing link is shown again, and the lifecycle rule that
 * decides whether a link still serves.
 */
#include "data/models/sharing/share_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

// Works on a copy of the fields and leaves this record untouched. The sealed share key and its
// nonce are separate changes and nothing here checks that they match, so a caller has to change or
// clear both together.
OwnedShare OwnedShare::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.shareId, c.shareId);
    change(f.strategyId, c.strategyId);
    change(f.encryptedSsk, c.encryptedSsk);
    change(f.sskNonce, c.sskNonce);
    change(f.createdAt, c.createdAt);
    change(f.lastSyncedAt, c.lastSyncedAt);
    change(f.lastKnownChecksum, c.lastKnownChecksum);
    change(f.strategyName, c.strategyName);
    change(f.shareName, c.shareName);
    change(f.encryptedShareKey, c.encryptedShareKey);
    change(f.shareKeyNonce, c.shareKeyNonce);
    change(f.mirrored, c.mirrored);
    return OwnedShare(std::move(f));
}

// Writes the keys that fromJson reads; a key renamed here must be renamed there too, or stored
// maps stop loading.
Json OwnedShare::toJson() const
{
    return ObjectWriter(12)
        .add("id", jsonText(m.id))
        .add("shareId", jsonText(m.shareId))
        .add("strategyId", jsonText(m.strategyId))
        .add("encryptedSsk", jsonText(m.encryptedSsk))
        .add("sskNonce", jsonText(m.sskNonce))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("lastSyncedAt", jsonOptionalDateTime(m.lastSyncedAt))
        .add("lastKnownChecksum", jsonOptionalText(m.lastKnownChecksum))
        .add("strategyName", jsonText(m.strategyName))
        .add("shareName", jsonOptionalText(m.shareName))
        .add("encryptedShareKey", jsonOptionalText(m.encryptedShareKey))
        .add("shareKeyNonce", jsonOptionalText(m.shareKeyNonce))
        .take();
}

// Reads the map that toJson writes. The initialisers run in the order of the fields, so when
// several required keys are missing, the first in that order is the one that fails.
OwnedShare OwnedShare::fromJson(const Json& json)
{
    expectRecordObject(json, "OwnedShare");
    // The field mirrored is not named here and so takes its default, true, whatever the written
    // record held. Designated initialisers must follow the declaration order of Fields, so a
    // reordered struct needs this list reordered as well.
    return OwnedShare({
        .id = requiredString(json, "id"),
        .shareId = requiredString(json, "shareId"),
        .strategyId = requiredString(json, "strategyId"),
        .encryptedSsk = requiredString(json, "encryptedSsk"),
        .sskNonce = requiredString(json, "sskNonce"),
        .createdAt = requiredDateTime(json, "createdAt"),
        .lastSyncedAt = optionalDateTime(json, "lastSyncedAt"),
        .lastKnownChecksum = readOptionalString(json, "lastKnownChecksum"),
        .strategyName = requiredString(json, "strategyName"),
        .shareName = readOptionalString(json, "shareName"),
        .encryptedShareKey = readOptionalString(json, "encryptedShareKey"),
        .shareKeyNonce = readOptionalString(json, "shareKeyNonce"),
    });
}

// Includes mirrored, as equality does, although the map and the text omit it.
std::size_t OwnedShare::hash() const
{
    return hashRecord("OwnedShare", m.id, m.shareId, m.strategyId, m.encryptedSsk, m.sskNonce,
        m.createdAt, m.lastSyncedAt, m.lastKnownChecksum, m.strategyName, m.shareName,
        m.encryptedShareKey, m.shareKeyNonce, m.mirrored);
}

QString OwnedShare::toString() const
{
    return TextForm("OwnedShare")
        .field("id", m.id)
        .field("shareId", m.shareId)
        .field("strategyId", m.strategyId)
        .field("encryptedSsk", m.encryptedSsk)
        .field("sskNonce", m.sskNonce)
        .field("createdAt", m.createdAt)
        .field("lastSyncedAt", m.lastSyncedAt)
        .field("lastKnownChecksum", m.lastKnownChecksum)
        .field("strategyName", m.strategyName)
        .field("shareName", m.shareName)
        .field("encryptedShareKey", m.encryptedShareKey)
        .field("shareKeyNonce", m.shareKeyNonce)
        .text();
}

} // namespace velmora

namespace velmora {

using namespace models_internal;

namespace {

// A row's time column: ISO text, or nothing when absent or null.
std::optional<DateTime> rowTime(const Json& row, const char* column)
{
    // Absent and null are treated alike here, so the caller gets no value for a column that was
    // never set.
    const Json* value = presentMember(row, column);
    if (!value)
        return std::nullopt;
    // Any other kind, for example a number of seconds, is an error rather than "no time": an
    // expiry dropped silently would make a link look unlimited.
    if (!value->is_string())
        throw FormatError(QStringLiteral("Column %1 is not a time").arg(QLatin1String(column)));
    return DateTime::parse(QString::fromStdString(value->get<std::string>()));
}

// A row's whole-number column that keeps "not set" apart from zero.
std::optional<int64_t> optionalInt(const Json& row, const char* column)
{
    // Presence is tested first because intOr alone would turn a missing max_views into 0. With a
    // limit of 0 and 0 views, lifecycleAt finds 0 >= 0 and reports viewLimit, so an unlimited link
    // would look used up.
    if (!presentMember(row, column))
        return std::nullopt;
    return intOr(row, column, 0);
}

} // namespace

Json SharePermissions::toJson() const
{
    return ObjectWriter(2)
        .add("allowCopying", allowCopying)
        .add("allowEditing", allowEditing)
        .take();
}

QString SharePermissions::toString() const
{
    return TextForm("SharePermissions")
        .field("allowCopying", allowCopying)
        .field("allowEditing", allowEditing)
        .text();
}

// The options have no separate Fields struct, so the whole value is copied and changed.
// Permissions are replaced as a unit: to change one flag, the caller passes both.
ShareOptions ShareOptions::copyWith(const Changes& c) const
{
    ShareOptions out = *this;
    change(out.name, c.name);
    change(out.permissions, c.permissions);
    change(out.expiresAt, c.expiresAt);
    change(out.maxViews, c.maxViews);
    return out;
}

Json ShareOptions::toJson() const
{
    // Permissions become a nested object, unlike the flat allow_copying and allow_editing columns
    // of a row.
    return ObjectWriter(4)
        .add("name", jsonOptionalText(name))
        .add("permissions", permissions.toJson())
        .add("expiresAt", jsonOptionalDateTime(expiresAt))
        .add("maxViews", jsonOptionalInt(maxViews))
        .take();
}

QString ShareOptions::toString() const
{
    return TextForm("ShareOptions")
        .field("name", name)
        .field("permissions", permissions)
        .field("expiresAt", expiresAt)
        .field("maxViews", maxViews)
        .text();
}

// Takes the expiry and the view limit from the stored row and not from the options asked for, so
// the result shows what the backend kept. The creation time and the link come from the caller, as
// the row is not asked for them.
ShareResult ShareResult::fromInsertRow(const Json& row, DateTime createdAt, QString shareUrl)
{
    return { .shareId = requiredString(row, "share_id"),
        .shareUrl = std::move(shareUrl),
        .expiresAt = rowTime(row, "expires_at"),
        .maxViews = optionalInt(row, "max_views"),
        .createdAt = createdAt };
}

// Copies the listed values as they are, without checking the lifecycle: a revoked or expired link
// gives a result too.
ShareResult ShareResult::ofExisting(const ShareInfo& info, QString shareUrl)
{
    return { .shareId = info.shareId,
        .shareUrl = std::move(shareUrl),
        .expiresAt = info.expiresAt,
        .maxViews = info.maxViews,
        .createdAt = info.createdAt };
}

QString ShareResult::shareKeyFragment() const
{
    // Looks for the first '#', so a later one would stay part of the key text. In "x/ab#k1" it is
    // at index 4, and the text from index 5 on is "k1".
    const qsizetype hash = shareUrl.indexOf(u'#');
    // A link without '#' gives an empty text, and so does one that ends in '#'; the caller cannot
    // tell the two apart.
    return hash < 0 ? QString() : shareUrl.mid(hash + 1);
}

Json ShareResult::toJson() const
{
    return ObjectWriter(5)
        .add("shareId", jsonText(shareId))
        .add("shareUrl", jsonText(shareUrl))
        .add("expiresAt", jsonOptionalDateTime(expiresAt))
        .add("maxViews", jsonOptionalInt(maxViews))
        .add("createdAt", jsonDateTime(createdAt))
        .take();
}

QString ShareResult::toString() const
{
    return TextForm("ShareResult")
        .field("shareId", shareId)
        .field("shareUrl", shareUrl)
        .field("expiresAt", expiresAt)
        .field("maxViews", maxViews)
        .field("createdAt", createdAt)
        .text();
}

// Builds the owner's view of one link from its row and the joined play. The row has no plain
// strategy name that is read here, so strategyName stays empty for the caller to fill in.
ShareInfo ShareInfo::fromDatabase(const Json& row)
{
    expectRecordObject(row, "ShareInfo");
    ShareInfo info;
    info.id = requiredString(row, "id");
    info.shareId = requiredString(row, "share_id");
    info.strategyId = requiredString(row, "strategy_id");
    info.shareName = readOptionalString(row, "share_name");
    // The two flags are given by position, copying first and editing second. Swapping them would
    // still compile but would exchange the rights. Missing columns give the same defaults as
    // SharePermissions itself.
    info.permissions = { boolOr(row, "allow_copying", true), boolOr(row, "allow_editing", false) };
    info.expiresAt = rowTime(row, "expires_at");
    info.maxViews = optionalInt(row, "max_views");
    info.currentViews = intOr(row, "current_views", 0);
    info.importCount = intOr(row, "import_count", 0);
    info.expiredHits = intOr(row, "expired_hits", 0);
    info.revokedAt = rowTime(row, "revoked_at");
    // Derived from revoked_at instead of being read, so the two agree in every value built from a
    // row.
    info.isActive = !info.revokedAt.has_value();
    // Read without rowTime because this column is required: absent, null and non-text values all
    // end in the same error.
    const Json* created = presentMember(row, "created_at");
    if (!created || !created->is_string())
        throw FormatError(QStringLiteral("Column created_at is missing"));
    info.createdAt = DateTime::parse(QString::fromStdString(created->get<std::string>()));
    info.lastAccessedAt = rowTime(row, "last_accessed_at");
    // The play is a nested object within the row. If it is absent, or is something other than an
    // object, the link simply counts as not paused.
    if (const Json* play = presentMember(row, "play"); play && play->is_object()) {
        const Json* deleted = presentMember(*play, "deleted_at");
        // A deletion time that is not text is skipped, where rowTime would throw, so it cannot
        // stop the link from being listed.
        if (deleted && deleted->is_string())
            info.pausedAt = DateTime::parse(QString::fromStdString(deleted->get<std::string>()));
    }
    return info;
}

// The order of the tests decides which state is shown when several apply: a link both revoked and
// expired is revoked. The caller supplies the time, so one moment can be used for a whole list.
ShareLifecycle ShareInfo::lifecycleAt(const DateTime& now) const
{
    // Either sign is enough. They agree in values from fromDatabase, but a value built by hand may
    // set just one of them.
    if (!isActive || revokedAt)
        return ShareLifecycle::revoked;
    // Written as "not after" so that the boundary counts as passed: with an expiry of 10:00 the
    // link is expired at 10:00 sharp.
    if (expiresAt && !expiresAt->isAfter(now))
        return ShareLifecycle::expired;
    // With a limit of 5, four views leave the link open and the fifth closes it.
    if (maxViews && currentViews >= *maxViews)
        return ShareLifecycle::viewLimit;
    // Tested last, so a link whose play is deleted and whose views are used up shows viewLimit,
    // and would still do so once the play is back.
    if (pausedAt)
        return ShareLifecycle::paused;
    return ShareLifecycle::active;
}

// Writes the stored facts and not the lifecycle, which depends on the time of asking and has to be
// worked out by the reader.
Json ShareInfo::toJson() const
{
    return ObjectWriter(16)
        .add("id", jsonText(id))
        .add("shareId", jsonText(shareId))
        .add("strategyId", jsonText(strategyId))
        .add("strategyName", jsonOptionalText(strategyName))
        .add("shareName", jsonOptionalText(shareName))
        .add("permissions", permissions.toJson())
        .add("expiresAt", jsonOptionalDateTime(expiresAt))
        .add("maxViews", jsonOptionalInt(maxViews))
        .add("currentViews", currentViews)
        .add("importCount", importCount)
        .add("expiredHits", expiredHits)
        .add("isActive", isActive)
        .add("revokedAt", jsonOptionalDateTime(revokedAt))
        .add("createdAt", jsonDateTime(createdAt))
        .add("lastAccessedAt", jsonOptionalDateTime(lastAccessedAt))
        .add("pausedAt", jsonOptionalDateTime(pausedAt))
        .take();
}

QString ShareInfo::toString() const
{
    return TextForm("ShareInfo")
        .field("id", id)
        .field("shareId", shareId)
        .field("strategyId", strategyId)
        .field("strategyName", strategyName)
        .field("shareName", shareName)
        .field("permissions", permissions)
        .field("expiresAt", expiresAt)
        .field("maxViews", maxViews)
        .field("currentViews", currentViews)
        .field("importCount", importCount)
        .field("expiredHits", expiredHits)
        .field("isActive", isActive)
        .field("revokedAt", revokedAt)
        .field("createdAt", createdAt)
        .field("lastAccessedAt", lastAccessedAt)
        .field("pausedAt", pausedAt)
        .text();
}

ShareAccessEntry ShareAccessEntry::fromDatabase(const Json& row)
{
    expectRecordObject(row, "ShareAccessEntry");
    // Checked before the entry is built, because the field itself is not optional and would
    // otherwise hold a default time that looks real.
    const std::optional<DateTime> accessedAt = rowTime(row, "accessed_at");
    if (!accessedAt)
        throw FormatError(QStringLiteral("Column accessed_at is missing"));
    // A missing access_type counts as "view", the same as the field's own default. The accessor
    // and the device stay empty when the row does not name them.
    return { .id = requiredString(row, "id"),
        .shareId = requiredString(row, "share_id"),
        .accessedAt = *accessedAt,
        .accessorId = readOptionalString(row, "accessor_id"),
        .accessType = readOptionalString(row, "access_type").value_or(QStringLiteral("view")),
        .deviceType = readOptionalString(row, "accessor_device_type") };
}

Json ShareAccessEntry::toJson() const
{
    return ObjectWriter(6)
        .add("id", jsonText(id))
        .add("shareId", jsonText(shareId))
        .add("accessedAt", jsonDateTime(accessedAt))
        .add("accessorId", jsonOptionalText(accessorId))
        .add("accessType", jsonText(accessType))
        .add("deviceType", jsonOptionalText(deviceType))
        .take();
}

QString ShareAccessEntry::toString() const
{
    return TextForm("ShareAccessEntry")
        .field("id", id)
        .field("shareId", shareId)
        .field("accessedAt", accessedAt)
        .field("accessorId", accessorId)
        .field("accessType", accessType)
        .field("deviceType", deviceType)
        .text();
}

ShareChecksumResult ShareChecksumResult::fromRow(const Json& row)
{
    expectRecordObject(row, "ShareChecksumResult");
    // The flags are taken as they come and are not checked against each other. A row without any
    // of them reads as not valid with no reason given, so a caller must not expect one of the
    // reason flags to be set whenever isValid is false.
    return { .checksum = readOptionalString(row, "checksum"),
        .isValid = boolOr(row, "is_valid", false),
        .isRevoked = boolOr(row, "is_revoked", false),
        .isExpired = boolOr(row, "is_expired", false),
        .isPaused = boolOr(row, "is_paused", false) };
}

Json ShareChecksumResult::toJson() const
{
    return ObjectWriter(5)
        .add("checksum", jsonOptionalText(checksum))
        .add("isValid", isValid)
        .add("isRevoked", isRevoked)
        .add("isExpired", isExpired)
        .add("isPaused", isPaused)
        .take();
}

QString ShareChecksumResult::toString() const
{
    return TextForm("ShareChecksumResult")
        .field("checksum", checksum)
        .field("isValid", isValid)
        .field("isRevoked", isRevoked)
        .field("isExpired", isExpired)
        .field("isPaused", isPaused)
        .text();
}

} // namespace velmora
