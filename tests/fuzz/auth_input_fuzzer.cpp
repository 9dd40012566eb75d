// Arbitrary text through what the authentication pages read from outside: failure texts of the
// backend into the banner's sentence, the wait a refusal asks for, the address and handle
// rules, the handle made from a display name, and the pages' route arguments. None may crash;
// a suggested handle that is not empty keeps to the handle alphabet and to 30 characters.

#include "core/errors/auth_exceptions.h"
#include "core/utils/handle_utils.h"
#include "presentation/routing/route_location.h"
#include "presentation/routing/route_table.h"
#include "presentation/screens/auth/email_verification_screen.h"
#include "presentation/widgets/auth/auth_fields.h"

#include <QStringDecoder>

#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)AuthErrorBanner::mapErrorToMessage(
        std::make_exception_ptr(AuthenticationException(text)));
    (void)AuthErrorBanner::mapErrorToMessage(text);
    if (const auto wait = EmailVerificationScreen::parseRateLimitSeconds(text); wait && *wait < 0)
        std::abort();
    (void)EmailField::validateEmail(text);
    (void)EmailField::validateDeliverable(text);
    (void)HandleUtils::isValidFormat(text);
    (void)HandleUtils::isReserved(text);
    const QString suggestion = HandleUtils::suggestFromDisplayName(text);
    if (suggestion.size() > 30)
        std::abort();
    for (const QChar c : suggestion) {
        if (!(c.unicode() == '_' || (c.unicode() >= 'a' && c.unicode() <= 'z')
                || (c.unicode() >= '0' && c.unicode() <= '9')))
            std::abort();
    }
    for (const char* route :
        { "/auth?tab=", "/auth/verify-email?email=", "/auth/recovery-codes?regenerate=",
            "/auth/reset-password?email=", "/auth/biometric-setup?return=" }) {
        const auto location = routing::RouteLocation::parse(
            QString::fromLatin1(route) + routing::encodeComponent(text));
        if (const auto found = routing::findRoute(location); found && found->first->arguments) {
            routing::RouteContext context;
            context.takeSecret = [](const QString&) { return std::optional<QString>(); };
            (void)found->first->arguments(found->second, context);
        }
    }
    return 0;
}
