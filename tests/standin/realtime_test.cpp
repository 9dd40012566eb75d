#include "standin/channel_client.h"
#include "standin/raw_http.h"
#include "standin/standin_fixture.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// Adds nothing to StandinSuite; the separate type makes these tests a googletest suite of their
// own, so whatever is set up per suite is set up for them together.
class RealtimeTest : public StandinSuite { };

TEST_F(RealtimeTest, HeartbeatChannelJoinHeartbeatAndLeave)
{
    // The same conversation must work in both wire forms, so each round opens its own connection
    // and repeats every step.
    for (const bool arrayForm : { true, false }) {
        SCOPED_TRACE(arrayForm ? "array form" : "object form");
        ChannelClient c(*s_standin, arrayForm);
        ASSERT_TRUE(c.connected());
        const auto joined
            = c.join("realtime:connectivity-heartbeat", Json::array(), s_standin->anonKey());
        ASSERT_TRUE(joined);
        EXPECT_EQ((*joined)["payload"]["status"], "ok");
        // A join without bindings is answered with an empty array, not with a missing or null
        // member.
        EXPECT_EQ((*joined)["payload"]["response"]["postgres_changes"], Json::array());

        // Heartbeats belong to the connection, not to a channel: they go to the topic phoenix and
        // carry no join reference.
        c.push("phoenix", "heartbeat", Json::object());
        const auto beat = c.replyTo(c.lastRef());
        ASSERT_TRUE(beat);
        EXPECT_EQ((*beat)["topic"], "phoenix");
        EXPECT_EQ((*beat)["payload"]["status"], "ok");

        // Broadcast with self: the sender hears its own message.
        c.push("realtime:connectivity-heartbeat", "broadcast",
            { { "type", "broadcast" }, { "event", "ping" }, { "payload", { { "n", 1 } } } },
            c.joinRef("realtime:connectivity-heartbeat"));
        const auto echoed = c.next([](const Json& m) { return m["event"] == "broadcast"; });
        ASSERT_TRUE(echoed);
        // The outer payload is the broadcast envelope with type and event; the sender's own data
        // sits one level deeper.
        EXPECT_EQ((*echoed)["payload"]["payload"]["n"], 1);

        c.push("realtime:connectivity-heartbeat", "phx_leave", Json::object(),
            c.joinRef("realtime:connectivity-heartbeat"));
        // Leaving produces two messages, the reply to the push and then phx_close for the channel,
        // and both are required.
        EXPECT_TRUE(c.replyTo(c.lastRef()));
        EXPECT_TRUE(c.next([](const Json& m) { return m["event"] == "phx_close"; }));
    }
    ChannelClient wrongKey(*s_standin, true, "sb_publishable_wrong");
    // The predicate accepts nothing, so this call can only wait: it gives the server up to two
    // seconds to drop the connection before closed() is asked.
    EXPECT_TRUE(wrongKey.next([](const Json&) { return false; }, 2000) == std::nullopt);
    EXPECT_TRUE(wrongKey.closed());
}

TEST_F(RealtimeTest, ADeeplyNestedJoinGetsAnErrorReply)
{
    ChannelClient c(*s_standin);
    ASSERT_TRUE(c.connected());
    const int depth = 100000;
    // The message is written as text, so the client does not have to build or serialise a tree
    // 100000 levels deep. Its array holds join reference, reference, topic, event and payload, in
    // that order; the brackets alone are 200000 characters.
    c.sendRaw(R"(["7","7","realtime:deep","phx_join",{"config":)" + std::string(depth, '[')
        + std::string(depth, ']') + "}]");
    // The reference was chosen by hand in the raw text, so the reply is looked up by that literal
    // and not by lastRef().
    const auto reply = c.replyTo("7");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["payload"]["status"], "error");
    // The connection and the server go on.
    c.push("phoenix", "heartbeat", Json::object());
    const auto beat = c.replyTo(c.lastRef());
    ASSERT_TRUE(beat);
    EXPECT_EQ((*beat)["payload"]["status"], "ok");
}

