/*
 * Drives the sign-in, sign-up, verification, reset and password pages, and the fields they are
 * built from, through a router and reads back what the widgets show. Most tests call open(), take
 * the typed page with page<T>(), fill fields or click buttons, and let settle() or advance() run
 * the pending work before they look. Widgets that ask a question are handed Completers, so the
 * test decides when each answer arrives and can make one late on purpose. Most pages run without a
 * backend, so a request that gets past a form's own checks ends in a failure text, and that text
 * shows how far the input came.
 */
#include "presentation/screens/settings/settings_fixture.h"

#include "data/network/local_http_server.h"
#include "data/providers/init/startup_providers.h"
#include "data/services/auth/password_validation_service.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/screens/auth/biometric_setup_screen.h"
#include "presentation/screens/auth/change_password_screen.h"
#include "presentation/screens/auth/email_verification_screen.h"
#include "presentation/screens/auth/handle_setup_screen.h"
#include "presentation/screens/auth/new_password_screen.h"
#include "presentation/screens/auth/password_reset_screen.h"
#include "presentation/screens/auth/recovery_codes_screen.h"
#include "presentation/screens/auth/sign_up_form.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/auth/handle_field.h"
#include "presentation/widgets/auth/password_strength_indicator.h"
#include "presentation/widgets/auth/quick_unlock_method_x.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Adds the auth routes and a few shortcuts to the settings fixture, which supplies the router, the
// clock behind advance() and the lookup helpers such as click() and shown().
class AuthPagesTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // Has to run before a test pushes an "/auth" location, or the router would not know the
        // route.
        AuthScreen::registerRoute();
    }
    // Starts at "/settings" and pushes the page on top of it, so a page that is left by popping
    // has somewhere to return to. The quick unlock test relies on this when Skip lands on
    // "/settings". The default state is signed out; tests that need a user or a guest pass their
    // own.
    void open(const QString& location, AuthState state = AuthState::signedOut())
    {
        openAsCoach(state, QStringLiteral("/settings"));
        router->push(location);
        settle();
    }
    // Null when the top page is not a T, so the cast is also a check of which page is showing. It
    // looks at the top page anew on each call, so a result must not be kept across a push or pop.
    template<typename T> T* page() const { return dynamic_cast<T*>(topPage()); }
    // Replaces the whole text in one step. QLineEdit::setText emits textChanged but not
    // textEdited, so tests about what a user types by hand send key events instead.
    void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        settle();
    }
};

// The live evaluation with answers the test hands out itself.
struct ScriptedEvaluation {
    // One entry for each request, in the order asked: the password as it was then, and the
    // completer that will answer it. Declared before the evaluation because that object's
    // callbacks write here, and members are destroyed in reverse order.
    std::vector<std::pair<QString, Completer<PasswordValidationResult>>> asked;
    int changes = 0;
    // Both callbacks capture this, so the struct has to stay where it was built; a copy's
    // callbacks would still write into the first one.
    LivePasswordEvaluation evaluation { [this](QString password) {
                                           asked.emplace_back(
                                               password, Completer<PasswordValidationResult>());
                                           // The task stays pending until the test completes the
                                           // stored completer, which is what lets an answer arrive
                                           // after the text has moved on.
                                           return asked.back().second.task();
                                       },
        [this] { ++changes; } };
};

// Walks one evaluation through its life: instant local flags, a 500 ms pause, a late answer, a
// current answer and a reset. The steps build on each other, since the clock and the list of
// requests carry over.
TEST_F(AuthPagesTest, TheLengthFlagComesAtOnceAndTheLevelAfterThePauseWithStaleAnswersDropped)
{
    ScriptedEvaluation live;
    // Thirteen characters, one short of the minimum of 14; the next change adds the letter that
    // reaches it.
    live.evaluation.textChanged(QStringLiteral("abcdefghijklm"));
    EXPECT_FALSE(live.evaluation.inputs().meetsMinLength);
    live.evaluation.textChanged(QStringLiteral("abcdefghijklmn"));
    EXPECT_TRUE(live.evaluation.inputs().meetsMinLength) << "the 14th character at once";
    // Both requirements met before the pause ends: the level is the text's local rating, never
    // a stale "Weak".
    EXPECT_EQ(live.evaluation.inputs().strength, PasswordStrength::fair);
    EXPECT_FALSE(live.evaluation.inputs().isBreached);
    // Measured from the last change: nothing has been asked at 499 ms, and the next millisecond
    // completes the pause and sends the request.
    advance(499ms);
    EXPECT_TRUE(live.asked.empty());
    advance(1ms);
    ASSERT_EQ(live.asked.size(), 1u) << "one request 500 ms after the last change";
    // The text changes while the first request is still open, so the answer "strong" below belongs
    // to a password that is no longer in the field. Were it applied, the level would read strong
    // instead of the local rating, fair.
    live.evaluation.textChanged(QStringLiteral("abcdefghijklmnop"));
    live.asked[0].second.complete({ .isValid = true,
        .errors = {},
        .strength = PasswordStrength::strong,
        .suggestions = {},
        .isBreached = false });
    settle();
    EXPECT_EQ(live.evaluation.inputs().strength, PasswordStrength::fair)
        << "an answer for older text is dropped";
    // The second change started a pause of its own, so a second request follows it and its answer
    // is the one that counts.
    advance(500ms);
    ASSERT_EQ(live.asked.size(), 2u);
    // The answer is not valid, yet its level and its breach flag are both taken over: the display
    // follows the details and not just the verdict.
    live.asked[1].second.complete({ .isValid = false,
        .errors = {},
        .strength = PasswordStrength::good,
        .suggestions = { QStringLiteral("Add a symbol") },
        .isBreached = true });
    settle();
    EXPECT_EQ(live.evaluation.inputs().strength, PasswordStrength::good);
    EXPECT_TRUE(live.evaluation.inputs().isBreached);

    // Only spaces: no evaluation, and everything back at once.
    live.evaluation.textChanged(QStringLiteral("      "));
    // Compared with a default-constructed value, so every field has to be back, including the
    // suggestion and the breach flag left by the last answer.
    EXPECT_EQ(live.evaluation.inputs(), PasswordStrengthInputs {});
    // Longer than the 500 ms pause, so a request still waiting for its turn would have shown up as
    // a third entry.
    advance(600ms);
    EXPECT_EQ(live.asked.size(), 2u);
}

