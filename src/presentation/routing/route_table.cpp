/*
 * Decides which screen a location opens and with which arguments. globalRedirect looks at the
 * location and the account state and may name another location to go to; findRoute looks the path
 * up in the fixed table from buildTable and returns the row with its decoded path parameters. The
 * row's builder function then turns that match and the RouteContext into named ScreenArguments.
 * The table, the lookup index and the list of top-level paths are constant, and the order of the
 * table's rows decides between patterns that fit the same path.
 */
#include "presentation/routing/route_table.h"

#include "data/models/strategy.h"

#include "core/date_time.h"

#include <nlohmann/json.hpp>

#include <QVariantMap>

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace velmora::routing {

// A name that is not there gives an invalid QVariant, the same as an argument stored without a
// value, so a reader cannot tell the two apart.
QVariant ScreenArguments::value(const QString& name) const
{
    for (const auto& argument : values) {
        if (argument.name == name)
            return argument.value;
    }
    return {};
}

QString ScreenArguments::text() const
{
    QStringList lines;
    for (const auto& [name, value] : values) {
        QString shown;
        if (!value.isValid())
            shown = QStringLiteral("none");
        else if (value.typeId() == QMetaType::Bool)
            shown = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            shown = QLatin1Char('"') + value.toString() + QLatin1Char('"');
        // Whole numbers replace the quoted form made above: an index of 2 shows as 2, while the
        // text "2" keeps its quotes.
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            shown = value.toString();
        lines.append(name + QStringLiteral(": ") + shown);
    }
    return lines.join(QLatin1Char('\n'));
}

// A name the pattern does not have gives an empty text and no error, so a builder must spell the
// parameter just as the table's pattern does.
QString RouteMatch::pathParameter(const QString& name) const
{
    for (const auto& [key, value] : pathParameters) {
        if (key == name)
            return value;
    }
    return {};
}

namespace {

using Arguments = ScreenArguments;

// Keeps "missing" and "empty" apart: "?return=" gives a valid QVariant holding an empty text, and
// a location without the key gives an invalid one.
QVariant query(const QueryReader& q, const QString& key)
{
    auto value = q.value(key);
    return value ? QVariant(std::move(*value)) : QVariant();
}

// The fallback stands in only for a missing key. With "?tab=" the result is an empty text, not the
// fallback.
QVariant queryOr(const QueryReader& q, const QString& key, const QString& fallback)
{
    return q.value(key).value_or(fallback);
}

// The comparison is exact and case-sensitive, so for "true" neither "TRUE" nor "1" counts, and a
// missing key is false.
bool queryIs(const QueryReader& q, const QString& key, QLatin1String wanted)
{
    const auto value = q.value(key);
    return value && *value == wanted;
}

// A query value among `names`, else `fallback` (none when empty).
QVariant queryAmong(const QueryReader& q, const QString& key, std::initializer_list<QString> names,
    const QString& fallback = {})
{
    // A missing key equals none of the names and so ends at the fallback, just like an unknown
    // value.
    const auto value = q.value(key);
    for (const QString& name : names) {
        if (value == name)
            return name;
    }
    return fallback.isEmpty() ? QVariant() : QVariant(fallback);
}

// A date that does not parse is treated like a missing one. A good one is written out again from
// the parsed value, so the screen gets one format whatever the location's spelling was.
QVariant queryDate(const QueryReader& q, const QString& key)
{
    const auto value = q.value(key);
    if (!value)
        return {};
    const auto parsed = DateTime::tryParse(*value);
    return parsed ? QVariant(parsed->toIso8601()) : QVariant();
}

// The secret of a join or received-share location: its fragment, else the vault's entry (taken
// once, or only read when `keep`).
QString secretOf(const RouteMatch& match, const RouteContext& context, bool keep = false)
{
    // An empty fragment, as left by a bare "#", does not count as a secret, and the lookup goes on
    // to the vault.
    if (match.location.fragment && !match.location.fragment->isEmpty())
        return *match.location.fragment;
    // Either function may be unset in the context; calling an empty std::function would throw, so
    // that case gives an empty text.
    const auto& reading = keep ? context.readSecret : context.takeSecret;
    if (!reading)
        return {};
    // The entry is looked up by path and query, for example "/join?t=5", so it must have been
    // stored under exactly that text. A changed query order would miss it.
    return reading(match.location.withoutFragment()).value_or(QString());
}

Arguments none(const RouteMatch&, const RouteContext&)
{
    return {};
}

Arguments withPathId(const QString& argument, const QString& parameter, const RouteMatch& match)
{
    Arguments out;
    out.add(argument, match.pathParameter(parameter));
    return out;
}

// Makes a builder for routes whose one argument is a path parameter. The two names may differ:
// "/planner/:id" hands its "id" over as "planId". The names are captured by value because the
// lambda lives on in the table after this call has returned.
auto pathId(QString argument, QString parameter)
{
    return [argument, parameter](const RouteMatch& match, const RouteContext&) {
        return withPathId(argument, parameter, match);
    };
}

// The members of a JSON object as variants (texts, numbers, booleans; others as null).
template<typename J> QVariantMap variantMapOf(const J& object)
{
    QVariantMap out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it->is_string())
            out.insert(key, QString::fromStdString(it->template get<std::string>()));
        else if (it->is_boolean())
            out.insert(key, it->template get<bool>());
        else if (it->is_number())
            out.insert(key, it->template get<double>());
        else
            out.insert(key, QVariant());
    }
    return out;
}

