/*
 * Runs the realtime side of the server over WebSockets: clients join topics, relay broadcasts to
 * each other and hear of row changes in the database. Changes arrive as notifications on the
 * listening connection, wait in a queue and go out in bursts. A burst is judged by the database
 * under the identity of each subscriber, in one batch on the reading connection, and delivered
 * once the batch is complete. One burst is in flight at a time; what arrives meanwhile waits for
 * the next. Everything runs on the event loop, and handlers wrap their work so that a standard
 * exception ends one message and not the server.
 */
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

// Strings and integers become text; null, booleans, fractions, arrays and objects give an empty
// string. Callers therefore treat a field of the wrong type like a missing one.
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
        // The cast matters where char is signed: without it, bytes of UTF-8 text would be negative
        // and count as control characters.
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return Json(s).dump();
        }
    }
    return '"' + s + '"';
}

// The first byte of a binary message that onBinary acts on; messages that begin otherwise are
// dropped.
constexpr int kUserBroadcastPush = 3;

// Wraps the work of slots and timers, since an exception must not travel through Qt's event loop.
// The rest of the failed work is skipped, so state has to be consistent at each point that can
// throw.
template<typename F> void guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-standin: realtime message failed: %s\n", e.what());
    }
}

} // namespace

// The hub uses both connections by reference, so they must outlive it. The WebSocket server is not
// told to listen on a port here; its sockets come through handleUpgrade.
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

// Fails when the first LISTEN fails. After that, one timer both ends channels with lapsed tokens
// and restores a lost listening connection.
bool RealtimeHub::start(std::string* error)
{
    if (!listenForChanges(error)) {
        return false;
    }
    auto* tokens = new QTimer(this);
    connect(tokens, &QTimer::timeout, this, [this] {
        guarded([this] {
            closeLapsedChannels();
            // onNotification clears the notifier when the connection drops, so a null one means
            // that nobody is listening. LISTEN belongs to a database session and must be issued
            // again after a reconnect. If that fails the notifier stays null, and the next tick
            // tries again.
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
    // Pruning comes before LISTEN. Done after it, it could delete the image of a change that is
    // already announced but not yet in the pending queue, which is all that pruning looks at.
    pruneImages();
    const PgResult r = m_listen.exec("LISTEN standin_changes");
    if (!r.ok()) {
        *error = r.error().message;
        return false;
    }
    // The notifier is tied to one socket descriptor, so each new connection needs a new one.
    m_notifier = new QSocketNotifier(m_listen.socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this,
        [this] { guarded([this] { onNotification(); }); });
    return true;
}

// Resolves the token of each signed-in channel afresh. The result is used as a yes or no: the
// channel keeps the caller it had.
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
            // The topic is a reference to the map's key, so both messages must be sent before the
            // channel is erased. "realtime:notes" is reported as the channel "notes".
            send(socket, it->second.joinRef, {}, topic, "system",
                { { "channel", topic.substr(topic.find(':') + 1) }, { "extension", "system" },
                    { "message", "Token has expired" }, { "status", "error" } });
            send(socket, it->second.joinRef, {}, topic, "phx_close", Json::object());
            it = client.channels.erase(it);
        }
    }
}

// The WebSocket server reads the handshake itself, so the upgrade request must still be unread in
// the socket. The finished connection comes back through onNewConnection.
void RealtimeHub::handleUpgrade(QTcpSocket* socket)
{
    m_server->handleConnection(socket);
}

void RealtimeHub::closeAll()
{
    // The sockets are copied first because abort can signal the disconnect at once, and that
    // handler erases from the map being walked.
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
        // The key is checked before the client is entered and its handlers are connected, so no
        // message of a refused socket is acted on.
        if (!constantTimeEquals(key, m_settings.anonKey)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "Invalid API key");
            socket->deleteLater();
            continue;
        }
        Client client;
        // A client that names no version gets the array form. This is just the starting point:
        // onText sets the form anew from each channel message.
        client.arrayForm = query.queryItemValue("vsn") != "1.0.0";
        m_clients[socket] = std::move(client);
        // A malformed message must not end the server: whatever it throws stays here.
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& t) { guarded([&] { onText(socket, t); }); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& d) { guarded([&] { onBinary(socket, d); }); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // Erasing the entry is what makes later sends to this socket do nothing, as sendText
            // looks it up first. The socket is deleted later because this runs inside its own
            // signal.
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

// The payload must already be JSON text, as it is spliced in unchanged. deliverChange relies on
// this to write a change once for many subscribers.
void RealtimeHub::sendText(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
    const std::string& topic, const std::string& event, const std::string& payload)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end()) {
        return;
    }
    // An empty reference goes out as null, which marks a message that answers no request.
    const std::string joinText = joinRef.empty() ? "null" : jsonString(joinRef);
    const std::string refText = ref.empty() ? "null" : jsonString(ref);
    const std::string topicText = jsonString(topic);
    const std::string eventText = jsonString(event);
    std::string message;
    // The keys and punctuation of the longer object form take 49 characters, so the 64 extra cover
    // either form.
    message.reserve(payload.size() + joinText.size() + refText.size() + topicText.size()
        + eventText.size() + 64);
    // The array form is positional: ["1",null,"realtime:notes","system",{...}] holds join ref,
    // ref, topic, event and payload.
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

