/*
 * Batches envelopes in memory and writes them to a box. add() collects them in m_pending, a short
 * timer or a direct commit() hands the batch to write(), and the store puts it in its map and then
 * in the box. Uploads read from the map, while the counts cover both the map and m_pending. The
 * store must be open for rows to reach the box: while it is closed, putAll() fills only the map
 * and remove() changes nothing.
 */
#include "data/services/analytics/analytics_outbox.h"

#include "box_store/box/box.h"
#include "core/async/microtask_queue.h"
#include "core/json.h"

#include <algorithm>

namespace velmora::analytics {

namespace {
// Gives a task that a microtask completes, so a coroutine awaiting it goes on after the code now
// running has returned.
Task<void> afterCurrentStep()
{
    Completer<void> done;
    scheduleMicrotask([done] { done.complete(); });
    return done.task();
}
} // namespace

using box_store::BoxKey;
using box_store::BoxValue;

BoxOutboxStore::BoxOutboxStore(std::function<BoxOpener()> opener)
    : m_opener(std::move(opener))
{
}

bool BoxOutboxStore::isOpen() const
{
    return m_box && m_box->isOpen();
}

void BoxOutboxStore::open()
{
    if (isOpen())
        return;
    const BoxOpener opener = m_opener();
    std::shared_ptr<box_store::Box> box = opener.openBox(boxName);
    m_rows.clear();
    std::vector<BoxKey> invalid;
    for (const auto& [key, value] : box->toMap()) {
        std::optional<AnalyticsEnvelope> envelope;
        if (value.kind() == BoxValue::Kind::String) {
            // Exceptions are off for parsing, so broken text gives a discarded value and the row
            // is listed as invalid instead of ending the whole load.
            const Json row = Json::parse(value.toString().toStdString(), nullptr, false);
            if (!row.is_discarded() && row.is_object())
                envelope = AnalyticsEnvelope::fromStored(row);
        }
        if (envelope)
            m_rows.insert_or_assign(envelope->id, std::move(*envelope));
        else
            invalid.push_back(key);
    }
    if (!invalid.empty())
        box->deleteAll(invalid);
    // The handle is stored last: if opening, reading or deleting throws, isOpen() stays false and
    // a later open() starts over with an empty map.
    m_box = std::move(box);
}

void BoxOutboxStore::putAll(const std::vector<AnalyticsEnvelope>& envelopes)
{
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(envelopes.size());
    for (const AnalyticsEnvelope& envelope : envelopes) {
        m_rows.insert_or_assign(envelope.id, envelope);
        entries.emplace_back(
            BoxKey(envelope.id), BoxValue(toQString(dumpJson(envelope.toStored()))));
    }
    if (isOpen() && !entries.empty())
        m_box->putAll(entries);
}

void BoxOutboxStore::remove(const std::vector<QString>& ids)
{
    if (!isOpen())
        return;
    std::vector<BoxKey> keys;
    for (const QString& id : ids) {
        m_rows.erase(id);
        keys.emplace_back(id);
    }
    m_box->deleteAll(keys);
}

void BoxOutboxStore::purge()
{
    m_rows.clear();
    // The handle is taken out of the member first, so the store already counts as closed and empty
    // even if clear() or close() throws.
    std::shared_ptr<box_store::Box> box = std::move(m_box);
    m_box.reset();
    if (box && box->isOpen()) {
        box->clear();
        box->close();
    }
}

void BoxOutboxStore::flush()
{
    if (isOpen())
        m_box->flush();
}

AnalyticsOutbox::AnalyticsOutbox(std::function<BoxOpener()> opener)
    : m_store(std::move(opener))
{
}

AnalyticsOutbox::~AnalyticsOutbox()
{
    dispose();
}

void AnalyticsOutbox::open()
{
    m_store.open();
}

void AnalyticsOutbox::add(AnalyticsEnvelope envelope)
{
    m_pending.push_back(std::move(envelope));
    // Later envelopes do not restart the timer, so a steady stream cannot put the write off: the
    // delay runs from the first envelope of the batch.
    if (!m_writeTimer.isActive()) {
        m_writeTimer = Scheduler::current().singleShot(writeDelay, [this] {
            m_writeTimer = {};
            commit().then([](const Task<void>& done) { (void)done.error(); });
        });
    }
}

Task<void> AnalyticsOutbox::commit()
{
    // This call takes over everything the timer would have written.
    m_writeTimer.cancel();
    if (m_inFlight) {
        const Task<void> running = *m_inFlight;
        co_await running;
    }
    // Checked after the wait, because another commit() that waited for the same write may have
    // taken the batch already.
    if (m_pending.empty())
        co_return;
    std::vector<AnalyticsEnvelope> batch = std::exchange(m_pending, {});
    const Task<void> writing = write(std::move(batch));
    // write() yields before it touches the store, so m_inFlight is set by the time rows arrive
    // there and purge() can wait for them.
    m_inFlight = writing;
    co_await writing;
    if (m_inFlight && *m_inFlight == writing)
        m_inFlight.reset();
}

Task<void> AnalyticsOutbox::write(std::vector<AnalyticsEnvelope> envelopes)
{
    // Lets a purge that arrives meanwhile find this write under way and wait for it.
    co_await afterCurrentStep();
    try {
        // Counted before the attempt, so a write that throws is included.
        ++m_writes;
        m_store.putAll(envelopes);
    } catch (...) {
        // The rows stay in memory and can still go out in this process.
    }
    try {
        trim();
    } catch (...) {
    }
}

void AnalyticsOutbox::trim()
{
    std::vector<const AnalyticsEnvelope*> ring;
    for (const auto& [id, envelope] : m_store.all()) {
        if (envelope.lane == OutboxLane::ring)
            ring.push_back(&envelope);
    }
    const auto count = static_cast<int64_t>(ring.size());
    if (count <= ringCap)
        return;
    std::stable_sort(ring.begin(), ring.end(),
        [](const AnalyticsEnvelope* a, const AnalyticsEnvelope* b) { return a->enq < b->enq; });
    // Dropping at least 200 rows keeps trimming rare. With 1701 ring rows the excess is 1 but 200
    // go, leaving 1501, and the next trim comes 200 rows later. With 2000 rows the excess of 300
    // goes, leaving 1700.
    const int64_t drop = std::max(count - ringCap, minimumTrim);
    std::vector<QString> ids;
    for (int64_t i = 0; i < drop; ++i)
        ids.push_back(ring[static_cast<size_t>(i)]->id);
    m_store.remove(ids);
}

void AnalyticsOutbox::flushToDisk()
{
    m_store.flush();
}

int64_t AnalyticsOutbox::length() const
{
    return static_cast<int64_t>(m_store.all().size() + m_pending.size());
}

int64_t AnalyticsOutbox::journeyCount() const
{
    int64_t count = 0;
    for (const auto& [id, envelope] : m_store.all())
        count += envelope.lane == OutboxLane::journey ? 1 : 0;
    for (const AnalyticsEnvelope& envelope : m_pending)
        count += envelope.lane == OutboxLane::journey ? 1 : 0;
    return count;
}

OutboxLane AnalyticsOutbox::laneForNext() const
{
    // The count covers rows still queued, so the 300th gets the journey lane and the next one the
    // ring lane. Once journey rows are removed, new rows can enter that lane again.
    return journeyCount() >= journeyCap ? OutboxLane::ring : OutboxLane::journey;
}

void AnalyticsOutbox::remove(const std::vector<QString>& ids)
{
    m_store.remove(ids);
}

void AnalyticsOutbox::bumpAttempts(const std::vector<AnalyticsEnvelope>& envelopes)
{
    std::vector<AnalyticsEnvelope> bumped;
    bumped.reserve(envelopes.size());
    for (const AnalyticsEnvelope& envelope : envelopes)
        bumped.push_back(envelope.withAttempts(envelope.attempts + 1));
    // The copies go in under their existing ids, which replaces the rows in the map and the box
    // instead of doubling them.
    m_store.putAll(bumped);
}

bool AnalyticsOutbox::hasPreAccountRows() const
{
    for (const auto& [id, envelope] : m_store.all()) {
        if (envelope.context.preAccount)
            return true;
    }
    return std::any_of(m_pending.begin(), m_pending.end(),
        [](const AnalyticsEnvelope& e) { return e.context.preAccount; });
}

void AnalyticsOutbox::deletePreAccountRows()
{
    std::erase_if(m_pending, [](const AnalyticsEnvelope& e) { return e.context.preAccount; });
    // The ids are collected first because remove() erases from the map being walked here.
    std::vector<QString> ids;
    for (const auto& [id, envelope] : m_store.all()) {
        if (envelope.context.preAccount)
            ids.push_back(id);
    }
    if (!ids.empty())
        m_store.remove(ids);
}

Task<void> AnalyticsOutbox::purge()
{
    m_writeTimer.cancel();
    m_pending.clear();
    // A write under way would put its rows into the store after the purge, so it has to finish
    // before the store is emptied.
    if (m_inFlight) {
        const Task<void> running = *m_inFlight;
        co_await running;
    }
    m_store.purge();
}

void AnalyticsOutbox::dispose()
{
    m_writeTimer.cancel();
}

std::vector<AnalyticsEnvelope> AnalyticsOutbox::storedByEnq() const
{
    std::vector<AnalyticsEnvelope> rows;
    rows.reserve(m_store.all().size());
    for (const auto& [id, envelope] : m_store.all())
        rows.push_back(envelope);
    // The map is ordered by id, which says nothing about age, so the queue order has to be
    // restored from enq.
    std::stable_sort(rows.begin(), rows.end(),
        [](const AnalyticsEnvelope& a, const AnalyticsEnvelope& b) { return a.enq < b.enq; });
    return rows;
}

} // namespace velmora::analytics
