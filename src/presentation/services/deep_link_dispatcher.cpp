/*
 * Takes pending links from DeeplinkManager's queue one at a time, maps each to a location in the
 * app and has a navigator open it. A key or token travels as the location's fragment until
 * routeFor() puts it into the vault, so the pushed route does not carry it. A navigator has to be
 * set before links can open, and start() subscribes to news of further links. Until then links
 * stay in the queue.
 */
#include "presentation/services/deep_link_dispatcher.h"
#include "domain/analytics/analytics_events.h"

#include "core/analytics/analytics_service.h"
#include "core/links/deeplink_manager.h"
#include "core/links/link_secret_vault.h"
#include "core/state/ref.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/link_secret_receiver.h"
#include "presentation/routing/route_location.h"
#include "presentation/routing/route_table.h"

#include <nlohmann/json.hpp>

namespace velmora {

QString RouterLinkNavigator::location() const
{
    return m_router->currentLocation();
}

void RouterLinkNavigator::open(const QString& location, const QString& raw)
{
    // The push is not waited for; its error is read and dropped when the task ends.
    m_router->push(location, raw).then([](const Task<std::any>& done) { (void)done.error(); });
}

bool RouterLinkNavigator::handToShown(const QString& secret)
{
    // A page that takes no link secrets, or no page at all, gives a null receiver and so false.
    auto* receiver = dynamic_cast<routing::LinkSecretReceiver*>(m_router->topPage());
    return receiver && receiver->receiveLinkSecret(secret);
}

DeepLinkDispatcher::DeepLinkDispatcher(LinkOpened onLinkOpened)
    : m_onLinkOpened(std::move(onLinkOpened))
{
}

DeepLinkDispatcher::~DeepLinkDispatcher() = default;

void DeepLinkDispatcher::setNavigator(std::shared_ptr<LinkNavigator> navigator)
{
    // Only stores the navigator. Links that are already queued wait for the next
    // dispatchPending(), and a null navigator stops links from being opened.
    m_navigator = std::move(navigator);
}

void DeepLinkDispatcher::start()
{
    // A second start() changes nothing, so one link is not announced twice. The callback holds a
    // plain `this`, and stop() ends the subscription.
    if (m_notifications.isActive())
        return;
    m_notifications = DeeplinkManager::listenLinkNotifications([this] { dispatchPending(); });
}

void DeepLinkDispatcher::stop()
{
    m_notifications.reset();
}

bool DeepLinkDispatcher::dispatchPending()
{
    if (!m_navigator)
        return false;
    bool opened = false;
    while (DeeplinkManager::pendingCount() > 0) {
        // The location is read again on each round because opening a link can change it. While
        // "/init" is shown the links stay queued, so dispatching must be triggered again after
        // that page.
        if (routing::RouteLocation::parse(m_navigator->location()).path == QStringLiteral("/init"))
            break;
        // openNext() has to stand on the left. With the operands swapped, the first success would
        // skip every later call, the queue would no longer shrink and the loop would not end.
        opened = openNext() || opened;
    }
    return opened;
}

bool DeepLinkDispatcher::openNext()
{
    // The link leaves the queue before it is known whether it can be opened, so one without a
    // location is dropped and not tried again.
    const std::optional<PendingLink> record = DeeplinkManager::consumePending();
    if (!record)
        return false;
    const std::optional<QString> location = locationFor(record->link);
    if (!location)
        return false;
    const routing::RouteLocation parsed = routing::RouteLocation::parse(*location);
    // Compared without the secret: with "/s/abc" shown, a link to "/s/abc#k2" pushes no second
    // page but offers "k2" to the shown one. Without a secret, or if the page declines it, nothing
    // is opened or reported.
    if (parsed.withoutFragment() == m_navigator->location()) {
        // The screen shown there was built with the secret of an earlier link.
        if (!parsed.fragment || parsed.fragment->isEmpty()
            || !m_navigator->handToShown(*parsed.fragment))
            return false;
        report(record->link);
        return true;
    }
    report(record->link);
    // routeFor() deposits the secret while the arguments are evaluated, so it is in the vault
    // before the page is opened. The result has a value here, since locationFor() gave one for the
    // same link.
    m_navigator->open(*routeFor(record->link), record->raw);
    return true;
}

void DeepLinkDispatcher::report(const AppLink& link) const
{
    if (m_onLinkOpened) {
        try {
            m_onLinkOpened(typeText(link.kind()));
        } catch (...) {
            // Reporting never keeps a link from opening.
        }
    }
}

// A pure mapping without side effects, so openNext() can compare locations before any secret is
// deposited. Ids are encoded, while the key or token follows the '#' unchanged.
std::optional<QString> DeepLinkDispatcher::locationFor(const AppLink& link)
{
    using routing::encodeComponent;
    switch (link.kind()) {
    case AppLinkKind::communityProfile:
        return QStringLiteral("/community/profile/") + encodeComponent(link.userId());
    case AppLinkKind::communityPost:
        return QStringLiteral("/community/post/") + encodeComponent(link.postId());
    case AppLinkKind::strategyData:
        // The import screen reads the play from the raw link, the push's extra value.
        return QStringLiteral("/deeplink-import");
    case AppLinkKind::cloudShare:
        return QStringLiteral("/s/") + encodeComponent(link.shareId()) + QLatin1Char('#')
            + link.keyB64();
    case AppLinkKind::teamJoin:
        return QStringLiteral("/join?t=") + encodeComponent(link.teamId()) + QLatin1Char('#')
            + link.tokenB64();
    // Password resets, auth callbacks and unknown links have no location here, and openNext()
    // drops them.
    default:
        return std::nullopt;
    }
}

// Not a plain lookup: for "/join?t=7#tok" it deposits "tok" under "/join?t=7" and returns that
// route. The vault entry is filed under exactly this string, so the reader must ask with the same
// one. Locations without a fragment are returned as they are.
std::optional<QString> DeepLinkDispatcher::routeFor(const AppLink& link)
{
    const std::optional<QString> location = locationFor(link);
    if (!location)
        return std::nullopt;
    const routing::RouteLocation parsed = routing::RouteLocation::parse(*location);
    if (!parsed.fragment || parsed.fragment->isEmpty())
        return location;
    const QString route = parsed.withoutFragment();
    LinkSecretVault::instance().depositKey(route, *parsed.fragment);
    return route;
}

bool DeepLinkDispatcher::isLandingPath(const QString& path)
{
    return routing::isLandingPath(path);
}

// The provider below passes these texts to analytics as the link's type, so a changed text would
// split the counts of one kind.
QString DeepLinkDispatcher::typeText(AppLinkKind kind)
{
    switch (kind) {
    case AppLinkKind::unknown:
        return QStringLiteral("unknown");
    case AppLinkKind::passwordReset:
        return QStringLiteral("password-reset");
    case AppLinkKind::authCallback:
        return QStringLiteral("auth-callback");
    case AppLinkKind::communityProfile:
        return QStringLiteral("community-profile");
    case AppLinkKind::communityPost:
        return QStringLiteral("community-post");
    case AppLinkKind::strategyData:
        return QStringLiteral("strategy-data");
    case AppLinkKind::cloudShare:
        return QStringLiteral("cloud-share");
    case AppLinkKind::teamJoin:
        return QStringLiteral("team-join");
    }
    return QStringLiteral("unknown");
}

const state::Provider<std::shared_ptr<DeepLinkDispatcher>> deepLinkDispatcherProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        // The dispatcher is handed out idle; whoever reads it has to set a navigator and call
        // start().
        auto dispatcher = std::make_shared<DeepLinkDispatcher>(
            [](const QString& type) { track(analytics::DeepLinkReceived(type)); });
        // The hook holds the dispatcher weakly so that it does not extend its life. stop() also
        // ends the notifications when someone else still holds the dispatcher after the provider
        // is disposed.
        ref.onDispose([weak = std::weak_ptr(dispatcher)] {
            if (const auto held = weak.lock())
                held->stop();
        });
        return dispatcher;
    }
};

} // namespace velmora
