/*
 * Keeps the in-app messages: the feed from the backend, what the user did with each message, and
 * which notice and card to show. Start-up publishes an empty state and restores the stored one in
 * a microtask; operations that change marks wait for that restore, or it would overwrite their
 * changes. A fetched feed goes to memory first and to storage second, and marks are written out
 * after each change. Flags that last for one run sit in a shared block that running coroutines
 * hold on to. The notice and card providers watch the state and ask visible() for the pair.
 */
#include "presentation/providers/messages/app_messages_controller.h"

#include "core/app_version.h"
#include "core/async/microtask_queue.h"
#include "core/env_config.h"
#include "core/json.h"
#include "core/network/health/network_health_monitor.h"
#include "core/platform/backend_platform.h"
#include "core/state/ref.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/messages/app_messages_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "i18n/locale_settings.h"
#include "presentation/widgets/foundation/detached_task.h"

#include <algorithm>

namespace velmora {

namespace {

const QString feedKey = QStringLiteral("app_messages_feed");
// Device time in milliseconds of the last feed that was loaded and stored; reset() removes it,
// which makes the next attempt due.
const QString lastFetchKey = QStringLiteral("app_messages_last_fetch_ms");
const QString marksKey = QStringLiteral("app_messages_marks");
const QString platform = backendPlatformName();

// Names the backend a stored feed came from. restore() compares it with the saved text, so a feed
// saved under another URL is not shown.
QString sourceText()
{
    return QStringLiteral("project:") + EnvConfig::supabaseUrl();
}

// The result is a borrowed pointer into the storage repository, which must stay held elsewhere
// while the pointer is used.
Task<BoxMetadataRepository*> messageMetadataOf(state::Ref ref)
{
    const std::shared_ptr<StorageRepository> storage
        = co_await ref.readFuture(storageRepositoryProvider);
    co_return &storage->metadata();
}

} // namespace

// A device time of 1,000,000 with a skew of -5,000 gives 995,000.
DateTime AppMessagesState::now(int64_t deviceMs) const
{
    return DateTime::fromMillisecondsSinceEpoch(deviceMs + skewMs, true);
}

struct AppMessagesController::Working {
    // Set once an attempt has been decided on, even when the last fetch was too recent to repeat;
    // onResumed() clears it.
    bool attempted = false;
    bool inFlight = false;
    bool armed = false;
    // Set when the backend turns out not to offer the feed call; fetchSilently() then returns at
    // once for the rest of the run.
    bool rpcMissing = false;
    // Makes an attempt ignore the fetch interval; cleared once a feed has loaded, so a failed
    // fetch leaves it set.
    bool forceFetch = false;
    std::set<QString> seenThisRun;
    Completer<void> restoredSignal;
    bool restoreStarted = false;
};

const state::NotifierProvider<AppMessagesController> appMessagesControllerProvider {
    state::Lifetime::kept
};

namespace {

// visible() reads its inputs without watching them, so the watches here are what makes the pair be
// computed again when the state, the role or the language changes.
std::optional<AppMessage> pick(state::Ref& ref, bool firstRun, bool card)
{
    const AppMessagesState& watched = ref.watch(appMessagesControllerProvider);
    (void)watched;
    // The role and the language decide what may show; their errors decide nothing.
    try {
        ref.watch(userRoleDataProvider);
    } catch (...) {
    }
    try {
        ref.watch(localePreferenceProvider);
    } catch (...) {
    }
    const AppMessageSelection pair = ref.notifier(appMessagesControllerProvider)->visible(firstRun);
    return card ? pair.card : pair.notice;
}

} // namespace

const state::ProviderFamily<std::optional<AppMessage>, bool> appMessageNoticeProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const bool& firstRun) { return pick(ref, firstRun, false); }
};

const state::ProviderFamily<std::optional<AppMessage>, bool> appMessageCardProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const bool& firstRun) { return pick(ref, firstRun, true); }
};

AppMessagesState AppMessagesController::build()
{
    if (!m_working)
        m_working = std::make_shared<Working>();
    // Keeps the restore, and the completion of its signal, to a single run however often build()
    // is called.
    if (!m_working->restoreStarted) {
        m_working->restoreStarted = true;
        // Published at once; the stored state follows without being waited for.
        scheduleMicrotask([this, alive = keepAlive()] {
            // The signal completes even when the controller is no longer mounted, or callers
            // waiting in restored() would hang.
            if (mounted())
                runDetached(restore());
            else
                m_working->restoredSignal.complete();
        });
    }
    return {};
}

Task<void> AppMessagesController::restored() const
{
    return m_working->restoredSignal.task();
}

// The clock provider's time while mounted; the system clock otherwise, or when the provider holds
// no clock.
int64_t AppMessagesController::deviceNowMs() const
{
    if (mounted()) {
        if (const auto clock = ref().read(appMessagesClockProvider))
            return clock->nowMs();
    }
    return DateTime::now().millisecondsSinceEpoch();
}

