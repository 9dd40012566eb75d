// The backend client's road against a bare QNetworkAccessManager, both against one stand-in:
// (a) 50 selects of 1,000 `strategies` metadata rows, (b) 2,000 one-row selects. The client
// path runs RepositoryRunner::run with the request executor into parsed rows; the bare path
// sends the same requests (the same headers, kept-alive connections) and parses the body with
// the same JSON reader. The two take turns in blocks, so both meet the same machine load.
// Ends with "ratio backend_select_rows_vs_bare <x>" and "ratio backend_select_one_vs_bare <x>".
#include "../support/standin_session.h"
#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "data/network/executor/repository_runner.h"
#include "data/network/executor/request_executor.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace velmora;
using velmora::bench::awaitTask;

namespace {

// Serves as the number of rows inserted, the count expected from each full select and the modulus
// for the one-row ids, so the three cannot drift apart.
constexpr int kRows = 1000;
// Keep this a multiple of 5 and `kOneSelects` a multiple of 100, the block sizes below. The block
// count is an integer division: 52 would still run 10 blocks, or 50 selects, while the printed
// average divided by 52.
constexpr int kManySelects = 50;
constexpr int kOneSelects = 2000;
// Shared by both paths so that they ask for the same columns. The inserted `encrypted_data` and
// `data_nonce` are left out, so the payload is never part of the transfer.
const QString kColumns = QStringLiteral(
    "id,group_id,version,checksum,last_modified_at,updated_at,deleted_at,status,data_size_bytes");

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The client's road: executor, retry policy, health reports, token check, error mapping.
class ClientPath {
public:
    // Keeps a reference to the client and passes on a bare pointer to the HTTP client; both belong
    // to the session, which must outlive this object. The executor itself is shared with the
    // runner.
    ClientPath(BackendClient& client, ResilientHttpClient& http)
        : m_client(client)
        , m_runner(std::make_shared<RequestExecutor>(
              std::make_shared<DefaultNetworkHealthMonitor>(), &http, makeSyncRetryPolicy()))
    {
    }
    // An empty filter selects the whole table in id order, anything else the row with that id.
    // Returns the number of parsed rows for the caller to check.
    size_t select(const QString& idFilter)
    {
        // Copied into the lambda together with the filter, so the operation does not depend on
        // `this`. It builds its query anew on each call, so a repeated attempt starts from a fresh
        // one.
        BackendClient* client = &m_client;
        const RestResult result = awaitTask(m_runner.run<RestResult>(
            [client, idFilter] {
                RestQuery query = client->from(QStringLiteral("strategies")).select(kColumns);
                if (!idFilter.isEmpty()) {
                    query.eq(QStringLiteral("id"), idFilter.toStdString());
                } else {
                    query.order(QStringLiteral("id"));
                }
                return query.execute();
            },
            QStringLiteral("bench.select")));
        return result.rows.size();
    }

private:
    BackendClient& m_client;
    RepositoryRunner m_runner;
};

// The same request by hand.
class BarePath {
public:
    // The token is fixed here for the whole run, so this path does no token check per request.
    BarePath(QString baseUrl, QByteArray key, QByteArray token)
        : m_base(std::move(baseUrl))
        , m_key(std::move(key))
        , m_token(std::move(token))
    {
    }
    // Has to stay in step with `ClientPath::select`, or the ratio compares different requests.
    // "bench-0001" gives `id=eq.bench-0001`; an empty filter gives `order=id.asc`.
    size_t select(const QString& idFilter)
    {
        QUrl url(m_base + QStringLiteral("/rest/v1/strategies"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("select"), kColumns);
        if (!idFilter.isEmpty()) {
            query.addQueryItem(QStringLiteral("id"), QStringLiteral("eq.") + idFilter);
        } else {
            query.addQueryItem(QStringLiteral("order"), QStringLiteral("id.asc"));
        }
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("apikey", m_key);
        request.setRawHeader("Authorization", "Bearer " + m_token);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray body = bench::awaitReply(m_manager.get(request)).body;
        // Parses straight from the reply's buffer, without a copy into a string first. A malformed
        // body throws.
        const Json rows = Json::parse(body.constData(), body.constData() + body.size());
        return rows.size();
    }

private:
    // One manager for all selects, since the connections it keeps alive are lost with it.
    QNetworkAccessManager m_manager;
    QString m_base;
    QByteArray m_key;
    QByteArray m_token;
};

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "bench");
    if (!session.ok())
        return 1;
    BackendClient& client = *session.client;
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        char id[16];
        // Four padded digits make text order equal number order, and the timed loops build the
        // same form: 7 becomes "bench-0007".
        std::snprintf(id, sizeof id, "bench-%04d", i);
        rows.push_back({ { "id", id }, { "user_id", session.userId.toStdString() },
            { "encrypted_data", "\\x656e63" }, { "data_nonce", "\\x6e6f6e6365" }, { "version", i },
            { "checksum", "c" }, { "data_size_bytes", 3 },
            { "last_modified_at", "2026-01-01T00:00:00Z" } });
    }
    awaitTask(client.from(QStringLiteral("strategies")).insert(rows).execute());

    ClientPath road(client, session.http);
    BarePath bare(session.standin.baseUrl(), session.standin.anonKey().toUtf8(),
        client.auth().currentAccessToken().toUtf8());
    int failures = 0;
    // Counts a wrong row count instead of stopping, so one bad select does not cut a block short.
    const auto check = [&failures](size_t got, size_t want) {
        if (got != want) {
            ++failures;
        }
    };
    // Warm both up: connections, prepared statements, caches.
    for (int i = 0; i < 20; ++i) {
        check(road.select({}), kRows);
        check(bare.select({}), kRows);
        check(road.select(QStringLiteral("bench-0001")), 1);
        check(bare.select(QStringLiteral("bench-0001")), 1);
    }

    double roadMany = 0;
    double bareMany = 0;
    // Ten blocks of five selects per path. Each block's time is added to its path's total, so a
    // slow spell on the machine tends to touch both.
    for (int block = 0; block < kManySelects / 5; ++block) {
        auto start = std::chrono::steady_clock::now();
        for (int j = 0; j < 5; ++j) {
            check(road.select({}), kRows);
        }
        roadMany += seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int j = 0; j < 5; ++j) {
            check(bare.select({}), kRows);
        }
        bareMany += seconds(std::chrono::steady_clock::now() - start);
    }
    double roadOne = 0;
    double bareOne = 0;
    for (int block = 0; block < kOneSelects / 100; ++block) {
        auto start = std::chrono::steady_clock::now();
        for (int j = 0; j < 100; ++j) {
            // Walks through the ids and wraps at 1000: block 3, j 7 asks for "bench-0307", and
            // block 12, j 5 gives 1205 % 1000, so "bench-0205". Each path reads every row twice.
            check(road.select(QStringLiteral("bench-%1")
                                  .arg((block * 100 + j) % kRows, 4, 10, QLatin1Char('0'))),
                1);
        }
        roadOne += seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int j = 0; j < 100; ++j) {
            // The same id sequence as the client's block, so both paths fetch the same rows.
            check(bare.select(QStringLiteral("bench-%1")
                                  .arg((block * 100 + j) % kRows, 4, 10, QLatin1Char('0'))),
                1);
        }
        bareOne += seconds(std::chrono::steady_clock::now() - start);
    }
    // Covers the warm-up as well, and comes before any figure is printed: a run with a wrong row
    // count reports no times at all.
    if (failures) {
        std::fprintf(stderr, "%d selects failed\n", failures);
        return 1;
    }
    // Totals are in seconds, averages in milliseconds here and in microseconds for the one-row
    // selects: 0.5 s over 50 selects prints 10.00 ms each.
    std::printf("backend_select_rows_total_s %.4f (%.2f ms each)\n", roadMany,
        roadMany * 1e3 / kManySelects);
    std::printf(
        "bare_select_rows_total_s %.4f (%.2f ms each)\n", bareMany, bareMany * 1e3 / kManySelects);
    std::printf(
        "backend_select_one_total_s %.4f (%.1f us each)\n", roadOne, roadOne * 1e6 / kOneSelects);
    std::printf(
        "bare_select_one_total_s %.4f (%.1f us each)\n", bareOne, bareOne * 1e6 / kOneSelects);
    // A ratio of summed times, not of medians, so a single slow select does weigh in. 0.60 s
    // against 0.50 s prints 1.20.
    std::printf("ratio backend_select_rows_vs_bare %.2f\n", roadMany / bareMany);
    std::printf("ratio backend_select_one_vs_bare %.2f\n", roadOne / bareOne);
    session.standin.stop();
    return 0;
}
