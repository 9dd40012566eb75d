#include "presentation/services/deep_link_dispatcher.h"
#include "domain/analytics/analytics_events.h"

#include "core/analytics/analytics_service.h"
#include "core/links/deeplink_manager.h"
#include "core/links/link_secret_vault.h"
#include "core/state/ref.h"
#include "presentation/routing/app_router.h"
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
    m_router->push(location, raw).then([](const Task<std::any>& done) { (void)done.error(); });
}

DeepLinkDispatcher::DeepLinkDispatcher(LinkOpened onLinkOpened)
    : m_onLinkOpened(std::move(onLinkOpened))
{
}

DeepLinkDispatcher::~DeepLinkDispatcher() = default;

void DeepLinkDispatcher::setNavigator(std::shared_ptr<LinkNavigator> navigator)
{
    m_navigator = std::move(navigator);
}

void DeepLinkDispatcher::start()
{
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
        if (routing::RouteLocation::parse(m_navigator->location()).path == QStringLiteral("/init"))
            break;
        opened = openNext() || opened;
    }
    return opened;
}

bool DeepLinkDispatcher::openNext()
{
    const std::optional<PendingLink> record = DeeplinkManager::consumePending();
    if (!record)
        return false;
    const std::optional<QString> location = locationFor(record->link);
    if (!location)
        return false;
    if (routing::RouteLocation::parse(*location).withoutFragment() == m_navigator->location())
        return false;
    if (m_onLinkOpened) {
        try {
            m_onLinkOpened(typeText(record->link.kind()));
        } catch (...) {
            // Reporting never keeps a link from opening.
        }
    }
    m_navigator->open(*routeFor(record->link), record->raw);
    return true;
}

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
    default:
        return std::nullopt;
    }
}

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
        auto dispatcher = std::make_shared<DeepLinkDispatcher>(
            [](const QString& type) { track(analytics::DeepLinkReceived(type)); });
        ref.onDispose([weak = std::weak_ptr(dispatcher)] {
            if (const auto held = weak.lock())
                held->stop();
        });
        return dispatcher;
    }
};

} // namespace velmora
