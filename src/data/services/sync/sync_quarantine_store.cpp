/*
 * Keeps one map per failing play id in a box, and derives the quarantine from the attempt count in
 * that map. The opening call sets the box handle that the other instance methods test, so it has
 * to come first. A failure rewrites the whole entry; an entry leaves when its id is cleared, when
 * its id is no longer among the fetched ones, or when its wire number is too low.
 */
#include "data/services/sync/sync_quarantine_store.h"

#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "core/date_time.h"

#include <QSet>

namespace velmora {

namespace {

using box_store::BoxMap;
using box_store::BoxValue;

// Null both for an entry that is no map and for a map without the key, so callers need one check.
// The pointer must not be used after `entry` is gone.
const BoxValue* entryField(const BoxValue& entry, const char* key)
{
    if (entry.kind() != BoxValue::Kind::Map)
        return nullptr;
    return entry.toMap().find(BoxValue(QString::fromLatin1(key)));
}

// A missing or non-numeric field reads as 0, meaning no attempts or the lowest wire generation. A
// double loses its fraction: 2.9 becomes 2.
int64_t integerField(const BoxValue& entry, const char* key)
{
    const BoxValue* v = entryField(entry, key);
    if (!v || (v->kind() != BoxValue::Kind::Int && v->kind() != BoxValue::Kind::Double))
        return 0;
    return v->kind() == BoxValue::Kind::Int ? v->toInt() : static_cast<int64_t>(v->toDouble());
}

} // namespace

SyncQuarantineStore::SyncQuarantineStore(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

Task<void> SyncQuarantineStore::initialize()
{
    // An open box is kept; after close the handle is still set but not open, so the box is opened
    // anew.
    if (m_box && m_box->isOpen())
        co_return;
    m_box = m_opener->openBox(QString::fromLatin1(boxName), QStringLiteral("map"));
}

Task<int64_t> SyncQuarantineStore::recordFailure(QString code, QString strategyId, QString message)
{
    if (!m_box)
        co_return 0;
    const BoxValue previous = m_box->get(strategyId);
    // Counting stops at the cap: a stored 1 gives 2, a stored 3 stays 3, and an entry without a
    // readable count gives 1.
    const int64_t attempts = std::min(integerField(previous, "attempts") + 1, quarantineAttempts);
    const QString now = DateTime::nowUtc().toIso8601();
    // The put below replaces the whole entry, so the time of the first failure has to be carried
    // over from the previous one.
    QString firstAt = now;
    if (const BoxValue* first = entryField(previous, "firstAt");
        first && first->kind() == BoxValue::Kind::String)
        firstAt = first->toString();
    m_box->put(strategyId,
        BoxValue::map(BoxMap { { BoxValue("attempts"), BoxValue(attempts) },
            { BoxValue("wire"), BoxValue(wireGeneration) }, { BoxValue("code"), BoxValue(code) },
            { BoxValue("message"), BoxValue(message) }, { BoxValue("firstAt"), BoxValue(firstAt) },
            { BoxValue("lastAt"), BoxValue(now) } }));
    co_return attempts;
}

int64_t SyncQuarantineStore::attemptCount(const QString& strategyId) const
{
    if (!m_box)
        return 0;
    return integerField(m_box->get(strategyId), "attempts");
}

QStringList SyncQuarantineStore::quarantinedIds() const
{
    QStringList ids;
    if (!m_box)
        return ids;
    for (const auto& [key, value] : m_box->toMap())
        if (key.isString() && integerField(value, "attempts") >= quarantineAttempts)
            ids.append(key.toString());
    return ids;
}

int64_t SyncQuarantineStore::quarantinedCount() const
{
    return quarantinedIds().size();
}

Task<void> SyncQuarantineStore::clearEntry(QString strategyId)
{
    if (m_box && m_box->containsKey(strategyId))
        m_box->deleteKey(strategyId);
    co_return;
}

Task<int64_t> SyncQuarantineStore::pruneMissing(QStringList fetchedIds)
{
    if (!m_box)
        co_return 0;
    // Keys that are not strings match nothing and are deleted as well. An empty `fetchedIds`
    // empties the box.
    const QSet<QString> kept(fetchedIds.begin(), fetchedIds.end());
    int64_t deleted = 0;
    for (const auto& key : m_box->keys()) {
        if (key.isString() && kept.contains(key.toString()))
            continue;
        m_box->deleteKey(key);
        ++deleted;
    }
    co_return deleted;
}

Task<int64_t> SyncQuarantineStore::releaseOutdated()
{
    if (!m_box)
        co_return 0;
    int64_t deleted = 0;
    for (const auto& [key, value] : m_box->toMap()) {
        // An entry stamped 16 goes and one stamped 17 stays; one without a stamp reads as 0 and
        // goes too.
        if (integerField(value, "wire") < wireGeneration) {
            m_box->deleteKey(key);
            ++deleted;
        }
    }
    co_return deleted;
}

Task<void> SyncQuarantineStore::close()
{
    if (m_box && m_box->isOpen())
        m_box->close();
    co_return;
}

Task<void> SyncQuarantineStore::wipe(const BoxOpener& opener)
{
    opener.openBox(QString::fromLatin1(boxName), QStringLiteral("map"))->clear();
    co_return;
}

} // namespace velmora
