/*
 * Loads the team's comment threads together with the user's read marks, writes threads, messages
 * and statuses, and derives what the screens show from them. A write goes to the remote repository
 * first and then reloads the list through invalidateSelf(), except that markThreadRead() adjusts
 * the loaded state in place. openThread() and postMessage() both seal their text through postAs(),
 * and readMessages() is the decrypting counterpart. Thread lists, the latest thread and the unread
 * count all come from teamThreadsProvider, while the messages of a thread are a separate read that
 * has to be invalidated on its own.
 */
#include "data/providers/team/team_threads.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/team_comment_service.h"

#include "core/errors/business_exceptions.h"
#include "core/state/ref.h"
#include "core/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

TeamSharingException threadFailure(
    const char* message, const char* code, std::optional<QString> teamId = std::nullopt)
{
    return TeamSharingException(QLatin1String(message),
        { .code = QLatin1String(code),
            .teamId = std::move(teamId),
            .teamOperation = QStringLiteral("sharing") });
}

// Flattens two levels of absence: no value yet and a value that says there is no team both come
// out as none.
std::optional<Team> teamIn(const AsyncValue<std::optional<Team>>& current)
{
    return current.value() ? *current.value() : std::optional<Team>();
}

// Last activity: the latest message, or the opening for a thread without one.
const DateTime& activityOf(const CommentThread& thread)
{
    return thread.lastMessageAt() ? *thread.lastMessageAt() : thread.createdAt();
}

bool isUnread(const CommentThread& thread, const OrderedMap<QString, DateTime>& reads)
{
    // Archived threads and threads without a message never count as unread, even when no read mark
    // exists.
    if (thread.status() == CommentThreadStatus::archived || !thread.lastMessageAt())
        return false;
    const DateTime* read = reads.find(thread.id());
    // A mark equal to the last message's time counts as read: with a message at 1000, a mark of
    // 999 leaves the thread unread and one of 1000 does not. A missing mark means unread.
    return !read || read->microsecondsSinceEpoch < thread.lastMessageAt()->microsecondsSinceEpoch;
}

// Awaits both reads, so that neither is left failing unobserved; the first failure passes on.
Task<TeamThreadsState> readBoth(Task<Json> rowsTask, Task<OrderedMap<QString, DateTime>> readsTask)
{
    std::exception_ptr failure;
    Json rows;
    OrderedMap<QString, DateTime> reads;
    try {
        rows = co_await rowsTask;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        reads = co_await readsTask;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    TeamThreadsState state;
    state.readCursors = std::move(reads);
    // An answer that is not an array gives an empty thread list, not an error.
    if (rows.is_array()) {
        for (const Json& row : rows)
            state.threads.push_back(CommentThread::fromSupabase(row));
    }
    co_return state;
}

} // namespace

Task<TeamThreadsState> TeamThreads::build()
{
    // Watched, so that a change of team or user loads the threads again; the write methods below
    // only read these values.
    const std::optional<Team> team = ref().watch(currentTeamValueProvider);
    const std::optional<QString> userId = ref().watch(currentUserIdProvider);
    // Being without a team or a user is an ordinary empty state here, not a failure.
    if (!team || !userId)
        co_return TeamThreadsState {};
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<Json> rows = remote->fetchThreadRows(team->id());
    Task<OrderedMap<QString, DateTime>> reads = remote->fetchThreadReads(*userId);
    Task<TeamThreadsState> reading = readBoth(std::move(rows), std::move(reads));
    co_return co_await reading;
}

// Seals and stores one message. writeSealed() supplies the key and its version, and the callback
// builds the row with them and inserts it, so the row has to be built inside the callback for its
// version to match the key.
Task<void> TeamThreads::postAs(QString threadId, QString teamId, QString authorId, QString text)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = teamIn(ref().read(currentTeamProvider));
    // The version known for the current team is a lower bound only if that is the team being
    // written to. With t1 current at version 3, a post to t1 asks for at least 3 and a post to t2
    // for 0.
    const std::optional<int64_t> minVersion
        = team && team->id() == teamId ? std::optional<int64_t>(team->gskVersion()) : std::nullopt;
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TeamCommentService> comments = ref().read(teamCommentServiceProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<bool> writing = keys->writeSealed(teamId, minVersion.value_or(0),
        [comments, remote, authorId, text, teamId, threadId](QByteArray gsk, int64_t version) {
            return sendSealedRow(
                comments->buildMessageRow(authorId, text, gsk, version, teamId, threadId),
                [remote](Json row) { return remote->insertThreadMessage(std::move(row)); });
        });
    // False is reported as the missing key; exceptions from the write pass to the caller
    // unchanged.
    if (!co_await writing)
        throw threadFailure("GSK not available", "NO_GSK", teamId);
}