// Repeats the ref of the request, by which the client matches the answer to what it sent.
void RealtimeHub::reply(QWebSocket* socket, const std::string& joinRef, const std::string& ref,
    const std::string& topic, const std::string& status, const Json& response)
{
    send(socket, joinRef, ref, topic, "phx_reply",
        { { "status", status }, { "response", response } });
}

// Handles a text message in either form. Heartbeats and joins come first because they need no
// joined channel; all other events are answered with an error unless this client has joined the
// topic.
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
        // Answers follow the form of the latest message, so it is set before anything is sent
        // back.
        client.arrayForm = true;
        joinRef = textOf(message[0]);
        ref = textOf(message[1]);
        topic = textOf(message[2]);
        event = textOf(message[3]);
        payload = message[4];
    } else if (message.is_object()) {
        client.arrayForm = false;
        // Reading with a default keeps a missing field from throwing; textOf then turns the null
        // into an empty string.
        joinRef = textOf(message.value("join_ref", Json()));
        ref = textOf(message.value("ref", Json()));
        topic = textOf(message.value("topic", Json()));
        event = textOf(message.value("event", Json()));
        payload = message.value("payload", Json::object());
    } else if (!tooDeep) {
        return; // not a channel message
    }
    // Such a message still gets an answer. If none of its fields could be read, the references go
    // out as null and the topic is empty.
    if (tooDeep) {
        reply(socket, joinRef, ref, topic, "error",
            { { "reason",
                "message nested deeper than " + std::to_string(kMaxJsonDepth) + " levels" } });
        return;
    }
    // The heartbeat's topic cannot be joined, since join demands the "realtime:" prefix, so the
    // channel lookup below would refuse it.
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
        // Both messages go out before the erase, because the second needs the join ref stored in
        // the channel.
        reply(socket, joinRef, ref, topic, "ok", Json::object());
        send(socket, channel->second.joinRef, {}, topic, "phx_close", Json::object());
        client.channels.erase(channel);
        return;
    }
    if (event == "access_token") {
        Caller caller;
        const std::string token
            = payload.is_object() ? textOf(payload.value("access_token", Json())) : "";
        // A missing or refused token ends the channel at once; it does not carry on under the old
        // caller.
        if (token.empty() || !m_resolveToken(token, caller)) {
            send(socket, channel->second.joinRef, {}, topic, "system",
                { { "channel", topic.substr(topic.find(':') + 1) }, { "extension", "system" },
                    { "message", "Invalid token" }, { "status", "error" } });
            send(socket, channel->second.joinRef, {}, topic, "phx_close", Json::object());
            client.channels.erase(channel);
            return;
        }
        // Bindings and the moment of joining stay as they were; from here on changes are judged
        // under the new claims. A success is not answered.
        channel->second.caller = caller;
        return;
    }
    if (event == "broadcast") {
        // The acknowledgement confirms receipt and goes out before the relay, so it says nothing
        // about who heard the message.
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
    // The lengths are single bytes, 0 to 255. Without the cast a length of 200 would turn into -56
    // where char is signed.
    const auto len = [&](int i) { return static_cast<int>(static_cast<unsigned char>(data[i])); };
    int offset = 7;
    // Lengths 1, 1, 14, 4 and 0 give 7 + 20 = 27, so the payload starts at byte 27. A message
    // shorter than its own lengths claim is dropped before any field is cut out.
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
    // Steps over the event and the metadata together; the metadata is not used.
    offset += len(4) + len(5);
    Json inner = parseOutsideJson(data.mid(offset).toStdString());
    // A payload that is not JSON is relayed as an empty object, so receivers still learn of the
    // event.
    if (inner.is_discarded()) {
        inner = Json::object();
    }
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return;
    }
    const auto channel = found->second.channels.find(topic);
    // Unlike a text message, a binary one for a topic that was not joined gets no answer.
    if (channel == found->second.channels.end()) {
        return;
    }
    if (channel->second.broadcastAck) {
        reply(socket, joinRef, ref, topic, "ok", Json::object());
    }
    // Builds the shape that text broadcasts have, so receivers cannot tell which form the sender
    // used.
    relayBroadcast(
        socket, topic, { { "type", "broadcast" }, { "event", userEvent }, { "payload", inner } });
}

