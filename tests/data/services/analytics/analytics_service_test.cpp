/*
 * Drives the analytics service through consent, sessions, sign-in, sign-out, upload failures and
 * restarts, and checks the outbox rows and uploaded batches that result. Events go from track()
 * into a memory buffer while consent is undecided, or into the outbox once it is granted, and
 * flush() hands them to the scripted uploader. Time moves only when a test advances the virtual
 * scheduler, so waits and session limits are exact. Most expected totals include the two events
 * that a first start records by itself, session_start and app_first_open. Tests that inspect
 * stored rows keep the network off so that no flush can take them first.
 */
#include "data/services/analytics/analytics_test_support.h"

#include "data/services/device_id_service.h"
#include "domain/messages/app_message_selection.h"

namespace velmora::testing {
namespace {

using analytics::AnalyticsFlushScheduler;
using analytics::UploadResult;
namespace an = velmora::analytics;

constexpr int64_t kMinuteUs = 60'000'000;

class AnalyticsServiceTest : public AnalyticsTest { };
class AnalyticsEnvelopeTest : public AnalyticsTest { };

// Everything that travels to the backend names this app by one platform: the envelopes, as stored
// and as sent, say what the device records and the in-app message targeting say.
TEST_F(AnalyticsEnvelopeTest, ThePlatformIsTheOneTheBackendReads)
{
    network = false;
    started();
    service().track(an::ScreenView(QStringLiteral("home")));
    const auto rows = stored();
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_EQ(row.context.platform, QStringLiteral("windows"));
        EXPECT_EQ(row.toWire()["platform"], "windows");
        // The stored form is what a later process reads back, so the platform has to survive the
        // round trip as well as the direct conversion to the wire form.
        EXPECT_EQ(an::AnalyticsEnvelope::fromStored(row.toStored())->context.platform,
            QStringLiteral("windows"));
    }
    EXPECT_EQ(QString::fromLatin1(DeviceIdService::kDeviceType), QStringLiteral("windows"));
    EXPECT_EQ(AppMessageContext {}.platform, QStringLiteral("windows"));
}

TEST_F(AnalyticsServiceTest, DeclinedBuffersNothingAndUndecidedBuffersAHundred)
{
    settleMicrotasks(service().setConsent(ConsentState::declined));
    service().track(an::ScreenView(QStringLiteral("home")));
    EXPECT_EQ(service().bufferSize(), 0u);

    restart();
    // The declined service was never started, so this start still counts as the first one and
    // records app_first_open.
    network = false;
    settleMicrotasks(service().setConsent(ConsentState::notAsked));
    settleMicrotasks(service().start(SessionEntry::cold));
    const size_t atStart = service().bufferSize(); // session_start and app_first_open
    // The start's two events and these 101 make 103, with seq 0 to 102. The buffer keeps the
    // newest 100, so seq 0, 1 and 2 are dropped, the last of them being the item with index 0.
    for (int i = 0; i < 101; ++i) {
        service().track(an::StudyItemCompleted(i));
        scheduler.advance(1s);
    }
    EXPECT_EQ(service().bufferSize(), 100u);
    EXPECT_EQ(atStart, 2u);
    settleMicrotasks(service().setConsent(ConsentState::granted));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 100u);
    // The oldest went: the session's own events and the first item.
    EXPECT_EQ(rows.front().event.props()["index"], 1);
    EXPECT_EQ(rows.back().event.props()["index"], 100);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Buffered events keep the seq they got when tracked, so dropping the oldest leaves a gap
        // at the front and no renumbering: row 0 has seq 3 and row 99 has seq 102.
        EXPECT_EQ(rows[i].seq, static_cast<int64_t>(i) + 3);
        const int64_t trackedAt = kStartUtc + (static_cast<int64_t>(i) + 1) * 1'000'000;
        // Row i holds item i + 1, tracked i + 1 seconds after the start, and its time is cut down
        // to the whole minute. The clock starts at 10:13:20, so rows 0 to 38 read 10:13:00 and row
        // 39, tracked at +40 s, is the first to read 10:14:00. The time kept is that of tracking,
        // not of the later grant.
        EXPECT_EQ(rows[i].clientTs.microsecondsSinceEpoch, trackedAt / kMinuteUs * kMinuteUs);
        EXPECT_EQ(rows[i].sessionId, service().session().id);
    }
}

