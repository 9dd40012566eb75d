/*
 * Opens the sign-in screen on a pushed route with a scripted auth notifier behind authProvider,
 * then clicks its widgets and reads back texts, visibility and the router's location. open() does
 * the wiring: it builds the signed-out state, registers the override, starts the app on /settings
 * and pushes the location under test above it. The scripted notifier answers a quick unlock at
 * once, with success or a revoked session, unless a test has filled `held` beforehand. Tests keep
 * the notifier through m_auth, which stays null until the override's factory has run.
 */
#include "presentation/screens/settings/settings_fixture.h"

#include "core/errors/auth_exceptions.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/widget_lookup.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace velmora::testing {
namespace {

// Quick unlock answers as the operating system's prompt would; e-mail sign-in has no backend.
class QuickUnlockAuth final : public Auth {
public:
    QuickUnlockAuth(AuthState initial, bool accepts)
        : m_initial(std::move(initial))
        , m_accepts(accepts)
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_initial); }
    Task<void> signInWithBiometric() override
    {
        // A held prompt wins over m_accepts: while `held` is set, the outcome is whatever the test
        // completes it with.
        if (held)
            return held->task();
        // The refusal travels inside a failed task and is not thrown from the call, so the caller
        // meets it as an asynchronous answer.
        if (!m_accepts)
            return Task<void>::failed(std::make_exception_ptr(
                SessionException(QStringLiteral("revoked"), { .wasRevoked = true })));
        return Task<void>::ready();
    }

    // Set, the prompt stays open until the test answers it.
    std::optional<Completer<void>> held;

private:
    AuthState m_initial;
    bool m_accepts;
};

class AuthScreenTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        AuthScreen::registerRoute();
    }
    void open(const QString& location, bool quickUnlock = false, bool accepts = true)
    {
        AuthState state = AuthState::signedOut();
        state.biometricAvailable = quickUnlock;
        // The override goes in before openAsCoach starts the app, so that the first read of
        // authProvider already builds the scripted notifier. The factory takes copies of state and
        // accepts, since it may run after open()'s locals are gone.
        overrideWith(authProvider.overrideWith([this, state, accepts] {
            auto auth = std::make_shared<QuickUnlockAuth>(state, accepts);
            m_auth = auth;
            return auth;
        }));
        openAsCoach(std::nullopt, QStringLiteral("/settings"));
        router->push(location);
        settle();
        ASSERT_NE(screen(), nullptr);
    }
    // Null when another kind of page is on top, for example after a sign-in that went back to
    // /settings.
    AuthScreen* screen() const { return dynamic_cast<AuthScreen*>(topPage()); }
    // Dereferences screen() without a check, so it may be called only while the sign-in screen is
    // the top page.
    SignInForm& form() const { return *screen()->signInForm(); }
    std::shared_ptr<QuickUnlockAuth> m_auth;
};

TEST_F(AuthScreenTest, SigningInShowsTheRingInTheButtonAtItsOwnWidth)
{
    open(QStringLiteral("/auth?return=%2Fsettings"), true);
    ASSERT_NE(m_auth, nullptr);
    // Must come before the click. Otherwise the sign-in would answer at once and the ring could
    // not be observed.
    m_auth->held.emplace();
    QPushButton* signIn = form().signInButton();
    const int width = signIn->width();
    click(form().quickUnlockButton());
    ASSERT_TRUE(form().isLoading());
    auto* ring = findWidget<BusyRing>(signIn);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(signIn->text().isEmpty()) << "the ring in place of the label";
    EXPECT_FALSE(signIn->isEnabled());
    settle();
    EXPECT_EQ(signIn->width(), width);
    // A refused prompt keeps the form, so the button is seen coming back.
    m_auth->held->completeError(
        SessionException(QStringLiteral("revoked"), { .wasRevoked = true }));
    settle();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(form().isLoading());
    EXPECT_EQ(findWidget<BusyRing>(signIn), nullptr);
    EXPECT_EQ(signIn->text(), "Sign In");
}

