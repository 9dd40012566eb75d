/*
 * Keeps one WebSocket open for all channels and routes its frames to their callbacks. A channel's
 * m_wanted flag records the caller's wish and survives lost connections, while m_joined holds only
 * after the server accepted the current join. subscribe() sets the wish and opens the socket if
 * needed; onConnected() then joins each wanted channel, and onDisconnected() clears the joined
 * state and schedules the next attempt. Requests and replies are paired by refs from one counter.
 * Heartbeat, join and reconnect timers cover a server that stays silent.
 */
#include "data/services/backend/realtime_client.h"

#include <QUrlQuery>
#include <QWebSocket>

namespace velmora {

namespace {

// Gives an empty string for a missing key, an unsuitable type or a value that is no object, so
// callers compare the result without checking first. Integers become text because a ref is
// compared as text with the output of nextRef().
QString textOf(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        return {};
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    if (found->is_number_integer()) {
        return QString::number(found->get<int64_t>());
    }
    return {};
}

Json nullable(const QString& text)
{
    return text.isEmpty() ? Json() : Json(text.toStdString());
}

// The waits between connection attempts; scheduleReconnect() stays on the last one once the list
// is used up.
constexpr std::chrono::milliseconds kReconnectSteps[]
    = { std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
          std::chrono::milliseconds(5000), std::chrono::milliseconds(10000) };

} // namespace

std::optional<PhoenixMessage> parsePhoenixFrame(const QString& text)
{
    // Deeply nested frames are refused before they reach the recursive parser's limits.
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            // The 65th level open at once refuses the frame, so exactly 64 levels still pass.
            if (++depth > 64) {
                return std::nullopt;
            }
        } else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        }
    }
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object()) {
        return std::nullopt;
    }
    PhoenixMessage parsed;
    parsed.topic = textOf(message, "topic");
    parsed.event = textOf(message, "event");
    parsed.ref = textOf(message, "ref");
    parsed.joinRef = textOf(message, "join_ref");
    const auto payload = message.find("payload");
    // The payload is an object from here on, possibly an empty one. onText() relies on this,
    // because value() on any other JSON type throws.
    parsed.payload = payload != message.end() && payload->is_object() ? *payload : Json::object();
    return parsed;
}

QString toString(RealtimeSubscribeStatus status)
{
    switch (status) {
    case RealtimeSubscribeStatus::subscribed:
        return QStringLiteral("SUBSCRIBED");
    case RealtimeSubscribeStatus::channelError:
        return QStringLiteral("CHANNEL_ERROR");
    case RealtimeSubscribeStatus::timedOut:
        return QStringLiteral("TIMED_OUT");
    case RealtimeSubscribeStatus::closed:
        return QStringLiteral("CLOSED");
    }
    return {};
}

RealtimeChannel& RealtimeChannel::onPostgresChanges(
    QString event, QString table, QString filter, MessageCallback callback)
{
    // The position in this list matters: join() sends the bindings in this order, and the reply's
    // ids are assigned to them by index.
    m_bindings.push_back(
        { std::move(event), std::move(table), std::move(filter), std::move(callback) });
    return *this;
}

RealtimeChannel& RealtimeChannel::onBroadcast(QString event, MessageCallback callback)
{
    // A multimap, so several callbacks can listen to the same event; they run in the order they
    // were added.
    m_broadcasts.emplace(std::move(event), std::move(callback));
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback onStatus)
{
    m_onStatus = std::move(onStatus);
    // Set before the connection is checked, because without a connection the join is left to
    // onConnected(), which looks only at this flag.
    m_wanted = true;
    if (m_client->isConnected()) {
        m_client->join(*this);
    } else {
        m_client->ensureConnected();
    }
}

void RealtimeChannel::unsubscribe()
{
    // Cleared before anything is reported, so a second call reports nothing, and a reconnect or
    // join time-out no longer joins this channel.
    const bool wasWanted = std::exchange(m_wanted, false);
    m_joinTimer.cancel();
    if (m_joined && m_client->isConnected()) {
        m_client->leave(*this);
    }
    m_joined = false;
    if (wasWanted) {
        report(RealtimeSubscribeStatus::closed);
    }
}

void RealtimeChannel::sendBroadcast(const QString& event, const Json& payload)
{
    // Messages are not queued: before the join is accepted, or after the connection is lost, they
    // are dropped without a report.
    if (!m_joined) {
        return;
    }
    m_client->sendMessage(topic(), QStringLiteral("broadcast"),
        Json { { "type", "broadcast" }, { "event", event.toStdString() }, { "payload", payload } },
        m_joinRef, m_client->nextRef());
}

