#pragma once

#include "core/links/app_link.h"
#include "core/state/provider.h"
#include "core/subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// The dispatcher's view of the router.
class LinkNavigator {
public:
    virtual ~LinkNavigator() = default;
    // The current location (path and query), or the empty text while nothing is shown yet.
    virtual QString location() const = 0;
    // Pushes `location` with the link's text as the navigation's extra value.
    virtual void open(const QString& location, const QString& raw) = 0;
    // Hands the secret of a link to the current location to the screen shown there; true when
    // the screen took it (see routing::LinkSecretReceiver).
    virtual bool handToShown(const QString& secret) = 0;
};

// The navigator over the application's router; the router must outlive it (the root view
// detaches it first).
class RouterLinkNavigator final : public LinkNavigator {
public:
    explicit RouterLinkNavigator(routing::AppRouter& router)
        : m_router(&router)
    {
    }
    QString location() const override;
    void open(const QString& location, const QString& raw) override;
    bool handToShown(const QString& secret) override;

private:
    routing::AppRouter* m_router;
};

// Empties the link queue into the router once the application has left the start-up screen:
// maps each link to a location, keeps its secret fragment in the link vault (no location ever
// carries it), reports the link's type and pushes the location. A link to where the user
// already is opens nothing; when it carries a secret that the shown screen takes (a new invite
// to the team whose join screen is open), it counts as opened. UI thread.
class DeepLinkDispatcher {
public:
    using LinkOpened = std::function<void(const QString& typeText)>;

    explicit DeepLinkDispatcher(LinkOpened onLinkOpened = {});
    ~DeepLinkDispatcher();

    void setNavigator(std::shared_ptr<LinkNavigator> navigator);
    // Dispatches on every link notification; a second call does nothing.
    void start();
    void stop();
    // Opens the pending links in arrival order, stopping while "/init" shows; true when at
    // least one was opened. False without a navigator, the queue untouched.
    bool dispatchPending();

    // The location of a link, fragment included; ids are percent-encoded, so each stays one
    // path segment or query value. None for the kinds that open no screen.
    static std::optional<QString> locationFor(const AppLink& link);
    // The location without its fragment, which goes into the link vault under that location.
    static std::optional<QString> routeFor(const AppLink& link);
    static bool isLandingPath(const QString& path);
    // "community-post" and so on: the only part of a link that events carry.
    static QString typeText(AppLinkKind kind);

private:
    bool openNext();
    void report(const AppLink& link) const;

    LinkOpened m_onLinkOpened;
    std::shared_ptr<LinkNavigator> m_navigator;
    Subscription m_notifications;
};

// The application's dispatcher; it records "deep_link_received" with the type of each link it
// opens and stops when the holder goes.
extern const state::Provider<std::shared_ptr<DeepLinkDispatcher>> deepLinkDispatcherProvider;

} // namespace velmora
