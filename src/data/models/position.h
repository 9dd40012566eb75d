#pragma once

#include "data/models/json_fwd.h"

#include <QString>

#include <cstddef>

namespace velmora {

// A point in field-normalised coordinates: x along the field's length, y along its width, 0 to
// 1 on the playable field (values outside lie on the run-off).
class Position {
public:
    Position() = default;
    Position(double x, double y)
        : m_x(x)
        , m_y(y)
    {
    }

    double x() const { return m_x; }
    double y() const { return m_y; }

    // {"x": x, "y": y}; both keys are required numbers on reading (FormatError otherwise).
    Json toJson() const;
    static Position fromJson(const Json& json);

    // Exact: numerically equal or bit-identical coordinates.
    friend bool operator==(const Position& a, const Position& b);
    std::size_t hash() const;
    QString toString() const;

private:
    double m_x = 0.0;
    double m_y = 0.0;
};

} // namespace velmora
