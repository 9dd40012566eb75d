/*
 * Builds the e-mail and password inputs and the failure banner of the auth screens out of a few
 * shared helpers. Typed text passes filterInput first, which rewrites the field and so makes
 * textChanged fire again; handlers connected later must therefore ignore text that still holds
 * unwanted characters. A field's validate() hands its validator's result both to the error line
 * and to the caller, and errorText() reads that line back. The banner turns an AuthError into a
 * sentence in mapErrorToMessage, which leaves authentication failures to the text matching in
 * authMessage.
 */
#include "presentation/widgets/auth/auth_fields.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/network_exceptions.h"
#include "core/network/error_text.h"
#include "data/services/auth/auth_service.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace velmora {

namespace {

// The envelope in its outlined form.
constexpr char32_t mailOutline = outlined(ShellIcons::mail);

// The search is case-sensitive, so callers pass lower-cased text and lower-case parts.
bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

// The first matching test wins, so the order is part of the result: specific codes and phrases
// stand above broad words such as "invalid".
QString authMessage(const AppException& error)
{
    const QString message = error.message();
    const QString lower = message.toLower();
    const QString code = error.code().value_or(QString());
    // Has to precede the "invalid" test below, which "email_address_invalid" would also match and
    // so be reported as wrong credentials.
    if (code == QStringLiteral("EMAIL_ADDRESS_INVALID") || lower.contains("email_address_invalid"))
        return browserText("auth.authErrors.emailAddressInvalid");
    if (code == QStringLiteral("EMAIL_EXISTS"))
        return browserText("auth.authErrors.emailMaybeExists");
    // "connection timed out" is caught here as a network error; a text with only "timed out", such
    // as "request timed out", goes on to the timeout test further down.
    if (containsAny(lower,
            { "socketexception", "clientexception", "failed host lookup", "connection refused",
                "connection timed out", "network is unreachable", "no internet", "host lookup" }))
        return browserText("auth.authErrors.networkError");
    if (containsAny(lower, { "invalid", "credentials" }))
        return browserText("auth.authErrors.invalidCredentials");
    if (lower.contains(QLatin1String("not found")))
        return browserText("auth.authErrors.noAccount");
    if (containsAny(lower, { "locked", "disabled" }))
        return browserText("auth.authErrors.accountLocked");
    if (containsAny(lower,
            { "email not confirmed", "not confirmed", "confirm your email", "email confirmation" }))
        return browserText("auth.authErrors.emailNotVerified");
    if (containsAny(lower, { "already registered", "already exists", "user already" }))
        return browserText("auth.authErrors.accountExists");
    if (containsAny(lower, { "timeout", "timed out" }))
        return browserText("auth.authErrors.timeout");
    return messageForPeople(error).value_or(browserText("auth.authErrors.generic"));
}

} // namespace

namespace authfields {

QIcon glyphIcon(char32_t code, const QColor& color)
{
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintIcon(painter, QRectF(0, 0, 20, 20), code, color, 20);
    // Painting ends before the pixmap is copied into the icon, since a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    return QIcon(picture);
}

// Removes what `unwanted` matches as it is typed or pasted, keeping the cursor in place.
void filterInput(QLineEdit* field, const QRegularExpression& unwanted)
{
    // The setText below emits textChanged again from inside this handler. That nested call finds
    // nothing unwanted and returns, so the recursion stops after one level. Slots connected later
    // then run twice: first with the filtered text, then with the original one.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, unwanted](const QString& text) {
        if (!text.contains(unwanted))
            return;
        const int cursor = field->cursorPosition();
        // Counts matches, not characters, so a pattern has to match one character at a time for
        // the cursor to land right. With "a b" and the cursor at 3, one match lies before it, the
        // text becomes "ab" and the cursor goes to 2.
        const int removedBefore = QString(text.left(cursor)).count(unwanted);
        QString kept = text;
        kept.remove(unwanted);
        field->setText(kept);
        // setText moves the cursor to the end, so the position is put back afterwards.
        field->setCursorPosition(cursor - removedBefore);
    });
}

QLabel* errorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    label->setWordWrap(true);
    label->setFont(currentTheme().texts.bodySmall.font());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
    // An explicit hide keeps the line hidden when its parent is shown, and the errorText() methods
    // take this flag as "no error".
    label->hide();
    return label;
}

