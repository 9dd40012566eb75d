#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/routing/navigator.h"

#include <QString>

#include <any>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

// Where a tutorial was opened from.
using TutorialSurface = analytics::TutorialSurface;

// Starts a guided tutorial: records "tutorial_open"; "import_strategy" is marked completed and
// goes to the library; any other id opens the editor's sandbox on the tutorial's built-in entry
// for the selected activity ("rugby" when none), or the discover screen's tutorials tab when it
// has none. Nothing opens when `context` is gone before the entry arrives. UI thread.
void openTutorial(routing::AppRouter& router, QWidget* context, const QString& tutorialId,
    TutorialSurface surface);

// Leaves the current screen: pops it (handing `result` to whoever pushed it), else goes to
// `fallback`, else to the role's home ("/coach", "/player"), role selection ("/") when the role
// settled to none, or "/init" while it loads.
void leaveScreen(
    routing::AppRouter& router, std::optional<QString> fallback = {}, std::any result = {});
// After the shown item was deleted: leaves the screen, then leaves any page still showing
// `screenPath` (pop, else go to `fallback`).
void leaveDeleted(routing::AppRouter& router, const QString& screenPath, const QString& fallback);

// True once the entrance of the page or modal route holding `context` has completed (at once
// without a route or when it has), false when the route went first. Always answered after the
// call has returned.
Task<bool> routeSettled(QWidget* context);

// The first settled value of an asynchronous holder: loading states (reloads with an earlier
// value too) are skipped; an error fails the task unchanged. Listens until it answers.
template<typename P>
Task<typename P::ValueType> readSettled(state::ProviderContainer& container, const P& provider)
{
    using Value = typename P::ValueType;
    using Subscription = state::ProviderSubscription<state::AsyncValue<Value>>;
    Completer<Value> done;
    auto held = std::make_shared<std::optional<Subscription>>();
    const auto settle = [done, held](const state::AsyncValue<Value>& next) {
        if (done.isCompleted() || next.isLoading() || (!next.hasError() && !next.hasValue()))
            return;
        if (next.hasError())
            done.completeError(next.error());
        else
            done.complete(*next.value());
        // Closed as a later step: this runs inside the subscription's own listener.
        scheduleMicrotask([held] { held->reset(); });
    };
    *held = container.listen(provider, [settle](const auto&, const auto& next) { settle(next); });
    settle(container.read(provider));
    return done.task();
}

// The process-wide observer of routes that the home screens' tours follow: a subscriber hears
// when a route comes over the route it subscribed with, and when that route is uncovered again.
class TourRouteObserver final : public routing::NavigatorObserver {
public:
    struct Listener {
        std::function<void()> didPushNext;
        std::function<void()> didPopNext;
    };
    static TourRouteObserver& instance();

    // Until the subscription ends.
    [[nodiscard]] velmora::Subscription subscribe(const QString& routeName, Listener listener);

    void didPush(const QString& name, const QString& previous, bool page) override;
    void didPop(const QString& name, const QString& previous, bool page) override;

private:
    struct Entry {
        int id;
        QString routeName;
        Listener listener;
    };
    std::shared_ptr<std::vector<Entry>> m_entries = std::make_shared<std::vector<Entry>>();
    int m_nextId = 0;
};
TourRouteObserver& tourRouteObserver();

} // namespace velmora
