#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/analytics/analytics_envelope.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora::analytics {

// The box "analytics_outbox" and its in-memory copy: one text row per envelope, keyed by the
// envelope id. UI thread.
class BoxOutboxStore {
public:
    static inline const QString boxName = QStringLiteral("analytics_outbox");

    explicit BoxOutboxStore(std::function<BoxOpener()> opener);

    // Opens the box (taking it when the engine has it open) and reads every row back; rows that
    // cannot be read are deleted in one delete. Open failures propagate.
    void open();
    bool isOpen() const;
    const std::map<QString, AnalyticsEnvelope>& all() const { return m_rows; }
    // Every envelope into the map, then all rows in one box write (which may throw; the map
    // keeps them).
    void putAll(const std::vector<AnalyticsEnvelope>& envelopes);
    void remove(const std::vector<QString>& ids);
    // Forgets the map, empties and closes the box.
    void purge();
    void flush();

private:
    std::function<BoxOpener()> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    std::map<QString, AnalyticsEnvelope> m_rows;
};

// The persistent queue of envelopes waiting for upload. Envelopes added within 100 ms reach the
// box in one write; the first 300 rows form the journey lane that is never trimmed, further
// rows go to the ring lane, trimmed past 1700. UI thread.
class AnalyticsOutbox {
public:
    static constexpr int64_t journeyCap = 300;
    static constexpr int64_t ringCap = 1700;
    static constexpr int64_t minimumTrim = 200;
    static constexpr Scheduler::Milliseconds writeDelay { 100 };

    explicit AnalyticsOutbox(std::function<BoxOpener()> opener);
    ~AnalyticsOutbox();

    void open();
    bool isOpen() const { return m_store.isOpen(); }
    void add(AnalyticsEnvelope envelope);
    // Writes everything pending now, after a write already under way.
    Task<void> commit();
    void flushToDisk();
    int64_t length() const;
    int64_t journeyCount() const;
    OutboxLane laneForNext() const;
    void remove(const std::vector<QString>& ids);
    void bumpAttempts(const std::vector<AnalyticsEnvelope>& envelopes);
    bool hasPreAccountRows() const;
    void deletePreAccountRows();
    // Drops pending envelopes, waits for a write under way, then empties and closes the box.
    Task<void> purge();
    void dispose();

    // The stored rows, lowest enq first.
    std::vector<AnalyticsEnvelope> storedByEnq() const;
    const BoxOutboxStore& store() const { return m_store; }
    // Box writes so far; what the batching saves shows here.
    int64_t writes() const { return m_writes; }

private:
    Task<void> write(std::vector<AnalyticsEnvelope> envelopes);
    void trim();

    BoxOutboxStore m_store;
    std::vector<AnalyticsEnvelope> m_pending;
    TimerHandle m_writeTimer;
    std::optional<Task<void>> m_inFlight;
    int64_t m_writes = 0;
};

} // namespace velmora::analytics
