#include "standin/channel_client.h"
#include "standin/standin_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

class RealtimeChangesTest : public StandinSuite { };

enum class Op { Insert, Update, Move, Delete };

struct Sequence {
    const char* name;
    std::vector<Op> ops;
    bool existing = false; // the row is there before anyone listens
    bool large = false; // each row too large to travel in a notification
};

// One row changed quickly several times, the changes committed one by one with the given
// spacing: every subscriber hears every change it may see, in commit order, each with the row
// as that change left it. "move" takes the row from team A to team B: the subscriber of team A
// loses sight of it there, the one of team B gains it. Each round ends with a post everybody
// hears, so that what came before it is all there is.
TEST_F(RealtimeChangesTest, EveryQuickChangeOfOneRowArrivesInOrderWithItsOwnRow)
{
    const Account coach = client().signUp(uniqueEmail("quick-coach"));
    const Account memberA = client().signUp(uniqueEmail("quick-member-a"));
    const Account memberB = client().signUp(uniqueEmail("quick-member-b"));
    const Account outsider = client().signUp(uniqueEmail("quick-outsider"));
    const std::string a = createTeam(coach);
    const std::string b = createTeam(coach);
    addMembers({ { a, &coach, "owner" }, { b, &coach, "owner" }, { a, &memberA, "player" },
        { b, &memberB, "player" } });
    const auto sql = [&](const std::string& text) {
        const HttpResult r = client().control("POST", "/sql", { { "sql", text } });
        EXPECT_EQ(r.status, 200) << r.body.toStdString() << "\n" << text;
    };

    const Sequence sequences[] = {
        { "insert-update", { Op::Insert, Op::Update } },
        { "insert-delete", { Op::Insert, Op::Delete } },
        { "update-update", { Op::Update, Op::Update }, true },
        { "insert-update-delete", { Op::Insert, Op::Update, Op::Delete } },
        { "large-insert-update-delete", { Op::Insert, Op::Update, Op::Delete }, false, true },
        { "insert-move-update", { Op::Insert, Op::Move, Op::Update } },
        { "update-move-update-delete", { Op::Update, Op::Move, Op::Update, Op::Delete }, true },
    };
    const int spacings[] = { 0, 1, 10, 30 };
    const auto rowId = [](const Sequence& s, int spacing) {
        return std::string("quick-") + s.name + "-" + std::to_string(spacing);
    };
    for (const Sequence& s : sequences) {
        for (const int spacing : spacings) {
            if (s.existing) {
                sql("INSERT INTO public.team_strategies (id, team_id, content_checksum) VALUES ('"
                    + rowId(s, spacing) + "', '" + a + "', 'v0')");
            }
        }
    }

    struct Listener {
        const char* who;
        const Account* account;
        std::string filter;
        std::string team; // the team whose rows it may see; empty: both
        bool seesNothing = false;
        std::unique_ptr<ChannelClient> channel {};
    };
    Listener listeners[] = {
        { "coach", &coach, "", "" },
        { "member of A, filtered to A", &memberA, "team_id=eq." + a, a },
        { "member of B", &memberB, "", b },
        { "outsider", &outsider, "", "", true },
    };
    const std::string topic = "realtime:quick-changes";
    for (Listener& l : listeners) {
        Json rows = { { "event", "*" }, { "schema", "public" }, { "table", "team_strategies" } };
        if (!l.filter.empty()) {
            rows["filter"] = l.filter;
        }
        const Json fences
            = { { "event", "INSERT" }, { "schema", "public" }, { "table", "community_posts" } };
        l.channel = std::make_unique<ChannelClient>(*s_standin);
        const auto joined
            = l.channel->join(topic, Json::array({ rows, fences }), l.account->accessToken);
        ASSERT_TRUE(joined);
        ASSERT_EQ((*joined)["payload"]["status"], "ok") << joined->dump();
    }
    const auto teamName = [&](const Json& id) {
        return id == a ? std::string("A") : id == b ? std::string("B") : id.dump();
    };

    for (const Sequence& s : sequences) {
        for (const int spacing : spacings) {
            const std::string id = rowId(s, spacing);
            SCOPED_TRACE(id);
            // The writes, and what each change leaves: "TYPE marker team".
            std::string block = "DO $$ BEGIN ";
            std::vector<std::pair<std::string, std::string>> events; // text, the row's team
            std::string team = a;
            const std::string data
                = s.large ? "decode(repeat('ab', 6000), 'hex')" : std::string("NULL");
            for (size_t k = 0; k < s.ops.size(); ++k) {
                const std::string marker = "v" + std::to_string(k + 1);
                if (k > 0 && spacing > 0) {
                    block += "PERFORM pg_sleep(" + std::to_string(spacing / 1000.0) + "); ";
                }
                switch (s.ops[k]) {
                case Op::Insert:
                    block += "INSERT INTO public.team_strategies (id, team_id, content_checksum, "
                             "encrypted_data) VALUES ('"
                        + id + "', '" + team + "', '" + marker + "', " + data + ");";
                    events.emplace_back("INSERT " + marker + " " + teamName(team), team);
                    break;
                case Op::Update:
                    block += "UPDATE public.team_strategies SET content_checksum = '" + marker
                        + "', encrypted_data = " + data + " WHERE id = '" + id + "';";
                    events.emplace_back("UPDATE " + marker + " " + teamName(team), team);
                    break;
                case Op::Move:
                    team = b;
                    block += "UPDATE public.team_strategies SET content_checksum = '" + marker
                        + "', team_id = '" + team + "' WHERE id = '" + id + "';";
                    events.emplace_back("UPDATE " + marker + " " + teamName(team), team);
                    break;
                case Op::Delete:
                    block += "DELETE FROM public.team_strategies WHERE id = '" + id + "';";
                    events.emplace_back("DELETE - " + teamName(team), team);
                    break;
                }
                block += " COMMIT; ";
            }
            const std::string fence = "fence-" + id;
            block += "INSERT INTO public.community_posts (title) VALUES ('" + fence
                + "'); COMMIT; END $$";
            sql(block);

            for (Listener& l : listeners) {
                SCOPED_TRACE(l.who);
                std::vector<std::string> expected;
                for (const auto& [text, rowTeam] : events) {
                    if (!l.seesNothing && (l.team.empty() || l.team == rowTeam)) {
                        expected.push_back(text);
                    }
                }
                std::vector<std::string> heard;
                for (;;) {
                    const auto change = l.channel->next(isChange);
                    ASSERT_TRUE(change) << "no fence; heard " << heard.size();
                    const Json data = (*change)["payload"]["data"];
                    if (data["table"] == "community_posts") {
                        if (data["record"]["title"] == fence) {
                            break;
                        }
                        continue;
                    }
                    const Json& row
                        = data["type"] == "DELETE" ? data["old_record"] : data["record"];
                    EXPECT_EQ(row["id"], id) << data.dump();
                    if (data["type"] == "DELETE") {
                        heard.push_back("DELETE - " + teamName(team));
                        continue;
                    }
                    if (data["type"] == "UPDATE") {
                        EXPECT_EQ(data["old_record"]["id"], id);
                    }
                    if (s.large) {
                        EXPECT_EQ(data["record"]["encrypted_data"].get<std::string>().size(),
                            2u + 12000u);
                    }
                    heard.push_back(data["type"].get<std::string>() + " "
                        + data["record"]["content_checksum"].get<std::string>() + " "
                        + teamName(data["record"]["team_id"]));
                }
                EXPECT_EQ(heard, expected);
            }
        }
    }
    // Rows too large to be announced were delivered and leave nothing behind.
    EXPECT_EQ(client()
                  .control("POST", "/sql",
                      { { "sql",
                          "DO $$ BEGIN IF EXISTS (SELECT 1 FROM realtime.change_images) THEN "
                          "RAISE EXCEPTION 'images left'; END IF; END $$" } })
                  .status,
        200);
}

