/*
 * Follows live links through the REST tables and the /rpc functions that count views, hand out
 * content, report status and checksum, replace content and log access. SetUp stores one play for
 * the owner, makeShare links it, and call runs a function as a given account or, with a null
 * account, without a session. What a function did is then checked through ownerRow, which reads
 * the stored link as its owner. Whether a link serves depends on its own columns, on the play's
 * deleted_at and, at the view limit, on who is calling, so the tests set these up before they
 * read.
 */
#include "standin/standin_fixture.h"

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// Live links as their owner, a signed-in recipient and a caller without a session meet them.
class SharingTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("linker"));
        other = client().signUp(uniqueEmail("recipient"));
        ASSERT_FALSE(owner.accessToken.isEmpty());
        ASSERT_FALSE(other.accessToken.isEmpty());
        // The play's id starts with part of the owner's user id, which ties it to this run's
        // account.
        play = owner.userId.left(8) + "-shared";
        ASSERT_EQ(
            client().rest("POST", "/strategies", &owner, libraryRow(play, owner)).status, 201);
    }

    // A new link on the owner's play; extra columns (expiry, view limit) as given.
    std::string makeShare(const Json& extra = Json::object())
    {
        Json row = { { "strategy_id", play.toStdString() },
            { "owner_id", owner.userId.toStdString() }, { "encrypted_ssk_share", "c3Nr" },
            { "ssk_share_nonce", "bm9uY2U=" }, { "encrypted_strategy", "YmxvYg==" },
            { "strategy_nonce", "bm9uY2U=" }, { "content_checksum", "sum-1" } };
        // Keys in extra are added or replace those above, so { "max_views": 2 } yields the
        // standard link with a limit of two.
        row.update(extra);
        const HttpResult r = client().rest(
            "POST", "/strategy_shares", &owner, row, { { "Prefer", "return=representation" } });
        // EXPECT is used since ASSERT macros return without a value and cannot stand in a function
        // that returns a string.
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        // A failed insert gives an empty id, so the caller goes on and its own checks fail too.
        return r.status == 201 ? r.json()[0]["share_id"].get<std::string>() : std::string();
    }

    // The function name becomes the path, so "get_share_data" is posted to "/rpc/get_share_data".
    HttpResult call(const char* function, const Json& arguments, const Account* as)
    {
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, arguments);
    }
    Json shareArgs(const std::string& shareId) const { return { { "p_share_id", shareId } }; }
    // The link must exist, as the first element of the reply is taken without a check.
    Json ownerRow(const std::string& shareId)
    {
        return client()
            .rest("GET", "/strategy_shares?share_id=eq." + QString::fromStdString(shareId), &owner)
            .json()[0];
    }

    Account owner;
    Account other;
    QString play;
};

