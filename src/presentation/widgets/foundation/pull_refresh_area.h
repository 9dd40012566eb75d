#pragma once

#include "core/async/task.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QFrame;

namespace velmora {

// The desktop's form of pull to refresh over any scroll view: a wheel turned upwards, or a drag
// with the primary button pulled downwards, by `kPullDistance` logical pixels while the view is
// at its top starts the refresh, and so does F5 while the view is shown; a thin strip along the
// top shows until it completes. A pull while one runs starts nothing. Lives as long as the view
// it watches. UI thread.
class PullRefreshWatch : public QObject {
public:
    static constexpr double kPullDistance = 80.0;
    using Refresh = std::function<Task<void>()>;

    PullRefreshWatch(QAbstractScrollArea& area, Refresh refresh);
    ~PullRefreshWatch() override;

    bool isRefreshing() const { return *m_running; }
    QFrame* indicator() const { return m_indicator; }
    // Starts a refresh as a pull does (nothing while one runs).
    void startRefresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pullWithWheel(QEvent* event);
    bool pullWithDrag(QEvent* event);
    // F5 reaches the window when nothing on the way took it: the window is watched while the
    // view is in it.
    void followWindow();

    QAbstractScrollArea* m_area;
    // The watched objects as plain objects: while the area is destroyed its children still send
    // events, and by then it is no scroll area to ask for its viewport.
    const QObject* m_areaObject;
    const QObject* m_viewport;
    Refresh m_refresh;
    QFrame* m_indicator;
    QPointer<QWidget> m_window;
    double m_pulled = 0;
    // Where a drag that may pull began (global y); none while no such drag runs.
    std::optional<double> m_dragFrom;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

// A scroll area that refreshes when pulled past its top (`PullRefreshWatch`). UI thread.
class PullRefreshArea : public QScrollArea {
public:
    static constexpr double kPullDistance = PullRefreshWatch::kPullDistance;
    using Refresh = PullRefreshWatch::Refresh;

    explicit PullRefreshArea(Refresh refresh, QWidget* parent = nullptr);
    ~PullRefreshArea() override;

    bool isRefreshing() const { return m_watch->isRefreshing(); }
    // Starts a refresh as a pull does: the screens' refresh actions.
    void startRefresh() { m_watch->startRefresh(); }
    // The strip shown while a refresh runs.
    QFrame* indicator() const { return m_watch->indicator(); }

private:
    PullRefreshWatch* m_watch;
};

} // namespace velmora
