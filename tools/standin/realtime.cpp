#include "standin/realtime.h"
#include "standin/outside_json.h"

#include <QTimer>

#include <optional>

#include "standin/catalog.h"
#include "standin/jwt.h"
#include "standin/pg.h"
#include "standin/query_parser.h"
#include "standin/rest_sql.h"
#include "standin/settings.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdio>

namespace velmora::standin {

namespace {

using Json = nlohmann::ordered_json;

std::string textOf(const Json& v)
{
    if (v.is_string()) {
        return v.get<std::string>();
    }
    if (v.is_number_integer()) {
        return std::to_string(v.get<long long>());
    }
    return {};
}

// A string as JSON text; most need no escaping and are only quoted.
std::string jsonString(const std::string& s)
{
    for (const char c : s) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return Json(s).dump();
        }
    }
    return '"' + s + '"';
}

constexpr int kUserBroadcastPush = 3;

template<typename F> void guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-standin: realtime message failed: %s\n", e.what());
    }
}

} // namespace

RealtimeHub::RealtimeHub(const StandinSettings& settings, Catalog& catalog,
    PgConnection& readConnection, PgConnection& listenConnection, TokenResolver resolveToken,
    std::function<long long()> clockOffsetMs, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_catalog(catalog)
    , m_read(readConnection)
    , m_listen(listenConnection)
    , m_resolveToken(std::move(resolveToken))
    , m_clockOffsetMs(std::move(clockOffsetMs))
    , m_server(new QWebSocketServer(
          QStringLiteral("velmora-standin"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &RealtimeHub::onNewConnection);
}

RealtimeHub::~RealtimeHub() = default;

bool RealtimeHub::start(std::string* error)
{
    if (!listenForChanges(error)) {
        return false;
    }
    auto* tokens = new QTimer(this);
    connect(tokens, &QTimer::timeout, this, [this] {
        guarded([this] {
            closeLapsedChannels();
            if (!m_notifier && m_listen.reconnectIfLost()) {
                std::string ignored;
                listenForChanges(&ignored);
            }
        });
    });
    tokens->start(500);
    return true;
}

bool RealtimeHub::listenForChanges(std::string* error)
{
    const PgResult r = m_listen.exec("LISTEN standin_changes");
    if (!r.ok()) {
        *error = r.error().message;
        return false;
    }
    m_notifier = new QSocketNotifier(m_listen.socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this,
        [this] { guarded([this] { onNotification(); }); });
    return true;
}

void RealtimeHub::closeLapsedChannels()
{
    for (auto& [socket, client] : m_clients) {
        for (auto it = client.channels.begin(); it != client.channels.end();) {
            Caller now;
            const Caller& caller = it->second.caller;
            // A channel lives on its latest token: expired or revoked, the channel ends.
            if (!caller.signedIn() || m_resolveToken(caller.accessToken, now)) {
                ++it;
                continue;
            }
            const std::string& topic = it->first;
            send(socket, it->second.joinRef, {}, topic, "system",
                { { "channel", topic.substr(topic.find(':') + 1) }, { "extension", "system" },
                    { "message", "Token has expired" }, { "status", "error" } });
            send(socket, it->second.joinRef, {}, topic, "phx_close", Json::object());
            it = client.channels.erase(it);
        }
    }
}

void RealtimeHub::handleUpgrade(QTcpSocket* socket)
{
    m_server->handleConnection(socket);
}

void RealtimeHub::closeAll()
{
    std::vector<QWebSocket*> sockets;
    for (const auto& entry : m_clients) {
        sockets.push_back(entry.first);
    }
    for (QWebSocket* s : sockets) {
        s->abort();
    }
}

void RealtimeHub::onNewConnection()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const QUrlQuery query(socket->requestUrl());
        const std::string key = query.queryItemValue("apikey").toStdString();
        if (!constantTimeEquals(key, m_settings.anonKey)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "Invalid API key");
            socket->deleteLater();
            continue;
        }
        Client client;
        client.arrayForm = query.queryItemValue("vsn") != "1.0.0";
        m_clients[socket] = std::move(client);
        // A malformed message must not end the server: whatever it throws stays here.
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& t) { guarded([&] { onText(socket, t); }); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& d) { guarded([&] { onBinary(socket, d); }); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_clients.erase(socket);
            socket->deleteLater();
        });
    }
}

