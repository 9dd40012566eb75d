#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

class QNetworkAccessManager;

namespace velmora::test {

class StandinProcess;

struct HttpResult {
    int status = 0; // 0: no HTTP answer
    bool transportError = false;
    bool timedOut = false;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    nlohmann::ordered_json json() const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Account {
    QString userId;
    QString email;
    QString accessToken;
    QString refreshToken;
    QString sessionId;
};

// Talks to one stand-in the way a client of the hosted service would: the publishable key on
// every request, the account's access token as bearer when one is given.
class StandinClient {
public:
    explicit StandinClient(const StandinProcess& standin);
    ~StandinClient();

    HttpResult send(const QByteArray& method, const QString& pathAndQuery,
        const QByteArray& body = {}, const Headers& headers = {}, const QString& accessToken = {},
        int timeoutMs = 15000);
    HttpResult rest(const QByteArray& method, const QString& pathAndQuery, const Account* account,
        const nlohmann::ordered_json& body = nullptr, const Headers& headers = {});
    HttpResult control(const QByteArray& method, const QString& path,
        const nlohmann::ordered_json& body = nullptr);

    // Signs up (the stand-in confirms at once by default) and returns the account with tokens.
    Account signUp(const QString& email, const QString& password = "correct-horse-9");
    Account signIn(const QString& email, const QString& password = "correct-horse-9");

    const StandinProcess& standin() const { return m_standin; }

private:
    const StandinProcess& m_standin;
    QNetworkAccessManager* m_manager;
};

// A minimal row for the library tables (strategies, templates and the folder tables).
nlohmann::ordered_json libraryRow(const QString& id, const Account& owner, int version = 1);

} // namespace velmora::test