// A navigation extra that is a map with text keys; none for any other value.
QVariantMap extraMap(const std::any& extra)
{
    // std::any_cast matches the stored type exactly and gives null for any other, or for an empty
    // extra. The ordered JSON type is distinct from the plain one and needs its own try below.
    if (const auto* map = std::any_cast<QVariantMap>(&extra))
        return *map;
    if (const auto* json = std::any_cast<nlohmann::json>(&extra); json && json->is_object())
        return variantMapOf(*json);
    if (const auto* json = std::any_cast<nlohmann::ordered_json>(&extra); json && json->is_object())
        return variantMapOf(*json);
    return {};
}

Arguments deviceWaiting(const RouteMatch& match, const RouteContext& context)
{
    Arguments out = withPathId(QStringLiteral("requestId"), QStringLiteral("requestId"), match);
    const QVariantMap extra = extraMap(context.extra);
    // Without a usable map the argument is left out altogether, so ScreenArguments::value gives an
    // invalid QVariant for it.
    if (!extra.isEmpty())
        out.add(QStringLiteral("extra"), extra);
    return out;
}

auto returnOnly()
{
    return [](const RouteMatch& match, const RouteContext&) {
        Arguments out;
        const QueryReader q(match.location);
        out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
        return out;
    };
}

// Shared by the training plan and planner edit routes. All three arguments are always added; those
// the query lacks, or a date that does not parse, are added without a value.
auto planEditor()
{
    return [](const RouteMatch& match, const RouteContext&) {
        Arguments out;
        const QueryReader q(match.location);
        out.add(QStringLiteral("planId"), query(q, QStringLiteral("id")));
        out.add(QStringLiteral("copyFromPlanId"), query(q, QStringLiteral("copy")));
        out.add(QStringLiteral("date"), queryDate(q, QStringLiteral("date")));
        return out;
    };
}