void RealtimeHub::send(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
    const std::string& topic, const std::string& event, const Json& payload)
{
    sendText(socket, joinRef, ref, topic, event, payload.dump());
}

void RealtimeHub::sendText(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
    const std::string& topic, const std::string& event, const std::string& payload)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end()) {
        return;
    }
    const std::string joinText = joinRef.empty() ? "null" : jsonString(joinRef);
    const std::string refText = ref.empty() ? "null" : jsonString(ref);
    const std::string topicText = jsonString(topic);
    const std::string eventText = jsonString(event);
    std::string message;
    message.reserve(payload.size() + joinText.size() + refText.size() + topicText.size()
        + eventText.size() + 64);
    if (it->second.arrayForm) {
        message.append("[").append(joinText).append(",").append(refText).append(",");
        message.append(topicText).append(",").append(eventText).append(",");
        message.append(payload).append("]");
    } else {
        message.append("{\"topic\":").append(topicText).append(",\"event\":").append(eventText);
        message.append(",\"payload\":").append(payload).append(",\"ref\":").append(refText);
        message.append(",\"join_ref\":").append(joinText).append("}");
    }
    socket->sendTextMessage(QString::fromStdString(message));
}

void RealtimeHub::reply(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
    const std::string& topic, const std::string& status, const Json& response)
{
    send(socket, joinRef, ref, topic, "phx_reply",
        { { "status", status }, { "response", response } });
}

void RealtimeHub::onText(QWebSocket* socket, const QString& text)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return;
    }
    Client& client = found->second;
    bool tooDeep = false;
    const Json message = parseOutsideJson(text.toStdString(), &tooDeep);
    std::string joinRef, ref, topic, event;
    Json payload;
    if (message.is_array() && message.size() == 5) {
        client.arrayForm = true;
        joinRef = textOf(message[0]);
        ref = textOf(message[1]);
        topic = textOf(message[2]);
        event = textOf(message[3]);
        payload = message[4];
    } else if (message.is_object()) {
        client.arrayForm = false;
        joinRef = textOf(message.value("join_ref", Json()));
        ref = textOf(message.value("ref", Json()));
        topic = textOf(message.value("topic", Json()));
        event = textOf(message.value("event", Json()));
        payload = message.value("payload", Json::object());
    } else if (!tooDeep) {
        return; // not a channel message
    }
    if (tooDeep) {
        reply(socket, joinRef, ref, topic, "error",
            { { "reason",
                "message nested deeper than " + std::to_string(kMaxJsonDepth) + " levels" } });
        return;
    }
    if (topic == "phoenix" && event == "heartbeat") {
        reply(socket, joinRef, ref, topic, "ok", Json::object());
        return;
    }
    if (event == "phx_join") {
        join(socket, client, joinRef, ref, topic, payload);
        return;
    }
    const auto channel = client.channels.find(topic);
    if (channel == client.channels.end()) {
        reply(socket, joinRef, ref, topic, "error", { { "reason", "unmatched topic" } });
        return;
    }
    if (event == "phx_leave") {
        reply(socket, joinRef, ref, topic, "ok", Json::object());
        send(socket, channel->second.joinRef, {}, topic, "phx_close", Json::object());
        client.channels.erase(channel);
        return;
    }
    if (event == "access_token") {
        Caller caller;
        const std::string token
            = payload.is_object() ? textOf(payload.value("access_token", Json())) : "";
        if (token.empty() || !m_resolveToken(token, caller)) {
            send(socket, channel->second.joinRef, {}, topic, "system",
                { { "channel", topic.substr(topic.find(':') + 1) }, { "extension", "system" },
                    { "message", "Invalid token" }, { "status", "error" } });
            send(socket, channel->second.joinRef, {}, topic, "phx_close", Json::object());
            client.channels.erase(channel);
            return;
        }
        channel->second.caller = caller;
        return;
    }
    if (event == "broadcast") {
        if (channel->second.broadcastAck) {
            reply(socket, joinRef, ref, topic, "ok", Json::object());
        }
        relayBroadcast(socket, topic, payload);
        return;
    }
    // presence and other events are accepted and not acted on.
    reply(socket, joinRef, ref, topic, "ok", Json::object());
}