// All stored values are read before the one setState(), so a throw in any of those reads leaves
// the initial state, not a half restored one.
Task<void> AppMessagesController::restore()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Working> working = m_working;
    try {
        const state::Ref r = ref();
        BoxMetadataRepository* metadata = co_await messageMetadataOf(r);
        const std::shared_ptr<AppMessageVoterId> voter = r.read(appMessageVoterIdProvider);
        co_await voter->get();
        const bool pollsAllowed = voter->available();
        const AppMessageMarks marks = decodeStoredMarks(
            (co_await metadata->getValue<QString>(marksKey)).value_or(QString()));
        std::optional<StoredFeed> stored
            = decodeStoredFeed((co_await metadata->getValue<QString>(feedKey)).value_or(QString()));
        // A feed from another backend is dropped. The flag is needed because the stored fetch time
        // may be recent and would otherwise hold back the replacement.
        if (stored && stored->source != sourceText()) {
            working->forceFetch = true;
            stored.reset();
        }
        if (mounted()) {
            AppMessagesState next = state();
            next.marks = marks;
            next.feed = stored ? std::move(stored->feed.messages) : std::vector<AppMessage> {};
            next.fetchedAtMs = stored ? std::optional<int64_t>(stored->fetchedAtMs) : std::nullopt;
            next.skewMs = stored ? stored->skewMs : 0;
            next.pollsAllowed = pollsAllowed;
            setState(std::move(next));
        }
    } catch (...) {
        // Nothing restored: the state stays initial.
    }
    // Outside the try, so that a failed restore releases the waiting callers as well.
    working->restoredSignal.complete();
}

// Decides whether a fetch is due. `attempted` is checked again after the waits, because another
// call may have got further in the meantime.
Task<void> AppMessagesController::fetchSilently()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Working> working = m_working;
    if (working->attempted || working->rpcMissing)
        co_return;
    co_await restored();
    if (!mounted())
        co_return;
    try {
        if (ref().read(networkHealthMonitorProvider)->current().state
            == NetworkHealthState::offline) {
            // `attempted` is still false here, so the call made when the network returns can go
            // through.
            armForNetwork();
            co_return;
        }
    } catch (...) {
        // Without a monitor the network counts as usable.
    }
    if (working->attempted)
        co_return;
    std::optional<int64_t> last;
    try {
        BoxMetadataRepository* metadata = co_await messageMetadataOf(ref());
        last = co_await metadata->getValue<int64_t>(lastFetchKey);
    } catch (...) {
        // An unreadable time counts as never fetched, which makes the fetch due.
        last.reset();
    }
    if (!mounted() || working->attempted)
        co_return;
    // A fetch an hour ago gives 3,600,000, below the 14,400,000 interval, so nothing is requested.
    // A negative age, from a missing time or a device clock set back, counts as due.
    const int64_t age = last ? deviceNowMs() - *last : -1;
    // Set with no wait since the check above, so two overlapping calls cannot both reach fetch().
    working->attempted = true;
    if (last && !working->forceFetch && age >= 0 && age < kFetchIntervalMs)
        co_return;
    co_await fetch();
}

Task<void> AppMessagesController::fetch()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Working> working = m_working;
    if (working->inFlight)
        co_return;
    working->inFlight = true;
    try {
        const std::shared_ptr<AppMessagesApi> api = ref().read(appMessagesApiProvider);
        const FeedResult result = co_await api->fetch();
        if (!mounted()) {
            working->inFlight = false;
            co_return;
        }
        if (const auto* loaded = std::get_if<FeedLoaded>(&result)) {
            const int64_t device = deviceNowMs();
            // Server time 10,000,000 against device time 9,400,000 gives a skew of 600,000. A
            // difference beyond a day either way is cut to one day, and a feed without a server
            // time gets 0.
            const int64_t skew = loaded->feed.serverTime
                ? std::clamp(loaded->feed.serverTime->millisecondsSinceEpoch() - device,
                    -AppMessagesState::kMaxSkewMs, AppMessagesState::kMaxSkewMs)
                : 0;
            // The state is copied after the response has come, so marks changed during the request
            // are kept.
            AppMessagesState next = state();
            next.feed = loaded->feed.messages;
            next.fetchedAtMs = device;
            next.skewMs = skew;
            setState(std::move(next));
            try {
                Json stored = Json::object();
                // These names form the stored envelope that decodeStoredFeed() has to read back at
                // the next start.
                stored["source"] = toJson(sourceText());
                stored["fetched_at_ms"] = device;
                stored["skew_ms"] = skew;
                stored["body"] = *loaded->raw;
                BoxMetadataRepository* metadata = co_await messageMetadataOf(ref());
                co_await metadata->setValue(feedKey, QString::fromStdString(dumpJson(stored)));
                // Written after the feed: if that write throws, the time does not move, and a
                // later start is not held back by a feed that was never stored.
                co_await metadata->setValue(lastFetchKey, device);
            } catch (...) {
                // The state in memory stays current.
            }
            working->forceFetch = false;
        } else if (std::holds_alternative<FeedMissingRpc>(result)) {
            working->rpcMissing = true;
        }
    } catch (...) {
    }
    // Reached after errors too. A result other than a loaded feed leaves the feed and the stored
    // fetch time as they were.
    working->inFlight = false;
}