TEST_F(RealtimeTest, ACutClosesEveryOpenConnectionAndStaysOnline)
{
    ChannelClient channel(*s_standin);
    ASSERT_TRUE(channel.connected());
    RawConnection http(s_standin->port());
    http.write(
        RawConnection::request("GET", "/rest/v1/strategies", s_standin->anonKey().toUtf8(), {}));
    // A complete answer first proves that this connection is open and idle, so that the cut has
    // something to close.
    ASSERT_EQ(http.read().status, 200);

    // The request that orders the cut must still receive its own 200.
    ASSERT_EQ(client().control("POST", "/cut").status, 200);
    // read() returns a default Answer with status 0 when the socket closes or stays silent for the
    // given time; an answer arriving here would show another status.
    EXPECT_EQ(http.read(3000).status, 0);
    EXPECT_FALSE(channel.next([](const Json&) { return false; }, 3000));
    EXPECT_TRUE(channel.closed());
    // New connections are served at once.
    ChannelClient again(*s_standin);
    EXPECT_TRUE(again.connected());
    RawConnection fresh(s_standin->port());
    fresh.write(
        RawConnection::request("GET", "/rest/v1/strategies", s_standin->anonKey().toUtf8(), {}));
    EXPECT_EQ(fresh.read().status, 200);
}

TEST_F(RealtimeTest, RowChangesAreFilteredAndReadUnderTheSubscribersRules)
{
    const Account a = client().signUp(uniqueEmail("listener"));
    const Account b = client().signUp(uniqueEmail("eavesdropper"));
    // Both rows belong to the same account and differ in device_id, so it is the filter and not
    // the row rules that must tell them apart for the listener.
    for (const char* device : { "dev-a", "dev-b" }) {
        ASSERT_EQ(client()
                      .rest("POST", "/device_sessions", &a,
                          { { "user_id", a.userId.toStdString() }, { "device_id", device },
                              { "status", "active" } })
                      .status,
            201);
    }
    const Json filter = Json::array({ { { "event", "UPDATE" }, { "schema", "public" },
        { "table", "device_sessions" }, { "filter", "device_id=eq.dev-a" } } });
    ChannelClient listener(*s_standin);
    const std::string topic = "realtime:device_sessions:" + a.userId.toStdString();
    const auto joined = listener.join(topic, filter, a.accessToken);
    ASSERT_TRUE(joined);
    ASSERT_EQ((*joined)["payload"]["status"], "ok") << joined->dump();
    // The server returns each accepted binding with an id of its own. Later changes name the
    // bindings they matched by these ids, so the id is kept for comparison.
    const Json bound = (*joined)["payload"]["response"]["postgres_changes"];
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0]["filter"], "device_id=eq.dev-a");
    const long long bindingId = bound[0]["id"];
    EXPECT_TRUE(listener.next([](const Json& m) { return m["event"] == "system"; }));

    // Joins the very same topic with the same filter but another account's token. Knowing the
    // topic name must give no view of the rows; the token decides.
    ChannelClient eavesdropper(*s_standin);
    ASSERT_TRUE(eavesdropper.join(
        "realtime:device_sessions:" + a.userId.toStdString(), filter, b.accessToken));
    // This channel joins with the publishable key alone. Its join succeeds, but the row rules give
    // it nothing until it gets an account's token below.
    ChannelClient anonymous(*s_standin);
    ASSERT_TRUE(anonymous.join("realtime:x", filter, s_standin->anonKey()));

    // A change of the other device's row is not delivered; this device's row is.
    ASSERT_EQ(
        client()
            .rest("PATCH", "/device_sessions?device_id=eq.dev-b", &a, { { "status", "revoked" } })
            .status,
        204);
    ASSERT_EQ(
        client()
            .rest("PATCH", "/device_sessions?device_id=eq.dev-a", &a, { { "status", "revoked" } })
            .status,
        204);
    // The dev-b row was changed first. If the filter let it through, it would arrive before this
    // one, so finding dev-a here shows that dev-b was dropped and is not merely late.
    const auto change = listener.next(isChange);
    ASSERT_TRUE(change);
    const Json data = (*change)["payload"]["data"];
    EXPECT_EQ(data["type"], "UPDATE");
    EXPECT_EQ(data["table"], "device_sessions");
    EXPECT_EQ(data["record"]["device_id"], "dev-a");
    EXPECT_EQ(data["record"]["status"], "revoked");
    // The ids array lists the bindings of the channel that matched, here the single one from the
    // join.
    EXPECT_EQ((*change)["payload"]["ids"], Json::array({ bindingId }));
    EXPECT_FALSE(listener.hasMessage(isChange));

    // Both notifications have been handled for every subscriber by now.
    EXPECT_FALSE(eavesdropper.hasMessage(isChange));
    EXPECT_FALSE(anonymous.hasMessage(isChange));

    // After an access-token update the anonymous channel reads as the account.
    anonymous.push("realtime:x", "access_token",
        { { "access_token", a.accessToken.toStdString() } }, anonymous.joinRef("realtime:x"));
    ASSERT_EQ(client()
                  .rest("PATCH", "/device_sessions?device_id=eq.dev-a", &a,
                      { { "device_name", "renamed" } })
                  .status,
        204);
    // The join and its filter are unchanged; only the token differs. Receiving the row now shows
    // that the rules are applied with the channel's current token and not with the one it joined
    // with.
    const auto seen = anonymous.next(isChange);
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["payload"]["data"]["record"]["device_name"], "renamed");
    // The filter looks at device_id alone, so a change of device_name on the same row still
    // matches. Waiting for it also comes before the last check on the eavesdropper.
    EXPECT_TRUE(listener.next(isChange));
    EXPECT_FALSE(eavesdropper.hasMessage(isChange));
}

