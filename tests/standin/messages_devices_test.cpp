/*
 * Drives the message feed, device authorization requests and push token registration as a
 * signed-in client, a client with no account and a second account see them. Tests go through the
 * REST layer with call() and move(), while seed() goes round it with plain SQL to put rows into a
 * known state. Device requests are created by request(), which returns the id that move() and the
 * channel filter then need. The second account is there to show that one account's rows stay
 * hidden from another.
 */
#include "standin/channel_client.h"
#include "standin/standin_fixture.h"

#include <QDateTime>
#include <optional>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

class MessagesDevicesTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        user = client().signUp(uniqueEmail("device"));
        other = client().signUp(uniqueEmail("elsewhere"));
        ASSERT_FALSE(user.accessToken.isEmpty());
        ASSERT_FALSE(other.accessToken.isEmpty());
    }
    void seed(const std::string& sql)
    {
        const HttpResult r = client().control("POST", "/sql", { { "sql", sql } });
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    // A null account sends the call without a sign-in, unlike move(), where null stands for user.
    HttpResult call(const char* function, const Json& arguments, const Account* as)
    {
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, arguments);
    }
    // A new request of the user's, expiring in the given number of seconds.
    std::string request(int expiresInSeconds = 300)
    {
        const HttpResult r = client().rest("POST", "/device_auth_requests", &user,
            { { "user_id", user.userId.toStdString() }, { "temp_public_key", "a2V5" },
                { "challenge", "Y2hhbGxlbmdl" }, { "status", "pending" },
                { "expires_at",
                    QDateTime::currentDateTimeUtc()
                        .addSecs(expiresInSeconds)
                        .toString(Qt::ISODateWithMs)
                        .toStdString() } },
            { { "Prefer", "return=representation" } });
        // Googletest's fatal assertions need a void function, so a failed insert is only recorded
        // here and the caller goes on with an empty id.
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return r.status == 201 ? r.json()[0]["id"].get<std::string>() : std::string();
    }
    // The Prefer header makes the reply list the changed rows. A request the caller may not see
    // gives an empty array, not an error, and the tests rely on telling that from a 400.
    HttpResult move(const std::string& id, const Json& change, const Account* as = nullptr)
    {
        return client().rest("PATCH", "/device_auth_requests?id=eq." + QString::fromStdString(id),
            as ? as : &user, change, { { "Prefer", "return=representation" } });
    }

    Account user;
    Account other;
};

TEST_F(MessagesDevicesTest, TheFeedAndPollAnswers)
{
    seed("DELETE FROM standin_private.app_messages");
    seed(R"(INSERT INTO standin_private.app_messages (id, body, option_count) VALUES
        ('poll-1', '{"id":"poll-1","slug":"poll","kind":"poll","body":{"en":"Which?"},
          "options":[{"en":"A"},{"en":"B"}]}', 2),
        ('quiet', '{"id":"quiet","slug":"quiet","kind":"poll","body":{"en":"?"},
          "options":[{"en":"A"}],"show_results":false}', 1))");
    seed(R"(INSERT INTO standin_private.app_messages (id, body, ends_at) VALUES
        ('over', '{"id":"over","slug":"over","kind":"banner","body":{"en":"Gone"}}',
         now() - interval '1 day'))");
    // The feed is the same with and without an account. Of the three seeded messages the ended one
    // is left out, which leaves two. The casts give the list one element type.
    for (const Account* caller :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&user) }) {
        const HttpResult r = call("get_app_messages", Json::object(), caller);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(r.json()["schema"], 1);
        EXPECT_TRUE(r.json()["server_time"].is_string());
        ASSERT_EQ(r.json()["messages"].size(), 2u);
        EXPECT_EQ(r.json()["messages"][0]["id"], "poll-1");
    }
    const std::string voter = "voter-0000-0001";
    auto answer = [&](const char* message, int option, const std::string& who) {
        return call("answer_app_message",
            { { "p_message", message }, { "p_option", option }, { "p_voter", who },
                { "p_platform", "windows" } },
            nullptr)
            .json();
    };
    // Options count from 0, so answering 1 adds to the second place of counts, giving [0,1]. The
    // same voter's next answer moves that vote to [1,0], and a second voter brings the total to 2.
    EXPECT_EQ(answer("poll-1", 1, voter),
        Json::parse(R"({"ok":true,"option":1,"counts":[0,1],"total":1,"suppressed":false})"));
    EXPECT_EQ(answer("poll-1", 0, voter)["counts"], Json::parse("[1,0]")); // changed, not added
    EXPECT_EQ(answer("poll-1", 0, "voter-0000-0002")["total"], 2);
    EXPECT_EQ(answer("quiet", 0, voter)["suppressed"], true);
    // poll-1 has options 0 and 1, so 2 and -1 fall just outside; the other two are an ended
    // message and an unknown id.
    for (const auto& [message, option] : { std::pair { "poll-1", 2 }, std::pair { "poll-1", -1 },
             std::pair { "over", 0 }, std::pair { "none", 0 } }) {
        EXPECT_EQ(answer(message, option, voter)["ok"], false) << message << " " << option;
    }
    // Many answers in a minute from one voter.
    Json last;
    // A voter not used before keeps the earlier answers out of the count. Only the last of the 12
    // replies is checked, so the exact limit is not pinned down here.
    for (int i = 0; i < 12; ++i) {
        last = answer("poll-1", i % 2, "voter-busy-0001");
    }
    EXPECT_EQ(last, Json::parse(R"({"error":"rate_limited"})"));
}

