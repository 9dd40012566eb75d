#pragma once

#include "data/models/json_fwd.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace velmora {

// An immutable JSON object (text keys, JSON-ready values): the free property maps of the
// records. Copies share the object; equality and hash ignore the order of keys.
class JsonMap {
public:
    JsonMap() = default; // the empty map
    // Throws ArgumentError unless `object` is a JSON object.
    explicit JsonMap(const Json& object);
    explicit JsonMap(Json&& object);

    const Json& json() const;
    bool isEmpty() const;
    std::size_t size() const;

    friend bool operator==(const JsonMap& a, const JsonMap& b);
    std::size_t hash() const;
    // The map as compact JSON text.
    QString toString() const;

private:
    std::shared_ptr<const Json> m_object; // null for the empty map
};

} // namespace velmora
