/*
 * Checks, over REST calls, that a link and the two rows mirroring it keep their keys, foreign keys
 * and account boundaries. SetUp signs up two accounts, stores a play for the first and links it,
 * because the link refers to the play and the mirror rows refer to the link. The tests then post
 * bodies from ownedRow and receivedRow, which share that link's id, and read status codes, error
 * codes and stored rows back.
 */
#include "standin/standin_fixture.h"

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// The mirrors of the links a user made and of the live copies a user took.
class ShareMirrorsTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below already use client().
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("sharer"));
        other = client().signUp(uniqueEmail("stranger"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on without
        // a session.
        ASSERT_FALSE(owner.accessToken.isEmpty());
        ASSERT_FALSE(other.accessToken.isEmpty());
        // The first eight characters of the user id tie row ids to this account: "1a2b3c4d" gives
        // "1a2b3c4d-play", "1a2b3c4d-own" and "1a2b3c4d-recv".
        prefix = owner.userId.left(8);
        ASSERT_EQ(client()
                      .rest("POST", "/strategies", &owner, libraryRow(prefix + "-play", owner))
                      .status,
            201);
        // The request sends no share_id, so the created row is asked back through the Prefer
        // header to learn it.
        const HttpResult r = client().rest("POST", "/strategy_shares", &owner,
            { { "strategy_id", (prefix + "-play").toStdString() },
                { "owner_id", owner.userId.toStdString() }, { "encrypted_ssk_share", "c3Nr" },
                { "ssk_share_nonce", "bm9uY2U=" }, { "encrypted_strategy", "YmxvYg==" },
                { "strategy_nonce", "bm9uY2U=" }, { "content_checksum", "abc" } },
            { { "Prefer", "return=representation" } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        // The reply is an array even for one row, hence the [0].
        shareId = r.json()[0]["share_id"].get<std::string>();
    }
    // The link and play come from SetUp, so two calls for one account with different ids still
    // repeat the same user and share pair.
    Json ownedRow(const Account& a, const std::string& id) const
    {
        return { { "id", id }, { "user_id", a.userId.toStdString() }, { "share_id", shareId },
            { "encrypted_ssk", "c3Nr" }, { "ssk_nonce", "bm9uY2U=" },
            { "strategy_id", (prefix + "-play").toStdString() },
            { "created_at", "2026-03-01T10:00:00Z" } };
    }
    // The account may be the link's owner or somebody else; the tests use it both ways.
    Json receivedRow(const Account& a, const std::string& id) const
    {
        return { { "id", id }, { "user_id", a.userId.toStdString() }, { "share_id", shareId },
            { "encrypted_share_key", "a2V5" }, { "share_key_nonce", "bm9uY2U=" },
            { "cached_strategy_id", "copy-1" }, { "import_type", "authenticated" },
            { "imported_at", "2026-03-01T10:00:00Z" }, { "created_at", "2026-03-01T10:00:00Z" } };
    }

    Account owner;
    Account other;
    QString prefix;
    std::string shareId;
};

TEST_F(ShareMirrorsTest, TheLinkHasATwelveCharacterPublicId)
{
    EXPECT_EQ(shareId.size(), 12u);
    for (const char c : shareId) {
        // The cast matters because std::isalnum is undefined for negative char values.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << shareId;
    }
}

// The steps build on each other: the owned and received rows made early are the ones the deletion
// at the end is checked against.
TEST_F(ShareMirrorsTest, CallsAndTheirErrors)
{
    const std::string id = (prefix + "-own").toStdString();
    HttpResult r = client().rest("POST", "/user_owned_shares", &owner, ownedRow(owner, id));
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    // One row per user and share: the client recognises the key's name.
    r = client().rest("POST", "/user_owned_shares", &owner, ownedRow(owner, id + "-2"));
    // The id is new, so it is the repeated user and share pair that clashes.
    EXPECT_EQ(r.status, 409);
    // 23505 is PostgreSQL's code for a unique violation.
    EXPECT_EQ(r.json()["code"], "23505");
    EXPECT_NE(r.json()["message"].get<std::string>().find("user_owned_shares_user_id_share_id_key"),
        std::string::npos);
    // A row for a link that does not exist.
    Json orphan = ownedRow(owner, id + "-3");
    // With a new id and a share id this user has no row for, only the missing link is left to
    // refuse the insert.
    orphan["share_id"] = "AAAAAAAAAAAA";
    r = client().rest("POST", "/user_owned_shares", &owner, orphan);
    EXPECT_EQ(r.status, 409);
    // 23503 is a foreign key violation. Both refusals answer 409, so the code is what tells them
    // apart.
    EXPECT_EQ(r.json()["code"], "23503");

    const std::string rid = (prefix + "-recv").toStdString();
    ASSERT_EQ(
        client().rest("POST", "/user_received_shares", &other, receivedRow(other, rid)).status,
        201);
    r = client().rest("POST", "/user_received_shares", &other, receivedRow(other, rid + "-2"));
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(
        r.json()["message"].get<std::string>().find("user_received_shares_user_id_share_id_key"),
        std::string::npos);

    // The checksum update after a content update, and updated_at kept by the database.
    const Json before
        = client()
              .rest("GET", "/user_owned_shares?id=eq." + QString::fromStdString(id), &owner)
              .json();
    // The body also sends an updated_at from the year 2000. Were it stored, it would sort before
    // the earlier value and the comparison below would fail.
    r = client().rest("PATCH", "/user_owned_shares?id=eq." + QString::fromStdString(id), &owner,
        { { "last_known_checksum", "def" }, { "updated_at", "2000-01-01T00:00:00Z" } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()[0]["last_known_checksum"], "def");
    // Timestamps are compared as text, which works because they run from year to second. Equal
    // values pass too.
    EXPECT_GE(
        r.json()[0]["updated_at"].get<std::string>(), before[0]["updated_at"].get<std::string>());

    // Counters of the link move only through the sharing functions.
    r = client().rest("PATCH", "/strategy_shares?share_id=eq." + QString::fromStdString(shareId),
        &owner, { { "current_views", 1000 } });
    // The caller here is the link's owner, so even ownership does not permit writing the counter;
    // 42501 means insufficient privilege.
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.json()["code"], "42501");

    // Deleting the play ends the link and its owned mirror with it.
    ASSERT_EQ(client().rest("DELETE", "/strategies?id=eq." + prefix + "-play", &owner).status, 204);
    EXPECT_EQ(client().rest("GET", "/user_owned_shares", &owner).json(), Json::array());
    EXPECT_EQ(client().rest("GET", "/strategy_shares", &owner).json(), Json::array());
    // The recipient's row outlives the link it names, unlike the owner's mirror.
    EXPECT_EQ(client().rest("GET", "/user_received_shares", &other).json().size(), 1u);
}

TEST_F(ShareMirrorsTest, NeitherAnotherAccountNorAnAnonymousCallerReachesTheRows)
{
    const std::string id = (prefix + "-own").toStdString();
    ASSERT_EQ(client().rest("POST", "/user_owned_shares", &owner, ownedRow(owner, id)).status, 201);
    const std::string rid = (prefix + "-recv").toStdString();
    // The received row belongs to the owner as well, so both intruders below are strangers to
    // every row tested.
    ASSERT_EQ(
        client().rest("POST", "/user_received_shares", &owner, receivedRow(owner, rid)).status,
        201);
    struct Case {
        const char* table;
        std::string id;
        // A null row means that no insert is tried for this table.
        Json row;
        Json change;
    };
    const Case cases[] = {
        { "strategy_shares", shareId, Json(), { { "allow_copying", false } } },
        { "user_owned_shares", id, ownedRow(owner, id), { { "last_known_checksum", "x" } } },
        { "user_received_shares", rid, receivedRow(owner, rid), { { "cached_strategy_id", "x" } } },
    };
    const Headers rep { { "Prefer", "return=representation" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        // Links are filtered by share_id, the mirrors by id, as in "id=eq.1a2b3c4d-own". The
        // std::string makes the comparison one of text, not of pointers.
        const QString filter
            = QString(c.table == std::string("strategy_shares") ? "share_id" : "id") + "=eq."
            + QString::fromStdString(c.id);
        const Json before = client().rest("GET", "/" + table + "?" + filter, &owner).json();
        // Without this check, an empty result before and after would compare equal and prove
        // nothing.
        ASSERT_EQ(before.size(), 1u);
        // The casts give both list elements one type; a null account stands for the anonymous
        // caller.
        for (const Account* intruder :
            { static_cast<const Account*>(&other), static_cast<const Account*>(nullptr) }) {
            SCOPED_TRACE(intruder ? "second account" : "anonymous");
            HttpResult r = client().rest("GET", "/" + table, intruder);
            EXPECT_TRUE(r.status == 401 || r.json() == Json::array()) << r.body.toStdString();
            // The Prefer header makes the reply list the rows changed, so an empty array shows
            // that none were.
            r = client().rest("PATCH", "/" + table + "?" + filter, intruder, c.change, rep);
            EXPECT_TRUE(r.status == 401 || r.json() == Json::array()) << r.body.toStdString();
            r = client().rest("DELETE", "/" + table + "?" + filter, intruder, nullptr, rep);
            EXPECT_TRUE(r.status == 401 || r.json() == Json::array()) << r.body.toStdString();
            if (!c.row.is_null()) {
                r = client().rest("POST", "/" + table, intruder, c.row);
                // 409 is accepted too, because the posted row repeats an id and a user and share
                // pair already stored.
                EXPECT_TRUE(r.status == 401 || r.status == 403 || r.status == 409) << r.status;
            }
        }
        // Comparing the full row catches a change that the replies did not show.
        EXPECT_EQ(client().rest("GET", "/" + table + "?" + filter, &owner).json(), before);
    }
}

} // namespace
} // namespace velmora::test
