/*
 * Tests the outbox that holds analytics events on disk until they are sent. Rows are added in
 * memory, written together by a delayed or explicit commit, and read back in order of their enq
 * number. Each row sits in one of two lanes, journey or ring, which differ in how they are
 * limited. The tests drive time and pending tasks by hand through the scheduler and the microtask
 * queue, so a write happens exactly when a test lets it. Opening checks the rows already in the
 * box, and a purge empties and closes it.
 */
#include "data/services/analytics/analytics_test_support.h"

namespace velmora::testing {
namespace {

using analytics::AnalyticsEnvelope;
using analytics::AnalyticsOutbox;
using analytics::OutboxLane;

class AnalyticsOutboxTest : public AnalyticsTest {
protected:
    // Creates and opens the outbox at the first call only, so a test can put raw rows into the box
    // beforehand and have open() find them.
    AnalyticsOutbox& outbox()
    {
        if (!m_outbox) {
            m_outbox = std::make_unique<AnalyticsOutbox>([this] { return opener(); });
            m_outbox->open();
        }
        return *m_outbox;
    }
    // The outbox goes first because its opener callback refers to this fixture, whose storage the
    // base class takes down afterwards.
    void TearDown() override
    {
        m_outbox.reset();
        AnalyticsTest::TearDown();
    }
    // Writes past the outbox straight into its box, the only way here to get rows that it would
    // not produce itself.
    void putRaw(const QString& key, const QString& text)
    {
        opener().openBox(analytics::BoxOutboxStore::boxName)->put(key, text);
    }
    std::unique_ptr<AnalyticsOutbox> m_outbox;
};

TEST_F(AnalyticsOutboxTest, WireFormIsTwelveKeysInOrder)
{
    AnalyticsEnvelope e = envelopeOf(7, OutboxLane::journey, true);
    e.id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // The time is 59.999999 s past 10:13 and is cut down to 10:13:00, not rounded to 10:14.
    e.clientTs = AnalyticsEnvelope::truncateToMinute(DateTime { 1'772'360'039'999'999, true });
    EXPECT_EQ(dumpJson(e.toWire()),
        "{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"name\":\"screen_view\","
        "\"props\":{\"screen\":\"home\"},\"client_ts\":\"2026-03-01T10:13:00.000Z\","
        "\"session_id\":\"s-1\",\"seq\":7,\"app_version\":\"1.0.0+1\",\"platform\":\"linux\","
        "\"role\":\"coach\",\"device_id\":\"d-1\",\"pre_account\":true,\"schema\":1}");
    // The stored form is the 12 wire keys plus enq, lane and attempts, which makes 15. Those three
    // stay local and are not part of the wire form.
    const Json stored = e.withAttempts(2).toStored();
    EXPECT_EQ(stored.size(), 15u);
    EXPECT_EQ(dumpJson(Json { { "enq", stored["enq"] }, { "lane", stored["lane"] },
                  { "attempts", stored["attempts"] } }),
        "{\"enq\":7,\"lane\":\"journey\",\"attempts\":2}");
    EXPECT_EQ(std::prev(stored.end()).key(), "attempts");
    // A local time at 59.999 s past a minute reads as that minute in UTC.
    const DateTime local = DateTime { 1'772'360'039'999'000, false };
    EXPECT_EQ(
        AnalyticsEnvelope::truncateToMinute(local), (DateTime { 1'772'359'980'000'000, true }));
}

TEST_F(AnalyticsOutboxTest, StoredRowsReadBackWithDefaultsAndBadRowsGoAtOpen)
{
    const AnalyticsEnvelope good = envelopeOf(1, OutboxLane::journey);
    // A row lacking these five keys is still accepted. The original was in the journey lane, so
    // reading it back as ring shows the default at work and not a kept value.
    Json bare = good.toStored();
    for (const char* key : { "lane", "attempts", "device_id", "pre_account", "app_version" })
        bare.erase(key);
    putRaw(good.id, toQString(dumpJson(bare)));
    struct Bad {
        const char* what;
        const char* key;
        Json value;
    };
    const Bad bad[] = {
        { "null prop", "props", { { "screen", nullptr } } },
        { "unparseable time", "client_ts", "soon" },
        { "not catalogued", "name", "made_up" },
        { "key not allowed", "props", { { "screen", "home" }, { "extra", 1 } } },
        { "seq a text", "seq", "1" },
        { "props a list", "props", Json::array() },
    };
    std::vector<QString> badKeys;
    // Each row starts as a valid one and has a single field replaced. Its description serves as
    // the key, which keeps the rows apart in the box.
    for (const Bad& b : bad) {
        Json row = envelopeOf(2).toStored();
        row[b.key] = b.value;
        badKeys.push_back(QString::fromLatin1(b.what));
        putRaw(badKeys.back(), toQString(dumpJson(row)));
    }
    putRaw(QStringLiteral("not json"), QStringLiteral("{"));
    putRaw(QStringLiteral("a list"), QStringLiteral("[1]"));

    // The first call opens the outbox, so the raw rows must all be in place by now.
    outbox();
    ASSERT_EQ(outbox().store().all().size(), 1u);
    const AnalyticsEnvelope& read = outbox().store().all().begin()->second;
    EXPECT_EQ(read.lane, OutboxLane::ring);
    EXPECT_EQ(read.attempts, 0);
    EXPECT_EQ(read.context.deviceId, QString());
    EXPECT_FALSE(read.context.preAccount);
    EXPECT_EQ(read.event.props(), good.event.props());
    // Rejected rows are deleted from the box and not merely skipped: of the nine put in, one is
    // left.
    EXPECT_EQ(opener().openBox(analytics::BoxOutboxStore::boxName)->length(), 1);
}

TEST_F(AnalyticsOutboxTest, LanesAndTrimming)
{
    // laneForNext is asked anew for every row. It answers journey until that lane holds 300 rows,
    // and ring after that.
    for (int i = 0; i < 300; ++i)
        outbox().add(envelopeOf(i, outbox().laneForNext()));
    EXPECT_EQ(outbox().journeyCount(), 300);
    EXPECT_EQ(outbox().laneForNext(), OutboxLane::ring);
    settleMicrotasks(outbox().commit());
    std::vector<QString> journey;
    for (const auto& row : outbox().storedByEnq())
        journey.push_back(row.id);
    // Taking out 10 rows leaves 290, so the journey lane has room again.
    outbox().remove({ journey.begin(), journey.begin() + 10 });
    EXPECT_EQ(outbox().laneForNext(), OutboxLane::journey);

    // 1701 ring rows: 200 of the oldest go; 1950: 250.
    for (const auto& [count, left] : { std::pair { 1701, 1501 }, std::pair { 1950, 1700 } }) {
        std::vector<QString> ring;
        for (const auto& row : outbox().storedByEnq()) {
            if (row.lane == OutboxLane::ring)
                ring.push_back(row.id);
        }
        // Clears the ring rows of the previous round, so that each count starts from an empty
        // lane.
        outbox().remove(ring);
        for (int i = 0; i < count; ++i)
            outbox().add(envelopeOf(10'000 + i, OutboxLane::ring));
        settleMicrotasks(outbox().commit());
        int64_t rings = 0;
        int64_t lowest = INT64_MAX;
        for (const auto& row : outbox().storedByEnq()) {
            if (row.lane == OutboxLane::ring) {
                ++rings;
                lowest = std::min(lowest, row.enq);
            }
        }
        EXPECT_EQ(rings, left) << count;
        // The rows are numbered from 10'000, so the lowest one left tells which went: 10'200 in
        // the first round and 10'250 in the second, the oldest in both. The journey rows are not
        // touched by this.
        EXPECT_EQ(lowest, 10'000 + (count - left));
        EXPECT_EQ(outbox().journeyCount(), 290);
    }
}

TEST_F(AnalyticsOutboxTest, FiftyAddsWithinTheDelayAreOneWrite)
{
    // The loop itself takes 50 ms, which is still within the delay: length() already counts all
    // the rows while nothing has been written.
    for (int i = 0; i < 50; ++i) {
        outbox().add(envelopeOf(i));
        scheduler.advance(1ms);
    }
    EXPECT_EQ(outbox().writes(), 0);
    EXPECT_EQ(outbox().length(), 50);
    scheduler.advance(60ms);
    drainMicrotasks();
    EXPECT_EQ(outbox().writes(), 1);
    EXPECT_EQ(opener().openBox(analytics::BoxOutboxStore::boxName)->length(), 50);
}

TEST_F(AnalyticsOutboxTest, APurgeDuringAWriteWaitsThenEmptiesAndCloses)
{
    outbox().add(envelopeOf(1));
    // Left unfinished on purpose, so that the second add and the purge arrive while this write is
    // under way.
    const Task<void> writing = outbox().commit();
    outbox().add(envelopeOf(2));
    const Task<void> purging = outbox().purge();
    EXPECT_FALSE(purging.isReady());
    settleMicrotasks(purging);
    EXPECT_TRUE(writing.isReady());
    EXPECT_FALSE(outbox().isOpen());
    EXPECT_EQ(outbox().length(), 0);
    // Only the first write took place; the row added during it was dropped by the purge without
    // being written.
    EXPECT_EQ(outbox().writes(), 1);
    // Has to come before the next line, which opens the box again to count its rows.
    EXPECT_FALSE(engine().isBoxOpen(analytics::BoxOutboxStore::boxName));
    EXPECT_EQ(opener().openBox(analytics::BoxOutboxStore::boxName)->length(), 0);
}

TEST_F(AnalyticsOutboxTest, PreAccountRowsAndAttempts)
{
    const AnalyticsEnvelope before = envelopeOf(1, OutboxLane::journey, true);
    const AnalyticsEnvelope after = envelopeOf(2, OutboxLane::journey, false);
    outbox().add(before);
    settleMicrotasks(outbox().commit());
    // This row is not committed yet while the first one is already stored, so deletePreAccountRows
    // has to reach both.
    outbox().add(envelopeOf(3, OutboxLane::journey, true));
    outbox().add(after);
    EXPECT_TRUE(outbox().hasPreAccountRows());
    outbox().deletePreAccountRows();
    EXPECT_FALSE(outbox().hasPreAccountRows());
    settleMicrotasks(outbox().commit());
    ASSERT_EQ(outbox().storedByEnq().size(), 1u);
    outbox().bumpAttempts(outbox().storedByEnq());
    EXPECT_EQ(outbox().storedByEnq()[0].attempts, 1);
    // Drops the outbox before reading the disk, so the rows below come from the box and not from
    // its memory. The raised attempt count is there without another commit.
    m_outbox.reset();
    const auto rows = onDisk();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, after.id);
    EXPECT_EQ(rows[0].attempts, 1);
}

} // namespace
} // namespace velmora::testing
