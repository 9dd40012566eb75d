// Fuzzed texts through the app-link parser and route resolution: no crash, the built URLs of a
// parsed shareable link parse back to it when its fields are URL-safe, no location the router
// would show holds a fragment, and an id encoded into a path comes back whole.

#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "presentation/routing/route_table.h"

#include <QRegularExpression>

#include <cstdlib>

using namespace velmora;

namespace {

bool urlSafe(const QString& text)
{
    static const QRegularExpression safe(QStringLiteral("\\A[A-Za-z0-9_-]+\\z"));
    return safe.match(text).hasMatch();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<AppLink> link = AppLinkParser::tryParse(text)) {
        (void)link->toString();
        const bool safe = urlSafe(link->postId()) || urlSafe(link->dataB64())
            || (urlSafe(link->shareId()) && (link->keyB64().isEmpty() || urlSafe(link->keyB64())))
            || (urlSafe(link->teamId())
                && (link->tokenB64().isEmpty() || urlSafe(link->tokenB64())));
        if (safe) {
            if (const std::optional<QString> url = AppLinkUrls::httpsUrl(*link))
                check(AppLinkParser::tryParse(*url) == *link);
        }
    }

    routing::RouteLocation location = routing::RouteLocation::parse(text);
    routing::RedirectState state;
    state.signIn = routing::SignInFlags {};
    state.roleSettled = true;
    state.hasRole = (size & 1) != 0;
    for (int hops = 0; hops < 5; ++hops) {
        const std::optional<QString> to = routing::globalRedirect(location, state);
        if (!to)
            break;
        check(!to->contains(QLatin1Char('#')));
        location = routing::RouteLocation::parse(*to);
    }
    check(!location.withoutFragment().contains(QLatin1Char('#')));
    if (const auto found = routing::findRoute(location); found && found->first->arguments) {
        routing::RouteContext context;
        context.takeSecret = [](const QString&) { return std::optional<QString>(); };
        (void)found->first->arguments(found->second, context);
    }

    // The same text as an id: it survives a trip through a path segment.
    const auto post = routing::findRoute(routing::RouteLocation::parse(
        QStringLiteral("/community/post/") + routing::encodeComponent(text)));
    if (!text.isEmpty()) {
        check(post.has_value());
        check(post->second.pathParameter(QStringLiteral("postId")) == text);
    }
    return 0;
}
