/*
 * Keeps three small analytics facts in one box: the last session, whether a first open was
 * recorded, and whether the account was created here. Each call gets a new opener and opens the
 * box through it, so no handle is held between calls. Times are written as ISO 8601 text in UTC,
 * and the session and account reads treat a value of the wrong kind as missing.
 */
#include "data/services/analytics/analytics_metadata.h"

#include "box_store/box/box.h"

namespace velmora::analytics {

using box_store::BoxKey;
using box_store::BoxMap;
using box_store::BoxValue;

namespace {
const QString kMetadata = QStringLiteral("metadata");
const BoxKey kLastSession(QStringLiteral("analytics_last_session"));
const BoxKey kFirstOpenAt(QStringLiteral("analytics_first_open_at"));
const BoxKey kCreatedHere(QStringLiteral("analytics_account_created_here"));

// Gives none both for a missing key and for a value that is not text, so the caller needs one
// check for either case.
std::optional<QString> textOf(const BoxMap& map, const char* key)
{
    const BoxValue* value = map.find(BoxValue(key));
    if (!value || value->kind() != BoxValue::Kind::String)
        return std::nullopt;
    return value->toString();
}
} // namespace

BoxAnalyticsMetadata::BoxAnalyticsMetadata(std::function<BoxOpener()> opener)
    : m_opener(std::move(opener))
{
}

std::optional<LastSessionRecord> BoxAnalyticsMetadata::lastSession() const
{
    const BoxValue value = m_opener().openBox(kMetadata)->get(kLastSession);
    if (value.kind() != BoxValue::Kind::Map)
        return std::nullopt;
    const BoxMap& map = value.toMap();
    const auto id = textOf(map, "id");
    const auto started = textOf(map, "started_at");
    const auto active = textOf(map, "last_active_at");
    if (!id || !started || !active)
        return std::nullopt;
    const auto startedAt = DateTime::tryParse(*started);
    const auto activeAt = DateTime::tryParse(*active);
    if (!startedAt || !activeAt)
        return std::nullopt;
    // Both times are converted to UTC again, because the stored text may parse to a time in
    // another zone.
    return LastSessionRecord { *id, startedAt->toUtc(), activeAt->toUtc() };
}

void BoxAnalyticsMetadata::setLastSession(const LastSessionRecord& record)
{
    BoxMap map;
    map.set(BoxValue("id"), BoxValue(record.id));
    map.set(BoxValue("started_at"), BoxValue(record.startedAt.toUtc().toIso8601()));
    map.set(BoxValue("last_active_at"), BoxValue(record.lastActiveAt.toUtc().toIso8601()));
    m_opener().openBox(kMetadata)->put(kLastSession, BoxValue(std::move(map)));
}

bool BoxAnalyticsMetadata::hasFirstOpenAt() const
{
    // Tests presence only, so an entry with unreadable content still counts as a recorded first
    // open.
    return m_opener().openBox(kMetadata)->containsKey(kFirstOpenAt);
}

void BoxAnalyticsMetadata::setFirstOpenAt(const DateTime& at)
{
    m_opener().openBox(kMetadata)->put(kFirstOpenAt, BoxValue(at.toUtc().toIso8601()));
}

bool BoxAnalyticsMetadata::accountCreatedHere() const
{
    const BoxValue value = m_opener().openBox(kMetadata)->get(kCreatedHere);
    // The kind is tested before toBool(), so a missing or differently typed entry reads as false.
    return value.kind() == BoxValue::Kind::Bool && value.toBool();
}

void BoxAnalyticsMetadata::setAccountCreatedHere()
{
    m_opener().openBox(kMetadata)->put(kCreatedHere, BoxValue(true));
}

void BoxAnalyticsMetadata::clearAccountCreatedHere()
{
    // The delete is issued only for an existing key, which makes repeated calls harmless no-ops.
    const auto box = m_opener().openBox(kMetadata);
    if (box->containsKey(kCreatedHere))
        box->deleteKey(kCreatedHere);
}

} // namespace velmora::analytics
