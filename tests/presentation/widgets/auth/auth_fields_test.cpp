/*
 * Checks the text rules behind the sign-in forms and the widgets that apply them. The rules are
 * static functions, run over tables that pair an input with the exact sentence expected, or with
 * `std::nullopt` for no error. The widget tests then show what happens around those rules: which
 * characters an insertion loses, in which order two checks run, and when the error banner shows
 * itself or can be closed. Sentences are compared whole, so a change of wording in the widgets
 * must be made here too.
 */
#include "presentation/widgets/auth/auth_fields.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/network_exceptions.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <memory>
#include <stdexcept>

namespace velmora {
namespace {

// These sentences must match the rule's output letter for letter. The second is also expected from
// the widget's own `validate()`.
const QString required = QStringLiteral("Email is required");
const QString invalid = QStringLiteral("Enter a valid email address");

TEST(EmailFieldRules, FormatOnTheTrimmedLowerCasedAddress)
{
    // Trimming comes first, so three spaces count as empty and give the "required" sentence, not
    // the "valid" one. The last part of the domain needs two letters: `club.c` fails and `club.co`
    // passes. The row with a line break has text after it, which trimming cannot remove, so the
    // rule must match the whole text and not just its first line.
    const struct {
        const char* value;
        std::optional<QString> error;
    } cases[] = {
        { "", required },
        { "   ", required },
        { "  Ann.Coach@Club.ORG  ", std::nullopt },
        { "ann@club.c", invalid },
        { "ann@club.co", std::nullopt },
        { "ann+team_1%@sub-domain.club.io", std::nullopt },
        { "ann@club", invalid },
        { "@club.org", invalid },
        { "ann@@club.org", invalid },
        { "ann@club.org\nx", invalid },
        { "an n@club.org", invalid },
    };
    for (const auto& each : cases)
        EXPECT_EQ(EmailField::validateEmail(QString::fromUtf8(each.value)), each.error)
            << each.value;
}

TEST(EmailFieldRules, DeliverabilityRefusesTestLikeAddressesOnly)
{
    const QString rejected = QStringLiteral("Addresses that look like test addresses are usually "
                                            "rejected. Use an address you can open.");
    // An address is refused on either side of the at sign. Before it, the whole name counts, in
    // any letter case: "Testing" is refused but "tester" passes. After it, whole domain labels
    // count: `mail.example.org` is refused as a subdomain, while `examples.com` and
    // `exampleclub.com` pass. Text without a name or an at sign passes here, since refusing it is
    // the format rule's part.
    const struct {
        const char* value;
        bool refused;
    } cases[] = {
        { "test@club.org", true },
        { "Testing@club.org", true },
        { "example@gmail.com", true },
        { "tester@club.org", false },
        { "ann@example.com", true },
        { "ann@mail.example.org", true },
        { "ann@example.net", true },
        { "ann@club.local", true },
        { "ann@club.test", true },
        { "ann@club.invalid", true },
        { "ann@host.localhost", true },
        { "ann@examples.com", false },
        { "ann@exampleclub.com", false },
        { "no-at-sign", false },
        { "@example.com", false },
    };
    for (const auto& each : cases) {
        // The explicit `std::optional` gives both arms of the conditional a common type; a plain
        // string and `std::nullopt` have none.
        EXPECT_EQ(EmailField::validateDeliverable(QString::fromUtf8(each.value)),
            each.refused ? std::optional(rejected) : std::nullopt)
            << each.value;
    }
}

TEST(EmailFieldWidget, DropsWhiteSpaceAndRunsTheExtraCheckAfterTheFormat)
{
    EmailField plain;
    // `insert()` goes through the same path as a paste, so blanks inside the address and the tab
    // at its end are dropped, not only those at the edges.
    plain.lineEdit()->insert(QStringLiteral(" ann @ club.org\t"));
    EXPECT_EQ(plain.text(), "ann@club.org");
    // Without the extra check a test-like address passes (sign-in, reset).
    plain.setText(QStringLiteral("test@example.com"));
    EXPECT_EQ(plain.validate(), std::nullopt);

    EmailField signUp({ .extraValidator = EmailField::validateDeliverable });
    signUp.setText(QStringLiteral("  TEST@Club.org "));
    EXPECT_EQ(signUp.text(), "  TEST@Club.org ");
    EXPECT_TRUE(signUp.validate().has_value());
    // `validate()` does more than return the sentence: it also leaves it in the field as the shown
    // error.
    EXPECT_FALSE(signUp.errorText().isEmpty());
    // The extra check has nothing against text without an at sign, so this sentence can come only
    // from the format rule.
    signUp.setText(QStringLiteral("nope"));
    EXPECT_EQ(signUp.validate(), invalid);
}

TEST(PasswordFieldWidget, HidesUntilAskedAndDropsTabsAndLineBreaks)
{
    // Declared before the field because the callback holds a reference to it; the vector must
    // outlive the field.
    std::vector<QString> changes;
    PasswordField field(
        { .onChanged = [&changes](const QString& text) { changes.push_back(text); } });
    EXPECT_TRUE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.visibilityButton()->toolTip(), "Show password");
    // The tooltip names what the next click will do, so it reads "Hide password" once the text is
    // visible.
    field.visibilityButton()->click();
    EXPECT_FALSE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.visibilityButton()->toolTip(), "Hide password");