TEST_F(AnalyticsServiceTest, SequenceDeduplicationAndIllFormedEvents)
{
    network = false;
    started();
    service().track(an::ToolSelected(QStringLiteral("pen")));
    // The repeated tool is dropped before it takes a number: the arrow that follows gets seq 3,
    // directly after the first pen's 2.
    service().track(an::ToolSelected(QStringLiteral("pen")));
    service().track(an::ToolSelected(QStringLiteral("arrow")));
    service().track(
        an::AppMessageShown(QStringLiteral("m"), QStringLiteral("poll"), QStringLiteral("card")));
    // The same message shown in another form still counts as a repeat, so only the card is stored.
    service().track(
        an::AppMessageShown(QStringLiteral("m"), QStringLiteral("poll"), QStringLiteral("banner")));
    // A name of 65 characters is ill-formed. The event disappears without an error and without
    // using up a seq.
    service().track(an::ScreenView(QString(65, QLatin1Char('a'))));
    // A session_start carries seq 0 wherever it comes and leaves the counter alone, which is why
    // the screen_view after it gets 5 and not 1 or 6.
    service().track(an::SessionStart(SessionEntry::cold));
    service().track(an::ScreenView(QStringLiteral("home")));
    std::vector<std::pair<QString, int64_t>> seen;
    for (const auto& row : stored())
        seen.emplace_back(row.event.name, row.seq);
    const std::vector<std::pair<QString, int64_t>> expected { { "session_start", 0 },
        { "app_first_open", 1 }, { "tool_selected", 2 }, { "tool_selected", 3 },
        { "app_message_shown", 4 }, { "session_start", 0 }, { "screen_view", 5 } };
    EXPECT_EQ(seen, expected);
    // A new session takes the same tool again.
    service().onBackgrounded();
    // One millisecond past the thirty-minute limit, so the resume opens a new session. Its
    // session_start takes seq 0 and the pen takes 1.
    scheduler.advance(std::chrono::milliseconds(30 * 60 * 1000 + 1));
    service().onResumed();
    service().track(an::ToolSelected(QStringLiteral("pen")));
    const auto rows = stored();
    EXPECT_EQ(rows.back().event.name, QStringLiteral("tool_selected"));
    EXPECT_EQ(rows.back().seq, 1);
}

TEST_F(AnalyticsServiceTest, FirstAndSecondStart)
{
    network = false;
    started();
    const QString first = service().session().id;
    EXPECT_EQ(storedNames(), (std::vector<QString> { "session_start", "app_first_open" }));
    const auto rows = stored();
    EXPECT_EQ(rows[0].event.props()["entry"], "cold");
    EXPECT_EQ(rows[0].seq, 0);
    // The device id in the rows is the one held in secure storage, which outlives restart().
    EXPECT_EQ(rows[0].context.deviceId, secure->entries[an::AnalyticsDeviceId::storageKey]);
    EXPECT_EQ(rows[0].context.platform, QStringLiteral("windows"));
    // Sets the length that the later session_end must report: seven minutes falls into m5_15.
    scheduler.advance(std::chrono::minutes(7));
    service().track(an::ScreenView(QStringLiteral("home")));
    settleMicrotasks(service().onTerminating(false));

    restart();
    // The hour between the two runs must not count towards the old session. If it did, session_end
    // would report 67 minutes.
    scheduler.advance(1h);
    started(ConsentState::granted, SessionEntry::deeplink);
    auto next = stored();
    // Three rows from the first run, then session_end and session_start from the second. There is
    // no second app_first_open.
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[3].event.name, QStringLiteral("session_end"));
    EXPECT_EQ(next[3].event.props()["duration_bucket"], "m5_15");
    // This session_end is recorded by the second start, so it carries the new session's id. An end
    // recorded on a resume in the same process carries the old id.
    EXPECT_EQ(next[3].sessionId, service().session().id);
    EXPECT_NE(service().session().id, first);
    EXPECT_EQ(next[4].event.props()["entry"], "deeplink");
    EXPECT_EQ(next[3].context.deviceId, next[0].context.deviceId);
}