TEST_F(MessagesDevicesTest, DeviceRequestsMoveOnlyForward)
{
    struct Step {
        Json change;
        bool taken;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Json submit = { { "status", "awaiting_approval" }, { "requesting_device_id", "new-pc" },
        { "requesting_device_public_key", "cHVi" } };
    const Json approve = { { "status", "approved" }, { "encrypted_keys", "c2VhbGVk" },
        { "completed_at", "2026-03-01T10:00:00Z" } };
    const Json reject = { { "status", "rejected" } };
    // Each case starts from a new pending request. In the first, submit leads to
    // awaiting_approval, approve to approved, and reject is then refused because approved is
    // final. The cases without a status show that keys and expiry cannot be changed on their own.
    const Case cases[] = {
        { "approved", { { submit, true }, { approve, true }, { reject, false } } },
        { "rejected while pending", { { reject, true }, { submit, false } } },
        { "rejected while awaiting", { { submit, true }, { reject, true }, { approve, false } } },
        { "approval skips the submission", { { approve, false } } },
        { "back to pending", { { submit, true }, { { { "status", "pending" } }, false } } },
        { "keys without approval", { { { { "encrypted_keys", "c2VhbGVk" } }, false } } },
        { "a new expiry", { { { { "expires_at", "2099-01-01T00:00:00Z" } }, false } } },
        { "set expired", { { { { "status", "expired" } }, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = request();
        for (const Step& step : c.steps) {
            const HttpResult r = move(id, step.change);
            if (step.taken) {
                EXPECT_EQ(r.status, 200) << step.change.dump() << r.body.toStdString();
                EXPECT_EQ(r.json()[0]["status"], step.change["status"]);
            } else {
                EXPECT_EQ(r.status, 400) << step.change.dump() << r.body.toStdString();
            }
        }
    }
    // Nothing moves once the request has expired.
    const std::string late = request(1);
    // Moving the expiry back by SQL avoids waiting for the one second to pass. submit would be
    // accepted from pending, so only the expiry can refuse it.
    seed("UPDATE public.device_auth_requests SET expires_at = now() - interval '1 second' "
         "WHERE id = '"
        + late + "'");
    HttpResult r = move(late, submit);
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.indexOf("expired"), -1) << r.body.toStdString();
    // A request starts pending, and only its account sees or moves it.
    r = client().rest("POST", "/device_auth_requests", &user,
        { { "user_id", user.userId.toStdString() }, { "temp_public_key", "a2V5" },
            { "challenge", "Yw==" }, { "status", "approved" },
            { "expires_at", "2099-01-01T00:00:00Z" } });
    EXPECT_EQ(r.status, 400);
    const std::string mine = request();
    EXPECT_EQ(move(mine, submit, &other).json(), Json::array());
    EXPECT_EQ(
        client()
            .rest("GET", "/device_auth_requests?id=eq." + QString::fromStdString(mine), &other)
            .json(),
        Json::array());
    EXPECT_EQ(client().rest("GET", "/device_auth_requests", nullptr).status, 401);
}

TEST_F(MessagesDevicesTest, PushTokensOnePerInstallation)
{
    const Json args = { { "p_device_id", "pc-1" }, { "p_fcm_token", "token-a" },
        { "p_platform", "android" }, { "p_locale", "de-DE" } };
    EXPECT_EQ(call("register_device_token", args, &user).status, 204);
    Json again = args;
    again["p_fcm_token"] = "token-b";
    EXPECT_EQ(call("register_device_token", again, &user).status, 204);
    // Registering pc-1 again replaced user's token-a with token-b. other now registers the same
    // device id with token-a, and user's row must stay as it was, so the device id alone does not
    // pick the row.
    EXPECT_EQ(call("register_device_token", args, &other).status, 204);
    const Json rows
        = client().rest("GET", "/device_tokens?select=device_id,fcm_token,locale", &user).json();
    EXPECT_EQ(
        rows, Json::parse(R"([{"device_id":"pc-1","fcm_token":"token-b","locale":"de-DE"}])"));
    EXPECT_EQ(call("register_device_token", args, nullptr).status, 401);
    Json empty = args;
    empty["p_fcm_token"] = "";
    EXPECT_EQ(call("register_device_token", empty, &user).status, 400);
}

// The device that asked follows its one request on a channel filtered by the request's id; the
// other account on the same channel hears nothing of it.
TEST_F(MessagesDevicesTest, TheRequestIsFollowedByItsId)
{
    // Both requests belong to user, so only the id filter, not the account, can keep the second
    // one off the channel.
    const std::string id = request();
    const std::string otherId = request();
    const std::string topic = "realtime:device_auth_requests:" + id;
    const Json binding = Json::array({ { { "event", "UPDATE" }, { "schema", "public" },
        { "table", "device_auth_requests" }, { "filter", "id=eq." + id } } });
    ChannelClient asking(*s_standin);
    ChannelClient elsewhere(*s_standin);
    ASSERT_TRUE(asking.join(topic, binding, user.accessToken));
    ASSERT_TRUE(elsewhere.join(topic, binding, other.accessToken));

    // As this move comes first, a filter that let it through would put a record with the wrong id
    // into the loop below.
    ASSERT_EQ(move(otherId, { { "status", "rejected" } }).status, 200);
    const Json submit = { { "status", "awaiting_approval" }, { "requesting_device_id", "new-pc" },
        { "requesting_device_public_key", "cHVi" } };
    ASSERT_EQ(move(id, submit).status, 200);
    ASSERT_EQ(move(id,
                  { { "status", "approved" }, { "encrypted_keys", "c2VhbGVk" },
                      { "completed_at", "2026-03-01T10:00:00Z" } })
                  .status,
        200);
    // Both moves are heard; moves that come together carry the row as it is once they are read.
    std::optional<Json> heard;
    // The status is not checked for each message, since the first may already say approved. heard
    // lives outside the loop so that the last record can be checked after it.
    for (int move = 0; move < 2; ++move) {
        SCOPED_TRACE(move);
        heard = asking.next(isChange);
        ASSERT_TRUE(heard);
        EXPECT_EQ((*heard)["payload"]["data"]["type"], "UPDATE");
        EXPECT_EQ((*heard)["payload"]["data"]["record"]["id"], id);
    }
    EXPECT_EQ((*heard)["payload"]["data"]["record"]["status"], "approved");
    EXPECT_EQ((*heard)["payload"]["data"]["record"]["encrypted_keys"], "c2VhbGVk");
    EXPECT_FALSE(asking.hasMessage(isChange)); // the other request's move
    // elsewhere joined the same topic with the same filter, so here it is the account alone that
    // keeps the rows away.
    EXPECT_FALSE(elsewhere.hasMessage(isChange));
}

} // namespace
} // namespace velmora::test