TEST_F(RealtimeTest, AChangedRowArrivesWholeInBothMessageForms)
{
    const Account a = client().signUp(uniqueEmail("whole-row"));
    ASSERT_EQ(client()
                  .rest("POST", "/device_sessions", &a,
                      { { "user_id", a.userId.toStdString() }, { "device_id", "dev-w" },
                          { "status", "active" } })
                  .status,
        201);
    const Json filter = Json::array({ { { "event", "UPDATE" }, { "schema", "public" },
        { "table", "device_sessions" }, { "filter", "device_id=eq.dev-w" } } });
    // Texts the row's JSON must carry through escaped, as they are.
    const std::vector<std::string> names = { "quote \" and back \\ slash", "line\nbreak\ttab",
        "\xc3\xbcml\xc3\xa4ut \xe2\x9c\x93 \xf0\x9f\x90\x9d", "{\"looks\": [\"like\", 1]}",
        std::string("nul\x01"
                    "ctl\x1f",
            8) };
    // The one row is updated ten times, five names in each form. Neighbouring names differ, also
    // from the last of one round to the first of the next, so every PATCH really changes the
    // value.
    for (const bool arrayForm : { true, false }) {
        SCOPED_TRACE(arrayForm ? "array form" : "object form");
        ChannelClient listener(*s_standin, arrayForm);
        // The quotes in the topic need escaping as well, so the envelope around the row is tested
        // along with the row.
        const std::string topic = "realtime:whole:\"quoted\"";
        const auto joined = listener.join(topic, filter, a.accessToken);
        ASSERT_TRUE(joined);
        ASSERT_EQ((*joined)["payload"]["status"], "ok") << joined->dump();
        // Read anew in each round, because every round makes a new join and the server hands out
        // the ids.
        const long long bindingId = (*joined)["payload"]["response"]["postgres_changes"][0]["id"];
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            ASSERT_EQ(client()
                          .rest("PATCH", "/device_sessions?device_id=eq.dev-w", &a,
                              { { "device_name", name } })
                          .status,
                204);
            const auto change = listener.next(isChange);
            ASSERT_TRUE(change);
            EXPECT_EQ((*change)["topic"], topic);
            // A change is pushed by the server: it carries the reference of the channel's join,
            // but its own ref is null because it answers no message.
            EXPECT_EQ((*change)["join_ref"], listener.joinRef(topic));
            EXPECT_TRUE((*change)["ref"].is_null());
            EXPECT_EQ((*change)["payload"]["ids"], Json::array({ bindingId }));
            const Json data = (*change)["payload"]["data"];
            EXPECT_EQ(data["schema"], "public");
            EXPECT_EQ(data["table"], "device_sessions");
            EXPECT_EQ(data["type"], "UPDATE");
            EXPECT_TRUE(data["commit_timestamp"].is_string()) << data.dump();
            EXPECT_TRUE(data["errors"].is_null());
            // Must be an ASSERT, since the next line reads element 0 and an empty array has none.
            ASSERT_TRUE(data["columns"].is_array() && !data["columns"].empty());
            // ordered_json compares members in sequence, so name has to come before type for this
            // to hold.
            EXPECT_EQ(data["columns"][0], Json({ { "name", "id" }, { "type", "uuid" } }));
            EXPECT_EQ(data["record"]["device_name"], name);
            EXPECT_EQ(data["record"]["device_id"], "dev-w");
            // The insert did not set is_trusted and the PATCH did not touch it. Its presence shows
            // that the record is the full row and not just the changed columns.
            EXPECT_EQ(data["record"]["is_trusted"], false);
            EXPECT_EQ(data["old_record"]["id"], data["record"]["id"]);
        }
    }
}

