/*
 * Checks a new password in two independent ways: acceptance, which depends on length and a breach
 * lookup, and a strength rating with hints, which is advice and does not affect validity. validate
 * runs the lookup for passwords of permitted length, then scores the password and derives the
 * hints from that score. The lookup throws on failure and validate absorbs it, so callers see a
 * flag instead of an exception. Lookup answers are shared between calls through a cache keyed by
 * the full hash.
 */
#include "data/services/auth/password_validation_service.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/env_config.h"
#include "core/errors/network_exceptions.h"
#include "data/network/transport/resilient_http_client.h"

#include "core/platform_errors.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kMinLength = 14;
constexpr int kMaxLength = 128;
// Space, apostrophe and non-ASCII symbols are not in this set, so they earn no point for special
// characters.
const QString kSpecials = QStringLiteral("!#$%^&*(),.?:{}|<>_-+=[]\\;/~@\"`");

// The letter and digit tests cover ASCII alone: a password of accented letters counts as having
// neither lower nor upper case.
bool hasLower(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

bool hasUpper(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

bool hasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasSpecial(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return kSpecials.contains(c); });
}

} // namespace

QString displayName(PasswordStrength strength)
{
    switch (strength) {
    case PasswordStrength::weak:
        return QStringLiteral("Weak");
    case PasswordStrength::fair:
        return QStringLiteral("Fair");
    case PasswordStrength::good:
        return QStringLiteral("Good");
    case PasswordStrength::strong:
        return QStringLiteral("Strong");
    }
    // Reached just for a value outside the enum, which gives an empty name.
    return {};
}

QString toString(PasswordStrength strength)
{
    return QStringLiteral("PasswordStrength.") + displayName(strength).toLower();
}

PasswordValidationService::PasswordValidationService(QString rangeBaseUrl)
    : m_baseUrl(rangeBaseUrl.isEmpty() ? EnvConfig::breachRangeUrl() : std::move(rangeBaseUrl))
    , m_http(std::make_unique<ResilientHttpClient>())
{
}

// Defined here because the header merely forward-declares ResilientHttpClient, and unique_ptr
// needs the complete type to delete it.
PasswordValidationService::~PasswordValidationService() = default;

void PasswordValidationService::dispose()
{
    m_http->close();
}

Task<PasswordValidationResult> PasswordValidationService::validate(QString password)
{
    PasswordValidationResult result;
    if (password.size() < kMinLength) {
        result.errors << QStringLiteral("Password must be at least 14 characters");
    }
    if (password.size() > kMaxLength) {
        result.errors << QStringLiteral("Password must be at most 128 characters");
    }
    // Both bounds are inclusive. A password already refused for its length causes no request, and
    // its isBreached stays false.
    if (password.size() >= kMinLength && password.size() <= kMaxLength) {
        try {
            result.isBreached = co_await isPasswordBreached(password);
        } catch (const std::exception&) {
            result.isBreached = false; // an unreachable service accepts on length alone
            result.breachUnchecked = true;
        }
        if (result.isBreached) {
            result.errors << QStringLiteral("This password has been found in data breaches. Please "
                                            "choose a different password.");
        }
    }
    result.strength = calculateStrength(password);
    result.suggestions = suggestions(password, result.strength);
    // Must come after all errors are added. Strength is left out on purpose of validity: 14
    // accented letters score 14 / 4 = 3, rate weak, and still pass if not found breached.
    result.isValid = result.errors.isEmpty();
    co_return result;
}

