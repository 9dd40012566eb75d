#pragma once

#include "presentation/routing/route_location.h"

#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velmora::routing {

// The parsed arguments of a route's screen, in the table's order; an invalid QVariant is "none".
struct ScreenArguments {
    struct Argument {
        QString name;
        QVariant value;
    };
    std::vector<Argument> values;

    void add(QString name, QVariant value)
    {
        // One allocation for any route's arguments (the longest route takes eleven).
        if (values.empty())
            values.reserve(12);
        values.push_back({ std::move(name), std::move(value) });
    }
    QVariant value(const QString& name) const;
    // "name: value" per line ("none" for an absent value), for the plain page and tests.
    QString text() const;
};

// What a route's argument parser may read besides the location.
struct RouteContext {
    // The required role (coach while none is chosen).
    bool requiredRoleIsPlayer = false;
    // The value a push or go passed along with the location.
    std::any extra;
    // Takes the vault's fragment for a location key, once.
    std::function<std::optional<QString>(const QString& key)> takeSecret;
    // Reads the vault's fragment for a location key and leaves it there.
    std::function<std::optional<QString>(const QString& key)> readSecret;
};

struct RouteMatch {
    RouteLocation location;
    std::vector<std::pair<QString, QString>> pathParameters;
    QString pathParameter(const QString& name) const;
};

struct RouteDefinition {
    QString pattern;
    QString name;
    // A route without a screen: the location it sends to.
    QString redirectTo;
    std::function<ScreenArguments(const RouteMatch&, const RouteContext&)> arguments;
};

// The route table, first match wins.
std::span<const RouteDefinition> routeTable();
// The 30 top-level paths the redirect lets through, in order.
std::span<const QString> knownTopLevelPaths();
bool isKnownTopLevelPath(const QString& path);
// The first route whose pattern matches the location's path.
std::optional<std::pair<const RouteDefinition*, RouteMatch>> findRoute(
    const RouteLocation& location);

// The sign-in flags the redirect reads.
struct SignInFlags {
    bool isPasswordRecovery = false;
    bool needsRecoverySetup = false;
    bool needsHandleSetup = false;
};
struct RedirectState {
    // None while the sign-in state loads or failed without a value.
    std::optional<SignInFlags> signIn;
    bool roleSettled = false;
    bool hasRole = false;
};

// Locations a user without a role may open: the join, share, import and post or profile pages.
bool isLandingPath(const QString& path);
// The role rule: "/" unless the path is one a user without a role may see; none when no role
// is needed.
std::optional<QString> roleSelectionRedirect(const QString& path, bool needsRole);
// The global redirect: the location to show instead, or none.
std::optional<QString> globalRedirect(const RouteLocation& location, const RedirectState& state);

} // namespace velmora::routing
