#pragma once

#include "presentation/widgets/editor/properties/property_updates.h"

#include "data/models/strategy_object.h"

#include "core/json.h"
#include "core/state/provider_container.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace velmora {

class ObjectState;
class ObjectStateManagerComponent;

// What a selection of two or more objects has in common in one keyframe. Built only by
// `GroupSelectionHelper::analyze`.
struct GroupSelectionInfo {
    std::vector<QString> selectedIds;
    // The readable objects of the selection, in its order.
    std::vector<StrategyObject> objects;
    std::optional<StrategyObjectType> commonType;
    bool hasUniformColor = false;
    std::optional<int64_t> commonColor;
    // Over every selected id; an object without a state reads as normal and visible.
    bool hasUniformElevation = false;
    std::optional<ElevationState> commonElevation;
    bool hasUniformVisibility = false;
    std::optional<bool> commonVisibility;
    // A missing (or non-text) "lineStyle" counts as one value of its own.
    bool hasUniformLineStyle = false;
    std::optional<QString> commonLineStyle;
    std::optional<double> commonLineWidth;

    bool showLineStyle() const;
    bool showVisibility() const;
    bool showElevation() const;
    bool hasPlayerOrBall() const;
};

namespace GroupSelectionHelper {
// None for fewer than two ids or fewer than two readable objects. No side effects.
std::optional<GroupSelectionInfo> analyze(int frameIndex, const ObjectStateManagerComponent& states,
    const Json& objects, const std::vector<QString>& selectedIds);
} // namespace GroupSelectionHelper

// In the air when "inAir", else on the ground when "onGround", else normal (also without a state).
ElevationState elevationOf(const std::optional<ObjectState>& state);
const char* elevationName(ElevationState state);

// The object with `argb` as its colour and the colour properties that follow it: areas and
// polygons take it as stroke and text colour and at alpha 0x40 as fill; players take the
// contrasting number colour. modifiedAt is now.
StrategyObject colouredObject(const StrategyObject& object, int64_t argb);

// "Player", "Cone" (a marker whose "markerType" is "cone") ...
QString objectTypeDisplayName(StrategyObjectType type, const Json& properties);

// The writes of group editing: one change into every selected object in one pass, handed to the
// live document once. None enters the undo history. UI thread.
class GroupUpdates {
public:
    explicit GroupUpdates(state::ProviderContainer& container);

    // Ids without an entry, and entries that cannot be read, are skipped.
    void updateGroupObjectProperty(
        const std::vector<QString>& ids, const QString& key, const Json& value);
    void updateGroupObjectColor(const std::vector<QString>& ids, int64_t argb);
    // A failure of the state component ends the loop at that object; the objects changed before
    // it still reach the frame store and the document, and the failure is handed back.
    std::exception_ptr updateGroupVisibility(const std::vector<QString>& ids, bool visible);
    // Objects without a state in the frame are skipped. Failures as for visibility.
    std::exception_ptr setGroupElevationState(
        const std::vector<QString>& ids, ElevationState state);

private:
    template<typename Change> void rewriteObjects(const std::vector<QString>& ids, Change change);
    template<typename Change> std::exception_ptr changeStates(Change change, bool elevation);

    state::ProviderContainer* m_container;
};

} // namespace velmora
