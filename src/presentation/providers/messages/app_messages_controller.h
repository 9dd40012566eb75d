#pragma once

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/provider.h"
#include "data/models/messages/app_message.h"
#include "data/models/messages/app_message_stored_forms.h"
#include "data/services/messages/app_messages_api.h"
#include "domain/messages/app_message_selection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velmora {

// Poll results received in this run; never stored.
struct AppMessageTally {
    std::optional<std::vector<int64_t>> counts;
    bool suppressed = false;
    std::optional<int64_t> total;
    friend bool operator==(const AppMessageTally&, const AppMessageTally&) = default;
};

struct AppMessagesState {
    static constexpr int64_t kMaxSkewMs = 86'400'000;
    static constexpr std::size_t kMaxMarks = 100;

    std::vector<AppMessage> feed;
    std::optional<int64_t> fetchedAtMs;
    // Backend clock minus device clock at that fetch.
    int64_t skewMs = 0;
    AppMessageMarks marks;
    OrderedMap<QString, AppMessageTally> tallies;
    bool pollsAllowed = false;
    // Raised by a resume, so that the visible pair is computed again against the clock.
    int64_t resumes = 0;

    // The device time plus the skew.
    DateTime now(int64_t deviceMs) const;
    friend bool operator==(const AppMessagesState&, const AppMessagesState&) = default;
};

// The one owner of the in-app messages: restores the stored feed and marks at start, fetches a
// new feed at most every 4 hours (after launch, on resume, when the network comes back), records
// what the user did with each message and picks the visible notice and card. No timer of its
// own. Kept for the process; UI thread.
class AppMessagesController : public state::Notifier<AppMessagesState> {
public:
    static constexpr int64_t kFetchIntervalMs = 14'400'000;
    static constexpr int64_t kFeedLifetimeMs = 604'800'000;
    static constexpr int64_t kDayMs = 86'400'000;

    AppMessagesState build() override;

    // Fetches when due; never fails.
    Task<void> fetchSilently();
    // The application came back to the foreground.
    Task<void> onResumed();
    // (card, notice) for the home that asks; nothing on a first run or with a stale feed.
    AppMessageSelection visible(bool firstRun) const;
    Task<void> markShown(AppMessage message);
    // True when the dismissal became a snooze.
    Task<bool> dismiss(AppMessage message);
    // Puts `mark` (the empty mark when none) back.
    Task<void> restore(AppMessage message, std::optional<AppMessageMark> mark);
    Task<AnswerResult> answer(AppMessage message, int64_t option);
    // Forgets marks, tallies and the last fetch time.
    Task<void> reset();

    // Completes once the start-up restore has ended, successfully or not.
    Task<void> restored() const;

private:
    Task<void> restore();
    Task<void> fetch();
    void armForNetwork();
    int64_t deviceNowMs() const;
    void setMark(const QString& id, AppMessageMark mark);
    std::optional<AppMessageMark> markOf(const QString& id) const;

    struct Working;
    std::shared_ptr<Working> m_working;
};

extern const state::NotifierProvider<AppMessagesController> appMessagesControllerProvider;
// The notice and the card for a home's first-run flag. Auto-disposed.
extern const state::ProviderFamily<std::optional<AppMessage>, bool> appMessageNoticeProvider;
extern const state::ProviderFamily<std::optional<AppMessage>, bool> appMessageCardProvider;

} // namespace velmora