TEST_F(SharingTest, ALinkServesCallersWithAndWithoutASession)
{
    const std::string id = makeShare();
    for (const Account* reader :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&other) }) {
        SCOPED_TRACE(reader ? "signed in" : "no session");
        // The view is counted before the content is read, the order a reader of a link follows in
        // these tests.
        HttpResult r = call("increment_share_views", shareArgs(id), reader);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(r.json(), true);
        r = call("get_share_data", shareArgs(id), reader);
        ASSERT_EQ(r.status, 200);
        ASSERT_EQ(r.json().size(), 1u);
        EXPECT_EQ(r.json()[0]["encrypted_ssk_share"], "c3Nr");
        EXPECT_EQ(r.json()[0]["encrypted_strategy"], "YmxvYg==");
        // makeShare sends neither flag, so these two values are the backend's defaults.
        EXPECT_EQ(r.json()[0]["allow_copying"], true);
        EXPECT_EQ(r.json()[0]["allow_editing"], false);
        r = call("get_share_checksum", shareArgs(id), reader);
        ASSERT_EQ(r.json().size(), 1u);
        // The whole object is compared, so an extra or missing field fails as well as a wrong
        // value.
        EXPECT_EQ(r.json()[0], Json::parse(R"({"checksum":"sum-1","is_valid":true,
            "is_revoked":false,"is_expired":false,"is_paused":false})"));
        r = call("get_share_status", shareArgs(id), reader);
        ASSERT_EQ(r.json().size(), 1u);
        EXPECT_TRUE(r.json()[0]["revoked_at"].is_null());
        EXPECT_TRUE(r.json()[0]["paused_at"].is_null());
    }
    // Two readers with one increment each make 2; the three get functions called in between add
    // nothing.
    EXPECT_EQ(ownerRow(id)["current_views"], 2);
    EXPECT_FALSE(ownerRow(id)["last_accessed_at"].is_null());
    // A link nobody made.
    for (const char* function : { "get_share_data", "get_share_status", "get_share_checksum" }) {
        EXPECT_EQ(call(function, shareArgs("AAAAAAAAAAAA"), nullptr).json(), Json::array())
            << function;
    }
    // Counting a view on an unknown link answers false, where the reading functions answer with an
    // empty array.
    EXPECT_EQ(call("increment_share_views", shareArgs("AAAAAAAAAAAA"), nullptr).json(), false);
}

