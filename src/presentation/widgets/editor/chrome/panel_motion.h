#pragma once

#include "core/subscription.h"

#include <QWidget>

#include <functional>
#include <map>

namespace velmora {

// Tells the contents of the properties panel that the panel is moving: a container around one
// child whose descendants ask `of` and, through `watch`, hear each change of the flag. It
// notifies only when the flag really changes. UI thread.
class PanelMotion : public QWidget {
public:
    explicit PanelMotion(
        QWidget* child = nullptr, bool inMotion = false, QWidget* parent = nullptr);

    bool inMotion() const { return m_inMotion; }
    void setInMotion(bool inMotion);
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);

    // The nearest enclosing PanelMotion's flag; false when there is none.
    static bool of(const QWidget* widget);
    // Calls `changed` with the new flag whenever the nearest enclosing PanelMotion's flag
    // changes; an inactive subscription when there is none.
    static Subscription watch(const QWidget* widget, std::function<void(bool)> changed);

private:
    static PanelMotion* enclosing(const QWidget* widget);

    bool m_inMotion;
    QWidget* m_child = nullptr;
    int m_nextId = 0;
    std::map<int, std::function<void(bool)>> m_dependents;
};

} // namespace velmora
