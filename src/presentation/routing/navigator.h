#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QPoint>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::routing {

// Told of every route that comes on top and of every route that leaves; `previous` is the
// route below (empty when there is none); `page` is false for modal routes.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const QString& name, const QString& previous, bool page) = 0;
    virtual void didPop(const QString& name, const QString& previous, bool page) = 0;
};

// The main window's navigator: a stack of pages (go replaces the stack, push adds a page and
// its task completes with what pop hands back), and modal routes drawn inside the window over
// a barrier (dialog, bottom sheet, popup), awaited the same way and never through a nested
// event loop. Each route enters with a short animation on the scheduler's ticker and is
// "settled" when it ends. Owns its pages and modal contents. UI thread.
class Navigator : public QWidget {
public:
    enum class ModalKind { dialog, bottomSheet, popup };
    static constexpr Scheduler::Milliseconds kEntranceDuration { 250 };
    // A popup menu's entrance is quicker.
    static constexpr Scheduler::Milliseconds kPopupEntranceDuration { 180 };

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // Replaces every route with `page`; the tasks of the routes removed complete with none.
    void go(const QString& location, const QString& name, QWidget* page);
    // Puts `page` on top; completes with the value its pop hands back (none when removed
    // otherwise).
    Task<std::any> push(const QString& location, const QString& name, QWidget* page);
    // Shows `content` as a modal route inside the window. A tap on the barrier outside the
    // content (when `dismissible`) or Escape pops it with none; Tab stays inside it.
    Task<std::any> showModal(ModalKind kind, const QString& name, QWidget* content,
        bool dismissible = true, QPoint anchor = {});
    // Pops the top route (a modal one first), handing `result` to its task; false when only
    // one page is left or nothing is shown.
    bool pop(std::any result = {});
    // Places every route again, for a modal content whose size hint changed.
    void refit() { layoutAll(); }
    // Pops the route showing `widget` (a page or a modal content) and every route above it.
    bool popRoute(QWidget* widget, std::any result = {});

    int depth() const { return int(m_routes.size()); }
    bool canPop() const;
    QWidget* topPage() const;
    QWidget* topRoute() const;
    QString currentLocation() const;
    QString currentName() const;
    QStringList routeNames() const;
    // Whether another route lies over the route showing `widget` (or holding it).
    bool isCovered(const QWidget* widget) const;
    // The name of the route whose page or modal content holds `inside`; empty when none does.
    QString nameOfRouteHolding(const QWidget* inside) const;
    bool isSettled(const QWidget* widget) const;
    // Calls `done` once when the entrance of the route holding `inside` (its page or modal
    // content, or a widget within) ends: true when it completed, false when the route was
    // removed first. At once with true when no route holds it or its entrance has ended.
    void whenSettled(const QWidget* inside, std::function<void(bool completed)> done);
    // Calls `step` with where the route holding `inside` stands as it moves (0 off, 1 in place):
    // at once, on each step of its entrance, and with 0 when it is removed. Nothing when no route
    // holds it.
    void followMotion(const QWidget* inside, std::function<void(double position)> step);

    void addObserver(NavigatorObserver* observer) { m_observers.push_back(observer); }
    void removeObserver(NavigatorObserver* observer);
    // Called with a route's name once its entrance has ended.
    void setRouteSettled(std::function<void(const QString& name)> callback)
    {
        m_routeSettled = std::move(callback);
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Route;
    void place(Route& route);
    void layoutAll();
    void updateVisibility();
    void startEntrance(Route& route);
    void removeRoute(std::size_t index, std::any result, bool notify);
    void takeReturningFocus(const QWidget& leaving);
    Route* routeOf(const QWidget* widget) const;
    Route* routeHolding(const QWidget* inside) const;

    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<NavigatorObserver*> m_observers;
    std::function<void(const QString&)> m_routeSettled;
};

} // namespace velmora::routing