// Reaches each client that has joined exactly this topic. The sender is passed over unless its
// channel asked to hear itself.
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

// Builds the channel aside and enters it at the very end, so a refused join leaves an earlier
// channel on the same topic untouched. One bad binding refuses the whole join. The order of the
// last steps decides which changes the new channel hears.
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
    // The public key sent as a token is not resolved: the channel then keeps the caller it took
    // from the client.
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
        // A missing event means all events, and a missing schema means "public". A binding that is
        // no object yields empty strings, which the checks below refuse.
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
            // "team_id=eq.5" splits into the column team_id and the expression "eq.5", from which
            // the value "5" is kept.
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
        // One counter serves the whole hub, so an id is not shared by two channels. The client
        // gets its own binding back with the id added and finds its subscription by it.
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
    // Joins and arriving changes draw from the same counter, so every change queued so far has a
    // lower number than this channel.
    channel.joinedAt = ++m_events;
    if (m_listen.connected()) {
        const PgResult now = m_listen.exec("SELECT pg_catalog.pg_current_snapshot()::text");
        // If the snapshot cannot be had, the channel goes without one and hears falls back to the
        // order of arrival.
        if (now.ok() && now.rows() == 1) {
            channel.joinedSnapshot = Snapshot::parse(now.value(0, 0));
        }
        // Notifications that came with the answer are held by the connection: its socket will
        // not wake the hub for them.
        takeNotifications();
        scheduleFlush(kBurstMs);
    }
    // Joining a topic again replaces the old channel with its bindings. The confirmation below
    // goes out before any change, because delivery waits for a timer or the socket.
    client.channels[topic] = std::move(channel);
    reply(socket, joinRef, ref, topic, "ok", { { "postgres_changes", accepted } });
    if (hasChanges) {
        send(socket, joinRef, {}, topic, "system",
            { { "channel", topic.substr(9) }, { "extension", "postgres_changes" },
                { "message", "Subscribed to PostgreSQL" }, { "status", "ok" } });
    }
}

// Reads the form "xmin:xmax:list". "10:20:12,15" gives 10, 20 and the set of 12 and 15; in
// "10:10:" the list is empty and the loop does not run. Text with fewer than two colons or with a
// part that is no number gives nothing.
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
            // The last number has no comma after it, so the end of the text stands in for one.
            const size_t comma = std::min(text.find(',', at), text.size());
            s.inProgress.insert(std::stoull(text.substr(at, comma - at)));
            at = comma + 1;
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True when the transaction had committed or ended before the snapshot was taken. With 10:20:12,15
// it is true for 9 and 14, and false for 12, still running, and 20, not yet begun.
bool RealtimeHub::Snapshot::sees(unsigned long long xid) const
{
    return xid < xmin || (xid < xmax && !inProgress.count(xid));
}

// A change that the join's snapshot already sees is one the client can read for itself, so it is
// not announced. Without a snapshot or a usable transaction id, the order of arrival decides.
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

// Moves what the connection holds into the pending queue but does not schedule its delivery; that
// is left to the caller.
void RealtimeHub::takeNotifications()
{
    for (const std::string& payload : m_listen.consumeNotifications()) {
        // The description's line, then the row's JSON or the id of its image.
        const size_t lineEnd = payload.find('\n');
        Change change;
        // Parsing without exceptions lets one malformed description be skipped without losing the
        // notifications after it. A payload of one line is a description alone.
        change.description = Json::parse(payload.substr(0, lineEnd), nullptr, false);
        if (!change.description.is_object()) {
            continue;
        }
        if (lineEnd != std::string::npos) {
            const std::string rest = payload.substr(lineEnd + 1);
            // A brace marks the row itself; anything else must be the number of a stored image, or
            // the change is dropped.
            if (!rest.empty() && rest.front() == '{') {
                change.record = rest;
            } else {
                try {
                    change.imageId = std::stoll(rest);
                } catch (const std::exception&) {
                    continue;
                }
            }
        }
        change.arrivedAt = ++m_events;
        m_pending.push_back(std::move(change));
    }
}

