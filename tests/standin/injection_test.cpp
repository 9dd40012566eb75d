#include "standin/standin_fixture.h"

#include <QUrl>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// SQL fragments, quotes and unknown names in every part of a request are either refused with
// 400 (or 404 for unknown tables and functions) or read as plain values; the table and its
// rows are intact afterwards.
class InjectionTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("target"));
        ASSERT_EQ(client()
                      .rest("POST", "/strategies", &owner,
                          libraryRow("victim-" + owner.userId.left(8), owner))
                      .status,
            201);
    }
    void expectIntact()
    {
        const HttpResult r = client().rest("GET", "/strategies?select=id,version", &owner);
        ASSERT_EQ(r.status, 200);
        ASSERT_EQ(r.json().size(), 1u);
        EXPECT_EQ(r.json()[0]["version"], 1);
    }
    Account owner;
};

TEST_F(InjectionTest, HostileQueryStringsAreRefused)
{
    const char* const queries[] = {
        "select=id,(select%20email%20from%20auth.users)",
        "select=id%3Bdelete%20from%20strategies",
        "select=%22id%22%20from%20strategies%3B--",
        "select=user_id::text",
        "select=id,encrypted_data-%3E%3E0",
        "select=pg_sleep(1)",
        "id%3B--=eq.1",
        "%22id%22%22%3Bdelete=eq.1",
        "version=eq.1%20or%201=1",
        "version=gt.0)%20or%20(1=1",
        "or=(version.eq.1,version.eq.1)%3Bdelete%20from%20strategies",
        "or=(id.eq.x,user_id.is.null%20or%20true)",
        "order=version%3Bdelete%20from%20strategies",
        "order=version.desc,(select%201)",
        "order=no_such_column.asc",
        "limit=1%3Bdelete%20from%20strategies",
        "offset=1%20union%20select%20*",
        "no_such_column=eq.1",
        "pg_catalog.pg_user=eq.1",
        "id=xx.1",
        "id=in.(1,2)%3Bdelete",
    };
    for (const char* q : queries) {
        const HttpResult r = client().rest("GET", QStringLiteral("/strategies?") + q, &owner);
        EXPECT_EQ(r.status, 400) << q << " " << r.body.toStdString();
        EXPECT_TRUE(r.json().is_object()) << q;
    }
    expectIntact();
}

TEST_F(InjectionTest, QuotesAndFragmentsInValuesAreJustValues)
{
    const char* const values[] = { "x'%20or%20'1'='1", "x%22%3B%20delete%20from%20strategies%3B--",
        "%27)%3B--", "%5C'", "victim-%25" };
    for (const char* v : values) {
        const HttpResult r = client().rest("GET", QStringLiteral("/strategies?id=eq.") + v, &owner);
        EXPECT_EQ(r.status, 200) << v << " " << r.body.toStdString();
        EXPECT_EQ(r.json(), Json::array()) << v;
        const HttpResult inList
            = client().rest("GET", QStringLiteral("/strategies?id=in.(%22") + v + "%22,a)", &owner);
        // A bare quote inside a quoted list item is malformed; either way nothing matches.
        EXPECT_TRUE(inList.status == 200 || inList.status == 400) << v << inList.body.toStdString();
        if (inList.status == 200) {
            EXPECT_EQ(inList.json(), Json::array());
        }
    }
    // A like pattern is matched, not executed.
    EXPECT_EQ(client().rest("GET", "/strategies?id=like.victim-*", &owner).json().size(), 1u);
    expectIntact();
}

TEST_F(InjectionTest, BodiesAndArgumentsAreData)
{
    const QString hostileId = "x'); delete from strategies; --";
    Json row = libraryRow(hostileId, owner);
    HttpResult r = client().rest(
        "POST", "/strategies", &owner, row, { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["id"], hostileId.toStdString());
    EXPECT_EQ(client()
                  .rest("DELETE",
                      "/strategies?id=eq." + QString::fromUtf8(QUrl::toPercentEncoding(hostileId)),
                      &owner)
                  .status,
        204);

    // Unknown or hostile column names in a body are refused.
    r = client().rest("POST", "/strategies", &owner, { { "id\"; drop table strategies; --", 1 } });
    EXPECT_EQ(r.status, 400);
    r = client().rest("PATCH", "/strategies?id=eq.victim-" + owner.userId.left(8), &owner,
        { { "version = 5, user_id", 1 } });
    EXPECT_EQ(r.status, 400);
    // Columns and conflict targets go through the catalog as well.
    r = client().rest("POST", "/strategies?columns=id,version%3Bdrop", &owner, row);
    EXPECT_EQ(r.status, 400);
    r = client().rest("POST", "/strategies?on_conflict=id)%20do%20nothing%3B--", &owner, row,
        { { "Prefer", "resolution=merge-duplicates" } });
    EXPECT_EQ(r.status, 400);

    // Function arguments: hostile names do not resolve, hostile values are values.
    r = client().rest(
        "POST", "/rpc/check_handle_available", &owner, { { "p_handle); select 1; --", "x" } });
    EXPECT_EQ(r.status, 404);
    r = client().rest("POST", "/rpc/check_handle_available", &owner,
        { { "p_handle", "x'); delete from user_profiles; --" } });
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), false);
    r = client().rest("POST", "/rpc/pg_sleep", &owner, { { "seconds", 1 } });
    EXPECT_EQ(r.status, 404);
    // Helpers of the migrations are not functions the REST layer offers.
    EXPECT_EQ(client().rest("POST", "/rpc/require_uid", &owner, Json::object()).status, 404);
    // Tables are looked up too: nothing outside the public tables is reachable.
    for (const char* path :
        { "/pg_user", "/auth.users", "/strategies;drop", "/..%2Fauth%2Fusers" }) {
        EXPECT_EQ(client().rest("GET", QString::fromUtf8(path), &owner).status, 404) << path;
    }
    expectIntact();
}

} // namespace
} // namespace velmora::test
