/*
 * Holds the canvas selection as a duplicate-free list, tells listeners about changes, and supplies
 * the field used until another is set.
 */
#include "domain/neighbours/selection_manager.h"

#include "activities/core/new_plays.h"

#include <algorithm>

namespace velmora {

bool SelectionManagerComponent::clearSelection()
{
    if (m_selected.empty())
        return false;
    m_selected.clear();
    notifyListeners();
    return true;
}

void SelectionManagerComponent::selectObject(const QString& id, SelectionMode mode)
{
    if (mode == SelectionMode::single)
        m_selected.clear();
    if (std::find(m_selected.begin(), m_selected.end(), id) == m_selected.end())
        m_selected.push_back(id);
    // Listeners are told even when the id was already selected.
    notifyListeners();
}

std::shared_ptr<SelectionManagerComponent> SelectionManagerNotifier::build()
{
    // A rebuild hands out the same component, so the selection survives it.
    if (!m_selection)
        m_selection = std::make_shared<SelectionManagerComponent>();
    return m_selection;
}

const state::StateProvider<FieldConfiguration> activeFieldConfigurationProvider {
    state::Lifetime::kept, state::StateProvider<FieldConfiguration>::Initial([](state::Ref&) {
        // If building the field throws, a constant one stands in.
        try {
            return rugbyField();
        } catch (...) {
            return rugbyFieldConstant();
        }
    })
};

} // namespace velmora