// Two ways lead in. A Strategy in the extra makes a preview and the query is not read at all;
// otherwise the arguments come from the query, and readOnly comes from the context, so the
// location cannot switch it.
Arguments strategyEditor(const RouteMatch& match, const RouteContext& context)
{
    Arguments out;
    // Only a play handed over opens as a read-only preview; any other extra is ignored.
    if (const auto* play = std::any_cast<Strategy>(&context.extra)) {
        // The preview sets only these three arguments; the others, such as strategyId, are absent
        // rather than empty.
        out.add(QStringLiteral("preview"), true);
        out.add(QStringLiteral("readOnly"), true);
        // The play itself travels as its JSON text, which the editor's parameters read back.
        out.add(QStringLiteral("previewPlay"), QString::fromStdString(play->toJson().dump()));
        return out;
    }
    const QueryReader q(match.location);
    out.add(QStringLiteral("strategyId"), query(q, QStringLiteral("id")));
    out.add(QStringLiteral("templateId"), query(q, QStringLiteral("templateId")));
    out.add(QStringLiteral("name"), query(q, QStringLiteral("name")));
    out.add(QStringLiteral("activityId"), query(q, QStringLiteral("activityId")));
    out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
    out.add(QStringLiteral("halfField"),
        queryIs(q, QStringLiteral("halfField"), QLatin1String("true")));
    out.add(
        QStringLiteral("sandbox"), queryIs(q, QStringLiteral("sandbox"), QLatin1String("true")));
    out.add(QStringLiteral("defaultId"), query(q, QStringLiteral("defaultId")));
    out.add(QStringLiteral("tutorialId"), query(q, QStringLiteral("tutorialId")));
    out.add(QStringLiteral("readOnly"), context.requiredRoleIsPlayer);
    // The quick reaction route builds arguments of the same names and sets this one to true.
    out.add(QStringLiteral("quickReaction"), false);
    return out;
}

// Here the play's id comes from the path and not from the query. It is read-only when the context
// asks for a player or when the extra is a map whose "readOnly" is true; an extra of another kind
// gives an empty map and so false.
Arguments strategyEditorWithId(const RouteMatch& match, const RouteContext& context)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("strategyId"), match.pathParameter(QStringLiteral("id")));
    out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
    out.add(QStringLiteral("teamStrategyId"), query(q, QStringLiteral("teamStrategyId")));
    out.add(QStringLiteral("teamId"), query(q, QStringLiteral("teamId")));
    out.add(QStringLiteral("presetId"), query(q, QStringLiteral("presetId")));
    // A team's player views its plays, whatever the account's own role.
    out.add(QStringLiteral("readOnly"),
        context.requiredRoleIsPlayer
            || extraMap(context.extra).value(QStringLiteral("readOnly")).toBool());
    return out;
}

// Turns the tab's name into a position, which depends on the role because the player's positions
// are one lower: "templates" is 1, or 0 for a player, and "team" is 2, or 1 for a player. A
// missing or unknown name gives 0.
Arguments strategyBrowser(const RouteMatch& match, const RouteContext& context)
{
    const auto tab = match.location.queryValue(QStringLiteral("tab"));
    int index = 0;
    if (tab == QStringLiteral("templates"))
        index = context.requiredRoleIsPlayer ? 0 : 1;
    else if (tab == QStringLiteral("team"))
        index = context.requiredRoleIsPlayer ? 1 : 2;
    Arguments out;
    out.add(QStringLiteral("initialTabIndex"), index);
    return out;
}

// An unknown tab falls back to "community", whereas an unknown origin is passed on as none, since
// no fallback is given for it.
Arguments discover(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("initialTab"),
        queryAmong(q, QStringLiteral("tab"),
            { QStringLiteral("community"), QStringLiteral("tutorial"), QStringLiteral("library") },
            QStringLiteral("community")));
    out.add(QStringLiteral("activityId"), query(q, QStringLiteral("activity")));
    out.add(QStringLiteral("entry"), query(q, QStringLiteral("entry")));
    out.add(QStringLiteral("origin"),
        queryAmong(
            q, QStringLiteral("from"), { QStringLiteral("home"), QStringLiteral("playbook") }));
    return out;
}

Arguments helpCentre(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    // The help centre's factory turns the text into its FAQ category (HelpCentreScreen::topicFrom).
    out.add(QStringLiteral("topic"), query(q, QStringLiteral("topic")));
    out.add(QStringLiteral("searchText"), query(q, QStringLiteral("q")));
    out.add(QStringLiteral("backToLessons"),
        queryIs(q, QStringLiteral("back"), QLatin1String("lessons")));
    return out;
}

