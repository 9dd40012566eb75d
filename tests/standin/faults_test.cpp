/*
 * Arms faults, clock shifts and session changes on the test server through its control API, then
 * checks what ordinary requests get back. Each test starts with a freshly signed-up account. The
 * order of requests matters: a rule with a count is spent by the requests that match it, so an
 * extra or missing call shifts the results after it. Where the client's view is not enough, a test
 * reads the server's journal, which names the fault a request met.
 */
#include "standin/jwt.h"
#include "standin/raw_http.h"
#include "standin/standin_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// Each injected fault as a client meets it.
class FaultsTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        account = client().signUp(uniqueEmail("faulty"));
        ASSERT_FALSE(account.accessToken.isEmpty());
    }
    // The assertion leaves only this helper: if the server refuses the rule, the test is marked
    // failed but its body runs on without the fault.
    void fault(const Json& rule)
    {
        ASSERT_EQ(client().control("POST", "/faults", rule).status, 200);
    }
    Account account;
};

TEST_F(FaultsTest, TheControlApiWantsItsToken)
{
    HttpResult r
        = client().send("GET", "control:/journal", {}, { { "Authorization", "Bearer wrong" } });
    EXPECT_EQ(r.status, 401);
    r = client().send("GET", "control:/journal", {}, { { "Authorization", "" } });
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(client().control("GET", "/journal").status, 200);
    EXPECT_EQ(client().control("POST", "/faults", { { "kind", "explode" } }).status, 400);
}

TEST_F(FaultsTest, ErrorStatusesForMatchingRequestsOnly)
{
    // Only matching requests spend the count: the first strategies call takes 1 of 2, the
    // templates call takes none, the second strategies call takes the last, and the third gets
    // 200.
    fault({ { "kind", "status" }, { "status", 503 }, { "path_prefix", "/rest/v1/strategies" },
        { "count", 2 } });
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 503);
    EXPECT_EQ(client().rest("GET", "/templates", &account).status, 200);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 503);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200); // count used up

    fault({ { "kind", "status" }, { "status", 429 }, { "method", "POST" },
        { "body", { { "message", "slow down" } } } });
    const HttpResult r = client().rest("POST", "/rpc/get_server_time", &account, Json::object());
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.json()["message"], "slow down");
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);
}

TEST_F(FaultsTest, LatencyDelaysTheAnswer)
{
    fault({ { "kind", "latency" }, { "latency_ms", 300 }, { "count", 1 } });
    QElapsedTimer timer;
    timer.start();
    const HttpResult r = client().rest("GET", "/strategies", &account);
    EXPECT_EQ(r.status, 200);
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(FaultsTest, DroppedAndHangingConnections)
{
    // The client library retries a dropped keep-alive request once, so both attempts drop.
    fault({ { "kind", "drop" }, { "count", 2 } });
    HttpResult r = client().rest("GET", "/strategies", &account);
    EXPECT_TRUE(r.transportError);
    EXPECT_FALSE(r.timedOut);

    fault({ { "kind", "hang" }, { "count", 1 } });
    r = client().send("GET", "/rest/v1/strategies", {}, {}, account.accessToken, 400);
    EXPECT_TRUE(r.transportError);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);

    const Json journal = client().control("GET", "/journal").json();
    int dropped = 0;
    int hung = 0;
    for (const auto& e : journal) {
        // Indexing a const JSON object needs the key to be there, so this relies on each journal
        // entry having a fault field.
        dropped += e["fault"] == "drop";
        hung += e["fault"] == "hang";
    }
    // The lower bound leaves it to the client library whether the retry happened, while the hang
    // rule could match just once.
    EXPECT_GE(dropped, 1);
    EXPECT_EQ(hung, 1);
}

