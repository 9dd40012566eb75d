#include "standin/rest_api.h"
#include "standin/standin_fixture.h"

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// The tests count on the exact data made here: version i belongs to the id ending in -p followed
// by i, rows 1, 3 and 5 are in group g1, and rows 2 and 4 have a null group. Changing any of this
// changes the expected lists below.
class RestTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("owner"));
        ASSERT_FALSE(owner.accessToken.isEmpty());
        // Five plays with versions 1..5, the fourth soft-deleted.
        Json rows = Json::array();
        // The ids start with the first eight characters of the owner's user id, so that rows of
        // different owners do not collide on the primary key.
        for (int i = 1; i <= 5; ++i) {
            Json row
                = libraryRow(QStringLiteral("%1-p%2").arg(owner.userId.left(8)).arg(i), owner, i);
            row["deleted_at"] = i == 4 ? Json("2026-02-01T00:00:00Z") : Json();
            row["group_id"] = i % 2 ? Json("g1") : Json();
            rows.push_back(row);
        }
        // All five rows go in as one array, in a single request. If it fails, the fatal assertion
        // keeps the test body from running on missing data.
        const HttpResult r = client().rest("POST", "/strategies", &owner, rows);
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
    }

    // Runs a query as the owner and reduces the result to its version numbers in ascending order,
    // so a case can compare it with a plain list. The query is appended after the fixed
    // parameters, so it may hold several joined by &, or be empty. It uses EXPECT because a
    // GoogleTest ASSERT cannot be used in a function that returns a value.
    std::vector<int> versions(const QString& query)
    {
        const HttpResult r
            = client().rest("GET", "/strategies?select=version&order=version.asc&" + query, &owner);
        EXPECT_EQ(r.status, 200) << query.toStdString() << " " << r.body.toStdString();
        std::vector<int> out;
        for (const auto& row : r.json()) {
            out.push_back(row["version"].get<int>());
        }
        return out;
    }

    Account owner;
};

// Row 4, deleted on 2026-02-01, decides the two date cases: it is later than 2026-01-15 and so
// joins the result, but not later than 2026-03-01. In the nested case, version.gt.3 leaves 4 and
// 5, and the group condition keeps only 5, which joins version 1 from the outer branch. The
// asterisk is the wildcard of like and ilike, and only ilike ignores case, hence the capitals in
// its pattern.
TEST_F(RestTest, FiltersSelectTheRightRows)
{
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "version=eq.3", { 3 } },
        { "version=neq.3", { 1, 2, 4, 5 } },
        { "version=gt.3", { 4, 5 } },
        { "version=gte.3", { 3, 4, 5 } },
        { "version=lt.3", { 1, 2 } },
        { "version=lte.3", { 1, 2, 3 } },
        { "deleted_at=is.null", { 1, 2, 3, 5 } },
        { "deleted_at=not.is.null", { 4 } },
        { "group_id=is.null", { 2, 4 } },
        { "version=in.(1,3,9)", { 1, 3 } },
        { "version=not.in.(1,3)", { 2, 4, 5 } },
        { "or=(version.eq.1,version.eq.5)", { 1, 5 } },
        { "or=(deleted_at.is.null,deleted_at.gt.2026-01-15T00:00:00Z)", { 1, 2, 3, 4, 5 } },
        { "or=(deleted_at.is.null,deleted_at.gt.2026-03-01T00:00:00Z)", { 1, 2, 3, 5 } },
        { "or=(version.eq.1,and(version.gt.3,group_id.eq.g1))", { 1, 5 } },
        { "version=gt.1&version=lt.4", { 2, 3 } },
        { "checksum=like.c0*", { 1, 2, 3, 4, 5 } },
        { "checksum=ilike.C0F*", { 1, 2, 3, 4, 5 } },
        { "limit=2", { 1, 2 } },
        { "limit=2&offset=3", { 4, 5 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versions(c.query), c.expected) << c.query;
    }
}