TEST_F(AuthScreenTest, OpensOnTheSignInFormWithTheGivenAddressAndBackOnlyWithAReturn)
{
    open(QStringLiteral("/auth"));
    EXPECT_EQ(shown(screen(), QStringLiteral("Back")), nullptr);
    EXPECT_EQ(form().emailField()->text(), "");
    // Goes back to /settings first, so the second screen is built anew from its own query.
    router->pop();
    // The query is percent-encoded: %2F stands for a slash and %40 for the at sign. The field
    // shows the address with its capitals kept.
    router->push(QStringLiteral("/auth?tab=signin&return=%2Fsettings&email=Ann%40Club.ORG"));
    settle();
    EXPECT_NE(shown(screen(), QStringLiteral("Back")), nullptr);
    EXPECT_EQ(form().emailField()->text(), "Ann@Club.ORG");
    EXPECT_TRUE(shownTexts(screen()).contains("Welcome Back"));
    EXPECT_FALSE(form().quickUnlockButton()->isVisible());
}

TEST_F(AuthScreenTest, ValidatesOnSubmitAndSendsTheResetAddressNormalised)
{
    open(QStringLiteral("/auth?return=%2Fsettings"));
    // Three spaces count as no password, although a password's own leading space is kept
    // elsewhere.
    form().passwordField()->lineEdit()->setText(QStringLiteral("   "));
    click(form().signInButton());
    EXPECT_EQ(form().emailField()->errorText(), "Email is required");
    EXPECT_EQ(form().passwordField()->errorText(), "Password is required");
    EXPECT_EQ(location(), "/auth?return=%2Fsettings");

    click(QStringLiteral("Forgot Password?"));
    EXPECT_EQ(location(), "/auth/reset-password?email=");
    router->pop();
    settle();
    form().emailField()->setText(QStringLiteral("  Ann+1@Club.ORG "));
    click(QStringLiteral("Forgot Password?"));
    // The typed address is trimmed and lowercased, then encoded. The plus becomes %2B because a
    // bare plus in a query may be read as a space.
    EXPECT_EQ(location(), "/auth/reset-password?email=ann%2B1%40club.org");
}

TEST_F(AuthScreenTest, AFailedSignInKeepsTheFieldsAndShowsTheBanner)
{
    open(QStringLiteral("/auth?return=%2Fsettings"));
    form().emailField()->setText(QStringLiteral("ann@club.org"));
    form().passwordField()->lineEdit()->setText(QStringLiteral(" secret"));
    click(form().signInButton());
    EXPECT_FALSE(form().isLoading());
    EXPECT_TRUE(form().errorBanner()->isVisible());
    EXPECT_FALSE(form().errorBanner()->message().isEmpty());
    EXPECT_EQ(form().passwordField()->text(), " secret");
    EXPECT_EQ(location(), "/auth?return=%2Fsettings");
    click(form().errorBanner()->closeButton());
    EXPECT_FALSE(form().errorBanner()->isVisible());
}

TEST_F(AuthScreenTest, QuickUnlockOnlyWhenAvailableAndThenBackToTheReturnPath)
{
    open(QStringLiteral("/auth?return=%2Fsettings"), true);
    ASSERT_TRUE(form().quickUnlockButton()->isVisible());
    EXPECT_TRUE(form().quickUnlockButton()->text().startsWith("Use "));
    // Drops what opening the screen logged, so a match below comes from the click.
    events.clear();
    click(form().quickUnlockButton());
    EXPECT_EQ(location(), "/settings");
    EXPECT_NE(
        std::find(events.begin(), events.end(), R"(sign_in {"method":"biometric"})"), events.end());
}

TEST_F(AuthScreenTest, ARevokedSessionShowsItsSentence)
{
    open(QStringLiteral("/auth"), true, false);
    click(form().quickUnlockButton());
    EXPECT_EQ(form().errorBanner()->message(), "Your session was revoked. Please sign in again.");
    EXPECT_TRUE(form().signInButton()->isEnabled());
}

} // namespace
} // namespace velmora::testing
