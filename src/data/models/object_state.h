#pragma once

#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/position.h"
#include "data/models/trajectory.h"

#include "core/copy_arg.h"
#include "core/ordered_map.h"

#include <QHashFunctions> // std::hash<QString> for the maps keyed by id
#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// One object in one keyframe: where it stands, how it is turned and scaled, whether it is
// shown, and the path by which it came there.
class ObjectState {
public:
    struct Fields {
        Position position {};
        double rotation = 0.0; // radians
        bool isVisible = true;
        double scale = 1.0;
        JsonMap customProperties {};
        std::optional<Trajectory> trajectoryIn {}; // absent: the object moves straight
    };
    struct Changes {
        std::optional<Position> position {};
        std::optional<double> rotation {};
        std::optional<bool> isVisible {};
        std::optional<double> scale {};
        std::optional<JsonMap> customProperties {};
        CopyArg<Trajectory> trajectoryIn {};
    };

    ObjectState() = default;
    explicit ObjectState(Fields fields)
        : m(std::move(fields))
    {
    }

    // At (0.5, 0.5), not visible, otherwise the defaults.
    static ObjectState hidden();
    // At `position`, visible, otherwise the defaults.
    static ObjectState atPosition(Position position);

    const Position& position() const { return m.position; }
    double rotation() const { return m.rotation; }
    bool isVisible() const { return m.isVisible; }
    double scale() const { return m.scale; }
    const JsonMap& customProperties() const { return m.customProperties; }
    const std::optional<Trajectory>& trajectoryIn() const { return m.trajectoryIn; }

    ObjectState copyWith(const Changes& changes) const;

    // "trajectoryIn" is left out when there is none; on reading a bad trajectory is dropped.
    Json toJson() const;
    static ObjectState fromJson(const Json& json);

    friend bool operator==(const ObjectState& a, const ObjectState& b);
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The states of one keyframe by object id, in insertion order.
using ObjectStateMap = OrderedMap<QString, ObjectState>;

// A JSON object with the same keys in the same order, each value a state's map.
struct ObjectStateMapConverter {
    static Json toJson(const ObjectStateMap& states);
    // Every value must be a map.
    static ObjectStateMap fromJson(const Json& json);
};

// How object states are carried into a keyframe; each returns a new map with the same keys in
// the same order.
struct ObjectStateRollForward {
    // Every state without its incoming trajectory (a keyframe derived from another).
    static ObjectStateMap rolledForward(const ObjectStateMap& states);
    // The states of the keyframe after a deleted one. A trajectory stays only when `previous`
    // (the keyframe before the deleted one; null when the deleted one was first) and `deleted`
    // both hold the object at exactly the same position.
    static ObjectStateMap rolledForwardAcrossDeletion(const ObjectStateMap& following,
        const ObjectStateMap& deleted, const ObjectStateMap* previous);
};

} // namespace velmora
