/*
 * Sends HTTP requests over raw sockets in chosen pieces and checks the status that comes back,
 * then drives the request parser directly. The fixture signs up an account whose token, with the
 * anonymous key, goes into the hand-built requests. A typical socket test writes part of a
 * request, makes a control round trip so that the server has read that part, writes the rest and
 * reads the answer. Several tests of refused input end with an ordinary request to show that the
 * server still serves. The last test needs no server: it appends bytes to a RequestReader and
 * drains it.
 */
#include "standin/raw_http.h"
#include "standin/request_reader.h"
#include "standin/standin_fixture.h"

#include <memory>
#include <vector>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// How the server reads requests that arrive in pieces, as many HTTP clients send them.
class RequestReaderTest : public StandinSuite {
protected:
    // The base set-up has to come first, as the sign-up talks to the server. A fatal failure here
    // makes GoogleTest skip the test body, so no test runs with an empty token.
    void SetUp() override
    {
        StandinSuite::SetUp();
        account = client().signUp(uniqueEmail("reader"));
        ASSERT_FALSE(account.accessToken.isEmpty());
    }
    // One round trip on the control port: by its answer the server has taken what was sent.
    void letServerRead() { ASSERT_EQ(client().control("GET", "/healthz").status, 200); }
    QByteArray key() const { return s_standin->anonKey().toUtf8(); }
    QByteArray token() const { return account.accessToken.toUtf8(); }

    Account account;
};

// Without the control round trip between the two writes, both parts could reach the server in a
// single read and the split would go untested.
TEST_F(RequestReaderTest, AnswersWhereverTheRequestIsSplit)
{
    const QByteArray body = R"({"p_handle":"split_reader"})";
    const QByteArray request = RawConnection::request(
        "POST", "/rest/v1/rpc/check_handle_available", key(), token(), body);
    // The search finds the start of the blank line; adding 4 steps over its bytes, so headEnd is
    // the offset of the first body byte.
    const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
    // Every split point of the head/body edge, and a sample of the head's own bytes.
    std::vector<qsizetype> splits;
    // Starts two bytes before the blank line and runs to one byte short of the end. With the
    // 27-byte body here that makes 6 + 27 = 33 splits, the one exactly at headEnd included.
    for (qsizetype at = headEnd - 6; at < request.size(); ++at) {
        splits.push_back(at);
    }
    // Takes offsets 1, 8, 15 and so on, stopping where the first loop began, so no split is tried
    // twice.
    for (qsizetype at = 1; at < headEnd - 6; at += 7) {
        splits.push_back(at);
    }
    for (const qsizetype at : splits) {
        RawConnection c(s_standin->port());
        ASSERT_TRUE(c.connected());
        c.write(request.left(at));
        letServerRead();
        c.write(request.mid(at));
        const RawConnection::Answer a = c.read();
        ASSERT_EQ(a.status, 200) << "split at " << at;
        EXPECT_EQ(a.body, "true") << "split at " << at;
    }
}

TEST_F(RequestReaderTest, ABodyTrickledOneBytePerRead)
{
    const QByteArray body = QByteArray::fromStdString(Json {
        { "email", uniqueEmail("trickle").toStdString() },
        { "password", "trickle-pass-1" } }.dump());
    const QByteArray request = RawConnection::request("POST", "/auth/v1/signup", key(), {}, body);
    const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
    RawConnection c(s_standin->port());
    c.write(request.left(headEnd));
    // The round trip comes before the write, so the head is taken alone first and then each body
    // byte has its own read. The server has to keep the partial body between reads and answer only
    // once the last byte is in.
    for (qsizetype i = headEnd; i < request.size(); ++i) {
        letServerRead();
        c.write(request.mid(i, 1));
    }
    const RawConnection::Answer a = c.read();
    ASSERT_EQ(a.status, 200) << a.body.toStdString();
    EXPECT_TRUE(Json::parse(a.body.toStdString()).contains("access_token"));
}

