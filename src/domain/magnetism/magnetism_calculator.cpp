/*
 * Places a linked ball at its player's side and blends the links of two keyframes, leaving both
 * input maps unchanged.
 */
#include "domain/magnetism/magnetism_calculator.h"

#include "domain/utils/math_utils.h"

namespace velmora {

std::optional<Position> MagnetismCalculator::computeMagnetizedPosition(const Position& ball,
    const MagnetismLink& link, const Position& player, const PositionBounds& bounds)
{
    (void)ball;
    if (!link.isActive())
        return std::nullopt;
    return Position(bounds.clampX(player.x() + link.linkOffset().dx),
        bounds.clampY(player.y() + link.linkOffset().dy));
}

MagnetismLinkMap MagnetismCalculator::interpolateLinks(
    const MagnetismLinkMap& start, const MagnetismLinkMap& end, double t)
{
    MagnetismLinkMap out;
    for (const auto& [ballId, a] : start) {
        if (const MagnetismLink* b = end.find(ballId)) {
            // Copying from the end link also takes its priority and active flag; offset and
            // strength alone are blended.
            out.set(ballId,
                b->copyWith({ .linkOffset
                    = LinkOffset { MathUtils::lerp(a.linkOffset().dx, b->linkOffset().dx, t),
                        MathUtils::lerp(a.linkOffset().dy, b->linkOffset().dy, t) },
                    .linkStrength = MathUtils::lerp(a.linkStrength(), b->linkStrength(), t) }));
        } else {
            // A link of strength 0.8 that is going away has 0.6 left at t = 0.25 and is still
            // active; at t = 0.5 it has 0.4 left but is inactive.
            out.set(ballId,
                a.copyWith({ .linkStrength = a.linkStrength() * (1.0 - t), .isActive = t < 0.5 }));
        }
    }
    for (const auto& [ballId, b] : end)
        if (!start.contains(ballId))
            out.set(
                ballId, b.copyWith({ .linkStrength = b.linkStrength() * t, .isActive = t >= 0.5 }));
    return out;
}

} // namespace velmora