TEST_F(RestTest, OrderRangeHeadersAndContentRange)
{
    // Range positions count from zero and include both ends. In descending order the versions are
    // 5, 4, 3, 2, 1, so 1-2 picks 4 and 3.
    const Headers range { { "Range", "1-2" }, { "Range-Unit", "items" } };
    HttpResult r = client().rest(
        "GET", "/strategies?select=id,version&order=version.desc", &owner, nullptr, range);
    ASSERT_EQ(r.status, 200);
    const Json rows = r.json();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["version"], 4);
    EXPECT_EQ(rows[1]["version"], 3);
    // The total stays an asterisk because no count was asked for.
    EXPECT_EQ(r.header("Content-Range"), "1-2/*");

    // A range wholly past the rows is no error without a count: the page is empty and both halves
    // of the header are unknown. With an exact count, an offset past the total is refused further
    // down.
    r = client().rest("GET", "/strategies?select=id", &owner, nullptr,
        { { "Range", "50-99" }, { "Range-Unit", "items" } });
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), Json::array());
    EXPECT_EQ(r.header("Content-Range"), "*/*");

    r = client().rest(
        "GET", "/strategies?select=id&limit=2", &owner, nullptr, { { "Prefer", "count=exact" } });
    // 206 marks a page that holds less than the counted total, here two rows of five. The HEAD
    // request below covers all five and so gets 200.
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.header("Content-Range"), "0-1/5");

    // An offset at the total is an empty page; past it, the range cannot be satisfied.
    r = client().rest(
        "GET", "/strategies?select=id&offset=5", &owner, nullptr, { { "Prefer", "count=exact" } });
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.json(), Json::array());
    r = client().rest(
        "GET", "/strategies?select=id&offset=6", &owner, nullptr, { { "Prefer", "count=exact" } });
    EXPECT_EQ(r.status, 416);
    EXPECT_EQ(r.json()["code"], "PGRST103");
    EXPECT_EQ(r.json()["details"], "An offset of 6 was requested, but there are only 5 rows.");
    EXPECT_EQ(r.header("Content-Range"), "*/5");

    // HEAD asks for the count alone: the range and total, no rows.
    r = client().rest(
        "HEAD", "/strategies?select=id", &owner, nullptr, { { "Prefer", "count=exact" } });
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.header("Content-Range"), "0-4/5");
    r = client().rest("HEAD", "/strategies?select=id&version=gte.3", &owner, nullptr,
        { { "Prefer", "count=exact" } });
    // The total counts the rows that pass the filter, versions 3, 4 and 5, not the whole table.
    EXPECT_EQ(r.header("Content-Range"), "0-2/3");
}

// The row cap of the server holds for every read, whatever limit the caller asks for, and the
// count still tells the whole.
TEST_F(RestTest, TheRowCapBoundsEveryRead)
{
    // The destructor puts the cap back on every way out of the test, including the return that a
    // failed ASSERT makes. It is declared before the cap is lowered so that it covers that step as
    // well.
    struct Restore {
        ~Restore() { client().control("PUT", "/settings", { { "max_rows", 1000 } }); }
    } restore;
    ASSERT_EQ(client().control("PUT", "/settings", { { "max_rows", 3 } }).status, 200);
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    // The cap acts as an upper bound on the limit: 2 stays 2, while 10 and no limit both become 3.
    // It applies after the offset, so skipping three rows still reaches 4 and 5.
    const Case cases[] = {
        { "", { 1, 2, 3 } },
        { "limit=2", { 1, 2 } },
        { "limit=10", { 1, 2, 3 } },
        { "offset=3", { 4, 5 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versions(c.query), c.expected) << c.query;
    }
    const HttpResult r = client().rest("GET", "/strategies?select=id&order=version.asc", &owner,
        nullptr, { { "Prefer", "count=exact" } });
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.json().size(), 3u);
    // The cap shortens the page to positions 0 to 2 but leaves the total at 5, so a caller can
    // tell that more rows remain.
    EXPECT_EQ(r.header("Content-Range"), "0-2/5");
}