// The order of the steps matters: the message needs the id that the inserted thread row comes back
// with, and the read mark has to follow the message so that the author's own text does not show up
// as unread.
Task<CommentThread> TeamThreads::openThread(
    QString anchorId, QString anchorType, QString text, std::optional<int64_t> frameNumber)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = teamIn(ref().read(currentTeamProvider));
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!team || !userId)
        throw threadFailure("No active team", "NO_TEAM");
    Json row = Json::object();
    row["team_id"] = team->id().toStdString();
    row["anchor_type"] = anchorType.toStdString();
    // Only the column that matches the anchor type is set; for other types the row carries the
    // type without an id.
    if (anchorType == QLatin1String("strategy"))
        row["strategy_id"] = anchorId.toStdString();
    if (anchorType == QLatin1String("plan"))
        row["plan_id"] = anchorId.toStdString();
    // Without a frame the column is sent as an explicit JSON null.
    row["frame_number"] = frameNumber ? Json(*frameNumber) : Json();
    row["created_by"] = userId->toStdString();
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<Json> inserting = remote->insertThread(row);
    const CommentThread thread = CommentThread::fromSupabase(co_await inserting);
    Task<void> posting = postAs(thread.id(), team->id(), *userId, std::move(text));
    co_await posting;
    Task<void> marking = remote->upsertThreadRead(thread.id(), *userId);
    co_await marking;
    // The writes are done by now, so an unmounted notifier skips only the reload and the caller
    // still gets the thread.
    if (mounted())
        ref().invalidateSelf();
    co_return thread;
}

Task<void> TeamThreads::postMessage(QString threadId, QString text)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = teamIn(ref().read(currentTeamProvider));
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    // Returns quietly without a team or user, where openThread() throws because it owes its caller
    // a thread.
    if (!team || !userId)
        co_return;
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<void> posting = postAs(threadId, team->id(), *userId, std::move(text));
    co_await posting;
    Task<void> marking = remote->upsertThreadRead(threadId, *userId);
    co_await marking;
    if (!mounted())
        co_return;
    ref().invalidateSelf();
    // readMessages() does not watch teamThreadsProvider, so reloading the threads alone would
    // leave the open conversation without the new message.
    ref().invalidate(threadMessagesProvider(threadId));
}

Task<void> TeamThreads::markThreadRead(QString threadId)
{
    const auto alive = keepAlive();
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!userId)
        co_return;
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<void> marking = remote->upsertThreadRead(threadId, *userId);
    co_await marking;
    // Applied to whatever list is current when the mark lands.
    if (!mounted() || !hasState() || !state().value())
        co_return;
    // Changed on a copy and set as a whole, which updates unreadThreadCountProvider without
    // another fetch. The time is the local clock's.
    TeamThreadsState next = *state().value();
    next.readCursors.set(threadId, DateTime::now());
    setState(AsyncValue<TeamThreadsState>::data(std::move(next)));
}

// Both callers pass string literals, so the pointer stays valid for the whole life of the
// coroutine.
Task<void> TeamThreads::setStatus(QString threadId, const char* status)
{
    const auto alive = keepAlive();
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<void> writing = remote->setThreadStatus(std::move(threadId), QLatin1String(status));
    co_await writing;
    if (mounted())
        ref().invalidateSelf();
}

Task<void> TeamThreads::resolveThread(QString threadId)
{
    return setStatus(std::move(threadId), "resolved");
}

Task<void> TeamThreads::reopenThread(QString threadId)
{
    return setStatus(std::move(threadId), "open");
}

const state::AsyncNotifierProvider<TeamThreads> teamThreadsProvider { Lifetime::kept };

const state::ProviderFamily<std::vector<CommentThread>, std::pair<QString, QString>>
    threadsForAnchorProvider { Lifetime::autoDispose,
        [](Ref& ref, const std::pair<QString, QString>& anchor) {
            const AsyncValue<TeamThreadsState> all = ref.watch(teamThreadsProvider);
            std::vector<CommentThread> kept;
            if (!all.value())
                return kept;
            for (const CommentThread& thread : all.value()->threads) {
                // The key is (anchor type, anchor id), in that order.
                if (thread.anchorType() == anchor.first && thread.anchorId() == anchor.second)
                    kept.push_back(thread);
            }
            std::stable_sort(
                kept.begin(), kept.end(), [](const CommentThread& a, const CommentThread& b) {
                    const bool aOpen = a.status() == CommentThreadStatus::open;
                    const bool bOpen = b.status() == CommentThreadStatus::open;
                    // Open threads come before all others, whatever their age: an open thread last
                    // active at 100 precedes a resolved one active at 900. Activity decides only
                    // within each group, and ties keep the list's order.
                    if (aOpen != bOpen)
                        return aOpen;
                    return activityOf(a).microsecondsSinceEpoch
                        > activityOf(b).microsecondsSinceEpoch;
                });
            return kept;
        } };