// Installs the layout on `owner`, which must not have one yet. The field constructors rely on it
// afterwards, adding their error line through layout().
QLineEdit* labelledLineEdit(QWidget* owner, const QString& label, char32_t icon)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(label, owner);
    title->setFont(currentTheme().texts.labelLarge.font());
    column->addWidget(title);
    auto* field = new QLineEdit(owner);
    field->setAccessibleName(label);
    field->setMinimumHeight(44);
    field->addAction(
        glyphIcon(icon, currentTheme().scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(field);
    return field;
}

// Visibility follows whether there is an error, not its wording: an empty but present string still
// shows the line.
void showError(QLabel* label, const std::optional<QString>& error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace authfields

EmailField::EmailField(QWidget* parent)
    : EmailField(Options {}, parent)
{
}

EmailField::EmailField(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_field = authfields::labelledLineEdit(this, browserText("auth.email"), mailOutline);
    m_field->setObjectName(QStringLiteral("emailField"));
    m_field->setPlaceholderText(browserText("auth.emailHint"));
    m_field->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    // Connected in the constructor, so it runs ahead of handlers that a screen attaches later
    // through lineEdit().
    authfields::filterInput(m_field, whiteSpace);
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted(m_field->text());
    });
    m_error = authfields::errorLine(this);
    layout()->addWidget(m_error);
}

QString EmailField::text() const
{
    return m_field->text();
}

void EmailField::setText(const QString& text)
{
    // Put in by a screen: kept as given, checked in its normalised form.
    const QSignalBlocker quiet(m_field);
    // With signals blocked the white space filter does not run and textChanged listeners are not
    // told. White space put in here stays until the next edit, when the filter strips the whole
    // text.
    m_field->setText(text);
}

// isHidden() reads the line's own flag, where isVisible() would also be false while the window is
// not yet shown; an error set early can thus be read back.
QString EmailField::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// The extra validator runs only after the format passed, and gets the text as typed, so it has to
// normalise for itself as validateDeliverable does.
std::optional<QString> EmailField::validate()
{
    std::optional<QString> error = validateEmail(text());
    if (!error && m_options.extraValidator)
        error = m_options.extraValidator(text());
    authfields::showError(m_error, error);
    return error;
}

std::optional<QString> EmailField::validateEmail(const QString& value)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}\\z"));
    const QString address = AuthService::normalizeEmail(value);
    if (address.isEmpty())
        return browserText("auth.emailRequired");
    if (pattern.match(address).hasMatch())
        return std::nullopt;
    return browserText("auth.emailInvalid");
}

std::optional<QString> EmailField::validateDeliverable(const QString& value)
{
    // The first half needs the start or a dot before "example", so "example.com" and
    // "mail.example.com" match while "myexample.com" does not. The second half looks at the last
    // label alone: "shop.test" matches, "test.com" does not.
    static const QRegularExpression rejectedDomain(QStringLiteral(
        "(^|\\.)example\\.(com|org|net)\\z|\\.(test|invalid|example|localhost|local)\\z"));
    const QString address = AuthService::normalizeEmail(value);
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Without an at sign, or with nothing before it, there is nothing to judge here; the format is
    // validateEmail's concern.
    if (at <= 0)
        return std::nullopt;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    static const std::array<const char*, 3> rejectedLocal { "test", "testing", "example" };
    for (const char* rejected : rejectedLocal) {
        // The whole local part is compared, so "test" is refused but "test1" is not.
        if (local == QLatin1String(rejected))
            return browserText("auth.emailLikelyRejected");
    }
    if (rejectedDomain.match(domain).hasMatch())
        return browserText("auth.emailLikelyRejected");
    return std::nullopt;
}

PasswordField::PasswordField(QWidget* parent)
    : PasswordField(Options {}, parent)
{
}

PasswordField::PasswordField(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_field = authfields::labelledLineEdit(
        this, m_options.label.value_or(browserText("auth.password")), ShellIcons::lockOutline);
    m_field->setObjectName(QStringLiteral("passwordField"));
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText
        | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\t]"));
    authfields::filterInput(m_field, breaks);
    // Runs after the filter's slot, in order of connection. For a pasted "a\tb" the filter's
    // nested signal reports "ab" first, then this slot gets the original text; the test drops that
    // second call, so onChanged sees filtered text only.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        static const QRegularExpression unwanted(QStringLiteral("[\\n\\r\\t]"));
        if (m_options.onChanged && !text.contains(unwanted))
            m_options.onChanged(text);
    });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted(m_field->text());
    });
    // The eye sits at the end of the field, over its right edge.
    m_eye = new QToolButton(m_field);
    m_eye->setObjectName(QStringLiteral("passwordVisibility"));
    m_eye->setFont(iconFont(20));
    m_eye->setAutoRaise(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    // Clicking the eye leaves the keyboard focus in the field, and Tab passes it by.
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    QObject::connect(m_eye, &QToolButton::clicked, this, [this] { toggleObscured(); });
    // Keeps typed text from running under the eye, which is no part of a layout and takes no room
    // of its own.
    m_field->setTextMargins(0, 0, 36, 0);
    // Installed only once m_eye exists, because eventFilter uses it on a resize.
    m_field->installEventFilter(this);
    m_error = authfields::errorLine(this);
    layout()->addWidget(m_error);
    showObscured();
}