void RealtimeChannel::report(RealtimeSubscribeStatus status, std::optional<QString> error)
{
    if (m_onStatus) {
        // A copy: the callback may unsubscribe and replace itself.
        const StatusCallback callback = m_onStatus;
        callback(status, std::move(error));
    }
}

RealtimeClient::RealtimeClient(QUrl socketUrl, QString publishableKey, QObject* parent)
    : QObject(parent)
    , m_url(std::move(socketUrl))
    , m_key(std::move(publishableKey))
{
    // Starting from the URL's own query keeps the items it already has. With version 1.0.0 Phoenix
    // frames are JSON objects, the form that parsePhoenixFrame() accepts; later versions use
    // arrays.
    QUrlQuery query(m_url);
    query.addQueryItem(QStringLiteral("apikey"), m_key);
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    m_url.setQuery(query);
}

RealtimeClient::~RealtimeClient()
{
    m_heartbeatTimer.cancel();
    m_reconnectTimer.cancel();
    // Callers may hold channels longer than the client lives. Their join timers capture this
    // client, so they are cancelled, and no status reaches a callback from here on.
    for (const auto& channel : m_channels) {
        channel->m_joinTimer.cancel();
        channel->m_onStatus = nullptr;
    }
    if (m_socket) {
        // Disconnected first, because abort() emits the disconnected signal, and onDisconnected()
        // would then report to channels and schedule a reconnect during destruction.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

std::shared_ptr<RealtimeChannel> RealtimeClient::channel(QString name, bool broadcastSelf)
{
    // The constructor is private to the class and its friend, so make_shared cannot be used. Each
    // call makes a new channel, even for a name already in use, and onText() delivers to every
    // channel with a matching topic.
    auto channel = std::shared_ptr<RealtimeChannel>(
        new RealtimeChannel(*this, std::move(name), broadcastSelf));
    m_channels.push_back(channel);
    return channel;
}

void RealtimeClient::removeChannel(const std::shared_ptr<RealtimeChannel>& channel)
{
    if (!channel) {
        return;
    }
    // Leaves and reports while the client still holds the channel; afterwards the channel lives
    // only as long as callers keep it.
    channel->unsubscribe();
    std::erase(m_channels, channel);
}

void RealtimeClient::setAuth(QString accessToken)
{
    m_accessToken = std::move(accessToken);
    // The token is already stored, so without a connection there is nothing to send: the next
    // join() carries it.
    if (!isConnected()) {
        return;
    }
    for (const auto& channel : m_channels) {
        if (channel->m_joined) {
            sendMessage(channel->topic(), QStringLiteral("access_token"),
                Json { { "access_token",
                    m_accessToken.isEmpty() ? m_key.toStdString() : m_accessToken.toStdString() } },
                channel->m_joinRef, nextRef());
        }
    }
}

bool RealtimeClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RealtimeClient::dropConnection()
{
    if (m_socket) {
        m_socket->abort();
    }
}

void RealtimeClient::ensureConnected()
{
    // A socket that is still connecting counts as well, so several subscribe() calls share one
    // attempt, and none of them cuts short a running reconnect wait.
    if (m_socket || m_reconnectTimer.isActive()) {
        return;
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    m_socket->open(m_url);
}

void RealtimeClient::onConnected()
{
    // A successful connection starts the waits over, so the next loss is retried after one second.
    m_reconnectTries = 0;
    // A ref left from the previous socket would never be answered here, and the first heartbeat
    // would take the new connection for dead.
    m_pendingHeartbeat.clear();
    m_heartbeatTimer.cancel();
    m_heartbeatTimer = Scheduler::current().periodic(kHeartbeatInterval, [this] { heartbeat(); });
    for (const auto& channel : std::vector(m_channels)) {
        if (channel->m_wanted) {
            join(*channel);
        }
    }
}

void RealtimeClient::onDisconnected()
{
    m_heartbeatTimer.cancel();
    // This runs inside a signal of the socket, so deletion waits for the event loop. The pointer
    // is cleared at once, since ensureConnected() does nothing while it is set.
    if (m_socket) {
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    bool anyWanted = false;
    // Walks a copy, because a status callback may add or remove channels, which would invalidate
    // iterators of m_channels. The copy also keeps a removed channel alive until its turn is over.
    for (const auto& channel : std::vector(m_channels)) {
        channel->m_joinTimer.cancel();
        const bool wasJoined = std::exchange(channel->m_joined, false);
        if (channel->m_wanted) {
            anyWanted = true;
            // A channel that had been joined reports a close; one still waiting for its join
            // reports an error, so each failed attempt is visible to the subscriber.
            if (wasJoined) {
                channel->report(RealtimeSubscribeStatus::closed);
            } else {
                channel->report(
                    RealtimeSubscribeStatus::channelError, QStringLiteral("socket closed"));
            }
        }
    }
    // Without a wanted channel the client stays offline until the next subscribe(). If a callback
    // above has already opened a new socket, the timer later finds it in ensureConnected() and
    // does nothing.
    if (anyWanted) {
        scheduleReconnect();
    }
}

void RealtimeClient::scheduleReconnect()
{
    if (m_reconnectTimer.isActive()) {
        return;
    }
    // Tries 0, 1, 2 and 3 give 1, 2, 5 and 10 seconds; from then on the index stays at 3.
    const int step
        = std::min<int>(m_reconnectTries, static_cast<int>(std::size(kReconnectSteps)) - 1);
    ++m_reconnectTries;
    m_reconnectTimer = Scheduler::current().singleShot(kReconnectSteps[step], [this] {
        // The handle is emptied first, as ensureConnected() returns early while a reconnect timer
        // is active.
        m_reconnectTimer = {};
        ensureConnected();
    });
}

void RealtimeClient::heartbeat()
{
    if (!isConnected()) {
        return;
    }
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket is not.
        m_pendingHeartbeat.clear();
        // The abort leads to onDisconnected(), which clears m_socket, so nothing may use the
        // socket after this. A heartbeat sent at 25 s without a reply is noticed at 50 s.
        m_socket->abort();
        return;
    }
    m_pendingHeartbeat = nextRef();
    sendMessage(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object(), {},
        m_pendingHeartbeat);
}

QString RealtimeClient::nextRef()
{
    // The counter is not reset on reconnect, so a ref is not reused during the client's life and a
    // late reply cannot match a newer request.
    return QString::number(++m_ref);
}

void RealtimeClient::sendMessage(const QString& topic, const QString& event, const Json& payload,
    const QString& joinRef, const QString& ref)
{
    if (!isConnected()) {
        return;
    }
    // Empty refs go out as JSON null, not as empty strings.
    const Json message { { "topic", topic.toStdString() }, { "event", event.toStdString() },
        { "payload", payload }, { "ref", nullable(ref) }, { "join_ref", nullable(joinRef) } };
    m_socket->sendTextMessage(QString::fromStdString(message.dump()));
}

// Sends the join request and starts its time-out. The channel counts as joined only when onText()
// sees the reply to this very ref, so joining again makes replies to earlier attempts irrelevant.
void RealtimeClient::join(RealtimeChannel& channel)
{
    Json changes = Json::array();
    for (const auto& binding : channel.m_bindings) {
        Json entry { { "event", binding.event.toStdString() }, { "schema", "public" },
            { "table", binding.table.toStdString() } };
        // Left out when empty, which asks for the changes of the whole table.
        if (!binding.filter.isEmpty()) {
            entry["filter"] = binding.filter.toStdString();
        }
        changes.push_back(entry);
    }
    const Json config { { "broadcast", { { "self", channel.m_broadcastSelf }, { "ack", false } } },
        { "presence", { { "key", "" } } }, { "postgres_changes", changes }, { "private", false } };
    channel.m_joinRef = nextRef();
    channel.m_joined = false;
    Json payload { { "config", config } };
    if (!m_accessToken.isEmpty()) {
        payload["access_token"] = m_accessToken.toStdString();
    }
    // The join's own ref serves as both refs: the server repeats it in the reply, and later
    // messages of the channel carry it as join_ref.
    sendMessage(
        channel.topic(), QStringLiteral("phx_join"), payload, channel.m_joinRef, channel.m_joinRef);
    // The timer gets a weak pointer, so that a pending time-out does not keep a removed channel
    // alive. The list is searched because only a plain reference was passed in.
    std::weak_ptr<RealtimeChannel> weak;
    for (const auto& held : m_channels) {
        if (held.get() == &channel) {
            weak = held;
        }
    }
    // A rejoin may come while the timer of an earlier join is still running; that one would report
    // a time-out for the new attempt too early.
    channel.m_joinTimer.cancel();
    channel.m_joinTimer = Scheduler::current().singleShot(kJoinTimeout, [this, weak] {
        const auto kept = weak.lock();
        if (!kept || kept->m_joined || !kept->m_wanted) {
            return;
        }
        kept->report(RealtimeSubscribeStatus::timedOut);
        // Try again on the same socket, as after a failed join.
        if (kept->m_wanted && isConnected()) {
            join(*kept);
        }
    });
}

void RealtimeClient::leave(RealtimeChannel& channel)
{
    sendMessage(
        channel.topic(), QStringLiteral("phx_leave"), Json::object(), channel.m_joinRef, nextRef());
}

void RealtimeClient::onText(const QString& text)
{
    const std::optional<PhoenixMessage> message = parsePhoenixFrame(text);
    if (!message) {
        return;
    }
    const QString& topic = message->topic;
    const QString& event = message->event;
    const QString& ref = message->ref;
    const Json& payload = message->payload;
    if (topic == QLatin1String("phoenix")) {
        // Any reply with the pending ref proves the connection alive; its status is not looked at.
        // Clearing the ref lets heartbeat() send the next one instead of aborting.
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeat) {
            m_pendingHeartbeat.clear();
        }
        return;
    }
    // A copy again, because the callbacks below may add or remove channels.
    for (const auto& channel : std::vector(m_channels)) {
        if (channel->topic() != topic) {
            continue;
        }
        // Replies to pushed tokens, broadcasts and earlier joins carry other refs and are passed
        // over here.
        if (event == QLatin1String("phx_reply") && ref == channel->m_joinRef
            && !channel->m_joined) {
            channel->m_joinTimer.cancel();
            if (textOf(payload, "status") == QLatin1String("ok")) {
                const auto response = payload.find("response");
                const Json accepted = response != payload.end() && response->is_object()
                    ? response->value("postgres_changes", Json::array())
                    : Json::array();
                // Ids are matched by position. With bindings for INSERT and UPDATE, the answer
                // [{"id":11},{"id":12}] gives them 11 and 12; a later change with ids [12] then
                // runs only the UPDATE callback. The loop stops at the shorter list.
                for (size_t i = 0;
                     accepted.is_array() && i < channel->m_bindings.size() && i < accepted.size();
                     ++i) {
                    if (!accepted[i].is_object()) {
                        continue;
                    }
                    const auto id = accepted[i].find("id");
                    if (id != accepted[i].end() && id->is_number_integer()) {
                        channel->m_bindings[i].serverId = id->get<int64_t>();
                    }
                }
                // Set after the ids and before the report, so that the callback can already call
                // sendBroadcast().
                channel->m_joined = true;
                channel->report(RealtimeSubscribeStatus::subscribed);
            } else {
                const auto response = payload.find("response");
                channel->report(RealtimeSubscribeStatus::channelError,
                    response != payload.end() ? textOf(*response, "reason") : QString());
            }
        } else if (event == QLatin1String("phx_close")) {
            // unsubscribe() has cleared the flag and reported by itself, so the server's answer to
            // a leave is not reported twice.
            if (channel->m_joined) {
                channel->m_joined = false;
                channel->report(RealtimeSubscribeStatus::closed);
            }
        } else if (event == QLatin1String("phx_error")) {
            // The channel stays wanted, so the next connection joins it again.
            channel->m_joined = false;
            channel->report(RealtimeSubscribeStatus::channelError, QStringLiteral("channel error"));
        } else if (event == QLatin1String("postgres_changes")) {
            const Json ids = payload.value("ids", Json::array());
            const Json data = payload.value("data", Json::object());
            if (!ids.is_array()) {
                continue;
            }
            for (const auto& binding : channel->m_bindings) {
                // The result is gathered over all ids first, so a binding is called once per
                // change even if several ids match it.
                bool matches = false;
                for (const Json& id : ids) {
                    matches = matches
                        || (id.is_number_integer() && id.get<int64_t>() == binding.serverId);
                }
                if (matches && binding.callback) {
                    binding.callback(data);
                }
            }
        } else if (event == QLatin1String("broadcast")) {
            const QString name = textOf(payload, "event");
            const auto [first, last] = channel->m_broadcasts.equal_range(name);
            for (auto it = first; it != last; ++it) {
                // The callback gets the inner payload, the part that sendBroadcast() wraps
                // together with type and event; a message without one yields an empty object.
                const auto inner = payload.find("payload");
                it->second(inner != payload.end() ? *inner : Json::object());
            }
        }
    }
}

} // namespace velmora
