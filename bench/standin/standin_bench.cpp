// 2,000 single-row selects by primary key through the stand-in's REST endpoint on one
// keep-alive connection, against the same select sent straight through libpq (as the same
// role, with the same claims, so the same row rules apply) in the same run.
// Then ten members of one team subscribed to "team_strategies:<id>" receive 1,000 rows that an
// eleventh member inserts through REST (from the first insert to the last delivery at all
// ten), against the same inserts with nobody subscribed.
// Prints the totals and ends with "ratio standin_select_vs_libpq <x>" and
// "ratio realtime_fanout_vs_insert <x>".
#include "standin/pg.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Has to stay a multiple of the block size of 100 used in main: 2000 / 100 gives 20 blocks, and a
// remainder would be dropped by the integer division while the per-select figures still divide by
// the full count.
constexpr int kSelects = 2000;
// Ids wrap at this count, so with 2,000 selects each row is read 20 times on each path.
constexpr int kRows = 100;

// A blocking HTTP/1.1 client on one keep-alive connection: as little client work as possible,
// so the figure is the server's.
class KeepAliveClient {
public:
    // Connects before it returns and ends the process if it can't, so a constructed client always
    // starts out with an open connection.
    explicit KeepAliveClient(unsigned short port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::perror("connect");
            std::exit(1);
        }
        // Turns Nagle's algorithm off, so that a small request leaves at once instead of waiting
        // for the acknowledgement of earlier data, a wait that would end up in the timings.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // The object owns the descriptor, which is why other functions take the client by reference.
    ~KeepAliveClient() { ::close(m_fd); }

    // Returns the status and fills body.
    int request(const std::string& method, const std::string& target, const std::string& headers,
        const std::string& body, std::string* responseBody)
    {
        // `headers` goes in verbatim, so each header in it must end with its own CRLF; the empty
        // line that closes the head is added further down. An empty string is fine.
        std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
        if (!body.empty()) {
            out += "Content-Type: application/json\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n";
        }
        out += "\r\n" + body;
        // send() may take only part of the data, so the loop goes on from the first unsent byte. A
        // result of -1 means that the connection failed, which no HTTP status can be mistaken for.
        for (size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, 0);
            if (n <= 0) {
                return -1;
            }
            sent += static_cast<size_t>(n);
        }
        // Read the head, then Content-Length bytes.
        size_t headEnd;
        // One recv() may bring part of the head, or the head with some of the body, so the search
        // runs over everything buffered so far.
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) {
                return -1;
            }
        }
        const std::string head = m_buffer.substr(0, headEnd);
        size_t length = 0;
        // The header is matched in exactly this spelling; 16 is the length of the name with its
        // colon and space. A reply without it is taken to have an empty body.
        const size_t cl = head.find("Content-Length: ");
        if (cl != std::string::npos) {
            length = std::stoul(head.substr(cl + 16));
        }
        // The 4 is the blank line between head and body. With a head of 120 bytes and a length of
        // 30, reading goes on until 154 bytes are buffered.
        while (m_buffer.size() < headEnd + 4 + length) {
            if (!fill()) {
                return -1;
            }
        }
        if (responseBody) {
            *responseBody = m_buffer.substr(headEnd + 4, length);
        }
        // Drops exactly this reply. The next request on the connection relies on the buffer
        // starting at a status line.
        m_buffer.erase(0, headEnd + 4 + length);
        // In "HTTP/1.1 200 OK" the status code is the three characters from offset 9.
        return std::stoi(head.substr(9, 3));
    }