// One indicator is reused for every level, so the segments and the label have to be worked out
// afresh by each setInputs() call.
TEST_F(AuthPagesTest, TheIndicatorFillsSegmentsAndColoursTheRowsByLevel)
{
    PasswordStrengthIndicator indicator;
    const struct {
        PasswordStrength level;
        int segments;
        const char* label;
    } levels[] = { { PasswordStrength::weak, 1, "Weak" }, { PasswordStrength::fair, 2, "Fair" },
        { PasswordStrength::good, 3, "Good" }, { PasswordStrength::strong, 4, "Strong" } };
    for (const auto& c : levels) {
        // Level and requirements are separate inputs: even "Strong" with four segments is shown
        // here with the length requirement unmet.
        indicator.setInputs({ .strength = c.level,
            .meetsMinLength = false,
            .isBreached = false,
            .suggestions = {} });
        EXPECT_EQ(indicator.filledSegments(), c.segments);
        EXPECT_EQ(indicator.levelText(), c.label);
    }
    indicator.setInputs({ .strength = PasswordStrength::weak,
        .meetsMinLength = false,
        .isBreached = true,
        .suggestions = {} });
    // Red and green in their shades that read on the page.
    EXPECT_EQ(indicator.breachRowColor(), currentTheme().readableInk(QColor(0xD3, 0x2F, 0x2F)))
        << "breached reads red";
    indicator.setInputs({ .strength = PasswordStrength::weak,
        .meetsMinLength = true,
        .isBreached = false,
        .suggestions = {} });
    // With the length met and no breach, both rows turn to the same green, which shows that the
    // red above came from the breach flag and not from the weak level.
    EXPECT_EQ(indicator.lengthRowColor(), currentTheme().readableInk(QColor(0x2E, 0x7D, 0x32)));
    EXPECT_EQ(indicator.breachRowColor(), currentTheme().readableInk(QColor(0x2E, 0x7D, 0x32)));
}

// A breach service that cannot be reached lets the password through on its length, yet the row
// never claims it was found clean.
TEST_F(AuthPagesTest, AnUncheckedPasswordShowsANeutralBreachRow)
{
    // A loopback address, so the attempt stays on this machine and is expected to fail instead of
    // bringing an answer.
    PasswordValidationService unreachable(QStringLiteral("http://127.0.0.1:9"));
    const Task<PasswordValidationResult> asked
        = unreachable.validate(QStringLiteral("meadow lantern quietly 42"));
    QElapsedTimer waited;
    waited.start();
    // The request uses real network time, which advance() does not move, so the loop runs the
    // event loop in slices of at most 10 ms and drains finished continuations. It gives up after
    // 15 seconds so that a hung request fails the test instead of blocking it.
    while (!asked.isReady() && waited.elapsed() < 15000) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asserted, not just expected, because the lines below read the result, and there is none
    // before the task is ready.
    ASSERT_TRUE(asked.isReady());
    EXPECT_TRUE(asked.result().isValid);
    // Two flags keep the cases apart: isBreached false alone would read as "looked up and not
    // found", while breachUnchecked says that no lookup succeeded.
    EXPECT_TRUE(asked.result().breachUnchecked);
    EXPECT_FALSE(asked.result().isBreached);

    PasswordStrengthIndicator indicator;
    // In their shades that read on the page.
    const QColor green = currentTheme().readableInk(QColor(0x2E, 0x7D, 0x32));
    const QColor red = currentTheme().readableInk(QColor(0xD3, 0x2F, 0x2F));
    // The last row repeats the first on purpose. After the unchecked row it shows that the neutral
    // colour and its text are taken back once a check has succeeded.
    const struct {
        bool breached;
        bool unchecked;
        QColor color;
        const char* text;
    } rows[] = {
        { false, false, green, "Not found in breached passwords" },
        { true, false, red, "Not found in breached passwords" },
        { false, true, currentTheme().scheme.onSurfaceVariant,
            "Could not be checked against breached passwords" },
        { false, false, green, "Not found in breached passwords" },
    };
    for (const auto& row : rows) {
        // Built fresh for each row, so a flag set by one row cannot leak into the next.
        PasswordStrengthInputs inputs;
        inputs.meetsMinLength = true;
        inputs.isBreached = row.breached;
        inputs.breachUnchecked = row.unchecked;
        indicator.setInputs(inputs);
        EXPECT_EQ(indicator.breachRowColor(), row.color) << row.text;
        EXPECT_EQ(indicator.breachRowText(), QString::fromUtf8(row.text));
    }
}

