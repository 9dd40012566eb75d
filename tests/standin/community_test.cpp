#include "standin/standin_fixture.h"

#include <QUuid>

#include <tuple>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

class CommunityTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        author = client().signUp(uniqueEmail("author"));
        reader = client().signUp(uniqueEmail("reader"));
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // missing session.
        ASSERT_FALSE(author.accessToken.isEmpty());
        ASSERT_FALSE(reader.accessToken.isEmpty());
        for (const Account* a : { &author, &reader }) {
            // Built from the start of the user id, so the two accounts get different handles. The
            // "h" in front makes the handle begin with a letter.
            const std::string handle = "h" + a->userId.left(8).toStdString();
            ASSERT_EQ(
                client().rest("POST", "/rpc/set_user_handle", a, { { "p_handle", handle } }).status,
                204);
        }
        // Has to follow the same rule as in the loop above, since the tests compare these values
        // with the handles the server returns.
        authorHandle = "h" + author.userId.left(8).toStdString();
        readerHandle = "h" + reader.userId.left(8).toStdString();
    }
    std::string publish(const Json& tags = Json::array({ "press", "rugby" }))
    {
        // The caller chooses the id, so it is known without reading the reply. The form without
        // braces is the one that replies are compared with.
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        const HttpResult r = client().rest("POST", "/community_posts", &author,
            { { "id", id }, { "author_id", author.userId.toStdString() },
                { "author_display_name", "Coach A" }, { "author_handle", authorHandle },
                { "content_type", "strategy" }, { "activity_id", "rugby" }, { "title", "Press" },
                { "strategy_data", "{}" }, { "tags", tags } });
        // ASSERT can only be used in functions that return void, so a failed publish is recorded
        // here and the id is returned all the same.
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return id;
    }
    // Runs a database function by name. Passing nullptr for the account makes the call without a
    // session.
    HttpResult call(const char* function, const Json& arguments, const Account* as)
    {
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, arguments);
    }
    void moderate(const std::string& id, const char* state)
    {
        // Goes through SQL because an author's own PATCH of moderation_state is refused, as the
        // first test checks. The state and the id are put into the statement as they are, so they
        // must not contain a quote.
        const HttpResult r = client().control("POST", "/sql",
            { { "sql",
                std::string("UPDATE public.community_posts SET moderation_state = '") + state
                    + "', moderation_reason = 'seeded' WHERE id = '" + id + "'" } });
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }

    // Replaced in SetUp for each test, so a filter on the author's id finds only posts made by
    // that test.
    Account author;
    Account reader;
    std::string authorHandle;
    std::string readerHandle;
};