TEST_F(SharingTest, ContentOnlyWhileTheLinkServes)
{
    struct Case {
        const char* name;
        Json columns; // set by the owner before the reads
        // Pausing is done on the play, through deleted_at, and not on the link's own columns.
        bool pausePlay;
        Json checksum; // is_valid, is_revoked, is_expired, is_paused
    };
    const Case cases[] = {
        { "revoked", { { "revoked_at", "2026-01-01T00:00:00Z" } }, false,
            { false, true, false, false } },
        { "expired", { { "expires_at", "2020-01-01T00:00:00Z" } }, false,
            { false, false, true, false } },
        { "paused", Json::object(), true, { false, false, false, true } },
        { "revoked and paused", { { "revoked_at", "2026-01-01T00:00:00Z" } }, true,
            { false, true, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one play, so each sets deleted_at anew. The null clears a mark left by
        // an earlier case, and "revoked and paused" sets it again.
        ASSERT_EQ(client()
                      .rest("PATCH", "/strategies?id=eq." + play, &owner,
                          { { "deleted_at", c.pausePlay ? Json("2026-02-01T00:00:00Z") : Json() } })
                      .status,
            204);
        // A new link for each case starts its counters at zero, which the checks at the end rely
        // on.
        const std::string id = makeShare();
        // The "paused" case changes no link column, so there is nothing to patch.
        if (!c.columns.empty()) {
            ASSERT_EQ(
                client()
                    .rest("PATCH", "/strategy_shares?share_id=eq." + QString::fromStdString(id),
                        &owner, c.columns)
                    .status,
                204);
        }
        EXPECT_EQ(call("increment_share_views", shareArgs(id), nullptr).json(), false);
        EXPECT_EQ(call("get_share_data", shareArgs(id), nullptr).json(), Json::array());
        // Having a session does not open a link that has stopped serving.
        EXPECT_EQ(call("get_share_data", shareArgs(id), &other).json(), Json::array());
        const Json sum = call("get_share_checksum", shareArgs(id), &other).json()[0];
        // The four flags are put in the order of Case::checksum. A revoked link gives false, true,
        // false, false, and one both revoked and paused reports both reasons.
        EXPECT_EQ(Json::array(
                      { sum["is_valid"], sum["is_revoked"], sum["is_expired"], sum["is_paused"] }),
            c.checksum);
        const Json status = call("get_share_status", shareArgs(id), nullptr).json()[0];
        // paused_at is null exactly when the play is not paused; in the "paused" case both sides
        // are false.
        EXPECT_EQ(status["paused_at"].is_null(), !c.pausePlay);
        EXPECT_EQ(status["is_paused"], c.pausePlay);
        const Json row = ownerRow(id);
        // The refused increment left the view counter alone.
        EXPECT_EQ(row["current_views"], 0);
        // Taken together, the calls above leave one hit on the expired link and none on the
        // revoked or paused ones.
        EXPECT_EQ(row["expired_hits"], std::string(c.name) == "expired" ? 1 : 0);
    }
}

TEST_F(SharingTest, TheViewThatReachesTheLimitIsServedToItsReaderOnly)
{
    // With a limit of 2 the counter goes from 0 to 1 for the owner and to 2 for the second
    // account, and both views are granted.
    const std::string id = makeShare({ { "max_views", 2 } });
    EXPECT_EQ(call("increment_share_views", shareArgs(id), &owner).json(), true);
    EXPECT_EQ(call("increment_share_views", shareArgs(id), &other).json(), true);
    // The counter already stands at the limit here, yet the account whose view reached it still
    // gets the content.
    EXPECT_EQ(call("get_share_data", shareArgs(id), &other).json().size(), 1u);
    // A third reader is refused and may not read the content either.
    EXPECT_EQ(call("increment_share_views", shareArgs(id), nullptr).json(), false);
    EXPECT_EQ(call("get_share_data", shareArgs(id), nullptr).json(), Json::array());
    const Json status = call("get_share_status", shareArgs(id), nullptr).json()[0];
    EXPECT_EQ(status["max_views"], 2);
    // The refused third view was not counted, so the counter stops at the limit.
    EXPECT_EQ(status["current_views"], 2);
    EXPECT_EQ(call("get_share_checksum", shareArgs(id), nullptr).json()[0]["is_valid"], false);
}

TEST_F(SharingTest, OnlyTheOwnerReplacesTheContent)
{
    const std::string id = makeShare();
    const Json update = { { "p_share_id", id }, { "p_encrypted_strategy", "bmV3" },
        { "p_strategy_nonce", "bm9uY2Uy" }, { "p_content_checksum", "sum-2" } };
    // A signed-in stranger gets a plain false, while a caller without a session is stopped with
    // 401 and an error code.
    EXPECT_EQ(call("update_share_content", update, &other).json(), false);
    HttpResult r = call("update_share_content", update, nullptr);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "42501");
    // Read between the refusals and the owner's update, this shows that neither refused call
    // changed the link.
    EXPECT_EQ(ownerRow(id)["content_checksum"], "sum-1");
    EXPECT_EQ(call("update_share_content", update, &owner).json(), true);
    const Json row = ownerRow(id);
    EXPECT_EQ(row["encrypted_strategy"], "bmV3");
    EXPECT_EQ(row["strategy_nonce"], "bm9uY2Uy");
    EXPECT_EQ(row["encrypted_ssk_share"], "c3Nr"); // old links still open the new content
    EXPECT_EQ(call("get_share_checksum", shareArgs(id), nullptr).json()[0]["checksum"], "sum-2");
    Json gone = update;
    gone["p_share_id"] = "AAAAAAAAAAAA";
    // An unknown link gives the owner the same false that a stranger gets for an existing one.
    EXPECT_EQ(call("update_share_content", gone, &owner).json(), false);

    // A link is made only for the maker's own play, which must be on the backend.
    Json row2 = { { "strategy_id", play.toStdString() }, { "owner_id", other.userId.toStdString() },
        { "encrypted_ssk_share", "c3Nr" }, { "ssk_share_nonce", "bg==" },
        { "encrypted_strategy", "YQ==" }, { "strategy_nonce", "bg==" } };
    // The caller names itself as owner_id, but the play belongs to the first account, so the
    // answer is a refusal of permission.
    r = client().rest("POST", "/strategy_shares", &other, row2);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.json()["code"], "42501");
    // Now owner and caller agree and the play id is the one thing wrong, so the foreign key
    // answers with 409 and 23503.
    row2["owner_id"] = owner.userId.toStdString();
    row2["strategy_id"] = "never-synced";
    r = client().rest("POST", "/strategy_shares", &owner, row2);
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    EXPECT_EQ(r.json()["code"], "23503");
}

