#pragma once

#include "core/async/scheduler.h"
#include "core/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace velmora {

enum class RealtimeSubscribeStatus { subscribed, channelError, timedOut, closed };
// "SUBSCRIBED", "CHANNEL_ERROR", "TIMED_OUT", "CLOSED".
QString toString(RealtimeSubscribeStatus status);

class RealtimeClient;

// One message of the socket in the object form: topic, event, refs and payload.
struct PhoenixMessage {
    QString topic;
    QString event;
    QString ref;
    QString joinRef;
    Json payload;
};
// Reads a frame from the server; none for anything that is not a message object.
std::optional<PhoenixMessage> parsePhoenixFrame(const QString& text);

// One channel of the realtime socket: broadcast messages and row changes of one table
// (by event, with an optional "column=eq.value" filter). UI thread.
class RealtimeChannel {
public:
    using StatusCallback
        = std::function<void(RealtimeSubscribeStatus, std::optional<QString> error)>;
    using MessageCallback = std::function<void(const Json& payload)>;

    const QString& name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }

    // `event` "INSERT", "UPDATE", "DELETE" or "*"; the callback gets the change's data
    // (type, table, record, old_record). Register before subscribing.
    RealtimeChannel& onPostgresChanges(
        QString event, QString table, QString filter, MessageCallback callback);
    RealtimeChannel& onBroadcast(QString event, MessageCallback callback);
    // Joins (again after each reconnect) and reports every status change.
    void subscribe(StatusCallback onStatus = {});
    void unsubscribe();
    void sendBroadcast(const QString& event, const Json& payload);
    bool isJoined() const { return m_joined; }

private:
    friend class RealtimeClient;
    struct Binding {
        QString event;
        QString table;
        QString filter;
        MessageCallback callback;
        int64_t serverId = -1;
    };
    RealtimeChannel(RealtimeClient& client, QString name, bool broadcastSelf)
        : m_client(&client)
        , m_name(std::move(name))
        , m_broadcastSelf(broadcastSelf)
    {
    }
    void report(RealtimeSubscribeStatus status, std::optional<QString> error = {});

    RealtimeClient* m_client;
    QString m_name;
    bool m_broadcastSelf;
    bool m_wanted = false;
    bool m_joined = false;
    QString m_joinRef;
    TimerHandle m_joinTimer;
    StatusCallback m_onStatus;
    std::vector<Binding> m_bindings;
    std::multimap<QString, MessageCallback> m_broadcasts;
};

// The realtime socket (Phoenix channels over WebSocket): heartbeat every 25 s (a missed reply
// drops the socket), join time-out 10 s, reconnect after 1, 2, 5, then every 10 s with the
// channels rejoined, new access tokens pushed to joined channels. The realtime connection does
// not use the HTTP pool. Timers run on Scheduler::current(). UI thread.
class RealtimeClient : public QObject {
public:
    static constexpr std::chrono::milliseconds kHeartbeatInterval { 25000 };
    static constexpr std::chrono::milliseconds kJoinTimeout { 10000 };

    // `socketUrl` is ws(s)://host/realtime/v1/websocket; the key is added as a query item.
    RealtimeClient(QUrl socketUrl, QString publishableKey, QObject* parent = nullptr);
    ~RealtimeClient() override;

    std::shared_ptr<RealtimeChannel> channel(QString name, bool broadcastSelf = false);
    void removeChannel(const std::shared_ptr<RealtimeChannel>& channel);
    // The token joins carry; pushed at once to joined channels.
    void setAuth(QString accessToken);
    bool isConnected() const;
    // Drops the socket now (the reconnect schedule follows), as a lost network would.
    void dropConnection();

private:
    friend class RealtimeChannel;
    void ensureConnected();
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void sendMessage(const QString& topic, const QString& event, const Json& payload,
        const QString& joinRef, const QString& ref);
    QString nextRef();
    void join(RealtimeChannel& channel);
    void leave(RealtimeChannel& channel);
    void heartbeat();
    void scheduleReconnect();

    QUrl m_url;
    QString m_key;
    QString m_accessToken;
    QPointer<QWebSocket> m_socket;
    int64_t m_ref = 0;
    QString m_pendingHeartbeat;
    TimerHandle m_heartbeatTimer;
    TimerHandle m_reconnectTimer;
    int m_reconnectTries = 0;
    std::vector<std::shared_ptr<RealtimeChannel>> m_channels;
};

} // namespace velmora