// Goes from the local rules, which need no request, to the availability question with its pause
// and its dropped answers. The same field is used throughout, so the indexes into asked count the
// requests of the whole test.
TEST_F(AuthPagesTest, TheHandleFieldHintsFiltersAndAsksOnceForTheCurrentText)
{
    std::vector<std::pair<QString, Completer<bool>>> asked;
    HandleField field({ .ask =
                            [&asked](QString handle) {
                                asked.emplace_back(handle, Completer<bool>());
                                return asked.back().second.task();
                            },
        .onTouched = {},
        .onSubmitted = {},
        .onStateChanged = {} });
    // Each local rule has its own hint. The long entry has 31 characters, one over the limit of
    // 30, and "ab" is one below the minimum of 3. An empty field gets the general hint and no
    // suffix, so it is not marked as wrong before anything is typed.
    const struct {
        const char* typed;
        const char* hint;
        const char* suffix;
    } rules[] = {
        { "", "3-30 characters: lowercase letters, numbers, underscores. Must start with a letter.",
            "" },
        { "ab", "Too short — minimum 3 characters", "unavailable" },
        { "a234567890123456789012345678901", "Too long — maximum 30 characters", "unavailable" },
        { "1abc", "Must start with a letter", "unavailable" },
        { "admin", "This username is unavailable", "unavailable" },
        { "team", "This username is unavailable", "unavailable" },
    };
    for (const auto& c : rules) {
        SCOPED_TRACE(c.typed);
        // Decoded as UTF-8 because two of the hints contain a long dash, which Latin-1 decoding
        // would turn into other characters.
        field.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field.statusText(), QString::fromUtf8(c.hint));
        EXPECT_EQ(field.suffixState(), QString::fromUtf8(c.suffix));
    }
    // Past the 500 ms pause, so a question still waiting to be sent would have been asked by now.
    advance(600ms);
    EXPECT_TRUE(asked.empty()) << "reserved and malformed handles ask nothing";

    // "C" and "K" are filtered out and the rest is kept, which leaves "oach_". Lower-casing would
    // have given "coach_k".
    field.setText(QStringLiteral("Coach_K"));
    EXPECT_EQ(field.text(), "oach_") << "capitals are dropped, not lower-cased";
    // Three changes 200 ms apart, each inside the pause of the one before, so each restarts it.
    // After the loop 200 ms have passed since "ann_c", and the 300 ms below complete its 500 ms:
    // one question for three texts.
    for (const char* step : { "ann", "ann_", "ann_c" }) {
        field.setText(QString::fromLatin1(step));
        advance(200ms);
    }
    EXPECT_EQ(field.statusText(), "Checking availability...");
    advance(300ms);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "ann_c");
    // The text moves on before the answer for "ann_c" arrives. If that answer were used, the field
    // would say "Available!" about "ann_co", which nobody has checked yet.
    field.setText(QStringLiteral("ann_co"));
    asked[0].second.complete(true);
    settle();
    EXPECT_EQ(field.statusText(), "Checking availability...") << "the older answer is dropped";
    advance(500ms);
    ASSERT_EQ(asked.size(), 2u);
    asked[1].second.complete(false);
    settle();
    EXPECT_EQ(field.statusText(), "This username is unavailable");
    // validate() returns the same words as the status line, so a form that checks the field
    // repeats the refusal already on screen.
    EXPECT_EQ(field.validate(), "This username is unavailable");
    field.setText(QStringLiteral("ann_coach"));
    advance(500ms);
    asked[2].second.complete(true);
    settle();
    EXPECT_EQ(field.statusText(), "Available!");
    EXPECT_EQ(field.suffixState(), "available");
}

// The value has to match "sign-up" exactly, hyphen included; the near misses "signup" and "signin"
// both fall back to tab 0, as does a missing value.
TEST_F(AuthPagesTest, OnlyTheTabValueSignUpOpensTheSignUpTab)
{
    const struct {
        const char* location;
        int tab;
    } cases[] = { { "/auth", 0 }, { "/auth?tab=sign-up", 1 }, { "/auth?tab=signin", 0 },
        { "/auth?tab=signup", 0 } };
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        router->push(QString::fromLatin1(c.location));
        settle();
        ASSERT_NE(page<AuthScreen>(), nullptr);
        EXPECT_EQ(page<AuthScreen>()->currentTab(), c.tab);
        // Popped after each case so that the next location opens a new page over "/settings"
        // instead of stacking on the last one.
        router->pop();
        settle();
    }
    router->push(QStringLiteral("/auth"));
    settle();
    // The tab can also be changed from within the page, by the text button of the sign-in form.
    click(QStringLiteral("Sign Up"));
    EXPECT_EQ(page<AuthScreen>()->currentTab(), 1);
    EXPECT_TRUE(page<AuthScreen>()->signUpForm()->isVisible());
}

// Each page's main action is a filled button and its ways elsewhere are text buttons.
TEST_F(AuthPagesTest, EachPagesButtonsAreOfTheirKinds)
{
    // A label alone does not fix the kind: "Sign In" is the filled main action on its own tab and
    // a plain text button on the sign-up tab. That is why each case names its location too.
    const struct {
        const char* location;
        const char* label;
        const char* kind;
    } cases[] = {
        { "/auth", "Sign In", "filled" },
        { "/auth", "Forgot Password?", "text" },
        { "/auth", "Sign Up", "text" },
        { "/auth?tab=sign-up", "Create Account", "filled" },
        { "/auth?tab=sign-up", "Sign In", "text" },
        { "/auth/reset-password", "Send Reset Link", "filled" },
        { "/auth/reset-password", "Back to Sign In", "text" },
    };
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.label);
        router->push(QString::fromLatin1(c.location));
        settle();
        // The cast makes sure that the text found belongs to a push button and not to a label or a
        // tab with the same words.
        auto* button = qobject_cast<QPushButton*>(shown(topPage(), QString::fromUtf8(c.label)));
        ASSERT_NE(button, nullptr);
        // Read from a dynamic property. A button without it gives an empty string and fails the
        // comparison, so an unmarked button does not slip through.
        EXPECT_EQ(button->property("buttonKind").toString(), QString::fromLatin1(c.kind));
        router->pop();
        settle();
    }
}

