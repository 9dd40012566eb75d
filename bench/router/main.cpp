// 10,000 mixed app-link texts and router locations, read three ways: a bare QUrl of the trimmed
// texts (the baseline), the app-link parser, and full route resolution (the global redirect,
// the first match over the route table and the route's argument parsing). Prints:
//   ratio app_link_parse_vs_qurl <x>
//   ratio route_resolve_vs_qurl <x>
//   ms qurl_10000 <ms>

#include "../support/median_time.h"
#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/text.h"
#include "presentation/routing/route_table.h"

#include <QStringList>
#include <QUrl>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int kTexts = 10000;
constexpr int kRuns = 31;

QStringList mixedTexts()
{
    const QString web = QStringLiteral("https://") + AppLinkUrls::webDomain();
    QStringList texts;
    texts.reserve(kTexts);
    for (int i = 0; texts.size() < kTexts; ++i) {
        const QString id = QStringLiteral("id%1x%2").arg(i).arg(i * 7919 % 1000);
        switch (i % 20) {
        case 0:
            texts << QStringLiteral("velmora://join?t=") + id + QStringLiteral("#dG9rZW4tYjY0");
            break;
        case 1:
            texts << web + QStringLiteral("/s/") + id + QStringLiteral("#a2V5LWI2NF8tPQ==");
            break;
        case 2:
            texts << web + QStringLiteral("/c/") + id;
            break;
        case 3:
            texts << QStringLiteral("  ") + web + QStringLiteral("/u/") + id + QStringLiteral(" ");
            break;
        case 4:
            texts << web + QStringLiteral("/open?data=eJzLSM3JyVcozy_KSQEAGgQEXQ") + id;
            break;
        case 5:
            texts << QStringLiteral("velmora://auth/callback?code=") + id;
            break;
        case 6:
            texts << QStringLiteral("/strategy-editor?id=") + id
                    + QStringLiteral("&return=%2Fcoach");
            break;
        case 7:
            texts << QStringLiteral("/strategy-browser?tab=templates");
            break;
        case 8:
            texts << QStringLiteral("/training-plans/") + id;
            break;
        case 9:
            texts << QStringLiteral("/study/") + id + QStringLiteral("?session=2");
            break;
        case 10:
            texts << QStringLiteral("/team/strategies");
            break;
        case 11:
            texts << QStringLiteral("/community/post/") + id;
            break;
        case 12:
            texts << QStringLiteral("/coach");
            break;
        case 13:
            texts << QStringLiteral("/help?tab=tutorial");
            break;
        case 14:
            texts << QStringLiteral("/join?t=") + id;
            break;
        case 15:
            texts << QStringLiteral("/planner?date=2026-03-14");
            break;
        case 16:
            texts << QStringLiteral("/quick-reaction?sport=soccer");
            break;
        case 17:
            texts << QStringLiteral("/unknown/place/") + id;
            break;
        case 18:
            texts << web + QStringLiteral("/open?s=") + id + QStringLiteral("#a2V5");
            break;
        default:
            texts << QStringLiteral("/settings");
            break;
        }
    }
    return texts;
}

volatile std::size_t g_sink = 0;

// One warm-up round, then the median of the measured ones.
template<typename Work> double medianMs(Work&& run)
{
    run();
    return velmora::bench::medianMilliseconds(kRuns, run);
}

// Redirect (at most five times), first match and argument parsing, as the router does it.
std::size_t resolve(
    const QString& text, const routing::RedirectState& state, const routing::RouteContext& context)
{
    const bool trim = !text.isEmpty()
        && (isTrimWhitespace(text.front().unicode()) || isTrimWhitespace(text.back().unicode()));
    routing::RouteLocation location = routing::RouteLocation::parse(trim ? trimText(text) : text);
    for (int hops = 0; hops < 5; ++hops) {
        const std::optional<QString> to = routing::globalRedirect(location, state);
        if (!to)
            break;
        location = routing::RouteLocation::parse(*to);
    }
    const auto found = routing::findRoute(location);
    if (!found)
        return 0;
    if (!found->first->arguments)
        return 1;
    return found->first->arguments(found->second, context).values.size() + 1;
}

} // namespace

int main()
{
    const QStringList texts = mixedTexts();
    QStringList trimmed;
    for (const QString& text : texts)
        trimmed << trimText(text);
    routing::RedirectState state;
    state.signIn = routing::SignInFlags {};
    state.roleSettled = true;
    state.hasRole = true;
    routing::RouteContext context;
    context.takeSecret = [](const QString&) { return std::optional<QString>(); };

    const auto bare = [&trimmed] {
        std::size_t valid = 0;
        for (const QString& text : trimmed)
            valid += QUrl(text).isValid() ? 1 : 0;
        g_sink = g_sink + valid;
    };
    const auto parse = [&texts] {
        std::size_t kinds = 0;
        for (const QString& text : texts) {
            if (const auto link = AppLinkParser::tryParse(text))
                kinds += std::size_t(link->kind());
        }
        g_sink = g_sink + kinds;
    };
    const auto route = [&] {
        std::size_t found = 0;
        for (const QString& text : texts)
            found += resolve(text, state, context);
        g_sink = g_sink + found;
    };
    // Each ratio from rounds in which the reading and its baseline take turns, so that both see
    // the same state of the machine (clock, caches, other load).
    std::printf(
        "ratio app_link_parse_vs_qurl %.3f\n", velmora::bench::pairedRatio(kRuns, parse, bare));
    std::printf(
        "ratio route_resolve_vs_qurl %.3f\n", velmora::bench::pairedRatio(kRuns, route, bare));
    std::printf("ms qurl_10000 %.3f\n", medianMs(bare));
    return 0;
}