TEST_F(RealtimeTest, AChannelHearsOnlyChangesAfterItJoined)
{
    const Account a = client().signUp(uniqueEmail("late-listener"));
    // Returns the HTTP status so that callers can assert on it. The device text doubles as a
    // marker that tells the two rows of a round apart.
    const auto insert = [&](const char* device) {
        return client()
            .rest("POST", "/device_sessions", &a,
                { { "user_id", a.userId.toStdString() }, { "device_id", device },
                    { "status", "active" } })
            .status;
    };
    // Filtering on the account's id keeps out rows written for other accounts, so in each round
    // just the two rows inserted there can matter.
    const Json all = Json::array({ { { "event", "*" }, { "schema", "public" },
        { "table", "device_sessions" }, { "filter", "user_id=eq." + a.userId.toStdString() } } });
    // Looks at the event name alone and, within this test, takes the place of the isChange used by
    // the others.
    const auto isChange = [](const Json& m) { return m["event"] == "postgres_changes"; };
    // The change is committed and on its way when the join comes, inside one burst's window;
    // its notification may reach the server before the join or after it. Several rounds, so
    // that both orders come up.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ChannelClient listener(*s_standin);
        ASSERT_TRUE(listener.connected());
        const std::string before = "before-the-join-" + std::to_string(round);
        const std::string after = "after-the-join-" + std::to_string(round);
        ASSERT_EQ(insert(before.c_str()), 201);
        ASSERT_TRUE(
            listener.join("realtime:late" + std::to_string(round) + ":" + a.userId.toStdString(),
                all, a.accessToken));
        ASSERT_EQ(insert(after.c_str()), 201);
        // The earlier row was committed first, so a leaked change would normally be heard first
        // and show before-the-join here in place of the later marker.
        const auto heard = listener.next(isChange);
        ASSERT_TRUE(heard);
        EXPECT_EQ((*heard)["payload"]["data"]["record"]["device_id"], after);
        // Covers the other order, an earlier change that turns up late. The wait of 300 ms costs
        // about 1.5 seconds over the five rounds.
        EXPECT_FALSE(listener.next(isChange, 300));
    }
}

