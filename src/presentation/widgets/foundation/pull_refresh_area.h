#pragma once

#include "core/async/task.h"

#include <QObject>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;

namespace velmora {

class PullRefreshIndicator;

// F5 for `view`: a press that reaches a widget of `view`'s window runs `refresh` while `view`
// is on screen and no modal route of another page (a dialog or sheet of the navigator) holds
// the keys. Every refreshable view has it, through PullRefreshWatch or directly. UI thread.
void addRefreshKey(QWidget& view, std::function<void()> refresh);

// The desktop's form of pull to refresh over any scroll view: a wheel turned upwards by
// `kPullDistance` logical pixels, or a press dragged down by as much, while the view is at its
// top starts the refresh, and so does F5 while the view is on screen (`addRefreshKey`); the
// shared indicator shows near the top until it completes. A pull while one runs starts nothing.
// Lives as long as the view it watches. UI thread.
class PullRefreshWatch : public QObject {
public:
    static constexpr double kPullDistance = 80.0;
    using Refresh = std::function<Task<void>()>;

    PullRefreshWatch(QAbstractScrollArea& area, Refresh refresh);
    ~PullRefreshWatch() override;

    bool isRefreshing() const { return *m_running; }
    PullRefreshIndicator* indicator() const { return m_indicator; }
    // Starts a refresh as a pull does (an app bar's refresh action); nothing while one runs.
    void startRefresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool atTop() const;

    QAbstractScrollArea* m_area;
    // The watched objects as plain objects: while the area is destroyed its children still send
    // events, and by then it is no scroll area to ask for its viewport.
    const QObject* m_areaObject;
    const QObject* m_viewport;
    Refresh m_refresh;
    PullRefreshIndicator* m_indicator;
    double m_pulled = 0;
    // The drag that may pull: where its press was, or none; it pulls once.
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
    void startRefresh() { m_watch->startRefresh(); }
    // The indicator shown while a refresh runs.
    PullRefreshIndicator* indicator() const { return m_watch->indicator(); }

private:
    PullRefreshWatch* m_watch;
};

} // namespace velmora