TEST_F(AnalyticsServiceTest, BackgroundThirtyMinutesKeepsTheSessionOneMillisecondMoreEndsIt)
{
    network = false;
    started();
    const QString id = service().session().id;
    service().onBackgrounded();
    // Exactly thirty minutes still belongs to the session; the limit itself is not past it.
    scheduler.advance(30min);
    service().onResumed();
    EXPECT_EQ(service().session().id, id);
    service().onBackgrounded();
    scheduler.advance(30min + 1ms);
    service().onResumed();
    EXPECT_NE(service().session().id, id);
    const auto rows = stored();
    ASSERT_GE(rows.size(), 2u);
    // The resume records the end of the old session first and the start of the new one after it,
    // so they are the last two rows.
    const auto& end = rows[rows.size() - 2];
    const auto& start = rows.back();
    EXPECT_EQ(end.event.name, QStringLiteral("session_end"));
    EXPECT_EQ(end.sessionId, id);
    // The length runs up to the moment of going to the background. The session began 30 minutes
    // before the second onBackgrounded(), which gives m30_60; counting up to the resume would give
    // 60 minutes and one millisecond.
    EXPECT_EQ(end.event.props()["duration_bucket"], "m30_60");
    EXPECT_EQ(start.event.props()["entry"], "resume");
    EXPECT_EQ(start.seq, 0);
}

TEST_F(AnalyticsServiceTest, ExitReportsTheSessionAndWritesWithinHalfASecond)
{
    network = false;
    started();
    scheduler.advance(2h);
    // The task is kept and checked by hand, so that the test decides how much virtual time the
    // exit may use: it must be ready after 200 ms.
    const Task<void> exiting = service().onTerminating(true);
    scheduler.advance(200ms);
    drainMicrotasks();
    EXPECT_TRUE(exiting.isReady());
    EXPECT_FALSE(service().scheduler().periodicRunning());
    // Drops the service and its memory. What onDisk() finds next can only have been written by the
    // exit itself.
    restart();
    std::vector<QString> names;
    for (const auto& row : onDisk()) {
        if (row.event.name == QLatin1String("session_end")) {
            EXPECT_EQ(row.event.props()["duration_bucket"], "gt_60m");
        }
        names.push_back(row.event.name);
    }
    // The start's two events and session_end. They are looked up by name because onDisk() does not
    // sort its rows.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "session_end"), names.end());
}

TEST_F(AnalyticsServiceTest, DeclineEmptiesTheOutboxAndRotatesTheDeviceId)
{
    network = false;
    started();
    service().track(an::ScreenView(QStringLiteral("home")));
    const QString before = *service().deviceId();
    settleMicrotasks(service().setConsent(ConsentState::declined));
    // A decline closes the outbox as well as emptying it, and a closed outbox reports length 0.
    EXPECT_FALSE(service().outbox().isOpen());
    EXPECT_EQ(service().outbox().length(), 0);
    // With a new id, events after a later grant cannot be tied to those from before the decline.
    // Memory and secure storage must both hold the new value, or a restart would bring back the
    // old one.
    EXPECT_NE(*service().deviceId(), before);
    EXPECT_EQ(secure->entries[an::AnalyticsDeviceId::storageKey], *service().deviceId());
    service().track(an::ScreenView(QStringLiteral("home")));
    EXPECT_EQ(service().bufferSize(), 0u);
    settleMicrotasks(service().setConsent(ConsentState::granted));
    EXPECT_TRUE(service().outbox().isOpen());
    // Neither the rows from before the decline nor the event tracked during it come back, and
    // granting again adds no session_start to the running session.
    EXPECT_EQ(stored().size(), 0u);
    service().track(an::ScreenView(QStringLiteral("home")));
    EXPECT_EQ(stored().at(0).context.deviceId, *service().deviceId());
}

TEST_F(AnalyticsServiceTest, PreAccountRowsGoUnlessTheAccountWasMadeHere)
{
    for (const bool madeHere : { false, true }) {
        SCOPED_TRACE(madeHere);
        restart();
        // Clears what the previous pass left in the box, so each pass behaves as a first start and
        // records the same three events.
        opener().openBox(QStringLiteral("metadata"))->clear();
        realAccount = false;
        started();
        service().track(an::ScreenView(QStringLiteral("home")));
        // The mark is set when the event is recorded, from hasRealAccount at that moment. Turning
        // realAccount on afterwards does not change rows already stored.
        EXPECT_TRUE(stored().back().context.preAccount);
        realAccount = true;
        if (madeHere)
            service().markAccountCreatedHere();
        // Decides the fate of the marked rows, so markAccountCreatedHere() has to come before it.
        // With the mark all three are sent, and without it they are deleted and nothing is
        // uploaded.
        service().onAccountEligible();
        settleAll();
        EXPECT_EQ(uploader->rowsSent(), madeHere ? 3u : 0u);
        // The uploader outlives restart(), so batches left here would be counted in the next pass.
        uploader->batches.clear();
    }
}

