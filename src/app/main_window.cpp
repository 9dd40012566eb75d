/*
 * Delays closing until an asynchronous handler has finished, by letting closeEvent() run twice:
 * once to start the handler, once to close.
 */
#include "app/main_window.h"

#include "core/async/unhandled_error.h"

#include <QCloseEvent>
#include <QPointer>

namespace velmora::app {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_mayClose || !m_closeHandler) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // Further closes while the handler runs are ignored, so it starts only once.
    if (m_closing)
        return;
    m_closing = true;
    runCloseHandler().then([](const Task<void>& done) {
        if (const auto error = done.error())
            reportUnhandledError(error);
    });
}

Task<void> MainWindow::runCloseHandler()
{
    const QPointer<MainWindow> self(this);
    try {
        co_await m_closeHandler();
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
    // The window may be destroyed during the wait; its members are off limits then.
    if (!self)
        co_return;
    // Set before close(), which re-enters closeEvent() and would otherwise be ignored.
    m_mayClose = true;
    close();
}

std::unique_ptr<MainWindow> createMainWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(QStringLiteral("Velmora"));
    window->resize(1280, 800);
    // The smallest window the screens are laid out for: a phone's width.
    window->setMinimumSize(360, 480);
    return window;
}

} // namespace velmora::app