Task<bool> PasswordValidationService::isPasswordBreached(QString password)
{
    // Upper case matters, since the suffix is later searched for in the response text
    // case-sensitively.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    if (const auto cached = m_cache.find(hash); cached != m_cache.end()) {
        co_return cached->second;
    }
    // SHA-1 gives 40 hex digits: 5 go into the URL and the other 35 stay here for the comparison.
    const QString prefix = hash.left(5);
    const QByteArray suffix = hash.mid(5).toLatin1();
    HttpResponse response;
    try {
        if (m_baseUrl.isEmpty()) {
            // Thrown inside the try so that a missing address surfaces as the same
            // NetworkException as a failed request.
            throw StateError(QStringLiteral("No breach range service is set"));
        }
        QString base = m_baseUrl;
        // Avoids a double slash, as "/range/" brings its own; a single trailing slash is removed.
        if (base.endsWith(QLatin1Char('/'))) {
            base.chop(1);
        }
        HttpRequest request;
        request.url = QUrl(base + QStringLiteral("/range/") + prefix);
        request.setHeader("User-Agent", "Velmora-App");
        request.setHeader("Add-Padding", "true");
        // Counted before sending, so failed and timed-out requests are included, while cache hits
        // and a missing address are not.
        ++m_requests;
        response = co_await withTimeout(
            m_http->send(std::move(request)), std::chrono::milliseconds(10000), [] {
                return std::make_exception_ptr(
                    TimeoutError(QStringLiteral("breach check timed out")));
            });
    } catch (const std::exception& e) {
        throw NetworkException(QStringLiteral("Failed to check password breach status"),
            { .cause = ErrorCause::of(e), .operation = QStringLiteral("hibp_check") });
    }
    // Outside the try, so this exception keeps its status code instead of being wrapped as a
    // cause.
    if (response.statusCode != 200) {
        throw NetworkException(
            QStringLiteral("HIBP API returned status %1").arg(response.statusCode),
            { .statusCode = response.statusCode });
    }
    const bool breached = response.body.contains(suffix);
    // Reached after a 200 answer alone; a failure leaves no entry, and the next call for the same
    // password asks again.
    m_cache[hash] = breached;
    co_return breached;
}

PasswordStrength PasswordValidationService::calculateStrength(const QString& password)
{
    // One point per four full UTF-16 units, plus one per character class and three for a
    // passphrase. "blue-kite-river-stone" has 21 units: 5, plus 1 for lower case, 1 for the hyphen
    // and 3 for four long pieces, makes 10, which is strong.
    int64_t score = password.size() / 4;
    score += hasLower(password) ? 1 : 0;
    score += hasUpper(password) ? 1 : 0;
    score += hasDigit(password) ? 1 : 0;
    score += hasSpecial(password) ? 1 : 0;
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_]+"));
    int longPieces = 0;
    for (const QString& piece : password.split(separators)) {
        // Pieces of one or two units do not count, nor do the empty ones a leading or trailing
        // separator produces. The bonus needs at least four longer pieces.
        longPieces += piece.size() > 2 ? 1 : 0;
    }
    if (longPieces > 3) {
        score += 3;
    }
    if (score < 4) {
        return PasswordStrength::weak;
    }
    if (score < 7) {
        return PasswordStrength::fair;
    }
    return score < 10 ? PasswordStrength::good : PasswordStrength::strong;
}

QStringList PasswordValidationService::suggestions(
    const QString& password, PasswordStrength strength)
{
    QStringList hints;
    if (password.size() < kMinLength) {
        hints << QStringLiteral("Add %1 more characters").arg(kMinLength - password.size());
    }
    // A good rating ends the hints here, but a length hint already added stays: 13 units with all
    // four classes score 3 + 4 = 7, which is good yet one short.
    if (strength == PasswordStrength::good || strength == PasswordStrength::strong) {
        return hints;
    }
    if (!hasLower(password)) {
        hints << QStringLiteral("Add lowercase letters");
    }
    if (!hasUpper(password)) {
        hints << QStringLiteral("Add uppercase letters");
    }
    if (!hasDigit(password)) {
        hints << QStringLiteral("Add numbers");
    }
    if (!hasSpecial(password)) {
        hints << QStringLiteral("Add special characters");
    }
    if (password.size() < 20) {
        hints << QStringLiteral("Consider using a passphrase like \"blue-kite-river-stone\"");
    }
    return hints;
}

} // namespace velmora
