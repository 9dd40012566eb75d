/*
 * Gives each test a new team with an owner, a coach and a player, plus an outsider, and sends
 * hand-written REST and function calls to see what the server takes, refuses or overwrites.
 * Ordinary requests carry an account's token, while a control endpoint runs SQL directly, to set
 * up states such as past dates and to look at what was really stored. The rotation tests extend
 * the same fixture with sealed rows and follow a fixed path: claim the rotation, stage new values,
 * complete it. Many checks compare status codes and message texts word for word, so rewording a
 * server message breaks them.
 */
#include "standin/standin_fixture.h"

#include <QDateTime>
#include <QUuid>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// What a modified client may send as plain HTTP, against the rules the server keeps itself.
class ServerRulesTest : public StandinSuite {
protected:
    // Runs before each test, so tests share no accounts or team. The accounts come first because
    // the team needs its owner and the member rows need all three ids.
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("rules-owner"));
        coach = client().signUp(uniqueEmail("rules-coach"));
        player = client().signUp(uniqueEmail("rules-player"));
        outsider = client().signUp(uniqueEmail("rules-outsider"));
        for (const Account* a : { &owner, &coach, &player, &outsider }) {
            ASSERT_FALSE(a->accessToken.isEmpty());
        }
        team = createTeam(owner);
        // The helpers cut row ids out of this id and put it into filters and SQL, so nothing after
        // this point makes sense without it.
        ASSERT_FALSE(team.empty());
        // The outsider gets no member row. Tests that expect a refusal for a stranger to the team
        // depend on that.
        addMembers(
            { { team, &owner, "owner" }, { team, &coach, "coach" }, { team, &player, "player" } });
    }

    // Adds this test's team id to the arguments and replaces one already there. Functions that
    // take no team, such as set_user_handle, and calls about a different team therefore have to go
    // through client() directly.
    HttpResult call(const char* function, Json arguments, const Account* as)
    {
        arguments["p_team_id"] = team;
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, arguments);
    }
    // Asks for the stored row back, so a test can read result.json()[0] and compare what the
    // server kept with what was sent.
    HttpResult post(const char* table, const Account* as, const Json& row)
    {
        return client().rest("POST", QStringLiteral("/") + table, as, row,
            { { "Prefer", "return=representation" } });
    }
    // PostgREST sends errors as an object and rows as an array. For an array, or an object without
    // a message, this gives an empty string, so a comparison with an expected text fails as an
    // ordinary check.
    static std::string message(const HttpResult& r)
    {
        return r.json().is_object() ? r.json().value("message", std::string()) : std::string();
    }
    // Runs a statement through the control endpoint instead of an account's token. A failure marks
    // the test as failed but leaves only this helper; the calling test goes on.
    static void sql(const std::string& statement)
    {
        const HttpResult r = client().control("POST", "/sql", { { "sql", statement } });
        ASSERT_EQ(r.status, 200) << statement << ": " << r.body.toStdString();
    }
    // Whether the condition holds in the database, asked as its owner.
    static bool holds(const std::string& condition)
    {
        return client()
                   .control("POST", "/sql",
                       { { "sql",
                           "DO $$ BEGIN IF NOT (" + condition
                               + ") THEN RAISE EXCEPTION 'no'; END IF; END $$" } })
                   .status
            == 200;
    }
    // For a team id starting with 1a2b3c4d the stem "play" gives 1a2b3c4d-play. Calling it again
    // with the same stem gives the same id, which is how tests find their rows later.
    std::string id(const char* stem) const { return team.substr(0, 8) + "-" + stem; }
    // Gives a JSON null when the account cannot see the team: hidden rows arrive as an empty array
    // and not as an error. Tests use that null to tell "not visible" from a row with a particular
    // status.
    Json teamRow(const Account* as) const
    {
        const Json rows
            = client().rest("GET", QString::fromStdString("/teams?id=eq." + team), as).json();
        return rows.empty() ? Json() : rows[0];
    }

    Account owner;
    Account coach;
    Account player;
    Account outsider;
    std::string team;
};