Arguments recentlyDeleted(const RouteMatch& match, const RouteContext&)
{
    bool ok = false;
    // A missing tab becomes an empty text, which fails to convert just like "x" does; both give
    // tab 0, and "2" gives 2.
    const int tab = match.location.queryValue(QStringLiteral("tab")).value_or(QString()).toInt(&ok);
    Arguments out;
    out.add(QStringLiteral("initialTab"), ok ? tab : 0);
    return out;
}

// globalRedirect sends a finished callback here as "/auth?return=%2F", which arrives as the
// returnLocation "/" with the tab "sign-in".
Arguments auth(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(
        QStringLiteral("initialTab"), queryOr(q, QStringLiteral("tab"), QStringLiteral("sign-in")));
    out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
    out.add(QStringLiteral("email"), query(q, QStringLiteral("email")));
    return out;
}

Arguments emailVerification(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("email"), query(q, QStringLiteral("email")));
    out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
    return out;
}

Arguments emailOnly(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("email"), query(q, QStringLiteral("email")));
    return out;
}

// globalRedirect puts the interrupted location into "return" in encoded form. Reading it decodes
// it once, which restores it exactly as it stood, with its own escapes intact.
Arguments recoveryCodes(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("returnLocation"), query(q, QStringLiteral("return")));
    out.add(QStringLiteral("regenerate"),
        queryIs(q, QStringLiteral("regenerate"), QLatin1String("true")));
    return out;
}

// Fills in the flags that the strategy editor's builder would read from the query with fixed
// values. Only the sport and the event come from the location, and a missing sport means "rugby".
Arguments quickReaction(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("name"), QStringLiteral("⚡ Quick Reaction"));
    out.add(
        QStringLiteral("activityId"), queryOr(q, QStringLiteral("sport"), QStringLiteral("rugby")));
    out.add(QStringLiteral("quickReaction"), true);
    out.add(QStringLiteral("event"), query(q, QStringLiteral("event")));
    out.add(QStringLiteral("readOnly"), false);
    out.add(QStringLiteral("halfField"), false);
    out.add(QStringLiteral("sandbox"), false);
    return out;
}

// An unknown filter is passed on as none rather than as an error.
Arguments trainingPlans(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("statusFilter"),
        queryAmong(q, QStringLiteral("filter"),
            { QStringLiteral("draft"), QStringLiteral("published"), QStringLiteral("archived") }));
    return out;
}

Arguments exerciseSession(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("planId"), match.pathParameter(QStringLiteral("planId")));
    out.add(QStringLiteral("source"),
        queryAmong(q, QStringLiteral("from"),
            { QStringLiteral("studyCheck"), QStringLiteral("home"), QStringLiteral("planDetail") },
            QStringLiteral("home")));
    return out;
}

Arguments deeplinkImport(const RouteMatch&, const RouteContext& context)
{
    Arguments out;
    // Only an extra that holds a QString is taken; a std::string or a character pointer is another
    // type to std::any and gives no link.
    const QString* text = std::any_cast<QString>(&context.extra);
    out.add(QStringLiteral("rawLink"), text ? QVariant(*text) : QVariant());
    return out;
}

Arguments coachWelcome(const RouteMatch& match, const RouteContext&)
{
    Arguments out;
    const QueryReader q(match.location);
    out.add(QStringLiteral("startWelcomeTour"),
        queryIs(q, QStringLiteral("tour"), QLatin1String("welcome")));
    return out;
}

// A missing team id arrives as an empty text, not as none. The token is read without being taken
// from the vault, so these arguments can be built again for the same location.
Arguments teamJoin(const RouteMatch& match, const RouteContext& context)
{
    Arguments out;
    out.add(QStringLiteral("teamId"),
        match.location.queryValue(QStringLiteral("t")).value_or(QString()));
    // The token outlives a sign-up on the way; the join screen forgets it once joined or refused.
    out.add(QStringLiteral("inviteToken"), secretOf(match, context, true));
    return out;
}

// Unlike the join route this one takes the secret out of the vault, so building the arguments has
// an effect: a second call for a location without a fragment may find nothing and give an empty
// linkKey.
Arguments receivedShare(const RouteMatch& match, const RouteContext& context)
{
    Arguments out;
    out.add(QStringLiteral("shareId"), match.pathParameter(QStringLiteral("shareId")));
    out.add(QStringLiteral("linkKey"), secretOf(match, context));
    return out;
}

