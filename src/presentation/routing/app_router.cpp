/*
 * Turns a location into a page on the navigator. resolve() follows redirects against the sign-in
 * and role state, then matches the route table; buildPage() makes the widget for the result. go(),
 * push() and notifyAuthChanged() share this path and do nothing until navigator() has built the
 * navigator. Screen factories sit in one table shared by all routers and are looked up when a page
 * is built.
 */
#include "presentation/routing/app_router.h"

#include "presentation/routing/leave_keys.h"

#include "core/analytics/analytics_service.h"
#include "core/links/link_secret_vault.h"
#include "data/providers/auth_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "i18n/error_texts.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/error_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora::routing {

namespace {

// Created on first use, so a factory can be registered before any router exists.
QHash<QString, ScreenFactory>& factories()
{
    static QHash<QString, ScreenFactory> table;
    return table;
}

// An empty translation counts as missing. The fallback is returned as given, so a caller that
// passes `arg` must already have put it into the fallback.
QString textOr(const QString& key, const QString& fallback, const QString& arg = {})
{
    const QString text = i18n::currentText(key, arg);
    return text.isEmpty() ? fallback : text;
}

} // namespace

AppRouter::AppRouter(state::ProviderContainer& container)
    : m_container(&container)
{
    for (const RouteDefinition& route : routeTable())
        m_screenNames.insert(route.name);
    // The filter lets through route table names only. It captures the router, which owns the
    // observer.
    m_screenViews = std::make_unique<AnalyticsRouteObserver>(
        [this](const QString& name) { return m_screenNames.contains(name); });
}

AppRouter::~AppRouter()
{
    // The navigator belongs to its parent widget and may outlive the router, so it must drop its
    // pointer to m_screenViews here. If the parent deleted it first, the QPointer is null.
    if (m_navigator) {
        m_navigator->removeObserver(&TourRouteObserver::instance());
        m_navigator->removeObserver(m_screenViews.get());
    }
}

void AppRouter::setScreenFactory(const QString& routeName, ScreenFactory factory)
{
    factories().insert(routeName, std::move(factory));
}

void AppRouter::clearScreenFactoriesForTesting()
{
    factories().clear();
}

Navigator* AppRouter::navigator(QWidget* parent, const QString& startLocation)
{
    // Later calls ignore both arguments while the navigator lives.
    if (m_navigator)
        return m_navigator;
    m_navigator = new Navigator(parent);
    installLeaveKeys(m_navigator);
    // The tours' observer first, as the tour showcase expects.
    m_navigator->addObserver(&TourRouteObserver::instance());
    m_navigator->addObserver(m_screenViews.get());
    const bool useStart = !startLocation.isEmpty() && startLocation != QStringLiteral("/");
    // Comes after the observers are added, so they are in place for the first page. An empty start
    // location or "/" opens "/init"; any other is tried first, and redirects still apply to it.
    go(useStart ? startLocation : initialLocation);
    return m_navigator;
}

RedirectState AppRouter::redirectState() const
{
    // Each read has its own try block: when one throws, its part keeps the defaults and the other
    // is still read.
    RedirectState state;
    try {
        const auto auth = m_container->read(authProvider);
        if (auth.hasValue()) {
            const AuthState& value = *auth.value();
            state.signIn = SignInFlags { value.isPasswordRecovery, value.needsRecoverySetup,
                value.needsHandleSetup };
        }
    } catch (...) {
    }
    try {
        const auto role = m_container->read(userRoleManagerProvider);
        // A failed load also settles the role, with hasRole false. A load that succeeds with an
        // empty optional gives the same pair: settled, but no role.
        state.roleSettled = !role.isLoading() && (role.hasValue() || role.hasError());
        state.hasRole = role.hasValue() && role.value()->has_value();
    } catch (...) {
    }
    return state;
}

RouteContext AppRouter::routeContext(const std::any& extra) const
{
    RouteContext context;
    try {
        context.requiredRoleIsPlayer
            = m_container->read(requireUserRoleProvider) == UserRole::player;
    } catch (...) {
    }
    context.extra = extra;
    // The vault is asked when a route's argument function calls one of these, not while the
    // context is being built.
    context.takeSecret
        = [](const QString& key) { return LinkSecretVault::instance().takeKey(key); };
    context.readSecret
        = [](const QString& key) { return LinkSecretVault::instance().readKey(key); };
    return context;
}

Resolution AppRouter::resolve(const QString& location, const std::any& extra)
{
    // Read once, so each redirect of this navigation is judged against the same state.
    const RedirectState state = redirectState();
    RouteLocation current = RouteLocation::parse(location);
    for (int redirects = 0;; ++redirects) {
        std::optional<QString> next = m_redirect(current, state);
        std::optional<std::pair<const RouteDefinition*, RouteMatch>> found;
        // A redirect to the location already reached means "stay"; without this test it would
        // repeat until the limit. Only then is the table consulted, and a target from the table's
        // own redirectTo goes through the global redirect again on the next pass.
        if (!next || *next == current.withoutFragment()) {
            next.reset();
            found = findRoute(current);
            if (found && !found->first->redirectTo.isEmpty())
                next = found->first->redirectTo;
        }
        if (next) {
            // The count starts at 0, so redirects 0 to 4 follow five hops. A sixth one, asked for
            // at 5, ends on the error page, which names the location that was reached.
            if (redirects >= kRedirectLimit) {
                Resolution error;
                error.location = current.withoutFragment();
                error.errorPath = current.path;
                return error;
            }
            current = RouteLocation::parse(*next);
            continue;
        }
        Resolution out;
        out.location = current.withoutFragment();
        // No match leaves `route` null, which is what isError() tests.
        if (!found) {
            out.errorPath = current.path;
            return out;
        }
        out.route = found->first;
        // `extra` goes to the route finally reached, even when redirects led away from the
        // location it was passed with.
        out.arguments = found->first->arguments(found->second, routeContext(extra));
        return out;
    }
}