// The owner posts while claiming the coach's handle, an invented name and a far date. The stored
// row must carry the owner's own handle and profile name and a time close to now.
TEST_F(ServerRulesTest, APostNamesItsRealAuthorAndTheServersTime)
{
    // The different first letters keep the two handles apart even if both ids began with the same
    // eight characters.
    const std::string ownHandle = "a" + owner.userId.left(8).toStdString();
    const std::string otherHandle = "b" + coach.userId.left(8).toStdString();
    for (const auto& [who, handle] :
        { std::pair { &owner, ownHandle }, std::pair { &coach, otherHandle } }) {
        ASSERT_EQ(
            client().rest("POST", "/rpc/set_user_handle", who, { { "p_handle", handle } }).status,
            204);
    }
    // Sets the profile name to a known value first, so the check below can tell the profile's name
    // from the one sent with the post.
    ASSERT_EQ(client()
                  .rest("POST", "/rpc/update_display_name", &owner,
                      { { "p_display_name", "Real Owner" } })
                  .status,
        204);
    const std::string postId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // Sent under the other member's handle and name, dated far ahead.
    const HttpResult r = post("community_posts", &owner,
        { { "id", postId }, { "author_id", owner.userId.toStdString() },
            { "author_display_name", "Someone Else" }, { "author_handle", otherHandle },
            { "content_type", "strategy" }, { "activity_id", "rugby" }, { "title", "Press" },
            { "strategy_data", "{}" }, { "created_at", "2999-01-01T00:00:00Z" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const Json row = r.json()[0];
    EXPECT_EQ(row["author_handle"], ownHandle);
    EXPECT_EQ(row["author_display_name"], "Real Owner");
    const QDateTime created
        = QDateTime::fromString(QString::fromStdString(row["created_at"]), Qt::ISODateWithMs);
    ASSERT_TRUE(created.isValid()) << row.dump();
    // Two minutes in either direction leave room for slow requests and for clocks that differ a
    // little between the test and the database. The year that was sent lies centuries outside.
    EXPECT_LT(qAbs(created.secsTo(QDateTime::currentDateTimeUtc())), 120) << row.dump();

    // The other member's handle shows none of it: not their posts, not the author search.
    const Json underOther
        = client()
              .rest("GET",
                  QString::fromStdString(
                      "/community_posts?select=id&author_handle=eq." + otherHandle),
                  &outsider)
              .json();
    // The coach has posted nothing, so a single row here would have to be the owner's post filed
    // under the coach's handle.
    EXPECT_EQ(underOther, Json::array());
    // Nor can a later edit move the author or the date.
    const HttpResult edit
        = client().rest("PATCH", QString::fromStdString("/community_posts?id=eq." + postId), &owner,
            { { "title", "Edited" } }, { { "Prefer", "return=representation" } });
    ASSERT_EQ(edit.status, 200) << edit.body.toStdString();
    EXPECT_EQ(edit.json()[0]["author_handle"], ownHandle);
    EXPECT_EQ(edit.json()[0]["created_at"], row["created_at"]);
}

// Posts now carry the profile's name, so the profile itself keeps the name's bounds and the
// public counts are not the account's to set.
TEST_F(ServerRulesTest, AProfileKeepsItsCountsAndItsNameBounded)
{
    // Stores a valid name as a reference. After the refused names below, reading "Own" again shows
    // that neither of them was stored.
    ASSERT_EQ(client()
                  .rest("POST", "/rpc/update_display_name", &owner, { { "p_display_name", "Own" } })
                  .status,
        204);
    const QString mine = "/user_profiles?user_id=eq." + owner.userId;
    HttpResult r = client().rest("PATCH", mine, &owner,
        { { "strategy_count", 9999 }, { "template_count", 77 } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The request succeeds with 200 and the counts stay at 0, so values sent for these columns are
    // dropped without an error. A client cannot tell from the status that they were ignored.
    EXPECT_EQ(r.json()[0]["strategy_count"], 0);
    EXPECT_EQ(r.json()[0]["template_count"], 0);
    // One name has 51 characters, the other consists of blanks only. Both must be refused with
    // 400, so the bounds cover length as well as empty-looking names.
    for (const std::string& name : { std::string(51, 'n'), std::string("   ") }) {
        r = client().rest("PATCH", mine, &owner, { { "display_name", name } });
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
    }
    r = client().rest("GET", mine + "&select=display_name", &owner);
    EXPECT_EQ(r.json()[0]["display_name"], "Own");
}

// Runs in order through one player's progress: awards refused before anything was viewed, the
// first award after one view, the same award sent again, an attempt to move its time, and finally
// exercise answers. Later totals rest on the earlier steps, so the steps cannot be rearranged
// freely.
TEST_F(ServerRulesTest, AnAwardIsTakenOnlyWhenEarnedActiveAndAtTheServersTime)
{
    const std::string p = player.userId.toStdString();
    // Writes as an upsert on team, player and achievement, so sending an award twice meets the
    // stored row instead of ending in a duplicate error. Entries in extra overwrite those of the
    // row, which is how a test adds its own unlock time.
    const auto award
        = [&](const char* achievement, int points, const Json& extra = Json::object()) {
              Json row = { { "team_id", team }, { "player_id", p },
                  { "achievement_id", achievement }, { "points_awarded", points } };
              row.update(extra);
              return client().rest("POST",
                  "/team_player_achievements?on_conflict=team_id,player_id,achievement_id", &player,
                  row, { { "Prefer", "resolution=merge-duplicates,return=representation" } });
          };
    struct Refused {
        const char* achievement;
        int points;
        const char* text;
    };
    // Nothing viewed yet: the first view's award is not earned; an achievement nothing counts
    // is not available at all, with any counter.
    for (const Refused& c : { Refused { "firstSteps", 10, "Achievement not earned yet" },
             Refused { "noteTaker5", 25, "Achievement not available yet" },
             Refused { "slowMotionPro", 50, "Achievement not available yet" },
             Refused { "firstSteps", 500, "Unknown achievement or points" } }) {
        SCOPED_TRACE(c.achievement);
        const HttpResult r = award(c.achievement, c.points);
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        // 23514 is PostgreSQL's code for a violated check, which PostgREST passes on in the error
        // body. It separates a broken rule from other causes of a 400.
        EXPECT_EQ(r.json().value("code", std::string()), "23514") << r.body.toStdString();
        EXPECT_EQ(message(r), c.text);
    }

    // One view of a team play earns the first; the time sent is ignored.
    ASSERT_EQ(post("team_strategies", &coach,
                  { { "id", id("award-play") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    // The player writes the view row under their own id. This single row is what turns the refusal
    // of firstSteps above into a success below.
    ASSERT_EQ(
        post("team_strategy_views", &player,
            { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
                { "team_id", team }, { "team_strategy_id", id("award-play") }, { "viewer_id", p } })
            .status,
        201);
    HttpResult r = award("firstSteps", 10, { { "unlocked_at", "2026-01-05T00:00:00Z" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const std::string unlockedAt = r.json()[0]["unlocked_at"];
    // Searching backwards from position 0 can match only at the start of the text, so npos means
    // that the stored time does not begin with the date that was sent.
    EXPECT_EQ(unlockedAt.rfind("2026-01-05", 0), std::string::npos) << unlockedAt;
    EXPECT_EQ(award("strategist5", 25).status, 400) << "five views are needed";

    // Recording it again is fine; moving its time is not.
    r = award("firstSteps", 10);
    EXPECT_EQ(r.status, 201) << r.body.toStdString();
    // The repeated award answers 201 like the first, yet the time is still the first one, so
    // merging does not restart it.
    EXPECT_EQ(r.json()[0]["unlocked_at"], unlockedAt);
    // A direct update, without the upsert, is the other way to reach the time. It is answered with
    // an error here and not silently ignored.
    r = client().rest("PATCH",
        QString::fromStdString("/team_player_achievements?player_id=eq." + p), &player,
        { { "unlocked_at", "2099-01-01T00:00:00Z" } });
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_EQ(message(r), "Unlock time cannot be changed");
    r = call("get_player_gamification_stats", Json::object(), &player);
    EXPECT_EQ(r.json()["unlocked_achievement_ids"], Json::array({ "firstSteps" }));
    // firstSteps was recorded twice but counts once: 10 points and not 20.
    EXPECT_EQ(r.json()["total_points"], 10);

    // Answers carry the outcomes the exercises know, for a plan of the answer's own team.
    ASSERT_EQ(post("team_training_plans", &coach,
                  { { "id", id("award-plan") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    const std::string elsewhere = createTeam(outsider);
    // The player joins the second team as well. The 403 for an answer filed there therefore comes
    // from the plan belonging to another team and not from a missing membership.
    addMembers({ { elsewhere, &outsider, "owner" }, { elsewhere, &player, "player" } });
    const auto answer = [&](const std::string& answerTeam, const char* outcome, const char* kind) {
        return post("team_exercise_results", &player,
            { { "plan_id", id("award-plan") }, { "team_id", answerTeam }, { "user_id", p },
                { "item_key", "i1" }, { "kind", kind }, { "level", 1 }, { "outcome", outcome },
                { "response_ms", 900 } })
            .status;
    };
    // The first answer is valid; each of the next three changes one thing: an unknown outcome, an
    // unknown kind, a team that does not own the plan. The first two of those are bad values and
    // give 400, the last is a matter of rights and gives 403.
    EXPECT_EQ(answer(team, "right", "next_position"), 201);
    EXPECT_EQ(answer(team, "perfect", "next_position"), 400);
    EXPECT_EQ(answer(team, "right", "anything"), 400);
    EXPECT_EQ(answer(elsewhere, "right", "next_position"), 403) << "another team's plan";
    r = call("get_player_gamification_stats", Json::object(), &player);
    // One of four answers was stored, so the count also shows that the refused ones left nothing
    // behind.
    EXPECT_EQ(r.json()["exercises_right"], 1);
}

// Repeating rows earns nothing: views and completions count different plays of the team, and a
// view counts for no more time than it stood open and its play lasts.
TEST_F(ServerRulesTest, ABadgeCountsDistinctPlaysAndRealWatchTime)
{
    const std::string p = player.userId.toStdString();
    for (const char* play : { "short-play", "other-play" }) {
        ASSERT_EQ(post("team_strategies", &coach,
                      { { "id", id(play) }, { "team_id", team }, { "gsk_version", 1 },
                          { "play_seconds", 30 } })
                      .status,
            201);
    }
    // Gives each row a new id, so repeated calls really store separate views. Each one claims a
    // full hour and a completion, the most favourable values, unless extra replaces them.
    const auto view = [&](const char* play, Json extra) {
        Json row = { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
            { "team_id", team }, { "team_strategy_id", id(play) }, { "viewer_id", p },
            { "view_duration_seconds", 3600 }, { "completion_status", "completed" },
            { "frames_viewed", 4 }, { "total_frames", 4 } };
        row.update(extra);
        return post("team_strategy_views", &player, row);
    };
    // One play viewed 25 times, each view claiming an hour that it was never open.
    for (int n = 0; n < 25; ++n)
        ASSERT_EQ(view("short-play", Json::object()).status, 201);
    HttpResult r = call("get_player_gamification_stats", Json::object(), &player);
    // 25 stored rows count as one view and one completion because they all name the same play.
    EXPECT_EQ(r.json()["total_views"], 1) << r.body.toStdString();
    EXPECT_EQ(r.json()["total_completions"], 1);
    EXPECT_EQ(r.json()["total_watch_time_seconds"], 0) << "open for no time at all";

    // A view dated two hours back (as a queued one arrives) or ahead counts only the time it
    // stood open on the server's clock, and a start moved afterwards stays where it was: neither
    // stood open any time yet.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto iso = [](const QDateTime& t) { return t.toString(Qt::ISODate).toStdString(); };
    ASSERT_EQ(view("short-play", { { "viewed_at", iso(now.addSecs(-7200)) } }).status, 201);
    r = view("other-play", { { "viewed_at", iso(now.addSecs(7200)) } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    // Keeps the id because the start of this very row is moved in the next request.
    const std::string ahead = r.json()[0]["id"];
    // The update is accepted with 204 although the start does not move. The zero watch time read
    // afterwards is what shows it; the status does not.
    ASSERT_EQ(client()
                  .rest("PATCH", QString::fromStdString("/team_strategy_views?id=eq." + ahead),
                      &player, { { "viewed_at", iso(now.addSecs(-7200)) } })
                  .status,
        204);
    r = call("get_player_gamification_stats", Json::object(), &player);
    // By now 27 rows are stored, 26 for one play and one for the other, which makes two views and
    // two completions.
    EXPECT_EQ(r.json()["total_views"], 2) << r.body.toStdString();
    EXPECT_EQ(r.json()["total_completions"], 2);
    EXPECT_EQ(r.json()["total_watch_time_seconds"], 0);

    struct Refused {
        const char* achievement;
        int points;
    };
    // A plain insert without merging, which is enough because each achievement is tried only once
    // in this test.
    const auto award = [&](const char* achievement, int points) {
        return client().rest("POST", "/team_player_achievements", &player,
            { { "team_id", team }, { "player_id", p }, { "achievement_id", achievement },
                { "points_awarded", points } });
    };
    // With two plays viewed, two completed and no watch time, the player falls short of all four
    // of these. firstSteps needs a single view and is granted right after, which shows that awards
    // are not refused altogether.
    for (const auto& [achievement, points] :
        { Refused { "strategist5", 25 }, Refused { "strategist25", 50 },
            Refused { "completionist10", 50 }, Refused { "studious1h", 25 } }) {
        SCOPED_TRACE(achievement);
        r = award(achievement, points);
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(message(r), "Achievement not earned yet");
    }
    EXPECT_EQ(award("firstSteps", 10).status, 201);
}

// Watch time is real time: the server dates each view itself, and views of one play that stood
// open side by side count once, however many rows a client writes.
TEST_F(ServerRulesTest, WatchTimeCountsOnlyRealTimeOnce)
{
    const std::string p = player.userId.toStdString();
    ASSERT_EQ(post("team_strategies", &coach,
                  { { "id", id("timed-play") }, { "team_id", team }, { "gsk_version", 1 },
                      { "play_seconds", 30 } })
                  .status,
        201);
    // Has no play_seconds, so the limit for its watch time has to come from the server's general
    // maximum and not from the play.
    ASSERT_EQ(post("team_strategies", &coach,
                  { { "id", id("untimed-play") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    const std::string twoHoursBack
        = QDateTime::currentDateTimeUtc().addSecs(-7200).toString(Qt::ISODate).toStdString();
    // Stores the given number of views, each dated two hours back and claiming an hour. If the
    // server trusted either value, the total would not stay at 0 right after the first batch.
    const auto views = [&](const char* play, int count) {
        for (int n = 0; n < count; ++n) {
            const HttpResult r = post("team_strategy_views", &player,
                { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
                    { "team_id", team }, { "team_strategy_id", id(play) }, { "viewer_id", p },
                    { "viewed_at", twoHoursBack }, { "view_duration_seconds", 3600 },
                    { "completion_status", "completed" } });
            ASSERT_EQ(r.status, 201) << r.body.toStdString();
        }
    };
    // Reads the total from the server again at each call, so it always reflects the rows as they
    // are at that point.
    const auto watched = [&] {
        return call("get_player_gamification_stats", Json::object(), &player)
            .json()["total_watch_time_seconds"];
    };
    // Time passing, as the database owner sees it: the views of a play reached the server
    // `seconds` before their last write.
    const auto stoodOpen = [&](const char* play, int seconds) {
        // Sets the gap between creation and last write to the given number of seconds. The table's
        // own triggers are switched off so that they cannot act on this write, and on again in the
        // same block; the block succeeds or fails as a whole, so an error does not leave them off.
        sql("DO $$ BEGIN ALTER TABLE public.team_strategy_views DISABLE TRIGGER USER; "
            "UPDATE public.team_strategy_views SET created_at = updated_at - interval '"
            + std::to_string(seconds) + " seconds' WHERE team_strategy_id = '" + id(play)
            + "'; ALTER TABLE public.team_strategy_views ENABLE TRIGGER USER; END $$");
    };

    views("timed-play", 120);
    EXPECT_EQ(watched(), 0) << "dated two hours back, yet open for no time on the server's clock";
    stoodOpen("timed-play", 60);
    // The 120 views share about the same 60 seconds, so they merge into one stretch, which is then
    // cut to the play's 30 seconds. Counted separately they would give 120 times 30, or 3600.
    EXPECT_EQ(watched(), 30) << "120 views side by side are one, at most the play's length";

    views("untimed-play", 8);
    stoodOpen("untimed-play", 2000);
    // Eight views stood open for 2000 seconds, merged into one stretch and cut to 500. Counted one
    // by one they would add 4000. The 30 seconds of the first play remain in the sum.
    EXPECT_EQ(watched(), 30 + 500) << "a play with no length counts at most 500 s, once";

    // A view of its own, hours before the others, is watched time of its own.
    views("timed-play", 1);
    // The condition on a gap below one second selects just the view written above, because the
    // earlier 120 rows already have a gap of 60 seconds. It is moved three hours back and given 20
    // seconds, so it overlaps none of them.
    sql("DO $$ BEGIN ALTER TABLE public.team_strategy_views DISABLE TRIGGER USER; "
        "UPDATE public.team_strategy_views SET created_at = now() - interval '3 hours', "
        "updated_at = now() - interval '3 hours' + interval '20 seconds', "
        "view_duration_seconds = 20 WHERE team_strategy_id = '"
        + id("timed-play")
        + "' AND updated_at - created_at < interval '1 second'"
          "; ALTER TABLE public.team_strategy_views ENABLE TRIGGER USER; END $$");
    // 20 seconds stay below the play's length of 30 and count in full, next to the 30 of the
    // merged views: the length limits a separate stretch of watching and not the play's whole
    // total.
    EXPECT_EQ(watched(), 20 + 30 + 500);
}

// A member watches one thing at a time: views of different plays open at the same moment
// count that moment once.
TEST_F(ServerRulesTest, WatchTimeCountsEachMomentOnceAcrossPlays)
{
    const std::string p = player.userId.toStdString();
    const std::string twoHoursBack
        = QDateTime::currentDateTimeUtc().addSecs(-7200).toString(Qt::ISODate).toStdString();
    std::string plays;
    for (int n = 0; n < 10; ++n) {
        const std::string play = id(("side-" + std::to_string(n)).c_str());
        // Builds the quoted, comma-separated list for the IN clause below: two plays would give
        // 'x-side-0', 'x-side-1' with the team's prefix in place of x.
        plays += (plays.empty() ? "'" : ", '") + play + "'";
        ASSERT_EQ(post("team_strategies", &coach,
                      { { "id", play }, { "team_id", team }, { "gsk_version", 1 },
                          { "play_seconds", 30 } })
                      .status,
            201);
        const HttpResult r = post("team_strategy_views", &player,
            { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
                { "team_id", team }, { "team_strategy_id", play }, { "viewer_id", p },
                { "viewed_at", twoHoursBack }, { "view_duration_seconds", 3600 },
                { "completion_status", "completed" } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
    }
    // The ten views reached the server together and were last written 4 s later.
    sql("DO $$ BEGIN ALTER TABLE public.team_strategy_views DISABLE TRIGGER USER; "
        "UPDATE public.team_strategy_views SET created_at = now() - interval '1 minute', "
        "updated_at = now() - interval '1 minute' + interval '4 seconds' "
        "WHERE team_strategy_id IN ("
        + plays + "); ALTER TABLE public.team_strategy_views ENABLE TRIGGER USER; END $$");
    const auto watched = [&] {
        return call("get_player_gamification_stats", Json::object(), &player)
            .json()["total_watch_time_seconds"];
    };
    // Added up per play, the ten views would give 40 seconds.
    EXPECT_EQ(watched(), 4) << "4 s of real time, whatever was open";

    // A view of one of them an hour earlier, on its own, adds its own time.
    sql("DO $$ BEGIN ALTER TABLE public.team_strategy_views DISABLE TRIGGER USER; "
        "UPDATE public.team_strategy_views SET created_at = now() - interval '1 hour', "
        "updated_at = now() - interval '1 hour' + interval '10 seconds' "
        "WHERE team_strategy_id = '"
        + id("side-0") + "'; ALTER TABLE public.team_strategy_views ENABLE TRIGGER USER; END $$");
    // The moved view counts its own 10 seconds, and the nine that stayed still cover the shared 4.
    EXPECT_EQ(watched(), 10 + 4);
}

// Another member's key columns are out of reach of the owner and the coaches: a public key they
// wrote would have the next rotation seal that member's copy of the new key to them.
TEST_F(ServerRulesTest, AMembersKeyColumnsAreWrittenByThatMemberAlone)
{
    const std::string p = player.userId.toStdString();
    const QString playersRow
        = QString::fromStdString("/team_members?team_id=eq." + team + "&user_id=eq." + p);
    // One write sets the public key, the other the wrapped group key with the values that go with
    // it, so both groups of columns are tried on their own. The \x form is how PostgreSQL takes
    // bytes as hexadecimal text.
    const Json writes[] = {
        { { "public_key", "\\x0a0b0c" } },
        { { "wrapped_gsk", "\\x0d0e" }, { "gsk_wrap_nonce", "\\x0f" },
            { "gsk_wrap_ephemeral_key", "\\x1a" }, { "gsk_version", 1 } },
    };
    // True as long as both columns are null, the state in which addMembers has to leave them. It
    // is checked in the database after each attempt, since an empty answer alone would not prove
    // that nothing was written.
    const std::string untouched = "(SELECT public_key IS NULL AND wrapped_gsk IS NULL FROM "
                                  "public.team_members WHERE team_id = '"
        + team + "' AND user_id = '" + p + "')";
    for (const Account* as : { &owner, &coach, &outsider }) {
        for (const Json& write : writes) {
            SCOPED_TRACE(as->userId.toStdString() + " writes " + write.dump());
            const HttpResult r = client().rest(
                "PATCH", playersRow, as, write, { { "Prefer", "return=representation" } });
            // A refusal may take two forms: an error status when the write itself is rejected, or
            // an empty array when the caller's rights match no row. Both are accepted here.
            EXPECT_TRUE(r.status >= 400 || (r.json().is_array() && r.json().empty()))
                << r.status << " " << r.body.toStdString();
            EXPECT_TRUE(holds(untouched));
        }
    }
    for (const Json& write : writes) {
        const HttpResult r = client().rest(
            "PATCH", playersRow, &player, write, { { "Prefer", "return=representation" } });
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        // Exactly one returned row shows that the same request does work for the member, so the
        // refusals above were not caused by a wrong filter or a malformed value.
        EXPECT_EQ(r.json().size(), 1u);
    }
    EXPECT_TRUE(holds("(SELECT public_key = '\\x0a0b0c'::bytea AND wrapped_gsk = '\\x0d0e'::bytea "
                      "FROM public.team_members WHERE user_id = '"
        + p + "')"));
}

// The three refused accounts are tried before the owner. Once the owner has switched the
// leaderboard on it stays on, and the stored value could no longer show that somebody else failed.
TEST_F(ServerRulesTest, TheLeaderboardIsSwitchedByTheOwnerAlone)
{
    const QString row = QString::fromStdString("/teams?id=eq." + team);
    for (const Account* as : { &coach, &player, &outsider, &owner }) {
        SCOPED_TRACE(as->email.toStdString());
        const HttpResult r = client().rest("PATCH", row, as, { { "leaderboard_enabled", true } },
            { { "Prefer", "return=representation" } });
        // A 200 alone is not enough: an update that matched no row also succeeds and returns an
        // empty array.
        const bool switched = r.status == 200 && r.json().is_array() && r.json().size() == 1u;
        EXPECT_EQ(switched, as == &owner) << r.body.toStdString();
        EXPECT_EQ(holds("(SELECT leaderboard_enabled FROM public.teams WHERE id = '" + team + "')"),
            as == &owner);
    }
}

// Raises the team's key version to 3 and writes each kind of sealed content under other versions,
// then under the right one. Afterwards it covers updates, including those of a row that already
// lies under an old version.
TEST_F(ServerRulesTest, ContentSealedUnderAReplacedKeyIsRefused)
{
    // The thread is opened before the key version changes, and the message case below needs its
    // id. The checks here do not abort, because a fatal check cannot be used in a function that
    // returns a value; a failure gives an empty id.
    const std::string thread = [&] {
        const HttpResult r = post("team_threads", &player,
            { { "team_id", team }, { "anchor_type", "plan" },
                { "created_by", player.userId.toStdString() } });
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return r.status == 201 ? r.json()[0]["id"].get<std::string>() : std::string();
    }();
    // Sets the version directly, without a rotation, so no other row of the team is touched.
    sql("UPDATE public.teams SET gsk_version = 3 WHERE id = '" + team + "'");
    struct Content {
        const char* table;
        const Account* writer;
        Json row;
    };
    // The rows leave gsk_version out because the loop fills it in. Messages are written by the
    // player and the rest by the coach, so each request comes from someone who may write that
    // table.
    const Content contents[] = {
        { "team_strategies", &coach,
            { { "id", id("old-play") }, { "team_id", team }, { "wrapped_dek", "ZGVr" } } },
        { "team_training_plans", &coach,
            { { "id", id("old-plan") }, { "team_id", team }, { "encrypted_data", "ZGF0YQ==" } } },
        { "team_member_positions", &coach,
            { { "team_id", team }, { "user_id", player.userId.toStdString() },
                { "encrypted_position", "cG9z" }, { "position_nonce", "bg==" } } },
        { "team_thread_messages", &player,
            { { "id", id("old-message") }, { "thread_id", thread }, { "team_id", team },
                { "author_id", player.userId.toStdString() }, { "encrypted_body", "Ym9keQ==" },
                { "body_nonce", "bg==" } } },
    };
    for (const Content& c : contents) {
        SCOPED_TRACE(c.table);
        // One version behind, one ahead and none at all. The rule is equality with the team's
        // version, so a higher number is refused just like a lower one.
        for (const Json& version : { Json(2), Json(4), Json() }) {
            Json row = c.row;
            row["gsk_version"] = version;
            const HttpResult r = post(c.table, c.writer, row);
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            EXPECT_EQ(message(r).rfind("Stale group key version", 0), 0u) << r.body.toStdString();
        }
        // The same row with version 3 is accepted, so the refusals above were due to the version
        // and to nothing else in the row.
        Json row = c.row;
        row["gsk_version"] = 3;
        const HttpResult r = post(c.table, c.writer, row);
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
    }
    HttpResult r = client().rest(
        "GET", "/team_strategies?select=id&team_id=eq." + QString::fromStdString(team), &player);
    EXPECT_EQ(r.json().size(), 1u) << "only the current version's play: " << r.body.toStdString();
    // This id is already stored by now, yet the answer is about the key version: that check comes
    // before the one for duplicates. The text names the version sent, 2, and the team's own, 3.
    EXPECT_EQ(message(post("team_strategies", &coach,
                  { { "id", id("old-play") }, { "team_id", team }, { "gsk_version", 2 } })),
        "Stale group key version 2: the team's key is version 3");

    // An update that seals again under an old version is refused; one that only files or
    // withdraws a row stored under an old version (from before these rules) is not.
    r = client().rest("PATCH", QString::fromStdString("/team_strategies?id=eq." + id("old-play")),
        &coach, { { "wrapped_dek", "bmV3" }, { "gsk_version", 2 } });
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    // Goes in through the control endpoint, because the coach posting version 1 to a team at
    // version 3 would be refused like the rows above.
    sql("INSERT INTO public.team_strategies (id, team_id, gsk_version) VALUES ('" + id("legacy")
        + "', '" + team + "', 1)");
    r = client().rest("PATCH", QString::fromStdString("/team_strategies?id=eq." + id("legacy")),
        &coach, { { "folder_id", "f1" } });
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = client().rest("PATCH", QString::fromStdString("/team_strategies?id=eq." + id("legacy")),
        &coach, { { "status", "deleted" } });
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = client().rest("PATCH", QString::fromStdString("/team_strategies?id=eq." + id("legacy")),
        &coach, { { "status", "active" } });
    EXPECT_EQ(r.status, 400) << "a withdrawn old row is not brought back: " << r.body.toStdString();
    // An outsider still meets the row rules, not the key rule.
    EXPECT_EQ(post("team_strategies", &outsider,
                  { { "id", id("outside") }, { "team_id", team }, { "gsk_version", 2 } })
                  .status,
        403);
}

// The coach writes three kinds of rows while naming the owner as the writer, then the owner edits
// one while naming the coach. In both directions the server has to put in the account that really
// sent the request.
TEST_F(ServerRulesTest, TeamRowsNameTheMemberWhoWroteThem)
{
    const std::string o = owner.userId.toStdString();
    const std::string c = coach.userId.toStdString();
    // writerColumn tells the loop which column must come back with the real writer, as its name
    // differs from table to table.
    struct Row {
        const char* table;
        Json row;
        const char* writerColumn;
    };
    const Row rows[] = {
        { "team_strategies",
            { { "id", id("named-play") }, { "team_id", team }, { "gsk_version", 1 },
                { "shared_by", o }, { "updated_by", o } },
            "shared_by" },
        { "team_training_plans",
            { { "id", id("named-plan") }, { "team_id", team }, { "gsk_version", 1 },
                { "created_by", o } },
            "created_by" },
        { "team_member_positions",
            { { "team_id", team }, { "user_id", player.userId.toStdString() }, { "gsk_version", 1 },
                { "assigned_by", o } },
            "assigned_by" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.table);
        const HttpResult written = post(r.table, &coach, r.row);
        ASSERT_EQ(written.status, 201) << written.body.toStdString();
        // The request carried the owner's id in this column; the returned row must hold the
        // coach's.
        EXPECT_EQ(written.json()[0][r.writerColumn], c) << "named by the coach as the owner";
    }
    const HttpResult edited = client().rest("PATCH",
        QString::fromStdString("/team_strategies?id=eq." + id("named-play")), &owner,
        { { "shared_by", c }, { "updated_by", c }, { "status", "archived" } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(edited.status, 200) << edited.body.toStdString();
    EXPECT_EQ(edited.json()[0]["shared_by"], c) << "still who shared it";
    // The request named the coach here, so the owner's id can only have come from the server.
    EXPECT_EQ(edited.json()[0]["updated_by"], o) << "the owner edited it";
}

// A plan in draft is read by the team's owner and coaches alone; the players read it once it is
// published, and still once archived.
TEST_F(ServerRulesTest, ADraftPlanIsReadByTheStaffAlone)
{
    // The status also serves as the stem of the id, so the draft can be found again as id("draft")
    // when it is published further down.
    for (const char* status : { "draft", "published", "archived" }) {
        const HttpResult written = post("team_training_plans", &coach,
            { { "id", id(status) }, { "team_id", team }, { "gsk_version", 1 },
                { "status", status } });
        ASSERT_EQ(written.status, 201) << written.body.toStdString();
    }
    // Lets the server sort by status, which makes the result comparable with a fixed list without
    // depending on the order of insertion.
    const auto read = [&](const Account* as) {
        const Json rows = client()
                              .rest("GET",
                                  QString::fromStdString("/team_training_plans?select=status"
                                                         "&order=status&team_id=eq."
                                      + team),
                                  as)
                              .json();
        std::vector<std::string> statuses;
        for (const Json& row : rows)
            statuses.push_back(row.value("status", std::string()));
        return statuses;
    };
    const std::vector<std::string> all { "archived", "draft", "published" };
    EXPECT_EQ(read(&owner), all);
    EXPECT_EQ(read(&coach), all);
    // The draft is left out of the list without an error, so a player gets no sign that it exists.
    EXPECT_EQ(read(&player), (std::vector<std::string> { "archived", "published" }));
    EXPECT_TRUE(read(&outsider).empty());
    // Published, the draft reaches the players.
    const HttpResult published = client().rest("PATCH",
        QString::fromStdString("/team_training_plans?id=eq." + id("draft")), &coach,
        { { "status", "published" } });
    ASSERT_LT(published.status, 300) << published.body.toStdString();
    // The three rows are still the same; one changed status, and that alone makes it visible to
    // the player.
    EXPECT_EQ(read(&player).size(), 3u);
}

// Prepares one thread in the fixture's team and one in a team the player does not belong to. A
// message dated far ahead is posted into the first, and its author then tries to move it to the
// second.
TEST_F(ServerRulesTest, AMessageStaysInItsTeamAndIsDatedByTheServer)
{
    // Opens a thread in the name of the calling account and returns its id, or an empty string if
    // that failed.
    const auto thread = [&](const std::string& inTeam, const Account* as) {
        const HttpResult r = post("team_threads", as,
            { { "team_id", inTeam }, { "anchor_type", "plan" },
                { "created_by", as->userId.toStdString() } });
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return r.status == 201 ? r.json()[0]["id"].get<std::string>() : std::string();
    };
    const std::string mine = thread(team, &player);
    const std::string elsewhere = createTeam(outsider);
    addMembers({ { elsewhere, &outsider, "owner" } });
    const std::string theirs = thread(elsewhere, &outsider);
    HttpResult r = post("team_thread_messages", &player,
        { { "id", id("dated") }, { "thread_id", mine }, { "team_id", team },
            { "author_id", player.userId.toStdString() }, { "encrypted_body", "Ym9keQ==" },
            { "body_nonce", "bg==" }, { "gsk_version", 1 },
            { "created_at", "2999-01-01T00:00:00Z" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["created_at"].get<std::string>().rfind("2999", 0), std::string::npos);
    const Json threadRow
        = client()
              .rest("GET", QString::fromStdString("/team_threads?id=eq." + mine), &player)
              .json()[0];
    // The thread keeps the time of its latest message in its own row, so the sent date has to be
    // kept out of there as well as out of the message.
    EXPECT_EQ(threadRow["last_message_at"].get<std::string>().rfind("2999", 0), std::string::npos);
    // Changes thread and team together, so the two still match each other. The refusal is then
    // about moving the message to another team and not about a thread that does not fit its team.
    r = client().rest("PATCH", QString::fromStdString("/team_thread_messages?id=eq." + id("dated")),
        &player, { { "thread_id", theirs }, { "team_id", elsewhere } });
    EXPECT_EQ(r.status, 403) << "moved into another team: " << r.body.toStdString();
}

// Who asked a question, or the team's staff, resolve and reopen it; another player does not, and
// nobody moves a thread once it is open.
TEST_F(ServerRulesTest, AQuestionIsResolvedByItsAskerOrTheStaffOnly)
{
    // A second player is needed next to the outsider: both are refused, but one of them belongs to
    // the team, which shows that membership alone is not enough.
    Account other = client().signUp(uniqueEmail("rules-other"));
    addMembers({ { team, &other, "player" } });
    const HttpResult asked = post("team_threads", &player,
        { { "team_id", team }, { "anchor_type", "plan" },
            { "created_by", player.userId.toStdString() } });
    ASSERT_EQ(asked.status, 201) << asked.body.toStdString();
    const QString thread
        = QString::fromStdString("/team_threads?id=eq." + asked.json()[0]["id"].get<std::string>());
    // True only if exactly one row came back changed. An error and an empty answer both count as a
    // refusal, whichever way the server chooses.
    const auto setStatus = [&](const Account* as, const char* status) {
        const HttpResult r = client().rest("PATCH", thread, as, { { "status", status } },
            { { "Prefer", "return=representation" } });
        return r.status == 200 && r.json().is_array() && r.json().size() == 1u;
    };
    // The sequence matters, as each step starts from the status the last success left: the player
    // resolves, the other player fails to reopen, the coach reopens, the owner resolves. The
    // stored status at the end must therefore be resolved.
    EXPECT_FALSE(setStatus(&other, "resolved"));
    EXPECT_FALSE(setStatus(&outsider, "resolved"));
    EXPECT_TRUE(setStatus(&player, "resolved"));
    EXPECT_FALSE(setStatus(&other, "open"));
    EXPECT_TRUE(setStatus(&coach, "open"));
    EXPECT_TRUE(setStatus(&owner, "resolved"));
    for (const Account* as : { &player, &coach }) {
        const HttpResult moved = client().rest("PATCH", thread, as,
            { { "anchor_type", "strategy" }, { "frame_number", 3 } },
            { { "Prefer", "return=representation" } });
        // Both of these accounts may change the status, so the error concerns the anchor columns.
        // Here an error status is required; an empty answer would not do.
        EXPECT_GE(moved.status, 400) << moved.body.toStdString();
    }
    EXPECT_TRUE(holds("(SELECT anchor_type = 'plan' AND frame_number IS NULL AND status = "
                      "'resolved' FROM public.team_threads WHERE id = '"
        + asked.json()[0]["id"].get<std::string>() + "')"));
}

// A rotation of a team with one play, one plan, one position and one message.
class RotationRulesTest : public ServerRulesTest {
protected:
    // Adds one row of each sealed kind, all under version 1, which the tests then claim as the
    // version to be replaced. The base fixture has to run first because the ids are built from its
    // team.
    void SetUp() override
    {
        ServerRulesTest::SetUp();
        ASSERT_EQ(post("team_strategies", &coach,
                      { { "id", id("play") }, { "team_id", team }, { "wrapped_dek", "b2xk" },
                          { "dek_wrap_nonce", "bg==" }, { "gsk_version", 1 } })
                      .status,
            201);
        ASSERT_EQ(post("team_training_plans", &coach,
                      { { "id", id("plan") }, { "team_id", team }, { "encrypted_data", "b2xk" },
                          { "data_nonce", "bg==" }, { "gsk_version", 1 } })
                      .status,
            201);
        ASSERT_EQ(post("team_member_positions", &coach,
                      { { "team_id", team }, { "user_id", player.userId.toStdString() },
                          { "encrypted_position", "b2xk" }, { "position_nonce", "bg==" },
                          { "gsk_version", 1 } })
                      .status,
            201);
        // The message needs an existing thread, so the thread is opened first and its id kept for
        // tests that post further messages.
        const HttpResult thread = post("team_threads", &player,
            { { "team_id", team }, { "anchor_type", "plan" },
                { "created_by", player.userId.toStdString() } });
        ASSERT_EQ(thread.status, 201) << thread.body.toStdString();
        threadId = thread.json()[0]["id"];
        ASSERT_EQ(
            post("team_thread_messages", &player,
                { { "id", id("message") }, { "thread_id", threadId }, { "team_id", team },
                    { "author_id", player.userId.toStdString() }, { "encrypted_body", "b2xk" },
                    { "body_nonce", "bg==" }, { "gsk_version", 1 } })
                .status,
            201);
    }
    // Hands the server a new sealed value for the four rows from SetUp and for no others. A test
    // that adds a row has to stage it separately, or completion is refused. Call it after the
    // rotation has been claimed; it may be called again to replace staged values that were
    // dropped.
    void stageAll()
    {
        const HttpResult staged[] = {
            call("stage_strategy_dek",
                { { "p_strategy_id", id("play") }, { "p_wrapped_dek", "bmV3" },
                    { "p_dek_wrap_nonce", "bg==" } },
                &coach),
            call("stage_plan_payload",
                { { "p_plan_id", id("plan") }, { "p_encrypted_data", "bmV3" },
                    { "p_data_nonce", "bg==" } },
                &coach),
            call("stage_position_payload",
                { { "p_user_id", player.userId.toStdString() }, { "p_encrypted_position", "bmV3" },
                    { "p_position_nonce", "bg==" } },
                &coach),
            call("stage_thread_messages",
                { { "p_items",
                    Json::array({ { { "id", id("message") }, { "body", "bmV3" },
                        { "nonce", "bg==" } } }) } },
                &coach),
        };
        // Checks all four answers without aborting, so a single run shows each staging call that
        // failed.
        for (const HttpResult& r : staged) {
            EXPECT_LT(r.status, 300) << r.body.toStdString();
        }
    }
    // newVersion is one above the claimed version in these tests: 2 after claiming from 1, 3 after
    // claiming from 2. The first argument is merged into the call and can hold any further
    // parameters, both a newly sealed manifest and the list of rows to leave behind.
    HttpResult complete(const Json& folders = Json::object(), int newVersion = 2)
    {
        Json arguments = { { "p_new_version", newVersion }, { "p_encrypted_name", "bmFtZQ==" },
            { "p_name_nonce", "bg==" } };
        arguments.update(folders);
        return call("complete_gsk_rotation", arguments, &coach);
    }
    // expected is the folders_version the caller last saw; an accepted edit raises it by one, so
    // successive edits pass 0, 1, 2. The owner edits here while the coach runs the rotation, which
    // makes the two separate writers.
    HttpResult editFolders(int expected, const char* manifest, int sealedUnder = 1)
    {
        return call("update_team_folders",
            { { "p_expected_version", expected }, { "p_encrypted_folders", manifest },
                { "p_folders_nonce", "bg==" }, { "p_gsk_version", sealedUnder } },
            &owner);
    }

    std::string threadId;
};

// A rotation staged an envelope for the player, who is removed before it completes: the
// completion does not hand the removed player the new key.
TEST_F(RotationRulesTest, AMemberRemovedMidwayIsNotGivenTheNewKey)
{
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    // Envelopes are staged for all three members while the player still belongs to the team. The
    // order is the point of the test: staging, then removal, then completion.
    for (const Account* member : { &owner, &coach, &player }) {
        ASSERT_EQ(call("stage_member_envelope",
                      { { "p_user_id", member->userId.toStdString() }, { "p_wrapped_gsk", "bmV3" },
                          { "p_gsk_wrap_nonce", "bg==" }, { "p_ephemeral_key", "ZXBo" } },
                      &coach)
                      .status,
            204);
    }
    stageAll();
    ASSERT_EQ(
        call("remove_team_member", { { "p_user_id", player.userId.toStdString() } }, &owner).status,
        200);
    const HttpResult done = complete();
    ASSERT_LT(done.status, 300) << done.body.toStdString();
    ASSERT_EQ(teamRow(&coach)["gsk_version"], 2);
    // The player reads their own row. It stays visible to them with the status removed, so the
    // missing key can be checked directly.
    const Json own = client()
                         .rest("GET",
                             QString::fromStdString("/team_members?team_id=eq." + team
                                 + "&user_id=eq." + player.userId.toStdString()),
                             &player)
                         .json();
    ASSERT_EQ(own.size(), 1u) << own.dump();
    EXPECT_EQ(own[0]["status"], "removed");
    EXPECT_TRUE(own[0]["wrapped_gsk"].is_null()) << own.dump();
    // The coach does have a key afterwards. Without this check, a completion that handed out no
    // keys at all would pass as well.
    EXPECT_TRUE(holds("(SELECT wrapped_gsk IS NOT NULL FROM public.team_members WHERE user_id = '"
        + coach.userId.toStdString() + "')"));
}

// Completion fails twice with the same text for two different reasons, a plan that was never
// staged and a message whose staged copy was dropped, and succeeds once both are settled.
TEST_F(RotationRulesTest, CompletionRefusesWhileARowIsLeftUnderTheReplacedKey)
{
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    stageAll();
    // Written by another coach after the rotator read the rows: nothing staged for it.
    ASSERT_EQ(post("team_training_plans", &owner,
                  { { "id", id("late-plan") }, { "team_id", team }, { "encrypted_data", "b2xk" },
                      { "gsk_version", 1 } })
                  .status,
        201);
    HttpResult r = complete();
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_EQ(message(r), "Rotation incomplete: a row has no staged value");
    // A refused completion changes nothing, so the rotation can go on from where it stood once the
    // missing value is staged.
    EXPECT_EQ(teamRow(&player)["gsk_version"], 1) << "nothing switched";
    ASSERT_EQ(call("stage_plan_payload",
                  { { "p_plan_id", id("late-plan") }, { "p_encrypted_data", "bmV3" },
                      { "p_data_nonce", "bg==" } },
                  &coach)
                  .status,
        204);
    // A message edited after it was staged: the staged copy is of the older text, and goes.
    r = client().rest("PATCH",
        QString::fromStdString("/team_thread_messages?id=eq." + id("message")), &player,
        { { "encrypted_body", "ZWRpdGVk" } });
    ASSERT_EQ(r.status, 204) << r.body.toStdString();
    r = complete();
    // The late plan has its staged value by now, so this time the edited message is the row
    // without one.
    EXPECT_EQ(message(r), "Rotation incomplete: a row has no staged value") << r.body.toStdString();

    // Staged again, and a withdrawn message that is never re-keyed does not hold it up.
    ASSERT_EQ(post("team_thread_messages", &player,
                  { { "id", id("gone") }, { "thread_id", threadId }, { "team_id", team },
                      { "author_id", player.userId.toStdString() }, { "encrypted_body", "b2xk" },
                      { "body_nonce", "bg==" }, { "gsk_version", 1 } })
                  .status,
        201);
    ASSERT_EQ(
        client()
            .rest("PATCH", QString::fromStdString("/team_thread_messages?id=eq." + id("gone")),
                &player, { { "deleted_at", "2026-03-01T00:00:00Z" } })
            .status,
        204);
    stageAll();
    r = complete();
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(teamRow(&player)["gsk_version"], 2);
    // Covers the late plan as well as the one from SetUp: no plan of the team may remain under
    // another version.
    EXPECT_TRUE(holds("NOT EXISTS (SELECT 1 FROM public.team_training_plans WHERE team_id = '"
        + team + "' AND gsk_version <> 2)"));
}

// A row still under a key older than the one replaced (stored before writes were checked) cannot
// be re-keyed by any device that holds only current keys: it does not stop the rotation, which
// would otherwise stay stuck for good.
TEST_F(RotationRulesTest, ARowUnderAnOlderKeyDoesNotHoldUpALaterRotation)
{
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    stageAll();
    ASSERT_EQ(complete().status, 200);
    // Inserted after the first rotation on purpose: before it, version 1 would have been the
    // version being replaced, and the row would have had to be staged.
    sql("INSERT INTO public.team_training_plans (id, team_id, created_by, encrypted_data, "
        "gsk_version) VALUES ('"
        + id("old-plan") + "', '" + team + "', '" + owner.userId.toStdString() + "', 'b2xk', 1)");
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 2 } }, &coach).status, 204);
    stageAll();
    const HttpResult r = complete(Json::object(), 3);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(teamRow(&player)["gsk_version"], 3);
}

// Follows folders_version through the whole exchange: edits raise it to 1, 2 and 3, the refused
// completions leave it alone, and the successful one makes it 4.
TEST_F(RotationRulesTest, AFolderEditDuringTheRotationIsNotLost)
{
    ASSERT_EQ(editFolders(0, "Zmlyc3Q=").status, 200);
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    stageAll();
    // Another coach renames a folder while the rotator re-seals the manifest it read.
    ASSERT_EQ(editFolders(1, "cmVuYW1lZA==").status, 200);
    // Stands for a manifest that was read before the other edit. It is sent twice, each time after
    // a further edit, and refused both times.
    const Json rotated = { { "p_encrypted_folders", "c3RhbGU=" }, { "p_folders_nonce", "bg==" } };
    HttpResult r = complete(rotated);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    // P0001 is PostgreSQL's code for an exception raised by a function. It sets this conflict
    // apart from the broken rules that are reported as 23514.
    EXPECT_EQ(r.json().value("code", std::string()), "P0001");
    EXPECT_EQ(message(r), "Folder manifest conflict");
    Json row = teamRow(&player);
    EXPECT_EQ(row["gsk_version"], 1);
    EXPECT_EQ(row["folders_version"], 2) << "the other coach's edit stands";
    // Without a manifest, while the team has one, it would stay under the replaced key.
    r = complete();
    EXPECT_EQ(message(r), "Folder manifest conflict") << r.body.toStdString();

    // Read again and sealed again: taken, unless it moved once more.
    ASSERT_EQ(editFolders(2, "YWdhaW4=").status, 200);
    r = complete(rotated);
    EXPECT_EQ(message(r), "Folder manifest conflict") << r.body.toStdString();
    r = complete({ { "p_encrypted_folders", "ZnJlc2g=" }, { "p_folders_nonce", "bg==" } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    row = teamRow(&player);
    EXPECT_EQ(row["gsk_version"], 2);
    // Three edits brought the number to 3, and completion counts as one more write of the
    // manifest.
    EXPECT_EQ(row["folders_version"], 4);
    // The column holds bytes, so they are turned back into text before being compared with what
    // was sent.
    EXPECT_TRUE(
        holds("(SELECT convert_from(encrypted_folders, 'UTF8') FROM public.teams WHERE id = '"
            + team + "') = 'ZnJlc2g='"));
}

// A member about to be removed posts a row under the current version that no key opens: the
// rotator names it, and the completion leaves exactly that row behind instead of staying stuck.
TEST_F(RotationRulesTest, ACompletionLeavesBehindOnlyTheRowsItNames)
{
    ASSERT_EQ(
        post("team_thread_messages", &player,
            { { "id", id("junk") }, { "thread_id", threadId }, { "team_id", team },
                { "author_id", player.userId.toStdString() }, { "encrypted_body", "anVuaw==" },
                { "body_nonce", "bm8ga2V5" }, { "gsk_version", 1 } })
            .status,
        201);
    ASSERT_EQ(editFolders(0, "b2xkIGtleQ==").status, 200);
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    stageAll();
    // A row is named by kind, id and nonce. The nonce ties the name to one particular write of the
    // row, so a later write with another nonce is no longer covered.
    const Json junk = { { "kind", "message" }, { "id", id("junk") }, { "nonce", "bm8ga2V5" } };
    const Json manifest = { { "kind", "folders" }, { "id", team }, { "nonce", "bg==" } };
    struct Refused {
        const char* name;
        Json left;
        const char* text;
    };
    // Without any names the manifest is reported first; once it is named, the message is. The last
    // two cases differ from the correct name in one field each, the nonce or the kind, so both
    // fields have to match.
    const Refused refused[] = {
        { "nothing named", Json::array(), "Folder manifest conflict" },
        { "the manifest only", Json::array({ manifest }),
            "Rotation incomplete: a row has no staged value" },
        { "another nonce",
            Json::array(
                { manifest, { { "kind", "message" }, { "id", id("junk") }, { "nonce", "bg==" } } }),
            "Rotation incomplete: a row has no staged value" },
        { "another kind",
            Json::array({ manifest,
                { { "kind", "plan" }, { "id", id("junk") }, { "nonce", "bm8ga2V5" } } }),
            "Rotation incomplete: a row has no staged value" },
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        const HttpResult r = complete({ { "p_left", c.left } });
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(message(r), c.text);
        // Checked after each refusal, because the next case assumes a rotation that is still open
        // from version 1.
        EXPECT_EQ(teamRow(&player)["gsk_version"], 1);
    }
    // Written again after it was named: the name no longer covers it.
    ASSERT_EQ(
        client()
            .rest("PATCH", QString::fromStdString("/team_thread_messages?id=eq." + id("junk")),
                &player, { { "encrypted_body", "bW9yZQ==" }, { "body_nonce", "YWdhaW4=" } })
            .status,
        204);
    HttpResult r = complete({ { "p_left", Json::array({ manifest, junk }) } });
    EXPECT_EQ(message(r), "Rotation incomplete: a row has no staged value") << r.body.toStdString();

    // The same row with the nonce of its latest write, the only difference from the name that was
    // just refused.
    const Json again = { { "kind", "message" }, { "id", id("junk") }, { "nonce", "YWdhaW4=" } };
    r = complete({ { "p_left", Json::array({ manifest, again }) } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json row = teamRow(&player);
    EXPECT_EQ(row["gsk_version"], 2);
    // The manifest itself was not replaced, yet its number goes from 1 to 2. An edit prepared
    // against number 1 then no longer fits.
    EXPECT_EQ(row["folders_version"], 2) << "a write sealed before the completion cannot land";
    // What was left stays exactly as it was, under the version it was written with.
    EXPECT_TRUE(holds("(SELECT gsk_version = 1 AND convert_from(encrypted_body, 'UTF8') = "
                      "'bW9yZQ==' FROM public.team_thread_messages WHERE id = '"
        + id("junk") + "')"));
    EXPECT_TRUE(holds("(SELECT folders_gsk_version = 1 AND convert_from(encrypted_folders, "
                      "'UTF8') = 'b2xkIGtleQ==' FROM public.teams WHERE id = '"
        + team + "')"));
    EXPECT_TRUE(holds("NOT EXISTS (SELECT 1 FROM public.team_training_plans WHERE team_id = '"
        + team + "' AND gsk_version <> 2)"));

    // A manifest sealed under the replaced key is refused; under the team's key it is taken.
    r = editFolders(2, "c3RhbGU=", 1);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_EQ(message(r), "Stale group key version 1: the team's key is version 2");
    r = call("update_team_folders",
        { { "p_expected_version", 2 }, { "p_encrypted_folders", "bm9uZQ==" },
            { "p_folders_nonce", "bg==" } },
        &owner);
    // PostgREST chooses a function by the names of its arguments and answers 404 when none takes
    // exactly those given, so leaving the key version out never reaches the function.
    EXPECT_EQ(r.status, 404) << "no write without the version it was sealed with";
    EXPECT_EQ(editFolders(2, "bmV3", 2).status, 200);
    // The edit before raised the number to 3, and both numbers sent here are current. The player's
    // role is the one thing left that can cause the refusal.
    r = call("update_team_folders",
        { { "p_expected_version", 3 }, { "p_encrypted_folders", "bmV3" },
            { "p_folders_nonce", "bg==" }, { "p_gsk_version", 2 } },
        &player);
    EXPECT_EQ(r.status, 403) << "only an owner or coach writes the manifest";
}

// A team whose owner left stays writable for thirty days and is read-only from then on; a
// suspended team and an archived one that still has an owner take no writes at all.
TEST_F(ServerRulesTest, ATeamTakesWritesOnlyWhileItIsWritable)
{
    const struct {
        const char* name;
        // A list of assignments that goes into an UPDATE as it stands.
        const char* teamState;
        bool writable;
    } rows[] = {
        { "active", "status = 'active'", true },
        { "ownerless 29 days",
            "status = 'archived', owner_id = NULL, ownerless_since = now() - interval '29 days'",
            true },
        { "ownerless, no date", "status = 'archived', owner_id = NULL, ownerless_since = NULL",
            true },
        { "ownerless 30 days",
            "status = 'archived', owner_id = NULL, ownerless_since = now() - interval '30 days'",
            false },
        { "suspended", "status = 'suspended'", false },
        { "archived with an owner", "status = 'archived', ownerless_since = NULL", false },
    };
    // Has to be stored while the team is still active, because the loop changes it in states in
    // which it could not be created.
    ASSERT_EQ(post("team_strategies", &coach,
                  { { "id", id("kept-play") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    const std::string ownerId = owner.userId.toStdString();
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the owner back and clears the date first, so a state without an owner does not
        // carry over into the next case. The status needs no reset, since each case sets it.
        sql("UPDATE public.teams SET owner_id = '" + ownerId
            + "', ownerless_since = NULL WHERE id = '" + team + "'");
        sql("UPDATE public.teams SET " + std::string(row.teamState) + " WHERE id = '" + team + "'");
        const std::string play = id(("play-" + std::to_string(++n)).c_str());
        const HttpResult shared = post("team_strategies", &coach,
            { { "id", play }, { "team_id", team }, { "gsk_version", 1 } });
        const HttpResult planned = post("team_training_plans", &coach,
            { { "id", id(("plan-" + std::to_string(n)).c_str()) }, { "team_id", team },
                { "gsk_version", 1 } });
        const HttpResult asked = post("team_threads", &player,
            { { "team_id", team }, { "anchor_type", "plan" },
                { "created_by", player.userId.toStdString() } });
        // Alternates between the two values: case 1 sends archived, case 2 active, case 3
        // archived. In the writable cases, which come first, no update merely repeats the value
        // sent before it.
        const HttpResult archived = client().rest("PATCH",
            QString::fromStdString("/team_strategies?id=eq." + id("kept-play")), &coach,
            { { "status", n % 2 ? "archived" : "active" } },
            { { "Prefer", "return=representation" } });
        for (const HttpResult* r : { &shared, &planned, &asked, &archived }) {
            if (row.writable) {
                EXPECT_LT(r->status, 300) << r->body.toStdString();
            } else {
                EXPECT_EQ(r->status, 400) << r->body.toStdString();
                EXPECT_EQ(message(*r), "Team is read-only: its owner left");
            }
        }
        // Looks in the database as well, so a row that was stored in spite of an error answer
        // would be noticed.
        EXPECT_EQ(holds("EXISTS (SELECT 1 FROM public.team_strategies WHERE id = '" + play + "')"),
            row.writable);
    }
    // The folder tree, written through its function, is held the same way.
    const auto folders = [&](int expected) {
        return call("update_team_folders",
            { { "p_expected_version", expected }, { "p_encrypted_folders", "Zm9sZGVycw==" },
                { "p_folders_nonce", "bm9uY2U=" }, { "p_gsk_version", 1 } },
            &coach);
    };
    // The team is still in the last state of the loop, archived with an owner, and so refuses the
    // write.
    const HttpResult lockedFolders = folders(0);
    EXPECT_EQ(message(lockedFolders), "Team is read-only: its owner left")
        << lockedFolders.body.toStdString();
    // Taking the team over makes it writable again.
    sql("UPDATE public.teams SET status = 'archived', owner_id = NULL, ownerless_since = now() - "
        "interval '40 days' WHERE id = '"
        + team + "'");
    EXPECT_EQ(call("claim_team", Json::object(), &coach).status, 204);
    EXPECT_EQ(post("team_strategies", &coach,
                  { { "id", id("after-claim") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    // Still expects 0, because the refused call above did not raise the number.
    EXPECT_EQ(folders(0).status, 200);
}

// Checks a dissolved team at three points: right after the dissolution, when former members still
// read its status, after the thirty days have passed, and after another team's dissolution has
// cleared it away.
TEST_F(ServerRulesTest, ADissolvedTeamReadsAsDissolvedToItsFormerMembers)
{
    ASSERT_EQ(post("team_strategies", &coach,
                  { { "id", id("before") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        201);
    // Tried before the owner's call, while the team is still active, so the 403 is about the
    // coach's role and not about a team that is already dissolved.
    EXPECT_EQ(call("dissolve_team", Json::object(), &coach).status, 403);
    ASSERT_EQ(call("dissolve_team", Json::object(), &owner).status, 204);

    // The member list of the former player names no team any more ...
    const Json memberships
        = client()
              .rest("GET",
                  "/team_members?select=team_id&status=eq.active&user_id=eq." + player.userId,
                  &player)
              .json();
    EXPECT_EQ(memberships, Json::array());
    // ... while the team row, read by id, says it was dissolved.
    for (const Account* former : { &player, &coach }) {
        const Json row = teamRow(former);
        ASSERT_TRUE(row.is_object()) << former->email.toStdString();
        EXPECT_EQ(row["status"], "dissolved");
    }
    // The outsider was never a member, so the status is shown to former members and not to just
    // anyone.
    EXPECT_TRUE(teamRow(&outsider).is_null());
    const HttpResult removed
        = client().rest("DELETE", QString::fromStdString("/teams?id=eq." + team), &owner, nullptr,
            { { "Prefer", "return=representation" } });
    EXPECT_EQ(removed.json(), Json::array())
        << "kept its thirty days: " << removed.body.toStdString();
    // Its content is gone and cannot be read or written through the old memberships.
    const QString plays = QString::fromStdString("/team_strategies?team_id=eq." + team);
    EXPECT_EQ(client().rest("GET", plays, &coach).json(), Json::array());
    // An empty answer to the coach could also mean that the rows are merely hidden. This looks in
    // the table itself to show that they were removed.
    EXPECT_TRUE(
        holds("NOT EXISTS (SELECT 1 FROM public.team_strategies WHERE team_id = '" + team + "')"));
    EXPECT_EQ(post("team_strategies", &coach,
                  { { "id", id("after") }, { "team_id", team }, { "gsk_version", 1 } })
                  .status,
        403);
    EXPECT_EQ(call("get_team_member_names", Json::object(), &player).status, 403);

    // Thirty days on, it reads as gone, and the next dissolution clears it away.
    sql("UPDATE public.teams SET dissolved_at = now() - interval '31 days' WHERE id = '" + team
        + "'");
    EXPECT_TRUE(teamRow(&player).is_null());
    const std::string next = createTeam(outsider);
    addMembers({ { next, &outsider, "owner" } });
    // Goes through client() directly, because call() would put in the id of the team that is
    // already dissolved.
    ASSERT_EQ(
        client().rest("POST", "/rpc/dissolve_team", &outsider, { { "p_team_id", next } }).status,
        204);
    EXPECT_TRUE(holds("NOT EXISTS (SELECT 1 FROM public.teams WHERE id = '" + team + "')"));
    // The team dissolved just now stays, being within its own thirty days; only the one past them
    // is cleared away.
    EXPECT_TRUE(holds("EXISTS (SELECT 1 FROM public.teams WHERE id = '" + next + "')"));
}

// Registers two devices, has one approved, revokes it, and tries each way back. The same
// registration is sent before and after a new approval, so the approval is the only thing that can
// explain the different answers.
TEST_F(ServerRulesTest, ARevokedDeviceComesBackOnlyThroughAnotherDevicesApproval)
{
    const auto device = [&](const char* name) {
        return post("device_sessions", &owner,
            { { "user_id", owner.userId.toStdString() }, { "device_id", id(name) },
                { "status", "active" }, { "device_token", "t" } });
    };
    ASSERT_EQ(device("keeper").status, 201);
    ASSERT_EQ(device("lost").status, 201);
    const QString lost = QString::fromStdString("/device_sessions?device_id=eq." + id("lost"));
    // Returns "none" for a missing row, so a deleted session cannot be mistaken for one that is
    // still revoked.
    const auto statusOfLost = [&] {
        const Json rows = client().rest("GET", lost, &owner).json();
        return rows.empty() ? std::string("none") : rows[0]["status"].get<std::string>();
    };
    // An approval of that device, as the authorisation hands it over.
    const auto approve = [&] {
        const Json request = post("device_auth_requests", &owner,
            { { "user_id", owner.userId.toStdString() }, { "temp_public_key", "k" },
                { "challenge", "c" },
                { "expires_at",
                    QDateTime::currentDateTimeUtc()
                        .addSecs(600)
                        .toString(Qt::ISODate)
                        .toStdString() } })
                                 .json();
        ASSERT_TRUE(request.is_array() && !request.empty()) << request.dump();
        const QString at = QString::fromStdString(
            "/device_auth_requests?id=eq." + request[0]["id"].get<std::string>());
        ASSERT_EQ(
            client()
                .rest("PATCH", at, &owner,
                    { { "status", "awaiting_approval" }, { "requesting_device_id", id("lost") } })
                .status,
            204);
        ASSERT_EQ(client()
                      .rest("PATCH", at, &owner,
                          { { "status", "approved" }, { "encrypted_keys", "sealed" },
                              { "approving_device_id", id("keeper") } })
                      .status,
            204);
    };
    approve(); // before the revocation: it does not count after it

    // The revocation is dated by the server, whatever the client says.
    ASSERT_EQ(client()
                  .rest("PATCH", lost, &owner,
                      { { "status", "revoked" }, { "revoked_at", "1999-01-01T00:00:00" },
                          { "revoked_by_device_id", id("keeper") } })
                  .status,
        204);
    // Accepts a time within the last minute, which the date of 1999 sent by the client is far from
    // meeting.
    EXPECT_TRUE(
        holds("(SELECT revoked_at > now() - interval '1 minute' FROM public.device_sessions "
              "WHERE device_id = '"
            + id("lost") + "')"));

    // The revoked device, still signed in, tries every way back by itself.
    EXPECT_EQ(client().rest("PATCH", lost, &owner, { { "status", "active" } }).status, 403);
    EXPECT_EQ(client().rest("PATCH", lost, &owner, { { "status", "pending" } }).status, 403);
    // Sends a registration that merges into the existing row, the form a device uses to sign
    // itself in again. It must be refused just like the plain updates above.
    EXPECT_EQ(client()
                  .rest("POST", "/device_sessions?on_conflict=user_id,device_id", &owner,
                      { { "user_id", owner.userId.toStdString() }, { "device_id", id("lost") },
                          { "status", "active" }, { "device_token", "again" } },
                      { { "Prefer", "resolution=merge-duplicates" } })
                  .status,
        403);
    // Deleting has to be refused too, since the device could otherwise remove its revoked row and
    // register as if it were new.
    EXPECT_EQ(client().rest("DELETE", lost, &owner).status, 403);
    // The answer is not looked at; what counts is the status read afterwards, which has to be
    // unchanged.
    client().rest("POST", "/rpc/touch_device_session", &owner,
        { { "p_device_id", id("lost") }, { "p_device_type", "windows" }, { "p_device_name", "n" },
            { "p_device_model", "m" }, { "p_os_version", "o" }, { "p_app_version", "a" } });
    EXPECT_EQ(statusOfLost(), "revoked");
    EXPECT_EQ(client().rest("PATCH", lost, &owner, { { "device_name", "renamed" } }).status, 204)
        << "the rest of its row stays its own";

    // Approved by another device after the revocation, its registration makes it active again.
    approve();
    // The same request that got 403 above. Approval alone does not change the status; the
    // registration that follows it does.
    EXPECT_EQ(client()
                  .rest("POST", "/device_sessions?on_conflict=user_id,device_id", &owner,
                      { { "user_id", owner.userId.toStdString() }, { "device_id", id("lost") },
                          { "status", "active" }, { "device_token", "again" } },
                      { { "Prefer", "resolution=merge-duplicates" } })
                  .status,
        201);
    EXPECT_EQ(statusOfLost(), "active");
    // The same deletion was refused while the row was revoked, so the rule depends on the status
    // and not on the device.
    EXPECT_EQ(client().rest("DELETE", lost, &owner).status, 204) << "an active row may go";
}

} // namespace
} // namespace velmora::test
