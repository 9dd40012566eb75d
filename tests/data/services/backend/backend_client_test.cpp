/*
 * Pins what the backend client puts on the wire and how it reads the answers, against a local HTTP
 * server whose handler a test can replace. Query tests compare chained calls with the exact
 * target, headers and body text, and error tests compare failing answers with the exact text of
 * the exception. The session tests go through sign-in, refresh, sign-out and restart, with an
 * in-memory store as the state that outlives a client. A handler has to be in place before the
 * call it should answer, and the recorded requests pile up until a test clears them.
 */
#include "core/errors/backend_query_error.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_errors.h"

#include "core/async_test_support.h"
#include "data/network/local_http_server.h"
#include "data/services/startup_test_support.h"

namespace velmora::testing {
namespace {

// A body goes out as the JSON library's own compact text, whatever shortcut writes it.
TEST(RestQueryBody, IsTheLibrarysCompactTextByteForByte)
{
    // A long run of plain characters, to which one case adds +, / and =. JSON escapes none of
    // these, so the whole value has to come out unchanged.
    const std::string payload(20000, 'A');
    // The cases cover empty and nested containers, the order of keys, number formats including
    // negative zero, control characters with an embedded NUL, byte 0x7f, and UTF-8 characters of
    // two, three and four bytes. One literal is split after \x9f because the e that follows is a
    // hex digit and would be read as part of the escape.
    const Json cases[] = {
        Json::object(),
        Json::array(),
        Json { { "id", "b1f0" }, { "version", 3 }, { "encrypted_data", payload + "+/==" } },
        Json { { "z", 1 }, { "a", Json { { "y", Json::array() }, { "b", Json::object() } } } },
        Json::array({ 1, -2, 0.1, 1e300, 2.0, -0.0, true, false, nullptr, "" }),
        Json { { "quote\"key", "a\"b" }, { "back\\slash", "c\\d" } },
        Json { { "controls", std::string("tab\tnew\nnul") + '\0' + "\x1f end" } },
        Json { { "del", "\x7f" },
            { "utf8",
                "Stra\xc3\x9f"
                "e \xe2\x82\xac \xf0\x9f\x8f\x89" } },
        Json::array({ Json::array({ Json::array({ "deep" }) }), Json { { "k", "v" } } }),
    };
    for (const Json& body : cases)
        EXPECT_EQ(RestQuery::bodyText(body), body.dump()) << body.dump();
    // Long texts are read a block at a time (eight or sixteen bytes): one byte to escape, or the
    // edges of the plain range, at each place of the blocks past the first.
    const std::string bytes[]
        = { "\"", "\\", "\x7f", "\x1f", std::string(1, '\0'), "\xc3\xa9", " ", "~" };
    // The NUL entry is built with a count, since the literal "\0" would convert to an empty string
    // and test nothing.
    for (const std::string& byte : bytes)
        for (std::size_t at = 8; at < 34; ++at) {
            // The nine letters at the end are more than one eight-byte block, so plain text still
            // has to be handled after the special byte.
            const Json body { { "t", std::string(at, 'a') + byte + std::string(9, 'b') } };
            EXPECT_EQ(RestQuery::bodyText(body), body.dump()) << body.dump();
        }
    // Invalid UTF-8 is refused as the library refuses it.
    EXPECT_ANY_THROW(RestQuery::bodyText(Json { { "bad", "a\xff" } }));
    EXPECT_ANY_THROW(Json(Json { { "bad", "a\xff" } }).dump());
}

// Builds a token answer for the fixed user u1. The default lifetime of an hour needs no refresh
// during a test, while tests of expiry pass 30 or 10 seconds.
QByteArray sessionBody(const char* access, const char* refresh, int expiresIn = 3600)
{
    return QByteArray::fromStdString(
        Json { { "access_token", access }, { "refresh_token", refresh }, { "token_type", "bearer" },
            { "expires_in", expiresIn }, { "user", { { "id", "u1" }, { "email", "a@b.c" } } } }
            .dump());
}

class BackendClientTest : public ::testing::Test {
protected:
    std::vector<QByteArray> targets;
    std::vector<QByteArray> heads;
    // Looked up at the moment of each request, so a test can assign a new handler between two
    // calls. The default empty list is enough when only the request itself is of interest.
    std::function<QByteArray(const LocalHttpServer::Request&)> respond
        = [](const LocalHttpServer::Request&) { return LocalHttpServer::answer(200, "[]"); };
    // Records before it calls respond, so inside a handler the last target and head already belong
    // to the current request. It is declared after the fields it uses, which therefore outlive the
    // server.
    LocalHttpServer server { [this](const LocalHttpServer::Request& r) {
        targets.push_back(r.target());
        heads.push_back(r.head);
        return respond(r);
    } };
    ResilientHttpClient http;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    BackendClient client { QUrl(server.url()), QStringLiteral("sb_publishable_test"), http,
        storage };