private:
    // Blocks until some bytes arrive and appends them. False means that the peer closed the
    // connection (0) or that recv() failed (-1).
    bool fill()
    {
        char chunk[16384];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int m_fd = -1;
    // Bytes received but not yet handed out; it lives as long as the connection, not just for one
    // request.
    std::string m_buffer;
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Used in three places that must agree: the rows a run inserts, the change count at which a
// Subscriber notes the time, and the count timeInserts waits for.
constexpr int kFanoutRows = 1000;
constexpr int kSubscribers = 10;

struct Account {
    std::string userId;
    std::string token;
};

// Parsing runs with exceptions off, so a body that isn't JSON gives a discarded value without an
// access token and ends in the message below rather than in an uncaught exception.
Account signUp(KeepAliveClient& http, const std::string& key, const std::string& email)
{
    std::string body;
    const int status = http.request("POST", "/auth/v1/signup", "apikey: " + key + "\r\n",
        nlohmann::json { { "email", email }, { "password", "bench-password" } }.dump(), &body);
    const auto session = nlohmann::json::parse(body, nullptr, false);
    if (status != 200 || !session.contains("access_token")) {
        std::fprintf(stderr, "sign-up failed: %d %s\n", status, body.c_str());
        std::exit(1);
    }
    return { session["user"]["id"], session["access_token"] };
}

// One member's channel: joined to the team's inserts, counting the changes it receives.
class Subscriber {
public:
    // The handlers capture `this`, so the object must stay at one address. The callers hold it
    // through unique_ptr, and a growing vector then moves only the pointers.
    Subscriber(unsigned short port, const std::string& key, const std::string& teamId,
        const std::string& token)
    {
        // Messages are searched as text and not parsed, which keeps the work of ten receivers on
        // one thread small. Each matching message counts as one change.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            // The join's reply names its bindings too: it is told apart first.
            if (t.contains(QStringLiteral("\"phx_reply\""))) {
                m_joined = true;
            } else if (t.contains(QStringLiteral("\"postgres_changes\""))) {
                // The time is taken once, at the 1,000th change. The counter is never reset, so a
                // Subscriber serves a single timed run.
                if (++m_changes == kFanoutRows) {
                    m_lastAt = std::chrono::steady_clock::now();
                }
            }
        });
        m_socket.open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=2.0.0")
                     .arg(port)
                     .arg(QString::fromStdString(key))));
        // Building the join after open() is early enough: open() returns at once, and `connected`
        // is delivered by the event loop, which doesn't run before the constructor is done.
        m_join = nlohmann::json::array(
            { "1", "1", "realtime:team_strategies:" + teamId, "phx_join",
                { { "config",
                      { { "broadcast", { { "ack", false }, { "self", false } } },
                          { "presence", { { "key", "" }, { "enabled", false } } },
                          { "postgres_changes",
                              nlohmann::json::array({ { { "event", "INSERT" },
                                  { "schema", "public" }, { "table", "team_strategies" },
                                  { "filter", "team_id=eq." + teamId } } }) },
                          { "private", false } } },
                    { "access_token", token } } })
                     .dump();
        QObject::connect(&m_socket, &QWebSocket::connected,
            [this] { m_socket.sendTextMessage(QString::fromStdString(m_join)); });
    }
    bool joined() const { return m_joined; }
    int changes() const { return m_changes; }
    std::chrono::steady_clock::time_point lastAt() const { return m_lastAt; }

private:
    // The socket and the fields below are touched only on the thread that runs the event loop, so
    // they need no lock.
    QWebSocket m_socket;
    std::string m_join;
    bool m_joined = false;
    int m_changes = 0;
    // Until the last change arrives this is the clock's epoch, which loses against a real time in
    // std::max.
    std::chrono::steady_clock::time_point m_lastAt;
};

// Runs the event loop until `done` holds or `limitMs` pass.
template<typename F> bool pumpUntil(F done, int limitMs)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // handling any event.
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) {
            return false;
        }
        // Handles what is pending, for about 5 ms at most, and doesn't sleep when there is
        // nothing. The loop therefore polls, and notices a finished run quickly.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// 1,000 team rows through REST on one keep-alive connection of its own, off the loop's thread.
std::thread insertRows(unsigned short port, std::string auth, std::string teamId,
    std::string prefix, std::atomic<int>* failures, std::atomic<bool>* finished)
{
    // The strings are copied into the thread, but the two pointers still refer to the caller's
    // variables, which must outlive it: the caller has to join before they go out of scope.
    return std::thread([=] {
        KeepAliveClient http(port);
        std::string body;
        for (int i = 0; i < kFanoutRows; ++i) {
            // The prefix differs from run to run ("-a", "-b", "-c"), so the ids of three runs in
            // the same team don't collide.
            const std::string row = nlohmann::json { { "id", teamId + prefix + std::to_string(i) },
                { "team_id", teamId },
                { "gsk_version", 1 } }.dump();
            // Any answer but 201, including the -1 of a broken connection, is counted and the loop
            // goes on, so that `finished` is set in the end and the caller doesn't wait for its
            // time limit.
            if (http.request("POST", "/rest/v1/team_strategies", auth, row, &body) != 201) {
                ++*failures;
            }
        }
        *finished = true;
    });
}