TEST_F(RequestReaderTest, ChunkedBodiesAcrossReads)
{
    // Chunk sizes are hexadecimal: 6 covers the bytes {"p_ha, and 16 means 22 bytes, the rest of
    // the object. The extension after the semicolon and the trailer after the zero chunk must both
    // be skipped, not taken as body.
    const QByteArray chunked = "6\r\n{\"p_ha\r\n"
                               "16;ext=1\r\nndle\":\"chunky_reader\"}\r\n"
                               "0\r\nX-Trailer: x\r\n\r\n";
    const QByteArray head = RawConnection::request("POST", "/rest/v1/rpc/check_handle_available",
        key(), token(), {}, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n");
    // The offsets fall on awkward places: 1 is inside the first size line, 3 is just after it, 10
    // and 20 part a CR from its LF after the first data and the second size line, and the last two
    // cut the closing blank line.
    for (const qsizetype at : { qsizetype(1), qsizetype(3), qsizetype(10), qsizetype(20),
             chunked.size() - 3, chunked.size() - 1 }) {
        RawConnection c(s_standin->port());
        c.write(head + chunked.left(at));
        letServerRead();
        c.write(chunked.mid(at));
        const RawConnection::Answer a = c.read();
        ASSERT_EQ(a.status, 200) << "split at " << at << " " << a.body.toStdString();
        EXPECT_EQ(a.body, "true");
    }
    struct Refused {
        const char* body;
        int status;
    };
    // In turn: a size that is not hexadecimal, three data bytes followed by XY instead of CRLF, a
    // well-formed size of 48 MiB, and a size of nine hex digits. The third is refused as too large
    // with 413, the last as malformed with 400.
    for (const Refused& bad : { Refused { "zz\r\n", 400 }, Refused { "3\r\nabcXY", 400 },
             Refused { "3000000\r\n", 413 }, Refused { "123456789\r\n", 400 } }) {
        RawConnection c(s_standin->port());
        // No zero chunk follows, so the refusal has to come from the bytes sent so far and not
        // from the end of the body.
        c.write(head + bad.body);
        EXPECT_EQ(c.read().status, bad.status) << bad.body;
    }
}

TEST_F(RequestReaderTest, AStalledRequestIsAnswered408AndIdleConnectionsStay)
{
    // This connection finishes one request before the limit is lowered, so it then waits between
    // requests, not inside one.
    RawConnection idle(s_standin->port());
    idle.write(RawConnection::request("GET", "/rest/v1/strategies", key(), token()));
    ASSERT_EQ(idle.read().status, 200);

    ASSERT_EQ(client().control("PUT", "/settings", { { "request_stall_ms", 200 } }).status, 200);
    const QByteArray request = RawConnection::request(
        "POST", "/rest/v1/rpc/check_handle_available", key(), token(), R"({"p_handle":"x"})");
    // Stalls inside the request line, after the whole head with no body, and two bytes short of
    // the end. The limit must cover all three stages.
    for (const qsizetype at :
        { qsizetype(20), request.indexOf("\r\n\r\n") + 4, request.size() - 2 }) {
        RawConnection stalled(s_standin->port());
        stalled.write(request.left(at));
        EXPECT_EQ(stalled.read().status, 408) << "stalled after " << at;
    }
    // The checks in the loop are EXPECTs, so a wrong status there does not return early and leave
    // the 200 ms limit in force.
    ASSERT_EQ(client().control("PUT", "/settings", { { "request_stall_ms", 10000 } }).status, 200);
    // The idle kept-alive connection waited longer than the limit and still serves.
    idle.write(RawConnection::request("GET", "/rest/v1/strategies", key(), token()));
    EXPECT_EQ(idle.read().status, 200);
}

TEST_F(RequestReaderTest, TheHeadLimitHoldsForAHeadInOneRead)
{
    const QByteArray pad = "X-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n";
    for (const bool oneRead : { true, false }) {
        RawConnection c(s_standin->port());
        const QByteArray request
            = RawConnection::request("GET", "/rest/v1/strategies", key(), token(), {}, pad);
        if (oneRead) {
            c.write(request);
        } else {
            // The first 40 KiB end inside the padding, so the server holds a head with no end in
            // sight when the second piece arrives. The refusal must not depend on how the 70 KiB
            // were cut.
            c.write(request.left(40 * 1024));
            letServerRead();
            c.write(request.mid(40 * 1024));
        }
        EXPECT_EQ(c.read().status, 431) << "one read: " << oneRead;
    }
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);
}

// 64 accounts insert 100 rows each at once over their own kept-alive connections, every head
// sent apart from its body.
TEST_F(RequestReaderTest, SixtyFourClientsOverKeptAliveConnections)
{
    constexpr int kClients = 64;
    constexpr int kRows = 100;
    std::vector<Account> accounts;
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int c = 0; c < kClients; ++c) {
        accounts.push_back(client().signUp(uniqueEmail("crowd")));
        ASSERT_FALSE(accounts.back().accessToken.isEmpty());
        connections.push_back(std::make_unique<RawConnection>(s_standin->port()));
        ASSERT_TRUE(connections.back()->connected());
    }
    for (int row = 0; row < kRows; ++row) {
        std::vector<QByteArray> bodies;
        for (int c = 0; c < kClients; ++c) {
            // The account's own prefix keeps the ids of different clients apart, and the row
            // number keeps them apart within one client.
            const QString id = QStringLiteral("%1-r%2").arg(accounts[c].userId.left(8)).arg(row);
            const QByteArray body = QByteArray::fromStdString(libraryRow(id, accounts[c]).dump());
            const QByteArray request = RawConnection::request(
                "POST", "/rest/v1/strategies", key(), accounts[c].accessToken.toUtf8(), body);
            // The body is the tail of the request, so cutting its length off the end leaves
            // exactly the head. The heads of all 64 clients go out before the first body, which
            // leaves the server with many half-read requests at once.
            connections[c]->write(request.left(request.size() - body.size()));
            bodies.push_back(body);
        }
        for (int c = 0; c < kClients; ++c) {
            connections[c]->write(bodies[c]);
        }
        // Answers are read only after the last body is written. Reading one from each connection
        // per round also keeps answers paired with rows on the reused connections.
        for (int c = 0; c < kClients; ++c) {
            const RawConnection::Answer a = connections[c]->read();
            ASSERT_EQ(a.status, 201) << "client " << c << " row " << row << a.body.toStdString();
        }
    }
    for (int c = 0; c < kClients; ++c) {
        // A body joined to another client's head would show up here as a wrong row count or a
        // foreign user_id.
        const HttpResult r = client().rest("GET", "/strategies?select=id,user_id", &accounts[c]);
        ASSERT_EQ(r.status, 200);
        const Json rows = r.json();
        EXPECT_EQ(rows.size(), static_cast<size_t>(kRows)) << "client " << c;
        for (const auto& row : rows) {
            EXPECT_EQ(row["user_id"], accounts[c].userId.toStdString());
        }
    }
}

