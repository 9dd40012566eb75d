/*
 * Converts trajectories to and from JSON and decides which stored ones are usable.
 * Trajectory::fromJson and KnotListConverter throw on malformed input, while TrajectoryConverter
 * wraps them, turns such failures into "no trajectory" and then applies the limits in validate.
 * Code that calls Trajectory::fromJson directly therefore gets neither the limits nor the
 * fallback.
 */
#include "data/models/trajectory.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/platform_errors.h"

#include <cmath>

namespace velmora {

using namespace models_internal;

Json Trajectory::toJson() const
{
    return ObjectWriter(2)
        .add("knots", KnotListConverter::toJson(m_knots))
        .add("kind", jsonText(enumName(m_kind)))
        .take();
}

Trajectory Trajectory::fromJson(const Json& json)
{
    expectRecordObject(json, "Trajectory");
    std::vector<Position> knots = KnotListConverter::fromJson(required(json, "knots"));
    TrajectoryKind kind = TrajectoryKind::polyline;
    // The fallback covers unknown names, so a path of an unfamiliar kind keeps its knots and
    // becomes a polyline.
    if (const Json* value = presentMember(json, "kind"))
        kind = enumFromName<TrajectoryKind>(readString(*value, "kind"))
                   .value_or(TrajectoryKind::polyline);
    return Trajectory(std::move(knots), kind);
}

std::size_t Trajectory::hash() const
{
    return hashRecord("Trajectory", m_knots, m_kind);
}

QString Trajectory::toString() const
{
    return TextForm("Trajectory").field("knots", m_knots).field("kind", m_kind).text();
}

Json KnotListConverter::toJson(const std::vector<Position>& knots)
{
    Json out = Json::array();
    auto& list = out.get_ref<Json::array_t&>();
    // Two numbers per knot: 3 knots reserve 6 entries.
    list.reserve(knots.size() * 2);
    for (const Position& knot : knots) {
        list.emplace_back(knot.x());
        list.emplace_back(knot.y());
    }
    return out;
}

std::vector<Position> KnotListConverter::fromJson(const Json& json)
{
    const Json& list = expectArray(json, "knots");
    std::vector<Position> knots;
    // Has to come before front(), which must not be called on an empty array.
    if (list.empty())
        return knots;
    // The first element alone decides which form the whole list is read as.
    if (list.front().is_number()) {
        // Keeps list[i + 1] in range below: with 5 numbers the last pass would have i = 4 and read
        // index 5.
        if (list.size() % 2 != 0)
            throw FormatError(QStringLiteral("KnotListConverter: odd-length flat knots list"));
        knots.reserve(list.size() / 2);
        for (std::size_t i = 0; i < list.size(); i += 2)
            knots.emplace_back(readDouble(list[i], "knots"), readDouble(list[i + 1], "knots"));
        return knots;
    }
    knots.reserve(list.size());
    for (const Json& element : list)
        knots.push_back(Position::fromJson(element));
    return knots;
}

Json TrajectoryConverter::toJson(const std::optional<Trajectory>& trajectory)
{
    return trajectory ? trajectory->toJson() : Json();
}

std::optional<Trajectory> TrajectoryConverter::fromJson(const Json& json)
{
    if (json.is_null())
        return std::nullopt;
    // One damaged path becomes an absent one, so the error does not reach the caller.
    try {
        return validate(Trajectory::fromJson(json));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Trajectory> TrajectoryConverter::validate(Trajectory trajectory)
{
    // Exactly 256 knots still pass.
    if (trajectory.knots().size() > maxKnots)
        return std::nullopt;
    for (const Position& knot : trajectory.knots()) {
        // Needed besides the range test, because NaN compares false with everything and would pass
        // it. One bad knot rejects the whole trajectory; it is not dropped or clamped.
        if (!std::isfinite(knot.x()) || !std::isfinite(knot.y()))
            return std::nullopt;
        if (std::fabs(knot.x()) > maxAbsCoordinate || std::fabs(knot.y()) > maxAbsCoordinate)
            return std::nullopt;
    }
    return trajectory;
}

} // namespace velmora
