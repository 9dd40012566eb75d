#pragma once

#include "data/models/enum_names.h"
#include "data/models/field_configuration.h"

#include "core/ordered_set.h"
#include "core/state/change_notifier.h"
#include "core/state/event_listeners.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

// single replaces the selection, multi adds to it.
enum class SelectionMode { single, multi };
enum class SelectionState { none, selected };
enum class SelectionEventType { objectSelected, objectDeselected, selectionCleared };

template<> struct EnumInfo<SelectionMode> {
    static constexpr const char* typeName = "SelectionMode";
    static constexpr std::array<const char*, 2> names = { "single", "multi" };
};
template<> struct EnumInfo<SelectionState> {
    static constexpr const char* typeName = "SelectionState";
    static constexpr std::array<const char*, 2> names = { "none", "selected" };
};
template<> struct EnumInfo<SelectionEventType> {
    static constexpr const char* typeName = "SelectionEventType";
    static constexpr std::array<const char*, 3> names
        = { "objectSelected", "objectDeselected", "selectionCleared" };
};

// What one change of the selection did to one object (none for a clearing).
struct SelectionEvent {
    SelectionEventType type = SelectionEventType::objectSelected;
    QString objectId;
    SelectionState state = SelectionState::none;

    // "SelectionEvent(type: SelectionEventType.objectSelected, object: p1, state: ...)".
    QString toString() const;
};

// The ids of the selected objects of the open play, in the order they were selected. Not
// persisted and not part of the undo history. UI thread only.
class SelectionManagerComponent : public state::ChangeNotifier {
public:
    explicit SelectionManagerComponent(SelectionMode defaultMode = SelectionMode::single)
        : m_defaultMode(defaultMode)
    {
    }

    // A copy of the selected ids, in selection order.
    std::vector<QString> selectedObjectIds() const { return m_selected.elements(); }
    bool hasSelection() const { return !m_selected.isEmpty(); }
    bool isMultiSelection() const { return m_selected.size() > 1; }
    bool isSelected(const QString& id) const { return m_selected.contains(id); }
    SelectionMode defaultMode() const { return m_defaultMode; }

    // Whether the selection changed; listeners are notified only then. single: selecting the one
    // selected id changes nothing, anything else leaves exactly this id. multi: appends the id
    // unless it is already selected.
    bool selectObject(const QString& id);
    bool selectObject(const QString& id, SelectionMode mode);
    // Whether the id was selected.
    bool deselectObject(const QString& id);
    // Whether anything was selected.
    bool clearSelection();

    // Told of each change before the change listeners: objectSelected for a selected id,
    // objectDeselected for a deselected one, selectionCleared (no id) for a clearing.
    [[nodiscard]] Subscription addSelectionListener(
        state::EventListeners<SelectionEvent>::Listener listener)
    {
        return m_events.add(std::move(listener));
    }
    // Drops the selection-event listeners too.
    void dispose() override;
    // "SelectionManagerComponent(selected: 2, mode: SelectionMode.single, hover: null)": the
    // editor keeps no hovered object.
    QString toString() const;

private:
    OrderedSet<QString> m_selected;
    SelectionMode m_defaultMode;
    state::EventListeners<SelectionEvent> m_events;
};

// The selection of the editor. A new field configuration gives a new component that carries
// the previous selection over in its order; each component's notifications wake the holder's
// watchers (the state stays the same object). Kept.
class SelectionManagerNotifier final
    : public state::Notifier<std::shared_ptr<SelectionManagerComponent>> {
public:
    std::shared_ptr<SelectionManagerComponent> build() override;

    bool selectObject(const QString& id);
    bool addToSelection(const QString& id);
    bool clearSelection();
    // The first id replaces the selection, the others are added: never empty on the way.
    void selectMultiple(const std::vector<QString>& ids);

private:
    std::shared_ptr<SelectionManagerComponent> m_component;
};

inline const state::NotifierProvider<SelectionManagerNotifier> selectionManagerProvider {
    state::Lifetime::kept
};

// True while the selection is not empty. Auto-disposed.
extern const state::Provider<bool> hasObjectsSelectedProvider;

// The field configuration of the open play: the editor screen assigns it when a play opens; the
// rugby field until then. Kept.
class ActiveFieldConfiguration final : public state::Notifier<FieldConfiguration> {
public:
    FieldConfiguration build() override;
    void set(const FieldConfiguration& configuration) { setState(configuration); }
};

inline const state::NotifierProvider<ActiveFieldConfiguration> activeFieldConfigurationProvider {
    state::Lifetime::kept
};

} // namespace velmora