// Registers one wait for the network, however often an attempt finds it offline. The condition
// handed over turns false once an attempt has been made.
void AppMessagesController::armForNetwork()
{
    if (m_working->armed || !mounted())
        return;
    m_working->armed = true;
    const std::shared_ptr<Working> working = m_working;
    whenNotOffline(
        ref(), [this, working] { return !working->attempted && mounted(); },
        [this] { runDetached(fetchSilently()); });
}

Task<void> AppMessagesController::onResumed()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Working> working = m_working;
    if (working->rpcMissing)
        co_return;
    co_await restored();
    if (!mounted())
        co_return;
    // Opens one more attempt, still subject to the interval: a resume an hour after the last fetch
    // normally makes no request.
    working->attempted = false;
    co_await fetchSilently();
    if (!mounted())
        co_return;
    AppMessagesState next = state();
    // Raised even when nothing was fetched, since a snooze may have run out or the feed gone stale
    // in the background.
    ++next.resumes;
    setState(std::move(next));
}

AppMessageSelection AppMessagesController::visible(bool firstRun) const
{
    const AppMessagesState& s = state();
    if (!s.fetchedAtMs)
        return {};
    const DateTime now = s.now(deviceNowMs());
    // With no skew, a feed fetched 8 days ago is 691,200,000 ms old, past the limit of 604,800,000
    // (7 days), and yields nothing.
    if (now.millisecondsSinceEpoch() - *s.fetchedAtMs > kFeedLifetimeMs)
        return {};
    // A message first shown or answered in this run stays for the run unless put away: its
    // mark is left out of the pick. Without one the stored marks are used as they are.
    const auto keptForTheRun = [&](const QString& id, const AppMessageMark& mark) {
        // A message shown in this run with no dismissal and no snooze is kept. One snoozed until
        // later, or dismissed, fails the test, so its mark still reaches the selection and counts
        // there.
        return m_working->seenThisRun.count(id) && !mark.dismissedAtMs && mark.snoozeCount < 3
            && !(mark.snoozedUntilMs && *mark.snoozedUntilMs > now.millisecondsSinceEpoch());
    };
    std::optional<AppMessageMarks> pruned;
    for (const QString& id : m_working->seenThisRun) {
        const AppMessageMark* mark = s.marks.find(id);
        if (!mark || !keptForTheRun(id, *mark))
            continue;
        // One qualifying id is enough: the inner loop filters all marks at once, hence the break.
        // With marks A, B, C, of which A and C are kept for the run, the copy holds B alone. The
        // state's own marks stay untouched.
        pruned.emplace();
        for (const auto& [known, other] : s.marks)
            if (!keptForTheRun(known, other))
                pruned->set(known, other);
        break;
    }
    AppMessageContext context;
    context.platform = platform;
    context.appVersion = tryParseVersion(AppVersion::version());
    try {
        const state::AsyncValue<std::optional<UserRole>> role = ref().read(userRoleDataProvider);
        if (role.value() && *role.value())
            context.role = userRoleName(**role.value());
    } catch (...) {
    }
    context.locale = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
    context.firstRun = firstRun;
    context.pollsAllowed = s.pollsAllowed;
    return selectAppMessages(context, s.feed, pruned ? *pruned : s.marks, now);
}

std::optional<AppMessageMark> AppMessagesController::markOf(const QString& id) const
{
    return state().marks.value(id);
}

// Stamps the mark, publishes it, then writes all marks out without waiting. Above 100 marks the
// ones touched longest ago go first: a 101st entry pushes out one. On equal times the earlier
// entry in the map is dropped.
void AppMessagesController::setMark(const QString& id, AppMessageMark mark)
{
    if (!mounted())
        return;
    mark.touchedMs = deviceNowMs();
    AppMessagesState next = state();
    next.marks.set(id, mark);
    while (next.marks.size() > AppMessagesState::kMaxMarks) {
        const auto& entries = next.marks.entries();
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->second.touchedMs < oldest->second.touchedMs)
                oldest = it;
        }
        // Copied out first, because erasing the entry would destroy the string that `oldest`
        // refers to.
        const QString drop = oldest->first;
        next.marks.erase(drop);
    }
    // Encoded before the next line moves the state away.
    const QString text = encodeStoredMarks(next.marks);
    setState(std::move(next));
    // The lambda captures nothing and takes its values as parameters: those live in the coroutine
    // frame, while the lambda object is gone after this statement.
    runDetached([](state::Ref r, QString stored) -> Task<void> {
        BoxMetadataRepository* metadata = co_await messageMetadataOf(r);
        co_await metadata->setValue(marksKey, stored);
    }(ref(), text));
}

