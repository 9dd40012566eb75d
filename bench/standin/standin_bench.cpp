// 2,000 single-row selects by primary key through the stand-in's REST endpoint on one
// keep-alive connection, against the same select sent straight through libpq (as the same
// role, with the same claims, so the same row rules apply) in the same run.
// Prints the totals and ends with "ratio standin_select_vs_libpq <x>".
#include "standin/pg.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSelects = 2000;
constexpr int kRows = 100;

// A blocking HTTP/1.1 client on one keep-alive connection: as little client work as possible,
// so the figure is the server's.
class KeepAliveClient {
public:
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
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~KeepAliveClient() { ::close(m_fd); }

    // Returns the status and fills body.
    int request(const std::string& method, const std::string& target, const std::string& headers,
        const std::string& body, std::string* responseBody)
    {
        std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
        if (!body.empty()) {
            out += "Content-Type: application/json\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n";
        }
        out += "\r\n" + body;
        for (size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, 0);
            if (n <= 0) {
                return -1;
            }
            sent += static_cast<size_t>(n);
        }
        // Read the head, then Content-Length bytes.
        size_t headEnd;
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) {
                return -1;
            }
        }
        const std::string head = m_buffer.substr(0, headEnd);
        size_t length = 0;
        const size_t cl = head.find("Content-Length: ");
        if (cl != std::string::npos) {
            length = std::stoul(head.substr(cl + 16));
        }
        while (m_buffer.size() < headEnd + 4 + length) {
            if (!fill()) {
                return -1;
            }
        }
        if (responseBody) {
            *responseBody = m_buffer.substr(headEnd + 4, length);
        }
        m_buffer.erase(0, headEnd + 4 + length);
        return std::stoi(head.substr(9, 3));
    }

private:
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
    std::string m_buffer;
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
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
    db.exec("SELECT set_config('role', 'authenticated', false), set_config('request.jwt.claims', "
            "$1, false)",
        { claims });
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

    int failures = 0;
    const auto hzStart = std::chrono::steady_clock::now();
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
            const std::string id = "bench-" + std::to_string((block * kBlock + j) % kRows);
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
    asServer.open(standin.socketDir().toStdString(), standin.databaseName().toStdString(),
        "authenticator", &dbError);
    // The claims exactly as the access token carries them.
    const std::string payload
        = token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1);
    const std::string fullClaims
        = QByteArray::fromBase64(QByteArray::fromStdString(payload), QByteArray::Base64UrlEncoding)
              .toStdString();
    const velmora::standin::PgSession asUser { "authenticated", fullClaims, 0 };
    const auto txStart = std::chrono::steady_clock::now();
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
    std::printf("ratio standin_select_vs_libpq %.2f\n", rest / pq);
    standin.stop();
    return 0;
}
