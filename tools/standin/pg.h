#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velmora::standin {

// A failed statement as the database reported it.
struct PgError {
    std::string sqlState;
    std::string message;
    std::string detail;
    std::string hint;
};

using PgParams = std::vector<std::optional<std::string>>;

// The result of one statement; values are text.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);
    static PgResult failure(PgError error);

    bool ok() const { return !m_error; }
    const PgError& error() const { return *m_error; }
    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    std::string value(int row, int column) const;
    std::optional<std::string> optionalValue(int row, int column) const;
    long long affectedRows() const;

private:
    std::shared_ptr<pg_result> m_result;
    std::optional<PgError> m_error;
};

// The settings one request transaction runs under: the database role and its claims.
struct PgSession {
    std::string role; // "anon" or "authenticated"
    std::string claimsJson; // the token's claims, "{}" for anon
    long long clockOffsetMs = 0;
};

// One statement of a batch and the caller it runs for.
struct PgStatementAs {
    PgSession session;
    std::string sql;
    PgParams params;
};

// One connection to the database, owned by one thread (the server's event loop).
class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // conninfo is built from parts so that no text is spliced into it.
    bool open(const std::string& socketDir, const std::string& database, const std::string& user,
        std::string* error);
    bool isOpen() const { return m_conn != nullptr; }
    bool connected() const; // open and not dropped by the database
    // Reopens a connection the database dropped (a restart, a terminated backend); true when
    // the connection is usable. execAs calls it first (its transaction is its own); users of
    // exec call it between requests, never inside a transaction they opened.
    bool reconnectIfLost();

    PgResult exec(const std::string& sql, const PgParams& params = {});

    // Runs sql inside one transaction as session.role with its claims set, in one round trip;
    // rolls back on any failure.
    PgResult execAs(const PgSession& session, const std::string& sql, const PgParams& params);
    // Each statement as execAs runs it, each in a transaction of its own, all in one round trip;
    // the results in the batch's order.
    std::vector<PgResult> execBatchAs(const std::vector<PgStatementAs>& batch);

    // The socket for LISTEN/NOTIFY polling; consumeNotifications returns the payloads of
    // notifications that arrived on the given channel.
    int socket() const;
    std::vector<std::string> consumeNotifications();

    pg_conn* raw() const { return m_conn; }

private:
    pg_conn* m_conn = nullptr;
    std::unordered_map<std::string, std::string> m_prepared; // statement text -> name
    long long m_preparedSerial = 1;
};

} // namespace velmora::standin