    // Reading the result rethrows an error held by the task. Tests that expect a failure keep the
    // task and pump it themselves.
    template<typename T> T await(Task<T> task)
    {
        EXPECT_TRUE(pumpUntilReady(task));
        return task.result();
    }
};

TEST(RestQueryConditions, QuotedValuesCannotCloseTheirCondition)
{
    struct Case {
        const char* value;
        const char* wire;
    };
    // The value is put in double quotes, and a quote or backslash inside it gets a backslash in
    // front. The third value tries to close the condition and add one on id, but between the
    // quotes its parenthesis and comma stay part of the text.
    const Case cases[] = {
        { "plain", R"(title.ilike."plain")" },
        { "a,b", R"(title.ilike."a,b")" },
        { "x),id.eq.(1", R"(title.ilike."x),id.eq.(1")" },
        { "say \"hi\"", R"(title.ilike."say \"hi\"")" },
        { "back\\slash", R"(title.ilike."back\\slash")" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestQuery::quotedCondition(
                      QStringLiteral("title"), QStringLiteral("ilike"), QString::fromUtf8(c.value)),
            QString::fromUtf8(c.wire))
            << c.value;
}

TEST_F(BackendClientTest, QueriesInTheirWireForm)
{
    struct Case {
        std::function<RestQuery(RestQuery)> build;
        const char* target;
    };
    // Reserved characters in a value are percent-encoded: in the first case the space of "u 1&x"
    // becomes %20 and the ampersand %26, which would otherwise start a new query parameter.
    const Case cases[] = {
        { [](RestQuery q) { return q.select("id, teams(*)").eq("owner_id", "u 1&x"); },
            "/rest/v1/strategies?select=id,teams(*)&owner_id=eq.u%201%26x" },
        { [](RestQuery q) {
             // A list element is quoted when it holds a comma, since the comma separates elements:
             // "a,b" is sent as %22a,b%22, while c stays bare.
             return q.select().in("id", Json::array({ "a,b", "c" })).order("updated_at", false);
         },
            "/rest/v1/strategies?select=*&id=in.(%22a,b%22,c)&order=updated_at.desc" },
        { [](RestQuery q) {
             // range names the first and the last row, both included, so 0 and 9 become offset 0
             // and limit 9 - 0 + 1 = 10. Null is compared with is, not with eq.
             return q.select().is("deleted_at", nullptr).gte("version", 3).range(0, 9);
         },
            "/rest/v1/strategies?select=*&deleted_at=is.null&version=gte.3&offset=0&limit=10" },
        { [](RestQuery q) {
             return q.select()
                 .notFilter("status", "in", Json::array({ "x", "y" }))
                 .orFilter("a.eq.1,b.is.null");
         },
            "/rest/v1/strategies?select=*&status=not.in.(x,y)&or=(a.eq.1,b.is.null)" },
        { [](RestQuery q) {
             // The array is written in braces, sent as %7B and %7D. The percent signs of the
             // pattern are sent as %25, so that they are not read as the start of an escape.
             return q.select().contains("tags", Json::array({ "a" })).ilike("name", "%Pl%");
         },
            "/rest/v1/strategies?select=*&tags=cs.%7Ba%7D&name=ilike.%25Pl%25" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        targets.clear();
        await(c.build(client.from("strategies")).execute());
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0], c.target);
    }
}

TEST_F(BackendClientTest, WritesCarryTheirPreferHeaders)
{
    respond = [](const LocalHttpServer::Request& r) {
        return r.method() == "POST" ? LocalHttpServer::answer(201, R"([{"id":"s1"}])")
                                    : LocalHttpServer::answer(204, "");
    };
    // Asking for the rows back adds return=representation to the same Prefer header that asks for
    // merging, and select=* to the target. The second argument of upsert becomes on_conflict.
    const RestResult inserted = await(client.from("strategies")
                                          .upsert(Json::array({ { { "id", "s1" } } }), "id")
                                          .returning()
                                          .execute());
    EXPECT_EQ(inserted.rows.size(), 1u);
    EXPECT_NE(
        heads.back().indexOf("Prefer: resolution=merge-duplicates,return=representation"), -1);
    EXPECT_EQ(targets.back(), "/rest/v1/strategies?select=*&on_conflict=id");
    await(client.from("strategies").update(Json { { "name", "x" } }).eq("id", "s1").execute());
    // A head begins with the request line, so its start shows both the method and the target.
    EXPECT_TRUE(heads.back().startsWith("PATCH /rest/v1/strategies?id=eq.s1"));
    await(client.from("strategies").remove().eq("id", "s1").execute());
    EXPECT_TRUE(heads.back().startsWith("DELETE "));
    EXPECT_NE(heads.back().indexOf("apikey: sb_publishable_test"), -1);
}

TEST_F(BackendClientTest, WritesSendTheirBodyTextAndATextThatIsNoUtf8FailsTheSend)
{
    std::vector<QByteArray> bodies;
    respond = [&bodies](const LocalHttpServer::Request& r) {
        bodies.push_back(r.body);
        return LocalHttpServer::answer(201, "");
    };
    // One row combines a 20,000 character value with quotes and a two-byte UTF-8 letter, so both
    // long plain text and text that needs escapes pass through each kind of write.
    const Json row { { "id", "s1" }, { "encrypted_data", std::string(20000, 'A') + "+/==" },
        { "name", "a \"quoted\" \xc3\xa9" } };
    // Each query is built from a temporary that is gone before the request goes out.
    await(client.from("strategies").insert(Json(row)).execute());
    await(client.from("strategies").upsert(Json::array({ row }), "id").execute());
    await(client.from("strategies").update(Json(row)).eq("id", "s1").execute());
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].toStdString(), row.dump());
    EXPECT_EQ(bodies[1].toStdString(), Json::array({ row }).dump());
    EXPECT_EQ(bodies[2].toStdString(), row.dump());