// Both template gallery rows point here. strategyBrowser turns this tab into position 1, or 0 for
// a player.
const QString templatesTab = QStringLiteral("/strategy-browser?tab=templates");

std::vector<RouteDefinition> buildTable()
{
    // Makes a row that shows a screen, with its target text left empty. The rows written out by
    // hand in the table are the reverse: they have a target location and an empty builder, and
    // calling that would throw.
    const auto screen = [](const char* pattern, const char* name, auto arguments) {
        return RouteDefinition { QString::fromUtf8(pattern), QString::fromUtf8(name), {},
            std::function<ScreenArguments(const RouteMatch&, const RouteContext&)>(arguments) };
    };
    // findRoute takes the first row that fits, so a literal row must stand before a parameter row
    // of the same shape. If "/planner/:id" came before "/planner/edit", the edit screen would open
    // as the plan with the id "edit". A row with a new first segment also needs an entry in
    // topLevel.
    return {
        screen("/init", "initialization", none),
        screen("/activity-selection", "activity-selection", none),
        screen("/deeplink-import", "deeplink-import", deeplinkImport),
        screen("/", "role-selection", none),
        screen("/coach", "coach-welcome", coachWelcome),
        screen("/player", "player-welcome", none),
        screen("/help", "help", discover),
        screen("/help-centre", "help-centre", helpCentre),
        screen("/strategy-editor", "strategy-editor", strategyEditor),
        screen("/strategy-editor/:id", "strategy-editor-with-id", strategyEditorWithId),
        screen("/strategy-browser", "strategy-browser", strategyBrowser),
        screen("/team", "team-hub", none),
        { QStringLiteral("/template-gallery"), QStringLiteral("template-gallery"), templatesTab,
            {} },
        screen("/recently-deleted", "recently-deleted", recentlyDeleted),
        { QStringLiteral("/template-gallery/:id"), QStringLiteral("template-gallery-with-id"),
            templatesTab, {} },
        screen("/settings", "settings", none),
        screen("/settings/notifications", "notification-settings", none),
        screen("/settings/blocked-accounts", "blocked-accounts", none),
        screen("/community/my-reports", "my-reports", none),
        screen("/auth", "auth", auth),
        screen("/auth/verify-email", "email-verification", emailVerification),
        screen("/auth/reset-password", "password-reset", emailOnly),
        screen("/auth/biometric-setup", "biometric-setup", returnOnly()),
        screen("/auth/change-password", "change-password", none),
        screen("/auth/recovery-codes", "recovery-codes", recoveryCodes),
        screen("/auth/handle-setup", "handle-setup", returnOnly()),
        screen("/auth/new-password", "new-password", none),
        screen("/community/post/:postId", "community-post", pathId("postId", "postId")),
        screen("/c/:postId", "community-post-short", pathId("postId", "postId")),
        screen("/community/profile/:userId", "community-profile", pathId("userId", "userId")),
        screen("/quick-reaction", "quick-reaction", quickReaction),
        screen("/shares", "share-management", none),
        screen("/devices", "device-management", none),
        screen("/devices/authorize", "device-authorize-qr", none),
        screen("/devices/scan", "device-scan-qr", none),
        screen("/devices/waiting/:requestId", "device-auth-waiting", deviceWaiting),
        screen("/team/create", "team-create", none),
        screen("/team/manage", "team-manage", none),
        screen("/team/invite", "team-invite", none),
        screen("/team/strategies", "team-strategies", none),
        screen("/team/calendar", "team-calendar", none),
        screen("/team/analytics", "team-analytics", none),
        screen("/team/analytics/strategy/:id", "strategy-detail-analytics",
            pathId("strategyId", "id")),
        screen("/achievements", "achievements", none),
        screen("/leaderboard", "leaderboard", none),
        screen("/training-plans", "training-plans", trainingPlans),
        screen("/training-plans/edit", "training-plan-edit", planEditor()),
        screen("/training-plans/:id", "training-plan-detail", pathId("planId", "id")),
        screen("/planner", "planner", none),
        screen("/planner/edit", "planner-edit", planEditor()),
        screen("/planner/:id", "planner-detail", pathId("planId", "id")),
        screen("/study/:planId", "plan-study", pathId("planId", "planId")),
        screen("/exercises/:planId", "exercise-session", exerciseSession),
        screen("/join", "team-join", teamJoin),
        screen("/s/:shareId", "received-share", receivedShare),
    };
}

