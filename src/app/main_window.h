#pragma once

#include "core/async/task.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QWidget;

namespace velmora::app {

// The application's top-level window. Its close hook ignores the first close, runs the close
// handler (the save guard's terminating save, then a staged update for at most 2 s) and then
// closes. UI thread.
class MainWindow : public QMainWindow {
public:
    using CloseHandler = std::function<Task<void>()>;

    explicit MainWindow(QWidget* parent = nullptr);
    void setCloseHandler(CloseHandler handler) { m_closeHandler = std::move(handler); }
    bool isClosing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Task<void> runCloseHandler();

    CloseHandler m_closeHandler;
    bool m_closing = false;
    bool m_mayClose = false;
};

// Builds the window, 1280 x 800, titled "Velmora". Owned by the caller; UI thread only.
std::unique_ptr<MainWindow> createMainWindow();

} // namespace velmora::app