// Called by the socket notifier and also directly by join, so it must cope with there being
// nothing to take and no notifier.
void RealtimeHub::onNotification()
{
    takeNotifications();
    // Changes that come close together go out together, each subscriber identity judging the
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

// The delay runs from the first change of a burst: later ones join it without pushing it back.
// Nothing is scheduled during a flight because landFlight calls this again at its end.
void RealtimeHub::scheduleFlush(int delayMs)
{
    // A burst in flight takes the next one up when it lands.
    if (m_pending.empty() || m_flushScheduled || m_flight) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(delayMs, this, [this] { guarded([this] { flushChanges(); }); });
}

// A deleted row cannot be read any more, so a database function judges its owner and team instead;
// a missing one is passed as NULL. Any failure counts as not visible. This waits on the reading
// connection, which must have no batch out: landFlight finishes the batch before delivering.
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

// Channels with the same role and claims share this key and so share one judgement of a row.
std::string RealtimeHub::identityOf(const Caller& caller)
{
    return caller.role + '\n' + caller.claimsJson;
}

// Gives the SQL condition under which the role may read the table's rows, kept by table and role
// after the first successful query. A null answer is kept as well: burstStatement then builds
// nothing, and the role's subscribers do not hear of the row.
std::optional<std::string> RealtimeHub::readRule(const CatalogTable& table, const std::string& role)
{
    const auto key = std::make_pair(table.name, role);
    const auto known = m_readRules.find(key);
    if (known != m_readRules.end()) {
        return known->second;
    }
    const PgResult r = m_listen.exec("SELECT realtime.read_rule($1, $2)", { table.name, role });
    takeNotifications(); // what came meanwhile would wake no one
    if (!r.ok() || r.rows() != 1) {
        return std::nullopt; // asked again with the next burst
    }
    return m_readRules.emplace(key, r.optionalValue(0, 0)).first->second;
}

// Rows stored as images are fetched with one statement that also deletes them, so reading an image
// uses it up. The ids are gathered first to keep it to one round trip.
void RealtimeHub::takeImages(std::vector<Change>& changes)
{
    std::vector<std::string> ids;
    for (const Change& c : changes) {
        if (c.imageId) {
            ids.push_back(std::to_string(c.imageId));
        }
    }
    if (ids.empty()) {
        return;
    }
    const PgResult r
        = m_listen.exec("DELETE FROM realtime.change_images WHERE id = ANY($1::bigint[]) "
                        "RETURNING id, record::text",
            { arrayLiteral(ids) });
    takeNotifications();
    std::map<long long, std::string> images;
    // After a failed query the map stays empty, and the changes concerned keep an empty record.
    for (int row = 0; r.ok() && row < r.rows(); ++row) {
        images.emplace(std::stoll(r.value(row, 0)), r.value(row, 1));
    }
    for (Change& c : changes) {
        if (c.imageId) {
            const auto found = images.find(c.imageId);
            if (found != images.end()) {
                c.record = std::move(found->second);
            }
            // Cleared whether or not the image was found. A change left without its record is then
            // passed over in judging and delivery.
            c.imageId = 0;
        }
    }
}

// Needs no regard for a burst in flight, whose images were taken out of the table before it was
// sent.
void RealtimeHub::pruneImages()
{
    // Images whose announcement was never heard (the hub was not listening) would stay for good;
    // those of changes still pending are wanted.
    std::vector<std::string> waiting;
    for (const Change& c : m_pending) {
        if (c.imageId) {
            waiting.push_back(std::to_string(c.imageId));
        }
    }
    m_listen.exec("DELETE FROM realtime.change_images WHERE NOT (id = ANY($1::bigint[]))",
        { arrayLiteral(waiting) });
}

// Takes the whole queue as one burst, works out who has to judge which rows, and sends the
// questions. Delivery happens in landFlight, at once or when the socket brings the last answer.
void RealtimeHub::flushChanges()
{
    // Cleared before anything can return or throw; left set, it would keep scheduleFlush from ever
    // arming the timer again.
    m_flushScheduled = false;
    if (m_flight) {
        return;
    }
    // Lives on the heap so that its address holds when ownership moves to the hub: the references
    // taken here and the pointers in its list point into it.
    auto owned = std::make_unique<Flight>();
    Flight& flight = *owned;
    auto& changes = flight.changes;
    // Leaves the queue empty for changes that arrive while this burst is prepared, which the next
    // one picks up.
    changes.swap(m_pending);
    takeImages(changes);
    auto& reads = flight.reads;
    // Whose identities judge which rows, and under which filters.
    for (size_t index = 0; index < changes.size(); ++index) {
        const Change& c = changes[index];
        const std::string type = textOf(c.description.value("type", Json()));
        const CatalogTable* table = m_catalog.table(textOf(c.description.value("table", Json())));
        // Deletions have no row to judge and are settled in deliverChange. An empty record means
        // that the image could not be fetched.
        if (!table || type == "DELETE" || c.record.empty()
            || textOf(c.description.value("schema", Json())) != "public") {
            continue;
        }
        for (auto& [socket, client] : m_clients) {
            for (auto& [topic, channel] : client.channels) {
                if (!channel.hears(c.arrivedAt, c.description)) {
                    continue;
                }
                for (const Binding& b : channel.bindings) {
                    if (b.table != table->name || (b.event != "*" && b.event != type)) {
                        continue;
                    }
                    // All channels of one identity meet in the same entry for a table, so a row is
                    // judged once for them however many bindings ask.
                    BurstRead& read = reads[identityOf(channel.caller) + '\n' + table->name];
                    read.role = channel.caller.role;
                    read.claims = channel.caller.claimsJson;
                    read.table = table;
                    // Changes are walked in order, so if this one is already listed it is the last
                    // entry, and comparing with that is enough.
                    if (read.changes.empty() || read.changes.back() != index) {
                        read.changes.push_back(index);
                    }
                    if (!b.filterColumn.empty()) {
                        // A filter gets the next free number, starting at 0; one that is already
                        // known keeps its number because emplace does not replace it. The number
                        // later selects its column in the answer.
                        read.filters.emplace(
                            std::make_pair(b.filterColumn, b.filterValue), read.filters.size());
                    }
                }
            }
        }
    }
    // Every identity's judgement in one round trip, answered while the server goes on.
    std::vector<PgStatementAs> statements;
    for (auto& [key, read] : reads) {
        // Without a read rule there is no statement. The entry then has no rows, which delivery
        // takes as not visible.
        if (auto statement = burstStatement(read, changes)) {
            statements.push_back(std::move(*statement));
            // Kept in step with the statements, so that entry i here belongs to result i of the
            // batch.
            flight.asked.push_back(&read);
        }
    }
    flight.batch = m_read.sendBatchAs(statements);
    // The hub must own the flight before it can land, since landFlight takes it from there.
    m_flight = std::move(owned);
    // A batch that is already complete brings no further socket event, so waiting for one would
    // leave the flight up for good.
    if (flight.batch.complete()) {
        landFlight();
        return;
    }
    flight.readable = new QSocketNotifier(m_read.socket(), QSocketNotifier::Read, this);
    connect(flight.readable, &QSocketNotifier::activated, this, [this] {
        guarded([this] {
            // A wake-up may still arrive after the flight has landed.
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
    // Switched off at once and deleted later, because this may be running inside the notifier's
    // own signal.
    if (flight->readable) {
        flight->readable->setEnabled(false);
        flight->readable->deleteLater();
    }
    // Frees the reading connection, which delivery may use for single questions.
    const std::vector<PgResult> results = m_read.finishBatch(flight->batch);
    for (size_t i = 0; i < flight->asked.size(); ++i) {
        takeBurstRows(*flight->asked[i], results[i]);
    }
    // Each table's column list is written as JSON once for the burst and shared by its changes.
    std::map<const CatalogTable*, std::string> columns;
    // Changes go out in the order in which they arrived.
    for (size_t index = 0; index < flight->changes.size(); ++index) {
        deliverChange(flight->changes, index, flight->reads, columns);
    }
    // Picks up what was queued during the flight, when scheduling was held back.
    scheduleFlush(kBurstMs);
}

std::optional<PgStatementAs> RealtimeHub::burstStatement(
    const BurstRead& read, const std::vector<Change>& changes)
{
    // One statement per identity and table: each row of the burst as the change left it, judged
    // by the table's read rules under the identity's claims (as a read of the row would be),
    // with each filter of its bindings judged by the database. The rules see the row under the
    // table's own name, as they do when the table is read.
    const CatalogTable& table = *read.table;
    const std::optional<std::string> rule = readRule(table, read.role);
    if (!rule) {
        return std::nullopt;
    }
    // The rows go into one JSON array in the order of the entry's changes. The database numbers
    // them from 1, and that number is all that links an answer to its change.
    std::string images = "[";
    for (const size_t index : read.changes) {
        if (images.size() > 1) {
            images += ',';
        }
        images += changes[index].record;
    }
    images += ']';
    PgParams params { std::move(images) };
    const std::string name = quoteIdentifier(table.name);
    // The answer's columns are the row's number, whether it is visible, and then one per filter. A
    // rule that comes out as NULL counts as false.
    std::string sql = "SELECT _i.n, _v.* FROM pg_catalog.json_array_elements($1::json) "
                      "WITH ORDINALITY AS _i(img, n), LATERAL (SELECT coalesce("
        + *rule + ", false)";
    // The map is sorted by column and value, but the answer must follow the filters' numbers. If
    // a=1 has number 1 and b=2 has number 0, the list becomes b=2, a=1.
    std::vector<std::pair<std::string, std::string>> filters(read.filters.size());
    for (const auto& [filter, index] : read.filters) {
        filters[index] = filter;
    }
    for (const auto& [column, value] : filters) {
        // The images are $1, so the first filter's value is $2. It is bound as text and read as
        // the column's type, so an unfit value fails the whole statement.
        params.push_back(value);
        sql += ", coalesce(" + name + "." + quoteIdentifier(column) + " = $"
            + std::to_string(params.size()) + ", false)";
    }
    // Turns each image into a typed row of the table, under the table's own name, without reading
    // the table itself.
    sql += " FROM pg_catalog.json_populate_record(NULL::\"public\"." + name + ", _i.img) AS " + name
        + ") AS _v";
    return PgStatementAs { { read.role, read.claims, m_clockOffsetMs() }, sql, params };
}

void RealtimeHub::takeBurstRows(BurstRead& read, const PgResult& r)
{
    if (!r.ok()) {
        // A filter value the column cannot take, say: each binding is then judged on its own.
        read.failed = true;
        return;
    }
    for (int row = 0; row < r.rows(); ++row) {
        // Numbers count from 1, so 1 stands for the first listed change. Rows are filed under the
        // change's place in the burst, which is what delivery looks up.
        const size_t n = std::stoull(r.value(row, 0));
        if (n == 0 || n > read.changes.size()) {
            continue;
        }
        BurstRow& out = read.rows[read.changes[n - 1]];
        out.visible = r.value(row, 1) == "t";
        for (size_t f = 0; f < read.filters.size(); ++f) {
            // Filter number f sits in column 2 + f, after the row number and the visibility.
            out.filterMatches.push_back(r.value(row, 2 + static_cast<int>(f)) == "t");
        }
    }
}

// Asks again for one row and one binding after the shared statement failed, so an unfit filter
// value silences its own binding and not the others of that identity. If this fails too, there is
// no row and the answer is no. It waits for the database.
bool RealtimeHub::judgeAlone(const Caller& caller, const CatalogTable& table,
    const std::vector<Change>& changes, size_t index, const Binding& b)
{
    BurstRead alone;
    alone.role = caller.role;
    alone.claims = caller.claimsJson;
    alone.table = &table;
    alone.changes.push_back(index);
    if (!b.filterColumn.empty()) {
        // The sole filter gets number 0, which is where its result is read below.
        alone.filters.emplace(std::make_pair(b.filterColumn, b.filterValue), 0);
    }
    const std::optional<PgStatementAs> statement = burstStatement(alone, changes);
    if (!statement) {
        return false;
    }
    takeBurstRows(alone, m_read.execAs(statement->session, statement->sql, statement->params));
    const auto found = alone.rows.find(index);
    return found != alone.rows.end() && found->second.visible
        && (b.filterColumn.empty() || found->second.filterMatches.at(0));
}

// Writes one change for all subscribers, using the judgements already collected. Bindings that
// match within a channel are gathered, so each channel gets one message listing all their ids.
void RealtimeHub::deliverChange(const std::vector<Change>& changes, size_t index,
    std::map<std::string, BurstRead>& reads, std::map<const CatalogTable*, std::string>& columns)
{
    const Change& c = changes[index];
    const Json& change = c.description;
    const std::string tableName = textOf(change.value("table", Json()));
    const std::string type = textOf(change.value("type", Json()));
    const CatalogTable* table = m_catalog.table(tableName);
    if (!table || textOf(change.value("schema", Json())) != "public"
        || (type != "DELETE" && c.record.empty())) {
        return;
    }
    // Stands in for the old row: updates and deletions carry the key alone as the old record.
    // Insertions have no old record, and deletions no new one.
    const Json pk = change.value("pk", Json::object());
    auto tableColumns = columns.find(table);
    if (tableColumns == columns.end()) {
        Json list = Json::array();
        for (const auto& column : table->columns) {
            list.push_back({ { "name", column.name }, { "type", column.type } });
        }
        tableColumns = columns.emplace(table, list.dump()).first;
    }
    // The change's message is written once; each subscriber's splices in its binding ids.
    const std::string head = "{\"schema\":\"public\",\"table\":" + jsonString(tableName)
        + ",\"commit_timestamp\":" + change.value("commit_timestamp", Json()).dump()
        + ",\"type\":" + jsonString(type) + ",\"columns\":" + tableColumns->second
        + ",\"errors\":null" + (type != "DELETE" ? ",\"record\":" + c.record : std::string())
        + (type != "INSERT" ? ",\"old_record\":" + pk.dump() : std::string()) + "}";
    for (auto& [socket, client] : m_clients) {
        for (auto& [topic, channel] : client.channels) {
            if (!channel.hears(c.arrivedAt, change)) {
                continue; // the change came before the channel
            }
            std::string ids;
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
                        // Compared as text, so old values that are neither strings nor integers do
                        // not match, and neither does a missing or null one. This comes before the
                        // visibility question, which costs a query.
                        const Json old = change.value("old", Json::object());
                        const auto v = old.is_object() ? old.find(b.filterColumn) : old.end();
                        if (v == old.end() || v->is_null() || textOf(*v) != b.filterValue) {
                            continue;
                        }
                    }
                    // The answer depends on the caller and the row, not on the binding, so the
                    // channel's further bindings reuse it. Callers who are not signed in are not
                    // told of deletions.
                    if (!deleteVisible) {
                        deleteVisible = channel.caller.signedIn()
                            && this->deleteVisible(channel.caller, change);
                    }
                    if (*deleteVisible) {
                        addId(b.id);
                    }
                    continue;
                }
                // The key must be built exactly as in flushChanges. A channel whose token changed
                // during the flight may find no entry and then misses this change.
                const auto read = reads.find(identityOf(channel.caller) + '\n' + tableName);
                if (read == reads.end()) {
                    continue; // the channel joined after the burst was judged
                }
                // The shared statement gave no rows at all, so looking for this one would wrongly
                // read as not visible.
                if (read->second.failed) {
                    if (judgeAlone(channel.caller, *table, changes, index, b)) {
                        addId(b.id);
                    }
                    continue;
                }
                const auto found = read->second.rows.find(index);
                if (found == read->second.rows.end() || !found->second.visible) {
                    continue;
                }
                if (!b.filterColumn.empty()) {
                    const auto f
                        = read->second.filters.find(std::make_pair(b.filterColumn, b.filterValue));
                    // The filter can be unknown here: a channel of the same identity may have
                    // joined with it after the burst was sent.
                    if (f == read->second.filters.end()
                        || !found->second.filterMatches[f->second]) {
                        continue;
                    }
                }
                addId(b.id);
            }
            if (ids.empty()) {
                continue;
            }
            std::string payload;
            // The text around the ids and the change takes 18 characters, so 24 is enough to avoid
            // growing the string.
            payload.reserve(head.size() + ids.size() + 24);
            // Matching bindings 4 and 7 give {"ids":[4,7],"data":{...}}, from which the client
            // knows which of its subscriptions to call.
            payload.append("{\"ids\":[").append(ids).append("],\"data\":").append(head).append("}");
            sendText(socket, channel.joinRef, {}, topic, "postgres_changes", payload);
        }
    }
}

} // namespace velmora::standin
