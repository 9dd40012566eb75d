/*
 * Carries the app from one screen to the next: into a tutorial, out of a screen to whatever should
 * follow, and on to whoever waits for a route's entrance or watches a route being covered. Leaving
 * prefers a pop and falls back to a location, which may come from the stored role. Provider reads
 * that fail end in a default destination, so navigation still happens. The tour observer is fed by
 * navigator notifications and passes them to subscribers by route name.
 */
#include "presentation/routing/navigation_helpers.h"
#include "domain/analytics/analytics_events.h"

#include "core/analytics/analytics_service.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "data/services/content/default_content_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/services/tutorial_completion.h"

#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

QString selectedActivity(state::ProviderContainer& container)
{
    try {
        const auto activity = container.read(activityPreferenceProvider);
        if (activity.hasValue() && activity.value()->has_value())
            return **activity.value();
    } catch (...) {
    }
    return QStringLiteral("rugby");
}

// A reload that still holds an earlier role uses that role. Loading with no value, or a read that
// throws, gives "/init"; a settled state without a role gives "/".
QString roleHome(state::ProviderContainer& container)
{
    try {
        const auto role = container.read(userRoleManagerProvider);
        if (role.isLoading() && !role.hasValue())
            return QStringLiteral("/init");
        if (role.hasValue() && role.value()->has_value())
            return **role.value() == UserRole::player ? QStringLiteral("/player")
                                                      : QStringLiteral("/coach");
    } catch (...) {
        return QStringLiteral("/init");
    }
    return QStringLiteral("/");
}

// The strings and the guarded pointer are taken by value because the coroutine outlives the
// caller's arguments while it waits for the entry.
Task<void> openTutorialEntry(
    routing::AppRouter* router, QPointer<QWidget> context, QString tutorialId, QString activityId)
{
    std::optional<DefaultEntry> entry;
    try {
        entry = co_await router->container()
                    .read(defaultContentServiceProvider)
                    ->getTutorialEntry(tutorialId);
    } catch (...) {
        // A failed lookup is treated like a missing entry and leads to the help tab.
        entry.reset();
    }
    // The widget may be destroyed during the wait, which nulls the pointer; checked before either
    // push.
    if (!context)
        co_return;
    if (!entry) {
        router->push(QStringLiteral("/help?tab=tutorial"));
        co_return;
    }
    using routing::encodeComponent;
    router->push(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")
        + encodeComponent(entry->id) + QStringLiteral("&activityId=") + encodeComponent(activityId)
        + QStringLiteral("&tutorialId=") + encodeComponent(tutorialId));
}

} // namespace

void openTutorial(routing::AppRouter& router, QWidget* context, const QString& tutorialId,
    TutorialSurface surface)
{
    track(analytics::TutorialOpen(tutorialId, surface));
    if (tutorialId == QStringLiteral("import_strategy")) {
        router.container().notifier(tutorialCompletionProvider)->completeTutorial(tutorialId);
        router.go(QStringLiteral("/strategy-browser"));
        return;
    }
    openTutorialEntry(&router, context, tutorialId, selectedActivity(router.container()))
        .then([](const Task<void>& done) { (void)done.error(); });
}

void leaveScreen(routing::AppRouter& router, std::optional<QString> fallback, std::any result)
{
    // `result` reaches a waiting caller only through the pop; on the `go` path it is dropped.
    if (router.canPop()) {
        router.pop(std::move(result));
        return;
    }
    router.go(fallback ? *fallback : roleHome(router.container()));
}

void leaveDeleted(routing::AppRouter& router, const QString& screenPath, const QString& fallback)
{
    leaveScreen(router, fallback);
    // Read after the first leave, so it names the screen that leave uncovered.
    const QString path = routing::RouteLocation::parse(router.currentLocation()).path;
    // The slash keeps siblings apart: for "/item/7", "/item/7/edit" matches but "/item/70" does
    // not. Equality is tested first, so `at` is reached only when the path is longer than the
    // prefix.
    const bool stillShown = path == screenPath
        || (path.startsWith(screenPath) && path.at(screenPath.size()) == QLatin1Char('/'));
    if (!stillShown)
        return;
    if (router.canPop())
        router.pop();
    else
        router.go(fallback);
}

Task<bool> routeSettled(QWidget* context)
{
    Completer<bool> answer;
    // `whenSettled` may call back at once, so the answer goes through a microtask to complete
    // after this function has returned.
    const auto deliver = [answer](bool completed) {
        scheduleMicrotask([answer, completed] { answer.complete(completed); });
    };
    routing::Navigator* navigator = nullptr;
    for (QWidget* at = context; at && !navigator; at = at->parentWidget())
        navigator = dynamic_cast<routing::Navigator*>(at);
    if (navigator)
        navigator->whenSettled(context, deliver);
    else
        deliver(true);
    return answer.task();
}

TourRouteObserver& TourRouteObserver::instance()
{
    static TourRouteObserver observer;
    return observer;
}

TourRouteObserver& tourRouteObserver()
{
    return TourRouteObserver::instance();
}

velmora::Subscription TourRouteObserver::subscribe(const QString& routeName, Listener listener)
{
    const int id = m_nextId++;
    m_entries->push_back({ id, routeName, std::move(listener) });
    // The weak pointer lets a subscription outlive the observer, and the id removes just this
    // entry when several share a route name.
    return velmora::Subscription([weak = std::weak_ptr(m_entries), id] {
        if (const auto entries = weak.lock())
            std::erase_if(*entries, [id](const Entry& entry) { return entry.id == id; });
    });
}

void TourRouteObserver::didPush(const QString&, const QString& previous, bool)
{
    // Listeners may subscribe or unsubscribe while being called, which would invalidate iteration
    // over the live vector.
    const std::vector<Entry> snapshot = *m_entries;
    for (const Entry& entry : snapshot) {
        if (entry.routeName == previous && entry.listener.didPushNext)
            entry.listener.didPushNext();
    }
}

// Here `previous` is the route now on top: closing "b" over "a" calls the subscribers of "a".
// `Navigator::go` removes routes without notifying, so it triggers no call here.
void TourRouteObserver::didPop(const QString&, const QString& previous, bool)
{
    const std::vector<Entry> snapshot = *m_entries;
    for (const Entry& entry : snapshot) {
        if (entry.routeName == previous && entry.listener.didPopNext)
            entry.listener.didPopNext();
    }
}

} // namespace velmora
