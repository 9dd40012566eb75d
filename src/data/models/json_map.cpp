/*
 * Keeps a JSON object behind a shared pointer that is null for an empty one. Both JSON
 * constructors pass through share, which rejects other kinds; json() turns null back into one
 * static empty object, so readers need no null check.
 */
#include "data/models/json_map.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

const Json& emptyObject()
{
    static const Json instance = Json::object();
    return instance;
}

std::shared_ptr<const Json> share(Json&& object)
{
    if (!object.is_object())
        throw ArgumentError(QStringLiteral("a JSON object is required"), QStringLiteral("object"));
    // Gives {} the same state as a default-built map, which isEmpty relies on.
    if (object.empty())
        return nullptr;
    return std::make_shared<const Json>(std::move(object));
}

} // namespace

JsonMap::JsonMap(const Json& object)
    : m_object(share(Json(object)))
{
}

JsonMap::JsonMap(Json&& object)
    : m_object(share(std::move(object)))
{
}

const Json& JsonMap::json() const
{
    return m_object ? *m_object : emptyObject();
}

bool JsonMap::isEmpty() const
{
    return !m_object;
}

std::size_t JsonMap::size() const
{
    return m_object ? m_object->size() : 0;
}

bool operator==(const JsonMap& a, const JsonMap& b)
{
    // Maps sharing one object, or both empty, are equal without a deep comparison.
    return a.m_object == b.m_object || deepEquals(a.json(), b.json());
}

std::size_t JsonMap::hash() const
{
    return deepHash(json());
}

QString JsonMap::toString() const
{
    return QString::fromStdString(dumpJson(json()));
}

} // namespace velmora