void RealtimeHub::onBinary(QWebSocket* socket, const QByteArray& data)
{
    // kind, then the lengths of join ref, ref, topic, event and metadata, then the encoding.
    if (data.size() < 7 || static_cast<unsigned char>(data[0]) != kUserBroadcastPush) {
        return;
    }
    const auto len = [&](int i) { return static_cast<int>(static_cast<unsigned char>(data[i])); };
    int offset = 7;
    const int total = 7 + len(1) + len(2) + len(3) + len(4) + len(5);
    if (data.size() < total) {
        return;
    }
    const std::string joinRef = data.mid(offset, len(1)).toStdString();
    offset += len(1);
    const std::string ref = data.mid(offset, len(2)).toStdString();
    offset += len(2);
    const std::string topic = data.mid(offset, len(3)).toStdString();
    offset += len(3);
    const std::string userEvent = data.mid(offset, len(4)).toStdString();
    offset += len(4) + len(5);
    Json inner = parseOutsideJson(data.mid(offset).toStdString());
    if (inner.is_discarded()) {
        inner = Json::object();
    }
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return;
    }
    const auto channel = found->second.channels.find(topic);
    if (channel == found->second.channels.end()) {
        return;
    }
    if (channel->second.broadcastAck) {
        reply(socket, joinRef, ref, topic, "ok", Json::object());
    }
    relayBroadcast(
        socket, topic, { { "type", "broadcast" }, { "event", userEvent }, { "payload", inner } });
}

void RealtimeHub::relayBroadcast(QWebSocket* sender, const std::string& topic, const Json& payload)
{
    for (auto& [socket, client] : m_clients) {
        const auto channel = client.channels.find(topic);
        if (channel == client.channels.end()) {
            continue;
        }
        if (socket == sender && !channel->second.broadcastSelf) {
            continue;
        }
        send(socket, {}, {}, topic, "broadcast", payload);
    }
}

