#pragma once

#include "support/standin_process.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::test {

// A channel client of the kind the published library is: array messages (vsn 2.0.0) unless the
// object form is asked for.
class ChannelClient {
public:
    using Json = nlohmann::ordered_json;

    ChannelClient(const StandinProcess& standin, bool arrayForm = true, const QString& key = {})
        : m_arrayForm(arrayForm)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            // The false turns off parse exceptions, so text that is not JSON is stored as a
            // discarded value and does not throw inside a signal handler.
            m_inbox.push_back(Json::parse(t.toStdString(), nullptr, false));
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
        const QString url
            = QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=%3")
                  .arg(standin.port())
                  .arg(key.isEmpty() ? standin.anonKey() : key)
                  .arg(arrayForm ? "2.0.0" : "1.0.0");
        m_socket.open(QUrl(url));
        // Blocks until the socket is connected or closed, for at most 5 seconds. A failed
        // connection raises no error here, so callers have to check connected().
        waitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState || m_closed; });
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool closed() const { return m_closed; }

    void push(const std::string& topic, const std::string& event, const Json& payload,
        const std::string& joinRef = {})
    {
        // Refs start at "1" and grow by one with each push. They are sent as strings, and
        // replyTo() compares them as strings.
        const std::string ref = std::to_string(++m_ref);
        Json message;
        if (m_arrayForm) {
            // An empty joinRef goes out as null, not as an empty string.
            message = Json::array(
                { joinRef.empty() ? Json() : Json(joinRef), ref, topic, event, payload });
        } else {
            message = { { "topic", topic }, { "event", event }, { "payload", payload },
                { "ref", ref }, { "join_ref", joinRef.empty() ? Json() : Json(joinRef) } };
        }
        m_lastRef = ref;
        m_socket.sendTextMessage(QString::fromStdString(message.dump()));
    }

    // Normalised to {join_ref, ref, topic, event, payload}.
    static Json normal(const Json& m)
    {
        if (m.is_array() && m.size() == 5) {
            return { { "join_ref", m[0] }, { "ref", m[1] }, { "topic", m[2] }, { "event", m[3] },
                { "payload", m[4] } };
        }
        return m;
    }

    // The first message that matches, waiting for it up to timeoutMs.
    std::optional<Json> next(const std::function<bool(const Json&)>& match, int timeoutMs = 5000)
    {
        std::optional<Json> found;
        waitFor(
            [&] {
                // Scans from the oldest message on. Those that do not match stay for later calls,
                // and the match is erased so that it is returned once.
                for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
                    const Json n = normal(*it);
                    if (match(n)) {
                        found = n;
                        m_inbox.erase(it);
                        return true;
                    }
                }
                // Ends the wait early, since a closed socket delivers nothing more. The caller
                // then gets an empty result, as after a timeout.
                return m_closed;
            },
            timeoutMs);
        return found;
    }

    std::optional<Json> replyTo(const std::string& ref)
    {
        return next([&](const Json& m) { return m["event"] == "phx_reply" && m["ref"] == ref; });
    }

    std::optional<Json> join(const std::string& topic, const Json& changes, const QString& token)
    {
        // push() raises m_ref before using it, so m_ref + 1 is the number this message will get.
        // With m_ref at 4, both ref and join_ref are "5".
        push(topic, "phx_join",
            { { "config",
                  { { "broadcast", { { "ack", false }, { "self", true } } },
                      { "presence", { { "key", "" }, { "enabled", false } } },
                      { "postgres_changes", changes }, { "private", false } } },
                { "access_token", token.toStdString() } },
            std::to_string(m_ref + 1));
        m_joinRefs[topic] = m_lastRef;
        return replyTo(m_lastRef);
    }

    // A message as text, for what a Json value could not even be printed from.
    void sendRaw(const std::string& text)
    {
        // Takes no number, so lastRef() still names the last push().
        m_socket.sendTextMessage(QString::fromStdString(text));
    }

    const std::string& lastRef() const { return m_lastRef; }
    // A topic that was never joined gives an empty string, which push() turns into null.
    std::string joinRef(const std::string& topic) { return m_joinRefs[topic]; }
    // Looks only at what has already arrived and does not run the event loop.
    bool hasMessage(const std::function<bool(const Json&)>& match) const
    {
        for (const auto& m : m_inbox) {
            if (match(normal(m))) {
                return true;
            }
        }
        return false;
    }

private:
    // Tests the condition at once, then every 5 ms until it holds or the time is up. It does not
    // report which, so callers look at their own state afterwards.
    void waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        if (done()) {
            return;
        }
        timeout.start(timeoutMs);
        poll.start(5);
        loop.exec();
    }

    QWebSocket m_socket;
    bool m_arrayForm;
    bool m_closed = false;
    std::deque<Json> m_inbox;
    int m_ref = 0;
    std::string m_lastRef;
    std::map<std::string, std::string> m_joinRefs;
};

inline bool isChange(const nlohmann::ordered_json& m)
{
    return m["event"] == "postgres_changes";
}

} // namespace velmora::test
