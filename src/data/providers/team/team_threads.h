#pragma once

#include "data/models/team/team_comment_models.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/ordered_map.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The current team's question threads for the signed-in member, and when the member last read
// each one.
struct TeamThreadsState {
    OrderedMap<QString, DateTime> readCursors;
    std::vector<CommentThread> threads; // latest message first, as the backend lists them

    friend bool operator==(const TeamThreadsState&, const TeamThreadsState&) = default;
};

// The current team's threads, reloaded when the team or the signed-in user changes, after each
// write but the read mark, and when the team's realtime channel reports a thread change.
// Empty without a team or a user; a failed read is the holder's error (nothing is cached on
// the device). Kept; UI thread.
class TeamThreads : public state::AsyncNotifier<TeamThreadsState> {
public:
    Task<TeamThreadsState> build() override;

    // `anchorType` "strategy" (a team play, with the frame asked about) or "plan". The first
    // message is posted and read-marked before the list reloads. TeamSharingException "No
    // active team" (NO_TEAM) without a team or user, "GSK not available" (NO_GSK) without the
    // key; a thread whose first message fails stays on the backend empty and the list is not
    // reloaded.
    Task<CommentThread> openThread(
        QString anchorId, QString anchorType, QString text, std::optional<int64_t> frameNumber);
    // Nothing without a team or user. A failure of the read mark after posting passes on with
    // the message posted.
    Task<void> postMessage(QString threadId, QString text);
    // Marks the thread read now, in the list at once without a reload; nothing while signed
    // out.
    Task<void> markThreadRead(QString threadId);
    Task<void> resolveThread(QString threadId);
    Task<void> reopenThread(QString threadId);

private:
    Task<void> postAs(QString threadId, QString teamId, QString authorId, QString text);
    Task<void> setStatus(QString threadId, const char* status);
};

extern const state::AsyncNotifierProvider<TeamThreads> teamThreadsProvider;

// (anchor type, anchor id): that anchor's threads, open ones first, then newest activity
// first; empty while the list has no value. Disposed when unwatched.
extern const state::ProviderFamily<std::vector<CommentThread>, std::pair<QString, QString>>
    threadsForAnchorProvider;
// The thread not archived with the latest activity; the first listed wins a tie.
extern const state::Provider<std::optional<CommentThread>> latestTeamThreadProvider;
// Threads not archived whose last message is newer than the member's read mark (or unread).
extern const state::Provider<int64_t> unreadThreadCountProvider;
// A thread's messages oldest first, each opened with the key of its version (the previous
// message's key when the device has none newer); the list stops at the first message no key
// opens, and a message that does not decrypt has no body. Empty without a team.
extern const state::FutureProviderFamily<std::vector<TeamComment>, QString> threadMessagesProvider;

struct ThreadSubjectKeyHash {
    std::size_t operator()(const std::pair<QString, std::optional<QString>>& key) const;
};
// (anchor type, anchor id): the name of the thread's play or plan, unless it is blank; names
// are given untrimmed.
extern const state::ProviderFamily<std::optional<QString>,
    std::pair<QString, std::optional<QString>>, ThreadSubjectKeyHash>
    threadSubjectProvider;

} // namespace velmora
