#pragma once

#include "core/async/task.h"

#include <QScrollArea>

#include <functional>
#include <memory>

class QFrame;

namespace velmora {

// A scroll area that refreshes when pulled past its top, the desktop's form of pull to refresh:
// a wheel turned upwards by `kPullDistance` logical pixels while the list is at its top starts
// the refresh, and a thin strip along the top shows until it completes. A pull while one runs
// starts nothing. UI thread.
class PullRefreshArea : public QScrollArea {
public:
    static constexpr double kPullDistance = 80.0;
    using Refresh = std::function<Task<void>()>;

    explicit PullRefreshArea(Refresh refresh, QWidget* parent = nullptr);
    ~PullRefreshArea() override;

    bool isRefreshing() const;
    // The strip shown while a refresh runs.
    QFrame* indicator() const { return m_indicator; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startRefresh();

    Refresh m_refresh;
    QFrame* m_indicator;
    double m_pulled = 0;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

} // namespace velmora
