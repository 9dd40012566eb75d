/*
 * Builds a real AppRouter on providers whose sign-in and role answers the test sets in `shared`. A
 * test fills `shared` and `extraOverrides`, calls `start`, and then reads the page on top or the
 * recorded events. Work that is queued or due runs when `settle` is called, so a test calls it
 * after a step before looking at the result.
 */
#pragma once
// A router over fixed sign-in and role states in a 1280 x 800 host, under a virtual clock; screen
// views are recorded as "screen_view NAME".
#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/links/link_secret_vault.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace velmora::routing {

class RouterTest : public ::testing::Test {
protected:
    // Held by the fixture and by both replaced providers through one shared pointer. Each build
    // reads it anew, so a change made after `start` shows once the provider builds again.
    struct Shared {
        AuthState auth;
        std::optional<UserRole> role = UserRole::coach;
        bool roleLoading = false;
        // Answers the role build while `roleLoading` is set. The role stays unsettled until the
        // test completes it.
        Completer<std::optional<UserRole>> pending;
    };
    void SetUp() override
    {
        LinkSecretVault::instance().clearForTesting();
        AppRouter::clearScreenFactoriesForTesting();
        // The sink captures the fixture, so TearDown must put the previous one back before the
        // fixture is gone.
        previousSink = setAnalyticsSink([this](const AnalyticsEvent& event) {
            events.append(event.name + QLatin1Char(' ')
                + QString::fromStdString(event.properties->value("screen", std::string())));
        });
    }
    void TearDown() override
    {
        // The router was built on the container and shows its pages in the host, so it goes first
        // and the container last. Microtasks still queued then run while the recording sink is in
        // place.
        router.reset();
        host.reset();
        container.reset();
        drainMicrotasks();
        setAnalyticsSink(previousSink);
        AppRouter::clearScreenFactoriesForTesting();
    }
    AppRouter& start(const QString& startLocation = {})
    {
        // The overrides capture this copy of the pointer and not the fixture, so they own the
        // state they read.
        auto s = shared;
        std::vector<state::Override> overrides = extraOverrides;
        overrides.push_back(authProvider.overrideWith([s] {
            class Fixed final : public Auth {
            public:
                explicit Fixed(std::shared_ptr<Shared> s)
                    : m_s(std::move(s))
                {
                }
                Task<AuthState> build() override { return Task<AuthState>::ready(m_s->auth); }
                std::shared_ptr<Shared> m_s;
            };
            return std::make_shared<Fixed>(s);
        }));
        overrides.push_back(userRoleManagerProvider.overrideWith([s] {
            class Fixed final : public UserRoleManager {
            public:
                explicit Fixed(std::shared_ptr<Shared> s)
                    : m_s(std::move(s))
                {
                }
                Task<std::optional<UserRole>> build() override
                {
                    if (m_s->roleLoading)
                        return m_s->pending.task();
                    return Task<std::optional<UserRole>>::ready(m_s->role);
                }
                std::shared_ptr<Shared> m_s;
            };
            return std::make_shared<Fixed>(s);
        }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // Reading both providers starts their builds, and draining the queue lets ready answers
        // arrive. The router thus starts with settled states, except for a role that is meant to
        // be loading.
        container->read(authProvider);
        container->read(userRoleManagerProvider);
        drainMicrotasks();
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        router = std::make_unique<AppRouter>(*container);
        Navigator* navigator = router->navigator(host.get(), startLocation);
        navigator->resize(1280, 800);
        host->show();
        settle();
        return *router;
    }
    void settle()
    {
        // Drained twice: first so that finished tasks are seen by the frame, then for the tasks
        // that the frame and the Qt events have queued.
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        drainMicrotasks();
    }
    QWidget* top() { return router->navigator()->topPage(); }
    // Finds the labels by object name: the path on an error page, otherwise the route's name and
    // arguments. It suits only pages that carry these labels.
    QString topText()
    {
        QWidget* page = top();
        if (auto* path = page->findChild<QLabel*>(QStringLiteral("errorPath")))
            return path->text();
        return page->findChild<QLabel*>(QStringLiteral("routeName"))->text() + QStringLiteral(" | ")
            + page->findChild<QLabel*>(QStringLiteral("routeArguments"))->text();
    }

    VirtualScheduler scheduler;
    // Declared after the scheduler it refers to, so it is destroyed before it.
    ScopedCurrentScheduler scope { scheduler };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    // Further holders replaced for one test, set before `start`.
    std::vector<state::Override> extraOverrides;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<AppRouter> router;
    QStringList events;
    AnalyticsSink previousSink;
};

} // namespace velmora::routing