// The first segments that globalRedirect lets through; a path outside this list is sent to "/init"
// even when the table has a row for it. An entry here does not promise a route: "/main-menu"
// passes, yet no row has that pattern. The array's size has to be changed along with its entries.
const std::array<QString, 30> topLevel { QStringLiteral("/init"),
    QStringLiteral("/activity-selection"), QStringLiteral("/deeplink-import"), QStringLiteral("/"),
    QStringLiteral("/coach"), QStringLiteral("/player"), QStringLiteral("/main-menu"),
    QStringLiteral("/strategy-editor"), QStringLiteral("/strategy-browser"),
    QStringLiteral("/template-gallery"), QStringLiteral("/settings"), QStringLiteral("/help"),
    QStringLiteral("/help-centre"), QStringLiteral("/auth"), QStringLiteral("/community"),
    QStringLiteral("/quick-reaction"), QStringLiteral("/shares"), QStringLiteral("/s"),
    QStringLiteral("/c"), QStringLiteral("/u"), QStringLiteral("/team"), QStringLiteral("/join"),
    QStringLiteral("/training-plans"), QStringLiteral("/planner"), QStringLiteral("/study"),
    QStringLiteral("/exercises"), QStringLiteral("/devices"), QStringLiteral("/achievements"),
    QStringLiteral("/leaderboard"), QStringLiteral("/recently-deleted") };

} // namespace

std::span<const RouteDefinition> routeTable()
{
    // Built on the first call and kept for the rest of the program, so spans and row pointers into
    // it stay valid. The build reads templatesTab, so a static initializer in another source file
    // must not be the first caller.
    static const std::vector<RouteDefinition> table = buildTable();
    return table;
}

std::span<const QString> knownTopLevelPaths()
{
    return topLevel;
}

bool isKnownTopLevelPath(const QString& path)
{
    // "/" takes in only itself; every other entry its own path and anything under it after "/"
    // or "?".
    if (path == QLatin1String("/"))
        return true;
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    // Cuts out the first segment: "/team/calendar" and "/team?x=1" both give "team", while
    // "/teams" gives "teams" and is not taken for "/team".
    const QStringView rest = QStringView(path).mid(1);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?'))
        ++end;
    const QStringView first = rest.left(end);
    for (const QString& entry : topLevel) {
        // The sizes are compared first, the extra 1 being the entry's leading "/", so that most
        // entries drop out without a text comparison.
        if (entry.size() == first.size() + 1 && QStringView(entry).mid(1) == first)
            return true;
    }
    return false;
}