    // Building the query never throws; its send fails, and nothing reaches the server.
    Task<RestResult> refused;
    // The error has to end up in the task, where the lines below look for it, so neither building
    // nor starting the query may throw.
    EXPECT_NO_THROW(
        refused = client.from("strategies").insert(Json { { "bad", "a\xff" } }).execute());
    EXPECT_TRUE(pumpUntilReady(refused));
    EXPECT_TRUE(refused.hasError());
    EXPECT_ANY_THROW(refused.result());
    EXPECT_EQ(bodies.size(), 3u);
}

TEST_F(BackendClientTest, CountsAndSingleRows)
{
    respond = [](const LocalHttpServer::Request& r) {
        if (r.target().startsWith("/rest/v1/one")) {
            return LocalHttpServer::answer(200, "[]");
        }
        // The range 0-1/57 means that rows 0 and 1 are in this answer and 57 exist in total. The
        // count must be the 57, not the two rows received.
        return LocalHttpServer::answer(200, R"([{"id":1},{"id":2}])", "Content-Range: 0-1/57\r\n");
    };
    const RestResult counted = await(client.from("strategies").select("id").countExact().execute());
    EXPECT_EQ(counted.count, 57);
    EXPECT_NE(heads.back().indexOf("Prefer: count=exact"), -1);
    EXPECT_TRUE(await(client.from("one").select().maybeSingle()).is_null());
    // No row gives null, but two rows are an error, reported with PGRST116, the code PostgREST
    // uses when a result is not a single row.
    Task<Json> many = client.from("strategies").select().maybeSingle();
    pumpUntilReady(many);
    ASSERT_TRUE(many.hasError());
    EXPECT_NE(describe(many.error()).find("PGRST116"), std::string::npos);

    // An empty table with a known total gives 0. An unknown total, written as *, and unreadable
    // text give no value, so that unknown is never taken for zero.
    EXPECT_EQ(backend::contentRangeTotal("*/0"), 0);
    EXPECT_EQ(backend::contentRangeTotal("0-9/*"), std::nullopt);
    EXPECT_EQ(backend::contentRangeTotal("garbage"), std::nullopt);
}