TEST_F(RealtimeTest, UnservableSubscriptionsAreRefused)
{
    const Account a = client().signUp(uniqueEmail("refused"));
    ChannelClient c(*s_standin);
    // The entries are refused for different reasons: an unknown table, a schema other than public,
    // a filter operator other than eq, an unknown column, and an event that is not offered.
    const Json cases[] = {
        Json::array(
            { { { "event", "UPDATE" }, { "schema", "public" }, { "table", "no_such_table" } } }),
        Json::array({ { { "event", "UPDATE" }, { "schema", "auth" }, { "table", "users" } } }),
        Json::array({ { { "event", "UPDATE" }, { "schema", "public" }, { "table", "strategies" },
            { "filter", "id=gt.1" } } }),
        Json::array({ { { "event", "UPDATE" }, { "schema", "public" }, { "table", "strategies" },
            { "filter", "nope=eq.1" } } }),
        Json::array(
            { { { "event", "TRUNCATE" }, { "schema", "public" }, { "table", "strategies" } } }),
    };
    int n = 0;
    for (const auto& changes : cases) {
        // Each attempt uses a new topic, so no join meets a channel left over from an earlier one.
        const auto reply
            = c.join("realtime:refused-" + std::to_string(n++), changes, a.accessToken);
        // A refusal is a reply with status error, not silence or a dropped connection; the next
        // case goes out over the same client.
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)["payload"]["status"], "error") << changes.dump();
    }
    // The binding list is empty, so the token is the only thing that can cause the refusal.
    const auto badToken = c.join("realtime:bad-token", Json::array(), "not-a-token");
    ASSERT_TRUE(badToken);
    EXPECT_EQ((*badToken)["payload"]["status"], "error");

    // Malformed messages are dropped; the connection and the server go on.
    c.push("realtime:odd", "phx_join",
        { { "config",
            { { "broadcast", { { "self", "yes" } } }, { "postgres_changes", "all" } } } });
    c.push("realtime:odd", "phx_join", "not an object");
    c.push("phoenix", "heartbeat", Json::object());
    // The heartbeat was sent after both odd joins on the same connection, so its reply shows that
    // they did not end the conversation.
    const auto beat = c.replyTo(c.lastRef());
    ASSERT_TRUE(beat);
    EXPECT_EQ((*beat)["payload"]["status"], "ok");
}

