#pragma once

#include "core/json.h"
#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// Turns a lesson step's anchor into a field position for the frame on screen: a spot is its own
// place, an object anchor the place of the object its role designates. A short-lived value made
// each time the cue is laid out; it only reads what it was given.
class TutorialAnchorResolver {
public:
    // The play's objects by id in the play's object order.
    using ObjectTypes = std::vector<std::pair<QString, StrategyObjectType>>;

    TutorialAnchorResolver(ObjectTypes objectTypes, ObjectStateMap frameStates,
        std::optional<QString> lastCreatedObjectId, std::optional<QString> lastSelectedObjectId,
        std::optional<Position> viewCentre);

    // None for no anchor, for a role that designates no object, and for an object without a
    // state or hidden in the frame.
    std::optional<Position> resolve(const std::optional<TutorialAnchor>& anchor) const;

    // The play's kinds by id from the live document's "objects" map; entries that are not maps
    // or whose "type" names no kind are left out.
    static ObjectTypes objectTypesOf(const Json& document);

private:
    std::optional<QString> idFor(TutorialObjectRole role) const;
    std::optional<QString> nthOfKind(StrategyObjectType kind, int n) const;
    std::optional<QString> mostVisiblePlayer() const;
    std::optional<Position> poseOf(const std::optional<QString>& id) const;

    ObjectTypes m_objectTypes;
    ObjectStateMap m_frameStates;
    std::optional<QString> m_lastCreated;
    std::optional<QString> m_lastSelected;
    std::optional<Position> m_viewCentre;
};

} // namespace velmora
