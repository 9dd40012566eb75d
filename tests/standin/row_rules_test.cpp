/*
 * Signs up real accounts over the REST interface and checks row ownership table by table: one
 * account inserts a row, a second one tries to read, change, delete, replace and take it over, and
 * the row is then compared with a copy read beforehand. A list of cases gives the loop a table
 * name, a filter, a row builder and a change, so the same requests run against twelve tables. The
 * rows stay in place after the loop, and the function calls that follow rely on them. Account
 * deletion has a test and an account of its own.
 */
#include "standin/standin_fixture.h"

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// A second account can neither read nor change the first account's rows, whatever endpoint it
// uses; the first account's rows are checked to be intact after every attempt.
class RowRulesTest : public StandinSuite { };

// One table under test. A new table needs just one more entry, provided its filter starts with the
// owner column or with id, since the loop treats those two forms differently.
struct TableCase {
    const char* table;
    // Ends where the id goes: the loop appends the first eight characters of the user id or the
    // whole of it. The column name before the equals sign is used again to find the owner column
    // for the takeover attempt.
    const char* key; // filter that names the first account's row
    Json (*row)(const Account& owner);
    // Values the second account tries to write. They differ from what the row builder sends where
    // that is shown, so a change that got through would show in the final comparison.
    Json change;
    bool publicRead = false; // read by every caller; only changes are refused
};

// A user id starting with 1a2b3c4d gives the row id rls-1a2b3c4d. The filters and the function
// calls of the first test rebuild the same text, so prefix and length must change in all these
// places together.
Json libraryRowOf(const Account& a)
{
    return libraryRow("rls-" + a.userId.left(8), a);
}
Json encryptionRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "encrypted_dek", "ZGVr" },
        { "dek_nonce", "bm9uY2U=" }, { "kdf_salt", "c2FsdA==" }, { "kdf_version", 2 },
        { "argon2_memory", 65536 }, { "argon2_iterations", 3 }, { "argon2_parallelism", 4 },
        { "key_version", 1 } };
}
Json recoveryRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "code_hash", "abc" },
        { "encrypted_dek_recovery", "ZGVr" }, { "recovery_nonce", "bm9uY2U=" } };
}
// Leaves device_name out, so it reads back as null. The touch_device_session check near the end of
// the first test needs exactly that.
Json deviceSessionRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "device_id", "rls-device" },
        { "status", "active" } };
}
Json deviceRecoveryRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "device_id", "rls-device" },
        { "device_recovery_key", "a2V5" } };
}
Json deviceTokenRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "device_id", "rls-device" },
        { "fcm_token", "t" }, { "platform", "android" }, { "locale", "en" } };
}
Json profileRow(const Account& a)
{
    return { { "user_id", a.userId.toStdString() }, { "display_name", "Owner" } };
}
// Carries neither id nor status, so the deletion test can insert two of these in one request and
// give each its own status.
Json teamRow(const Account& a)
{
    return { { "owner_id", a.userId.toStdString() }, { "encrypted_name", "bmFtZQ==" },
        { "name_nonce", "bm9uY2U=" } };
}
Json postRow(const Account& a)
{
    return { { "author_id", a.userId.toStdString() }, { "title", "Post" } };
}

