#pragma once

#include <QPointer>
#include <QWidget>

namespace velmora {

// Taken before a `co_await`, asked after it: whether the widget still exists and is still part
// of a shown window, so that a view stops quietly instead of touching a screen that is gone.
class StillShown {
public:
    explicit StillShown(QWidget* widget)
        : m_widget(widget)
    {
    }
    bool check() const { return m_widget && m_widget->window() && !m_widget->window()->isHidden(); }
    explicit operator bool() const { return check(); }
    QWidget* widget() const { return m_widget.data(); }

private:
    QPointer<QWidget> m_widget;
};

} // namespace velmora