TEST_F(FaultsTest, ALostAnswerLeavesTheChangeCommitted)
{
    fault({ { "kind", "lose_answer" }, { "method", "POST" },
        { "path_prefix", "/rest/v1/strategies" }, { "count", 1 } });
    const QString id = account.userId.left(8) + "-lost";
    // A raw connection sends the request exactly once. A client that retried after the close would
    // try the insert again, and its second answer would hide the lost one.
    RawConnection c(s_standin->port());
    c.write(RawConnection::request("POST", "/rest/v1/strategies", s_standin->anonKey().toUtf8(),
        account.accessToken.toUtf8(), QByteArray::fromStdString(libraryRow(id, account).dump())));
    EXPECT_EQ(c.read().status, 0); // the client saw the connection close, no answer
    EXPECT_EQ(
        client().rest("GET", "/strategies?select=id&id=eq." + id, &account).json().size(), 1u);
    bool journaled = false;
    for (const auto& e : client().control("GET", "/journal").json()) {
        journaled = journaled || e["fault"] == "lose_answer";
    }
    EXPECT_TRUE(journaled);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200); // count used up
}

TEST_F(FaultsTest, OfflineRefusesConnections)
{
    ASSERT_EQ(client().control("PUT", "/offline", { { "offline", true } }).status, 200);
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", s_standin->port());
    // Both ways of being offline pass: a refused connection, or one that is accepted and then
    // closed within two seconds. Only a connection that stays open fails.
    bool closed = socket.waitForConnected(2000) ? socket.waitForDisconnected(2000) : true;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(client().rest("GET", "/strategies", &account).transportError);
    // The control API has to keep answering while the server is offline, or this call could not
    // switch it back on.
    ASSERT_EQ(client().control("PUT", "/offline", { { "offline", false } }).status, 200);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);
}

TEST_F(FaultsTest, SessionExpiryAndRevocation)
{
    ASSERT_EQ(
        client()
            .control("POST", "/sessions/expire", { { "user_id", account.userId.toStdString() } })
            .status,
        200);
    HttpResult r = client().rest("GET", "/strategies", &account);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "PGRST303");
    // The same expired token gets 401 from the REST route and 403 from the auth route, so a client
    // meets both.
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, account.accessToken).status, 403);
    // A refresh gives a token that works again.
    r = client().send("POST", "/auth/v1/token?grant_type=refresh_token",
        QByteArray::fromStdString(
            Json { { "refresh_token", account.refreshToken.toStdString() } }.dump()));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The copy keeps the sessionId from the sign-up, which the revocation below uses: a refresh
    // replaces the tokens but stays in the same session.
    Account refreshed = account;
    refreshed.accessToken = QString::fromStdString(r.json()["access_token"].get<std::string>());
    refreshed.refreshToken = QString::fromStdString(r.json()["refresh_token"].get<std::string>());
    EXPECT_EQ(client().rest("GET", "/strategies", &refreshed).status, 200);

    r = client().control(
        "POST", "/sessions/revoke", { { "session_id", refreshed.sessionId.toStdString() } });
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["revoked"].size(), 1u);
    EXPECT_EQ(client().rest("GET", "/strategies", &refreshed).status, 401);
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, refreshed.accessToken).status, 403);
    r = client().send("POST", "/auth/v1/token?grant_type=refresh_token",
        QByteArray::fromStdString(
            Json { { "refresh_token", refreshed.refreshToken.toStdString() } }.dump()));
    // Here revocation differs from expiry: after an expiry the refresh token still gave new
    // tokens, after a revocation it is refused as well.
    EXPECT_EQ(r.status, 400);
    // A new sign-in makes a new session.
    EXPECT_EQ(client().rest("GET", "/strategies", nullptr).status, 200);
    const Account again = client().signIn(account.email);
    EXPECT_EQ(client().rest("GET", "/strategies", &again).status, 200);
}