// A play the caller may not see is refused as another account's, not as an unsynced one.
TEST_F(SharingTest, ALinkOfAnotherAccountsPlayIsRefusedBeforeTheForeignKey)
{
    const Json row
        = { { "strategy_id", play.toStdString() }, { "owner_id", other.userId.toStdString() },
              { "encrypted_ssk_share", "c3Nr" }, { "ssk_share_nonce", "bg==" },
              { "encrypted_strategy", "YQ==" }, { "strategy_nonce", "bg==" } };
    const HttpResult r = client().rest("POST", "/strategy_shares", &other, row);
    // The play does exist, so a foreign key check alone would have let this row through; 403 comes
    // from the rule on whose play it is.
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_EQ(r.json()["code"], "42501");
}

// At its view limit a link keeps serving the accounts that keep a live copy of it, and only them.
TEST_F(SharingTest, AtItsLimitALinkServesTheAccountsKeepingALiveCopy)
{
    // A single view exhausts this link, so all reads in the loop below happen at the limit.
    const std::string id = makeShare({ { "max_views", 1 } });
    // The owner's view reaches the limit; the keeper below is not that reader.
    EXPECT_EQ(call("increment_share_views", shareArgs(id), &owner).json(), true);
    const Json received = { { "id", other.userId.left(8).toStdString() + "-copy" },
        { "user_id", other.userId.toStdString() }, { "share_id", id },
        { "encrypted_share_key", "a2V5" }, { "share_key_nonce", "bm9uY2U=" },
        { "cached_strategy_id", "strategy_copy" } };
    // This row is what makes the second account a keeper. It has to be stored before the loop, and
    // storing it succeeds although the limit is reached.
    ASSERT_EQ(client().rest("POST", "/user_received_shares", &other, received).status, 201);
    // The third account has a session but no received row, which shows that signing in alone is
    // not enough.
    const Account third = client().signUp(uniqueEmail("late"));
    struct Case {
        const char* who;
        const Account* as;
        bool serves;
    };
    for (const Case& c : { Case { "keeper", &other, true }, Case { "no session", nullptr, false },
             Case { "another account", &third, false } }) {
        SCOPED_TRACE(c.who);
        // is_valid differs by caller for the same link at the same moment, and the content below
        // follows it: one row for the keeper, none for the others.
        EXPECT_EQ(call("get_share_checksum", shareArgs(id), c.as).json()[0]["is_valid"], c.serves);
        EXPECT_EQ(call("get_share_data", shareArgs(id), c.as).json().size(), c.serves ? 1u : 0u);
    }
    // A counted view is still refused: the limit holds for new readers.
    EXPECT_EQ(call("increment_share_views", shareArgs(id), &third).json(), false);
}

