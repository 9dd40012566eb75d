#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/provider_test_support.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <memory>

namespace velmora::testing {

// A screen of the router in a 1280 x 800 window over the provider fixture's library and virtual
// clock.
class RoutedScreenTest : public ProviderTest {
protected:
    void TearDown() override
    {
        closeWindow();
        ProviderTest::TearDown();
    }
    // The set-up of a fixture that registers the screens it shows: every sport known, and no
    // screen factory left from another test.
    void setUpForOwnScreens()
    {
        ProviderTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
    // Opens the library (unless told not to) and shows `location`.
    void showAt(const QString& location, bool withStorage)
    {
        if (withStorage)
            startUp();
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        router = std::make_unique<routing::AppRouter>(container());
        router->navigator(host.get())->resize(1280, 800);
        host->show();
        router->go(location);
        settle();
    }
    void closeWindow()
    {
        router.reset();
        host.reset();
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            QApplication::processEvents();
            // A replaced page goes now, as it does once the event loop runs again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        drainMicrotasks();
    }
    void advance(std::chrono::milliseconds time)
    {
        scheduler().advance(time);
        settle();
    }
    QString location() const { return router->navigator()->currentLocation(); }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<routing::AppRouter> router;
};

} // namespace velmora::testing
