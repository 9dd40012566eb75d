/*
 * Checks, mostly as tables of rows, how a location text becomes a screen. RouteLocation::parse
 * splits the text, globalRedirect may answer with another location, and findRoute matches it to a
 * table entry that then builds the screen's arguments. The redirect tests pass the sign-in and
 * role state in by value, while the route tests go through resolveText, which flattens a match to
 * one comparable line. Secrets from links reach the arguments through the process-wide
 * LinkSecretVault, so the test that deposits some clears the vault before it starts.
 */
#include "core/links/link_secret_vault.h"
#include "data/models/strategy.h"
#include "presentation/routing/route_table.h"

#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace velmora {

using namespace routing;

namespace {

// One call of globalRedirect and its answer. An empty `signIn` passes no flags at all, which
// differs from `plain`, where flags are present but none is set. An empty `expected` means the
// location is kept.
struct RedirectCase {
    const char* location;
    std::optional<SignInFlags> signIn;
    bool roleSettled;
    bool hasRole;
    std::optional<QString> expected;
};

// The flags are filled by position: the first leads to "/auth/new-password", the second to
// "/auth/recovery-codes" and the third to "/auth/handle-setup". Reordering the members of
// SignInFlags would still compile, but would swap the meaning of the rows below.
const SignInFlags plain {};
const SignInFlags recovery { true, false, false };
const SignInFlags needsCodes { false, true, false };
const SignInFlags needsHandle { false, false, true };

TEST(GlobalRedirect, EdgeCasesRowByRow)
{
    // An empty optional, so a row marked `stay` passes only if globalRedirect returns no location,
    // not even the same one again.
    const std::optional<QString> stay;
    // The return value is encoded as one component, so "/settings?x=1" becomes
    // "%2Fsettings%3Fx%3D1" and its own "?" and "=" cannot be read as part of the outer query. A
    // "/callback" counts as the authentication callback only with its query and with no host or
    // the host "auth": the host "other" and the bare path both end at "/init". Known paths match
    // by whole segments, so "/sharesx" is unknown.
    const RedirectCase cases[] = {
        // No stored role: landing paths and short post links are shown, the rest go to "/".
        { "/community/post/p1", std::nullopt, true, false, stay },
        { "/c/p1", std::nullopt, true, false, stay },
        { "/strategy-browser", std::nullopt, true, false, QStringLiteral("/") },
        { "/join?t=abc", std::nullopt, true, false, stay },
        { "/s/share1", std::nullopt, true, false, stay },
        { "/activity-selection", std::nullopt, true, false, stay },
        { "/init", std::nullopt, true, false, stay },
        // The role still loading: the role rule does nothing.
        { "/strategy-browser", std::nullopt, false, false, stay },
        { "/settings", plain, true, true, stay },
        // Recovery codes: the location travels as the return value, its query kept (a join's
        // team id) and its fragment never.
        { "/settings?x=1", needsCodes, true, true,
            QStringLiteral("/auth/recovery-codes?return=%2Fsettings%3Fx%3D1") },
        { "/join?t=abc#tok", needsCodes, true, true,
            QStringLiteral("/auth/recovery-codes?return=%2Fjoin%3Ft%3Dabc") },
        { "/join?t=abc", needsHandle, true, true,
            QStringLiteral("/auth/handle-setup?return=%2Fjoin%3Ft%3Dabc") },
        { "/auth/handle-setup", needsCodes, true, true, stay },
        { "/init", needsCodes, true, true, stay },
        { "/team", needsHandle, true, true, QStringLiteral("/auth/handle-setup?return=%2Fteam") },
        // Password recovery wins over everything, "/init" included.
        { "/init", recovery, true, true, QStringLiteral("/auth/new-password") },
        { "/settings", recovery, false, false, QStringLiteral("/auth/new-password") },
        { "/auth/new-password", recovery, true, true, stay },
        // The authentication callback.
        { "/callback?code=1", std::nullopt, true, true, QStringLiteral("/auth?return=%2F") },
        { "velmora://auth/callback?code=1", std::nullopt, true, true,
            QStringLiteral("/auth?return=%2F") },
        { "velmora://other/callback?code=1", std::nullopt, true, true, QStringLiteral("/init") },
        { "/callback", std::nullopt, true, true, QStringLiteral("/init") },
        // Data links.
        { "/open?data=AAAA", std::nullopt, true, true, QStringLiteral("/init") },
        { "/?data=AAAA", std::nullopt, true, true, QStringLiteral("/init") },
        { "/open", std::nullopt, true, true, QStringLiteral("/init") },
        // Top-level paths.
        { "/main-menu", std::nullopt, true, true, stay },
        { "/u/someone", std::nullopt, true, true, stay },
        { "/shared/x", std::nullopt, true, true, QStringLiteral("/init") },
        { "/sharesx", std::nullopt, true, true, QStringLiteral("/init") },
        { "/nowhere", std::nullopt, true, true, QStringLiteral("/init") },
        { "", std::nullopt, true, true, QStringLiteral("/init") },
    };
    // The rows share no state, so they can be added or moved freely within the table.
    for (const RedirectCase& row : cases) {
        const auto got = globalRedirect(RouteLocation::parse(QString::fromUtf8(row.location)),
            { row.signIn, row.roleSettled, row.hasRole });
        // A failure does not stop the loop, and the location is printed to tell which row it was.
        EXPECT_EQ(got, row.expected) << row.location;
    }
}

// Calls the role rule directly, on a path that it does not exempt. The second argument says
// whether a role must still be chosen: false gives no redirect, true sends "/settings" to "/".
TEST(GlobalRedirect, RoleRuleWithoutNeedLetsAllThrough)
{
    EXPECT_EQ(roleSelectionRedirect(QStringLiteral("/settings"), false), std::nullopt);
    EXPECT_EQ(roleSelectionRedirect(QStringLiteral("/settings"), true), QStringLiteral("/"));
}

// A location with the route name and arguments it should give. A null `arguments` marks rows that
// have no argument text, the redirecting and the unmatched ones, while "" marks a route that was
// matched but takes no arguments. `player` comes last with a default, so that most rows can leave
// it out.
struct RouteCase {
    const char* location;
    const char* name;
    const char* arguments;
    bool player = false;
};

QString resolveText(const QString& location, bool player, std::any extra = {})
{
    RouteContext context;
    context.requiredRoleIsPlayer = player;
    context.extra = std::move(extra);
    // Both readers work on the process-wide vault, so what a test deposits there is seen here.
    // They differ in what they leave behind: taking removes the entry, reading keeps it. The
    // route's own argument builder picks which one it calls.
    context.takeSecret
        = [](const QString& key) { return LinkSecretVault::instance().takeKey(key); };
    context.readSecret
        = [](const QString& key) { return LinkSecretVault::instance().readKey(key); };
    const auto found = findRoute(RouteLocation::parse(location));
    if (!found)
        return QStringLiteral("<none>");
    // A redirecting entry is reported by its target, before `arguments` is called on it.
    if (!found->first->redirectTo.isEmpty())
        return found->first->name + QStringLiteral(" -> ") + found->first->redirectTo;
    // The argument text has one argument per line. Joining the lines with "; " lets a row state
    // the whole list in one string, so a renamed, added or reordered argument fails the row.
    return found->first->name + QStringLiteral(" | ")
        + found->first->arguments(found->second, context)
              .text()
              .replace(QLatin1Char('\n'), QStringLiteral("; "));
}

TEST(RouteTable, LocationsRowByRow)
{
    // Tab indexes depend on the role: "team" is 2 for a coach but 1 for a player, and "templates"
    // is 1 for a coach but falls back to 0 for a player, just as an unknown tab does. Values that
    // cannot be read become the default or none, as with "tab=two" and "date=tomorrow".
    // "/training-plans/edit" must win over the pattern that reads "p9" as a plan id. "/main-menu"
    // has no entry here although the redirect rule lets it pass.
    const RouteCase cases[] = {
        { "/init", "initialization", "" },
        { "/", "role-selection", "" },
        { "/coach?tour=welcome", "coach-welcome", "startWelcomeTour: true" },
        { "/coach", "coach-welcome", "startWelcomeTour: false" },
        { "/help", "help",
            "initialTab: \"community\"; activityId: none; entry: none; origin: none" },
        { "/help?tab=library&activity=rugby&from=playbook", "help",
            "initialTab: \"library\"; activityId: \"rugby\"; entry: none; origin: \"playbook\"" },
        { "/help?tab=bogus&from=elsewhere", "help",
            "initialTab: \"community\"; activityId: none; entry: none; origin: none" },
        { "/strategy-browser?tab=templates", "strategy-browser", "initialTabIndex: 1" },
        { "/strategy-browser?tab=templates", "strategy-browser", "initialTabIndex: 0", true },
        { "/strategy-browser?tab=team", "strategy-browser", "initialTabIndex: 2" },
        { "/strategy-browser?tab=team", "strategy-browser", "initialTabIndex: 1", true },
        { "/strategy-browser?tab=x", "strategy-browser", "initialTabIndex: 0" },
        { "/recently-deleted?tab=2", "recently-deleted", "initialTab: 2" },
        { "/recently-deleted?tab=two", "recently-deleted", "initialTab: 0" },
        { "/recently-deleted", "recently-deleted", "initialTab: 0" },
        { "/strategy-editor/s1?teamId=t1", "strategy-editor-with-id",
            "strategyId: \"s1\"; returnLocation: none; teamStrategyId: none; teamId: \"t1\"; "
            "presetId: none; readOnly: true",
            true },
        { "/auth", "auth", "initialTab: \"sign-in\"; returnLocation: none; email: none" },
        { "/auth/recovery-codes?return=%2Fsettings&regenerate=true", "recovery-codes",
            "returnLocation: \"/settings\"; regenerate: true" },
        { "/quick-reaction", "quick-reaction",
            "name: \"⚡ Quick Reaction\"; activityId: \"rugby\"; quickReaction: true; event: none; "
            "readOnly: false; halfField: false; sandbox: false" },
        { "/training-plans?filter=published", "training-plans", "statusFilter: \"published\"" },
        { "/training-plans?filter=Published", "training-plans", "statusFilter: none" },
        { "/training-plans/edit?id=p1&date=2026-03-01T10:00:00", "training-plan-edit",
            "planId: \"p1\"; copyFromPlanId: none; date: \"2026-03-01T10:00:00.000\"" },
        { "/training-plans/edit?date=tomorrow", "training-plan-edit",
            "planId: none; copyFromPlanId: none; date: none" },
        { "/training-plans/p9", "training-plan-detail", "planId: \"p9\"" },
        { "/planner/edit?copy=p2", "planner-edit",
            "planId: none; copyFromPlanId: \"p2\"; date: none" },
        { "/exercises/p1", "exercise-session", "planId: \"p1\"; source: \"home\"" },
        { "/exercises/p1?from=planDetail", "exercise-session",
            "planId: \"p1\"; source: \"planDetail\"" },
        { "/team/analytics/strategy/s4", "strategy-detail-analytics", "strategyId: \"s4\"" },
        { "/devices/waiting/r1", "device-auth-waiting", "requestId: \"r1\"" },
        { "/join?t=team1#tok", "team-join", "teamId: \"team1\"; inviteToken: \"tok\"" },
        { "/join", "team-join", "teamId: \"\"; inviteToken: \"\"" },
        { "/s/sh1#key", "received-share", "shareId: \"sh1\"; linkKey: \"key\"" },
        { "/template-gallery", "template-gallery -> /strategy-browser?tab=templates", nullptr },
        { "/template-gallery/abc", "template-gallery-with-id -> /strategy-browser?tab=templates",
            nullptr },
        { "/main-menu", "<none>", nullptr },
        { "/settings/", "<none>", nullptr },
    };
    // The expected line is put together in the same form that resolveText returns.
    for (const RouteCase& row : cases) {
        QString expected = QString::fromUtf8(row.name);
        if (row.arguments)
            expected += QStringLiteral(" | ") + QString::fromUtf8(row.arguments);
        EXPECT_EQ(resolveText(QString::fromUtf8(row.location), row.player), expected)
            << row.location;
    }
}

// Covers the object passed along with a navigation: the editor looks for a play in it, the import
// screen for a text.
TEST(RouteTable, EditorPreviewOfAPassedPlayAndImportText)
{
    // A type the routes know nothing about. It fills the std::any, so the case differs from an
    // empty one: something was passed, but not a play.
    struct NotAPlay {
        int id;
    };
    // The play's id "shared" differs from the "x" in the location, so the checks can tell which of
    // the two was used.
    const QString preview = resolveText(QStringLiteral("/strategy-editor?id=x"), false,
        Strategy().copyWith({ .id = QStringLiteral("shared") }));
    // Only the start is compared, because the rest of the line is the text of the play itself.
    EXPECT_TRUE(
        preview.startsWith(QStringLiteral("strategy-editor | preview: true; readOnly: true")))
        << preview.toStdString();
    EXPECT_TRUE(preview.contains(QStringLiteral("shared"))) << "the play travels with it";
    // Any other extra is no play: the location's own arguments stand.
    EXPECT_TRUE(resolveText(QStringLiteral("/strategy-editor?id=x"), false, NotAPlay { 1 })
                    .contains(QStringLiteral("strategyId: \"x\"")));
    // With nothing passed, the id comes from the query and the arguments that the location does
    // not give read "none".
    EXPECT_TRUE(
        resolveText(QStringLiteral("/strategy-editor?id=x&halfField=true"), false)
            .contains(QStringLiteral("strategyId: \"x\"; templateId: none; name: none; activityId: "
                                     "none; returnLocation: none; halfField: true")));
    // The raw link travels as the passed object and not in the location, so it needs no encoding.
    // Without it the route still resolves, with no link.
    EXPECT_EQ(resolveText(QStringLiteral("/deeplink-import"), false,
                  QStringLiteral("velmora://open?data=A")),
        QStringLiteral("deeplink-import | rawLink: \"velmora://open?data=A\""));
    EXPECT_EQ(resolveText(QStringLiteral("/deeplink-import"), false),
        QStringLiteral("deeplink-import | rawLink: none"));
}

// The view is read-only if the account is a player's or if the opener asks for it. Neither side
// can lift what the other has set.
TEST(RouteTable, ATeamPlayersOpeningOfAPlayIsAPlayerView)
{
    const QString location
        = QStringLiteral("/strategy-editor/teamcopy_s1?teamStrategyId=r1&teamId=t1");
    const QString prefix = QStringLiteral("strategy-editor-with-id | strategyId: \"teamcopy_s1\"; "
                                          "returnLocation: none; teamStrategyId: \"r1\"; "
                                          "teamId: \"t1\"; presetId: none; readOnly: ");
    // The last row is the one that matters most: a player's account with "readOnly" false still
    // gets "true". The third shows that for a coach a missing map means the same as false.
    const struct {
        bool accountPlayer;
        std::any extra;
        const char* readOnly;
    } cases[] = {
        { false, QVariantMap { { QStringLiteral("readOnly"), true } }, "true" },
        { false, QVariantMap { { QStringLiteral("readOnly"), false } }, "false" },
        { false, std::any {}, "false" },
        { true, QVariantMap { { QStringLiteral("readOnly"), false } }, "true" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            resolveText(location, c.accountPlayer, c.extra), prefix + QLatin1String(c.readOnly));
}

// A share key is taken once; an invite token is read by every build of its route (a sign-up on
// the way builds it again) until the join screen forgets it.
TEST(RouteTable, VaultEntryIsTakenOnceAndAnInviteTokenKeptForItsJoin)
{
    // The vault outlives a single test, so an entry left by an earlier one could answer the
    // lookups below.
    LinkSecretVault::instance().clearForTesting();
    // The deposit files the fragment "secret" under the path and query, "/join?t=team1", without
    // scheme and host. The locations resolved below carry no fragment, so the token can only come
    // from the vault.
    LinkSecretVault::instance().deposit(QUrl(QStringLiteral("velmora://x/join?t=team1#secret")));
    // Two builds in a row must both see the token. If the join route took it instead of reading
    // it, the second build would get an empty one.
    for (int build = 0; build < 2; ++build)
        EXPECT_EQ(resolveText(QStringLiteral("/join?t=team1"), false),
            QStringLiteral("team-join | teamId: \"team1\"; inviteToken: \"secret\""));
    // Forgetting is a separate step. After it the route still resolves, with an empty token.
    LinkSecretVault::instance().discardKey(QStringLiteral("/join?t=team1"));
    EXPECT_EQ(resolveText(QStringLiteral("/join?t=team1"), false),
        QStringLiteral("team-join | teamId: \"team1\"; inviteToken: \"\""));
    LinkSecretVault::instance().deposit(QUrl(QStringLiteral("velmora://x/s/abc#k1")));
    // The key has to equal the location text that the route later looks up, or the deposit would
    // never be found.
    EXPECT_EQ(LinkSecretVault::keyFor(QUrl(QStringLiteral("velmora://x/s/abc#k1"))),
        QStringLiteral("/s/abc"));
    // The first build takes the key "k1" out of the vault, so the same location built again below
    // gets an empty link key.
    EXPECT_EQ(resolveText(QStringLiteral("/s/abc"), false),
        QStringLiteral("received-share | shareId: \"abc\"; linkKey: \"k1\""));
    EXPECT_EQ(resolveText(QStringLiteral("/s/abc"), false),
        QStringLiteral("received-share | shareId: \"abc\"; linkKey: \"\""));
    // A link without a fragment must leave no entry, not an empty one: the result is no value at
    // all.
    LinkSecretVault::instance().deposit(QUrl(QStringLiteral("velmora://x/s/abc")));
    EXPECT_EQ(LinkSecretVault::instance().takeKey(QStringLiteral("/s/abc")), std::nullopt);
}

// An id put into a location with encodeComponent must come back unchanged, both as a path segment
// and as a query value.
TEST(RouteTable, EncodedIdsResolveToTheSameRouteAndId)
{
    // Each id holds something that could be misread: "a/b" could become two segments, "a&b=c" two
    // query pairs, "a+b" could turn into "a b" in a query, and "%41" would come back as "A" if it
    // were decoded twice.
    const QString ids[] = { QStringLiteral("a/b"), QStringLiteral("a?b=c"), QStringLiteral("a#b"),
        QStringLiteral("a&b=c"), QStringLiteral("100%"), QStringLiteral("%41"),
        QStringLiteral("a b"), QStringLiteral("ü日本"), QStringLiteral("a+b") };
    for (const QString& id : ids) {
        const auto post = findRoute(
            RouteLocation::parse(QStringLiteral("/community/post/") + encodeComponent(id)));
        // Has to be fatal, since the lines below dereference the result.
        ASSERT_TRUE(post) << id.toStdString();
        EXPECT_EQ(post->first->name, QStringLiteral("community-post"));
        EXPECT_EQ(post->second.pathParameter(QStringLiteral("postId")), id);
        const RouteLocation join
            = RouteLocation::parse(QStringLiteral("/join?t=") + encodeComponent(id));
        // An "&" left bare in the id would give a second pair here, and a bare "#" would turn the
        // rest into a fragment, which the last check of the loop rules out.
        EXPECT_EQ(join.query().size(), 1) << id.toStdString();
        EXPECT_EQ(join.queryValue(QStringLiteral("t")), id);
        EXPECT_FALSE(join.fragment);
    }
}

TEST(RouteLocation, PartsRowByRow)
{
    // The parts expected from one text. A host, path or query that is absent is an empty string,
    // while `fragment` tells an absent one from an empty one.
    struct Case {
        const char* text;
        const char* host;
        const char* path;
        const char* query;
        std::optional<QString> fragment;
    };
    const Case cases[] = {
        { "velmora://Auth/callback?code=x#f", "auth", "/callback", "code=x", QStringLiteral("f") },
        { "velmora://join?t=1", "join", "", "t=1", std::nullopt },
        { "https://example.org", "example.org", "", "", std::nullopt },
        // A ":" after a "/", without "//" or first is no scheme.
        { "/a:b//c?x=1", "", "/a:b//c", "x=1", std::nullopt },
        { "a:b?c", "", "a:b", "c", std::nullopt },
        { "://x", "", "://x", "", std::nullopt },
        // The first "#" ends the query; a "?" after it belongs to the fragment.
        { "/p#frag?not=query", "", "/p", "", QStringLiteral("frag?not=query") },
        { "/p?a=1?b#", "", "/p", "a=1?b", QString() },
        { "/p?", "", "/p", "", std::nullopt },
    };
    for (const Case& row : cases) {
        const RouteLocation location = RouteLocation::parse(QString::fromUtf8(row.text));
        EXPECT_EQ(location.host, QString::fromUtf8(row.host)) << row.text;
        EXPECT_EQ(location.path, QString::fromUtf8(row.path)) << row.text;
        EXPECT_EQ(location.queryText, QString::fromUtf8(row.query)) << row.text;
        EXPECT_EQ(location.fragment, row.fragment) << row.text;
    }
}

TEST(RouteLocation, QueryKeysAndValuesRowByRow)
{
    // One query with the awkward forms together: an empty piece between "&&", a key without "=",
    // an encoded letter in a key ("na%6De" is "name"), "+" for a space, a repeated key, and a lone
    // "%" that stays as it is.
    const RouteLocation location = RouteLocation::parse(
        QStringLiteral("/x?a=1&&b=2&flag&na%6De=v&a+b=c+d&a=again&e=&p%=%41"));
    // The reader is a second way to the same values, and the loop holds both to the same answers.
    const QueryReader reader(location);
    // A key that is present without a value, such as "flag" or "e", gives an empty string. Only an
    // absent key gives no value, and "na" is absent because keys must match whole.
    const struct {
        const char* key;
        std::optional<QString> value;
    } cases[] = {
        { "a", QStringLiteral("1") }, // the first of two
        { "b", QStringLiteral("2") },
        { "flag", QString() },
        { "name", QStringLiteral("v") },
        { "a b", QStringLiteral("c d") },
        { "e", QString() },
        { "p%", QStringLiteral("A") },
        { "na", std::nullopt },
        { "missing", std::nullopt },
    };
    for (const auto& row : cases) {
        const QString key = QString::fromUtf8(row.key);
        EXPECT_EQ(location.queryValue(key), row.value) << row.key;
        EXPECT_EQ(reader.value(key), row.value) << row.key;
        // Presence must agree with the lookup, also for keys whose value is empty.
        EXPECT_EQ(location.hasQueryKey(key), row.value.has_value()) << row.key;
    }
    // The text has nine pieces between the "&" signs. The empty one is dropped and both "a" pairs
    // are kept, which leaves eight.
    EXPECT_EQ(location.query().size(), 8);
}

TEST(RouteTable, KnownTopLevelPathsMatchWholeEntries)
{
    // Pins the length of the list, so adding or removing a top-level path has to be followed here.
    EXPECT_EQ(knownTopLevelPaths().size(), 30u);
    EXPECT_TRUE(isKnownTopLevelPath(QStringLiteral("/s")));
    // Only the first segment counts: "/s/x" is known through "/s", while "/sx" is a different
    // segment and "/x/y" starts with an unknown one.
    EXPECT_TRUE(isKnownTopLevelPath(QStringLiteral("/s/x")));
    EXPECT_FALSE(isKnownTopLevelPath(QStringLiteral("/sx")));
    EXPECT_FALSE(isKnownTopLevelPath(QStringLiteral("/x/y")));
    EXPECT_TRUE(isKnownTopLevelPath(QStringLiteral("/")));
}

} // namespace

} // namespace velmora
