#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velmora::test_support {

// What the window shows: the pixels its last paints left, stale ones included.
inline QImage shownPixels(QWidget& window)
{
    return window.screen()
        ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The whole window painted afresh.
inline QImage freshPixels(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pointer as the window system sends it to the window at `at` (window coordinates): the
// window finds the widget under it and sends the enter and leave events.
inline void sendPointer(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, QPointF(at), QPointF(window.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &event);
}

} // namespace velmora::test_support