// Follows one form from its first name to its terms, then turns to who owns the handle. Fields
// keep their content from step to step, so the order of the steps matters.
TEST_F(AuthPagesTest, SignUpSuggestsTheHandleAndChecksFieldsBeforeTheTerms)
{
    open(QStringLiteral("/auth?tab=sign-up"));
    SignUpForm& form = *page<AuthScreen>()->signUpForm();
    // "Ann Coach" is lower-cased and its space becomes an underscore, giving "ann_coach". The
    // suggestion then goes through the same availability check as a typed handle.
    type(form.displayNameField(), QStringLiteral("Ann Coach"));
    EXPECT_EQ(form.handleField()->text(), "ann_coach");
    EXPECT_TRUE(form.handleField()->isChecking());

    // The terms are not accepted yet either, but the banner stays empty because the empty fields
    // are reported first, each under its own field.
    click(form.createButton());
    EXPECT_EQ(form.emailField()->errorText(), "Email is required");
    EXPECT_EQ(form.passwordField()->errorText(), "Password is required");
    EXPECT_EQ(form.errorBanner()->message(), "") << "invalid fields stop before the terms";

    form.emailField()->lineEdit()->setText(QStringLiteral("ann@test.com"));
    // Thirteen digits between two spaces: 15 characters as typed but 13 without the outer spaces.
    // The refusal shows that those spaces do not count towards the 14.
    form.passwordField()->lineEdit()->setText(QStringLiteral(" 1234567890123 "));
    settle();
    EXPECT_EQ(form.emailField()->errorText(), "");
    EXPECT_EQ(form.passwordField()->errorText(), "Password must be at least 14 characters")
        << "the form checks every change once submitted";
    EXPECT_FALSE(form.emailField()->validate()) << "a deliverable-looking address";
    // The word "test" before the @ is accepted, so it is not the ground on which the address
    // before was refused.
    form.emailField()->setText(QStringLiteral("test@club.org"));
    EXPECT_TRUE(form.emailField()->validate());
    form.emailField()->setText(QStringLiteral("ann@club.org"));
    form.passwordField()->lineEdit()->setText(QStringLiteral("a much longer passphrase"));
    // The confirmation ends in an extra space, yet the click below gets as far as the terms, so
    // the two entries are compared without their outer spaces.
    form.confirmField()->lineEdit()->setText(QStringLiteral("a much longer passphrase "));
    settle();
    click(form.createButton());
    EXPECT_EQ(form.errorBanner()->message(), "Please agree to the Terms of Service");
    EXPECT_TRUE(form.passwordField()->isVisible());

    // The first click into the suggestion selects it: what the user types replaces it. A tapped
    // handle no longer follows the display name.
    QLineEdit* handle = form.handleField()->lineEdit();
    click(handle);
    EXPECT_EQ(handle->selectedText(), "ann_coach");
    // Sent straight to the line edit, which handles it as typing: the selected text is replaced by
    // the new character.
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    QApplication::sendEvent(handle, &p);
    EXPECT_EQ(form.handleField()->text(), "p");
    // The name changes once more to show that the suggestion has let go; a handle still tied to it
    // would now follow "Bob Trainer".
    type(form.displayNameField(), QStringLiteral("Bob Trainer"));
    EXPECT_EQ(form.handleField()->text(), "p");
    // A later click places the cursor as usual.
    click(handle);
    EXPECT_EQ(handle->selectedText(), "");
}

// A handle typed after reaching the field by the keyboard is the user's too.
TEST_F(AuthPagesTest, AHandleTypedFromTheKeyboardStaysTheUsers)
{
    open(QStringLiteral("/auth?tab=sign-up"));
    SignUpForm& form = *page<AuthScreen>()->signUpForm();
    type(form.displayNameField(), QStringLiteral("Ann Coach"));
    QLineEdit* handle = form.handleField()->lineEdit();
    // Focus by Tab selects the suggestion just as a first click does, so typing replaces it here
    // too.
    handle->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(handle->selectedText(), "ann_coach");
    // The first letter replaces the selection and the others are added behind it. If the field
    // selected its text again after each key, only "9" would be left instead of "ann9".
    for (const char* letter : { "a", "n", "n", "9" }) {
        const QString text = QString::fromLatin1(letter);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(handle, &press);
    }
    EXPECT_EQ(form.handleField()->text(), "ann9");
    type(form.displayNameField(), QStringLiteral("Bob Trainer"));
    EXPECT_EQ(form.handleField()->text(), "ann9");
}

