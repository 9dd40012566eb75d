#pragma once

#include "standin/caller.h"
#include "standin/pg.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace velmora::standin {

class Catalog;
struct CatalogTable;
class PgConnection;
struct StandinSettings;

// The realtime service: Phoenix channels over WebSocket (both the object and the array message
// forms), broadcast between members of a topic, and row changes of public tables. Changes come
// from the database's notifications, each carrying the row as that change left it; each row is
// judged by the table's read rules under the subscriber's claims, so a subscriber only receives
// rows its own row-level rules let it see.
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    // resolveToken checks an access token and fills the caller; false when it is not valid.
    using TokenResolver = std::function<bool(const std::string& token, Caller& caller)>;

    RealtimeHub(const StandinSettings& settings, Catalog& catalog, PgConnection& readConnection,
        PgConnection& listenConnection, TokenResolver resolveToken,
        std::function<long long()> clockOffsetMs, QObject* parent = nullptr);
    ~RealtimeHub() override;

    bool start(std::string* error);
    // Takes over a socket whose unread bytes are a WebSocket handshake.
    void handleUpgrade(QTcpSocket* socket);
    void closeAll();
    int clientCount() const { return static_cast<int>(m_clients.size()); }

private:
    struct Binding {
        long long id = 0;
        std::string event; // "*", "INSERT", "UPDATE" or "DELETE"
        std::string table;
        std::string filterColumn;
        std::string filterValue;
        nlohmann::ordered_json original;
    };
    // The transactions a snapshot sees as committed ("xmin:xmax:xip,..." of
    // pg_current_snapshot()).
    struct Snapshot {
        unsigned long long xmin = 0;
        unsigned long long xmax = 0;
        std::set<unsigned long long> inProgress;
        static std::optional<Snapshot> parse(const std::string& text);
        bool sees(unsigned long long xid) const;
    };
    struct Channel {
        std::string topic;
        std::string joinRef;
        bool broadcastSelf = false;
        bool broadcastAck = false;
        std::vector<Binding> bindings;
        Caller caller;
        long long joinedAt = 0; // on the hub's event count
        std::optional<Snapshot> joinedSnapshot; // the database's at the join
        // Whether the channel hears a change: one committed after it joined.
        bool hears(long long arrivedAt, const nlohmann::ordered_json& change) const;
    };
    struct Client {
        bool arrayForm = true;
        Caller caller;
        std::map<std::string, Channel> channels;
    };

    void onNewConnection();
    void onText(QWebSocket* socket, const QString& text);
    void onBinary(QWebSocket* socket, const QByteArray& data);
    bool listenForChanges(std::string* error);
    void onNotification();
    // Moves the notifications the listening connection holds onto the pending changes.
    void takeNotifications();
    // Ends, with a system error and phx_close, every channel whose token expired or was revoked.
    void closeLapsedChannels();
    // One change as it reached the hub: its description and, for inserts and updates, the row as
    // the change left it (JSON text as the database wrote it in the writing transaction).
    struct Change {
        long long arrivedAt = 0; // on the hub's event count
        nlohmann::ordered_json description;
        std::string record;
        long long imageId = 0; // a row too large to be announced waits in the change images
    };
    // How one subscriber identity judges the rows of one burst's changes of one table: whether
    // its read rules let it see each row, and each filter of its bindings.
    struct BurstRow {
        bool visible = false;
        std::vector<bool> filterMatches; // by the index in BurstRead::filters
    };
    struct BurstRead {
        std::string role;
        std::string claims;
        const CatalogTable* table = nullptr;
        std::vector<size_t> changes; // indexes of the burst's changes whose rows it judges
        std::map<std::pair<std::string, std::string>, size_t> filters; // column, value -> index
        std::map<size_t, BurstRow> rows; // by the change's index
        bool failed = false;
    };
    // A burst whose rows the database is judging: the server goes on serving requests
    // meanwhile, and the burst is delivered when the last result is in.
    struct Flight {
        std::vector<Change> changes;
        std::map<std::string, BurstRead> reads;
        std::vector<BurstRead*> asked; // in the batch's order
        PgBatch batch;
        QSocketNotifier* readable = nullptr;
    };
    static constexpr int kBurstMs = 25;
    static std::string identityOf(const Caller& caller);
    void flushChanges();
    // Takes the rows of changes that wait in the change images out of the database; a change
    // whose image is gone keeps no row and is not delivered.
    void takeImages(std::vector<Change>& changes);
    // Removes the images no pending change names (their announcements were never heard).
    void pruneImages();
    void landFlight();
    void scheduleFlush(int delayMs);
    // The expression over a row of the table that the role's read rules make (none: the role
    // reads none of it), asked of the database once per table and role.
    std::optional<std::string> readRule(const CatalogTable& table, const std::string& role);
    // The statement that judges a burst's rows as one identity would read them (none: nothing
    // is readable).
    std::optional<PgStatementAs> burstStatement(
        const BurstRead& read, const std::vector<Change>& changes);
    void takeBurstRows(BurstRead& read, const PgResult& result);
    // One row under one binding on its own, for a burst whose judgement failed as a whole.
    bool judgeAlone(const Caller& caller, const CatalogTable& table,
        const std::vector<Change>& changes, size_t index, const Binding& b);
    // columns: each table's column list as JSON text, written once per burst.
    void deliverChange(const std::vector<Change>& changes, size_t index,
        std::map<std::string, BurstRead>& reads,
        std::map<const CatalogTable*, std::string>& columns);
    // Whether the subscriber may hear that a row was deleted (its owner, a member of its team).
    bool deleteVisible(const Caller& caller, const nlohmann::ordered_json& change);
    void send(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
        const std::string& topic, const std::string& event, const nlohmann::ordered_json& payload);
    // The same with the payload given as JSON text, spliced into the message as it is.
    void sendText(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
        const std::string& topic, const std::string& event, const std::string& payload);
    void reply(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
        const std::string& topic, const std::string& status,
        const nlohmann::ordered_json& response);
    void join(QWebSocket* socket, Client& client, const std::string& joinRef,
        const std::string& ref, const std::string& topic, const nlohmann::ordered_json& payload);
    void relayBroadcast(
        QWebSocket* sender, const std::string& topic, const nlohmann::ordered_json& payload);

    const StandinSettings& m_settings;
    Catalog& m_catalog;
    PgConnection& m_read;
    PgConnection& m_listen;
    TokenResolver m_resolveToken;
    std::function<long long()> m_clockOffsetMs;
    QWebSocketServer* m_server;
    QSocketNotifier* m_notifier = nullptr;
    std::map<QWebSocket*, Client> m_clients;
    // Changes not yet delivered, each with its place on the event count: a channel hears only
    // the changes that reached the hub after it joined.
    std::vector<Change> m_pending;
    // By table and role; the rules come with the migrations, before the server starts.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> m_readRules;
    long long m_events = 0;
    bool m_flushScheduled = false;
    std::unique_ptr<Flight> m_flight; // at most one burst is read at a time
    long long m_nextBindingId = 1;
};

} // namespace velmora::standin
