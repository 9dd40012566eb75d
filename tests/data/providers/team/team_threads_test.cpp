/*
 * Tests the question threads of a team at two levels. One test feeds a fixed list into a provider
 * container, without a device, and checks the unread count, latest thread, anchor order and
 * subject derived from it. The others let a player, a coach and the owner ask, read, answer and
 * resolve through the notifier of teamThreadsProvider. Messages are sealed under a versioned team
 * key, and rotations on the owner's device leave the player's held key behind, which leads into
 * the paths that take a newer key or seal a message again.
 */
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_hub_summary.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/services/team/gsk_rotation_service.h"

#include "core/errors/business_exceptions.h"

#include "../../repositories/storage_test_support.h"
#include "team_device.h"

namespace velmora::testing {
namespace {

// A list of threads that a test sets.
class SetThreads final : public TeamThreads {
public:
    explicit SetThreads(TeamThreadsState state)
        : m_state(std::move(state))
    {
    }
    // Replaces only the loading: the views built on the threads run their real code, and the state
    // is there without a backend. m_state is copied, not moved out, so a rebuild gives the same
    // threads again.
    Task<TeamThreadsState> build() override { return Task<TeamThreadsState>::ready(m_state); }

private:
    TeamThreadsState m_state;
};

// Builds a thread from the fields that the view tests vary. The anchor id goes to planId for the
// type "plan" and to strategyId for every other type, and the field not chosen stays empty.
// Without lastMessageAt the thread counts as having no message.
CommentThread thread(const char* id, const char* anchorType, const char* anchorId,
    CommentThreadStatus status, const char* createdAt, std::optional<const char*> lastMessageAt)
{
    CommentThread::Fields f;
    f.id = QLatin1String(id);
    f.teamId = QStringLiteral("team");
    // Set before the next statement, which reads it. The conditional there selects the field
    // itself, so the assignment lands in planId or strategyId.
    f.anchorType = QLatin1String(anchorType);
    (f.anchorType == QLatin1String("plan") ? f.planId : f.strategyId) = QLatin1String(anchorId);
    f.status = status;
    f.createdAt = at(createdAt);
    if (lastMessageAt)
        f.lastMessageAt = at(*lastMessageAt);
    return CommentThread(std::move(f));
}

TEST(TeamThreadViews, UnreadLatestAnchorAndSubjectFollowTheList)
{
    using S = CommentThreadStatus;
    TeamThreadsState state;
    state.threads = {
        thread("s-old", "strategy", "S", S::open, "2030-01-01T08:00:00Z", "2030-01-01T10:00:00Z"),
        thread("p-read", "plan", "P", S::open, "2030-01-01T08:00:00Z", "2030-01-01T10:00:00Z"),
        thread("s-resolved", "strategy", "S", S::resolved, "2030-01-01T08:00:00Z",
            "2030-01-01T12:00:00Z"),
        thread("p-tie", "plan", "P", S::open, "2030-01-01T08:00:00Z", "2030-01-01T12:00:00Z"),
        thread("s-archived", "strategy", "S", S::archived, "2030-01-01T08:00:00Z",
            "2030-01-01T13:00:00Z"),
        thread("s-empty", "strategy", "S", S::open, "2030-01-01T11:00:00Z", std::nullopt),
    };
    // A thread without a cursor counts as never read, so s-old and p-tie are unread. s-resolved
    // was read at 11:00 but has a message from 12:00, which brings the count to 3.
    state.readCursors.set(QStringLiteral("p-read"), at("2030-01-01T10:00:00Z")); // exactly read
    state.readCursors.set(QStringLiteral("s-resolved"), at("2030-01-01T11:00:00Z")); // before
    std::vector<TrainingPlan> plans;
    const auto planNamed = [&](const char* id, const char* name) {
        plans.push_back(TrainingPlan({ .id = QLatin1String(id), .name = QLatin1String(name) }));
    };
    // P has blanks around a real name and Q has nothing but blanks. The first comes back as a
    // subject untrimmed, the second counts as no name.
    planNamed("P", "  Warm up  ");
    planNamed("Q", " \t ");
    state::ProviderContainer c({
        teamThreadsProvider.overrideWith([state] { return std::make_shared<SetThreads>(state); }),
        trainingPlansProvider.overrideWithValue(plans),
    });
    (void)c.readFuture(teamThreadsProvider);
    (void)c.readFuture(trainingPlansProvider);
    // The two calls above only start the loads and drop their futures. Draining the microtasks
    // finishes them, so the plain reads below find data.
    drainMicrotasks();

    // Unread: resolved with a newer message counts; archived, message-less and exactly read
    // threads do not.
    EXPECT_EQ(c.read(unreadThreadCountProvider), 3);
    // Latest: the archived thread is skipped; of two at 12:00 the first listed wins.
    ASSERT_TRUE(c.read(latestTeamThreadProvider));
    EXPECT_EQ(c.read(latestTeamThreadProvider)->id(), QStringLiteral("s-resolved"));

    // s-empty has no message, so its creation at 11:00 stands for its activity and puts it before
    // s-old with 10:00. Among the closed threads, 13:00 comes before 12:00.
    QStringList order;
    for (const CommentThread& t :
        c.read(threadsForAnchorProvider({ QStringLiteral("strategy"), QStringLiteral("S") })))
        order << t.id();
    EXPECT_EQ(order, QStringList({ "s-empty", "s-old", "s-archived", "s-resolved" }))
        << "open before the others (resolved and archived together), then newest activity first";
    // S has threads, but as a strategy: an anchor matches only when type and id both agree.
    EXPECT_TRUE(
        c.read(threadsForAnchorProvider({ QStringLiteral("plan"), QStringLiteral("S") })).empty());

    // Each row gives a type, an id and the subject expected. A blank name, an unknown plan, a
    // missing id and a type other than plan all give none; the last row uses P, which is a real
    // plan, to show that the id alone is not enough.
    const struct {
        const char* type;
        std::optional<QString> id;
        std::optional<QString> subject;
    } subjects[] = {
        { "plan", QStringLiteral("P"), QStringLiteral("  Warm up  ") },
        { "plan", QStringLiteral("Q"), std::nullopt },
        { "plan", QStringLiteral("gone"), std::nullopt },
        { "plan", std::nullopt, std::nullopt },
        { "video", QStringLiteral("P"), std::nullopt },
    };
    for (const auto& s : subjects) {
        EXPECT_EQ(c.read(threadSubjectProvider({ QLatin1String(s.type), s.id })), s.subject)
            << s.type << " " << s.id.value_or(QStringLiteral("none")).toStdString();
    }
}

// A player asks, the coach reads and answers, over the stand-in.
class TeamThreadsTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
    }