TEST_F(BackendClientTest, ErrorAnswersMapExactly)
{
    // A null text means that the full message is not compared, and only its length and the code
    // are checked.
    struct Case {
        int status;
        QByteArray body;
        const char* text;
    };
    // The first body is JSON, and its fields go into the exception as they are. The other two are
    // not, so the HTTP status serves as the code and the body as the message, cut at 200
    // characters: the 503 body has 6 + 300 = 306.
    const Case cases[] = {
        { 409,
            R"({"code":"23505","message":"duplicate key value violates unique constraint \"strategies_pkey\"","details":"Key (id)=(s1) already exists.","hint":null})",
            "BackendQueryError(message: duplicate key value violates unique constraint "
            "\"strategies_pkey\", code: 23505, details: Key (id)=(s1) already exists., hint: "
            "null)" },
        { 503, QByteArray("<html>") + QByteArray(300, 'x'), nullptr },
        { 502, "", "BackendQueryError(message: , code: 502, details: null, hint: null)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        respond = [&c](const LocalHttpServer::Request&) {
            return LocalHttpServer::answer(c.status, c.body);
        };
        Task<Json> call = client.rpc("check_handle_available", Json { { "p_handle", "x" } });
        ASSERT_TRUE(pumpUntilReady(call));
        try {
            call.result();
            ADD_FAILURE();
        } catch (const BackendQueryError& e) {
            EXPECT_EQ(e.status(), c.status);
            if (c.text) {
                EXPECT_EQ(e.toString().toStdString(), c.text);
            } else {
                EXPECT_EQ(e.message().size(), 200);
                EXPECT_EQ(e.code(), QStringLiteral("503"));
            }
        }
    }
    // The auth service names its fields differently: the exception takes its code from error_code
    // and its message from msg, while the number in code is not used as the code.
    respond = [](const LocalHttpServer::Request&) {
        return LocalHttpServer::answer(400,
            R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
    };
    Task<AuthResponse> signIn = client.auth().signInWithPassword("a@b.c", "secret-pass");
    ASSERT_TRUE(pumpUntilReady(signIn));
    EXPECT_EQ(describe(signIn.error()),
        "AuthApiException(message: Invalid login credentials, statusCode: 400, code: "
        "invalid_credentials)");
    // The HTTP status is 400 but the body says 404, and the exception must report the one from the
    // body.
    respond = [](const LocalHttpServer::Request&) {
        return LocalHttpServer::answer(
            400, R"({"statusCode":"404","error":"not_found","message":"Bucket not found"})");
    };
    Task<void> upload = client.upload("public", "a/b.png", "png", "image/png", true);
    ASSERT_TRUE(pumpUntilReady(upload));
    EXPECT_EQ(
        describe(upload.error()), "StorageException(message: Bucket not found, statusCode: 404)");
    EXPECT_NE(heads.back().indexOf("x-upsert: true"), -1);
    // The first public in the path is fixed and the second is the name of the bucket. The space in
    // the object name becomes %20.
    EXPECT_EQ(client.publicUrl("public", "a b.png"),
        server.url() + "/storage/v1/object/public/public/a%20b.png");
}