const state::Provider<std::optional<CommentThread>> latestTeamThreadProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> std::optional<CommentThread> {
        const AsyncValue<TeamThreadsState> all = ref.watch(teamThreadsProvider);
        if (!all.value())
            return std::nullopt;
        // Points into the vector owned by `all`, so the result is copied out before this function
        // returns.
        const CommentThread* latest = nullptr;
        for (const CommentThread& thread : all.value()->threads) {
            if (thread.status() == CommentThreadStatus::archived)
                continue;
            // The comparison is strict, so of two threads with equal activity the one listed first
            // is kept.
            if (!latest
                || activityOf(thread).microsecondsSinceEpoch
                    > activityOf(*latest).microsecondsSinceEpoch)
                latest = &thread;
        }
        return latest ? std::optional<CommentThread>(*latest) : std::nullopt;
    }
};

const state::Provider<int64_t> unreadThreadCountProvider { Lifetime::autoDispose,
    [](Ref& ref) -> int64_t {
        const AsyncValue<TeamThreadsState> all = ref.watch(teamThreadsProvider);
        if (!all.value())
            return 0;
        return std::count_if(all.value()->threads.begin(), all.value()->threads.end(),
            [&](const CommentThread& thread) {
                return isUnread(thread, all.value()->readCursors);
            });
    } };

namespace {

// Everything needed from `ref` is taken before the first co_await; after that the coroutine works
// only with its own copies and shared pointers. hasEncryptionKeysProvider is watched for its
// changes alone, so that the messages are read again when the keys become available or go away.
Task<std::vector<TeamComment>> readMessages(Ref& ref, QString threadId)
{
    const std::optional<Team> team = ref.watch(currentTeamValueProvider);
    (void)ref.watch(hasEncryptionKeysProvider);
    if (!team)
        co_return std::vector<TeamComment> {};
    const QString teamId = team->id();
    const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
    const std::shared_ptr<TeamCommentService> comments = ref.read(teamCommentServiceProvider);
    const std::shared_ptr<GskManager> keys = ref.notifier(gskManagerProvider);
    Task<Json> fetching = remote->fetchThreadMessageRows(threadId);
    const Json rows = co_await fetching;
    std::vector<EncryptedTeamComment> sealed;
    if (rows.is_array()) {
        for (const Json& row : rows)
            sealed.push_back(EncryptedTeamComment::fromSupabase(row));
    }
    // Asked for without a version, this key is the fallback for the first row.
    Task<std::optional<QByteArray>> first = keys->ensureGsk(teamId);
    std::optional<QByteArray> previous = co_await first;
    std::vector<TeamComment> messages;
    for (const EncryptedTeamComment& row : sealed) {
        Task<std::optional<QByteArray>> versioned = keys->ensureGsk(teamId, row.gskVersion);
        std::optional<QByteArray> key = co_await versioned;
        // Rows can carry different key versions. If the rows have versions 2 and 3 and no key is
        // found for 3, the second row is tried with the key that served the first.
        if (!key)
            key = previous;
        // Only the first row can end the loop here, because `previous` holds a key once any row
        // has had one. The result is then an empty list.
        if (!key)
            break;
        messages.push_back(comments->decryptNow(row, *key));
        previous = key;
    }
    co_return messages;
}

} // namespace

const state::FutureProviderFamily<std::vector<TeamComment>, QString> threadMessagesProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& threadId) { return readMessages(ref, threadId); }
};

std::size_t ThreadSubjectKeyHash::operator()(
    const std::pair<QString, std::optional<QString>>& key) const
{
    // A key without an id hashes by its type alone. Shifting the type's hash makes the two parts
    // count differently, so swapping them does not simply give the same value; a collision costs
    // time only, since equality still decides.
    const std::size_t type = qHash(key.first);
    return key.second ? type ^ (qHash(*key.second) + 0x9e3779b97f4a7c15ULL + (type << 6)) : type;
}

const state::ProviderFamily<std::optional<QString>, std::pair<QString, std::optional<QString>>,
    ThreadSubjectKeyHash>
    threadSubjectProvider { Lifetime::autoDispose,
        [](Ref& ref,
            const std::pair<QString, std::optional<QString>>& anchor) -> std::optional<QString> {
            // A thread without an anchor id has no subject to look up.
            if (!anchor.second)
                return std::nullopt;
            std::optional<QString> name;
            if (anchor.first == QLatin1String("strategy")) {
                // Watching the brief also has the play resolved if it is in the team list but has
                // no entry yet; the name arrives with a later run.
                name = ref.watch(teamStrategyBriefProvider(*anchor.second)).name;
            } else if (anchor.first == QLatin1String("plan")) {
                const AsyncValue<std::vector<TrainingPlan>> plans
                    = ref.watch(trainingPlansProvider);
                // None while the plans have no value; the watch runs this again when they arrive.
                if (!plans.value())
                    return std::nullopt;
                for (const TrainingPlan& plan : *plans.value()) {
                    if (plan.id() == *anchor.second) {
                        name = plan.name();
                        break;
                    }
                }
            }
            // A name of blanks only counts as no name, but a usable one is returned untrimmed: "
            // " gives none and " A " stays " A ".
            if (!name || trimText(*name).isEmpty())
                return std::nullopt;
            return name;
        } };

} // namespace velmora