    // The team is awaited first, so the result is the thread list of the loaded team and not the
    // empty state that a device without a team gets.
    TeamThreadsState threads(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(teamThreadsProvider));
    }
    std::shared_ptr<TeamThreads> holder(TeamDevice& d)
    {
        return d.container().notifier(teamThreadsProvider);
    }
    QStringList bodies(TeamDevice& d, const QString& threadId)
    {
        // Gives the provider a listener while its load runs; it is let go when the function
        // returns.
        auto watching = d.container().listen(
            threadMessagesProvider(threadId), [](const auto&, const auto&) {});
        QStringList out;
        for (const TeamComment& m :
            await(d.container().readFuture(threadMessagesProvider(threadId))))
            out << m.body().value_or(QStringLiteral("<none>"));
        return out;
    }

    Member coach;
    Member player;
};

TEST_F(TeamThreadsTest, AQuestionIsAskedReadAndAnswered)
{
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    (void)threads(playing);
    // openThread takes the anchor id before its type, the reverse of thread() and
    // threadsForAnchorProvider above. Both are strings, so a swap would still compile.
    const CommentThread asked = await(holder(playing)->openThread(QStringLiteral("plan-1"),
        QStringLiteral("plan"), QStringLiteral("Which side?"), std::nullopt));
    EXPECT_EQ(asked.planId(), QStringLiteral("plan-1"));
    EXPECT_EQ(asked.strategyId(), std::nullopt) << "no strategy_id for a plan";
    EXPECT_EQ(asked.frameNumber(), std::nullopt);
    // The asker has read what they wrote.
    EXPECT_EQ(threads(playing).threads.size(), 1u);
    EXPECT_EQ(playing.container().read(unreadThreadCountProvider), 0);

    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    const TeamThreadsState seen = threads(coaching);
    ASSERT_EQ(seen.threads.size(), 1u);
    EXPECT_EQ(seen.threads[0].messageCount(), 1);
    // The coach has not marked anything as read yet, so the player's question counts.
    EXPECT_EQ(coaching.container().read(unreadThreadCountProvider), 1);
    // The summary is optional, so plays, plans and members are loaded before the assertion expects
    // it to be there. The two listeners stay for the rest of the test, and the summary is read
    // again after the read mark.
    auto summaryWatch
        = coaching.container().listen(teamHubSummaryProvider, [](const auto&, const auto&) {});
    (void)await(coaching.container().readFuture(teamStrategiesProvider));
    (void)await(coaching.container().readFuture(trainingPlansProvider));
    auto membersWatch = coaching.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    (void)await(coaching.container().readFuture(teamMembersProvider(team.id())));
    ASSERT_TRUE(coaching.container().read(teamHubSummaryProvider));
    EXPECT_EQ(coaching.container().read(teamHubSummaryProvider)->unreadQuestions, 1);
    EXPECT_EQ(bodies(coaching, asked.id()), QStringList({ "Which side?" }));

    // The read mark shows at once, without reading the threads again.
    control("DELETE", "/journal");
    await(holder(coaching)->markThreadRead(asked.id()));
    EXPECT_EQ(coaching.container().read(unreadThreadCountProvider), 0);
    EXPECT_EQ(coaching.container().read(teamHubSummaryProvider)->unreadQuestions, 0);
    // Limited to GET, so a write made by the mark itself does not fail the check.
    EXPECT_TRUE(journal("/rest/v1/team_threads", "GET").empty());

    // The answer is unread for the player until they look; resolving keeps it unread.
    await(holder(coaching)->postMessage(asked.id(), QStringLiteral("The left")));
    await(holder(coaching)->resolveThread(asked.id()));
    EXPECT_EQ(threads(coaching).threads[0].status(), CommentThreadStatus::resolved);
    // The coach's list shows its own change without a reload. The player's device loaded its
    // threads before the answer, so it must load them again to see the second message.
    playing.container().invalidate(teamThreadsProvider);
    EXPECT_EQ(threads(playing).threads[0].messageCount(), 2);
    // Counts threads, not messages: one thread with something new gives 1.
    EXPECT_EQ(playing.container().read(unreadThreadCountProvider), 1);
    EXPECT_EQ(bodies(playing, asked.id()), QStringList({ "Which side?", "The left" }));
    await(holder(playing)->reopenThread(asked.id()));
    EXPECT_EQ(threads(playing).threads[0].status(), CommentThreadStatus::open);

    // A question on a play's frame keeps both.
    const CommentThread onPlay = await(holder(playing)->openThread(QStringLiteral("a"),
        QStringLiteral("strategy"), QStringLiteral("Why here?"), int64_t { 3 }));
    EXPECT_EQ(onPlay.strategyId(), QStringLiteral("a"));
    EXPECT_EQ(onPlay.frameNumber(), 3);
    // Two threads without an invalidate: openThread also brings the asking device's own list up to
    // date.
    EXPECT_EQ(threads(playing).threads.size(), 2u);
    settle();
}