// The range service answers as the backend stand-in does for its breached fixture password.
TEST_F(AuthPagesTest, ABreachedPasswordReadsRedAndStopsTheSignUpBeforeTheBackend)
{
    const QString breached = QStringLiteral("correcthorsebatterystaple");
    // Holds the full SHA-1 hash as 40 upper-case hex digits. The server below cuts off the first
    // five with mid(5), because a range answer lists just the remaining 35 digits of each hash,
    // followed by a count.
    const QByteArray suffix
        = QCryptographicHash::hash(breached.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    // Gives the same answer to whatever is asked. An unrelated entry stands first, so the match
    // has to be found by reading on beyond the first line.
    LocalHttpServer range { [suffix](const LocalHttpServer::Request&) {
        return LocalHttpServer::answer(
            200, "0000000000000000000000000000000000A:3\r\n" + suffix.mid(5) + ":4523\r\n");
    } };
    // Put in place before the page opens, so that the form's check goes to the local server.
    overrideWith(passwordValidationProvider.overrideWithValue(
        std::make_shared<PasswordValidationService>(range.url())));
    open(QStringLiteral("/auth?tab=sign-up"));
    SignUpForm& form = *page<AuthScreen>()->signUpForm();
    type(form.displayNameField(), QStringLiteral("Ann Coach"));
    form.emailField()->setText(QStringLiteral("ann@club.org"));
    // Both password fields agree and the terms are ticked, which leaves the breach as the one
    // thing that can stop the sign-up.
    form.passwordField()->lineEdit()->setText(breached);
    form.confirmField()->lineEdit()->setText(breached);
    form.termsBox()->setChecked(true);
    settle();
    // Red in its shade that reads on the page.
    const QColor red = currentTheme().readableInk(QColor(0xD3, 0x2F, 0x2F));
    EXPECT_NE(form.strengthIndicator()->breachRowColor(), red) << "not before the pause";
    // The pause runs on the test's clock, but the HTTP exchange after it takes real time. Hence
    // advance() first, and then a loop limited to 10 seconds.
    advance(500ms);
    QElapsedTimer waited;
    waited.start();
    while (form.strengthIndicator()->breachRowColor() != red && waited.elapsed() < 10000)
        settle();
    // One lookup for the whole form: filling in the other fields and waiting out the pause did not
    // ask again.
    EXPECT_EQ(range.requests(), 1);
    EXPECT_EQ(form.strengthIndicator()->breachRowColor(), red) << "breached reads red";

    click(form.createButton());
    EXPECT_EQ(form.errorBanner()->message(),
        "This password has been compromised in a data breach. Please choose a different "
        "password.");
    // Read right after the click, while a request that had been started would still show the form
    // as loading.
    EXPECT_FALSE(form.isLoading()) << "refused before any request";
    EXPECT_EQ(location(), "/auth?tab=sign-up");
}

// A guest of an anonymous session signs up by upgrading that session, and the result says so.
// (The holder here has no backend, so the upgrade itself fails.)
TEST_F(AuthPagesTest, AnAnonymousGuestsSignUpIsTheUpgradeOfItsSession)
{
    // Anonymous with a user of its own, which is what makes this a session to upgrade instead of a
    // plain signed-out visitor.
    AuthState guest;
    guest.status = AuthStatus::anonymous;
    guest.user
        = BackendUser { .id = QStringLiteral("guest-1"), .email = QString(), .isAnonymous = true };
    // The events reach the test, not the application's own recorder.
    overrideWith(analyticsServiceProvider.overrideWithValue(std::make_shared<AnalyticsService>()));
    open(QStringLiteral("/auth?tab=sign-up"), guest);
    SignUpForm& form = *page<AuthScreen>()->signUpForm();
    type(form.displayNameField(), QStringLiteral("Ann Coach"));
    form.emailField()->setText(QStringLiteral("ann@club.org"));
    form.passwordField()->lineEdit()->setText(QStringLiteral("a much longer passphrase"));
    form.confirmField()->lineEdit()->setText(QStringLiteral("a much longer passphrase"));
    form.termsBox()->setChecked(true);
    settle();
    // Drops what opening and filling the page recorded, so the event found below can only stem
    // from the click.
    events.clear();
    click(form.createButton());
    QElapsedTimer waited;
    waited.start();
    while (form.isLoading() && waited.elapsed() < 10000)
        settle();
    // The method "email_upgrade" is what proves the path taken, since the outcome is a failure
    // either way without a backend. The recorded events are printed when the expected one is
    // missing.
    EXPECT_NE(
        std::find(events.begin(), events.end(),
            QStringLiteral(R"(sign_up_result {"method":"email_upgrade","outcome":"failure"})")),
        events.end())
        << QStringList(events.begin(), events.end()).join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(form.errorBanner()->message(), "");
}

// A language with a document of its own gets it by suffix, as "fr" does for the terms; "de" falls
// back to the plain name, which is also the one used for "en".
TEST_F(AuthPagesTest, TheLegalDocumentsFollowTheLanguage)
{
    EXPECT_EQ(
        SignUpForm::legalDocumentPath("terms_of_service", "fr"), "assets/terms_of_service_fr.md");
    EXPECT_EQ(SignUpForm::legalDocumentPath("privacy_policy", "de"), "assets/privacy_policy.md");
    EXPECT_EQ(SignUpForm::legalDocumentPath("privacy_policy", "en"), "assets/privacy_policy.md");
}

TEST_F(AuthPagesTest, VerificationCountsDownAndReadsTheBackendsWait)
{
    // The @ is percent-encoded in the route and has to be decoded before it is shown.
    open(QStringLiteral("/auth/verify-email?email=ann%40club.org"));
    auto* screen = page<EmailVerificationScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->shownAddress(), "ann@club.org");
    // The countdown starts when the page opens, so the button is disabled before anyone has
    // clicked it.
    EXPECT_EQ(screen->resendButton()->text(), "Resend Email (60 s)");
    EXPECT_FALSE(screen->resendButton()->isEnabled());
    advance(1000ms);
    EXPECT_EQ(screen->resendButton()->text(), "Resend Email (59 s)");
    // 1 s and 59 s make up the full 60: the number leaves the label and the button becomes usable
    // in the same step.
    advance(59000ms);
    EXPECT_EQ(screen->resendButton()->text(), "Resend Email");
    EXPECT_TRUE(screen->resendButton()->isEnabled());

    // The first match wins, so two waits give 5. The pattern wants single spaces, so the doubled
    // one gives nothing, and a number too large for an int counts as no wait instead of a wrapped
    // value.
    const struct {
        const char* text;
        std::optional<int> seconds;
    } waits[] = { { "For security purposes, you can only request this after 37 seconds.", 37 },
        { "after 5 seconds and after 9 seconds", 5 }, { "after  37 seconds", std::nullopt },
        { "after 99999999999 seconds", std::nullopt }, { "", std::nullopt } };
    for (const auto& c : waits)
        EXPECT_EQ(EmailVerificationScreen::parseRateLimitSeconds(c.text), c.seconds) << c.text;

    // No backend: the resend fails with its text in red, and the button is free again.
    click(screen->resendButton());
    EXPECT_TRUE(snackText().startsWith("Failed to send email: ")) << snackText().toStdString();
    EXPECT_TRUE(screen->resendButton()->isEnabled());
    // Leads to the sign-in page by its location and not back to "/settings", where the page was
    // opened from.
    click(QStringLiteral("Use a different email"));
    EXPECT_EQ(location(), "/auth");
}