// Changes that come together (one bulk write) reach every binding of a subscriber as its own
// event and filter say, under the subscriber's row rules; a filter value the column cannot take
// spoils nothing for the subscriber's other bindings.
TEST_F(RealtimeTest, ABurstReachesEachBindingAsItsFilterSays)
{
    const Account coach = client().signUp(uniqueEmail("burst-coach"));
    const Account member = client().signUp(uniqueEmail("burst-member"));
    const Account outsider = client().signUp(uniqueEmail("burst-outsider"));
    // The coach owns both teams, the member belongs to this one only and the outsider to neither.
    // One bulk write therefore holds rows that the member may see and rows the member may not.
    const std::string mine = createTeam(coach); // the member's team
    const std::string theirs = createTeam(coach);
    addMembers(
        { { mine, &coach, "owner" }, { theirs, &coach, "owner" }, { mine, &member, "player" } });

    // An empty filter leaves the key out altogether, which means every row of the table, still
    // subject to the row rules.
    auto binding = [](const char* event, const std::string& filter) {
        Json b = { { "event", event }, { "schema", "public" }, { "table", "team_strategies" } };
        if (!filter.empty()) {
            b["filter"] = filter;
        }
        return b;
    };
    // Collects the ids in the order the bindings were sent, so aIds[1] is the second binding of
    // the join. It dereferences the optional unchecked and may be called only after the join has
    // been asserted.
    auto ids = [](const std::optional<Json>& joined) {
        std::vector<long long> out;
        for (const Json& b : (*joined)["payload"]["response"]["postgres_changes"]) {
            out.push_back(b["id"].get<long long>());
        }
        return out;
    };
    ChannelClient listener(*s_standin);
    // Three channels share one connection and one account. The first holds three bindings: 0 takes
    // inserts of the member's team, 1 takes any event without a filter, and 2 takes inserts of the
    // other team.
    const auto a = listener.join("realtime:burst-a",
        Json::array({ binding("INSERT", "team_id=eq." + mine), binding("*", ""),
            binding("INSERT", "team_id=eq." + theirs) }),
        member.accessToken);
    const auto b = listener.join("realtime:burst-b",
        Json::array({ binding("UPDATE", "team_id=eq." + mine) }), member.accessToken);
    // The filter value does not fit the column, yet the join must still succeed. That differs from
    // an unknown column, which is refused at the join.
    const auto c = listener.join("realtime:burst-c",
        Json::array({ binding("INSERT", "team_id=eq.not-a-team") }), member.accessToken);
    ChannelClient outside(*s_standin);
    // The outsider uses the same topic and also asks for everything without a filter, so row rules
    // are all that can keep the rows back.
    ASSERT_TRUE(outside.join("realtime:burst-a",
        Json::array({ binding("INSERT", "team_id=eq." + mine), binding("*", "") }),
        outsider.accessToken));
    for (const auto* joined : { &a, &b, &c }) {
        ASSERT_TRUE(*joined);
        // joined points to an optional, so the first star reaches the optional and the second the
        // message inside it.
        ASSERT_EQ((**joined)["payload"]["status"], "ok") << (*joined)->dump();
    }
    const std::vector<long long> aIds = ids(a);
    const std::vector<long long> bIds = ids(b);

    Json rows = Json::array();
    for (int i = 0; i < 5; ++i) {
        rows.push_back({ { "id", mine + "-" + std::to_string(i) }, { "team_id", mine },
            { "gsk_version", 1 } });
    }
    for (int i = 0; i < 2; ++i) {
        rows.push_back({ { "id", theirs + "-" + std::to_string(i) }, { "team_id", theirs },
            { "gsk_version", 1 } });
    }
    // All seven rows go in one request, five of the member's team and then two of the other, so
    // their changes come together.
    ASSERT_EQ(client().rest("POST", "/team_strategies", &coach, rows).status, 201);
    auto on = [](const char* topic) {
        return [topic](const Json& m) { return isChange(m) && m["topic"] == topic; };
    };
    // Changes keep the order of the rows in the request, so message i must carry the id ending in
    // -i.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto heard = listener.next(on("realtime:burst-a"));
        ASSERT_TRUE(heard);
        EXPECT_EQ((*heard)["payload"]["data"]["type"], "INSERT");
        EXPECT_EQ((*heard)["payload"]["data"]["record"]["id"], mine + "-" + std::to_string(i));
        // A change that matches several bindings of one channel comes once, with all their ids.
        // Bindings 0 and 1 match here; binding 2 filters on the other team.
        EXPECT_EQ((*heard)["payload"]["ids"], Json::array({ aIds[0], aIds[1] }));
    }

    ASSERT_EQ(client()
                  .rest("PATCH", "/team_strategies?team_id=eq." + QString::fromStdString(mine),
                      &coach, { { "encrypted_data", "eA==" } })
                  .status,
        204);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto viaA = listener.next(on("realtime:burst-a"));
        ASSERT_TRUE(viaA);
        EXPECT_EQ((*viaA)["payload"]["data"]["type"], "UPDATE");
        // The rows are the same but the event is now UPDATE, so the INSERT binding no longer
        // matches and the one for any event remains.
        EXPECT_EQ((*viaA)["payload"]["ids"], Json::array({ aIds[1] }));
        // The second channel gets a message of its own for the same row: ids are joined within a
        // channel, not across channels of a connection.
        const auto viaB = listener.next(on("realtime:burst-b"));
        ASSERT_TRUE(viaB);
        EXPECT_EQ((*viaB)["payload"]["ids"], Json::array({ bIds[0] }));
    }
    // Nothing of the other team, nothing through the filter that fits no row, nothing outside.
    EXPECT_FALSE(listener.hasMessage(isChange));
    EXPECT_FALSE(outside.hasMessage(isChange));
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// A deleted team row reaches the members subscribed to the team's filter, never an outsider with
// the same filter; a member's own deleted row reaches them without a filter.
TEST_F(RealtimeTest, DeletesReachFilteredBindingsOfThoseWhoMaySeeThem)
{
    const Account coach = client().signUp(uniqueEmail("rt-coach"));
    const Account member = client().signUp(uniqueEmail("rt-member"));
    const Account outsider = client().signUp(uniqueEmail("rt-outsider"));
    const std::string teamId = createTeam(coach);
    addMembers({ { teamId, &coach, "owner" }, { teamId, &member, "player" } });
    ASSERT_EQ(client()
                  .rest("POST", "/team_strategies", &coach,
                      { { "id", teamId + "-s" }, { "team_id", teamId }, { "gsk_version", 1 } })
                  .status,
        201);

    // The filter is on team_id, a column of a row that no longer exists when the change is
    // delivered, so it has to be judged by the row as it was.
    const Json binding = Json::array({ { { "event", "DELETE" }, { "schema", "public" },
        { "table", "team_strategies" }, { "filter", "team_id=eq." + teamId } } });
    const std::string topic = "realtime:team_strategies:" + teamId;
    ChannelClient listening(*s_standin);
    ASSERT_TRUE(listening.join(topic, binding, member.accessToken));
    ChannelClient outside(*s_standin);
    ASSERT_TRUE(outside.join(topic, binding, outsider.accessToken));
    // The counterpart of the outsider: this account may see the deleted row, but its filter names
    // another team. Together the two show that right and filter must both hold.
    ChannelClient otherTeam(*s_standin);
    ASSERT_TRUE(otherTeam.join("realtime:elsewhere",
        Json::array(
            { { { "event", "DELETE" }, { "schema", "public" }, { "table", "team_strategies" },
                { "filter", "team_id=eq.00000000-0000-0000-0000-000000000000" } } }),
        member.accessToken));

    ASSERT_EQ(client()
                  .rest("DELETE", "/team_strategies?id=eq." + QString::fromStdString(teamId) + "-s",
                      &coach)
                  .status,
        204);
    const auto gone = listening.next(isChange);
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["payload"]["data"]["type"], "DELETE");
    // A delete describes the row in old_record, where an insert or update has record.
    EXPECT_EQ((*gone)["payload"]["data"]["old_record"]["id"], teamId + "-s");
    EXPECT_FALSE(outside.hasMessage(isChange));
    EXPECT_FALSE(otherTeam.hasMessage(isChange));
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// A channel lives on its latest token: past its expiry the channel gets a system error and
// phx_close, unless a fresh token came first; a revoked session's channels close.
TEST_F(RealtimeTest, ChannelsCloseWhenTheirTokenLapses)
{
    const Account a = client().signUp(uniqueEmail("rt-expiry"));
    const Json none = Json::array();
    ChannelClient stale(*s_standin);
    // Both channels start on the same token, so the renewal below is the only difference between
    // them when the clock moves.
    ASSERT_TRUE(stale.join("realtime:stale", none, a.accessToken));
    ChannelClient renewed(*s_standin);
    ASSERT_TRUE(renewed.join("realtime:renewed", none, a.accessToken));
    // The longer lifetime has to be set before signing in again, since it is meant for the token
    // issued next; the one from the sign-up is to keep its shorter life.
    ASSERT_EQ(client()
                  .control("PUT", "/settings", { { "access_token_lifetime_seconds", 100000 } })
                  .status,
        200);
    const Account fresh = client().signIn(a.email);
    // Stops the test here if the sign-in failed; an empty token would make the later closing of
    // the renewed channel look like a fault of the renewal.
    ASSERT_FALSE(fresh.accessToken.isEmpty());
    renewed.push("realtime:renewed", "access_token",
        { { "access_token", fresh.accessToken.toStdString() } },
        renewed.joinRef("realtime:renewed"));
    // The push is handled before the clock moves: a heartbeat's reply comes after it.
    renewed.push("phoenix", "heartbeat", Json::object());
    ASSERT_TRUE(renewed.replyTo(renewed.lastRef()));
    // The offset is 7200000 ms, two hours. That passes the expiry of the first token, while the
    // second, issued for 100000 seconds, has about 92800 left.
    ASSERT_EQ(client().control("PUT", "/clock", { { "offset_ms", 2 * 3600 * 1000 } }).status, 200);

    auto isClose = [](const Json& m) { return m["event"] == "phx_close"; };
    // The reason comes before the close: first a system message with status error for this topic,
    // then phx_close.
    const auto error = stale.next(
        [](const Json& m) { return m["event"] == "system" && m["payload"]["status"] == "error"; });
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["topic"], "realtime:stale");
    EXPECT_TRUE(stale.next(isClose));
    // Waits the full 1.5 seconds when all is well, since the renewed channel must stay open
    // although it joined with the lapsed token.
    EXPECT_FALSE(renewed.next(isClose, 1500));

    // Revoking the session closes the renewed channel too.
    ASSERT_EQ(client()
                  .control("POST", "/sessions/revoke", { { "user_id", a.userId.toStdString() } })
                  .status,
        200);
    // The fresh token is still far from its expiry, so the close comes from the revoked session
    // and not from the clock.
    EXPECT_TRUE(renewed.next(isClose));
    // Settings belong to the shared server, so the lifetime is put back to one hour for the tests
    // that follow.
    client().control("PUT", "/settings", { { "access_token_lifetime_seconds", 3600 } });
}

