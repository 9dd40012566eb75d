/*
 * Exercises the HTTP client over real loopback sockets: which outcomes count as answers, what
 * recycling and closing do to open requests, and when a connection times out. Traffic moves only
 * while the Qt event loop is pumped, so tests send, pump until the server or the task reaches a
 * known point, then act. The first tests use a scripted HTTP server. The fixture further down
 * pairs a raw TCP server with the virtual clock, so the connection time-out can pass without real
 * waiting.
 */
#include "core/network/error_text.h"
#include "core/network/socket_exception.h"
#include "core/platform_errors.h"
#include "data/network/transport/resilient_http_client.h"

#include "core/async_test_support.h"
#include "local_http_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::testing {
namespace {

// Fills in the URL alone and leaves the rest at its defaults; a test that posts sets the method
// and body afterwards.
HttpRequest get(const QString& url)
{
    HttpRequest request;
    request.url = QUrl(url);
    return request;
}

// A 404 completes the task with a result, not an error; callers have to look at the status code
// themselves.
TEST(ResilientHttpClient, AnswersOfAnyStatusAreResponses)
{
    LocalHttpServer server([](const LocalHttpServer::Request& r) {
        return r.target() == "/missing"
            ? LocalHttpServer::answer(404, R"({"message":"no"})")
            : LocalHttpServer::answer(200, "ok:" + r.body, "X-Test: 1\r\n");
    });
    ResilientHttpClient client;
    HttpRequest post = get(server.url() + "/echo");
    post.method = "POST";
    post.body = QByteArray(100000, 'b'); // long enough to leave in several writes
    Task<HttpResponse> echoed = client.send(post);
    ASSERT_TRUE(pumpUntilReady(echoed));
    EXPECT_EQ(echoed.result().statusCode, 200);
    // The server echoes "ok:" plus the body, so 3 + 100000 bytes show that nothing was lost
    // between the writes.
    EXPECT_EQ(echoed.result().body.size(), 100003);
    // Sent as "X-Test" and looked up in lower case: header names are matched without regard to
    // case.
    EXPECT_EQ(echoed.result().header("x-test"), QByteArray("1"));
    Task<HttpResponse> missing = client.send(get(server.url() + "/missing"));
    ASSERT_TRUE(pumpUntilReady(missing));
    EXPECT_EQ(missing.result().statusCode, 404);
}

TEST(ResilientHttpClient, RecycleFailsOpenRequestsAndServesLaterOnes)
{
    LocalHttpServer server([](const LocalHttpServer::Request& r) {
        // An empty answer leaves the request hanging, which gives the recycle an open request to
        // fail.
        return r.target() == "/hang" ? QByteArray() : LocalHttpServer::answer(200, "fine");
    });
    ResilientHttpClient client;
    std::vector<QString> events;
    Subscription listening
        = client.poolEvents().listen([&](const PoolEvent& e) { events.push_back(e.toString()); });
    Task<HttpResponse> hanging = client.send(get(server.url() + "/hang"));
    QElapsedTimer timer;
    timer.start();
    // Recycling must hit a request that has reached the server, not one still waiting to be sent.
    // The loop is bounded so that a lost request cannot hang the test.
    while (server.requests() == 0 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Each recycle raises the generation and publishes its own event, even when the second follows
    // at once. The hanging request fails as a socket error.
    client.recyclePool(QStringLiteral("interface changed (wifi -> ethernet)"));
    client.recyclePool(QStringLiteral("app resumed"));
    ASSERT_TRUE(pumpUntilReady(hanging));
    ASSERT_TRUE(hanging.hasError());
    EXPECT_EQ(describe(hanging.error()), "SocketException: Connection closed (pool recycled)");
    EXPECT_EQ(client.generation(), 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].startsWith("PoolEvent(recycled, interface changed (wifi -> ethernet), "));

    Task<HttpResponse> after = client.send(get(server.url() + "/ok"));
    ASSERT_TRUE(pumpUntilReady(after));
    EXPECT_EQ(after.result().body, "fine");

    // Closing twice is allowed, and a recycle after closing does nothing: the generation stays at
    // 2 and the last event is still the closing one.
    client.close();
    client.close();
    client.recyclePool(QStringLiteral("late"));
    EXPECT_EQ(client.generation(), 2);
    EXPECT_EQ(events.back().left(22), "PoolEvent(closed, clos");
    Task<HttpResponse> refused = client.send(get(server.url() + "/ok"));
    // Checked without pumping: a closed client refuses in send itself, before any traffic.
    ASSERT_TRUE(refused.hasError());
    EXPECT_EQ(describe(refused.error()), "Bad state: ResilientHttpClient has been closed");
}

// A request open when the client closes for good (its backend client is going away) must not
// read as a lost connection: a retry of it would reach a backend client that is gone.
TEST(ResilientHttpClient, RequestsOpenAtCloseFailAsRefusedNotAsLostConnections)
{
    LocalHttpServer server([](const LocalHttpServer::Request&) { return QByteArray(); });
    // Declared outside the block so that the task outlives the client. The client is destroyed
    // with the request still open, and its destruction has to complete the task.
    Task<HttpResponse> hanging;
    {
        ResilientHttpClient client;
        hanging = client.send(get(server.url() + "/hang"));
        QElapsedTimer timer;
        timer.start();
        while (server.requests() == 0 && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    ASSERT_TRUE(pumpUntilReady(hanging));
    ASSERT_TRUE(hanging.hasError());
    EXPECT_EQ(describe(hanging.error()), "Bad state: ResilientHttpClient has been closed");
    // The classification matters as much as the text: as a transport error this would look like
    // something worth retrying.
    EXPECT_FALSE(isTransportError(hanging.error()));
}

TEST(ResilientHttpClient, ConnectionFailuresAreSocketErrors)
{
    quint16 port = 0;
    {
        // Listening without a port lets the system pick a free one. Once the probe is destroyed
        // nothing listens there, so the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    ResilientHttpClient client;
    Task<HttpResponse> refused = client.send(get(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(pumpUntilReady(refused));
    EXPECT_EQ(describe(refused.error()), "SocketException: Connection refused");

    // The status line breaks off after "HTTP/1.1 2", so the reply can neither complete nor be
    // parsed into a status.
    LocalHttpServer dropping(
        [](const LocalHttpServer::Request&) { return QByteArray("HTTP/1.1 2"); });
    Task<HttpResponse> cut = client.send(get(dropping.url()));
    // The server keeps the socket open; closing the pool ends it as a dropped connection would.
    QElapsedTimer timer;
    timer.start();
    while (dropping.requests() == 0 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    client.recyclePool(QStringLiteral("test"));
    ASSERT_TRUE(pumpUntilReady(cut));
    EXPECT_TRUE(cut.hasError());
}

// The connection time-out on a virtual clock, with a raw server that answers as slowly as the
// test says.
class ResilientHttpClientTest : public VirtualTimeTest {
protected:
    // Accepts connections on a port chosen by the system, remembers the latest socket as the peer,
    // and answers each read with the current head. The head is looked up when data arrives, so a
    // test sets it before sending; left empty, the server swallows the request and stays silent.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                peer = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (!head.isEmpty())
                        socket->write(head);
                });
            }
        });
    }

    QString url(const char* scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/")
            .arg(QLatin1String(scheme))
            .arg(server.serverPort());
    }
    // Real loopback traffic moves only through the event loop; the limit is bounded.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        // QElapsedTimer measures real time, so the limit works although the scheduler's clock
        // stands still. The condition is evaluated once more at the end, so a change made by the
        // last turn still counts.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // For checking that something does not happen, where there is no condition to wait for: twenty
    // turns of up to 5 ms each, about 100 ms at most.
    static void pumpAWhile()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QTcpServer server;
    // The server owns its sockets and a QPointer turns null when its object is deleted, so a test
    // can check the peer before writing to it.
    QPointer<QTcpSocket> peer;
    // What the server writes on each read of a request; nothing when empty.
    QByteArray head;
};

// A download whose answer started and then falls silent for longer than the connection time-out
// is the executor's to limit, not the transport's.
TEST_F(ResilientHttpClientTest, ASilentDownloadOutlivesTheConnectionTimeOut)
{
    // Ten bytes are announced and five sent, so the answer has begun but is not finished. The
    // later "secon" brings the other five and completes it.
    head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst";
    ResilientHttpClient client;
    Task<HttpResponse> download = client.send(get(url("http")));
    QNetworkReply* reply = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // The reply appears among the client's children only after sending has begun, hence the
        // null check and the repeated lookup. Five available bytes prove that the connection is
        // open and the answer started.
        reply = client.findChild<QNetworkReply*>();
        return reply && reply->bytesAvailable() >= 5;
    }));
    // Zero turns Qt's own transfer time-out off. It can be set on the manager or on the request,
    // so both are checked.
    EXPECT_EQ(reply->manager()->transferTimeout(), 0) << "a silent answer is not ended";
    EXPECT_EQ(reply->request().transferTimeout(), 0) << "a silent answer is not ended";

    scheduler().advance(ResilientHttpClient::kConnectionTimeout + std::chrono::seconds(30));
    pumpAWhile();
    EXPECT_FALSE(download.isReady());
    // With no timer left, the connection time-out was cancelled once the connection stood; it did
    // not merely fail to fire yet.
    EXPECT_EQ(scheduler().pendingTimerCount(), 0);
    ASSERT_TRUE(peer);
    peer->write("secon");
    ASSERT_TRUE(pumpUntilReady(download));
    ASSERT_FALSE(download.hasError()) << describe(download.error());
    EXPECT_EQ(download.result().statusCode, 200);
    EXPECT_EQ(download.result().body, "firstsecon");
}

// A connection that never opens (the TLS handshake goes unanswered) ends at the time-out.
TEST_F(ResilientHttpClientTest, AConnectionThatDoesNotOpenEndsAtTheTimeOut)
{
    ResilientHttpClient client;
    Task<HttpResponse> opening = client.send(get(url("https")));
    // The peer alone is not enough: the clock may move only after the time-out is armed, otherwise
    // the advance would pass before the timer exists. The server accepts the TCP connection and
    // leaves the TLS handshake unanswered because the head is empty.
    ASSERT_TRUE(pumpUntil([&] { return peer && scheduler().pendingTimerCount() == 1; }));
    // One millisecond short of the limit the request is still open; the next millisecond ends it.
    scheduler().advance(ResilientHttpClient::kConnectionTimeout - std::chrono::milliseconds(1));
    pumpAWhile();
    EXPECT_FALSE(opening.isReady());
    scheduler().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(pumpUntilReady(opening));
    ASSERT_TRUE(opening.hasError());
    EXPECT_EQ(describe(opening.error()), "TimeoutException: Connection timed out");
    EXPECT_TRUE(isTransportError(opening.error()));
}

} // namespace
} // namespace velmora::testing