TEST_F(AnalyticsServiceTest, SignedOutDiscardsAndReopens)
{
    started();
    service().track(an::ScreenView(QStringLiteral("home")));
    service().markAccountCreatedHere();
    network = false; // nothing leaves yet
    settleMicrotasks(service().onSignedOut());
    EXPECT_TRUE(service().outbox().isOpen());
    EXPECT_EQ(service().outbox().length(), 0);
    // The mark belongs to the account that signed out. Left in place, it would let the next
    // account claim rows recorded before its sign-in.
    EXPECT_FALSE(opener()
                     .openBox(QStringLiteral("metadata"))
                     ->containsKey(QStringLiteral("analytics_account_created_here")));
}

TEST_F(AnalyticsServiceTest, FlushSendsBatchesOfTwoHundredOldestFirstAtMostFive)
{
    network = false;
    started();
    // With the start's two events this makes 1200 rows, one batch more than a single flush may
    // send.
    for (int i = 0; i < 1198; ++i)
        service().track(an::StudyItemCompleted(i));
    network = true;
    settleMicrotasks(service().flush(QStringLiteral("test")));
    std::vector<size_t> sizes;
    int64_t lastEnq = -1;
    for (const auto& batch : uploader->batches) {
        sizes.push_back(batch.size());
        for (const auto& row : batch) {
            // enq must rise across batch borders too, which shows that the oldest rows leave first
            // and none is sent twice.
            EXPECT_GT(row.enq, lastEnq);
            lastEnq = row.enq;
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t> { 200, 200, 200, 200, 200 }));
    // Five batches take 1000 of the 1200 rows. The remaining 200 wait for another flush, which the
    // next call makes.
    EXPECT_EQ(service().outbox().length(), 200);
    settleMicrotasks(service().flush(QStringLiteral("test")));
    EXPECT_EQ(uploader->batches.back().size(), 200u);
    EXPECT_EQ(service().outbox().length(), 0);
}