// Finds the first table row whose pattern fits the whole path, and decodes its parameters. The
// query and fragment play no part in the choice. None means that no row fits, or that the path
// does not begin with "/".
std::optional<std::pair<const RouteDefinition*, RouteMatch>> findRoute(
    const RouteLocation& location)
{
    // The patterns split once; the path once per lookup, into views, so that most routes are
    // ruled out by their segment count or first segment without a copy.
    struct Pattern {
        QStringList segments;
        // Runs parallel to segments, as names does: position n in each of the three speaks of the
        // same segment.
        std::vector<bool> isParameter;
        // The names of the parameter segments, without their ":" (empty for literals).
        QStringList names;
    };
    // The routes that may match a path, by the path's first segment, in table order; routes
    // whose first segment is a parameter are candidates of every path.
    struct Index {
        // In the table's order and as long as the table, so one index serves both; the result
        // below relies on this when it takes the row's address.
        std::vector<Pattern> patterns;
        std::vector<std::pair<QString, std::vector<std::size_t>>> byFirst;
        // The routes with a parameter as first segment. They are also in each list of byFirst, so
        // this one is needed only for a first segment that no literal pattern has.
        std::vector<std::size_t> open;
        const std::vector<std::size_t>& candidates(QStringView first) const
        {
            for (const auto& [name, routes] : byFirst) {
                if (name == first)
                    return routes;
            }
            return open;
        }
    };
    // Filled once, on the first lookup, and only read afterwards.
    static const Index index = [] {
        Index built;
        for (const RouteDefinition& route : routeTable()) {
            Pattern pattern { route.pattern.split(QLatin1Char('/')), {}, {} };
            for (const QString& segment : pattern.segments) {
                const bool parameter = segment.startsWith(QLatin1Char(':'));
                pattern.isParameter.push_back(parameter);
                pattern.names.push_back(parameter ? segment.mid(1) : QString());
            }
            built.patterns.push_back(std::move(pattern));
        }
        const auto firstOf = [](const Pattern& pattern) {
            // Patterns begin with "/", so segment 0 is empty and the first real one is at position
            // 1. "/" itself splits into two empty segments and is filed under the empty text.
            return pattern.segments.size() > 1 ? pattern.segments[1] : QString();
        };
        // All literal first segments are collected before any route is filed. A parameter route
        // has to go into every list, including those of segments that first appear further down
        // the table.
        for (const Pattern& pattern : built.patterns) {
            const QString first = firstOf(pattern);
            if (first.startsWith(QLatin1Char(':')))
                continue;
            if (std::none_of(built.byFirst.begin(), built.byFirst.end(),
                    [&first](const auto& entry) { return entry.first == first; }))
                built.byFirst.push_back({ first, {} });
        }
        for (std::size_t i = 0; i < built.patterns.size(); ++i) {
            const QString first = firstOf(built.patterns[i]);
            const bool parameter = first.startsWith(QLatin1Char(':'));
            if (parameter)
                built.open.push_back(i);
            for (auto& [name, routes] : built.byFirst) {
                // Routes are added by rising index, so each list keeps the table's order and with
                // it the precedence of literal rows.
                if (parameter || name == first)
                    routes.push_back(i);
            }
        }
        return built;
    }();
    // An empty path, as a location with only a scheme and host has, is looked up as "/".
    const QStringView subject
        = location.path.isEmpty() ? QStringView(u"/") : QStringView(location.path);
    if (!subject.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Splits as QString::split did for the patterns, empty parts included, so the counts can be
    // compared: "/s/ab" gives "", "s" and "ab". A trailing slash adds an empty segment, so
    // "/coach/" does not fit "/coach". The views point into the location's path or a literal and
    // are used only during this call.
    QVarLengthArray<QStringView, 8> segments;
    qsizetype start = 0;
    for (qsizetype at = 0; at < subject.size(); ++at) {
        if (subject[at] == QLatin1Char('/')) {
            segments.append(subject.mid(start, at - start));
            start = at + 1;
        }
    }
    // The last segment has no slash behind it and is added here, even when it is empty.
    segments.append(subject.mid(start));
    const std::span<const RouteDefinition> table = routeTable();
    for (const std::size_t i :
        index.candidates(segments.size() > 1 ? segments[1] : QStringView())) {
        const Pattern& pattern = index.patterns[i];
        if (pattern.segments.size() != segments.size())
            continue;
        bool literalsMatch = true;
        for (qsizetype at = 0; at < segments.size() && literalsMatch; ++at)
            literalsMatch
                = pattern.isParameter[std::size_t(at)] || pattern.segments[at] == segments[at];
        if (!literalsMatch)
            continue;
        // Parameters are copied and decoded only once the row is known to fit. Decoding comes
        // after the split, so "%2F" in an id becomes a slash without starting a new segment.
        std::vector<std::pair<QString, QString>> parameters;
        for (qsizetype at = 0; at < segments.size(); ++at) {
            if (pattern.isParameter[std::size_t(at)])
                parameters.emplace_back(pattern.names[at], decodeOnce(segments[at].toString()));
        }
        return std::optional<std::pair<const RouteDefinition*, RouteMatch>>(
            std::in_place, &table[i], RouteMatch { location, std::move(parameters) });
    }
    return std::nullopt;
}

// The paths that roleSelectionRedirect leaves alone because they carry something to open. These
// are plain prefixes: "/s/" keeps its closing slash so that "/shares" and "/settings" do not
// match.
bool isLandingPath(const QString& path)
{
    for (const char* prefix :
        { "/join", "/s/", "/deeplink-import", "/community/post/", "/community/profile/" }) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

std::optional<QString> roleSelectionRedirect(const QString& path, bool needsRole)
{
    if (!needsRole)
        return std::nullopt;
    // "/" has to be among the exceptions because it is the target: without it the role selection
    // would redirect to itself. The paths under "/init" and "/auth" stay reachable before a role
    // is chosen.
    if (path == QStringLiteral("/") || path == QStringLiteral("/activity-selection")
        || path.startsWith(QStringLiteral("/init")) || path.startsWith(QStringLiteral("/auth"))
        || path == QStringLiteral("/callback") || path.startsWith(QStringLiteral("/c/"))
        || isLandingPath(path)) {
        return std::nullopt;
    }
    return QStringLiteral("/");
}

// The first rule that applies wins: password recovery, then recovery codes, then the handle, the
// callback, the role, handed-over data and last the unknown path. None means the location stands.
// The result is a location text again, so its query must be encoded.
std::optional<QString> globalRedirect(const RouteLocation& location, const RedirectState& state)
{
    const QString& path = location.path;
    // Both set-up screens lie under "/auth"; without this exemption they would redirect to
    // themselves and wrap their own location in "return" again.
    const bool setUpExempt
        = path.startsWith(QStringLiteral("/init")) || path.startsWith(QStringLiteral("/auth"));
    if (state.signIn) {
        // The return keeps the query: a join location without its team id would read as an
        // expired invitation once the set-up is done. Made only when a set-up redirect is taken:
        // most resolutions pass here without one.
        if (state.signIn->isPasswordRecovery && path != QStringLiteral("/auth/new-password"))
            return QStringLiteral("/auth/new-password");
        // "/join?t=5" becomes "/auth/recovery-codes?return=%2Fjoin%3Ft%3D5". Without the encoding,
        // a second query key of the location would be read as one of the set-up screen's own. The
        // fragment is dropped, and a secret it held can then come only from the vault, which
        // secretOf asks with the same path and query.
        if (state.signIn->needsRecoverySetup && !setUpExempt)
            return QStringLiteral("/auth/recovery-codes?return=")
                + encodeComponent(location.withoutFragment());
        if (state.signIn->needsHandleSetup && !setUpExempt)
            return QStringLiteral("/auth/handle-setup?return=")
                + encodeComponent(location.withoutFragment());
    }
    // Accepts "/callback?code=x" and the form with the host "auth". The code is not carried on to
    // the new location. A callback without a code, or with another host, falls through to the
    // rules below.
    if (path == QStringLiteral("/callback") && location.hasQueryKey(QStringLiteral("code"))
        && (location.host.isEmpty() || location.host == QStringLiteral("auth"))) {
        return QStringLiteral("/auth?return=%2F");
    }
    // While the role is not settled nobody is sent to the role selection, since a role may still
    // turn up.
    if (state.roleSettled && !state.hasRole) {
        if (auto to = roleSelectionRedirect(path, true))
            return to;
    }
    // This has to come before the check for known paths, because "/" is a known path and would
    // otherwise stand, with its data left unread by this redirect.
    if ((path == QStringLiteral("/open") || path.isEmpty() || path == QStringLiteral("/"))
        && location.hasQueryKey(QStringLiteral("data"))) {
        return QStringLiteral("/init");
    }
    if (!isKnownTopLevelPath(path))
        return QStringLiteral("/init");
    return std::nullopt;
}

} // namespace velmora::routing
