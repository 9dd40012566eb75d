#include "data/services/analytics/analytics_test_support.h"

#include "core/errors/backend_query_error.h"
#include "core/network/health/network_health_monitor.h"
#include "data/network/executor/request_executor.h"
#include "data/repositories/remote/standin_backend.h"

namespace velmora::testing {
namespace {

using analytics::UploadResult;
namespace an = velmora::analytics;
using Kind = UploadResult::Kind;

TEST(AnalyticsIngestAnswers, ParsingAndClassification)
{
    struct Answer {
        const char* body;
        Kind kind;
        int64_t delaySeconds;
        std::vector<QString> rejected;
    };
    const Answer answers[] = {
        { "{\"accepted\":2,\"rejected\":[]}", Kind::accepted, 0, {} },
        { "{\"accepted\":1,\"rejected\":[{\"id\":\"a\"},{\"x\":1},3,{\"id\":4}]}", Kind::accepted,
            0, { "a" } },
        { "[]", Kind::rejectedBatch, 0, {} },
        { "null", Kind::rejectedBatch, 0, {} },
        { "{\"error\":\"rate_limited\",\"retry_after_s\":0}", Kind::rateLimited, 60, {} },
        { "{\"error\":\"rate_limited\",\"retry_after_s\":\"x\"}", Kind::rateLimited, 60, {} },
        { "{\"error\":\"rate_limited\",\"retry_after_s\":7200}", Kind::rateLimited, 7200, {} },
        { "{\"error\":\"rate_limited\",\"retry_after_s\":1.5}", Kind::rateLimited, 60, {} },
        { "{\"error\":\"other\"}", Kind::accepted, 0, {} },
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.body);
        const UploadResult r = an::parseIngestAnswer(Json::parse(a.body));
        EXPECT_EQ(r.kind, a.kind);
        if (a.kind == Kind::rateLimited) {
            EXPECT_EQ(r.retryAfter, std::chrono::seconds(a.delaySeconds));
        }
        if (a.kind == Kind::rejectedBatch) {
            EXPECT_EQ(r.code, QStringLiteral("bad_response"));
        }
        EXPECT_EQ(r.rejectedIds, a.rejected);
    }
    // Wraps the error in an exception_ptr, the form in which the classifier receives it, without
    // throwing.
    const auto query = [](const char* message, const char* code) {
        return std::make_exception_ptr(
            BackendQueryError(QString::fromLatin1(message), QString::fromLatin1(code)));
    };
    // The kind decides what becomes of the rows: transport and not-eligible keep them for later, a
    // refused batch counts towards deletion, and a missing function disables the scheduler.
    const std::pair<std::exception_ptr, Kind> failures[] = {
        { std::make_exception_ptr(RequestOfflineException("analytics.ingest")), Kind::transport },
        { std::make_exception_ptr(TimeoutError("late")), Kind::transport },
        { std::make_exception_ptr(RequestBudgetExceeded(
              "analytics.ingest", std::chrono::seconds(15), query("gone", "PGRST202"))),
            Kind::missingRpc },
        { std::make_exception_ptr(std::runtime_error("socket")), Kind::transport },
        { query("Could not find", "PGRST202"), Kind::missingRpc },
        { query("not_eligible", "42501"), Kind::notEligible },
        { query("Not authenticated", "42501"), Kind::notEligible },
        { query("x", "401"), Kind::notEligible },
        { query("x", "403"), Kind::notEligible },
        { query("x", "503"), Kind::transport },
        { query("x", "P0001"), Kind::rejectedBatch },
        { query("x", "400"), Kind::rejectedBatch },
        { query("x", "422"), Kind::rejectedBatch },
        { query("x", "PGRST100"), Kind::rejectedBatch },
        { query("x", "22P02"), Kind::rejectedBatch },
        { query("x", "42883"), Kind::transport },
    };
    for (const auto& [error, kind] : failures)
        EXPECT_EQ(an::classifyUploadFailure(error).kind, kind);
    EXPECT_EQ(an::classifyUploadFailure(query("x", "P0001")).code, QStringLiteral("P0001"));
}

// Notes each batch's size and hands it on.
class CountingUploader final : public an::EventUploader {
public:
    explicit CountingUploader(std::shared_ptr<an::EventUploader> inner)
        : m_inner(std::move(inner))
    {
    }
    Task<UploadResult> upload(std::vector<an::AnalyticsEnvelope> rows) override
    {
        // Size and first seq are noted before the rows are moved on, because the vector must not
        // be read after that. An empty batch is noted with seq -1.
        sizes.push_back(static_cast<int64_t>(rows.size()));
        firstSeq.push_back(rows.empty() ? -1 : rows.front().seq);
        return m_inner->upload(std::move(rows));
    }
    std::vector<int64_t> sizes;
    std::vector<int64_t> firstSeq;

private:
    std::shared_ptr<an::EventUploader> m_inner;
};

// The service and its uploader against the real stand-in.
class AnalyticsUploadTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the SQL below needs the backend it sets up.
        StandinBackendTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.path() + QStringLiteral("/safe"));
        m_engine = std::make_unique<box_store::BoxStore>();
        m_engine->init(m_dir.path());
        // Raises the backend's limit on calls per minute so that many uploads in a row are not
        // refused, and the next statement forgets calls counted in earlier tests.
        ownerSql(
            QStringLiteral("UPDATE standin_private.ingest_settings SET calls_per_minute = 1000"));
        ownerSql(QStringLiteral("DELETE FROM standin_private.ingest_calls"));
    }
    void TearDown() override
    {
        // The service goes before the engine whose boxes it uses, and its pending microtasks run
        // in between.
        m_service.reset();
        drainMicrotasks();
        m_engine.reset();
    }
    std::shared_ptr<an::SupabaseEventUploader> realUploader()
    {
        return std::make_shared<an::SupabaseEventUploader>(
            [this] { return device->client.get(); }, [this] { return &m_executor; });
    }
    an::AnalyticsService& service()
    {
        if (!m_service) {
            an::AnalyticsServiceOptions o;
            // No clock or random source is set here, unlike in AnalyticsTest, so these tests must
            // not rely on exact event times or jitter.
            o.opener = [this] {
                return BoxOpener(*m_engine, m_dir.path() + QStringLiteral("/safe"), m_cipher);
            };
            o.secureStorage = std::make_shared<MemorySecureStorage>();
            o.uploader = counting;
            o.environment.hasRealAccount = [] { return true; };
            o.environment.backendConfigured = [] { return true; };
            o.environment.networkUsable = [this] { return network; };
            o.environment.roleName = [] { return QStringLiteral("player"); };
            m_service = std::make_unique<an::AnalyticsService>(std::move(o));
        }
        return *m_service;
    }
    int64_t storedCount()
    {
        auto query = device->client->from(QStringLiteral("analytics_events"));
        // One row is enough, because the exact count covers the whole table and not just the rows
        // returned. Without a count the result is -1, which no expected total matches.
        query.select(QStringLiteral("id")).limit(1).countExact();
        auto read = query.execute();
        EXPECT_TRUE(pumpUntilReady(read));
        return read.result().count.value_or(-1);
    }
    // Sends made-up envelopes straight through a real uploader, without the service, its outbox or
    // its batch size. That is how a test can send more rows than the service would put in one
    // batch.
    UploadResult uploadOne(int count = 1)
    {
        std::vector<an::AnalyticsEnvelope> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(envelopeOf(i));
        auto sending = realUploader()->upload(rows);
        EXPECT_TRUE(pumpUntilReady(sending, 20000));
        return sending.result();
    }

    // Timers stay still: only the calls themselves move, over real sockets.
    VirtualScheduler clock;
    ScopedCurrentScheduler installed { clock };
    bool network = false;
    // The callbacks look up the client and the executor at the time of an upload, so this member
    // can be declared before m_executor.
    std::shared_ptr<CountingUploader> counting
        = std::make_shared<CountingUploader>(std::make_shared<an::SupabaseEventUploader>(
            [this] { return device->client.get(); }, [this] { return &m_executor; }));
    std::shared_ptr<DefaultNetworkHealthMonitor> m_monitor
        = std::make_shared<DefaultNetworkHealthMonitor>();
    // Takes the monitor, so it has to be declared after it.
    RequestExecutor m_executor { m_monitor, nullptr, makeSyncRetryPolicy() };