TEST_F(CommunityTest, VisiblePostsForEveryCallerAuthorsSeeTheirOwnInAnyState)
{
    const std::string shown = publish();
    const std::string hidden = publish();
    moderate(hidden, "hidden");
    const QString columns = "select=id,title,tags,view_count,author_handle";
    // The casts give both list elements the same type. A bare nullptr next to &reader would leave
    // the loop's list without a single element type.
    for (const Account* caller :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&reader) }) {
        SCOPED_TRACE(caller ? "signed in" : "no session");
        const HttpResult r = client().rest(
            "GET", "/community_posts?" + columns + "&author_id=eq." + author.userId, caller);
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(r.json().size(), 1u);
        EXPECT_EQ(r.json()[0]["id"], shown);
    }
    // The author gets both posts back. Sorting by state puts "hidden" ahead of "visible", so
    // element 0 is the moderated post.
    const HttpResult own = client().rest("GET",
        "/community_posts?select=id,moderation_state,moderation_reason&author_id=eq."
            + author.userId + "&order=moderation_state.asc",
        &author);
    ASSERT_EQ(own.json().size(), 2u);
    EXPECT_EQ(own.json()[0]["moderation_state"], "hidden");
    EXPECT_EQ(own.json()[0]["moderation_reason"], "seeded");
    // Counters and moderation are not the author's to set; array filters pick posts by tag.
    EXPECT_EQ(client()
                  .rest("PATCH", "/community_posts?id=eq." + QString::fromStdString(shown), &author,
                      { { "view_count", 1000 } })
                  .status,
        403);
    EXPECT_EQ(client()
                  .rest("PATCH", "/community_posts?id=eq." + QString::fromStdString(hidden),
                      &author, { { "moderation_state", "visible" } })
                  .status,
        403);
    // The reader sees one post, tagged press and rugby, so each count is 0 or 1. The filter cs
    // wants every listed tag on the post, cd wants all the post's tags in the list, and ov wants
    // at least one in common. So cs.{press,soccer} finds nothing because soccer is missing, while
    // ov.{soccer,rugby} matches through rugby.
    for (const auto& [filter, count] :
        { std::pair { "tags=cs.{press}", 1u }, std::pair { "tags=cs.{press,soccer}", 0u },
            std::pair { "tags=cd.{press,rugby,soccer}", 1u },
            std::pair { "tags=ov.{soccer,rugby}", 1u }, std::pair { "tags=not.ov.{rugby}", 0u } }) {
        const HttpResult r = client().rest("GET",
            QStringLiteral("/community_posts?select=id&author_id=eq.") + author.userId + "&"
                + filter,
            &reader);
        ASSERT_EQ(r.status, 200) << filter << r.body.toStdString();
        EXPECT_EQ(r.json().size(), count) << filter;
    }
    // Public profile columns for everybody.
    const HttpResult profile = client().rest("GET",
        "/user_profiles?select=user_id,handle,display_name,strategy_count&user_id=eq."
            + author.userId,
        nullptr);
    ASSERT_EQ(profile.status, 200) << profile.body.toStdString();
    EXPECT_EQ(profile.json()[0]["handle"], authorHandle);
}

TEST_F(CommunityTest, CountersReactionsAndTags)
{
    // The odd capital in the second tag lets the search further down show that case is ignored in
    // stored tags as well as in the query.
    const std::string id = publish({ "press", "prEss-high" });
    const std::string hidden = publish({ "press" });
    moderate(hidden, "removed");
    for (const Account* caller :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&reader) }) {
        EXPECT_EQ(call("increment_post_views", { { "p_post_id", id } }, caller).status, 204);
        // A view of the removed post gets the same 204 as one of the visible post, so the status
        // does not reveal that it was removed.
        EXPECT_EQ(call("increment_post_views", { { "p_post_id", hidden } }, caller).status, 204);
    }
    EXPECT_EQ(call("increment_post_shares", { { "p_post_id", id } }, nullptr).status, 204);
    const Json counters = client()
                              .rest("GET",
                                  "/community_posts?select=view_count,share_count&id=eq."
                                      + QString::fromStdString(id),
                                  &reader)
                              .json()[0];
    // The loop counted one view without a session and one by the reader, which makes 2; the single
    // share makes 1. Objects of this JSON type compare in key order, so the text lists the columns
    // as the select does.
    EXPECT_EQ(counters, Json::parse(R"({"view_count":2,"share_count":1})"));

    struct Case {
        const Account* as;
        std::string post;
        const char* type;
        int status;
        const char* counts; // the answer of an accepted call
    };
    // The rows run in order on the same post and build on each other. The reader's fire goes on,
    // off and on again, and the author's then brings the count to 2. Moving or removing a row
    // changes the counts expected after it.
    const Case cases[] = {
        { &reader, id, "fire", 200, R"({"fire":1})" },
        { &reader, id, "fire", 200, "{}" }, // the same call withdraws it
        { &reader, id, "fire", 200, R"({"fire":1})" },
        { &author, id, "fire", 200, R"({"fire":2})" },
        { nullptr, id, "fire", 401, nullptr },
        { &reader, hidden, "fire", 403, nullptr },
        { &reader, id, "like", 403, nullptr },
    };
    for (const Case& c : cases) {
        const HttpResult r = call(
            "upsert_reaction", { { "p_post_id", c.post }, { "p_reaction_type", c.type } }, c.as);
        EXPECT_EQ(r.status, c.status) << c.type << r.body.toStdString();
        if (r.status == 200) {
            EXPECT_EQ(r.json(), Json::parse(c.counts));
        } else {
            // A missing session, a removed post and an unknown reaction type share this code; only
            // the status separates 401 from 403.
            EXPECT_EQ(r.json()["code"], "42501");
        }
    }
    // After three calls the reader's fire is on, and the one on the removed post was refused, so
    // exactly one row comes back for the two ids.
    EXPECT_EQ(
        call("batch_get_user_reactions", { { "p_post_ids", { id, hidden } } }, &reader).json(),
        Json::parse(R"([{"post_id":")" + id + R"(","reaction_type":"fire"}])"));
    // Without a session this function gives an empty list, where upsert_reaction gives 401.
    EXPECT_EQ(call("batch_get_user_reactions", { { "p_post_ids", { id } } }, nullptr).json(),
        Json::array());
    // Tags by prefix, case-insensitively; wildcards in the query are plain characters.
    const Json tags
        = call("search_community_tags", { { "p_query", "PRE" }, { "p_limit", 10 } }, nullptr)
              .json();
    // A lower bound, because the search is not limited to this author's posts.
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[0]["tag"], "press");
    EXPECT_EQ(
        call("search_community_tags", { { "p_query", "%" }, { "p_limit", 10 } }, nullptr).json(),
        Json::array());
    // Writing to the table directly is refused even for the reader's own reaction, so
    // upsert_reaction is the way in.
    EXPECT_EQ(client()
                  .rest("POST", "/community_reactions", &reader,
                      { { "post_id", id }, { "user_id", reader.userId.toStdString() },
                          { "reaction_type", "fire" } })
                  .status,
        403);
}