// Each row is judged by its table's read rules taken from the database: every rule of every
// public table must be one that can judge a row that is no longer (or not yet) in the table.
TEST_F(RealtimeChangesTest, EveryTablesReadRuleJudgesARowImage)
{
    const HttpResult r = client().control("POST", "/sql",
        { { "sql",
            "DO $$ DECLARE t record; r name; rule text; judged int := 0; BEGIN "
            "FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace ns ON ns.oid = "
            "c.relnamespace WHERE ns.nspname = 'public' AND c.relkind = 'r' LOOP "
            "FOREACH r IN ARRAY ARRAY['anon', 'authenticated']::name[] LOOP "
            "rule := realtime.read_rule(t.relname, r); "
            "IF rule IS NOT NULL THEN EXECUTE format('SELECT coalesce(%s, false) FROM "
            "pg_catalog.json_populate_record(NULL::public.%I, ''{}''::json) AS %I', rule, "
            "t.relname, t.relname); judged := judged + 1; END IF; END LOOP; END LOOP; "
            "IF judged < 20 THEN RAISE EXCEPTION 'only % rules', judged; END IF; END $$" } });
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    // A role that may not read every column of a table gets no rule at all.
    const HttpResult none = client().control("POST", "/sql",
        { { "sql",
            "DO $$ BEGIN IF realtime.read_rule('user_profiles', 'anon') IS NOT NULL THEN "
            "RAISE EXCEPTION 'a rule for a table read only in part'; END IF; END $$" } });
    EXPECT_EQ(none.status, 200) << none.body.toStdString();
}

} // namespace
} // namespace velmora::test