private:
    QTemporaryDir m_dir;
    std::shared_ptr<box_store::BoxCipher> m_cipher
        = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, 'u'));
    std::unique_ptr<box_store::BoxStore> m_engine;
    std::unique_ptr<an::AnalyticsService> m_service;
};

TEST_F(AnalyticsUploadTest, BatchesOfTwoHundredOldestFirstAndAtMostFivePerFlush)
{
    auto granting = service().setConsent(ConsentState::granted);
    ASSERT_TRUE(pumpUntilReady(granting));
    auto starting = service().start(SessionEntry::cold);
    ASSERT_TRUE(pumpUntilReady(starting));
    // With the start's two events this makes 650 rows in one session, seq 0 to 649: three batches
    // of 200 and one of 50, beginning at seq 0, 200, 400 and 600.
    for (int i = 0; i < 648; ++i)
        service().track(an::StudyItemCompleted(i));
    // Turned on only now, so that everything is waiting in the outbox when the flush begins.
    network = true;
    auto flushing = service().flush(QStringLiteral("test"));
    ASSERT_TRUE(pumpUntilReady(flushing, 30000));
    EXPECT_EQ(counting->sizes, (std::vector<int64_t> { 200, 200, 200, 50 }));
    EXPECT_EQ(counting->firstSeq, (std::vector<int64_t> { 0, 200, 400, 600 }));
    EXPECT_EQ(storedCount(), 650);
    EXPECT_EQ(service().outbox().length(), 0);

    auto rows = device->client->from(QStringLiteral("analytics_events"));
    rows.select(QStringLiteral("seq,name,role,platform")).order(QStringLiteral("seq"));
    auto read = rows.execute();
    ASSERT_TRUE(pumpUntilReady(read));
    const Json all = read.result().rows;
    EXPECT_EQ(all[0]["name"], "session_start");
    EXPECT_EQ(all[0]["role"], "player");
    EXPECT_EQ(all[0]["platform"], "windows");
    EXPECT_EQ(all[649]["seq"], 649);

    // This time the limit of five batches applies: 1000 of the 1200 rows leave, the table grows
    // from 650 to 1650, the batch count from 4 to 9, and 200 rows stay behind.
    for (int i = 0; i < 1200; ++i)
        service().track(an::StudyItemCompleted(i));
    auto again = service().flush(QStringLiteral("test"));
    ASSERT_TRUE(pumpUntilReady(again, 60000));
    EXPECT_EQ(storedCount(), 1650);
    EXPECT_EQ(counting->sizes.size(), 9u);
    EXPECT_EQ(service().outbox().length(), 200);
}

