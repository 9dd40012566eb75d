#pragma once

#include "data/models/field_configuration.h"

#include "core/state/change_notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

enum class SelectionMode { single, multi };

// The canvas selection, in the least form the timeline needs: the selected ids in selection
// order. UI thread only.
class SelectionManagerComponent : public state::ChangeNotifier {
public:
    bool hasSelection() const { return !m_selected.empty(); }
    const std::vector<QString>& selectedIds() const { return m_selected; }
    // False when nothing was selected.
    bool clearSelection();
    // `multi` adds to the selection; `single` replaces it.
    void selectObject(const QString& id, SelectionMode mode = SelectionMode::single);

private:
    std::vector<QString> m_selected;
};

class SelectionManagerNotifier final
    : public state::Notifier<std::shared_ptr<SelectionManagerComponent>> {
public:
    std::shared_ptr<SelectionManagerComponent> build() override;

private:
    std::shared_ptr<SelectionManagerComponent> m_selection;
};

inline const state::NotifierProvider<SelectionManagerNotifier> selectionManagerProvider {
    state::Lifetime::kept
};

// The field configuration of the open play; the editor screen sets it after loading (the default
// rugby field until then).
extern const state::StateProvider<FieldConfiguration> activeFieldConfigurationProvider;

} // namespace velmora