    // Spaces can be part of a password, so those at the start and end stay, and only the tab and
    // the line break go. The callback must see the filtered text, not the raw insertion.
    field.lineEdit()->insert(QStringLiteral(" pass\tword\r\n "));
    EXPECT_EQ(field.text(), " password ");
    // Stops the test here if nothing was reported, as `back()` on an empty vector is undefined.
    // How many reports one insertion makes is left open.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), " password ");
    EXPECT_EQ(field.validate(), std::nullopt);
}

// Wraps an exception in a pointer without a throw in the test. The caller names `E`; the argument
// types are deduced and forwarded to its constructor.
template<typename E, typename... A> std::exception_ptr failure(A&&... arguments)
{
    return std::make_exception_ptr(E(std::forward<A>(arguments)...));
}

TEST(AuthErrorBannerRules, EachFailureBecomesOneSentenceInOrder)
{
    // Shared by two kinds of failure: an authentication failure whose text speaks of the
    // connection, and any `NetworkException` row, whose own "503" is not shown.
    const QString network
        = QStringLiteral("Unable to connect. Please check your internet connection.");
    // The type is looked at before the words. For a session the flag decides: "revoked? no"
    // without the flag still reads as expired. For an authentication failure a code or a phrase in
    // the text will do, in any letter case, and words that match no rule are shown unchanged.
    // "Connection Timed Out" fits two rules and takes the network sentence, so swapping those
    // rules breaks its row; "Gateway timeout" reaches the time-out sentence.
    const struct {
        // An error is nothing, an exception pointer or plain text. A null exception pointer counts
        // as nothing, so both of the first rows give no message.
        AuthError error;
        std::optional<QString> message;
    } cases[] = {
        { std::monostate {}, std::nullopt },
        { std::exception_ptr {}, std::nullopt },
        { failure<RecoveryCodeException>(QStringLiteral("That code was already used")),
            QStringLiteral("That code was already used") },
        { failure<TwoFactorException>(QStringLiteral("mfa")),
            QStringLiteral("Two-factor authentication is required.") },
        { failure<SessionException>(
              QStringLiteral("gone"), SessionExceptionOptions { .wasRevoked = true }),
            QStringLiteral("Your session was revoked. Please sign in again.") },
        { failure<SessionException>(QStringLiteral("revoked? no")),
            QStringLiteral("Your session has expired. Please sign in again.") },
        { failure<AuthenticationException>(QStringLiteral("x"),
              ErrorOptions { .code = QStringLiteral("EMAIL_ADDRESS_INVALID") }),
            QStringLiteral("This email address is refused by the sign-up service (test-like and "
                           "example addresses are not accepted). Use a different address.") },
        { failure<AuthenticationException>(QStringLiteral("Email_Address_Invalid here")),
            QStringLiteral("This email address is refused by the sign-up service (test-like and "
                           "example addresses are not accepted). Use a different address.") },
        { failure<AuthenticationException>(
              QStringLiteral("exists"), ErrorOptions { .code = QStringLiteral("EMAIL_EXISTS") }),
            QStringLiteral("If this address is already registered, sign in instead — or check your "
                           "inbox for an earlier verification email.") },
        // Network rules come before the time-out rule.
        { failure<AuthenticationException>(QStringLiteral("Connection Timed Out")), network },
        { failure<AuthenticationException>(QStringLiteral("Invalid login credentials")),
            QStringLiteral("Invalid email or password. Please try again.") },
        { failure<AuthenticationException>(QStringLiteral("User not found")),
            QStringLiteral("No account found with this email.") },
        { failure<AuthenticationException>(QStringLiteral("Account disabled")),
            QStringLiteral("This account has been locked. Please contact support.") },
        { failure<AuthenticationException>(QStringLiteral("Email not confirmed")),
            QStringLiteral("Please verify your email before signing in. Check your inbox for the "
                           "verification link.") },
        { failure<AuthenticationException>(QStringLiteral("User already registered")),
            QStringLiteral("An account with this email already exists. Try signing in instead.") },
        { failure<AuthenticationException>(QStringLiteral("Gateway timeout")),
            QStringLiteral("Request timed out. Please try again.") },
        { failure<AuthenticationException>(QStringLiteral("Weird Backend SAYS No")),
            QStringLiteral("Weird Backend SAYS No") },
        { failure<NetworkException>(QStringLiteral("503")), network },
        { QStringLiteral("Plain words"), QStringLiteral("Plain words") },
        // A foreign failure's own words are for the log: the user reads its kind.
        { failure<std::runtime_error>("Exception: the disk is gone"),
            QStringLiteral("System error occurred. Please restart the app and try again.") },
        { failure<std::runtime_error>("kept whole"),
            QStringLiteral("System error occurred. Please restart the app and try again.") },
        { std::make_exception_ptr(42), QStringLiteral("An error occurred. Please try again.") },
    };
    int row = 0;
    for (const auto& each : cases)
        EXPECT_EQ(AuthErrorBanner::mapErrorToMessage(each.error), each.message) << "row " << row++;
}

