/*
 * Wraps one child widget and tells the widgets below it whether their panel is moving. of() and
 * watch() look for the nearest PanelMotion ancestor, and setInMotion() calls the callbacks
 * registered there.
 */
#include "presentation/widgets/editor/chrome/panel_motion.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

PanelMotion::PanelMotion(QWidget* child, bool inMotion, QWidget* parent)
    : QWidget(parent)
    , m_inMotion(inMotion)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
}

void PanelMotion::setChild(QWidget* child)
{
    if (m_child == child)
        return;
    // The previous child is deleted, not handed back, so callers must drop their pointers to it.
    // Passing null leaves the wrapper empty.
    if (m_child)
        delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void PanelMotion::setInMotion(bool inMotion)
{
    if (inMotion == m_inMotion)
        return;
    // Stored before the callbacks run, so of() already gives the new value inside them.
    m_inMotion = inMotion;
    // A dependent may unsubscribe while it hears the change.
    const auto dependents = m_dependents;
    // Walks the copy but checks the live map: a dependent removed during the pass is skipped, and
    // one added then waits for the next change.
    for (const auto& [id, changed] : dependents)
        if (m_dependents.count(id))
            changed(inMotion);
}

PanelMotion* PanelMotion::enclosing(const QWidget* widget)
{
    // Starts at the parent, so a PanelMotion passed in does not find itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* motion = dynamic_cast<PanelMotion*>(w))
            return motion;
    return nullptr;
}

bool PanelMotion::of(const QWidget* widget)
{
    const PanelMotion* motion = enclosing(widget);
    return motion && motion->m_inMotion;
}

Subscription PanelMotion::watch(const QWidget* widget, std::function<void(bool)> changed)
{
    // The ancestor is looked up once, so reparenting the widget later does not move its
    // subscription. The callback is not called with the current state.
    PanelMotion* motion = enclosing(widget);
    if (!motion)
        return {};
    const int id = motion->m_nextId++;
    motion->m_dependents.emplace(id, std::move(changed));
    // The subscription may outlive the PanelMotion, in which case ending it does nothing.
    return Subscription([guard = QPointer<PanelMotion>(motion), id] {
        if (guard)
            guard->m_dependents.erase(id);
    });
}

} // namespace velmora
