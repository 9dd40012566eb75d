#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/position.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace velmora {

// The shape of a path through its knots.
enum class TrajectoryKind { polyline, catmullRom };

template<> struct EnumInfo<TrajectoryKind> {
    static constexpr const char* typeName = "TrajectoryKind";
    static constexpr std::array<const char*, 2> names = { "polyline", "catmullRom" };
};

// The path by which an object comes into a keyframe.
class Trajectory {
public:
    Trajectory() = default;
    explicit Trajectory(std::vector<Position> knots, TrajectoryKind kind = TrajectoryKind::polyline)
        : m_knots(std::move(knots))
        , m_kind(kind)
    {
    }

    const std::vector<Position>& knots() const { return m_knots; }
    TrajectoryKind kind() const { return m_kind; }

    // {"knots": [x0, y0, x1, y1, ...], "kind": name}. Reading needs "knots" as a list (either
    // form of KnotListConverter); a missing, null or unknown "kind" reads as polyline.
    Json toJson() const;
    static Trajectory fromJson(const Json& json);

    friend bool operator==(const Trajectory&, const Trajectory&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    std::vector<Position> m_knots;
    TrajectoryKind m_kind = TrajectoryKind::polyline;
};

// The JSON form of a knot list: written flat as [x0, y0, x1, y1, ...]; read from the flat form
// or from the older list of {"x", "y"} maps. Throws FormatError on anything else, among them
// "KnotListConverter: odd-length flat knots list".
struct KnotListConverter {
    static Json toJson(const std::vector<Position>& knots);
    static std::vector<Position> fromJson(const Json& json);
};

// The optional incoming trajectory of an object state. Reading never fails: anything that is
// not a readable, valid trajectory gives nothing.
struct TrajectoryConverter {
    static constexpr std::size_t maxKnots = 256;
    static constexpr double maxAbsCoordinate = 10.0;

    // Null for no trajectory.
    static Json toJson(const std::optional<Trajectory>& trajectory);
    static std::optional<Trajectory> fromJson(const Json& json);
    // The trajectory unless it has more than 256 knots or a knot with a coordinate that is not
    // finite or whose absolute value exceeds 10.
    static std::optional<Trajectory> validate(Trajectory trajectory);
};

} // namespace velmora