// Seconds from the first insert until all rows are in (and, with subscribers, delivered).
double timeInserts(unsigned short port, const std::string& auth, const std::string& teamId,
    const std::string& prefix, std::vector<std::unique_ptr<Subscriber>>& subscribers)
{
    std::atomic<int> failures = 0;
    std::atomic<bool> finished = false;
    // Taken before the thread starts, so each run includes starting it and opening its connection,
    // with or without subscribers.
    const auto start = std::chrono::steady_clock::now();
    std::thread inserting = insertRows(port, auth, teamId, prefix, &failures, &finished);
    const bool delivered = pumpUntil(
        [&] {
            if (!finished) {
                return false;
            }
            // With no subscribers this loop has nothing to check, and the run is over as soon as
            // the inserts are.
            for (const auto& s : subscribers) {
                if (s->changes() < kFanoutRows) {
                    return false;
                }
            }
            return true;
        },
        120000);
    // Needed after a timeout too, since the thread still writes to the two atomics above.
    inserting.join();
    auto end = std::chrono::steady_clock::now();
    for (const auto& s : subscribers) {
        end = std::max(end, s->lastAt());
    }
    // A run with a failed insert or a missing delivery ends the process, so no ratio is printed
    // from an incomplete run.
    if (failures || !delivered) {
        std::fprintf(stderr, "fan-out run %s: %d inserts failed, delivered %s\n", prefix.c_str(),
            failures.load(), delivered ? "all" : "not all");
        std::exit(1);
    }
    // The end is the later of the last insert's answer and the last delivery.
    return seconds(std::max(end, start) - start);
}

// Sets up an owner, ten members and their team, then times the same inserts three times: alone,
// with all members subscribed, and alone again.
double fanoutRatio(const velmora::test::StandinProcess& standin, const std::string& key)
{
    KeepAliveClient http(standin.port());
    // The process id keeps the e-mail addresses of separate runs apart.
    const std::string stem = "fanout-" + std::to_string(::getpid());
    const Account owner = signUp(http, key, stem + "-owner@example.test");
    std::vector<Account> members;
    for (int i = 0; i < kSubscribers; ++i) {
        members.push_back(signUp(http, key, stem + "-" + std::to_string(i) + "@example.test"));
    }
    const std::string auth = "apikey: " + key + "\r\nAuthorization: Bearer " + owner.token + "\r\n";
    std::string body;
    // `Prefer: return=representation` asks for the stored row in the reply; the team's id is read
    // from there.
    int status = http.request("POST", "/rest/v1/teams", auth + "Prefer: return=representation\r\n",
        nlohmann::json {
            { "owner_id", owner.userId }, { "encrypted_name", "bg==" }, { "name_nonce", "bg==" } }
            .dump(),
        &body);
    const auto team = nlohmann::json::parse(body, nullptr, false);
    if (status != 201 || !team.is_array() || team.empty()) {
        std::fprintf(stderr, "team insert failed: %d %s\n", status, body.c_str());
        std::exit(1);
    }
    const std::string teamId = team[0]["id"];
    // Memberships as the owner's database would hold them after ten accepted invitations.
    std::string values = "('" + teamId + "', '" + owner.userId + "', 'owner', 'active')";
    for (const Account& m : members) {
        values += ", ('" + teamId + "', '" + m.userId + "', 'player', 'active')";
    }
    // The control endpoint has its own port and token, hence a second client. It takes plain SQL,
    // so one statement enters all eleven memberships.
    const QUrl control(standin.controlUrl());
    KeepAliveClient controlHttp(static_cast<unsigned short>(control.port()));
    status = controlHttp.request("POST", "/sql",
        "Authorization: Bearer " + standin.controlToken().toStdString() + "\r\n",
        nlohmann::json { { "sql",
                             "INSERT INTO public.team_members (team_id, user_id, role, status) "
                             "VALUES "
                                 + values } }
            .dump(),
        &body);
    if (status != 200) {
        std::fprintf(stderr, "memberships failed: %d %s\n", status, body.c_str());
        std::exit(1);
    }

    std::vector<std::unique_ptr<Subscriber>> nobody;
    const double before = timeInserts(standin.port(), auth, teamId, "-a", nobody);
    std::vector<std::unique_ptr<Subscriber>> subscribers;
    for (const Account& m : members) {
        subscribers.push_back(std::make_unique<Subscriber>(standin.port(), key, teamId, m.token));
    }
    // Every member must be joined before the first insert. Rows inserted earlier may not reach a
    // late one, which would then never get to 1,000 changes and would hold the run until its
    // two-minute limit.
    if (!pumpUntil(
            [&] {
                for (const auto& s : subscribers) {
                    if (!s->joined()) {
                        return false;
                    }
                }
                return true;
            },
            10000)) {
        std::fprintf(stderr, "the members could not join the team channel\n");
        std::exit(1);
    }
    const double fanout = timeInserts(standin.port(), auth, teamId, "-b", subscribers);
    subscribers.clear();
    // The condition never holds, so this always runs the event loop for the full 200 ms. It gives
    // the closed connections time to wind down before the last unsubscribed run.
    pumpUntil([] { return false; }, 200);
    const double after = timeInserts(standin.port(), auth, teamId, "-c", nobody);
    // The unsubscribed runs bracket the subscribed one, so that drift on the machine cancels.
    const double alone = (before + after) / 2;
    std::printf("insert_alone_total_s %.4f (runs %.4f and %.4f)\n", alone, before, after);
    std::printf("insert_fanout_total_s %.4f (%d subscribers, %d rows)\n", fanout, kSubscribers,
        kFanoutRows);
    // With runs of 2.0 s and 2.2 s alone and 4.2 s subscribed, the result is 4.2 / 2.1 = 2.0.
    return fanout / alone;
}

} // namespace