Task<void> AppMessagesController::markShown(AppMessage message)
{
    const auto alive = keepAlive();
    co_await restored();
    if (!mounted() || m_working->seenThisRun.count(message.id))
        co_return;
    // Inserted before setMark() publishes the new state, so that a pair computed from it already
    // treats the message as kept for the run. A second call in the same run returns above, so
    // `shown` rises once per run.
    m_working->seenThisRun.insert(message.id);
    const AppMessageMark mark = markOf(message.id).value_or(AppMessageMark {});
    setMark(message.id, mark.copyWith({ .shown = mark.shown + 1 }));
}

// With snoozeDays 2, the first dismissal snoozes for 172,800,000 ms and the second, after that has
// run out, snoozes again. The third finds snoozeCount at 2 and dismisses for good, returning
// false. With snoozeDays 0 the first one is already final.
Task<bool> AppMessagesController::dismiss(AppMessage message)
{
    const auto alive = keepAlive();
    co_await restored();
    if (!mounted())
        co_return false;
    const AppMessageMark mark = markOf(message.id).value_or(AppMessageMark {});
    const int64_t now = deviceNowMs();
    if (mark.dismissedAtMs || mark.snoozeCount >= 3)
        co_return false;
    // A repeated dismissal during a running snooze changes nothing, so it does not use up the next
    // snooze.
    if (mark.snoozedUntilMs && *mark.snoozedUntilMs > now)
        co_return true;
    if (message.snoozeDays > 0 && mark.snoozeCount <= 1) {
        setMark(message.id,
            mark.copyWith(
                { .snoozedUntilMs = std::optional<int64_t>(now + message.snoozeDays * kDayMs),
                    .snoozeCount = mark.snoozeCount + 1 }));
        co_return true;
    }
    setMark(message.id, mark.copyWith({ .dismissedAtMs = std::optional<int64_t>(now) }));
    co_return false;
}

// The mark gets a fresh touched time from setMark(). Without a mark an empty one is stored, not
// removed, so it still counts towards the limit.
Task<void> AppMessagesController::restore(AppMessage message, std::optional<AppMessageMark> mark)
{
    const auto alive = keepAlive();
    co_await restored();
    if (!mounted())
        co_return;
    setMark(message.id, mark.value_or(AppMessageMark {}));
}

Task<AnswerResult> AppMessagesController::answer(AppMessage message, int64_t option)
{
    const auto alive = keepAlive();
    co_await restored();
    if (!mounted())
        co_return AnswerUnavailable {};
    const std::shared_ptr<AppMessageVoterId> voter = ref().read(appMessageVoterIdProvider);
    const std::shared_ptr<AppMessagesApi> api = ref().read(appMessagesApiProvider);
    const QString voterId = co_await voter->get();
    const AnswerResult result = co_await api->answer(message.id, option, platform, voterId);
    if (!mounted())
        co_return result;
    // Only a recorded answer changes the state; other results just go back to the caller. The mark
    // takes the option the backend reports, not the argument.
    if (const auto* recorded = std::get_if<AnswerRecorded>(&result)) {
        m_working->seenThisRun.insert(message.id);
        const AppMessageMark mark = markOf(message.id).value_or(AppMessageMark {});
        setMark(message.id,
            mark.copyWith({ .answeredAtMs = std::optional<int64_t>(deviceNowMs()),
                .option = std::optional<int64_t>(recorded->option) }));
        // Read again after setMark(), or the answer's mark would be overwritten by an older copy.
        AppMessagesState next = state();
        next.tallies.set(message.id,
            AppMessageTally { recorded->counts, recorded->suppressed, recorded->total });
        setState(std::move(next));
    }
    co_return result;
}

// Storage is cleared before memory, and a failure there returns with the state unchanged. The feed
// itself stays, and `attempted` is not cleared, so a new attempt may have to wait for the next
// resume.
Task<void> AppMessagesController::reset()
{
    const auto alive = keepAlive();
    co_await restored();
    if (!mounted())
        co_return;
    try {
        BoxMetadataRepository* metadata = co_await messageMetadataOf(ref());
        co_await metadata->removeValue(marksKey);
        co_await metadata->removeValue(lastFetchKey);
    } catch (...) {
        co_return;
    }
    if (!mounted())
        co_return;
    AppMessagesState next = state();
    next.marks = {};
    next.tallies = {};
    setState(std::move(next));
}

} // namespace velmora
