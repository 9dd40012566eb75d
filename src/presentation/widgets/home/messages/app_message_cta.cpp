/*
 * Decides where a message's link leads and opens it. openAppMessageCta() trims the link, reports
 * it, then sends a path starting with a slash to the router and an https address to the outside.
 */
#include "presentation/widgets/home/messages/app_message_cta.h"

#include "core/text.h"
#include "domain/analytics/analytics_events.h"
#include "i18n/locale_settings.h"
#include "presentation/routing/app_router.h"

#include <QDesktopServices>

#include <array>

namespace velmora {

namespace {

// The top-level prefixes the router's global redirect knows.
constexpr std::array<const char*, 30> knownPrefixes
    = { "/init", "/activity-selection", "/deeplink-import", "/", "/coach", "/player", "/main-menu",
          "/strategy-editor", "/strategy-browser", "/template-gallery", "/settings", "/help",
          "/help-centre", "/auth", "/community", "/quick-reaction", "/shares", "/s", "/c", "/u",
          "/team", "/join", "/training-plans", "/planner", "/study", "/exercises", "/devices",
          "/achievements", "/leaderboard", "/recently-deleted" };

} // namespace

QString appMessageLanguage()
{
    return i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
}

std::optional<QUrl> httpsUriOf(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https")
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isKnownAppPath(const QString& text)
{
    if (!text.startsWith(u'/'))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    QString segment;
    if (url.isValid()) {
        // Just the first segment counts: "/team/42?tab=1" is looked up as "/team" and matches, but
        // "/teams" doesn't, as whole segments are compared.
        const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty() && url.path().startsWith(u'/') && !url.path().startsWith(u"//"))
            segment = segments.front();
    }
    const QString prefix = QStringLiteral("/") + segment;
    for (const char* known : knownPrefixes)
        if (prefix == QLatin1String(known))
            return true;
    return false;
}

void openAppMessageCta(
    const AppMessage& message, const AppMessageCtaTargets& targets, const AnalyticsReport& report)
{
    const QString target = trimText(message.ctaUrl.value_or(QString()));
    if (target.isEmpty())
        return;
    // Reported for any link that isn't blank, before it is known whether it opens.
    sendAnalytics(report,
        analytics::AppMessageCtaOpened(message.slug, AppMessageKinds::nameOf(kindOf(message))));
    if (target.startsWith(u'/')) {
        if (isKnownAppPath(target) && targets.router)
            targets.router->push(target).then([](const auto& done) { (void)done.error(); });
        // A path ends here even when it is unknown or there is no router, so it isn't tried as a
        // web address.
        return;
    }
    if (const auto url = httpsUriOf(target)) {
        // A handler given by the caller takes precedence over the desktop's browser.
        if (targets.openExternal)
            targets.openExternal(*url);
        else
            QDesktopServices::openUrl(*url);
    }
}

} // namespace velmora
