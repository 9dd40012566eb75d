#pragma once

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "presentation/routing/analytics_route_observer.h"
#include "presentation/routing/navigator.h"
#include "presentation/routing/route_table.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

namespace velmora::routing {

class AppRouter;

// Builds the screen of one route from its parsed arguments.
using ScreenFactory
    = std::function<QWidget*(const ScreenArguments& arguments, AppRouter& router, QWidget* parent)>;

// Where a location ends after the redirects: a route with its arguments, or the error page.
struct Resolution {
    // The location shown (path and query; a fragment never stays in it).
    QString location;
    const RouteDefinition* route = nullptr;
    ScreenArguments arguments;
    // The path the error page names when no route matched.
    QString errorPath;
    bool isError() const { return route == nullptr; }
};

// The application's router: the route table, the global redirect before every navigation and
// on `notifyAuthChanged`, at most 5 redirects per navigation, the error page, the screen-view
// observer, and one factory table from route names to screens (a route without a factory shows
// a plain page with its name and arguments). Reads sign-in and role state through the
// container. Owned by the root view; UI thread.
class AppRouter {
public:
    static constexpr int kRedirectLimit = 5;
    static inline const QString initialLocation = QStringLiteral("/init");

    explicit AppRouter(state::ProviderContainer& container);
    ~AppRouter();

    state::ProviderContainer& container() const { return *m_container; }

    // The navigator, built on first use as a child of `parent`, showing the initial location
    // (`startLocation` when the platform handed one other than "/").
    Navigator* navigator(QWidget* parent = nullptr, const QString& startLocation = {});

    // The location on top (path and query), or the empty text while nothing is shown.
    QString currentLocation() const;
    bool canPop() const;
    // The page on top, modals aside; none while nothing is shown.
    QWidget* topPage() const;

    // Runs the redirects and the route table over `location` without navigating.
    Resolution resolve(const QString& location, const std::any& extra = {});
    void go(const QString& location, std::any extra = {});
    Task<std::any> push(const QString& location, std::any extra = {});
    // Shows a modal route inside the window; see Navigator::showModal.
    Task<std::any> showModal(Navigator::ModalKind kind, const QString& name, QWidget* content,
        bool dismissible = true, QPoint anchor = {});
    bool pop(std::any result = {});
    // Runs the redirect again for the current location.
    void notifyAuthChanged();

    // Replaces the global redirect (for tests of the redirect limit).
    using Redirect
        = std::function<std::optional<QString>(const RouteLocation&, const RedirectState&)>;
    void setRedirect(Redirect redirect) { m_redirect = std::move(redirect); }

    // The names of every route.
    const QSet<QString>& screenNames() const { return m_screenNames; }
    // The one factory table: replaces the plain page of `routeName`.
    static void setScreenFactory(const QString& routeName, ScreenFactory factory);
    static void clearScreenFactoriesForTesting();

private:
    RedirectState redirectState() const;
    RouteContext routeContext(const std::any& extra) const;
    QWidget* buildPage(const Resolution& resolution);

    state::ProviderContainer* m_container;
    QPointer<Navigator> m_navigator;
    QSet<QString> m_screenNames;
    std::unique_ptr<AnalyticsRouteObserver> m_screenViews;
    Redirect m_redirect = globalRedirect;
};

// The page of a route whose screen has not landed: its name and parsed arguments.
QWidget* makePlainRoutePage(
    const QString& routeName, const ScreenArguments& arguments, QWidget* parent);
// "Page not found: " and the path, with a "Go Home" button that runs `goHome`.
QWidget* makeErrorPage(const QString& path, std::function<void()> goHome, QWidget* parent);

} // namespace velmora::routing
