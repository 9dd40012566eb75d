#include "data/models/object_state.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

ObjectState ObjectState::hidden()
{
    return ObjectState({ .position = Position(0.5, 0.5), .isVisible = false });
}

ObjectState ObjectState::atPosition(Position position)
{
    return ObjectState({ .position = position });
}

ObjectState ObjectState::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.position, c.position);
    change(f.rotation, c.rotation);
    change(f.isVisible, c.isVisible);
    change(f.scale, c.scale);
    change(f.customProperties, c.customProperties);
    change(f.trajectoryIn, c.trajectoryIn);
    return ObjectState(std::move(f));
}

Json ObjectState::toJson() const
{
    ObjectWriter out(6);
    out.add("position", m.position.toJson())
        .add("rotation", Json(m.rotation))
        .add("isVisible", Json(m.isVisible))
        .add("scale", Json(m.scale))
        .add("customProperties", m.customProperties.json());
    if (m.trajectoryIn)
        out.add("trajectoryIn", m.trajectoryIn->toJson());
    return out.take();
}

ObjectState ObjectState::fromJson(const Json& json)
{
    expectRecordObject(json, "ObjectState");
    Fields f;
    f.position = Position::fromJson(expectObject(required(json, "position"), "position"));
    f.rotation = doubleOr(json, "rotation", 0.0);
    f.isVisible = boolOr(json, "isVisible", true);
    f.scale = doubleOr(json, "scale", 1.0);
    f.customProperties = mapOr(json, "customProperties");
    if (const Json* trajectory = member(json, "trajectoryIn"))
        f.trajectoryIn = TrajectoryConverter::fromJson(*trajectory);
    return ObjectState(std::move(f));
}

bool operator==(const ObjectState& a, const ObjectState& b)
{
    return a.m.position == b.m.position && sameDouble(a.m.rotation, b.m.rotation)
        && a.m.isVisible == b.m.isVisible && sameDouble(a.m.scale, b.m.scale)
        && a.m.customProperties == b.m.customProperties && a.m.trajectoryIn == b.m.trajectoryIn;
}

std::size_t ObjectState::hash() const
{
    return hashRecord("ObjectState", m.position, m.rotation, m.isVisible, m.scale,
        m.customProperties, m.trajectoryIn);
}

QString ObjectState::toString() const
{
    return TextForm("ObjectState")
        .field("position", m.position)
        .field("rotation", m.rotation)
        .field("isVisible", m.isVisible)
        .field("scale", m.scale)
        .field("customProperties", m.customProperties)
        .field("trajectoryIn", m.trajectoryIn)
        .text();
}

Json ObjectStateMapConverter::toJson(const ObjectStateMap& states)
{
    return writeRecordMap(states);
}

ObjectStateMap ObjectStateMapConverter::fromJson(const Json& json)
{
    return readRecordMap<ObjectState>(json, "objectStates");
}

ObjectStateMap ObjectStateRollForward::rolledForward(const ObjectStateMap& states)
{
    ObjectStateMap out;
    for (const auto& [id, state] : states)
        out.set(id, state.copyWith({ .trajectoryIn = std::nullopt }));
    return out;
}

ObjectStateMap ObjectStateRollForward::rolledForwardAcrossDeletion(
    const ObjectStateMap& following, const ObjectStateMap& deleted, const ObjectStateMap* previous)
{
    ObjectStateMap out;
    for (const auto& [id, state] : following) {
        bool keep = !state.trajectoryIn();
        if (!keep && previous) {
            const ObjectState* before = previous->find(id);
            const ObjectState* removed = deleted.find(id);
            keep = before && removed && before->position() == removed->position();
        }
        out.set(id, keep ? state : state.copyWith({ .trajectoryIn = std::nullopt }));
    }
    return out;
}

} // namespace velmora