void RealtimeHub::join(QWebSocket* socket, Client& client, const std::string& joinRef,
    const std::string& ref, const std::string& topic, const Json& payload)
{
    if (topic.rfind("realtime:", 0) != 0) {
        reply(socket, joinRef, ref, topic, "error", { { "reason", "unmatched topic" } });
        return;
    }
    Channel channel;
    channel.topic = topic;
    channel.joinRef = joinRef;
    channel.caller = client.caller;
    const Json config
        = payload.is_object() ? payload.value("config", Json::object()) : Json::object();
    const std::string token
        = payload.is_object() ? textOf(payload.value("access_token", Json())) : "";
    if (!token.empty() && token != m_settings.anonKey && !m_resolveToken(token, channel.caller)) {
        reply(socket, joinRef, ref, topic, "error", { { "reason", "Invalid token" } });
        return;
    }
    if (config.is_object()) {
        const Json broadcast = config.value("broadcast", Json::object());
        if (broadcast.is_object()) {
            channel.broadcastSelf = broadcast.value("self", false);
            channel.broadcastAck = broadcast.value("ack", false);
        }
    }
    Json accepted = Json::array();
    const Json changes
        = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    for (const auto& binding : changes.is_array() ? changes : Json::array()) {
        Binding b;
        b.original = binding;
        b.event = binding.is_object() ? textOf(binding.value("event", Json("*"))) : "";
        const std::string schema
            = binding.is_object() ? textOf(binding.value("schema", Json("public"))) : "";
        b.table = binding.is_object() ? textOf(binding.value("table", Json())) : "";
        const std::string filter
            = binding.is_object() ? textOf(binding.value("filter", Json())) : "";
        const CatalogTable* table = m_catalog.table(b.table);
        const bool eventOk
            = b.event == "*" || b.event == "INSERT" || b.event == "UPDATE" || b.event == "DELETE";
        if (schema != "public" || !table || !eventOk) {
            reply(socket, joinRef, ref, topic, "error",
                { { "reason",
                    "Unable to subscribe to changes with given parameters. "
                    "Please check Realtime is enabled for the given connect parameters: ["
                        + binding.dump() + "]" } });
            return;
        }
        if (!filter.empty()) {
            const size_t eq = filter.find('=');
            const std::string column = eq == std::string::npos ? "" : filter.substr(0, eq);
            const std::string expression = eq == std::string::npos ? "" : filter.substr(eq + 1);
            if (!table->column(column) || expression.rfind("eq.", 0) != 0) {
                reply(socket, joinRef, ref, topic, "error",
                    { { "reason",
                        "Invalid filter: only column=eq.value on a known column is served" } });
                return;
            }
            b.filterColumn = table->column(column)->name;
            b.filterValue = expression.substr(3);
        }
        b.id = m_nextBindingId++;
        Json answer = binding;
        answer["id"] = b.id;
        accepted.push_back(answer);
        channel.bindings.push_back(std::move(b));
    }
    const bool hasChanges = !channel.bindings.empty();
    // Changes already at the hub's socket came before the join: they are taken first. Those
    // committed before it may still be on their way: the database's snapshot tells them apart.
    onNotification();
    channel.joinedAt = ++m_events;
    if (m_listen.connected()) {
        const PgResult now = m_listen.exec("SELECT pg_catalog.pg_current_snapshot()::text");
        if (now.ok() && now.rows() == 1) {
            channel.joinedSnapshot = Snapshot::parse(now.value(0, 0));
        }
    }
    client.channels[topic] = std::move(channel);
    reply(socket, joinRef, ref, topic, "ok", { { "postgres_changes", accepted } });
    if (hasChanges) {
        send(socket, joinRef, {}, topic, "system",
            { { "channel", topic.substr(9) }, { "extension", "postgres_changes" },
                { "message", "Subscribed to PostgreSQL" }, { "status", "ok" } });
    }
}