// The red bar tells the failure in words for people: the wait and the refused address are read
// from its full text form, but no class name or code reaches the bar.
TEST_F(AuthPagesTest, AFailedResendTellsItsFailureWithoutClassOrCode)
{
    // No address in the route and nobody signed in: nothing to send to.
    open(QStringLiteral("/auth/verify-email"));
    auto* screen = page<EmailVerificationScreen>();
    ASSERT_NE(screen, nullptr);
    // Waits out the opening countdown, since a disabled button would not take the click.
    advance(60000ms);
    click(screen->resendButton());
    const QString shown = snackText();
    EXPECT_EQ(
        shown, QStringLiteral("Failed to send email: No email address available for verification"));
    for (const char* code : { "Exception", "Error:", "(Code: ", "NO_EMAIL" })
        EXPECT_FALSE(shown.contains(QString::fromUtf8(code))) << shown.toStdString();
    EXPECT_TRUE(screen->resendButton()->isEnabled()) << "no wait was asked for";

    // A text form that names the backend's wait still restarts the countdown, whatever is shown.
    const EmailVerificationScreen::ResendRefusal wait = EmailVerificationScreen::resendRefusal(
        QStringLiteral("AuthenticationException: you can only request this after 12 seconds."),
        QStringLiteral("Operation failed. Please try again."));
    EXPECT_EQ(wait.wait, 12);
    EXPECT_EQ(wait.text, QStringLiteral("Please wait 12 seconds before resending"));
}

TEST_F(AuthPagesTest, TheBackendsWaitReadsOnAnOrangeBarAndARefusedAddressStaysEightSeconds)
{
    using Refusal = EmailVerificationScreen::ResendRefusal;
    const QString rejected = QStringLiteral(
        "The email service refuses this address, so the verification email can never arrive. "
        "Sign up again with a different address.");
    // A wait makes a warning and carries its seconds; a refused address is known by its code in
    // either letter case or by the sentence that calls it invalid. "Email address taken" shares
    // the opening words but not the verdict, so it stays an ordinary failure with the default
    // duration.
    const struct {
        const char* failure;
        AppSnackKind kind;
        QString text;
        std::optional<Scheduler::Milliseconds> duration;
        std::optional<int> wait;
    } cases[] = {
        { "AuthenticationException: For security purposes, you can only request this after 37 "
          "seconds.",
            AppSnackKind::warning, QStringLiteral("Please wait 37 seconds before resending"),
            std::nullopt, 37 },
        { "AuthenticationException: Email address \"ann@club\" is invalid", AppSnackKind::error,
            rejected, Scheduler::Milliseconds { 8000 }, std::nullopt },
        { "email_address_invalid", AppSnackKind::error, rejected, Scheduler::Milliseconds { 8000 },
            std::nullopt },
        { "EMAIL_ADDRESS_INVALID (Code: 400)", AppSnackKind::error, rejected,
            Scheduler::Milliseconds { 8000 }, std::nullopt },
        { "Email address taken", AppSnackKind::error,
            QStringLiteral("Failed to send email: Email address taken"), std::nullopt,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        // Called without a text for people, so the last case falls back to the failure text itself
        // behind the usual prefix.
        const Refusal refusal
            = EmailVerificationScreen::resendRefusal(QString::fromUtf8(c.failure));
        EXPECT_EQ(refusal.kind, c.kind);
        EXPECT_EQ(refusal.text, c.text);
        EXPECT_EQ(refusal.duration, c.duration);
        EXPECT_EQ(refusal.wait, c.wait);
    }
    // Tests a range of hue degrees instead of one colour, so the theme may choose its shade. A
    // grey has the hue -1 and would fail.
    const QColor warning = AppSnack::colorsFor(AppSnackKind::warning, currentTheme()).first;
    EXPECT_GE(warning.hslHue(), 20) << "the wait reads on orange";
    EXPECT_LE(warning.hslHue(), 45) << "the wait reads on orange";

    // A bar shown with a duration of its own stays that long.
    open(QStringLiteral("/auth/verify-email?email=ann%40club.org"));
    auto* screen = page<EmailVerificationScreen>();
    ASSERT_NE(screen, nullptr);
    const Refusal address
        = EmailVerificationScreen::resendRefusal(QStringLiteral("email_address_invalid"));
    // A QPointer because the bar may be deleted when it goes away. The pointer then turns null,
    // and the checks below treat deleted and hidden alike.
    QPointer<SnackBar> bar
        = AppSnack::of(screen).show(address.kind, address.text, {}, address.duration);
    EXPECT_EQ(bar->background(), AppSnack::colorsFor(AppSnackKind::error, currentTheme()).first);
    // 7.9 s is just short of the bar's 8 s, and the 200 ms after it bring the total to 8.1 s, just
    // past them.
    advance(7900ms);
    EXPECT_TRUE(bar && bar->isVisible()) << "longer than an error's usual 6 s";
    advance(200ms);
    EXPECT_FALSE(bar && bar->isVisible()) << "gone after 8 s";
}

// With no address in the route, the page falls back to the one of the signed-in user.
TEST_F(AuthPagesTest, VerificationWithoutAnAddressShowsTheSignedInUser)
{
    open(QStringLiteral("/auth/verify-email"),
        signedIn(AuthStatus::unverified, QStringLiteral("bob@club.org")));
    EXPECT_EQ(page<EmailVerificationScreen>()->shownAddress(), "bob@club.org");
}

// isSent() stays false after both clicks for different reasons: the first is stopped at the field,
// the second gets through and fails for want of a backend. The field error and the banner tell the
// two apart.
TEST_F(AuthPagesTest, ResetPrefillsValidatesAndGoesBackToSignIn)
{
    open(QStringLiteral("/auth/reset-password?email=ann%40club.org"));
    auto* screen = page<PasswordResetScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->emailField()->text(), "ann@club.org");
    // A field that is already filled in does not take the focus.
    EXPECT_FALSE(screen->emailField()->lineEdit()->hasFocus());
    screen->emailField()->setText(QStringLiteral("not-an-address"));
    click(screen->sendButton());
    EXPECT_EQ(screen->emailField()->errorText(), "Enter a valid email address");
    EXPECT_FALSE(screen->isSent());
    screen->emailField()->setText(QStringLiteral("ann@club.org"));
    click(screen->sendButton());
    EXPECT_FALSE(screen->isSent()) << "no backend: the banner tells";
    EXPECT_TRUE(screen->errorBanner()->isVisible());
    // Goes to the sign-in page even though this page was pushed over "/settings", so the button is
    // more than a pop.
    click(QStringLiteral("Back to Sign In"));
    EXPECT_EQ(location(), "/auth");
}