TEST_F(TeamThreadsTest, MessagesOpenUnderEachKeyVersionAndNotWithoutAKey)
{
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    (void)threads(playing);
    const CommentThread asked = await(holder(playing)->openThread(
        QStringLiteral("plan-1"), QStringLiteral("plan"), QStringLiteral("First"), std::nullopt));

    // The owner re-keys the team (its messages with it), then answers under the new key.
    TeamDevice owning(owner, crypto, signedInAs(owner.userId()));
    const std::optional<Team> current = await(owning.container().readFuture(currentTeamProvider));
    ASSERT_TRUE(current);
    const auto keys = owning.container().notifier(gskManagerProvider);
    // The rotation takes the key in use together with its version, here 1. ensureGsk can come back
    // empty, so the result is asserted before it is dereferenced.
    const std::optional<QByteArray> held = await(keys->ensureGsk(team.id()));
    ASSERT_TRUE(held);
    (void)await(keys->rotate(*current, *held, 1));
    // Loads the team again after the rotation, so that this device knows version 2 when it seals
    // the answer.
    owning.container().invalidate(currentTeamProvider);
    (void)threads(owning);
    await(holder(owning)->postMessage(asked.id(), QStringLiteral("Second")));

    // The player's device still holds version 1 and takes version 2 from its envelope.
    playing.container().invalidate(currentTeamProvider);
    EXPECT_EQ(bodies(playing, asked.id()), QStringList({ "First", "Second" }));

    // A device that can get no key at all shows no message, though rows exist.
    player.storage->entries.clear();
    // The member's keys, the stored entries and the held key all go, so the version 2 envelope
    // cannot be opened again either. The invalidate that follows drops the messages already
    // opened.
    player.keys->clearKeys();
    playing.container().notifier(gskManagerProvider)->clearGsk();
    playing.container().invalidate(threadMessagesProvider(asked.id()));
    EXPECT_TRUE(bodies(playing, asked.id()).isEmpty());
    settle();
}