TEST_F(SharingTest, TheAccessLogRecordsTheCallerAndIsReadByTheOwner)
{
    const std::string id = makeShare();
    struct Case {
        const Account* as;
        // The id sent as the accessor, which may differ from the account making the call; null
        // names nobody.
        Json accessor;
        const char* type;
        int status;
    };
    // The first three calls are accepted. The others fail for different reasons: a signed-in
    // caller naming another account gets 403, a caller without a session naming an account gets
    // 401, and the access type "download" gets 400.
    const Case cases[] = {
        { nullptr, nullptr, "view", 204 },
        { &other, other.userId.toStdString(), "view", 204 },
        { &other, other.userId.toStdString(), "import", 204 },
        { &other, owner.userId.toStdString(), "view", 403 }, // naming somebody else
        { nullptr, other.userId.toStdString(), "view", 401 },
        { &other, nullptr, "download", 400 },
    };
    for (const Case& c : cases) {
        const HttpResult r = call("log_share_access",
            { { "p_share_id", id }, { "p_accessor_id", c.accessor }, { "p_access_type", c.type },
                { "p_device_type", "app" } },
            c.as);
        EXPECT_EQ(r.status, c.status) << c.type << " " << r.body.toStdString();
    }
    const HttpResult log = client().rest("GET",
        "/share_access_log?share_id=eq." + QString::fromStdString(id) + "&order=accessed_at.desc",
        &owner);
    ASSERT_EQ(log.status, 200);
    // Six calls were made and three accepted, so a refused call leaves no entry behind.
    ASSERT_EQ(log.json().size(), 3u);
    int anonymous = 0;
    for (const auto& entry : log.json()) {
        // The bool adds 1 for an entry without an accessor, which the first case alone produces.
        anonymous += entry["accessor_id"].is_null();
        EXPECT_EQ(entry["accessor_device_type"], "app");
    }
    EXPECT_EQ(anonymous, 1);
    // Of the three entries one is an import, so the two views did not raise import_count.
    EXPECT_EQ(ownerRow(id)["import_count"], 1);
    // Two of the entries name this account as accessor, but it still cannot read them, since the
    // link is not its own.
    EXPECT_EQ(client().rest("GET", "/share_access_log", &other).json(), Json::array());
    // A direct insert is refused for the account whose calls to log_share_access were accepted
    // above.
    EXPECT_EQ(
        client().rest("POST", "/share_access_log", &other, { { "share_id", id } }).status, 403);
}

TEST_F(SharingTest, TheOwnersListEmbedsThePlaysDeletionTime)
{
    const std::string first = makeShare();
    // Setting deleted_at keeps the play's row, so the list can still embed it and show the time.
    ASSERT_EQ(client()
                  .rest("PATCH", "/strategies?id=eq." + play, &owner,
                      { { "deleted_at", "2026-02-01T00:00:00Z" } })
                  .status,
        204);
    // In the select, "play:strategies(deleted_at)" embeds the related play under the name "play"
    // with just that column.
    HttpResult r = client().rest("GET",
        "/strategy_shares?select=id,share_id,revoked_at,play:strategies(deleted_at)&owner_id=eq."
            + owner.userId + "&order=created_at.desc",
        &owner);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    ASSERT_EQ(r.json().size(), 1u);
    EXPECT_EQ(r.json()[0]["share_id"], first);
    // A link has one play, so the embedded value is an object; a play's links, further down, come
    // as an array.
    ASSERT_TRUE(r.json()[0]["play"].is_object());
    EXPECT_EQ(r.json()[0]["play"].size(), 1u);
    EXPECT_FALSE(r.json()[0]["play"]["deleted_at"].is_null());
    // The other direction: a play with its links, each link with its play again.
    r = client().rest("GET",
        "/strategies?select=id,strategy_shares(share_id,strategies(id))&id=eq." + play, &owner);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The expected value is an array with one link, holding its share_id and a nested "strategies"
    // object that carries the play's id.
    EXPECT_EQ(r.json()[0]["strategy_shares"],
        Json::array(
            { { { "share_id", first }, { "strategies", { { "id", play.toStdString() } } } } }));
    // Names that relate nothing, or tables that are not there.
    for (const char* select :
        { "id,user_profiles(*)", "id,nowhere(*)", "id,strategies!nokey(*)" }) {
        // The last select puts a hint after the "!" that matches no relationship, so it fails
        // although the two tables are related.
        r = client().rest("GET", QStringLiteral("/strategy_shares?select=") + select, &owner);
        EXPECT_EQ(r.status, 400) << select;
        // PGRST200 is PostgREST's code for a relationship it cannot find.
        EXPECT_EQ(r.json()["code"], "PGRST200") << select;
    }
    // Embedded rows keep their own rules: another account's play is never embedded.
    r = client().rest("GET", "/strategy_shares?select=share_id,play:strategies(id)", &other);
    // The list is empty as a whole: the second account gets no link row that a play could be
    // embedded in.
    EXPECT_EQ(r.json(), Json::array());
}

} // namespace
} // namespace velmora::test
