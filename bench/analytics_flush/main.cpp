// One analytics flush of 1,000 queued rows (five accepted batches of 200, the rows deleted from
// the outbox) against the floor of five bare POSTs of the same five bodies to the ingest function
// over one kept-alive connection, each awaited. Both run against one stand-in with a signed-in
// account; before each round, outside the timing, the stored events are emptied and the outbox
// is filled again through `track`. Measured and floor alternate five times; medians.
// Ends with "ratio analytics_flush_vs_bare_rpc <x>".
#include "../support/median_time.h"
#include "../support/standin_session.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/json.h"
#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "data/network/executor/request_executor.h"
#include "data/services/analytics/analytics_service.h"
#include "domain/analytics/analytics_events.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;
using velmora::bench::awaitTask;
using velmora::bench::pumpUntil;

namespace {

// A multiple of the 200 rows that `bodies` puts in a batch: 1000 gives five full bodies. With
// 1100, the sixth body would hold 100 rows and `post`, which expects 200 accepted, would count it
// as a failure.
constexpr int kRows = 1000;
// Counts the recorded rounds only; the loop runs one more, whose times are dropped.
constexpr int kRounds = 5;

// As the database owner, through the stand-in's control port.
void controlSql(
    QNetworkAccessManager& manager, const test::StandinProcess& standin, const std::string& sql)
{
    QNetworkRequest request(QUrl(standin.controlUrl() + QStringLiteral("/sql")));
    request.setRawHeader("Authorization", "Bearer " + standin.controlToken().toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply
        = manager.post(request, QByteArray::fromStdString(Json { { "sql", sql } }.dump()));
    // The lambda sets this local by reference, so the function has to stay in its wait until the
    // reply has finished. The wait also keeps callers in order: the SQL is answered before they go
    // on.
    bool finished = false;
    QObject::connect(reply, &QNetworkReply::finished, [&finished] { finished = true; });
    pumpUntil([&] { return finished; });
    reply->deleteLater();
}

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "analytics");
    if (!session.ok())
        return 1;
    QNetworkAccessManager control;
    // Each round sends about fifteen batches back to back, five for each of two flushes and five
    // for the floor, so the per-minute limit is raised far above what the run needs.
    controlSql(control, session.standin,
        "UPDATE standin_private.ingest_settings SET calls_per_minute = 100000");

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/safe"));
    box_store::BoxStore engine;
    engine.init(dir.path());
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, 'b'));
    RequestExecutor executor(
        std::make_shared<DefaultNetworkHealthMonitor>(), &session.http, makeSyncRetryPolicy());
    analytics::AnalyticsServiceOptions options;
    // Captures `engine`, `dir` and `cipher` by reference. They are declared before `service`, so
    // they are destroyed after it; keep that order.
    options.opener
        = [&] { return BoxOpener(engine, dir.path() + QStringLiteral("/safe"), cipher); };
    // Both getters hand out borrowed pointers, so the session and `executor` must outlive the
    // service too.
    options.uploader = std::make_shared<analytics::SupabaseEventUploader>(
        [&] { return session.client.get(); }, [&] { return &executor; });
    // Fixed answers, so that whether a flush goes ahead does not depend on the machine's real
    // account or network state.
    options.environment.hasRealAccount = [] { return true; };
    options.environment.backendConfigured = [] { return true; };
    options.environment.networkUsable = [] { return true; };
    options.environment.roleName = [] { return QStringLiteral("coach"); };
    analytics::AnalyticsService service(std::move(options));
    awaitTask(service.setConsent(ConsentState::granted));
    awaitTask(service.start(SessionEntry::cold));
    awaitTask(service.flush(QStringLiteral("bench")));

    const auto refill = [&] {
        controlSql(control, session.standin, "TRUNCATE public.analytics_events");
        // Bounded by the outbox length, not by the number of calls, so rows already queued count
        // towards the 1000. `i` gives each tracked event a different argument.
        for (int i = 0; service.outbox().length() < kRows; ++i)
            service.track(analytics::StudyItemCompleted(i));
        // Awaited here so that storing the queued rows is not charged to the timed flush that
        // follows.
        awaitTask(service.outbox().commit());
    };
    // The bodies the flush sends, for the floor.
    const auto bodies = [&] {
        std::vector<QByteArray> out;
        const auto rows = service.outbox().storedByEnq();
        // For 1000 rows `start` takes 0, 200, 400, 600 and 800. The rows are only read, so the
        // outbox is still full afterwards.
        for (size_t start = 0; start < rows.size(); start += 200) {
            Json events = Json::array();
            for (size_t i = start; i < std::min(rows.size(), start + 200); ++i)
                events.push_back(rows[i].toWire());
            out.push_back(QByteArray::fromStdString(Json { { "p_events", events } }.dump()));
        }
        return out;
    };

    QNetworkAccessManager bare;
    const QUrl rpc(session.standin.baseUrl() + QStringLiteral("/rest/v1/rpc/ingest_events"));
    const QByteArray key = session.standin.anonKey().toUtf8();
    const QByteArray token = session.client->auth().currentAccessToken().toUtf8();
    int failures = 0;
    const auto post = [&](const QByteArray& body) {
        QNetworkRequest request(rpc);
        request.setRawHeader("apikey", key);
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* reply = bare.post(request, body);
        bool finished = false;
        QObject::connect(reply, &QNetworkReply::finished, [&finished] { finished = true; });
        pumpUntil([&] { return finished; });
        // With exceptions off, a malformed body gives a discarded value. That is not an object, so
        // it counts as a failure instead of ending the run.
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        if (!answer.is_object() || answer.value("accepted", 0) != 200)
            ++failures;
        reply->deleteLater();
    };

    std::vector<double> measured;
    std::vector<double> floor;
    for (int round = 0; round < kRounds + 1; ++round) {
        refill();
        const double flushMs
            = bench::milliseconds([&] { awaitTask(service.flush(QStringLiteral("bench"))); });
        // A row still queued means the flush did not deliver everything, and its time would not be
        // comparable with the floor.
        if (service.outbox().length() != 0)
            ++failures;
        refill();
        // Built before the clock starts: the floor pays for sending and reading the answers, not
        // for reading the outbox or serializing events.
        const std::vector<QByteArray> sent = bodies();
        controlSql(control, session.standin, "TRUNCATE public.analytics_events");
        const double bareMs = bench::milliseconds([&] {
            for (const QByteArray& body : sent)
                post(body);
        });
        // The first round warms connections and statements.
        if (round > 0) {
            measured.push_back(flushMs);
            floor.push_back(bareMs);
        }
        // The floor left the outbox full: empty it outside the timing.
        awaitTask(service.flush(QStringLiteral("bench")));
    }
    const double m = bench::median(measured);
    const double f = bench::median(floor);
    std::printf("analytics_flush %.2f ms\n", m);
    std::printf("bare_rpc %.2f ms\n", f);
    // One failed check in any round, the warm-up included, withholds the ratio and makes the exit
    // code 1; the two medians are already printed by then.
    if (failures != 0) {
        std::fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    // Above 1 is the service's own cost: 30 ms against 25 ms prints 1.200.
    std::printf("ratio analytics_flush_vs_bare_rpc %.3f\n", m / f);
    return 0;
}