TEST_F(CommunityTest, ReportsAndBlocks)
{
    const std::string id = publish();
    struct Case {
        const char* function;
        Json arguments;
        const Account* as;
        Json expected; // the reply's "error", or null for a success
    };
    // Order matters here too: the second row is a duplicate only because the first was accepted.
    // The harassment row also shows that a handle may be given with a leading "@".
    const Case cases[] = {
        { "report_content", { { "p_category", "spam" }, { "p_post_id", id } }, &reader, nullptr },
        { "report_content", { { "p_category", "spam" }, { "p_post_id", id } }, &reader,
            "duplicate" },
        { "report_content", { { "p_category", "spam" }, { "p_post_id", id } }, &author,
            "own_content" },
        { "report_content",
            { { "p_category", "harassment" }, { "p_target_handle", "@" + authorHandle },
                { "p_comment", "rude" } },
            &reader, nullptr },
        { "report_content", { { "p_category", "spam" }, { "p_target_handle", "nobody_here" } },
            &reader, "not_found" },
        { "block_user_by_handle", { { "p_handle", authorHandle } }, &reader, nullptr },
        { "block_user_by_handle", { { "p_handle", readerHandle } }, &reader, "self" },
        { "block_user_by_handle", { { "p_handle", "nobody_here" } }, &reader, "not_found" },
    };
    for (const Case& c : cases) {
        const HttpResult r = call(c.function, c.arguments, c.as);
        ASSERT_EQ(r.status, 200) << c.function << r.body.toStdString();
        // Refusals also answer 200, so the outcome has to be read from the "error" field and not
        // from the status.
        if (c.expected.is_null()) {
            EXPECT_FALSE(r.json().contains("error")) << c.function << r.body.toStdString();
        } else {
            EXPECT_EQ(r.json()["error"], c.expected) << c.function;
        }
    }
    // The reader blocked this author in the table above. Blocking again is not an error and is
    // reported through "already".
    EXPECT_EQ(
        call("block_user_by_handle", { { "p_handle", authorHandle } }, &reader).json()["already"],
        true);
    const Json reports = call("list_my_reports", Json::object(), &reader).json();
    // Five reports were tried and two accepted. The newest comes first, so element 0 is the later
    // report on the profile and element 1 the earlier one on the post.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1]["target_kind"], "post");
    EXPECT_EQ(reports[1]["status"], "open");
    EXPECT_EQ(reports[0]["target_kind"], "profile");
    EXPECT_EQ(reports[0]["comment"], "rude");
    // The author's one attempt was refused as own content and left no entry.
    EXPECT_EQ(call("list_my_reports", Json::object(), &author).json(), Json::array());
    const Json blocks = call("list_my_blocks", Json::object(), &reader).json();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]["blocked_id"], author.userId.toStdString());
    EXPECT_EQ(blocks[0]["handle"], authorHandle);
    // The blocked author finds no rows in the table, so being blocked is not visible there.
    EXPECT_EQ(client().rest("GET", "/user_blocks", &author).json(), Json::array());
    // The reply counts the blocks removed. It is 1, although the reader asked for the block twice.
    EXPECT_EQ(call("unblock_user", { { "p_blocked_id", author.userId.toStdString() } }, &reader)
                  .json()["removed"],
        1);
    EXPECT_EQ(call("list_my_blocks", Json::object(), nullptr).status, 401);
    EXPECT_EQ(
        call("report_content", { { "p_category", "spam" }, { "p_post_id", id } }, nullptr).status,
        401);
}