// The verification and reset pages can be left by their back arrow.
class AuthBackArrow : public AuthPagesTest, public ::testing::WithParamInterface<const char*> { };

// Checks that the page is left, not where the arrow leads, so it holds for pages with different
// targets.
TEST_P(AuthBackArrow, LeavesThePage)
{
    const QString at = QString::fromLatin1(GetParam());
    open(at);
    QToolButton* back = nullptr;
    // Hidden buttons are passed over, since one of them could carry the same object name without
    // being there for the user.
    for (QToolButton* button : topPage()->findChildren<QToolButton*>())
        if (button->isVisible() && button->objectName() == QStringLiteral("backButton"))
            back = button;
    ASSERT_NE(back, nullptr);
    click(back);
    // Compares the path without its query, so a page that merely dropped its parameters would
    // still count as not left.
    EXPECT_FALSE(location().startsWith(at.section(u'?', 0, 0))) << location().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, AuthBackArrow, ::testing::Values("/auth/reset-password", "/auth/verify-email"));

TEST_F(AuthPagesTest, RecoveryCodesCopyAsNumberedLinesAndFailAsOneMessage)
{
    // Numbers start at 1, and lines are joined without a line break after the last. A space inside
    // a code is kept.
    EXPECT_EQ(RecoveryCodesScreen::copiedText(
                  { QStringLiteral("a b"), QStringLiteral("c d"), QStringLiteral("e f") }),
        "1. a b\n2. c d\n3. e f");
    open(QStringLiteral("/auth/recovery-codes"));
    auto* screen = page<RecoveryCodesScreen>();
    ASSERT_NE(screen, nullptr);
    // The failed attempt has ended by the time open() returns, so the page shows its message and a
    // way to try again instead of a spinner.
    EXPECT_FALSE(screen->isGenerating());
    EXPECT_EQ(screen->error(), "Failed to generate recovery codes");
    EXPECT_TRUE(shownTexts(screen).contains("Failed to generate recovery codes"));
    EXPECT_NE(shown(screen, QStringLiteral("Retry")), nullptr);
}

TEST_F(AuthPagesTest, QuickUnlockSetupSkipsToTheReturnAndAsksForThePassword)
{
    // While the method is still being looked up, the label falls back to the fingerprint wording,
    // so the page has a sentence to show from the start.
    EXPECT_EQ(
        quickUnlockLabel(quickUnlockMethodFrom(state::AsyncValue<QuickUnlockMethod>::loading())),
        "your fingerprint");
    open(QStringLiteral("/auth/biometric-setup"));
    auto* screen = page<BiometricSetupScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shownTexts(screen).contains("Enable Quick Unlock?"));
    click(QStringLiteral("Turn on Quick Unlock"));
    EXPECT_EQ(screen->step(), BiometricSetupScreen::SetupStep::enterPassword);
    click(QStringLiteral("Confirm"));
    EXPECT_EQ(screen->passwordField()->errorText(), "Password is required");
    EXPECT_EQ(screen->step(), BiometricSetupScreen::SetupStep::enterPassword);
    // Six characters are enough here: the password in use is only required to be present, not to
    // meet the 14-character rule for new ones. The attempt therefore gets as far as the connection
    // and fails there.
    screen->passwordField()->lineEdit()->setText(QStringLiteral("secret"));
    click(QStringLiteral("Confirm"));
    EXPECT_EQ(screen->step(), BiometricSetupScreen::SetupStep::enterPassword);
    EXPECT_EQ(screen->errorText(), "Unable to connect. Please check your internet connection.");
    // Back returns to the choice without clearing the field, which the second visit below
    // confirms.
    click(QStringLiteral("Back"));
    EXPECT_EQ(screen->step(), BiometricSetupScreen::SetupStep::choice);
    click(QStringLiteral("Turn on Quick Unlock"));
    EXPECT_EQ(screen->passwordField()->text(), "secret") << "the typed password stays";
    click(QStringLiteral("Skip"));
    EXPECT_EQ(location(), "/settings");
}

// Needs no fixture, as the glyph depends on the method alone. The two lock and face icons are used
// in their outlined form, the fingerprint as it is.
TEST(QuickUnlockGlyphs, EachMethodWearsItsIconInItsForm)
{
    const struct {
        QuickUnlockMethod method;
        char32_t glyph;
    } cases[] = {
        { QuickUnlockMethod::windowsHello, outlined(AuthIcons::lockPerson) },
        { QuickUnlockMethod::faceId, outlined(AuthIcons::face) },
        { QuickUnlockMethod::touchId, AuthIcons::fingerprint },
        { QuickUnlockMethod::deviceLock, AuthIcons::fingerprint },
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickUnlockGlyph(c.method), c.glyph) << int(c.method);
}