int main(int argc, char** argv)
{
    // The sockets of the fan-out part and pumpUntil need an application object, so it comes first.
    QCoreApplication app(argc, argv);
    velmora::test::StandinProcess standin;
    QString error;
    if (!standin.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", qPrintable(error));
        return 1;
    }
    KeepAliveClient http(standin.port());
    const std::string key = standin.anonKey().toStdString();
    std::string body;
    const std::string email = "bench-" + std::to_string(::getpid()) + "@example.test";
    int status = http.request("POST", "/auth/v1/signup", "apikey: " + key + "\r\n",
        nlohmann::json { { "email", email }, { "password", "bench-password" } }.dump(), &body);
    const auto session = nlohmann::json::parse(body, nullptr, false);
    if (status != 200 || !session.contains("access_token")) {
        std::fprintf(stderr, "sign-up failed: %d %s\n", status, body.c_str());
        return 1;
    }
    const std::string token = session["access_token"];
    const std::string userId = session["user"]["id"];
    const std::string auth = "apikey: " + key + "\r\nAuthorization: Bearer " + token + "\r\n";
    // All rows go in one POST as a JSON array, and a single 201 answers for the lot.
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({ { "id", "bench-" + std::to_string(i) }, { "user_id", userId },
            { "encrypted_data", "ZW5jcnlwdGVk" }, { "data_nonce", "bm9uY2U=" }, { "version", i },
            { "checksum", "c" }, { "last_modified_at", "2026-01-01T00:00:00Z" } });
    }
    status = http.request("POST", "/rest/v1/strategies", auth, rows.dump(), &body);
    if (status != 201) {
        std::fprintf(stderr, "insert failed: %d %s\n", status, body.c_str());
        return 1;
    }

    // libpq: the same role and claims for the session, then the same select by primary key.
    velmora::standin::PgConnection db;
    std::string dbError;
    if (!db.open(standin.socketDir().toStdString(), standin.databaseName().toStdString(),
            "authenticator", &dbError)) {
        std::fprintf(stderr, "libpq connect failed: %s\n", dbError.c_str());
        return 1;
    }
    const std::string claims
        = nlohmann::json { { "sub", userId }, { "role", "authenticated" } }.dump();
    // The last argument `false` makes both settings last for the session and not just for the
    // transaction, so every later select on `db` runs under this role and these claims.
    db.exec("SELECT set_config('role', 'authenticated', false), set_config('request.jwt.claims', "
            "$1, false)",
        { claims });
    // The database builds the JSON text itself, so the result is a single value. When no row is
    // visible it is '[]', which doesn't contain the id and so counts as a failure below.
    const std::string sql
        = "SELECT coalesce(json_agg(_s), '[]')::text FROM (SELECT _t.\"id\", _t.\"version\", "
          "_t.\"checksum\" FROM \"public\".\"strategies\" AS _t WHERE _t.\"id\" = $1) AS _s";

    // Warm both paths up.
    for (int i = 0; i < 50; ++i) {
        http.request("GET",
            "/rest/v1/strategies?select=id,version,checksum&id=eq.bench-"
                + std::to_string(i % kRows),
            auth, {}, &body);
        db.exec(sql, { "bench-" + std::to_string(i % kRows) });
    }

    // Shared by the REST, libpq and transaction loops; a single failure makes the program end with
    // 1 before any ratio is printed.
    int failures = 0;
    const auto hzStart = std::chrono::steady_clock::now();
    // A request with no headers of its own and no body, timed to show what a bare round trip
    // costs. A total of 0.1 s would print as 50 us each.
    for (int i = 0; i < kSelects; ++i) {
        http.request("GET", "/healthz", {}, {}, &body);
    }
    const double hz = seconds(std::chrono::steady_clock::now() - hzStart);
    std::printf("healthz_total_s %.4f (%.1f us each)\n", hz, hz * 1e6 / kSelects);

    // The two paths take turns in blocks of 100, so that both meet the same load on the machine.
    constexpr int kBlock = 100;
    double rest = 0;
    double pq = 0;
    for (int block = 0; block < kSelects / kBlock; ++block) {
        const auto restStart = std::chrono::steady_clock::now();
        for (int j = 0; j < kBlock; ++j) {
            // The libpq loop below computes the same ids: block 3 with j = 7 gives 307 % 100, so
            // both read "bench-7".
            const std::string id = "bench-" + std::to_string((block * kBlock + j) % kRows);
            // The status alone isn't enough, since a select that matches no row can also answer
            // 200; the id has to appear in the body.
            if (http.request("GET", "/rest/v1/strategies?select=id,version,checksum&id=eq." + id,
                    auth, {}, &body)
                    != 200
                || body.find(id) == std::string::npos) {
                ++failures;
            }
        }
        rest += seconds(std::chrono::steady_clock::now() - restStart);
        const auto pqStart = std::chrono::steady_clock::now();
        for (int j = 0; j < kBlock; ++j) {
            const std::string id = "bench-" + std::to_string((block * kBlock + j) % kRows);
            const auto r = db.exec(sql, { id });
            if (!r.ok() || r.value(0, 0).find(id) == std::string::npos) {
                ++failures;
            }
        }
        pq += seconds(std::chrono::steady_clock::now() - pqStart);
    }

    // The stand-in's own transaction shape, straight through libpq: what the HTTP layer adds
    // on top of it is the difference to the REST figure.
    velmora::standin::PgConnection asServer;
    // A connection of its own, because `db` has already switched its role for the whole session.
    asServer.open(standin.socketDir().toStdString(), standin.databaseName().toStdString(),
        "authenticator", &dbError);
    // The claims exactly as the access token carries them.
    const std::string payload
        = token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1);
    // A JWT is header.payload.signature, and the payload between the first and the last dot is
    // base64url. For "aaa.bbbb.cc" the dots are at 3 and 8, so the cut is 4 characters from offset
    // 4.
    const std::string fullClaims
        = QByteArray::fromBase64(QByteArray::fromStdString(payload), QByteArray::Base64UrlEncoding)
              .toStdString();
    const velmora::standin::PgSession asUser { "authenticated", fullClaims, 0 };
    const auto txStart = std::chrono::steady_clock::now();
    // This loop runs in one go after the alternating blocks, and its figure is printed for
    // comparison without entering the ratio.
    for (int i = 0; i < kSelects; ++i) {
        const std::string id = "bench-" + std::to_string(i % kRows);
        const auto r = asServer.execAs(asUser, sql, { id });
        if (!r.ok() || r.value(0, 0).find(id) == std::string::npos) {
            ++failures;
        }
    }
    const double tx = seconds(std::chrono::steady_clock::now() - txStart);
    std::printf("libpq_request_transaction_total_s %.4f (%.1f us each)\n", tx, tx * 1e6 / kSelects);
    if (failures) {
        std::fprintf(stderr, "%d selects failed\n", failures);
        return 1;
    }
    std::printf("standin_select_total_s %.4f (%.1f us each)\n", rest, rest * 1e6 / kSelects);
    std::printf("libpq_select_total_s %.4f (%.1f us each)\n", pq, pq * 1e6 / kSelects);
    // Both totals cover the same 2,000 ids, so they divide directly: 0.4 s against 0.1 s prints
    // 4.00.
    std::printf("ratio standin_select_vs_libpq %.2f\n", rest / pq);
    const double fanout = fanoutRatio(standin, key);
    std::printf("ratio realtime_fanout_vs_insert %.2f\n", fanout);
    standin.stop();
    return 0;
}
