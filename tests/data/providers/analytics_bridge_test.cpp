/*
 * Tests the bridge that carries consent, sign-in and network changes from the providers to the
 * analytics service. Auth and online state are replaced by notifiers the tests set directly, while
 * the service is real but has scripted storage, uploader, clock and randomness. A test changes a
 * provider, lets queued work settle, then checks the service's consent, its outbox and what the
 * uploader received. The fixture starts the service before it attaches the bridge.
 */
#include "data/providers/analytics/analytics_providers.h"

#include "data/providers/auth_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/network_providers.h"
#include "data/services/analytics/analytics_service.h"
#include "domain/analytics/analytics_events.h"

#include "../services/analytics/analytics_test_support.h"
#include "provider_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::await;

// Starts offline, so the first set(true) is a real change that the bridge can notice.
class SettableOnline final : public OnlineStatus {
public:
    bool build() override { return false; }
    void set(bool online) { setState(online); }
};

// Publishes account states directly, with no backend behind them. The build completes at once as
// signed out.
class SettableAuth final : public Auth {
public:
    Task<AuthState> build() override { return Task<AuthState>::ready(AuthState::signedOut()); }
    void signIn(const QString& id)
    {
        AuthState state;
        state.status = AuthStatus::authenticated;
        state.user.emplace().id = id;
        setState(state::AsyncValue<AuthState>::data(state));
    }
    void signOut() { setState(state::AsyncValue<AuthState>::data(AuthState::signedOut())); }
};

class AnalyticsBridgeTest : public testing::ProviderTest {
protected:
    // Overrides are registered before startUp. Consent is then set and the session started while
    // the bridge is not yet listening, so the events of the start are already waiting when a test
    // gives consent. Last, the bridge is attached and the auth and consent providers are read, so
    // both have been built before a test changes them.
    void SetUp() override
    {
        ProviderTest::SetUp();
        analytics::AnalyticsServiceOptions o;
        o.opener = [this] { return opener(); };
        o.secureStorage = secure;
        o.uploader = uploader;
        // Reads the member on every call, so a test can turn the account real or not in mid-run.
        o.environment.hasRealAccount = [this] { return real; };
        o.environment.backendConfigured = [] { return true; };
        o.environment.networkUsable = [] { return true; };
        o.environment.roleName = [] { return QString(); };
        // A fixed base plus the virtual time: timestamps advance only when the test advances the
        // scheduler.
        o.clock = [this] {
            return DateTime { 1'772'360'000'000'000 + scheduler().now().count(), true };
        };
        // Makes every random draw 0, so timings come out the same in each run.
        o.random = [](int64_t) { return int64_t(0); };
        service = std::make_shared<analytics::AnalyticsService>(std::move(o));
        overrideWith(analyticsServiceProvider.overrideWithValue(
            std::static_pointer_cast<velmora::AnalyticsService>(service)));
        overrideWith(authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); }));
        overrideWith(
            onlineStatusProvider.overrideWith([] { return std::make_shared<SettableOnline>(); }));
        startUp();
        await(service->setConsent(ConsentState::notAsked));
        await(service->start(SessionEntry::cold));
        m_bridge = container().listen(
            analyticsBridgeProvider, [](const std::optional<bool>&, const bool&) {});
        valueOf(authProvider);
        valueOf(analyticsConsentManagerProvider);
        drainMicrotasks();
    }
    // Takes things down from the outside in: the subscription, then the container that refers to
    // the service, then the service, and only then the base fixture.
    void TearDown() override
    {
        m_bridge = {};
        dropContainer();
        service.reset();
        ProviderTest::TearDown();
    }
    std::shared_ptr<SettableAuth> auth()
    {
        return std::static_pointer_cast<SettableAuth>(container().notifier(authProvider));
    }
    void setOnline(bool online)
    {
        std::static_pointer_cast<SettableOnline>(container().notifier(onlineStatusProvider))
            ->set(online);
        drainMicrotasks();
    }
    std::shared_ptr<AnalyticsConsentManager> consent()
    {
        return container().notifier(analyticsConsentManagerProvider);
    }
    // Runs the queued microtasks, then the timers due at once, then the microtasks those timers
    // queued.
    void settleMicrotasks()
    {
        drainMicrotasks();
        scheduler().advance(0ms);
        drainMicrotasks();
    }

    std::shared_ptr<testing::MemorySecureStorage> secure
        = std::make_shared<testing::MemorySecureStorage>();
    std::shared_ptr<testing::ScriptedUploader> uploader
        = std::make_shared<testing::ScriptedUploader>();
    std::shared_ptr<analytics::AnalyticsService> service;
    bool real = false;

