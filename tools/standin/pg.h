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

// A batch sent by PgConnection::sendBatchAs whose results are taken as they arrive.
class PgBatch {
public:
    // All results are in (or the connection failed): finishBatch may be called.
    bool complete() const { return m_complete; }

private:
    friend class PgConnection;
    enum class Step { PrepareSettings, Settings, Prepare, Main };
    struct Plan {
        std::vector<Step> steps;
        std::string name;
        std::string sql;
        std::optional<PgError> error;
        bool preparedOk = false;
    };
    std::vector<Plan> m_plans;
    std::vector<PgResult> m_results;
    std::unordered_map<std::string, std::string> m_preparing; // this batch's new statements
    size_t m_sent = 0; // statements sent with their sync
    size_t m_current = 0; // the statement whose results come next
    size_t m_step = 0; // within it
    bool m_settingsPrepared = false;
    bool m_inPipeline = false;
    bool m_complete = false;
};

// One connection to the database, owned by one thread (the server's event loop).
class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // conninfo is built from parts so that no text is spliced into it. `options` are server
    // settings for the session ("-c name=value"), kept across reconnects.
    bool open(const std::string& socketDir, const std::string& database, const std::string& user,
        std::string* error, const std::string& options = {});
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

    // The same in halves, for a caller that goes on with other work while the database runs
    // the batch: sendBatchAs sends it; readBatch takes the results that have arrived without
    // waiting for more (call it when socket() is readable) until the batch is complete; then
    // finishBatch gives the results. The connection runs nothing else meanwhile.
    PgBatch sendBatchAs(const std::vector<PgStatementAs>& batch);
    void readBatch(PgBatch& batch);
    std::vector<PgResult> finishBatch(PgBatch& batch);

    // The socket for LISTEN/NOTIFY polling; consumeNotifications returns the payloads of
    // notifications that arrived on the given channel.
    int socket() const;
    std::vector<std::string> consumeNotifications();

    pg_conn* raw() const { return m_conn; }

private:
    // Takes results until the batch is complete or, unless `wait`, until none has arrived.
    void takeResults(PgBatch& batch, bool wait);

    pg_conn* m_conn = nullptr;
    std::unordered_map<std::string, std::string> m_prepared; // statement text -> name
    long long m_preparedSerial = 1;
};

} // namespace velmora::standin
