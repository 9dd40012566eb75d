#include "standin/pg.h"
#include "standin/standin_fixture.h"

#include <QCoreApplication>

#include <poll.h>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;
using standin::PgConnection;
using standin::PgResult;
using standin::PgSession;
using standin::PgStatementAs;

// Statements of several callers in one round trip: each runs under its own role and claims in
// a transaction of its own, a failure costs only its own statement, and nothing of a caller
// stays on the connection.
class PgBatchTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("batch"));
        std::string error;
        ASSERT_TRUE(db.open(s_standin->socketDir().toStdString(),
            s_standin->databaseName().toStdString(), "authenticator", &error))
            << error;
    }
    PgSession asOwner() const
    {
        return { "authenticated",
            Json { { "sub", owner.userId.toStdString() }, { "role", "authenticated" } }.dump(), 0 };
    }
    std::string insertRow(const std::string& id) const
    {
        return "INSERT INTO public.strategies (id, user_id, encrypted_data, data_nonce, version, "
               "checksum, last_modified_at) VALUES ('"
            + id + "', '" + owner.userId.toStdString() + "', 'x', 'n', 1, 'c', now()) RETURNING id";
    }
    long long ownRows()
    {
        const PgResult r = db.execAs(
            asOwner(), "SELECT count(*) FROM public.strategies WHERE id LIKE $1", { prefix + "%" });
        EXPECT_TRUE(r.ok());
        return r.ok() ? std::stoll(r.value(0, 0)) : -1;
    }

    Account owner;
    PgConnection db;
    const std::string prefix = "batch-" + std::to_string(QCoreApplication::applicationPid());
};

TEST_F(PgBatchTest, EachStatementRunsAsItsCallerAlone)
{
    const std::string who = "SELECT current_user::text, "
                            "coalesce(current_setting('request.jwt.claims', true), '')";
    const PgSession anon { "anon", "{}", 0 };
    const std::vector<PgResult> results = db.execBatchAs({
        { asOwner(), who, {} },
        { anon, "SELECT 1 / 0", {} },
        { anon, who, {} },
        // A write whose statement fails is undone; the next one stands.
        { asOwner(), "WITH w AS (" + insertRow(prefix + "-lost") + ") SELECT 1 / 0 FROM w", {} },
        { asOwner(), insertRow(prefix + "-kept"), {} },
        { anon, insertRow(prefix + "-refused"), {} },
    });
    ASSERT_EQ(results.size(), 6u);
    ASSERT_TRUE(results[0].ok()) << results[0].error().message;
    EXPECT_EQ(results[0].value(0, 0), "authenticated");
    EXPECT_EQ(Json::parse(results[0].value(0, 1))["sub"], owner.userId.toStdString());
    ASSERT_FALSE(results[1].ok());
    EXPECT_EQ(results[1].error().sqlState, "22012");
    ASSERT_TRUE(results[2].ok()) << "a failure before it costs the next statement nothing";
    EXPECT_EQ(results[2].value(0, 0), "anon");
    EXPECT_EQ(results[2].value(0, 1), "{}");
    EXPECT_FALSE(results[3].ok());
    ASSERT_TRUE(results[4].ok()) << results[4].error().message;
    EXPECT_EQ(results[4].value(0, 0), prefix + "-kept");
    ASSERT_FALSE(results[5].ok());
    EXPECT_EQ(results[5].error().sqlState, "42501");
    EXPECT_EQ(ownRows(), 1) << "only the kept row is written";

    // Nothing of the callers stays on the connection once the batch is done.
    const PgResult after = db.exec(who);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value(0, 0), "authenticator");
    EXPECT_EQ(after.value(0, 1), "");
}

TEST_F(PgBatchTest, OneStatementForSeveralCallersIsPreparedOnceAndKept)
{
    const std::string mine = "SELECT count(*) FROM public.strategies WHERE user_id::text = $1";
    ASSERT_TRUE(db.execAs(asOwner(), insertRow(prefix + "-one"), {}).ok());
    const PgSession anon { "anon", "{}", 0 };
    for (int round = 0; round < 2; ++round) {
        const std::vector<PgResult> results = db.execBatchAs({
            { anon, mine, { owner.userId.toStdString() } },
            { asOwner(), mine, { owner.userId.toStdString() } },
            { anon, mine, { owner.userId.toStdString() } },
        });
        ASSERT_EQ(results.size(), 3u);
        for (const PgResult& r : results) {
            ASSERT_TRUE(r.ok()) << round << ": " << r.error().message;
        }
        // The row rules are judged for each caller, not for the one who prepared it.
        EXPECT_EQ(results[0].value(0, 0), "0") << round;
        EXPECT_EQ(results[1].value(0, 0), "1") << round;
        EXPECT_EQ(results[2].value(0, 0), "0") << round;
    }
    EXPECT_TRUE(db.execBatchAs({}).empty());
}

// The halves of a batch: sent, then taken as its results arrive, without ever waiting for the
// database; the results are those the whole call gives.
TEST_F(PgBatchTest, ASentBatchIsTakenAsItArrivesWithoutWaiting)
{
    const PgSession anon { "anon", "{}", 0 };
    const std::vector<PgStatementAs> batch {
        { asOwner(), "SELECT pg_sleep(0.2)::text", {} },
        { anon, "SELECT 1 / 0", {} },
        { asOwner(), insertRow(prefix + "-late"), {} },
    };
    standin::PgBatch sent = db.sendBatchAs(batch);
    ASSERT_FALSE(sent.complete());
    db.readBatch(sent);
    EXPECT_FALSE(sent.complete()) << "the first statement still sleeps";
    int reads = 1;
    while (!sent.complete() && reads < 1000) {
        pollfd readable { db.socket(), POLLIN, 0 };
        ASSERT_GE(::poll(&readable, 1, 5000), 0);
        db.readBatch(sent);
        ++reads;
    }
    ASSERT_TRUE(sent.complete());
    const std::vector<PgResult> results = db.finishBatch(sent);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok()) << results[0].error().message;
    ASSERT_FALSE(results[1].ok());
    EXPECT_EQ(results[1].error().sqlState, "22012");
    ASSERT_TRUE(results[2].ok()) << results[2].error().message;
    EXPECT_EQ(results[2].value(0, 0), prefix + "-late");
    // The connection is itself again: statements of either kind run on it.
    EXPECT_EQ(ownRows(), 1);
    const PgResult after = db.exec("SELECT current_user::text");
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value(0, 0), "authenticator");

    standin::PgBatch none = db.sendBatchAs({});
    EXPECT_TRUE(none.complete());
    EXPECT_TRUE(db.finishBatch(none).empty());
}

} // namespace
} // namespace velmora::test
