#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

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

// Records where a widget it is installed on as an event filter is asked to paint.
class PaintLog : public QObject {
public:
    std::vector<QRect> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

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