TEST(AuthErrorBannerWidget, TakesNoRoomWithoutAnErrorAndClosesOnlyWithADismiss)
{
    // The host owns the banner and has to be shown, because `isVisible()` is false for a child of
    // a hidden parent.
    QWidget host;
    auto* banner = new AuthErrorBanner(&host);
    host.show();
    EXPECT_FALSE(banner->isVisible());
    banner->setError(QStringLiteral("Something failed"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), "Something failed");
    // No dismiss handler is set yet, so the button is disabled and a click would do nothing.
    // Setting the handler below is what enables it.
    EXPECT_FALSE(banner->closeButton()->isEnabled());
    // The box in the error-container colours: a tint of the error over the surface.
    banner->resize(320, 48);
    // Samples halfway along the banner and two rows from the top, which is why the size is fixed
    // first.
    const QColor ground = banner->grab().toImage().pixelColor(160, 2);
    // The two bounds hold the colour from both sides: close to the surface in contrast, yet
    // clearly apart from the full error colour.
    EXPECT_LT(Tones::contrastRatio(ground, currentTheme().baseSurface), 1.6)
        << ground.name().toStdString();
    EXPECT_GT(Tones::contrastRatio(ground, currentTheme().scheme.error), 1.6);
    EXPECT_EQ(ground.alpha(), 255) << "an opaque box, not the error at a low alpha";
    int dismissed = 0;
    // The handler clears the error itself, in the middle of the click, so `setError` must cope
    // with being called from the banner's own callback. Clearing it is what hides the banner.
    banner->setOnDismiss([&] {
        ++dismissed;
        banner->setError(std::monostate {});
    });
    banner->closeButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->message(), "");
}

} // namespace
} // namespace velmora