TEST_F(BackendClientTest, OneRefreshServesEveryCallerAtExpiry)
{
    int refreshes = 0;
    respond = [&](const LocalHttpServer::Request& r) {
        if (r.target().startsWith("/auth/v1/token?grant_type=password")) {
            // A lifetime of 30 s is inside the 60 s margin, so the token is due for refresh from
            // the first call on. The refreshed one lasts an hour and ends the need for more.
            return LocalHttpServer::answer(200, sessionBody("a1", "r1", 30));
        }
        if (r.target().startsWith("/auth/v1/token?grant_type=refresh_token")) {
            ++refreshes;
            return LocalHttpServer::answer(200, sessionBody("a2", "r2"));
        }
        return LocalHttpServer::answer(200, "1");
    };
    std::vector<AuthChangeEvent> events;
    // Listening starts before the sign-in, so that signedIn is recorded ahead of tokenRefreshed.
    Subscription listening = client.auth().onAuthStateChange().listen(
        [&](const AuthStateChange& change) { events.push_back(change.event); });
    await(client.auth().signInWithPassword("a@b.c", "secret-pass"));
    EXPECT_TRUE(storage->entries.contains(AuthClient::kSessionKey));
    // All twenty calls are started before one is awaited, so they meet the ending token together.
    // Awaiting them one by one would let the first finish the refresh alone and would not test the
    // sharing.
    std::vector<Task<Json>> calls;
    for (int i = 0; i < 20; ++i) {
        calls.push_back(client.rpc("touch_device_session"));
    }
    for (const auto& call : calls) {
        await(call);
    }
    EXPECT_EQ(refreshes, 1) << "the token ended within 60 s: one refresh for all twenty";
    EXPECT_NE(heads.back().indexOf("Authorization: Bearer a2"), -1);
    EXPECT_EQ(events,
        (std::vector<AuthChangeEvent> {
            AuthChangeEvent::signedIn, AuthChangeEvent::tokenRefreshed }));
    for (const auto& [key, value] : storage->entries) {
        EXPECT_FALSE(value.contains("secret-pass")) << "no password is kept";
    }
}

TEST_F(BackendClientTest, RevokedRefreshSignsOutAndSignOutIsLocalFirst)
{
    respond = [&](const LocalHttpServer::Request& r) {
        if (r.target().startsWith("/auth/v1/token?grant_type=password")) {
            return LocalHttpServer::answer(200, sessionBody("a1", "r1", 10));
        }
        if (r.target().startsWith("/auth/v1/token?grant_type=refresh_token")) {
            return LocalHttpServer::answer(400,
                R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})");
        }
        return LocalHttpServer::answer(204, "");
    };
    await(client.auth().signInWithPassword("a@b.c", "pw"));
    Task<AuthSession> refresh = client.auth().refreshSession();
    ASSERT_TRUE(pumpUntilReady(refresh));
    EXPECT_TRUE(refresh.hasError());
    // The server refused the refresh token, so the session is dropped at once, although 10 s had
    // not necessarily passed.
    EXPECT_FALSE(client.auth().currentSession().has_value());

    // The store is checked inside the handler, at the moment the logout request arrives. A check
    // after signOut could not tell which of the two happened first.
    respond = [&](const LocalHttpServer::Request& r) {
        if (r.target().startsWith("/auth/v1/logout")) {
            EXPECT_FALSE(storage->entries.contains(AuthClient::kSessionKey))
                << "local sign-out comes first";
            return LocalHttpServer::answer(500, "down");
        }
        return LocalHttpServer::answer(200, sessionBody("a3", "r3"));
    };
    // The failed refresh ended the first session, so a new one is needed before there is something
    // to sign out of.
    await(client.auth().signInWithPassword("a@b.c", "pw"));
    Task<void> out = client.auth().signOut();
    ASSERT_TRUE(pumpUntilReady(out));
    EXPECT_FALSE(out.hasError()) << "a refusal at the server is swallowed";
    EXPECT_EQ(targets.back(), "/auth/v1/logout?scope=local");
}

TEST_F(BackendClientTest, SessionSurvivesARestart)
{
    respond = [](const LocalHttpServer::Request&) {
        return LocalHttpServer::answer(200, sessionBody("a1", "r1"));
    };
    await(client.auth().signInWithPassword("a@b.c", "pw"));
    ResilientHttpClient otherHttp;
    // Stands for the app after a restart: it has its own HTTP client and shares only the storage
    // object, so the session can reach it in no other way.
    BackendClient restarted(
        QUrl(server.url()), QStringLiteral("sb_publishable_test"), otherHttp, storage);
    const size_t before = targets.size();
    Task<void> restore = restarted.auth().restoreSession();
    ASSERT_TRUE(pumpUntilReady(restore));
    ASSERT_TRUE(restarted.auth().currentSession().has_value());
    EXPECT_EQ(restarted.auth().currentSession()->userId(), "u1");
    EXPECT_EQ(targets.size(), before) << "a fresh token needs no refresh";
    // The session's printed form must leave out the access token, here a1, so that printing it
    // does not reveal the token.
    EXPECT_FALSE(restarted.auth().currentSession()->toString().contains("a1"));
}

} // namespace
} // namespace velmora::testing