QWidget* AppRouter::buildPage(const Resolution& resolution)
{
    // Home is "/" sent through go(), so the redirects decide where it ends.
    if (resolution.isError())
        return makeErrorPage(
            resolution.errorPath, [this] { go(QStringLiteral("/")); }, nullptr);
    // A missing factory, an empty one and one that returns null all lead to the plain page, so the
    // result is never null.
    const auto factory = factories().constFind(resolution.route->name);
    if (factory != factories().constEnd() && *factory) {
        if (QWidget* page = (*factory)(resolution.arguments, *this, nullptr))
            return page;
    }
    return makePlainRoutePage(resolution.route->name, resolution.arguments, nullptr);
}

namespace {
// An error has no route to take a name from, so isError() must be tested first.
QString nameOf(const Resolution& resolution)
{
    return resolution.isError() ? QStringLiteral("error") : resolution.route->name;
}
} // namespace

void AppRouter::go(const QString& location, std::any extra)
{
    if (!m_navigator)
        return;
    const Resolution resolution = resolve(location, extra);
    m_navigator->go(resolution.location, nameOf(resolution), buildPage(resolution));
}

Task<std::any> AppRouter::push(const QString& location, std::any extra)
{
    // Without a navigator the task is already finished with an empty value, so a caller awaiting
    // it goes on at once.
    if (!m_navigator)
        return Task<std::any>::ready(std::any());
    const Resolution resolution = resolve(location, extra);
    return m_navigator->push(resolution.location, nameOf(resolution), buildPage(resolution));
}

Task<std::any> AppRouter::showModal(Navigator::ModalKind kind, const QString& name,
    QWidget* content, bool dismissible, QPoint anchor)
{
    // The router takes over `content` with the call and deletes it when there is nothing to show
    // it in.
    if (!m_navigator) {
        delete content;
        return Task<std::any>::ready(std::any());
    }
    return m_navigator->showModal(kind, name, content, dismissible, anchor);
}

QString AppRouter::currentLocation() const
{
    return m_navigator ? m_navigator->currentLocation() : QString();
}

QWidget* AppRouter::topPage() const
{
    return m_navigator ? m_navigator->topPage() : nullptr;
}

bool AppRouter::canPop() const
{
    // Also false after the parent has deleted the navigator, since m_navigator then reads as null.
    return m_navigator && m_navigator->canPop();
}

bool AppRouter::pop(std::any result)
{
    return m_navigator && m_navigator->pop(std::move(result));
}

void AppRouter::notifyAuthChanged()
{
    if (!m_navigator || m_navigator->depth() == 0)
        return;
    const QString location = m_navigator->currentLocation();
    const Resolution resolution = resolve(location);
    // The page is rebuilt only when the redirects now lead elsewhere. Otherwise the widget on top
    // stays, with whatever the user has entered.
    if (resolution.location != location)
        m_navigator->go(resolution.location, nameOf(resolution), buildPage(resolution));
}

QWidget* makePlainRoutePage(
    const QString& routeName, const ScreenArguments& arguments, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("PlainRoutePage"));
    page->setProperty("routeName", routeName);
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* title = new QLabel(routeName, page);
    title->setObjectName(QStringLiteral("routeName"));
    QFont font = title->font();
    font.setPointSizeF(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto* details = new QLabel(arguments.text(), page);
    details->setObjectName(QStringLiteral("routeArguments"));
    // A QLabel guesses the format by default; plain text shows markup in an argument as typed.
    details->setTextFormat(Qt::PlainText);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    layout->addWidget(details);
    layout->addStretch(1);
    return page;
}

QWidget* makeErrorPage(const QString& path, std::function<void()> goHome, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ErrorPage"));
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppTheme& theme = currentTheme();
    auto* bar = new QLabel(
        textOr(QStringLiteral("errors.pageNotFound"), QStringLiteral("Page Not Found")), page);
    bar->setObjectName(QStringLiteral("appBarTitle"));
    bar->setFont(theme.appBarTitleFont());
    bar->setAlignment(Qt::AlignCenter);
    // HexArgb writes #AARRGGBB, which style sheets read, so a translucent theme colour keeps its
    // alpha.
    bar->setStyleSheet(QStringLiteral("padding: 16px; background: %1; color: %2;")
                           .arg(theme.baseSurface.name(QColor::HexArgb),
                               theme.scheme.onSurface.name(QColor::HexArgb)));
    layout->addWidget(bar);
    layout->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setPixmap(errorOutlineIcon(64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);
    // The path is passed twice: as the argument of the translated text, and joined to the
    // fallback, which for "/x" reads "Page not found: /x".
    auto* text = new QLabel(textOr(QStringLiteral("errors.pageNotFoundPath"),
                                QStringLiteral("Page not found: ") + path, path),
        page);
    text->setObjectName(QStringLiteral("errorPath"));
    // The path comes from the location, so it must not be read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(theme.texts.headlineSmall.font());
    text->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name(QColor::HexArgb)));
    layout->addWidget(text);
    layout->addSpacing(16);
    auto* button = new QPushButton(
        textOr(QStringLiteral("navigation.goHome"), QStringLiteral("Go Home")), page);
    button->setObjectName(QStringLiteral("goHome"));
    // `goHome` is called without a check, so it must not be empty. With `page` as context, the
    // connection ends when the page is destroyed.
    QObject::connect(
        button, &QPushButton::clicked, page, [goHome = std::move(goHome)] { goHome(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace velmora::routing