// The database ends every connection of the stand-in (a restart, an administrator): each
// request in flight gets an error answer, the next one is served over a new connection, and the
// change feed resumes.
TEST_F(RealtimeTest, ALostDatabaseConnectionCostsOneAnswerNotTheServer)
{
    const Account a = client().signUp(uniqueEmail("survivor"));
    // Ends the database sessions of the current database except the one running this statement,
    // which still has to answer. The second argument makes pg_terminate_backend wait up to five
    // seconds for each session to be gone, so the connections are closed when the 200 arrives.
    auto dropConnections = [&] {
        ASSERT_EQ(client()
                      .control("POST", "/sql",
                          { { "sql",
                              "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND pid <> pg_backend_pid()" } })
                      .status,
            200);
    };
    struct Case {
        const char* name;
        std::function<HttpResult()> send;
    };
    // The request is kept as a callable because the identical call is sent twice, once onto the
    // lost connection and once after it. A table read, a function call and a sign-in are tried
    // separately.
    const Case cases[] = {
        { "table read", [&] { return client().rest("GET", "/strategies", &a); } },
        { "function call",
            [&] { return client().rest("POST", "/rpc/get_server_time", &a, Json::object()); } },
        { "password sign-in",
            [&] {
                // The password has to be the one the account was signed up with, since the second
                // attempt must be answered with 200.
                const Json body
                    = { { "email", a.email.toStdString() }, { "password", "correct-horse-9" } };
                return client().send("POST", "/auth/v1/token?grant_type=password",
                    QByteArray::fromStdString(body.dump()), {}, {}, 5000);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped again for each case, because the successful second request of the case before
        // has brought a working connection back.
        dropConnections();
        const HttpResult lost = c.send();
        EXPECT_FALSE(lost.timedOut);
        // The failure has to come as an answer with a 5xx status. Hanging until the client gives
        // up would be caught by the timedOut check above.
        EXPECT_GE(lost.status, 500) << lost.body.toStdString();
        // Nothing is restarted or reset in between: the same request must succeed at once, so the
        // server has to reconnect by itself.
        const HttpResult again = c.send();
        EXPECT_EQ(again.status, 200) << again.body.toStdString();
    }

    const Json binding = Json::array({ { { "event", "*" }, { "schema", "public" },
        { "table", "device_sessions" }, { "filter", "user_id=eq." + a.userId.toStdString() } } });
    ChannelClient listener(*s_standin);
    const auto joined = listener.join("realtime:survivor", binding, a.accessToken);
    ASSERT_TRUE(joined);
    // The subscription has to be in place before the next drop, as the channel is expected to
    // survive it without joining again.
    ASSERT_EQ((*joined)["payload"]["status"], "ok") << joined->dump();
    dropConnections();
    // Changes committed before the feed is listened to again are gone; one after it arrives.
    std::optional<Json> change;
    // Up to ten tries with 700 ms of listening each, about seven seconds of waiting at most. The
    // insert's status is not looked at, because that request may itself meet a dropped connection;
    // a new device_id per try keeps the rows distinct.
    for (int attempt = 0; attempt < 10 && !change; ++attempt) {
        client().rest("POST", "/device_sessions", &a,
            { { "user_id", a.userId.toStdString() },
                { "device_id", "dev-" + std::to_string(attempt) }, { "status", "active" } });
        change = listener.next(isChange, 700);
    }
    ASSERT_TRUE(change);
    // The loop does nothing but insert, so another type could not stem from its writes.
    EXPECT_EQ((*change)["payload"]["data"]["type"], "INSERT");
}

} // namespace
} // namespace velmora::test