// The player's device loaded the team before two rotations: it never seals under the key it
// holds when the team has moved on, and a write the backend refuses as stale is sealed again.
TEST_F(TeamThreadsTest, ADeviceThatMissedARotationWritesUnderTheCurrentKey)
{
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    (void)threads(playing);
    const CommentThread asked = await(holder(playing)->openThread(
        QStringLiteral("plan-1"), QStringLiteral("plan"), QStringLiteral("First"), std::nullopt));
    TeamDevice owning(owner, crypto, signedInAs(owner.userId()));
    const auto keys = owning.container().notifier(gskManagerProvider);
    // Reloads the team before each rotation, because the version passed on must be the one in
    // force: 1 on the first call, 2 on the second.
    const auto rotateOnce = [&] {
        owning.container().invalidate(currentTeamProvider);
        const std::optional<Team> current
            = await(owning.container().readFuture(currentTeamProvider));
        const std::optional<QByteArray> held = await(keys->ensureGsk(team.id()));
        // ASSERT_TRUE leaves with a bare return, which compiles here because the lambda returns
        // nothing.
        ASSERT_TRUE(current && held);
        (void)await(keys->rotate(*current, *held, current->gskVersion()));
    };
    // Reads the raw rows through the owner's repository, so the key version of each message is
    // seen without opening it.
    const auto versions = [&] {
        std::vector<int64_t> out;
        for (const Json& row : await(owner.teams->fetchThreadMessageRows(asked.id())))
            out.push_back(EncryptedTeamComment::fromSupabase(row).gskVersion);
        return out;
    };

    rotateOnce();
    // Nothing has invalidated the player's device, which loaded the team at version 1. The
    // rotation moved the first message to version 2, so {2, 2} shows that the new one was sealed
    // under the current key as well.
    await(holder(playing)->postMessage(asked.id(), QStringLiteral("Second")));
    EXPECT_EQ(versions(), (std::vector<int64_t> { 2, 2 }));

    // Without the team's row to hand the device seals under what it holds; the backend refuses
    // that as stale and the message goes out under the current key.
    rotateOnce();
    // Both faults have a count of 1, so each strikes once: the team lookup fails, then the first
    // POST is refused, and the second POST gets through.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/teams" }, { "count", 1 } });
    // The refusal names version 2 because the player's device took that version for its last
    // message, while the second rotation has moved the team to 3.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/team_thread_messages" }, { "count", 1 },
        { "body",
            Json { { "code", "P0001" },
                { "message", "Stale group key version 2: the team's key is version 3" } } } });
    // Cleared after the setup, so the count below covers only the posts made for Third.
    control("DELETE", "/journal");
    await(holder(playing)->postMessage(asked.id(), QStringLiteral("Third")));
    int posts = 0;
    for (const Json& e : journal("/rest/v1/team_thread_messages"))
        posts += e["method"] == "POST" ? 1 : 0;
    EXPECT_EQ(posts, 2) << "sealed again once";
    // The rotation carried the first two messages to version 3, and Third reached it on its second
    // sealing.
    EXPECT_EQ(versions(), (std::vector<int64_t> { 3, 3, 3 }));
    owning.container().invalidate(threadMessagesProvider(asked.id()));
    // Opening all three on the owner's device shows that the message sealed again can be read by
    // others, not just by its sender.
    EXPECT_EQ(bodies(owning, asked.id()), QStringList({ "First", "Second", "Third" }));
    settle();
}

TEST_F(TeamThreadsTest, WithoutATeamThereIsNothingToAskOrCount)
{
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    control("DELETE", "/journal");
    EXPECT_TRUE(threads(alone).threads.empty());
    EXPECT_EQ(alone.container().read(unreadThreadCountProvider), 0);
    EXPECT_FALSE(alone.container().read(latestTeamThreadProvider));
    // The path stops before the final s, so it covers team_threads and team_thread_messages alike.
    EXPECT_TRUE(journal("/rest/v1/team_thread").empty()) << "no team, no call";
    const std::exception_ptr refused = failureOf(holder(alone)->openThread(
        QStringLiteral("p"), QStringLiteral("plan"), QStringLiteral("?"), std::nullopt));
    try {
        std::rethrow_exception(refused);
    } catch (const TeamSharingException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No active team"));
        EXPECT_EQ(e.code(), QStringLiteral("NO_TEAM"));
    } catch (...) {
        // Reports an exception of another type as a plain failure and lets the rest of the test
        // run.
        ADD_FAILURE() << "another failure";
    }
    // Posting and marking without a team end quietly.
    await(holder(alone)->postMessage(QStringLiteral("t"), QStringLiteral("x")));
    // postMessage gives no error here, so the empty journal is what shows that the message was not
    // sent.
    EXPECT_TRUE(journal("/rest/v1/team_thread_messages").empty());
}

} // namespace
} // namespace velmora::testing