TEST_F(CommunityTest, BlockedAuthorsLeaveTheBlockersReadsAndRefuseTheirReactions)
{
    // No other post in these tests has this tag, so the tag search depends on this post alone.
    const std::string id = publish({ "blockcheck" });
    const QString byAuthor = "/community_posts?select=id&author_id=eq." + author.userId;
    const QString byId = "/community_posts?select=id&id=eq." + QString::fromStdString(id);
    // Collects how many results the caller gets by three routes: posts by author, the post by its
    // id, and the tag search. A visible post gives {1, 1, 1}. Checking all three shows that a
    // block does not hide the post from one route and leave it in another.
    const auto seen = [&](const Account* as) {
        const Json tags
            = call("search_community_tags", { { "p_query", "blockch" }, { "p_limit", 10 } }, as)
                  .json();
        return std::tuple { client().rest("GET", byAuthor, as).json().size(),
            client().rest("GET", byId, as).json().size(), tags.size() };
    };
    const auto fire = [&](const Account* as) {
        return call("upsert_reaction", { { "p_post_id", id }, { "p_reaction_type", "fire" } }, as);
    };
    using Seen = std::tuple<std::size_t, std::size_t, std::size_t>;
    // The starting point, which shows that the zeros after the block are caused by it.
    EXPECT_EQ(seen(&reader), (Seen { 1, 1, 1 }));

    ASSERT_EQ(call("block_user_by_handle", { { "p_handle", authorHandle } }, &reader).status, 200);
    EXPECT_EQ(seen(&reader), (Seen { 0, 0, 0 }));
    EXPECT_EQ(seen(nullptr), (Seen { 1, 1, 1 })); // only the blocker's reads change
    EXPECT_EQ(seen(&author), (Seen { 1, 1, 1 }));
    ASSERT_EQ(
        call("unblock_user", { { "p_blocked_id", author.userId.toStdString() } }, &reader).status,
        200);
    // Unblocking brings the post back on all three routes, so the block hid it without changing
    // it.
    EXPECT_EQ(seen(&reader), (Seen { 1, 1, 1 }));

    // The author blocks the reader: the reader's fire is refused, the author's own still counts.
    ASSERT_EQ(call("block_user_by_handle", { { "p_handle", readerHandle } }, &author).status, 200);
    const HttpResult refused = fire(&reader);
    EXPECT_EQ(refused.status, 403) << refused.body.toStdString();
    EXPECT_EQ(refused.json()["code"], "42501");
    // The count is 1 and not 2, so the refused call left no reaction behind.
    EXPECT_EQ(fire(&author).json(), Json::parse(R"({"fire":1})"));
    ASSERT_EQ(
        call("unblock_user", { { "p_blocked_id", reader.userId.toStdString() } }, &author).status,
        200);
    // Once unblocked, the reader's fire is accepted and joins the author's, which makes 2.
    EXPECT_EQ(fire(&reader).json(), Json::parse(R"({"fire":2})"));
}

} // namespace
} // namespace velmora::test