// Outside JSON nested far deeper than any client writes is refused, and the server lives on.
TEST_F(RequestReaderTest, DeeplyNestedJsonIsRefused)
{
    // Gives 200,000 brackets that are balanced and so valid JSON; only the depth can be the ground
    // for refusal. The cases put them at the top level and inside a member, across table, function
    // and account routes.
    const int depth = 100000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    const std::string deepObject = R"({"p_handle":)" + deep + "}";
    struct Case {
        const char* method;
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        { "POST", "/rest/v1/rpc/check_handle_available", deepObject },
        { "POST", "/rest/v1/strategies", deep },
        { "POST", "/rest/v1/strategies", R"({"encrypted_data":)" + deep + "}" },
        { "PATCH", "/rest/v1/strategies?id=eq.none", R"({"checksum":)" + deep + "}" },
        { "POST", "/auth/v1/signup", R"({"email":"deep@example.test","password":)" + deep + "}" },
        { "POST", "/auth/v1/token?grant_type=password", R"({"email":)" + deep + "}" },
        { "POST", "/auth/v1/recover", R"({"email":)" + deep + "}" },
    };
    for (const Case& c : cases) {
        const HttpResult r = client().send(
            c.method, c.path, QByteArray::fromStdString(c.body), {}, account.accessToken);
        EXPECT_EQ(r.status, 400) << c.method << " " << c.path;
    }
    // Nesting within the limit is still taken.
    const std::string fine = std::string(400, '[') + std::string(400, ']');
    EXPECT_EQ(
        client()
            .send("POST", "/rest/v1/rpc/check_handle_available",
                QByteArray::fromStdString(R"({"p_handle":)" + fine + "}"), {}, account.accessToken)
            .status,
        200);
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);
}

TEST_F(RequestReaderTest, LogicTreesNestOnlySoDeep)
{
    // Wraps one condition in depth further groups: nested(2) gives
    // /strategies?or=(or(or(version.eq.1))).
    auto nested = [](int depth) {
        QString tree = "version.eq.1";
        for (int i = 0; i < depth; ++i) {
            tree = "or(" + tree + ")";
        }
        return "/strategies?or=(" + tree + ")";
    };
    EXPECT_EQ(client().rest("GET", nested(40), &account).status, 200);
    // Each level adds four characters, about 20,000 in all. The expected 400 with a parser code,
    // not 431, shows that the filter's depth is refused and not the size of the head.
    const HttpResult r = client().rest("GET", nested(5000), &account);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "PGRST100");
    EXPECT_EQ(client().rest("GET", "/strategies", &account).status, 200);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

using standin::RequestReader;

// The reader alone, fed the same bytes in reads of every size.
TEST(RequestReader, TheSameRequestsHoweverTheBytesAreCut)
{
    // Three requests back to back: one with a length, one chunked with a trailer, one without a
    // body. A byte too many or too few taken from one would spoil the start of the next.
    const QByteArray bytes = "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
                             "POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "6\r\n{\"p_ha\r\n16;ext=1\r\nndle\":\"chunky_reader\"}\r\n"
                             "0\r\nX-Trailer: x\r\n\r\n"
                             "GET /c HTTP/1.1\r\n\r\n";
    // The step runs from single bytes up to the whole buffer, where one append delivers all three
    // requests.
    for (qsizetype step = 1; step <= bytes.size(); ++step) {
        RequestReader reader;
        std::vector<QByteArray> seen;
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            reader.append(bytes.mid(at, step));
            // One append can complete several requests, so the reader is drained until it asks for
            // more. A refusal also enters the loop and fails the assertion, which returns before
            // the request is dereferenced.
            for (auto o = reader.next(); o.status != RequestReader::Status::NeedMore;
                 o = reader.next()) {
                ASSERT_EQ(o.status, RequestReader::Status::Complete)
                    << "step " << step << " " << o.refusalBody.toStdString();
                seen.push_back(o.request->path + " " + o.request->body);
            }
        }
        ASSERT_EQ(seen.size(), 3u) << "step " << step;
        EXPECT_EQ(seen[0], "/a hello");
        EXPECT_EQ(seen[1], "/b {\"p_handle\":\"chunky_reader\"}");
        EXPECT_EQ(seen[2], "/c ");
        // With the last request taken, no leftover bytes may count as the start of another.
        EXPECT_FALSE(reader.midRequest());
    }
}

} // namespace
} // namespace velmora::test