TEST_F(AnalyticsServiceTest, ResultsAndBackOff)
{
    struct Case {
        const char* what;
        UploadResult result;
        int64_t backoffMs; // -1: none
        bool rowsKept;
        bool disabled;
    };
    const Case cases[] = {
        { "accepted, rejected ids too", UploadResult::accepted({ "x" }), -1, false, false },
        { "transport", UploadResult::transport(), 60'000, true, false },
        { "not eligible", UploadResult::notEligible(), 300'000, true, false },
        { "rate limited", UploadResult::rateLimited(120s), 120'000, true, false },
        { "rate limited two hours", UploadResult::rateLimited(2h), 3'600'000, true, false },
        { "rejected batch", UploadResult::rejectedBatch("P0001"), 900'000, true, false },
        { "missing function", UploadResult::missingRpc(), -1, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // A seed of 0 adds no jitter, so the expected waits are exact. The two-hour answer also
        // shows the cap: the wait is cut to one hour.
        jitterSeed = 0;
        started();
        uploader->script = { c.result };
        const auto now = scheduler.now();
        settleMicrotasks(service().flush(QStringLiteral("test")));
        const auto next = service().scheduler().nextAllowed();
        if (c.backoffMs < 0) {
            EXPECT_FALSE(next);
        } else {
            ASSERT_TRUE(next);
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count(),
                c.backoffMs);
        }
        EXPECT_EQ(service().outbox().length() > 0, c.rowsKept);
        EXPECT_EQ(service().scheduler().isDisabled(), c.disabled);
        uploader->batches.clear();
    }
}

TEST_F(AnalyticsServiceTest, JitterIsUnderAQuarterOfTheDelay)
{
    started();
    // Each pair is a seed and the extra milliseconds it must give. A quarter of 60 s is 15'000 ms
    // and the fixture takes the seed modulo that, so 14'999 is the largest extra and 15'000 wraps
    // to 0.
    for (const auto& [seed, extra] : { std::pair<int64_t, int64_t> { 0, 0 }, { 14'999, 14'999 },
             { 15'000, 0 }, { 7'000, 7'000 } }) {
        jitterSeed = seed;
        const auto now = scheduler.now();
        // Each call replaces the earlier wait, even with a shorter one: the clock stands still,
        // yet the second pair's 74.999 s is followed by exactly 60 s.
        service().scheduler().backOff(60s);
        EXPECT_EQ((*service().scheduler().nextAllowed() - now).count(), (60'000 + extra) * 1000);
    }
    jitterSeed = INT64_MAX;
    const auto now = scheduler.now();
    // The cap of one hour comes before the jitter, so the total may pass the hour by up to a
    // quarter of it, 900 s.
    service().scheduler().backOff(2h);
    EXPECT_LT(*service().scheduler().nextAllowed() - now, 3600s + 900s);
    EXPECT_GE(*service().scheduler().nextAllowed() - now, 3600s);
}

TEST_F(AnalyticsServiceTest, ThirdWholeBatchRejectionDeletesTheRow)
{
    started();
    uploader->script = { UploadResult::rejectedBatch("P0001"), UploadResult::rejectedBatch("P0001"),
        UploadResult::rejectedBatch("P0001") };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Lifts the wait set by the previous rejection, so the next flush can go out without
        // moving the clock.
        service().scheduler().clearBackoff();
        settleMicrotasks(service().flush(QStringLiteral("test")));
        // The start's two rows survive two rejections and are deleted on the third, so a batch the
        // backend never takes cannot block the outbox for good.
        EXPECT_EQ(service().outbox().length(), attempt < 3 ? 2 : 0) << attempt;
    }
    EXPECT_EQ(uploader->batches.size(), 3u);
}

TEST_F(AnalyticsServiceTest, ThresholdPeriodicDisabledAndTheNotEligibleStop)
{
    network = false;
    started();
    // Together with the start's two events these make twenty rows, by which point the threshold
    // timer is running.
    for (int i = 0; i < 18; ++i)
        service().track(an::StudyItemCompleted(i));
    EXPECT_TRUE(service().scheduler().thresholdTimerRunning());
    scheduler.advance(1s);
    // Rows that arrive while the timer runs join the upload it will make; they bring no second
    // one.
    for (int i = 0; i < 10; ++i)
        service().track(an::StudyItemCompleted(100 + i));
    network = true;
    scheduler.advance(1s);
    drainMicrotasks();
    EXPECT_EQ(uploader->batches.size(), 1u);
    EXPECT_FALSE(service().scheduler().thresholdTimerRunning());

    // Three not-eligible answers stop flushing until the account is eligible again.
    uploader->script
        = { UploadResult::notEligible(), UploadResult::notEligible(), UploadResult::notEligible() };
    for (int i = 0; i < 4; ++i) {
        service().track(an::StudyItemCompleted(200 + i));
        service().scheduler().clearBackoff();
        settleMicrotasks(service().flush(QStringLiteral("test")));
    }
    // One batch from the threshold and three from this loop. The fourth flush sends nothing
    // although its back-off was cleared, so the stop is separate from the back-off.
    EXPECT_EQ(uploader->batches.size(), 4u);
    service().onAccountEligible();
    settleAll();
    EXPECT_EQ(uploader->batches.size(), 5u);

    // After a missing function, periodic ticks send nothing; a direct flush still would.
    uploader->script = { UploadResult::missingRpc() };
    service().track(an::StudyItemCompleted(300));
    settleMicrotasks(service().flush(QStringLiteral("test")));
    service().track(an::StudyItemCompleted(301));
    scheduler.advance(AnalyticsFlushScheduler::periodicInterval * 2);
    drainMicrotasks();
    EXPECT_EQ(uploader->batches.size(), 6u);
    // The row of the failed call was kept, and the one tracked after it waits beside it.
    EXPECT_EQ(service().outbox().length(), 2);
}

TEST_F(AnalyticsServiceTest, ADiscardDuringAnUploadLeavesTheOutboxAlone)
{
    started();
    uploader->hold = true;
    const Task<void> flushing = service().flush(QStringLiteral("test"));
    // A flush asked for while one is running returns the running task and starts no second upload
    // of the same rows.
    EXPECT_EQ(service().flush(QStringLiteral("again")), flushing);
    drainMicrotasks();
    ASSERT_EQ(uploader->batches.size(), 1u);
    // Declining and granting again empties and reopens the outbox while the first batch is still
    // unanswered.
    settleMicrotasks(service().setConsent(ConsentState::declined));
    settleMicrotasks(service().setConsent(ConsentState::granted));
    service().track(an::ScreenView(QStringLiteral("home")));
    uploader->release();
    settleMicrotasks(flushing);
    // The late answer speaks of rows that no longer exist. It must not remove the screen_view
    // tracked since, which is the one row left.
    EXPECT_EQ(stored().size(), 1u);
}

} // namespace
} // namespace velmora::testing
