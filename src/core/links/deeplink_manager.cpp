/*
 * Collects links from the platform and from forwarded arguments in one bounded first-in, first-out
 * queue. Every entry passes through the same parse-and-filter step, which then schedules a
 * notification; consumers take links from the front when they are ready. The state is one object
 * shared by all the static functions, without locking. The source has to be set before
 * initialization, which reads it once.
 */
#include "core/links/deeplink_manager.h"

#include "core/async/event_stream.h"
#include "core/async/microtask_queue.h"
#include "core/links/app_link_urls.h"
#include "core/platform/app_link_source.h"

#include <deque>

namespace velmora {

namespace {

struct ManagerState {
    std::shared_ptr<AppLinkSource> source;
    std::deque<PendingLink> pending;
    // Remembered even when the link was not queued, so initializing again does not try the same
    // one twice.
    std::optional<QString> lastStartLink;
    Subscription laterLinks;
    std::shared_ptr<EventStream<bool>> notifications = std::make_shared<EventStream<bool>>();
};

ManagerState& manager()
{
    // Built on first use, so it does not depend on the order in which other statics are
    // initialized.
    static ManagerState held;
    return held;
}

} // namespace

void DeeplinkManager::setSource(std::shared_ptr<AppLinkSource> source)
{
    manager().source = std::move(source);
}

Task<void> DeeplinkManager::initialize()
{
    ManagerState& state = manager();
    try {
        // Dropped first, so that initializing again does not leave two subscriptions delivering
        // each link twice.
        state.laterLinks.reset();
        if (state.source) {
            if (const auto start = state.source->initialLink();
                start && start != state.lastStartLink) {
                state.lastStartLink = *start;
                enqueue(*start);
            }
            state.laterLinks = state.source->listen(
                [](const QString& uri) { handleStreamLink(uri); }, [](std::exception_ptr) {});
        }
    } catch (...) {
        // Without the platform's links the application still gets those of second instances.
    }
    co_return;
}

bool DeeplinkManager::enqueue(const QString& raw)
{
    const std::optional<AppLink> link = AppLinkParser::tryParse(raw);
    if (!link || !AppLinkUrls::isDispatchable(*link))
        return false;
    ManagerState& state = manager();
    // Making room before adding keeps the size at the limit: with 8 waiting, the ninth pushes out
    // the first. The dropped link's notification may still arrive, so a listener can find fewer
    // links than notifications.
    if (int(state.pending.size()) >= kMaxPending)
        state.pending.pop_front();
    state.pending.push_back({ *link, raw });
    // Listeners hear of it as a later step, as from any other event source.
    scheduleMicrotask([notifications = std::weak_ptr(state.notifications)] {
        // The weak pointer lets a reset discard the old stream; a notification still waiting for
        // it then does nothing.
        if (const auto held = notifications.lock())
            held->add(true);
    });
    return true;
}

void DeeplinkManager::handleStreamLink(const QString& uri)
{
    enqueue(uri);
}

std::optional<PendingLink> DeeplinkManager::consumePending()
{
    ManagerState& state = manager();
    if (state.pending.empty())
        return std::nullopt;
    // Moved out before the pop, which destroys the front element.
    PendingLink first = std::move(state.pending.front());
    state.pending.pop_front();
    return first;
}

std::optional<PendingLink> DeeplinkManager::peekPending()
{
    const ManagerState& state = manager();
    if (state.pending.empty())
        return std::nullopt;
    return state.pending.front();
}

int DeeplinkManager::pendingCount()
{
    return int(manager().pending.size());
}

// The listener must hold a function, since it is called without a check. It gets no link and has
// to fetch it from the queue.
Subscription DeeplinkManager::listenLinkNotifications(std::function<void()> listener)
{
    return manager().notifications->listen(
        [listener = std::move(listener)](const bool&) { listener(); });
}

void DeeplinkManager::resetForTesting()
{
    ManagerState& state = manager();
    state.laterLinks.reset();
    state.source.reset();
    state.pending.clear();
    state.lastStartLink.reset();
    state.notifications = std::make_shared<EventStream<bool>>();
}

void handleForwardedArgs(
    const QStringList& arguments, const std::function<void(const QUrl& uri)>& onAuthLink)
{
    for (const QString& argument : arguments) {
        const std::optional<AppLink> link = AppLinkParser::tryParse(argument);
        if (!link)
            continue;
        switch (link->kind()) {
        case AppLinkKind::passwordReset:
        case AppLinkKind::authCallback:
            // Without a handler the authentication link is dropped.
            if (onAuthLink)
                onAuthLink(link->uri());
            break;
        case AppLinkKind::unknown:
            break;
        default:
            // The queue takes the raw argument and parses it again, so the entry keeps the text as
            // received, untrimmed.
            if (AppLinkUrls::isDispatchable(*link))
                DeeplinkManager::enqueue(argument);
            break;
        }
    }
}

} // namespace velmora
