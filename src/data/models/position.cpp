#include "data/models/position.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

Json Position::toJson() const
{
    return ObjectWriter(2).add("x", Json(m_x)).add("y", Json(m_y)).take();
}

Position Position::fromJson(const Json& json)
{
    expectRecordObject(json, "Position");
    return Position(requiredDouble(json, "x"), requiredDouble(json, "y"));
}

bool operator==(const Position& a, const Position& b)
{
    return sameDouble(a.m_x, b.m_x) && sameDouble(a.m_y, b.m_y);
}

std::size_t Position::hash() const
{
    return hashRecord("Position", m_x, m_y);
}

QString Position::toString() const
{
    return TextForm("Position").field("x", m_x).field("y", m_y).text();
}

} // namespace velmora
