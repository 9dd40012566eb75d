#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace velmora::test {

// A button press at a point of the widget, as a window sends it (the global position mapped).
inline void press(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(
        QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void release(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press and release at `at`, or at the widget's centre.
inline void click(QWidget* widget, std::optional<QPointF> at = std::nullopt,
    Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF point = at.value_or(QRectF(widget->rect()).center());
    press(widget, point, button);
    release(widget, point, button);
}

// A mouse event at a screen position, as a drag across widgets delivers it: moves carry no
// button of their own, presses and releases the left one.
inline void mouse(QWidget* to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, to->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// The widget's centre on the screen.
inline QPoint centre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace velmora::test