TEST_F(RestTest, BulkInsertWithMissingDefault)
{
    const std::string prefix = owner.userId.left(8).toStdString();
    Json full = libraryRow(QString::fromStdString(prefix + "-md1"), owner);
    Json sparse = libraryRow(QString::fromStdString(prefix + "-md2"), owner);
    // These three columns have to be absent, not null: a key sent as null is a value of its own
    // and would not show whether the default is filled in.
    sparse.erase("version");
    sparse.erase("last_modified_at");
    sparse.erase("encryption_algorithm");
    // Joins the keys of the full row with commas, in the form columns=a,b,c. The list therefore
    // also names the three columns the sparse row lacks.
    const QString columns = "columns=" + QString::fromStdString([&] {
        std::string names;
        for (const auto& [k, v] : full.items()) {
            names += (names.empty() ? "" : ",") + k;
        }
        return names;
    }());
    // Without the preference, absent keys are NULL: the NOT NULL column refuses.
    HttpResult r = client().rest("POST", "/strategies?" + columns, &owner,
        Json::array({ full, sparse }), { { "Prefer", "return=representation" } });
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "23502");
    // The same insert must work with the columns named and with them left to be taken from the
    // rows themselves.
    for (const QString& query : { columns, QString() }) {
        // The first round leaves both rows behind, so without this delete the second would fail on
        // their primary keys. The pattern matches only the ids ending in -md and a suffix, not the
        // rows of the fixture.
        client().rest(
            "DELETE", "/strategies?id=like." + QString::fromStdString(prefix) + "-md*", &owner);
        r = client().rest("POST", "/strategies?" + query, &owner, Json::array({ full, sparse }),
            { { "Prefer", "return=representation,missing=default" } });
        ASSERT_EQ(r.status, 201) << query.toStdString() << r.body.toStdString();
        const Json rows = r.json();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]["version"], 1);
        EXPECT_EQ(rows[1]["version"], 1); // the column default
        EXPECT_EQ(rows[1]["encryption_algorithm"], "AES-256-GCM");
        EXPECT_FALSE(rows[1]["last_modified_at"].is_null());
        EXPECT_EQ(rows[1]["checksum"], "c0ffee");
    }
}

TEST_F(RestTest, SingleObjectReads)
{
    // This media type asks for one bare object instead of an array, which is possible only if
    // exactly one row matches.
    const Headers object { { "Accept", "application/vnd.pgrst.object+json" } };
    HttpResult r = client().rest(
        "GET", "/strategies?select=version,encrypted_data&version=eq.2", &owner, nullptr, object);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.json().is_object());
    EXPECT_EQ(r.json()["version"], 2);
    // The payload column is bytea: the base64 text comes back as the hex of its characters.
    QByteArray hex = "\\x" + QByteArray("ZW5jcnlwdGVk").toHex();
    EXPECT_EQ(r.json()["encrypted_data"], hex.toStdString());

    // No row matches here and two match in the next request; both give 406, so the caller never
    // gets an arbitrary row or an empty object.
    r = client().rest("GET", "/strategies?version=eq.99", &owner, nullptr, object);
    EXPECT_EQ(r.status, 406);
    EXPECT_EQ(r.json()["code"], "PGRST116");
    r = client().rest("GET", "/strategies?version=lt.3", &owner, nullptr, object);
    EXPECT_EQ(r.status, 406);
}

