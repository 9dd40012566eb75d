#pragma once

#include "core/async/task.h"
#include "core/links/app_link.h"
#include "core/subscription.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppLinkSource;

// A queued link: the parsed link and its text as received.
struct PendingLink {
    AppLink link;
    QString raw;
};

// The one queue of links that open a screen (profiles, posts, play data, shares, team joins),
// fed by the start link, the platform's later links and the lists forwarded by second
// instances; the dispatcher empties it into the router. Process-wide, all static. UI thread.
class DeeplinkManager {
public:
    static constexpr int kMaxPending = 8;

    // The platform's link source that `initialize` reads; none leaves only forwarded links.
    static void setSource(std::shared_ptr<AppLinkSource> source);
    // Queues the start link (unless it is the one the last call already saw) and listens to
    // later links, replacing an earlier subscription. Never fails.
    static Task<void> initialize();
    // Queues a dispatchable link (the oldest goes when 8 are pending) and fires one link
    // notification; false when the text is no link or a kind that is not queued.
    static bool enqueue(const QString& raw);
    static void handleStreamLink(const QString& uri);
    static std::optional<PendingLink> consumePending();
    static std::optional<PendingLink> peekPending();
    static int pendingCount();
    // Called once for every queued link, as a later step of the event loop (never inside
    // `enqueue`).
    [[nodiscard]] static Subscription listenLinkNotifications(std::function<void()> listener);

    // Empties the queue, forgets the start link, the source and every listener.
    static void resetForTesting();
};

// The command-line arguments a second instance forwarded, in order: authentication links
// (password reset, callback) go to `onAuthLink` with their URI and are not queued; dispatchable
// links are queued as received; anything else is ignored.
void handleForwardedArgs(
    const QStringList& arguments, const std::function<void(const QUrl& uri)>& onAuthLink);

} // namespace velmora