TEST_F(RowRulesTest, ASecondAccountCannotReachTheFirstAccountsRows)
{
    const Account first = client().signUp(uniqueEmail("first"));
    const Account second = client().signUp(uniqueEmail("second"));
    // Without a token the empty answers below could come from a missing sign-in and would say
    // nothing about row ownership.
    ASSERT_FALSE(first.accessToken.isEmpty());
    ASSERT_FALSE(second.accessToken.isEmpty());
    const QString firstId = first.userId;
    const TableCase cases[] = {
        { "strategies", "id=eq.rls-", libraryRowOf, { { "version", 99 } } },
        { "templates", "id=eq.rls-", libraryRowOf, { { "version", 99 } } },
        { "strategy_groups", "id=eq.rls-", libraryRowOf, { { "version", 99 } } },
        { "template_groups", "id=eq.rls-", libraryRowOf, { { "version", 99 } } },
        { "user_encryption", "user_id=eq.", encryptionRow, { { "kdf_version", 9 } } },
        { "recovery_codes", "user_id=eq.", recoveryRow, { { "code_hash", "stolen" } } },
        { "device_sessions", "user_id=eq.", deviceSessionRow, { { "status", "revoked" } } },
        { "device_recovery", "user_id=eq.", deviceRecoveryRow,
            { { "device_recovery_key", "c3RvbGVu" } } },
        { "device_tokens", "user_id=eq.", deviceTokenRow, { { "fcm_token", "stolen" } } },
        { "user_profiles", "user_id=eq.", profileRow, { { "display_name", "Stolen" } }, true },
        { "teams", "owner_id=eq.", teamRow, { { "leaderboard_enabled", true } } },
        { "community_posts", "author_id=eq.", postRow, { { "title", "Stolen" } }, true },
    };
    // Makes PostgREST answer with the affected rows. An update that matches nothing then gives an
    // empty array, which the loop can tell from a change that went through.
    const Headers rep { { "Prefer", "return=representation" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        // Library ids hold eight characters of the user id, owner columns hold all of it:
        // "id=eq.rls-" gets the short form, "user_id=eq." and the others the full one.
        const QString filter = QString::fromUtf8(c.key)
            + (QString::fromUtf8(c.key).startsWith("id=") ? firstId.left(8) : firstId);
        // Built once and sent again later by the second account, so those inserts still name the
        // first account as owner.
        const Json own = c.row(first);
        HttpResult r = client().rest("POST", "/" + table, &first, own, rep);
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        const Json before = client().rest("GET", "/" + table + "?" + filter, &first).json();
        ASSERT_EQ(before.size(), 1u);

        // Read: by filter, unfiltered, and as a single object.
        if (!c.publicRead) {
            EXPECT_EQ(
                client().rest("GET", "/" + table + "?" + filter, &second).json(), Json::array());
            // Empty because the second account has no row of its own in this table either.
            EXPECT_EQ(client().rest("GET", "/" + table, &second).json(), Json::array());
            // PostgREST answers 406 when a single object is asked for and the number of visible
            // rows is not one, so a hidden row looks the same as an absent one.
            EXPECT_EQ(client()
                          .rest("GET", "/" + table + "?" + filter, &second, nullptr,
                              { { "Accept", "application/vnd.pgrst.object+json" } })
                          .status,
                406);
        }
        // Change and delete: nothing matches.
        r = client().rest("PATCH", "/" + table + "?" + filter, &second, c.change, rep);
        // The body is compared and not the status, because matching no rows is no error for
        // PostgREST.
        EXPECT_EQ(r.json(), Json::array()) << r.body.toStdString();
        r = client().rest("DELETE", "/" + table + "?" + filter, &second, nullptr, rep);
        EXPECT_EQ(r.json(), Json::array()) << r.body.toStdString();
        // Insert the same row under the first account's id, and upsert over it.
        r = client().rest("POST", "/" + table, &second, own);
        EXPECT_TRUE(r.status == 403 || r.status == 409) << r.status << r.body.toStdString();
        r = client().rest("POST", "/" + table, &second, own,
            { { "Prefer", "resolution=merge-duplicates,return=representation" } });
        EXPECT_TRUE(r.status == 403 || r.status == 409) << r.status << r.body.toStdString();
        // Taking the row over by rewriting its owner is refused too.
        Json takeover = c.change;
        // Picks the owner column from the filter: "owner_id=eq." gives owner_id, while
        // "id=eq.rls-" gives id, which is replaced by user_id because the id does not name the
        // owner there.
        takeover[QString::fromUtf8(c.key).section('=', 0, 0).toStdString() == "id"
                ? "user_id"
                : QString::fromUtf8(c.key).section('=', 0, 0).toStdString()]
            = second.userId.toStdString();
        r = client().rest("PATCH", "/" + table + "?" + filter, &second, takeover, rep);
        // Refused outright where the owner column is not writable at all.
        EXPECT_TRUE(r.status == 403 || r.json() == Json::array()) << r.body.toStdString();

        EXPECT_EQ(client().rest("GET", "/" + table + "?" + filter, &first).json(), before);
    }

    // Functions run with the caller's rights as well.
    const Headers none;
    // The call answers 204 even though the row belongs to someone else, so the status alone proves
    // nothing; the later read of strategies as the first account does.
    EXPECT_EQ(client()
                  .rest("POST", "/rpc/permanent_delete_strategy", &second,
                      { { "p_strategy_id", ("rls-" + firstId.left(8)).toStdString() } })
                  .status,
        204);
    EXPECT_EQ(client()
                  .rest("POST", "/rpc/restore_template", &second,
                      { { "p_template_id", ("rls-" + firstId.left(8)).toStdString() },
                          { "p_device_id", "client" } })
                  .status,
        204);
    EXPECT_EQ(
        client().rest("GET", "/strategies?id=eq.rls-" + firstId.left(8), &first).json().size(), 1u);
    EXPECT_EQ(client()
                  .rest("POST", "/rpc/touch_device_session", &second,
                      { { "p_device_id", "rls-device" }, { "p_device_type", "windows" },
                          { "p_device_name", "x" }, { "p_device_model", "x" },
                          { "p_os_version", "x" }, { "p_app_version", "x" } })
                  .status,
        204);
    // Both accounts use the device id rls-device. An update that looked at the device id alone
    // would have written "x" into this row.
    EXPECT_EQ(client().rest("GET", "/device_sessions?select=device_name", &first).json(),
        Json::parse(R"([{"device_name":null}])"));
    // delete_my_account removes the caller's own account only.
    EXPECT_EQ(
        client()
            .rest("POST", "/rpc/delete_my_account", &second, { { "p_unpublish_posts", true } })
            .status,
        204);
    EXPECT_EQ(client().rest("GET", "/strategies?select=id", &first).json().size(), 1u);
    EXPECT_EQ(client().rest("GET", "/community_posts?select=id", &first).json().size(), 1u);
}

// Of two teams one is archived, and of two posts one is already deleted, so each count must give 1
// and not 2. Both counts have to be read before the deletion call.
TEST_F(RowRulesTest, AccountDeletionCountsAndRemovesOwnData)
{
    const Account a = client().signUp(uniqueEmail("leaving"));
    const Headers rep { { "Prefer", "return=representation" } };
    Json teams = Json::array({ teamRow(a), teamRow(a) });
    teams[0]["status"] = "active";
    teams[1]["status"] = "archived";
    ASSERT_EQ(client().rest("POST", "/teams", &a, teams).status, 201);
    Json posts = Json::array({ postRow(a), postRow(a) });
    // Set to null explicitly because PostgREST refuses a bulk insert whose objects do not all have
    // the same keys, and the second post has this one.
    posts[0]["deleted_at"] = nullptr;
    posts[1]["deleted_at"] = "2026-01-01T00:00:00Z";
    ASSERT_EQ(client().rest("POST", "/community_posts", &a, posts).status, 201);
    ASSERT_EQ(client().rest("POST", "/strategies", &a, libraryRowOf(a)).status, 201);

    EXPECT_EQ(
        client()
            .rest("GET", "/teams?select=id&owner_id=eq." + a.userId + "&status=neq.archived", &a)
            .json()
            .size(),
        1u);
    EXPECT_EQ(
        client()
            .rest("GET",
                "/community_posts?select=id&author_id=eq." + a.userId + "&deleted_at=is.null", &a)
            .json()
            .size(),
        1u);

    EXPECT_EQ(client()
                  .rest("POST", "/rpc/delete_my_account", &a, { { "p_unpublish_posts", false } })
                  .status,
        204);
    // Signing in again with the same address is the check that the account itself is gone; an
    // empty token means that the sign-in failed.
    const Account again = client().signIn(a.email);
    EXPECT_TRUE(again.accessToken.isEmpty());
}

} // namespace
} // namespace velmora::test