// The steps build on each other: the row inserted first is upserted to version 7, patched to 8 and
// then deleted, so their order matters. Asking for the representation is what makes a write return
// its rows.
TEST_F(RestTest, InsertUpsertUpdateDeleteWithRepresentation)
{
    const Headers rep { { "Prefer", "return=representation" } };
    const QString id = owner.userId.left(8) + "-x";
    HttpResult r = client().rest("POST", "/strategies", &owner, libraryRow(id, owner), rep);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["status"], "active");
    EXPECT_FALSE(r.json()[0]["updated_at"].is_null());

    // Minimal return by default: no body.
    r = client().rest("POST", "/strategies", &owner, libraryRow(id + "2", owner));
    EXPECT_EQ(r.status, 201);
    EXPECT_TRUE(r.body.isEmpty());

    Json row = libraryRow(id, owner, 7);
    // The id already exists. Naming it as the conflict target and asking for a merge turns what
    // would be a duplicate key error into an update, still answered with 201.
    r = client().rest("POST", "/strategies?on_conflict=id", &owner, row,
        { { "Prefer", "return=representation,resolution=merge-duplicates" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["version"], 7);

    const QString updatedBefore
        = QString::fromStdString(r.json()[0]["updated_at"].get<std::string>());
    // The version in the filter makes this a compare-and-set: the row changes only while it is
    // still at 7. The body does not send updated_at, so the changed time checked below has to come
    // from the server.
    r = client().rest("PATCH", "/strategies?id=eq." + id + "&version=eq.7", &owner,
        { { "version", 8 }, { "deleted_at", "2026-05-01T00:00:00Z" } }, rep);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    ASSERT_EQ(r.json().size(), 1u);
    EXPECT_EQ(r.json()[0]["version"], 8);
    EXPECT_NE(QString::fromStdString(r.json()[0]["updated_at"].get<std::string>()), updatedBefore);

    // A version-checked update that lost the race changes nothing.
    r = client().rest(
        "PATCH", "/strategies?id=eq." + id + "&version=eq.7", &owner, { { "version", 9 } }, rep);
    // The row is at 8 by now, so the filter matches nothing. That is a success with an empty
    // array, not an error, and a caller has to look at the rows to learn that it lost.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), Json::array());

    r = client().rest("DELETE", "/strategies?id=eq." + id, &owner, nullptr, rep);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json().size(), 1u);
    // Without the representation the same kind of delete answers 204 and no rows. The filter above
    // was an equality, so this second id was not removed with the first.
    r = client().rest("DELETE", "/strategies?id=eq." + id + "2", &owner);
    EXPECT_EQ(r.status, 204);
}

// Both columns together identify a session. The second write repeats them with a new name, and the
// final read expects an array of exactly one row, so a second inserted row would fail it as surely
// as an unchanged name.
TEST_F(RestTest, UpsertOnACompositeKey)
{
    const Headers upsert { { "Prefer", "return=representation,resolution=merge-duplicates" } };
    Json session = { { "user_id", owner.userId.toStdString() }, { "device_id", "dev-1" },
        { "device_name", "first" }, { "status", "active" } };
    HttpResult r = client().rest(
        "POST", "/device_sessions?on_conflict=user_id,device_id", &owner, session, upsert);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    session["device_name"] = "second";
    r = client().rest(
        "POST", "/device_sessions?on_conflict=user_id,device_id", &owner, session, upsert);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    r = client().rest("GET", "/device_sessions?select=device_name&device_id=eq.dev-1", &owner);
    EXPECT_EQ(r.json(), Json::parse(R"([{"device_name":"second"}])"));
}

// Arguments are matched by the names of the JSON keys. A function with a scalar result answers
// with the bare value, such as true, and the two calls expected to return nothing answer 204.
TEST_F(RestTest, FunctionsTakeNamedArguments)
{
    HttpResult r = client().rest(
        "POST", "/rpc/check_handle_available", &owner, { { "p_handle", "fresh_handle" } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json(), true);
    r = client().rest("POST", "/rpc/set_user_handle", &owner, { { "p_handle", "Fresh_Handle" } });
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = client().rest("GET", "/user_profiles?select=handle&user_id=eq." + owner.userId, &owner);
    // The handle was sent as Fresh_Handle and is stored in lower case.
    EXPECT_EQ(r.json(), Json::parse(R"([{"handle":"fresh_handle"}])"));

    r = client().rest("POST", "/rpc/get_server_time", &owner, Json::object());
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.json()["server_time"].is_string());

    r = client().rest("POST", "/rpc/touch_device_session", &owner,
        { { "p_device_id", "d" }, { "p_device_type", "windows" }, { "p_device_name", "n" },
            { "p_device_model", "m" }, { "p_os_version", "o" }, { "p_app_version", "1.0+1" } });
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
}