private:
    state::ProviderSubscription<bool> m_bridge;
};

TEST_F(AnalyticsBridgeTest, ConsentChoicesReachTheService)
{
    // Follows consent in both directions. Granting opens the outbox and stores what was held back;
    // declining closes it and replaces the device identifier.
    EXPECT_TRUE(container().read(analyticsBridgeProvider));
    EXPECT_EQ(service->consent(), ConsentState::notAsked);
    await(consent()->acceptAll());
    settleMicrotasks();
    EXPECT_EQ(service->consent(), ConsentState::granted);
    EXPECT_TRUE(service->outbox().isOpen());
    // The buffered start of the session, and the consent event.
    await(service->outbox().commit());
    std::vector<QString> names;
    for (const auto& row : service->outbox().storedByEnq())
        names.push_back(row.event.name);
    // The two start events come before consent_changed although they arose before consent was
    // given: they were buffered and then stored in their original order.
    EXPECT_EQ(
        names, (std::vector<QString> { "session_start", "app_first_open", "consent_changed" }));

    // Copied now because declining replaces it, and the last check compares the two.
    const QString device = *service->deviceId();
    await(consent()->setAnalyticsConsent(false));
    settleMicrotasks();
    EXPECT_EQ(service->consent(), ConsentState::declined);
    EXPECT_FALSE(service->outbox().isOpen());
    EXPECT_NE(*service->deviceId(), device);
}

TEST_F(AnalyticsBridgeTest, AccountChangesAndTheReturnOfTheNetwork)
{
    await(consent()->acceptAll());
    settleMicrotasks();
    // Set before the sign-in, so the service already sees a real account when the bridge reacts.
    real = true;
    auth()->signIn("u1");
    settleMicrotasks();
    // Events from before the account, not made here, never leave.
    EXPECT_EQ(uploader->rowsSent(), 0u);
    EXPECT_EQ(service->outbox().length(), 0);

    service->track(analytics::ScreenView(QStringLiteral("home")));
    auth()->signIn("u2");
    settleMicrotasks();
    // The switch discarded the first account's rows.
    EXPECT_EQ(service->outbox().length(), 0);
    EXPECT_EQ(uploader->rowsSent(), 0u);

    service->track(analytics::ScreenView(QStringLiteral("home")));
    // Puts the uploader's schedule off by 600 s. The batch below still leaves after 3 s, so the
    // return of the network overrides the back-off.
    service->scheduler().backOff(600s);
    setOnline(true);
    scheduler().advance(2s);
    // Dropping out and returning restarts the 3 s wait. 2 s + 2999 ms after the first return
    // nothing has been sent; one millisecond later, 3 s after the second return, one batch goes
    // out.
    setOnline(false);
    setOnline(true);
    scheduler().advance(2999ms);
    drainMicrotasks();
    EXPECT_EQ(uploader->batches.size(), 0u);
    scheduler().advance(1ms);
    settleMicrotasks();
    EXPECT_EQ(uploader->batches.size(), 1u);
    EXPECT_EQ(service->outbox().length(), 0);
}

TEST_F(AnalyticsBridgeTest, ASignUpHereKeepsTheEarlierEvents)
{
    await(consent()->acceptAll());
    settleMicrotasks();
    service->track(analytics::ScreenView(QStringLiteral("home")));
    real = true;
    // Deliberately not settled before the mark: the bridge's reaction is still queued, so the mark
    // is in place when the account change is handled.
    auth()->signIn("u1");
    // The sign-up form marks the account right after the change.
    service->markAccountCreatedHere();
    settleMicrotasks();
    // The screen view plus the three events of start and consent: session_start, app_first_open
    // and consent_changed.
    EXPECT_EQ(uploader->rowsSent(), 4u);
    auth()->signOut();
    real = false;
    settleMicrotasks();
    // Signing out also clears the stored mark, so it cannot apply to the next account.
    EXPECT_FALSE(opener()
                     .openBox(QStringLiteral("metadata"))
                     ->containsKey(QStringLiteral("analytics_account_created_here")));
}

} // namespace
} // namespace velmora
