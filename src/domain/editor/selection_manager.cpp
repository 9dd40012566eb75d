/*
 * Changes to the selection follow one path: the set is compared and altered first, then the
 * selection event fires, then the change listeners run, so both kinds of listener read the new
 * set. A call that alters nothing returns false and tells nobody. The notifier's methods forward
 * to the component of the current build, and a rebuild copies the ids into a new one.
 */
#include "domain/editor/selection_manager.h"

#include "activities/core/new_plays.h"

namespace velmora {

bool SelectionManagerComponent::selectObject(const QString& id)
{
    return selectObject(id, m_defaultMode);
}

QString SelectionEvent::toString() const
{
    return QStringLiteral("SelectionEvent(type: ") + enumText(type) + QStringLiteral(", object: ")
        + objectId + QStringLiteral(", state: ") + enumText(state) + u')';
}

bool SelectionManagerComponent::selectObject(const QString& id, SelectionMode mode)
{
    if (mode == SelectionMode::single) {
        // The size check matters: with a and b selected, selecting a is still a change, which
        // leaves a alone.
        if (m_selected.size() == 1 && m_selected.contains(id))
            return false;
        m_selected.clear();
        m_selected.insert(id);
    } else if (!m_selected.insert(id)) {
        return false;
    }
    // Single mode reports only the id it selects; ids dropped by the replacement get no
    // objectDeselected event, so a listener that needs them must read the set.
    m_events.fire({ SelectionEventType::objectSelected, id, SelectionState::selected });
    notifyListeners();
    return true;
}

bool SelectionManagerComponent::deselectObject(const QString& id)
{
    if (!m_selected.erase(id))
        return false;
    m_events.fire({ SelectionEventType::objectDeselected, id, SelectionState::none });
    notifyListeners();
    return true;
}

bool SelectionManagerComponent::clearSelection()
{
    if (m_selected.isEmpty())
        return false;
    m_selected.clear();
    m_events.fire({ SelectionEventType::selectionCleared, QString(), SelectionState::none });
    notifyListeners();
    return true;
}

void SelectionManagerComponent::dispose()
{
    m_events.clear();
    ChangeNotifier::dispose();
}

QString SelectionManagerComponent::toString() const
{
    return QStringLiteral("SelectionManagerComponent(selected: ")
        + QString::number(m_selected.size()) + QStringLiteral(", mode: ") + enumText(m_defaultMode)
        + QStringLiteral(", hover: null)");
}

std::shared_ptr<SelectionManagerComponent> SelectionManagerNotifier::build()
{
    // Read before the new component exists; on the first build there is none and the list stays
    // empty.
    std::vector<QString> carried;
    if (m_component)
        carried = m_component->selectedObjectIds();
    // The coordinate system follows the field configuration alone, so watching the
    // configuration rebuilds the selection whenever either changes.
    ref().watch(activeFieldConfigurationProvider);
    auto component = std::make_shared<SelectionManagerComponent>();
    for (const QString& id : carried)
        component->selectObject(id, SelectionMode::multi);
    // Attached after the carried ids are in, so refilling does not wake the holder's watchers. The
    // shared pointer keeps the subscription alive until this build is disposed, which ends it.
    auto listener = std::make_shared<Subscription>(component->addListener([this] {
        if (mounted())
            notifyListeners();
    }));
    ref().onDispose([listener] { listener->reset(); });
    // Kept for the next build, which takes its ids from here.
    m_component = component;
    return component;
}

bool SelectionManagerNotifier::selectObject(const QString& id)
{
    return state()->selectObject(id, SelectionMode::single);
}

bool SelectionManagerNotifier::addToSelection(const QString& id)
{
    return state()->selectObject(id, SelectionMode::multi);
}

bool SelectionManagerNotifier::clearSelection()
{
    return state()->clearSelection();
}

void SelectionManagerNotifier::selectMultiple(const std::vector<QString>& ids)
{
    // Listeners never hear of an empty selection on the way: an open quick-properties bar
    // would take it for the end of the selection and close.
    const auto component = state();
    if (ids.empty()) {
        component->clearSelection();
        return;
    }
    // The loop meets the first id again, and multi mode refuses it like any other duplicate: a, b,
    // a ends as a, b. Listeners are notified after each id that changes the set, not once for the
    // whole list.
    component->selectObject(ids.front(), SelectionMode::single);
    for (const QString& id : ids)
        component->selectObject(id, SelectionMode::multi);
}

const state::Provider<bool> hasObjectsSelectedProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(selectionManagerProvider)->hasSelection(); } };

FieldConfiguration ActiveFieldConfiguration::build()
{
    // Before any activity is registered (tests of the timeline alone) the constant rugby field
    // stands in.
    try {
        return rugbyField();
    } catch (...) {
        return rugbyFieldConstant();
    }
}

} // namespace velmora
