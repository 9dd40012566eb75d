#pragma once

#include "domain/magnetism/magnetism_link.h"
#include "domain/utils/position_bounds.h"

#include "data/models/position.h"

#include <optional>

namespace velmora {

// The pure link computations of the magnetism editor. Stateless.
struct MagnetismCalculator {
    // Exactly player + offset, clamped into `bounds`; nothing for an inactive link. Neither the
    // ball's position nor the strength plays a part.
    static std::optional<Position> computeMagnetizedPosition(const Position& ball,
        const MagnetismLink& link, const Position& player, const PositionBounds& bounds);
    // The links in force at t between two keyframes: links at both ends blend (the end link's
    // player and kind), a link coming in fades in and is active from t >= 0.5, a link going away
    // fades out and is active while t < 0.5. Start keyframe's balls first.
    static MagnetismLinkMap interpolateLinks(
        const MagnetismLinkMap& start, const MagnetismLinkMap& end, double t);
};

} // namespace velmora