TEST_F(FaultsTest, ClockOffsetMovesTheServersTime)
{
    ASSERT_EQ(client().control("PUT", "/clock", { { "offset_ms", 1800000 } }).status, 200);
    const HttpResult r = client().rest("POST", "/rpc/get_server_time", &account, Json::object());
    ASSERT_EQ(r.status, 200);
    const QDateTime server = QDateTime::fromString(
        QString::fromStdString(r.json()["server_time"].get<std::string>()), Qt::ISODateWithMs);
    ASSERT_TRUE(server.isValid()) << r.body.toStdString();
    const qint64 ahead = server.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
    // The offset is 1800000 ms, or 30 minutes; 100 seconds of slack each way cover the request's
    // own time and any small clock difference.
    EXPECT_GT(ahead, 1700000);
    EXPECT_LT(ahead, 1900000);
    // Tokens are judged by the shifted clock too.
    ASSERT_EQ(client().control("PUT", "/clock", { { "offset_ms", 7200000 } }).status, 200);
    // 7200000 ms is two hours, by which time the sign-up's token counts as expired although hardly
    // any real time has passed.
    const HttpResult late = client().rest("GET", "/strategies", &account);
    EXPECT_EQ(late.status, 401) << late.body.toStdString();
}

TEST_F(FaultsTest, TheJournalRecordsRequestsWithoutSecrets)
{
    client().control("DELETE", "/journal");
    client().rest("GET", "/strategies?select=id", &account, nullptr,
        { { "Range", "0-49" }, { "Range-Unit", "items" } });
    const Json journal = client().control("GET", "/journal").json();
    // A single entry also shows that the control calls before and after the request are not
    // journaled, and it makes journal[0] valid.
    ASSERT_EQ(journal.size(), 1u);
    const Json e = journal[0];
    EXPECT_EQ(e["method"], "GET");
    EXPECT_EQ(e["target"], "/rest/v1/strategies?select=id");
    EXPECT_EQ(e["status"], 200);
    EXPECT_EQ(e["user_id"], account.userId.toStdString());
    EXPECT_EQ(e["headers"]["range"], "0-49");
    EXPECT_EQ(e["headers"]["authorization"], "(present)");
    EXPECT_EQ(journal.dump().find(account.accessToken.toStdString()), std::string::npos);
    EXPECT_EQ(journal.dump().find(s_standin->anonKey().toStdString()), std::string::npos);
}

TEST_F(FaultsTest, BreachRangeServesTheFixtureWithPadding)
{
    // A SHA-1 in hex has 40 characters: the first 5 go in the path, and the other 35 come back at
    // the start of a line, followed by a colon and the count.
    const std::string hash = standin::sha1HexUpper("correcthorsebatterystaple");
    HttpResult r
        = client().send("GET", QString::fromStdString("/breach/range/" + hash.substr(0, 5)), {},
            { { "Add-Padding", "true" }, { "User-Agent", "Velmora-App" } });
    ASSERT_EQ(r.status, 200);
    const QList<QByteArray> lines = r.body.trimmed().split('\n');
    EXPECT_GE(lines.size(), 800);
    EXPECT_TRUE(r.body.contains(QByteArray::fromStdString(hash.substr(5) + ":4523")));
    for (const QByteArray& line : lines) {
        // Padding lines must have the same shape as real ones. The trim drops a carriage return
        // that the split on newlines may leave.
        EXPECT_EQ(line.trimmed().indexOf(':'), 35);
    }
    // Without padding only real entries; an unknown prefix has none; a bad prefix is refused.
    r = client().send("GET", QString::fromStdString("/breach/range/" + hash.substr(0, 5)));
    EXPECT_EQ(r.body.trimmed().split('\n').size(), 1);
    const std::string clean = standin::sha1HexUpper("a password nobody ever breached 93");
    r = client().send("GET", QString::fromStdString("/breach/range/" + clean.substr(0, 5)));
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.contains(QByteArray::fromStdString(clean.substr(5))));
    // XYZ12 has the right length but is not hex; ABC is hex but has three characters instead of
    // five.
    EXPECT_EQ(client().send("GET", "/breach/range/XYZ12").status, 400);
    EXPECT_EQ(client().send("GET", "/breach/range/ABC").status, 400);
}

} // namespace
} // namespace velmora::test
