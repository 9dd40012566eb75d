/*
 * Runs InitializationScreen inside a real AppRouter and checks which route it ends on, which seams
 * fire in what order, and whether the veil has lifted. The seams and most of the provider
 * overrides hold one World by shared pointer, so a case describes its start by setting fields and
 * reads the effects back from the log. SetUp installs the route and the seams; start() then builds
 * container, host and router and lets the first decision run; settle() carries later steps
 * through. A field changed after start() has an effect only when an override next reads it.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/base_exception.h"
#include "core/errors/storage_exceptions.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/initialization_screen.h"
#include "presentation/widgets/brand/startup_veil_lifted.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {

using namespace routing;

namespace {

// What the three watched states and the consent question hold in one case.
struct World {
    // The defaults describe a finished setup: left alone they lead to "/coach" with "links" and
    // then "tap" in the log, so a case sets only what differs.
    std::optional<QString> activity = QStringLiteral("rugby");
    std::optional<UserRole> role = UserRole::coach;
    bool consentAsked = true;
    std::exception_ptr initError;
    std::exception_ptr activityError;
    std::exception_ptr roleError;
    bool initPending = false;
    // Read only while initPending is set. The case completes it at the moment initialisation
    // should finish.
    Completer<AppReady> init;
    // Filled by the seams in call order. Cases compare the whole list, so an unexpected entry
    // fails as surely as a missing one.
    QStringList log;
};

// SetUp and TearDown are also called from inside tests, which lets one test run several Worlds in
// turn.
class InitializationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factories are static and outlive a case, so they are emptied before the one route
        // under test is registered.
        AppRouter::clearScreenFactoriesForTesting();
        InitializationScreen::registerRoute();
        // The seams keep the World that is current now. Replacing the member afterwards would
        // leave them logging into the old one, so a new World has to be in place before SetUp
        // runs.
        auto w = world;
        InitializationScreen::setSeams({ [w] { w->log.append(QStringLiteral("links")); },
            [w] { w->log.append(QStringLiteral("notifications ready")); },
            [w] { w->log.append(QStringLiteral("tap")); } });
    }
    // Also works when start() never ran, because resetting an empty unique_ptr does nothing.
    void TearDown() override
    {
        // A consent dialog is a top-level widget of its own and may still be open when a case
        // ends. The loop walks a list returned by value, so deleting a dialog does not disturb it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<AnalyticsConsentDialog*>(top))
                delete dialog;
        }
        // The router was built on a reference to the container and its navigator on the host, so
        // it goes first and the container last.
        router.reset();
        host.reset();
        container.reset();
        // Runs what the destruction above may have queued while the scheduler still exists.
        drainMicrotasks();
        InitializationScreen::setSeams({});
        AppRouter::clearScreenFactoriesForTesting();
    }
    void start()
    {
        auto w = world;
        std::vector<state::Override> overrides;
        // Runs again on every rebuild of the provider, which is how a case changes the outcome by
        // editing World and invalidating. An error wins over initPending, and initPending over the
        // ready result.
        overrides.push_back(appInitializationProvider.overrideWith([w](state::Ref&) {
            if (w->initError)
                return Task<AppReady>::failed(w->initError);
            if (w->initPending)
                return w->init.task();
            return Task<AppReady>::ready(AppReady {});
        }));
        overrides.push_back(activityPreferenceProvider.overrideWith([w] {
            // Local to this lambda, so the other overrides can reuse the name Fixed without a
            // clash.
            class Fixed final : public ActivityPreferenceManager {
            public:
                explicit Fixed(std::shared_ptr<World> w)
                    : m_w(std::move(w))
                {
                }
                Task<std::optional<QString>> build() override
                {
                    // The error is looked at first, so a case can set it and leave the default
                    // activity in place.
                    if (m_w->activityError)
                        return Task<std::optional<QString>>::failed(m_w->activityError);
                    return Task<std::optional<QString>>::ready(m_w->activity);
                }
                std::shared_ptr<World> m_w;
            };
            return std::make_shared<Fixed>(w);
        }));
        overrides.push_back(userRoleManagerProvider.overrideWith([w] {
            class Fixed final : public UserRoleManager {
            public:
                explicit Fixed(std::shared_ptr<World> w)
                    : m_w(std::move(w))
                {
                }
                Task<std::optional<UserRole>> build() override
                {
                    if (m_w->roleError)
                        return Task<std::optional<UserRole>>::failed(m_w->roleError);
                    return Task<std::optional<UserRole>>::ready(m_w->role);
                }
                std::shared_ptr<World> m_w;
            };
            return std::make_shared<Fixed>(w);
        }));
        overrides.push_back(analyticsConsentManagerProvider.overrideWith([w] {
            class Fixed final : public AnalyticsConsentManager {
            public:
                explicit Fixed(std::shared_ptr<World> w)
                    : m_w(std::move(w))
                {
                }
                // The choices themselves stay at their defaults; the cases vary only whether the
                // question was asked.
                Task<ConsentChoices> build() override { return Task<ConsentChoices>::ready({}); }
                Task<bool> wasConsentAsked() override
                {
                    return Task<bool>::ready(m_w->consentAsked);
                }
                std::shared_ptr<World> m_w;
            };
            return std::make_shared<Fixed>(w);
        }));
        // Takes no World, since every case here runs signed out.
        overrides.push_back(authProvider.overrideWith([] {
            class Fixed final : public Auth {
            public:
                Task<AuthState> build() override
                {
                    return Task<AuthState>::ready(AuthState::signedOut());
                }
            };
            return std::make_shared<Fixed>();
        }));
        // Has to exist before the router, which is given a reference to it.
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        router = std::make_unique<AppRouter>(*container);
        router->navigator(host.get())->resize(1280, 800);
        host->show();
        container
            ->listen(startupVeilLiftedProvider,
                [w](const std::optional<bool>&, const bool& lifted) {
                    if (lifted)
                        w->log.append(QStringLiteral("veil"));
                })
            .close();
        settle();
    }
    // Each round can queue work for the next: a microtask may ask for a frame, and a frame may
    // post a Qt event. Four fixed rounds keep the wait bounded even if something keeps
    // rescheduling itself, and the last drain takes up microtasks left by the final processEvents.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        drainMicrotasks();
    }
    QString location() { return router->navigator()->currentLocation(); }
    bool lifted() { return container->read(startupVeilLiftedProvider); }
    // Null once another page is on top, so cases assert on it before use.
    InitializationScreen* screen()
    {
        return dynamic_cast<InitializationScreen*>(router->navigator()->topPage());
    }

    // Members are destroyed in reverse order: the scope goes before the scheduler it refers to,
    // and both outlive the container, host and router below.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    std::shared_ptr<World> world = std::make_shared<World>();
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<AppRouter> router;
};

// A missing activity decides before the role does: with no activity, a coach still lands on
// "/activity-selection". Consent is marked as not asked in each row, yet the route is reached
// without an answer.
TEST_F(InitializationTest, SetUpPathsLandWithoutConsentAndDropTheTap)
{
    struct Case {
        std::optional<QString> activity;
        std::optional<UserRole> role;
        const char* expected;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, "/activity-selection" },
        { std::nullopt, UserRole::coach, "/activity-selection" },
        { QStringLiteral("rugby"), std::nullopt, "/" },
    };
    for (const Case& row : cases) {
        // The framework has already called SetUp for the first row, so that state is taken down
        // too. The new World must be filled before SetUp and start() read it.
        TearDown();
        world = std::make_shared<World>();
        world->activity = row.activity;
        world->role = row.role;
        world->consentAsked = false;
        SetUp();
        start();
        EXPECT_EQ(location(), QString::fromUtf8(row.expected));
        EXPECT_TRUE(lifted());
        EXPECT_EQ(world->log,
            QStringList({ QStringLiteral("notifications ready"), QStringLiteral("links") }))
            << "no tap routed, no consent asked";
    }
}

TEST_F(InitializationTest, HomeOfTheRoleThenLinksThenTheTap)
{
    for (const auto role : { UserRole::coach, UserRole::player }) {
        TearDown();
        world = std::make_shared<World>();
        world->role = role;
        SetUp();
        start();
        EXPECT_EQ(location(),
            role == UserRole::coach ? QStringLiteral("/coach") : QStringLiteral("/player"));
        // The exact match also proves that "notifications ready" is not logged on this path,
        // unlike on the setup paths.
        EXPECT_EQ(world->log, QStringList({ QStringLiteral("links"), QStringLiteral("tap") }));
        EXPECT_TRUE(lifted());
    }
}

TEST_F(InitializationTest, ConsentNeverAskedShowsTheDialogFirst)
{
    world->consentAsked = false;
    start();
    EXPECT_EQ(location(), QStringLiteral("/init"));
    EXPECT_TRUE(lifted()) << "the veil goes before the dialog";
    AnalyticsConsentDialog* dialog = nullptr;
    // The dialog is not searched for under the navigator but among the application's windows, and
    // a hidden one does not count.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<AnalyticsConsentDialog*>(top); found && found->isVisible())
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    // Neither links nor the tap may run while the question is still open.
    EXPECT_TRUE(world->log.isEmpty());
    // Closes the dialog with a result, as an answer would; the navigation that follows needs the
    // settle().
    dialog->done(QDialog::Accepted);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    EXPECT_EQ(world->log, QStringList({ QStringLiteral("links"), QStringLiteral("tap") }));
}

TEST_F(InitializationTest, LoadingShowsOnlyTheDarkGround)
{
    world->initPending = true;
    start();
    EXPECT_EQ(location(), QStringLiteral("/init"));
    InitializationScreen* shown = screen();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->showsError());
    EXPECT_FALSE(lifted());
    // Host and navigator are 1280 by 800, so at a pixel ratio of 1 the point (640, 400) is the
    // middle of the page. The expected colour is red 13, green 11, blue 31, and anything drawn
    // over the centre would change it.
    EXPECT_EQ(shown->grab().toImage().pixel(640, 400), QColor(0xFF0D0B1F).rgb());
    world->init.complete(AppReady {});
    settle();
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

TEST_F(InitializationTest, OnlyTheFirstErrorIsShownAndTryAgainGoesToRoleSelection)
{
    // Two kinds of failure, told apart by what the user reads of them.
    world->initError = std::make_exception_ptr(
        StorageException(QStringLiteral("init broke"), { .code = QStringLiteral("INIT_BROKE") }));
    // Fails together with initialisation, so two errors compete for the one view.
    world->roleError = std::make_exception_ptr(StateError(QStringLiteral("role broke")));
    start();
    InitializationScreen* shown = screen();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->showsError());
    EXPECT_EQ(
        router->navigator()->findChildren<QWidget*>(QStringLiteral("InitializationError")).size(),
        1);
    // The error is part of the page itself; a depth of 2 would mean it had been pushed as a route.
    EXPECT_EQ(router->navigator()->depth(), 1);
    EXPECT_TRUE(shown->errorText()->text().startsWith(QStringLiteral("Unable to save")))
        << shown->errorText()->text().toStdString();
    // The wording for the other kind of failure must not appear, nor the raw message carried by
    // the exception.
    EXPECT_FALSE(shown->errorText()->text().contains(QStringLiteral("System error")));
    EXPECT_FALSE(shown->errorText()->text().contains(QStringLiteral("init broke")));
    EXPECT_TRUE(lifted());
    EXPECT_EQ(location(), QStringLiteral("/init"));
    EXPECT_EQ(shown->tryAgainButton()->text(), QStringLiteral("Try Again"));
    // initError is still set here, so leaving for "/" does not depend on initialisation
    // succeeding.
    shown->tryAgainButton()->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/"));
}

// An error that has gone takes its view with it: a later build without an error shows none.
TEST_F(InitializationTest, TheErrorViewGoesWhenTheErrorHasGone)
{
    world->initError = std::make_exception_ptr(StateError(QStringLiteral("init broke")));
    start();
    InitializationScreen* shown = screen();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->showsError());
    // Both fields change before the invalidate, because the rebuilt provider reads them: no error
    // now, but a task that stays pending.
    world->initError = nullptr;
    world->initPending = true;
    container->invalidate(appInitializationProvider);
    settle();
    // The same pointer shows that the page was kept and not replaced by a new one.
    ASSERT_EQ(screen(), shown);
    EXPECT_TRUE(shown->showsError()) << "the earlier error stands while initialising again";
    world->init.complete(AppReady {});
    // Before the frame after which the decision runs.
    drainMicrotasks();
    // No frame has run since the completion. A full settle() would move on to the next route, and
    // screen() would then be null before the view could be checked.
    ASSERT_EQ(screen(), shown);
    EXPECT_FALSE(shown->showsError());
}

} // namespace

} // namespace velmora