std::optional<RealtimeHub::Snapshot> RealtimeHub::Snapshot::parse(const std::string& text)
{
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    try {
        Snapshot s;
        s.xmin = std::stoull(text.substr(0, first));
        s.xmax = std::stoull(text.substr(first + 1, second - first - 1));
        for (size_t at = second + 1; at < text.size();) {
            const size_t comma = std::min(text.find(',', at), text.size());
            s.inProgress.insert(std::stoull(text.substr(at, comma - at)));
            at = comma + 1;
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool RealtimeHub::Snapshot::sees(unsigned long long xid) const
{
    return xid < xmin || (xid < xmax && !inProgress.count(xid));
}

bool RealtimeHub::Channel::hears(long long arrivedAt, const Json& change) const
{
    const std::string xid = textOf(change.value("xid", Json()));
    if (joinedSnapshot && !xid.empty()) {
        try {
            return !joinedSnapshot->sees(std::stoull(xid));
        } catch (const std::exception&) {
        }
    }
    return joinedAt <= arrivedAt;
}

void RealtimeHub::onNotification()
{
    for (const std::string& payload : m_listen.consumeNotifications()) {
        Json change = Json::parse(payload, nullptr, false);
        if (change.is_object()) {
            m_pending.emplace_back(++m_events, std::move(change));
        }
    }
    // Changes that come close together go out together, each subscriber identity reading the
    // burst's rows once rather than each binding each row.
    scheduleFlush(kBurstMs);
    if (!m_listen.connected() && m_notifier) {
        // A closed socket stays readable: watching it would spin. The token timer reconnects
        // (a join may get here after the notifier went).
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
}

void RealtimeHub::scheduleFlush(int delayMs)
{
    // A burst in flight takes the next one up when it lands.
    if (m_pending.empty() || m_flushScheduled || m_flight) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(delayMs, this, [this] { guarded([this] { flushChanges(); }); });
}

bool RealtimeHub::deleteVisible(const Caller& caller, const Json& change)
{
    auto optionalText = [&](const char* key) {
        const std::string v = textOf(change.value(key, Json()));
        return v.empty() ? std::optional<std::string>() : std::optional<std::string>(v);
    };
    const PgResult r = m_read.execAs({ caller.role, caller.claimsJson, m_clockOffsetMs() },
        "SELECT realtime.delete_visible($1::uuid, $2::uuid)",
        { optionalText("owner"), optionalText("team") });
    return r.ok() && r.rows() == 1 && r.value(0, 0) == "t";
}

std::string RealtimeHub::identityOf(const Caller& caller)
{
    return caller.role + '\n' + caller.claimsJson;
}

std::string RealtimeHub::keyOf(const CatalogTable& table, const Json& pk)
{
    // The key columns' values in the table's order: the same text for the notification's key and
    // for the row read again.
    Json values = Json::array();
    for (const auto& key : table.primaryKey) {
        const auto v = pk.find(key);
        values.push_back(v == pk.end() ? Json() : *v);
    }
    return values.dump();
}

void RealtimeHub::flushChanges()
{
    m_flushScheduled = false;
    if (m_flight) {
        return;
    }
    auto owned = std::make_unique<Flight>();
    Flight& flight = *owned;
    auto& changes = flight.changes;
    changes.swap(m_pending);
    auto& reads = flight.reads;
    // Which rows each subscriber identity needs again, and under which filters.
    for (const auto& [arrivedAt, change] : changes) {
        const std::string type = textOf(change.value("type", Json()));
        const CatalogTable* table = m_catalog.table(textOf(change.value("table", Json())));
        if (!table || type == "DELETE" || textOf(change.value("schema", Json())) != "public") {
            continue;
        }
        const Json pk = change.value("pk", Json::object());
        const std::string rowKey = keyOf(*table, pk);
        for (auto& [socket, client] : m_clients) {
            for (auto& [topic, channel] : client.channels) {
                if (!channel.hears(arrivedAt, change)) {
                    continue;
                }
                for (const Binding& b : channel.bindings) {
                    if (b.table != table->name || (b.event != "*" && b.event != type)) {
                        continue;
                    }
                    BurstRead& read = reads[identityOf(channel.caller) + '\n' + table->name];
                    read.role = channel.caller.role;
                    read.claims = channel.caller.claimsJson;
                    read.table = table;
                    if (read.keys.insert(rowKey).second) {
                        read.pks.push_back(pk);
                    }
                    if (!b.filterColumn.empty()) {
                        read.filters.emplace(
                            std::make_pair(b.filterColumn, b.filterValue), read.filters.size());
                    }
                }
            }
        }
    }
    // Every identity's read in one round trip, answered while the server goes on.
    std::vector<PgStatementAs> statements;
    for (auto& [key, read] : reads) {
        if (auto statement = burstStatement(read)) {
            statements.push_back(std::move(*statement));
            flight.asked.push_back(&read);
        }
    }
    flight.batch = m_read.sendBatchAs(statements);
    m_flight = std::move(owned);
    if (flight.batch.complete()) {
        landFlight();
        return;
    }
    flight.readable = new QSocketNotifier(m_read.socket(), QSocketNotifier::Read, this);
    connect(flight.readable, &QSocketNotifier::activated, this, [this] {
        guarded([this] {
            if (!m_flight) {
                return;
            }
            m_read.readBatch(m_flight->batch);
            if (m_flight->batch.complete()) {
                landFlight();
            }
        });
    });
}

void RealtimeHub::landFlight()
{
    // Taken off the hub first: whatever delivering throws, the next burst can start.
    const std::unique_ptr<Flight> flight = std::move(m_flight);
    if (flight->readable) {
        flight->readable->setEnabled(false);
        flight->readable->deleteLater();
    }
    const std::vector<PgResult> results = m_read.finishBatch(flight->batch);
    for (size_t i = 0; i < flight->asked.size(); ++i) {
        takeBurstRows(*flight->asked[i], results[i]);
    }
    std::map<const CatalogTable*, std::string> columns;
    for (const auto& [arrivedAt, change] : flight->changes) {
        deliverChange(arrivedAt, change, flight->reads, columns);
    }
    scheduleFlush(kBurstMs);
}

std::optional<PgStatementAs> RealtimeHub::burstStatement(BurstRead& read)
{
    // One statement per identity and table: the rows of the burst that the identity's row rules
    // let it see, with each filter of its bindings judged by the database.
    const CatalogTable& table = *read.table;
    // Each key column against the burst's values of it: an index scan, and a superset of the
    // burst's rows at worst (for keys of several columns), which the lookup by key sorts out.
    PgParams params;
    std::string where;
    std::string sql = "SELECT row_to_json(_t)::text";
    for (const auto& key : table.primaryKey) {
        const CatalogColumn* column = table.column(key);
        if (!column) {
            read.failed = true;
            return std::nullopt;
        }
        std::set<std::string> values;
        for (const Json& pk : read.pks) {
            const auto v = pk.find(key);
            if (v != pk.end() && !v->is_null()) {
                values.insert(v->is_string() ? v->get<std::string>() : v->dump());
            }
        }
        params.push_back(arrayLiteral(std::vector<std::string>(values.begin(), values.end())));
        where += std::string(where.empty() ? " WHERE " : " AND ") + "_t." + quoteIdentifier(key)
            + " = ANY($" + std::to_string(params.size()) + "::" + column->type + "[])";
        sql += ", to_jsonb(_t." + quoteIdentifier(key) + ")::text";
    }
    std::vector<std::pair<std::string, std::string>> filters(read.filters.size());
    for (const auto& [filter, index] : read.filters) {
        filters[index] = filter;
    }
    for (const auto& [column, value] : filters) {
        params.push_back(value);
        sql += ", coalesce(_t." + quoteIdentifier(column) + " = $" + std::to_string(params.size())
            + ", false)";
    }
    sql += " FROM \"public\"." + quoteIdentifier(table.name) + " AS _t" + where;
    return PgStatementAs { { read.role, read.claims, m_clockOffsetMs() }, sql, params };
}

void RealtimeHub::takeBurstRows(BurstRead& read, const PgResult& r)
{
    if (!r.ok()) {
        // A filter value the column cannot take, say: each binding is then read on its own.
        read.failed = true;
        return;
    }
    const int keyCount = static_cast<int>(read.table->primaryKey.size());
    for (int row = 0; row < r.rows(); ++row) {
        Json values = Json::array();
        for (int k = 0; k < keyCount; ++k) {
            values.push_back(Json::parse(r.value(row, 1 + k), nullptr, false));
        }
        BurstRow& out = read.rows[values.dump()];
        out.record = r.value(row, 0);
        for (size_t f = 0; f < read.filters.size(); ++f) {
            out.filterMatches.push_back(r.value(row, 1 + keyCount + static_cast<int>(f)) == "t");
        }
    }
}

std::optional<std::string> RealtimeHub::readOne(
    const Caller& caller, const CatalogTable& table, const Json& pk, const Binding& b)
{
    std::string sql = "SELECT row_to_json(_t)::text FROM \"public\"." + quoteIdentifier(table.name)
        + " AS _t WHERE true";
    PgParams params;
    for (const auto& key : table.primaryKey) {
        const auto v = pk.find(key);
        params.push_back(v == pk.end() || v->is_null()
                ? std::optional<std::string>()
                : std::optional<std::string>(v->is_string() ? v->get<std::string>() : v->dump()));
        sql += " AND _t." + quoteIdentifier(key) + " = $" + std::to_string(params.size());
    }
    if (!b.filterColumn.empty()) {
        params.push_back(b.filterValue);
        sql += " AND _t." + quoteIdentifier(b.filterColumn) + " = $"
            + std::to_string(params.size());
    }
    const PgResult r
        = m_read.execAs({ caller.role, caller.claimsJson, m_clockOffsetMs() }, sql, params);
    if (r.ok() && r.rows() == 1) {
        return r.value(0, 0);
    }
    return std::nullopt;
}

void RealtimeHub::deliverChange(long long arrivedAt, const Json& change,
    std::map<std::string, BurstRead>& reads, std::map<const CatalogTable*, std::string>& columns)
{
    const std::string tableName = textOf(change.value("table", Json()));
    const std::string type = textOf(change.value("type", Json()));
    const CatalogTable* table = m_catalog.table(tableName);
    if (!table || textOf(change.value("schema", Json())) != "public") {
        return;
    }
    const Json pk = change.value("pk", Json::object());
    const std::string rowKey = keyOf(*table, pk);
    auto tableColumns = columns.find(table);
    if (tableColumns == columns.end()) {
        Json list = Json::array();
        for (const auto& c : table->columns) {
            list.push_back({ { "name", c.name }, { "type", c.type } });
        }
        tableColumns = columns.emplace(table, list.dump()).first;
    }
    // The change's description is written once; each subscriber's message splices in its ids and
    // the row as the database wrote it for that subscriber.
    const std::string head = "{\"schema\":\"public\",\"table\":" + jsonString(tableName)
        + ",\"commit_timestamp\":" + change.value("commit_timestamp", Json()).dump() + ",\"type\":"
        + jsonString(type) + ",\"columns\":" + tableColumns->second + ",\"errors\":null";
    const std::string tail = type != "INSERT" ? ",\"old_record\":" + pk.dump() + "}" : "}";
    for (auto& [socket, client] : m_clients) {
        for (auto& [topic, channel] : client.channels) {
            if (!channel.hears(arrivedAt, change)) {
                continue; // the change came before the channel
            }
            std::string ids;
            const std::string* record = nullptr;
            std::optional<std::string> readAlone;
            const auto addId = [&ids](long long id) {
                if (!ids.empty()) {
                    ids += ',';
                }
                ids += std::to_string(id);
            };
            std::optional<bool> deleteVisible; // asked once per channel
            for (const Binding& b : channel.bindings) {
                if (b.table != tableName || (b.event != "*" && b.event != type)) {
                    continue;
                }
                if (type == "DELETE") {
                    // The row is gone: the filter is judged on the old row's key, owner and team
                    // columns, and who may hear of it under the subscriber's claims.
                    if (!b.filterColumn.empty()) {
                        const Json old = change.value("old", Json::object());
                        const auto v = old.is_object() ? old.find(b.filterColumn) : old.end();
                        if (v == old.end() || v->is_null() || textOf(*v) != b.filterValue) {
                            continue;
                        }
                    }
                    if (!deleteVisible) {
                        deleteVisible = channel.caller.signedIn()
                            && this->deleteVisible(channel.caller, change);
                    }
                    if (*deleteVisible) {
                        addId(b.id);
                    }
                    continue;
                }
                const auto read = reads.find(identityOf(channel.caller) + '\n' + tableName);
                if (read == reads.end()) {
                    continue; // the channel joined after the burst was read
                }
                if (read->second.failed) {
                    if (auto row = readOne(channel.caller, *table, pk, b)) {
                        readAlone = std::move(row);
                        record = &*readAlone;
                        addId(b.id);
                    }
                    continue;
                }
                const auto found = read->second.rows.find(rowKey);
                if (found == read->second.rows.end()) {
                    continue;
                }
                if (!b.filterColumn.empty()) {
                    const auto f
                        = read->second.filters.find(std::make_pair(b.filterColumn, b.filterValue));
                    if (f == read->second.filters.end()
                        || !found->second.filterMatches[f->second]) {
                        continue;
                    }
                }
                record = &found->second.record;
                addId(b.id);
            }
            if (ids.empty()) {
                continue;
            }
            std::string payload;
            payload.reserve(head.size() + tail.size() + (record ? record->size() : 2) + 64);
            payload.append("{\"ids\":[").append(ids).append("],\"data\":").append(head);
            if (type != "DELETE") {
                payload.append(",\"record\":").append(record ? *record : std::string("{}"));
            }
            payload.append(tail).append("}");
            sendText(socket, channel.joinRef, {}, topic, "postgres_changes", payload);
        }
    }
}

} // namespace velmora::standin
