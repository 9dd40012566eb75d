#include "standin/standin_fixture.h"

#include <QUuid>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

std::string newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

Json eventRow(const std::string& id, int seq = 1)
{
    return { { "id", id }, { "name", "screen_view" }, { "props", { { "screen", "home" } } },
        { "client_ts", "2026-03-01T10:04:00.000Z" }, { "session_id", "s-1" }, { "seq", seq },
        { "app_version", "1.2.0+7" }, { "platform", "linux" }, { "role", "coach" },
        { "device_id", "d-1" }, { "pre_account", false }, { "schema", 1 } };
}

class AnalyticsIngestTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        setRate(120, 60);
        account = client().signUp(uniqueEmail("ingest"));
        ASSERT_FALSE(account.accessToken.isEmpty());
    }
    void TearDown() override { setRate(120, 60); }
    void setRate(int perMinute, int retryAfter)
    {
        for (const std::string& sql :
            { "UPDATE standin_private.ingest_settings SET "
              "calls_per_minute = "
                    + std::to_string(perMinute) + ", retry_after_s = " + std::to_string(retryAfter),
                std::string("DELETE FROM standin_private.ingest_calls") }) {
            const HttpResult r = client().control("POST", "/sql", { { "sql", sql } });
            ASSERT_EQ(r.status, 200) << r.body.toStdString();
        }
    }
    HttpResult ingest(const Json& events, const Account* as)
    {
        return client().rest("POST", "/rpc/ingest_events", as, { { "p_events", events } });
    }
    Json storedRows(const Account& as)
    {
        return client()
            .rest("GET", "/analytics_events?select=id,user_id,name,seq,props&order=seq.asc", &as)
            .json();
    }

    Account account;
};

TEST_F(AnalyticsIngestTest, StoresEachRowOnceUnderTheCallersOwnId)
{
    const std::string a = newId();
    const std::string b = newId();
    Json second = eventRow(b, 2);
    // A row naming another user is still the caller's.
    second["user_id"] = "00000000-0000-4000-8000-000000000000";
    HttpResult r = ingest(Json::array({ eventRow(a, 1), second }), &account);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["accepted"], 2);
    EXPECT_EQ(r.json()["rejected"], Json::array());

    r = ingest(Json::array({ eventRow(a, 1) }), &account);
    ASSERT_EQ(r.status, 200);
    const Json rows = storedRows(account);
    ASSERT_EQ(rows.size(), 2u);
    for (const Json& row : rows)
        EXPECT_EQ(row["user_id"], account.userId.toStdString());
    EXPECT_EQ(rows[1]["props"]["screen"], "home");

    const Account other = client().signUp(uniqueEmail("other"));
    EXPECT_EQ(storedRows(other).size(), 0u);
}

TEST_F(AnalyticsIngestTest, BadRowsAreAnsweredOneByOneAndTheRestStored)
{
    struct Case {
        const char* what;
        const char* key;
        Json value;
        const char* reason;
    };
    const Case cases[] = {
        { "id not a UUID", "id", "row-1", "bad_id" },
        { "name not snake case", "name", "ScreenView", "bad_name" },
        { "props a list", "props", Json::array(), "bad_props" },
        { "a float prop", "props", { { "x", 1.5 } }, "bad_props" },
        { "a null prop", "props", { { "x", nullptr } }, "bad_props" },
        { "a 65-unit text", "props", { { "x", std::string(65, 'a') } }, "bad_props" },
        { "client time not a time", "client_ts", "yesterday", "bad_client_ts" },
        { "seq a text", "seq", "1", "bad_seq" },
    };
    Json batch = Json::array();
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        ids.push_back(newId());
        Json row = eventRow(ids.back());
        row[c.key] = c.value;
        batch.push_back(row);
    }
    batch.push_back(eventRow(newId(), 9));
    const HttpResult r = ingest(batch, &account);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["accepted"], 1);
    const Json rejected = r.json()["rejected"];
    ASSERT_EQ(rejected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(rejected[i]["reason"], cases[i].reason);
        EXPECT_EQ(rejected[i]["id"], cases[i].key == std::string("id") ? "row-1" : ids[i]);
    }
    EXPECT_EQ(storedRows(account).size(), 1u);
}

TEST_F(AnalyticsIngestTest, BatchSizeAndCallerAreChecked)
{
    HttpResult r = ingest(Json::array(), &account);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "P0001");
    Json many = Json::array();
    for (int i = 0; i < 201; ++i)
        many.push_back(eventRow(newId(), i));
    r = ingest(many, &account);
    EXPECT_EQ(r.json()["code"], "P0001");
    many.erase(many.begin());
    r = ingest(many, &account);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["accepted"], 200);

    // Without a session, and as an anonymous account: not eligible.
    r = ingest(Json::array({ eventRow(newId()) }), nullptr);
    EXPECT_NE(r.status, 200);
    EXPECT_NE(r.body.indexOf("not_eligible"), -1) << r.body.toStdString();
    const HttpResult anonymous = client().send("POST", "/auth/v1/signup",
        QByteArray::fromStdString(Json { { "data", Json::object() } }.dump()));
    Account guest;
    guest.accessToken = QString::fromStdString(anonymous.json()["access_token"].get<std::string>());
    r = ingest(Json::array({ eventRow(newId()) }), &guest);
    EXPECT_NE(r.body.indexOf("not_eligible"), -1) << r.body.toStdString();
}

TEST_F(AnalyticsIngestTest, PastTheCallRateTheAnswerAsksForADelay)
{
    setRate(2, 45);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ingest(Json::array({ eventRow(newId()) }), &account).json()["accepted"], 1);
    const HttpResult r = ingest(Json::array({ eventRow(newId()) }), &account);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), (Json { { "error", "rate_limited" }, { "retry_after_s", 45 } }));
    // Another account has its own allowance.
    const Account other = client().signUp(uniqueEmail("rate"));
    EXPECT_EQ(ingest(Json::array({ eventRow(newId()) }), &other).json()["accepted"], 1);
}

} // namespace
} // namespace velmora::test