QString PasswordField::text() const
{
    return m_field->text();
}

// Places the eye by hand whenever the field's size changes: in a field of 300 by 44 it goes to x
// 262, y 6 and ends 6 px before the right edge. The event is passed on, so the field still handles
// it.
bool PasswordField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::Resize)
        m_eye->setGeometry(m_field->width() - 38, (m_field->height() - 32) / 2, 32, 32);
    return QWidget::eventFilter(watched, event);
}

void PasswordField::toggleObscured()
{
    m_obscured = !m_obscured;
    showObscured();
}

// The glyph shows the present state while the tooltip names what a click will do. The eye is also
// placed here, so that it has a position before the first resize arrives.
void PasswordField::showObscured()
{
    m_field->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setText(glyphText(m_obscured ? ShellIcons::visibilityOff : ShellIcons::visibility));
    m_eye->setToolTip(browserText(m_obscured ? "auth.showPassword" : "auth.hidePassword"));
    m_eye->setGeometry(m_field->width() - 38, (m_field->height() - 32) / 2, 32, 32);
}

// A field without a validator always passes. The validator gets the text untrimmed, since spaces
// may belong to a password.
std::optional<QString> PasswordField::validate()
{
    const std::optional<QString> error
        = m_options.validator ? m_options.validator(text()) : std::nullopt;
    authfields::showError(m_error, error);
    return error;
}

QString PasswordField::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

AuthErrorBanner::AuthErrorBanner(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("authErrorBanner"));
    const AppTheme& theme = currentTheme();
    // The error's container on the auth page it stands on, its ink readable.
    const ContainerColours colours
        = Tones::containerOn(theme.scheme.error, theme.scaffoldBackground);
    const QColor ink = colours.ink;
    // The selector names this frame's object name, so the fill and border do not spread to the
    // labels and button inside; the two names have to stay equal.
    setStyleSheet(QStringLiteral("#authErrorBanner { %1 border-radius: 8px; }")
                      .arg(Tones::containerRules(colours)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 4, 8);
    line->setSpacing(8);
    auto* icon = new IconLabel(ShellIcons::errorOutline, 20, this);
    icon->setColor(theme.scheme.error);
    line->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    line->addWidget(m_text, 1);
    m_close = new QToolButton(this);
    m_close->setFont(iconFont(18));
    m_close->setText(glyphText(ShellIcons::close));
    m_close->setAutoRaise(true);
    m_close->setEnabled(false);
    QObject::connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onDismiss) {
            // Calls a copy, so the callable lives on while it runs even if it replaces
            // m_onDismiss. The click does not hide the banner itself; the callback has to, for
            // instance by setting an empty error.
            const auto dismiss = m_onDismiss;
            dismiss();
        }
    });
    line->addWidget(m_close, 0, Qt::AlignTop);
    hide();
}

void AuthErrorBanner::setOnDismiss(std::function<void()> onDismiss)
{
    m_onDismiss = std::move(onDismiss);
    m_close->setEnabled(bool(m_onDismiss));
}

// Only an absent message hides the banner; an empty string counts as a message.
void AuthErrorBanner::setError(const AuthError& error)
{
    const std::optional<QString> message = mapErrorToMessage(error);
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString AuthErrorBanner::message() const
{
    return isHidden() ? QString() : m_text->text();
}

std::optional<QString> AuthErrorBanner::mapErrorToMessage(const AuthError& error)
{
    if (std::holds_alternative<std::monostate>(error))
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&error))
        return *text;
    const std::exception_ptr failure = std::get<std::exception_ptr>(error);
    // Rethrowing a null exception_ptr is undefined, so it is treated as no failure.
    if (!failure)
        return std::nullopt;
    try {
        // Rethrowing is how the stored exception's type is found. The handlers are tried from top
        // to bottom, so a derived class has to stand above its base.
        std::rethrow_exception(failure);
    } catch (const RecoveryCodeException& e) {
        return messageForPeople(e).value_or(userErrorText(failure));
    } catch (const TwoFactorException&) {
        return browserText("auth.authErrors.twoFactorRequired");
    } catch (const SessionException& e) {
        // When it is not known whether the session was revoked, it is reported as expired.
        return browserText(e.wasRevoked().value_or(false) ? "auth.authErrors.sessionRevoked"
                                                          : "auth.authErrors.sessionExpired");
    } catch (const AuthenticationException& e) {
        return authMessage(e);
    } catch (const NetworkException&) {
        return browserText("auth.authErrors.networkError");
    } catch (const std::exception&) {
        return userErrorText(failure);
    } catch (...) {
        return browserText("auth.authErrors.generic");
    }
}

} // namespace velmora