TEST_F(AuthPagesTest, ChangePasswordPutsEachRefusalUnderItsField)
{
    open(QStringLiteral("/auth/change-password"));
    auto* screen = page<ChangePasswordScreen>();
    ASSERT_NE(screen, nullptr);
    // An empty form reports all three fields at once, so the user does not have to fix them one
    // click at a time.
    click(screen->submitButton());
    EXPECT_EQ(screen->currentField()->errorText(), "Enter your current password");
    EXPECT_EQ(screen->newField()->errorText(), "Enter a new password");
    EXPECT_EQ(screen->confirmField()->errorText(), "Confirm your new password");
    screen->currentField()->lineEdit()->setText(QStringLiteral("the same passphrase"));
    // The same passphrase with spaces around it still counts as unchanged, so the comparison
    // ignores outer spaces. The mismatch with the confirmation is reported in the same pass.
    screen->newField()->lineEdit()->setText(QStringLiteral(" the same passphrase "));
    screen->confirmField()->lineEdit()->setText(QStringLiteral("different"));
    click(screen->submitButton());
    EXPECT_EQ(screen->newField()->errorText(), "New password must differ from current");
    EXPECT_EQ(screen->confirmField()->errorText(), "Passwords do not match");
    // Nine characters: different from the current password now, so the length rule is the one that
    // speaks.
    screen->newField()->lineEdit()->setText(QStringLiteral("short one"));
    click(screen->submitButton());
    EXPECT_EQ(screen->newField()->errorText(), "Password must be at least 14 characters");
    EXPECT_TRUE(screen->strengthIndicator()->isVisible());
    // Meets every rule of the form, so the click goes on to the change itself. It fails without a
    // backend, and the state returns to idle so that another try is possible.
    screen->newField()->lineEdit()->setText(QStringLiteral("another long passphrase"));
    screen->confirmField()->lineEdit()->setText(QStringLiteral("another long passphrase"));
    click(screen->submitButton());
    EXPECT_EQ(screen->state(), ChangePasswordScreen::State::idle);
    EXPECT_EQ(snackText(), "Password change failed. Try again.") << "no backend";
}

TEST_F(AuthPagesTest, NewPasswordWarnsOfLossWhenNothingCanBeCheckedAndCancelGoesHome)
{
    open(QStringLiteral("/auth/new-password"));
    auto* screen = page<NewPasswordScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isDetecting());
    // With nothing to recover from, the page settles on the data loss mode, and the field for a
    // recovery code stays hidden.
    EXPECT_EQ(screen->mode(), RecoveryMode::dataLoss);
    EXPECT_FALSE(screen->codeField()->isVisible());
    // The mode's box is tinted and edged in the mode's red: its inside and its edge differ from
    // the page around it and from each other.
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("recoveryModeCard"));
    ASSERT_NE(card, nullptr);
    // Rendered to an image because the tint and the edge can be judged only from painted pixels.
    // The samples lie 3 pixels above the card, 6 pixels in from its lower right corner and on its
    // top edge.
    const QImage page = screen->grab().toImage();
    const QPoint topLeft = card->mapTo(screen, QPoint(0, 0));
    const QColor around = page.pixelColor(topLeft + QPoint(card->width() / 2, -3));
    const QColor inside = page.pixelColor(topLeft + QPoint(card->width() - 6, card->height() - 6));
    const QColor edge = page.pixelColor(topLeft + QPoint(card->width() / 2, 0));
    EXPECT_NE(inside, around);
    // Redder than the ground it lies on, whatever that ground's own colour.
    EXPECT_GT(inside.red() - around.red(), inside.green() - around.green()) << "a red tint";
    EXPECT_GT(edge.red() - edge.green(), inside.red() - inside.green()) << "a stronger red edge";
    // Enter in the new password goes on to its confirmation.
    screen->passwordField()->lineEdit()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(screen->passwordField()->lineEdit(), &enter);
    // Asks the window for its focus widget, which works even when the window is not the active
    // one; hasFocus() would need that.
    EXPECT_EQ(screen->window()->focusWidget(), screen->confirmField()->lineEdit());
    click(screen->submitButton());
    EXPECT_EQ(screen->passwordField()->errorText(), "Password is required");
    // Again 13 digits between spaces, so this page counts the length without outer spaces just as
    // the sign-up form does.
    screen->passwordField()->lineEdit()->setText(QStringLiteral(" 1234567890123 "));
    click(screen->submitButton());
    EXPECT_EQ(screen->passwordField()->errorText(), "Password must be at least 14 characters");
    screen->passwordField()->lineEdit()->setText(QStringLiteral("a fresh passphrase"));
    // A leading space in the confirmation is no mismatch. The form gets past its own checks, and
    // the banner reports the failed write.
    screen->confirmField()->lineEdit()->setText(QStringLiteral(" a fresh passphrase"));
    click(screen->submitButton());
    EXPECT_EQ(screen->confirmField()->errorText(), "");
    EXPECT_TRUE(screen->errorBanner()->isVisible()) << "no backend: nothing is written";
    // Ends at the coach's home instead of "/settings", so Cancel goes to a fixed place and does
    // not just pop the page.
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(location(), "/coach");
}

TEST_F(AuthPagesTest, HandleSetupSuggestsFromTheDisplayNameAndShowsASaveFailure)
{
    // The suggestion is drawn from the display name in this state, by the same rule as on the
    // sign-up form: "Ann Coach" gives "ann_coach".
    open(QStringLiteral("/auth/handle-setup"),
        signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org"),
            QStringLiteral("Ann Coach")));
    auto* screen = page<HandleSetupScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->handleField()->text(), "ann_coach");
    click(screen->saveButton());
    // The failure is shown by the page and is also recorded in the field, whose availability now
    // reads false, so both tell the same story.
    EXPECT_EQ(screen->errorText(), "This username is unavailable");
    EXPECT_EQ(screen->handleField()->availability(), false);
}

} // namespace
} // namespace velmora::testing