TEST_F(RestTest, ErrorsCarryTheDatabaseCodeAndStatus)
{
    struct Case {
        QByteArray method;
        QString path;
        Json body;
        int status;
        const char* code;
        const char* messagePart;
    };
    // The id of the fixture's first row, so inserting it again breaks the primary key, while the
    // last case can patch it as its owner.
    const QString existing = owner.userId.left(8) + "-p1";
    // Codes starting with PGRST come from the REST layer, such as an unknown table or function;
    // the others are SQL states. A known function called with a wrong argument name counts as not
    // found, since lookup goes by name and arguments together.
    const Case cases[] = {
        { "POST", "/rpc/no_such_function", Json { { "a", 1 } }, 404, "PGRST202",
            "no_such_function(a)" },
        { "POST", "/rpc/set_user_handle", Json { { "wrong_name", "x" } }, 404, "PGRST202",
            "set_user_handle" },
        { "POST", "/strategies", libraryRow(existing, owner), 409, "23505", "strategies_pkey" },
        { "POST", "/rpc/set_user_handle", Json { { "p_handle", "a!" } }, 400, "P0001",
            "Invalid handle" },
        { "GET", "/no_such_table", nullptr, 404, "PGRST205", "no_such_table" },
        { "GET", "/strategies?nope=eq.1", nullptr, 400, "42703", "nope" },
        { "GET", "/strategies?version=eq.notanumber", nullptr, 400, "22P02", "integer" },
        { "POST", "/strategies", Json { { "id", "q" }, { "no_such_column", 1 } }, 400, "PGRST204",
            "no_such_column" },
        { "PATCH", "/strategies?id=eq." + existing,
            Json { { "user_id", "00000000-0000-0000-0000-000000000001" } }, 403, "42501",
            "row-level security" },
    };
    for (const auto& c : cases) {
        const HttpResult r = client().rest(c.method, c.path, &owner, c.body);
        EXPECT_EQ(r.status, c.status) << c.path.toStdString() << " " << r.body.toStdString();
        if (!c.code) {
            continue;
        }
        const Json j = r.json();
        EXPECT_EQ(j.value("code", ""), c.code) << c.path.toStdString();
        // Only a telling part of the message is compared, so its remaining wording may differ. A
        // missing message reads as an empty string and fails the search.
        EXPECT_NE(j.value("message", "").find(c.messagePart), std::string::npos)
            << r.body.toStdString();
        // All four keys must be present in an error body, though a null value is enough to pass.
        for (const char* key : { "code", "message", "details", "hint" }) {
            EXPECT_TRUE(j.contains(key)) << key;
        }
    }
}

TEST_F(RestTest, RoleErrorsDependOnTheCaller)
{
    // Anonymous requests see nothing and are refused writes with 401; a signed-in caller that
    // breaks a row rule gets 403.
    HttpResult r = client().rest("GET", "/strategies?select=id", nullptr);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), Json::array());
    r = client().rest("POST", "/strategies", nullptr, libraryRow("anon-row", owner));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "42501");
    // The owner is signed in but names another user's id in the row. The SQL state is the same
    // 42501 as for the anonymous insert, and only the caller makes it 403 instead of 401.
    Json foreign = libraryRow("foreign-row", owner);
    foreign["user_id"] = "00000000-0000-0000-0000-000000000001";
    r = client().rest("POST", "/strategies", &owner, foreign);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.json()["code"], "42501");
    r = client().rest(
        "POST", "/rpc/delete_my_account", nullptr, { { "p_unpublish_posts", false } });
    EXPECT_EQ(r.status, 401);
}

TEST(SqlStateStatus, FollowsTheHostedMapping)
{
    struct Case {
        const char* state;
        bool signedIn;
        int status;
    };
    // The status does not follow from the class of the state alone: in class 23, the unique and
    // foreign key violations give 409, but the check violation 23514 gives 400. 42501 is listed
    // twice because its status depends on whether the caller is signed in.
    const Case cases[] = { { "23505", true, 409 }, { "23503", true, 409 }, { "42501", true, 403 },
        { "42501", false, 401 }, { "P0001", true, 400 }, { "22P02", true, 400 },
        { "42883", true, 404 }, { "40001", true, 500 }, { "08006", true, 503 },
        { "23514", true, 400 }, { "57014", true, 500 } };
    for (const auto& c : cases) {
        EXPECT_EQ(standin::statusForSqlState(c.state, c.signedIn), c.status) << c.state;
    }
}

} // namespace
} // namespace velmora::test