TEST_F(AnalyticsUploadTest, NothingLeavesBeforeConsentOrAfterADecline)
{
    network = true;
    // Empties the request journal, so that the check below sees only calls made by this test.
    control("DELETE", "/journal");
    // The order matters: events buffered while consent is undecided must be thrown away by the
    // decline that follows.
    for (const ConsentState consent : { ConsentState::notAsked, ConsentState::declined }) {
        auto deciding = service().setConsent(consent);
        ASSERT_TRUE(pumpUntilReady(deciding));
        auto starting = service().start(SessionEntry::cold);
        ASSERT_TRUE(pumpUntilReady(starting));
        for (int i = 0; i < 30; ++i)
            service().track(an::StudyItemCompleted(i));
        auto flushing = service().flush(QStringLiteral("test"));
        ASSERT_TRUE(pumpUntilReady(flushing));
        EXPECT_FALSE(service().outbox().isOpen());
        EXPECT_EQ(storedCount(), 0);
    }
    // The empty table shows only that nothing was stored. The journal shows that the function was
    // not even called.
    for (const Json& entry : control("GET", "/journal"))
        EXPECT_EQ(entry.value("target", "").find("ingest_events"), std::string::npos);
    // Only a grant lets the buffered events out.
    auto granting = service().setConsent(ConsentState::granted);
    ASSERT_TRUE(pumpUntilReady(granting));
    // The grant's own flush finds nothing yet.
    auto joined = service().flush(QStringLiteral("test"));
    ASSERT_TRUE(pumpUntilReady(joined));
    for (int i = 0; i < 3; ++i)
        service().track(an::StudyItemCompleted(i));
    auto flushing = service().flush(QStringLiteral("test"));
    ASSERT_TRUE(pumpUntilReady(flushing));
    // Exactly three: nothing tracked before the grant was kept for later.
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(AnalyticsUploadTest, FailuresOfTheCallAreClassified)
{
    const QString path = QStringLiteral("/rest/v1/rpc/ingest_events");
    const auto once = [&](Json rule) {
        // Clears the earlier rule first, so that exactly one fault is active. With a count of 1 a
        // second try would reach the real function, so the expected failure also shows that the
        // call is not repeated.
        control("DELETE", "/faults");
        rule["path_prefix"] = path.toStdString();
        rule["count"] = 1;
        fault(rule);
    };
    once({ { "kind", "status" }, { "status", 503 }, { "body", "busy" } });
    EXPECT_EQ(uploadOne().kind, Kind::transport);
    once({ { "kind", "status" }, { "status", 401 }, { "body", "no" } });
    EXPECT_EQ(uploadOne().kind, Kind::notEligible);
    once({ { "kind", "status" }, { "status", 404 },
        { "body",
            Json { { "code", "PGRST202" }, { "message", "Could not find the function" } } } });
    EXPECT_EQ(uploadOne().kind, Kind::missingRpc);
    for (const auto& [body, seconds] :
        { std::pair<Json, int> { 0, 60 }, { "x", 60 }, { 7200, 7200 } }) {
        // The limit arrives with status 200, so it must be recognised by the body and not by the
        // status. The delays follow the same rule as in the parsing test: 0 and text become 60
        // seconds, 7200 stays.
        once({ { "kind", "status" }, { "status", 200 },
            { "body", Json { { "error", "rate_limited" }, { "retry_after_s", body } } } });
        const UploadResult limited = uploadOne();
        EXPECT_EQ(limited.kind, Kind::rateLimited);
        EXPECT_EQ(limited.retryAfter, std::chrono::seconds(seconds));
    }
    // From here on the backend's own function answers. It refuses 201 rows with P0001, one more
    // than the service puts in a batch, and accepts three.
    control("DELETE", "/faults");
    const UploadResult tooMany = uploadOne(201);
    EXPECT_EQ(tooMany.kind, Kind::rejectedBatch);
    EXPECT_EQ(tooMany.code, QStringLiteral("P0001"));
    EXPECT_EQ(uploadOne(3).kind, Kind::accepted);

    control("PUT", "/offline", Json { { "offline", true } });
    EXPECT_EQ(uploadOne().kind, Kind::transport);
    // The switch lives in the backend and not in the fixture, so it is turned back before the test
    // ends.
    control("PUT", "/offline", Json { { "offline", false } });
}

TEST_F(AnalyticsUploadTest, AHangEndsAfterEightSeconds)
{
    // There is no count, so the fault stays until it is deleted at the end of the test.
    control("POST", "/faults",
        Json { { "kind", "hang" }, { "path_prefix", "/rest/v1/rpc/ingest_events" } });
    auto sending = realUploader()->upload({ envelopeOf(1) });
    // Gives the request real time to go out and start its timer before the virtual clock moves.
    pumpUntilReady(sending, 300);
    // At 7999 ms the call must still be waiting. Two more milliseconds make 8001, just past the
    // limit of eight seconds, and the call ends as a transport failure although the server never
    // answers.
    clock.advance(std::chrono::milliseconds(7999));
    pumpUntilReady(sending, 100);
    EXPECT_FALSE(sending.isReady());
    clock.advance(std::chrono::milliseconds(2));
    ASSERT_TRUE(pumpUntilReady(sending, 2000));
    EXPECT_EQ(sending.result().kind, Kind::transport);
    control("DELETE", "/faults");
}

} // namespace
} // namespace velmora::testing
